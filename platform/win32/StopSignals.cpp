#include "platform/StopSignals.h"

#include <windows.h>

#include <string>

namespace {
std::atomic<bool> g_stop{false};
HANDLE g_event = nullptr, g_wait = nullptr;
// Instances nest (start-up holds one, the quiet run another): the outermost installs and
// removes, so an inner one never takes the outer's event away.
int g_depth = 0;

void CALLBACK OnStopEvent(void*, BOOLEAN) { g_stop.store(true); }

// Runs on a thread of its own; returning TRUE keeps the process alive for the sweep to stop.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    g_stop.store(true);
    return TRUE;
}
}  // namespace

// A window-less program gets no Ctrl+C: varnok.com, whose console gets it, sets the event
// "Local\\VarnokStop-<process id>" instead.
StopSignals::StopSignals() {
    if (g_depth++ > 0) return;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    const std::wstring name = L"Local\\VarnokStop-" + std::to_wstring(GetCurrentProcessId());
    g_event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    if (g_event && !RegisterWaitForSingleObject(&g_wait, g_event, OnStopEvent, nullptr, INFINITE, WT_EXECUTEONLYONCE))
        g_wait = nullptr;
}
StopSignals::~StopSignals() {
    if (--g_depth > 0) return;
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    if (g_wait) UnregisterWaitEx(g_wait, INVALID_HANDLE_VALUE);
    if (g_event) CloseHandle(g_event);
    g_wait = g_event = nullptr;
}
const std::atomic<bool>& StopSignals::Flag() { return g_stop; }
