#include "tree/FolderTree.h"

#include <vector>

void FolderTree::InsertDrives() {
    for (const CString& drive : m_fs.GetLogicalDriveStrings())
        m_tree.InsertItem(drive, m_fs.IsRemoteDrive(drive) ? m_hNetwork : m_hLocal, TVI_SORT);
}

CString FolderTree::FillPattern(HTREEITEM hItem) {
    if (IsDriveItem(hItem)) return m_tree.GetItemText(hItem) + m_fs.Separator() + "*.*";
    return GetItemPath(hItem) + "*.*";
}

bool FolderTree::AddSubfolders(HTREEITEM hParent, const CString& strPattern, CString* pWhy) {
    std::unique_ptr<Folder> folder = m_fs.OpenFolder(strPattern, pWhy);
    if (!folder) return false;
    FindData entry;
    std::vector<CString> names;
    while (folder->Next(entry))
        if (entry.bDirectory && !(entry.strName == ".") && !(entry.strName == "..")) names.push_back(entry.strName);
    // One batch for the level: each folder still lands at its TVI_SORT place.
    m_tree.InsertSortedItems(hParent, std::move(names));
    return true;
}

CString FolderTree::GetItemPath(HTREEITEM hItem) {
    const char sep = m_fs.Separator();
    CString strPath = m_tree.GetItemText(hItem);
    HTREEITEM hParent = m_tree.GetParentItem(hItem);
    if (IsRootGroup(hParent)) return strPath;

    HTREEITEM hCurrent = hParent;
    while (!IsRootGroup(m_tree.GetParentItem(hCurrent))) {
        strPath = m_tree.GetItemText(hCurrent) + sep + strPath;
        hCurrent = m_tree.GetParentItem(hCurrent);
    }
    return m_tree.GetItemText(hCurrent) + strPath + sep;
}

void FolderTree::DeleteChildren(HTREEITEM hItem) {
    HTREEITEM hChild = m_tree.GetChildItem(hItem);
    while (hChild) {
        HTREEITEM hNext = m_tree.GetNextSiblingItem(hChild);
        m_tree.DeleteItem(hChild);
        hChild = hNext;
    }
}

// The drive whose item the walk starts from. With upper-cased names (Windows) it is the
// first three characters, upper-cased, compared exactly; elsewhere the drive item whose
// text is the longest prefix of the path.
CString FolderTree::FindDriveKey(const CString& path, HTREEITEM* phDrive) {
    *phDrive = nullptr;
    if (m_fs.NamesCompareUpperCased()) {
        CString key = path.Left(3);
        key.MakeUpper();
        for (HTREEITEM hGroup : {m_hLocal, m_hNetwork})
            for (HTREEITEM h = m_tree.GetChildItem(hGroup); h; h = m_tree.GetNextSiblingItem(h))
                if (m_tree.GetItemText(h) == key) {
                    *phDrive = h;
                    return key;
                }
        return key;
    }
    const CString closed = path + m_fs.Separator();
    CString best;
    for (HTREEITEM hGroup : {m_hLocal, m_hNetwork})
        for (HTREEITEM h = m_tree.GetChildItem(hGroup); h; h = m_tree.GetNextSiblingItem(h)) {
            const CString text = m_tree.GetItemText(h);
            if (text.GetLength() > best.GetLength() && closed.Left(text.GetLength()) == text) {
                best = text;
                *phDrive = h;
            }
        }
    return best;
}

HTREEITEM FolderTree::WalkToStartFolder(const CString& realPath) {
    const char sep = m_fs.Separator();
    const bool upper = m_fs.NamesCompareUpperCased();
    HTREEITEM hCurrent = nullptr;
    const CString strKey = FindDriveKey(realPath, &hCurrent);
    if (!hCurrent) return nullptr;
    AddSubfolders(hCurrent, strKey + "*.*");

    const CString strWalk = realPath + sep;
    int nSearch = strKey.GetLength() + 1;
    for (int nSep; (nSep = strWalk.Find(sep, nSearch)) >= 0; nSearch = nSep + 2) {
        CString strComponent = strWalk.Mid(nSearch - 1, nSep - nSearch + 1);
        if (strComponent.IsEmpty()) continue;  // the separator that closes the path
        if (upper) strComponent.MakeUpper();
        HTREEITEM hMatch = nullptr;
        for (HTREEITEM hChild = m_tree.GetChildItem(hCurrent); hChild && !hMatch;
             hChild = m_tree.GetNextSiblingItem(hChild)) {
            CString strText = m_tree.GetItemText(hChild);
            if (upper) strText.MakeUpper();
            if (strText == strComponent) {
                hMatch = hChild;
                break;
            }
            CString strShort;
            if (m_fs.GetShortPathName(GetItemPath(hChild), strShort)) {
                strShort = strShort.Left(strShort.GetLength() - 1);
                strShort = strShort.Mid(strShort.ReverseFind(sep) + 1);
                if (upper) strShort.MakeUpper();
                if (strShort == strComponent) hMatch = hChild;
            }
        }
        if (!hMatch) return nullptr;  // never the last folder matched: that is not what was named
        AddSubfolders(hMatch, GetItemPath(hMatch) + "*.*");
        hCurrent = hMatch;
    }
    return hCurrent;
}
