/*
 * Fetches one page of the server's change log and turns the answer into a ChangePage. The cursor
 * that was sent also goes to the parser, which falls back on it when the answer names no next one.
 * A malformed page throws as a whole, so ChangeLogSync stores neither its changes nor its cursor.
 */
#include "core/sync/pull/change_page.h"

#include "core/network/api_client.h"
#include "core/sync/apply/json_coerce.h"

#include <QJsonArray>
#include <cmath>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

ChangePage ChangePage::parse(const QJsonValue& body, qint64 sentCursor)
{
    QJsonObject page;
    if (body.isObject()) {
        const QJsonObject o = body.toObject();
        const QJsonValue data = o.value(u"data"_s);
        // A "data" that is neither object nor null, such as a list, becomes an empty object and
        // reads as a page without changes.
        page = (data.isUndefined() || data.isNull()) ? o : data.toObject();
    }
    ChangePage out;
    const QJsonValue changes = page.value(u"changes"_s);
    if (changes.isArray()) {
        for (const QJsonValue& c : changes.toArray()) {
            if (!c.isObject())
                throw std::runtime_error("change-log page: a change is not an object");
            out.changes.push_back(c.toObject());
        }
    } else if (!changes.isUndefined() && !changes.isNull()) {
        throw std::runtime_error("change-log page: \"changes\" is not a list");
    }
    const QJsonValue next = page.value(u"nextCursor"_s);
    if (next.isUndefined() || next.isNull()) {
        // With 40 sent and no cursor back, the page says 40 again; if it also holds changes and
        // claims more, ChangeLogSync::run throws rather than fetch it again.
        out.nextCursor = sentCursor;
    } else {
        // A cursor past the integers (1e300) or below 0 is refused with the page: stored,
        // it would restart the next pull somewhere in or before the log's beginning.
        const auto n = next.isDouble() ? coerceInt(next) : std::nullopt;
        if (!n)
            throw std::runtime_error("change-log page: \"nextCursor\" is not a whole number in range");
        if (*n < 0)
            throw std::runtime_error("change-log page: \"nextCursor\" is below 0");
        out.nextCursor = *n;
    }
    // Only a JSON true counts: 1 or "true" reads as the last page.
    out.hasMore = page.value(u"hasMore"_s).isBool() && page.value(u"hasMore"_s).toBool();
    return out;
}

QCoro::Task<ChangePage> ChangePage::request(ApiClient& api, qint64 cursor, QString deviceToken)
{
    ApiRequest req;
    req.method = "GET";
    req.path = u"/sync/pull"_s;
    req.query.addQueryItem(u"cursor"_s, QString::number(cursor));
    req.query.addQueryItem(u"limit"_s, QString::number(pageLimit));
    req.headers.append({QByteArrayLiteral("x-device-token"), deviceToken.toUtf8()});
    const ApiResponse response = co_await api.send(std::move(req));
    co_return parse(response.body, cursor);
}

// A "table" that is missing or not a string reads as empty text and does not match.
bool ChangePage::isReset(const QJsonObject& change)
{
    return change.value(u"table"_s).toString() == u"__reset__"_s;
}

} // namespace brovan
