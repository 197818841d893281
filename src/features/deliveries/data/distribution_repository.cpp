/*
 * Talks to the server's distribution endpoints and turns the answers into plain structs. Each
 * public call builds a task from a free coroutine below and passes it through guarded, which gives
 * failures their keyed exception type. Reads go from the client through unwrap to a fromJson or
 * read function, where loose readers accept varying forms of a member. Payments take a longer way,
 * through MoneyWrites, under a key made from the dealer's id. The repository holds only a pointer
 * to the client, which must outlive the running tasks.
 */
#include "features/deliveries/data/distribution_repository.h"

#include "core/network/api_client.h"
#include "core/network/json_members.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/network/path_segment.h"

#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

const FailureTexts& DistributionException::texts()
{
    // Built once and kept for the whole process, so the returned reference stays valid.
    static const FailureTexts t{QString(), u"auto.no_internet_distribution_connection"_s};
    return t;
}

DistDashboard DistDashboard::fromJson(const QJsonObject& o)
{
    DistDashboard d;
    readJsonMembers<LooseReads>(o, d,
        {{u"activeDistributors", &DistDashboard::activeDistributors}, {u"pendingOrders", &DistDashboard::pendingOrders},
            {u"totalReceivable", &DistDashboard::totalReceivable}, {u"monthSales", &DistDashboard::monthSales}});
    for (const QJsonObject& e : JsonRead::objects(JsonRead::listOrEmpty(o.value(u"topDealers"_s), u"topDealers"_s)))
        d.topDealers.append(DistTopDealer{JsonRead::looseText(e.value(u"name"_s)), JsonRead::looseTextOrNone(e.value(u"area"_s)),
            JsonRead::number(e.value(u"totalSales"_s)), JsonRead::number(e.value(u"currentBalance"_s))});
    return d;
}

// The values are matched to the struct by position, so their order must follow the field order in
// the header; two swapped texts would still compile.
Distributor Distributor::fromJson(const QJsonObject& o)
{
    return Distributor{JsonRead::looseText(o.value(u"id"_s)), JsonRead::looseText(o.value(u"name"_s)),
        JsonRead::looseTextOrNone(o.value(u"nameBn"_s)), JsonRead::looseTextOrNone(o.value(u"phone"_s)),
        JsonRead::looseTextOrNone(o.value(u"area"_s)), JsonRead::number(o.value(u"currentBalance"_s)),
        JsonRead::number(o.value(u"creditLimit"_s))};
}

namespace distribution_repository {
// The camel-case member, else the snake-case one when the first is absent or null.
QJsonValue eitherKey(const QJsonObject& o, const QString& camel, const QString& snake)
{
    // Only absence or null leads to the second key. With totalAmount null and total_amount 250 the
    // result is 250; with totalAmount 0 it stays 0, since a zero or an empty text counts as
    // present.
    const QJsonValue v = o.value(camel);
    return v.isUndefined() || v.isNull() ? o.value(snake) : v;
}
} // namespace distribution_repository

DistOrder DistOrder::fromJson(const QJsonObject& o)
{
    using distribution_repository::eitherKey;
    DistOrder d;
    d.id = JsonRead::looseText(o.value(u"id"_s));
    d.orderNumber = JsonRead::looseText(eitherKey(o, u"orderNumber"_s, u"order_number"_s));
    const QString date = JsonRead::looseText(eitherKey(o, u"orderDate"_s, u"order_date"_s));
    // Cuts everything from the T on without any time zone shift, so an order stamped T21:00Z keeps
    // the server's day. A text without a T is kept whole.
    d.orderDate = date.section(u'T', 0, 0);
    d.status = JsonRead::looseText(o.value(u"status"_s));
    const QJsonValue dealer = o.value(u"distributor"_s);
    // The dealer may come as a nested object or as a flat name. Once the object is there its name
    // is used, and the flat member is not consulted.
    d.distributorName = dealer.isObject() ? JsonRead::looseText(dealer.toObject().value(u"name"_s))
                                          : JsonRead::looseText(o.value(u"distributorName"_s));
    d.totalAmount = JsonRead::number(eitherKey(o, u"totalAmount"_s, u"total_amount"_s));
    return d;
}

DistributionRepository DistributionRepository::shared()
{
    return DistributionRepository(ApiClient::instance());
}

DistReceivables DistributionRepository::readReceivables(const QJsonValue& unwrapped)
{
    // An answer that is not an object gives empty receivables, not a failure.
    DistReceivables r;
    if (!unwrapped.isObject())
        return r;
    const QJsonObject o = unwrapped.toObject();
    for (const QJsonObject& e : JsonRead::objects(JsonRead::listOrEmpty(o.value(u"distributors"_s), u"distributors"_s)))
        r.distributors.append(Distributor::fromJson(e));
    // Count and total are the server's own figures; they are not worked out from the list above.
    r.overLimitCount = JsonRead::wholeNumber(o.value(u"overLimitCount"_s));
    r.totalReceivable = JsonRead::number(o.value(u"totalReceivable"_s));
    return r;
}

QList<DistOrder> DistributionRepository::readOrders(const QJsonValue& unwrapped)
{
    QList<DistOrder> out;
    // A paged envelope inside the envelope.
    for (const QJsonObject& e : JsonRead::objects(JsonRead::listOrEmpty(JsonRead::dataList(unwrapped), u"orders"_s)))
        out.append(DistOrder::fromJson(e));
    return out;
}

namespace distribution_repository {
// Takes a task already made, so an exception thrown anywhere inside it, while sending or while
// reading the answer, surfaces when it is awaited and is converted in this one place.
template <class T>
QCoro::Task<T> guarded(QCoro::Task<T> task)
{
    return guardKeyed<DistributionException, T>(std::move(task), DistributionException::texts());
}

QCoro::Task<DistDashboard> fetchDashboard(ApiClient* api)
{
    const ApiResponse r = co_await api->getData(u"/distribution/dashboard"_s);
    const QJsonValue v = ApiClient::unwrap(r);
    // Anything but an object is read as an empty one, so the dashboard is still built, with no
    // dealers in it.
    co_return DistDashboard::fromJson(v.isObject() ? v.toObject() : QJsonObject());
}

QCoro::Task<DistReceivables> fetchReceivables(ApiClient* api)
{
    const ApiResponse r = co_await api->getData(u"/distribution/receivables"_s);
    co_return DistributionRepository::readReceivables(ApiClient::unwrap(r));
}

QCoro::Task<QList<DistOrder>> fetchOrders(ApiClient* api, std::optional<QString> status)
{
    QUrlQuery query;
    // Without a status the parameter is left out altogether, which asks for every order.
    if (status)
        query.addQueryItem(u"status"_s, *status);
    const ApiResponse r = co_await api->getData(u"/distribution/orders"_s, query);
    co_return DistributionRepository::readOrders(ApiClient::unwrap(r));
}

QCoro::Task<void> postDeliver(ApiClient* api, QString orderId)
{
    // The id goes through pathSegment because it becomes part of the path: a slash inside it must
    // not split the segment.
    co_await api->postData(u"/distribution/orders/"_s + pathSegment(orderId) + u"/deliver"_s, QJsonObject());
}

// The true carries no information; it gives MoneyWrites::send a result type to work with. A failed
// post leaves by exception.
QCoro::Task<bool> sendPayment(ApiClient* api, QJsonObject sent)
{
    co_await api->postData(u"/distribution/payments"_s, sent);
    co_return true;
}

QCoro::Task<void> postPayment(ApiClient* api, QString dealerId, QJsonObject body)
{
    // The lambda must post the body it is handed, not the one built by the caller, because send
    // decides what goes out under the key. The key holds the dealer alone, so dealer d7 has the
    // one key "dist-payment|d7" whatever the amount or method.
    co_await MoneyWrites::send<bool>(DistributionRepository::paymentKey(dealerId), std::move(body),
        [api](QJsonObject sent) { return sendPayment(api, std::move(sent)); });
}
} // namespace distribution_repository

QCoro::Task<DistDashboard> DistributionRepository::dashboard() const
{
    return distribution_repository::guarded(distribution_repository::fetchDashboard(m_api));
}

QCoro::Task<DistReceivables> DistributionRepository::receivables() const
{
    return distribution_repository::guarded(distribution_repository::fetchReceivables(m_api));
}

QCoro::Task<QList<DistOrder>> DistributionRepository::orders(std::optional<QString> status) const
{
    return distribution_repository::guarded(distribution_repository::fetchOrders(m_api, std::move(status)));
}

QCoro::Task<void> DistributionRepository::deliverOrder(QString orderId) const
{
    return distribution_repository::guarded(distribution_repository::postDeliver(m_api, std::move(orderId)));
}

QCoro::Task<void> DistributionRepository::collectPayment(
    QString dealerId, QString paymentDate, QString method, double amount) const
{
    QJsonObject body{{u"distributorId"_s, dealerId}, {u"paymentDate"_s, paymentDate}, {u"amount"_s, amount},
        {u"paymentMethod"_s, method}};
    // The dealer's id is needed twice: inside the body for the server and by itself for the key.
    return distribution_repository::guarded(distribution_repository::postPayment(m_api, dealerId, std::move(body)));
}

} // namespace brovan
