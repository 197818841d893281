/*
 * Reads an LPG dealer's delivery trips and cylinder stock from the server and sends back one kind
 * of change, a trip's status. Answers are turned into plain structs by fromJson and fromAnswers,
 * which look for several fields under both a camelCase and a snake_case name. The stock and status
 * calls forward to the coroutines below, which take the client pointer and their arguments by
 * value, so they need nothing from the repository object once started.
 */
#include "features/lpg/data/lpg_repository.h"

#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"
#include "core/network/trade_list.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

QCoro::Task<LpgStock> fetchLpgStock(ApiClient* api)
{
    // Started together, awaited together: the slower one sets the pace, and a failure
    // of either is the stock's failure (the other's answer is dropped).
    QCoro::Task<ApiResponse> summary = api->getData(u"/lpg/stock/summary"_s);
    // A QCoro task begins running when it is called, so this line has to stay above the first
    // co_await: below it, the second request would wait for the first answer.
    QCoro::Task<ApiResponse> types = api->getData(u"/lpg/cylinder-types"_s);
    std::exception_ptr failure;
    std::optional<ApiResponse> summaryAnswer;
    std::optional<ApiResponse> typesAnswer;
    try {
        summaryAnswer = co_await std::move(summary);
    } catch (...) {
        failure = std::current_exception();
    }
    // Awaited even when the summary has already failed, so neither request is still running when
    // this coroutine ends.
    try {
        typesAnswer = co_await std::move(types);
    } catch (...) {
        // The first failure is kept: when both requests fail, the summary's error is the one the
        // caller sees.
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    // Past the rethrow both optionals hold an answer, so dereferencing them is valid.
    co_return LpgStock::fromAnswers(ApiClient::unwrap(*summaryAnswer), ApiClient::unwrap(*typesAnswer));
}

QCoro::Task<> patchLpgDelivered(ApiClient* api, QString id, QJsonObject body)
{
    co_await api->patchData(u"/lpg/deliveries/"_s + pathSegment(id) + u"/status"_s, body);
}

} // namespace

// Sums a trip over its stops. Two stops with 3 and 5 full cylinders and amounts 100 and 250 give
// customerCount 2, fullCylinders 8 and amount 350. The count is of stops, so a customer visited
// twice counts twice.
LpgDelivery LpgDelivery::fromJson(const QJsonObject& o)
{
    LpgDelivery d;
    for (const QJsonObject& stop : JsonRead::objects(JsonRead::listOrEmpty(o.value(u"items"_s), u"items"_s))) {
        ++d.customerCount;
        d.fullCylinders += JsonRead::wholeNumber(tradeMember(stop, u"fullDelivered"_s, u"full_delivered"_s));
        d.amount += JsonRead::number(stop.value(u"amount"_s));
    }
    d.id = JsonRead::looseText(o.value(u"id"_s));
    // Keeps what stands before the "T": "2024-05-03T10:00:00" becomes "2024-05-03", and a text
    // without a "T" stays whole.
    d.date = JsonRead::looseText(tradeMember(o, u"deliveryDate"_s, u"delivery_date"_s)).section(u'T', 0, 0);
    d.driverName = JsonRead::looseTextOrNone(tradeMember(o, u"driverName"_s, u"driver_name"_s));
    const QJsonValue status = o.value(u"status"_s);
    // Only a null or missing status falls back to pending; any other value is kept as text, known
    // or not.
    d.status = status.isNull() || status.isUndefined() ? u"pending"_s : JsonRead::looseText(status);
    return d;
}

LpgStock LpgStock::fromAnswers(const QJsonValue& summary, const QJsonValue& cylinderTypes)
{
    // Labels by cylinder type id; if an id comes twice, the later one replaces the earlier. They
    // are worded in the language current at this moment, so a language change needs a new read.
    QHash<QString, QString> labels;
    for (const QJsonObject& t : tradeListObjects(cylinderTypes, u"lpg/cylinder-types"_s))
        labels.insert(JsonRead::looseText(t.value(u"id"_s)),
            Localization::instance().t(u"auto.cylinder_name_with_weight"_s,
                {{u"name"_s, JsonRead::looseText(t.value(u"name"_s))},
                    {u"weight"_s, JsonRead::looseText(tradeMember(t, u"weightKg"_s, u"weight_kg"_s))}}));
    LpgStock s;
    // A summary that is not an object gives zero totals and no rows rather than an error.
    if (!summary.isObject())
        return s;
    const QJsonObject o = summary.toObject();
    for (const QJsonObject& r : JsonRead::objects(JsonRead::listOrEmpty(o.value(u"rows"_s), u"rows"_s))) {
        LpgStockRow row;
        const QString camelId = JsonRead::looseText(r.value(u"cylinderTypeId"_s));
        const QString snakeId = JsonRead::looseText(r.value(u"cylinder_type_id"_s));
        // Tries the camelCase id, then the snake_case one, then the general cylinder label, so a
        // row of an unknown type is still listed.
        row.label = labels.value(camelId, labels.value(snakeId, Localization::instance().t(u"auto.cylinder"_s)));
        row.full = JsonRead::wholeNumber(tradeMember(r, u"fullQty"_s, u"full_qty"_s));
        row.empty = JsonRead::wholeNumber(tradeMember(r, u"emptyQty"_s, u"empty_qty"_s));
        row.atCustomers = JsonRead::wholeNumber(tradeMember(r, u"atCustomerQty"_s, u"at_customer_qty"_s));
        s.rows.append(row);
    }
    // The totals are the server's own figures, not sums of the rows above, so the two can differ.
    s.totalFull = JsonRead::wholeNumber(o.value(u"totalFull"_s));
    s.totalEmpty = JsonRead::wholeNumber(o.value(u"totalEmpty"_s));
    s.totalAtCustomer = JsonRead::wholeNumber(o.value(u"totalAtCustomer"_s));
    return s;
}

LpgRepository LpgRepository::shared()
{
    return LpgRepository(ApiClient::instance());
}

QCoro::Task<QList<LpgDelivery>> LpgRepository::deliveries(std::optional<QString> status) const
{
    return fetchTradeList<LpgDelivery>(m_api, u"/lpg/deliveries"_s, u"lpg/deliveries"_s, std::move(status));
}

QCoro::Task<LpgStock> LpgRepository::stock() const
{
    return fetchLpgStock(m_api);
}

QCoro::Task<> LpgRepository::markDelivered(QString deliveryId) const
{
    return patchLpgDelivered(m_api, std::move(deliveryId), deliveredBody());
}

QCoro::Task<> LpgRepository::sendDelivered(QString deliveryId, QJsonObject body) const
{
    return patchLpgDelivered(m_api, std::move(deliveryId), std::move(body));
}

QJsonObject LpgRepository::deliveredBody()
{
    // Built apart from the request so that a caller can have members added to it before passing it
    // to sendDelivered; markDelivered sends it as it is.
    return QJsonObject{{u"status"_s, u"delivered"_s}};
}

} // namespace brovan
