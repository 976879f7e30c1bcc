// The real varnok.exe as a process: the quiet run, its command line and its exit code.
// Only runs that show no message box are started here: nobody is there to answer one.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/win32/WinTempDir.h"

namespace {

const std::int64_t kOld = 946684800;  // 2000-01-01
const std::string kGreek = "\xCE\xA9mega";

std::string Exe() { return "\"" + OwnFolder() + "\\..\\" + VARNOK_EXE + "\""; }

class Win32ProcessTest : public testing::Test {
protected:
    void SetUp() override {
        tmp.File("App\\old.tmp", kOld);
        tmp.File("App\\new.tmp", 2'000'000'000);  // 2033: not old
        tmp.File("App\\old.log", kOld);
        tmp.File("App\\Sub\\old.tmp", kOld);
        tmp.SetTimes("App\\Sub", kOld);
        tmp.File("App\\ro.tmp", kOld);
        tmp.SetReadOnly("App\\ro.tmp", true);
    }
    WinTempDir tmp;
};

TEST_F(Win32ProcessTest, QuietRunDeletesWhatItMustAndExitsWithOne) {
    EXPECT_EQ(RunCommandLine(Exe() + " /q /-c /s /d /n:30 " + tmp / "App\\*.tmp"), 1);
    EXPECT_FALSE(tmp.Exists("App\\old.tmp"));
    EXPECT_FALSE(tmp.Exists("App\\Sub"));  // emptied and old: removed
    EXPECT_TRUE(tmp.Exists("App\\new.tmp"));
    EXPECT_TRUE(tmp.Exists("App\\old.log"));
    EXPECT_TRUE(tmp.Exists("App\\ro.tmp"));  // read-only, no /r
    EXPECT_TRUE(tmp.IsReadOnly("App\\ro.tmp"));

    // "-" marks options too; /r resets the read-only file and deletes it.
    EXPECT_EQ(RunCommandLine(Exe() + " -q --c -r -n:30 " + tmp / "App\\*.tmp"), 1);
    EXPECT_FALSE(tmp.Exists("App\\ro.tmp"));
}

// Several start paths, a wildcard in an inner component of a drive path, and a policy file
// of such lines: as on Linux.
TEST_F(Win32ProcessTest, SeveralPathsInnerWildcardsAndAPolicy) {
    tmp.File("Users\\ann\\Downloads\\old.iso", kOld);
    tmp.File("Users\\bo\\Downloads\\old.iso", kOld);
    tmp.File("Users\\bo\\Downloads\\new.iso", 2'000'000'000);
    tmp.File("Users\\cy\\Other\\old.iso", kOld);  // no Downloads: not one of the folders meant
    EXPECT_EQ(RunCommandLine(Exe() + " /q /-c /n:30 " + tmp / "Users\\*\\Downloads\\*.iso " + tmp / "App\\*.log"), 1);
    EXPECT_FALSE(tmp.Exists("Users\\ann\\Downloads\\old.iso"));
    EXPECT_FALSE(tmp.Exists("Users\\bo\\Downloads\\old.iso"));
    EXPECT_TRUE(tmp.Exists("Users\\bo\\Downloads\\new.iso"));
    EXPECT_TRUE(tmp.Exists("Users\\cy\\Other\\old.iso"));
    EXPECT_FALSE(tmp.Exists("App\\old.log"));
    EXPECT_TRUE(tmp.Exists("App\\old.tmp"));

    // Backslashes are the separator on a line, never an escape; a line not found says where
    // it stands and the others still run.
    const std::string policy = tmp / "policy.conf";
    tmp.WriteText("policy.conf",
                  "# nightly\r\n/s /n:30 " + tmp / "App\\*.tmp" + "\r\n/n:30 \"" + tmp / "Gone" + "\"\r\n");
    CapturedRun run = RunCaptured(Exe() + " --policy=" + policy);
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_NE(run.err.find("varnok: " + policy + ":3: Folder not found: " + tmp / "Gone"), std::string::npos)
        << run.err;
    EXPECT_FALSE(tmp.Exists("App\\old.tmp"));
    EXPECT_FALSE(tmp.Exists("App\\Sub\\old.tmp"));
    EXPECT_TRUE(tmp.Exists("App\\ro.tmp"));
    // A line that cannot be read refuses the whole policy.
    tmp.File("App\\old.tmp", kOld);
    tmp.WriteText("policy.conf", "/n:30 " + tmp / "App\\*.tmp" + "\r\n/n:30 %TEMP%\\x\r\n");
    run = RunCaptured(Exe() + " --policy=" + policy);
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_NE(run.err.find(policy + ":2: \"%\" would mean something else"), std::string::npos) << run.err;
    EXPECT_TRUE(tmp.Exists("App\\old.tmp"));
    // A file everyone may change could make this run delete anything: refused whole.
    tmp.WriteText("policy.conf", "/n:30 " + tmp / "App\\*.tmp" + "\r\n");
    ASSERT_TRUE(tmp.LetEveryoneWrite("policy.conf"));
    run = RunCaptured(Exe() + " --policy=" + policy);
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_NE(run.err.find(policy + ": other users can change it"), std::string::npos) << run.err;
    EXPECT_TRUE(tmp.Exists("App\\old.tmp"));
}

TEST_F(Win32ProcessTest, QuotedPathsWithBlanksAndNamesOutsideTheAnsiCodePage) {
    tmp.File("My App\\old.tmp", kOld);
    tmp.File(kGreek + "\\old.tmp", kOld);
    tmp.File(kGreek + "\\old.log", kOld);
    // Quotes group the path with its blank and are removed.
    EXPECT_EQ(RunCommandLine(Exe() + " /q /-c \"/n:30\" \"" + tmp / "My App\\*.tmp\""), 1);
    EXPECT_FALSE(tmp.Exists("My App\\old.tmp"));
    // The file type taken from the path: *.log here, in a folder named outside the ANSI page.
    EXPECT_EQ(RunCommandLine(Exe() + " /q /-c /n:30 " + tmp / (kGreek + "\\*.log")), 1);
    EXPECT_TRUE(tmp.Exists(kGreek + "\\old.tmp"));
    EXPECT_FALSE(tmp.Exists(kGreek + "\\old.log"));
}

// A window station made without WSF_VISIBLE, as a service or a task that runs whether
// the user is logged on or not has.
const char kHiddenDesktop[] = "VarnokHidden\\Default";

TEST_F(Win32ProcessTest, NoRunWaitsInAWindowStationNobodySees) {
    const std::string app = " " + tmp / "App\\*.tmp";
    tmp.File("App\\held.tmp", kOld);
    HeldFile held(tmp / "App\\held.tmp");
    ASSERT_TRUE(held.IsOpen());
    // A folder nobody may list: mode 000, which Wine honours only for a process without
    // root's right to read any folder (ctest drops it: tests/win32-emulator.sh).
    tmp.File("Open\\Locked\\old.tmp", kOld);
    const bool locked = RunningUnderWine() && RunUnixShell("chmod 000 " + UnixPathOf(tmp / "Open\\Locked"));
    if (RunningUnderWine()) {
        ASSERT_TRUE(locked);
        ASSERT_FALSE(tmp.CanList("Open\\Locked")) << "run through tests/win32-emulator.sh, as ctest does";
    }
    struct Row {
        const char* what;
        std::string args;
        int code;
        const char* says;  // on standard error; empty: nothing there
    };
    std::vector<Row> rows = {
        {"start folder not found", " /q /-c /n:30 " + tmp / "Missing\\*.tmp", 2, "Folder not found: "},
        {"age not a number", " /q /-c /n:abc" + app, 2, "Please enter an integer."},
        {"prompting on", " /q /n:30" + app, 2, "Nobody can answer the questions of this run"},
        {"the window", "", 2, "Nobody sees this desktop: the window cannot be shown."},
        {"all went well", " /q /-c /n:30 " + tmp / "App\\Sub\\*.tmp", 1, ""},
        {"file in use", " /q /-c /n:30" + app, 3, "1 entry could not be deleted"},
        {"several paths, one not found", " /q /-c /n:30 " + tmp / "App\\Sub\\*.tmp " + tmp / "Missing", 2,
         "Folder not found: "},
        {"a policy line it cannot read", " --policy=" + tmp / "bad.conf", 2, "The policy was not run"},
    };
    tmp.WriteText("bad.conf", "/n:abc " + tmp / "App" + "\r\n");
    if (locked)
        rows.push_back(
            {"unlistable folder", " /q /-c /s /n:30 " + tmp / "Open\\*.tmp", 3, "Unable to locate any files at"});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const CapturedRun run = RunCaptured(Exe() + row.args, kHiddenDesktop, 20000);
        ASSERT_FALSE(run.bTimedOut) << "the run waited for an answer nobody can give";
        EXPECT_EQ(run.code, row.code);
        if (*row.says) {
            EXPECT_NE(run.err.find(std::string("varnok: ") + row.says), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
    }
    EXPECT_TRUE(tmp.Exists("App\\held.tmp"));
    EXPECT_FALSE(tmp.Exists("App\\old.tmp"));
    if (locked) RunUnixShell("chmod 755 " + UnixPathOf(tmp / "Open\\Locked"));
}

// varnok.com, as a console starts it: what the GUI program prints reaches the console's
// handles, and the exit code is the program's.
TEST_F(Win32ProcessTest, TheConsoleCompanionPrintsAndReturnsTheExitCode) {
    const std::string com = "\"" + OwnFolder() + "\\..\\varnok.com\"";
    CapturedRun run = RunCaptured("cmd /c \"" + com + " --version\"");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.rfind("varnok ", 0), 0u) << run.out;
    run = RunCaptured(com + " /q /-c /n:30 /P " + tmp / "App\\*.tmp");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("old.tmp"), std::string::npos) << run.out;
    EXPECT_TRUE(tmp.Exists("App\\old.tmp"));
    run = RunCaptured(com + " /q /-c /n:30 " + tmp / "Missing\\*.tmp", kHiddenDesktop, 20000);
    EXPECT_FALSE(run.bTimedOut) << "varnok.exe left the companion's window station";
    EXPECT_EQ(run.code, 2);
}

// Under Wine a Unix link is told by the name Wine gives an entry's handle, which must be
// had past 260 characters too: an entry there is listed and deleted as any other.
TEST_F(Win32ProcessTest, EntriesPastTwoHundredSixtyCharactersAreSweptUnderWine) {
    if (!RunningUnderWine()) GTEST_SKIP() << "the check runs under Wine only";
    std::string deep = "Long", unixDeep = "Long";
    const std::string part(40, 'd');
    while ((tmp / deep).size() < 270) {
        deep += "\\" + part;
        unixDeep += "/" + part;
    }
    const std::string name = std::string(20, 'f') + ".tmp";
    const std::string unixRoot = UnixPathOf(tmp.path());
    ASSERT_TRUE(RunUnixShell("mkdir -p " + unixRoot + "/" + unixDeep + " && touch -d 2000-01-01 " + unixRoot + "/" +
                             unixDeep + "/" + name + " && find " + unixRoot +
                             "/Long -type d -exec touch -d 2000-01-01 {} +"));
    ASSERT_GT((tmp / deep).size() + 1 + name.size(), 285u);

    CapturedRun run = RunCaptured(Exe() + " /q /-c /s /d /P /n:30 " + tmp / "Long\\*.tmp");
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.out.find(name), std::string::npos) << run.out;
    run = RunCaptured(Exe() + " /q /-c /s /d /n:30 " + tmp / "Long\\*.tmp");
    EXPECT_EQ(run.code, 1) << run.err;
    ASSERT_TRUE(RunUnixShell("[ -e " + unixRoot + "/Long/" + part + " ] || touch " + unixRoot + "/gone"));
    EXPECT_TRUE(tmp.Exists("gone"));  // the file and every folder below Long
}

}  // namespace
