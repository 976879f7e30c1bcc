#include "app/VarnokApp.h"

#include <optional>

#include "app/Policy.h"
#include "app/Presets.h"
#include "app/QuietRun.h"
#include "app/VarnokCommandLineInfo.h"
#include "framework/AfxMessageBox.h"
#include "platform/StopSignals.h"
#include "ui/VarnokDlg.h"

void PresetMainDialog(CVarnokDlg& dlg, const CVarnokCommandLineInfo& info) {
    dlg.m_strDays = info.m_bDaysGiven ? info.m_strDays : CString("120");
    if (info.m_bPathGiven) dlg.m_strPath = info.m_strPath;
    dlg.m_bSubDirs = info.m_bSubDirs;
    dlg.m_bPrompt = info.m_bConfirm;
    dlg.m_bLastAccess = info.m_bLastAccess;
    dlg.m_bDeleteDirs = info.m_bDeleteDirs;
    dlg.m_bReadOnly = info.m_bReadOnly;
    dlg.m_bPreview = info.m_bPreview;
    dlg.m_bLog = info.m_bLog;
    dlg.m_bChangeAge = info.m_bChangeAge;
    dlg.m_bWholeFolders = info.m_bWholeFolders;
    dlg.m_strProtect = info.m_strProtect;
    dlg.m_bPathGiven = info.m_bPathGiven != 0;
    dlg.m_bQuiet = info.m_bQuiet != 0;
    dlg.m_strFileType = "*.tmp";  // no option sets it; a start path may replace it
}

BOOL CVarnokApp::InitInstance() {
    // Until the window opens, a stop closes any box (a refusal, a question) and ends the
    // run: a quiet run that shows one on a display must still end when systemd stops it.
    std::optional<StopSignals> signals(std::in_place);
    AfxSetStopFlag(&StopSignals::Flag());
    CVarnokCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    RefuseUnsoundOptions(cmdInfo);

    AfxEnableControlContainer();
    Enable3dControlsStatic();

    if (cmdInfo.m_bPolicy) AfxExitProcess(RunPolicy(cmdInfo, m_pFileSystem));
    if (cmdInfo.m_bQuiet && SweepsSeveralPaths(cmdInfo, AfxGetNameSeparator()))
        AfxExitProcess(RunQuietPaths(cmdInfo, m_pFileSystem, cmdInfo.m_paths));

    CVarnokDlg dlg(nullptr, m_pFileSystem);
    m_pMainWnd = &dlg;
    PresetMainDialog(dlg, cmdInfo);
    // The window opens at one folder, the first given; the others are not swept.
    if (cmdInfo.m_paths.size() > 1 && !cmdInfo.m_bQuiet)
        AfxWriteError("the window opens at the first start path only; " + AfxMessageName(cmdInfo.m_paths[1]) +
                      (cmdInfo.m_paths.size() > 2 ? " and the others are" : " is") +
                      " not swept (a quiet run sweeps every path given)");
    if (dlg.m_bQuiet && dlg.m_bPathGiven) {
        const int code = RunQuietly(dlg);
        if (code >= 0) AfxExitProcess(code);
        if (StopSignals::Flag().load()) AfxExitProcess(3);  // stopped before the window opened
    }
    // The window ends on a signal as any program does.
    AfxSetStopFlag(nullptr);
    signals.reset();
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
