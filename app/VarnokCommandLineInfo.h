// The run options: eight switches, an age and a start path, from the command line.
#pragma once
#include "framework/CCommandLineInfo.h"
#include "framework/CString.h"

#include <vector>

class CVarnokCommandLineInfo : public CCommandLineInfo {
public:
    CVarnokCommandLineInfo() = default;
    ~CVarnokCommandLineInfo() override = default;

    // Only the first character after the marker selects an option; "-x" negates x. A
    // word after two markers ("--dry-run") is a long option, read whole.
    void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override;

    BOOL m_bReadOnly = FALSE;
    BOOL m_bPathGiven = FALSE;
    BOOL m_bSubDirs = FALSE;
    BOOL m_bLastAccess = FALSE;
    BOOL m_bDeleteDirs = FALSE;
    BOOL m_bConfirm = TRUE;
    BOOL m_bQuiet = FALSE;
    BOOL m_bDaysGiven = FALSE;
    // The character after "n" is a digit, a sign or a blank: "-n30" was meant as an age of
    // 30, not the "0" it reads. A quiet run refuses it.
    BOOL m_bDaysUnseparated = FALSE;
    BOOL m_bPreview = FALSE;       // -P
    BOOL m_bLog = FALSE;           // -L
    BOOL m_bChangeAge = FALSE;     // -C
    BOOL m_bWholeFolders = FALSE;  // -W
    CString m_strProtect;          // -X: names (wildcards, comma-separated) never deleted nor entered
    // A -X that would protect nothing of what it names, as given (without its marker): "X"
    // alone, "Xname" without its ":", or a name holding a path separator. Refused.
    CString m_strProtectRefused;
    // The first option this program does not know, as given (without its marker): a window
    // run passes over it, a quiet run refuses it rather than sweep with a guessed meaning.
    CString m_strUnknown;
    BOOL m_bUnknownSeen = FALSE;
    CString m_strPath;  // the first start path: the window's
    CString m_strDays;
    // Every start path, in order: a quiet run sweeps each.
    std::vector<CString> m_paths;
    BOOL m_bPolicy = FALSE;   // --policy: run the policy files' lines
    CString m_strPolicyFile;  // --policy=FILE: that file only
    // Read as a line of a policy: options that act at once (help, version, usage) or name
    // a policy are kept in m_strNotOnLine instead, and "c" is noted in m_bConfirmGiven.
    BOOL m_bLine = FALSE;
    CString m_strNotOnLine;
    BOOL m_bConfirmGiven = FALSE;

private:
    void Unknown(const char* pszParam);
    void LongOption(const char* pszParam);
    void Protect(const char* pszParam);
};

// The thirteen lines of the usage box, each ending in a line feed, with the given option
// marker.
CString UsageText(char marker);
// The usage text and a line for each option it does not list, as -h and --help print it.
CString HelpText(char marker);
// Shows the usage box and ends the process with exit code 1, whichever button.
[[noreturn]] void ShowUsageAndExit();
// HelpText on standard output, then exit code 0.
[[noreturn]] void ShowHelpAndExit();
// "varnok <version>" on standard output, then exit code 0.
[[noreturn]] void ShowVersionAndExit();
// A long option that one marker also gives whole ("-dry-run", never "d"); text without
// its marker.
bool IsLongOptionWord(const char* text);
// Why a -X is refused (its text as given, without its marker), as one sentence.
CString ProtectRefusal(const CString& given, const CString& marker);
// Ends the process with exit code 2 ("nothing swept") when the options cannot make a
// sound run: -P without -q; a -X that protects nothing it names; a quiet run with an
// option it does not know, or whose age option lacks its separator.
void RefuseUnsoundOptions(const CVarnokCommandLineInfo& info);
