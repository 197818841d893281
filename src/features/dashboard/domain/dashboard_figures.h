#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <vector>

namespace brovan {

class DbConnection;

// The dashboard's local key figures, in taka; counts as integers, sums unrounded.
struct DashboardStats {
    qint64 customerCount = 0;
    qint64 supplierCount = 0;
    double todaySales = 0;
    double todayPurchases = 0;
    double monthSales = 0;
    double monthPurchases = 0;
    double receivable = 0;
    double payable = 0;
    qint64 lowStockCount = 0;
    qint64 productCount = 0;
    double stockValue = 0;

    QVariantMap toVariant() const;
};

// One entry of the recent-transactions feed: "sale", "receive" or "expense".
struct HomeTx {
    QString kind;
    QString title;
    double amount = 0;
    QDateTime date;
};

struct TodayPulse {
    double collected = 0;
    double expense = 0;
    double sales = 0;
};

// A day's or a month's window in Unix seconds: start included, end excluded.
struct TimeWindow {
    qint64 start = 0;
    qint64 end = 0;
};
TimeWindow dayWindowOf(const QDateTime& now);
TimeWindow monthWindowOf(const QDateTime& now);

// The total still owed by customers (column r) and to suppliers (column p) over every
// party, in taka. Paid amounts count only on documents the server does not know yet;
// for the others the confirmed payment rows reduce the due.
const QString& receivableSql();
const QString& payableSql();

// The ten statements of the figures, one after another on the caller's connection;
// the windows are taken from `now`.
DashboardStats computeDashboardStats(DbConnection& c, const QDateTime& now);
// The latest `limit` sales, receipts and expenses, newest first; receipts without a
// contact are titled `collectionTitle`.
std::vector<HomeTx> recentTransactions(DbConnection& c, const QString& collectionTitle, int limit = 3);
TodayPulse todayPulse(DbConnection& c, const QDateTime& now);

} // namespace brovan
