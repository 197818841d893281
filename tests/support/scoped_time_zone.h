#pragma once

// The machine's zone (TZ) set for the life of the object: a test plays a computer that
// runs in another zone than the company's. Set it before the fixture makes anything
// that reads it.
#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace brovan::test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_saved(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray m_saved;
    bool m_had;
};

} // namespace brovan::test
