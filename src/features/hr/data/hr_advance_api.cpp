/*
 * Sends salary advances and statutory deposits to the server and mirrors what it answers into the
 * local database, which the watch queries read. The Api classes build a body, send it and turn the
 * answer into records; the repositories add the local side. Each method that writes to the mirror
 * takes a ScopeTicket before its request starts and consults it once the answer is in. A plain
 * read gives up when the ticket no longer holds, while a money write still returns normally,
 * because the server has already taken it.
 */
#include "features/hr/data/hr_advance_api.h"

#include "core/database/app_database.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/network/path_segment.h"
#include "features/hr/data/hr_local_upserts.h"
#include "features/hr/data/hr_money.h"
#include "features/hr/data/hr_repository.h"
#include "features/hr/data/hr_watch.h"

#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_advance_api {

// Looked up at the moment of the failure, so the text keeps the language of that moment.
QString followUpText()
{
    return Localization::instance().t(u"ui_hr.errors.payout_reread_failed"_s);
}

// A money write's record, mirrored into the file of the company that asked while that is
// still the open one (else its own file gets it through the change log). The write went
// through either way: a mirror that fails is told as a follow-up, not as its failure.
template <class Dto>
QCoro::Task<HrMoneyWriteOf<Dto>> mirroredWrite(AppDatabase* db, ScopeTicket session, QCoro::Task<Dto> write)
{
    HrMoneyWriteOf<Dto> done;
    // Awaited outside the try: a write that fails reaches the caller as an exception, and nothing
    // is mirrored.
    done.record = co_await std::move(write);
    // Another company's file is open, or none: the record goes back without a followUpError, as
    // skipping the mirror here is no failure.
    if (!session)
        co_return done;
    try {
        co_await HrMirror::mirrorList(*db, QList<Dto>{done.record});
    } catch (...) {
        done.followUpError = followUpText();
    }
    co_return done;
}

// An answer of another shape looks like an empty list to the caller, so a refresh then has nothing
// to mirror.
QList<QJsonObject> listOf(const ApiResponse& r)
{
    const QJsonValue v = ApiClient::unwrap(r);
    return v.isArray() ? JsonRead::objects(v.toArray()) : QList<QJsonObject>{};
}

// Matched by the server's id. An advance that was never mirrored matches no row, which is no
// error, and running it twice changes nothing more, so cancel can call it before and after its
// re-read.
QCoro::Task<> markCancelled(AppDatabase& db, QString advanceServerId)
{
    auto mark = db.run([advanceServerId](DbConnection& c) {
        c.execute(u"UPDATE employee_advances SET status = 'cancelled' WHERE remote_id = ?"_s, {advanceServerId});
    });
    co_await std::move(mark);
}

} // namespace hr_advance_api

using namespace hr_advance_api;

// Optional parts are left out rather than sent empty. An advance of 5000 with instalment 0 and no
// notes gives just employeeId, amount, advanceDate and paymentMethod; the payment method goes
// along even when it is empty.
QJsonObject HrAdvanceApi::issueBody(const QString& employeeServerId, double amount, const QDateTime& advanceDate,
    double instalmentAmount, const QString& paymentMethod, const QString& notes)
{
    QJsonObject body{{u"employeeId"_s, employeeServerId}, {u"amount"_s, amount},
        {u"advanceDate"_s, HrRepository::isoDate(advanceDate)}};
    if (instalmentAmount > 0)
        body.insert(u"instalmentAmount"_s, instalmentAmount);
    body.insert(u"paymentMethod"_s, paymentMethod);
    if (!notes.isEmpty())
        body.insert(u"notes"_s, notes);
    return body;
}

QCoro::Task<QList<AdvanceDto>> HrAdvanceApi::list(std::optional<QString> status) const
{
    QUrlQuery query;
    // Named always: "?status" alone asks for every advance.
    query.addQueryItem(u"status"_s, status.value_or(QString()));
    co_return dtosOf<AdvanceDto>(listOf(co_await ApiClient::instance().getData(u"/hr/advances"_s, query)));
}

// The key ends in the employee's server id, so an unanswered advance of one employee is kept apart
// from another employee's.
QCoro::Task<AdvanceDto> HrAdvanceApi::create(QString employeeServerId, double amount, QDateTime advanceDate,
    double instalmentAmount, QString paymentMethod, QString notes) const
{
    auto outcome = co_await MoneyWrites::send<ApiResponse>(u"hr.advance.issue:"_s + employeeServerId,
        issueBody(employeeServerId, amount, advanceDate, instalmentAmount, paymentMethod, notes),
        [](QJsonObject body) { return ApiClient::instance().postData(u"/hr/advances"_s, body); });
    co_return AdvanceDto::fromJson(JsonRead::object(ApiClient::unwrap(outcome.answer), u"advance"_s));
}

// The key names the advance, so cancels of two advances do not share a pending request. The
// callback must post the body it is handed, not the empty one given here, since the client request
// id travels with the write.
QCoro::Task<> HrAdvanceApi::cancel(QString advanceServerId) const
{
    const QString path = u"/hr/advances/"_s + pathSegment(advanceServerId) + u"/cancel"_s;
    co_await MoneyWrites::send<ApiResponse>(u"hr.advance.cancel:"_s + advanceServerId, QJsonObject{},
        [path](QJsonObject body) { return ApiClient::instance().postData(path, body); });
}

QCoro::Task<int> HrAdvanceRepository::refresh(std::optional<QString> status) const
{
    // Copied out before the first suspension, so nothing after it is read through this object.
    AppDatabase* db = m_db;
    // The list is the company's that asked: after a sign-out or a switch to another
    // company it is not written into whatever file is open by then.
    const ScopeTicket session;
    const QList<AdvanceDto> listed = co_await m_api.list(std::move(status));
    // Has to come before the mirror: it ends the refresh by an exception when the session has
    // changed.
    session.check();
    co_return co_await HrMirror::mirrorList(*db, listed);
}

// No coroutine itself: create() starts running when it is called, so the ticket has to exist
// before that call is made. mirroredWrite then awaits the task and does the local part.
QCoro::Task<HrMoneyWriteOf<AdvanceDto>> HrAdvanceRepository::issue(QString employeeServerId, double amount, QDateTime advanceDate,
    double instalmentAmount, QString paymentMethod, QString notes) const
{
    const ScopeTicket session; // before the request goes
    return mirroredWrite(m_db, session,
        m_api.create(employeeServerId, amount, advanceDate, instalmentAmount, paymentMethod, notes));
}

QCoro::Task<HrMoneyWrite> HrAdvanceRepository::cancel(QString advanceServerId) const
{
    AppDatabase* db = m_db;
    // A copy held by the coroutine: refresh is called on it after suspensions, when the caller's
    // repository may be gone.
    const HrAdvanceRepository self = *this;
    const ScopeTicket session;
    // Outside the try blocks below: a cancel that fails is thrown to the caller and no row is
    // marked.
    co_await self.m_api.cancel(advanceServerId);
    // Cancelled from here on: marked at once, and again after the re-read, which a list
    // read before the server's cancel reached it would otherwise turn back to "active". A
    // failure of a local step is told apart, as the re-read's is.
    HrMoneyWrite done;
    if (!session)
        co_return done;
    // In a try of its own, so a local failure here does not keep the re-read from running.
    try {
        co_await markCancelled(*db, advanceServerId);
    } catch (...) {
        done.followUpError = followUpText();
    }
    // When the re-read throws, the second mark is skipped and the first one stands. Either block
    // sets the same text, so two failures are still told as one.
    try {
        co_await self.refresh(u"active"_s);
        co_await markCancelled(*db, advanceServerId);
    } catch (...) {
        done.followUpError = followUpText();
    }
    co_return done;
}

// Type, amount, date and payment method are sent in every case; the challan number, period and
// notes only when they hold text.
QJsonObject HrStatutoryApi::depositBody(const QString& type, double amount, const QDateTime& paymentDate,
    const QString& challanNumber, const QString& periodLabel, const QString& paymentMethod, const QString& notes)
{
    QJsonObject body{{u"type"_s, type}, {u"amount"_s, amount}, {u"paymentDate"_s, HrRepository::isoDate(paymentDate)}};
    if (!challanNumber.isEmpty())
        body.insert(u"challanNumber"_s, challanNumber);
    if (!periodLabel.isEmpty())
        body.insert(u"periodLabel"_s, periodLabel);
    body.insert(u"paymentMethod"_s, paymentMethod);
    if (!notes.isEmpty())
        body.insert(u"notes"_s, notes);
    return body;
}

QCoro::Task<QList<StatutoryPaymentDto>> HrStatutoryApi::list() const
{
    co_return dtosOf<StatutoryPaymentDto>(listOf(co_await ApiClient::instance().getData(u"/hr/statutory"_s)));
}

// The key carries the type alone, so deposits of the same type share one pending slot whatever
// their amount or period, while "tds" and "pf" are kept apart.
QCoro::Task<StatutoryPaymentDto> HrStatutoryApi::create(QString type, double amount, QDateTime paymentDate,
    QString challanNumber, QString periodLabel, QString paymentMethod, QString notes) const
{
    const QJsonObject body = depositBody(type, amount, paymentDate, challanNumber, periodLabel, paymentMethod, notes);
    auto outcome = co_await MoneyWrites::send<ApiResponse>(u"hr.statutory.deposit:"_s + type, body,
        [](QJsonObject b) { return ApiClient::instance().postData(u"/hr/statutory"_s, b); });
    co_return StatutoryPaymentDto::fromJson(JsonRead::object(ApiClient::unwrap(outcome.answer), u"deposit"_s));
}

QCoro::Task<int> HrStatutoryRepository::refresh() const
{
    AppDatabase* db = m_db;
    const ScopeTicket session;
    const QList<StatutoryPaymentDto> listed = co_await m_api.list();
    session.check();
    co_await HrMirror::mirrorList(*db, listed);
    // Counts what the server listed; the result of mirrorList is not used, unlike in the advances'
    // refresh.
    co_return int(listed.size());
}

// Same order as in issue: ticket first, then the request, then the mirror.
QCoro::Task<HrMoneyWriteOf<StatutoryPaymentDto>> HrStatutoryRepository::deposit(QString type, double amount, QDateTime paymentDate,
    QString challanNumber, QString periodLabel, QString paymentMethod, QString notes) const
{
    const ScopeTicket session; // before the request goes
    return mirroredWrite(
        m_db, session, m_api.create(type, amount, paymentDate, challanNumber, periodLabel, paymentMethod, notes));
}

// Without report data both balances stay 0, which reads like nothing owed; source and at are
// filled in either way and tell the caller where the figures come from.
QCoro::Task<StatutoryBalancesResult> HrStatutoryRepository::balances() const
{
    const ReportResult report = co_await fetchReport(u"/hr/statutory/balances"_s, u"hr.statutory.balances"_s);
    StatutoryBalancesResult out;
    out.source = report.source;
    out.at = report.cachedAt;
    if (report.data) {
        out.balances.tds = HrMoney::hrNum(report.data->value(u"tds"_s));
        out.balances.pf = HrMoney::hrNum(report.data->value(u"pf"_s));
    }
    co_return out;
}

// The id settles the order of advances with the same date: the row inserted later comes first.
LiveQuery<std::vector<EmployeeAdvance>>* HrAdvanceRepository::watchAdvances(
    std::optional<QString> status, QObject* parent) const
{
    return hr_watch::rowsWhere(
        *m_db, EmployeeAdvancesTable(), u"status", status, u"ORDER BY advance_date DESC, id DESC"_s, parent);
}

// Takes the local employee id, unlike issue, which needs the server's.
LiveQuery<std::vector<EmployeeAdvance>>* HrAdvanceRepository::watchForEmployee(
    qint64 localEmployeeId, QObject* parent) const
{
    return m_db->watch(EmployeeAdvancesTable(), u"WHERE employee_id = ? ORDER BY advance_date DESC, id DESC"_s,
        {localEmployeeId}, parent);
}

LiveQuery<std::vector<StatutoryPayment>>* HrStatutoryRepository::watchPayments(
    std::optional<QString> type, QObject* parent) const
{
    return hr_watch::rowsWhere(
        *m_db, StatutoryPaymentsTable(), u"type", type, u"ORDER BY payment_date DESC, id DESC"_s, parent);
}

} // namespace brovan
