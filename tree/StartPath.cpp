#include "tree/StartPath.h"

namespace {
bool HoldsWildcard(const CString& s) { return s.Find('*') >= 0 || s.Find('?') >= 0; }
}  // namespace

StartPath LocateStartPath(FileSystem& fs, const CString& typed) {
    StartPath found;
    if (typed.IsEmpty()) return found;  // an unset variable in a script: never the current folder
    const char sep = fs.Separator();
    CString path = fs.AbsolutePath(typed);
    found.folderPath = typed;
    const int pos = path.ReverseFind(sep);
    const CString strCandidate = path.Right(path.GetLength() - pos - 1);
    if (HoldsWildcard(strCandidate)) {
        path = path.Left(pos) + sep;
        found.folderPath = path;
        found.fileType = strCandidate;
    }
    // The walk runs on the path as the file system has it, links in it followed.
    switch (fs.ResolveFolder(path, found.resolved)) {
    case FileSystem::Resolution::kFolder: found.kind = StartPath::Kind::kFound; break;
    case FileSystem::Resolution::kUnsafe: found.kind = StartPath::Kind::kRefused; break;
    case FileSystem::Resolution::kFailed: found.kind = StartPath::Kind::kFailed; break;
    case FileSystem::Resolution::kNotFound:
        found.kind = StartPath::Kind::kNotFound;
        found.folderPath = typed;  // named as typed in the message
        found.fileType.Empty();
        break;
    }
    return found;
}

std::unique_ptr<Folder> OpenStartFolder(FileSystem& fs, const CString& strPattern, const FolderId& id, bool* pOpened,
                                        CString* pWhy) {
    std::unique_ptr<Folder> folder = fs.OpenFolder(strPattern, pWhy);
    *pOpened = folder != nullptr;
    if (folder && !(folder->Id() == id)) folder.reset();
    return folder;
}
