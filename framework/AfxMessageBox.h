// Message boxes go through one replaceable presenter: the Qt one in a window,
// the console one without a display, a scripted one in tests.
#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "framework/CString.h"
#include "framework/afxdefs.h"

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // Shows text with the given buttons and icon; returns IDOK, IDCANCEL, IDYES or IDNO.
    virtual int Show(const CString& text, UINT nType, const CString& caption) = 0;
    // A file or folder name as it is to stand inside a message's text: escaped
    // (EscapeControlCharacters), in a window too, where a newline or a mark that reorders
    // text would make a question about one file read as a question about another.
    virtual CString Name(const CString& name) const;
    // Whether a question can be put to someone: a window, or a terminal to answer on.
    virtual bool CanAsk() const { return true; }
};

// Installs a presenter (not owned); returns the previous one. nullptr restores the console.
MessagePresenter* AfxSetMessagePresenter(MessagePresenter* presenter);
MessagePresenter* AfxGetMessagePresenter();

// A name as the current presenter shows it: control characters escaped, so that a name
// cannot rewrite the terminal, split a message into lines that look like others, or show
// itself reordered.
CString AfxMessageName(const CString& name);
// One line on standard output, whole even when several threads write lines; false when it
// could not be written (nobody reads it any more).
bool AfxWriteLine(const CString& line);
// "varnok: text" on standard error, in a window run too: a note, not a box to answer.
void AfxWriteError(const CString& text);
// Where the run's options came from ("FILE:LINE" of a policy), put after the program's
// name in every line on standard error; empty: nothing.
void AfxSetMessageContext(const CString& context);
// The syslog priority a line written to fd carries, as "<3>": only when fd is the
// journal's stream (JOURNAL_STREAM names its device and inode), so that journalctl -p
// tells failures (MB_ICONERROR, MB_ICONEXCLAMATION: 3) from warnings (notes, questions: 4)
// and information (6); else "".
std::string AfxJournalPriority(int fd, UINT nType);
// \n, \r, \t, \e ... and \xNN for each byte of the other characters nobody sees as they are
// (controls, C1 ones too; format characters such as the marks that reorder text, zero-width
// ones, the byte-order mark and tags; line and paragraph separators; unassigned code
// points) and for bytes that are not valid UTF-8; a backslash doubled unless it is the path
// separator (Windows, where no name holds one), so that every printed name reads back as
// one name and two names that differ print differently; every other character as it is.
// Standard error, the -P and -L lists, message boxes and the window's status line all
// show names through it.
CString EscapeControlCharacters(const CString& name);
// The path separator of the file system names come from: a backslash that is not one is
// part of a name and escaped.
void AfxSetNameSeparator(char separator);
char AfxGetNameSeparator();

// A message laid out for a box at most maxWidth wide: each of its lines that is wider is
// broken after the last path separator or blank that fits, else after the last character
// that fits, so that a long path shows whole. Only line breaks are added: with them taken
// out the text is as it was. width measures a piece of the text (UTF-8) as the box draws it.
CString WrapMessageText(const CString& text, int maxWidth, const std::function<int(const std::string&)>& width);

// The flag a stop (a signal to end, Ctrl+C) sets while a run must be able to end cleanly;
// nullptr: none. Once it is set, a box still open closes with the answer Escape gives (No
// where there is none) and its text goes to standard error, and later boxes are not shown:
// their texts go to standard error and their answers are the same. So a run nobody
// watches ends on a stop with its message in the journal, not a box that waits forever.
void AfxSetStopFlag(const std::atomic<bool>* flag);
bool AfxStopAsked();
// The answer a box of this type gives to Escape or a stop: Cancel where there is one, else
// No, else OK.
int AfxEscapeAnswer(UINT nType);

// As the framework: with no icon requested, OK boxes get the exclamation icon and
// Yes/No boxes the question icon.
int AfxMessageBox(const CString& text, UINT nType = MB_OK, UINT nIDHelp = 0);

// Without a display: errors on standard error as "name: text", the usage text on
// standard output, questions on the terminal or, without one, answered Cancel (No).
class ConsoleMessagePresenter : public MessagePresenter {
public:
    ConsoleMessagePresenter(int inFd = 0, int outFd = 1, int errFd = 2);
    int Show(const CString& text, UINT nType, const CString& caption) override;
    bool CanAsk() const override;

private:
    int m_inFd, m_outFd, m_errFd;
};
