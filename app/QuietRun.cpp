#include "app/QuietRun.h"

#include "framework/AfxMessageBox.h"
#include "framework/CWinApp.h"
#include "platform/StopSignals.h"
#include "ui/VarnokDlg.h"

int RunQuietly(CVarnokDlg& dlg) {
    // From the start: a stop asked for while the tree is read ends the run as cleanly as
    // one during the sweep, not with the signal's default death.
    StopSignals signals;
    if (!dlg.GetWindow() && !dlg.Create()) return -1;
    switch (dlg.m_startFound) {
    case CVarnokDlg::StartFound::kRefused: return 2;
    case CVarnokDlg::StartFound::kFound: break;
    default:
        // Not found: the window opens; without a display, "Folder not found" has said it all.
        return AfxHasNoDisplay() ? 2 : -1;
    }
    if (dlg.QuietAgeRefused()) return 2;
    // Under cron or a service a forgotten --c would answer every question Cancel and delete
    // nothing, night after night, with an exit code that reads as success. A preview asks
    // nothing.
    if (dlg.m_bPrompt && !dlg.m_bPreview && !AfxGetMessagePresenter()->CanAsk()) {
        const CString marker = AfxOptionMarker();
        AfxMessageBox("Nobody can answer the questions of this run (no terminal, no display): nothing was deleted. "
                      "To delete without asking, add " +
                          marker + "-c.",
                      MB_ICONERROR | MB_OK);
        return 2;
    }
    // Never opened again by name: what could not be listed now is not swept at all.
    if (!dlg.HasStartFolder()) {
        dlg.ReportUnlistable(dlg.StartPattern(), dlg.StartFailure());
        return 2;
    }
    // Two runs of one folder at once (a slow run and the next cron tick) would each find
    // the other's folders gone and report them.
    if (!dlg.LockStartFolder()) {
        AfxMessageBox("Another run is sweeping " +
                          AfxMessageName(dlg.StartPattern().Left(dlg.StartPattern().GetLength() - 3)) +
                          " now: nothing was deleted.",
                      MB_ICONERROR | MB_OK);
        return 2;
    }
    dlg.m_pStopSignal = &StopSignals::Flag();
    dlg.OnDelete();
    dlg.m_pStopSignal = nullptr;
    // Silent when all went well; otherwise each reason once, and an exit code that tells a
    // cron job or a service that something was left undone.
    for (const CString& line : dlg.SweepFailureLines()) AfxMessageBox(line, MB_ICONERROR | MB_OK);
    // Cancel at a question is the user's answer; a signal or a log nobody reads is a stop.
    const bool bStopped = StopSignals::Flag().load() || (dlg.m_lastSweep.bStopped && !dlg.m_lastSweep.bCancelled);
    if (bStopped) AfxMessageBox("The deletion was stopped before it was done.", MB_ICONERROR | MB_OK);
    return dlg.m_tally.AnyFailed() || bStopped ? 3 : 1;
}
