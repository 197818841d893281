#pragma once

// The stand-in's clock and the company's zone. A test may set the clock to a moment of its
// choice (the server program's "--clock"): from then on it runs on from that moment. The
// company's day of a time is read in the company's zone: the "timezone" of the company's
// settings when they name one, else the zone the process runs in, so a server abroad (in
// UTC) still counts a sale on the shop's day.
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

namespace brovan::test {

QDateTime standInNowUtc();
void setStandInClock(const QDateTime& at);
QTimeZone companyZone(const QJsonObject& settings);
// The day of a time in the zone (a plain date is that date); invalid for no time.
QDate companyDayOf(const QString& time, const QTimeZone& zone);
QDate companyToday(const QTimeZone& zone);

} // namespace brovan::test
