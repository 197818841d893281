#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/catalogue.g.h"
#include "core/database/generated/documents.g.h"
#include "core/database/generated/ledger.g.h"
#include "features/accounting/data/report_fetch.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <utility>
#include <vector>

namespace brovan {

// The profit and loss worked out from the local ledger: three lists of (account name,
// amount), each largest first.
struct LocalProfitLoss {
    using Row = std::pair<QString, double>;
    std::vector<Row> revenue;
    std::vector<Row> cogs;
    std::vector<Row> expenses;

    double revenueTotal() const { return sum(revenue); }
    double cogsTotal() const { return sum(cogs); }
    double expensesTotal() const { return sum(expenses); }
    double grossProfit() const { return revenueTotal() - cogsTotal(); }
    double netProfit() const { return revenueTotal() - cogsTotal() - expensesTotal(); }

private:
    static double sum(const std::vector<Row>& rows)
    {
        double s = 0;
        for (const Row& r : rows)
            s += r.second;
        return s;
    }
};

struct CashBookRow {
    QDateTime date;
    QString voucherNo;
    QString description;
    double debit = 0;
    double credit = 0;
};

// One account's cash book over a period. The screen builds the same record from the
// server's cash book; computed here, its source is none.
struct CashBookResult {
    double opening = 0;
    std::vector<CashBookRow> lines;
    double totalIn = 0;
    double totalOut = 0;
    double closing = 0;
    ReportSource source = ReportSource::None;
    std::optional<QDateTime> cachedAt;
};

struct TopProduct {
    QString productName;
    double total = 0;
    double quantity = 0;
};

// Account code → debit minus credit over the posted lines.
using AccountBalances = QHash<QString, double>;

// Buckets the balances by account type alone ("revenue", "cost_of_goods_sold",
// "expense"); other types and unknown codes are left out, so are figures within 0.001
// of zero. A code held twice takes the later account.
LocalProfitLoss computeLocalProfitLoss(const std::vector<Account>& accounts, const AccountBalances& balances);

// The ledger questions that must be answerable offline, over the local tables the
// change log fills. Every sum counts only lines of entries whose status is exactly
// "posted". Stateless: each call reads afresh.
class AccountingRepository {
public:
    explicit AccountingRepository(AppDatabase& db) : m_db(db) { }

    QCoro::Task<AccountBalances> getAccountBalances();
    QCoro::Task<LocalProfitLoss> getLocalProfitLoss();
    // The same over the posted entries dated in the whole local days of `from` to `to`.
    QCoro::Task<LocalProfitLoss> getLocalProfitLoss(QDateTime from, QDateTime to);
    // The whole local days of `from` to `to`; earlier posted lines make the opening.
    QCoro::Task<CashBookResult> getCashBook(QString accountCode, QDateTime from, QDateTime to);
    // Active accounts of sub-type "cash" or "bank", by code.
    QCoro::Task<std::vector<Account>> getCashBankAccounts();
    // Parties of type "customer" or "both", by name.
    QCoro::Task<std::vector<Customer>> getStatementCustomers();
    // At most 20, over the whole local days of the period, drafts and voided sales left out.
    QCoro::Task<std::vector<TopProduct>> getTopProducts(QDateTime from, QDateTime to);
    // Every status, both ends included as given.
    QCoro::Task<std::vector<JournalEntry>> getJournalEntriesByDateRange(QDateTime from, QDateTime to);
    // All payments, newest first, re-read whenever their table changes.
    LiveQuery<std::vector<CustomerPayment>>* watchCustomerPayments(QObject* parent);
    LiveQuery<std::vector<SupplierPayment>>* watchSupplierPayments(QObject* parent);
    // Records a collection and queues it for the server ("CustomerPayment"), in one
    // transaction: the row and its outbox entry appear together or not at all.
    QCoro::Task<qint64> createCustomerPayment(CustomerPaymentsCompanion record);

    // The same reads on a connection (the dues read them on the worker).
    static std::vector<CustomerPayment> customerPaymentsOn(DbConnection& c);
    static std::vector<SupplierPayment> supplierPaymentsOn(DbConnection& c);
    static AccountBalances accountBalancesOn(DbConnection& c);
    // Over the posted entries dated in [start, end) (seconds since the epoch).
    static AccountBalances accountBalancesOn(DbConnection& c, qint64 start, qint64 end);
    static CashBookResult cashBookOn(DbConnection& c, const QString& accountCode, const QDateTime& from, const QDateTime& to);
    static qint64 createCustomerPaymentOn(DbConnection& c, const CustomerPaymentsCompanion& record);
    // The queued body of a payment row.
    static QJsonObject paymentPayload(const CustomerPayment& row, const std::optional<QString>& contactId);

private:
    AppDatabase& m_db;
};

} // namespace brovan
