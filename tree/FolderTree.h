// The folder tree over a tree control: drives under two root groups, folders read one
// level at a time, item paths, and the walk down to a start folder. It knows no dialog.
#pragma once
#include "framework/CString.h"
#include "framework/CTreeCtrl.h"
#include "platform/FileSystem.h"

class FolderTree {
public:
    FolderTree(CTreeCtrl& tree, FileSystem& fs, HTREEITEM hLocalDrives, HTREEITEM hNetworkDrives)
        : m_tree(tree), m_fs(fs), m_hLocal(hLocalDrives), m_hNetwork(hNetworkDrives) {}

    // Every drive of the system under its group.
    void InsertDrives();
    bool IsRootGroup(HTREEITEM hItem) const { return hItem == m_hLocal || hItem == m_hNetwork; }
    bool IsDriveItem(HTREEITEM hItem) const { return IsRootGroup(m_tree.GetParentItem(hItem)); }
    // The pattern an item is read from: a drive from its text and one more separator (runs
    // of separators read as one), a folder from its item path.
    CString FillPattern(HTREEITEM hItem);
    // One level of sub-folders under hParent, each at its sorted place.
    // False when the folder could not be listed.
    // False when the folder cannot be listed; *pWhy then says why, when the system said.
    bool AddSubfolders(HTREEITEM hParent, const CString& strPattern, CString* pWhy = nullptr);
    // The same from a folder already open.
    void AddSubfolders(HTREEITEM hParent, Folder& folder);
    // The drive's text, then each folder name followed by one separator.
    CString GetItemPath(HTREEITEM hItem);
    void DeleteChildren(HTREEITEM hItem);
    // Opens the tree from the drive down along a real path, reading each level on the way.
    // Returns the start folder's item, or nullptr unless every component matched a folder.
    // A component missing from a listing that was read whole is looked up by name (a
    // network client's listing may lag behind the server). When a folder on the way is
    // there but cannot be read or opened, *pWhere names it and *pWhy says why.
    HTREEITEM WalkToStartFolder(const CString& realPath, CString* pWhere = nullptr, CString* pWhy = nullptr);

private:
    CString FindDriveKey(const CString& path, HTREEITEM* phDrive);
    HTREEITEM LookUp(HTREEITEM hParent, const CString& name, CString* pWhere, CString* pWhy);

    CTreeCtrl& m_tree;
    FileSystem& m_fs;
    HTREEITEM m_hLocal, m_hNetwork;
};
