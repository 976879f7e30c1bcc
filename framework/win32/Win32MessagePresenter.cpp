#include "framework/win32/Win32MessagePresenter.h"

#include "framework/win32/Win32Api.h"

int Win32MessagePresenter::Show(const CString& text, UINT nType, const CString& caption) {
    const UINT buttons = nType & MB_TYPEMASK;
    if (!Win32WindowStationVisible()) {
        // The usage text is what the user asked for; it is no event.
        if (buttons == MB_OKCANCEL) {
            AfxWriteLine(text);
            return IDOK;
        }
        const UINT icon = nType & MB_ICONMASK;
        const bool bQuestion = buttons == MB_YESNO || buttons == MB_YESNOCANCEL;
        const CString answered = buttons == MB_YESNOCANCEL ? CString("Cancel") : CString("No");
        const CString logged = bQuestion ? text + "\nNobody can answer here; answered " + answered + "." : text;
        AfxWriteError(logged);
        Win32ReportEvent(logged.str(), icon == MB_ICONERROR, icon == MB_ICONEXCLAMATION);
        return !bQuestion ? IDOK : buttons == MB_YESNOCANCEL ? IDCANCEL : IDNO;
    }
    // The framework's button, icon and result values are Windows' own. The system box breaks
    // lines at blanks only: a long path would make it wider than the screen.
    const CString shown = WrapMessageText(text, Win32MessageTextRoom(), &Win32MessageTextWidth);
    // A stop (Ctrl+C, the stop event) closes the box, whose text then goes to standard error.
    const int answer = Win32MessageBox(shown.str(), caption.str(), nType & (MB_TYPEMASK | MB_ICONMASK), &AfxStopAsked,
                                       AfxEscapeAnswer(nType));
    if (AfxStopAsked()) AfxWriteError(text);
    return answer;
}

bool Win32MessagePresenter::CanAsk() const { return Win32WindowStationVisible(); }
