// The sweep without questions, on as many threads as it can get (down to the calling
// thread alone). Folders are tasks: a worker opens one relative to its parent, deletes
// what is old in it and queues its sub-folders, which an idle worker may take; a folder
// is removed once everything in it is done, by whichever worker finished last. Every
// operation is relative to an open folder, so it is as link-safe and race-safe as the
// sweep with questions.
//
// Open folders are one budget for all workers: a cache of folders whose sub-folders are
// still to come (least recently used given up first), and two for each worker's own use;
// the start folder stays open throughout. A folder no longer open is re-opened by name from its
// nearest open ancestor (or from one of its sub-folders through "..") and must be the
// same folder before anything in it is touched. Each folder keeps its name only, so
// memory does not grow with the square of the depth.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <list>
#include <mutex>
#include <thread>

#include "framework/AfxMessageBox.h"
#include "sweep/Age.h"
#include "ui/VarnokDlg.h"

class UnattendedSweep {
    struct Node {
        std::shared_ptr<Node> parent;
        CString name;      // in the parent; empty for the start folder
        EntryTimes times;  // its own, read before its contents were swept
        bool bHaveTimes = false;
        FolderId id;                   // what it was when opened; a re-opened folder must match
        CTime cutoff;                  // for its entries, taken when its sweep began
        std::atomic<long> pending{1};  // its own listing, and sub-folders not yet finished
        std::atomic<long> staying{0};  // entries that stay: not empty, never removed
        // Guarded by the cache's mutex.
        std::shared_ptr<Folder> open;
        std::list<Node*>::iterator lru;
        bool cached = false;
    };
    using NodeRef = std::shared_ptr<Node>;
    // A folder to list, or a share of the files of a large one for an idle worker.
    struct Task {
        NodeRef node;
        std::shared_ptr<std::vector<CString>> files;
    };
    static constexpr size_t kBatch = 512;
    // Where an entry is, for the few lines and messages that name it: built only then.
    struct EntryPlace {
        const UnattendedSweep* sweep;
        const Node* node;
        const CString* name;
        CString Path() const { return (node->parent ? sweep->PathOf(node) + sweep->m_sep : sweep->m_prefix) + *name; }
    };

public:
    UnattendedSweep(CVarnokDlg& dlg, const CVarnokDlg::SweepOptions& o, std::unique_ptr<Folder> top,
                    const CString& strPattern, int nThreads)
        : m_dlg(dlg), m_o(o), m_sep(dlg.m_fs.Separator()), m_prefix(strPattern.Left(strPattern.GetLength() - 3)) {
        m_root = std::make_shared<Node>();
        m_root->id = top->Id();
        m_root->open = std::move(top);  // never given up
        // Each worker needs two folders of its own at a time; what is left keeps folders
        // open for their sub-folders. Too few descriptors: fewer workers, down to one.
        const int budget = dlg.m_fs.MaxOpenFolders();
        m_nWorkers = std::clamp(budget / 6, 1, std::max(1, nThreads));
        m_capacity = static_cast<size_t>(std::max(0, budget - 2 * m_nWorkers));
        m_queues.resize(static_cast<size_t>(m_nWorkers));
        // Files of one folder shared out need another open of that folder for each worker.
        m_bBatches = m_nWorkers > 1 && m_root->open->Duplicate() != nullptr;
    }

    bool Run() {
        m_outstanding = 1;
        m_queues[0].push_back({m_root, nullptr});
        // The threads it can get: a limit on tasks leaves the work to fewer, or to this one.
        std::vector<std::thread> threads;
        for (int i = 1; i < m_nWorkers; ++i) {
            try {
                threads.emplace_back([this, i] { Work(i); });
            } catch (...) {
                break;
            }
        }
        Work(0);
        for (std::thread& t : threads) t.join();
        // Messages in the order of their paths, the same on every run and thread count.
        std::sort(m_unlistable.begin(), m_unlistable.end(),
                  [](const auto& a, const auto& b) { return a.first.str() < b.first.str(); });
        for (const auto& [path, pattern] : m_unlistable) m_dlg.ReportUnlistable(pattern);
        if (!m_fatal.IsEmpty()) m_dlg.m_tally.AddFailure("the sweep stopped: " + m_fatal, m_prefix);
        return false;  // nothing is asked, so nothing is cancelled
    }

private:
    void Work(int me) {
        bool bCounted = false;
        for (Task task; Take(me, task);) {
            const NodeRef& node = task.node;
            if (!bCounted) {
                bCounted = true;
                ++m_dlg.m_tally.nThreads;
            }
            std::shared_ptr<Folder> folder;
            try {
                folder = task.files ? SweepFiles(node, *task.files) : Sweep(node, me);
            } catch (const std::exception& e) {
                Fatal(e.what());
            } catch (...) {
                Fatal("unexpected error");
            }
            ListingDone(node, std::move(folder));
        }
    }

    // Anything unexpected stops the sweep cleanly: what is under way finishes, nothing
    // more is deleted, and the run says so.
    void Fatal(const char* what) {
        m_dlg.m_tally.bStop = true;
        std::lock_guard<std::mutex> lock(m_messageMutex);
        if (m_fatal.IsEmpty()) m_fatal = what;
    }

    bool Take(int me, Task& task) {
        std::unique_lock<std::mutex> lock(m_taskMutex);
        for (;;) {
            auto& own = m_queues[static_cast<size_t>(me)];
            if (!own.empty()) {
                task = std::move(own.back());
                own.pop_back();
                return true;
            }
            // Another worker's oldest folder: the top of its subtree, the most work.
            for (auto& q : m_queues)
                if (!q.empty()) {
                    task = std::move(q.front());
                    q.pop_front();
                    return true;
                }
            if (m_outstanding == 0) return false;
            ++m_idle;
            m_taskReady.wait(lock);
            --m_idle;
        }
    }

    void Queue(int me, Task task) {
        {
            std::lock_guard<std::mutex> lock(m_taskMutex);
            m_queues[static_cast<size_t>(me)].push_back(std::move(task));
        }
        m_taskReady.notify_one();
    }

    CString PathOf(const Node* node) const {
        std::vector<const CString*> names;
        for (const Node* n = node; n->parent; n = n->parent.get()) names.push_back(&n->name);
        CString path = m_prefix;
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            path += **it;
            if (it + 1 != names.rend()) path += m_sep;
        }
        return path;
    }
    CString PatternOf(const Node* node) const { return node->parent ? PathOf(node) + m_sep + "*.*" : m_prefix + "*.*"; }
    void Unlistable(Node* node) {
        node->staying.fetch_add(1);  // whatever it holds stays, and so does it
        const CString pattern = PatternOf(node);
        std::lock_guard<std::mutex> lock(m_messageMutex);
        m_unlistable.emplace_back(PathOf(node), pattern);
    }

    // Lists one folder: deletes its old files, queues its sub-folders. Returns the folder,
    // still open, for what comes after its listing.
    std::shared_ptr<Folder> Sweep(const NodeRef& node, int me) {
        if (m_dlg.m_tally.bStop) return nullptr;
        std::shared_ptr<Folder> folder = Acquire(node.get());
        if (!folder) {
            Unlistable(node.get());
            return nullptr;
        }
        node->cutoff = CutoffFor(m_dlg.m_fs.GetCurrentTime(), m_o.nDays);
        ShowProgress(node.get());
        std::vector<NodeRef> children;
        std::vector<CString> batch;  // files for an idle worker
        FindData entry;
        const EntryPlace place{this, node.get(), &entry.strName};
        const std::function<CString()> pathOf = [p = &place] { return p->Path(); };
        while (!m_dlg.m_tally.bStop && folder->Next(entry)) {
            const CString& strName = entry.strName;
            if (!entry.bDirectory) {
                // A worker waits: it takes the next files while this one reads on.
                if (m_bBatches && (!batch.empty() || m_idle.load() > 0)) {
                    batch.push_back(strName);
                    if (batch.size() == kBatch) {
                        node->pending.fetch_add(1);
                        Queue(me, {node, std::make_shared<std::vector<CString>>(std::move(batch))});
                        batch.clear();
                    }
                    continue;
                }
                if (!SweepFile(*folder, strName, node->cutoff, pathOf)) node->staying.fetch_add(1);
                continue;
            }
            if (strName == "." || strName == "..") continue;
            EntryTimes times;
            const bool bHaveTimes = folder->GetTimes(strName, times);
            if (bHaveTimes && times.bMountPoint) {  // another file system: an entry of its own
                node->staying.fetch_add(1);
                continue;
            }
            if (!m_o.bSubDirs) {
                if (!(m_o.bDeleteDirs &&
                      RemoveIfOldAndEmpty(*folder, strName, times, bHaveTimes, node->cutoff, pathOf, nullptr)))
                    node->staying.fetch_add(1);
                continue;
            }
            auto child = std::make_shared<Node>();
            child->parent = node;
            child->name = strName;
            child->times = times;
            child->bHaveTimes = bHaveTimes;
            children.push_back(std::move(child));
        }
        for (const CString& strName : batch) {
            const EntryPlace here{this, node.get(), &strName};
            if (!SweepFile(*folder, strName, node->cutoff, [p = &here] { return p->Path(); }))
                node->staying.fetch_add(1);
        }
        folder->Forget();  // what it read is this thread's, and the folder may now be shared
        {
            std::lock_guard<std::mutex> lock(m_taskMutex);
            auto& own = m_queues[static_cast<size_t>(me)];
            // Last in, first out: the first sub-folder listed is swept first. Counted as each
            // is queued, so that a failure here leaves the counts true.
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                own.push_back({*it, nullptr});
                ++m_outstanding;
                node->pending.fetch_add(1);
            }
        }
        if (!children.empty()) {
            Cache(node.get(), folder);
            m_taskReady.notify_all();
        }
        return folder;
    }

    // A share of a large folder's files, on a folder of this thread's own.
    std::shared_ptr<Folder> SweepFiles(const NodeRef& node, const std::vector<CString>& files) {
        if (m_dlg.m_tally.bStop) return nullptr;
        bool bShared = false;
        std::shared_ptr<Folder> folder = Acquire(node.get(), &bShared);
        if (folder && bShared) folder = folder->Duplicate();  // others use that one
        if (!folder) {
            node->staying.fetch_add(static_cast<long>(files.size()));
            return nullptr;
        }
        for (const CString& strName : files) {
            const EntryPlace here{this, node.get(), &strName};
            if (!SweepFile(*folder, strName, node->cutoff, [p = &here] { return p->Path(); }))
                node->staying.fetch_add(1);
        }
        return folder;
    }

    // True when the file went (or, in a preview, would go).
    bool SweepFile(Folder& folder, const CString& strName, CTime cutoff, const std::function<CString()>& pathOf) {
        if (!m_dlg.MatchesFileType(strName)) return false;
        EntryTimes times;
        if (!folder.GetTimes(strName, times) || !IsOld(times, cutoff, m_o.bLastAccess)) return false;
        return m_dlg.RemoveEntry(folder, strName, false, nullptr, pathOf);
    }

    // Removes a sub-folder when it is old and empty. `node`, when given, is the sub-folder
    // as swept: what stays in it is known without listing it again.
    bool RemoveIfOldAndEmpty(Folder& parent, const CString& strName, const EntryTimes& times, bool bHaveTimes,
                             CTime cutoff, const std::function<CString()>& pathOf, const Node* node) {
        if (!bHaveTimes || !IsOld(times, cutoff, m_o.bLastAccess)) return false;  // unreadable times: kept
        if (node && node->staying.load() > 0) return false;
        if (!m_dlg.m_bPreview || !node) {
            std::unique_ptr<Folder> sub = parent.OpenSubfolder(strName);
            if (!sub || !(sub->Id() == times.id) || m_dlg.CountFolderEntries(std::move(sub)) != 0) return false;
        }
        return m_dlg.RemoveEntry(parent, strName, true, &times.id, pathOf);
    }

    // A folder's listing is done; when nothing in it is pending either, it is finished, and
    // so, in turn, may be the folders above it.
    void ListingDone(const NodeRef& start, std::shared_ptr<Folder> inHand) {
        if (start->pending.fetch_sub(1) != 1) return;
        NodeRef node = start;
        for (;;) {
            Uncache(node.get());
            NodeRef parent = node->parent;
            if (!parent) {
                Finished();
                return;
            }
            bool bRemoved = false;
            try {
                // The parent is needed to remove this folder, and soon for its next sub-folder.
                std::shared_ptr<Folder> above;
                const bool bRemovable = m_o.bDeleteDirs && node->staying.load() == 0;
                if (bRemovable || parent->pending.load() > 1) above = AcquireAbove(parent.get(), std::move(inHand));
                inHand.reset();
                if (bRemovable && above) {
                    const std::function<CString()> pathOf = [this, n = node.get()] { return PathOf(n); };
                    bRemoved = RemoveIfOldAndEmpty(*above, node->name, node->times, node->bHaveTimes, parent->cutoff,
                                                   pathOf, node.get());
                }
                inHand = std::move(above);
            } catch (const std::exception& e) {
                Fatal(e.what());
            } catch (...) {
                Fatal("unexpected error");
            }
            if (!bRemoved) parent->staying.fetch_add(1);
            {
                std::lock_guard<std::mutex> lock(m_taskMutex);
                --m_outstanding;
            }
            // Finished: it lets go of the folder above, so that a chain of any depth is freed
            // one folder at a time rather than by a recursion as deep as the chain.
            node->parent.reset();
            if (parent->pending.fetch_sub(1) != 1) return;
            node = std::move(parent);
        }
    }

    void Finished() {
        {
            std::lock_guard<std::mutex> lock(m_taskMutex);
            --m_outstanding;
        }
        m_taskReady.notify_all();
    }

    // The open folder of a node: cached, or opened down from its nearest open ancestor,
    // each folder on the way checked to be the one it was.
    std::shared_ptr<Folder> Acquire(Node* node, bool* pShared = nullptr) {
        std::vector<Node*> chain;
        std::shared_ptr<Folder> folder;
        {
            std::lock_guard<std::mutex> lock(m_cacheMutex);
            Node* n = node;
            for (; !n->open; n = n->parent.get()) chain.push_back(n);
            folder = n->open;
            Touch(n);
        }
        if (pShared) *pShared = chain.empty();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            Node* n = *it;
            std::shared_ptr<Folder> sub = folder->OpenSubfolder(n->name);
            if (!sub) return nullptr;
            const FolderId id = sub->Id();
            const FolderId expected = n->bHaveTimes ? n->times.id : n->id;
            if (!(expected == FolderId{}) && !(id == expected)) return nullptr;  // another folder stands there now
            n->id = id;
            folder = std::move(sub);
            if (n != node) Cache(n, folder);
        }
        return folder;
    }

    // The parent of the folder in hand: cached, or through "..", checked; else from above.
    std::shared_ptr<Folder> AcquireAbove(Node* parent, std::shared_ptr<Folder> inHand) {
        {
            std::lock_guard<std::mutex> lock(m_cacheMutex);
            if (parent->open) {
                Touch(parent);
                return parent->open;
            }
        }
        if (inHand) {
            std::shared_ptr<Folder> up = inHand->OpenParent();
            if (up && up->Id() == parent->id) {
                Cache(parent, up);
                return up;
            }
        }
        inHand.reset();  // two at a time while walking down
        std::shared_ptr<Folder> folder = Acquire(parent);
        if (folder) Cache(parent, folder);
        return folder;
    }

    void Touch(Node* n) {  // with m_cacheMutex held
        if (n->cached) m_lru.splice(m_lru.begin(), m_lru, n->lru);
    }
    void Cache(Node* n, const std::shared_ptr<Folder>& folder) {
        if (m_capacity == 0) return;
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        if (n->open) return;
        if (m_lru.size() >= m_capacity) {
            Node* old = m_lru.back();
            m_lru.pop_back();
            old->cached = false;
            old->open.reset();
        }
        n->open = folder;
        m_lru.push_front(n);
        n->lru = m_lru.begin();
        n->cached = true;
    }
    void Uncache(Node* n) {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        if (!n->cached) return;
        m_lru.erase(n->lru);
        n->cached = false;
        n->open.reset();
    }

    // The folder being swept, for the window's status line: a few times a second.
    void ShowProgress(const Node* node) {
        using namespace std::chrono;
        const long long now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        long long last = m_lastProgress.load();
        if (now - last < 100 || !m_lastProgress.compare_exchange_strong(last, now)) return;
        m_dlg.m_tally.SetFolder(PathOf(node));
    }

    CVarnokDlg& m_dlg;
    const CVarnokDlg::SweepOptions m_o;
    const char m_sep;
    const CString m_prefix;  // the start folder's pattern less "*.*"
    NodeRef m_root;
    int m_nWorkers = 1;

    std::mutex m_taskMutex;
    std::condition_variable m_taskReady;
    std::vector<std::deque<Task>> m_queues;  // one per worker
    long m_outstanding = 0;                  // folders not yet finished
    std::atomic<int> m_idle{0};              // workers waiting for a task
    bool m_bBatches = false;

    std::mutex m_cacheMutex;
    std::list<Node*> m_lru;  // open folders kept for their sub-folders, most recent first
    size_t m_capacity = 0;

    std::mutex m_messageMutex;
    std::vector<std::pair<CString, CString>> m_unlistable;  // (path, pattern)
    CString m_fatal;
    std::atomic<long long> m_lastProgress{0};
};

bool CVarnokDlg::SweepUnattended(std::unique_ptr<Folder> folder, const CString& strPattern, const SweepOptions& options,
                                 int nThreads) {
    UnattendedSweep sweep(*this, options, std::move(folder), strPattern, nThreads);
    return sweep.Run();
}
