/*
 * Classifies the exception of a failed push attempt and holds back rows that would overtake an
 * older stock movement. The error readers take the caught exception as a pointer and recover an
 * ApiError from it; any other exception counts as no server answer, so the yes/no checks say false
 * and the conflict body is none. The row checks work on the queued payload and, for stock, on the
 * outbox table. Nothing here writes to the database or keeps state between calls; the stock check
 * reports a wait by throwing, not by a return value.
 */
#include "core/sync/push/push_rules.h"

#include "core/database/db_connection.h"
#include "core/network/api_error.h"
#include "core/sync/entity_routes.h"
#include "core/sync/pull/stock_level_pull.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/exception_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Rethrowing is how the type behind an exception_ptr is found. The pointer must hold an exception,
// since rethrowing a null one is undefined.
std::optional<ApiError> apiErrorOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

qint64 PushRules::backoffDelayMs(int n)
{
    if (n <= 0)
        return 0;
    // n = 1 gives 2000 and n = 8 gives 256000; n = 9 doubles to 512000 and is cut to 300000. The
    // loop ends once the cap is passed, so a large n cannot overflow.
    qint64 ms = 2000;
    for (int i = 1; i < n && ms < 300000; ++i)
        ms *= 2;
    return std::min<qint64>(ms, 300000);
}

QString PushRules::readablePushError(const std::exception_ptr& error)
{
    if (const auto api = apiErrorOf(error)) {
        if (api->hasResponse()) {
            const int status = api->response()->status;
            // A body that is not an object yields an empty one here, so the text falls back to the
            // bare HTTP status.
            const QJsonValue message = api->body().toObject().value(u"message"_s);
            QString text;
            if (message.isString())
                text = message.toString().trimmed();
            else if (message.isArray() && !message.toArray().isEmpty()) {
                // A list of messages becomes one line: ["a", "b"] with status 422 reads "a · b
                // (422)".
                QStringList parts;
                for (const QJsonValue& v : message.toArray())
                    parts << SyncHelpers::text(v);
                text = parts.join(u" · "_s);
            }
            if (!text.isEmpty())
                return text + u" ("_s + QString::number(status) + u')';
            return u"HTTP "_s + QString::number(status);
        }
        switch (api->kind()) {
        case ApiError::Kind::ConnectionTimeout:
        case ApiError::Kind::SendTimeout:
        case ApiError::Kind::ReceiveTimeout:
            return u"সংযোগ টাইমআউট"_s;
        case ApiError::Kind::ConnectionError:
            return u"সার্ভারে সংযোগ করা যায়নি"_s;
        default:
            return api->description().isEmpty() ? u"নেটওয়ার্ক ত্রুটি"_s : api->description();
        }
    }
    return exceptionText(error, u"নেটওয়ার্ক ত্রুটি"_s);
}

bool PushRules::isFinalRefusal(const std::exception_ptr& error)
{
    const auto api = apiErrorOf(error);
    return api && api->isFinalRefusal();
}

bool PushRules::isDeleteNotFound(const std::exception_ptr& error)
{
    return answerStatusOf(error) == 404;
}

std::optional<QJsonObject> PushRules::kotStatusConflictBody(const std::exception_ptr& error)
{
    const auto api = apiErrorOf(error);
    // hasResponse() is tested before response() is dereferenced, as a timeout or connection error
    // brings no answer.
    if (!api || !api->hasResponse() || api->response()->status != 409 || !api->body().isObject())
        return std::nullopt;
    const QJsonObject body = api->body().toObject();
    if (body.value(u"code"_s).toString() != u"KOT_STATUS_CONFLICT"_s)
        return std::nullopt;
    return body;
}

bool PushRules::isOrderNotOpenRejection(const std::exception_ptr& error)
{
    const auto api = apiErrorOf(error);
    if (!api || !api->hasResponse() || api->response()->status != 400 || !api->body().isObject())
        return false;
    const QJsonValue m = api->body().toObject().value(u"message"_s);
    // The comparison is exact, without trimming, so the constant must match the server's wording
    // character for character.
    return m.isString() && m.toString() == orderNotOpenMessage;
}

bool PushRules::isKotOnlyUpdate(const SyncQueue& row)
{
    if (row.entityType != u"RestaurantOrderItem"_s || row.operation != u"UPDATE"_s)
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(row.payload.toUtf8());
    if (!doc.isObject() || !doc.object().contains(u"kotStatus"_s))
        return false;
    static const QSet<QString> allowed{u"kotStatus"_s, u"remoteId"_s, u"id"_s, u"_parentRemoteId"_s};
    const QStringList keys = doc.object().keys();
    // "kotStatus" with "id" passes; one further key such as "quantity" makes it an ordinary
    // update.
    return std::all_of(keys.begin(), keys.end(), [](const QString& k) { return allowed.contains(k); });
}

void PushRules::waitForOlderStockMovement(DbConnection& c, const SyncQueue& row)
{
    const QVariantList types = SyncHelpers::stockMovingTypeNames();
    if (!types.contains(row.entityType))
        return;
    const auto own = StockLevelPull::productsMovedBy(c, row.entityType,
        row.localId ? QVariant(*row.localId) : QVariant(), row.payload);
    // A row whose products are unknown or none has nothing to compare and goes without waiting.
    if (!own || own->isEmpty())
        return;
    const QSet<qint64> mine(own->begin(), own->end());
    QVariantList args = types;
    // The id is bound last because its placeholder follows those of the condition.
    args << row.id;
    // The outbox's own id is the order the rows were made in.
    const auto older = c.query(u"SELECT entity_type, local_id, payload FROM sync_queues WHERE "_s
            + SyncHelpers::unsentStockMovementCondition() + u" AND id < ? ORDER BY id"_s,
        args);
    for (const SqlRow& r : older) {
        const QString type = r.value(u"entity_type"_s).toString();
        const QVariant local = r.value(u"local_id"_s);
        // Rows without a local id cannot be matched to a record, so they count as another's.
        if (type == row.entityType && row.localId && !local.isNull() && local.toLongLong() == *row.localId)
            continue; // the record's own rows keep their order already
        const auto theirs = StockLevelPull::productsMovedBy(c, type, local, r.value(u"payload"_s).toString());
        if (!theirs)
            continue;
        // With own products {4, 7}, an older row moving {9} is passed over and the next, moving
        // {7, 8}, throws. Rows come in ascending id, so the oldest clash is the one named.
        for (const qint64 product : *theirs)
            if (mine.contains(product)) {
                // Stays empty when the older row has no local id; the row is still deferred, but
                // without a record to name.
                std::optional<DeferredOpException::Awaited> awaited;
                if (!local.isNull())
                    awaited = DeferredOpException::Awaited{EntityRoutes::creatingType(type), local.toLongLong()};
                throw DeferredOpException(row.entityType + u" waits for an older stock movement ("_s + type
                        + u") of the same product"_s,
                    awaited);
            }
    }
}

} // namespace brovan
