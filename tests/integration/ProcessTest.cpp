// The real binary as a process with no display, as cron runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "tests/support/VarnokProcess.h"

namespace {

const std::time_t kOld = 946684800;  // 2000-01-01

ProcessResult Varnok(const std::vector<std::string>& args, const std::string& cwd = "") { return RunVarnok(args, cwd); }

const char* const kUsage =
    "Varnok Version " VARNOK_VERSION "\nVarnok Project, https://varnok.example.org\n\nUsage\n"
    "varnok [-q] [-c] [-l] [-s] [-d] [-r] [n:-<days> [-?] [<path>]\n"
    "-q quiet mode\n-c confirm\n-l check last access\n-s check sub directories\n"
    "-d delete directories\n-r delete read-only files\n-n:<days> number of days to delete\n-? this help\n";

TEST(Process, UsageTextOnStandardOutputAndExitCodeOne) {
    for (auto args : std::vector<std::vector<std::string>>{{"-?"}, {"-q", "-?"}}) {
        ProcessResult r = Varnok(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, kUsage);
        EXPECT_EQ(r.err, "");
    }
}

// The help is the usage text and then one line for each option the usage text leaves out,
// with a display too: it is printed, not shown.
TEST(Process, HelpListsEveryOptionAndEndsWithZero) {
    for (auto args : std::vector<std::vector<std::string>>{{"--help"}, {"-h", "/tmp"}, {"-q", "-help"}}) {
        for (const std::vector<std::string>& display : {std::vector<std::string>{}, {"DISPLAY=:99"}}) {
            ProcessResult r = RunVarnok(args, "", display);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.err, "");
            ASSERT_EQ(r.out.rfind(kUsage, 0), 0u) << r.out;
            std::set<std::string> options;
            std::istringstream rest(r.out.substr(std::strlen(kUsage)));
            for (std::string line; std::getline(rest, line);) options.insert(line.substr(0, line.find(' ')));
            EXPECT_EQ(options, (std::set<std::string>{"-P", "-L", "-X:<names>", "-C", "-W", "--<letter>", "<path>",
                                                      "--policy[=<file>]", "-h,", "--version"}));
            EXPECT_NE(r.out.find("(--dry-run)\n"), std::string::npos);
        }
    }
}

// Option words as an admin types them: the long ones read whole, everything else a quiet
// run does not know refused before anything is deleted.
TEST(Process, OptionWordsAcceptedAndRefused) {
    struct Row {
        std::vector<std::string> args;
        int exitCode;
        bool deleted;  // a.tmp, and with it the emptied folder sub when -d was read
        const char* err;
    } rows[] = {
        {{"--dry-run"}, 1, false, ""},
        {{"-dry-run"}, 1, false, ""},
        {{"-P", "--P", "-d"}, 1, true, ""},
        {{"--dryrun"}, 2, false, "varnok: Unknown option --dryrun: nothing was deleted. -? lists the options.\n"},
        {{"--cc"}, 2, false, "varnok: Unknown option --cc: nothing was deleted. -? lists the options.\n"},
        {{"-X:sub/a.tmp"},
         2,
         false,
         "varnok: -X:sub/a.tmp names a path: it takes names, each protected at any depth, as in "
         "-X:keep.tmp,cache. Nothing was deleted.\n"},
        {{"-Xa.tmp"},
         2,
         false,
         "varnok: -Xa.tmp lacks its separator: the names follow \":\", as in -X:keep.tmp,cache. Nothing was "
         "deleted.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[0]);
        TempDir tmp;
        tmp.File("D/sub/a.tmp", kOld);
        tmp.SetTimes("D/sub", kOld);
        std::vector<std::string> args = {"-q", "--c", "-s"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        args.insert(args.end(), {"-n:30", tmp / "D/*.tmp"});
        ProcessResult r = Varnok(args);
        EXPECT_EQ(r.exitCode, row.exitCode);
        EXPECT_EQ(r.err, row.err);
        EXPECT_EQ(tmp.Exists("D/sub/a.tmp"), !row.deleted);
        EXPECT_EQ(tmp.Exists("D/sub"), !row.deleted);
    }
}

// Neither loads the window: both end before it, without a display as with one.
TEST(Process, VersionAndAPreviewWithoutQuiet) {
    TempDir tmp;
    tmp.File("a/old.tmp", kOld);
    struct Row {
        std::vector<std::string> args;
        int exitCode;
        const char *out, *err;
    } rows[] = {
        {{"--version"}, 0, "varnok 1.4.1\n", ""},
        {{"-q", "--version", tmp / "a"}, 0, "varnok 1.4.1\n", ""},
        {{"-P", "--c", tmp / "a"}, 2, "", "varnok: -P previews a quiet run: add -q.\n"},
        {{"-Preview", "-q", "--q", tmp / "a"}, 2, "", "varnok: -P previews a quiet run: add -q.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[0]);
        for (const std::vector<std::string>& display : {std::vector<std::string>{}, {"DISPLAY=:99"}}) {
            ProcessResult r = RunVarnok(row.args, "", display);
            EXPECT_EQ(r.exitCode, row.exitCode);
            EXPECT_EQ(r.out, row.out);
            EXPECT_EQ(r.err, row.err);
        }
    }
    EXPECT_TRUE(tmp.Exists("a/old.tmp"));
}

TEST(Process, WithoutADisplayTheWindowCannotOpen) {
    TempDir tmp;
    ProcessResult none = Varnok({});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("varnok: no display is available"), std::string::npos) << none.err;
    EXPECT_NE(none.err.find("-q"), std::string::npos);
    // A quiet run says which start folder it did not find, and no more: it was given -q.
    ProcessResult quiet = Varnok({"-q", tmp / "missing"});
    EXPECT_EQ(quiet.exitCode, 2);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "varnok: Folder not found: " + tmp / "missing" + "\n");
    // Not quiet: the message comes first, then the same end.
    ProcessResult r = Varnok({tmp / "missing"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind("varnok: Folder not found!\n", 0), 0u) << r.err;
}

// What goes and what stays, with the write and the access time apart: the write time
// decides, and with -l the access time must be old too.
TEST(Process, QuietRunsFromCron) {
    const std::time_t now = std::time(nullptr);
    const struct {
        const char* what;
        std::vector<std::string> args;  // the start path last, below the temporary folder
        std::vector<std::string> gone, kept;
    } rows[] = {
        {"sub-folders and old empty folders",
         {"-q", "--c", "-s", "-d", "-n:30", "app/*.tmp"},
         {"app/old.tmp", "app/cache", "app/emptyold"},
         {"app/old.log", "app/new.tmp", "times/both-old.tmp"}},
        {"the write time",
         {"-q", "--c", "-n:30", "times"},
         {"times/written-long-ago.tmp", "times/both-old.tmp"},
         {"times/read-long-ago.tmp"}},
        {"with -l both times",
         {"-q", "--c", "-l", "-n:30", "times"},
         {"times/both-old.tmp"},
         {"times/written-long-ago.tmp", "times/read-long-ago.tmp"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir tmp;
        tmp.File("app/old.tmp", kOld);
        tmp.File("app/old.log", kOld);
        tmp.File("app/new.tmp", now);
        tmp.File("app/cache/deep.tmp", kOld);
        tmp.Folder("app/cache", kOld);
        tmp.Folder("app/emptyold", kOld);
        tmp.File("times/written-long-ago.tmp", kOld, now);
        tmp.File("times/read-long-ago.tmp", now, kOld);
        tmp.File("times/both-old.tmp", kOld);
        std::vector<std::string> args = row.args;
        args.back() = tmp / args.back();
        ProcessResult r = Varnok(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        for (const std::string& g : row.gone) EXPECT_FALSE(tmp.Exists(g)) << g << " should be gone";
        for (const std::string& k : row.kept) EXPECT_TRUE(tmp.Exists(k)) << k << " should stay";
    }
}

// Names that would print alike are told apart: the backslash is escaped too, so every line
// of -P and -L, and every question on the terminal, reads back as one name.
TEST(Process, NamesThatPrintAlikeAreToldApart) {
    const struct {
        std::string name, printed;
    } names[] = {
        {"new\nline.tmp", "new\\nline.tmp"},
        {"new\\nline.tmp", "new\\\\nline.tmp"},
        {"\xff.tmp", "\\xff.tmp"},
        {"\\xff.tmp", "\\\\xff.tmp"},
        {"\xe2\x80\xae.tmp", "\\xe2\\x80\\xae.tmp"},
        {"\\xe2\\x80\\xae.tmp", "\\\\xe2\\\\x80\\\\xae.tmp"},
        {"a.tmp", "a.tmp"},
        {"a\xe2\x80\x8b.tmp", "a\\xe2\\x80\\x8b.tmp"},                // U+200B prints apart from a.tmp
        {"two\xe2\x80\xa8lines.tmp", "two\\xe2\\x80\\xa8lines.tmp"},  // U+2028 splits no line
    };
    TempDir tmp;
    for (const auto& n : names) tmp.File("a/" + n.name, kOld);
    std::set<std::string> expected;
    for (const auto& n : names) expected.insert(tmp / "a/" + n.printed);
    auto lines = [](const std::string& out) {
        std::set<std::string> set;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) set.insert(line);
        return set;
    };
    ProcessResult preview = Varnok({"-q", "--c", "-P", "-n:1", tmp / "a"});
    EXPECT_EQ(preview.exitCode, 1) << preview.err;
    EXPECT_EQ(lines(preview.out), expected);
    // On a terminal (script gives the run one), each question names its file so; answered No.
    std::string answers;
    for (size_t i = 0; i < std::size(names); ++i) answers += "n\n";
    ProcessResult asked = RunProcess(
        {"/usr/bin/script", "-qec", std::string(VARNOK_BINARY) + " -q -n:1 '" + tmp / "a" + "'", "/dev/null"},
        CronEnv(), answers);
    for (const auto& n : names)
        EXPECT_NE(asked.out.find("file " + tmp / "a/" + n.printed + ",\r\n"), std::string::npos)
            << n.printed << asked.out;
    ProcessResult log = Varnok({"-q", "--c", "-L", "-n:1", tmp / "a"});
    EXPECT_EQ(log.exitCode, 1) << log.err;
    EXPECT_EQ(lines(log.out), expected);
    EXPECT_TRUE(std::filesystem::is_empty(tmp / "a"));
}

// -C and -W reach the sweep: a file just unpacked with an old date stays with -C; with -W a
// folder of the file type goes whole and is listed once, with the separator after it, and
// one with something young in it stays whole.
TEST(Process, AgeByChangeAndWholeFolders) {
    TempDir tmp;
    tmp.File("a/unpacked.tmp", kOld);
    ProcessResult byChange = Varnok({"-q", "--c", "-C", "-L", "-n:1", tmp / "a/*.tmp"});
    EXPECT_EQ(byChange.exitCode, 1) << byChange.err;
    EXPECT_EQ(byChange.out, "");
    EXPECT_TRUE(tmp.Exists("a/unpacked.tmp"));

    tmp.File("w/job1/x.dat", kOld);
    tmp.File("w/job1/in/y.dat", kOld);
    tmp.File("w/job2/old.dat", kOld);
    tmp.File("w/job2/in/young.dat", std::time(nullptr));
    for (const char* p : {"w/job1/in", "w/job1", "w/job2/in", "w/job2"}) tmp.SetTimes(p, kOld);
    ProcessResult whole = Varnok({"-q", "--c", "-W", "-L", "-n:1", tmp / "w/job*"});
    EXPECT_EQ(whole.exitCode, 1) << whole.err;
    EXPECT_EQ(whole.out, tmp / "w/job1/\n");
    EXPECT_FALSE(tmp.Exists("w/job1"));
    EXPECT_TRUE(tmp.Exists("w/job2/old.dat"));
}

// A preview asks nothing, so it needs nobody to answer: prompting left on does not refuse it.
TEST(Process, APreviewNeedsNobodyToAnswer) {
    TempDir tmp;
    tmp.File("a/x.tmp", kOld);
    ProcessResult r = Varnok({"-q", "-P", "-n:1", tmp / "a"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, tmp / "a/x.tmp\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(tmp.Exists("a/x.tmp"));
}

// A socket, a FIFO and a device node belong to a program: never deleted like files, and a
// folder holding one is not empty. The preview says the same.
TEST(Process, SocketsFifosAndDevicesStay) {
    TempDir tmp;
    tmp.File("a/d/old.tmp", kOld);
    ASSERT_EQ(::mkfifo((tmp / "a/d/fifo.tmp").c_str(), 0600), 0);
    const std::string socketPath = tmp / "a/d/sock.tmp";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(sock);
    std::vector<std::string> special = {"a/d/fifo.tmp", "a/d/sock.tmp"};
    if (::mknod((tmp / "a/d/null.tmp").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) special.push_back("a/d/null.tmp");
    const struct timespec old[2] = {{kOld, 0}, {kOld, 0}};
    for (const std::string& p : special)
        ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / p).c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
    tmp.SetTimes("a/d", kOld);
    ProcessResult preview = Varnok({"-q", "--c", "-s", "-d", "-P", "-n:1", tmp / "a/*.tmp"});
    EXPECT_EQ(preview.out, tmp / "a/d/old.tmp\n");
    ProcessResult run = Varnok({"-q", "--c", "-s", "-d", "-n:1", tmp / "a/*.tmp"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(tmp.Exists("a/d/old.tmp"));
    for (const std::string& p : special) EXPECT_TRUE(tmp.Exists(p)) << p;
    EXPECT_EQ(special.size(), ::geteuid() == 0 ? 3u : 2u);  // a device node needs root to make
}

// -X protects names: never deleted, and protected folders (and lost+found) never entered.
// A folder a program holds with an exclusive lock is left alone; a start folder another
// run holds is not swept at all.
TEST(Process, ProtectedNamesAndLockedFolders) {
    TempDir tmp;
    for (const char* p :
         {"a/x.tmp", "a/keep.tmp", "a/.X11-unix/X0.tmp", "a/lost+found/old.tmp", "a/held/old.tmp", "a/free/old.tmp"})
        tmp.File(p, kOld);
    for (const char* p : {"a/.X11-unix", "a/lost+found", "a/held", "a/free"}) tmp.SetTimes(p, kOld);
    const int held = ::open((tmp / "a/held").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    ProcessResult run = Varnok({"-q", "--c", "-s", "-d", "-X:keep*,.X11-unix", "-n:1", tmp / "a/*.tmp"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* p : {"a/x.tmp", "a/free/old.tmp", "a/free"}) EXPECT_FALSE(tmp.Exists(p)) << p;
    for (const char* p : {"a/keep.tmp", "a/.X11-unix/X0.tmp", "a/lost+found/old.tmp", "a/held/old.tmp"})
        EXPECT_TRUE(tmp.Exists(p)) << p;
    ::close(held);

    const int start = ::open((tmp / "a").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(start, LOCK_EX | LOCK_NB), 0);
    ProcessResult second = Varnok({"-q", "--c", "-s", "-n:1", tmp / "a/*.tmp"});
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_EQ(second.err, "varnok: Another run is sweeping " + tmp / "a/" + " now: nothing was deleted.\n");
    EXPECT_TRUE(tmp.Exists("a/held/old.tmp"));
    ::close(start);
}

TEST(Process, RelativeStartPathAndRefusedAge) {
    TempDir tmp;
    tmp.File("logs/a.log", kOld);
    tmp.File("logs/b.tmp", kOld);
    ProcessResult r = Varnok({"-q", "--c", "-n:1", "logs/*.log"}, tmp.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(tmp.Exists("logs/a.log"));
    EXPECT_TRUE(tmp.Exists("logs/b.tmp"));

    // An age over four characters is refused and nothing is swept.
    tmp.File("logs/c.tmp", kOld);
    r = Varnok({"-q", "--c", "-n:00001", tmp / "logs"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "varnok: Please enter no more than 4 characters.\n");
    EXPECT_TRUE(tmp.Exists("logs/c.tmp"));
}

// A shell script in a private mount namespace of its own, with the binary as $0 and the
// arguments after it. Its first line says that the namespace was had: without it the test
// skips; every later failure is the test's.
ProcessResult InMountNamespace(const std::string& script, const std::vector<std::string>& args,
                               const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> argv = {
        "/usr/bin/unshare",          "-m",         "--propagation", "private", "/bin/sh", "-c",
        "echo namespace; " + script, VARNOK_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, CronEnv(extraEnv));
}
bool HadNamespace(const ProcessResult& r) { return r.out.rfind("namespace\n", 0) == 0; }

// Network mounts are drives, read from the mount table, where a blank in a mount point is
// written \040. The run sees a table of two network mounts, one inside the other: a drive
// root lists no "." and "..", so an empty one is a folder that lists nothing, as on Windows.
TEST(Process, NetworkMountsFromTheMountTableAreDrives) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a private mount namespace";
    const struct {
        const char* what;
        const char* start;  // below R
        const char* err;    // %R: R
        std::vector<std::string> gone, kept;
    } rows[] = {
        {"an empty drive lists nothing",
         "net share/empty vol",
         "varnok: Unable to locate any files at %R/net share/empty vol/*.*\n",
         {},
         {"net share/app/old.tmp"}},
        {"a folder on a drive", "net share/app/*.tmp", "", {"net share/app/old.tmp"}, {"net share/app/new.tmp"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir r;
        r.File("net share/app/old.tmp", kOld);
        r.File("net share/app/new.tmp", std::time(nullptr));
        r.Folder("net share/empty vol");
        std::ofstream(r / "mountinfo") << "22 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                                       << "40 22 0:50 / " << r.path() << "/net\\040share rw - cifs //srv/b rw\n"
                                       << "41 40 0:51 / " << r.path()
                                       << "/net\\040share/empty\\040vol rw - nfs4 s:/a rw\n";
        // exec keeps the shell's process id, whose mount table the bind replaces.
        ProcessResult res =
            InMountNamespace("mount --bind '" + r / "mountinfo" + "' /proc/$$/mountinfo || exit 99; exec \"$0\" \"$@\"",
                             {"-q", "--c", "-n:30", r / row.start});
        if (!HadNamespace(res)) GTEST_SKIP() << "no private mount namespace here: " << res.err;
        std::string err = row.err;
        if (size_t at = err.find("%R"); at != std::string::npos) err.replace(at, 2, r.path());
        EXPECT_EQ(res.exitCode, err.empty() ? 1 : 2) << res.out << res.err;  // an unlistable start: nothing swept
        EXPECT_EQ(res.err, err);
        for (const std::string& g : row.gone) EXPECT_FALSE(r.Exists(g)) << g << " should be gone";
        for (const std::string& k : row.kept) EXPECT_TRUE(r.Exists(k)) << k << " should stay";
    }
}

// A file bind-mounted below the start folder is another file system's entry: never
// deleted nor counted as a failure, on one thread or several, and the preview agrees.
TEST(Process, AFileMountedBelowTheStartFolderStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a private mount namespace";
    const struct {
        const char* what;
        std::vector<std::string> args;  // before the start path
        std::vector<std::string> env;
    } rows[] = {
        {"one thread", {"-q", "--c", "-s", "-n:30"}, {"VARNOK_THREADS=1"}},
        {"four threads", {"-q", "--c", "-s", "-n:30"}, {"VARNOK_THREADS=4"}},
        {"the preview", {"-q", "--c", "-s", "-n:30", "-P"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir r;
        r.File("s/old.tmp", kOld);
        r.File("s/sub/bound.tmp", kOld);
        r.File("elsewhere/source.tmp", kOld);
        std::vector<std::string> args = row.args;
        args.push_back(r / "s/*.tmp");
        std::string script = "mount --bind '" + r / "elsewhere/source.tmp" + "' '" + r / "s/sub/bound.tmp" +
                             "' || exit 99; \"$0\" \"$@\"; echo exit=$?; ";
        script += "for f in s/old.tmp s/sub/bound.tmp elsewhere/source.tmp; do test -e '" + r.path() +
                  "'/$f && echo kept $f; done; exit 0";
        const ProcessResult res = InMountNamespace(script, args, row.env);
        if (!HadNamespace(res)) GTEST_SKIP() << "no private mount namespace here: " << res.err;
        const bool bPreview = row.args.back() == "-P";
        const std::string listed = bPreview ? r / "s/old.tmp" + "\n" : "";
        EXPECT_EQ(res.out, "namespace\n" + listed + "exit=1\n" + (bPreview ? "kept s/old.tmp\n" : "") +
                               "kept s/sub/bound.tmp\nkept elsewhere/source.tmp\n")
            << res.err;
        EXPECT_EQ(res.err, "");
    }
}

// "/*.tmp" sweeps the root folder's own old .tmp files. The run's root is a tmpfs in a
// private mount namespace that holds only read-only binds of what the program needs: the
// real root is never named, and what the run leaves is told by the script.
TEST(Process, ARootWildcardSweepsTheRootFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a private mount namespace";
    TempDir r;
    const std::string bin = std::filesystem::path(VARNOK_BINARY).parent_path().string();
    const std::string script =
        "R='" + r.path() + "'; B='" + bin + "'; " +
        "mount -t tmpfs tmpfs \"$R\" && cd \"$R\" && mkdir -p usr proc sub \"./$B\" && "
        "ln -s usr/lib lib && ln -s usr/lib64 lib64 && ln -s usr/bin bin && "
        "mount --rbind /usr usr && mount -o remount,bind,ro usr && mount -t proc proc proc && "
        "mount --bind \"$B\" \"./$B\" && mount -o remount,bind,ro \"./$B\" && "
        "touch -d 2000-01-01 old.tmp old.log sub/deep.tmp && touch new.tmp || exit 99; "
        "/usr/sbin/chroot \"$R\" \"$0\" -q --c -n:30 '/*.tmp'; echo exit=$?; "
        "for f in old.tmp new.tmp old.log sub/deep.tmp; do test -e \"$f\" && echo \"kept $f\"; done; exit 0";
    ProcessResult res = InMountNamespace(script, {});
    if (!HadNamespace(res)) GTEST_SKIP() << "no private mount namespace here: " << res.err;
    ASSERT_EQ(res.exitCode, 0) << "the root could not be made: " << res.out << res.err;
    EXPECT_EQ(res.out, "namespace\nexit=1\nkept new.tmp\nkept old.log\nkept sub/deep.tmp\n") << res.err;
}

// A start path past PATH_MAX is the folder it names, as any other: only that folder is
// swept (an old .tmp at every level would show a shortened path swept). The chain is made,
// counted and removed through descriptors: a path to its depths cannot be used.
TEST(Process, AStartPathPastPathMaxIsSweptAsAnyOther) {
    TempDir tmp;
    const std::string name(200, 'd');
    const int levels = 25;
    const struct timespec old[2] = {{kOld, 0}, {kOld, 0}};
    std::string path = tmp.path();
    struct Chain {
        std::vector<int> fds;
        std::string name;
        ~Chain() {  // deepest first, also after a failed assertion
            for (size_t i = fds.size() - 1; i >= 1; --i) {
                ::unlinkat(fds[i], "old.tmp", 0);
                ::close(fds[i]);
                ::unlinkat(fds[i - 1], name.c_str(), AT_REMOVEDIR);
            }
            ::close(fds[0]);
        }
    } chain{{::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY)}, name};
    std::vector<int>& fds = chain.fds;
    for (int level = 0; level < levels; ++level) {
        ASSERT_EQ(::mkdirat(fds.back(), name.c_str(), 0700), 0);
        fds.push_back(::openat(fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_GE(fds.back(), 0);
        int f = ::openat(fds.back(), "old.tmp", O_WRONLY | O_CREAT, 0600);
        ::futimens(f, old);
        ::close(f);
        path += "/" + name;
    }
    ASSERT_GT(path.size(), static_cast<size_t>(PATH_MAX));
    // The path is walked one folder at a time, so its length is no limit: the deepest folder
    // is swept, and nothing above it.
    for (const std::string& start : {path, path + "/*.tmp"}) {
        ProcessResult r = Varnok({"-q", "--c", "-s", "-n:1", start});
        EXPECT_EQ(r.exitCode, 1) << r.err.substr(0, 200);
        EXPECT_EQ(r.err, "");
    }
    int left = 0;
    struct stat st;
    for (size_t i = 1; i < fds.size(); ++i) left += ::fstatat(fds[i], "old.tmp", &st, 0) == 0;
    EXPECT_EQ(left, levels - 1);
    EXPECT_NE(::fstatat(fds.back(), "old.tmp", &st, 0), 0);
}

}  // namespace
