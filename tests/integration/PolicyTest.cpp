// One run for an admin's whole policy: several start paths, wildcards in inner components,
// policy files whose every line is checked before anything goes, and lines the journal
// sorts by priority.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/support/VarnokProcess.h"

namespace {

namespace fs = std::filesystem;
const std::time_t kOld = 946684800;  // 2000-01-01

std::set<std::string> FilesBelow(const std::string& root) {
    std::set<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) files.insert(it->path().string().substr(root.size() + 1));
    return files;
}

// Three homes (one without Downloads, one a link to another user's folder), a tmp folder.
void LayOut(TempDir& t) {
    const std::time_t now = std::time(nullptr);
    for (const char* user : {"alice", "bob"}) {
        const std::string home = std::string("home/") + user + "/Downloads/";
        t.File(home + "old.iso", kOld);
        t.File(home + "new.iso", now);
        t.File(home + "old.txt", kOld);
    }
    t.File("home/carol/notes/old.iso", kOld);  // no Downloads: not one of the folders meant
    t.File("elsewhere/Downloads/old.iso", kOld);
    std::error_code ec;                                                  // there already the second time
    fs::create_directory_symlink(t / "elsewhere", t / "home/link", ec);  // never followed by a wildcard
    t.File("tmp/a.tmp", kOld);
    t.File("tmp/sub/b.tmp", kOld);
    t.File("tmp/new.tmp", now);
}

void Write(const std::string& path, const std::string& text, mode_t mode = 0644) {
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

TEST(Policy, EveryStartPathIsSweptInOrderAndTheExitCodeIsTheWorst) {
    TempDir t;
    LayOut(t);
    // Two paths, a wildcard in an inner component, a path not there: every one swept or
    // said, in the order given and the folders in sorted order; 2 for the one not found.
    ProcessResult res = RunVarnok(
        {"-q", "--c", "-s", "-L", "-n:30", t / "home/*/Downloads/*.iso", t / "tmp", t / "gone/*.tmp", t / "*/x/*.tmp"});
    EXPECT_EQ(res.exitCode, 2) << res.err;
    EXPECT_EQ(res.out, t / "home/alice/Downloads/old.iso\n" + t / "home/bob/Downloads/old.iso\n" + t / "tmp/a.tmp\n" +
                           t / "tmp/sub/b.tmp\n");
    EXPECT_EQ(res.err, "varnok: Folder not found: " + t / "gone/*.tmp\nvarnok: Folder not found: " + t / "*/x/*.tmp\n");
    EXPECT_EQ(FilesBelow(t.path()),
              (std::set<std::string>{"home/alice/Downloads/new.iso", "home/alice/Downloads/old.txt",
                                     "home/bob/Downloads/new.iso", "home/bob/Downloads/old.txt",
                                     "home/carol/notes/old.iso", "elsewhere/Downloads/old.iso", "tmp/new.tmp"}));

    // A failure in one path outweighs a path not found: 3; all paths found and swept: 1.
    LayOut(t);
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    ProcessResult failing =
        RunVarnok({"-q", "--c", "-s", "-n:30", t / "gone", t / "tmp"}, "",
                  {"LD_PRELOAD=" VARNOK_FAULTS_LIB, "VARNOK_FAULTS=unlinkat:13:b.tmp",
                   "ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0"});
    EXPECT_EQ(failing.exitCode, 3) << failing.err;
    EXPECT_TRUE(t.Exists("tmp/sub/b.tmp"));
    EXPECT_FALSE(t.Exists("tmp/a.tmp"));
    EXPECT_EQ(RunVarnok({"-q", "--c", "-n:30", t / "home/*/Downloads/*.txt", t / "tmp"}).exitCode, 1);
    EXPECT_FALSE(t.Exists("home/bob/Downloads/old.txt"));
    // The last component a folder after a wildcard: the homes without it are not meant.
    ProcessResult folders = RunVarnok({"-q", "--c", "-P", "-n:30", t / "home/*/Downloads"});
    EXPECT_EQ(folders.exitCode, 1) << folders.err;
    EXPECT_EQ(folders.err, "");
}

// With -l, a whole folder's folders are judged by the access time they had before the
// check listed them (which moves it on a relatime mount): the folder goes whole, never half.
TEST(Policy, AWholeFolderWithLastAccessGoesWhole) {
    TempDir t;
    t.File("s/cache-1/sub/deeper/f.dat", kOld, kOld);
    t.File("s/cache-1/g.dat", kOld, kOld);
    for (const char* f : {"s/cache-1/sub/deeper", "s/cache-1/sub", "s/cache-1"}) t.SetTimes(f, kOld, kOld);
    ProcessResult res = RunVarnok({"-q", "--c", "-W", "-l", "-L", "-n:30", t / "s/cache-*"});
    EXPECT_EQ(res.exitCode, 1) << res.err;
    EXPECT_EQ(res.out, t / "s/cache-1/\n");
    EXPECT_FALSE(t.Exists("s/cache-1"));
}

// A stop while one path (or one policy line) is swept ends the run there: the paths and
// lines after it are not begun.
TEST(Policy, AStopEndsTheRunAtThePathOrLineUnderWay) {
    for (const bool bPolicy : {false, true}) {
        SCOPED_TRACE(bPolicy ? "policy" : "paths");
        TempDir t;
        for (int i = 0; i < 3000; ++i) t.File("first/f" + std::to_string(i) + ".tmp", kOld);
        t.File("second/a.tmp", kOld);
        const std::string policy = t / "policy.conf";
        Write(policy, "-L -n:30 " + t / "first" + "\n-n:30 " + t / "second" + "\n");
        const std::vector<std::string> args =
            bPolicy ? std::vector<std::string>{"--policy=" + policy}
                    : std::vector<std::string>{"-q", "--c", "-L", "-n:30", t / "first", t / "second"};
        const std::string log = t / "log";
        const int status = StrikeWhileRunning(
            args, {"VARNOK_THREADS=1"}, SIGTERM, [&] { return fs::exists(log) && fs::file_size(log) > 0; }, 0, log);
        ASSERT_TRUE(t.Exists("first/f0.tmp") || t.Exists("first/f2999.tmp")) << "the first was done before the stop";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "status " << status;
        EXPECT_TRUE(t.Exists("second/a.tmp"));
    }
}

// Another file system mounted on a folder is not one of the folders a wildcard names.
TEST(Policy, AWildcardNeverNamesAMountPoint) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: a mount namespace";
    TempDir t;
    t.File("home/ann/Downloads/old.iso", kOld);
    t.Folder("home/mnt");
    const std::string script = "mount -t tmpfs none '" + t / "home/mnt" + "' && mkdir '" + t / "home/mnt/Downloads" +
                               "' && touch -d 2000-01-01 '" + t / "home/mnt/Downloads/old.iso" +
                               "' && exec \"$0\" -q --c -P -n:30 '" + t / "home/*/Downloads/*.iso" + "'";
    ProcessResult res = RunProcess({"/usr/bin/unshare", "-m", "/bin/sh", "-c", script, VARNOK_BINARY}, CronEnv());
    if (res.exitCode != 1 && res.err.find("unshare") != std::string::npos)
        GTEST_SKIP() << "no private mount namespace here: " << res.err;
    EXPECT_EQ(res.exitCode, 1) << res.err;
    EXPECT_EQ(res.out, t / "home/ann/Downloads/old.iso\n");
}

TEST(Policy, AMalformedLineRefusesTheWholePolicyAndEachLineRunsWithItsPlace) {
    TempDir t;
    LayOut(t);
    const std::string policy = t / "policy.conf";
    const std::string good = "# old downloads\n-n:30 '" + t / "home/*/Downloads/*.iso" + "'  # each home\n\n";
    struct Bad {
        const char* line;
        const char* why;
    };
    const Bad kBad[] = {
        {"-c -n:30 /x", "-c asks before each deletion, and a policy never asks"},
        {"-n:3x /x", "the age is a whole number of days from 0 to 9999, as in -n:30"},
        {"-n30 /x", "the age option is n:<days>, as in -n:30"},
        {"-s", "no start path"},
        {"-n:30 x/y", "the start path x/y is not absolute"},
        {"-n:30 '/x", "a quote (') is not closed"},
        {"-n:30 $HOME/x", "\"$\" would mean something else to a shell and is not read here: put it in '...'"},
        {"-n:30 \"$HOME/x\"", "\"$\" would be expanded by a shell and is not here: put it in '...'"},
        {"-n:30 /x; rm -rf /", "\";\" would mean something else to a shell and is not read here: put it in '...'"},
        {"--dry-run2 /x", "unknown option --dry-run2"},
        {"-X:a/b /x", "-X:a/b names a path: it takes names, each protected at any depth, as in -X:keep.tmp,cache"},
        {"--version /x", "--version has no place on a line"},
        {"--policy /x", "--policy has no place on a line"},
        {"--q /x", "a line is a quiet run: --q has no place on it"},
        {"-days:30 /x", "-days:30 would be read as -d: on a line, an option is one letter"},
    };
    for (const Bad& bad : kBad) {
        SCOPED_TRACE(bad.line);
        Write(policy, good + bad.line + "\n");
        ProcessResult res = RunVarnok({"--policy=" + policy});
        EXPECT_EQ(res.exitCode, 2);
        EXPECT_EQ(res.err,
                  "varnok: " + policy + ":4: " + bad.why + "\nvarnok: The policy was not run: nothing was deleted.\n");
        EXPECT_TRUE(t.Exists("home/alice/Downloads/old.iso"));  // the good line did not run either
    }

    // Sound lines: a preview of all, then the run; a line that fails says where it stands
    // and the next still runs.
    Write(policy, good + "-n:30 " + t / "gone" + "\n-s -n:30 -L \"" + t / "tmp" + "\"\n");
    const std::set<std::string> before = FilesBelow(t.path());
    ProcessResult preview = RunVarnok({"--policy=" + policy, "--dry-run"});
    EXPECT_EQ(preview.exitCode, 2);
    EXPECT_EQ(preview.out, t / "home/alice/Downloads/old.iso\n" + t / "home/bob/Downloads/old.iso\n" +
                               t / "tmp/a.tmp\n" + t / "tmp/sub/b.tmp\n");
    EXPECT_EQ(FilesBelow(t.path()), before);
    ProcessResult run = RunVarnok({"--policy=" + policy});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, t / "tmp/a.tmp\n" + t / "tmp/sub/b.tmp\n");  // -L on its line only
    EXPECT_EQ(run.err, "varnok: " + policy + ":4: Folder not found: " + t / "gone\n");
    EXPECT_FALSE(t.Exists("home/bob/Downloads/old.iso"));
    EXPECT_TRUE(t.Exists("home/bob/Downloads/new.iso"));
    EXPECT_FALSE(t.Exists("tmp/sub/b.tmp"));

    // A file others may change could make this run delete anything: refused whole.
    LayOut(t);
    Write(policy, good, 0666);
    ProcessResult open = RunVarnok({"--policy=" + policy});
    EXPECT_EQ(open.exitCode, 2);
    EXPECT_EQ(open.err, "varnok: " + policy +
                            ": other users can change it\nvarnok: The policy was not run: nothing was deleted.\n");
    EXPECT_TRUE(t.Exists("home/alice/Downloads/old.iso"));
    // Options beside --policy would be read as part of nothing: refused.
    EXPECT_EQ(RunVarnok({"--policy=" + policy, "-s"}).exitCode, 2);
    EXPECT_EQ(RunVarnok({"--policy=" + policy, t / "tmp"}).exitCode, 2);
    EXPECT_TRUE(t.Exists("tmp/a.tmp"));
}

// Under systemd, standard error is the journal's stream: each line carries its priority,
// so journalctl -p err finds the failures; elsewhere lines are as they were.
TEST(Policy, LinesToTheJournalCarryTheirPriority) {
    TempDir t;
    t.File("tmp/a.tmp", kOld);
    const std::string script =
        "JOURNAL_STREAM=$(stat -L -c %d:%i /proc/self/fd/2) exec \"$0\" -q --c -P -n:30 \"$1\" \"$2\"";
    ProcessResult res =
        RunProcess({"/bin/sh", "-c", script, VARNOK_BINARY, t / "tmp", t / "gone"}, CronEnv(), "", "", {});
    EXPECT_EQ(res.exitCode, 2);
    EXPECT_EQ(res.err, "<3>varnok: Folder not found: " + t / "gone\n");
    EXPECT_EQ(res.out, t / "tmp/a.tmp\n");  // standard output is a pipe of its own, not the journal
    // A refusal ends the run too: an error, not a warning.
    ProcessResult refused =
        RunProcess({"/bin/sh", "-c", script, VARNOK_BINARY, "-n:x", t / "tmp"}, CronEnv(), "", "", {});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err.substr(0, 3), "<3>") << refused.err;
    ProcessResult plain = RunVarnok({"-q", "--c", "-P", "-n:30", t / "gone"}, "", {"JOURNAL_STREAM=1:1"});
    EXPECT_EQ(plain.err, "varnok: Folder not found: " + t / "gone\n");
}

}  // namespace
