#pragma once

#include "features/restaurant/data/restaurant_models.h"

#include <QCoroTask>
#include <QJsonObject>
#include <exception>
#include <optional>

namespace brovan {

class ApiClient;

// Settling a bill against the server, over the shared API client (its base address,
// time-outs, token and refresh). Stateless.
class RestaurantSettleApi {
public:
    explicit RestaurantSettleApi(ApiClient& client) : m_client(&client) { }
    virtual ~RestaurantSettleApi() = default;

    // The tenant's service-charge percentage; none when unknown, negative or the call
    // failed. Never fails.
    virtual QCoro::Task<std::optional<double>> serviceChargeRate();
    // POST "/restaurant/orders/{id}/settle" with the body as given (its client request
    // id in it). Failures of the call and a malformed answer fail it.
    virtual QCoro::Task<SettleResult> settle(QString orderRemoteId, QJsonObject body);

    // The rate as the settings object carries it.
    static std::optional<double> rateOf(const QJsonValue& settings);
    // The answer's settlement object: the unwrapped body, or its "data".
    static QJsonObject settlementOf(const QJsonValue& body);

private:
    ApiClient* m_client;
};

// The text the cashier is shown for a failed settlement.
QString settleErrorMessage(std::exception_ptr failure);

} // namespace brovan
