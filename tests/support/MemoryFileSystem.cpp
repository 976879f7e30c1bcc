/*
 * Models a Windows-style drive tree in memory behind the FileSystem interface. Drives map letters
 * to root Nodes that own their children, and Resolve walks a path part by part, matching names
 * upper-cased against the long or short name, optionally following junctions and checking owner
 * steps. OpenFolder and OpenSubfolder hand out MemoryFolder objects that snapshot a node's listing
 * when created and report each open and close back to the file system, so tests can read current
 * and peak open counts. Deletions go through a folder, are logged with the full path from PathOf,
 * and destroy the node.
 */
#include "tests/support/MemoryFileSystem.h"

#include <algorithm>

#include "platform/OwnerRule.h"

namespace {
// Upper-cases ASCII letters only; every other byte passes through, so non-ASCII names compare byte
// for byte.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Splits on backslashes and drops empty parts, so `\a\\b\` gives "a" and "b"; a forward slash
// stays inside its part.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// One open listing of a node; it counts itself open for its whole life, so a test sees how many
// folders a sweep holds at once.
class MemoryFolder : public Folder {
public:
    // Only non-root folders list "." and ".." first; children marked leftOut are kept out of the
    // snapshot, yet Child still finds them by name.
    MemoryFolder(MemoryFileSystem& fs, MemoryFileSystem::Node* node) : m_fs(fs), m_node(node) {
        m_fs.FolderOpened();
        if (node->parent) {
            m_entries.push_back({true, "."});
            m_entries.push_back({true, ".."});
        }
        for (auto& c : node->children)
            if (!c->leftOut) m_entries.push_back({c->directory, c->name});
    }
    ~MemoryFolder() override { m_fs.FolderClosed(); }
    bool Empty() const { return m_entries.empty(); }
    static EntryId IdOf(const MemoryFileSystem::Node* node) { return {1, reinterpret_cast<std::uintptr_t>(node)}; }
    FolderId Id() override { return IdOf(m_node); }

    // Entries come from the snapshot in order. When listingBreaksAfter is n (0 or more), n entries
    // are given and the next call fails with a reason that ListingFailure reports, telling a
    // broken listing from its end: with n = 2 in a non-root folder, "." and ".." come back and the
    // third call fails.
    bool Next(FindData& entry) override {
        if (m_next >= m_entries.size()) return false;
        if (m_node->listingBreaksAfter >= 0 && m_next >= static_cast<size_t>(m_node->listingBreaksAfter)) {
            m_failure = "The data is invalid.";
            return false;
        }
        entry = m_entries[m_next++];
        return true;
    }
    CString ListingFailure() override { return m_failure; }
    // Searches all children, leftOut ones too, by upper-cased long name only (short names are not
    // matched here, unlike Resolve); the first match wins.
    MemoryFileSystem::Node* Child(const CString& name) {
        for (auto& c : m_node->children)
            if (Upper(c->name) == Upper(name.str())) return c.get();
        return nullptr;
    }
    // A missing child and unreadable times both return false, but only unreadable times set a
    // reason; with pWhy given it is always overwritten, so no earlier reason is left behind.
    bool GetTimes(const CString& name, EntryTimes& times, CString* pWhy = nullptr) override {
        auto* c = Child(name);
        if (pWhy) *pWhy = c && c->timesUnreadable ? "The device is not ready." : "";
        if (!c || c->timesUnreadable) return false;
        times = {c->lastAccess, c->lastWrite, c->created, c->mountPoint, IdOf(c), c->special};
        return true;
    }
    // A mount point or a file is refused with an empty reason, looking to the caller like a
    // missing name; only an unlistable folder gets a reason.
    std::unique_ptr<Folder> OpenSubfolder(const CString& name, CString* pWhy = nullptr) override {
        auto* c = Child(name);
        if (pWhy) *pWhy = c && c->directory && c->unlistable ? "Access is denied." : "";
        if (!c || !c->directory || c->unlistable || c->mountPoint) return nullptr;
        return std::make_unique<MemoryFolder>(m_fs, c);
    }
    // The argument is ignored; only the node's locked flag decides.
    bool TryLock(bool) override { return !m_node->locked; }
    std::unique_ptr<Folder> OpenParent() override {
        if (!m_node->parent) return nullptr;
        return std::make_unique<MemoryFolder>(m_fs, m_node->parent);
    }
    // Checks run in this order: a missing name, a folder, or a different node under the same name
    // (pSame given and ids differ) gives Changed before read-only is judged, then undeletable.
    // With bJudgeOnly the verdict comes back with nothing removed or logged, so a dry run meets
    // the same outcomes as a real one.
    Removal DeleteFile(const CString& name, bool bReadOnlyToo, const EntryId* pSame, bool bJudgeOnly) override {
        auto* c = Child(name);
        if (!c || c->directory || (pSame && !(IdOf(c) == *pSame))) return Removal::Changed;
        if (c->readOnly && !bReadOnlyToo) return Removal::ReadOnly;
        if (c->undeletable) return Removal(Removal::Failed, "Access is denied.");
        if (bJudgeOnly) return Removal::Done;
        m_fs.Record("delete " + m_fs.PathOf(c));
        Remove(c);
        return Removal::Done;
    }
    // A non-empty folder counts as Changed only on a real removal, so a judge-only pass can
    // approve a folder whose contents are still there. Read-only folders are refused with no flag
    // to override, unlike files.
    Removal RemoveDirectory(const CString& name, const EntryId* pSame, bool bJudgeOnly) override {
        auto* c = Child(name);
        if (!c || !c->directory || (pSame && !(IdOf(c) == *pSame))) return Removal::Changed;
        if (!bJudgeOnly && !c->children.empty()) return Removal::Changed;
        if (c->readOnly) return Removal::ReadOnly;
        if (c->undeletable) return Removal(Removal::Failed, "Access is denied.");
        if (bJudgeOnly) return Removal::Done;
        m_fs.Record("rmdir " + m_fs.PathOf(c));
        Remove(c);
        return Removal::Done;
    }

private:
    // Erasing the owning pointer destroys the node and its whole subtree; the snapshot in
    // m_entries keeps the name, so the listing under way still shows it.
    void Remove(MemoryFileSystem::Node* c) {
        auto& v = m_node->children;
        v.erase(std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }));
    }
    MemoryFileSystem& m_fs;
    MemoryFileSystem::Node* m_node;
    std::vector<FindData> m_entries;  // a snapshot: deleting does not disturb the listing
    size_t m_next = 0;
    // Empty until a listing breaks off; read back through ListingFailure.
    CString m_failure;
};
}  // namespace

MemoryFileSystem::MemoryFileSystem() = default;

// Replaces any earlier drive of the same letter along with its tree. The root's name carries the
// colon and backslash, which PathOf and GetLogicalDriveStrings use as is. Resolve and Create look
// the letter up upper-cased, so only a drive added in upper case can be reached by path.
void MemoryFileSystem::AddDrive(char letter, bool remote) {
    auto root = std::make_unique<Node>();
    root->name = std::string(1, letter) + ":\\";
    root->directory = true;
    m_drives[letter] = std::move(root);
    m_remote[letter] = remote;
}

// Returns nullptr when a part is missing, when a file is asked to hold a further part, when a step
// is refused, or after 40 nested junctions.
MemoryFileSystem::Node* MemoryFileSystem::Resolve(const std::string& path, bool bFollow, Resolved* pUnsafe, int links) {
    if (path.rfind("\\\\?\\", 0) == 0) return Resolve(path.substr(4), bFollow, pUnsafe, links);  // the long-path prefix
    if (path.rfind("\\\\", 0) == 0) return nullptr;  // shares are not modelled
    // Anything not starting with a letter and colon is taken relative to C:\, so "a\b" becomes
    // "C:\a\b" and a lone "C" becomes "C:\C".
    if (path.size() < 2 || path[1] != ':')
        return path.empty()
                   ? nullptr
                   : Resolve("C:\\" + path, bFollow, pUnsafe, links);  // relative: the current folder is the root of C
    auto d = m_drives.find(Upper(path.substr(0, 1))[0]);
    if (d == m_drives.end()) return nullptr;
    // Owners go to UnsafeOwnerStep as decimal strings.
    const std::string running = std::to_string(m_runningUser);
    // A step refused: where it starts and where it leads.
    auto unsafe = [&](const Node* from, const Node* to) {
        if (!pUnsafe ||
            !UnsafeOwnerStep(std::to_string(from->owner), std::to_string(to->owner), running, kPosixTrustedOwners))
            return false;
        pUnsafe->from = CString(PathOf(from));
        pUnsafe->fromOwner = CString(("user " + std::to_string(from->owner)).c_str());
        pUnsafe->to = CString(PathOf(to));
        return true;
    };
    Node* node = d->second.get();
    // A path of just "X:" has no parts and resolves to its drive root.
    for (const std::string& part : Split(path.substr(2))) {
        if (part == ".") continue;
        Node* next = nullptr;
        if (part == "..") {
            // ".." at a drive root stays there; the owner check below then compares the root with
            // itself.
            next = node->parent ? node->parent : node;
        } else {
            if (!node->directory) return nullptr;
            // No break: when one child's long name and another's short name both match, the later
            // child in creation order wins.
            for (auto& c : node->children)
                if (Upper(c->name) == Upper(part) || (!c->shortName.empty() && Upper(c->shortName) == Upper(part)))
                    next = c.get();
            if (!next) return nullptr;
        }
        if (unsafe(node, next)) return nullptr;
        // The junction's whole target path is resolved afresh with one more link counted, then the
        // walk goes on from the target; the step from the junction to its target is owner-checked
        // as well.
        if (bFollow && !next->junction.empty()) {
            if (links >= 40) return nullptr;  // a loop of junctions
            Node* target = Resolve(next->junction, true, pUnsafe, links + 1);
            if (!target || unsafe(next, target)) return nullptr;
            next = target;
        }
        node = next;
    }
    return node;
}

// No junctions followed and no owners checked, so a test gets the junction node itself.
MemoryFileSystem::Node* MemoryFileSystem::Find(const std::string& path) { return Resolve(path, false); }

// Each missing part is created; every part but the last is made a folder, the last only when
// asked. Existing parts are reused unchanged, times included. CTime(-1) means m_now, read
// directly, so the clock neither ticks nor counts a read. The drive must exist, or at throws.
MemoryFileSystem::Node* MemoryFileSystem::Create(const std::string& path, bool directory, CTime written) {
    if (written == CTime(-1)) written = m_now;
    Node* node = m_drives.at(Upper(path.substr(0, 1))[0]).get();
    std::vector<std::string> parts = Split(path.substr(2));
    for (size_t i = 0; i < parts.size(); ++i) {
        Node* next = nullptr;
        for (auto& c : node->children)
            if (Upper(c->name) == Upper(parts[i])) next = c.get();
        if (!next) {
            auto n = std::make_unique<Node>();
            n->name = parts[i];
            n->directory = i + 1 < parts.size() || directory;
            n->lastWrite = n->lastAccess = n->created = written;
            n->parent = node;
            next = n.get();
            node->children.push_back(std::move(n));
        }
        node = next;
    }
    return node;
}

MemoryFileSystem::Node* MemoryFileSystem::AddFolder(const std::string& path, CTime written) {
    return Create(path, true, written);
}
MemoryFileSystem::Node* MemoryFileSystem::AddFile(const std::string& path, CTime written) {
    return Create(path, false, written);
}

// The root's name already ends in a backslash, so none is added after it: child "x" of "C:\" gives
// "C:\x".
std::string MemoryFileSystem::PathOf(const Node* node) const {
    if (!node->parent) return node->name;
    std::string parent = PathOf(node->parent);
    if (parent.back() != '\\') parent += '\\';
    return parent + node->name;
}

// Only patterns ending in "*.*" are taken; the rest, e.g. "C:\a\" from "C:\a\*.*", is resolved
// without following junctions or checking owners.
std::unique_ptr<Folder> MemoryFileSystem::OpenFolder(const CString& pattern, CString* pWhy) {
    const std::string& p = pattern.str();
    if (p.size() < 3 || p.compare(p.size() - 3, 3, "*.*") != 0) return nullptr;
    Node* node = Resolve(p.substr(0, p.size() - 3), false);
    if (pWhy) *pWhy = !node || !node->directory ? "The system cannot find the path specified." : "";
    if (node && node->directory && node->unlistable && pWhy) *pWhy = "Access is denied.";
    if (!node || !node->directory || node->unlistable) return nullptr;
    auto folder = std::make_unique<MemoryFolder>(*this, node);
    if (folder->Empty()) return nullptr;  // a drive root with no entries lists nothing
    return folder;
}

bool MemoryFileSystem::Exists(const CString& path) {
    const std::string& p = path.str();
    // Wildcards make a path absent, except the "?" of a leading "\\?\", which the search starts
    // after. Junctions are followed, so one leading nowhere does not exist.
    if (p.find_first_of("*?", p.rfind("\\\\?\\", 0) == 0 ? 4 : 0) != std::string::npos) return false;
    return Resolve(p, true) != nullptr;
}

// With current folder "C:\work": "x" gives "C:\work\x", "\x" gives "C:\x", "C:x" gives
// "C:\work\x", "D:x" gives "D:\x".
CString MemoryFileSystem::AbsolutePath(const CString& path) {
    const std::string& p = path.str();
    if (m_cwd.empty() || p.empty() || p.rfind("\\\\", 0) == 0) return path;
    if (p.size() >= 3 && p[1] == ':' && p[2] == '\\') return path;
    std::string base = m_cwd, rest = p;
    if (p.size() >= 2 && p[1] == ':') {
        if (Upper(p.substr(0, 1)) != Upper(m_cwd.substr(0, 1))) base = p.substr(0, 2) + "\\";
        rest = p.substr(2);
    } else if (p[0] == '\\') {
        base = m_cwd.substr(0, 3);
        rest = p.substr(1);
    }
    if (base.back() != '\\') base += '\\';
    return CString(base + rest);
}

// out.from is cleared first because Resolve fills it only on a refused step; non-empty afterwards
// means unsafe, even where the walk found nothing. realPath is rebuilt from the node, so followed
// junctions and short names come out long and real, and id matches MemoryFolder::Id for the same
// node.
FileSystem::Resolution MemoryFileSystem::ResolveFolder(const CString& path, Resolved& out) {
    const std::string p = path.str().rfind("\\\\?\\", 0) == 0 ? path.str().substr(4) : path.str();
    if (p.size() < 3 || p[1] != ':' || p[2] != '\\') return Resolution::kNotFound;  // no current folder here
    if (p.find_first_of("*?") != std::string::npos) return Resolution::kNotFound;   // no Windows name holds them
    out.from.Empty();
    Node* node = Resolve(p, true, &out);
    if (!out.from.IsEmpty()) return Resolution::kUnsafe;
    if (!node || !node->directory) return Resolution::kNotFound;
    out.realPath = CString(PathOf(node));
    out.id = FolderId{1, reinterpret_cast<std::uintptr_t>(node)};
    return Resolution::kFolder;
}

// Map order, so roots come sorted by letter.
std::vector<CString> MemoryFileSystem::GetLogicalDriveStrings() {
    std::vector<CString> v;
    for (auto& [letter, root] : m_drives) v.emplace_back(root->name);
    return v;
}

bool MemoryFileSystem::IsRemoteDrive(const CString& root) {
    if (root.GetLength() < 1) return false;
    // Matches the first character as given, without upper-casing.
    auto it = m_remote.find(root[0]);
    return it != m_remote.end() && it->second;
}

// Walks up from the node, using each short name where set; the root keeps its name. A trailing
// backslash in the input is kept. Junctions are not followed.
bool MemoryFileSystem::GetShortPathName(const CString& longPath, CString& shortPath) {
    const std::string& p = longPath.str();
    Node* node = Resolve(p, false);
    if (!node) return false;
    std::string result;
    for (Node* n = node; n; n = n->parent) {
        if (!n->parent) {
            result = n->name + result;
        } else {
            result = (n->shortName.empty() ? n->name : n->shortName) + (result.empty() ? "" : "\\") + result;
        }
    }
    if (!p.empty() && p.back() == '\\' && result.back() != '\\') result += '\\';
    shortPath = result;
    return true;
}

// Returns the time before the tick is added: with tick 5, reads give now, now+5, now+10, each
// counted for ClockReads.
CTime MemoryFileSystem::GetCurrentTime() {
    ++m_clockReads;
    CTime t = m_now;
    m_now = m_now + CTimeSpan(m_tick);
    return t;
}
