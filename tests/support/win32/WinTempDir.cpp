/*
 * Builds a uniquely named scratch folder under the user's temporary folder and tears it down
 * again, and lays out files and folders inside it with chosen times, attributes and access
 * entries. Free helpers run programs and capture their output, make and swap folder links, and
 * detect Wine. Each member turns its UTF-8 relative path into a full wide path with operator/ and
 * Utf8ToWide before calling the wide Win32 API. Under Wine, link work goes through RunUnixShell,
 * which launches /bin/sh and waits for a marker file, with UnixPathOf supplying shell-quoted Unix
 * paths. The destructor removes the tree unless the object wraps an existing root.
 */
#include "tests/support/win32/WinTempDir.h"

#include <windows.h>

#include <aclapi.h>
#include <winioctl.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/win32/Utf8.h"

namespace {
// Converts Unix seconds to a FILETIME. 11644473600 is the number of seconds between 1601 and 1970,
// and FILETIME counts 100 ns ticks, so each second is 10,000,000 ticks. For example, 0 gives
// 116444736000000000 ticks, which is then split into its low and high 32-bit halves.
FILETIME ToFileTime(std::int64_t seconds) {
    const std::uint64_t ticks = static_cast<std::uint64_t>((seconds + 11'644'473'600LL) * 10'000'000LL);
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// Creates each ancestor folder of path and then path itself, ignoring failures such as an existing
// folder. The search starts at index 3 to skip a drive prefix like C:\, so C:\a\b creates C:\a and
// then C:\a\b.
void MakeFolders(const std::wstring& path) {
    for (size_t pos = 3; (pos = path.find(L'\\', pos)) != std::wstring::npos; ++pos)
        CreateDirectoryW(path.substr(0, pos).c_str(), nullptr);
    CreateDirectoryW(path.c_str(), nullptr);
}

// Removes a tree we made (it holds no links): read-only attributes are cleared first.
void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW d;
    // Lists the folder's entries; for a missing or unreadable folder only the final
    // RemoveDirectoryW runs.
    HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = d.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring child = path + L"\\" + name;
            // Clears read-only first so the DeleteFileW or RemoveDirectoryW below is not refused.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            // Real subfolders are emptied recursively. A directory reparse point such as a
            // junction is removed as itself, so the contents of its target are left alone.
            if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveTree(child);
            else if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(child.c_str());
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(h, &d));
        FindClose(h);
    }
    RemoveDirectoryW(path.c_str());
}
}  // namespace

// GetTempPathW returns the length without the terminator, or the required size when the buffer is
// too small, so any result above MAX_PATH is treated as failure.
WinTempDir::WinTempDir() {
    wchar_t base[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, base);
    if (n == 0 || n > MAX_PATH) throw std::runtime_error("no temporary folder");
    std::wstring root(base, n);
    if (root.back() == L'\\') root.pop_back();
    // Names are tried starting from a mix of tick count and process id, taken mod 1,000,000, until
    // CreateDirectoryW succeeds. An existing name only advances i; any other error throws.
    for (unsigned i = GetTickCount() ^ GetCurrentProcessId();; ++i) {
        const std::wstring candidate = root + L"\\varnok-" + std::to_wstring(i % 1000000);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            m_path = WideToUtf8(candidate);
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot make a temporary folder");
    }
}

WinTempDir::~WinTempDir() {
    // A wrapped existing root is never removed.
    if (m_keepRoot) return;
    // Under Wine, Unix links a test left behind go as links, never through to their targets.
    if (RunningUnderWine()) RunUnixShell("rm -rf " + UnixPathOf(m_path));
    // Removes whatever remains through Win32, clearing read-only attributes along the way.
    RemoveTree(Utf8ToWide(m_path));
}

// Turns a runtime_error from File into false. The access time defaults to the written time.
bool WinTempDir::TryFile(const std::string& rel, std::int64_t written) {
    try {
        File(rel, written);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// Deletes a file only; a failure is ignored, and folders are not removed.
void WinTempDir::Remove(const std::string& rel) { DeleteFileW(Utf8ToWide(*this / rel).c_str()); }

// Missing parent folders are made first. CREATE_ALWAYS truncates an existing file, and the single
// byte "x" gives the file a non-zero size before SetTimes reopens it by name to stamp it.
void WinTempDir::File(const std::string& rel, std::int64_t written, std::int64_t accessed) {
    const std::wstring path = Utf8ToWide(*this / rel);
    MakeFolders(path.substr(0, path.find_last_of(L'\\')));
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + rel);
    DWORD done;
    WriteFile(h, "x", 1, &done, nullptr);
    CloseHandle(h);
    // The times are set after the write and close, so the write does not replace the chosen
    // last-write time.
    SetTimes(rel, written, accessed);
}

// Like File but with the given content; the file keeps the times the write gives it, and the size
// is passed to WriteFile as a DWORD.
void WinTempDir::WriteText(const std::string& rel, const std::string& text) {
    const std::wstring path = Utf8ToWide(*this / rel);
    MakeFolders(path.substr(0, path.find_last_of(L'\\')));
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + rel);
    DWORD done;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    CloseHandle(h);
}

// Adds a grant of FILE_GENERIC_WRITE for the EVERYONE name to the existing DACL.
// GetNamedSecurityInfoW returns the old list inside sd, and SetEntriesInAclW builds a merged copy
// in acl. Both are freed with LocalFree whatever the outcome.
bool WinTempDir::LetEveryoneWrite(const std::string& rel) {
    std::wstring path = Utf8ToWide(*this / rel);
    PACL old = nullptr, acl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old, nullptr,
                              &sd) != ERROR_SUCCESS)
        return false;
    // A writable array, because the trustee's ptstrName is a non-const pointer.
    wchar_t everyone[] = L"EVERYONE";
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = FILE_GENERIC_WRITE;
    access.grfAccessMode = GRANT_ACCESS;
    access.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    access.Trustee.ptstrName = everyone;
    // The && skips SetNamedSecurityInfoW when the merge fails; acl then stays null, which
    // LocalFree accepts.
    bool ok = SetEntriesInAclW(1, &access, old, &acl) == ERROR_SUCCESS &&
              SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl,
                                    nullptr) == ERROR_SUCCESS;
    LocalFree(acl);
    LocalFree(sd);
    return ok;
}

void WinTempDir::Folder(const std::string& rel, std::int64_t written) {
    MakeFolders(Utf8ToWide(*this / rel));
    // A written value of 0 leaves the folder with the times it was created with.
    if (written) SetTimes(rel, written);
}

// FILE_FLAG_BACKUP_SEMANTICS lets the same open work on folders as well as files. Passing null for
// the creation time leaves it unchanged.
void WinTempDir::SetTimes(const std::string& rel, std::int64_t written, std::int64_t accessed) {
    HANDLE h = CreateFileW(Utf8ToWide(*this / rel).c_str(), FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + rel);
    // An accessed value of 0 falls back to written, so SetTimes(rel, 86400) stamps both times one
    // day after the epoch.
    const FILETIME w = ToFileTime(written), a = ToFileTime(accessed ? accessed : written);
    SetFileTime(h, nullptr, &a, &w);
    CloseHandle(h);
}

void WinTempDir::SetReadOnly(const std::string& rel, bool readOnly) {
    // Replaces all attributes: FILE_ATTRIBUTE_NORMAL clears read-only together with any other
    // attribute the entry had.
    SetFileAttributesW(Utf8ToWide(*this / rel).c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
}

bool WinTempDir::IsReadOnly(const std::string& rel) const {
    const DWORD a = GetFileAttributesW(Utf8ToWide(*this / rel).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, including the read-only bit, so it is checked
    // first and a missing path reads as not read-only.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

bool WinTempDir::Exists(const std::string& rel) const {
    return GetFileAttributesW(Utf8ToWide(*this / rel).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WinTempDir::CanList(const std::string& rel) const {
    WIN32_FIND_DATAW data;
    // A missing folder and a folder the user may not list both give false.
    HANDLE h = FindFirstFileW(Utf8ToWide(*this / rel + "\\*.*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    return true;
}

std::string SystemDriveRoot() {
    wchar_t buf[MAX_PATH];
    const UINT n = GetSystemWindowsDirectoryW(buf, MAX_PATH);
    return n >= 3 && n < MAX_PATH ? WideToUtf8(buf, 3) : std::string("C:\\");
}

std::string ShortPathOf(const std::string& path) {
    wchar_t buf[1024];
    const DWORD n = GetShortPathNameW(Utf8ToWide(path).c_str(), buf, 1024);
    // GetShortPathNameW returns the required size when the buffer is too small, so a result of
    // 1024 or more, like 0, gives an empty string.
    return n == 0 || n >= 1024 ? std::string() : WideToUtf8(buf, n);
}

std::string CurrentFolder() {
    wchar_t buf[1024];
    const DWORD n = GetCurrentDirectoryW(1024, buf);
    return n == 0 || n >= 1024 ? std::string() : WideToUtf8(buf, n);
}

bool SetCurrentFolder(const std::string& path) { return SetCurrentDirectoryW(Utf8ToWide(path).c_str()) != 0; }

// CreateProcessW needs a mutable command line, hence cmd.data(). The child inherits no handles.
int RunCommandLine(const std::string& commandLine, unsigned timeoutMs) {
    std::wstring cmd = Utf8ToWide(commandLine);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    CloseHandle(pi.hThread);
    // Stays 0xFFFFFFFF when the wait times out, so a run that is ended returns -1 rather than the
    // 99 it is terminated with.
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(pi.hProcess, &code);
    } else {
        TerminateProcess(pi.hProcess, 99);
        // Waits up to 5 seconds for the termination to take effect before the handle is closed.
        WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

namespace {
// Returns the file's bytes, or an empty string when it cannot be opened. A read of zero bytes
// marks the end of the file.
std::string ReadWhole(const std::wstring& path) {
    std::string data;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return data;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) data.append(buf, n);
    CloseHandle(h);
    return data;
}
}  // namespace

// Output goes to two temporary files named from the process id and a per-process serial, so
// concurrent calls use different names. The files are read back after the child ends, then
// deleted.
CapturedRun RunCaptured(const std::string& commandLine, const std::string& desktop, unsigned timeoutMs) {
    CapturedRun run;
    static std::atomic<int> serial{0};
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    const std::wstring base =
        std::wstring(tmp) + L"varnok-run-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
    // The handles are made inheritable so the child can use them as its standard output and error;
    // CreateProcessW below passes TRUE for inheritance.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    auto open = [&](const std::wstring& path) {
        return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           &inherit, CREATE_ALWAYS, 0, nullptr);
    };
    HANDLE out = open(base + L".out"), err = open(base + L".err");
    std::wstring cmd = Utf8ToWide(commandLine), station = Utf8ToWide(desktop);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = out;
    si.hStdError = err;
    // lpDesktop needs writable storage that lasts until CreateProcessW returns, which station
    // provides.
    if (!station.empty()) si.lpDesktop = station.data();
    PROCESS_INFORMATION pi{};
    // In a job, so that a run that waits is ended with every process it started.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    // The process starts suspended so it is placed in the job before it can start children of its
    // own; TerminateJobObject then reaches those children too.
    if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi)) {
        if (job) AssignProcessToJobObject(job, pi.hProcess);
        ResumeThread(pi.hThread);
        CloseHandle(pi.hThread);
        DWORD code = static_cast<DWORD>(-1);
        if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) {
            GetExitCodeProcess(pi.hProcess, &code);
        } else {
            // The job ends the whole tree. TerminateProcess covers the case where making or
            // joining the job failed, and code stays -1.
            run.bTimedOut = true;
            if (job) TerminateJobObject(job, 99);
            TerminateProcess(pi.hProcess, 99);
            WaitForSingleObject(pi.hProcess, 5000);
        }
        CloseHandle(pi.hProcess);
        run.code = static_cast<int>(code);
    }
    // The parent's copies of the output handles are closed before the files are read back and
    // deleted.
    if (job) CloseHandle(job);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
    run.out = ReadWhole(base + L".out");
    run.err = ReadWhole(base + L".err");
    DeleteFileW((base + L".out").c_str());
    DeleteFileW((base + L".err").c_str());
    return run;
}

// Drops the file name from the executable's path, so C:\t\tests.exe gives C:\t.
std::string OwnFolder() {
    wchar_t buf[1024];
    const DWORD n = GetModuleFileNameW(nullptr, buf, 1024);
    std::string self = WideToUtf8(buf, n);
    return self.substr(0, self.find_last_of('\\'));
}

namespace {
// A junction: a mount-point reparse point naming a folder, which needs no privilege.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
    // The link must be a new, empty folder; if setting the reparse data fails, it is removed
    // again.
    if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
    const std::wstring substitute = L"\\??\\" + target;
    const USHORT subBytes = static_cast<USHORT>(substitute.size() * 2),
                 printBytes = static_cast<USHORT>(target.size() * 2);
    // The layout is 8 header bytes (tag, data length, reserved), 8 bytes of name offsets and
    // lengths, then each name followed by a 2-byte null. For example, target C:\x gives subBytes
    // 16, printBytes 8 and a 44-byte buffer.
    std::vector<BYTE> buf(8 + 8 + subBytes + 2 + printBytes + 2);
    auto put16 = [&](size_t at, USHORT v) { memcpy(&buf[at], &v, 2); };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    memcpy(&buf[0], &tag, 4);
    // The data length counts everything after the 8-byte header: 36 in the example.
    put16(4, static_cast<USHORT>(buf.size() - 8));
    // Offsets are relative to the name area at byte 16. The substitute name sits at 0, and the
    // print name follows it and its null.
    put16(8, 0);
    put16(10, subBytes);
    put16(12, static_cast<USHORT>(subBytes + 2));
    put16(14, printBytes);
    // The names are copied in; their null terminators come from the vector's zero fill.
    memcpy(&buf[16], substitute.c_str(), subBytes);
    memcpy(&buf[16 + subBytes + 2], target.c_str(), printBytes);
    // FILE_FLAG_OPEN_REPARSE_POINT with backup semantics opens the folder itself, which
    // FSCTL_SET_REPARSE_POINT needs.
    HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    DWORD n = 0;
    const bool ok =
        h != INVALID_HANDLE_VALUE && DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buf.data(),
                                                     static_cast<DWORD>(buf.size()), nullptr, 0, &n, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!ok) RemoveDirectoryW(link.c_str());
    return ok;
}

// Counts shell runs so that each waiting RunUnixShell call gets its own marker file name.
std::atomic<unsigned> g_shellRuns{0};
}  // namespace

bool IsLink(const std::string& path) {
    const DWORD a = GetFileAttributesW(Utf8ToWide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool MakeFolderLink(const std::string& link, const std::string& target) {
    // On Windows, success also requires the new folder to report a reparse point. Under Wine,
    // where junctions cannot be made, a Unix symbolic link is tried instead.
    if (MakeJunction(Utf8ToWide(link), Utf8ToWide(target))) return IsLink(link);
    return RunningUnderWine() && MakeUnixLink(link, target);
}

bool MakeUnixLink(const std::string& link, const std::string& target) {
    // UnixPathOf returns each path already quoted, so spaces and quotes in it survive the shell.
    return RunningUnderWine() && RunUnixShell("ln -s " + UnixPathOf(target) + " " + UnixPathOf(link));
}

bool RemoveLink(const std::string& link) {
    if (RunningUnderWine()) return RunUnixShell("rm -f " + UnixPathOf(link));
    // A junction is a folder, and RemoveDirectoryW removes only the link; DeleteFileW is the
    // fallback for a file link.
    return RemoveDirectoryW(Utf8ToWide(link).c_str()) || DeleteFileW(Utf8ToWide(link).c_str());
}

bool MovePath(const std::string& from, const std::string& to) {
    return MoveFileExW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(), 0) != 0;
}

bool SwapForLink(const std::string& folder, const std::string& aside, const std::string& target) {
    // The move and the link run in one script joined with &&, so no link is made if the move
    // fails; IsLink then confirms the result.
    if (RunningUnderWine())
        return RunUnixShell("mv " + UnixPathOf(folder) + " " + UnixPathOf(aside) + " && ln -s " + UnixPathOf(target) +
                            " " + UnixPathOf(folder)) &&
               IsLink(folder);
    return MovePath(folder, aside) && MakeFolderLink(folder, target);
}

bool SwapBack(const std::string& folder, const std::string& aside) {
    if (RunningUnderWine())
        return RunUnixShell("rm " + UnixPathOf(folder) + " && mv " + UnixPathOf(aside) + " " + UnixPathOf(folder)) &&
               !IsLink(folder);
    // The link is removed first to free the name for the folder moving back.
    return RemoveLink(folder) && MovePath(aside, folder);
}

bool MakeHardLink(const std::string& link, const std::string& existing) {
    return CreateHardLinkW(Utf8ToWide(link).c_str(), Utf8ToWide(existing).c_str(), nullptr) != 0;
}

// Looks up Wine's wine_get_unix_file_name export in kernel32 at run time. Where it is absent, or
// returns null, the result is empty. The returned buffer is freed with HeapFree on the process
// heap.
std::string UnixPathOf(const std::string& path) {
    using GetUnixName = char*(CDECL*)(const wchar_t*);
    auto get = reinterpret_cast<GetUnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* unix = get ? get(Utf8ToWide(path).c_str()) : nullptr;
    if (!unix) return std::string();
    std::string quoted = "'";
    // Wraps the path in single quotes and writes each embedded quote as '\'', so /tmp/a'b becomes
    // '/tmp/a'\''b'.
    for (const char* c = unix; *c; ++c) quoted += *c == '\'' ? std::string("'\\''") : std::string(1, *c);
    HeapFree(GetProcessHeap(), 0, unix);
    return quoted + "'";
}

bool RunUnixShell(const std::string& script, bool bWait) {
    if (!RunningUnderWine()) return false;
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    const std::string marker = WideToUtf8(base, wcslen(base)) + "varnok-sh-" + std::to_string(GetCurrentProcessId()) +
                               "-" + std::to_string(++g_shellRuns);
    // The touch follows a semicolon, so the marker appears when the script ends whatever its exit
    // status: true means the script ended, not that it succeeded.
    std::string full = "(" + script + ")";
    if (bWait) full += "; touch " + UnixPathOf(marker);
    std::string quoted = "/bin/sh -c \"";
    // Double quotes are backslash-escaped so the script stays whole inside the double-quoted
    // argument to /bin/sh -c.
    for (char c : full) {
        if (c == '"') quoted += '\\';
        quoted += c;
    }
    std::wstring cmd = Utf8ToWide(quoted + "\"");
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    // The handles are closed at once, since the Unix process cannot be awaited through them.
    if (pi.hProcess) CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
    if (!bWait) return true;
    const std::wstring wideMarker = Utf8ToWide(marker);
    // Polls every 10 ms for up to 2000 tries, about 20 seconds. The marker is deleted on sight,
    // and whether that deletion succeeds decides the result.
    for (int i = 0; i < 2000; ++i, Sleep(10))
        if (GetFileAttributesW(wideMarker.c_str()) != INVALID_FILE_ATTRIBUTES)
            return DeleteFileW(wideMarker.c_str()) != 0;
    return false;
}

// Shares only reading, so others' attempts to write or delete the file fail while it is held. A
// failed open leaves m_handle null, which IsOpen reports.
HeldFile::HeldFile(const std::string& path) {
    HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    m_handle = h == INVALID_HANDLE_VALUE ? nullptr : h;
}

HeldFile::~HeldFile() {
    if (m_handle) CloseHandle(m_handle);
}

std::string SystemErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text. That is why the pointer's
    // address is passed, cast, and why the text is freed with LocalFree.
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string s = n ? WideToUtf8(text, n) : std::string();
    if (text) LocalFree(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports wine_get_version, while the Windows ntdll does not.
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
