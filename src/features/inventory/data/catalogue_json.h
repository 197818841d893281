#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <stdexcept>

#include "core/network/json_members.h"
#include "core/network/json_read.h"

namespace brovan {

// An answer of the catalogue API whose shape is wrong (a product without "id", a text
// where a list belongs). The whole operation fails with it, like a failed request.
class CatalogueFormatError : public JsonFormatError {
public:
    explicit CatalogueFormatError(const QString& what) : JsonFormatError(what) { }
};

// The lenient and the strict readers that every catalogue model uses.
namespace CatalogueJson {

// null gives 0, an integer stays, anything else is read from its text form (12.5 and
// 2.0 give 0: only whole-number texts count).
qint64 wholeNumber(const QJsonValue& v);
// null gives 0, a number is taken, anything else is parsed from its text form; a value
// that is not finite becomes 0.
double number(const QJsonValue& v);
// Absent or null gives the default; anything else must be text.
QString text(const QJsonObject& o, const QString& key, const QString& fallback = QString());
std::optional<QString> optionalText(const QJsonObject& o, const QString& key);
bool boolean(const QJsonObject& o, const QString& key, bool fallback);
std::optional<bool> optionalBoolean(const QJsonObject& o, const QString& key);
// The text form of any JSON value as the server's readers write it (42 reads "42",
// null reads "null").
QString textForm(const QJsonValue& v);
// A list or null (null gives an empty list); any other kind fails.
QJsonArray listOrNull(const QJsonValue& v, const QString& what);
// An object or null (null gives an empty object); any other kind fails.
QJsonObject objectOrNull(const QJsonValue& v, const QString& what);
// An ISO date or date-time as the shared reader takes it (no offset: the shop's wall
// time); null, absent or unreadable give an invalid time.
QDateTime dateTime(const QJsonValue& v);
// The required text id of a record.
QString requiredId(const QJsonObject& o, const QString& what);
// The keys of every object held under `member` in a JSON text, each in the order the
// text writes them (a parsed QJsonObject sorts its keys), in document order. Text that
// is not JSON gives what was read before the fault.
QList<QStringList> memberKeyOrders(const QByteArray& json, const QString& member);
// The pairs reordered as `order` lists their keys; keys it does not list follow in
// their own order.
QList<QPair<QString, QString>> inKeyOrder(const QList<QPair<QString, QString>>& pairs, const QStringList& order);
// The object's compact JSON text with `member` added as an object of the text pairs in
// their order (a QJsonObject would sort them): for a server that keeps the order its
// requests write.
QByteArray textWithOrderedMember(QJsonObject o, const QString& member, const QList<QPair<QString, QString>>& pairs);

// A catalogue record's members read by their type, for readJsonMembers: the readers
// above, an absent text or flag keeping the record's default.
struct CatalogueReads {
    template <typename T>
    using Member = JsonMemberOf<T, QString, std::optional<QString>, double, std::optional<double>, bool,
        std::optional<bool>, qint64, QDateTime>;
    static QString read(const QJsonObject& o, const QString& key, const QString& before) { return text(o, key, before); }
    static std::optional<QString> read(const QJsonObject& o, const QString& key, const std::optional<QString>&)
    {
        return optionalText(o, key);
    }
    static double read(const QJsonObject& o, const QString& key, double) { return number(o.value(key)); }
    static std::optional<double> read(const QJsonObject& o, const QString& key, const std::optional<double>&)
    {
        return JsonRead::optionalNumber(o.value(key));
    }
    static bool read(const QJsonObject& o, const QString& key, bool before) { return boolean(o, key, before); }
    static std::optional<bool> read(const QJsonObject& o, const QString& key, const std::optional<bool>&)
    {
        return optionalBoolean(o, key);
    }
    static qint64 read(const QJsonObject& o, const QString& key, qint64) { return wholeNumber(o.value(key)); }
    static QDateTime read(const QJsonObject& o, const QString& key, const QDateTime&) { return dateTime(o.value(key)); }
};

} // namespace CatalogueJson

} // namespace brovan
