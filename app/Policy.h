// A policy: lines of the quiet run's own words (options and start paths) in files, all
// checked before anything is deleted, then run in one go (varnok --policy).
#pragma once
#include <string>
#include <vector>

#include "framework/CString.h"

class CVarnokCommandLineInfo;
class FileSystem;

// Splits a line into words as a POSIX shell quotes them: blanks separate; '...' keeps
// everything; "..." keeps all but a backslash before $ ` " or \\; a backslash outside quotes
// keeps the next character; # at the start of a word begins a comment. Nothing is
// expanded, so what a shell would expand or run (an unquoted $, `, a leading ~, ; | & < >
// ( ) { } [ ]) is refused rather than read another way; wildcards are Varnok's own and stay. Where
// the backslash is the path separator (sep), it is always itself, as in cmd, and an unquoted
// %, ^ are refused instead of $ and `. false with why when the line cannot be read.
bool SplitPolicyWords(const std::string& line, std::vector<std::string>& words, std::string& why, char sep = '/');

// One line's words read as the options and start paths of a quiet run that never asks.
// Empty when the line is sound; otherwise why not. markers: the option markers.
CString ReadPolicyLine(const std::vector<std::string>& words, const CString& markers, char sep,
                       CVarnokCommandLineInfo& info);

// varnok --policy[=FILE]: every line of the named file, or of the *.conf files of the
// policy folders (a file in an earlier folder replaces one of the same name in a later
// one; files in name order), checked first: a line that cannot be read refuses the whole
// policy (exit 2, FILE:LINE and why). Then each line runs as a quiet run, its messages
// after its FILE:LINE; the worst exit code of them.
int RunPolicy(const CVarnokCommandLineInfo& cmd, FileSystem* pFs);
