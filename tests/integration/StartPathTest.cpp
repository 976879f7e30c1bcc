// The start path names the start folder and nothing else: links and folders another user
// could aim elsewhere, a start folder moved away before it is opened, an age option without
// its colon, names that hold "*" or "?". The real binary on real folders, with a canary tree
// beside the start folder that must never be touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "tests/support/VarnokProcess.h"

namespace {

const std::time_t kOld = 946684800;  // 2000-01-01
constexpr uid_t kNobody = 65534;

void Own(const std::string& path) { ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path; }
void Link(const std::string& target, const std::string& at, bool nobody) {
    ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
    if (nobody) Own(at);
}

// R/canary is the tree no run may touch. R/ww is world-writable, as /tmp is; nobody owns
// R/ww/nob and what is in it. R/rootlink, root's, leads to R/nobapp, nobody's.
void LayOut(TempDir& r) {
    const std::time_t tomorrow = std::time(nullptr) + 86400;
    r.File("canary/old.tmp", kOld);
    r.File("app/old.tmp", kOld);
    r.File("app/new.tmp", tomorrow);
    r.Folder("ww");
    ::chmod((r / "ww").c_str(), 01777);
    Link(r / "canary", r / "ww/abs", true);
    Link("/", r / "ww/slash", true);
    r.File("ww/nob/own/old.tmp", kOld);
    for (const char* p : {"ww/nob", "ww/nob/own", "ww/nob/own/old.tmp"}) Own(r / p);
    Link("../../canary", r / "ww/nob/rel", true);
    Link("own", r / "ww/nob/ok", true);
    Link(r / "ww/nob/own", r / "ww/nob/abs", true);
    Link(r / "canary", r / "ww/third", false);
    ASSERT_EQ(::lchown((r / "ww/third").c_str(), 12345, 12345), 0);
    r.File("nobapp/old.tmp", kOld);
    for (const char* p : {"nobapp", "nobapp/old.tmp"}) Own(r / p);
    Link(r / "nobapp", r / "rootlink", false);
    r.File("k2/we?rd/old.tmp", kOld);
    r.File("k2/weird", kOld);
    r.File("k2/we1rd", kOld);
}

struct Row {
    std::string what;
    std::function<std::vector<std::string>(const std::string& r)> args;
    std::vector<std::string> gone, kept;  // relative to R; canary/old.tmp is always kept
    int exitCode;
    std::string err;  // the whole of standard error, %R for R
    bool asNobody = false;
};

std::vector<Row> Rows() {
    const std::string refused = "varnok: Start path refused: ";
    const std::string owned = ", which is owned by another user.\n";
    std::vector<Row> rows = {
        // Root runs through what nobody owns: refused wherever it would lead.
        {"a link of another user in a world-writable folder",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", "-s", r + "/ww/abs"};
         },
         {},
         {},
         2,
         refused + "%R/ww/abs, owned by nobody, leads to /" + owned},
        {"a link of another user to /",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", r + "/ww/slash" + r + "/canary/*.tmp"};
         },
         {},
         {},
         2,
         refused + "%R/ww/slash, owned by nobody, leads to /" + owned},
        {"a relative link out of its owner's folder",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", r + "/ww/nob/rel"};
         },
         {},
         {},
         2,
         refused + "%R/ww/nob/rel, owned by nobody, leads to %R/ww" + owned},
        {".. out of another user's folder",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", r + "/ww/nob/../../canary"};
         },
         {},
         {},
         2,
         refused + "%R/ww/nob, owned by nobody, leads to %R/ww" + owned},
        {"a link among its owner's own folders",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", r + "/ww/nob/ok"};
         },
         {"ww/nob/own/old.tmp"},
         {},
         1,
         ""},
        {"root's link to another user's folder",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", r + "/rootlink"};
         },
         {"nobapp/old.tmp"},
         {"app/old.tmp"},
         1,
         ""},
        // A user's own links are as safe as root's for that user's runs: they lead nowhere
        // their owner could not reach anyway. A third user's are refused.
        {"a user's own absolute link, run by that user",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", r + "/ww/nob/abs"};
         },
         {"ww/nob/own/old.tmp"},
         {},
         1,
         "",
         true},
        {"a third user's link, run by another user",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", r + "/ww/third"};
         },
         {},
         {},
         2,
         refused + "%R/ww/third, owned by user 12345, leads to /" + owned,
         true},
        // Another user runs through root's links: they still work.
        {"root's link, run by another user",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", r + "/rootlink/*.tmp"};
         },
         {"nobapp/old.tmp"},
         {},
         1,
         "",
         true},
        {"/var/run, run by another user",
         [](auto&) {
             return std::vector<std::string>{"-q", "--c", "/var/run/*.varnok-matches-nothing"};
         },
         {},
         {},
         1,
         "",
         true},
        // A last name with "*" or "?" is the file type, whatever exists: anyone who may write
        // in k2 could make a folder of that name. Such a folder is named with a trailing "/".
        {"a folder whose name holds ?, named with a trailing separator",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", "-s", r + "/k2/we?rd/"};
         },
         {"k2/we?rd/old.tmp"},
         {"k2/weird", "k2/we1rd"},
         1,
         ""},
        {"a last name with ? is the file type though a folder of that name exists",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", "-s", r + "/k2/we?rd"};
         },
         {"k2/weird", "k2/we1rd"},
         {"k2/we?rd/old.tmp"},
         1,
         "varnok: %R/k2/we?rd is read as the file type we?rd in %R/k2/; to sweep the folder of that name, end the "
         "path with /.\n"},
        {"a missing last name with wildcards is the file type",
         [](auto& r) {
             return std::vector<std::string>{"-q", "--c", "-s", r + "/k2/w?i*"};
         },
         {"k2/weird"},
         {"k2/we?rd/old.tmp", "k2/we1rd"},
         1,
         ""},
    };
    // Quiet runs that cannot be read one way only: refused before anything is deleted.
    const std::string wholeDays = "varnok: The age is a whole number of days from 0 to 9999, as in -n:30.\n";
    const struct {
        std::vector<std::string> options;
        std::string err;
    } refusals[] = {
        {{"-q", "-n:30"},
         "varnok: Nobody can answer the questions of this run (no terminal, no display): nothing was deleted. To "
         "delete without asking, add --c.\n"},
        {{"-q", "--c", "-t:*.dat", "-n:30"},
         "varnok: Unknown option -t:*.dat: nothing was deleted. -? lists the options.\n"},
        {{"-q", "--c", "--x", "-n:30"}, "varnok: Unknown option --x: nothing was deleted. -? lists the options.\n"},
        {{"-q", "--c", "-n:2w"}, wholeDays},
        {{"-q", "--c", "-n:0x10"}, wholeDays},
        {{"-q", "--c", "-n:-1"}, wholeDays},
        {{"-q", "--c", "-n:+7"}, wholeDays},
        {{"-q", "--c", "-n: 7"}, wholeDays},
    };
    for (const auto& refusal : refusals) {
        std::string what;
        for (const std::string& o : refusal.options) what += o + " ";
        rows.push_back({what,
                        [options = refusal.options](auto& r) {
                            std::vector<std::string> args = options;
                            args.push_back(r + "/app/*.tmp");
                            return args;
                        },
                        {},
                        {"app/old.tmp"},
                        2,
                        refusal.err});
    }
    // An age option whose colon was forgotten: refused, with the form to use.
    for (const char* days : {"-n30", "-n7", "-n-5", "-n 30"})
        rows.push_back({std::string("age option ") + days,
                        [days](auto& r) {
                            return std::vector<std::string>{"-q", "--c", days, r + "/app"};
                        },
                        {},
                        {"app/old.tmp"},
                        2,
                        "varnok: The age option is n:<days>, as in -n:30.\n"});
    return rows;
}

TEST(StartPath, RefusedOrNamedExactly) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to own what nobody owns and to become nobody";
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.what);
        TempDir r;
        ::chmod(r.path().c_str(), 0755);
        LayOut(r);
        ProcessLimits limits;
        limits.asNobody = row.asNobody;
        ProcessResult res = RunVarnok(row.args(r.path()), "", {}, limits);
        EXPECT_EQ(res.exitCode, row.exitCode) << res.err;
        std::string err = row.err;
        for (size_t at; (at = err.find("%R")) != std::string::npos;) err.replace(at, 2, r.path());
        EXPECT_EQ(res.err, err);
        EXPECT_EQ(res.out, "");
        EXPECT_TRUE(r.Exists("canary/old.tmp"));
        for (const std::string& g : row.gone) EXPECT_FALSE(r.Exists(g)) << g << " should be gone";
        for (const std::string& k : row.kept) EXPECT_TRUE(r.Exists(k)) << k << " should stay";
    }
}

// A start folder that is there but cannot be reached says the system's reason, not "Folder
// not found", and nothing is swept.
TEST(StartPath, AFolderThatIsThereButCannotBeOpenedSaysWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to become nobody";
    // Too few descriptors comes from the fault library: a real limit of 4 leaves the
    // sanitizers' own run time none, and it fails before the program starts.
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    const std::vector<std::string> emfile = {
        "LD_PRELOAD=" VARNOK_FAULTS_LIB, "VARNOK_FAULTS=openat:24:app",
        "ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0"};
    const struct {
        const char* what;
        ProcessLimits limits;
        std::vector<std::string> env;
        std::string err;  // %R for R; from its start, and its end after the "..."
    } rows[] = {
        {"a parent nobody may pass",
         {0, true},
         {},
         "varnok: Folder cannot be opened: %R/locked/app (Permission denied)\n"},
        {"too many open files", {}, emfile, "varnok: Folder cannot be opened: %R/locked/app (Too many open files)\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir r;
        ::chmod(r.path().c_str(), 0755);
        r.File("locked/app/old.tmp", kOld);
        ::chmod((r / "locked").c_str(), 0700);
        const std::string app = r / (row.limits.asNobody ? "locked/app" : "locked/app/*.tmp");
        ProcessResult res = RunVarnok({"-q", "--c", "-s", app}, "", row.env, row.limits);
        EXPECT_EQ(res.exitCode, 2);
        std::string err = row.err;
        if (size_t at = err.find("%R"); at != std::string::npos) err.replace(at, 2, r.path());
        const size_t gap = err.find("...");
        if (gap == std::string::npos) {
            EXPECT_EQ(res.err, err);
        } else {
            EXPECT_EQ(res.err.rfind(err.substr(0, gap), 0), 0u) << res.err;
            EXPECT_TRUE(res.err.ends_with(err.substr(gap + 3))) << res.err;
        }
        EXPECT_TRUE(r.Exists("locked/app/old.tmp"));
    }
}

// A file type at the end of the path is matched in its folder's listing, never looked up by
// name: a network client may answer such a lookup with an error, or only after seconds.
TEST(StartPath, TheFileTypeIsNeverLookedUpByName) {
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace (scripts/setup.sh installs it)";
    TempDir r;
    r.File("app/old.tmp", kOld);
    const std::string trace = r / "trace";
    ProcessResult res = RunProcess({"/usr/bin/strace", "-f", "-qq", "-o", trace, "-e", "trace=%file,%stat",
                                    VARNOK_BINARY, "-q", "--c", r / "app/*.tmp"},
                                   CronEnv());
    ASSERT_EQ(res.exitCode, 1) << res.err;
    EXPECT_FALSE(r.Exists("app/old.tmp"));
    std::ifstream in(trace);
    std::string calls;
    for (std::string line; std::getline(in, line);)
        if (line.find("execve(") == std::string::npos) calls += line + "\n";  // the command line holds it
    ASSERT_NE(calls.find("app\""), std::string::npos) << "the trace holds no calls on the folder:\n" << calls;
    EXPECT_EQ(calls.find("*.tmp"), std::string::npos) << calls;
    // A folder of that very name is still told from the listing.
    r.Folder("k/a*");
    ProcessResult named = RunVarnok({"-q", "--c", r / "k/a*"});
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_EQ(named.err, "varnok: " + r / "k/a*" + " is read as the file type a* in " + r / "k/" +
                             "; to sweep the folder of that name, end the path with /.\n");
}

// Someone moves the start folder away and another folder into its place while quiet runs
// start. A run whose checked open of the start folder fails in between must not open the
// name again: it would sweep the other folder, root's, unchecked.
TEST(StartPath, AStartFolderThatCannotBeOpenedIsNotOpenedAgainByName) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to own what nobody owns";
    TempDir r;
    ::chmod(r.path().c_str(), 0755);
    r.Folder("start/sub");
    const int kVictims = 20;
    for (int i = 0; i < kVictims; ++i) r.File("start/other/victim" + std::to_string(i) + ".tmp", kOld);
    for (const char* p : {"start", "start/sub"}) Own(r / p);
    const std::string sub = r / "start/sub", parked = r / "start/parked", other = r / "start/other";
    std::atomic<bool> stop{false};
    std::thread mover([&] {
        while (!stop) {
            ::rename(sub.c_str(), parked.c_str());
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            ::rename(other.c_str(), sub.c_str());
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            ::rename(sub.c_str(), other.c_str());
            ::rename(parked.c_str(), sub.c_str());
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    int unlistable = 0, swept = 0;
    for (int run = 0; run < 300 && unlistable < 5; ++run) {
        ProcessResult res = RunVarnok({"-q", "--c", "-n:0", sub});
        if (res.err.find("Unable to locate any files at") != std::string::npos) {
            // Reported as not listable at once: the sweep, which would open it by name, never ran.
            ++unlistable;
            EXPECT_EQ(res.exitCode, 2);
            // With the system's reason: the folder was moved away just then.
            EXPECT_EQ(res.err.rfind("varnok: Unable to locate any files at " + sub + "/*.* (", 0), 0u) << res.err;
        }
        swept += res.exitCode == 1;
    }
    stop = true;
    mover.join();
    for (int i = 0; i < kVictims; ++i) EXPECT_TRUE(r.Exists("start/other/victim" + std::to_string(i) + ".tmp")) << i;
    EXPECT_GT(unlistable, 0) << "the start folder was never away at the checked open";
    EXPECT_GT(swept, 0);  // and some runs did find it there
}

}  // namespace
