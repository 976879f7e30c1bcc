// A temporary folder on the Win32 file system, with helpers to lay out files, set their
// times and attributes, and run a program. Plain C++ types only: the tests that use it
// also include the framework's own Windows names, which <windows.h> would clash with.
#pragma once
#include <cstdint>
#include <string>

class WinTempDir {
public:
    WinTempDir();  // a new folder under the user's temporary folder
    // An existing folder (a drive such as "C:"), used as it is: nothing removed at the end.
    enum ExistingRoot { kExistingRoot };
    WinTempDir(const std::string& existing, ExistingRoot) : m_path(existing), m_keepRoot(true) {}
    ~WinTempDir();
    const std::string& path() const { return m_path; }  // no trailing backslash
    std::string operator/(const std::string& rel) const { return m_path + "\\" + rel; }

    // Creates a file (and its folders) with the given last-write and last-access times
    // (seconds since 1970; access 0: the same as written).
    void File(const std::string& rel, std::int64_t written, std::int64_t accessed = 0);
    bool TryFile(const std::string& rel, std::int64_t written);       // false when it cannot be made
    void WriteText(const std::string& rel, const std::string& text);  // a file holding text, now
    bool LetEveryoneWrite(const std::string& rel);                    // an access-list entry: Everyone may write it
    void Remove(const std::string& rel);
    void Folder(const std::string& rel, std::int64_t written = 0);
    void SetTimes(const std::string& rel, std::int64_t written, std::int64_t accessed = 0);
    void SetReadOnly(const std::string& rel, bool readOnly);
    bool IsReadOnly(const std::string& rel) const;
    bool Exists(const std::string& rel) const;
    bool CanList(const std::string& rel) const;  // FindFirstFile on its "*.*" succeeds

private:
    std::string m_path;
    bool m_keepRoot = false;
};

// The root of the drive Windows is on, such as C:\.
std::string SystemDriveRoot();
// Any path's 8.3 form as the system gives it; empty when it has none.
std::string ShortPathOf(const std::string& path);
// The current folder, and changing it.
std::string CurrentFolder();
bool SetCurrentFolder(const std::string& path);
// Runs a command line and waits at most timeoutMs; the exit code, or -1 when it could not
// start or did not end in time (it is then ended).
int RunCommandLine(const std::string& commandLine, unsigned timeoutMs = 60000);
// What a run with captured output gave: the exit code (-1 when it could not start),
// whether it was ended for not finishing in time, and its standard output and error.
struct CapturedRun {
    int code = -1;
    bool bTimedOut = false;
    std::string out, err;
};
// Runs a command line with standard output and error going to files, in the window
// station and desktop named "Station\\Desktop" (a station that does not exist is made,
// without WSF_VISIBLE; empty: the caller's own), and waits at most timeoutMs.
CapturedRun RunCaptured(const std::string& commandLine, const std::string& desktop = "", unsigned timeoutMs = 30000);
// This test program's own folder.
std::string OwnFolder();
// A link to a folder, as an unprivileged user can make one: a junction on Windows, a Unix
// symbolic link under Wine (which cannot make junctions); false when none could be made.
// Under Wine, deleting a Unix link through Windows deletes its target: point one only at
// a canary inside the test's own folder, and remove it with RemoveLink.
bool MakeFolderLink(const std::string& link, const std::string& target);
// Under Wine: a Unix symbolic link to a file or a folder.
bool MakeUnixLink(const std::string& link, const std::string& target);
// Removes a link made by the two above, never its target.
bool RemoveLink(const std::string& link);
bool IsLink(const std::string& path);                           // a reparse point (under Wine: a Unix link to a folder)
bool MovePath(const std::string& from, const std::string& to);  // a rename, as MoveFileEx makes it
// Moves a folder aside and puts a link to target in its place, as an attacker would: under
// Wine with Unix calls, which no Windows sharing mode stops; false when it could not.
bool SwapForLink(const std::string& folder, const std::string& aside, const std::string& target);
// Removes the link and puts the folder back.
bool SwapBack(const std::string& folder, const std::string& aside);
bool MakeHardLink(const std::string& link, const std::string& existing);
// A file held open, shared for reading only, while it lives: no one can delete it.
class HeldFile {
public:
    explicit HeldFile(const std::string& path);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool IsOpen() const { return m_handle != nullptr; }

private:
    void* m_handle = nullptr;
};
// The system's words for an error code, as FormatMessage gives them.
std::string SystemErrorText(unsigned long code);
// True when running under Wine.
bool RunningUnderWine();
// Under Wine: the Unix path of a Windows path, quoted for the shell; empty elsewhere.
std::string UnixPathOf(const std::string& path);
// Under Wine: runs a Unix shell script. Wine gives no handle to a Unix process: with
// bWait the script's end is awaited through a marker file (false when it did not end in
// 20 s); without it, the script runs on alone.
bool RunUnixShell(const std::string& script, bool bWait = true);
