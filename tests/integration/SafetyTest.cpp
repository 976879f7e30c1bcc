// Varnok deletes only what the user named: the real binary on real folders, with links
// in the start path, "..", an empty path, ages without a number, a display that is gone,
// names that try to rewrite the terminal, mount points, races, signals and low limits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "tests/support/VarnokProcess.h"

namespace {

namespace fs = std::filesystem;
const std::time_t kOld = 946684800;  // 2000-01-01

bool IsRoot() { return ::geteuid() == 0; }

void Chown(const std::string& path) { ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path; }

// R/real/app holds an old and a new .tmp; old .tmp files stand in every folder around it,
// so that a sweep of the wrong folder shows. Links lead into it from elsewhere.
void LayOut(TempDir& r) {
    const std::time_t tomorrow = std::time(nullptr) + 86400;  // new even for the age 0, however slow the run
    r.File("real/app/old.tmp", kOld);
    r.File("real/app/new.tmp", tomorrow);
    r.File("real/keep.tmp", kOld);
    r.File("f1/keep.tmp", kOld);
    r.File("T/keep.tmp", kOld);
    r.File("top.tmp", kOld);
    ASSERT_EQ(::symlink((r / "real").c_str(), (r / "f1/rlink").c_str()), 0);
    ASSERT_EQ(::symlink("../real/app", (r / "f1/applink").c_str()), 0);
    ASSERT_EQ(::symlink("/", (r / "slash").c_str()), 0);
}

struct Row {
    const char* what;
    std::function<std::vector<std::string>(const std::string& r)> args;
    std::vector<std::string> gone, kept;  // relative to R
    int exitCode = 1;
    const char* errHas = "";  // "": standard error stays empty
    std::vector<std::string> env = {};
    const char* cwd = nullptr;  // relative to R
    std::function<void(TempDir&)> setup = nullptr;
    bool asNobody = false;
};

TEST(Safety, OnlyTheNamedFolderIsSwept) {
    const std::string noNumber = "varnok: Please enter an integer.\n";
    const std::string display = FreeDisplay(), gone = "DISPLAY=" + display;
    const std::string goneWindow = "varnok: cannot open display " + display + "\nvarnok: no display is available";
    const Row rows[] = {
        {"a link in the middle",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", "-s", "-d", r + "/f1/rlink/app/"};
         },
         {"real/app/old.tmp"},
         {"real/app/new.tmp", "real/keep.tmp", "f1/keep.tmp", "top.tmp"}},
        {"a link at the end",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", r + "/f1/applink"};
         },
         {"real/app/old.tmp"},
         {"f1/keep.tmp", "real/keep.tmp"}},
        {"a link to / in front",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", r + "/slash" + r + "/real/app/*.tmp"};
         },
         {"real/app/old.tmp"},
         {"real/keep.tmp", "top.tmp"}},
        {"..",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", r + "/T/../real/app"};
         },
         {"real/app/old.tmp"},
         {"T/keep.tmp", "top.tmp"}},
        {".. after a link is the target's parent",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", r + "/f1/applink/.."};
         },
         {"real/keep.tmp"},
         {"f1/keep.tmp", "real/app/old.tmp"}},
        {"a missing component",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", "-s", r + "/real/gone/../app"};
         },
         {},
         {"real/app/old.tmp", "real/keep.tmp", "top.tmp"},
         2,
         "varnok: Folder not found: "},
        {"the empty path",
         [](auto&) {
             return std::vector<std::string>{"-q", "--c", "-s", ""};
         },
         {},
         {"top.tmp", "real/app/old.tmp"},
         2,
         "varnok: Folder not found: \n",
         {},
         "."},
        {"-n 30, the Unix habit",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", r + "/real/app", "-n", "30"};
         },
         {},
         {"real/app/old.tmp"},
         2,
         noNumber.c_str()},
        {"-n:",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", "-n:", r + "/real/app"};
         },
         {},
         {"real/app/old.tmp"},
         2,
         noNumber.c_str()},
        {"-n:abc",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", "-n:abc", r + "/real/app"};
         },
         {},
         {"real/app/old.tmp"},
         2,
         noNumber.c_str()},
        {"a negative age: a cutoff in the future, refused",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", "-n:-5", r + "/real/app"};
         },
         {},
         {"real/app/old.tmp", "real/app/new.tmp"},
         2,
         "varnok: The age is a whole number of days from 0 to 9999, as in -n:30.\n"},
        {"a display that is gone: the usage text",
         [](auto&) { return std::vector<std::string>{"-?"}; },
         {},
         {},
         1,
         "",
         {gone}},
        {"a display that is gone: a quiet run",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", r + "/real/app"};
         },
         {"real/app/old.tmp"},
         {"top.tmp"},
         1,
         "",
         {gone}},
        {"a display that is gone: the window",
         [](auto&) { return std::vector<std::string>{}; },
         {},
         {},
         2,
         goneWindow.c_str(),
         {gone}},
        {"a read-only empty folder stays",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", "-s", "-d", r + "/real/app"};
         },
         {"real/app/rw"},
         {"real/app/ro"},
         1,
         "",
         {},
         nullptr,
         [](TempDir& r) {
             r.Folder("real/app/rw", kOld);
             r.Folder("real/app/ro", kOld);
             ::chmod((r / "real/app/ro").c_str(), 0555);
         }},
        {"control characters in a name are escaped",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", "-n:1", r + "/real/e\x1b[2J\rv\n"};
         },
         {},
         {"real/app/old.tmp", "real/e\x1b[2J\rv\n.tmp"},
         2,
         "varnok: Folder not found: %R/real/e\\e[2J\\rv\\n\n",
         {},
         nullptr,
         [](TempDir& r) { r.File("real/e\x1b[2J\rv\n.tmp", kOld); }},
        {"a parent that may be passed but not listed",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", "-s", r + "/tr/app"};
         },
         {},
         {"tr/app/old.tmp", "top.tmp"},
         2,
         "varnok: Folder cannot be opened: %R/tr (Permission denied)\n",
         {},
         nullptr,
         [](TempDir& r) {
             r.File("tr/app/old.tmp", kOld);
             ::chmod(r.path().c_str(), 0777);
             ::chmod((r / "tr").c_str(), 0711);
             for (const char* p : {"tr/app", "tr/app/old.tmp", "top.tmp"}) Chown(r / p);
         },
         true},
    };
    std::string skipped;  // rows that need root, told rather than passed in silence
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.asNobody && !IsRoot()) {  // needs another user to become
            skipped += std::string(" [") + row.what + "]";
            continue;
        }
        TempDir r;
        ::chmod(r.path().c_str(), 0755);
        LayOut(r);
        if (row.setup) row.setup(r);
        ProcessLimits limits;
        limits.asNobody = row.asNobody;
        ProcessResult res = RunVarnok(row.args(r.path()), row.cwd ? r / row.cwd : "", row.env, limits);
        EXPECT_EQ(res.exitCode, row.exitCode) << res.err;
        std::string errHas = row.errHas;
        if (size_t at = errHas.find("%R"); at != std::string::npos) errHas.replace(at, 2, r.path());
        if (errHas.empty())
            EXPECT_EQ(res.err, "");
        else
            EXPECT_NE(res.err.find(errHas), std::string::npos) << res.err;
        EXPECT_EQ(res.err.find_first_of("\x1b\r"), std::string::npos) << "raw control characters reached stderr";
        for (const std::string& g : row.gone) EXPECT_FALSE(r.Exists(g)) << g << " should be gone";
        for (const std::string& k : row.kept) EXPECT_TRUE(r.Exists(k)) << k << " should stay";
    }
    if (!skipped.empty()) GTEST_SKIP() << "rows not run without root, which can become another user:" << skipped;
}

TEST(Safety, UsageTextOnADisplayThatIsGone) {
    ProcessResult r = RunVarnok({"-?"}, "", {"DISPLAY=" + FreeDisplay()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out.rfind("Varnok Version " VARNOK_VERSION "\n", 0), 0u);
    EXPECT_NE(r.out.find("-q quiet mode\n"), std::string::npos);
}

// A tmpfs and a bind mount of an outside folder below the start folder: never entered,
// never removed. Needs a private mount namespace (root).
TEST(Safety, MountPointsBelowTheStartFolderAreNeverEntered) {
    if (!IsRoot()) GTEST_SKIP() << "needs root for a private mount namespace";
    TempDir r, outside;
    outside.File("victim.tmp", kOld);
    r.File("app/old.tmp", kOld);
    r.Folder("app/bind", kOld);
    r.Folder("app/tmpfs", kOld);
    // Only a namespace that cannot be had skips (no "namespace" line); the script ends with
    // its own "exit 0", so a mount point that went away is a missing line: a failure.
    const std::string script = "echo namespace; mount --bind '" + outside.path() + "' '" + r / "app/bind" +
                               "' && mount -t tmpfs tmpfs '" + r / "app/tmpfs" + "' && touch -d 2000-01-01 '" +
                               r / "app/tmpfs/inner.tmp" + "' && touch -d 2000-01-01 '" + r / "app/tmpfs" + "' '" +
                               r / "app/bind" + "' || exit 99; \"$0\" -q --c -s -d -n:1 '" + r / "app" +
                               "'; echo exit=$?; test -e '" + r / "app/tmpfs/inner.tmp" + "' && echo tmpfs-kept; " +
                               "mountpoint -q '" + r / "app/tmpfs" + "' && echo still-mounted; exit 0";
    ProcessResult res = RunProcess(
        {"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c", script, VARNOK_BINARY}, CronEnv());
    if (res.out.find("namespace\n") == std::string::npos)
        GTEST_SKIP() << "no private mount namespace here: " << res.err;
    ASSERT_EQ(res.exitCode, 0) << "the mounts could not be made: " << res.out << res.err;
    EXPECT_NE(res.out.find("exit=1\n"), std::string::npos) << res.out << res.err;
    EXPECT_NE(res.out.find("tmpfs-kept\n"), std::string::npos) << res.out;
    EXPECT_NE(res.out.find("still-mounted\n"), std::string::npos) << res.out;
    EXPECT_FALSE(r.Exists("app/old.tmp"));
    EXPECT_TRUE(outside.Exists("victim.tmp"));
}

// Quiet runs start while someone swaps the start folder, atomically, back and forth: with
// a link into a folder the walk can never reach (below a parent that may be passed but not
// listed), and with another folder of the same name. The link is never swept through; the
// other folder, swapped in between resolving the path and opening it, fails the device and
// inode check, and such a run sweeps nothing. With the other folder "sub" is a folder at
// every moment, so a run that reports its folder not found has met the swap.
TEST(Safety, AStartFolderSwappedMeanwhileIsNeverSwept) {
    const struct {
        const char* what;
        bool link;
    } swaps[] = {{"a link", true}, {"another folder", false}};
    std::string skipped;  // rows that need root, told rather than passed in silence
    for (const auto& swap : swaps) {
        SCOPED_TRACE(swap.what);
        if (swap.link && !IsRoot()) {  // needs another user to become
            skipped += std::string(" [") + swap.what + "]";
            continue;
        }
        TempDir r;
        ::chmod(r.path().c_str(), 0755);
        r.Folder("start/sub");
        r.Folder("hidden/out");
        for (int i = 0; i < 20; ++i) r.File("hidden/out/victim" + std::to_string(i) + ".tmp", kOld);
        ::chmod((r / "hidden").c_str(), 0711);
        const std::string sub = r / "start/sub", other = r / "start/other", out = r / "hidden/out";
        if (swap.link)
            ASSERT_EQ(::symlink(out.c_str(), other.c_str()), 0);
        else
            r.Folder("start/other");
        if (IsRoot()) {
            // All the user's own, so that no step of the path changes owner: what stops a
            // swapped-in folder is then the device and inode check alone.
            for (const char* p : {"start", "start/sub", "start/other", "hidden/out"}) Chown(r / p);
            for (int i = 0; i < 20; ++i) Chown(r / ("hidden/out/victim" + std::to_string(i) + ".tmp"));
        }
        // The two folders by descriptor, wherever the swaps put them: refilled before each run,
        // and all there after a run that did not find its folder.
        std::vector<int> folders{::open(sub.c_str(), O_RDONLY | O_DIRECTORY)};
        if (!swap.link) folders.push_back(::open(other.c_str(), O_RDONLY | O_DIRECTORY));
        const struct timespec old[2] = {{kOld, 0}, {kOld, 0}};
        auto refill = [&] {
            for (int fd : folders)
                for (int i = 0; i < 5; ++i) {
                    int f = ::openat(fd, ("f" + std::to_string(i) + ".tmp").c_str(), O_WRONLY | O_CREAT, 0644);
                    ::futimens(f, old);
                    ::close(f);
                }
        };
        auto full = [&] {
            struct stat st;
            for (int fd : folders)
                for (int i = 0; i < 5; ++i)
                    if (::fstatat(fd, ("f" + std::to_string(i) + ".tmp").c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                        return false;
            return true;
        };

        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            while (!stop) {
                ::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        ProcessLimits limits;
        limits.asNobody = swap.link;
        int seen = 0, swept = 0;
        for (int run = 0; run < 300 && (seen < 3 || swept < 3); ++run) {
            refill();
            ProcessResult res = RunVarnok({"-q", "--c", "-s", "-d", "-n:0", sub}, "", {}, limits);
            // Not found, refused (a link of the user's to an absolute path steps to root's
            // "/"), or found and then not the folder opened: nothing may have been swept.
            if (res.exitCode == 2) {
                ++seen;
                EXPECT_TRUE(full()) << "a run that did not find its folder swept";
            } else {
                ++swept;
                EXPECT_EQ(res.exitCode, 1) << res.err;
            }
        }
        stop = true;
        swapper.join();
        for (int fd : folders) ::close(fd);
        for (int i = 0; i < 20; ++i) EXPECT_TRUE(r.Exists("hidden/out/victim" + std::to_string(i) + ".tmp")) << i;
        EXPECT_GT(seen, 0) << "no run met the swap";
        EXPECT_GT(swept, 0) << "no run found its folder";
    }
    if (!skipped.empty()) GTEST_SKIP() << "rows not run without root, which can become another user:" << skipped;
}

// A tree far deeper than the open-file limit is swept completely.
TEST(Safety, ATreeDeeperThanTheDescriptorLimitIsSweptWhole) {
    TempDir r;
    const int depth = 2000;
    std::vector<int> fds{::open(r.path().c_str(), O_RDONLY | O_DIRECTORY)};
    ASSERT_EQ(::mkdirat(fds.back(), "deep", 0700), 0);
    fds.push_back(::openat(fds.back(), "deep", O_RDONLY | O_DIRECTORY));
    const struct timespec old[2] = {{kOld, 0}, {kOld, 0}};
    for (int i = 0; i < depth; ++i) {
        for (const char* name : {"a.tmp", "b.tmp"}) {
            int f = ::openat(fds.back(), name, O_WRONLY | O_CREAT, 0600);
            ::futimens(f, old);
            ::close(f);
        }
        ASSERT_EQ(::mkdirat(fds.back(), "d", 0700), 0);
        int next = ::openat(fds.back(), "d", O_RDONLY | O_DIRECTORY);
        ASSERT_GE(next, 0);
        ::close(fds.back());  // the test itself stays within few descriptors
        fds.back() = next;
    }
    for (int f : fds) ::close(f);
    ProcessLimits low;
    low.fdLimit = 64;
    ProcessResult res = RunVarnok({"-q", "--c", "-s", "-n:1", r / "deep"}, "", {}, low);
    EXPECT_EQ(res.exitCode, 1);
    EXPECT_EQ(res.err, "");
    // Every .tmp at every level is gone; the folders stay (no -d).
    int left = 0, levels = 0;
    for (auto it = fs::recursive_directory_iterator(r / "deep"); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory()) ++levels;
        if (it->path().extension() == ".tmp") ++left;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(left, 0);
}

}  // namespace
