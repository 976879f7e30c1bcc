// A Delete in the shown window: the window stays alive while the sweep runs, shows how far
// it has come, stops on Escape or its close button, and ends with one message saying what
// came of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <thread>

#include "framework/qt/QtDialogWindow.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/ScriptedPresenter.h"
#include "tests/support/TempDir.h"
#include "ui/VarnokDlg.h"
#include "ui/resource.h"

namespace {

// The real file system with every file deletion slowed down, so that a sweep of a few
// hundred files lasts long enough to be watched and stopped.
class SlowFolder : public Folder {
public:
    explicit SlowFolder(std::unique_ptr<Folder> folder) : m_folder(std::move(folder)) {}
    static std::unique_ptr<Folder> Wrap(std::unique_ptr<Folder> f) {
        return f ? std::make_unique<SlowFolder>(std::move(f)) : nullptr;
    }
    bool Next(FindData& entry) override { return m_folder->Next(entry); }
    CString ListingFailure() override { return m_folder->ListingFailure(); }
    bool GetTimes(const CString& name, EntryTimes& times, CString* pWhy = nullptr) override {
        return m_folder->GetTimes(name, times, pWhy);
    }
    void Forget() override { m_folder->Forget(); }
    std::unique_ptr<Folder> OpenSubfolder(const CString& name, CString* pWhy = nullptr) override {
        return Wrap(m_folder->OpenSubfolder(name, pWhy));
    }
    FolderId Id() override { return m_folder->Id(); }
    Removal DeleteFile(const CString& name, bool bReadOnlyToo, const EntryId* pSame, bool bJudgeOnly) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        return m_folder->DeleteFile(name, bReadOnlyToo, pSame, bJudgeOnly);
    }
    Removal RemoveDirectory(const CString& name, const EntryId* pSame, bool bJudgeOnly) override {
        return m_folder->RemoveDirectory(name, pSame, bJudgeOnly);
    }
    std::unique_ptr<Folder> OpenParent() override { return Wrap(m_folder->OpenParent()); }

private:
    std::unique_ptr<Folder> m_folder;
};

class SlowFileSystem : public FileSystem {
public:
    char Separator() const override { return m_fs->Separator(); }
    const char* OptionMarkers() const override { return m_fs->OptionMarkers(); }
    bool NamesCompareUpperCased() const override { return m_fs->NamesCompareUpperCased(); }
    std::unique_ptr<Folder> OpenFolder(const CString& pattern, CString* pWhy = nullptr) override {
        return SlowFolder::Wrap(m_fs->OpenFolder(pattern, pWhy));
    }
    bool Exists(const CString& path) override { return m_fs->Exists(path); }
    std::vector<CString> GetLogicalDriveStrings() override { return m_fs->GetLogicalDriveStrings(); }
    bool IsRemoteDrive(const CString& root) override { return m_fs->IsRemoteDrive(root); }
    bool GetShortPathName(const CString& l, CString& s) override { return m_fs->GetShortPathName(l, s); }
    CString AbsolutePath(const CString& path) override { return m_fs->AbsolutePath(path); }
    Resolution ResolveFolder(const CString& path, Resolved& out) override { return m_fs->ResolveFolder(path, out); }
    int MaxOpenFolders() const override { return m_fs->MaxOpenFolders(); }
    int SweepThreads() const override { return m_fs->SweepThreads(); }
    CTime GetCurrentTime() override { return m_fs->GetCurrentTime(); }

private:
    std::unique_ptr<FileSystem> m_fs = CreatePlatformFileSystem();
};

constexpr int kFiles = 400;

class DeleteInWindow : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < kFiles; ++i) tmp.File("s" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".tmp", 1);
        dlg = std::make_unique<CVarnokDlg>(nullptr, &slow);
        dlg->m_strDays = "30";
        dlg->m_strFileType = "*.tmp";
        dlg->m_bSubDirs = TRUE;
        dlg->m_strPath = tmp.path().c_str();
        dlg->m_bPathGiven = true;
        dlg->Create();
        window = AfxGetQDialog(*dlg);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        boxes.Answer({IDYES});
        boxes.SetFallback(IDOK);
    }
    int FilesLeft() const {
        int n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.path())) n += e.is_regular_file();
        return n;
    }
    QLabel* Status() { return qobject_cast<QLabel*>(AfxGetControl(*dlg, IDC_STATUS)); }
    QPushButton* DeleteButton() { return qobject_cast<QPushButton*>(AfxGetControl(*dlg, IDC_DELETE)); }
    QLineEdit* FileType() { return qobject_cast<QLineEdit*>(AfxGetControl(*dlg, IDC_FILETYPE)); }
    // The files deleted so far, as the progress line says; -1 when it says no progress.
    static int FilesShown(const QString& text) {
        const auto m = QRegularExpression("^Deleting in .*: (\\d+) files? and \\d+ folders? so far$").match(text);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    TempDir tmp;
    SlowFileSystem slow;
    std::unique_ptr<CVarnokDlg> dlg;
    QDialog* window = nullptr;
    ScriptedPresenter boxes;
};

TEST_F(DeleteInWindow, StatusLineShowsProgressWhileTheWindowStaysAlive) {
    QStringList seen;
    QTimer watch;  // runs only while the window's thread is free
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.back() != Status()->text()) seen << Status()->text();
    });
    watch.start(10);
    QTest::mouseClick(DeleteButton(), Qt::LeftButton);
    watch.stop();

    std::vector<int> counts;
    for (const QString& text : seen)
        if (FilesShown(text) >= 0) counts.push_back(FilesShown(text));
    ASSERT_GE(counts.size(), 2u) << seen.join('\n').toStdString();
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_LT(counts.front(), counts.back());
    EXPECT_TRUE(
        seen.filter(QRegularExpression("^Deleting in " + QRegularExpression::escape(tmp.path().c_str()) + "/s\\d: "))
            .size() > 0)
        << seen.join('\n').toStdString();
    // It ends as it always did, and the message counts what left the disk.
    EXPECT_EQ(Status()->text().toStdString(), tmp.path() + "/*.tmp");
    EXPECT_EQ(FilesLeft(), 0);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, "Deleted 400 files and 0 folders.");
    EXPECT_EQ(boxes.boxes[1].type, MB_ICONINFORMATION | MB_OK);
}

// Escape or the close button stop the sweep: the window stays, what is left stays, and
// nothing else typed, composed, dropped or clicked meanwhile acts, nor moves the focus.
TEST_F(DeleteInWindow, EscapeOrCloseStopsTheSweepAndNothingElseActs) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close button" : "Escape");
        const int before = FilesLeft();
        boxes.boxes.clear();
        boxes.Answer({IDYES});
        bool stopped = false;
        QWidget* focusBefore = DeleteButton();  // the click on Delete gives it the focus
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (stopped || FilesShown(Status()->text()) < 1) return;
            stopped = true;
            QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
            if (close)
                window->close();
            else
                QTest::keyClick(focus, Qt::Key_Escape);
            QTest::keyClick(focus, Qt::Key_D, Qt::AltModifier);  // Delete's mnemonic
            QTest::mouseClick(DeleteButton(), Qt::LeftButton);
            QTest::keyClick(focus, Qt::Key_Return);  // the default button, Delete
            // A click in the file type, and text an input method commits there, or dropped.
            QTest::mouseClick(FileType(), Qt::LeftButton);
            QInputMethodEvent composed;
            composed.setCommitString(QStringLiteral("x"));
            QApplication::sendEvent(FileType(), &composed);
            QMimeData text;
            text.setText(QStringLiteral("y"));
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(FileType(), &enter);
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(FileType(), &drop);
        });
        watch.start(10);
        QTest::mouseClick(DeleteButton(), Qt::LeftButton);
        watch.stop();

        ASSERT_TRUE(stopped);
        const int left = FilesLeft();
        EXPECT_GT(left, 0);
        EXPECT_TRUE(window->isVisible());
        ASSERT_EQ(boxes.boxes.size(), 2u);  // the confirmation and the closing message: no second Delete
        EXPECT_EQ(boxes.boxes[1].text, "Deleted " + std::to_string(before - left) +
                                           " files and 0 folders.\nThe deletion was stopped before it was done.");
        EXPECT_EQ(Status()->text().toStdString(), tmp.path() + "/*.tmp");
        EXPECT_EQ(FileType()->text().toStdString(), "*.tmp");
        EXPECT_EQ(window->focusWidget(), focusBefore);
    }
    // And the window answers as before: Escape now closes it.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// The closing message on the in-memory drive: its counts, a stop (Cancel at a question
// counts as one), and per cause what could not be deleted, in an error box.
TEST(DeleteClosingMessage, SaysWhatCameOfTheDelete) {
    struct Case {
        const char* name;
        const char* fileType;
        bool prompt, deleteDirs;
        std::vector<int> answers;  // after the confirmation's Yes
        const char* text;
        UINT type;
    };
    const Case cases[] = {
        {"nothing matched", "*.bak", false, false, {}, "Deleted 0 files and 0 folders.", MB_ICONINFORMATION | MB_OK},
        {"some in use, an empty folder",
         "*.tmp",
         false,
         true,
         {},
         "Deleted 1 file and 1 folder.\n2 entries could not be deleted: Access is denied.\n"
         "for example C:\\Temp\\in use.tmp",
         MB_ICONERROR | MB_OK},
        {"Cancel at a question",
         "*.tmp",
         true,
         true,
         {IDYES, IDCANCEL},
         "Deleted 1 file and 0 folders.\nThe deletion was stopped before it was done.",
         MB_ICONINFORMATION | MB_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem fs;
        fs.AddDrive('C');
        fs.SetNow(CTime(978307200));  // 2001
        const CTime old(946684800);
        fs.AddFile("C:\\Temp\\a.tmp", old);
        fs.AddFile("C:\\Temp\\in use.tmp", old)->undeletable = true;
        fs.AddFile("C:\\Temp\\Sub\\b.tmp", old)->undeletable = true;
        fs.AddFolder("C:\\Temp\\Sub\\Empty", old);
        fs.AddFile("C:\\Temp\\new.tmp");
        CVarnokDlg dlg(nullptr, &fs);
        dlg.m_strDays = "30";
        dlg.m_strFileType = c.fileType;
        dlg.m_bPrompt = c.prompt;
        dlg.m_bSubDirs = TRUE;
        dlg.m_bDeleteDirs = c.deleteDirs;
        dlg.m_strPath = "C:\\Temp";
        dlg.m_bPathGiven = true;
        dlg.Create();
        AfxGetQDialog(dlg)->show();
        ScriptedPresenter boxes;
        boxes.Answer({IDYES});
        for (int answer : c.answers) boxes.Answer({answer});
        boxes.SetFallback(IDOK);
        dlg.OnDelete();
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.boxes.back().text, c.text);
        EXPECT_EQ(boxes.boxes.back().type, c.type);
        for (size_t i = 1; i + 1 < boxes.boxes.size(); ++i) {  // only questions between
            EXPECT_EQ(boxes.boxes[i].type, MB_YESNOCANCEL | MB_ICONQUESTION);
        }
    }
}

}  // namespace
