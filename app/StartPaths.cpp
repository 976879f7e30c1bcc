#include "app/StartPaths.h"

#include <algorithm>

#include "sweep/FilePatterns.h"

namespace {
bool HoldsWildcard(const CString& s) { return s.Find('*') >= 0 || s.Find('?') >= 0; }

std::vector<CString> Components(const CString& path, char sep) {
    std::vector<CString> parts;
    CString part;
    for (int i = 0; i < path.GetLength(); ++i) {
        if (path[i] == sep) {
            parts.push_back(part);
            part.Empty();
        } else {
            part += path[i];
        }
    }
    parts.push_back(part);
    return parts;
}

CString Key(CString name, bool bUpper) {
    if (bUpper) name.MakeUpper();
    return name;
}
}  // namespace

bool HoldsInnerWildcard(char sep, const CString& typed) {
    const int last = typed.ReverseFind(sep);
    return last > 0 && HoldsWildcard(typed.Left(last));
}

std::vector<CString> ExpandStartPath(FileSystem& fs, const CString& typed, std::vector<Unexpanded>* pFailures) {
    if (!HoldsInnerWildcard(fs.Separator(), typed)) return {typed};
    const char sep = fs.Separator();
    const bool bUpper = fs.NamesCompareUpperCased();
    const std::vector<CString> parts = Components(fs.AbsolutePath(typed), sep);
    // Each prefix so far ends in a separator: "/" first ("C:\" or "\\server\share\" on
    // Windows, whose components hold no wildcard).
    std::vector<CString> prefixes = {CString()};
    bool bExpanded = false;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const CString& part = parts[i];
        if (!HoldsWildcard(part)) {
            // After a wildcard, only the folders where the rest is there: a home without
            // a Downloads folder is not one of those meant.
            std::vector<CString> next;
            for (const CString& p : prefixes)
                if (!bExpanded || fs.Exists(p + part)) next.push_back(p + part + sep);
            prefixes = std::move(next);
            continue;
        }
        std::vector<CString> next;
        for (const CString& prefix : prefixes) {
            CString why;
            std::unique_ptr<Folder> folder = fs.OpenFolder(prefix + "*.*", &why);
            if (!folder) {
                if (pFailures && !why.IsEmpty()) pFailures->push_back({prefix, why});
                continue;
            }
            std::vector<CString> names;
            for (FindData entry; folder->Next(entry);) {
                if (!entry.bDirectory || entry.strName == "." || entry.strName == "..") continue;
                if (!MatchesPattern(Key(part, bUpper), Key(entry.strName, bUpper))) continue;
                // Another file system mounted here is not one of the folders meant.
                EntryTimes times;
                if (folder->GetTimes(entry.strName, times) && times.bMountPoint) continue;
                names.push_back(entry.strName);
            }
            const CString broke = folder->ListingFailure();
            if (pFailures && !broke.IsEmpty()) pFailures->push_back({prefix, broke});
            std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.str() < b.str(); });
            for (const CString& name : names) next.push_back(prefix + name + sep);
        }
        prefixes = std::move(next);
        bExpanded = true;
    }
    // A last component that names a folder, after a wildcard: only the folders that have it.
    const CString& last = parts.back();
    std::vector<CString> paths;
    for (const CString& p : prefixes)
        if (!bExpanded || last.IsEmpty() || HoldsWildcard(last) || fs.Exists(p + last)) paths.push_back(p + last);
    return paths;
}
