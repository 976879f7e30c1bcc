// The start folder from the command line: opened in the tree and selected; a wildcard
// last component is the file type. What a quiet run does next is the quiet run's
// (app/QuietRun.cpp): this only finds, opens and checks.
//
// A tool that deletes must never sweep a folder the user did not name: the path is
// resolved on the real file system first (tree/StartPath), the walk must match every
// component of it, and the folder a quiet run sweeps is opened without following links
// and checked to be the one the path named.
#include "framework/AfxMessageBox.h"
#include "framework/CWinApp.h"
#include "framework/WaitCursor.h"
#include "sweep/Age.h"
#include "tree/StartPath.h"
#include "ui/VarnokDlg.h"
#include "ui/resource.h"

// As for a missing folder: a message outside quiet runs; a quiet run sweeps nothing and
// goes on to open the window. Without a display that cannot happen, so it says first
// which start folder was not found.
// A folder on the way that is there but could not be read or opened is named with the
// system's reason instead: "not found" would send the user looking for a typing error.
void CVarnokDlg::StartFolderNotFound(const CString& strWhere, const CString& strWhy) {
    m_startFound = StartFound::kNotFound;
    if (m_bQuiet && !m_bNeverWindow && !AfxHasNoDisplay()) return;
    if (!strWhy.IsEmpty())
        AfxMessageBox("Folder cannot be opened: " + AfxMessageName(strWhere) + "\n(" + strWhy + ")",
                      MB_ICONERROR | MB_OK);
    else if (!m_bQuiet)
        AfxMessageBox("Folder not found!", MB_ICONERROR | MB_OK);
    else
        AfxMessageBox("Folder not found: " + AfxMessageName(m_strPath), MB_ICONERROR | MB_OK);
}

bool CVarnokDlg::QuietAgeRefused() {
    if (!UpdateData(TRUE)) return true;  // the exchange has said why
    const CString days = GetDlgItemText(IDC_DAYS);
    if (!AgeTextHoldsNumber(days)) {
        AfxMessageBox("Please enter an integer.", MB_ICONEXCLAMATION | MB_OK);
        return true;
    }
    if (AgeTextIsWholeDays(days)) return false;
    // "2w", "0x10" or "-1" would be read as 2, 0 or a cutoff in the future: every file.
    const CString marker = AfxOptionMarker();
    AfxMessageBox("The age is a whole number of days from 0 to 9999, as in " + marker + "n:30.",
                  MB_ICONEXCLAMATION | MB_OK);
    return true;
}

void CVarnokDlg::OnDropFiles(HDROP hDropInfo) {
    CString strPath;
    if (DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr) != 1 || !DragQueryFile(hDropInfo, 0, &strPath)) return;
    // The tree as it was at the start, so that the walk down to the folder reads each level
    // once, as for a path from the command line.
    BeginWaitCursor();
    FolderTree tree = Tree();
    tree.DeleteChildren(m_hLocalDrives);
    tree.DeleteChildren(m_hNetworkDrives);
    tree.InsertDrives();
    m_strPath = strPath;
    m_bPathGiven = true;
    SetDlgItemText(IDC_STATUS, AfxMessageName(m_strPath));
    SelectStartFolder();
    EndWaitCursor();
}

void CVarnokDlg::SelectStartFolder() {
    const StartPath start = LocateStartPath(m_fs, m_strPath);
    if (start.kind == StartPath::Kind::kRefused) {
        // Through a folder or link that another user could have aimed elsewhere: nothing
        // is swept, whoever runs Varnok.
        m_startFound = StartFound::kRefused;
        AfxMessageBox("Start path refused: " + AfxMessageName(start.resolved.from) + ", owned by " +
                          AfxMessageName(start.resolved.fromOwner) + ", leads to " + AfxMessageName(start.resolved.to) +
                          ", which is owned by another user.",
                      MB_ICONERROR | MB_OK);
        return;
    }
    if (!start.fileType.IsEmpty()) {
        m_strPath = start.folderPath;
        m_strFileType = start.fileType;
        SetDlgItemText(IDC_FILETYPE, m_strFileType);
    }
    CString strWhere = start.resolved.failedAt, strWhy = start.resolved.why;
    FolderTree tree = Tree();
    HTREEITEM hStart = start.kind == StartPath::Kind::kFound
                           ? tree.WalkToStartFolder(start.resolved.realPath, &strWhere, &strWhy)
                           : nullptr;
    // A folder named as the file type is: its name comes from the listing just read.
    if (hStart && !start.fileType.IsEmpty())
        for (HTREEITEM h = m_pTree->GetChildItem(hStart); h; h = m_pTree->GetNextSiblingItem(h))
            if (m_pTree->GetItemText(h) == start.fileType) {
                AfxWriteError(AfxMessageName(start.folderPath + start.fileType) + " is read as the file type " +
                              AfxMessageName(start.fileType) + " in " + AfxMessageName(start.folderPath) +
                              "; to sweep the folder of that name, end the path with " + m_fs.Separator() + ".");
                break;
            }
    if (hStart && m_bQuiet) {
        // The folder swept is the one opened now without following links; it must be the
        // folder the path named, or someone swapped it meanwhile.
        m_strStartPattern = tree.GetItemPath(hStart) + "*.*";
        bool bOpened = false;
        m_pStartFolder = OpenStartFolder(m_fs, m_strStartPattern, start.resolved.id, &bOpened, &m_strStartWhy);
        if (bOpened && !m_pStartFolder) hStart = nullptr;
    }
    if (!hStart) {
        StartFolderNotFound(strWhere, strWhy);
        return;
    }
    m_pTree->SelectItem(hStart);
    m_pTree->Expand(hStart);
    m_startFound = StartFound::kFound;
}
