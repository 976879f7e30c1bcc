// The folder sweep on the in-memory file system with Windows rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/MemoryFileSystem.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/ScriptedPresenter.h"
#include "ui/VarnokDlg.h"

namespace {

constexpr std::int64_t kDay = 86400;
const CTime kNow(975664800);               // Fri Dec 01 10:00:00 2000 UTC
const CTime kOld(975664800 - 200 * kDay);  // Mon May 15 10:00:00 2000
const CTime kNew(975664800 - 10 * kDay);

class SweepTest : public testing::Test {
protected:
    void SetUp() override {
        fs.AddDrive('C');
        fs.SetNow(kNow);
        dlg.m_strFileType = "*.tmp";
        dlg.SplitFileType();
    }
    bool Sweep(const char* pattern, bool prompt, bool subDirs, bool lastAccess, bool deleteDirs, int days = 120) {
        return dlg.SweepFolder(pattern, days, prompt, subDirs, lastAccess, deleteDirs);
    }
    ScopedTimeZone zone{"UTC0"};
    MemoryFileSystem fs;
    CVarnokDlg dlg{nullptr, &fs};
    ScriptedPresenter boxes;
};

// A name that holds a line break or a mark that reorders text is shown escaped: the
// question about it cannot read as one about another file, and Yes deletes that one.
TEST_F(SweepTest, QuestionsShowOddNamesEscaped) {
    fs.AddFile("C:\\Temp\\a", kOld);
    fs.AddFile("C:\\Temp\\a\nb.tmp", kOld);
    fs.AddFile("C:\\Temp\\rtl\u202Eexe.tmp", kOld);
    boxes.Answer({IDYES, IDNO});
    Sweep("C:\\Temp\\*.*", true, false, false, false);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    std::vector<std::string> shown;
    for (const auto& b : boxes.boxes) shown.push_back(b.text.substr(0, b.text.find(",\n")));
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Are you sure you want to delete\nfile C:\\Temp\\a\\nb.tmp",
                                        "Are you sure you want to delete\nfile C:\\Temp\\rtl\\xe2\\x80\\xaeexe.tmp"}));
    EXPECT_TRUE(fs.Has("C:\\Temp\\a"));
    EXPECT_EQ(fs.Has("C:\\Temp\\a\nb.tmp") + fs.Has("C:\\Temp\\rtl\u202Eexe.tmp"), 1);
}

TEST_F(SweepTest, PromptsAreExactAndAnswersActOnTheirEntryOnly) {
    fs.AddFile("C:\\Temp\\a.tmp", kOld);
    fs.AddFile("C:\\Temp\\b.tmp", kOld)->lastAccess = CTime(kOld.GetTime() + kDay);
    fs.AddFile("C:\\Temp\\c.log", kOld);  // does not match
    fs.AddFile("C:\\Temp\\d.tmp", kNew);  // not old
    fs.AddFolder("C:\\Temp\\Empty", kOld);
    boxes.Answer({IDNO, IDYES, IDYES});
    EXPECT_FALSE(Sweep("C:\\Temp\\*.*", true, false, true, true));

    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Are you sure you want to delete\nfile C:\\Temp\\a.tmp,\nlast modified Mon May 15 10:00:00 2000\n"
              "last accessed Mon May 15 10:00:00 2000\n");
    EXPECT_EQ(boxes.boxes[1].text,
              "Are you sure you want to delete\nfile C:\\Temp\\b.tmp,\nlast modified Mon May 15 10:00:00 2000\n"
              "last accessed Tue May 16 10:00:00 2000\n");
    EXPECT_EQ(boxes.boxes[2].text,
              "Are you sure you want to delete\ndirectory C:\\Temp\\Empty,\nlast modified Mon May 15 10:00:00 2000\n"
              "last accessed Mon May 15 10:00:00 2000\n");
    for (auto& b : boxes.boxes) EXPECT_EQ(b.type, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_TRUE(fs.Has("C:\\Temp\\a.tmp"));
    EXPECT_FALSE(fs.Has("C:\\Temp\\b.tmp"));
    EXPECT_TRUE(fs.Has("C:\\Temp\\c.log"));
    EXPECT_TRUE(fs.Has("C:\\Temp\\d.tmp"));
    EXPECT_FALSE(fs.Has("C:\\Temp\\Empty"));
}

// Cancel at a file's or at a folder's question ends the whole sweep: nothing more is asked,
// and nothing after it goes, neither the folder asked about nor the folders around it.
TEST_F(SweepTest, CancelInANestedFolderEndsTheWholeSweep) {
    struct Row {
        const char* what;
        std::vector<const char*> inB;  // B's files; without any, B itself is asked about
        const char* cancelled;         // the start of the question answered Cancel
    } rows[] = {
        {"a file",
         {"C:\\T\\A\\B\\2.tmp", "C:\\T\\A\\B\\3.tmp"},
         "Are you sure you want to delete\nfile C:\\T\\A\\B\\2.tmp,"},
        {"a folder", {}, "Are you sure you want to delete\ndirectory C:\\T\\A\\B,"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fs.Find("C:\\")->children.clear();
        boxes.boxes.clear();
        fs.AddFile("C:\\T\\A\\1.tmp", kOld);
        fs.AddFolder("C:\\T\\A\\B", kOld);
        for (const char* f : r.inB) fs.AddFile(f, kOld);
        fs.AddFile("C:\\T\\A\\4.tmp", kOld);
        fs.AddFile("C:\\T\\5.tmp", kOld);
        fs.Find("C:\\T\\A")->lastWrite = kOld;
        boxes.Answer({IDYES, IDCANCEL});
        EXPECT_TRUE(Sweep("C:\\T\\*.*", true, true, false, true));
        ASSERT_EQ(boxes.boxes.size(), 2u);  // nothing asked after the Cancel, no folder offered
        EXPECT_EQ(boxes.boxes[1].text.rfind(r.cancelled, 0), 0u) << boxes.boxes[1].text;
        EXPECT_FALSE(fs.Has("C:\\T\\A\\1.tmp"));
        for (const char* p : {"C:\\T\\A\\B", "C:\\T\\A\\4.tmp", "C:\\T\\5.tmp"}) EXPECT_TRUE(fs.Has(p)) << p;
        for (const char* p : r.inB) EXPECT_TRUE(fs.Has(p)) << p;
    }
}

TEST_F(SweepTest, ReadOnlyFiles) {
    fs.AddFile("C:\\R\\ro.tmp", kOld)->readOnly = true;
    // Without the flag the file is offered, and Yes leaves it silently.
    boxes.Answer({IDYES});
    Sweep("C:\\R\\*.*", true, false, false, false);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(fs.Has("C:\\R\\ro.tmp"));
    EXPECT_TRUE(fs.Log().empty());

    EXPECT_FALSE(dlg.m_tally.AnyFailed());  // kept as asked: no failure

    // With it, the file goes as it is: its attributes are never changed on the way.
    dlg.m_bReadOnly = TRUE;
    Sweep("C:\\R\\*.*", false, false, false, false);
    EXPECT_FALSE(fs.Has("C:\\R\\ro.tmp"));
    EXPECT_EQ(fs.Log(), (std::vector<std::string>{"delete C:\\R\\ro.tmp"}));
    EXPECT_EQ(dlg.m_tally.nFiles, 1);

    // A deletion that fails leaves the file as it was, and is counted with the reason.
    auto* busy = fs.AddFile("C:\\R\\busy.tmp", kOld);
    busy->readOnly = busy->hidden = busy->undeletable = true;
    Sweep("C:\\R\\*.*", false, false, false, false);
    EXPECT_TRUE(busy->readOnly);
    EXPECT_TRUE(busy->hidden);
    const auto failures = dlg.m_tally.Failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].count, 1);
    EXPECT_EQ(failures[0].example, "C:\\R\\busy.tmp");
}

TEST_F(SweepTest, FolderRemovalWithAndWithoutSubFolders) {
    auto layout = [&] {
        fs.AddFile("C:\\D\\Full\\old.tmp", kOld);
        fs.AddFile("C:\\D\\Keep\\other.log", kOld);  // a non-matching file keeps its folder
        fs.AddFolder("C:\\D\\Empty\\Inner", kOld);
        fs.AddFolder("C:\\D\\Young", kNew);
        for (const char* f : {"C:\\D\\Full", "C:\\D\\Keep", "C:\\D\\Empty"}) fs.Find(f)->lastWrite = kOld;
    };
    layout();
    // Folders only: already-empty old sub-folders go, nothing below them is looked at.
    Sweep("C:\\D\\*.*", false, false, false, true);
    EXPECT_TRUE(fs.Has("C:\\D\\Full\\old.tmp"));
    EXPECT_TRUE(fs.Has("C:\\D\\Empty\\Inner"));
    EXPECT_TRUE(fs.Has("C:\\D\\Young"));

    // With sub-folders: emptied folders go in the same run, judged by their times from before.
    Sweep("C:\\D\\*.*", false, true, false, true);
    EXPECT_FALSE(fs.Has("C:\\D\\Full"));
    EXPECT_FALSE(fs.Has("C:\\D\\Empty"));
    EXPECT_TRUE(fs.Has("C:\\D\\Keep\\other.log"));
    EXPECT_TRUE(fs.Has("C:\\D\\Young"));
    EXPECT_TRUE(boxes.boxes.empty());

    // The file type plays no part for folders: an empty file type still removes them.
    fs.AddFolder("C:\\D\\Later", kOld);
    dlg.m_strFileType = "";
    dlg.SplitFileType();
    Sweep("C:\\D\\*.*", false, true, false, true);
    EXPECT_FALSE(fs.Has("C:\\D\\Later"));
}

TEST_F(SweepTest, UnlistableFoldersAndEmptyDriveRoot) {
    fs.AddDrive('E');
    EXPECT_FALSE(Sweep("E:\\*.*", true, true, false, true));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Unable to locate any files at\nE:\\*.*");
    EXPECT_EQ(boxes.boxes[0].type, MB_ICONERROR | MB_OK);

    // A folder with only "." and "..": no message. A locked sub-folder: a message, then on.
    fs.AddFolder("C:\\Quiet");
    fs.AddFolder("C:\\P\\Locked")->unlistable = true;
    fs.AddFile("C:\\P\\z.tmp", kOld);
    boxes.boxes.clear();
    Sweep("C:\\Quiet\\*.*", true, true, false, true);
    EXPECT_TRUE(boxes.boxes.empty());
    Sweep("C:\\P\\*.*", false, true, false, false);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Unable to locate any files at\nC:\\P\\Locked\\*.*\n(Access is denied.)");
    EXPECT_FALSE(fs.Has("C:\\P\\z.tmp"));
}

// What nobody could judge or list stays, and is a failure with the system's reason, with
// sub-folders or without, asked about or not: never a silent pass-over (exit 1 with old
// files left). Nothing that cannot be judged is asked about.
TEST_F(SweepTest, WhatCannotBeJudgedOrListedStaysAndIsAFailure) {
    for (const bool prompt : {false, true})
        for (const bool subDirs : {false, true}) {
            const std::string what = std::string(prompt ? "prompt" : "quiet") + (subDirs ? " -s" : "");
            MemoryFileSystem mfs;
            mfs.AddDrive('C');
            mfs.SetNow(kNow);
            mfs.AddFile("C:\\U\\secret.tmp", kOld)->timesUnreadable = true;
            mfs.AddFile("C:\\U\\other.log", kOld)->timesUnreadable = true;  // not of the file type
            mfs.AddFolder("C:\\U\\Gone", kOld)->timesUnreadable = true;     // empty, perhaps old
            mfs.AddFile("C:\\U\\plain.tmp", kOld);
            // Its listing breaks off after ".", ".." and a.tmp: b.tmp is never seen.
            mfs.AddFile("C:\\U\\Broken\\a.tmp", kOld);
            mfs.AddFile("C:\\U\\Broken\\b.tmp", kOld);
            mfs.Find("C:\\U\\Broken")->listingBreaksAfter = 3;
            mfs.Find("C:\\U\\Broken")->lastWrite = kOld;
            ScriptedPresenter answers;
            answers.SetFallback(IDYES);
            CVarnokDlg d(nullptr, &mfs);
            d.m_strFileType = "*.tmp";
            d.SplitFileType();
            d.SweepFolder("C:\\U\\*.*", 120, prompt, subDirs, false, true);
            EXPECT_TRUE(mfs.Has("C:\\U\\secret.tmp")) << what;
            EXPECT_TRUE(mfs.Has("C:\\U\\Gone")) << what;
            EXPECT_TRUE(mfs.Has("C:\\U\\Broken\\b.tmp")) << what;
            EXPECT_FALSE(mfs.Has("C:\\U\\plain.tmp")) << what;
            EXPECT_EQ(mfs.Has("C:\\U\\Broken\\a.tmp"), !subDirs) << what;
            for (const auto& box : answers.boxes) {
                EXPECT_EQ(box.text.find("secret.tmp"), std::string::npos) << what;
                EXPECT_EQ(box.text.find("Gone"), std::string::npos) << what;
            }
            const std::vector<SweepTally::Failure> failures = d.m_tally.Failures();
            ASSERT_EQ(failures.size(), 2u) << what;
            EXPECT_EQ(FailureText(failures[0]), "2 entries could not be checked: The device is not ready.") << what;
            EXPECT_EQ(FailureText(failures[1]), "1 folder could not be listed to the end: The data is invalid.")
                << what;
            EXPECT_EQ(failures[1].example, "C:\\U\\Broken") << what;
        }
}

TEST_F(SweepTest, EachFolderTakesItsOwnCutoff) {
    // The clock moves a day at each reading: the nested folder is judged a day later.
    fs.SetTick(kDay);
    fs.AddFile("C:\\A\\x.tmp", kNow + CTimeSpan(kDay / 2));
    fs.AddFile("C:\\A\\B\\y.tmp", kNow + CTimeSpan(kDay / 2));
    Sweep("C:\\A\\*.*", false, true, false, false, 0);
    EXPECT_TRUE(fs.Has("C:\\A\\x.tmp"));      // cutoff = now: written after it
    EXPECT_FALSE(fs.Has("C:\\A\\B\\y.tmp"));  // cutoff = now + 1 day
    EXPECT_EQ(fs.ClockReads(), 2);
}

TEST_F(SweepTest, CountEntries) {
    fs.AddFile("C:\\N\\a", kOld);
    fs.AddFolder("C:\\N\\b");
    EXPECT_EQ(dlg.CountEntries("C:\\N\\*.*"), 2);
    EXPECT_EQ(dlg.CountEntries("C:\\N\\b\\*.*"), 0);
    EXPECT_EQ(dlg.CountEntries("C:\\Missing\\*.*"), -2);
}

// A chain far deeper than the folders a sweep may hold open: every level is swept and
// removed, with never more than the bound open (plus the one being counted).
TEST_F(SweepTest, DeepChainsKeepOpenFoldersBounded) {
    for (int maxOpen : {4, 7, 64}) {
        SCOPED_TRACE(maxOpen);
        fs.SetMaxOpenFolders(maxOpen);
        std::string path = "C:\\Deep";
        for (int i = 0; i < 300; ++i) {
            path += "\\d";
            fs.AddFile(path + "\\x.tmp", kOld);
            if (i % 50 == 0) fs.AddFile(path + "\\keep.log", kOld);
        }
        for (std::string p = path; p != "C:\\Deep"; p = p.substr(0, p.rfind('\\'))) fs.Find(p)->lastWrite = kOld;
        Sweep("C:\\Deep\\*.*", false, true, false, true);
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_LE(fs.PeakOpenFolders(), maxOpen + 2);
        EXPECT_EQ(fs.OpenFolders(), 0);
        // What stays is the chain down to the deepest folder that holds a .log.
        int tmpLeft = 0, logsLeft = 0, depth = 0;
        for (auto* n = fs.Find("C:\\Deep"); n && !n->children.empty();) {
            MemoryFileSystem::Node* next = nullptr;
            for (auto& c : n->children) {
                tmpLeft += c->name == "x.tmp";
                logsLeft += c->name == "keep.log";
                if (c->directory) next = c.get();
            }
            depth += next != nullptr;
            n = next;
        }
        EXPECT_EQ(tmpLeft, 0);
        EXPECT_EQ(logsLeft, 6);
        EXPECT_EQ(depth, 251);
        fs.Find("C:\\Deep")->children.clear();
    }
}

// A folder that was closed to save descriptors and, meanwhile, swapped for another by
// name is passed over with a message: nothing in the new one is touched.
TEST_F(SweepTest, AFolderSwappedWhileClosedIsPassedOver) {
    fs.SetMaxOpenFolders(4);
    std::string path = "C:\\S";
    for (int i = 0; i < 12; ++i) path += "\\d" + std::to_string(i);
    fs.AddFile(path + "\\deepest.tmp", kOld);
    fs.AddFile("C:\\S\\d0\\d1\\late.tmp", kOld);  // listed after d2: swept on the way back up
    boxes.Answer({IDYES});
    std::vector<std::unique_ptr<MemoryFileSystem::Node>> parked;  // the old d1, kept alive
    boxes.whileShown = [&](const std::string&) {
        // While the deepest question is open, d1 is replaced by another folder of that name.
        auto& children = fs.Find("C:\\S\\d0")->children;
        parked = std::move(children);
        children.clear();
        fs.AddFile("C:\\S\\d0\\d1\\late.tmp", kOld);
        fs.AddFile("C:\\S\\d0\\d1\\other.tmp", kOld);
        boxes.whileShown = nullptr;
    };
    dlg.m_strFileType = "*.tmp";
    dlg.SplitFileType();
    Sweep("C:\\S\\*.*", true, true, false, false);
    ASSERT_GE(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text,
              "Unable to locate any files at\nC:\\S\\d0\\d1\\*.*\n(another folder took its place during the sweep)");
    EXPECT_TRUE(fs.Has("C:\\S\\d0\\d1\\late.tmp"));
    EXPECT_TRUE(fs.Has("C:\\S\\d0\\d1\\other.tmp"));
    EXPECT_EQ(boxes.boxes.size(), 2u);  // nothing more asked below the swapped folder
}

// A mounted volume below the swept folder is an entry of its own: never entered nor
// removed, whatever its age.
TEST_F(SweepTest, MountedVolumesAreNeverEnteredNorRemoved) {
    fs.AddFolder("C:\\M\\Vol", kOld)->mountPoint = true;
    fs.AddFile("C:\\M\\Vol\\inner.tmp", kOld);
    fs.AddFolder("C:\\M\\EmptyVol", kOld)->mountPoint = true;
    Sweep("C:\\M\\*.*", false, true, false, true);
    EXPECT_TRUE(fs.Has("C:\\M\\Vol\\inner.tmp"));
    EXPECT_TRUE(fs.Has("C:\\M\\EmptyVol"));
    EXPECT_TRUE(boxes.boxes.empty());
}

// -W: a folder directly under the start folder whose name is of the file type goes whole
// when everything in it, at every depth, may go; else nothing in it is touched. Files
// beside it are judged as usual, folders of other names as without -W.
TEST_F(SweepTest, WholeFoldersGoOnlyWhenEverythingInThemMayGo) {
    struct Case {
        const char* what;
        std::function<void(MemoryFileSystem&, CVarnokDlg&)> change;
        bool gone;
        bool failure = false;
    } cases[] = {
        {"all old", [](MemoryFileSystem&, CVarnokDlg&) {}, true},
        {"one young file deep",
         [](MemoryFileSystem& f, CVarnokDlg&) { f.Find("C:\\T\\job1\\sub\\b.dat")->lastWrite = kNew; }, false},
        {"the folder itself young", [](MemoryFileSystem& f, CVarnokDlg&) { f.Find("C:\\T\\job1")->lastWrite = kNew; },
         false},
        {"read last after the cutoff, with the last-access test",
         [](MemoryFileSystem& f, CVarnokDlg& d) {
             f.Find("C:\\T\\job1\\sub\\b.dat")->lastAccess = kNew;
             d.m_bLastAccess = TRUE;
         },
         false},
        {"a protected name", [](MemoryFileSystem&, CVarnokDlg& d) { d.m_strProtect = "b.*"; }, false},
        {"a read-only file",
         [](MemoryFileSystem& f, CVarnokDlg&) { f.Find("C:\\T\\job1\\sub\\b.dat")->readOnly = true; }, false},
        {"a read-only file with -r",
         [](MemoryFileSystem& f, CVarnokDlg& d) {
             f.Find("C:\\T\\job1\\sub\\b.dat")->readOnly = true;
             d.m_bReadOnly = TRUE;
         },
         true},
        {"a read-only folder", [](MemoryFileSystem& f, CVarnokDlg&) { f.Find("C:\\T\\job1\\sub")->readOnly = true; },
         false},
        {"a special file", [](MemoryFileSystem& f, CVarnokDlg&) { f.Find("C:\\T\\job1\\sub\\b.dat")->special = true; },
         false},
        {"a mount point", [](MemoryFileSystem& f, CVarnokDlg&) { f.Find("C:\\T\\job1\\sub")->mountPoint = true; },
         false},
        {"a folder locked by a program",
         [](MemoryFileSystem& f, CVarnokDlg&) { f.Find("C:\\T\\job1\\sub")->locked = true; }, false},
        {"with -C, created today",
         [](MemoryFileSystem& f, CVarnokDlg& d) {
             f.Find("C:\\T\\job1\\sub\\b.dat")->created = kNew;
             d.m_bChangeAge = TRUE;
         },
         false},
        {"with -C, all created long ago", [](MemoryFileSystem&, CVarnokDlg& d) { d.m_bChangeAge = TRUE; }, true},
        {"times that cannot be read",
         [](MemoryFileSystem& f, CVarnokDlg&) { f.Find("C:\\T\\job1\\sub\\b.dat")->timesUnreadable = true; }, false,
         true},
        {"a folder that cannot be listed",
         [](MemoryFileSystem& f, CVarnokDlg&) { f.Find("C:\\T\\job1\\sub")->unlistable = true; }, false, true},
        {"a listing that breaks off",
         [](MemoryFileSystem& f, CVarnokDlg&) { f.Find("C:\\T\\job1\\sub")->listingBreaksAfter = 2; }, false, true},
        {"a file in use", [](MemoryFileSystem& f, CVarnokDlg&) { f.Find("C:\\T\\job1\\a.dat")->undeletable = true; },
         false, true},
    };
    for (const Case& c : cases) {
        MemoryFileSystem f;
        f.AddDrive('C');
        f.SetNow(kNow);
        f.AddFile("C:\\T\\job1\\a.dat", kOld);
        f.AddFile("C:\\T\\job1\\sub\\b.dat", kOld);
        f.AddFile("C:\\T\\job.txt", kOld);       // a file of the type beside it: as usual
        f.AddFile("C:\\T\\other\\c.dat", kOld);  // another name, no -s: not entered
        ScriptedPresenter answers;
        CVarnokDlg d{nullptr, &f};
        d.m_strFileType = "job*";
        d.SplitFileType();
        d.m_bWholeFolders = TRUE;
        c.change(f, d);
        d.SweepFolder("C:\\T\\*.*", 120, false, false, d.m_bLastAccess != 0, false);
        std::vector<std::string> expected = {"delete C:\\T\\job.txt"};
        if (c.gone)
            expected = {"delete C:\\T\\job1\\a.dat", "delete C:\\T\\job1\\sub\\b.dat", "rmdir C:\\T\\job1\\sub",
                        "rmdir C:\\T\\job1", "delete C:\\T\\job.txt"};
        EXPECT_EQ(f.Log(), expected) << c.what;
        EXPECT_EQ(d.m_tally.AnyFailed(), c.failure) << c.what;
        EXPECT_TRUE(f.Has("C:\\T\\other\\c.dat")) << c.what;
    }
}

// The preview and the log name a folder that goes whole once, with the separator after
// it; -c asks once, with the folder's question. An entry that turned young while the
// question was open stays, and so does the folder: what went before it is listed one by one.
TEST_F(SweepTest, AWholeFolderIsListedOnceAndJudgedAgainWhenItGoes) {
    const auto layOut = [&] {
        fs.AddFile("C:\\T\\job1\\a.dat", kOld);
        fs.AddFile("C:\\T\\job1\\sub\\b.dat", kOld);
        fs.AddFile("C:\\T\\job1\\z.dat", kOld);
    };
    layOut();
    dlg.m_strFileType = "job*";
    dlg.SplitFileType();
    dlg.m_bWholeFolders = TRUE;
    dlg.m_bPreview = TRUE;
    testing::internal::CaptureStdout();
    Sweep("C:\\T\\*.*", false, false, false, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "C:\\T\\job1\\\n");
    EXPECT_EQ(dlg.m_tally.nFiles.load(), 3);
    EXPECT_EQ(dlg.m_tally.nFolders.load(), 2);
    EXPECT_TRUE(fs.Log().empty());

    dlg.m_bPreview = FALSE;
    dlg.m_bLog = TRUE;
    boxes.Answer({IDNO});
    Sweep("C:\\T\\*.*", true, false, false, false);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Are you sure you want to delete\ndirectory C:\\T\\job1,\nlast modified Mon May 15 10:00:00 2000\n");
    EXPECT_TRUE(fs.Log().empty());

    boxes.Answer({IDYES});
    boxes.whileShown = [&](const std::string&) { fs.Find("C:\\T\\job1\\z.dat")->lastWrite = kNew; };
    testing::internal::CaptureStdout();
    Sweep("C:\\T\\*.*", true, false, false, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "C:\\T\\job1\\a.dat\nC:\\T\\job1\\sub\\b.dat\nC:\\T\\job1\\sub\\\n");
    EXPECT_TRUE(fs.Has("C:\\T\\job1\\z.dat"));
    EXPECT_TRUE(fs.Has("C:\\T\\job1"));

    boxes.whileShown = nullptr;
    fs.Find("C:\\T\\job1\\z.dat")->lastWrite = kOld;
    testing::internal::CaptureStdout();
    Sweep("C:\\T\\*.*", false, false, false, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "C:\\T\\job1\\\n");
    EXPECT_FALSE(fs.Has("C:\\T\\job1"));
    EXPECT_FALSE(dlg.m_tally.AnyFailed());
}

}  // namespace
