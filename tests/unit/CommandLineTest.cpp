// The run options: the first-letter rule, negations, the age and the start path.
#include <gtest/gtest.h>

#include "app/Policy.h"
#include "app/Presets.h"
#include "app/VarnokCommandLineInfo.h"
#include "framework/AfxMessageBox.h"
#include "framework/CWinApp.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/ScriptedPresenter.h"
#include "ui/VarnokDlg.h"

namespace {

// Carries the exit code out of the code under test as an exception, so a test can catch the end of
// the process and check its code instead of the test program ending.
struct ProcessExit {
    int code;
};
// The exit handler must not return, so it throws; this unwinds out of ParseCommandLine or
// RefuseUnsoundOptions straight to the test's catch.
[[noreturn]] void ThrowExit(int code) { throw ProcessExit{code}; }

// Puts the program name in front so the options start at argv[1], as in a real process; the insert
// comes before any data() pointer is taken, so no later growth of args moves the strings. A fresh
// CWinApp per call carries the markers: with "/-" both /q and -q are options, with "-" an argument
// such as "/tmp/a" is a path.
CVarnokCommandLineInfo Parse(std::vector<std::string> args, const char* markers) {
    args.insert(args.begin(), "varnok");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    CWinApp app;
    app.m_strOptionMarkers = markers;
    app.SetCommandLine(static_cast<int>(argv.size()), argv.data());
    CVarnokCommandLineInfo info;
    app.ParseCommandLine(info);
    return info;
}

// One parse and what it must give: the ints are compared with the info's BOOL fields, while days
// and path are compared as text.
struct Case {
    std::vector<std::string> args;
    const char* markers;
    // expected: q c l s d r, days given, days, path given, path
    int q, c, l, s, d, r, daysGiven;
    const char* days;
    int pathGiven;
    const char* path;
};

// Traced rows: "-n30" takes the character after "n" as the separator, so the age is "0"; "-n:5
// -n:7" keeps the later "7"; confirm starts at 1, "--c" turns it off, and a later "-c" turns it on
// again; "-days:30" is "d" by its first letter; the first path is kept and the second dropped; ""
// still counts as a given path.
const Case kCases[] = {
    {{}, "-", 0, 1, 0, 0, 0, 0, 0, "", 0, ""},
    {{"-q"}, "-", 1, 1, 0, 0, 0, 0, 0, "", 0, ""},
    {{"/q"}, "/-", 1, 1, 0, 0, 0, 0, 0, "", 0, ""},
    {{"-quiet", "-subdirs"}, "-", 1, 1, 0, 1, 0, 0, 0, "", 0, ""},
    {{"-Q", "-S"}, "-", 0, 1, 0, 0, 0, 0, 0, "", 0, ""},  // upper case selects nothing
    {{"-n:30"}, "-", 0, 1, 0, 0, 0, 0, 1, "30", 0, ""},
    {{"-n=30"}, "-", 0, 1, 0, 0, 0, 0, 1, "30", 0, ""},
    {{"-n30"}, "-", 0, 1, 0, 0, 0, 0, 1, "0", 0, ""},
    {{"-n:"}, "-", 0, 1, 0, 0, 0, 0, 1, "", 0, ""},
    {{"-n"}, "-", 0, 1, 0, 0, 0, 0, 1, "", 0, ""},
    {{"-n:5", "-n:7"}, "-", 0, 1, 0, 0, 0, 0, 1, "7", 0, ""},
    {{"-days:30"}, "-", 0, 1, 0, 0, 1, 0, 0, "", 0, ""},  // "d", not an age
    {{"-dde"}, "-", 0, 1, 0, 0, 1, 0, 0, "", 0, ""},
    {{"--c"}, "-", 0, 0, 0, 0, 0, 0, 0, "", 0, ""},
    {{"/-c"}, "/-", 0, 0, 0, 0, 0, 0, 0, "", 0, ""},
    {{"--c", "-c"}, "-", 0, 1, 0, 0, 0, 0, 0, "", 0, ""},
    {{"-l", "-s", "-d", "-r", "--l", "--r"}, "-", 0, 1, 0, 1, 1, 0, 0, "", 0, ""},
    {{"--n", "--x", "-", "--", "-x"}, "-", 0, 1, 0, 0, 0, 0, 0, "", 0, ""},
    {{"/tmp/a", "/tmp/b"}, "-", 0, 1, 0, 0, 0, 0, 0, "", 1, "/tmp/a"},  // "/" begins a path here
    {{"C:\\Temp", "D:\\x"}, "/-", 0, 1, 0, 0, 0, 0, 0, "", 1, "C:\\Temp"},
    {{""}, "-", 0, 1, 0, 0, 0, 0, 0, "", 1, ""},  // an empty quoted argument is a path
    {{"-q", "-s", "-n:12345", "-", "x y"}, "-", 1, 1, 0, 1, 0, 0, 1, "12345", 1, "x y"},
};

// SCOPED_TRACE tags every failure in this pass with the row's arguments in brackets, so a failing
// row can be told apart from the others.
TEST(CommandLine, FirstLetterRuleNegationsAgeAndPath) {
    for (const Case& c : kCases) {
        std::string label;
        for (auto& a : c.args) label += "[" + a + "]";
        SCOPED_TRACE(label);
        CVarnokCommandLineInfo info = Parse(c.args, c.markers);
        EXPECT_EQ(info.m_bQuiet, c.q);
        EXPECT_EQ(info.m_bConfirm, c.c);
        EXPECT_EQ(info.m_bLastAccess, c.l);
        EXPECT_EQ(info.m_bSubDirs, c.s);
        EXPECT_EQ(info.m_bDeleteDirs, c.d);
        EXPECT_EQ(info.m_bReadOnly, c.r);
        EXPECT_EQ(info.m_bDaysGiven, c.daysGiven);
        EXPECT_EQ(info.m_strDays.str(), c.days);
        EXPECT_EQ(info.m_bPathGiven, c.pathGiven);
        EXPECT_EQ(info.m_strPath.str(), c.path);
    }
}

// -P and -L (upper case, the only ones), and whether the character after "n" was meant
// as a separator: a digit, a sign or a blank there means the colon was forgotten.
TEST(CommandLine, PreviewLogAndTheAgeSeparator) {
    // unseparated is set when the character after "n" is a digit, a sign or a blank. That
    // character is eaten as the separator, so "-n7" leaves "", "-n-5" leaves "5", and "-n 30"
    // leaves "30". A later "-n:30" clears the flag again.
    struct Row {
        std::vector<std::string> args;
        BOOL preview, log, unseparated;
        const char* days;
    } rows[] = {
        {{"-P", "-L"}, TRUE, TRUE, FALSE, ""},
        {{"-Preview", "-Log", "--P"}, FALSE, TRUE, FALSE, ""},
        {{"-p", "-l"}, FALSE, FALSE, FALSE, ""},
        {{"-n30"}, FALSE, FALSE, TRUE, "0"},
        {{"-n7"}, FALSE, FALSE, TRUE, ""},
        {{"-n-5"}, FALSE, FALSE, TRUE, "5"},
        {{"-n+5"}, FALSE, FALSE, TRUE, "5"},
        {{"-n 30"}, FALSE, FALSE, TRUE, "30"},
        {{"-n30", "-n:30"}, FALSE, FALSE, FALSE, "30"},  // the later option holds
        {{"-n:30"}, FALSE, FALSE, FALSE, "30"},
        {{"-n=30"}, FALSE, FALSE, FALSE, "30"},
        {{"-n"}, FALSE, FALSE, FALSE, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[0]);
        CVarnokCommandLineInfo info = Parse(row.args, "-");
        EXPECT_EQ(info.m_bPreview, row.preview);
        EXPECT_EQ(info.m_bLog, row.log);
        EXPECT_EQ(info.m_bDaysUnseparated, row.unseparated);
        EXPECT_EQ(info.m_strDays.str(), row.days);
    }
}

// A quiet run refuses an age option without its separator before anything is swept; the
// window keeps the old reading and shows it. -P needs -q.
TEST(CommandLine, UnsoundOptionsEndWithExitCodeTwo) {
    // Returns the handler that was in force, which is put back after the loop.
    ExitHandler old = AfxSetExitHandler(&ThrowExit);
    // exitCode -1 means RefuseUnsoundOptions returned. An empty box means no message box may
    // appear, either because the run goes on or because the message went to standard error.
    struct Row {
        std::vector<std::string> args;
        const char* markers;
        int exitCode;  // -1: the run goes on
        const char* box;
    } rows[] = {
        {{"-q", "-n30"}, "-", 2, "The age option is n:<days>, as in -n:30."},
        {{"-n-5", "-quiet"}, "-", 2, "The age option is n:<days>, as in -n:30."},
        {{"/q", "/n7"}, "/-", 2, "The age option is n:<days>, as in /n:30."},
        {{"-n30"}, "-", -1, ""},
        {{"-q", "-n:30", "-P", "-L"}, "-", -1, ""},
        {{"-P"}, "-", 2, ""},  // said on standard error, no box
        {{"-P", "-q", "--q"}, "-", 2, ""},
        {{"-q", "--dryrun"}, "-", 2, "Unknown option --dryrun: nothing was deleted. -? lists the options."},
        {{"--dryrun", "-n:3"}, "-", -1, ""},  // the window passes over it
        {{"-X:tmp/a", "-n:3"},
         "-",
         2,
         "-X:tmp/a names a path: it takes names, each protected at any depth, as in -X:keep.tmp,cache. "
         "Nothing was deleted."},
        {{"-q", "/Xa.tmp"},
         "/-",
         2,
         "/Xa.tmp lacks its separator: the names follow \":\", as in /X:keep.tmp,cache. Nothing was deleted."},
        {{"-X:", "-q"},
         "-",
         2,
         "-X: names nothing: the names follow \":\", as in -X:keep.tmp,cache. Nothing was deleted."},
    };
    for (const Row& row : rows) {
        // 1 % size picks the second argument, or the first again for a one-argument row (1 % 1 =
        // 0), so the index never runs past the end.
        SCOPED_TRACE(row.args[0] + row.args[1 % row.args.size()]);
        // Parse's own CWinApp is gone once it returns. This second one, alive during
        // RefuseUnsoundOptions, gives the text its marker: "/n:30" under "/-" markers and "-n:30"
        // under "-".
        const CVarnokCommandLineInfo info = Parse(row.args, row.markers);
        CWinApp app;  // the markers of the platform the message speaks of
        app.m_strOptionMarkers = row.markers;
        // Records each message box shown while it lives; a fresh one per row keeps each row's
        // count separate.
        ScriptedPresenter boxes;
        // Stays -1 unless an exit is thrown.
        int code = -1;
        try {
            RefuseUnsoundOptions(info);
        } catch (const ProcessExit& e) {
            code = e.code;
        }
        EXPECT_EQ(code, row.exitCode);
        // A non-empty expected text means exactly one box with that text.
        if (*row.box) {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].text, row.box);
        } else {
            EXPECT_TRUE(boxes.boxes.empty());
        }
    }
    AfxSetExitHandler(old);
}

// A word after two markers is read whole; -X takes names after its separator, never paths.
TEST(CommandLine, LongOptionsAndProtectedNames) {
    // separator is the name separator set before parsing, '\\' for the "/-" rows. refused holds
    // the -X argument that was turned down, without its marker. Rows show that "--X" drops earlier
    // names ("a" is lost, "b" kept), and that "dir/sub" is refused under either separator.
    struct Row {
        std::vector<std::string> args;
        const char* markers;
        char separator;
        BOOL preview, deleteDirs, confirm;
        const char* unknown;  // the first option not known, without its marker
        const char* protect;
        const char* refused;  // the -X refused, without its marker
    } rows[] = {
        {{"--dry-run", "-s"}, "-", '/', TRUE, FALSE, TRUE, "", "", ""},
        {{"-dry-run"}, "-", '/', TRUE, FALSE, TRUE, "", "", ""},  // never "d"
        {{"/dry-run", "/-dry-run"}, "/-", '\\', TRUE, FALSE, TRUE, "", "", ""},
        {{"--dry-run", "--P"}, "-", '/', FALSE, FALSE, TRUE, "", "", ""},
        {{"-d", "--dryrun", "--cc"}, "-", '/', FALSE, TRUE, TRUE, "-dryrun", "", ""},
        {{"-d", "--d", "--c"}, "-", '/', FALSE, FALSE, FALSE, "", "", ""},  // one letter: a negation
        {{"-dry", "-days:30"}, "-", '/', FALSE, TRUE, TRUE, "", "", ""},    // a word is its first letter
        {{"--dry-run=yes", "--"}, "-", '/', FALSE, FALSE, TRUE, "-dry-run=yes", "", ""},
        {{"-X:keep*,.X11-unix", "-X=a\\b"}, "-", '/', FALSE, FALSE, TRUE, "", "keep*,.X11-unix,a\\b", ""},
        {{"-X:a", "--X", "-X:b"}, "-", '/', FALSE, FALSE, TRUE, "", "b", ""},
        {{"-X:dir/sub", "-X:c"}, "-", '/', FALSE, FALSE, TRUE, "", "c", "X:dir/sub"},
        {{"-X:/abs/dir"}, "-", '/', FALSE, FALSE, TRUE, "", "", "X:/abs/dir"},
        {{"-X:dir/"}, "-", '/', FALSE, FALSE, TRUE, "", "", "X:dir/"},
        {{"-Xkeep.tmp", "-X:dir/"}, "-", '/', FALSE, FALSE, TRUE, "", "", "Xkeep.tmp"},
        {{"-X"}, "-", '/', FALSE, FALSE, TRUE, "", "", "X"},
        {{"-X:"}, "-", '/', FALSE, FALSE, TRUE, "", "", "X:"},
        {{"/X:dir\\sub"}, "/-", '\\', FALSE, FALSE, TRUE, "", "", "X:dir\\sub"},
        {{"/X:dir/sub"}, "/-", '\\', FALSE, FALSE, TRUE, "", "", "X:dir/sub"},
    };
    for (const Row& row : rows) {
        std::string label;
        for (auto& a : row.args) label += "[" + a + "]";
        SCOPED_TRACE(label);
        // Set per row before parsing, since deciding whether an -X value names a path depends on
        // it.
        AfxSetNameSeparator(row.separator);
        const CVarnokCommandLineInfo info = Parse(row.args, row.markers);
        EXPECT_EQ(info.m_bPreview, row.preview);
        EXPECT_EQ(info.m_bDeleteDirs, row.deleteDirs);
        EXPECT_EQ(info.m_bConfirm, row.confirm);
        // An unknown option is reported exactly when one is expected, so the flag and the text
        // must agree.
        EXPECT_EQ(info.m_bUnknownSeen, *row.unknown != '\0');
        EXPECT_EQ(info.m_strUnknown.str(), row.unknown);
        EXPECT_EQ(info.m_strProtect.str(), row.protect);
        EXPECT_EQ(info.m_strProtectRefused.str(), row.refused);
    }
    // Puts '/' back for whatever runs after this test in the same process.
    AfxSetNameSeparator('/');
}

// The usage box must show its text and end the run with code 1 whether OK or Cancel is pressed,
// and wherever "-?" stands among the other arguments.
TEST(CommandLine, UsageBoxEndsWithExitCodeOneWhicheverButton) {
    const char* const kHead = "Varnok Version " VARNOK_VERSION "\n"
                              "Varnok Project, https://varnok.example.org\n"
                              "\n"
                              "Usage\n";
    // Windows shows "/" markers; on Linux "/" begins a path, so the text shows "-".
    const std::string kWindows = std::string(kHead) + "varnok [/q] [/c] [/l] [/s] [/d] [/r] [n:/<days> [/?] [<path>]\n"
                                                      "/q quiet mode\n"
                                                      "/c confirm\n"
                                                      "/l check last access\n"
                                                      "/s check sub directories\n"
                                                      "/d delete directories\n"
                                                      "/r delete read-only files\n"
                                                      "/n:<days> number of days to delete\n"
                                                      "/? this help\n";
    // The same lines as kWindows with "-" in place of each "/" marker.
    const std::string kLinux = std::string(kHead) + "varnok [-q] [-c] [-l] [-s] [-d] [-r] [n:-<days> [-?] [<path>]\n"
                                                    "-q quiet mode\n"
                                                    "-c confirm\n"
                                                    "-l check last access\n"
                                                    "-s check sub directories\n"
                                                    "-d delete directories\n"
                                                    "-r delete read-only files\n"
                                                    "-n:<days> number of days to delete\n"
                                                    "-? this help\n";
    // With ThrowExit in force, the usage box's exit ends Parse with a catchable exception.
    ExitHandler old = AfxSetExitHandler(&ThrowExit);
    struct Run {
        std::vector<std::string> args;
        const char* markers;
        const std::string& usage;
    } runs[] = {{{"-?"}, "-", kLinux},
                {{"-q", "-?"}, "-", kLinux},
                {{"-?", "-q"}, "-", kLinux},
                {{"/?"}, "/-", kWindows},
                {{"/q", "-?"}, "/-", kWindows}};
    for (const Run& run : runs) {
        // Both buttons are tried, so neither answer may let the run go on.
        for (int button : {IDOK, IDCANCEL}) {
            ScriptedPresenter boxes;
            // Scripts the button the next box returns.
            boxes.Answer({button});
            try {
                Parse(run.args, run.markers);
                // Reached only if Parse returned, which means the usage path never exited.
                ADD_FAILURE() << "the process did not end";
            } catch (const ProcessExit& e) {
                EXPECT_EQ(e.code, 1);
            }
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].text, run.usage);
            // The box offers OK and Cancel with the exclamation icon.
            EXPECT_EQ(boxes.boxes[0].type, MB_OKCANCEL | MB_ICONEXCLAMATION);
        }
    }
    AfxSetExitHandler(old);
    // "/-?" negates nothing and shows nothing.
    ScriptedPresenter boxes;
    // Runs after the old handler is back, so this parse must not reach an exit. "--?" and "--n"
    // are negations that change nothing.
    Parse({"--?", "--n"}, "-");
    EXPECT_TRUE(boxes.boxes.empty());
}

// What the main dialog shows at start-up for each command line. Quiet never carries over, and last
// access and directory deletion stay off.
TEST(CommandLine, StartUpPresets) {
    struct Preset {
        std::vector<std::string> args;
        const char* days;
        BOOL prompt, subDirs, readOnly;
        const char* path;
    };
    // Without an age, the dialog shows "120", while "-n:" leaves it empty. "--c" turns the prompt
    // off, and "-s" and "-r" carry over.
    const Preset presets[] = {
        {{}, "120", TRUE, FALSE, FALSE, ""},
        {{"-n:"}, "", TRUE, FALSE, FALSE, ""},
        {{"--c", "-s", "-r"}, "120", FALSE, TRUE, TRUE, ""},
        {{"-n:7", "/var/tmp"}, "7", TRUE, FALSE, FALSE, "/var/tmp"},
        {{"-P", "-L"}, "120", TRUE, FALSE, FALSE, ""},
    };
    // One in-memory file system serves every dialog built in the loop.
    MemoryFileSystem fs;
    for (const Preset& p : presets) {
        CVarnokDlg dlg(nullptr, &fs);
        PresetMainDialog(dlg, Parse(p.args, "-"));
        EXPECT_EQ(dlg.m_strDays.str(), p.days);
        EXPECT_EQ(dlg.m_bPrompt, p.prompt);
        EXPECT_EQ(dlg.m_bSubDirs, p.subDirs);
        EXPECT_EQ(dlg.m_bReadOnly, p.readOnly);
        EXPECT_EQ(dlg.m_bLastAccess, FALSE);
        EXPECT_EQ(dlg.m_bDeleteDirs, FALSE);
        EXPECT_EQ(dlg.m_strFileType.str(), "*.tmp");
        EXPECT_EQ(dlg.m_strPath.str(), p.path);
        EXPECT_EQ(dlg.m_bPathGiven, *p.path != '\0');
        EXPECT_FALSE(dlg.m_bQuiet);
        // Only the row that is exactly {"-P", "-L"} expects preview and log, which shows the
        // dialog takes both over.
        const BOOL previewAndLog = p.args.size() == 2 && p.args[0] == "-P";
        EXPECT_EQ(dlg.m_bPreview, previewAndLog);
        EXPECT_EQ(dlg.m_bLog, previewAndLog);
    }
}

}  // namespace

namespace {

// A policy line's words, quoted as a shell quotes them; what a shell would expand or run
// is refused, never read another way.
TEST(CommandLine, PolicyLinesSplitAsAShellQuotes) {
    // Splits one policy line into words. sep is the path separator the split assumes; with '\\' a
    // backslash stays literal and is no escape.
    struct Row {
        const char* line;
        std::vector<std::string> words;  // empty with bad: refused
        bool bad;
        char sep = '/';  // '\\': Windows, where the backslash is the separator
    };
    const Row rows[] = {
        {"", {}, false},
        {"   # a comment", {}, false},
        {"-s -n:30 /tmp/a\t/tmp/b  # two paths", {"-s", "-n:30", "/tmp/a", "/tmp/b"}, false},
        {"'/srv/my files/*.part' \"/a b\"", {"/srv/my files/*.part", "/a b"}, false},
        {"/a\\ b 'it'\\''s' \"q\\\"x\\\\y\\z\"", {"/a b", "it's", "q\"x\\y\\z"}, false},
        {"/a#b '#' \"\"", {"/a#b", "#", ""}, false},
        {"/x/*.tmp /y/?.log", {"/x/*.tmp", "/y/?.log"}, false},  // wildcards are Varnok's own
        {"'$HOME' /a~b", {"$HOME", "/a~b"}, false},
        {"/a\r", {"/a"}, false},
        {"~/tmp", {}, true},
        {"/a`id`", {}, true},
        {"/a | b", {}, true},
        {"/a && /b", {}, true},
        {"/a > log", {}, true},
        {"$(id)", {}, true},
        {"/a/{b,c}", {}, true},
        {"/a/[bc]", {}, true},
        {"\"/a", {}, true},
        {"/a \\", {}, true},
        {"/n:30 C:\\Temp\\*.tmp \"C:\\My App\\\" \\\\srv\\C$\\x",
         {"/n:30", "C:\\Temp\\*.tmp", "C:\\My App\\", "\\\\srv\\C$\\x"},
         false,
         '\\'},
        {"'C:\\a' \"%x%\"", {"C:\\a", "%x%"}, false, '\\'},
        {"%TEMP%\\x", {}, true, '\\'},
        {"C:\\a & del x", {}, true, '\\'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        std::vector<std::string> words;
        std::string why;
        // A true return means the line was accepted. On refusal, why must say the reason, and it
        // is printed with a failing check.
        EXPECT_EQ(SplitPolicyWords(row.line, words, why, row.sep), !row.bad) << why;
        if (row.bad) {
            EXPECT_FALSE(why.empty());
        } else {
            EXPECT_EQ(words, row.words);
        }
    }
}

}  // namespace
