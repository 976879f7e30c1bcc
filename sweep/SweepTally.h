// What a sweep has done so far, what it could not do, and a way to stop it: read by the
// window while the sweep runs and by a quiet run when it ends.
#pragma once
#include <atomic>
#include <mutex>
#include <vector>

#include "framework/CString.h"

class SweepTally {
public:
    // What could not be done to an entry: deleted, judged (its times could not be read), or,
    // for a folder, listed to its end.
    enum class What { Delete, Judge, List };
    // Entries that failed one way for one reason, and one of them as an example.
    struct Failure {
        CString reason;  // in the system's words
        long count = 0;
        CString example;
        What what = What::Delete;
    };

    std::atomic<long> nFiles{0};    // files deleted (or, in a preview, that would be)
    std::atomic<long> nFolders{0};  // folders removed
    // Set from any thread: what is under way finishes, nothing more is deleted.
    std::atomic<bool> bStop{false};
    std::atomic<int> nThreads{0};  // the threads that swept at least one folder

    // For a new sweep; a stop already asked for stays (whoever starts a sweep clears it).
    void Reset() {
        nFiles = 0;
        nFolders = 0;
        nThreads = 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failures.clear();
        m_nUnlistable = 0;
        m_strFolder.Empty();
    }
    void AddFailure(const CString& reason, const CString& path, What what = What::Delete) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Failure& f : m_failures)
            if (f.what == what && f.reason == reason) {
                ++f.count;
                return;
            }
        m_failures.push_back({reason, 1, path, what});
    }
    void AddUnlistable() {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nUnlistable;
    }
    std::vector<Failure> Failures() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_failures;
    }
    // Something the sweep was to do and could not: an entry not deleted, a folder not listed.
    bool AnyFailed() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_failures.empty() || m_nUnlistable > 0;
    }
    void SetFolder(const CString& folder) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strFolder = folder;
    }
    CString Folder() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_strFolder;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Failure> m_failures;
    long m_nUnlistable = 0;
    CString m_strFolder;  // the folder being swept
};
