#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace brovan {

class ApiClient;

// One delivery trip, its stops summed.
struct LpgDelivery {
    QString id;
    QString date;
    std::optional<QString> driverName;
    QString status;
    qint64 customerCount = 0;
    qint64 fullCylinders = 0;
    double amount = 0;
    static LpgDelivery fromJson(const QJsonObject& o);
};

struct LpgStockRow {
    QString label;
    qint64 full = 0;
    qint64 empty = 0;
    qint64 atCustomers = 0;
};

struct LpgStock {
    qint64 totalFull = 0;
    qint64 totalEmpty = 0;
    qint64 totalAtCustomer = 0;
    QList<LpgStockRow> rows;
    // The summary answer read with the cylinder types' answer (both unwrapped).
    static LpgStock fromAnswers(const QJsonValue& summary, const QJsonValue& cylinderTypes);
};

// The LPG dealer's deliveries and cylinder stock on the server ("/lpg"); nothing is kept here.
class LpgRepository {
public:
    explicit LpgRepository(ApiClient& api) : m_api(&api) { }
    static LpgRepository shared();

    QCoro::Task<QList<LpgDelivery>> deliveries(std::optional<QString> status) const;
    // Both requests are sent at once; either failing fails the stock.
    QCoro::Task<LpgStock> stock() const;
    QCoro::Task<> markDelivered(QString deliveryId) const;
    // The same with its body as built (carrying the write's "clientRequestId").
    QCoro::Task<> sendDelivered(QString deliveryId, QJsonObject body) const;
    static QJsonObject deliveredBody();

private:
    ApiClient* m_api;
};

} // namespace brovan
