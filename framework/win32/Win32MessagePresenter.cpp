#include "framework/win32/Win32MessagePresenter.h"

#include "framework/win32/Win32Api.h"

int Win32MessagePresenter::Show(const CString& text, UINT nType, const CString& caption) {
    // The framework's button, icon and result values are Windows' own. The system box breaks
    // lines at blanks only: a long path would make it wider than the screen.
    const CString shown = WrapMessageText(text, Win32MessageTextRoom(), &Win32MessageTextWidth);
    return Win32MessageBox(shown.str(), caption.str(), nType & (MB_TYPEMASK | MB_ICONMASK));
}
