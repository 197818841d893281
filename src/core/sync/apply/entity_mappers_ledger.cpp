// Accounts, journal, banking, budgets and fixed assets from the server's change log. The
// server's figures (balances, outstanding principal, accumulated depreciation) are
// stored as sent; nothing here recomputes or posts.

#include "core/database/db_connection.h"
#include "core/sync/apply/entity_mappers.h"
#include "core/sync/apply/mapper_reads.h"
#include "core/sync/apply/mapper_steps.h"
#include "core/sync/push/sync_helpers.h"
#include "core/sync/sync_exceptions.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace brovan::mappers {

using namespace mapper;

namespace {

bool unsentMovementOf(DbConnection& c, qint64 accountId)
{
    return c.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues q JOIN bank_transactions b ON b.id = q.local_id"
                    u" WHERE q.entity_type = 'BankTransaction' AND q.is_synced = 0"
                    u" AND q.status IN ('pending','syncing','failed') AND b.bank_account_id = ?)"_s,
                {accountId})
        .toBool();
}

// A month's charge of the asset that has not reached the server: its outbox rows carry
// the asset's local id.
bool unsentChargeOf(DbConnection& c, qint64 assetId)
{
    return c.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE entity_type = 'AssetDepreciation' AND is_synced = 0"
                    u" AND status IN ('pending','syncing','failed') AND local_id = ?)"_s,
                {assetId})
        .toBool();
}

// A budget head's columns, whether it came inside its budget or as a row of its own: a
// head that names no account name takes the resolved account's.
void setBudgetLine(MapperContext& cx, MappedValues& v, qint64 budgetId, const QJsonObject& line)
{
    const auto account = cx.resolve(u"accounts"_s, line.value(u"accountId"_s));
    QString name = textOr(line.value(u"accountName"_s), QString());
    if (name.isEmpty() && account)
        name = cx.columnOf(u"accounts"_s, u"name"_s, *account).toString();
    v.set(u"budget_id"_s, budgetId);
    v.set(u"account_id"_s, account.value_or(0));
    v.set(u"account_name"_s, name);
    v.set(u"budgeted_amount"_s, figureOf(line.value(u"budgetedAmount"_s)));
    v.set(u"actual_amount"_s, figureOf(line.value(u"actualAmount"_s)));
}

// A head of the budget that has no server id of its own and is the one the values name
// (the same name and allocation): a head added on this device, which the server sends
// back under its own id once it has the budget's heads. The earliest such head.
std::optional<qint64> unsentHeadLike(DbConnection& c, qint64 budgetId, const MappedValues& v)
{
    const QVariant id = c.scalar(u"SELECT id FROM budget_lines WHERE budget_id = ? AND (remote_id IS NULL OR remote_id = '') "
                                 u"AND account_name = ? AND budgeted_amount = ? ORDER BY id LIMIT 1"_s,
        {budgetId, v.get(u"account_name"_s), v.get(u"budgeted_amount"_s)});
    return id.isNull() ? std::nullopt : std::optional<qint64>(id.toLongLong());
}

} // namespace

int upsertAccount(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"accounts"_s);
    const auto code = coerceStr(row.value(u"code"_s));
    if (!h.hasServerId() || !code)
        return 0;
    // Joined by code: the seeded system accounts take the server's ids this way.
    const auto id = cx.idWhere(u"accounts"_s, u"code"_s, *code);
    MappedValues& v = h.values();
    v.set(u"name"_s, textOr(row.value(u"name"_s), *code));
    // A change without the member leaves the Bengali name the row has.
    if (row.contains(u"nameBn"_s))
        v.set(u"name_bn"_s, text(row.value(u"nameBn"_s)));
    v.set(u"account_type"_s, textOr(row.value(u"accountType"_s), u"expense"_s));
    v.set(u"sub_type"_s, text(firstOf(row, {u"accountSubtype", u"subType"})));
    // The group it sits under, once that is here (the server sends a group before the
    // accounts under it): the lists of accounts that take postings leave a group out by
    // its children. A parent not known yet leaves the row's own.
    if (const auto parent = cx.resolve(u"accounts"_s, row.value(u"parentId"_s)); parent && parent != id)
        v.set(u"parent_id"_s, *parent);
    if (id) {
        if (cx.pendingUpload({u"Account"_s}, *id))
            return 0;
        h.adopt(*id);
    } else {
        if (cx.deleteStillQueued({u"Account"_s}, h.sid()))
            return 0;
        v.set(u"code"_s, *code);
    }
    return h.write();
}

int upsertJournalEntry(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"journal_entries"_s);
    if (!h.hasServerId() || !h.locate({u"JournalEntry"_s}))
        return 0;
    QString status = textOr(row.value(u"status"_s), u"posted"_s).toLower();
    if (status == u"voided"_s)
        status = u"void"_s;
    MappedValues& v = h.values();
    v.set(u"entry_no"_s, textOr(firstOf(row, {u"entryNumber", u"entryNo"}), QString()));
    v.set(u"date"_s, firstDateOrNow(row, {u"entryDate", u"date"}));
    v.set(u"description"_s, textOr(row.value(u"description"_s), QString()));
    v.set(u"reference_type"_s, text(row.value(u"referenceType"_s)));
    v.set(u"reference_no"_s, text(firstOf(row, {u"referenceId", u"referenceNo"})));
    v.set(u"status"_s, status);
    return h.write();
}

int upsertJournalLine(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"journal_lines"_s);
    const auto entrySid = coerceStr(row.value(u"journalEntryId"_s));
    const auto accountSid = coerceStr(row.value(u"accountId"_s));
    if (!h.hasServerId() || !entrySid || !accountSid)
        return 0;
    const qint64 entry
        = h.requireParent(u"journal_entries"_s, row.value(u"journalEntryId"_s), u"journal line"_s, u"entry"_s);
    const qint64 account
        = h.requireParent(u"accounts"_s, row.value(u"accountId"_s), u"journal line"_s, u"account"_s);
    cx.parkWhileParentPending({u"JournalEntry"_s}, entry, u"journal line "_s + h.sid());
    MappedValues& v = h.values();
    v.set(u"journal_entry_id"_s, entry);
    v.set(u"account_id"_s, account);
    v.set(u"account_code"_s, cx.columnOf(u"accounts"_s, u"code"_s, account).toString());
    v.set(u"account_name"_s, cx.columnOf(u"accounts"_s, u"name"_s, account).toString());
    v.set(u"debit"_s, figureOf(firstOf(row, {u"debitAmount", u"debit"})));
    v.set(u"credit"_s, figureOf(firstOf(row, {u"creditAmount", u"credit"})));
    v.set(u"narration"_s, text(firstOf(row, {u"description", u"narration"})));
    h.findByServerId();
    return h.write();
}

int upsertBankAccount(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"bank_accounts"_s);
    if (!h.hasServerId())
        return 0;
    MappedValues& v = h.values();
    v.set(u"name"_s, textOr(row.value(u"name"_s), QString()));
    v.set(u"bank_name"_s, textOr(row.value(u"bankName"_s), QString()));
    v.set(u"branch_name"_s, text(row.value(u"branchName"_s)));
    v.set(u"account_number"_s, textOr(row.value(u"accountNumber"_s), QString()));
    v.set(u"account_type"_s, textOr(row.value(u"accountType"_s), u"current"_s));
    v.set(u"opening_balance"_s, figureOf(row.value(u"openingBalance"_s)));
    v.set(u"current_balance"_s, figureOf(firstOf(row, {u"currentBalance", u"balance"})));
    v.set(u"currency"_s, textOr(row.value(u"currency"_s), u"BDT"_s));
    v.set(u"is_active"_s, asBool(row.value(u"isActive"_s), true, u"isActive"));
    // The server's ledger account that is this bank account in the books.
    v.set(u"ledger_account_id"_s, text(row.value(u"ledgerAccountId"_s)));
    if (!h.locate({u"BankAccount"_s}))
        return 0;
    // The server's figure does not count a movement this device has not sent yet: taking
    // it would drop that movement from the balance the next one runs on. The figure comes
    // with the first pull after the movement was pushed.
    if (h.id() && unsentMovementOf(cx.connection(), *h.id()))
        v.remove(u"current_balance"_s);
    return h.write();
}

int upsertBankTransaction(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"bank_transactions"_s);
    if (!h.hasServerId())
        return 0;
    const qint64 account
        = h.requireParent(u"bank_accounts"_s, row.value(u"bankAccountId"_s), u"bank_transactions"_s, u"account"_s);
    if (!h.locate({u"BankTransaction"_s}))
        return 0;
    const QJsonValue running = row.value(u"runningBalance"_s);
    MappedValues& v = h.values();
    v.set(u"bank_account_id"_s, account);
    v.set(u"transaction_date"_s, dateOrNow(row.value(u"transactionDate"_s)));
    v.set(u"description"_s, textOr(row.value(u"description"_s), QString()));
    v.set(u"reference"_s, text(row.value(u"reference"_s)));
    v.set(u"debit_amount"_s, figureOf(row.value(u"debitAmount"_s)));
    v.set(u"credit_amount"_s, figureOf(row.value(u"creditAmount"_s)));
    v.set(u"running_balance"_s, isAbsent(running) ? QVariant() : QVariant(figureOf(running)));
    v.set(u"is_reconciled"_s, isTrue(row.value(u"isReconciled"_s)));
    return h.write();
}

int upsertCheque(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"cheques"_s);
    if (!h.hasServerId())
        return 0;
    const auto contact = cx.resolve(u"customers"_s, row.value(u"contactId"_s));
    if (!h.locateEcho({u"Cheque"_s, u"ChequeStatus"_s}, {u"Cheque"_s}))
        return 0;
    MappedValues& v = h.values();
    v.set(u"cheque_number"_s, textOr(row.value(u"chequeNumber"_s), QString()));
    v.set(u"type"_s, textOr(row.value(u"type"_s), u"received"_s));
    v.set(u"bank_name"_s, textOr(row.value(u"bankName"_s), QString()));
    v.set(u"bank_branch"_s, text(row.value(u"bankBranch"_s)));
    v.set(u"account_name"_s, text(row.value(u"accountName"_s)));
    v.set(u"amount"_s, figureOf(row.value(u"amount"_s)));
    v.set(u"issue_date"_s, dateOrNow(row.value(u"issueDate"_s)));
    v.set(u"maturity_date"_s, dateOrNow(row.value(u"maturityDate"_s)));
    if (contact)
        v.set(u"contact_id"_s, *contact);
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"pending"_s));
    return h.write();
}

int upsertLoan(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"loans"_s);
    if (!h.hasServerId() || !h.locateEcho({u"Loan"_s}, {u"Loan"_s}))
        return 0;
    const double principal = figureOf(row.value(u"principalAmount"_s));
    const QJsonValue outstanding = row.value(u"outstandingPrincipal"_s);
    MappedValues& v = h.values();
    v.set(u"loan_code"_s, textOr(row.value(u"loanCode"_s), QString()));
    v.set(u"lender_name"_s, textOr(row.value(u"lenderName"_s), QString()));
    v.set(u"loan_type"_s, textOr(row.value(u"loanType"_s), u"bank"_s));
    v.set(u"principal_amount"_s, principal);
    v.set(u"interest_rate"_s, figureOf(row.value(u"interestRate"_s)));
    v.set(u"tenure_months"_s, intOr(row.value(u"tenureMonths"_s), 12));
    v.set(u"start_date"_s, dateOrNow(row.value(u"startDate"_s)));
    v.set(u"outstanding_principal"_s, isAbsent(outstanding) ? principal : figureOf(outstanding));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"active"_s));
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    return h.write();
}

int upsertBudget(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"budgets"_s);
    if (!h.hasServerId() || !h.locate({u"Budget"_s}))
        return 0;
    MappedValues& v = h.values();
    v.set(u"name"_s, textOr(row.value(u"name"_s), QString()));
    v.set(u"fiscal_year"_s, qint64(wholeOf(row.value(u"fiscalYear"_s), u"fiscalYear"_s).value_or(0)));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"draft"_s));
    v.set(u"description"_s, text(row.value(u"description"_s)));
    const qint64 id = h.writeRow();
    // A budget's heads go to the server inside it, as "lines", and come back so. They
    // are the heads as the server holds them (no edit of the budget is queued here, or
    // the row was skipped above), so the heads without a server id of their own follow
    // them: a file filled anew from the server has no other source of them, and a head
    // added after that re-sends all heads, the lost ones too.
    const QJsonValue lines = row.value(u"lines"_s);
    if (lines.isArray()) {
        DbConnection& c = cx.connection();
        c.execute(u"DELETE FROM budget_lines WHERE budget_id = ? AND (remote_id IS NULL OR remote_id = '')"_s, {id});
        // A head that came as a budget line of its own (under its server id) is here
        // already: each one stands for one of the lines of the same name and allocation.
        std::vector<std::pair<QString, double>> standing;
        for (const SqlRow& r : c.query(
                 u"SELECT account_name, budgeted_amount FROM budget_lines WHERE budget_id = ? ORDER BY id"_s, {id}))
            standing.emplace_back(r.value(u"account_name"_s).toString(), r.value(u"budgeted_amount"_s).toDouble());
        for (const QJsonValue& item : lines.toArray()) {
            MappedValues lv;
            setBudgetLine(cx, lv, id, item.toObject());
            const std::pair<QString, double> head{
                lv.get(u"account_name"_s).toString(), lv.get(u"budgeted_amount"_s).toDouble()};
            const auto same = std::find(standing.begin(), standing.end(), head);
            if (same != standing.end()) {
                standing.erase(same);
                continue;
            }
            cx.write(u"budget_lines"_s, std::nullopt, lv);
        }
    }
    return 1;
}

void upsertBudgetLine(MapperContext& cx, qint64 budgetId, const QString& rowId, const QJsonObject& row)
{
    cx.parkWhileParentPending({u"Budget"_s}, budgetId, u"budget line "_s + rowId);
    MappedValues v;
    v.set(u"remote_id"_s, rowId);
    setBudgetLine(cx, v, budgetId, row);
    // Not here under its server id: a head added here that the server sends back is that
    // head, which takes the id, not a second one beside it.
    std::optional<qint64> id = cx.idByRemote(u"budget_lines"_s, rowId);
    if (!id)
        id = unsentHeadLike(cx.connection(), budgetId, v);
    cx.write(u"budget_lines"_s, id, v);
}

// Asset codes are "FA-" and five digits of the clock, unique on the device where they
// are made: another device, or this one after a reset whose export had not come in yet,
// can give one code to two assets. One keeps it: the asset the server knows with the
// smallest server id, so that every device picks the same one. Every other asset here
// with that code steps on to the next free code, which goes to the server as an edit
// (laid over its CREATE while that is unsent).
static void ledgerStepAsideAssetCode(DbConnection& c, const QString& code)
{
    if (code.isEmpty())
        return;
    const auto group = c.query(u"SELECT id, remote_id FROM fixed_assets WHERE asset_code = ? ORDER BY id"_s, {code});
    if (group.size() < 2)
        return;
    const auto before = [](const QString& a, const QString& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; };
    std::optional<qint64> keeper;
    QString keeperSid;
    for (const SqlRow& r : group) {
        const QString sid = r.value(u"remote_id"_s).toString();
        if (!sid.isEmpty() && (!keeper || before(sid, keeperSid))) {
            keeper = r.value(u"id"_s).toLongLong();
            keeperSid = sid;
        }
    }
    const auto taken = [&c](const QString& candidate) {
        return !c.scalar(u"SELECT 1 FROM fixed_assets WHERE asset_code = ? LIMIT 1"_s, {candidate}).isNull();
    };
    bool ok = false;
    const int start = code.startsWith(u"FA-"_s) ? code.mid(3).toInt(&ok) : 0;
    int step = 0;
    for (const SqlRow& r : group) {
        const qint64 id = r.value(u"id"_s).toLongLong();
        if (keeper && id == *keeper)
            continue;
        if (!keeper) { // none is on the server: the first made keeps it
            keeper = id;
            continue;
        }
        QString next;
        while (next.isEmpty() && ++step <= 100000) {
            const QString candidate = u"FA-"_s + QString::number(((ok ? start : 0) + step) % 100000).rightJustified(5, u'0');
            if (!taken(candidate))
                next = candidate;
        }
        if (next.isEmpty())
            next = code + u'-' + QString::number(id);
        c.execute(u"UPDATE fixed_assets SET asset_code = ? WHERE id = ?"_s, {next, id});
        SyncHelpers::enqueueUpdate(c, u"FixedAsset"_s, id, QJsonObject{{u"assetCode"_s, next}});
    }
}

int upsertFixedAsset(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"fixed_assets"_s);
    if (!h.hasServerId())
        return 0;
    MappedValues& v = h.values();
    v.set(u"asset_code"_s, textOr(row.value(u"assetCode"_s), QString()));
    v.set(u"name"_s, textOr(row.value(u"name"_s), QString()));
    v.set(u"name_bn"_s, text(row.value(u"nameBn"_s)));
    v.set(u"asset_category"_s, textOr(row.value(u"assetCategory"_s), u"equipment"_s));
    if (const auto d = coerceDate(row.value(u"purchaseDate"_s)))
        v.set(u"purchase_date"_s, *d);
    v.set(u"purchase_cost"_s, figureOf(row.value(u"purchaseCost"_s)));
    v.set(u"residual_value"_s, figureOf(row.value(u"residualValue"_s)));
    v.set(u"useful_life_months"_s, intOr(row.value(u"usefulLifeMonths"_s), 60));
    v.set(u"depreciation_method"_s, textOr(row.value(u"depreciationMethod"_s), u"straight_line"_s));
    v.set(u"accumulated_depreciation"_s, figureOf(row.value(u"accumulatedDepreciation"_s)));
    v.set(u"description"_s, text(row.value(u"description"_s)));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"active"_s));
    if (!h.locate({u"FixedAsset"_s, u"AssetDepreciation"_s}))
        return 0;
    // A month's charge still unsent is not in the server's accumulated figure yet:
    // taking that figure would drop the charge here, and the next run would charge the
    // month again. The rest of the row is taken; the figure comes after the push.
    if (h.id() && unsentChargeOf(cx.connection(), *h.id()))
        v.remove(u"accumulated_depreciation"_s);
    h.writeRow();
    ledgerStepAsideAssetCode(cx.connection(), textOr(row.value(u"assetCode"_s), QString()));
    return 1;
}

int upsertAssetDepreciation(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"asset_depreciations"_s);
    if (!h.hasServerId())
        return 0;
    const qint64 asset
        = h.requireParent(u"fixed_assets"_s, row.value(u"assetId"_s), u"asset_depreciations"_s, u"asset"_s);
    QString period = textOr(row.value(u"period"_s), QString());
    if (isAbsent(row.value(u"period"_s))) {
        const auto created = coerceDate(row.value(u"createdAt"_s));
        period = created ? created->toString(u"yyyy-MM"_s) : QString();
    }
    MappedValues& v = h.values();
    v.set(u"asset_id"_s, asset);
    v.set(u"period"_s, period);
    v.set(u"depreciation_amount"_s, figureOf(row.value(u"depreciationAmount"_s)));
    v.set(u"book_value_after"_s, figureOf(row.value(u"bookValueAfter"_s)));
    // No outbox test on a found row: the server's depreciation figures always win.
    if (!h.locate({u"AssetDepreciation"_s}) && !h.id())
        return 0;
    if (!h.id() && !period.isEmpty()) {
        // A charge recorded here comes back as the server's row of the same asset and
        // month; the local row (one per month) takes its id instead of being doubled.
        const QVariant own = cx.connection().scalar(u"SELECT id FROM asset_depreciations WHERE asset_id = ? AND period = ? "
                                                    u"AND (remote_id IS NULL OR remote_id = '') ORDER BY id LIMIT 1"_s,
            {asset, period});
        if (!own.isNull())
            h.adopt(own.toLongLong());
    }
    return h.write();
}

} // namespace brovan::mappers
