#pragma once
#include <vector>

#include "framework/CString.h"

class CVarnokDlg;
class CVarnokCommandLineInfo;
class FileSystem;

// The quiet run: the main window made but never shown, the start folder found and opened
// (SelectStartFolder), the Delete command on it, and the exit code decided here alone:
// 1 swept and every deletion it tried succeeded; 2 nothing swept (a refused start path,
// an age it cannot take, a start folder it cannot list, questions nobody can answer); 3 something could not be deleted
// or listed, or the sweep was stopped (a signal, a closed log). Returns -1 when there is
// no start folder to sweep: the window then opens as usual. *pOptionsRefused: the code is
// 2 for the options themselves (the age, questions nobody can answer), whatever the path.
// *pEnded: the run was stopped (and said so) or cancelled at a question.
int RunQuietly(CVarnokDlg& dlg, bool* pOptionsRefused = nullptr, bool* pEnded = nullptr);

// Of two exit codes of quiet runs, the one that tells more went wrong: 3 over 2 over 1.
int WorseExitCode(int a, int b);

// True when the quiet run is one of several start paths (or of one whose inner
// components hold wildcards): then no path opens the window.
bool SweepsSeveralPaths(const CVarnokCommandLineInfo& info, char sep);

// Each start path of the options swept in turn as a quiet run of its own (its start-path
// rules, lock and messages), a path with wildcards in inner components as each folder it
// names now; never the window. Ends at a stop (said once), a Cancel or options refused
// (*pEnded for the first two). The worst exit code of them.
int RunQuietPaths(const CVarnokCommandLineInfo& info, FileSystem* pFs, const std::vector<CString>& paths,
                  bool* pEnded = nullptr);
