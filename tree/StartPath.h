// A start path from the command line, read on the real file system: a function of the file
// system and the typed path that decides what it names and exits nowhere.
#pragma once
#include <memory>

#include "framework/CString.h"
#include "platform/FileSystem.h"

struct StartPath {
    enum class Kind {
        kFound,     // an existing folder: resolved holds its real path and id
        kNotFound,  // nothing there, or a last component that is no file type over a folder
        kRefused,   // a step another user could aim elsewhere: resolved.from and .to name it
        kFailed,    // a step is there but could not be taken: resolved.failedAt and .why say so
    };
    Kind kind = Kind::kNotFound;
    CString folderPath;  // the typed path, or its folder part and a separator when a file type was taken
    CString fileType;    // the last component taken as the file type; empty when none
    FileSystem::Resolved resolved;
};

// A last component holding "*" or "?" is the file type, as on Windows, where no name holds
// them, even when a folder of that name exists: anyone who may write in the folder could
// make one. Such a folder is named with a trailing separator. The file type is never
// looked up by name (a network client may take seconds to answer for "*.tmp"). Otherwise
// a path that exists names itself. An empty path is never the current folder.
StartPath LocateStartPath(FileSystem& fs, const CString& typed);

// Opens the folder to sweep from its pattern without following links; nullptr unless it is
// the folder the path resolved to (someone swapped it meanwhile). *pOpened: it could be
// opened at all, so that a mismatch is told from a folder that cannot be listed, and *pWhy
// says why it could not, when the system said.
std::unique_ptr<Folder> OpenStartFolder(FileSystem& fs, const CString& strPattern, const FolderId& id, bool* pOpened,
                                        CString* pWhy = nullptr);
