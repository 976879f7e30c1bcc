// The file system of a POSIX system, with the stand-ins for Windows notions:
// "/" and the network mounts are the drives, the owner's write permission is the
// read-only attribute, and links below an open folder are never followed.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/OwnerRule.h"

namespace {

bool IsDotOrDotDot(const char* n) { return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')); }

std::string CollapseSeparators(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path)
        if (c != '/' || out.empty() || out.back() != '/') out += c;
    return out;
}

// Opens path one component at a time from "/" (or the current folder): the folders on the
// way with dirFlags, the last component with lastFlags. Works past PATH_MAX.
int WalkPath(const std::string& path, int dirFlags, int lastFlags) {
    int dir = ::open(!path.empty() && path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t pos = 0;
    while (dir >= 0) {
        while (pos < path.size() && path[pos] == '/') ++pos;
        if (pos >= path.size()) return dir;
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        size_t rest = end;
        while (rest < path.size() && path[rest] == '/') ++rest;
        const bool last = rest >= path.size();
        const std::string part = path.substr(pos, end - pos);
        int next = ::openat(dir, part.c_str(), (last ? lastFlags : dirFlags) | O_CLOEXEC);
        int saved = errno;
        ::close(dir);
        errno = saved;
        if (last) return next;
        dir = next;
        pos = end;
    }
    return -1;
}

// Opens a folder given by path, also past PATH_MAX.
int OpenPath(const std::string& path, int flags) {
    if (path.size() < PATH_MAX) return ::open(path.c_str(), flags | O_CLOEXEC);
    return WalkPath(path, O_PATH | O_DIRECTORY, flags);
}

// Opens a folder without following any link on the way, so a folder swapped for a link
// is not opened through it.
int OpenFolderNoFollow(const std::string& path) {
    // The folders on the way need only be passed, not listed, as a path lookup needs.
    return WalkPath(path, O_PATH | O_DIRECTORY | O_NOFOLLOW, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
}

// A descriptor that closes itself.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            if (m_fd >= 0) ::close(m_fd);
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Every step of the path is compared: the owner of a folder can swap any entry in it.
bool UnsafeStep(uid_t from, uid_t to) {
    return UnsafeOwnerStep(std::to_string(from), std::to_string(to), std::to_string(::geteuid()), kPosixTrustedOwners);
}

// The owner's name, for the message that refuses the step; the number when it has none.
CString OwnerName(uid_t uid) {
    char buf[4096];
    struct passwd pw, *found = nullptr;
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found) return CString(found->pw_name);
    return CString(("user " + std::to_string(uid)).c_str());
}

std::string JoinPath(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

bool IsNoFolderError(int error);
CString ErrorText(int error);

// Resolves a full path from "/" one component at a time, following links by hand, so that
// each step's owners can be compared: an O_PATH descriptor without following links for
// each component, its owner from fstat, a link's text from readlinkat. ".." is the file
// system's (the parent of a link's target), and the real path and the id come from this
// same walk.
FileSystem::Resolution ResolvePath(const std::string& path, FileSystem::Resolved& out) {
    using R = FileSystem::Resolution;
    constexpr int kMaxLinks = 40;  // as the kernel's ELOOP
    if (path.empty() || path[0] != '/') return R::kNotFound;
    // Only what is not there is not found; a step that fails otherwise says why.
    auto failed = [&out](const std::string& at, int error) {
        if (IsNoFolderError(error)) return R::kNotFound;
        out.failedAt = CString(at);
        out.why = ErrorText(error);
        return R::kFailed;
    };
    Fd cur(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (cur.get() < 0 || ::fstat(cur.get(), &st) != 0) return failed("/", errno);
    std::vector<std::string> real;  // cur's real path
    std::string fromName = "/";     // what the next step starts from, and its owner
    uid_t fromOwner = st.st_uid;
    bool curIsDir = true;

    std::vector<std::string> todo;  // the components still to walk, the next one last
    auto push = [&todo](const std::string& p) {
        std::vector<std::string> parts;
        for (size_t pos = 0; pos < p.size();) {
            size_t end = p.find('/', pos);
            if (end == std::string::npos) end = p.size();
            if (end > pos) parts.push_back(p.substr(pos, end - pos));
            pos = end + 1;
        }
        todo.insert(todo.end(), parts.rbegin(), parts.rend());
    };
    push(path);
    int links = 0;
    while (!todo.empty()) {
        if (!curIsDir) return R::kNotFound;  // a file with more after it
        const std::string name = todo.back();
        todo.pop_back();
        if (name == ".") continue;
        const bool up = name == "..";
        Fd next(::openat(cur.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        const int error = next.get() < 0 || ::fstat(next.get(), &st) != 0 ? errno : 0;
        std::vector<std::string> nextReal = real;
        if (!up)
            nextReal.push_back(name);
        else if (!nextReal.empty())
            nextReal.pop_back();
        if (error != 0) return failed(JoinPath(nextReal), error);
        if (UnsafeStep(fromOwner, st.st_uid)) {
            out.from = CString(fromName);
            out.fromOwner = OwnerName(fromOwner);
            out.to = CString(JoinPath(nextReal));
            return R::kUnsafe;
        }
        fromName = JoinPath(nextReal);
        fromOwner = st.st_uid;
        if (!S_ISLNK(st.st_mode)) {
            cur = std::move(next);
            real = std::move(nextReal);
            curIsDir = S_ISDIR(st.st_mode);
            continue;
        }
        if (++links > kMaxLinks) return R::kNotFound;
        std::string target(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : PATH_MAX, '\0');
        const ssize_t n = ::readlinkat(next.get(), "", target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return R::kNotFound;
        target.resize(static_cast<size_t>(n));
        push(target);
        if (target[0] == '/') {  // from the link to "/": a step of its own
            cur = Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (cur.get() < 0 || ::fstat(cur.get(), &st) != 0) return failed("/", errno);
            if (UnsafeStep(fromOwner, st.st_uid)) {
                out.from = CString(fromName);
                out.fromOwner = OwnerName(fromOwner);
                out.to = CString("/");
                return R::kUnsafe;
            }
            real.clear();
            fromName = JoinPath(real);
            fromOwner = st.st_uid;
        }
    }
    if (!curIsDir || ::fstat(cur.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return R::kNotFound;
    out.realPath = CString(JoinPath(real));
    out.id = FolderId{st.st_dev, st.st_ino};
    return R::kFolder;
}

// The root of a mount: another device, or a bind mount of the same one; or an automount
// point not yet mounted (an autofs home), which entering would mount.
bool IsMountRoot(const struct statx& stx, dev_t parentDevice) {
    if ((stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT)) return true;
    if (stx.stx_attributes & STATX_ATTR_AUTOMOUNT) return true;
    return makedev(stx.stx_dev_major, stx.stx_dev_minor) != parentDevice;
}

// What a name that is no folder to open gives: gone, a file, a link (O_NOFOLLOW).
bool IsNoFolderError(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

bool IsSpecial(mode_t mode) { return S_ISSOCK(mode) || S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode); }

// A file bind-mounted over another: only the kernel's mark tells (a file's device may
// differ from its folder's on an overlay without being mounted there).
bool IsMountedFile(const struct statx& stx) {
    return (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

// The system's words for an error, from the call that failed: never a shared errno kept
// in a folder that other threads use too.
CString ErrorText(int error) {
    char buf[256];
    return CString(::strerror_r(error, buf, sizeof buf));
}

// What GetTimes read last on this thread, for the deletion that usually follows: a folder
// may be used by several threads, each with its own entry under way.
struct JudgedEntry {
    std::uint64_t folder = 0;  // the folder's serial number, never reused
    CString name;
    mode_t mode = 0;
    EntryId id;
};
thread_local JudgedEntry t_judged;
std::atomic<std::uint64_t> g_folderSerial{0};

// The kernel's network file systems, and the FUSE clients of remote storage (SSH, SMB,
// S3 and other object stores, WebDAV, FTP, cloud drives, cluster file systems).
const std::set<std::string>& NetworkFileSystemTypes() {
    static const std::set<std::string> types = {"nfs",
                                                "nfs4",
                                                "cifs",
                                                "smb3",
                                                "smbfs",
                                                "ncpfs",
                                                "9p",
                                                "ceph",
                                                "glusterfs",
                                                "afs",
                                                "lustre",
                                                "davfs",
                                                "gpfs",
                                                "beegfs",
                                                "orangefs",
                                                "fuse.sshfs",
                                                "fuse.smbnetfs",
                                                "fuse.s3fs",
                                                "fuse.gvfsd-fuse",
                                                "fuse.rclone",
                                                "fuse.davfs2",
                                                "fuse.glusterfs",
                                                "fuse.ceph-fuse",
                                                "fuse.goofys",
                                                "fuse.gcsfuse",
                                                "fuse.blobfuse",
                                                "fuse.blobfuse2",
                                                "fuse.mountpoint-s3",
                                                "fuse.juicefs",
                                                "fuse.mfs",
                                                "fuse.lizardfs",
                                                "fuse.curlftpfs",
                                                "fuse.httpdirfs",
                                                "fuse.google-drive-ocamlfuse",
                                                "fuse.onedriver",
                                                "fuse.seaweedfs",
                                                "fuse.s3backer"};
    return types;
}

std::string UnescapeMountField(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The mounts of network file systems, as the mount table lists them: the device
// ("maj:min", its third field) and the mount point (its fifth), in mount order.
struct NetworkMount {
    std::string device, mountPoint, fsType;
};
std::vector<NetworkMount> NetworkMountLines() {
    std::vector<NetworkMount> mounts;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string f, device, mountPoint;
        for (int i = 0; i < 5 && fields >> f; ++i) {
            if (i == 2) device = f;
            if (i == 4) mountPoint = f;
        }
        while (fields >> f && f != "-") {}
        std::string fsType;
        fields >> fsType;
        if (NetworkFileSystemTypes().count(fsType)) mounts.push_back({device, mountPoint, fsType});
    }
    return mounts;
}

// What the mount table says of a device, read once per device: whether it is a network
// file system's, and whether one through FUSE. There a plain stat asks the server twice (the
// lookup, then the attributes again), and the lookup's attributes are as fresh as the mount
// lets a stat be; not so on NFS or SMB, whose cached attributes may be older than any lookup.
struct DeviceKind {
    bool bNetwork = false, bFuse = false;
};
DeviceKind KindOfDevice(dev_t device) {
    static std::mutex mutex;
    static std::map<dev_t, DeviceKind> known;
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = known.find(device);
    if (found != known.end()) return found->second;
    const std::string name = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    DeviceKind kind;
    for (const NetworkMount& m : NetworkMountLines())
        if (m.device == name) kind = {true, m.fsType.compare(0, 5, "fuse.") == 0};
    known.emplace(device, kind);
    return kind;
}

// Network mount points, each ending in "/", in mount order.
std::vector<std::string> NetworkMounts() {
    std::vector<std::string> mounts;
    for (const NetworkMount& mount : NetworkMountLines()) {
        std::string m = UnescapeMountField(mount.mountPoint);
        if (m.empty() || m.back() != '/') m += '/';
        if (m != "/") mounts.push_back(m);
    }
    return mounts;
}

class PosixFolder : public Folder {
public:
    // Takes the descriptor of an open folder. The listing is read with getdents64 straight
    // into a buffer of its own: no DIR, whose set-up costs three more system calls a folder.
    PosixFolder(int fd, bool driveRoot) : m_fd(fd), m_driveRoot(driveRoot) {}
    void ReadIdentity() {
        Id();
        m_lookupStats = KindOfDevice(Device()).bFuse;
    }
    ~PosixFolder() override { ::close(m_fd); }

    // Reads the first entry ahead, so that an empty drive root can report that it lists nothing.
    bool Prime() {
        m_hasPending = Read(m_pending);
        return m_hasPending;
    }

    bool Next(FindData& entry) override {
        if (m_hasPending) {
            entry = m_pending;
            m_hasPending = false;
            return true;
        }
        return Read(entry);
    }

    bool GetTimes(const CString& name, EntryTimes& times, CString* pWhy = nullptr) override {
        struct statx stx;
        const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (m_lookupStats ? AT_STATX_DONT_SYNC : 0);
        if (::statx(m_fd, name.GetString(), flags, STATX_BASIC_STATS, &stx) != 0) {
            // Gone meanwhile is no failure; anything else leaves an entry nobody judged.
            if (pWhy) *pWhy = errno == ENOENT ? CString() : ErrorText(errno);
            return false;
        }
        times.lastAccess = CTime(stx.stx_atime.tv_sec);
        times.lastWrite = CTime(stx.stx_mtime.tv_sec);
        times.changed = CTime(stx.stx_ctime.tv_sec);
        times.bMountPoint = S_ISDIR(stx.stx_mode) ? IsMountRoot(stx, Device()) : IsMountedFile(stx);
        times.id = EntryId{makedev(stx.stx_dev_major, stx.stx_dev_minor), stx.stx_ino};
        times.bSpecial = IsSpecial(stx.stx_mode);
        // The deletion that usually follows needs the mode: keep it for that one call.
        t_judged.folder = m_serial;
        t_judged.name = name;
        t_judged.mode = stx.stx_mode;
        t_judged.id = times.id;
        return true;
    }

    void Forget() override {
        if (t_judged.folder == m_serial) t_judged.name.Empty();
    }

    std::unique_ptr<Folder> OpenSubfolder(const CString& name, CString* pWhy = nullptr) override {
        const int fd = ::openat(m_fd, name.GetString(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // No folder there (gone, a file, a link) is no failure: it is not swept.
        if (fd < 0 && pWhy) *pWhy = IsNoFolderError(errno) ? CString() : ErrorText(errno);
        return Open(fd, true, pWhy);
    }

    CString ListingFailure() override { return m_listingFailure; }

    bool OnNetworkDrive() override {
        struct statx stx;
        if (::statx(m_fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &stx) != 0) return false;
        return KindOfDevice(makedev(stx.stx_dev_major, stx.stx_dev_minor)).bNetwork;
    }

    bool TryLock(bool bExclusive) override {
        // Only a lock held elsewhere refuses: a file system without locks does not.
        return ::flock(m_fd, (bExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    }

    std::unique_ptr<Folder> OpenParent() override {
        // The caller checks the id: a folder moved meanwhile has another parent.
        return Open(::openat(m_fd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), false);
    }

    FolderId Id() override {
        if (!m_haveId) {
            struct stat st;
            if (::fstat(m_fd, &st) == 0) m_id = FolderId{st.st_dev, st.st_ino};
            m_haveId = true;
        }
        return m_id;
    }

    Removal DeleteFile(const CString& name, bool bReadOnlyToo, const EntryId* pSame, bool bJudgeOnly) override {
        mode_t mode = 0;
        EntryId id;
        if (const int error = Stat(name, mode, id)) return Unstatable(error);
        if (S_ISDIR(mode) || IsSpecial(mode) || (pSame && !(id == *pSame))) return Removal::Changed;
        // Deleting needs write permission on the folder, not on the file: a read-only
        // file goes as it is, its mode never touched.
        if (!bReadOnlyToo && !S_ISLNK(mode) && !(mode & S_IWUSR)) return Removal::ReadOnly;
        if (bJudgeOnly) return JudgeDeletion(name);
        if (::unlinkat(m_fd, name.GetString(), 0) == 0) return Removal::Done;
        return errno == ENOENT ? Removal(Removal::Changed) : Removal(Removal::Failed, ErrorText(errno));
    }

    Removal RemoveDirectory(const CString& name, const EntryId* pSame, bool bJudgeOnly) override {
        mode_t mode = 0;
        EntryId id;
        if (const int error = Stat(name, mode, id, false)) return Unstatable(error);
        if (!S_ISDIR(mode) || (pSame && !(id == *pSame))) return Removal::Changed;
        // rmdir ignores the folder's own mode; Windows keeps a read-only folder.
        if (!(mode & S_IWUSR)) return Removal::ReadOnly;
        if (bJudgeOnly) return JudgeDeletion(name);
        if (::unlinkat(m_fd, name.GetString(), AT_REMOVEDIR) == 0) return Removal::Done;
        if (errno == ENOENT || errno == ENOTEMPTY || errno == EEXIST) return Removal::Changed;
        return Removal(Removal::Failed, ErrorText(errno));
    }

private:
    dev_t Device() { return static_cast<dev_t>(Id().device); }

    // What the system would answer a deletion, asked without deleting (a preview), so that
    // the preview lists as failures what the run could not delete: the folder's write and
    // search permission for this user, the sticky rule, and the immutable and append-only
    // flags of the folder and of the entry.
    Removal JudgeDeletion(const CString& name) {
        const auto refused = [](int error) { return Removal(Removal::Failed, ErrorText(error)); };
        if (::faccessat(m_fd, ".", W_OK | X_OK, AT_EACCESS) != 0) return refused(errno);
        struct statx dir, entry;
        if (::statx(m_fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &dir) != 0) return refused(errno);
        if (::statx(m_fd, name.GetString(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS, &entry) != 0)
            return errno == ENOENT ? Removal(Removal::Changed) : refused(errno);
        constexpr std::uint64_t kFrozen = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
        if ((dir.stx_attributes & dir.stx_attributes_mask & kFrozen) ||
            (entry.stx_attributes & entry.stx_attributes_mask & kFrozen))
            return refused(EPERM);
        // In a sticky folder (/tmp) only the entry's owner, the folder's or root may delete.
        const uid_t me = ::geteuid();
        if ((dir.stx_mode & S_ISVTX) && me != 0 && me != entry.stx_uid && me != dir.stx_uid) return refused(EPERM);
        return Removal::Done;
    }

    bool Read(FindData& entry) {
        for (;;) {
            if (m_bufPos >= m_bufEnd) {
                if (!m_buf) m_buf = std::make_unique<char[]>(kBufferSize);
                const long n = ::syscall(SYS_getdents64, m_fd, m_buf.get(), kBufferSize);
                if (n < 0) m_listingFailure = ErrorText(errno);  // broke off: whoever lists must say so
                if (n == 0) m_buf.reset();  // a folder kept open for its sub-folders holds no buffer
                if (n <= 0) return false;
                m_bufPos = 0;
                m_bufEnd = static_cast<size_t>(n);
            }
            struct Dirent64 {
                ino64_t d_ino;
                off64_t d_off;
                unsigned short d_reclen;
                unsigned char d_type;
                char d_name[1];
            };
            const auto* d = reinterpret_cast<const Dirent64*>(m_buf.get() + m_bufPos);
            m_bufPos += d->d_reclen;
            if (m_driveRoot && IsDotOrDotDot(d->d_name)) continue;
            entry.strName = CString(d->d_name);
            if (d->d_type == DT_UNKNOWN) {
                struct stat st;
                const bool bStat = ::fstatat(m_fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
                // An entry whose kind cannot be told: perhaps a folder never swept.
                if (!bStat && errno != ENOENT) m_listingFailure = ErrorText(errno);
                entry.bDirectory = bStat && S_ISDIR(st.st_mode);
            } else {
                entry.bDirectory = d->d_type == DT_DIR;
            }
            return true;
        }
    }

    // The entry as it is now: the stat GetTimes just made when no question came between.
    // 0, or the error that kept it from being read.
    int Stat(const CString& name, mode_t& mode, EntryId& id, bool bMayReuse = true) {
        if (bMayReuse && t_judged.folder == m_serial && t_judged.name == name) {
            t_judged.name.Empty();
            mode = t_judged.mode;
            id = t_judged.id;
            return 0;
        }
        struct stat st;
        if (::fstatat(m_fd, name.GetString(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
        mode = st.st_mode;
        id = EntryId{st.st_dev, st.st_ino};
        return 0;
    }
    // Gone is no longer the entry that was judged; any other error keeps it, and is said.
    static Removal Unstatable(int error) {
        return error == ENOENT ? Removal(Removal::Changed) : Removal(Removal::Failed, ErrorText(error));
    }

    // A folder opened relative to this one, unless it is the root of another file system.
    // pWhy: the system's reason when the open folder could not be read.
    std::unique_ptr<Folder> Open(int fd, bool bSameDevice, CString* pWhy = nullptr) {
        if (fd < 0) return nullptr;
        struct statx stx;
        if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &stx) != 0) {
            if (pWhy) *pWhy = ErrorText(errno);
            ::close(fd);
            return nullptr;
        }
        if (bSameDevice && IsMountRoot(stx, Device())) {
            ::close(fd);  // another file system is never entered
            return nullptr;
        }
        auto folder = std::make_unique<PosixFolder>(fd, false);
        folder->m_id = FolderId{makedev(stx.stx_dev_major, stx.stx_dev_minor), stx.stx_ino};
        folder->m_haveId = true;
        folder->m_lookupStats = KindOfDevice(folder->Device()).bFuse;
        return folder;
    }

    static constexpr size_t kBufferSize = 32768;
    int m_fd;
    std::unique_ptr<char[]> m_buf;  // the listing as the system gives it, read on first need
    size_t m_bufPos = 0, m_bufEnd = 0;
    bool m_driveRoot;
    bool m_hasPending = false;
    FindData m_pending;
    CString m_listingFailure;
    const std::uint64_t m_serial = ++g_folderSerial;
    FolderId m_id;
    bool m_haveId = false;
    bool m_lookupStats = false;  // a stat of an entry takes its lookup's attributes
};

class PosixFileSystem : public FileSystem {
public:
    char Separator() const override { return '/'; }
    const char* OptionMarkers() const override { return "-"; }
    bool NamesCompareUpperCased() const override { return false; }

    std::unique_ptr<Folder> OpenFolder(const CString& pattern, CString* pWhy = nullptr) override {
        const std::string& p = pattern.str();
        if (p.size() < 3 || p.compare(p.size() - 3, 3, "*.*") != 0) return nullptr;
        std::string prefix = p.substr(0, p.size() - 3);
        if (prefix.empty()) return nullptr;
        int fd = OpenFolderNoFollow(prefix);
        if (fd < 0) {
            if (pWhy) *pWhy = ErrorText(errno);
            return nullptr;
        }
        auto folder = std::make_unique<PosixFolder>(fd, IsDriveRoot(prefix));
        if (!folder->Prime()) {
            if (pWhy) *pWhy = folder->ListingFailure();  // empty: a drive root with no entries
            return nullptr;
        }
        folder->ReadIdentity();  // now, before other threads may share the folder
        return folder;
    }

    bool Exists(const CString& path) override {
        const std::string& p = path.str();
        if (p.empty()) return false;
        // "*" and "?" are ordinary characters in names here: a folder "we?rd" exists.
        int fd = OpenPath(p, O_RDONLY | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return false;
        ::close(fd);
        return true;
    }

    std::vector<CString> GetLogicalDriveStrings() override {
        std::vector<CString> drives{CString("/")};
        for (const std::string& m : NetworkMounts()) drives.emplace_back(m);
        return drives;
    }

    bool IsRemoteDrive(const CString& root) override {
        for (const std::string& m : NetworkMounts())
            if (m == root.str()) return true;
        return false;
    }

    bool GetShortPathName(const CString& longPath, CString& shortPath) override {
        shortPath = longPath;  // no 8.3 names here
        return true;
    }

    CString AbsolutePath(const CString& path) override {
        std::string p = path.str();
        if (p.empty() || p[0] != '/') {
            std::string cwd;
            std::vector<char> buf(PATH_MAX);
            while (!::getcwd(buf.data(), buf.size())) {
                if (errno != ERANGE) return CString(CollapseSeparators(p));
                buf.resize(buf.size() * 2);
            }
            p = std::string(buf.data()) + "/" + p;
        }
        return CString(CollapseSeparators(p));
    }

    Resolution ResolveFolder(const CString& path, Resolved& out) override { return ResolvePath(path.str(), out); }

    // What the descriptor limit leaves beside those already open, less a few for the rest
    // of the program; at most what the most threads a sweep may have use (six each).
    int MaxOpenFolders() const override {
        struct rlimit rl;
        if (::getrlimit(RLIMIT_NOFILE, &rl) != 0) return 64;
        const long limit = rl.rlim_cur == RLIM_INFINITY ? 1L << 20 : static_cast<long>(rl.rlim_cur);
        long inUse = 3;
        if (DIR* fds = ::opendir("/proc/self/fd")) {
            inUse = -3;  // ".", ".." and the listing's own
            while (::readdir(fds)) ++inUse;
            ::closedir(fds);
        }
        const long free = limit - inUse;
        // A few stay free for the libraries: the sanitizers, for one, open a pipe to check memory.
        const long spare = free - std::clamp(free / 4, 3L, 32L);
        return static_cast<int>(std::clamp(spare, 1L, 6L * kMostThreads));
    }

    // One per core; VARNOK_THREADS chooses another number (benchmarks, tests).
    int SweepThreads() const override {
        if (const int n = ThreadsFromEnvironment()) return n;
        const unsigned cores = std::thread::hardware_concurrency();
        return cores == 0 ? 1 : static_cast<int>(cores > 16 ? 16 : cores);
    }
    // A network drive's calls mostly wait for the other end: 64 keep a LAN's or a cloud
    // share's link busier than 32 do (bench/network_drive.sh), within the descriptors.
    int NetworkSweepThreads() const override {
        if (const int n = ThreadsFromEnvironment()) return n;
        return static_cast<int>(kMostThreads);
    }

    std::vector<EntryId> OwnOutputs() override {
        std::vector<EntryId> ids;
        for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
            struct stat st;
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ids.push_back(EntryId{st.st_dev, st.st_ino});
        }
        return ids;
    }

    std::vector<CString> PolicyFolders() const override { return {"/etc/varnok.d", "/usr/lib/varnok.d"}; }

    bool ReadPolicyFile(const CString& path, std::string& text, CString& why) override {
        // Writable by someone other than root and us: that someone could make this run
        // delete anything it may.
        auto unsafe = [](const struct stat& st) {
            return (st.st_uid != 0 && st.st_uid != ::geteuid()) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        };
        const std::string p = path.str();
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            why = ErrorText(errno);
            return false;
        }
        struct stat st {};
        bool bOk = ::fstat(fd, &st) == 0;
        if (!bOk) why = ErrorText(errno);
        if (bOk && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) {  // /dev/null
            ::close(fd);
            text.clear();
            return true;
        }
        if (bOk && !S_ISREG(st.st_mode)) {
            why = "not a plain file";
            bOk = false;
        }
        if (bOk && unsafe(st)) {
            why = "other users can change it";
            bOk = false;
        }
        const size_t slash = p.find_last_of('/');
        struct stat folder {};
        if (bOk &&
            ::stat(slash == std::string::npos ? "."
                   : slash == 0               ? "/"
                                              : p.substr(0, slash).c_str(),
                   &folder) == 0 &&
            unsafe(folder) && !((folder.st_mode & S_ISVTX) && (folder.st_uid == 0 || folder.st_uid == ::geteuid()))) {
            why = "other users can change the folder it is in";
            bOk = false;
        }
        text.clear();
        char buf[65536];
        for (ssize_t n; bOk && (n = ::read(fd, buf, sizeof buf)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = ErrorText(errno);
                bOk = false;
                break;
            }
            text.append(buf, static_cast<size_t>(n));
        }
        ::close(fd);
        return bOk;
    }

    CTime GetCurrentTime() override { return CTime::GetCurrentTime(); }

private:
    static constexpr long kMostThreads = 64;
    static int ThreadsFromEnvironment() {
        if (const char* env = std::getenv("VARNOK_THREADS")) {
            const int n = std::atoi(env);
            if (n >= 1 && n <= kMostThreads) return n;
        }
        return 0;
    }

    bool IsDriveRoot(const std::string& prefix) {
        std::string p = CollapseSeparators(prefix);
        if (p == "/") return true;
        for (const std::string& m : NetworkMounts())
            if (m == p) return true;
        return false;
    }
};

}  // namespace

std::unique_ptr<FileSystem> CreatePlatformFileSystem() {
    // The soft descriptor limit raised to the hard one, as programs that hold many open
    // do (1,024 soft is common): the network sweep's workers need six each.
    struct rlimit rl;
    if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &rl);
    }
    return std::make_unique<PosixFileSystem>();
}
