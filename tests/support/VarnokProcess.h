// The real binary as a process, as cron runs it: no display, no Qt settings. Included by
// test files that are built with VARNOK_BINARY defined.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

// The environment of a cron job, plus extra variables. The sanitizers' settings pass
// through, so that a sanitized build is judged as the suite is.
inline std::vector<std::string> CronEnv(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/tmp", "LANG=C.UTF-8", "TZ=UTC"};
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    for (const std::string& e : extra) {  // an extra variable replaces one of the same name
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(env, [&](const std::string& have) { return have.rfind(name, 0) == 0; });
        env.push_back(e);
    }
    return env;
}

// A display no X server answers on, checked now rather than assumed: no socket or lock
// file for it under /tmp, no abstract socket of that name, nothing on its TCP port.
inline std::string FreeDisplay() {
    auto slurp = [](const char* path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string sockets = slurp("/proc/net/unix"), tcp = slurp("/proc/net/tcp") + slurp("/proc/net/tcp6");
    for (int n = 200 + ::getpid() % 2000;; ++n) {
        const std::string x = std::to_string(n), socket = "/tmp/.X11-unix/X" + x;
        char port[16];
        std::snprintf(port, sizeof port, ":%04X ", 6000 + n);
        if (::access(socket.c_str(), F_OK) == 0 || ::access(("/tmp/.X" + x + "-lock").c_str(), F_OK) == 0 ||
            sockets.find(socket + "\n") != std::string::npos || tcp.find(port) != std::string::npos)
            continue;
        return ":" + x;
    }
}

inline ProcessResult RunVarnok(std::vector<std::string> args, const std::string& cwd = "",
                               const std::vector<std::string>& extraEnv = {}, ProcessLimits limits = {}) {
    args.insert(args.begin(), VARNOK_BINARY);
    return RunProcess(args, CronEnv(extraEnv), "", cwd, limits);
}

// Starts the binary as cron would, its standard streams on /dev/null (standard output in
// outFile when one is named), and returns at once: for tests that strike while it runs.
// The caller waits for the process.
inline pid_t SpawnVarnok(std::vector<std::string> args, const std::vector<std::string>& extraEnv = {},
                         const std::string& outFile = "") {
    args.insert(args.begin(), VARNOK_BINARY);
    std::vector<std::string> env = CronEnv(extraEnv);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        const int out = outFile.empty() ? null : ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(null, 2);
        ::close_range(3, ~0U, 0);  // the three standard descriptors only, as from cron
        ::execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Starts the binary, waits until begun() says the sweep is under way (or it ended), then
// after a pause of pauseUs microseconds sends it sig. Returns the wait status.
inline int StrikeWhileRunning(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int sig,
                              const std::function<bool()>& begun, unsigned pauseUs, const std::string& outFile = "") {
    const pid_t pid = SpawnVarnok(args, extraEnv, outFile);
    int status = 0;
    for (int waited = 0; waited < 20000 && !begun(); ++waited) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
    ::kill(pid, sig);
    ::waitpid(pid, &status, 0);
    return status;
}
