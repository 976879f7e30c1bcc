/*
 * Reads an age in days as atoi would, but clamped to the int range, and checks the stricter
 * whole-day form for unattended runs. It also turns days into a cutoff, judges entry times against
 * it and formats times for messages. AgeTextHoldsNumber and AgeFromText both use DigitsStart, so
 * they agree on where the digits begin.
 */
#include "sweep/Age.h"

#include <climits>
#include <cstdio>
#include <ctime>

namespace {
// Where atoi starts reading digits: after the blanks and one sign.
size_t DigitsStart(const std::string& s, bool* pNegative) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    *pNegative = false;
    // Only one sign is taken: in "+-5" the second sign is not a digit, so no number is read.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) *pNegative = s[i++] == '-';
    return i;
}
}  // namespace

bool AgeTextHoldsNumber(const CString& text) {
    bool negative;
    const size_t i = DigitsStart(text.str(), &negative);
    return i < text.str().size() && text.str()[i] >= '0' && text.str()[i] <= '9';
}

bool AgeTextIsWholeDays(const CString& text) {
    const std::string& s = text.str();
    // Leading zeros count towards the four digits: "0007" passes as 7, while "10000" fails.
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

int AgeFromText(const CString& text) {
    const std::string& s = text.str();
    bool negative;
    size_t i = DigitsStart(s, &negative);
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        // Capping at INT_MAX + 1 stops a long run of digits from overflowing, and it keeps exactly
        // the magnitude INT_MIN needs: "-2147483648" gives INT_MIN and "3000000000" gives INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return value > INT_MAX ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// The product is taken in 64 bits because nDays * 86400 overflows an int beyond about 24855 days.
CTime CutoffFor(CTime now, int nDays) { return now - CTimeSpan(static_cast<std::int64_t>(nDays) * 86400); }

bool IsOld(const EntryTimes& times, CTime cutoff, bool bLastAccess, bool bChangeAge) {
    return times.lastWrite < cutoff && (!bLastAccess || times.lastAccess < cutoff) &&
           (!bChangeAge || times.changed < cutoff);
}

CString TimeText(CTime t) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Some run times (Windows') refuse times before 1970. The calendar repeats every 400
    // years, weekdays included, so such a time is read from its twin in range.
    constexpr std::int64_t kCycle = 146097LL * 86400;
    std::int64_t cycles = 0;
    time_t tt = static_cast<time_t>(t.GetTime());
    struct tm tm;
    if (!localtime_r(&tt, &tm)) {
        // Floor division moves a time before 1970 forward by whole 400-year cycles. One second
        // before 1970 gives cycles = -1, is read as a time in 2369, and the year printed is 2369 -
        // 400 = 1969.
        cycles = t.GetTime() / kCycle - (t.GetTime() % kCycle < 0 ? 1 : 0);
        tt = static_cast<time_t>(t.GetTime() - cycles * kCycle);
        if (!localtime_r(&tt, &tm)) return "(time out of range)\n";
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %s %02d %02d:%02d:%02d %lld\n", kDays[tm.tm_wday % 7], kMonths[tm.tm_mon % 12],
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<long long>(tm.tm_year) + 1900 + cycles * 400);
    return buf;
}
