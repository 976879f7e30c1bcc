// The sweep engine: what one sweep is asked to do, what it tells whoever runs it, and the
// one walk that does it, with questions or without, on one thread or several, for real or
// as a preview. It knows no window: the dialog and the quiet run each hand it a sink.
#pragma once
#include <atomic>
#include <memory>
#include <vector>

#include "framework/CString.h"
#include "platform/FileSystem.h"
#include "sweep/SweepTally.h"

struct SweepRequest {
    std::unique_ptr<Folder> start;  // the start folder, open and checked by the caller
    CString strPattern;             // its folder pattern (prefix + "*.*"): paths are shown from it
    std::vector<CString> patterns;  // the file type, split
    std::vector<CString> protect;   // names never deleted and, for folders, never entered
    std::vector<EntryId> keep;      // files never deleted: the run's own output and log
    int nDays = 0;
    bool bPrompt = false;      // ask before each deletion (never in a preview)
    bool bSubDirs = false;     // sweep sub-folders too
    bool bLastAccess = false;  // the age rule tests the last-access time too
    bool bChangeAge = false;   // ... and the status-change time (creation time on Windows)
    // Each folder directly under the start folder whose name matches the file type goes as
    // a whole when everything in it may go, else nothing in it is touched.
    bool bWholeFolders = false;
    bool bDeleteDirs = false;     // remove old sub-folders that are (or have become) empty
    bool bReadOnly = false;       // read-only files go too
    bool bPreview = false;        // nothing is deleted: what would go is reported
    bool bListDeletions = false;  // each deletion is reported to the sink by path
    int nThreads = 1;             // for a sweep without questions
    bool bNetworkDrive = false;   // each call waits for a round trip: files are shared out in smaller parts
    // Another way to ask for a stop, beside the tally's: set by a signal handler.
    const std::atomic<bool>* pStop = nullptr;
};

// Called on the thread that runs the sweep, except Deleted, which any of its threads may
// call (one line at a time is the sink's to keep).
class SweepSink {
public:
    enum class Kind { File, Folder };
    virtual ~SweepSink() = default;
    // Before a deletion while prompting: IDYES, IDNO or IDCANCEL.
    virtual int Ask(Kind kind, const CString& path, const EntryTimes& times, bool bLastAccess) = 0;
    // An entry deleted (in a preview: that a run would delete), when the request lists them.
    // False: the line could not be written (a log on a closed pipe): the sweep stops.
    virtual bool Deleted(const CString& path) = 0;
    // A folder that could not be listed, or was swapped for another: nothing in it is touched.
    // why: the system's reason, empty when there is none to give.
    virtual void Unlistable(const CString& pattern, const CString& why) = 0;
    // An entry deleted after Deleted failed: it is in no list, so it is named here (any thread).
    virtual void NotListed(const CString& /*path*/) {}
};

// Counts and failures are in the tally, which the window reads while the sweep runs.
struct SweepResult {
    bool bCancelled = false;  // Cancel at a question
    bool bStopped = false;    // stopped before it was done: Cancel, the tally's stop, or a failed line
};

// Sweeps the request's start folder. A folder that cannot be listed is told to the sink at
// once while prompting, otherwise after the walk in the order of the paths.
SweepResult RunSweep(FileSystem& fs, SweepRequest request, SweepTally& tally, SweepSink& sink);
