#include "app/QuietRun.h"

#include "app/Presets.h"
#include "app/StartPaths.h"
#include "app/VarnokCommandLineInfo.h"
#include "framework/AfxMessageBox.h"
#include "framework/CWinApp.h"
#include "platform/StopSignals.h"
#include "ui/VarnokDlg.h"

int RunQuietly(CVarnokDlg& dlg, bool* pOptionsRefused, bool* pEnded) {
    if (pOptionsRefused) *pOptionsRefused = false;
    if (pEnded) *pEnded = false;
    // From the start: a stop asked for while the tree is read ends the run as cleanly as
    // one during the sweep, not with the signal's default death.
    StopSignals signals;
    if (!dlg.GetWindow() && !dlg.Create()) return -1;
    switch (dlg.m_startFound) {
    case CVarnokDlg::StartFound::kRefused: return 2;
    case CVarnokDlg::StartFound::kFound: break;
    default:
        // Not found: the window opens; without a display, "Folder not found" has said it all.
        return AfxHasNoDisplay() || dlg.m_bNeverWindow ? 2 : -1;
    }
    if (dlg.QuietAgeRefused()) {
        if (pOptionsRefused) *pOptionsRefused = true;
        return 2;
    }
    // Under cron or a service a forgotten --c would answer every question Cancel and delete
    // nothing, night after night, with an exit code that reads as success. A preview asks
    // nothing.
    if (dlg.m_bPrompt && !dlg.m_bPreview && !AfxGetMessagePresenter()->CanAsk()) {
        const CString marker = AfxOptionMarker();
        AfxMessageBox("Nobody can answer the questions of this run (no terminal, no display): nothing was deleted. "
                      "To delete without asking, add " +
                          marker + "-c.",
                      MB_ICONERROR | MB_OK);
        if (pOptionsRefused) *pOptionsRefused = true;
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
    if (pEnded) *pEnded = bStopped || dlg.m_lastSweep.bCancelled;
    return dlg.m_tally.AnyFailed() || bStopped ? 3 : 1;
}

int WorseExitCode(int a, int b) {
    auto rank = [](int code) { return code == 3 ? 3 : code == 2 ? 2 : code == 1 ? 1 : 0; };
    return rank(a) >= rank(b) ? a : b;
}

bool SweepsSeveralPaths(const CVarnokCommandLineInfo& info, char sep) {
    return info.m_paths.size() > 1 || (info.m_paths.size() == 1 && HoldsInnerWildcard(sep, info.m_paths[0]));
}

int RunQuietPaths(const CVarnokCommandLineInfo& info, FileSystem* pFs, const std::vector<CString>& paths,
                  bool* pEnded) {
    if (pEnded) *pEnded = false;
    std::unique_ptr<FileSystem> owned;
    if (!pFs) {
        owned = CreatePlatformFileSystem();
        pFs = owned.get();
    }
    StopSignals signals;  // a stop between two paths ends the run there
    int code = 0;
    // A signal between two paths: said here, as no path's run saw it.
    auto stopped = [&] {
        AfxMessageBox("The deletion was stopped before it was done.", MB_ICONERROR | MB_OK);
        if (pEnded) *pEnded = true;
        return WorseExitCode(code, 3);
    };
    for (const CString& typed : paths) {
        if (StopSignals::Flag().load()) return stopped();
        std::vector<Unexpanded> failures;
        const std::vector<CString> starts = ExpandStartPath(*pFs, typed, &failures);
        // A folder on the way that could not be read hides the folders it may hold: said,
        // and left undone (3) when the path swept others.
        for (const Unexpanded& f : failures)
            AfxMessageBox("Folder cannot be opened: " + AfxMessageName(f.folder) + "\n(" + f.why + ")",
                          MB_ICONERROR | MB_OK);
        if (!failures.empty()) code = WorseExitCode(code, starts.empty() ? 2 : 3);
        if (starts.empty() && failures.empty()) {
            AfxMessageBox("Folder not found: " + AfxMessageName(typed), MB_ICONERROR | MB_OK);
            code = WorseExitCode(code, 2);
        }
        for (const CString& start : starts) {
            if (StopSignals::Flag().load()) return stopped();
            CVarnokDlg dlg(nullptr, pFs);
            CWinApp* app = AfxGetApp();
            if (app) app->m_pMainWnd = &dlg;
            PresetMainDialog(dlg, info);
            dlg.m_strPath = start;
            dlg.m_bPathGiven = true;
            dlg.m_bNeverWindow = true;
            bool bOptionsRefused = false, bEnded = false;
            const int one = RunQuietly(dlg, &bOptionsRefused, &bEnded);
            if (app) app->m_pMainWnd = nullptr;
            code = WorseExitCode(code, one < 0 ? 2 : one);
            if (bOptionsRefused) return code;  // the same for every path: said once
            // Stopped (said) or Cancel at a question: the run ends there, as one sweep's would.
            if (bEnded) {
                if (pEnded) *pEnded = true;
                return code;
            }
        }
    }
    if (StopSignals::Flag().load()) return stopped();
    return code == 0 ? 1 : code;
}
