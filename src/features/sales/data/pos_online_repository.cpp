/*
 * Carries the counter's sales, returns, sale lookups and day-end report to the server and back. A
 * write turns its request struct into a JSON body, with optional members left out when they hold
 * nothing, and posts it; a read builds a path or a query. Each answer then passes through
 * posAnswer and the fromJson of its result type, which builds nested items and rows in turn. The
 * repository holds only a pointer to the API client, so no call depends on an earlier one.
 */
#include "features/sales/data/pos_online_repository.h"

#include "core/network/json_read.h"
#include "features/sales/data/line_json.h"

#include <algorithm>
#include <QJsonArray>
#include <QUrl>
#include <QUrlQuery>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// A sale line and a returned line share their shape on the wire.
QJsonObject posLineJson(const std::optional<QString>& productId, const QString& description, double quantity,
    double unitPrice, double vatRate)
{
    QJsonObject o = lineJsonHead(productId, description, quantity);
    o.insert(u"unitPrice"_s, unitPrice);
    // A rate of 0 or less is left out rather than sent as 0: a line at 15 carries "vatRate": 15,
    // an untaxed one has no such member.
    if (vatRate > 0)
        o.insert(u"vatRate"_s, vatRate);
    return o;
}

// Members whose kind is fixed but whose value the counter does not keep: a wrong kind
// still fails the answer.
void posCheckTexts(const QJsonObject& o, std::initializer_list<const char16_t*> keys)
{
    for (const char16_t* key : keys)
        JsonRead::textOrNone(o, QString::fromUtf16(key));
}

QJsonObject posAnswer(const ApiResponse& response, const QString& what)
{
    return JsonRead::object(ApiClient::unwrap(response), what);
}

} // namespace

QJsonObject FastBillingItem::toJson() const
{
    QJsonObject o = posLineJson(productId, description, quantity, unitPrice, vatRate);
    if (discount > 0)
        o.insert(u"discount"_s, discount);
    return o;
}

QJsonObject FastBillingPaymentLeg::toJson() const
{
    return QJsonObject{{u"method"_s, method}, {u"amount"_s, amount}};
}

QJsonObject PosReturnItem::toJson() const
{
    return posLineJson(productId, description, quantity, unitPrice, vatRate);
}

FastBillingResult FastBillingResult::fromJson(const QJsonObject& o)
{
    posCheckTexts(o, {u"id"});
    FastBillingResult r;
    r.invoiceNumber = JsonRead::text(o, u"invoiceNumber"_s);
    r.totalAmount = JsonRead::number(o.value(u"totalAmount"_s));
    // An answer without a payment object is read as an empty one, so its three figures come out as
    // 0 and the sale itself still loads.
    const QJsonObject payment = JsonRead::objectOrEmpty(o.value(u"payment"_s), u"payment"_s);
    r.tendered = JsonRead::number(payment.value(u"tendered"_s));
    r.change = JsonRead::number(payment.value(u"change"_s));
    r.advance = JsonRead::number(payment.value(u"advance"_s));
    const QJsonObject loyalty = JsonRead::objectOrEmpty(o.value(u"loyalty"_s), u"loyalty"_s);
    r.loyaltyEarned = JsonRead::integerPart(loyalty.value(u"earned"_s), u"loyalty.earned"_s);
    return r;
}

PosReturnResult PosReturnResult::fromJson(const QJsonObject& o)
{
    const QJsonValue refund = o.value(u"refund"_s);
    PosReturnResult r;
    // The refund falls back to "cashRefund" when the answer has no "refund" or a null one.
    // {"cashRefund": 50} gives refund 50 and cashRefund 50, while {"refund": 80, "cashRefund": 50,
    // "creditApplied": 30} keeps the three apart.
    r.refund = JsonRead::number(refund.isNull() || refund.isUndefined() ? o.value(u"cashRefund"_s) : refund);
    // Left unset when absent or null, so a caller can tell an answer that says nothing about cash
    // from one that says 0.
    if (const QJsonValue cash = o.value(u"cashRefund"_s); !cash.isNull() && !cash.isUndefined())
        r.cashRefund = JsonRead::number(cash);
    r.creditApplied = JsonRead::number(o.value(u"creditApplied"_s));
    return r;
}

LookedUpSaleItem LookedUpSaleItem::fromJson(const QJsonObject& o)
{
    LookedUpSaleItem item;
    item.productId = JsonRead::textOrNone(o, u"productId"_s);
    item.description = JsonRead::text(o, u"description"_s);
    item.quantitySold = JsonRead::number(o.value(u"quantitySold"_s));
    item.quantityReturned = JsonRead::number(o.value(u"returnedQuantity"_s));
    // Tested by the key, since quantityReturned reads 0 both when nothing was returned and when
    // the server leaves the figure out.
    item.returnedGiven = o.contains(u"returnedQuantity"_s);
    item.unitPrice = JsonRead::number(o.value(u"unitPrice"_s));
    item.vatRate = JsonRead::number(o.value(u"vatRate"_s));
    return item;
}

LookedUpSale LookedUpSale::fromJson(const QJsonObject& o)
{
    posCheckTexts(o, {u"invoiceId"});
    LookedUpSale sale;
    sale.invoiceNumber = JsonRead::text(o, u"invoiceNumber"_s);
    sale.contactId = JsonRead::textOrNone(o, u"contactId"_s);
    sale.contactName = JsonRead::textOrNone(o, u"contactName"_s);
    // Both figures go through the same steps: absent or null leaves the optional unset, and a
    // negative amount is raised to 0, so a dueAmount of -5 is held as 0 and not as unknown.
    for (const auto& [key, figure] : {std::pair{u"paidAmount"_s, &sale.paid}, std::pair{u"dueAmount"_s, &sale.due}})
        if (const QJsonValue v = o.value(key); !v.isNull() && !v.isUndefined())
            *figure = std::max(0.0, JsonRead::number(v));
    for (const QJsonObject& item : JsonRead::objects(JsonRead::listOrEmpty(o.value(u"items"_s), u"items"_s)))
        sale.items.push_back(LookedUpSaleItem::fromJson(item));
    return sale;
}

ZReportRow ZReportRow::fromJson(const QJsonObject& o)
{
    posCheckTexts(o, {u"status"});
    ZReportRow row;
    row.invoiceNumber = JsonRead::text(o, u"invoiceNumber"_s);
    row.totalAmount = JsonRead::number(o.value(u"totalAmount"_s));
    row.status = JsonRead::text(o, u"status"_s, QString());
    row.customerName = JsonRead::text(o, u"customerName"_s, QString());
    return row;
}

ZReport ZReport::fromJson(const QJsonObject& o)
{
    posCheckTexts(o, {u"date"});
    ZReport r;
    r.invoiceCount = JsonRead::integerPart(o.value(u"invoiceCount"_s), u"invoiceCount"_s);
    r.totalSales = JsonRead::number(o.value(u"totalSales"_s));
    r.totalPaid = JsonRead::number(o.value(u"totalPaid"_s));
    r.totalVat = JsonRead::number(o.value(u"totalVat"_s));
    const QJsonObject breakdown = JsonRead::objectOrEmpty(o.value(u"paymentBreakdown"_s), u"paymentBreakdown"_s);
    for (auto it = breakdown.begin(); it != breakdown.end(); ++it)
        r.paymentBreakdown.append({it.key(), JsonRead::number(it.value())});
    for (const QJsonObject& row : JsonRead::objects(JsonRead::listOrEmpty(o.value(u"rows"_s), u"rows"_s)))
        r.rows.push_back(ZReportRow::fromJson(row));
    return r;
}

QJsonObject PosOnlineRepository::fastBillingBody(const QString& clientRequestId, const FastBillingRequest& request)
{
    QJsonObject body{{u"clientRequestId"_s, clientRequestId}};
    if (request.customerId)
        body.insert(u"customerId"_s, *request.customerId);
    body.insert(u"items"_s, jsonListOf(request.items));
    // The discount on the whole sale, apart from those on single lines; unset, 0 and negative all
    // send nothing.
    if (request.discount && *request.discount > 0)
        body.insert(u"discount"_s, *request.discount);
    if (!request.payments.empty())
        body.insert(u"payments"_s, jsonListOf(request.payments));
    if (request.keepExcessAsAdvance)
        body.insert(u"keepExcessAsAdvance"_s, true);
    return body;
}

QJsonObject PosOnlineRepository::returnBody(const QString& clientRequestId, const PosReturnRequest& request)
{
    QJsonObject body{{u"clientRequestId"_s, clientRequestId}};
    if (!request.originalInvoiceNumber.isEmpty())
        body.insert(u"originalInvoiceNumber"_s, request.originalInvoiceNumber);
    if (request.contactId)
        body.insert(u"contactId"_s, *request.contactId);
    // These two are sent as given, even when empty, while the invoice number, contact and note are
    // dropped when they hold nothing.
    body.insert(u"paymentMethod"_s, request.paymentMethod);
    body.insert(u"refundMode"_s, request.refundMode);
    if (request.note && !request.note->isEmpty())
        body.insert(u"note"_s, *request.note);
    body.insert(u"items"_s, jsonListOf(request.items));
    return body;
}

QString PosOnlineRepository::lookupPath(const QString& invoiceNumber)
{
    const QString number = invoiceNumber.trimmed();
    // Percent-encoding leaves dots as they are, and a path segment of "." or ".." is resolved away
    // when a URL is normalised, so the request would reach another path.
    if (number.isEmpty() || number == u"."_s || number == u".."_s)
        throw std::invalid_argument("no invoice number to look up");
    // A slash within the number is encoded too, so " INV/12 " gives "/pos/sale/INV%2F12" and stays
    // one segment. The encoded bytes are plain ASCII, which fromLatin1 turns into text unchanged.
    return u"/pos/sale/"_s + QString::fromLatin1(QUrl::toPercentEncoding(number));
}

QCoro::Task<FastBillingResult> PosOnlineRepository::createFastBilling(QString clientRequestId, FastBillingRequest request)
{
    return sendFastBilling(fastBillingBody(clientRequestId, request));
}

QCoro::Task<PosReturnResult> PosOnlineRepository::postReturn(QString clientRequestId, PosReturnRequest request)
{
    return sendReturn(returnBody(clientRequestId, request));
}

QCoro::Task<FastBillingResult> PosOnlineRepository::sendFastBilling(QJsonObject body)
{
    // The pointer is copied before the first suspension, so nothing after co_await reads a member
    // of the repository. The body is taken by value for a like reason: a reference could dangle
    // once the caller moves on.
    ApiClient* api = m_api;
    const ApiResponse response = co_await api->postData(u"/sales/fast-billing"_s, body);
    co_return FastBillingResult::fromJson(posAnswer(response, u"sale"_s));
}

QCoro::Task<PosReturnResult> PosOnlineRepository::sendReturn(QJsonObject body)
{
    ApiClient* api = m_api;
    const ApiResponse response = co_await api->postData(u"/pos/return"_s, body);
    co_return PosReturnResult::fromJson(posAnswer(response, u"return"_s));
}

QCoro::Task<LookedUpSale> PosOnlineRepository::lookupSale(QString invoiceNumber)
{
    ApiClient* api = m_api;
    // A refused number throws inside the coroutine, so the exception reaches the caller when it
    // awaits the task, and no request has been sent.
    const QString path = lookupPath(invoiceNumber);
    const ApiResponse response = co_await api->getData(path);
    co_return LookedUpSale::fromJson(posAnswer(response, u"sale"_s));
}

QCoro::Task<ZReport> PosOnlineRepository::fetchZReport(QString date)
{
    ApiClient* api = m_api;
    QUrlQuery query;
    query.addQueryItem(u"date"_s, date);
    const ApiResponse response = co_await api->getData(u"/sales/pos/z-report"_s, query);
    co_return ZReport::fromJson(posAnswer(response, u"z-report"_s));
}

PosOnlineRepository& posOnlineRepositoryProvider()
{
    // Built on the first call and shared by all later ones, which get a reference to the same
    // object.
    static PosOnlineRepository repository(ApiClient::instance());
    return repository;
}

} // namespace brovan
