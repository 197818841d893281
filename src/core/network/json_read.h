#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <stdexcept>

namespace brovan {

// A server answer whose shape is wrong where the shape is fixed: a text where an object
// belongs, a number where a text belongs. The call fails with it as with a failed request.
class JsonFormatError : public std::runtime_error {
public:
    explicit JsonFormatError(const QString& what) : std::runtime_error(what.toStdString()) { }
    QString text() const { return QString::fromStdString(what()); }
};

// The readers every online repository uses on the server's answers. The server is
// lenient about amounts (a number may come as "12.5"), strict about kinds elsewhere:
// amounts never fail, a text or list of the wrong kind fails the call.
namespace JsonRead {

// The text form of any JSON value (42 reads "42", 2.5 reads "2.5", null reads "null").
QString textForm(const QJsonValue& v);

// Any member read as text whatever its kind (42 reads "42"): null or absent give an
// empty text, or none.
QString looseText(const QJsonValue& v);
std::optional<QString> looseTextOrNone(const QJsonValue& v);

// An amount: null or absent gives 0, a number is taken, any other value is read from its
// text form and gives 0 when that is not a number; a value that is not finite gives 0.
double number(const QJsonValue& v);
// Like number, but null or absent give none.
std::optional<double> optionalNumber(const QJsonValue& v);
// A count: a JSON number cut to its integer part (toward zero; 3.9 gives 3, -2.5 gives
// -2), 0 for null or absent; any other kind fails, naming `what`.
qint64 integerPart(const QJsonValue& v, const QString& what);

// A text member: absent or null give the fallback; any other kind but text fails.
QString text(const QJsonObject& o, const QString& key, const QString& fallback = QString());
// A text member that may be missing: absent or null give none; any other kind fails.
std::optional<QString> textOrNone(const QJsonObject& o, const QString& key);
// A flag: absent or null give the fallback; a boolean is taken; any other kind fails.
bool boolean(const QJsonObject& o, const QString& key, bool fallback = false);

// An ISO 8601 date or date-time text ("2026-03-01", "2026-03-01T10:15:00",
// "2026-03-01T10:15:00.250Z", "+06:00" offsets). Anything else, null or absent, gives
// none: a date the device cannot read is shown as missing, not as a failure.
std::optional<QDateTime> isoDate(const QJsonValue& v);

// An answer that must be an object (after the envelope rule); anything else fails.
QJsonObject object(const QJsonValue& v, const QString& what);
// A nested object: null or absent count as empty; any other kind but an object fails.
QJsonObject objectOrEmpty(const QJsonValue& v, const QString& what);
// A nested list: null or absent count as empty; any other kind but a list fails.
QJsonArray listOrEmpty(const QJsonValue& v, const QString& what);

// A server list in any of its envelopes: a bare list, an object whose "data" member is
// the list, an object whose "items" member is the list, or "data" holding an object
// with "items". Null, absent or an object without such a member count as empty; a
// "data" or "items" member of another kind, or a text or number, fails.
QJsonArray list(const QJsonValue& body, const QString& what);
// The list a paged answer holds: its "data" member when that is a list, else the value
// itself (a bare list, null, or what the caller fails on).
QJsonValue dataList(const QJsonValue& v);
// The members of a list that are objects, in order; other members are skipped.
QList<QJsonObject> objects(const QJsonArray& list);
// The words an error answer's body holds under "message": a text that is not empty, as
// it stands, or a list that is not empty, each member read by memberText and joined
// with separator. None when the body is no object or its message is neither.
std::optional<QString> bodyMessage(
    const QJsonValue& body, QString (*memberText)(const QJsonValue&), const QString& separator);

// Readers for the online trade areas, whose servers are loosest of all.
// A text that may be missing, trimmed: none, or an empty text after trimming, give none.
std::optional<QString> trimmedTextOrNone(const QJsonValue& v);
// A server date as written: the trimmed text up to the first "T" (a time stamp keeps
// only its date, with no time-zone shift); none stays none.
std::optional<QString> datePart(const QJsonValue& v);
// A row's member that the server may also send under a prefixed name: the value under
// `key`, or, when that is absent or null, the value under prefix + "_" + key.
QJsonValue prefixed(const QJsonObject& row, const QString& key, const QString& prefix);
// A whole number read like `number` and rounded half away from zero (3.5 gives 4,
// -2.5 gives -3).
qint64 wholeNumber(const QJsonValue& v);
// The values' text forms (none gives an empty text), those blank after trimming dropped,
// the rest joined with one space, each as it stands.
QString label(std::initializer_list<QJsonValue> values);
// A second envelope some answers carry inside the first: an object with a "data"
// member gives that member, anything else itself (apply after ApiClient::unwrap).
QJsonValue dataOf(const QJsonValue& v);
// The member names of the object that `path` leads to (object members, one name per
// step) in the order the text writes them, which QJsonObject does not keep. Empty when
// the text is no JSON, or the path meets no object.
QStringList keysInTextOrder(const QByteArray& text, const QStringList& path);

} // namespace JsonRead

} // namespace brovan
