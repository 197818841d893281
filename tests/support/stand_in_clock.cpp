#include "support/stand_in_clock.h"

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

std::atomic<qint64> g_offsetMs{0}; // the set clock less the real one

} // namespace

QDateTime standInNowUtc()
{
    return QDateTime::currentDateTimeUtc().addMSecs(g_offsetMs.load());
}

void setStandInClock(const QDateTime& at)
{
    g_offsetMs.store(at.isValid() ? QDateTime::currentDateTimeUtc().msecsTo(at) : 0);
}

QTimeZone companyZone(const QJsonObject& settings)
{
    // A company whose settings name no zone is in Dhaka, as the program takes it: the
    // server's days never follow the zone of the computer it runs on.
    // (An empty name is no zone: Qt reads it as the machine's own.)
    const QByteArray id = settings.value(u"timezone"_s).toString().trimmed().toUtf8();
    const QTimeZone named = id.isEmpty() ? QTimeZone() : QTimeZone(id);
    return named.isValid() ? named : QTimeZone("Asia/Dhaka");
}

QDate companyDayOf(const QString& time, const QTimeZone& zone)
{
    if (time.size() <= 10)
        return QDate::fromString(time.left(10), Qt::ISODate);
    QDateTime t = QDateTime::fromString(time, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(time, Qt::ISODate);
    if (!t.isValid())
        return QDate::fromString(time.left(10), Qt::ISODate);
    // A time written without a zone is the company's own wall time already.
    return t.timeSpec() == Qt::LocalTime ? t.date() : t.toTimeZone(zone).date();
}

QDate companyToday(const QTimeZone& zone)
{
    return standInNowUtc().toTimeZone(zone).date();
}

} // namespace brovan::test
