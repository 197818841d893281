/*
 * Reads wage ledgers and balances from the server, pays wages out and keeps the ledger entries in
 * the local database. The API class builds the requests and turns answers into values; the
 * repository adds the local rows. A payout is followed by a fresh read of the ledger, so that the
 * rows watched and summed here take it in. Since the session may change during a network wait, a
 * ScopeTicket is taken before the wait and consulted after it, ahead of any local write.
 */
#include "features/hr/data/hr_wage_api.h"

#include "core/database/app_database.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/network/path_segment.h"
#include "features/hr/data/hr_employee_api.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/data/hr_local_upserts.h"
#include "features/hr/data/hr_money.h"
#include "features/hr/data/hr_repository.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// Balances of 500, -200 and 0 give 500 owed and 200 in advance. They are not set off against one
// another, and the zero stays in the list without touching either total.
WageBalances WageBalances::of(std::vector<WageBalanceDto> items)
{
    WageBalances b;
    for (const WageBalanceDto& w : items) {
        if (w.balance > 0)
            b.totalOwed += w.balance;
        else if (w.balance < 0)
            b.totalAdvance += -w.balance;
    }
    // Moved after the loop, which still reads the list.
    b.items = std::move(items);
    return b;
}

QJsonObject HrWageApi::withdrawBody(
    const QString& employeeServerId, double amount, const QString& paymentMethod, const QString& notes)
{
    QJsonObject body{{u"employeeId"_s, employeeServerId}, {u"amount"_s, amount}, {u"paymentMethod"_s, paymentMethod}};
    if (!notes.isEmpty())
        body.insert(u"notes"_s, notes);
    return body;
}

// The key holds the worker but neither amount nor method, so payouts to one worker share a key
// while those to different workers do not.
QString HrWageApi::withdrawKey(const QString& employeeServerId)
{
    return u"hr.wage.withdraw:"_s + employeeServerId;
}

std::vector<WageBalanceDto> HrWageApi::balancesOf(const QJsonValue& unwrapped)
{
    return HrRead::listOf<WageBalanceDto>(unwrapped);
}

QCoro::Task<WageLedgerDto> HrWageApi::ledger(QString employeeServerId) const
{
    const ApiResponse r = co_await ApiClient::instance().getData(u"/hr/wages/"_s + pathSegment(employeeServerId));
    co_return WageLedgerDto::fromJson(JsonRead::object(ApiClient::unwrap(r), u"wage ledger"_s));
}

QCoro::Task<std::vector<WageBalanceDto>> HrWageApi::balances() const
{
    co_return balancesOf(ApiClient::unwrap(co_await ApiClient::instance().getData(u"/hr/wages/balances"_s)));
}

// Times of day are dropped: from 1 March 23:00 to 2 March 01:00 sends 1 March and 2 March, though
// two hours lie between them.
QCoro::Task<std::pair<qint64, double>> HrWageApi::accrue(QDateTime from, QDateTime to) const
{
    const ApiResponse r = co_await ApiClient::instance().postData(u"/hr/wages/accrue"_s,
        QJsonObject{{u"fromDate"_s, HrRepository::isoDate(from)}, {u"toDate"_s, HrRepository::isoDate(to)}});
    // An answer that is no object becomes an empty one, and both figures are then read from absent
    // values.
    const QJsonObject o = ApiClient::unwrap(r).toObject();
    co_return std::pair<qint64, double>{
        HrMoney::hrWhole(o.value(u"created"_s)), HrMoney::hrNum(o.value(u"total"_s))};
}

QCoro::Task<WithdrawResultDto> HrWageApi::withdraw(
    QString employeeServerId, double amount, QString paymentMethod, QString notes) const
{
    // The lambda posts the body it is handed, not one built from the arguments, so that a retry
    // can send the kept request again.
    auto outcome = co_await MoneyWrites::send<ApiResponse>(withdrawKey(employeeServerId),
        withdrawBody(employeeServerId, amount, paymentMethod, notes),
        [](QJsonObject body) { return ApiClient::instance().postData(u"/hr/wages/withdraw"_s, body); });
    co_return WithdrawResultDto::fromJson(JsonRead::object(ApiClient::unwrap(outcome.answer), u"payout"_s));
}

QCoro::Task<WageLedgerDto> HrWageRepository::refreshLedger(QString employeeServerId) const
{
    // Copied before the wait, so the lines after it need not read this object, which may be gone
    // by then.
    AppDatabase* db = m_db;
    // The entries are the company's that asked: after a sign-out or a switch to another
    // company they are not written into whatever file is open by then.
    const ScopeTicket session;
    const WageLedgerDto ledger = co_await m_api.ledger(employeeServerId);
    // Has to stand between the answer and the write; a test made before the request would miss a
    // switch that happens during it.
    session.check();
    co_await HrMirror::mirrorList(*db, ledger.entries, employeeServerId);
    co_return ledger;
}

// Works from active employees whose pay type uses the wage ledger. Entries are fetched in one
// query and grouped by local employee id, which saves a query per worker.
QCoro::Task<WageBalances> HrWageRepository::localBalances() const
{
    auto read = m_db->run([](DbConnection& c) {
        std::vector<WageBalanceDto> out;
        const auto staff = c.query(u"SELECT id, remote_id, employee_number, full_name, full_name_bn, pay_type, pay_rate "
                                   u"FROM employees WHERE status = 'active'"_s);
        std::map<qint64, std::vector<std::pair<double, QString>>> rows;
        for (const SqlRow& e : c.query(u"SELECT l.employee_id, l.amount, l.type FROM employee_ledger_entries l "
                                       u"JOIN employees e ON e.id = l.employee_id WHERE e.status = 'active'"_s))
            rows[e.value(u"employee_id"_s).toLongLong()].emplace_back(
                e.value(u"amount"_s).toDouble(), e.value(u"type"_s).toString());
        for (const SqlRow& e : staff) {
            const QVariant payType = e.value(u"pay_type"_s);
            // A NULL pay type is passed on as no value, not as an empty text, so that the rule for
            // a missing type is decided in usesWageLedger.
            if (!HrMoney::usesWageLedger(payType.isNull() ? std::nullopt : std::optional<QString>(payType.toString())))
                continue;
            WageBalanceDto w;
            // A worker without a server id yet has an empty employeeId here, yet is still listed.
            w.employeeId = e.value(u"remote_id"_s).toString();
            w.employeeNumber = e.value(u"employee_number"_s).toString();
            const QVariant bn = e.value(u"full_name_bn"_s);
            w.name = bn.isNull() ? e.value(u"full_name"_s).toString() : bn.toString();
            w.payType = payType.toString();
            w.payRate = e.value(u"pay_rate"_s).toDouble();
            // For a worker without entries the lookup makes an empty list, so the worker stays in
            // the result with the balance of no entries.
            w.balance = HrMoney::ledgerBalance(rows[e.value(u"id"_s).toLongLong()]);
            out.push_back(w);
        }
        // Plain QString order, which compares character codes and not the rules of a language.
        std::sort(out.begin(), out.end(), [](const WageBalanceDto& a, const WageBalanceDto& b) { return a.name < b.name; });
        return WageBalances::of(std::move(out));
    });
    co_return co_await std::move(read);
}

QCoro::Task<WageBalances> HrWageRepository::fetchBalances() const
{
    const HrWageApi api = m_api;
    co_return WageBalances::of(co_await api.balances());
}

QCoro::Task<WageWithdrawal> HrWageRepository::withdraw(
    QString employeeServerId, double amount, QString paymentMethod, QString notes) const
{
    // The coroutine keeps its own copy, so the calls after the payout do not depend on the
    // caller's repository still existing.
    const HrWageRepository self = *this;
    const ScopeTicket session;
    WageWithdrawal done;
    done.result = co_await self.m_api.withdraw(employeeServerId, amount, paymentMethod, notes);
    // Paid for the company that asked; its own file gets the entry through the change log.
    if (!session)
        co_return done;
    // The money has gone out by now, so an exception from the reread must not leave this method:
    // the caller would take it for a failed payout and might pay again.
    try {
        co_await self.refreshLedger(employeeServerId);
    } catch (...) {
        // Paid: the payout stands, only the ledger shown is older.
        done.rereadError = Localization::instance().t(u"ui_hr.errors.payout_reread_failed"_s);
    }
    co_return done;
}

// The id settles the order of entries with an equal date: of ids 7 and 9, 9 comes first.
LiveQuery<std::vector<EmployeeLedgerEntry>>* HrWageRepository::watchLedger(qint64 localEmployeeId, QObject* parent) const
{
    return m_db->watch(EmployeeLedgerEntriesTable(), u"WHERE employee_id = ? ORDER BY entry_date DESC, id DESC"_s,
        {localEmployeeId}, parent);
}

} // namespace brovan
