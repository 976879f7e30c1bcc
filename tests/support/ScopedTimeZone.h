// Sets TZ for the life of a test and puts the one before back, so that no later test runs
// in a zone it did not choose.
#pragma once
#include <cstdlib>
#include <ctime>
#include <string>

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) {
            m_old = old;
            m_hadOld = true;
        }
        Set(tz);
    }
    ~ScopedTimeZone() {
        if (m_hadOld)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    void Set(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    std::string m_old;
    bool m_hadOld = false;
};
