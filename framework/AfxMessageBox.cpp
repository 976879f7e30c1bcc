#include "framework/AfxMessageBox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "framework/CWinApp.h"

namespace {
ConsoleMessagePresenter g_console;
MessagePresenter* g_presenter = nullptr;

bool WriteAll(int fd, const std::string& s) {
    const char* p = s.data();
    size_t left = s.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::string WithNewline(const CString& text) {
    std::string s = text.str();
    if (s.empty() || s.back() != '\n') s += '\n';
    return s;
}

// A message as one line of standard error: a log or a journal reads it line by line, and a
// second line without the program's name would read as another message. Names in it are
// escaped, so a line break in it is the message's own.
std::string OneLine(const CString& text) {
    std::string s = text.str();
    while (!s.empty() && s.back() == '\n') s.pop_back();
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s + '\n';
}
}  // namespace

namespace {
std::mutex g_contextMutex;
std::string g_context;

std::string Context() {
    std::lock_guard<std::mutex> lock(g_contextMutex);
    return g_context.empty() ? std::string() : g_context + ": ";
}

// Standard output and error are asked once each: JOURNAL_STREAM is set by systemd for the
// stream it connected, which a child may have redirected since.
bool IsJournal(int fd) {
#ifdef _WIN32
    (void)fd;
    return false;
#else
    static const auto ask = [](int which) {
        const char* stream = std::getenv("JOURNAL_STREAM");
        unsigned long long device = 0, inode = 0;
        struct stat st {};
        return stream && std::sscanf(stream, "%llu:%llu", &device, &inode) == 2 && ::fstat(which, &st) == 0 &&
               static_cast<unsigned long long>(st.st_dev) == device &&
               static_cast<unsigned long long>(st.st_ino) == inode;
    };
    static const bool out = ask(1), err = ask(2);
    return fd == 1 ? out : fd == 2 ? err : false;
#endif
}
}  // namespace

void AfxSetMessageContext(const CString& context) {
    std::lock_guard<std::mutex> lock(g_contextMutex);
    g_context = context.str();
}

std::string AfxJournalPriority(int fd, UINT nType) {
    if (!IsJournal(fd)) return std::string();
    // A box a quiet run shows with an error or warning icon tells why it failed or refused
    // ("Please enter an integer."): an error to the journal. Notes and questions answered
    // without anyone are warnings.
    const UINT icon = nType & MB_ICONMASK;
    return icon == MB_ICONERROR || icon == MB_ICONEXCLAMATION ? "<3>" : icon == MB_ICONINFORMATION ? "<6>" : "<4>";
}

namespace {
void WriteError(const CString& text, UINT nType) {
    WriteAll(2, AfxJournalPriority(2, nType) + AfxGetAppName().str() + ": " + Context() + OneLine(text));
}
}  // namespace

void AfxWriteError(const CString& text) { WriteError(text, MB_ICONQUESTION); }  // a note: <4>

MessagePresenter* AfxSetMessagePresenter(MessagePresenter* presenter) {
    MessagePresenter* old = g_presenter;
    g_presenter = presenter;
    return old;
}

MessagePresenter* AfxGetMessagePresenter() { return g_presenter ? g_presenter : &g_console; }

CString MessagePresenter::Name(const CString& name) const { return EscapeControlCharacters(name); }

CString AfxMessageName(const CString& name) { return AfxGetMessagePresenter()->Name(name); }

bool AfxWriteLine(const CString& line) {
    static std::mutex mutex;
    static bool broken = false;  // after a line that failed, perhaps half written: no more
    std::lock_guard<std::mutex> lock(mutex);
    broken = broken || !WriteAll(1, AfxJournalPriority(1, MB_ICONINFORMATION) + WithNewline(line));
    return !broken;
}

namespace {

// The length of the valid UTF-8 sequence that starts at i (shortest form, no surrogates,
// at most U+10FFFF); 0 when there is none.
size_t Utf8SequenceLength(const std::string& s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return 0;
    const unsigned char d = static_cast<unsigned char>(s[i + 1]);
    if ((c == 0xe0 && d < 0xa0) || (c == 0xed && d >= 0xa0) || (c == 0xf0 && d < 0x90) || (c == 0xf4 && d >= 0x90))
        return 0;
    return n;
}

std::uint32_t DecodeUtf8(const std::string& s, size_t i, size_t n) {
    std::uint32_t cp = static_cast<unsigned char>(s[i]) & (0x7f >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    return cp;
}

struct CodePointRange {
    std::uint32_t first, last;
};
constexpr CodePointRange kUnprintable[] = {
#include "framework/UnprintableRanges.inc"
};

// Characters a reader cannot see or that change how the text around them reads: controls,
// format characters (marks that reorder text, zero-width ones, tags, the byte-order mark),
// line and paragraph separators, and characters not assigned yet, which a later font may
// draw as anything or nothing.
bool IsUnprintable(std::uint32_t cp) {
    const auto* end = std::end(kUnprintable);
    const auto* it = std::upper_bound(std::begin(kUnprintable), end, cp,
                                      [](std::uint32_t c, const CodePointRange& r) { return c < r.first; });
    return it != std::begin(kUnprintable) && cp <= (it - 1)->last;
}

}  // namespace

namespace {
std::atomic<char> g_separator{'/'};
}  // namespace

void AfxSetNameSeparator(char separator) { g_separator = separator; }
char AfxGetNameSeparator() { return g_separator.load(); }

CString EscapeControlCharacters(const CString& name) {
    const bool bEscapeBackslash = g_separator.load() != '\\';
    const std::string& s = name.str();
    std::string out;
    out.reserve(s.size());
    auto hex = [&out](unsigned char c) {
        static const char kDigits[] = "0123456789abcdef";
        out += "\\x";
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '\a': out += "\\a"; continue;
        case '\b': out += "\\b"; continue;
        case '\t': out += "\\t"; continue;
        case '\n': out += "\\n"; continue;
        case '\v': out += "\\v"; continue;
        case '\f': out += "\\f"; continue;
        case '\r': out += "\\r"; continue;
        case 0x1b: out += "\\e"; continue;
        case '\\':
            if (!bEscapeBackslash) break;
            out += "\\\\";
            continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7f) {
            hex(c);
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // A byte outside a valid UTF-8 sequence (a raw 0x9b is CSI to a terminal that takes
        // 8-bit controls) and a character nobody sees as it is (IsUnprintable) are written
        // as their bytes in hex; other characters as they are.
        const size_t n = Utf8SequenceLength(s, i);
        const std::uint32_t cp = n ? DecodeUtf8(s, i, n) : 0;
        if (n == 0) {
            hex(c);
        } else if (IsUnprintable(cp)) {
            for (size_t k = 0; k < n; ++k) hex(static_cast<unsigned char>(s[i + k]));
            i += n - 1;
        } else {
            out.append(s, i, n);
            i += n - 1;
        }
    }
    return CString(out);
}

namespace {
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }

void WrapLine(const std::string& line, int maxWidth, const std::function<int(const std::string&)>& width,
              std::string& out) {
    size_t start = 0;
    while (width(line.substr(start)) > maxWidth) {
        // The longest piece from start that fits, one character at least (a binary search:
        // widths grow with the piece).
        std::vector<size_t> ends;
        for (size_t i = start + 1; i <= line.size(); ++i)
            if (i == line.size() || StartsCharacter(line[i])) ends.push_back(i);
        size_t lo = 0, hi = ends.size() - 1;
        while (lo < hi) {
            const size_t mid = (lo + hi + 1) / 2;
            if (width(line.substr(start, ends[mid] - start)) <= maxWidth)
                lo = mid;
            else
                hi = mid - 1;
        }
        size_t cut = ends[lo];
        for (size_t k = cut; k > start + 1; --k)
            if (line[k - 1] == '/' || line[k - 1] == '\\' || line[k - 1] == ' ') {
                cut = k;
                break;
            }
        if (cut >= line.size()) break;  // one character wider than the box: as it is
        out.append(line, start, cut - start);
        out += '\n';
        start = cut;
    }
    out.append(line, start, std::string::npos);
}
}  // namespace

CString WrapMessageText(const CString& text, int maxWidth, const std::function<int(const std::string&)>& width) {
    const std::string& s = text.str();
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t end = s.find('\n', start);
        WrapLine(s.substr(start, end == std::string::npos ? std::string::npos : end - start), maxWidth, width, out);
        if (end == std::string::npos) break;
        out += '\n';
        start = end + 1;
    }
    return CString(out);
}

namespace {
std::atomic<const std::atomic<bool>*> g_stopFlag{nullptr};
}  // namespace

void AfxSetStopFlag(const std::atomic<bool>* flag) { g_stopFlag = flag; }

bool AfxStopAsked() {
    const std::atomic<bool>* flag = g_stopFlag.load();
    return flag && flag->load();
}

int AfxEscapeAnswer(UINT nType) {
    const UINT buttons = nType & MB_TYPEMASK;
    return buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL ? IDCANCEL : buttons == MB_YESNO ? IDNO : IDOK;
}

int AfxMessageBox(const CString& text, UINT nType, UINT /*nIDHelp*/) {
    if (AfxStopAsked()) {
        WriteError(text, nType & MB_ICONMASK ? nType : MB_ICONERROR);
        return AfxEscapeAnswer(nType);
    }
    if ((nType & MB_ICONMASK) == 0) {
        UINT buttons = nType & MB_TYPEMASK;
        if (buttons == MB_OK || buttons == MB_OKCANCEL)
            nType |= MB_ICONEXCLAMATION;
        else if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
            nType |= MB_ICONQUESTION;
    }
    return AfxGetMessagePresenter()->Show(text, nType, AfxGetAppName());
}

ConsoleMessagePresenter::ConsoleMessagePresenter(int inFd, int outFd, int errFd)
    : m_inFd(inFd), m_outFd(outFd), m_errFd(errFd) {}

bool ConsoleMessagePresenter::CanAsk() const { return ::isatty(m_inFd) != 0; }

int ConsoleMessagePresenter::Show(const CString& text, UINT nType, const CString& caption) {
    const UINT buttons = nType & MB_TYPEMASK;
    const std::string prefix = AfxJournalPriority(m_errFd, nType) + caption.str() + ": " + Context();
    if (buttons == MB_OK) {
        WriteAll(m_errFd, prefix + OneLine(text));
        return IDOK;
    }
    if (buttons == MB_OKCANCEL) {  // the usage text: it is what the user asked for
        WriteAll(m_outFd, WithNewline(text));
        return IDOK;
    }
    const bool withCancel = buttons == MB_YESNOCANCEL;
    const int fallback = withCancel ? IDCANCEL : IDNO;
    if (!::isatty(m_inFd)) {
        WriteAll(m_errFd, prefix + OneLine(text) + prefix + "no terminal to answer; answered " +
                              (withCancel ? "Cancel" : "No") + "\n");
        return fallback;
    }
    const std::string choices = withCancel ? "[y]es/[n]o/[c]ancel? " : "[y]es/[n]o? ";
    for (;;) {
        WriteAll(m_errFd, WithNewline(text) + choices);
        std::string line;
        char c;
        ssize_t n;
        while ((n = ::read(m_inFd, &c, 1)) == 1 && c != '\n') line += c;
        if ((n <= 0 && line.empty()) || AfxStopAsked()) {  // end of input, or a stop
            WriteAll(m_errFd, "\n");
            return fallback;
        }
        const size_t start = line.find_first_not_of(" \t");
        const char first = start == std::string::npos ? '\0' : line[start];
        if (first == 'y' || first == 'Y') return IDYES;
        if (first == 'n' || first == 'N') return IDNO;
        if (withCancel && (first == 'c' || first == 'C')) return IDCANCEL;
    }
}
