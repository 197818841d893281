/*
 * Writes a cooperative's members, savings, loans and reference data to the local database and
 * queues the same changes for the server, so work can be recorded without waiting for an answer. A
 * write runs on the database connection in one transaction: checks first, then the local row, then
 * a payload queued under that row's local id. Rows refer to each other by local id, while payloads
 * name other records by server id. The coroutine methods for members, savings and loans pass their
 * arguments to a static overload that takes a connection and holds the rules. Screens read through
 * live queries, and refused savings and collection entries have a query of their own.
 */
#include "features/samity/data/samity_repository.h"

#include "core/database/app_database.h"
#include "core/database/row_edit.h"
#include "core/database/stored_text.h"
#include "core/l10n/localization.h"
#include "core/network/json_put.h"
#include "core/sync/push/refused_rows.h"
#include "core/sync/local_row_queue.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/fmt.h"
#include "features/samity/data/samity_rules.h"

#include <QJsonValue>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace samity_repository {

using samity::money;

// Puts an explicit null in the payload, where insertIfNotBlank is used to leave a key out. An edit
// needs the null: leaving the key out would not tell the server that a field was cleared.
QJsonValue textOrNull(const std::optional<QString>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// The exception type is the caller's choice, so a savings rule and a loan rule fail with their own
// class and a translated message. Being noreturn, it lets the code after a failed check use the
// value just tested without an else branch.
template <class E>
[[noreturn]] void refuse(const QString& key, const QVariantMap& args = {})
{
    throw E(Localization::instance().t(key, args));
}

// The member's columns an edit can change, the keys they go under and their values there.
struct SamityMemberKey {
    // The database column name, matched against the edit's changed columns. It must be spelled as
    // in the table, or a change to that column is saved locally but never enters the update
    // payload.
    const char16_t* column;
    const char16_t* key;
    // A plain function pointer, so the lambdas in the table below must stay without captures.
    QJsonValue (*value)(const SamityMember&);
};
// updateMember walks this list to turn changed columns into payload keys. A new editable column
// needs a line here, and fields that may be empty go through textOrNull so that clearing them is
// sent too.
const SamityMemberKey kMemberKeys[] = {
    {u"name", u"name", [](const SamityMember& m) { return QJsonValue(m.name); }},
    {u"nid", u"nid", [](const SamityMember& m) { return textOrNull(m.nid); }},
    {u"mobile", u"mobile", [](const SamityMember& m) { return textOrNull(m.mobile); }},
    {u"address", u"address", [](const SamityMember& m) { return textOrNull(m.address); }},
    {u"nominee_name", u"nomineeName", [](const SamityMember& m) { return textOrNull(m.nomineeName); }},
    {u"nominee_nid", u"nomineeNid", [](const SamityMember& m) { return textOrNull(m.nomineeNid); }},
    {u"nominee_relation", u"nomineeRelation", [](const SamityMember& m) { return textOrNull(m.nomineeRelation); }},
    {u"member_type", u"memberType", [](const SamityMember& m) { return QJsonValue(m.memberType); }},
    {u"share_amount", u"shareAmount", [](const SamityMember& m) { return QJsonValue(m.shareAmount); }},
    {u"status", u"status", [](const SamityMember& m) { return QJsonValue(m.status); }},
    {u"branch_remote_id", u"branchId", [](const SamityMember& m) { return textOrNull(m.branchRemoteId); }},
    {u"center_remote_id", u"centerId", [](const SamityMember& m) { return textOrNull(m.centerRemoteId); }},
    {u"join_date", u"joinDate", [](const SamityMember& m) { return QJsonValue(samity::isoDay(m.joinDate)); }},
};

// The rows of `type` the server refused for good, followed live: a refused entry is
// shown with its reason, not as waiting to send.
LiveQuery<QHash<qint64, QString>>* watchRefused(AppDatabase& db, const QString& type, QObject* parent)
{
    // The type is captured by value because the query runs again after this function has returned.
    return db.watchQuery<QHash<qint64, QString>>([type](DbConnection& c) { return RefusedRows::byRecord(c, type); }, parent);
}

// A table's rows in `order` ("ORDER BY ..."), only those of one member when one is given.
template <class Table>
auto rowsOfMember(AppDatabase& db, std::optional<qint64> memberId, const QString& order, QObject* parent)
{
    // The order text is appended straight after the condition, so the space behind the placeholder
    // is needed. Only the member id is bound; the order is raw SQL and must come from a literal in
    // the code, never from input.
    if (memberId)
        return db.watch(Table(), u"WHERE member_id = ? "_s + order, {*memberId}, parent);
    return db.watch(Table(), order, {}, parent);
}

} // namespace samity_repository

using namespace samity_repository;

// ---- reference data ----

QCoro::Task<qint64> SamityReferenceRepository::createBranch(
    QString name, std::optional<QString> nameBn, std::optional<QString> address, std::optional<QString> phone) const
{
    // The row and its queue entry share one transaction, so a branch is not stored without the
    // entry that sends it. The insert comes first because the entry needs the new local id.
    co_return co_await m_db->transaction([=](DbConnection& c) {
        SamityBranchesCompanion row = SamityBranchesCompanion::insert(name);
        row.nameBn = storedText(nameBn);
        row.address = storedText(address);
        row.phone = storedText(phone);
        const qint64 id = c.insert(row);
        QJsonObject p{{u"name"_s, name}};
        insertIfNotBlank(p, u"nameBn"_s, nameBn);
        insertIfNotBlank(p, u"address"_s, address);
        insertIfNotBlank(p, u"phone"_s, phone);
        SyncHelpers::enqueueCreate(c, u"SamityBranch"_s, id, p);
        return id;
    });
}

QCoro::Task<qint64> SamityReferenceRepository::createCenter(
    std::optional<QString> branchRemoteId, QString name, std::optional<qint64> meetingDay) const
{
    co_return co_await m_db->transaction([=](DbConnection& c) {
        SamityCentersCompanion row = SamityCentersCompanion::insert(name);
        row.branchRemoteId = branchRemoteId;
        row.meetingDay = meetingDay;
        const qint64 id = c.insert(row);
        // The branch key is present even without a branch, as null, while the meeting day is left
        // out when it has no value. The test below is for presence, so a meeting day of 0 is still
        // sent.
        QJsonObject p{{u"branchId"_s, textOrNull(branchRemoteId)}, {u"name"_s, name}};
        if (meetingDay)
            p.insert(u"meetingDay"_s, *meetingDay);
        SyncHelpers::enqueueCreate(c, u"SamityCenter"_s, id, p);
        return id;
    });
}

QCoro::Task<qint64> SamityReferenceRepository::createSavingsScheme(QString name, QString schemeType, double interestRate,
    QString interestInterval, double minBalance, std::optional<qint64> termMonths) const
{
    co_return co_await m_db->transaction([=](DbConnection& c) {
        // Rounded once and used for both the row and the payload, so the two cannot differ.
        const double min = money(minBalance);
        SamitySavingsSchemesCompanion row = SamitySavingsSchemesCompanion::insert(name);
        row.schemeType = schemeType;
        row.interestRate = interestRate;
        row.interestInterval = interestInterval;
        row.minBalance = min;
        row.termMonths = termMonths;
        const qint64 id = c.insert(row);
        QJsonObject p{{u"name"_s, name}, {u"type"_s, schemeType}, {u"interestRate"_s, interestRate},
            {u"interestInterval"_s, interestInterval}};
        // A minimum of zero is stored in the row but left out of the payload.
        if (min > 0)
            p.insert(u"minBalance"_s, min);
        if (termMonths)
            p.insert(u"termMonths"_s, *termMonths);
        SyncHelpers::enqueueCreate(c, u"SamitySavingsScheme"_s, id, p);
        return id;
    });
}

QCoro::Task<qint64> SamityReferenceRepository::createLoanScheme(QString name, QString interestMethod, double interestRate,
    double serviceChargePct, qint64 defaultTerm, QString installmentType, qint64 gracePeriods) const
{
    co_return co_await m_db->transaction([=](DbConnection& c) {
        SamityLoanSchemesCompanion row = SamityLoanSchemesCompanion::insert(name);
        row.interestMethod = interestMethod;
        row.interestRate = interestRate;
        row.serviceChargePct = serviceChargePct;
        row.defaultTerm = defaultTerm;
        row.installmentType = installmentType;
        row.gracePeriods = gracePeriods;
        const qint64 id = c.insert(row);
        // The default term and instalment type are sent whatever their value; the service charge
        // and grace periods below go only when above zero, though the row stores them in either
        // case.
        QJsonObject p{{u"name"_s, name}, {u"interestMethod"_s, interestMethod}, {u"interestRate"_s, interestRate},
            {u"defaultTerm"_s, defaultTerm}, {u"installmentType"_s, installmentType}};
        if (serviceChargePct > 0)
            p.insert(u"serviceChargePct"_s, serviceChargePct);
        if (gracePeriods > 0)
            p.insert(u"gracePeriods"_s, gracePeriods);
        SyncHelpers::enqueueCreate(c, u"SamityLoanScheme"_s, id, p);
        return id;
    });
}

LiveQuery<std::vector<SamityBranch>>* SamityReferenceRepository::watchBranches(QObject* parent) const
{
    // The id comes last so that branches with equal code and name keep a fixed order between two
    // runs of the query.
    return m_db->watch(SamityBranchesTable(), u"ORDER BY code ASC, name ASC, id ASC"_s, {}, parent);
}

LiveQuery<std::vector<SamityCenter>>* SamityReferenceRepository::watchCenters(QObject* parent) const
{
    return m_db->watch(SamityCentersTable(), u"ORDER BY code ASC, name ASC, id ASC"_s, {}, parent);
}

LiveQuery<std::vector<SamitySavingsScheme>>* SamityReferenceRepository::watchSavingsSchemes(QObject* parent) const
{
    return m_db->watch(SamitySavingsSchemesTable(), u"ORDER BY name ASC, id ASC"_s, {}, parent);
}

LiveQuery<std::vector<SamityLoanScheme>>* SamityReferenceRepository::watchLoanSchemes(QObject* parent) const
{
    return m_db->watch(SamityLoanSchemesTable(), u"ORDER BY name ASC, id ASC"_s, {}, parent);
}

// ---- members ----

QJsonObject SamityMemberRepository::createPayload(const SamityMember& m)
{
    // Name, join date and member type are always sent. The other fields are left out when blank or
    // zero, which suits a new record because there is no earlier value to clear; an edit must use
    // kMemberKeys instead.
    QJsonObject p{{u"name"_s, m.name}, {u"joinDate"_s, samity::isoDay(m.joinDate)}, {u"memberType"_s, m.memberType}};
    if (m.shareAmount > 0)
        p.insert(u"shareAmount"_s, m.shareAmount);
    insertIfNotBlank(p, u"nid"_s, m.nid);
    insertIfNotBlank(p, u"mobile"_s, m.mobile);
    insertIfNotBlank(p, u"address"_s, m.address);
    insertIfNotBlank(p, u"nomineeName"_s, m.nomineeName);
    insertIfNotBlank(p, u"nomineeNid"_s, m.nomineeNid);
    insertIfNotBlank(p, u"nomineeRelation"_s, m.nomineeRelation);
    insertIfNotBlank(p, u"branchId"_s, m.branchRemoteId);
    insertIfNotBlank(p, u"centerId"_s, m.centerRemoteId);
    return p;
}

qint64 SamityMemberRepository::createMember(DbConnection& c, const SamityMemberInput& in)
{
    // The payload is not built here: insertAndQueueCreate receives createPayload as a function and
    // does both steps on the transaction's connection.
    return c.transaction([&](DbConnection& tx) {
        SamityMembersCompanion row = SamityMembersCompanion::insert(in.name);
        // An invalid date means the caller gave none, and the member joins now.
        row.joinDate = in.joinDate.isValid() ? in.joinDate : QDateTime::currentDateTime();
        row.memberType = in.memberType;
        row.shareAmount = money(in.shareAmount);
        row.mobile = storedText(in.mobile);
        row.nid = storedText(in.nid);
        row.address = storedText(in.address);
        row.nomineeName = storedText(in.nomineeName);
        row.nomineeNid = storedText(in.nomineeNid);
        row.nomineeRelation = storedText(in.nomineeRelation);
        row.branchRemoteId = in.branchRemoteId;
        row.centerRemoteId = in.centerRemoteId;
        return insertAndQueueCreate<SamityMembersTable>(tx, row, u"SamityMember"_s, createPayload);
    });
}

QCoro::Task<qint64> SamityMemberRepository::createMember(SamityMemberInput input) const
{
    // Uses run rather than transaction because the static overload opens the transaction itself.
    // The input is captured by value, as the work is done on the database's connection and not in
    // this coroutine.
    co_return co_await m_db->run([input](DbConnection& c) { return createMember(c, input); });
}

bool SamityMemberRepository::updateMember(DbConnection& c, const SamityMember& loaded, const SamityMember& edited)
{
    // Takes the row as the screen loaded it and as the user left it, and queues only the
    // difference. False means no edit was made and nothing was queued; true covers both a saved
    // change and an edit that changed nothing.
    return c.transaction([&](DbConnection& tx) {
        SamityMember next = edited;
        // Rounded before the row is written, so the stored amount and the one sent are the same.
        next.shareAmount = money(edited.shareAmount);
        next.joinDate = loaded.joinDate; // the join date stays as enrolled
        const auto edit = writeRowEdit(tx, loaded, next);
        if (!edit)
            return false;
        // Saving without a change succeeds but queues nothing, which keeps empty updates out of
        // the queue.
        if (edit->changed.isEmpty())
            return true;
        // Starts from the server id and adds only changed columns. For example, if the user only
        // clears the mobile number, the loop adds the single key mobile with null, and the
        // server's other values are not overwritten by older local ones.
        QJsonObject p = serverIdPayload(edit->row.remoteId);
        for (const SamityMemberKey& k : kMemberKeys)
            if (edit->changedColumn(QStringView(k.column)))
                p.insert(QString::fromUtf16(k.key), k.value(edit->row));
        // While the CREATE has not been sent this lays the changes into it (one member on
        // the server, with the latest values); once it is on its way the UPDATE waits for
        // the server id that CREATE brings.
        SyncHelpers::enqueueUpdate(tx, u"SamityMember"_s, loaded.id, p);
        return true;
    });
}

QCoro::Task<bool> SamityMemberRepository::updateMember(SamityMember loaded, SamityMember edited) const
{
    co_return co_await m_db->run([loaded, edited](DbConnection& c) { return updateMember(c, loaded, edited); });
}

LiveQuery<std::vector<SamityMember>>* SamityMemberRepository::watchMembers(QObject* parent) const
{
    // The comparison yields 1 for active members and 0 for the rest, so descending order puts
    // active ones first, and the newest id leads within each group.
    return m_db->watch(SamityMembersTable(), u"ORDER BY (status = 'active') DESC, id DESC"_s, {}, parent);
}

LiveQuery<std::vector<SamityMember>>* SamityMemberRepository::watchMember(qint64 id, QObject* parent) const
{
    // The result is a list although an id matches one row at most; an empty list means the member
    // is not in the database.
    return m_db->watch(SamityMembersTable(), u"WHERE id = ?"_s, {id}, parent);
}

// ---- savings ----

qint64 SamitySavingsRepository::openAccount(DbConnection& c, qint64 memberId, const QDateTime& openedDate,
    const std::optional<QString>& schemeName, const std::optional<QString>& schemeRemoteId, double openingDeposit)
{
    // Rounded before the check, so the value tested is the one stored and sent. Zero is accepted
    // and opens an empty account.
    const double deposit = money(openingDeposit);
    if (deposit < 0)
        refuse<SamitySavingsException>(u"ui_samity.error.opening_deposit_negative"_s);
    return c.transaction([&](DbConnection& tx) {
        SamitySavingsAccountsCompanion row;
        row.memberId = std::optional<qint64>(memberId);
        row.schemeRemoteId = schemeRemoteId;
        row.schemeName = schemeName;
        // The opening deposit becomes the balance directly. No savings transaction row is inserted
        // for it here, so the balance can be above zero while the account has no ledger entry from
        // this method.
        row.balance = deposit;
        row.openedDate = openedDate.isValid() ? openedDate : QDateTime::currentDateTime();
        const qint64 id = tx.insert(row);
        QJsonObject p;
        // The row above keeps the local member id, while the payload carries the member's server
        // id, looked up inside the same transaction.
        putServerId(p, u"memberId"_s, SyncHelpers::samityMemberRemoteId(tx, memberId));
        p.insert(u"schemeId"_s, textOrNull(schemeRemoteId));
        p.insert(u"openedDate"_s, samity::isoDay(openedDate.isValid() ? openedDate : QDateTime::currentDateTime()));
        if (deposit > 0)
            p.insert(u"openingDeposit"_s, deposit);
        SyncHelpers::enqueueCreate(tx, u"SamitySavingsAccount"_s, id, p);
        return id;
    });
}

QCoro::Task<qint64> SamitySavingsRepository::openAccount(qint64 memberId, QDateTime openedDate,
    std::optional<QString> schemeName, std::optional<QString> schemeRemoteId, double openingDeposit) const
{
    co_return co_await m_db->run([=](DbConnection& c) {
        return openAccount(c, memberId, openedDate, schemeName, schemeRemoteId, openingDeposit);
    });
}

qint64 SamitySavingsRepository::recordTransaction(DbConnection& c, qint64 accountId, const QString& type,
    double amount, const QDateTime& date, const std::optional<QString>& notes)
{
    const double value = money(amount);
    // Written as a negated test so that a NaN is refused as well: it compares false with
    // everything and would slip through a check for zero or less.
    if (!(value > 0))
        refuse<SamitySavingsException>(u"ui_samity.error.amount_positive"_s);
    return c.transaction([&](DbConnection& tx) {
        // The account is read inside the transaction that later updates it, so the balance checked
        // is the balance the new one is worked out from.
        const auto account = tx.selectOneOrNull(SamitySavingsAccountsTable(), u"WHERE id = ?"_s, {accountId});
        if (!account)
            refuse<SamitySavingsException>(u"ui_samity.savings_txn.gone"_s);
        if (account->status != u"active"_s)
            refuse<SamitySavingsException>(u"ui_samity.error.account_inactive"_s);
        const double balance = money(account->balance);
        // Only the exact text withdraw takes money out; any other type is added to the balance. A
        // new type that lowers the balance must be handled here and in the limit check below.
        const bool withdraw = type == u"withdraw"_s;
        // Taking out the whole balance is allowed. With 500 in the account, 500 passes and leaves
        // 0, while 500.50 is refused with the balance shown in the message.
        if (withdraw && value > balance)
            refuse<SamitySavingsException>(
                u"ui_samity.error.withdraw_exceeds_balance"_s, {{u"balance"_s, Fmt::money(balance)}});
        // With a balance of 500, withdrawing 120 gives 380 and depositing 120 gives 620. This one
        // value goes into both the transaction row and the account, so the entry and the balance
        // agree.
        const double after = money(withdraw ? account->balance - value : account->balance + value);
        SamitySavingsTransactionsCompanion row;
        row.accountId = std::optional<qint64>(accountId);
        // Copied from the account so that watchMemberLedger can filter by member without joining
        // the accounts.
        row.memberId = account->memberId;
        row.txnType = type;
        row.amount = value;
        row.balanceAfter = after;
        row.txnDate = date.isValid() ? date : QDateTime::currentDateTime();
        row.notes = storedText(notes);
        const qint64 id = tx.insert(row);
        tx.execute(u"UPDATE samity_savings_accounts SET balance = ? WHERE id = ?"_s, {after, accountId});
        QJsonObject p;
        putServerId(p, u"accountId"_s, account->remoteId);
        p.insert(u"type"_s, type);
        p.insert(u"amount"_s, value);
        p.insert(u"txnDate"_s, samity::isoDay(date.isValid() ? date : QDateTime::currentDateTime()));
        insertIfNotBlank(p, u"notes"_s, notes);
        SyncHelpers::enqueueCreate(tx, u"SamitySavingsTransaction"_s, id, p);
        return id;
    });
}

QCoro::Task<qint64> SamitySavingsRepository::recordTransaction(
    qint64 accountId, QString type, double amount, QDateTime date, std::optional<QString> notes) const
{
    co_return co_await m_db->run(
        [=](DbConnection& c) { return recordTransaction(c, accountId, type, amount, date, notes); });
}

LiveQuery<std::vector<SamitySavingsAccount>>* SamitySavingsRepository::watchAccounts(
    std::optional<qint64> memberId, QObject* parent) const
{
    return rowsOfMember<SamitySavingsAccountsTable>(
        *m_db, memberId, u"ORDER BY (status = 'active') DESC, id DESC"_s, parent);
}

LiveQuery<std::vector<SamitySavingsAccount>>* SamitySavingsRepository::watchAccount(qint64 id, QObject* parent) const
{
    return m_db->watch(SamitySavingsAccountsTable(), u"WHERE id = ?"_s, {id}, parent);
}

LiveQuery<std::vector<SamitySavingsTransaction>>* SamitySavingsRepository::watchLedger(qint64 accountId, QObject* parent) const
{
    // Oldest first, so the entries read as a running account; the id settles the order of entries
    // with the same date. The member's ledger further down runs the other way, newest first.
    return m_db->watch(
        SamitySavingsTransactionsTable(), u"WHERE account_id = ? ORDER BY txn_date ASC, id ASC"_s, {accountId}, parent);
}

LiveQuery<QHash<qint64, QString>>* SamitySavingsRepository::watchRefusedTransactions(QObject* parent) const
{
    // The type must be the same text that recordTransaction queues under, or refused entries would
    // not be found.
    return watchRefused(*m_db, u"SamitySavingsTransaction"_s, parent);
}

LiveQuery<std::vector<SamitySavingsTransaction>>* SamitySavingsRepository::watchMemberLedger(
    qint64 memberId, QObject* parent) const
{
    return m_db->watch(
        SamitySavingsTransactionsTable(), u"WHERE member_id = ? ORDER BY txn_date DESC, id DESC"_s, {memberId}, parent);
}

// ---- loans ----

qint64 SamityLoanRepository::applyForLoan(DbConnection& c, const SamityLoanInput& in)
{
    const double principal = money(in.principal);
    // Tested after rounding, so it is the stored principal that has to reach 1.
    if (principal < 1)
        refuse<SamityLoanException>(u"ui_samity.error.principal_min"_s);
    if (in.term < 1)
        refuse<SamityLoanException>(u"ui_samity.error.term_min"_s);
    // At least one period must be left for repayment: with a term of 12, 11 grace periods pass and
    // 12 are refused.
    if (in.gracePeriods >= in.term)
        refuse<SamityLoanException>(u"ui_samity.error.grace_lt_term"_s);
    // Settled once, so that the row and the payload carry the same day even if the work runs
    // across midnight.
    const QDateTime applied = in.applicationDate.isValid() ? in.applicationDate : QDateTime::currentDateTime();
    return c.transaction([&](DbConnection& tx) {
        SamityLoansCompanion row;
        row.memberId = std::optional<qint64>(in.memberId);
        row.schemeRemoteId = in.schemeRemoteId;
        row.centerRemoteId = in.centerRemoteId;
        row.principal = principal;
        row.interestMethod = in.interestMethod;
        row.interestRate = in.interestRate;
        // The row stores the charge as an amount and the payload sends the percentage. A principal
        // of 10000 at 2 percent stores 200 here and sends 2.
        row.serviceCharge = money(principal * in.serviceChargePct / 100);
        row.term = in.term;
        row.installmentType = in.installmentType;
        row.gracePeriods = in.gracePeriods;
        // An application starts as pending and gets no instalments here. The collect method
        // refuses it until its status is disbursed.
        row.status = u"pending"_s;
        row.applicationDate = applied;
        row.guarantorName = storedText(in.guarantorName);
        row.guarantorMobile = storedText(in.guarantorMobile);
        row.notes = storedText(in.notes);
        const qint64 id = tx.insert(row);
        QJsonObject p;
        putServerId(p, u"memberId"_s, SyncHelpers::samityMemberRemoteId(tx, in.memberId));
        p.insert(u"principal"_s, principal);
        p.insert(u"interestMethod"_s, in.interestMethod);
        p.insert(u"interestRate"_s, in.interestRate);
        p.insert(u"term"_s, in.term);
        p.insert(u"installmentType"_s, in.installmentType);
        p.insert(u"applicationDate"_s, samity::isoDay(applied));
        if (in.gracePeriods > 0)
            p.insert(u"gracePeriods"_s, in.gracePeriods);
        if (in.serviceChargePct > 0)
            p.insert(u"serviceChargePct"_s, in.serviceChargePct);
        if (in.schemeRemoteId)
            p.insert(u"schemeId"_s, *in.schemeRemoteId);
        if (in.centerRemoteId)
            p.insert(u"centerId"_s, *in.centerRemoteId);
        insertIfNotBlank(p, u"guarantorName"_s, in.guarantorName);
        insertIfNotBlank(p, u"guarantorMobile"_s, in.guarantorMobile);
        insertIfNotBlank(p, u"notes"_s, in.notes);
        SyncHelpers::enqueueCreate(tx, u"SamityLoanApplication"_s, id, p);
        return id;
    });
}

QCoro::Task<qint64> SamityLoanRepository::applyForLoan(SamityLoanInput input) const
{
    co_return co_await m_db->run([input](DbConnection& c) { return applyForLoan(c, input); });
}

qint64 SamityLoanRepository::collect(DbConnection& c, qint64 loanId, double amount, double penalty,
    const QDateTime& date, const std::optional<QString>& centerRemoteId, const std::optional<QString>& notes)
{
    const double value = money(amount);
    // The checks that need no database run before the transaction is opened. The negated form also
    // refuses a NaN.
    if (!(value > 0))
        refuse<SamityLoanException>(u"ui_samity.error.collection_positive"_s);
    const double fine = money(penalty);
    // The penalty is kept beside the amount: it is stored and sent, but it neither lowers the
    // loan's due nor pays any instalment.
    if (fine < 0)
        refuse<SamityLoanException>(u"ui_samity.error.penalty_negative"_s);
    return c.transaction([&](DbConnection& tx) {
        const auto loan = tx.selectOneOrNull(SamityLoansTable(), u"WHERE id = ?"_s, {loanId});
        // A loan that is gone and one in another status get the same message. The order of the
        // test matters, because the status may be read only once the loan is known to exist.
        if (!loan || loan->status != u"disbursed"_s)
            refuse<SamityLoanException>(u"ui_samity.error.collect_only_disbursed"_s);
        const double due = money(loan->totalDue);
        if (value > due)
            refuse<SamityLoanException>(u"ui_samity.error.collection_exceeds_due"_s, {{u"due"_s, Fmt::money(due)}});
        // With 1500 collected and 500 due, a collection of 200 leaves 1700 collected and 300 due.
        const double collected = money(loan->totalCollected + value);
        const double left = money(due - value);
        const QDateTime at = date.isValid() ? date : QDateTime::currentDateTime();
        SamityLoanCollectionsCompanion row;
        row.loanId = std::optional<qint64>(loanId);
        row.memberId = loan->memberId;
        row.amount = value;
        row.penalty = fine;
        row.txnDate = at;
        row.centerRemoteId = centerRemoteId;
        row.notes = storedText(notes);
        const qint64 id = tx.insert(row);
        // A remainder this small counts as nothing, so a rounding leftover cannot keep a loan
        // open. Once closed, the loan fails the status check above and takes no further
        // collection.
        if (left <= 0.005)
            tx.execute(u"UPDATE samity_loans SET total_collected = ?, total_due = ?, status = 'closed' WHERE id = ?"_s,
                {collected, left, loanId});
        else
            tx.execute(u"UPDATE samity_loans SET total_collected = ?, total_due = ? WHERE id = ?"_s, {collected, left, loanId});
        // The collection pays the schedule's open instalments in their order (grace ones
        // never), as the server books it: the schedule shows it paid at once, and the
        // server's rows confirm it with the next pull.
        double rest = value;
        // Say two instalments of 100, the first with 40 already paid, and a collection of 90. The
        // first has 60 open and takes it, becoming paid with 30 left over; the second takes those
        // 30 and becomes partial.
        for (const SamityLoanInstallment& i : tx.select(SamityLoanInstallmentsTable(),
                 u"WHERE loan_id = ? AND status <> 'paid' AND is_grace_period = 0 ORDER BY installment_no, id"_s, {loanId})) {
            // Stops when the money is used up, leaving later instalments untouched. If the
            // schedule runs out first, or the loan has no instalments here, the rest is booked on
            // no instalment, though the loan's totals already include it.
            if (rest <= 0.005)
                break;
            // An instalment paid beyond its amount counts as having nothing open; without the
            // lower limit of zero, a negative part would be taken and the rest would grow.
            const double open = money(std::max(0.0, i.amount - i.paidAmount));
            const double part = money(std::min(open, rest));
            rest = money(rest - part);
            const double paid = money(i.paidAmount + part);
            // The same small tolerance as for closing the loan decides between paid and partial,
            // so a rounding difference does not leave a settled instalment in the next
            // collection's selection.
            tx.execute(u"UPDATE samity_loan_installments SET paid_amount = ?, status = ? WHERE id = ?"_s,
                {paid, paid >= money(i.amount) - 0.005 ? u"paid"_s : u"partial"_s, i.id});
        }
        QJsonObject p;
        // The server id comes from the loan row read in this transaction; the local loan id is
        // used only in the collection row.
        putServerId(p, u"loanId"_s, loan->remoteId);
        p.insert(u"amount"_s, value);
        p.insert(u"txnDate"_s, samity::isoDay(at));
        if (fine > 0)
            p.insert(u"penalty"_s, fine);
        putServerId(p, u"centerId"_s, centerRemoteId);
        insertIfNotBlank(p, u"notes"_s, notes);
        SyncHelpers::enqueueCreate(tx, u"SamityLoanCollection"_s, id, p);
        return id;
    });
}

QCoro::Task<qint64> SamityLoanRepository::collect(qint64 loanId, double amount, double penalty, QDateTime date,
    std::optional<QString> centerRemoteId, std::optional<QString> notes) const
{
    co_return co_await m_db->run(
        [=](DbConnection& c) { return collect(c, loanId, amount, penalty, date, centerRemoteId, notes); });
}

LiveQuery<std::vector<SamityLoan>>* SamityLoanRepository::watchLoans(std::optional<qint64> memberId, QObject* parent) const
{
    return rowsOfMember<SamityLoansTable>(*m_db, memberId, u"ORDER BY (status = 'disbursed') DESC, id DESC"_s, parent);
}

LiveQuery<std::vector<SamityLoan>>* SamityLoanRepository::watchLoan(qint64 id, QObject* parent) const
{
    return m_db->watch(SamityLoansTable(), u"WHERE id = ?"_s, {id}, parent);
}

LiveQuery<std::vector<SamityLoanInstallment>>* SamityLoanRepository::watchInstallments(qint64 loanId, QObject* parent) const
{
    // Grace instalments are included here, unlike in the selection collect pays from, so the
    // schedule is shown whole.
    return m_db->watch(SamityLoanInstallmentsTable(), u"WHERE loan_id = ? ORDER BY installment_no ASC, id ASC"_s, {loanId}, parent);
}

LiveQuery<std::vector<SamityLoanCollection>>* SamityLoanRepository::watchCollections(qint64 loanId, QObject* parent) const
{
    return m_db->watch(
        SamityLoanCollectionsTable(), u"WHERE loan_id = ? ORDER BY txn_date DESC, id DESC"_s, {loanId}, parent);
}

LiveQuery<QHash<qint64, QString>>* SamityLoanRepository::watchRefusedCollections(QObject* parent) const
{
    // Must name the same type that collect queues its entries under.
    return watchRefused(*m_db, u"SamityLoanCollection"_s, parent);
}

} // namespace brovan
