#include "app/VarnokCommandLineInfo.h"

#include <cstdio>
#include <cstring>

#include "framework/AfxMessageBox.h"
#include "framework/CWinApp.h"
#include "ui/resource.h"

// Lines 5 to 13 show the option marker of the platform: "/" on Windows, where the box
// comes from, and "-" where "/" begins a path.
namespace {
std::string WithMarker(std::string text, char marker) {
    for (char& c : text)
        if (c == '/') c = marker;
    return text;
}
}  // namespace

CString UsageText(char marker) {
    std::string options = "varnok [/q] [/c] [/l] [/s] [/d] [/r] [n:/<days> [/?] [<path>]\n"
                          "/q quiet mode\n"
                          "/c confirm\n"
                          "/l check last access\n"
                          "/s check sub directories\n"
                          "/d delete directories\n"
                          "/r delete read-only files\n"
                          "/n:<days> number of days to delete\n"
                          "/? this help\n";
    return CString(VARNOK_VERSION_TEXT "\n" VARNOK_COMPANY ", " VARNOK_WEB_ADDRESS "\n\nUsage\n") +
           WithMarker(options, marker).c_str();
}

CString HelpText(char marker) {
    // One line each, as the usage text has them; long options always take two minuses.
    std::string more = "/P preview: list what the quiet run would delete, delete nothing (--dry-run)\n"
                       "/L list each file and folder a quiet run deletes, on standard output\n"
                       "/X:<names> never delete these names nor enter such folders (wildcards, comma-separated)\n"
                       "/C an entry is old only when its status-change time (Windows: creation time) is old too\n"
                       "/W folders in the start folder that match the file type go whole, or not at all\n"
                       "/-<letter> switch an option off, as in /-c\n"
                       "<path> ... a quiet run sweeps every path; a wildcard may stand in any component\n"
                       "--policy[=<file>] run every line of the policy folders' *.conf files (varnok.d), or of <file>\n"
                       "/h, --help this help, on standard output\n"
                       "--version the version\n";
    return UsageText(marker) + WithMarker(more, marker).c_str();
}

void ShowUsageAndExit() {
    AfxMessageBox(UsageText(AfxOptionMarker()[0]), MB_OKCANCEL);
    AfxExitProcess(1);
}

void ShowHelpAndExit() {
    std::fputs(HelpText(AfxOptionMarker()[0]).GetString(), stdout);
    std::fflush(stdout);
    AfxExitProcess(0);
}

void ShowVersionAndExit() {
    std::fputs("varnok " VARNOK_VERSION "\n", stdout);
    std::fflush(stdout);
    AfxExitProcess(0);
}

CString ProtectRefusal(const CString& given, const CString& marker) {
    const bool bSeparated = given.GetLength() > 1 && (given[1] == ':' || given[1] == '=');
    CString why = !bSeparated              ? " lacks its separator: the names follow \":\", as in "
                  : given.GetLength() == 2 ? " names nothing: the names follow \":\", as in "
                                           : " names a path: it takes names, each protected at any depth, as in ";
    return marker + AfxMessageName(given) + why + marker + "X:keep.tmp,cache";
}

void RefuseUnsoundOptions(const CVarnokCommandLineInfo& info) {
    const CString marker = AfxOptionMarker();
    if (info.m_bPreview && !info.m_bQuiet && !info.m_bPolicy) {
        // Nothing is shown: a preview belongs to a run that asks nothing.
        const CString text = AfxGetAppName() + ": " + marker + "P previews a quiet run: add " + marker + "q.\n";
        std::fputs(text.GetString(), stderr);
        std::fflush(stderr);
        AfxExitProcess(2);
    }
    if (!info.m_strProtectRefused.IsEmpty()) {
        AfxMessageBox(ProtectRefusal(info.m_strProtectRefused, marker) + ". Nothing was deleted.",
                      MB_ICONERROR | MB_OK);
        AfxExitProcess(2);
    }
    if (info.m_bQuiet && info.m_bUnknownSeen) {
        AfxMessageBox("Unknown option " + marker + AfxMessageName(info.m_strUnknown) + ": nothing was deleted. " +
                          marker + "? lists the options.",
                      MB_ICONERROR | MB_OK);
        AfxExitProcess(2);
    }
    if (info.m_bQuiet && info.m_bDaysUnseparated) {
        AfxMessageBox("The age option is n:<days>, as in " + marker + "n:30.", MB_ICONEXCLAMATION | MB_OK);
        AfxExitProcess(2);
    }
}

bool IsLongOptionWord(const char* text) {
    return std::strcmp(text, "dry-run") == 0 || std::strcmp(text, "version") == 0 || std::strcmp(text, "policy") == 0 ||
           std::strncmp(text, "policy=", 7) == 0;
}

void CVarnokCommandLineInfo::Unknown(const char* pszParam) {
    if (m_strUnknown.IsEmpty()) m_strUnknown = *pszParam ? pszParam : "";
    m_bUnknownSeen = TRUE;
}

void CVarnokCommandLineInfo::LongOption(const char* pszParam) {
    const char* name = pszParam[0] == '-' ? pszParam + 1 : pszParam;
    const bool bActsAtOnce = std::strcmp(name, "help") == 0 || std::strcmp(name, "version") == 0 ||
                             std::strcmp(name, "policy") == 0 || std::strncmp(name, "policy=", 7) == 0;
    if (m_bLine && bActsAtOnce) {
        if (m_strNotOnLine.IsEmpty()) m_strNotOnLine = pszParam;
        return;
    }
    if (std::strcmp(name, "policy") == 0 || std::strncmp(name, "policy=", 7) == 0) {
        m_bPolicy = TRUE;
        m_strPolicyFile = name[6] == '=' ? name + 7 : "";
        if (name[6] == '=' && m_strPolicyFile.IsEmpty()) Unknown(pszParam);  // "--policy=" names nothing
        return;
    }
    if (std::strcmp(name, "help") == 0) ShowHelpAndExit();
    if (std::strcmp(name, "version") == 0) ShowVersionAndExit();
    if (std::strcmp(name, "dry-run") == 0)
        m_bPreview = TRUE;
    else
        Unknown(pszParam);
}

void CVarnokCommandLineInfo::Protect(const char* pszParam) {
    // The character after "X" is the separator, as after "n"; a forgotten one would make
    // the rest of the word a list that protects nothing, and a path can never match a name.
    const char* names = pszParam + 1;
    bool bSound = (*names == ':' || *names == '=') && names[1] != '\0';
    if (bSound) ++names;
    const char separator = AfxGetNameSeparator();
    for (const char* p = names; bSound && *p; ++p) bSound = *p != '/' && *p != separator;
    if (!bSound) {
        if (m_strProtectRefused.IsEmpty()) m_strProtectRefused = pszParam;
        return;
    }
    // Given again, the lists add up.
    if (!m_strProtect.IsEmpty()) m_strProtect += ",";
    m_strProtect += names;
}

void CVarnokCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL) {
    if (!bFlag) {
        if (!m_bPathGiven) {
            m_strPath = pszParam;
            m_bPathGiven = TRUE;
        }
        m_paths.emplace_back(pszParam);
        return;
    }
    if (m_bLine && (pszParam[0] == '?' || pszParam[0] == 'h')) {
        if (m_strNotOnLine.IsEmpty()) m_strNotOnLine = pszParam;
        return;
    }
    // A long option typed with one minus is that option, never its first letter: read as
    // "d", "-dry-run" would remove folders in the run meant to delete nothing.
    if (IsLongOptionWord(pszParam)) {
        LongOption(pszParam);
        return;
    }
    switch (pszParam[0]) {
    case 'n':
        m_bDaysGiven = TRUE;
        // The character after "n" (":" in the usage text) is skipped whatever it is;
        // "n" alone gives an empty age.
        m_strDays = pszParam[1] == '\0' ? "" : pszParam + 2;
        m_bDaysUnseparated = std::strchr("0123456789+- \t", pszParam[1]) != nullptr && pszParam[1] != '\0';
        break;
    case 'q': m_bQuiet = TRUE; break;
    case 'c':
        m_bConfirm = TRUE;
        m_bConfirmGiven = TRUE;
        break;
    case 'l': m_bLastAccess = TRUE; break;
    case 's': m_bSubDirs = TRUE; break;
    case 'd': m_bDeleteDirs = TRUE; break;
    case 'r': m_bReadOnly = TRUE; break;
    case 'P': m_bPreview = TRUE; break;
    case 'L': m_bLog = TRUE; break;
    case 'C': m_bChangeAge = TRUE; break;
    case 'W': m_bWholeFolders = TRUE; break;
    case 'X': Protect(pszParam); break;
    case '?': ShowUsageAndExit();
    case 'h': ShowHelpAndExit();  // -h, as usual here
    case '-':
        // "--" and two characters or more: a long option, as every tool here has them;
        // "--c" stays the negation of "c".
        if (pszParam[1] != '\0' && pszParam[2] != '\0') {
            LongOption(pszParam);
            break;
        }
        switch (pszParam[1]) {
        case 'q': m_bQuiet = FALSE; break;
        case 'c': m_bConfirm = FALSE; break;
        case 'l': m_bLastAccess = FALSE; break;
        case 's': m_bSubDirs = FALSE; break;
        case 'd': m_bDeleteDirs = FALSE; break;
        case 'r': m_bReadOnly = FALSE; break;
        case 'P': m_bPreview = FALSE; break;
        case 'L': m_bLog = FALSE; break;
        case 'C': m_bChangeAge = FALSE; break;
        case 'W': m_bWholeFolders = FALSE; break;
        case 'X': m_strProtect.Empty(); break;
        default: Unknown(pszParam); break;
        }
        break;
    default: Unknown(pszParam); break;
    }
}
