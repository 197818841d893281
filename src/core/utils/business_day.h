#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace brovan {

// The shop's business day. "Today", a document's date, a report's range and an expiry
// day are the company's, counted in the zone of its regional settings ("timezone",
// Asia/Dhaka until the settings say otherwise), whatever zone the machine runs in: a
// laptop left in UTC still closes the shop's day at the shop's midnight, as the server
// does when it dates a document.
//
// The zone is process-wide and follows the open company: a settings document that
// names it sets it and keeps it in the company's file, and opening or switching a file
// takes the zone kept there (or the default). Safe from any thread.
//
// A date picked on a calendar reaches the code as the machine's midnight of that date;
// any other time is a moment. dayOf reads the first as the date picked and the second
// in the company's zone, so a picked date and a moment both give the day the user
// means. Days between two dates stay calendar days: QDate::daysTo.
namespace BusinessDay {

inline constexpr auto defaultZoneId = "Asia/Dhaka";
// The key the zone is kept under in the company's file.
inline constexpr auto keptKey = "company.timezone";

QTimeZone zone();
QString zoneId();
// An empty or unknown zone gives the default.
void setZoneId(const QString& ianaId);
// A settings document ({"timezone": ...}, or an envelope whose "data" holds it) that
// names a zone sets it and keeps it for the open company; one without leaves it alone.
void applySettings(const QVariant& body);
// The open file's kept zone (empty: none kept) becomes the zone.
void adoptKept(const QString& kept);

// The company's day now, by the computer's clock (as the calendar controls read it). A
// rule that reads the platform clock, so tests can pin it, passes that moment to dayOf.
QDate today();
// The company's day of a moment (a picked date: that date); invalid for an invalid time.
QDate dayOf(const QDateTime& t);
// The moment the company's day begins, and the moment the next one begins (the open end
// of the day's range).
QDateTime startOf(const QDate& day);
QDateTime endOf(const QDate& day);
// A time the server wrote without an offset is the company's wall time: the moment it
// names (a time with an offset, or an invalid one, is returned as it is).
QDateTime fromWallTime(const QDateTime& t);
// A moment in the company's zone, for showing its wall time (a picked date stays the
// machine's midnight of that date).
QDateTime wallTime(const QDateTime& t);
// A day as the calendar controls carry it: the machine's midnight of that date.
QDateTime pickerValue(const QDate& day);
// The earliest moment a stored day can be kept as: a day from the server is kept as its
// start in the company's zone, a picked one as the machine's midnight. A kept day is on
// or after `day` exactly when it is at or after this moment (the zones lie less than a
// day apart).
QDateTime keptFrom(const QDate& day);

} // namespace BusinessDay

} // namespace brovan
