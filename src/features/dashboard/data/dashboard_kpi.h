#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace brovan {

class ApiClient;

struct DashboardTrendMonth {
    QString month;
    double revenue = 0;
    double expenses = 0;
};

struct DashboardRecentInvoice {
    QString id;
    QString invoiceNumber;
    double totalAmount = 0;
    QString status;
    QString contactName;
};

// The server's dashboard figures, in taka as the server reports them.
struct DashboardKpi {
    double receivable = 0;
    double payable = 0;
    double cash = 0;
    double bank = 0;
    double revenue = 0;
    double expenses = 0;
    double netProfit = 0;
    double todaySales = 0;
    double todayCollection = 0;
    qint64 overdueCount = 0;
    double overdueAmount = 0;
    qint64 pendingLeaveCount = 0;
    QList<DashboardTrendMonth> trend;
    QList<DashboardRecentInvoice> recentInvoices;

    QVariantMap toVariant() const;
};

// The record from the two answers' bodies; none when either has the wrong shape (a
// payload that is no object, a list member that is no list, an id or a status that is
// no text). A missing member gives 0, "" or an empty list.
std::optional<DashboardKpi> parseDashboardKpi(const QJsonValue& fullBody, const QJsonValue& summaryBody);

// Both requests, one after the other; none signed out (no request then) and on any
// failure of either: the dashboard then shows its local figures.
QCoro::Task<std::optional<DashboardKpi>> fetchDashboardKpi(ApiClient& client);

} // namespace brovan
