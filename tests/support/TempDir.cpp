/*
 * Real-file helpers for tests. TempDir makes a unique folder under the system temp path with
 * mkdtemp, lays out files and folders with chosen times, and on destruction removes everything
 * under it. RunProcess forks a child whose standard streams go to files in its own scratch
 * TempDir, applies any limits and user change, runs the program by execve with an explicit
 * environment, then waits and reads the output files back.
 */
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "varnok-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    m_path = tmpl;
}

TempDir::~TempDir() {
    // Make everything writable again so that the removal cannot fail on a test's leftovers.
    std::error_code ec;
    // An error ends the walk quietly; symlinks are skipped because chmod would act on their
    // targets.
    for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_symlink()) ::chmod(it->path().c_str(), 0700);
    fs::remove_all(m_path, ec);
}

void TempDir::SetTimes(const std::string& rel, std::time_t written, std::time_t accessed) {
    // An accessed time of 0 means the written time; AT_SYMLINK_NOFOLLOW sets a link's own times,
    // not its target's.
    struct timespec ts[2] = {{accessed ? accessed : written, 0}, {written, 0}};
    ::utimensat(AT_FDCWD, (*this / rel).c_str(), ts, AT_SYMLINK_NOFOLLOW);
}

void TempDir::File(const std::string& rel, std::time_t written, std::time_t accessed, const std::string& content) {
    fs::create_directories(fs::path(*this / rel).parent_path());
    // The temporary stream is closed at the end of this statement, so the write is done before
    // SetTimes and cannot move the last-write time afterwards.
    std::ofstream(*this / rel) << content;
    SetTimes(rel, written, accessed);
}

void TempDir::Folder(const std::string& rel, std::time_t written) {
    fs::create_directories(*this / rel);
    // A written time of 0 leaves the times the creation gave.
    if (written) SetTimes(rel, written);
}

bool TempDir::Exists(const std::string& rel) const {
    struct stat st;
    // lstat, so a dangling symlink still counts as existing.
    return ::lstat((*this / rel).c_str(), &st) == 0;
}

namespace {
std::string ReadAll(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    return s;
}
}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         const std::string& input, const std::string& cwd, ProcessLimits limits) {
    TempDir scratch;
    // Files rather than pipes, so a child writing much output never blocks while the parent only
    // waits.
    const std::string outPath = scratch / "out", errPath = scratch / "err", inPath = scratch / "in";
    std::ofstream(inPath) << input;
    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open(inPath.c_str(), O_RDONLY);
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The program gets the three standard descriptors only, as from cron: nothing the test
        // runner left open counts against a descriptor limit.
        ::close_range(3, ~0U, 0);
        if (limits.fdLimit > 0) {
            const struct rlimit rl = {static_cast<rlim_t>(limits.fdLimit), static_cast<rlim_t>(limits.fdLimit)};
            // Exit 125 marks a failed limit or user change, 126 a failed chdir and 127 a failed
            // execve, apart from the program's own codes.
            if (::setrlimit(RLIMIT_NOFILE, &rl) != 0) _exit(125);
        }
        if (limits.nprocLimit > 0) {
            const struct rlimit rl = {static_cast<rlim_t>(limits.nprocLimit), static_cast<rlim_t>(limits.nprocLimit)};
            if (::setrlimit(RLIMIT_NPROC, &rl) != 0) _exit(125);
        }
        const int uid = limits.asNobody ? 65534 : limits.uid;
        // Groups are dropped and the group id set before the user id, since once root is given up
        // the later changes are no longer allowed.
        if (uid != 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0))
            _exit(125);
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ProcessResult r;
    // A signal gives 128 plus its number, e.g. 137 for SIGKILL (9).
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    int fd = ::open(outPath.c_str(), O_RDONLY);
    r.out = ReadAll(fd);
    ::close(fd);
    fd = ::open(errPath.c_str(), O_RDONLY);
    r.err = ReadAll(fd);
    ::close(fd);
    return r;
}
