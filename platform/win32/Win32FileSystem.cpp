// The file system of Windows. Names are UTF-8 bytes in the program and UTF-16 at the API,
// so every name reaches the program unchanged whatever the ANSI code page.
//
// As on POSIX, a sweep works through handles, never through paths: each folder is opened
// once and listed through its handle, each entry is opened relative to its folder's handle
// (NtCreateFile with RootDirectory) without following reparse points, and its times and
// identity are read, and its deletion made, through a handle of that entry's own; the
// entry deleted must be the one judged. A folder swapped for a junction or a link while a
// question is open cannot redirect anything. Reparse points (junctions, symbolic links,
// mounted volumes, cloud placeholders) are never entered and go, when they match, as
// themselves.
// clang-format off
#include "platform/FileSystem.h"
#include <windows.h>
#include <winioctl.h>
#include <winternl.h>
// after windows.h, which they need
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/OwnerRule.h"
#include "platform/TerminationHold.h"
#include "platform/win32/Utf8.h"

// The interface's names, not windows.h's A/W macros; the W functions are called by name.
#undef DeleteFile
#undef RemoveDirectory
#undef GetLogicalDriveStrings
#undef GetShortPathName
#undef GetCurrentTime

namespace {

// FILETIME counts 100 ns from 1601; CTime seconds from 1970. Exact, rounding down, so a
// time before 1970 keeps its true (negative) second.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kEpochDifference = 11'644'473'600LL * kTicksPerSecond;

CTime FromFileTime(const FILETIME& ft) {
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    std::int64_t since1970 = ticks - kEpochDifference;
    std::int64_t seconds = since1970 / kTicksPerSecond;
    if (since1970 % kTicksPerSecond < 0) --seconds;
    return CTime(seconds);
}

// The attributes SetFileAttributes can set back.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                      FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;

// Deletion through a handle as Windows 10 1809 and later have it: the name goes at once
// (POSIX semantics) and the read-only attribute is ignored rather than cleared. The
// headers declare these for that version only.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
constexpr DWORD kDispositionIgnoreReadOnly = 0x10;
struct DispositionInfoEx {
    DWORD Flags;
};

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr NTSTATUS kStatusDeletePending = static_cast<NTSTATUS>(0xC0000056);

// The system's words for an error code, without the line end it adds.
CString ErrorText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string s = n ? WideToUtf8(text, n) : "error " + std::to_string(error);
    if (text) LocalFree(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return CString(s);
}

bool IsGone(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIR_NOT_EMPTY;
}

// A path as the W functions take it. Paths past MAX_PATH get the "\\?\" prefix, which
// lifts the limit; the program builds such paths from listed names only, so they hold no
// "." or ".." that the prefix would stop the system from reading.
std::wstring WidePath(const std::string& path) {
    std::wstring w = Utf8ToWide(path);
    if (w.size() >= MAX_PATH - 12 && w.size() >= 3 && w[1] == L':' && w[2] == L'\\') return L"\\\\?\\" + w;
    if (w.size() >= MAX_PATH - 12 && w.rfind(L"\\\\", 0) == 0 && w.rfind(L"\\\\?\\", 0) != 0)
        return L"\\\\?\\UNC\\" + w.substr(2);
    return w;
}

// A real folder: a directory that is not a reparse point.
bool IsRealFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool UnderWine() {
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

// Which folder a path names now: volume serial number and file index. Reparse points are
// not followed: a link's id is the link's own.
bool IdOf(const std::string& path, FolderId& id, DWORD* pAttributes = nullptr, bool follow = false) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE h =
        CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!ok) return false;
    id = FolderId{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    if (pAttributes) *pAttributes = info.dwFileAttributes;
    return true;
}

// An open handle, closed when it goes.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : m_h(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(Handle&& other) noexcept : m_h(std::exchange(other.m_h, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Close();
            m_h = std::exchange(other.m_h, nullptr);
        }
        return *this;
    }
    ~Handle() { Close(); }
    HANDLE get() const { return m_h; }
    explicit operator bool() const { return m_h != nullptr; }
    void Close() {
        if (m_h) CloseHandle(std::exchange(m_h, nullptr));
    }

private:
    HANDLE m_h = nullptr;
};

// What an entry's own handle says about it.
struct EntryInfo {
    DWORD attributes = 0;
    DWORD links = 1;
    EntryId id;
    FILETIME lastAccess{}, lastWrite{}, creation{};
    bool bMountedVolume = false;
    bool bLink = false;         // a reparse point of any kind, or a Unix link under Wine
    bool bLinkUnknown = false;  // under Wine: whether it is a Unix link could not be told
};

bool ReadInfo(HANDLE h, EntryInfo& info) {
    BY_HANDLE_FILE_INFORMATION data;
    if (!GetFileInformationByHandle(h, &data)) return false;
    info.attributes = data.dwFileAttributes;
    info.links = data.nNumberOfLinks;
    info.id = EntryId{data.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow};
    info.lastAccess = data.ftLastAccessTime;
    info.lastWrite = data.ftLastWriteTime;
    info.creation = data.ftCreationTime;
    info.bLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return true;
}

// A folder reparse point that mounts a volume rather than naming a path: junctions and
// mounted volumes share a tag, and a volume's target is a volume name. When it cannot be
// told, it counts as a volume: left alone.
bool IsMountedVolume(HANDLE h) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) return true;
    if (tag.ReparseTag != IO_REPARSE_TAG_MOUNT_POINT) return false;
    struct MountPointData {
        DWORD tag;
        WORD dataLength, reserved, substituteOffset, substituteLength, printOffset, printLength;
        WCHAR path[1];
    };
    auto buffer = std::make_unique<std::uint64_t[]>(MAXIMUM_REPARSE_DATA_BUFFER_SIZE / 8);
    DWORD n = 0;
    if (!DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.get(), MAXIMUM_REPARSE_DATA_BUFFER_SIZE, &n,
                         nullptr))
        return true;
    const auto* data = reinterpret_cast<const MountPointData*>(buffer.get());
    const std::wstring target(data->path + data->substituteOffset / 2, data->substituteLength / 2);
    const std::wstring volume = L"\\??\\Volume{";
    return target.size() >= volume.size() &&
           CompareStringOrdinal(target.c_str(), static_cast<int>(volume.size()), volume.c_str(),
                                static_cast<int>(volume.size()), TRUE) == CSTR_EQUAL;
}

// The name the system gives an open handle ("\\??\\C:\\..."), at any length: Wine's
// GetFinalPathNameByHandleW fails past 260 characters. Empty when it gives none.
std::wstring HandleName(HANDLE h) {
    // Room for the longest path a handle can have, kept per thread.
    thread_local std::vector<std::uint64_t> buffer((sizeof(OBJECT_NAME_INFORMATION) + 65536 * sizeof(WCHAR)) / 8 + 1);
    ULONG needed = 0;
    if (NtQueryObject(h, ObjectNameInformation, buffer.data(), static_cast<ULONG>(buffer.size() * 8), &needed) < 0)
        return std::wstring();
    const auto* info = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(buffer.data());
    return std::wstring(info->Name.Buffer, info->Name.Length / sizeof(WCHAR));
}

// The path the system gives an open handle, in its DOS form; empty when it gives none.
std::wstring FinalPath(HANDLE h) {
    std::wstring out(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()), VOLUME_NAME_DOS);
    if (n >= out.size()) {
        out.resize(n + 1);
        n = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()), VOLUME_NAME_DOS);
    }
    if (n == 0 || n >= out.size()) return std::wstring();
    out.resize(n);
    if (out.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + out.substr(8);
    if (out.rfind(L"\\\\?\\", 0) == 0) return out.substr(4);
    return out;
}

// A security identifier's string form ("S-1-5-18"); empty when it cannot be had.
std::string SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!sid || !IsValidSid(sid) || !ConvertSidToStringSidW(sid, &text)) return std::string();
    std::string s = WideToUtf8(text);
    LocalFree(text);
    return s;
}

// The owner of an open file or folder; empty when it cannot be read.
std::string OwnerOf(HANDLE h) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    std::string sid;
    if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &sd) ==
        ERROR_SUCCESS)
        sid = SidText(owner);
    if (sd) LocalFree(sd);
    return sid;
}

const std::string& RunningUser() {
    static const std::string user = [] {
        std::string self;
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return self;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<std::uint64_t> buffer(size / 8 + 1);
        if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
            self = SidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
        CloseHandle(token);
        return self;
    }();
    return user;
}

// An owner by name ("DOMAIN\\user"), else as its identifier's text.
std::string OwnerName(const std::string& sidText) {
    if (sidText.empty()) return "an owner that cannot be read";
    PSID owner = nullptr;
    if (!ConvertStringSidToSidW(Utf8ToWide(sidText).c_str(), &owner)) return sidText;
    wchar_t name[256], domain[256];
    DWORD nameSize = 256, domainSize = 256;
    SID_NAME_USE use;
    std::string s = sidText;
    if (LookupAccountSidW(nullptr, owner, name, &nameSize, domain, &domainSize, &use))
        s = WideToUtf8(domainSize ? std::wstring(domain) + L"\\" + name : std::wstring(name));
    LocalFree(owner);
    return s;
}

bool SameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Opens one entry of an open folder by its name, relative to the folder's handle and
// never following a reparse point: a link, a junction or a mount point opens as itself.
NTSTATUS OpenRelative(HANDLE folder, const CString& name, ACCESS_MASK access, ULONG options, Handle& out) {
    const std::wstring wide = Utf8ToWide(name.str());
    // One entry of this folder: never a path, never the folder itself.
    if (wide.empty() || wide.size() > 32767 || wide.find(L'\\') != std::wstring::npos)
        return static_cast<NTSTATUS>(0xC0000033);  // STATUS_OBJECT_NAME_INVALID
    UNICODE_STRING us;
    us.Buffer = const_cast<wchar_t*>(wide.c_str());
    us.Length = us.MaximumLength = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES oa;
    InitializeObjectAttributes(&oa, &us, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE h = nullptr;
    const NTSTATUS status = NtCreateFile(
        &h, access | SYNCHRONIZE, &oa, &io, nullptr, 0, kShareAll, FILE_OPEN,
        options | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (status >= 0) out = Handle(h);
    return status;
}

constexpr const char* kLinkUnknown = "Wine could not tell whether it is a link.";

constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

class Win32Folder : public Folder {
public:
    Win32Folder(Handle dir, FolderId id, bool driveRoot) : m_dir(std::move(dir)), m_id(id), m_driveRoot(driveRoot) {}

    // Reads the first entries ahead: a folder that lists nothing cannot be swept.
    bool Prime() { return Fill(); }

    bool Next(FindData& entry) override {
        for (;;) {
            if (!m_haveEntries && !Fill()) return false;
            const auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(
                reinterpret_cast<const char*>(m_buffer.get()) + m_offset);
            if (e->NextEntryOffset)
                m_offset += e->NextEntryOffset;
            else
                m_haveEntries = false;
            const std::string name = WideToUtf8(e->FileName, e->FileNameLength / sizeof(wchar_t));
            if (m_driveRoot && (name == "." || name == "..")) continue;
            // Kept for the calls on this entry that usually follow.
            m_listedName = CString(name);
            m_listedAttributes = e->FileAttributes;
            m_listedFileId = static_cast<std::uint64_t>(e->FileId.QuadPart);
            entry.strName = m_listedName;
            entry.bDirectory = IsRealFolder(e->FileAttributes);
            return true;
        }
    }

    bool GetTimes(const CString& name, EntryTimes& times, CString* pWhy = nullptr) override {
        Forget();
        Handle h;
        EntryInfo info;
        // Reading attributes conflicts with no one's sharing mode.
        if (!Open(name, FILE_READ_ATTRIBUTES, 0, h, info)) {
            // Gone meanwhile is no failure; anything else leaves an entry nobody judged.
            if (pWhy) *pWhy = IsGone(m_error) ? CString() : ErrorText(m_error);
            return false;
        }
        // Under Wine a Unix link shows its target's times and is deleted through to its
        // target: it is passed over, as an entry whose own times cannot be read.
        if (info.bLink && UnderWine()) return false;
        times.lastAccess = FromFileTime(info.lastAccess);
        times.lastWrite = FromFileTime(info.lastWrite);
        times.changed = FromFileTime(info.creation);
        times.bMountPoint = info.bMountedVolume;
        times.id = info.id;
        // The deletion that usually follows must act on the very entry that was judged.
        m_judgedName = name;
        m_judgedId = info.id;
        return true;
    }

    void Forget() override { m_judgedName.Empty(); }

    std::unique_ptr<Folder> OpenSubfolder(const CString& name, CString* pWhy = nullptr) override {
        std::unique_ptr<Folder> folder = OpenChildFolder(name, true);
        if (!folder && pWhy) *pWhy = WhyNotOpened();
        return folder;
    }

    CString ListingFailure() override { return m_listingFailure; }

    // Why the last OpenChildFolder gave nothing: empty when there is no folder to open
    // (gone, a file, a link).
    CString WhyNotOpened() const {
        return m_error == 0 || IsGone(m_error) || m_error == ERROR_DIRECTORY ? CString() : ErrorText(m_error);
    }

    // Opens a sub-folder on the way to another one: it need not be listable.
    std::unique_ptr<Win32Folder> OpenChildFolder(const CString& name, bool bList) {
        m_error = 0;
        Handle h;
        EntryInfo info;
        const ACCESS_MASK access = bList ? kFolderAccess : FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
        if (!Open(name, access, FILE_DIRECTORY_FILE, h, info)) return nullptr;
        if (info.bLinkUnknown) return Fail(ERROR_CANT_RESOLVE_FILENAME, nullptr);
        // Checked on the handle itself: a reparse point of any kind is never entered.
        if (info.bLink || !IsRealFolder(info.attributes)) return nullptr;
        auto folder = std::make_unique<Win32Folder>(std::move(h), info.id, false);
        if (bList && !folder->Prime()) return Fail(folder->m_error, nullptr);
        return folder;
    }

    FolderId Id() override { return m_id; }

    Removal DeleteFile(const CString& name, bool bReadOnlyToo, const EntryId* pSame, bool bJudgeOnly) override {
        const bool bJudged = m_judgedName == name;
        const EntryId judged = m_judgedId;
        Forget();
        Handle h;
        EntryInfo info;
        if (const Outcome o = OpenForDeletion(name, h, info); o != Opened)
            return o == Missing ? Removal(Removal::Changed) : Removal(Removal::Failed, ErrorText(m_error));
        if ((pSame && !(info.id == *pSame)) || (bJudged && !(info.id == judged))) return Removal::Changed;
        if (info.bLink && UnderWine()) return Removal::Changed;  // Wine would delete its target
        if (info.bLinkUnknown) return Removal(Removal::Failed, CString(kLinkUnknown));
        // A junction or a link to a folder is removed as the link; a folder, or a mounted
        // volume, never here.
        if ((info.attributes & FILE_ATTRIBUTE_DIRECTORY) && (!info.bLink || info.bMountedVolume))
            return Removal::Changed;
        const bool bReadOnly = (info.attributes & FILE_ATTRIBUTE_READONLY) != 0;
        if (bReadOnly && !bReadOnlyToo) return Removal::ReadOnly;
        if (bJudgeOnly) return Removal::Done;
        return Delete(name, h, info);
    }

    Removal RemoveDirectory(const CString& name, const EntryId* pSame, bool bJudgeOnly) override {
        Forget();
        Handle h;
        EntryInfo info;
        if (const Outcome o = OpenForDeletion(name, h, info); o != Opened)
            return o == Missing ? Removal(Removal::Changed) : Removal(Removal::Failed, ErrorText(m_error));
        if (info.bLinkUnknown) return Removal(Removal::Failed, CString(kLinkUnknown));
        // A reparse point is no folder; a read-only folder stays, as a read-only file does.
        if (info.bLink || !IsRealFolder(info.attributes)) return Removal::Changed;
        if (pSame && !(info.id == *pSame)) return Removal::Changed;
        if (info.attributes & FILE_ATTRIBUTE_READONLY) return Removal::ReadOnly;
        if (bJudgeOnly) return Removal::Done;
        return Delete(name, h, info);
    }

private:
    enum Outcome { Opened, Missing, Refused };

    bool Fill() {
        if (!m_buffer) m_buffer = std::make_unique<std::uint64_t[]>(kBufferBytes / 8);
        const bool bFirst = !m_listed;
        const auto kind = bFirst ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo;
        m_listed = true;
        m_offset = 0;
        m_haveEntries = GetFileInformationByHandleEx(m_dir.get(), kind, m_buffer.get(), kBufferBytes) != 0;
        // A folder with no entries at all (an empty drive root) answers its first query
        // with "not found" on NTFS: the end, not a failure.
        const DWORD error = m_haveEntries ? 0 : GetLastError();
        if (!m_haveEntries && error != ERROR_NO_MORE_FILES && !(bFirst && error == ERROR_FILE_NOT_FOUND)) {
            m_error = error;
            m_listingFailure = ErrorText(m_error);  // broke off: whoever lists must say so
        }
        return m_haveEntries;
    }

    // Opens an entry and reads what its handle says; false (the reason kept) when it
    // cannot be opened or is not the entry the listing gave under that name.
    bool Open(const CString& name, ACCESS_MASK access, ULONG options, Handle& h, EntryInfo& info) {
        const NTSTATUS status = OpenRelative(m_dir.get(), name, access, options, h);
        if (status < 0)
            return Fail(status == kStatusDeletePending ? ERROR_FILE_NOT_FOUND : RtlNtStatusToDosError(status), false);
        if (!ReadInfo(h.get(), info)) return Fail(GetLastError(), false);
        if (name == m_listedName) {
            // Swapped since the listing: not the entry that was listed.
            if (m_listedFileId != 0 && info.id.inode != m_listedFileId) return Fail(ERROR_FILE_NOT_FOUND, false);
            // Wine shows a Unix link to a folder as a reparse point in listings only.
            if (m_listedAttributes & FILE_ATTRIBUTE_REPARSE_POINT) info.bLink = true;
        }
        if ((info.attributes & FILE_ATTRIBUTE_DIRECTORY) && (info.attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            info.bMountedVolume = IsMountedVolume(h.get());
        if (!info.bLink && UnderWine()) {
            const int link = IsWineUnixLink(name, h.get());
            info.bLink = link != 0;
            info.bLinkUnknown = link < 0;
        }
        return true;
    }

    // Wine opens a Unix link as its target and names the handle after the target: an entry
    // whose handle is not named this folder's name plus its own is reached through a link.
    // 1 a link, 0 not one, -1 when a name could not be had: neither deleted nor passed over
    // in silence.
    int IsWineUnixLink(const CString& name, HANDLE h) {
        if (m_finalPath.empty()) m_finalPath = HandleName(m_dir.get());
        const std::wstring actual = HandleName(h);
        if (m_finalPath.empty() || actual.empty()) return -1;
        std::wstring expected = m_finalPath;
        if (expected.back() != L'\\') expected += L'\\';
        expected += Utf8ToWide(name.str());
        return SameNameIgnoringCase(actual, expected) ? 0 : 1;
    }

    // With the right to change attributes when it can be had: only needed where the
    // system cannot ignore the read-only attribute while deleting.
    Outcome OpenForDeletion(const CString& name, Handle& h, EntryInfo& info) {
        if (Open(name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0, h, info) ||
            Open(name, DELETE | FILE_READ_ATTRIBUTES, 0, h, info))
            return Opened;
        return IsGone(m_error) ? Missing : Refused;
    }

    // Deletes an entry through its own handle.
    Removal Delete(const CString& name, Handle& h, const EntryInfo& info) {
        const bool bReadOnly = (info.attributes & FILE_ATTRIBUTE_READONLY) != 0;
        DispositionInfoEx ex{kDispositionDelete | kDispositionPosixSemantics |
                             (bReadOnly ? kDispositionIgnoreReadOnly : 0)};
        if (SetFileInformationByHandle(h.get(), kFileDispositionInfoEx, &ex, sizeof ex)) return Removal::Done;
        const DWORD error = GetLastError();
        if (error != ERROR_INVALID_PARAMETER && error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED)
            return Result(error);
        FILE_DISPOSITION_INFO disposition{TRUE};
        if (!bReadOnly)
            return Result(SetFileInformationByHandle(h.get(), FileDispositionInfo, &disposition, sizeof disposition)
                              ? 0
                              : GetLastError());
        // An older system deletes only what is not read-only: the attribute is cleared
        // through the handle and set again whatever happens, with the termination events
        // held, so that neither the file nor another hard link of it keeps it cleared.
        TerminationHold hold;
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = info.attributes & kSettableAttributes & ~FILE_ATTRIBUTE_READONLY;
        if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(h.get(), FileBasicInfo, &basic, sizeof basic)) return Result(GetLastError());
        const bool bMarked = SetFileInformationByHandle(h.get(), FileDispositionInfo, &disposition, sizeof disposition);
        const DWORD markError = bMarked ? 0 : GetLastError();
        basic.FileAttributes = info.attributes & kSettableAttributes;
        SetFileInformationByHandle(h.get(), FileBasicInfo, &basic, sizeof basic);
        h.Close();  // the deletion happens here
        if (!bMarked) return Result(markError);
        // Another hard link keeps the file, with its attribute; this name must be gone.
        Handle again;
        EntryInfo now;
        if (info.links > 1 && Open(name, FILE_READ_ATTRIBUTES, 0, again, now) && now.id == info.id)
            return Result(ERROR_ACCESS_DENIED);
        return Removal::Done;
    }

    Removal Result(DWORD error) {
        if (error == 0) return Removal::Done;
        m_error = error;
        return IsGone(error) ? Removal(Removal::Changed) : Removal(Removal::Failed, ErrorText(error));
    }

    template <class T>
    T Fail(DWORD error, T result) {
        m_error = error;
        return result;
    }

    static constexpr DWORD kBufferBytes = 32 * 1024;

    Handle m_dir;  // listed through, and every entry opened relative to it
    FolderId m_id;
    bool m_driveRoot;
    std::unique_ptr<std::uint64_t[]> m_buffer;  // the listing's current batch
    size_t m_offset = 0;
    bool m_haveEntries = false;
    bool m_listed = false;
    CString m_listedName;  // the entry Next gave last, as the listing gave it
    DWORD m_listedAttributes = 0;
    std::uint64_t m_listedFileId = 0;
    CString m_judgedName;  // the entry GetTimes read last, and which one it was
    EntryId m_judgedId;
    std::wstring m_finalPath;  // under Wine: this folder's path as the system names it
    DWORD m_error = 0;         // of the last operation that failed
    CString m_listingFailure;
};

// Opens a drive's root ("C:\") or a share's ("\\server\share\") by path: the one folder
// reached by name. Everything below it is opened relative to it.
// *pError: why it could not be opened, read before the handle is closed.
std::unique_ptr<Win32Folder> OpenRoot(const std::string& root, DWORD* pError) {
    std::wstring path = Utf8ToWide(root);
    path = path.rfind(L"\\\\", 0) == 0 ? L"\\\\?\\UNC\\" + path.substr(2) : L"\\\\?\\" + path;
    Handle h(CreateFileW(path.c_str(), kFolderAccess, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    EntryInfo info;
    if (!h || !ReadInfo(h.get(), info)) {
        *pError = GetLastError();
        return nullptr;
    }
    if (!(info.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *pError = ERROR_DIRECTORY;
        return nullptr;
    }
    return std::make_unique<Win32Folder>(std::move(h), info.id, true);
}

// The length of a prefix's root: "C:\" or "\\server\share\"; 0 for anything else.
size_t RootLength(const std::string& prefix) {
    if (prefix.size() >= 3 && prefix[1] == ':' && prefix[2] == '\\') return 3;
    if (prefix.rfind("\\\\", 0) != 0 || prefix.rfind("\\\\?\\", 0) == 0 || prefix.rfind("\\\\.\\", 0) == 0) return 0;
    const size_t server = prefix.find('\\', 2);
    if (server == std::string::npos || server == 2) return 0;
    const size_t share = prefix.find('\\', server + 1);
    return share == std::string::npos || share == server + 1 ? 0 : share + 1;
}

class Win32FileSystem : public FileSystem {
public:
    char Separator() const override { return '\\'; }
    const char* OptionMarkers() const override { return "/-"; }
    bool NamesCompareUpperCased() const override { return true; }

    // Walks from the root one folder at a time, each opened relative to the one above it
    // and refused when it is a reparse point: the folders the program names come from
    // listings and are never reached through a link.
    std::unique_ptr<Folder> OpenFolder(const CString& pattern, CString* pWhy = nullptr) override {
        const std::string& p = pattern.str();
        if (p.size() < 4 || p.compare(p.size() - 3, 3, "*.*") != 0) return nullptr;
        // Runs of separators read as one (a drive's text followed by one more separator).
        std::string prefix;
        for (size_t i = 0; i + 3 < p.size(); ++i) {
            const char c = p[i] == '/' ? '\\' : p[i];
            if (c == '\\' && i > 1 && prefix.back() == '\\') continue;  // a share's leading "\\" stays
            prefix += c;
        }
        const size_t rootLength = RootLength(prefix);
        if (rootLength == 0 || prefix.back() != '\\') return nullptr;
        DWORD error = 0;
        std::unique_ptr<Win32Folder> folder = OpenRoot(prefix.substr(0, rootLength), &error);
        if (!folder) {
            if (pWhy) *pWhy = ErrorText(error);
            return nullptr;
        }
        for (size_t pos = rootLength; pos < prefix.size();) {
            const size_t end = prefix.find('\\', pos);
            const bool bLast = end + 1 == prefix.size();
            std::unique_ptr<Win32Folder> sub = folder->OpenChildFolder(CString(prefix.substr(pos, end - pos)), bLast);
            if (!sub) {
                if (pWhy) *pWhy = folder->WhyNotOpened();
                return nullptr;
            }
            folder = std::move(sub);
            if (bLast) return folder;
            pos = end + 1;
        }
        if (folder->Prime()) return folder;
        if (pWhy) *pWhy = folder->ListingFailure();  // empty: a drive root with no entries
        return nullptr;
    }

    bool Exists(const CString& path) override {
        const std::string& p = path.str();
        if (p.empty() || p.find_first_of("*?") != std::string::npos) return false;
        HANDLE h = CreateFileW(WidePath(p).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const bool ok = GetFileTime(h, nullptr, nullptr, nullptr) != 0;
        CloseHandle(h);
        return ok;
    }

    std::vector<CString> GetLogicalDriveStrings() override {
        std::vector<CString> drives;
        const DWORD size = GetLogicalDriveStringsW(0, nullptr);
        if (size == 0) return drives;
        std::wstring buf(size + 1, L'\0');
        const DWORD used = GetLogicalDriveStringsW(size, buf.data());
        if (used == 0 || used > size) return drives;
        for (const wchar_t* d = buf.c_str(); *d; d += wcslen(d) + 1) drives.emplace_back(WideToUtf8(d, wcslen(d)));
        return drives;
    }

    bool IsRemoteDrive(const CString& root) override {
        return GetDriveTypeW(Utf8ToWide(root.str()).c_str()) == DRIVE_REMOTE;
    }

    bool GetShortPathName(const CString& longPath, CString& shortPath) override {
        const std::wstring in = Utf8ToWide(longPath.str());
        DWORD size = GetShortPathNameW(in.c_str(), nullptr, 0);
        if (size == 0) return false;
        std::wstring out(size, L'\0');
        const DWORD n = GetShortPathNameW(in.c_str(), out.data(), size);
        if (n == 0 || n >= size) return false;
        shortPath = CString(WideToUtf8(out.data(), n));
        return true;
    }

    // The start path made full as the system reads it (the drive's current folder for
    // "C:x", the process's for "x"). A last component with a wildcard is a file type and
    // stays as typed: the system would drop its trailing dots ("*." would become "*").
    CString AbsolutePath(const CString& path) override {
        std::string p = path.str();
        if (p.empty()) return path;
        std::string tail;
        size_t split = p.find_last_of("\\/");
        if (split == std::string::npos && p.size() >= 2 && p[1] == ':') split = 1;  // "C:*.tmp"
        const std::string last = split == std::string::npos ? p : p.substr(split + 1);
        if (last.find_first_of("*?") != std::string::npos) {
            tail = last;
            p = split == std::string::npos ? std::string(".") : p.substr(0, split + 1);
            if (p.back() == ':') p += '.';  // the drive's current folder
        }
        const std::wstring in = Utf8ToWide(p);
        const DWORD size = GetFullPathNameW(in.c_str(), 0, nullptr, nullptr);
        if (size == 0) return path;
        std::wstring out(size, L'\0');
        const DWORD n = GetFullPathNameW(in.c_str(), size, out.data(), nullptr);
        if (n == 0 || n >= size) return path;
        std::string full = WideToUtf8(out.data(), n);
        if (!tail.empty() && full.back() != '\\') full += '\\';
        return CString(full + tail);
    }

    // Any user may make a junction in a folder they can write (C:\\Users\\Public): one in the
    // start path owned by neither the running user nor the system's own owners, leading to
    // something its owner does not own, could aim the sweep at another's files.
    Resolution ResolveFolder(const CString& path, Resolved& resolved) override {
        if (!Resolve(path, resolved.realPath, resolved.id)) return Resolution::kNotFound;
        const std::string& p = path.str();
        // Each component after the drive's or share's root, as the path names it.
        size_t pos = p.rfind("\\\\", 0) == 0 ? p.find('\\', p.find('\\', 2) + 1) : p.find('\\');
        while (pos != std::string::npos && pos + 1 < p.size()) {
            pos = p.find('\\', pos + 1);
            const std::string prefix = p.substr(0, pos);
            if (UnsafeReparsePoint(prefix, resolved)) return Resolution::kUnsafe;
        }
        return Resolution::kFolder;
    }

    bool UnsafeReparsePoint(const std::string& prefix, Resolved& resolved) {
        const std::wstring wide = WidePath(prefix);
        Handle link(CreateFileW(wide.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        EntryInfo info;
        if (!link || !ReadInfo(link.get(), info) || !(info.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
        const std::string linkOwner = OwnerOf(link.get());
        Handle target(CreateFileW(wide.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        const std::string targetOwner = target ? OwnerOf(target.get()) : std::string();
        if (!UnsafeOwnerStep(linkOwner, targetOwner, RunningUser(), kWindowsTrustedOwners)) return false;
        const std::wstring to = target ? FinalPath(target.get()) : std::wstring();
        resolved.from = CString(prefix);
        resolved.fromOwner = CString(OwnerName(linkOwner));
        resolved.to = CString(WideToUtf8(to));
        return true;
    }

    bool Resolve(const CString& path, CString& realPath, FolderId& id) {
        if (path.IsEmpty()) return false;
        DWORD attributes = 0;
        if (!IdOf(path.str(), id, &attributes, true) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
        // The path with every link and junction in it followed, as the system names it.
        Handle h(CreateFileW(WidePath(path.str()).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        const std::wstring out = h ? FinalPath(h.get()) : std::wstring();
        if (out.empty()) return false;
        realPath = CString(WideToUtf8(out));
        return true;
    }

    std::vector<EntryId> OwnOutputs() override {
        std::vector<EntryId> ids;
        for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
            const HANDLE h = GetStdHandle(which);
            BY_HANDLE_FILE_INFORMATION data;
            if (h && h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK &&
                GetFileInformationByHandle(h, &data))
                ids.push_back(EntryId{data.dwVolumeSerialNumber,
                                      (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow});
        }
        return ids;
    }

    std::vector<CString> PolicyFolders() const override {
        wchar_t buf[MAX_PATH];
        const DWORD n = GetEnvironmentVariableW(L"ProgramData", buf, MAX_PATH);
        const std::wstring base = n > 0 && n < MAX_PATH ? std::wstring(buf, n) : L"C:\\ProgramData";
        return {CString(WideToUtf8(base + L"\\Varnok\\varnok.d"))};
    }

    bool ReadPolicyFile(const CString& path, std::string& text, CString& why) override {
        const std::wstring wide = Utf8ToWide(path.str());
        Handle h(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr));
        if (!h) {
            why = ErrorText(GetLastError());
            return false;
        }
        if (GetFileType(h.get()) != FILE_TYPE_DISK) {
            why = "not a plain file";
            return false;
        }
        // Owned, or writable, by someone other than the administrators, the system and us:
        // that someone could make this run delete anything it may.
        PSID owner = nullptr;
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR sd = nullptr;
        const DWORD rc =
            GetSecurityInfo(h.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                            nullptr, &dacl, nullptr, &sd);
        if (rc != ERROR_SUCCESS) {
            why = ErrorText(rc);
            return false;
        }
        alignas(TOKEN_USER) char user[256];
        DWORD size = 0;
        PSID self = nullptr;
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            if (GetTokenInformation(token, TokenUser, user, sizeof user, &size))
                self = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
            CloseHandle(token);
        }
        auto trusted = [self](PSID sid) {
            return IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid) ||
                   IsWellKnownSid(sid, WinCreatorOwnerRightsSid) || (self && EqualSid(sid, self));
        };
        if (!trusted(owner))
            why = "another user owns it";
        else if (!dacl)
            why = "everyone can change it";  // no access list: no limits
        ACL_SIZE_INFORMATION info{};
        if (why.IsEmpty() && GetAclInformation(dacl, &info, sizeof info, AclSizeInformation)) {
            const DWORD writes =
                FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | DELETE | GENERIC_WRITE | GENERIC_ALL;
            for (DWORD i = 0; i < info.AceCount && why.IsEmpty(); ++i) {
                void* ace = nullptr;
                if (!GetAce(dacl, i, &ace)) continue;
                const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
                if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE || (allowed->Header.AceFlags & INHERIT_ONLY_ACE))
                    continue;
                const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
                if ((allowed->Mask & writes) && !trusted(sid) && !IsWellKnownSid(sid, WinCreatorOwnerSid))
                    why = "other users can change it";
            }
        }
        LocalFree(sd);
        if (!why.IsEmpty()) return false;
        text.clear();
        char buf[65536];
        for (DWORD n = 0;;) {
            if (!::ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) {
                why = ErrorText(GetLastError());
                return false;
            }
            if (n == 0) break;
            text.append(buf, n);
        }
        return true;
    }

    CTime GetCurrentTime() override {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        return FromFileTime(now);
    }
};

}  // namespace

std::unique_ptr<FileSystem> CreatePlatformFileSystem() { return std::make_unique<Win32FileSystem>(); }
