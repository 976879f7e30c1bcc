// The Delete button: confirm, split the file type, sweep the selected folder, say what came
// of it. A quiet run comes here too (app/QuietRun.cpp), without the confirmation.
#include <string>

#include "framework/AfxMessageBox.h"
#include "framework/WaitCursor.h"
#include "sweep/Age.h"
#include "ui/VarnokDlg.h"
#include "ui/resource.h"

namespace {
CString Count(long n, const char* one, const char* many) {
    return CString(std::to_string(n).c_str()) + " " + (n == 1 ? one : many);
}

// The status line while a sweep runs: where it is, and what has gone so far.
CString ProgressText(const SweepTally& tally, const CString& strStart) {
    CString folder = tally.Folder();
    if (folder.IsEmpty()) folder = strStart;
    return "Deleting in " + AfxMessageName(folder) + ": " + Count(tally.nFiles, "file", "files") + " and " +
           Count(tally.nFolders, "folder", "folders") + " so far";
}

// The one message that ends a Delete: what went, whether it was stopped, and per cause
// what could not go, with one example each.
CString SummaryText(const SweepTally& tally, bool bStopped) {
    CString text =
        "Deleted " + Count(tally.nFiles, "file", "files") + " and " + Count(tally.nFolders, "folder", "folders") + ".";
    if (bStopped) text += "\nThe deletion was stopped before it was done.";
    for (const SweepTally::Failure& f : tally.Failures())
        text += "\n" + FailureText(f) + "\nfor example " + AfxMessageName(f.example);
    return text;
}
}  // namespace

void CVarnokDlg::OnDelete() {
    HTREEITEM hItem = m_pTree ? m_pTree->GetSelectedItem() : nullptr;
    if (!hItem || IsRootGroup(hItem)) {
        AfxMessageBox("Cannot continue, please select a valid disk/directory", MB_ICONERROR | MB_OK);
        return;
    }

    BeginWaitCursor();

    // A refused exchange (an age over 4 characters from the command line) has shown its
    // message; sweeping on would use a file type and read-only setting the window may not
    // show, so the command stops here.
    if (!UpdateData(TRUE)) {
        EndWaitCursor();
        return;
    }

    const CString strDays = GetDlgItemText(IDC_DAYS);
    const int nDays = AgeFromText(strDays);

    // An age with no number in it (empty, a typo) would make every matching file old:
    // refused as the framework refuses a field, in the window too, where a cutoff of "now"
    // in the confirmation is easily taken for the usual one.
    if (!AgeTextHoldsNumber(strDays)) {
        AfxMessageBox("Please enter an integer.", MB_ICONEXCLAMATION | MB_OK);
        EndWaitCursor();
        return;
    }

    if (!m_bQuiet) {
        const CTime cutoff = CutoffFor(m_fs.GetCurrentTime(), nDays);
        if (AfxMessageBox("Are you sure you wish to delete files older than " + TimeText(cutoff),
                          MB_ICONQUESTION | MB_YESNO) != IDYES) {
            EndWaitCursor();
            return;
        }
    }

    SplitFileType();
    const CString strItemPath = GetItemPath(hItem);
    const CString strStatus = AfxMessageName(strItemPath + m_strFileType);
    SetDlgItemText(IDC_STATUS, strStatus);

    bool bStopped = false;
    m_tally.bStop = false;  // a signal's stop (m_pStopSignal) holds
    auto sweep = [&] {
        SweepFolder(strItemPath + "*.*", nDays, m_bPrompt != 0, m_bSubDirs != 0, m_bLastAccess != 0,
                    m_bDeleteDirs != 0);
        bStopped = m_lastSweep.bStopped;
    };
    if (m_bQuiet || m_bPrompt) {
        // A quiet run has no window to keep alive; questions are asked from the window's
        // own thread.
        sweep();
    } else {
        // The window stays alive and shows how far the sweep has come; Escape stops it.
        bool bStopAsked = false;
        m_bHoldSweepMessages = true;
        RunWhileBusy(
            sweep, [&] { SetDlgItemText(IDC_STATUS, ProgressText(m_tally, strItemPath)); },
            [&] {
                bStopAsked = true;
                m_tally.bStop = true;
            });
        m_bHoldSweepMessages = false;
        SetDlgItemText(IDC_STATUS, strStatus);
        ShowSweepMessages();
        bStopped = bStopped || bStopAsked;
    }

    if (m_bDeleteDirs && m_pTree->ItemHasChildren(hItem)) RefreshItem(hItem);

    EndWaitCursor();

    if (!m_bQuiet)
        AfxMessageBox(SummaryText(m_tally, bStopped),
                      (m_tally.Failures().empty() ? MB_ICONINFORMATION : MB_ICONERROR) | MB_OK);
}
