// Start paths with wildcards in their inner components ("/home/*/Downloads/*.iso"): each
// becomes the folders it names now, in sorted order, each then a start path of its own.
#pragma once
#include <vector>

#include "framework/CString.h"
#include "platform/FileSystem.h"

// A component other than the last that holds "*" or "?".
bool HoldsInnerWildcard(char sep, const CString& typed);

// The start paths a typed one stands for: itself when no inner component holds a wildcard;
// otherwise every path whose wildcard components name folders that exist now (never a link
// nor a mount point: what is listed as a folder), in sorted order, the last component kept
// as typed. Empty when a wildcard component matches nothing. *pFailures: each folder on the
// way that could not be listed (or not to its end), with the system's reason: what it
// holds was not looked at.
struct Unexpanded {
    CString folder, why;
};
std::vector<CString> ExpandStartPath(FileSystem& fs, const CString& typed,
                                     std::vector<Unexpanded>* pFailures = nullptr);
