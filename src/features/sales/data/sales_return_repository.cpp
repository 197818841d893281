/*
 * Looks up a past sale and posts returns against it, in two layers. The unguarded coroutines do
 * the request and read the answer; the public methods wrap them in guardReturn with one set of
 * failure texts. Errors thrown while checking the number or reading the answer therefore take the
 * same way out as network failures. New calls to the server should follow the same pattern.
 */
#include "features/sales/data/sales_return_repository.h"

#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "features/sales/data/line_json.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

SalesReturnRepository& SalesReturnRepository::instance()
{
    static SalesReturnRepository repo(ApiClient::instance());
    return repo;
}

// These are text keys, not finished messages. The lookup also uses the first one directly when it
// refuses a number.
ReturnFailureTexts SalesReturnRepository::failureTexts()
{
    return ReturnFailureTexts{u"auto.invoice_not_found_for_number"_s, u"auto.no_internet_return_needs_connection"_s};
}

QCoro::Task<SaleLookup> SalesReturnRepository::lookupUnguarded(QString invoiceNumber)
{
    // Trimmed before the checks, so a number of nothing but spaces counts as empty.
    const QString number = invoiceNumber.trimmed();
    // Nothing, "." or ".." would step through the path instead of naming a sale: no sale
    // has such a number.
    if (number.isEmpty() || number == u"."_s || number == u".."_s)
        throw keyedText<ReturnException>(failureTexts().notFoundKey);
    const ApiResponse r = co_await m_client->getData(u"/pos/sale/"_s + pathSegment(number));
    const QJsonValue answer = ApiClient::unwrap(r);
    // An answer that is no object, such as null, is reported as a sale not found and not as a
    // format error.
    if (!answer.isObject())
        throw keyedText<ReturnException>(u"auto.invoice_not_found"_s);
    co_return SaleLookup::fromJson(answer.toObject());
}

QCoro::Task<SaleLookup> SalesReturnRepository::lookupSale(QString invoiceNumber)
{
    return guardReturn(lookupUnguarded(std::move(invoiceNumber)), failureTexts());
}

// The last four parameters are all texts, so a swapped pair would compile and send wrong values
// under the keys.
QJsonObject SalesReturnRepository::returnBody(const std::optional<QString>& contactId, const QList<ReturnLine>& items,
    const QString& note, const QString& originalInvoiceNumber, const QString& paymentMethod, const QString& refundMode)
{
    QJsonObject body{{u"originalInvoiceNumber"_s, originalInvoiceNumber}};
    // A walk-in sale has no contact, and the key is then left out instead of being sent as null.
    if (contactId)
        body.insert(u"contactId"_s, *contactId);
    body.insert(u"paymentMethod"_s, paymentMethod);
    body.insert(u"refundMode"_s, refundMode);
    if (!note.isEmpty())
        body.insert(u"note"_s, note);
    body.insert(u"items"_s, jsonListOf(items));
    return body;
}

QCoro::Task<ReturnResult> SalesReturnRepository::postUnguarded(QJsonObject body)
{
    const ApiResponse r = co_await m_client->postData(u"/pos/return"_s, body);
    const QJsonValue answer = ApiClient::unwrap(r);
    // Unlike in the lookup, an answer that is no object is not refused here: it is read as an
    // empty object, since the post itself has already gone through.
    co_return ReturnResult::fromJson(answer.isObject() ? answer.toObject() : QJsonObject{});
}

QCoro::Task<ReturnResult> SalesReturnRepository::postReturn(std::optional<QString> contactId, QList<ReturnLine> items,
    QString note, QString originalInvoiceNumber, QString paymentMethod, QString refundMode, QString requestId)
{
    QJsonObject body = returnBody(contactId, items, note, originalInvoiceNumber, paymentMethod, refundMode);
    // Added last to the otherwise finished body. Repeating a return means using the same id again.
    body.insert(u"clientRequestId"_s, requestId);
    return sendReturn(std::move(body));
}

QCoro::Task<ReturnResult> SalesReturnRepository::sendReturn(QJsonObject body)
{
    return guardReturn(postUnguarded(std::move(body)), failureTexts());
}

} // namespace brovan
