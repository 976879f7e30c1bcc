// The start folder's drive on the real file system: the longest drive the path begins
// with. A network mount inside another one is the drive of the folders on it.
#include <gtest/gtest.h>

#include "tests/support/ScriptedPresenter.h"
#include "tests/support/TempDir.h"
#include "ui/VarnokDlg.h"

namespace {

// The real file system with network drives of the test's choosing besides its own: the
// mount table is the system's, and the drives the walk can start from are what is tested.
class WithNetworkDrives : public FileSystem {
public:
    WithNetworkDrives(FileSystem& real, std::vector<std::string> drives) : m_real(real), m_drives(std::move(drives)) {}
    char Separator() const override { return m_real.Separator(); }
    const char* OptionMarkers() const override { return m_real.OptionMarkers(); }
    bool NamesCompareUpperCased() const override { return m_real.NamesCompareUpperCased(); }
    std::unique_ptr<Folder> OpenFolder(const CString& pattern, CString* pWhy = nullptr) override {
        return m_real.OpenFolder(pattern, pWhy);
    }
    bool Exists(const CString& path) override { return m_real.Exists(path); }
    std::vector<CString> GetLogicalDriveStrings() override {
        std::vector<CString> drives = m_real.GetLogicalDriveStrings();
        for (const std::string& d : m_drives) drives.emplace_back(d);
        return drives;
    }
    bool IsRemoteDrive(const CString& root) override {
        for (const std::string& d : m_drives)
            if (d == root.str()) return true;
        return m_real.IsRemoteDrive(root);
    }
    bool GetShortPathName(const CString& longPath, CString& shortPath) override {
        return m_real.GetShortPathName(longPath, shortPath);
    }
    CString AbsolutePath(const CString& path) override { return m_real.AbsolutePath(path); }
    Resolution ResolveFolder(const CString& path, Resolved& out) override { return m_real.ResolveFolder(path, out); }
    CTime GetCurrentTime() override { return m_real.GetCurrentTime(); }

private:
    FileSystem& m_real;
    std::vector<std::string> m_drives;
};

TEST(PosixTree, AStartPathIsWalkedFromTheLongestDriveItBeginsWith) {
    TempDir tmp;
    tmp.Folder("net/share/app");
    tmp.Folder("net/shared/app");
    const std::string net = tmp / "net/", share = tmp / "net/share/";
    const struct {
        const char* start;  // below the temporary folder
        std::string drive, selected;
    } rows[] = {
        {"net/share/app", share, share + "app/"},
        {"net/share", share, share},
        {"net/shared/app", net, net + "shared/app/"},  // "share/" is no prefix of "shared/"
    };
    std::unique_ptr<FileSystem> real = CreatePlatformFileSystem();
    WithNetworkDrives fs(*real, {net, share});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.start);
        ScriptedPresenter boxes;
        CVarnokDlg dlg(nullptr, &fs);
        dlg.m_strDays = "120";
        dlg.m_strFileType = "*.tmp";
        dlg.m_strPath = (tmp / row.start).c_str();
        dlg.m_bPathGiven = true;
        dlg.Create();
        EXPECT_TRUE(boxes.boxes.empty());
        HTREEITEM sel = dlg.m_pTree->GetSelectedItem();
        ASSERT_NE(sel, nullptr);
        HTREEITEM drive = sel;
        for (HTREEITEM up;
             (up = dlg.m_pTree->GetParentItem(drive)) != dlg.m_hLocalDrives && up != dlg.m_hNetworkDrives;)
            drive = up;
        EXPECT_EQ(dlg.m_pTree->GetItemText(drive).str(), row.drive);
        EXPECT_EQ(dlg.m_pTree->GetParentItem(drive), dlg.m_hNetworkDrives);
        EXPECT_EQ(dlg.GetItemPath(sel).str(), row.selected);
    }
}

}  // namespace
