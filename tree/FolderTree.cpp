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
    AddSubfolders(hParent, *folder);
    return true;
}

void FolderTree::AddSubfolders(HTREEITEM hParent, Folder& folder) {
    FindData entry;
    std::vector<CString> names;
    while (folder.Next(entry))
        if (entry.bDirectory && !(entry.strName == ".") && !(entry.strName == "..")) names.push_back(entry.strName);
    // One batch for the level: each folder still lands at its TVI_SORT place.
    m_tree.InsertSortedItems(hParent, std::move(names));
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

// A folder the listing of hParent did not show, opened by its name as any folder the
// program names is (without following links) and read into the tree.
HTREEITEM FolderTree::LookUp(HTREEITEM hParent, const CString& name, CString* pWhere, CString* pWhy) {
    const CString strPath = GetItemPath(hParent) + name;
    CString why;
    std::unique_ptr<Folder> folder = m_fs.OpenFolder(strPath + m_fs.Separator() + "*.*", &why);
    if (!folder) {
        if (!why.IsEmpty()) {
            if (pWhere) *pWhere = strPath;
            if (pWhy) *pWhy = why;
        }
        return nullptr;
    }
    HTREEITEM hItem = m_tree.InsertItem(name, hParent, TVI_SORT);
    AddSubfolders(hItem, *folder);
    return hItem;
}

HTREEITEM FolderTree::WalkToStartFolder(const CString& realPath, CString* pWhere, CString* pWhy) {
    const char sep = m_fs.Separator();
    const bool upper = m_fs.NamesCompareUpperCased();
    HTREEITEM hCurrent = nullptr;
    const CString strKey = FindDriveKey(realPath, &hCurrent);
    if (!hCurrent) return nullptr;
    CString strUnread;  // why the current level could not be read
    AddSubfolders(hCurrent, strKey + "*.*", &strUnread);

    const CString strWalk = realPath + sep;
    int nSearch = strKey.GetLength() + 1;
    for (int nSep; (nSep = strWalk.Find(sep, nSearch)) >= 0; nSearch = nSep + 2) {
        const CString strName = strWalk.Mid(nSearch - 1, nSep - nSearch + 1);
        if (strName.IsEmpty()) continue;  // the separator that closes the path
        CString strComponent = strName;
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
        if (!hMatch && !strUnread.IsEmpty()) {
            // A folder that may be passed but not listed keeps its names to itself: the
            // walk does not look them up, and says why it stopped.
            CString strPath = GetItemPath(hCurrent);
            if (!IsDriveItem(hCurrent)) strPath = strPath.Left(strPath.GetLength() - 1);
            if (pWhere) *pWhere = strPath;
            if (pWhy) *pWhy = strUnread;
            return nullptr;
        }
        strUnread.Empty();
        if (hMatch)
            AddSubfolders(hMatch, GetItemPath(hMatch) + "*.*", &strUnread);
        else if (!(hMatch = LookUp(hCurrent, strName, pWhere, pWhy)))
            return nullptr;  // never the last folder matched: that is not what was named
        hCurrent = hMatch;
    }
    return hCurrent;
}
