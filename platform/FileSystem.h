// The file-system, drive and clock services the program relies on.
//
// A folder is listed through an open Folder: the entries of one listing, and the
// operations on those entries by name, relative to the folder itself. A sweep holds the
// chain of folders it stands in, so nothing it does is redirected by a link that someone
// swaps in below the start folder while it runs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/CString.h"
#include "framework/CTime.h"

struct FindData {
    bool bDirectory = false;
    CString strName;  // the long name
};

// Which entry a name stands for, whatever its name now: device and inode (volume and
// file index on Windows). A folder re-opened by name, or an entry deleted after a
// question, must still be the same one.
struct FolderId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FolderId&, const FolderId&) = default;
};
using EntryId = FolderId;

struct EntryTimes {
    CTime lastAccess;
    CTime lastWrite;
    // When the entry came to be as it is here: its status change (POSIX: an unpacked or
    // copied file keeps its old write time but not this), its creation on Windows.
    CTime changed{};
    // The root of another file system, folder or file (a mount point; a mounted volume on
    // Windows): the sweep never enters, deletes nor counts it.
    bool bMountPoint = false;
    EntryId id{};  // the entry the times were read from
    // A socket, a FIFO or a device node: a program's, never deleted like a file, and a
    // folder holding one is not empty.
    bool bSpecial = false;
};

// What became of a deletion, with the system's reason when it refused: each call
// carries its own, as a folder may be used by several threads at once.
struct Removal {
    enum Kind {
        Done,
        ReadOnly,  // a read-only entry, kept because read-only ones were not to go
        Changed,   // no longer the entry that was judged (or no longer there): kept
        Failed,    // the system refused: reason says why
    };
    Removal(Kind k = Done, CString why = CString()) : kind(k), reason(std::move(why)) {}
    operator Kind() const { return kind; }
    Kind kind;
    CString reason;  // Failed: in the system's words
};

class Folder {
public:
    virtual ~Folder() = default;
    // The next entry in listing order; false at the end, or when the listing broke off
    // (ListingFailure says so). Deleting entries while a listing is open does not disturb it.
    virtual bool Next(FindData& entry) = 0;
    // Why the listing ended before the folder's end, in the system's words; empty when it
    // reached the end. Asked after Next returned false, on the thread that listed.
    virtual CString ListingFailure() { return CString(); }
    // An entry's own times (a link's, not its target's); false when they cannot be read.
    // pWhy: the system's reason then, empty when the entry is simply gone.
    virtual bool GetTimes(const CString& name, EntryTimes& times, CString* pWhy = nullptr) = 0;
    // Forgets what was read about entries: a question may have been open for a long time,
    // and a deletion must act on the entry as it is now. Also before a folder is handed to
    // other threads: what was read is for the thread that read it.
    virtual void Forget() {}
    // Opens a sub-folder for listing; nullptr when it is not a folder (a link is not) or
    // is the root of another file system. pWhy: the system's reason when it is a folder
    // that could not be opened; empty when it is none (or gone).
    virtual std::unique_ptr<Folder> OpenSubfolder(const CString& name, CString* pWhy = nullptr) = 0;
    virtual FolderId Id() = 0;
    // Deletes a file (a link itself, never its target). A read-only file is kept unless
    // bReadOnlyToo; then it is deleted without its attribute or mode ever being changed,
    // so nothing can be left changed whatever ends the run. With pSame, the entry must
    // still be that one. bJudgeOnly (a preview): every test a deletion makes, and the
    // answer it would give, but nothing deleted.
    virtual Removal DeleteFile(const CString& name, bool bReadOnlyToo, const EntryId* pSame = nullptr,
                               bool bJudgeOnly = false) = 0;
    // Removes an empty sub-folder; a read-only one is kept, as Windows keeps it.
    virtual Removal RemoveDirectory(const CString& name, const EntryId* pSame = nullptr, bool bJudgeOnly = false) = 0;
    // On a network file system (NFS, SMB, SSHFS ...: what the tree shows under "Network
    // Drives"), where the round trip of each call, not the processor, sets the pace.
    virtual bool OnNetworkDrive() { return false; }
    // A lock on the folder itself, taken without waiting, as a program that works in a
    // folder holds one (flock): false when another holds one that excludes it. It lasts
    // while this folder is open. True where there are no such locks.
    virtual bool TryLock(bool /*bExclusive*/) { return true; }
    // The folder this one stands in, for climbing back without walking down from the
    // top; nullptr where the system cannot open it relative to this one. The caller
    // checks its id.
    virtual std::unique_ptr<Folder> OpenParent() { return nullptr; }
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Platform rules.
    virtual char Separator() const = 0;
    virtual const char* OptionMarkers() const = 0;
    // Windows compares names upper-cased; POSIX names are case-sensitive.
    virtual bool NamesCompareUpperCased() const = 0;

    // Lists a folder given as its prefix followed by "*.*" (FindFirstFile); nullptr when
    // nothing can be listed. The first entry comes from the first Next(). The prefix is
    // followed one folder at a time without following any link: the folders the program
    // names come from listings, which never list a link as a folder. pWhy: the system's
    // reason when it could not be opened or listed; empty for a drive root with no entries.
    virtual std::unique_ptr<Folder> OpenFolder(const CString& pattern, CString* pWhy = nullptr) = 0;
    // The existence test: an existing folder or file that can be opened for reading.
    virtual bool Exists(const CString& path) = 0;
    // Every drive root, in the system's order.
    virtual std::vector<CString> GetLogicalDriveStrings() = 0;
    virtual bool IsRemoteDrive(const CString& root) = 0;
    // The short (8.3) form; false when it cannot be had.
    virtual bool GetShortPathName(const CString& longPath, CString& shortPath) = 0;
    // A start path as the walk reads it: relative ones taken from the current folder.
    virtual CString AbsolutePath(const CString& path) = 0;
    // Resolves a full path to an existing folder as realpath does (every link followed, "."
    // and ".." as the file system has them), giving its real path and its id at that
    // moment. kUnsafe: a step of it leads from something owned by a user other than root
    // and than the one running the program to something another user owns, so that user
    // could aim the path anywhere. kFailed: a step of it is there but could not be taken
    // (no permission, too many open files, an I/O error): not the same as missing.
    enum class Resolution { kFolder, kNotFound, kUnsafe, kFailed };
    struct Resolved {
        CString realPath;   // kFolder
        FolderId id;        // kFolder
        CString from, to;   // kUnsafe: the step refused, as real paths
        CString fromOwner;  // kUnsafe: who owns `from`, by name
        CString failedAt;   // kFailed: the path of the step, as real as it got
        CString why;        // kFailed: in the system's words
    };
    virtual Resolution ResolveFolder(const CString& path, Resolved& out) = 0;
    // How many folders a sweep may hold open at once, over all its threads; the others
    // are re-opened by name and checked.
    virtual int MaxOpenFolders() const { return 64; }
    // How many threads a sweep without questions may use; 1 when the file system is not
    // to be used from several threads at once. Above 1, every Folder call but Next may be
    // made on one folder from several threads at once (one thread lists it while others
    // judge and delete its files), each call keeping what it read for its own thread.
    virtual int SweepThreads() const { return 1; }
    // The same on a network drive: enough to keep the link busy while each waits.
    virtual int NetworkSweepThreads() const { return SweepThreads(); }
    // The files this process writes to (standard output and error, where a log goes): a
    // sweep never deletes them, even when they lie in the folder swept and are old.
    virtual std::vector<EntryId> OwnOutputs() { return {}; }
    // The folders policy files are read from, the one whose files win first.
    virtual std::vector<CString> PolicyFolders() const { return {}; }
    // A policy file read whole; false with the system's reason, or when it is not a plain
    // file or a user other than root and the one running could change it or the folder it
    // is in (and so make this run delete anything). A link to an empty device (/dev/null)
    // reads as empty: it masks a file of that name.
    virtual bool ReadPolicyFile(const CString& /*path*/, std::string& /*text*/, CString& why) {
        why = "policy files cannot be read here";
        return false;
    }
    virtual CTime GetCurrentTime() = 0;
};

// The real file system of the platform the program is built for.
std::unique_ptr<FileSystem> CreatePlatformFileSystem();
