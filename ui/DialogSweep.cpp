// The dialog's sweep members: the file type into its pattern slots, and SweepFolder, which
// hands the sweep engine a request and a sink that asks and reports through the window
// (or, without a display, the console the message boxes then go to).
#include <string>

#include "framework/AfxMessageBox.h"
#include "sweep/Age.h"
#include "sweep/FilePatterns.h"
#include "ui/VarnokDlg.h"

void CVarnokDlg::SplitFileType() {
    std::vector<CString> patterns = SplitFileTypeText(m_strFileType);
    m_nPatterns = static_cast<int>(patterns.size());
    // Slots beyond the new count keep what an earlier split left; they are never read.
    if (m_strPatterns.size() < patterns.size()) m_strPatterns.resize(patterns.size());
    for (size_t i = 0; i < patterns.size(); ++i) m_strPatterns[i] = std::move(patterns[i]);
}

bool CVarnokDlg::MatchesFileType(CString strName) {
    for (int i = 0; i < m_nPatterns; ++i)
        if (MatchesPattern(m_strPatterns[static_cast<size_t>(i)], strName)) return true;
    return false;
}

class DialogSweepSink : public SweepSink {
public:
    explicit DialogSweepSink(CVarnokDlg& dlg) : m_dlg(dlg) {}

    int Ask(Kind kind, const CString& path, const EntryTimes& times, bool bLastAccess) override {
        CString strMsg = CString("Are you sure you want to delete\n") + (kind == Kind::File ? "file " : "directory ") +
                         AfxMessageName(path) + ",\nlast modified " + TimeText(times.lastWrite);
        if (bLastAccess) strMsg += "last accessed " + TimeText(times.lastAccess);
        return AfxMessageBox(strMsg, MB_YESNOCANCEL | MB_ICONQUESTION);
    }
    bool Deleted(const CString& path) override { return AfxWriteLine(EscapeControlCharacters(path)); }
    // Straight to standard error, never a box: there may be one from each worker.
    void NotListed(const CString& path) override {
        AfxWriteError(AfxMessageName(path) + " was deleted, but the list of deletions could not take it.");
    }
    void Unlistable(const CString& pattern, const CString& why) override { m_dlg.ShowUnlistable(pattern, why); }

private:
    CVarnokDlg& m_dlg;
};

void CVarnokDlg::ReportUnlistable(const CString& strPattern, const CString& strWhy) {
    m_tally.AddUnlistable();
    ShowUnlistable(strPattern, strWhy);
}

void CVarnokDlg::ShowUnlistable(const CString& strPattern, const CString& strWhy) {
    CString text = "Unable to locate any files at\n" + AfxMessageName(strPattern);
    // "Permission denied" and a server gone read alike without it.
    if (!strWhy.IsEmpty()) text += "\n(" + strWhy + ")";
    if (m_bHoldSweepMessages)
        m_sweepMessages.push_back(text);
    else
        AfxMessageBox(text, MB_ICONERROR | MB_OK);
}

CString FailureText(const SweepTally::Failure& f) {
    const CString count(std::to_string(f.count).c_str());
    switch (f.what) {
    case SweepTally::What::Judge:
        return count + (f.count == 1 ? " entry" : " entries") + " could not be checked: " + f.reason;
    case SweepTally::What::List:
        return count + (f.count == 1 ? " folder" : " folders") + " could not be listed to the end: " + f.reason;
    default: return count + (f.count == 1 ? " entry" : " entries") + " could not be deleted: " + f.reason;
    }
}

std::vector<CString> CVarnokDlg::SweepFailureLines() const {
    std::vector<CString> lines;
    for (const SweepTally::Failure& f : m_tally.Failures())
        lines.push_back(FailureText(f) + " (for example " + AfxMessageName(f.example) + ")");
    return lines;
}

void CVarnokDlg::ShowSweepMessages() {
    std::vector<CString> messages;
    messages.swap(m_sweepMessages);
    for (const CString& text : messages) AfxMessageBox(text, MB_ICONERROR | MB_OK);
}

bool CVarnokDlg::SweepFolder(CString strPattern, int nDays, bool bPrompt, bool bSubDirs, bool bLastAccess,
                             bool bDeleteDirs) {
    m_tally.Reset();
    m_lastSweep = SweepResult();
    std::unique_ptr<Folder> folder;
    CString strWhy;
    if (m_pStartFolder || !m_strStartPattern.IsEmpty()) {
        // A run from a start path sweeps only the folder opened and checked when the path was
        // read; when that open failed there is nothing to sweep, never a second open by name.
        if (strPattern == m_strStartPattern) folder = std::move(m_pStartFolder);
        strWhy = m_strStartWhy;
        m_strStartPattern.Empty();
    } else {
        folder = m_fs.OpenFolder(strPattern, &strWhy);
    }
    if (!folder) {
        ReportUnlistable(strPattern, strWhy);
        return false;
    }
    SweepRequest request;
    request.start = std::move(folder);
    request.strPattern = strPattern;
    request.patterns.assign(m_strPatterns.begin(), m_strPatterns.begin() + m_nPatterns);
    if (!m_strProtect.IsEmpty()) request.protect = SplitFileTypeText(m_strProtect);
    request.keep = m_fs.OwnOutputs();  // a log sent into the folder swept stays
    request.nDays = nDays;
    request.bPrompt = bPrompt;
    request.bSubDirs = bSubDirs;
    request.bLastAccess = bLastAccess;
    request.bChangeAge = m_bChangeAge != 0;
    request.bWholeFolders = m_bWholeFolders != 0;
    request.bDeleteDirs = bDeleteDirs;
    request.bReadOnly = m_bReadOnly != 0;
    request.bPreview = m_bPreview != 0;
    request.bListDeletions = m_bPreview || m_bLog;
    // Nothing depends on the order of deletions without questions: every core works (a
    // preview lists in the order of one thread).
    request.bNetworkDrive = request.start->OnNetworkDrive();
    request.nThreads = m_bPreview ? 1 : request.bNetworkDrive ? m_fs.NetworkSweepThreads() : m_fs.SweepThreads();
    request.pStop = m_pStopSignal;
    DialogSweepSink sink(*this);
    m_lastSweep = RunSweep(m_fs, std::move(request), m_tally, sink);
    return m_lastSweep.bCancelled;
}

int CVarnokDlg::CountEntries(CString strPattern) {
    std::unique_ptr<Folder> folder = m_fs.OpenFolder(strPattern);
    if (!folder) return -2;
    int count = 0;
    FindData entry;
    while (folder->Next(entry)) ++count;
    return count - 2;
}
