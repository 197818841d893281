/*
 * Sends purchase returns to the server and reads notes and past returns from it. The public calls
 * wrap a private coroutine, which makes the request and reads the answer, in guardReturn with the
 * purchase wording. Posting runs in two steps: returnBody builds the JSON, then sendReturn sends
 * it, so a body kept by a caller can be sent again as it was.
 */
#include "features/purchases/data/purchase_return_repository.h"

#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"
#include "features/sales/data/line_json.h"

#include <QJsonArray>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The answer inside the envelope: the "data" member when present and not null.
QJsonValue purchaseReturnAnswer(const ApiResponse& r)
{
    return ApiClient::answerOf(ApiClient::unwrap(r));
}

} // namespace

PurchaseReturnRepository& PurchaseReturnRepository::instance()
{
    // Built on first use and kept until the process ends.
    static PurchaseReturnRepository repo(ApiClient::instance());
    return repo;
}

ReturnFailureTexts PurchaseReturnRepository::failureTexts()
{
    return ReturnFailureTexts{u"auto.original_grn_not_found"_s, u"auto.no_internet_purchase_return"_s};
}

QCoro::Task<GrnLookup> PurchaseReturnRepository::lookupUnguarded(QString grnId)
{
    QString segment;
    try {
        // Encoded before the request, so a refused id causes no network call.
        segment = pathSegment(grnId);
    } catch (const std::invalid_argument&) {
        // No id, "." or "..": no note of the server can be meant.
        throw keyedText<PurchaseReturnException>(u"auto.grn_not_found"_s);
    }
    const ApiResponse r = co_await m_client->getData(u"/purchasing/grn/"_s + segment);
    const QJsonValue answer = purchaseReturnAnswer(r);
    // An answer of another kind, null included, is reported as a missing note and not read as a
    // note with blank fields.
    if (!answer.isObject())
        throw keyedText<PurchaseReturnException>(u"auto.grn_not_found"_s);
    co_return GrnLookup::fromJson(answer.toObject());
}

QCoro::Task<GrnLookup> PurchaseReturnRepository::lookupGrn(QString grnId)
{
    // An exception thrown inside the coroutine, even before its first co_await, is held in the
    // task and comes out where the task is awaited. That is why the id check above can simply
    // throw.
    return guardReturn(lookupUnguarded(std::move(grnId)), failureTexts());
}

QJsonObject PurchaseReturnRepository::returnBody(const QString& contactId, const QList<PurchaseReturnLine>& lines,
    const QString& note, const QString& grnId, const std::optional<QString>& warehouseId)
{
    QJsonObject body{{u"contactId"_s, contactId}, {u"originalGrnId"_s, grnId}};
    if (warehouseId)
        body.insert(u"warehouseId"_s, *warehouseId);
    // A note of blanks alone leaves "notes" out of the body.
    const QString trimmed = note.trimmed();
    if (!trimmed.isEmpty())
        body.insert(u"notes"_s, trimmed);
    body.insert(u"items"_s, jsonListOf(lines));
    return body;
}

QCoro::Task<PurchaseReturnRow> PurchaseReturnRepository::postUnguarded(QJsonObject body)
{
    const ApiResponse r = co_await m_client->postData(u"/purchasing/returns"_s, body);
    const QJsonValue answer = purchaseReturnAnswer(r);
    // An answer that is no object is read as an empty one here, where the lookup would throw.
    co_return PurchaseReturnRow::fromJson(answer.isObject() ? answer.toObject() : QJsonObject{});
}

QCoro::Task<PurchaseReturnRow> PurchaseReturnRepository::postReturn(QString contactId, QList<PurchaseReturnLine> lines, QString note,
    QString grnId, std::optional<QString> warehouseId, QString requestId)
{
    QJsonObject body = returnBody(contactId, lines, note, grnId, warehouseId);
    // The id travels in the body itself, so repeating the same body through sendReturn repeats the
    // same id.
    body.insert(u"clientRequestId"_s, requestId);
    // sendReturn already applies the guard, so it is not applied twice.
    return sendReturn(std::move(body));
}

QCoro::Task<PurchaseReturnRow> PurchaseReturnRepository::sendReturn(QJsonObject body)
{
    // The body is moved into the coroutine's own parameter, which lives on while the request is
    // suspended.
    return guardReturn(postUnguarded(std::move(body)), failureTexts());
}

QCoro::Task<QList<PurchaseReturnRow>> PurchaseReturnRepository::listUnguarded()
{
    const ApiResponse r = co_await m_client->getData(u"/purchasing/returns"_s);
    const QJsonValue answer = purchaseReturnAnswer(r);
    QList<PurchaseReturnRow> rows;
    // An absent answer is an empty list; any other kind but a list fails the fetch.
    const QJsonArray listed = JsonRead::listOrEmpty(answer, u"The list of purchase returns"_s);
    for (const QJsonObject& o : JsonRead::objects(listed))
        rows.append(PurchaseReturnRow::fromJson(o));
    co_return rows;
}

QCoro::Task<QList<PurchaseReturnRow>> PurchaseReturnRepository::list()
{
    return guardReturn(listUnguarded(), failureTexts());
}

} // namespace brovan
