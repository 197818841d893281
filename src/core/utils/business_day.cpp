/*
 * Keeps one process-wide time zone and converts between moments and calendar days through it. The
 * zone sits behind a mutex: setZoneId replaces it and zone hands out a copy, which the day
 * functions use. applySettings and adoptKept both go through setZoneId, so an unknown name ends as
 * the default by either route.
 */
#include "core/utils/business_day.h"

#include "core/database/company_store.h"

#include <QMutex>
#include <algorithm>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace brovan::BusinessDay {

namespace {

QMutex& guard()
{
    static QMutex m;
    return m;
}

QTimeZone& current()
{
    static QTimeZone z(defaultZoneId);
    return z;
}

QTimeZone zoneFor(const QString& ianaId)
{
    // An empty name would give the machine's own zone.
    const QByteArray id = ianaId.trimmed().toUtf8();
    const QTimeZone named = id.isEmpty() ? QTimeZone() : QTimeZone(id);
    return named.isValid() ? named : QTimeZone(defaultZoneId);
}

bool isPickedDate(const QDateTime& t)
{
    // A moment already converted to a named zone has another time spec, so its midnight is not
    // mistaken for a picked date.
    return t.timeSpec() == Qt::LocalTime && t.time() == QTime(0, 0);
}

} // namespace

QTimeZone zone()
{
    // The mutex is not recursive: calling this while holding guard() would deadlock.
    QMutexLocker lock(&guard());
    return current();
}

QString zoneId()
{
    return QString::fromUtf8(zone().id());
}

void setZoneId(const QString& ianaId)
{
    const QTimeZone z = zoneFor(ianaId);
    QMutexLocker lock(&guard());
    current() = z;
}

void adoptKept(const QString& kept)
{
    setZoneId(kept);
}

void applySettings(const QVariant& body)
{
    QVariantMap map = body.toMap();
    if (map.value(u"data"_s).metaType().id() == QMetaType::QVariantMap)
        map = map.value(u"data"_s).toMap();
    const QVariant named = map.value(u"timezone"_s);
    if (named.metaType().id() != QMetaType::QString || named.toString().trimmed().isEmpty())
        return;
    setZoneId(named.toString());
    const QString key = QString::fromLatin1(keptKey);
    // Stores the zone in force, not the text received, and writes only on a change.
    if (companyStore().getString(key) != zoneId())
        companyStore().setString(key, zoneId());
}

QDate today()
{
    return QDateTime::currentDateTimeUtc().toTimeZone(zone()).date();
}

QDate dayOf(const QDateTime& t)
{
    if (!t.isValid())
        return {};
    if (isPickedDate(t))
        return t.date();
    // With Asia/Dhaka (UTC+6), 20:00 UTC on the 1st is 02:00 on the 2nd.
    return t.toTimeZone(zone()).date();
}

QDateTime startOf(const QDate& day)
{
    return day.isValid() ? day.startOfDay(zone()) : QDateTime();
}

QDateTime endOf(const QDate& day)
{
    // Not start plus 24 hours, since a day with a clock change is shorter or longer.
    return day.isValid() ? day.addDays(1).startOfDay(zone()) : QDateTime();
}

QDateTime fromWallTime(const QDateTime& t)
{
    if (!t.isValid() || t.timeSpec() != Qt::LocalTime)
        return t;
    // Keeps the clock reading and swaps the zone: 10:00 stays 10:00, now in the company's zone.
    return QDateTime(t.date(), t.time(), zone());
}

QDateTime wallTime(const QDateTime& t)
{
    if (!t.isValid() || isPickedDate(t))
        return t;
    return t.toTimeZone(zone());
}

QDateTime pickerValue(const QDate& day)
{
    return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
}

QDateTime keptFrom(const QDate& day)
{
    if (!day.isValid())
        return {};
    // On a machine in UTC, Dhaka's day starts at 18:00 the evening before, so that start wins over
    // the machine's midnight.
    return std::min(startOf(day), pickerValue(day));
}

} // namespace brovan::BusinessDay
