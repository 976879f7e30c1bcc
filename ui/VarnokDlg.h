// The main window. Its members live with the subsystem that owns them: the dialog's own
// code in ui/, the sweep and the Delete command in sweep/, the folder tree in tree/.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "framework/CBitmap.h"
#include "framework/CDialog.h"
#include "framework/CString.h"
#include "framework/CTreeCtrl.h"
#include "platform/FileSystem.h"
#include "sweep/SweepTally.h"

class CVarnokDlg : public CDialog {
public:
    // fs: the file system and clock to work on; nullptr for the platform's own.
    explicit CVarnokDlg(CDialog* pParent = nullptr, FileSystem* fs = nullptr);
    ~CVarnokDlg() override;

    int m_nPatterns = 0;
    std::vector<CString> m_strPatterns;  // grows with the file type: every pattern is kept
    bool m_bPathGiven = false;
    bool m_bQuiet = false;
    BOOL m_bSubDirs = FALSE;
    BOOL m_bPrompt = FALSE;
    BOOL m_bLastAccess = FALSE;
    BOOL m_bDeleteDirs = FALSE;
    CString m_strDays;
    CString m_strPath;
    CString m_strFileType;
    BOOL m_bReadOnly = FALSE;
    BOOL m_bPreview = FALSE;
    BOOL m_bLog = FALSE;
    HICON m_hIcon;
    CBitmap m_bmpDelete;
    HTREEITEM m_hLocalDrives = nullptr;
    HTREEITEM m_hNetworkDrives = nullptr;
    CTreeCtrl* m_pTree = nullptr;

    // ui/
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HICON OnQueryDragIcon();
    BOOL OnHelpInfo(HELPINFO* pHelpInfo);

    // sweep/
    void SplitFileType();
    bool MatchesFileType(CString strName);
    bool SweepFolder(CString strPattern, int nDays, bool bPrompt, bool bSubDirs, bool bLastAccess, bool bDeleteDirs);
    int CountEntries(CString strPattern);
    void OnDelete();
    // What the last sweep did; the window reads it while a sweep runs.
    SweepTally m_tally;
    // While set, the messages of a sweep without questions wait in a list until
    // ShowSweepMessages(): the sweep may run off the window's thread.
    bool m_bHoldSweepMessages = false;
    void ShowSweepMessages();
    // One line per reason the last sweep could not delete entries: the count, the
    // system's words, one of them as an example.
    std::vector<CString> SweepFailureLines() const;

    // tree/
    void InitTree();
    void OnDblclkFolders(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL AddSubfolders(HTREEITEM hParent, CString strPattern);
    CString GetItemPath(HTREEITEM hItem);
    int RefreshItem(HTREEITEM hItem);
    void SelectStartFolder();

    FileSystem& GetFileSystem() { return m_fs; }

protected:
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    friend class UnattendedSweep;
    struct SweepOptions {
        int nDays;
        bool bPrompt, bSubDirs, bLastAccess, bDeleteDirs;
    };
    bool SweepFrom(std::unique_ptr<Folder> folder, const CString& strPattern, const SweepOptions& options,
                   int nMaxOpen);
    bool SweepUnattended(std::unique_ptr<Folder> folder, const CString& strPattern, const SweepOptions& options,
                         int nThreads);
    void ReportUnlistable(const CString& strPattern);
    // strDir and strFile are built only when a question or a line needs them.
    void FinishSubfolder(Folder& folder, const CString& strName, const std::function<CString()>& strDir,
                         const EntryTimes& times, bool bHaveTimes, CTime cutoff, const SweepOptions& o, bool& bCancel);
    void SweepFile(Folder& folder, const CString& strName, const std::function<CString()>& strFile, CTime cutoff,
                   const SweepOptions& o, bool& bCancel);
    // Deletes one entry judged old and counts what came of it; pSame: it must still be that entry.
    // strPath is asked for only when a line or a failure names the entry.
    bool RemoveEntry(Folder& folder, const CString& strName, bool bDirectory, const EntryId* pSame,
                     const std::function<CString()>& strPath);
    int CountFolderEntries(std::unique_ptr<Folder> folder);
    std::vector<CString> m_sweepMessages;  // held while m_bHoldSweepMessages
    bool IsRootGroup(HTREEITEM hItem) const { return hItem == m_hLocalDrives || hItem == m_hNetworkDrives; }
    bool IsDriveItem(HTREEITEM hItem) const;
    CString FillPattern(HTREEITEM hItem);
    CString FindDriveKey(const CString& path, HTREEITEM* phDrive);
    HTREEITEM WalkToStartFolder(const CString& realPath);
    void StartFolderNotFound();
    void StartPathRefused(const FileSystem::Resolved& step);
    bool QuietAgeRefused();

    std::unique_ptr<FileSystem> m_ownedFs;
    FileSystem& m_fs;
    // The start folder of a quiet run, opened and checked when it was found: the sweep
    // lists this very folder, whatever has been put in its place by name since.
    std::unique_ptr<Folder> m_pStartFolder;
    CString m_strStartPattern;
};
