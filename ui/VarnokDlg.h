// The main window: its controls, its data exchange, and the members the program's design
// names, as short functions over the sweep engine (sweep/) and the folder tree (tree/).
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "framework/CBitmap.h"
#include "framework/CDialog.h"
#include "framework/CString.h"
#include "framework/CTreeCtrl.h"
#include "framework/DropFiles.h"
#include "platform/FileSystem.h"
#include "sweep/SweepEngine.h"
#include "sweep/SweepTally.h"
#include "tree/FolderTree.h"

// One kind of failure of a sweep, counted: "3 entries could not be deleted: ..."
CString FailureText(const SweepTally::Failure& f);

class CVarnokDlg : public CDialog {
public:
    // fs: the file system and clock to work on; nullptr for the platform's own.
    explicit CVarnokDlg(CDialog* pParent = nullptr, FileSystem* fs = nullptr);
    ~CVarnokDlg() override;

    int m_nPatterns = 0;
    std::vector<CString> m_strPatterns;  // grows with the file type: every pattern is kept
    bool m_bPathGiven = false;
    bool m_bQuiet = false;
    // One start path of several in a quiet run: a folder not found is said, and the window
    // never opens for it.
    bool m_bNeverWindow = false;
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
    BOOL m_bChangeAge = FALSE;     // -C: old by the status-change (creation) time too
    BOOL m_bWholeFolders = FALSE;  // -W: matching folders under the start folder go whole
    CString m_strProtect;          // names never deleted nor entered (-X), wildcards, comma-separated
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

    // ui/DialogSweep.cpp, ui/DeleteCommand.cpp
    void SplitFileType();
    bool MatchesFileType(CString strName);
    bool SweepFolder(CString strPattern, int nDays, bool bPrompt, bool bSubDirs, bool bLastAccess, bool bDeleteDirs);
    int CountEntries(CString strPattern);
    void OnDelete();
    // What the last sweep did; the window reads it while a sweep runs.
    SweepTally m_tally;
    SweepResult m_lastSweep;
    // While set, the messages of a sweep without questions wait in a list until
    // ShowSweepMessages(): the sweep may run off the window's thread.
    bool m_bHoldSweepMessages = false;
    void ShowSweepMessages();
    // One line per reason the last sweep could not delete entries: the count, the
    // system's words, one of them as an example.
    std::vector<CString> SweepFailureLines() const;

    // ui/TreeMembers.cpp, ui/StartFolder.cpp
    void InitTree();
    void OnDblclkFolders(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL AddSubfolders(HTREEITEM hParent, CString strPattern);
    CString GetItemPath(HTREEITEM hItem);
    int RefreshItem(HTREEITEM hItem);
    void SelectStartFolder();
    // A folder dropped on the window from a file manager: selected as a start path given
    // on the command line is.
    void OnDropFiles(HDROP hDropInfo);
    // What SelectStartFolder found for a quiet run; the quiet run (app/) goes on from there.
    enum class StartFound { kNone, kNotFound, kRefused, kFound };
    StartFound m_startFound = StartFound::kNone;
    bool HasStartFolder() const { return m_pStartFolder != nullptr; }
    // An exclusive lock on the start folder for the quiet run's sweep; false when another
    // run (or program) holds it.
    bool LockStartFolder() { return !m_pStartFolder || m_pStartFolder->TryLock(true); }
    const CString& StartPattern() const { return m_strStartPattern; }
    // Why the start folder could not be opened, in the system's words.
    const CString& StartFailure() const { return m_strStartWhy; }
    // The age as the Delete command will read it, refused (with its message) when a quiet
    // run cannot take it.
    bool QuietAgeRefused();
    // "Unable to locate any files at" a folder pattern, counted as a failure of the sweep.
    void ReportUnlistable(const CString& strPattern, const CString& strWhy);
    // Set by whoever runs a quiet sweep: a signal asks the sweep to stop through it.
    const std::atomic<bool>* m_pStopSignal = nullptr;

    FileSystem& GetFileSystem() { return m_fs; }

protected:
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    friend class DialogSweepSink;
    void ShowUnlistable(const CString& strPattern, const CString& strWhy);
    std::vector<CString> m_sweepMessages;  // held while m_bHoldSweepMessages
    bool IsRootGroup(HTREEITEM hItem) const { return hItem == m_hLocalDrives || hItem == m_hNetworkDrives; }
    FolderTree Tree() { return FolderTree(*m_pTree, m_fs, m_hLocalDrives, m_hNetworkDrives); }
    void StartFolderNotFound(const CString& strWhere = CString(), const CString& strWhy = CString());

    std::unique_ptr<FileSystem> m_ownedFs;
    FileSystem& m_fs;
    // The start folder of a quiet run, opened and checked when it was found: the sweep
    // lists this very folder, whatever has been put in its place by name since.
    std::unique_ptr<Folder> m_pStartFolder;
    CString m_strStartPattern;
    CString m_strStartWhy;
};
