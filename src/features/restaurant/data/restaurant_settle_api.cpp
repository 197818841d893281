/*
 * Asks the server to settle a restaurant order, reads the service-charge rate from the tenant's
 * settings, and words a failed settlement for the cashier. The two requests treat trouble
 * differently: the rate is optional, so its failures end as no value, while a settlement lets the
 * exception travel to the caller. settleErrorMessage() then sorts that exception mainly by whether
 * the server may already have settled the order.
 */
#include "features/restaurant/data/restaurant_settle_api.h"

#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// Takes the rate as a JSON number or as text: 7.5 and " 7.5 " both give 7.5. Zero is a valid rate
// and differs from no value, which stands for a missing, unreadable or negative one.
std::optional<double> RestaurantSettleApi::rateOf(const QJsonValue& settings)
{
    if (!settings.isObject())
        return std::nullopt;
    const QJsonValue v = settings.toObject().value(u"restaurantServiceChargeRate"_s);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    std::optional<double> rate;
    if (v.isDouble()) {
        rate = v.toDouble();
    } else {
        bool ok = false;
        const double parsed = JsonRead::textForm(v).trimmed().toDouble(&ok);
        if (ok)
            rate = parsed;
    }
    if (!rate || !std::isfinite(*rate) || *rate < 0)
        return std::nullopt;
    return rate;
}

QJsonObject RestaurantSettleApi::settlementOf(const QJsonValue& body)
{
    QJsonValue inner = ApiClient::unwrap(body);
    if (inner.isObject() && inner.toObject().contains(u"data"_s))
        inner = inner.toObject().value(u"data"_s);
    if (!inner.isObject())
        throw JsonFormatError(u"the settlement answer is not an object"_s);
    return inner.toObject();
}

QCoro::Task<std::optional<double>> RestaurantSettleApi::serviceChargeRate()
{
    ApiClient* client = m_client;
    try {
        QCoro::Task<ApiResponse> call = client->getData(u"/settings"_s);
        const ApiResponse response = co_await std::move(call);
        co_return rateOf(ApiClient::unwrap(response));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<SettleResult> RestaurantSettleApi::settle(QString orderRemoteId, QJsonObject body)
{
    ApiClient* client = m_client;
    const QString path = u"/restaurant/orders/"_s + pathSegment(orderRemoteId) + u"/settle"_s;
    QCoro::Task<ApiResponse> call = client->postData(path, body);
    const ApiResponse response = co_await std::move(call);
    // The raw body is passed on because settlementOf() does the unwrapping itself, including a
    // second "data" level.
    co_return SettleResult::fromJson(settlementOf(response.body));
}

QString settleErrorMessage(std::exception_ptr failure)
{
    const Localization& l = Localization::instance();
    try {
        std::rethrow_exception(failure);
    } catch (const OrderNotSyncedException&) {
        return l.t(u"restaurant.settle.error_not_synced"_s);
    } catch (const SettleNotConfirmedException&) {
        return l.t(u"restaurant.settle.error_unconfirmed"_s);
    } catch (const RestaurantException& e) {
        return e.message();
    } catch (const ApiError& e) {
        // Tested before the response check: a cancelled call without a response would otherwise be
        // reported as a settlement in doubt.
        if (e.kind() == ApiError::Kind::Cancelled)
            return l.t(u"restaurant.settle.error_generic"_s);
        // No whole answer (none at all, or one cut short): the server may have settled.
        if (!e.hasResponse() || e.isConnectivity())
            return l.t(u"restaurant.settle.error_ambiguous"_s);
        if (const std::optional<QString> message = JsonRead::bodyMessage(e.body(), &JsonRead::looseText, u"\n"_s))
            return *message;
        // A server error without words may still have settled: the same request is
        // sent again, so the cashier is told it is in doubt rather than failed.
        if (e.status().value_or(0) >= 500)
            return l.t(u"restaurant.settle.error_ambiguous"_s);
        return l.t(u"restaurant.settle.error_generic"_s);
    } catch (...) {
        return l.t(u"restaurant.settle.error_generic"_s);
    }
}

} // namespace brovan
