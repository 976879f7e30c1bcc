#include "framework/win32/Win32Api.h"

#include <windows.h>
// after windows.h, which it needs
#include <sddl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

#include "framework/win32/Win32Dialog.h"
#include "platform/win32/Utf8.h"

namespace {
struct StartupInfo {
    int newMode;
};

// The executable's path; empty when it cannot be had.
std::wstring ProgramPath() {
    std::wstring module(MAX_PATH, L'\0');
    DWORD n;
    while ((n = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()))) >= module.size())
        module.resize(module.size() * 2);
    module.resize(n);
    return module;
}

std::string AnsiProgramFolder() {
    std::wstring module = ProgramPath();
    module.resize(module.find_last_of(L'\\') + 1);
    std::wstring shortForm(module.size() + 1, L'\0');
    const DWORD m = GetShortPathNameW(module.c_str(), shortForm.data(), static_cast<DWORD>(shortForm.size()));
    if (m > 0 && m < shortForm.size()) module.assign(shortForm.data(), m);
    const int size =
        WideCharToMultiByte(CP_ACP, 0, module.data(), static_cast<int>(module.size()), nullptr, 0, nullptr, nullptr);
    std::string folder(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, module.data(), static_cast<int>(module.size()), folder.data(), size, nullptr,
                            nullptr);
    return folder;
}
}  // namespace

// msvcrt's own splitting of the UTF-16 command line, the one wmain() would get.
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int doWildCard, StartupInfo* info);

std::vector<std::string> Win32CommandLineArguments() {
    std::vector<std::string> args;
    int argc = 0;
    wchar_t** wargv = nullptr;
    wchar_t** wenv = nullptr;
    StartupInfo si{0};
    if (__wgetmainargs(&argc, &wargv, &wenv, 0, &si) == 0 && wargv)
        for (int i = 0; i < argc; ++i) args.push_back(WideToUtf8(wargv[i], wcslen(wargv[i])));
    // The application's name is the executable's file name, whatever argv[0] says.
    const std::wstring module = ProgramPath();
    std::string self = module.empty() ? std::string("varnok.exe") : WideToUtf8(module);
    self = self.substr(self.find_last_of("\\/") + 1);
    if (args.empty())
        args.push_back(self);
    else
        args[0] = self;
    return args;
}

namespace {
NONCLIENTMETRICSW MessageMetrics() {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics;
}

HFONT MessageFont() {
    static HFONT font = [] {
        NONCLIENTMETRICSW metrics = MessageMetrics();
        return CreateFontIndirectW(&metrics.lfMessageFont);
    }();
    return font;
}

// Our own box for a text too tall for the screen, which MessageBoxW would push its buttons
// off: the text goes in a read-only box that scrolls, the buttons stay below it.
struct TallBox {
    std::wstring text;  // lines end in \r\n, as an edit control wants them
    std::wstring caption;
    unsigned style;
    RECT work;  // the work area it must stay in
    HWND owner;
};

constexpr DWORD kTallBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kTallBoxExStyle = WS_EX_DLGMODALFRAME;
constexpr int kTallBoxText = 100;

// The box's parts in client pixels: the text as tall as it needs, which may then be cut to
// the work area.
struct TallBoxLayout {
    int margin, icon, textWidth, textHeight, buttonWidth, buttonHeight, gap;
    SIZE Outer(int textHeightShown) const {
        RECT r = {0, 0, margin + icon + margin + textWidth + margin,
                  margin + std::max(icon, textHeightShown) + margin + buttonHeight + margin};
        AdjustWindowRectEx(&r, kTallBoxStyle, FALSE, kTallBoxExStyle);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
};

TallBoxLayout LayOut(const std::wstring& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MessageFont());
    RECT r = {0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    SIZE cancel = {};
    GetTextExtentPoint32W(dc, L"Cancel", 6, &cancel);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const int line = tm.tmHeight + tm.tmExternalLeading;
    TallBoxLayout l{};
    l.margin = line;
    l.icon = GetSystemMetrics(SM_CXICON);
    // The edit control's own margins and its scroll bar beside the widest line.
    l.textWidth = static_cast<int>(r.right - r.left) + GetSystemMetrics(SM_CXVSCROLL) + 2 * tm.tmAveCharWidth;
    l.textHeight = static_cast<int>(r.bottom - r.top) + line;
    l.buttonWidth = std::max<int>(cancel.cx + 2 * line, MulDiv(75, line, 13));
    l.buttonHeight = MulDiv(23, line, 13);
    l.gap = line / 2;
    return l;
}

std::wstring WithCrLf(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\n') out += L'\r';
        out += c;
    }
    return out;
}

// The answer Escape and the close button give: Cancel where there is one, else OK alone;
// none beside Yes and No.
int EscapeAnswer(unsigned style) {
    const unsigned buttons = style & MB_TYPEMASK;
    if (buttons == MB_YESNOCANCEL || buttons == MB_OKCANCEL) return IDCANCEL;
    return buttons == MB_OK ? IDOK : 0;
}

INT_PTR CALLBACK TallBoxProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* box = reinterpret_cast<const TallBox*>(lParam);
        SetWindowLongPtrW(dlg, DWLP_USER, lParam);
        SetWindowTextW(dlg, box->caption.c_str());
        const TallBoxLayout l = LayOut(box->text);
        int textHeight = l.textHeight;
        if (const LONG over = l.Outer(textHeight).cy - (box->work.bottom - box->work.top); over > 0)
            textHeight = std::max<int>(l.icon, textHeight - static_cast<int>(over));
        HFONT font = MessageFont();
        HINSTANCE instance = GetModuleHandleW(nullptr);
        auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int y, int cx, int cy) {
            HWND w = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, dlg,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
            SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            return w;
        };
        const wchar_t* iconName = nullptr;
        switch (box->style & MB_ICONMASK) {
        case MB_ICONHAND: iconName = IDI_HAND; break;
        case MB_ICONQUESTION: iconName = IDI_QUESTION; break;
        case MB_ICONEXCLAMATION: iconName = IDI_EXCLAMATION; break;
        case MB_ICONASTERISK: iconName = IDI_ASTERISK; break;
        default: break;
        }
        if (iconName) {
            HWND icon = child(L"STATIC", nullptr, SS_ICON, -1, l.margin, l.margin, l.icon, l.icon);
            SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, iconName)), 0);
        }
        const int textLeft = l.margin + l.icon + l.margin;

        // The buttons first: the first tab stop takes the focus when the box comes up, and
        // the text after them would be all selected and scrolled to its end.
        const unsigned buttons = box->style & MB_TYPEMASK;
        std::vector<std::pair<int, const wchar_t*>> row;
        if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
            row = {{IDYES, L"&Yes"}, {IDNO, L"&No"}};
        else
            row = {{IDOK, L"OK"}};
        if (buttons == MB_YESNOCANCEL || buttons == MB_OKCANCEL) row.push_back({IDCANCEL, L"Cancel"});
        const int clientWidth = textLeft + l.textWidth + l.margin;
        const int count = static_cast<int>(row.size());
        int x = (clientWidth - count * l.buttonWidth - (count - 1) * l.gap) / 2;
        const int y = l.margin + std::max(l.icon, textHeight) + l.margin;
        HWND first = nullptr;
        for (const auto& [id, label] : row) {
            HWND button = child(L"BUTTON", label, WS_TABSTOP | (first ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON), id, x, y,
                                l.buttonWidth, l.buttonHeight);
            if (!first) first = button;
            x += l.buttonWidth + l.gap;
        }
        HWND edit = child(L"EDIT", box->text.c_str(), ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_TABSTOP,
                          kTallBoxText, textLeft, l.margin, l.textWidth, textHeight);
        if (!EscapeAnswer(box->style)) EnableMenuItem(GetSystemMenu(dlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);

        // Centred over its owner, or in the work area, and never beyond the work area.
        const SIZE outer = l.Outer(textHeight);
        RECT over = box->work;
        if (box->owner) GetWindowRect(box->owner, &over);
        LONG left = (over.left + over.right - outer.cx) / 2, top = (over.top + over.bottom - outer.cy) / 2;
        left = std::max(box->work.left, std::min(left, box->work.right - outer.cx));
        top = std::max(box->work.top, std::min(top, box->work.bottom - outer.cy));
        SetWindowPos(dlg, nullptr, left, top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(edit, EM_SETSEL, 0, 0);  // the question's beginning in sight
        SendMessageW(edit, EM_SCROLLCARET, 0, 0);
        SetForegroundWindow(dlg);
        SendMessageW(dlg, DM_SETDEFID, static_cast<WPARAM>(row.front().first), 0);
        SetFocus(first);
        return FALSE;  // the focus is set
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const auto* box = reinterpret_cast<const TallBox*>(GetWindowLongPtrW(dlg, DWLP_USER));
        int id = LOWORD(wParam);
        if (id == IDCANCEL) id = EscapeAnswer(box->style);  // Escape, or the close button
        if (id == IDOK || id == IDCANCEL || id == IDYES || id == IDNO) EndDialog(dlg, id);
        return TRUE;
    }
    return FALSE;
}

RECT WorkAreaOf(HWND owner) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &info)) return info.rcWork;
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}
}  // namespace

bool Win32WindowStationVisible() {
    static const bool visible = [] {
        USEROBJECTFLAGS flags = {};
        DWORD n = 0;
        HWINSTA station = GetProcessWindowStation();
        // A station that cannot be asked is taken as seen: the boxes as before.
        if (!station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &n)) return true;
        return (flags.dwFlags & WSF_VISIBLE) != 0;
    }();
    return visible;
}

void Win32HoldRunningMark() {
    // Everyone may wait on it (SYNCHRONIZE), so a run by another user still shows.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, FALSE};
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00100000;;;WD)", SDDL_REVISION_1,
                                                              &sa.lpSecurityDescriptor, nullptr))
        sa.lpSecurityDescriptor = nullptr;
    // Never closed: the system closes it when the process ends, however it ends.
    CreateMutexExW(sa.lpSecurityDescriptor ? &sa : nullptr, L"Global\\VarnokRunning", 0, SYNCHRONIZE);
    if (sa.lpSecurityDescriptor) LocalFree(sa.lpSecurityDescriptor);
}

void Win32ReportEvent(const std::string& text, bool bError, bool bWarning) {
    static HANDLE source = RegisterEventSourceW(nullptr, L"Varnok");
    if (!source) return;
    const std::wstring wide = WithCrLf(Utf8ToWide(text));
    LPCWSTR strings[] = {wide.c_str()};
    const WORD type = bError ? EVENTLOG_ERROR_TYPE : bWarning ? EVENTLOG_WARNING_TYPE : EVENTLOG_INFORMATION_TYPE;
    // Event 1 of the program's message table is "%1": the text as it is.
    ReportEventW(source, type, 0, 1, nullptr, 1, 0, strings, nullptr);
}

namespace {
// The box a stop closes: the enabled dialog of this thread (its owner is disabled meanwhile).
bool (*g_boxStopped)() = nullptr;
int g_boxStopAnswer = 0;

BOOL CALLBACK CloseBox(HWND window, LPARAM) {
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    if (std::wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    EndDialog(window, g_boxStopAnswer);
    return FALSE;
}

void CALLBACK WatchForStop(HWND, UINT, UINT_PTR, DWORD) {
    if (g_boxStopped && g_boxStopped()) EnumThreadWindows(GetCurrentThreadId(), CloseBox, 0);
}

int ShowBox(const std::string& text, const std::string& caption, unsigned style);
}  // namespace

int Win32MessageBox(const std::string& text, const std::string& caption, unsigned style, bool (*stopped)(),
                    int stopAnswer) {
    // A thread timer: the box's own message loop runs it.
    g_boxStopped = stopped;
    g_boxStopAnswer = stopAnswer;
    const UINT_PTR timer = stopped ? SetTimer(nullptr, 0, 100, WatchForStop) : 0;
    const int answer = ShowBox(text, caption, style);
    if (timer) KillTimer(nullptr, timer);
    g_boxStopped = nullptr;
    return answer;
}

namespace {
int ShowBox(const std::string& text, const std::string& caption, unsigned style) {
    // Over the running dialog, which it disables while it is up; without one, over every
    // window of the program.
    HWND owner = static_cast<HWND>(Win32RunningDialog());
    const std::wstring wide = Utf8ToWide(text);
    TallBox box{WithCrLf(wide), Utf8ToWide(caption), style, WorkAreaOf(owner), owner};
    // MessageBoxW lays out on its own: taller buttons and margins, and lines with blanks
    // broken again where it finds them too wide. Only a text that takes half the work area
    // here is surely safe with it, even were every line broken in two.
    const TallBoxLayout layout = LayOut(box.text);
    if (2 * layout.Outer(layout.textHeight).cy <= box.work.bottom - box.work.top)
        return MessageBoxW(owner, wide.c_str(), box.caption.c_str(),
                           style | (owner ? MB_APPLMODAL : MB_TASKMODAL) | MB_SETFOREGROUND);
    // An empty template: the parts are made in pixels once the text is measured.
    alignas(DWORD) WORD words[12] = {};
    DLGTEMPLATE tmpl = {};
    tmpl.style = kTallBoxStyle;
    tmpl.dwExtendedStyle = kTallBoxExStyle;
    std::memcpy(words, &tmpl, sizeof tmpl);  // then no menu, the dialog class, no title
    MessageBeep(style & MB_ICONMASK);
    const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words),
                                                   owner, TallBoxProc, reinterpret_cast<LPARAM>(&box));
    return answer > 0 ? static_cast<int>(answer) : 0;
}
}  // namespace

int Win32MessageTextRoom() {
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The icon, the margins around it and the text, and the window's frame take the rest.
    const int other = GetSystemMetrics(SM_CXICON) + 4 * GetSystemMetrics(SM_CXDLGFRAME) + 60;
    const int room = static_cast<int>(work.right - work.left) * 9 / 10 - other;
    return room > 200 ? room : 200;
}

int Win32MessageTextWidth(const std::string& text) {
    const std::wstring wide = Utf8ToWide(text);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MessageFont());
    SIZE size = {};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

namespace {
bool g_waitCursor = false;
}  // namespace

void Win32SetWaitCursor(bool on) {
    g_waitCursor = on;
    SetCursor(LoadCursorW(nullptr, on ? IDC_WAIT : IDC_ARROW));
}

bool Win32WaitCursorOn() { return g_waitCursor; }

void* Win32LoadHtmlHelp() {
    HMODULE library = nullptr;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32", 0, KEY_READ,
                      &key) == ERROR_SUCCESS) {
        char path[MAX_PATH] = {};
        DWORD size = sizeof path - 1;  // room for the terminating null the value may lack
        DWORD type = 0;
        if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ))
            library = LoadLibraryA(path);
        RegCloseKey(key);
    }
    if (!library) library = LoadLibraryA("hhctrl.ocx");
    if (!library) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(14)));
}

void* Win32CallHtmlHelp(void* entry, void* hwndCaller, const char* file, unsigned command, std::uintptr_t data) {
    using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);
    return reinterpret_cast<HtmlHelpFunction>(entry)(static_cast<HWND>(hwndCaller), file, command, data);
}

std::string Win32HelpFileBesideProgram(const std::string& file) {
    const std::string name = file.substr(0, file.find("::"));
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos) return file;
    return AnsiProgramFolder() + file;
}

bool Win32OpenUrl(const std::string& url) {
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", Utf8ToWide(url).c_str(), nullptr, nullptr, SW_SHOW);
    return reinterpret_cast<INT_PTR>(result) > 32;
}
