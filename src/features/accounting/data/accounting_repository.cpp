/*
 * Reads profit and loss, the cash book, top products and payments from the local database, and
 * records customer payments together with their sync entry. The functions ending in `On` work on a
 * connection they are given, so they can run inside a job, a transaction or a live query; the
 * coroutines wrap such work in jobs on m_db. Ledger figures are debit minus credit over posted
 * entries, and the reports by period turn their two dates into whole local days before querying.
 */
#include "features/accounting/data/accounting_repository.h"

#include "core/database/kept_balances.h"
#include "core/l10n/page_name.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/calendar_days.h"
#include "features/accounting/domain/listed_amounts.h"

#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <unordered_map>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// [start of the local day of `from`, start of the local day after `to`): whole days.
std::pair<qint64, qint64> dayBounds(const QDateTime& from, const QDateTime& to)
{
    const qint64 start = startOfBusinessDay(from).toSecsSinceEpoch();
    const qint64 end = startOfNextLocalDay(to).toSecsSinceEpoch();
    return {start, end};
}

std::vector<LocalProfitLoss::Row> rowsOf(std::vector<LocalProfitLoss::Row> rows)
{
    keepListedAmounts(rows, true);
    return rows;
}

} // namespace

// Joins balances to accounts by code and sorts them into the three sections by account type. A
// code without an account, or an account of another type such as an asset, is left out.
LocalProfitLoss computeLocalProfitLoss(const std::vector<Account>& accounts, const AccountBalances& balances)
{
    QHash<QString, const Account*> byCode;
    // The map points into `accounts`, which must therefore stay unchanged during the call. If two
    // accounts share a code, the later one replaces the earlier.
    for (const Account& a : accounts)
        byCode.insert(a.code, &a);
    std::vector<LocalProfitLoss::Row> revenue, cogs, expenses;
    for (auto it = balances.begin(); it != balances.end(); ++it) {
        const Account* a = byCode.value(it.key());
        if (!a)
            continue;
        // Balances are debit minus credit, so revenue, which normally sits on the credit side, is
        // negated: a balance of -500 is listed as 500. Costs and expenses already come out
        // positive.
        if (a->accountType == u"revenue"_s)
            revenue.emplace_back(pageName(a->name, a->nameBn), -it.value());
        else if (a->accountType == u"cost_of_goods_sold"_s)
            cogs.emplace_back(pageName(a->name, a->nameBn), it.value());
        else if (a->accountType == u"expense"_s)
            expenses.emplace_back(pageName(a->name, a->nameBn), it.value());
    }
    LocalProfitLoss out;
    out.revenue = rowsOf(std::move(revenue));
    out.cogs = rowsOf(std::move(cogs));
    out.expenses = rowsOf(std::move(expenses));
    return out;
}

AccountBalances AccountingRepository::accountBalancesOn(DbConnection& c)
{
    // The file keeps every code's balance as its lines are written: one row per code,
    // however long the book. A file without them (opened outside the schema's upgrade)
    // sums its lines.
    Statement st = c.prepare(KeptBalances::installed(c) ? KeptBalances::keptSql() : KeptBalances::freshSumsSql());
    AccountBalances out;
    while (st.step())
        out.insert(st.value(0).toString(), st.value(1).toDouble());
    return out;
}

// Gives the movement within [start, end) only, without opening balances or earlier lines. A code
// with no posted line in the range is missing from the result rather than present as 0.
AccountBalances AccountingRepository::accountBalancesOn(DbConnection& c, qint64 start, qint64 end)
{
    AccountBalances out;
    // The entries of the range first, then their lines through the entry index: a month
    // of a large book reads only its own lines.
    Statement st = c.prepare(u"SELECT account_code, SUM(debit - credit) FROM journal_lines "
                             "WHERE journal_entry_id IN (SELECT id FROM journal_entries WHERE status = 'posted' "
                             "AND date >= ? AND date < ?) GROUP BY account_code"_s);
    st.bind(1, start);
    st.bind(2, end);
    // SUM is NULL when no line of the group has both a debit and a credit to subtract; such a code
    // is given 0.
    while (st.step())
        out.insert(st.value(0).toString(), st.isNull(1) ? 0.0 : st.value(1).toDouble());
    return out;
}

QCoro::Task<LocalProfitLoss> AccountingRepository::getLocalProfitLoss(QDateTime from, QDateTime to)
{
    const auto bounds = dayBounds(from, to);
    const qint64 start = bounds.first, end = bounds.second;
    co_return co_await m_db.run([start, end](DbConnection& c) {
        // Accounts and balances are read in the same job on the same connection, then combined
        // without further queries.
        return computeLocalProfitLoss(c.select(AccountsTable()), accountBalancesOn(c, start, end));
    });
}

QCoro::Task<AccountBalances> AccountingRepository::getAccountBalances()
{
    co_return co_await m_db.run([](DbConnection& c) { return accountBalancesOn(c); });
}

QCoro::Task<LocalProfitLoss> AccountingRepository::getLocalProfitLoss()
{
    co_return co_await m_db.run([](DbConnection& c) {
        return computeLocalProfitLoss(c.select(AccountsTable()), accountBalancesOn(c));
    });
}

// Builds the book in one pass over the account's posted lines: earlier ones roll into the opening
// balance, those in the range are listed, later ones are dropped. With a stored opening of 1000
// and earlier lines netting 200, the opening is 1200; a debit of 500 and a credit of 300 in the
// range then give a closing of 1400.
CashBookResult AccountingRepository::cashBookOn(
    DbConnection& c, const QString& accountCode, const QDateTime& from, const QDateTime& to)
{
    CashBookResult out;
    {
        Statement st = c.prepare(u"SELECT opening_balance FROM accounts WHERE code = ? LIMIT 1"_s);
        st.bind(1, accountCode);
        if (st.step())
            out.opening = st.value(0).toDouble();
    }
    const auto [start, end] = dayBounds(from, to);
    struct Kept {
        qint64 at;
        QString voucher;
        QString description;
        double debit;
        double credit;
    };
    std::vector<Kept> kept;
    // Only the posted entries that have lines of this account, through the account's
    // index; the same lines as reading every posted entry and picking.
    Statement st = c.prepare(u"SELECT e.date, e.entry_no, e.description, l.narration, l.debit, l.credit "
                             "FROM journal_lines l JOIN journal_entries e ON e.id = l.journal_entry_id "
                             "WHERE l.account_code = ? AND e.status = 'posted'"_s);
    st.bind(1, accountCode);
    while (st.step()) {
        const qint64 at = st.value(0).toLongLong();
        const double debit = st.value(4).toDouble();
        const double credit = st.value(5).toDouble();
        // No lower date limit is set in the query because these earlier lines are needed: the
        // opening shown is the balance at the start of the first day, not the account's stored
        // figure.
        if (at < start) {
            out.opening += debit - credit;
        } else if (at < end) {
            // The line's own narration is preferred; the entry's description stands in when it is
            // empty.
            const QString narration = st.value(3).toString();
            kept.push_back({at, st.value(1).toString(), narration.isEmpty() ? st.value(2).toString() : narration,
                debit, credit});
        }
    }
    // The query sets no order, so the lines are sorted by time here. The stable sort leaves lines
    // of the same second in the order they were read.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.at < b.at; });
    double balance = out.opening;
    out.lines.reserve(kept.size());
    // The texts are moved out of `kept`, so its entries must not be read after this loop.
    for (Kept& k : kept) {
        out.totalIn += k.debit;
        out.totalOut += k.credit;
        balance += k.debit - k.credit;
        out.lines.push_back({QDateTime::fromSecsSinceEpoch(k.at), std::move(k.voucher), std::move(k.description),
            k.debit, k.credit});
    }
    out.closing = balance;
    return out;
}

QCoro::Task<CashBookResult> AccountingRepository::getCashBook(QString accountCode, QDateTime from, QDateTime to)
{
    // The code and dates are captured by copy, so the job does not depend on this coroutine's
    // parameters.
    co_return co_await m_db.run([=](DbConnection& c) { return cashBookOn(c, accountCode, from, to); });
}

QCoro::Task<std::vector<Account>> AccountingRepository::getCashBankAccounts()
{
    co_return co_await m_db.select(
        AccountsTable(), u"WHERE sub_type IN ('cash', 'bank') AND is_active = 1 ORDER BY code ASC"_s);
}

QCoro::Task<std::vector<Customer>> AccountingRepository::getStatementCustomers()
{
    co_return co_await m_db.select(CustomersTable(), u"WHERE contact_type IN ('customer', 'both') ORDER BY name ASC"_s);
}

// Groups by the product name written on the invoice line, so two products with the same name are
// counted as one, and a product invoiced under two names appears twice. The period goes by when
// the invoice was created, and drafts and voided invoices are excluded. Equal totals are ordered
// by name, which keeps the cut at 20 rows predictable.
QCoro::Task<std::vector<TopProduct>> AccountingRepository::getTopProducts(QDateTime from, QDateTime to)
{
    const std::pair<qint64, qint64> period = dayBounds(from, to);
    co_return co_await m_db.run([start = period.first, end = period.second](DbConnection& c) {
        std::vector<TopProduct> out;
        Statement st = c.prepare(u"SELECT ii.product_name, SUM(ii.total) AS t, SUM(ii.quantity) FROM invoice_items ii "
                                 "JOIN invoices i ON i.id = ii.invoice_id "
                                 "WHERE i.created_at >= ? AND i.created_at < ? "
                                 "AND i.status NOT IN ('Draft', 'draft', 'Voided', 'voided') "
                                 "GROUP BY ii.product_name ORDER BY t DESC, ii.product_name ASC LIMIT 20"_s);
        st.bind(1, start);
        st.bind(2, end);
        while (st.step())
            out.push_back({st.value(0).toString(), st.isNull(1) ? 0.0 : st.value(1).toDouble(),
                st.isNull(2) ? 0.0 : st.value(2).toDouble()});
        return out;
    });
}

// Unlike the reports above, this takes the two instants as given, to the second and both
// inclusive, without widening them to whole days. It does not filter on status, so entries that
// are not posted are returned too.
QCoro::Task<std::vector<JournalEntry>> AccountingRepository::getJournalEntriesByDateRange(QDateTime from, QDateTime to)
{
    co_return co_await m_db.select(JournalEntriesTable(), u"WHERE date >= ? AND date <= ? ORDER BY date ASC"_s,
        {from.toSecsSinceEpoch(), to.toSecsSinceEpoch()});
}

std::vector<CustomerPayment> AccountingRepository::customerPaymentsOn(DbConnection& c)
{
    return c.select(CustomerPaymentsTable(), u"ORDER BY date DESC"_s);
}

std::vector<SupplierPayment> AccountingRepository::supplierPaymentsOn(DbConnection& c)
{
    return c.select(SupplierPaymentsTable(), u"ORDER BY date DESC"_s);
}

LiveQuery<std::vector<CustomerPayment>>* AccountingRepository::watchCustomerPayments(QObject* parent)
{
    // The reader needs nothing but a connection, which lets it be passed to the live query as a
    // plain function.
    return m_db.watchQuery<std::vector<CustomerPayment>>(&AccountingRepository::customerPaymentsOn, parent);
}

LiveQuery<std::vector<SupplierPayment>>* AccountingRepository::watchSupplierPayments(QObject* parent)
{
    return m_db.watchQuery<std::vector<SupplierPayment>>(&AccountingRepository::supplierPaymentsOn, parent);
}

QJsonObject AccountingRepository::paymentPayload(const CustomerPayment& row, const std::optional<QString>& contactId)
{
    QJsonObject p;
    p.insert(u"paymentType"_s, u"receipt"_s);
    // The look-up gives an empty text for a customer the server does not know yet.
    if (contactId && !contactId->isEmpty())
        p.insert(u"contactId"_s, *contactId);
    // The text carries no zone or offset, only the wall time that BusinessDay gives for the stored
    // moment.
    p.insert(u"paymentDate"_s, BusinessDay::wallTime(row.date).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s));
    p.insert(u"amount"_s, row.amount);
    // The local method "bank" goes out as "bank_transfer"; other methods are sent as stored.
    p.insert(u"paymentMethod"_s, row.paymentMethod == u"bank"_s ? u"bank_transfer"_s : row.paymentMethod);
    if (row.reference)
        p.insert(u"referenceNumber"_s, *row.reference);
    p.insert(u"autoConfirm"_s, true);
    return p;
}

// The payment and its sync entry are written in one transaction, so a failure that rolls it back
// leaves neither a payment that is never queued nor a queued entry without its payment.
qint64 AccountingRepository::createCustomerPaymentOn(DbConnection& c, const CustomerPaymentsCompanion& record)
{
    return c.transaction([&](DbConnection& c) {
        const qint64 id = c.insert(record);
        // The row is read back so that the payload is built from what the database holds,
        // including the values of columns the companion left unset.
        const CustomerPayment row = c.selectOne(CustomerPaymentsTable(), u"WHERE id = ?"_s, {id});
        const std::optional<QString> contactId = SyncHelpers::customerRemoteId(c, row.customerId);
        SyncHelpers::enqueueCreate(c, u"CustomerPayment"_s, id, paymentPayload(row, contactId));
        return id;
    });
}

QCoro::Task<qint64> AccountingRepository::createCustomerPayment(CustomerPaymentsCompanion record)
{
    co_return co_await m_db.run([record = std::move(record)](DbConnection& c) { return createCustomerPaymentOn(c, record); });
}

} // namespace brovan
