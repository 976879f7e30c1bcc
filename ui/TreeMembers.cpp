// The dialog's tree members: the tree itself is tree/FolderTree's.
#include "framework/AfxMessageBox.h"
#include "framework/WaitCursor.h"
#include "ui/VarnokDlg.h"
#include "ui/resource.h"

void CVarnokDlg::InitTree() {
    m_pTree = m_pWindow->GetTree(IDC_FOLDERS);
    BeginWaitCursor();

    m_hLocalDrives = m_pTree->InsertRootItem("Local Drives");
    m_hNetworkDrives = m_pTree->InsertRootItem("Network Drives");
    Tree().InsertDrives();

    if (m_bPathGiven) SelectStartFolder();

    EndWaitCursor();
}

void CVarnokDlg::OnDblclkFolders(NMHDR*, LRESULT* pResult) {
    HTREEITEM hItem = m_pTree->GetSelectedItem();
    BeginWaitCursor();
    CString strUnlistable, strWhy;
    if (hItem && !IsRootGroup(hItem) && !m_pTree->ItemHasChildren(hItem)) {
        const CString strPattern = Tree().FillPattern(hItem);
        if (!Tree().AddSubfolders(hItem, strPattern, &strWhy)) strUnlistable = strPattern;
    }
    EndWaitCursor();
    // A folder that cannot be read says so, as the sweep does, rather than staying shut.
    if (!strUnlistable.IsEmpty()) ShowUnlistable(strUnlistable, strWhy);
    *pResult = 0;  // the control then opens or closes the item itself
}

BOOL CVarnokDlg::AddSubfolders(HTREEITEM hParent, CString strPattern) {
    Tree().AddSubfolders(hParent, strPattern);
    return TRUE;
}

CString CVarnokDlg::GetItemPath(HTREEITEM hItem) { return Tree().GetItemPath(hItem); }

int CVarnokDlg::RefreshItem(HTREEITEM hItem) {
    if (!hItem) return 0;
    if (IsRootGroup(hItem)) {
        AfxMessageBox("Cannot refresh root", MB_ICONERROR | MB_OK);
        return 0;
    }
    FolderTree tree = Tree();
    tree.DeleteChildren(hItem);
    tree.AddSubfolders(hItem, tree.FillPattern(hItem));
    return 0;
}

BOOL CVarnokDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F5) RefreshItem(m_pTree->GetSelectedItem());
    return CDialog::PreTranslateMessage(pMsg);  // the key is not consumed
}
