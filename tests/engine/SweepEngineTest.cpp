// The sweep engine alone, on real folders, without the dialog or any window code: the
// descriptor budget on every thread count, folders swapped under the walk, and the preview
// against the run it previews.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>

#include "framework/afxdefs.h"
#include "sweep/SweepEngine.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
const std::time_t kOld = 946684800;  // 2000-01-01

// Runs before each call on a folder: the test's finger in the sweep.
using Hook = std::function<void(const std::string& call, const std::string& name)>;

// The real file system, counting the folders open at once and letting a test act before
// each call.
class WatchedFileSystem : public FileSystem {
public:
    class WatchedFolder : public Folder {
    public:
        WatchedFolder(std::unique_ptr<Folder> inner, WatchedFileSystem& fs) : m_inner(std::move(inner)), m_fs(fs) {
            const int now = ++m_fs.open;
            for (int peak = m_fs.peak.load(); now > peak && !m_fs.peak.compare_exchange_weak(peak, now);) {}
        }
        ~WatchedFolder() override { --m_fs.open; }
        bool Next(FindData& entry) override { return m_inner->Next(entry); }
        CString ListingFailure() override { return m_inner->ListingFailure(); }
        bool GetTimes(const CString& name, EntryTimes& times, CString* pWhy = nullptr) override {
            if (m_fs.hook) m_fs.hook("GetTimes", name.str());
            return m_inner->GetTimes(name, times, pWhy);
        }
        void Forget() override { m_inner->Forget(); }
        std::unique_ptr<Folder> OpenSubfolder(const CString& name, CString* pWhy = nullptr) override {
            if (m_fs.hook) m_fs.hook("OpenSubfolder", name.str());
            return m_fs.Wrap(m_inner->OpenSubfolder(name, pWhy));
        }
        FolderId Id() override { return m_inner->Id(); }
        Removal DeleteFile(const CString& name, bool bReadOnlyToo, const EntryId* pSame, bool bJudgeOnly) override {
            return m_inner->DeleteFile(name, bReadOnlyToo, pSame, bJudgeOnly);
        }
        Removal RemoveDirectory(const CString& name, const EntryId* pSame, bool bJudgeOnly) override {
            return m_inner->RemoveDirectory(name, pSame, bJudgeOnly);
        }
        std::unique_ptr<Folder> OpenParent() override { return m_fs.Wrap(m_inner->OpenParent()); }
        bool TryLock(bool bExclusive) override { return m_inner->TryLock(bExclusive); }

    private:
        std::unique_ptr<Folder> m_inner;
        WatchedFileSystem& m_fs;
    };

    std::unique_ptr<Folder> Wrap(std::unique_ptr<Folder> f) {
        return f ? std::make_unique<WatchedFolder>(std::move(f), *this) : nullptr;
    }
    char Separator() const override { return m_real->Separator(); }
    const char* OptionMarkers() const override { return m_real->OptionMarkers(); }
    bool NamesCompareUpperCased() const override { return false; }
    std::unique_ptr<Folder> OpenFolder(const CString& pattern, CString* pWhy = nullptr) override {
        return Wrap(m_real->OpenFolder(pattern, pWhy));
    }
    bool Exists(const CString& path) override { return m_real->Exists(path); }
    std::vector<CString> GetLogicalDriveStrings() override { return m_real->GetLogicalDriveStrings(); }
    bool IsRemoteDrive(const CString& root) override { return m_real->IsRemoteDrive(root); }
    bool GetShortPathName(const CString& l, CString& s) override { return m_real->GetShortPathName(l, s); }
    CString AbsolutePath(const CString& path) override { return m_real->AbsolutePath(path); }
    Resolution ResolveFolder(const CString& path, Resolved& out) override { return m_real->ResolveFolder(path, out); }
    int MaxOpenFolders() const override { return budget; }
    int SweepThreads() const override { return threads; }
    CTime GetCurrentTime() override { return m_real->GetCurrentTime() + CTimeSpan(clockAhead); }

    int budget = 64;
    std::int64_t clockAhead = 0;  // seconds: a clock set forward ages what was changed just now
    int threads = 1;
    Hook hook;
    std::atomic<int> open{0}, peak{0};

private:
    std::unique_ptr<FileSystem> m_real = CreatePlatformFileSystem();
};

// Answers Yes to every question and keeps what it is told.
class RecordingSink : public SweepSink {
public:
    int Ask(Kind, const CString& path, const EntryTimes&, bool) override {
        asked.push_back(path.str());
        return IDYES;
    }
    bool Deleted(const CString& path) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        deleted.insert(path.str());
        return bListTakes;
    }
    void NotListed(const CString& path) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        notListed.insert(path.str());
    }
    std::vector<std::string> asked;
    std::set<std::string> notListed;
    bool bListTakes = true;  // false: every line of the list fails, as on a closed pipe
    void Unlistable(const CString& pattern, const CString&) override { unlistable.push_back(pattern.str()); }
    std::set<std::string> deleted;
    std::vector<std::string> unlistable;

private:
    std::mutex m_mutex;
};

struct Options {
    bool bPrompt = false, bSubDirs = true, bDeleteDirs = true, bReadOnly = false, bPreview = false;
    bool bChangeAge = false, bWholeFolders = false;
    int threads = 1;
};

SweepResult Sweep(WatchedFileSystem& wfs, const std::string& folder, const Options& o, SweepTally& tally,
                  RecordingSink& sink) {
    SweepRequest r;
    r.strPattern = CString(folder + "/*.*");
    r.start = wfs.OpenFolder(r.strPattern);
    EXPECT_TRUE(r.start) << folder;
    r.patterns = {CString("*.tmp")};
    r.nDays = 30;
    r.bPrompt = o.bPrompt;
    r.bSubDirs = o.bSubDirs;
    r.bDeleteDirs = o.bDeleteDirs;
    r.bReadOnly = o.bReadOnly;
    r.bPreview = o.bPreview;
    r.bChangeAge = o.bChangeAge;
    r.bWholeFolders = o.bWholeFolders;
    r.bListDeletions = true;
    r.nThreads = o.threads;
    return RunSweep(wfs, std::move(r), tally, sink);
}

// Old folders in a bushy tree, each with old files: every branch wants its folders kept
// open for their sub-folders at once.
void Bushy(TempDir& t, const std::string& rel, int depth, int width) {
    for (int i = 0; i < 3; ++i) t.File(rel + "/f" + std::to_string(i) + ".tmp", kOld);
    if (depth > 0)
        for (int i = 0; i < width; ++i) Bushy(t, rel + "/d" + std::to_string(i), depth - 1, width);
    t.SetTimes(rel, kOld);
}

// The folders open at once never exceed the budget (and the start folder), on any thread
// count, however many folders want to stay open for their sub-folders; all still goes.
TEST(SweepEngine, OpenFoldersStayWithinTheBudget) {
    const struct {
        int budget, threads;
        bool bPrompt;
    } rows[] = {{6, 1, false}, {14, 4, false}, {30, 4, false}, {6, 1, true}, {12, 1, true}};
    for (const auto& row : rows) {
        const std::string what = "budget " + std::to_string(row.budget) + ", threads " + std::to_string(row.threads) +
                                 (row.bPrompt ? ", asking" : "");
        TempDir t;
        Bushy(t, "s", 8, 2);
        WatchedFileSystem wfs;
        wfs.budget = row.budget;
        SweepTally tally;
        RecordingSink sink;
        Options o;
        o.threads = row.threads;
        o.bPrompt = row.bPrompt;
        Sweep(wfs, t / "s", o, tally, sink);
        EXPECT_LE(wfs.peak.load(), row.budget + 1) << what;
        EXPECT_EQ(wfs.open.load(), 0) << what;
        EXPECT_TRUE(fs::is_empty(t / "s")) << what;
        EXPECT_FALSE(tally.AnyFailed()) << what;
    }
}

// A folder swapped for another while the walk is on its way into it is passed over, told
// as not listable, and nothing in what stands there now is touched: a folder moved in, or
// a link put where a folder whose times could not be read was listed.
TEST(SweepEngine, AFolderSwappedUnderTheWalkIsPassedOver) {
    const struct {
        const char* what;
        bool bLink;  // else another folder is moved in
    } swaps[] = {{"another folder moved in", false}, {"a link, the folder's times unreadable", true}};
    for (const auto& swap : swaps)
        for (int threads : {1, 4})
            for (bool bPrompt : {false, true}) {
                const std::string what =
                    std::string(swap.what) + ", threads " + std::to_string(threads) + (bPrompt ? ", asking" : "");
                TempDir t;
                t.File("s/a/old.tmp", kOld);
                t.File("s/d/old.tmp", kOld);
                t.File("outside/x.tmp", kOld);
                WatchedFileSystem wfs;
                bool swapped = false;
                wfs.hook = [&](const std::string& call, const std::string& name) {
                    if (name != "d" || swapped) return;
                    if (swap.bLink && call == "GetTimes") {
                        // Gone when its times are read; a link there when it is opened.
                        std::rename((t / "s/d").c_str(), (t / "d.away").c_str());
                    } else if (call == "OpenSubfolder") {
                        swapped = true;
                        if (swap.bLink) {
                            ASSERT_EQ(::symlink((t / "outside").c_str(), (t / "s/d").c_str()), 0);
                        } else {
                            std::rename((t / "s/d").c_str(), (t / "d.away").c_str());
                            std::rename((t / "outside").c_str(), (t / "s/d").c_str());
                        }
                    }
                };
                wfs.threads = threads;
                SweepTally tally;
                RecordingSink sink;
                Options o;
                o.threads = threads;
                o.bPrompt = bPrompt;
                o.bDeleteDirs = false;
                Sweep(wfs, t / "s", o, tally, sink);
                ASSERT_TRUE(swapped) << what;
                EXPECT_EQ(sink.unlistable, std::vector<std::string>{t / "s/d/*.*"}) << what;
                EXPECT_TRUE(fs::exists(t / (swap.bLink ? "outside/x.tmp" : "s/d/x.tmp"))) << what;
                EXPECT_FALSE(fs::exists(t / "s/a/old.tmp")) << what;
                EXPECT_TRUE(tally.AnyFailed()) << what;
            }
}

// The preview lists exactly what the run it previews then deletes: read-only files and
// folders, folders kept by what stays in them, links, on one thread and four.
TEST(SweepEngine, ThePreviewListsWhatTheRunDeletes) {
    std::mt19937 random(11);
    for (int round = 0; round < 12; ++round) {
        TempDir t;
        std::function<void(const std::string&, int)> layOut = [&](const std::string& rel, int depth) {
            t.Folder(rel);
            for (int i = static_cast<int>(random() % 5); i > 0; --i) {
                const std::string name =
                    rel + "/f" + std::to_string(random() % 1000) + (random() % 4 ? ".tmp" : ".dat");
                if (t.Exists(name)) continue;
                t.File(name, random() % 4 ? kOld : std::time(nullptr));
                if (random() % 4 == 0) ::chmod((t / name).c_str(), 0444);
            }
            if (random() % 6 == 0) {
                const std::string link = rel + "/l" + std::to_string(random() % 1000) + ".tmp";
                if (!t.Exists(link)) {
                    EXPECT_EQ(::symlink("/", (t / link).c_str()), 0);
                    const struct timespec old[2] = {{kOld, 0}, {kOld, 0}};
                    ::utimensat(AT_FDCWD, (t / link).c_str(), old, AT_SYMLINK_NOFOLLOW);
                }
            }
            if (depth > 0)
                for (int i = static_cast<int>(random() % 3); i > 0; --i)
                    layOut(rel + "/d" + std::to_string(i), depth - 1);
            t.SetTimes(rel, random() % 5 ? kOld : std::time(nullptr));
            if (depth < 3 && random() % 5 == 0) ::chmod((t / rel).c_str(), 0555);
        };
        layOut("s", 3);
        for (int threads : {1, 4})
            for (bool bReadOnly : {false, true}) {
                const std::string what = "round " + std::to_string(round) + ", threads " + std::to_string(threads) +
                                         (bReadOnly ? ", -r" : "");
                TempDir copy;
                ASSERT_EQ(std::system(("cp -a '" + t / "s" + "' '" + copy.path() + "/s'").c_str()), 0);
                WatchedFileSystem wfs;
                wfs.threads = threads;
                Options o;
                o.threads = threads;
                o.bReadOnly = bReadOnly;
                SweepTally previewTally, runTally;
                RecordingSink preview, run;
                o.bPreview = true;
                Sweep(wfs, copy / "s", o, previewTally, preview);
                o.bPreview = false;
                Sweep(wfs, copy / "s", o, runTally, run);
                EXPECT_EQ(preview.deleted, run.deleted) << what;
                EXPECT_FALSE(runTally.AnyFailed()) << what;
                for (const std::string& path : run.deleted) EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
                // A read-only folder keeps the folders above it, and what stays is not listed.
                ASSERT_EQ(std::system(("chmod -R u+w '" + copy.path() + "'").c_str()), 0);
            }
        ASSERT_EQ(std::system(("chmod -R u+w '" + t.path() + "'").c_str()), 0);
    }
}

// A folder moved out of the tree while the walk is inside it: with no folder above it kept
// open, the walk climbs back through "..", which now leads to where it was moved; that
// folder is never taken for its old parent, so nothing is removed there.
TEST(SweepEngine, AFolderMovedOutWhileTheWalkIsInsideIsNeverClimbedOutOf) {
    TempDir t;
    t.File("s/b/c/old.tmp", kOld);
    t.SetTimes("s/b/c", kOld);
    t.SetTimes("s/b", kOld);
    t.Folder("outside");
    WatchedFileSystem wfs;
    wfs.budget = 2;  // one worker, nothing kept open for sub-folders
    bool moved = false;
    wfs.hook = [&](const std::string& call, const std::string& name) {
        if (call == "GetTimes" && name == "old.tmp" && !moved)
            moved = std::rename((t / "s/b/c").c_str(), (t / "outside/c").c_str()) == 0;
    };
    SweepTally tally;
    RecordingSink sink;
    Sweep(wfs, t / "s", Options{}, tally, sink);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(fs::exists(t / "outside/c"));
    EXPECT_TRUE(fs::exists(t / "outside"));
}

// A list of deletions nobody takes (the sink says the line failed): the sweep stops after
// that deletion, and the entry is told as not listed.
TEST(SweepEngine, AListThatFailsStopsTheSweep) {
    TempDir t;
    for (int i = 0; i < 5; ++i) t.File("s/f" + std::to_string(i) + ".tmp", kOld);
    WatchedFileSystem wfs;
    SweepTally tally;
    RecordingSink sink;
    sink.bListTakes = false;
    Options o;
    o.bSubDirs = false;
    const SweepResult result = Sweep(wfs, t / "s", o, tally, sink);
    EXPECT_TRUE(result.bStopped);
    EXPECT_EQ(tally.nFiles.load(), 1);
    EXPECT_EQ(sink.notListed, sink.deleted);
    EXPECT_EQ(sink.deleted.size(), 1u);
}

// While asking, nothing that can never go is asked about: a FIFO of the file type, or an
// old folder with something in it (folders to go, sub-folders not swept).
TEST(SweepEngine, NoQuestionAboutWhatCannotGo) {
    TempDir t;
    t.Folder("s");
    ASSERT_EQ(::mkfifo((t / "s/pipe.tmp").c_str(), 0600), 0);
    t.SetTimes("s/pipe.tmp", kOld);
    t.File("s/full/keep.dat", kOld);
    t.SetTimes("s/full", kOld);
    t.Folder("s/empty", kOld);
    t.File("s/old.tmp", kOld);
    WatchedFileSystem wfs;
    SweepTally tally;
    RecordingSink sink;
    Options o;
    o.bPrompt = true;
    o.bSubDirs = false;
    Sweep(wfs, t / "s", o, tally, sink);
    std::sort(sink.asked.begin(), sink.asked.end());
    EXPECT_EQ(sink.asked, (std::vector<std::string>{t / "s/empty", t / "s/old.tmp"}));
    EXPECT_TRUE(fs::exists(t / "s/pipe.tmp"));
    EXPECT_TRUE(fs::exists(t / "s/full/keep.dat"));
}

// -C: an entry whose write time was set back (unpacked, copied with its dates) is old only
// once its status change is old too. The status change cannot be set back: the clock is
// set forward instead.
TEST(SweepEngine, AgeByChangeKeepsWhatChangedLately) {
    const struct {
        bool bChangeAge;
        int daysAhead;
        bool gone;
    } rows[] = {{false, 0, true}, {true, 0, false}, {true, 29, false}, {true, 31, true}};
    for (const auto& row : rows) {
        const std::string what = std::string(row.bChangeAge ? "-C" : "without -C") + ", clock " +
                                 std::to_string(row.daysAhead) + " days ahead";
        TempDir t;
        t.File("s/unpacked.tmp", kOld);
        t.File("s/sub/deep.tmp", kOld);
        t.Folder("s/empty", kOld);
        t.SetTimes("s/sub", kOld);
        WatchedFileSystem wfs;
        wfs.clockAhead = row.daysAhead * 86400LL;
        SweepTally tally;
        RecordingSink sink;
        Options o;
        o.bChangeAge = row.bChangeAge;
        Sweep(wfs, t / "s", o, tally, sink);
        // A folder's own times are those read before its contents went.
        for (const char* p : {"s/unpacked.tmp", "s/sub/deep.tmp", "s/empty", "s/sub"})
            EXPECT_EQ(fs::exists(t / p), !row.gone) << what << ": " << p;
        EXPECT_FALSE(tally.AnyFailed()) << what;
    }
}

// -W on real folders, on one thread and four, previewed and run: a folder of the file type
// goes whole (a link in it as a link) or, with a FIFO, a folder a program holds locked or
// a young file in it, stays untouched; other folders are swept as usual. The preview and
// the log name a whole folder once; nothing outside is touched.
TEST(SweepEngine, WholeFoldersGoWholeOrStayUntouched) {
    for (int threads : {1, 4}) {
        const std::string what = std::to_string(threads) + " threads";
        TempDir t;
        t.File("s/j1.tmp/a.dat", kOld);
        t.File("s/j1.tmp/sub/deep/c.dat", kOld);
        t.File("outside/target.dat", kOld);
        ASSERT_EQ(::symlink((t / "outside/target.dat").c_str(), (t / "s/j1.tmp/sub/link").c_str()), 0);
        const struct timespec old[2] = {{kOld, 0}, {kOld, 0}};
        ::utimensat(AT_FDCWD, (t / "s/j1.tmp/sub/link").c_str(), old, AT_SYMLINK_NOFOLLOW);
        t.File("s/j2.tmp/x.dat", kOld);
        ASSERT_EQ(::mkfifo((t / "s/j2.tmp/pipe").c_str(), 0600), 0);
        t.SetTimes("s/j2.tmp/pipe", kOld);
        t.File("s/j3.tmp/held/y.dat", kOld);
        t.File("s/j4.tmp/a/b/young.dat", std::time(nullptr));
        t.File("s/other/old.tmp", kOld);
        t.File("s/other/keep.dat", kOld);
        t.File("s/f.tmp", kOld);
        for (const char* p : {"s/j1.tmp/sub/deep", "s/j1.tmp/sub", "s/j1.tmp", "s/j2.tmp", "s/j3.tmp/held", "s/j3.tmp",
                              "s/j4.tmp/a/b", "s/j4.tmp/a", "s/j4.tmp", "s/other"})
            t.SetTimes(p, kOld);
        const int held = ::open((t / "s/j3.tmp/held").c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        WatchedFileSystem wfs;
        wfs.threads = threads;
        Options o;
        o.threads = threads;
        o.bWholeFolders = true;
        SweepTally previewTally, runTally;
        RecordingSink preview, run;
        o.bPreview = true;
        Sweep(wfs, t / "s", o, previewTally, preview);
        o.bPreview = false;
        Sweep(wfs, t / "s", o, runTally, run);
        ::close(held);
        const std::set<std::string> expected = {t / "s/j1.tmp/", t / "s/other/old.tmp", t / "s/f.tmp"};
        EXPECT_EQ(preview.deleted, expected) << what;
        EXPECT_EQ(run.deleted, expected) << what;
        EXPECT_EQ(previewTally.nFiles.load(), runTally.nFiles.load()) << what;
        EXPECT_EQ(previewTally.nFolders.load(), runTally.nFolders.load()) << what;
        EXPECT_EQ(runTally.nFiles.load(), 5) << what;    // a.dat, c.dat, link, old.tmp, f.tmp
        EXPECT_EQ(runTally.nFolders.load(), 3) << what;  // j1.tmp, sub, deep
        EXPECT_FALSE(runTally.AnyFailed()) << what;
        EXPECT_FALSE(fs::exists(fs::symlink_status(t / "s/j1.tmp"))) << what;
        for (const char* p : {"outside/target.dat", "s/j2.tmp/x.dat", "s/j2.tmp/pipe", "s/j3.tmp/held/y.dat",
                              "s/j4.tmp/a/b/young.dat", "s/other/keep.dat"})
            EXPECT_TRUE(fs::exists(fs::symlink_status(t / p))) << what << ": " << p;
    }
}

}  // namespace
