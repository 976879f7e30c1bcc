// The one walk of every sweep. Folders are tasks: a worker opens one relative to its
// parent, judges what is in it, deletes what goes and queues its sub-folders, which an
// idle worker may take; a folder is removed once everything in it is done, by whichever
// worker finished last. Every operation is relative to an open folder, so nothing a link
// or a swapped folder points at is ever touched.
//
// With questions there is one worker, the calling thread, and a folder's listing pauses
// at each sub-folder until that sub-folder is done: the questions come depth-first in
// listing order, as the user reads them, and Cancel ends the walk where it stands.
//
// Open folders are one budget for all workers: two for each worker's own use at a time
// (the folder in hand from its last task is one of them, so a chain is walked down and
// climbed back one open at a time at any limit), the rest a cache of folders whose
// sub-folders are still to come (least recently used given up first); the start folder
// stays open throughout. A folder no longer open is re-opened by name from its nearest
// open ancestor (or from one of its sub-folders through "..") and must be the same folder
// before anything in it is touched. Each folder keeps its name only, so memory grows
// with the depth, not its square.
#include "sweep/SweepEngine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include "framework/afxdefs.h"
#include "sweep/Judgement.h"

namespace {

class SweepWalk {
    struct Node {
        std::shared_ptr<Node> parent;
        CString name;      // in the parent; empty for the start folder
        EntryTimes times;  // its own, read before its contents were swept
        bool bHaveTimes = false;
        CString timesFailure;            // why its times could not be read, when it is not simply gone
        FolderId id;                     // what it was when opened; a re-opened folder must match
        CTime cutoff;                    // for its entries, taken when its sweep began
        std::atomic<long> pending{1};    // its own listing, and what in it is not yet finished
        std::atomic<long> staying{0};    // entries that stay: it is not empty, never removed
        std::atomic<bool> bLost{false};  // could not be listed, or another folder stands there: told once
        // With questions: the rest of its listing while one of its sub-folders is swept.
        bool bFromRest = false;
        std::vector<FindData> rest;
        size_t next = 0;
        // Guarded by the cache's mutex.
        std::shared_ptr<Folder> open;     // kept for its sub-folders
        std::shared_ptr<Folder> listing;  // while it is listed and its files shared out
        std::list<Node*>::iterator lru;
        bool cached = false;
    };
    using NodeRef = std::shared_ptr<Node>;
    // A folder to list (or to list on from where it paused), or a share of the files of a
    // large one for an idle worker.
    struct Task {
        NodeRef node;
        std::shared_ptr<std::vector<CString>> files;
    };
    // The folder a worker holds after a task: the next one is often that folder again or
    // one of its sub-folders, opened from it without a walk down from an open ancestor.
    struct Hand {
        NodeRef node;
        std::shared_ptr<Folder> folder;
    };
    // Files of one folder handed to an idle worker at a time: on a network drive a few
    // dozen already keep a worker waiting long enough.
    static constexpr size_t kBatch = 512, kNetworkBatch = 32;
    // Where an entry is, for the few lines and messages that name it: built only then.
    struct EntryPlace {
        const SweepWalk* walk;
        const Node* node;
        const CString* name;
        CString Path() const { return (node->parent ? walk->PathOf(node) + walk->m_sep : walk->m_prefix) + *name; }
    };

public:
    SweepWalk(FileSystem& fs, SweepRequest& r, SweepTally& tally, SweepSink& sink)
        : m_fs(fs), m_tally(tally), m_sink(sink),
          m_judgement(std::move(r.patterns), std::move(r.protect), r.nDays, r.bLastAccess, r.bDeleteDirs,
                      std::move(r.keep), r.bChangeAge),
          m_bAsk(r.bPrompt && !r.bPreview), m_bWhole(r.bWholeFolders), m_bSubDirs(r.bSubDirs), m_bReadOnly(r.bReadOnly),
          m_bPreview(r.bPreview), m_bList(r.bListDeletions), m_pStop(r.pStop),
          m_batch(r.bNetworkDrive ? kNetworkBatch : kBatch), m_sep(fs.Separator()),
          m_prefix(r.strPattern.Left(r.strPattern.GetLength() - 3)) {
        m_root = std::make_shared<Node>();
        m_root->id = r.start->Id();
        m_root->open = std::move(r.start);  // never given up
        // Each worker needs two folders of its own at a time; what is left keeps folders
        // open for their sub-folders. Too few descriptors: fewer workers, down to one.
        const int budget = fs.MaxOpenFolders();
        const int threads = m_bAsk || !m_bSubDirs ? 1 : std::max(1, r.nThreads);
        m_nWorkers = std::clamp(budget / 6, 1, threads);
        m_capacity = static_cast<size_t>(std::max(0, budget - 2 * m_nWorkers));
        m_queues.resize(static_cast<size_t>(m_nWorkers));
    }

    SweepResult Run() {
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
                  [](const Unlisted& a, const Unlisted& b) { return a.path.str() < b.path.str(); });
        m_unlistable.erase(std::unique(m_unlistable.begin(), m_unlistable.end(),
                                       [](const Unlisted& a, const Unlisted& b) { return a.path == b.path; }),
                           m_unlistable.end());
        for (const Unlisted& entry : m_unlistable) m_sink.Unlistable(entry.pattern, entry.why);
        if (!m_fatal.IsEmpty()) m_tally.AddFailure("the sweep stopped: " + m_fatal, m_prefix);
        SweepResult result;
        result.bCancelled = m_bCancelled;
        result.bStopped = Stopping();
        return result;
    }

private:
    bool Stopping() const {
        return m_bStop.load(std::memory_order_relaxed) || m_tally.bStop.load() || (m_pStop && m_pStop->load());
    }

    void Work(int me) {
        bool bCounted = false;
        Hand hand;
        for (Task task; Take(me, task);) {
            const NodeRef node = task.node;
            if (!bCounted) {
                bCounted = true;
                ++m_tally.nThreads;
            }
            try {
                if (task.files) {
                    hand = ListingDone(node, SweepFiles(node, *task.files, hand));
                } else {
                    bool bPaused = false;
                    std::shared_ptr<Folder> folder = Sweep(node, me, hand, bPaused);
                    hand = bPaused ? Hand{node, std::move(folder)} : ListingDone(node, std::move(folder));
                }
            } catch (const std::exception& e) {
                Fatal(e.what());
                hand = {};
            } catch (...) {
                Fatal("unexpected error");
                hand = {};
            }
        }
    }

    // Anything unexpected stops the sweep cleanly: what is under way finishes, nothing
    // more is deleted, and the run says so.
    void Fatal(const char* what) {
        m_bStop = true;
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

    // bFolder: a sub-folder, counted as outstanding until it is finished.
    void Queue(int me, Task task, bool bFolder = false) {
        {
            std::lock_guard<std::mutex> lock(m_taskMutex);
            if (bFolder) ++m_outstanding;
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

    // Nothing in `node` is touched, and it stays, with the folders above it. `lost` is where
    // the way to it failed: itself, or a folder above it that was swapped meanwhile, told
    // once for all below it.
    void Unlistable(Node* node, Node* lost, const CString& why) {
        node->staying.fetch_add(1);
        node->rest.clear();
        if (lost->bLost.exchange(true)) return;
        TellUnlistable(PathOf(lost), PatternOf(lost), why);
    }
    // While asking, the user hears of it at once, where the walk stands; otherwise after the walk.
    void TellUnlistable(const CString& path, const CString& pattern, const CString& why) {
        m_tally.AddUnlistable();
        if (m_bAsk) {
            m_sink.Unlistable(pattern, why);
            return;
        }
        std::lock_guard<std::mutex> lock(m_messageMutex);
        m_unlistable.push_back({path, pattern, why});
    }
    // A listing that broke off: what was not listed was never judged, and the folder stays.
    void CheckListing(Folder& folder, Node* node) {
        const CString why = folder.ListingFailure();
        if (why.IsEmpty()) return;
        node->staying.fetch_add(1);
        m_tally.AddFailure(why, node->parent ? PathOf(node) : m_prefix, SweepTally::What::List);
    }

    // Lists one folder, or lists on from where it paused: deletes what goes, queues its
    // sub-folders. Returns the folder, still open, for what comes after its listing.
    // bPaused: with questions, it stopped at a sub-folder, which is swept first.
    std::shared_ptr<Folder> Sweep(const NodeRef& node, int me, Hand& hand, bool& bPaused) {
        if (Stopping()) return nullptr;
        Node* lost = node.get();
        CString why;
        std::shared_ptr<Folder> folder = Acquire(node.get(), hand, &lost, &why);
        if (!folder) {
            Unlistable(node.get(), lost, why);
            return nullptr;
        }
        if (!node->bFromRest) {
            // A folder a program holds with an exclusive lock is that program's to clean.
            if (node->parent && !folder->TryLock(false)) {
                node->staying.fetch_add(1);
                return folder;
            }
            node->cutoff = m_judgement.Cutoff(m_fs.GetCurrentTime());
        }
        ShowProgress(node.get());
        std::vector<NodeRef> children;
        std::vector<CString> batch;  // files for an idle worker
        FindData entry;
        const EntryPlace place{this, node.get(), &entry.strName};
        const std::function<CString()> pathOf = [p = &place] { return p->Path(); };
        auto nextEntry = [&] {
            if (!node->bFromRest) return folder->Next(entry);
            if (node->next >= node->rest.size()) return false;
            entry = std::move(node->rest[node->next++]);
            return true;
        };
        const bool bShare = m_nWorkers > 1;
        bool bSharedChildren = false;
        while (!Stopping() && nextEntry()) {
            const CString& strName = entry.strName;
            if (!entry.bDirectory) {
                // A worker waits: it takes the next files while this one reads on.
                if (bShare && (!batch.empty() || m_idle.load() > 0)) {
                    if (batch.empty()) SetListing(node.get(), folder);
                    batch.push_back(strName);
                    if (batch.size() == m_batch) {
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
            if (m_judgement.FolderProtected(strName)) {  // nothing in it is looked at
                node->staying.fetch_add(1);
                continue;
            }
            if (m_bWhole && !node->parent && m_judgement.NameMatches(strName)) {
                SweepWholeFolder(*folder, strName, node->cutoff, pathOf());
                continue;
            }
            EntryTimes times;
            CString timesFailure;
            const bool bHaveTimes = folder->GetTimes(strName, times, &timesFailure);
            if (bHaveTimes && times.bMountPoint) {  // another file system: an entry of its own
                node->staying.fetch_add(1);
                continue;
            }
            if (!m_bSubDirs) {
                if (!bHaveTimes && !timesFailure.IsEmpty() && m_judgement.DeleteDirs()) {
                    // Perhaps an old empty folder: nobody could tell.
                    m_tally.AddFailure(timesFailure, pathOf(), SweepTally::What::Judge);
                    node->staying.fetch_add(1);
                    continue;
                }
                if (!RemoveIfOldAndEmpty(*folder, strName, times, bHaveTimes, node->cutoff, pathOf, nullptr))
                    node->staying.fetch_add(1);
                continue;
            }
            auto child = std::make_shared<Node>();
            child->parent = node;
            child->name = strName;
            child->times = times;
            child->bHaveTimes = bHaveTimes;
            child->timesFailure = std::move(timesFailure);
            if (m_bAsk) {
                // The sub-folder first, then the rest of this listing, kept here.
                if (!node->bFromRest) {
                    std::vector<FindData> rest;
                    for (FindData e; folder->Next(e);) rest.push_back(std::move(e));
                    CheckListing(*folder, node.get());
                    node->rest = std::move(rest);
                    node->next = 0;
                    node->bFromRest = true;
                }
                {
                    std::lock_guard<std::mutex> lock(m_taskMutex);
                    ++m_outstanding;
                    node->pending.fetch_add(1);
                    auto& own = m_queues[static_cast<size_t>(me)];
                    own.push_back({node, nullptr});
                    own.push_back({std::move(child), nullptr});
                }
                Cache(node.get(), folder);
                bPaused = true;
                return folder;
            }
            if (bShare) {
                // Out at once, on the open being read: on a network drive each sub-folder's
                // stat is a round trip, and the workers need not wait for all of them.
                SetListing(node.get(), folder);
                node->pending.fetch_add(1);
                bSharedChildren = true;
                Queue(me, {std::move(child), nullptr}, true);
                continue;
            }
            children.push_back(std::move(child));
        }
        if (!node->bFromRest && !Stopping()) CheckListing(*folder, node.get());
        if (bSharedChildren) Cache(node.get(), folder);  // kept for them before the listing lets go
        if (!batch.empty() || bShare) SetListing(node.get(), nullptr);
        for (const CString& strName : batch) {
            const EntryPlace here{this, node.get(), &strName};
            if (!SweepFile(*folder, strName, node->cutoff, [p = &here] { return p->Path(); }))
                node->staying.fetch_add(1);
        }
        node->rest = {};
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

    // A share of a large folder's files: on the open its lister reads, or the one kept for
    // its sub-folders, else opened again; one open serves every thread.
    std::shared_ptr<Folder> SweepFiles(const NodeRef& node, const std::vector<CString>& files, Hand& hand) {
        if (Stopping()) return nullptr;
        std::shared_ptr<Folder> folder;
        {
            std::lock_guard<std::mutex> lock(m_cacheMutex);
            folder = node->listing ? node->listing : node->open;
        }
        Node* lost = node.get();
        CString why;
        if (!folder) folder = Acquire(node.get(), hand, &lost, &why);
        if (!folder) {
            Unlistable(node.get(), lost, why);
            return nullptr;
        }
        for (const CString& strName : files) {
            if (Stopping()) break;
            const EntryPlace here{this, node.get(), &strName};
            if (!SweepFile(*folder, strName, node->cutoff, [p = &here] { return p->Path(); }))
                node->staying.fetch_add(1);
        }
        return folder;
    }

    // True when the file went (or, in a preview, would go).
    bool SweepFile(Folder& folder, const CString& strName, CTime cutoff, const std::function<CString()>& pathOf) {
        if (!m_judgement.NameMatches(strName)) return false;  // before any file-system work
        EntryTimes times;
        CString why;
        const bool bHaveTimes = folder.GetTimes(strName, times, &why);
        if (!bHaveTimes) return Unjudged(strName, why, pathOf);
        if (!m_judgement.FileGoes(strName, &times, cutoff)) return false;
        if (!m_bAsk) return Remove(folder, strName, false, nullptr, pathOf);
        if (Stopping()) return false;
        switch (m_sink.Ask(SweepSink::Kind::File, pathOf(), times, m_judgement.LastAccess())) {
        case IDYES: {
            // The file may have been rewritten or replaced while the question was open:
            // only the very file that was shown, and only while it still goes, goes.
            folder.Forget();
            EntryTimes now;
            if (!folder.GetTimes(strName, now, &why)) return Unjudged(strName, why, pathOf);
            if (!(now.id == times.id) || !m_judgement.FileGoes(strName, &now, cutoff)) return false;
            return Remove(folder, strName, false, &times.id, pathOf);
        }
        case IDCANCEL: Cancel(); return false;
        default: return false;
        }
    }

    // A matching file whose times could not be read: gone meanwhile is nothing to say; any
    // other reason leaves it behind unjudged, which the run must say.
    bool Unjudged(const CString& strName, const CString& why, const std::function<CString()>& pathOf) {
        if (!why.IsEmpty() && !m_judgement.Protected(strName))
            m_tally.AddFailure(why, pathOf(), SweepTally::What::Judge);
        return false;
    }

    // Removes a sub-folder when it may go and is empty, asking first while prompting.
    // `node`, when given, is the sub-folder as swept: what stays in it is known then.
    bool RemoveIfOldAndEmpty(Folder& parent, const CString& strName, const EntryTimes& times, bool bHaveTimes,
                             CTime cutoff, const std::function<CString()>& pathOf, const Node* node) {
        if (Stopping() || !m_judgement.FolderMayGo(bHaveTimes ? &times : nullptr, cutoff)) return false;
        if (node && node->staying.load() > 0) return false;
        // A folder that cannot be opened or listed to its end is an old folder left behind:
        // said, whether or not its sub-folders were to be swept.
        bool bTold = false;
        auto isEmpty = [&] {
            if (m_bPreview && node) return true;  // nothing was deleted in it: what stays was counted
            CString why;
            std::unique_ptr<Folder> sub = parent.OpenSubfolder(strName, &why);
            if (!sub) {
                if (!why.IsEmpty() && !bTold) TellUnlistable(pathOf(), pathOf() + m_sep + "*.*", why);
                bTold = true;
                return false;
            }
            if (!(sub->Id() == times.id)) return false;
            const long count = CountEntries(*sub);
            if (count < 0 && !bTold) m_tally.AddFailure(sub->ListingFailure(), pathOf(), SweepTally::What::List);
            bTold = bTold || count < 0;
            return count == 0;
        };
        if (!isEmpty()) return false;
        if (m_bAsk) {
            switch (m_sink.Ask(SweepSink::Kind::Folder, pathOf(), times, m_judgement.LastAccess())) {
            case IDYES: {
                // Still the same folder and still empty, or it stays. Its age is the one its
                // times gave before its contents were swept: deleting them made it newer.
                parent.Forget();
                EntryTimes now;
                CString why;
                if (!parent.GetTimes(strName, now, &why)) {
                    if (!why.IsEmpty()) m_tally.AddFailure(why, pathOf(), SweepTally::What::Judge);
                    return false;
                }
                if (!(now.id == times.id) || !isEmpty()) return false;
                break;
            }
            case IDCANCEL: Cancel(); return false;
            default: return false;
            }
        }
        return Remove(parent, strName, true, &times.id, pathOf);
    }

    // The entries besides "." and ".."; -1 when the listing broke off.
    static long CountEntries(Folder& folder) {
        long count = 0;
        FindData entry;
        while (folder.Next(entry))
            if (!(entry.strName == ".") && !(entry.strName == "..")) ++count;
        return folder.ListingFailure().IsEmpty() ? count : -1;
    }

    void Cancel() {
        m_bCancelled = true;
        m_bStop = true;
    }

    // The one deletion of an entry judged to go: in a preview the folder says what a
    // deletion would do without doing it, so the two cannot disagree.
    bool Remove(Folder& folder, const CString& strName, bool bDirectory, const EntryId* pSame,
                const std::function<CString()>& pathOf) {
        if (!Delete(folder, strName, bDirectory, pSame, pathOf)) return false;
        List(bDirectory ? pathOf() + m_sep : pathOf());
        return true;
    }
    // The deletion itself, counted, its failure said; not yet listed.
    bool Delete(Folder& folder, const CString& strName, bool bDirectory, const EntryId* pSame,
                const std::function<CString()>& pathOf) {
        if (Stopping()) return false;  // stopped: nothing more is deleted
        const Removal result = bDirectory ? folder.RemoveDirectory(strName, pSame, m_bPreview)
                                          : folder.DeleteFile(strName, m_bReadOnly, pSame, m_bPreview);
        switch (result) {
        case Removal::Done: ++(bDirectory ? m_tally.nFolders : m_tally.nFiles); return true;
        case Removal::Failed: m_tally.AddFailure(result.reason, pathOf()); return false;
        default: return false;  // kept read-only, or no longer the entry that was judged
        }
    }
    // A line of the list (a folder's ends with the separator). When nobody reads the list
    // (a closed pipe, a full disk) nothing more starts, and what a worker deleted meanwhile
    // is named elsewhere.
    void List(const CString& line) {
        if (!m_bList || (!m_bListBroken.load() && m_sink.Deleted(line))) return;
        m_bListBroken = true;
        m_bStop = true;
        if (!m_bPreview) m_sink.NotListed(line);
    }

    // -W: a folder directly under the start folder, its name of the file type, goes as a
    // whole when everything in it may go, else nothing in it is touched. A check pass over
    // it (every entry's times, the judgement, what a deletion would answer), then a
    // deletion pass that judges every entry again: what turned young or changed meanwhile
    // stays, and so does the folder. Both go through open folders only, as the walk does.
    // It is listed once, unless it stayed after something in it went: then each of those.
    void SweepWholeFolder(Folder& parent, const CString& strName, CTime cutoff, const CString& path) {
        if (Stopping()) return;
        EntryTimes times;
        CString why;
        if (!parent.GetTimes(strName, times, &why)) {
            if (!why.IsEmpty()) m_tally.AddFailure(why, path, SweepTally::What::Judge);
            return;
        }
        if (!m_judgement.InWholeFolderMayGo(strName, true, times, cutoff)) return;
        long files = 0, folders = 1;
        if (!CheckWhole(parent, strName, times.id, cutoff, path, 0, files, folders)) return;
        if (m_bAsk) {
            switch (m_sink.Ask(SweepSink::Kind::Folder, path, times, m_judgement.LastAccess())) {
            case IDYES: parent.Forget(); break;  // the deletion pass judges everything again
            case IDCANCEL: Cancel(); return;
            default: return;
            }
        }
        if (m_bPreview) {
            m_tally.nFiles += files;
            m_tally.nFolders += folders;
            List(path + m_sep);
            return;
        }
        std::vector<CString> gone;  // listed one by one only if the folder stays
        const bool bGone = EmptyWhole(parent, strName, times.id, cutoff, path, 0, gone) &&
                           Delete(parent, strName, true, &times.id, [&path] { return path; });
        if (bGone) {
            List(path + m_sep);
            return;
        }
        for (const CString& line : gone) List(line);
    }

    // Deeper than this, a folder is not checked whole (each level holds one folder open).
    static constexpr int kWholeDepth = 4096;

    // Whether everything in the sub-folder `name` of `parent` may go, and the sub-folder
    // with it; files and folders counted. Failures (times, listings, what the system would
    // refuse) are said; what simply stays is not.
    bool CheckWhole(Folder& parent, const CString& name, const EntryId& id, CTime cutoff, const CString& path,
                    int depth, long& files, long& folders) {
        if (Stopping()) return false;
        if (depth >= kWholeDepth) {
            m_tally.AddFailure("nested too deeply to be checked whole", path, SweepTally::What::Judge);
            return false;
        }
        {
            CString why;
            std::unique_ptr<Folder> sub = parent.OpenSubfolder(name, &why);
            if (!sub) {
                if (!why.IsEmpty()) TellUnlistable(path, path + m_sep + "*.*", why);
                return false;
            }
            // Another folder there now, or one a program holds locked: it stays.
            if (!(sub->Id() == id) || !sub->TryLock(false)) return false;
            FindData entry;
            while (sub->Next(entry)) {
                if (Stopping()) return false;
                if (entry.strName == "." || entry.strName == "..") continue;
                const CString entryPath = path + m_sep + entry.strName;
                EntryTimes times;
                CString why;
                if (!sub->GetTimes(entry.strName, times, &why)) {
                    if (why.IsEmpty()) continue;  // gone meanwhile
                    m_tally.AddFailure(why, entryPath, SweepTally::What::Judge);
                    return false;
                }
                if (!m_judgement.InWholeFolderMayGo(entry.strName, entry.bDirectory, times, cutoff)) return false;
                if (entry.bDirectory) {
                    if (!CheckWhole(*sub, entry.strName, times.id, cutoff, entryPath, depth + 1, files, folders))
                        return false;
                    ++folders;
                    continue;
                }
                const Removal would = sub->DeleteFile(entry.strName, m_bReadOnly, &times.id, true);
                if (would == Removal::Failed) m_tally.AddFailure(would.reason, entryPath);
                if (would != Removal::Done) return false;
                ++files;
            }
            const CString broke = sub->ListingFailure();
            if (!broke.IsEmpty()) {
                m_tally.AddFailure(broke, path, SweepTally::What::List);
                return false;
            }
        }
        // The folder itself, as its removal would find it (a read-only one stays).
        const Removal would = parent.RemoveDirectory(name, &id, true);
        if (would == Removal::Failed) m_tally.AddFailure(would.reason, path);
        return would == Removal::Done;
    }

    // Deletes everything in the sub-folder `name` of `parent`, judging each entry again;
    // false at the first that stays. What went is kept in `gone`, for the list.
    bool EmptyWhole(Folder& parent, const CString& name, const EntryId& id, CTime cutoff, const CString& path,
                    int depth, std::vector<CString>& gone) {
        if (Stopping() || depth >= kWholeDepth) return false;
        std::unique_ptr<Folder> sub = parent.OpenSubfolder(name);
        if (!sub || !(sub->Id() == id) || !sub->TryLock(false)) return false;
        FindData entry;
        while (sub->Next(entry)) {
            if (entry.strName == "." || entry.strName == "..") continue;
            const CString entryPath = path + m_sep + entry.strName;
            const std::function<CString()> pathOf = [&entryPath] { return entryPath; };
            EntryTimes times;
            CString why;
            if (!sub->GetTimes(entry.strName, times, &why)) {
                if (why.IsEmpty()) continue;
                m_tally.AddFailure(why, entryPath, SweepTally::What::Judge);
                return false;
            }
            // A folder's access time is now the check pass's own listing of it (relatime):
            // its age by access was judged there, before that listing.
            if (entry.bDirectory) times.lastAccess = times.lastWrite;
            if (!m_judgement.InWholeFolderMayGo(entry.strName, entry.bDirectory, times, cutoff)) return false;
            if (entry.bDirectory) {
                if (!EmptyWhole(*sub, entry.strName, times.id, cutoff, entryPath, depth + 1, gone) ||
                    !Delete(*sub, entry.strName, true, &times.id, pathOf))
                    return false;
                gone.push_back(entryPath + m_sep);
                continue;
            }
            if (!Delete(*sub, entry.strName, false, &times.id, pathOf)) return false;
            gone.push_back(entryPath);
        }
        const CString broke = sub->ListingFailure();
        if (broke.IsEmpty()) return true;
        m_tally.AddFailure(broke, path, SweepTally::What::List);
        return false;
    }

    // A folder's listing (or a share of it) is done; when nothing in it is pending either,
    // it is finished, and so, in turn, may be the folders above it. Returns what the
    // worker still holds.
    Hand ListingDone(const NodeRef& start, std::shared_ptr<Folder> inHand) {
        if (start->pending.fetch_sub(1) != 1) return {start, std::move(inHand)};
        NodeRef node = start;
        NodeRef handNode = start;
        for (;;) {
            Uncache(node.get());
            NodeRef parent = node->parent;
            if (!parent) {
                Finished();
                return {};
            }
            bool bRemoved = false;
            try {
                // The parent is needed to remove this folder, and soon for what else is in it.
                std::shared_ptr<Folder> above;
                const bool bRemovable =
                    m_judgement.FolderMayGo(node->bHaveTimes ? &node->times : nullptr, parent->cutoff) &&
                    node->staying.load() == 0 && !Stopping();
                // Emptied, perhaps old: nobody could tell, as its times could not be read.
                if (!node->bHaveTimes && !node->timesFailure.IsEmpty() && m_judgement.DeleteDirs() &&
                    node->staying.load() == 0 && !Stopping())
                    m_tally.AddFailure(node->timesFailure, PathOf(node.get()), SweepTally::What::Judge);
                CString why;
                if (bRemovable || parent->pending.load() > 1 || parent->bFromRest)
                    above = AcquireAbove(parent.get(), std::move(inHand), &why);
                inHand.reset();
                // An emptied old folder stays when the folder above cannot be had again: said.
                if (bRemovable && !above && !why.IsEmpty() && !parent->bLost.exchange(true))
                    TellUnlistable(PathOf(parent.get()), PatternOf(parent.get()), why);
                if (bRemovable && above) {
                    const std::function<CString()> pathOf = [this, n = node.get()] { return PathOf(n); };
                    bRemoved = RemoveIfOldAndEmpty(*above, node->name, node->times, node->bHaveTimes, parent->cutoff,
                                                   pathOf, node.get());
                }
                inHand = std::move(above);
                handNode = inHand ? parent : nullptr;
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
            if (parent->pending.fetch_sub(1) != 1) return {handNode, std::move(inHand)};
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

    // A re-opened folder must be the one it was: the id its times gave, or the first open's.
    static bool SameFolder(Node* n, const FolderId& id) {
        const FolderId expected = n->bHaveTimes ? n->times.id : n->id;
        return expected == FolderId{} || id == expected;
    }

    // The open folder of a node: in hand, below what is in hand, cached, or opened down from
    // its nearest open ancestor, each folder on the way checked to be the one it was.
    // *pLost: the folder on the way that could not be opened as the one it was.
    // *pWhy: the system's reason, when it gave one.
    std::shared_ptr<Folder> Acquire(Node* node, Hand& hand, Node** pLost = nullptr, CString* pWhy = nullptr) {
        Hand held = std::move(hand);
        hand = {};
        if (held.folder && held.node.get() == node) return std::move(held.folder);
        std::vector<Node*> chain;
        std::shared_ptr<Folder> folder;
        if (held.folder && held.node.get() == node->parent.get()) {
            chain.push_back(node);
            folder = std::move(held.folder);
        } else {
            held = {};  // two at a time while walking down
            std::lock_guard<std::mutex> lock(m_cacheMutex);
            Node* n = node;
            // A folder still being listed shares its open with its sub-folders too.
            for (; !n->open && !(n != node && n->listing); n = n->parent.get()) chain.push_back(n);
            folder = n->open ? n->open : n->listing;
            Touch(n);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            Node* n = *it;
            std::shared_ptr<Folder> sub = folder->OpenSubfolder(n->name, pWhy);
            if (!sub || !SameFolder(n, sub->Id())) {  // another folder stands there now
                if (pLost) *pLost = n;
                if (sub && pWhy) *pWhy = "another folder took its place during the sweep";
                return nullptr;
            }
            n->id = sub->Id();
            folder = std::move(sub);
            if (n != node) Cache(n, folder);
        }
        return folder;
    }

    // The parent of the folder in hand: cached, or through "..", checked; else from above.
    // While asking, always by name from above: the questions name paths, and a folder
    // moved away while one was open is no longer at the path they show.
    std::shared_ptr<Folder> AcquireAbove(Node* parent, std::shared_ptr<Folder> inHand, CString* pWhy = nullptr) {
        {
            std::lock_guard<std::mutex> lock(m_cacheMutex);
            if (parent->open) {
                Touch(parent);
                return parent->open;
            }
            if (parent->listing) return parent->listing;
        }
        if (inHand && !m_bAsk) {
            std::shared_ptr<Folder> up = inHand->OpenParent();
            if (up && up->Id() == parent->id) {
                Cache(parent, up);
                return up;
            }
        }
        inHand.reset();  // two at a time while walking down
        Hand none;
        std::shared_ptr<Folder> folder = Acquire(parent, none, nullptr, pWhy);
        if (folder) Cache(parent, folder);
        return folder;
    }

    void SetListing(Node* n, const std::shared_ptr<Folder>& folder) {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        n->listing = folder;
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
        m_tally.SetFolder(PathOf(node));
    }

    FileSystem& m_fs;
    SweepTally& m_tally;
    SweepSink& m_sink;
    const SweepJudgement m_judgement;
    const bool m_bAsk, m_bWhole, m_bSubDirs, m_bReadOnly, m_bPreview, m_bList;
    const std::atomic<bool>* m_pStop;
    const size_t m_batch;
    const char m_sep;
    const CString m_prefix;  // the start folder's pattern less "*.*"
    NodeRef m_root;
    int m_nWorkers = 1;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bListBroken{false};  // a line of the list could not be written
    bool m_bCancelled = false;               // only ever set while asking, on the one thread

    std::mutex m_taskMutex;
    std::condition_variable m_taskReady;
    std::vector<std::deque<Task>> m_queues;  // one per worker
    long m_outstanding = 0;                  // folders not yet finished
    std::atomic<int> m_idle{0};              // workers waiting for a task

    std::mutex m_cacheMutex;
    std::list<Node*> m_lru;  // open folders kept for their sub-folders, most recent first
    size_t m_capacity = 0;

    std::mutex m_messageMutex;
    struct Unlisted {
        CString path, pattern, why;
    };
    std::vector<Unlisted> m_unlistable;
    CString m_fatal;
    std::atomic<long long> m_lastProgress{0};
};

}  // namespace

SweepResult RunSweep(FileSystem& fs, SweepRequest request, SweepTally& tally, SweepSink& sink) {
    SweepWalk walk(fs, request, tally, sink);
    return walk.Run();
}
