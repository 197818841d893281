/*
 * Shapes quick-sale requests and server answers, and sends them through the API client. The static
 * functions do the JSON work without any network; the coroutines build a path, await the call,
 * unwrap the answer and hand it to the matching reader. An answer without the object or text id it
 * needs throws JsonFormatError, but settings fall back to defaults and the tendered total becomes
 * empty on any failure.
 */
#include "features/sales/data/invoice_online_repository.h"

#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"
#include "features/sales/data/line_json.h"
#include "features/inventory/data/product_form_settings.h"

#include <QJsonArray>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Absent or null give the empty text; any other value its text form.
QString invoiceOnlineText(const QJsonValue& v)
{
    return v.isNull() || v.isUndefined() ? QString() : JsonRead::textForm(v);
}

// One more level of "data" when it holds an object.
QJsonValue innerData(const QJsonValue& v)
{
    // Peels one level only: {"data":{"id":"7"}} gives {"id":"7"}. A "data" that is absent, null or
    // a list leaves the value as it was.
    if (v.isObject() && v.toObject().value(u"data"_s).isObject())
        return v.toObject().value(u"data"_s);
    return v;
}

} // namespace

// A line that came from the server is edited in place, so members this program does not know
// survive; its product, description and VAT rate stay the stored ones. A line without a stored
// form is built from the fields.
QJsonObject QuickSaleItem::toJson() const
{
    if (!stored.isEmpty()) {
        // The server's line with what the user changed written over it; the server works
        // a changed line's total out again.
        QJsonObject o = stored;
        bool changed = false;
        if (JsonRead::number(o.value(u"quantity"_s)) != quantity) {
            o.insert(u"quantity"_s, quantity);
            changed = true;
        }
        if (JsonRead::number(o.value(u"unitPrice"_s)) != unitPrice) {
            o.insert(u"unitPrice"_s, unitPrice);
            changed = true;
        }
        // The tolerance keeps rounding noise from counting as an edit: 10.0000001 against a stored
        // 10 leaves the line untouched. A discount brought to 0 removes the member instead of
        // writing 0.
        if (std::abs(JsonRead::number(o.value(u"discountPct"_s)) - discountPct) > 0.0000005) {
            if (discountPct > 0)
                o.insert(u"discountPct"_s, discountPct);
            else
                o.remove(u"discountPct"_s);
            changed = true;
        }
        // The old totals belong to the old figures: with quantity 2 raised to 3 at price 50, a
        // stored total of 100 would contradict the line. An unchanged line keeps them.
        if (changed)
            for (const char* derived : {"total", "lineTotal"})
                o.remove(QLatin1String(derived));
        return o;
    }
    QJsonObject o;
    // A line without a product id still goes out, named by its description alone.
    if (productId && !productId->isEmpty())
        o.insert(u"productId"_s, *productId);
    o.insert(u"description"_s, description);
    o.insert(u"quantity"_s, quantity);
    o.insert(u"unitPrice"_s, unitPrice);
    if (discountPct > 0)
        o.insert(u"discountPct"_s, discountPct);
    if (vatRate > 0)
        o.insert(u"vatRate"_s, vatRate);
    return o;
}

// A create sends the full body. An edit builds the same body first and then, when editBase is
// filled, cuts it down to the members that differ from it.
QJsonObject InvoiceOnlineRepository::quickSaleBody(const QuickSaleRequest& r, bool create)
{
    QJsonObject o;
    if (create)
        o.insert(u"invoiceType"_s, u"sales"_s);
    o.insert(u"invoiceDate"_s, r.invoiceDate);
    if (r.dueDate && !r.dueDate->isEmpty())
        o.insert(u"dueDate"_s, *r.dueDate);
    // The server merges an edit's members into the invoice: an edit sends the notes even
    // when emptied, and a customer taken off as null, or the old ones would stay.
    if (!r.notes.isEmpty() || !create)
        o.insert(u"notes"_s, r.notes);
    o.insert(u"items"_s, jsonListOf(r.items));
    // JSON has no form for NaN or infinity, and Qt would write null, so such an amount goes as 0.
    o.insert(u"paidAmount"_s, std::isfinite(r.paidAmount) ? r.paidAmount : 0.0);
    o.insert(u"paymentMethod"_s, r.paymentMethod);
    // Three outcomes: an id sets the contact, null takes it off (only in an edit that asks for
    // it), and no member at all says nothing about it.
    if (r.contactId && !r.contactId->isEmpty())
        o.insert(u"contactId"_s, *r.contactId);
    else if (!create && r.clearContact)
        o.insert(u"contactId"_s, QJsonValue::Null);
    if (r.keepExcessAsAdvance)
        o.insert(u"keepExcessAsAdvance"_s, true);
    if (create || r.editBase.isEmpty())
        return o;
    // The server merges an edit's members into the invoice and keeps the lines when
    // "items" is left out: an edit sends what the user changed and nothing else.
    QJsonObject changed;
    // Members are compared whole: one changed line sends the full "items" list, while a paidAmount
    // of 500 on both sides is left out. editBase must hold the same JSON kinds as this body, since
    // the text "500" differs from the number 500. With nothing changed the result is an empty
    // object.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (!r.editBase.contains(it.key()) || r.editBase.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    return changed;
}

QString InvoiceOnlineRepository::segment(const QString& id)
{
    // A blank id would leave a path such as "/accounting/invoices/" that names no single record,
    // so it throws before a request is made.
    if (id.trimmed().isEmpty())
        throw std::invalid_argument("an empty id cannot name a server invoice, payment or contact");
    return pathSegment(id);
}

QString InvoiceOnlineRepository::invoiceIdFrom(const QJsonValue& v)
{
    if (!v.isObject())
        throw JsonFormatError(u"the quick-sale answer is not an object"_s);
    const QJsonValue id = v.toObject().value(u"id"_s);
    // A numeric id is refused, not converted: callers get the id as the server's own text.
    if (!id.isString())
        throw JsonFormatError(u"the quick-sale answer has no text \"id\""_s);
    return id.toString();
}

std::vector<InvoicePayment> InvoiceOnlineRepository::paymentsFrom(const QJsonValue& v)
{
    std::vector<InvoicePayment> out;
    for (const QJsonValue& e : JsonRead::list(v, u"payments list"_s)) {
        // A payment that is no object is passed over, so the others still show; sameDayFrom throws
        // on such an element instead.
        if (!e.isObject())
            continue;
        const QJsonObject o = e.toObject();
        out.push_back({invoiceOnlineText(o.value(u"id"_s)), invoiceOnlineText(o.value(u"paymentNumber"_s)),
            JsonRead::number(o.value(u"amount"_s)), invoiceOnlineText(o.value(u"paymentMethod"_s))});
    }
    return out;
}

// Adds the amounts of the same list that paymentsFrom reads: 300 and 200 give 500. An empty list
// gives 0.
double InvoiceOnlineRepository::tenderedTotalFrom(const QJsonValue& v)
{
    double sum = 0;
    for (const QJsonValue& e : JsonRead::list(v, u"payments list"_s))
        if (e.isObject())
            sum += JsonRead::number(e.toObject().value(u"amount"_s));
    return sum;
}

std::vector<SameDayInvoice> InvoiceOnlineRepository::sameDayFrom(const QJsonValue& v)
{
    std::vector<SameDayInvoice> out;
    for (const QJsonValue& e : JsonRead::list(v, u"same-day list"_s)) {
        if (!e.isObject())
            throw JsonFormatError(u"a same-day invoice is not an object"_s);
        const QJsonObject o = e.toObject();
        if (!o.value(u"id"_s).isString())
            throw JsonFormatError(u"a same-day invoice has no text \"id\""_s);
        out.push_back({o.value(u"id"_s).toString(), invoiceOnlineText(o.value(u"invoiceNumber"_s)),
            JsonRead::number(o.value(u"total"_s))});
    }
    return out;
}

CustomerSummary InvoiceOnlineRepository::summaryFrom(const QJsonValue& v)
{
    if (!v.isObject())
        throw JsonFormatError(u"the customer summary is not an object"_s);
    return {JsonRead::number(v.toObject().value(u"outstandingBalance"_s))};
}

// Does not throw on a value that is no object: the defaults of TransactionSettings are returned.
// The two groups are read independently, so either may be missing without losing the other.
TransactionSettings InvoiceOnlineRepository::settingsFrom(const QJsonValue& unwrapped)
{
    TransactionSettings s;
    const QJsonValue v = innerData(unwrapped);
    if (!v.isObject())
        return s;
    const QJsonObject o = v.toObject();
    const QJsonValue ts = o.value(u"transactionSettings"_s);
    if (ts.isObject()) {
        const QJsonObject t = ts.toObject();
        s.warnBelowCost = JsonRead::boolean(t, u"warnBelowCost"_s);
        s.warnCreditLimit = JsonRead::boolean(t, u"warnCreditLimit"_s);
        s.warnDuplicateVoucher = JsonRead::boolean(t, u"warnDuplicateVoucher"_s);
        s.allowExpiredSale = JsonRead::boolean(t, u"allowExpiredSale"_s);
    }
    const QJsonValue units = o.value(u"unitSettings"_s);
    if (units.isObject())
        s.conversions = UnitSettingsData::fromJson(units).conversions;
    return s;
}

QCoro::Task<QString> InvoiceOnlineRepository::createQuickSale(QuickSaleRequest request) const
{
    return sendQuickSale(quickSaleBody(request, true));
}

// Takes the body by value so the coroutine owns it while the request is pending. A body already
// built by quickSaleBody can be sent through here directly.
QCoro::Task<QString> InvoiceOnlineRepository::sendQuickSale(QJsonObject body) const
{
    const ApiResponse r = co_await m_api->postData(u"/accounting/invoices/quick-sale"_s, body);
    co_return invoiceIdFrom(ApiClient::unwrap(r));
}

QCoro::Task<void> InvoiceOnlineRepository::updateQuickSale(QString invoiceId, QuickSaleRequest request) const
{
    const QString path = u"/accounting/invoices/"_s + segment(invoiceId);
    // The patch goes out even when the body is empty, and the answer's content is not read.
    co_await m_api->patchData(path, quickSaleBody(request, false));
}

QCoro::Task<QJsonObject> InvoiceOnlineRepository::fetchInvoiceDetail(QString invoiceId) const
{
    const QString path = u"/accounting/invoices/"_s + segment(invoiceId);
    // The invoice may sit one "data" level deeper after unwrapping; both shapes are accepted.
    const QJsonValue v = innerData(ApiClient::unwrap(co_await m_api->getData(path)));
    if (!v.isObject())
        throw JsonFormatError(u"the invoice is not an object"_s);
    co_return v.toObject();
}

QCoro::Task<std::vector<InvoicePayment>> InvoiceOnlineRepository::fetchInvoicePayments(QString invoiceId) const
{
    const QString path = u"/accounting/invoices/"_s + segment(invoiceId) + u"/payments"_s;
    co_return paymentsFrom(ApiClient::unwrap(co_await m_api->getData(path)));
}

// An empty result means the total is unknown, which callers must keep apart from 0, the total of
// an invoice without payments. A blank id, a failed request and an unreadable answer all end here
// as empty.
QCoro::Task<std::optional<double>> InvoiceOnlineRepository::fetchTenderedTotal(QString invoiceId) const
{
    try {
        const QString path = u"/accounting/invoices/"_s + segment(invoiceId) + u"/payments"_s;
        const ApiResponse r = co_await m_api->getData(path);
        co_return tenderedTotalFrom(ApiClient::unwrap(r));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> InvoiceOnlineRepository::deleteInvoice(QString invoiceId) const
{
    co_await m_api->deleteData(u"/accounting/invoices/"_s + segment(invoiceId));
}

QCoro::Task<void> InvoiceOnlineRepository::voidPayment(QString paymentId) const
{
    co_await m_api->postData(u"/accounting/payments/"_s + segment(paymentId) + u"/void"_s, QJsonObject{});
}

QCoro::Task<std::vector<SameDayInvoice>> InvoiceOnlineRepository::fetchSameDayInvoices(QString contactId, QString date) const
{
    // Without a contact there is nothing to match, so the answer is an empty list and no request
    // is sent.
    if (contactId.isEmpty())
        co_return {};
    QUrlQuery q;
    // QUrlQuery takes percent sequences as already encoded and leaves a plus sign alone, so the id
    // is encoded first: "a+b" goes out as "a%2Bb", not as a plus that a server may read as a
    // space.
    q.addQueryItem(u"contactId"_s, QString::fromLatin1(QUrl::toPercentEncoding(contactId)));
    q.addQueryItem(u"date"_s, date);
    co_return sameDayFrom(ApiClient::unwrap(co_await m_api->getData(u"/accounting/invoices/same-day"_s, q)));
}

QCoro::Task<CustomerSummary> InvoiceOnlineRepository::fetchCustomerSummary(QString contactId) const
{
    const QString path = u"/accounting/contacts/"_s + segment(contactId) + u"/summary"_s;
    co_return summaryFrom(ApiClient::unwrap(co_await m_api->getData(path)));
}

QCoro::Task<TransactionSettings> InvoiceOnlineRepository::fetchTransactionSettings() const
{
    co_return settingsFrom(ApiClient::unwrap(co_await m_api->getData(u"/settings"_s)));
}

// Each call makes a new repository over the shared API client.
InvoiceOnlineRepository invoiceOnlineRepositoryProvider()
{
    return InvoiceOnlineRepository(ApiClient::instance());
}

} // namespace brovan
