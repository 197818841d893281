#pragma once

#include "core/l10n/page_name.h"
#include "core/network/keyed_failure.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace brovan {

class ApiClient;

// A failed call of the dealer distribution hub, with its ready message.
class DistributionException : public KeyedFailure {
public:
    using KeyedFailure::KeyedFailure;
    static const FailureTexts& texts();
    static DistributionException from(std::exception_ptr failure) { return keyedFailure<DistributionException>(failure, texts()); }
};

struct DistTopDealer {
    QString name;
    std::optional<QString> area;
    double totalSales = 0;
    double balance = 0;
};

struct DistDashboard {
    qint64 activeDistributors = 0;
    qint64 pendingOrders = 0;
    double totalReceivable = 0;
    double monthSales = 0;
    QList<DistTopDealer> topDealers;
    static DistDashboard fromJson(const QJsonObject& o);
};

struct Distributor {
    QString id;
    QString name;
    std::optional<QString> nameBn;
    std::optional<QString> phone;
    std::optional<QString> area;
    double currentBalance = 0;
    double creditLimit = 0;
    static Distributor fromJson(const QJsonObject& o);
    // Named in the page's language.
    QString shownName() const { return pageName(name, nameBn); }
    bool overLimit() const { return creditLimit > 0 && currentBalance > creditLimit; }
};

struct DistReceivables {
    QList<Distributor> distributors;
    qint64 overLimitCount = 0;
    double totalReceivable = 0;
};

struct DistOrder {
    QString id;
    QString orderNumber;
    QString orderDate; // "yyyy-MM-dd" as the server wrote it
    QString status;
    QString distributorName;
    double totalAmount = 0;
    static DistOrder fromJson(const QJsonObject& o);
};

// The dealer distribution hub, online only: nothing is kept here. Reads are tolerant of
// amounts and counts sent as texts; a list of the wrong kind fails the call. Every
// failure reaches the caller as DistributionException.
class DistributionRepository {
public:
    explicit DistributionRepository(ApiClient& api) : m_api(&api) { }
    static DistributionRepository shared();

    QCoro::Task<DistDashboard> dashboard() const;
    QCoro::Task<DistReceivables> receivables() const;
    // status: none for every order.
    QCoro::Task<QList<DistOrder>> orders(std::optional<QString> status) const;
    QCoro::Task<void> deliverOrder(QString orderId) const;
    // A money write: the client request id is kept under the dealer until the server
    // has taken it, so a retry after a lost answer is the same request.
    QCoro::Task<void> collectPayment(QString dealerId, QString paymentDate, QString method, double amount) const;

    static QString paymentKey(const QString& dealerId) { return QStringLiteral("dist-payment|") + dealerId; }
    static DistReceivables readReceivables(const QJsonValue& unwrapped);
    static QList<DistOrder> readOrders(const QJsonValue& unwrapped);

private:
    ApiClient* m_api;
};

} // namespace brovan
