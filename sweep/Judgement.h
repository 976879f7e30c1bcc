// What goes and what stays: the one judgement of an entry that every walk and the preview
// use. Read-only entries are judged by the folder at the moment of deletion (a question
// may have been open for long), through Folder::DeleteFile and RemoveDirectory, which a
// preview asks without deleting.
#pragma once
#include <vector>

#include "framework/CString.h"
#include "framework/CTime.h"
#include "platform/FileSystem.h"

class SweepJudgement {
public:
    SweepJudgement(std::vector<CString> patterns, std::vector<CString> protect, int nDays, bool bLastAccess,
                   bool bDeleteDirs, std::vector<EntryId> keep = {}, bool bChangeAge = false)
        : m_patterns(std::move(patterns)), m_protect(std::move(protect)), m_keep(std::move(keep)), m_nDays(nDays),
          m_bLastAccess(bLastAccess), m_bDeleteDirs(bDeleteDirs), m_bChangeAge(bChangeAge) {}

    // Each folder is judged against the clock when its sweep begins.
    CTime Cutoff(CTime now) const;
    // The file type: tested first, before any file-system work; folder names never are.
    bool NameMatches(const CString& name) const;
    // A protected name (-X): never deleted. A folder so named is never entered either, and
    // one named lost+found is never removed (fsck needs it at the root of a file system).
    bool Protected(const CString& name) const;
    bool FolderProtected(const CString& name) const { return Protected(name) || name == "lost+found"; }
    // A file or link goes when its name matches and the times just read from it are old by
    // the rule; never one whose times could not be read, one mounted over, a socket, a FIFO
    // or a device, nor the run's own output.
    bool FileGoes(const CString& name, const EntryTimes* times, CTime cutoff) const;
    // A sub-folder may go when folders are to be removed and its own times, read before
    // its contents were swept, are old; never one whose times could not be read, nor a
    // mount point. Whether it is empty is the walk's to say.
    bool FolderMayGo(const EntryTimes* times, CTime cutoff) const;
    // Inside a folder that goes as a whole (-W), whatever its name: an entry may go when it
    // is old and none of the above keeps it; a folder when it is old, not protected and no
    // mount point. Read-only entries and locks are the folder's to say.
    bool InWholeFolderMayGo(const CString& name, bool bDirectory, const EntryTimes& times, CTime cutoff) const;
    bool LastAccess() const { return m_bLastAccess; }
    bool DeleteDirs() const { return m_bDeleteDirs; }

private:
    std::vector<CString> m_patterns;
    std::vector<CString> m_protect;
    std::vector<EntryId> m_keep;
    int m_nDays;
    bool m_bLastAccess;
    bool m_bDeleteDirs;
    bool m_bChangeAge;
};
