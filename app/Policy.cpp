/*
 * Reads and runs a policy: each line of one named file, or of the *.conf files in the policy
 * folders, is split into shell-like words and read as the options and start paths of a quiet run.
 * RunPolicy first refuses any option of its own but the preview, then gathers the files through
 * PolicyFiles. It checks every line and collects each fault with its FILE:LINE, and runs nothing
 * if any fault exists or no file was found. Only then does each line run through RunQuietPaths
 * with its FILE:LINE as the message context, and the worst exit code is returned.
 */
#include "app/Policy.h"

#include <algorithm>
#include <map>

#include "app/QuietRun.h"
#include "app/VarnokCommandLineInfo.h"
#include "framework/AfxMessageBox.h"
#include "framework/CWinApp.h"
#include "platform/FileSystem.h"
#include "platform/StopSignals.h"
#include "sweep/Age.h"

bool SplitPolicyWords(const std::string& line, std::vector<std::string>& words, std::string& why, char sep) {
    // True where the separator is not a backslash: POSIX quoting with backslash escapes; otherwise
    // a backslash is a plain character, as in cmd.
    const bool bEscapes = sep != '\\';
    // What cmd would take otherwise where names use backslashes (and may hold $, as C$).
    const std::string special = bEscapes ? "$`;|&<>(){}[]" : ";|&<>()%^";
    words.clear();
    std::string word;
    bool bInWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            if (bInWord) words.push_back(std::move(word));
            word.clear();
            bInWord = false;
            continue;
        }
        // A '#' begins a comment only at the start of a word: in "a#b" it stays part of the word.
        if (c == '#' && !bInWord) break;
        if (c == '\'') {
            const size_t end = line.find('\'', i + 1);
            if (end == std::string::npos) {
                why = "a quote (') is not closed";
                return false;
            }
            // Single quotes keep everything up to the next quote with no escapes, and the word
            // goes on after them: 'a b'c gives "a bc".
            word += line.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            size_t j = i + 1;
            for (; j < line.size() && line[j] != '"'; ++j) {
                // Inside double quotes a backslash is dropped only before $ ` " or a backslash:
                // "a\$b" gives a$b, while "a\n" keeps both characters.
                if (bEscapes && line[j] == '\\' && j + 1 < line.size() &&
                    std::string("$`\"\\").find(line[j + 1]) != std::string::npos)
                    ++j;
                else if (bEscapes && (line[j] == '$' || line[j] == '`')) {
                    why = std::string("\"") + line[j] +
                          "\" would be expanded by a shell and is not here: put it in '...'";
                    return false;
                }
                word += line[j];
            }
            // The loop reached the end of the line without a closing quote.
            if (j >= line.size()) {
                why = "a quote (\") is not closed";
                return false;
            }
            i = j;
        } else if (c == '\\' && bEscapes) {
            if (i + 1 >= line.size()) {
                why = "the line ends in a backslash: each line is one run";
                return false;
            }
            word += line[++i];
        } else if (special.find(c) != std::string::npos || (c == '~' && !bInWord)) {
            why =
                std::string("\"") + c + "\" would mean something else to a shell and is not read here: put it in '...'";
            return false;
        } else {
            word += c;
        }
        // Set after quotes too, so an empty '' still gives an empty word.
        bInWord = true;
    }
    // The last word, when the line does not end in a blank.
    if (bInWord) words.push_back(std::move(word));
    return true;
}

namespace {
// A path that names the same folder whatever the current folder is: a policy runs from
// a timer, whose current folder nobody chose.
bool IsAbsolute(const CString& path, char sep) {
    if (sep == '/') return path.GetLength() > 0 && path[0] == '/';
    return (path.GetLength() >= 3 && path[1] == ':' && path[2] == '\\') || path.Left(2) == "\\\\";
}
}  // namespace

CString ReadPolicyLine(const std::vector<std::string>& words, const CString& markers, char sep,
                       CVarnokCommandLineInfo& info) {
    // Reset for each line so nothing carries over from the line before; m_bLine makes help,
    // version and policy words be recorded as not on a line instead of acting.
    info = CVarnokCommandLineInfo();
    info.m_bLine = TRUE;
    info.m_bQuiet = TRUE;
    info.m_bConfirm = FALSE;  // a policy never asks
    // A word after one marker is read by its first letter on the command line (-days:30 is
    // -d); a policy is a file of its own, read one way only.
    for (const std::string& w : words) {
        // Skipped: words of two characters or fewer, words not begun by a marker, words begun by
        // two markers (long options), and the n and X words that take values. For example,
        // "-days:30" gives rest "days:30", which is not a long option, so it is refused as "-d".
        if (w.size() <= 2 || markers.Find(w[0]) < 0 || markers.Find(w[1]) >= 0 || w[1] == 'n' || w[1] == 'X') continue;
        const std::string rest = w.substr(1);
        if (IsLongOptionWord(rest.c_str())) continue;  // said below
        return markers.Left(1) + AfxMessageName(CString(rest.c_str())) + " would be read as " + markers.Left(1) +
               CString(rest.substr(0, 1).c_str()) + ": on a line, an option is one letter";
    }
    // After parsing, the checks below run in order and only the first one that fails is reported.
    AfxParseArguments(words, markers, info);
    const CString marker = markers.Left(1);
    if (!info.m_strNotOnLine.IsEmpty()) return marker + AfxMessageName(info.m_strNotOnLine) + " has no place on a line";
    if (info.m_bConfirmGiven) return marker + "c asks before each deletion, and a policy never asks";
    // m_bQuiet was preset TRUE, so only a negating "--q" can have turned it off.
    if (!info.m_bQuiet) return "a line is a quiet run: " + marker + "-q has no place on it";
    if (info.m_bUnknownSeen) return "unknown option " + marker + AfxMessageName(info.m_strUnknown);
    if (!info.m_strProtectRefused.IsEmpty()) return ProtectRefusal(info.m_strProtectRefused, marker);
    if (info.m_bDaysUnseparated) return "the age option is n:<days>, as in " + marker + "n:30";
    if (info.m_bDaysGiven && (!AgeTextHoldsNumber(info.m_strDays) || !AgeTextIsWholeDays(info.m_strDays)))
        return "the age is a whole number of days from 0 to 9999, as in " + marker + "n:30";
    if (info.m_paths.empty()) return "no start path";
    for (const CString& path : info.m_paths)
        if (!IsAbsolute(path, sep)) return "the start path " + AfxMessageName(path) + " is not absolute";
    return CString();
}

namespace {
struct Line {
    CString where;  // FILE:LINE
    CVarnokCommandLineInfo info;
};

bool EndsWith(const CString& s, const char* tail) {
    const CString t(tail);
    return s.GetLength() >= t.GetLength() && s.Right(t.GetLength()) == t;
}

// The policy's files, in the order they run; false when a folder there cannot be read.
bool PolicyFiles(FileSystem& fs, const CVarnokCommandLineInfo& cmd, std::vector<CString>& files) {
    // --policy=FILE runs that file alone; no policy folder is read.
    if (!cmd.m_strPolicyFile.IsEmpty()) {
        files = {cmd.m_strPolicyFile};
        return true;
    }
    // emplace never replaces a key already there, so the earliest folder's file of a name is kept;
    // the map then yields the files in byte order of their names.
    std::map<std::string, CString> byName;  // the first folder's file of a name wins
    const char sep = fs.Separator();
    for (const CString& folder : fs.PolicyFolders()) {
        // A policy folder that does not exist is skipped, not a fault.
        if (!fs.Exists(folder)) continue;
        CString why;
        std::unique_ptr<Folder> listing = fs.OpenFolder(folder + sep + "*.*", &why);
        if (listing)
            for (FindData entry; listing->Next(entry);)
                if (!entry.bDirectory && EndsWith(entry.strName, ".conf") && entry.strName.GetLength() > 5)
                    byName.emplace(entry.strName.str(), folder + sep + entry.strName);
        // A listing that fails, even partway after some entries were read, refuses the whole
        // policy before any file is read.
        if (!listing || !(why = listing->ListingFailure()).IsEmpty()) {
            AfxMessageBox(
                "The policy folder " + AfxMessageName(folder) + " cannot be read (" + why + "): nothing was deleted.",
                MB_ICONERROR | MB_OK);
            return false;
        }
    }
    for (auto& [name, path] : byName) files.push_back(path);
    return true;
}
}  // namespace

int RunPolicy(const CVarnokCommandLineInfo& cmd, FileSystem* pFs) {
    std::unique_ptr<FileSystem> owned;
    if (!pFs) {
        owned = CreatePlatformFileSystem();
        pFs = owned.get();
    }
    // An admin's run: its words go to standard error (and the journal), never to a box.
    if (!AfxHasNoDisplay()) AfxSetMessagePresenter(nullptr);
    const CString marker = AfxOptionMarker();
    // Any start path or option of the command itself, other than the preview, is refused with 2:
    // each line carries its own.
    if (!cmd.m_paths.empty() || cmd.m_bSubDirs || cmd.m_bDeleteDirs || cmd.m_bReadOnly || cmd.m_bLastAccess ||
        cmd.m_bLog || cmd.m_bDaysGiven || cmd.m_bChangeAge || cmd.m_bWholeFolders || cmd.m_bConfirmGiven ||
        !cmd.m_strProtect.IsEmpty() || cmd.m_bUnknownSeen || !cmd.m_strProtectRefused.IsEmpty()) {
        AfxMessageBox("--policy runs the lines of the policy as they stand: give no start path and no option "
                      "but --dry-run. Nothing was deleted.",
                      MB_ICONERROR | MB_OK);
        return 2;
    }
    std::vector<CString> files;
    if (!PolicyFiles(*pFs, cmd, files)) return 2;

    // Every line read and checked before anything is deleted.
    std::vector<Line> lines;
    std::vector<CString> faults;
    const CString markers = pFs->OptionMarkers();
    for (const CString& file : files) {
        std::string text;
        CString why;
        if (!pFs->ReadPolicyFile(file, text, why)) {
            faults.push_back(AfxMessageName(file) + ": " + why);
            continue;
        }
        size_t start = 0;
        // Lines are numbered from 1; a last line without a newline is still read, and a final
        // newline adds no empty line because start then equals the size.
        for (int number = 1; start < text.size(); ++number) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            // A CRLF line keeps its '\r', which SplitPolicyWords treats as a blank.
            const std::string raw = text.substr(start, end - start);
            start = end + 1;
            const CString where = AfxMessageName(file) + ":" + CString(std::to_string(number).c_str());
            std::vector<std::string> words;
            std::string bad;
            if (!SplitPolicyWords(raw, words, bad, pFs->Separator())) {
                faults.push_back(where + ": " + CString(bad.c_str()));
                continue;
            }
            // Blank and comment-only lines give no words and pass without a fault.
            if (words.empty()) continue;
            Line line{where, {}};
            const CString fault = ReadPolicyLine(words, markers, pFs->Separator(), line.info);
            if (!fault.IsEmpty()) {
                faults.push_back(where + ": " + fault);
                continue;
            }
            // --dry-run on the policy command turns every line into a preview.
            if (cmd.m_bPreview) line.info.m_bPreview = TRUE;
            lines.push_back(std::move(line));
        }
    }
    if (!faults.empty()) {
        // Every fault is shown, not just the first, so one pass can correct them all.
        for (const CString& fault : faults) AfxMessageBox(fault, MB_ICONERROR | MB_OK);
        AfxMessageBox("The policy was not run: nothing was deleted.", MB_ICONERROR | MB_OK);
        return 2;
    }

    // Checked only after the faults: no file was found at all.
    if (files.empty()) {
        // A misnamed file (local.cfg) or a policy not yet written: nothing ran, no success.
        AfxMessageBox("No policy file (*.conf) was found: nothing was deleted.", MB_ICONERROR | MB_OK);
        return 2;
    }
    // Files exist but hold no runnable line; this is written but not refused, so the run returns
    // 1.
    if (lines.empty()) AfxWriteError("The policy holds no line: nothing was deleted.");  // masked, or all comments
    StopSignals signals;
    // Starts at 1 so that a policy of no lines ends as success; WorseExitCode keeps 3 over 2 over
    // 1.
    int code = 1;
    for (const Line& line : lines) {
        // Checked before each line, as the previous line's run had already ended when the stop
        // arrived.
        if (StopSignals::Flag().load()) {
            // Between two lines, where no line's run saw it: the lines after it are not begun.
            AfxMessageBox("The deletion was stopped before it was done.", MB_ICONERROR | MB_OK);
            return 3;
        }
        AfxSetMessageContext(line.where);
        bool bEnded = false;
        // Each line sweeps its own start paths with its own options.
        code = WorseExitCode(code, RunQuietPaths(line.info, pFs, line.info.m_paths, &bEnded));
        AfxSetMessageContext(CString());
        // bEnded means a stop or a Cancel at a question, and the remaining lines are not run.
        if (bEnded) return code;  // stopped, and said so
    }
    return code;
}
