/*
 * Reads bills of materials and production orders from the server, asks it to complete an order,
 * and words failures for the hub. Lists go through the shared trade list fetch, which is given the
 * item type to build. Errors pass through the calls untouched; the two text functions turn a
 * caught exception into a message afterwards.
 */
#include "features/manufacturing/data/manufacturing_repository.h"

#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"
#include "core/network/read_failure.h"
#include "core/network/trade_list.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

QCoro::Task<> postMfgComplete(ApiClient* api, QString id)
{
    // The order is named by the path alone, so the body is an empty object.
    co_await api->postData(u"/manufacturing/orders/"_s + pathSegment(id) + u"/complete"_s, QJsonObject{});
}

} // namespace

Bom Bom::fromJson(const QJsonObject& o)
{
    return {JsonRead::looseText(o.value(u"name"_s))};
}

MfgOrder MfgOrder::fromJson(const QJsonObject& o)
{
    MfgOrder m;
    m.id = JsonRead::looseText(o.value(u"id"_s));
    m.orderNumber = JsonRead::looseText(tradeMember(o, u"orderNumber"_s, u"order_number"_s));
    m.finishedProductName = JsonRead::looseText(o.value(u"finishedProductName"_s));
    // An empty name becomes a dash here, so the hub's title still has something before the
    // quantity.
    if (m.finishedProductName.isEmpty())
        m.finishedProductName = u"—"_s;
    m.quantity = JsonRead::number(o.value(u"quantity"_s));
    m.status = JsonRead::looseText(o.value(u"status"_s));
    // The date stays unset when the server gives none, and the hub then leaves it out of the row;
    // otherwise only the part before the "T" is kept.
    if (const auto date = JsonRead::looseTextOrNone(tradeMember(o, u"orderDate"_s, u"order_date"_s)))
        m.orderDate = date->section(u'T', 0, 0);
    return m;
}

ManufacturingRepository ManufacturingRepository::shared()
{
    return ManufacturingRepository(ApiClient::instance());
}

QCoro::Task<QList<Bom>> ManufacturingRepository::boms() const
{
    return fetchTradeList<Bom>(m_api, u"/manufacturing/boms"_s, u"manufacturing/boms"_s);
}

QCoro::Task<QList<MfgOrder>> ManufacturingRepository::orders(std::optional<QString> status) const
{
    return fetchTradeList<MfgOrder>(m_api, u"/manufacturing/orders"_s, u"manufacturing/orders"_s, std::move(status));
}

QCoro::Task<> ManufacturingRepository::completeOrder(QString id) const
{
    return postMfgComplete(m_api, std::move(id));
}

QString ManufacturingRepository::listFailureText(std::exception_ptr failure)
{
    return readFailureText(failure, u"auto.internet_required_mfg_data"_s);
}

QString ManufacturingRepository::completeFailureText(std::exception_ptr failure)
{
    // Rethrowing is how the type behind an exception_ptr is found; the pointer must not be null.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& e) {
        // The server's own reason is preferred: a body with message "Not enough stock" shows that
        // text, and an object without a message shows the plain failure text. With no response or
        // a body that is not an object, the user is asked to try again.
        if (e.hasResponse() && e.body().isObject()) {
            const QJsonValue message = e.body().toObject().value(u"message"_s);
            if (message.isNull() || message.isUndefined())
                return Localization::instance().t(u"auto.failed"_s);
            return JsonRead::looseText(message);
        }
        return Localization::instance().t(u"auto.failed_try_again"_s);
    } catch (...) {
        return Localization::instance().t(u"auto.failed_try_again"_s);
    }
}

} // namespace brovan
