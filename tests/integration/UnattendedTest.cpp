// Quiet runs as an admin's cron job or service meets them: exit codes that tell failure
// from success, failures said with the system's reason, a preview that changes nothing
// and a log of exactly what went.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "tests/support/VarnokProcess.h"

namespace {

namespace fs = std::filesystem;
const std::time_t kOld = 946684800;  // 2000-01-01

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What stays, relative to the folder.
std::set<std::string> Left(const std::string& root) {
    std::set<std::string> left;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        left.insert(it->path().string().substr(root.size() + 1));
    return left;
}

void LayOut(TempDir& t) {
    const std::time_t now = std::time(nullptr);
    t.File("s/a.tmp", kOld);
    t.File("s/new.tmp", now);
    t.File("s/b.dat", kOld);
    t.File("s/sub/c.tmp", kOld);
    t.File("s/sub/inner/d.tmp", kOld);
    t.Folder("s/empty", kOld);
    t.File("s/keep/e.dat", kOld);
    t.File("s/new line\n.tmp", kOld);
    for (const char* f : {"s/sub/inner", "s/sub", "s/keep"}) t.SetTimes(f, kOld);
}

TEST(Unattended, APreviewListsWhatARunDeletesAndTheLogWhatWent) {
    TempDir t;
    LayOut(t);
    const std::set<std::string> before = Left(t / "s");
    ProcessResult preview = RunVarnok({"-q", "--c", "-s", "-d", "-P", "-n:30", t / "s/*.tmp"});
    EXPECT_EQ(preview.exitCode, 1) << preview.err;
    EXPECT_EQ(preview.err, "");
    EXPECT_EQ(Left(t / "s"), before);  // nothing changed

    ProcessResult run = RunVarnok({"-q", "--c", "-s", "-d", "-L", "-n:30", t / "s/*.tmp"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The log names exactly what left the disk, the preview the same (in the order of one
    // thread; the run's own order depends on its threads).
    // A folder's line ends with the separator.
    std::set<std::string> gone;
    for (const std::string& p : before)
        if (!Left(t / "s").count(p)) gone.insert(t / "s/" + p + (p.find('.') == std::string::npos ? "/" : ""));
    EXPECT_TRUE(gone.count(t / "s/empty/"));
    EXPECT_FALSE(gone.count(t / "s/keep"));
    EXPECT_NE(run.out.find("new line\\n.tmp"), std::string::npos);  // escaped, one line
    for (const std::string& out : {preview.out, run.out}) {
        std::vector<std::string> listed = Lines(out);
        for (std::string& line : listed)
            if (line.find("\\n") != std::string::npos) line.replace(line.find("\\n"), 2, "\n");
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), gone) << out;
        EXPECT_EQ(listed.size(), gone.size()) << out;
        // A folder is named after what was in it.
        const auto pos = [&](const std::string& p) {
            return std::find(listed.begin(), listed.end(), t / p) - listed.begin();
        };
        EXPECT_LT(pos("s/sub/inner/d.tmp"), pos("s/sub/inner/")) << out;
        EXPECT_LT(pos("s/sub/inner/"), pos("s/sub/")) << out;
    }
}

// Exit code 3 and one line per reason when a run could not do all it was to do; a
// read-only file kept without -r is no failure.
TEST(Unattended, FailuresAreSaidAndTellInTheExitCode) {
    // All went well: silent, 1.
    {
        TempDir t;
        t.File("s/a.tmp", kOld);
        t.File("s/ro.tmp", kOld);
        ::chmod((t / "s/ro.tmp").c_str(), 0444);
        ProcessResult res = RunVarnok({"-q", "--c", "-n:30", t / "s"});
        EXPECT_EQ(res.exitCode, 1);
        EXPECT_EQ(res.err, "");
        EXPECT_TRUE(t.Exists("s/ro.tmp"));
    }
    if (::geteuid() != 0) GTEST_SKIP() << "the rest needs root: a mount namespace, another user";
    // A folder that cannot be listed, as an unprivileged user: 3, and the folder named.
    {
        TempDir t;
        ::chmod(t.path().c_str(), 0755);
        t.File("s/a.tmp", kOld);
        t.File("s/locked/b.tmp", kOld);
        for (const char* p : {"s", "s/a.tmp", "s/locked", "s/locked/b.tmp"})
            ASSERT_EQ(::lchown((t / p).c_str(), 65534, 65534), 0);
        ::chmod((t / "s/locked").c_str(), 0);
        ProcessLimits nobody;
        nobody.asNobody = true;
        ProcessResult res = RunVarnok({"-q", "--c", "-s", "-n:30", t / "s"}, "", {}, nobody);
        ::chmod((t / "s/locked").c_str(), 0700);
        EXPECT_EQ(res.exitCode, 3);
        EXPECT_EQ(res.err, "varnok: Unable to locate any files at " + t / "s/locked/*.* (Permission denied)\n");
        EXPECT_FALSE(t.Exists("s/a.tmp"));
    }
    // A read-only file system: nothing can go; 3, the system's reason, the count, an example.
    {
        TempDir t;
        t.Folder("ro");
        const std::string script = "mount -t tmpfs none '" + t / "ro" + "' && cd '" + t / "ro" +
                                   "' && touch -d 2000-01-01 a.tmp b.tmp c.tmp && mount -o remount,ro '" + t / "ro" +
                                   "' && exec \"$0\" -q --c -n:30 '" + t / "ro" + "'";
        ProcessResult res = RunProcess({"/usr/bin/unshare", "-m", "/bin/sh", "-c", script, VARNOK_BINARY}, CronEnv());
        if (res.exitCode != 3 && res.err.find("unshare") != std::string::npos)
            GTEST_SKIP() << "no private mount namespace here: " << res.err;
        EXPECT_EQ(res.exitCode, 3) << res.err;
        const std::string prefix =
            "varnok: 3 entries could not be deleted: Read-only file system (for example " + t / "ro/";
        EXPECT_EQ(res.err.substr(0, prefix.size()), prefix) << res.err;
        EXPECT_EQ(Lines(res.err).size(), 1u) << res.err;
    }
}

TEST(Unattended, VersionIsPrintedWithoutAWindow) {
    ProcessResult res = RunVarnok({"--version"});
    EXPECT_EQ(res.exitCode, 0);
    EXPECT_EQ(res.out, "varnok " VARNOK_VERSION "\n");
    EXPECT_EQ(res.err, "");
}

}  // namespace
