/*
 * Holds the sweep's settings and answers, for each entry, whether it may be deleted. It checks the
 * name against the type and protect patterns, the times against the cutoff, and the entry against
 * the list the run must keep.
 */
#include "sweep/Judgement.h"

#include <algorithm>

#include "sweep/Age.h"
#include "sweep/FilePatterns.h"

CTime SweepJudgement::Cutoff(CTime now) const { return CutoffFor(now, m_nDays); }

bool SweepJudgement::NameMatches(const CString& name) const {
    for (const CString& pattern : m_patterns)
        if (MatchesPattern(pattern, name)) return true;
    return false;
}

bool SweepJudgement::Protected(const CString& name) const {
    for (const CString& pattern : m_protect)
        if (MatchesPattern(pattern, name)) return true;
    return false;
}

bool SweepJudgement::FileGoes(const CString& name, const EntryTimes* times, CTime cutoff) const {
    // The name tests come first and need no disk access; times is checked for null before IsOld
    // dereferences it.
    return NameMatches(name) && !Protected(name) && times && !times->bMountPoint && !times->bSpecial &&
           IsOld(*times, cutoff, m_bLastAccess, m_bChangeAge) &&
           std::find(m_keep.begin(), m_keep.end(), times->id) == m_keep.end();
}

bool SweepJudgement::FolderMayGo(const EntryTimes* times, CTime cutoff) const {
    return m_bDeleteDirs && times && !times->bMountPoint && IsOld(*times, cutoff, m_bLastAccess, m_bChangeAge);
}

bool SweepJudgement::InWholeFolderMayGo(const CString& name, bool bDirectory, const EntryTimes& times,
                                        CTime cutoff) const {
    if (bDirectory ? FolderProtected(name) : Protected(name)) return false;
    if (times.bMountPoint || times.bSpecial || !IsOld(times, cutoff, m_bLastAccess, m_bChangeAge)) return false;
    // The keep list applies to files only; a folder that passed the checks above may always go.
    return bDirectory || std::find(m_keep.begin(), m_keep.end(), times.id) == m_keep.end();
}
