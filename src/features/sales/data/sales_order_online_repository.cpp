/*
 * Talks to the server's sales order and delivery endpoints and turns the answers into models.
 * Reads go from the client through unwrap to a shape check and then to the model's fromJson. The
 * writes that make a document come in two layers: one builds the body and adds the client request
 * id, the other posts a finished body, so a caller can also keep a body and send exactly that
 * again. The state held is a pointer to the client, which must outlive the repository and its
 * running tasks.
 */
#include "features/sales/data/sales_order_online_repository.h"

#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"
#include "core/utils/business_day.h"

#include <QJsonArray>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QString ordersPath = u"/sales/orders"_s;
const QString deliveriesPath = u"/sales/deliveries"_s;

// Shared by both lists, so each asks for at most 200 entries. No page or offset is sent.
QUrlQuery limitQuery()
{
    QUrlQuery q;
    q.addQueryItem(u"limit"_s, QString::number(SalesOrderOnlineRepository::listLimit));
    return q;
}

// Every member of a list answer must be an object.
QList<QJsonObject> orderListObjects(const QJsonValue& unwrapped, const QString& what)
{
    // One member of the wrong kind fails the whole list, so a caller never takes a shortened list
    // for the full one.
    QList<QJsonObject> out;
    for (const QJsonValue& e : JsonRead::list(unwrapped, what)) {
        if (!e.isObject())
            throw JsonFormatError(what + u" holds a member that is not an object"_s);
        out.append(e.toObject());
    }
    return out;
}

// A list answer read as its models, one a member.
template <class Model>
QList<Model> orderModelsOf(const QJsonValue& unwrapped, const QString& what)
{
    QList<Model> out;
    // The shape of all members is checked before the first one is converted. A model that throws
    // on its own fields also ends the whole list.
    for (const QJsonObject& o : orderListObjects(unwrapped, what))
        out.append(Model::fromJson(o));
    return out;
}

// The date sent: the local calendar day of the chosen moment.
QString orderDayText(const QDateTime& t)
{
    // Capital MM is the month; in Qt's date formats mm stands for minutes.
    return BusinessDay::dayOf(t).toString(u"yyyy-MM-dd"_s);
}

} // namespace

SalesOrderOnlineRepository& SalesOrderOnlineRepository::instance()
{
    // Built on the first call and kept until the program ends, bound to the shared client.
    static SalesOrderOnlineRepository repo(ApiClient::instance());
    return repo;
}

QCoro::Task<QList<SalesOrderModel>> SalesOrderOnlineRepository::fetchOrders()
{
    const ApiResponse r = co_await m_client->getData(ordersPath, limitQuery());
    co_return orderModelsOf<SalesOrderModel>(ApiClient::unwrap(r), u"the sales order list"_s);
}

QCoro::Task<SalesOrderModel> SalesOrderOnlineRepository::fetchOrder(QString orderId)
{
    // Encoding the id keeps a character such as a slash inside it from opening a further path
    // segment.
    const QString path = ordersPath + u'/' + pathSegment(orderId);
    const ApiResponse r = co_await m_client->getData(path);
    co_return SalesOrderModel::fromJson(JsonRead::object(ApiClient::unwrap(r), u"the sales order"_s));
}

QCoro::Task<> SalesOrderOnlineRepository::confirmOrder(QString orderId)
{
    const QString path = ordersPath + u'/' + pathSegment(orderId) + u"/confirm"_s;
    // The answer is not read: the task finishing without an exception is the whole result.
    co_await m_client->postData(path, QJsonObject{});
}

QCoro::Task<QJsonObject> SalesOrderOnlineRepository::invoiceFromOrder(QString orderId, QString requestId)
{
    // Not a coroutine itself: it hands on the inner task. The id is moved into that coroutine's
    // by-value parameter, so nothing refers back to this call's locals after it returns.
    return sendInvoiceFromOrder(std::move(orderId), QJsonObject{{u"clientRequestId"_s, requestId}});
}

QCoro::Task<QJsonObject> SalesOrderOnlineRepository::sendInvoiceFromOrder(QString orderId, QJsonObject body)
{
    const QString path = ordersPath + u'/' + pathSegment(orderId) + u"/convert-to-invoice"_s;
    const ApiResponse r = co_await m_client->postData(path, body);
    co_return JsonRead::object(ApiClient::unwrap(r), u"the conversion's answer"_s);
}

// Leaves the client request id out. createDelivery adds it, and a caller that goes straight to
// sendDelivery has to put it in itself.
QJsonObject SalesOrderOnlineRepository::deliveryBody(const QDateTime& deliveryDate, const QList<DeliveryRequestLine>& items)
{
    QJsonArray lines;
    for (const DeliveryRequestLine& l : items)
        lines.append(QJsonObject{{u"salesOrderItemId"_s, l.salesOrderItemId}, {u"quantity"_s, l.quantity}});
    return QJsonObject{{u"deliveryDate"_s, orderDayText(deliveryDate)}, {u"items"_s, lines}};
}

QCoro::Task<DeliveryNoteModel> SalesOrderOnlineRepository::createDelivery(
    QDateTime deliveryDate, QList<DeliveryRequestLine> items, QString orderId, QString requestId)
{
    QJsonObject body = deliveryBody(deliveryDate, items);
    // A retry must come with the same request id as the first try, since a new one would make it a
    // new delivery to the server.
    body.insert(u"clientRequestId"_s, requestId);
    return sendDelivery(std::move(orderId), std::move(body));
}

QCoro::Task<DeliveryNoteModel> SalesOrderOnlineRepository::sendDelivery(QString orderId, QJsonObject body)
{
    const QString path = ordersPath + u'/' + pathSegment(orderId) + u"/deliveries"_s;
    const ApiResponse r = co_await m_client->postData(path, body);
    co_return DeliveryNoteModel::fromJson(JsonRead::object(ApiClient::unwrap(r), u"the new delivery note"_s));
}

QCoro::Task<QList<DeliveryNoteModel>> SalesOrderOnlineRepository::fetchDeliveries()
{
    const ApiResponse r = co_await m_client->getData(deliveriesPath, limitQuery());
    co_return orderModelsOf<DeliveryNoteModel>(ApiClient::unwrap(r), u"the delivery note list"_s);
}

QJsonObject SalesOrderOnlineRepository::reversalBody(const std::optional<QString>& reason, const QDateTime& reversalDate)
{
    QJsonObject body{{u"reversalDate"_s, orderDayText(reversalDate)}};
    // No reason and an empty reason give the same body, with "reversalDate" as its one key.
    if (reason && !reason->isEmpty())
        body.insert(u"reason"_s, *reason);
    return body;
}

QCoro::Task<> SalesOrderOnlineRepository::reverseDelivery(
    QString deliveryId, std::optional<QString> reason, QDateTime reversalDate, QString requestId)
{
    QJsonObject body = reversalBody(reason, reversalDate);
    body.insert(u"clientRequestId"_s, requestId);
    // Awaited here instead of handed on as in createDelivery, because the inner task gives a bool
    // and this one gives nothing.
    co_await sendReversal(std::move(deliveryId), std::move(body));
}

// The result is true whenever the task completes normally. A failure arrives as an exception, so
// callers must not wait for a false.
QCoro::Task<bool> SalesOrderOnlineRepository::sendReversal(QString deliveryId, QJsonObject body)
{
    const QString path = deliveriesPath + u'/' + pathSegment(deliveryId) + u"/reverse"_s;
    co_await m_client->postData(path, body);
    co_return true;
}

} // namespace brovan
