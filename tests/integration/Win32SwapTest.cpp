// A sub-folder swapped for a link to a folder outside the start folder while the sweep
// runs: at each step of the sweep, while a question is open, and in a loop while sweeps
// run. The folder outside is a canary that must never change. (Under Wine the link is a
// Unix link, which Windows calls would delete through to its target: the canary lies in
// the test's own temporary folder.)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "framework/CWinApp.h"
#include "tests/support/ScriptedPresenter.h"
#include "tests/support/win32/WinTempDir.h"
#include "ui/VarnokDlg.h"

namespace {

const std::int64_t kOld = 946684800;  // 2000-01-01

// Runs before each call on a folder: the test's finger in the sweep.
using Hook = std::function<void(const std::string& call, const std::string& name)>;

class HookedFolder : public Folder {
public:
    HookedFolder(std::unique_ptr<Folder> inner, const Hook& hook) : m_inner(std::move(inner)), m_hook(hook) {}
    bool Next(FindData& entry) override { return m_inner->Next(entry); }
    CString ListingFailure() override { return m_inner->ListingFailure(); }
    bool GetTimes(const CString& name, EntryTimes& times, CString* pWhy = nullptr) override {
        m_hook("GetTimes", name.str());
        return m_inner->GetTimes(name, times, pWhy);
    }
    void Forget() override { m_inner->Forget(); }
    std::unique_ptr<Folder> OpenSubfolder(const CString& name, CString* pWhy = nullptr) override {
        m_hook("OpenSubfolder", name.str());
        return Wrap(m_inner->OpenSubfolder(name, pWhy));
    }
    FolderId Id() override { return m_inner->Id(); }
    Removal DeleteFile(const CString& name, bool bReadOnlyToo, const EntryId* pSame, bool bJudgeOnly) override {
        m_hook("DeleteFile", name.str());
        return m_inner->DeleteFile(name, bReadOnlyToo, pSame, bJudgeOnly);
    }
    Removal RemoveDirectory(const CString& name, const EntryId* pSame, bool bJudgeOnly) override {
        m_hook("RemoveDirectory", name.str());
        return m_inner->RemoveDirectory(name, pSame, bJudgeOnly);
    }
    std::unique_ptr<Folder> OpenParent() override { return Wrap(m_inner->OpenParent()); }

private:
    std::unique_ptr<Folder> Wrap(std::unique_ptr<Folder> f) {
        return f ? std::make_unique<HookedFolder>(std::move(f), m_hook) : nullptr;
    }
    std::unique_ptr<Folder> m_inner;
    const Hook& m_hook;
};

class HookedFileSystem : public FileSystem {
public:
    explicit HookedFileSystem(FileSystem& real) : m_real(real) {}
    Hook hook = [](const std::string&, const std::string&) {};

    char Separator() const override { return m_real.Separator(); }
    const char* OptionMarkers() const override { return m_real.OptionMarkers(); }
    bool NamesCompareUpperCased() const override { return m_real.NamesCompareUpperCased(); }
    std::unique_ptr<Folder> OpenFolder(const CString& pattern, CString* pWhy = nullptr) override {
        auto f = m_real.OpenFolder(pattern, pWhy);
        return f ? std::make_unique<HookedFolder>(std::move(f), hook) : nullptr;
    }
    bool Exists(const CString& path) override { return m_real.Exists(path); }
    std::vector<CString> GetLogicalDriveStrings() override { return m_real.GetLogicalDriveStrings(); }
    bool IsRemoteDrive(const CString& root) override { return m_real.IsRemoteDrive(root); }
    bool GetShortPathName(const CString& l, CString& s) override { return m_real.GetShortPathName(l, s); }
    CString AbsolutePath(const CString& path) override { return m_real.AbsolutePath(path); }
    Resolution ResolveFolder(const CString& path, Resolved& out) override { return m_real.ResolveFolder(path, out); }
    int MaxOpenFolders() const override { return m_real.MaxOpenFolders(); }
    int SweepThreads() const override { return m_real.SweepThreads(); }
    CTime GetCurrentTime() override { return m_real.GetCurrentTime(); }

private:
    FileSystem& m_real;
};

class Win32SwapTest : public testing::Test {
protected:
    // base\App\Sub holds old a.tmp and b.tmp and is old itself; base\Outside holds files of
    // the same names.
    void Layout(const std::string& base) {
        m_base = tmp / base;
        tmp.File(base + "\\App\\Sub\\a.tmp", kOld);
        tmp.File(base + "\\App\\Sub\\b.tmp", kOld);
        tmp.SetTimes(base + "\\App\\Sub", kOld);
        tmp.File(base + "\\Outside\\a.tmp", kOld);
        tmp.File(base + "\\Outside\\b.tmp", kOld);
        tmp.File(base + "\\Outside\\Deep\\c.tmp", kOld);
    }
    void SetUp() override {
        dlg.m_strFileType = "*.tmp";
        dlg.SplitFileType();
    }
    void TearDown() override {
        if (!m_base.empty() && IsLink(At("App\\Sub"))) RemoveLink(At("App\\Sub"));
    }
    std::string At(const std::string& rel) const { return m_base + "\\" + rel; }
    bool Exists(const std::string& rel) const { return tmp.Exists(At(rel).substr(tmp.path().size() + 1)); }

    // Sub moves aside (it stays the same folder) and a link to Outside takes its name.
    void SwapSubForLink() { ASSERT_TRUE(SwapForLink(At("App\\Sub"), At("App\\Sub.real"), At("Outside"))); }
    void ExpectCanaryUnchanged() {
        EXPECT_TRUE(Exists("Outside\\a.tmp"));
        EXPECT_TRUE(Exists("Outside\\b.tmp"));
        EXPECT_TRUE(Exists("Outside\\Deep\\c.tmp"));
    }
    bool Sweep(bool bPrompt) { return dlg.SweepFolder(At("App\\*.*").c_str(), 30, bPrompt, true, false, true); }

    WinTempDir tmp;
    std::string m_base;
    std::unique_ptr<FileSystem> real = CreatePlatformFileSystem();
    HookedFileSystem fs{*real};
    CVarnokDlg dlg{nullptr, &fs};
    ScriptedPresenter boxes;
};

// The swap at one exact point: the sweep goes on in the folder it opened, which is now
// App\Sub.real, and never through the link.
TEST_F(Win32SwapTest, SwapAtEachStepOfTheSweep) {
    struct Row {
        const char* call;  // swapped just before this call on this name ("Question": while it is open)
        const char* name;
        enum { Kept, Swept, SweptThroughHandle } real;  // the real Sub's files, now in Sub.real
    } rows[] = {
        {"GetTimes", "a.tmp", Row::SweptThroughHandle},    // after Sub was listed
        {"DeleteFile", "a.tmp", Row::SweptThroughHandle},  // between reading a file's times and deleting it
        {"Question", "a.tmp", Row::SweptThroughHandle},    // while the first question is open, then Yes, Yes
        {"OpenSubfolder", "Sub", Row::Kept},               // after App was listed: the link is never entered
        {"RemoveDirectory", "Sub", Row::Swept},            // once Sub was swept: the link is no folder
    };
    // Wine's handle to a folder keeps the folder's path, not the folder: once it is moved,
    // names opened relative to it lead through the link, where the sweep refuses them. On
    // Windows the handle is the folder, wherever it went.
    const bool bHandleIsTheFolder = !RunningUnderWine();
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.call) + " " + r.name);
        TearDown();
        Layout("row" + std::to_string(++n));
        boxes.boxes.clear();
        bool bSwapped = false;
        auto swapOnce = [&] {
            if (!bSwapped) SwapSubForLink();
            bSwapped = true;
        };
        fs.hook = [&](const std::string& call, const std::string& name) {
            if (call == r.call && name == r.name) swapOnce();
        };
        const bool bPrompt = std::string(r.call) == "Question";
        boxes.SetFallback(IDYES);
        boxes.whileShown = [&](const std::string& text) {
            if (bPrompt && text.find("a.tmp") != std::string::npos) swapOnce();
        };
        Sweep(bPrompt);
        ASSERT_TRUE(bSwapped);
        ASSERT_TRUE(IsLink(At("App\\Sub")));
        ExpectCanaryUnchanged();
        const bool bGone = r.real == Row::Swept || (r.real == Row::SweptThroughHandle && bHandleIsTheFolder);
        EXPECT_EQ(!Exists("App\\Sub.real\\a.tmp"), bGone);
        EXPECT_EQ(!Exists("App\\Sub.real\\b.tmp"), bGone);
        EXPECT_TRUE(Exists("App\\Sub.real"));  // its removal came after the swap
    }
}

// A swapper on another thread swaps Sub for the link and back, refilling the real Sub,
// while sweeps run with and without questions. It counts the deletions that the sweep made
// while Sub was the link (the evidence that the swaps came in the middle of sweeps) and
// runs until there were some.
TEST_F(Win32SwapTest, SwapInALoopWhileSweepsRun) {
    Layout("loop");
    const std::string sub = At("App\\Sub"), aside = At("App\\Sub.real");
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!stop) {
            // Refilled, or made again once a sweep removed it.
            tmp.TryFile("loop\\App\\Sub\\a.tmp", kOld);
            tmp.TryFile("loop\\App\\Sub\\b.tmp", kOld);
            if (!SwapForLink(sub, aside, At("Outside"))) continue;
            ++swaps;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            SwapBack(sub, aside);
        }
    });
    std::atomic<int> whileLinked{0};
    fs.hook = [&](const std::string& call, const std::string&) {
        if (call == "DeleteFile" && IsLink(sub)) ++whileLinked;
    };
    boxes.SetFallback(IDYES);
    boxes.whileShown = [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(3)); };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int rounds = 0;
    for (; (whileLinked < 10 || rounds < 40) && std::chrono::steady_clock::now() < end; ++rounds) {
        Sweep(rounds % 2 == 0);
        ExpectCanaryUnchanged();
        if (HasFailure()) break;
    }
    stop = true;
    swapper.join();
    ExpectCanaryUnchanged();
    EXPECT_GT(swaps, 0);
    EXPECT_GE(whileLinked, 10) << rounds << " sweeps, " << swaps << " swaps";
    std::printf("[          ] %d sweeps, %d swaps, %d deletions while Sub was the link\n", rounds, swaps.load(),
                whileLinked.load());
}

}  // namespace
