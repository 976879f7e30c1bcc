// A quiet run never leaves an old file behind in silence: whatever the system refused (a
// stat, a listing, an open, a deletion, a line of the log) is said with its reason and
// ends the run with 3, on one thread and on many. The faults come from a preloaded
// library that makes the real binary's system calls fail for chosen names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/VarnokProcess.h"

namespace {

namespace fs = std::filesystem;
const std::time_t kOld = 946684800;  // 2000-01-01

std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::set<std::string> TmpFilesBelow(const std::string& root) {
    std::set<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        if (it->path().extension() == ".tmp") files.insert(it->path().string());
    return files;
}

// The preload, its rules, a thread count; the sanitizers let a library come before theirs.
std::vector<std::string> FaultEnv(const std::string& rules, int threads) {
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    return {"LD_PRELOAD=" VARNOK_FAULTS_LIB, "VARNOK_FAULTS=" + rules, "VARNOK_THREADS=" + std::to_string(threads),
            "ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0"};
}

std::string Rule(const char* call, int error, const char* text) {
    return std::string(call) + ":" + std::to_string(error) + ":" + text;
}

// Every kind of refusal at once, at 1 and 8 workers: one line per kind and reason, exit 3,
// and the entries said are exactly the matching old files left outside the folders said.
TEST(NeverSilent, EveryFailedCallIsSaidAndCounted) {
    for (const int threads : {1, 8}) {
        TempDir t;
        for (const char* f : {"bad1", "bad2", "bad3", "good1", "good2", "ro1"})
            t.File("s/" + std::string(f) + ".tmp", kOld);
        t.File("s/broken/x.tmp", kOld);
        t.File("s/broken/y.tmp", kOld);
        t.File("s/locked/z.tmp", kOld);
        // More than one batch of the listing: it breaks off after the first.
        for (int i = 0; i < 1500; ++i) t.File("s/part/file-with-a-long-name-" + std::to_string(i) + ".tmp", kOld);
        const std::string rules = Rule("statx", EIO, "bad") + "," + Rule("unlinkat", EROFS, "ro1") + "," +
                                  Rule("getdents64", EBADMSG, "/s/broken") + "," +
                                  Rule("getdents64+", EBADMSG, "/s/part") + "," + Rule("openat", EACCES, "locked");
        ProcessResult res = RunVarnok({"-q", "--c", "-s", "-d", "-n:30", t / "s"}, "", FaultEnv(rules, threads));
        const std::string what = std::to_string(threads) + " workers: " + res.err;
        EXPECT_EQ(res.exitCode, 3) << what;
        const std::vector<std::string> lines = SortedLines(res.err);
        ASSERT_EQ(lines.size(), 4u) << what;
        const std::string s = t / "s/";
        EXPECT_EQ(lines[0],
                  "varnok: 1 entry could not be deleted: Read-only file system (for example " + s + "ro1.tmp)");
        EXPECT_EQ(lines[1].rfind("varnok: 2 folders could not be listed to the end: Bad message (for example " + s, 0),
                  0u)
            << what;
        EXPECT_EQ(
            lines[2].rfind("varnok: 3 entries could not be checked: Input/output error (for example " + s + "bad", 0),
            0u)
            << what;
        EXPECT_EQ(lines[3], "varnok: Unable to locate any files at " + s + "locked/*.* (Permission denied)");

        std::set<std::string> leftOutside;
        for (const std::string& f : TmpFilesBelow(t / "s"))
            if (f.find("/broken/") == std::string::npos && f.find("/part/") == std::string::npos &&
                f.find("/locked/") == std::string::npos)
                leftOutside.insert(f.substr(s.size()));
        EXPECT_EQ(leftOutside, (std::set<std::string>{"bad1.tmp", "bad2.tmp", "bad3.tmp", "ro1.tmp"})) << what;
        // The broken listing's files were never seen; the partial one's first batch went.
        EXPECT_TRUE(t.Exists("s/broken/x.tmp") && t.Exists("s/broken/y.tmp")) << what;
        const size_t partLeft = TmpFilesBelow(t / "s/part").size();
        EXPECT_GT(partLeft, 0u) << what;
        EXPECT_LT(partLeft, 1500u) << what;
    }
}

// An old empty folder that cannot be opened is said the same way with -s and without it,
// and so is a folder whose own times cannot be read while folders are to go, and one whose
// stat fails just before its removal.
TEST(NeverSilent, OldFoldersThatCannotBeCheckedAreSaidWithAndWithoutSubFolders) {
    for (const bool subDirs : {false, true}) {
        TempDir t;
        t.Folder("s/shut", kOld);
        t.Folder("s/unread", kOld);
        t.Folder("s/gone", kOld);
        t.Folder("s/stuck", kOld);  // its stat before the removal fails
        std::vector<std::string> args = {"-q", "--c", "-d", "-n:30", t / "s"};
        if (subDirs) args.insert(args.begin() + 2, "-s");
        const std::string rules =
            Rule("openat", EACCES, "shut") + "," + Rule("statx", EIO, "unread") + "," + Rule("fstatat", EIO, "stuck");
        ProcessResult res = RunVarnok(args, "", FaultEnv(rules, 4));
        const std::string what = (subDirs ? "-s: " : "no -s: ") + res.err;
        EXPECT_EQ(res.exitCode, 3) << what;
        EXPECT_EQ(SortedLines(res.err),
                  (std::vector<std::string>{
                      "varnok: 1 entry could not be checked: Input/output error (for example " + t / "s/unread)",
                      "varnok: 1 entry could not be deleted: Input/output error (for example " + t / "s/stuck)",
                      "varnok: Unable to locate any files at " + t / "s/shut/*.* (Permission denied)"}))
            << what;
        EXPECT_TRUE(t.Exists("s/shut") && t.Exists("s/unread") && t.Exists("s/stuck")) << what;
        EXPECT_FALSE(t.Exists("s/gone")) << what;
    }
}

// The run's own standard output and error, sent into the folder it sweeps, are never
// deleted, however old they are.
TEST(NeverSilent, TheRunsOwnOutputStays) {
    TempDir t;
    t.File("r/a.tmp", kOld);
    t.File("r/out.tmp", kOld);
    t.File("r/err.tmp", kOld);
    const std::string script =
        "exec \"$0\" -q --c -n:30 '" + t / "r/*.tmp" + "' >> '" + t / "r/out.tmp" + "' 2>> '" + t / "r/err.tmp" + "'";
    ProcessResult res = RunProcess({"/bin/sh", "-c", script, VARNOK_BINARY}, CronEnv());
    EXPECT_EQ(res.exitCode, 1) << res.err;
    EXPECT_FALSE(t.Exists("r/a.tmp"));
    EXPECT_TRUE(t.Exists("r/out.tmp"));
    EXPECT_TRUE(t.Exists("r/err.tmp"));
}

// A log that stops taking lines (a file-size limit here; a full disk or a closed pipe
// alike): nothing more starts, and whatever was deleted but is not in the log is named on
// standard error, on one thread and on many.
TEST(NeverSilent, EveryDeletionIsInTheLogOrNamedOnStandardError) {
    for (const int threads : {1, 8}) {
        TempDir t;
        for (int i = 0; i < 400; ++i) t.File("s/d" + std::to_string(i % 8) + "/f" + std::to_string(i) + ".tmp", kOld);
        const std::set<std::string> before = TmpFilesBelow(t / "s");
        const std::string script =
            "ulimit -f 4 && exec \"$0\" -q --c -s -L -n:30 '" + t / "s" + "' > '" + t / "log" + "'";
        ProcessResult res = RunProcess({"/bin/sh", "-c", script, VARNOK_BINARY},
                                       CronEnv({"VARNOK_THREADS=" + std::to_string(threads)}));
        const std::string what = std::to_string(threads) + " workers: " + res.err;
        EXPECT_EQ(res.exitCode, 3) << what;
        std::set<std::string> gone;
        for (const std::string& f : before)
            if (!fs::exists(f)) gone.insert(f);
        std::set<std::string> said;
        std::ifstream log(t / "log");
        const std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        // Whole lines only: a line cut short by the limit is not in the log.
        std::istringstream logLines(logText.substr(0, logText.rfind('\n') + 1));
        for (std::string line; std::getline(logLines, line);) said.insert(line);
        const std::string suffix = " was deleted, but the list of deletions could not take it.";
        size_t named = 0;
        for (const std::string& line : SortedLines(res.err))
            if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0) {
                said.insert(line.substr(8, line.size() - 8 - suffix.size()));  // after "varnok: "
                ++named;
            }
        EXPECT_FALSE(gone.empty()) << what;
        EXPECT_LT(gone.size(), before.size()) << what;  // it stopped
        EXPECT_EQ(said, gone) << what;
        EXPECT_GE(named, 1u) << what;  // the line the limit cut
        EXPECT_LE(named, static_cast<size_t>(threads)) << what;
    }
}

// As an unprivileged user the preview judges as the run deletes: what the run cannot
// delete (a folder without write permission, another's file in a sticky folder) is a
// failure in the preview too, with the same exit code, and the preview lists exactly what
// the run then deletes. A folder that can be listed but not entered (0600) leaves its
// files unchecked: said by both.
TEST(NeverSilent, ThePreviewRefusesWhatTheRunCannotDelete) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: files of other users, a run as nobody";
    TempDir t;
    ::chmod(t.path().c_str(), 0755);
    t.File("s/mine.tmp", kOld);
    t.File("s/shut/in.tmp", kOld);      // s/shut: nobody's, but not writable
    t.File("s/sticky/root.tmp", kOld);  // root's file in root's sticky folder
    t.File("s/sticky/own.tmp", kOld);
    t.File("s/noexec/a.tmp", kOld);
    for (const char* p :
         {"s", "s/mine.tmp", "s/shut", "s/shut/in.tmp", "s/sticky/own.tmp", "s/noexec", "s/noexec/a.tmp"})
        ASSERT_EQ(::lchown((t / p).c_str(), 65534, 65534), 0);
    ::chmod((t / "s/shut").c_str(), 0555);
    ::chmod((t / "s/sticky").c_str(), 01777);
    ::chmod((t / "s/noexec").c_str(), 0600);
    ProcessLimits nobody;
    nobody.asNobody = true;
    ProcessResult preview = RunVarnok({"-q", "--c", "-s", "-P", "-n:30", t / "s"}, "", {}, nobody);
    ProcessResult run = RunVarnok({"-q", "--c", "-s", "-L", "-n:30", t / "s"}, "", {}, nobody);
    EXPECT_EQ(preview.exitCode, 3) << preview.err;
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(SortedLines(preview.out), SortedLines(run.out));
    EXPECT_EQ(SortedLines(run.out), (std::vector<std::string>{t / "s/mine.tmp", t / "s/sticky/own.tmp"}));
    // The same failures, with the same reasons, in both (the example may differ).
    auto reasons = [](const std::string& err) {
        std::vector<std::string> out;
        for (const std::string& line : SortedLines(err)) out.push_back(line.substr(0, line.find(" (for example")));
        return out;
    };
    EXPECT_EQ(reasons(preview.err), reasons(run.err));
    EXPECT_EQ(reasons(run.err),
              (std::vector<std::string>{"varnok: 1 entry could not be checked: Permission denied",
                                        "varnok: 1 entry could not be deleted: Operation not permitted",
                                        "varnok: 1 entry could not be deleted: Permission denied"}));
    ::chmod((t / "s/noexec").c_str(), 0700);
    EXPECT_TRUE(t.Exists("s/shut/in.tmp") && t.Exists("s/sticky/root.tmp") && t.Exists("s/noexec/a.tmp"));
}

}  // namespace
