// The stand-in's bank accounts and their movements. A new account's balance starts at
// its opening balance; a movement must name its account by server id and moves that
// account's balance by credit − debit, which the account's row (and so the next pull)
// carries, as the server keeps it. Cheques, loans, budgets (their heads carried in
// "lines") and fixed assets are plain collections (a new cheque starts "pending"); a month's depreciation is posted to
// the assets' path, must name a known asset and raises its accumulated figure.
// Where the chart has a bank group (code 1120), a new bank account gets a ledger account
// under it, as the server opens one for each: transfers and journal lines can name it.
// The two name each other ("ledgerAccountId", "bankAccountId") and are one account: what
// the books post to the ledger account (a payment or tender by card, bKash or transfer, a
// bill paid from the bank, a transfer, a journal line) is a movement of the bank account,
// which the stand-in writes as a bank transaction of its own (it carries "sourceKey", and
// the books do not post it again) and adds to the account's balance. The banking screen's
// balances are then the books' bank, whichever way the money came.
#include "support/sync_stand_in.h"

#include <QJsonDocument>

#include <cmath>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void SyncStandIn::mapBanking()
{
    mapCollection("/banking/accounts", "bank_accounts");
    mapCollection("/banking/transactions", "bank_transactions");
    mapCollection("/banking/cheques", "cheques");
    mapCollection("/loans", "loans");
    mapCollection("/budget", "budgets");
    mapCollection("/fixed-assets", "fixed_assets");
}

std::optional<ScriptedResponse> SyncStandIn::handleDepreciation(const RecordedRequest& request, const std::string& path)
{
    if (request.method != "POST" || path != "/fixed-assets")
        return std::nullopt;
    QJsonObject body = request.json().object();
    if (!body.contains(u"period"_s))
        return std::nullopt; // a new asset
    const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
    if (!requestId.empty()) {
        const auto seen = m_byRequestId.find(requestId);
        if (seen != m_byRequestId.end())
            return seen->second;
    }
    const std::string assetId = body.value(u"assetId"_s).toString().toStdString();
    const auto asset = m_records.find(assetId);
    if (assetId.empty() || asset == m_records.end() || asset->second.collection != "/fixed-assets")
        return ScriptedResponse::json(
            422, QJsonObject{{u"message"_s, u"assetId must name a fixed asset"_s}, {u"statusCode"_s, 422}});
    QJsonObject& a = asset->second.body;
    const double accumulated
        = a.value(u"accumulatedDepreciation"_s).toDouble() + body.value(u"depreciationAmount"_s).toDouble();
    a.insert(u"accumulatedDepreciation"_s, accumulated);
    recordWrite("/fixed-assets", assetId, a, false);
    const std::string id = "srv-" + std::to_string(m_nextId++);
    body.remove(u"remoteId"_s);
    body.insert(u"id"_s, QString::fromStdString(id));
    body.insert(u"bookValueAfter"_s, a.value(u"purchaseCost"_s).toDouble() - accumulated);
    QJsonObject row;
    for (auto it = body.begin(); it != body.end(); ++it)
        row.insert(snakeKey(it.key()), it.value());
    m_rows["asset_depreciations"][id] = row;
    append("asset_depreciations", "U", id, row);
    ScriptedResponse r = ScriptedResponse::json(201, QJsonObject{{u"data"_s, body}});
    if (!requestId.empty())
        m_byRequestId[requestId] = r;
    return r;
}

void SyncStandIn::openLedgerAccount(const std::string& bankAccountId, const QJsonObject& bankAccount)
{
    std::lock_guard lock(m_mutex);
    openLedgerAccountLocked(bankAccountId, bankAccount);
}

void SyncStandIn::openLedgerAccountLocked(const std::string& bankAccountId, const QJsonObject& bankAccount)
{
    std::string group;
    int under = 0;
    for (const auto& [id, rec] : m_records) {
        if (rec.collection != "/accounting/accounts")
            continue;
        if (rec.body.value(u"code"_s).toString() == u"1120"_s)
            group = id;
    }
    if (group.empty() || bankAccountId.empty())
        return;
    for (const auto& [id, rec] : m_records)
        under += rec.collection == "/accounting/accounts" && rec.body.value(u"parentId"_s).toString() == QString::fromStdString(group);
    const std::string id = "acc-" + bankAccountId;
    if (m_records.count(id))
        return;
    const QString bank = bankAccount.value(u"bankName"_s).toString().trimmed();
    const QString name = bankAccount.value(u"name"_s).toString().trimmed();
    QJsonObject account{{u"id"_s, QString::fromStdString(id)}, {u"code"_s, QString::number(1121 + under)},
        {u"name"_s, bank.isEmpty() || name.startsWith(bank) ? name : bank + u' ' + name}, {u"accountType"_s, u"asset"_s},
        {u"accountSubtype"_s, u"bank"_s}, {u"normalBalance"_s, u"debit"_s}, {u"parentId"_s, QString::fromStdString(group)},
        {u"isGroup"_s, false}, {u"isSystem"_s, false}, {u"isActive"_s, true},
        {u"bankAccountId"_s, QString::fromStdString(bankAccountId)}};
    m_records[id] = Record{id, "/accounting/accounts", account};
    m_lists.insert("/accounting/accounts");
    logLedgerRecordLocked(id);
    linkLedgerAccountLocked(bankAccountId, id);
}

void SyncStandIn::linkLedgerAccount(const std::string& bankAccountId, const std::string& ledgerAccountId)
{
    std::lock_guard lock(m_mutex);
    linkLedgerAccountLocked(bankAccountId, ledgerAccountId);
}

void SyncStandIn::linkLedgerAccountLocked(const std::string& bankAccountId, const std::string& ledgerAccountId)
{
    const auto bank = m_records.find(bankAccountId);
    const auto ledger = m_records.find(ledgerAccountId);
    if (bank == m_records.end() || ledger == m_records.end())
        return;
    ledger->second.body.insert(u"bankAccountId"_s, QString::fromStdString(bankAccountId));
    logLedgerRecordLocked(ledgerAccountId);
    bank->second.body.insert(u"ledgerAccountId"_s, QString::fromStdString(ledgerAccountId));
    recordWrite("/banking/accounts", bankAccountId, bank->second.body, false);
}

std::string SyncStandIn::matchedMovement(const Record& payment) const
{
    if (payment.collection != "/accounting/payments")
        return {};
    const std::string txn = payment.body.value(u"bankTransactionId"_s).toString().toStdString();
    const auto it = m_records.find(txn);
    return it != m_records.end() && it->second.collection == "/banking/transactions" ? txn : std::string();
}

void SyncStandIn::settleBankAccounts()
{
    std::lock_guard lock(m_mutex);
    settleBankAccountsLocked();
}

void SyncStandIn::settleBankAccountsLocked()
{
    const BookChart chart = bookChart();
    std::map<QString, std::string> bankOfCode;
    for (const auto& [bank, code] : chart.bankLedger)
        if (const auto it = m_records.find(bank); it != m_records.end() && it->second.collection == "/banking/accounts")
            bankOfCode[code] = bank;
    if (bankOfCode.empty())
        return;
    std::map<std::string, std::string> movementOf; // source key -> bank transaction id
    for (const auto& [id, rec] : m_records)
        if (rec.collection == "/banking/transactions" && rec.body.contains(u"sourceKey"_s))
            movementOf[rec.body.value(u"sourceKey"_s).toString().toStdString()] = id;
    std::set<std::string> posted; // the source keys the books still post to a bank account
    for (const BookEntry& e : bookEntries(chart)) {
        const auto doc = m_records.find(e.docId);
        // An account's opening and the movements entered as such are the account's own,
        // and a payment matched to a movement of the statement came in with that movement.
        if (doc != m_records.end()
            && (doc->second.collection == "/banking/accounts" || doc->second.collection == "/banking/transactions"
                || !matchedMovement(doc->second).empty()))
            continue;
        std::map<QString, double> moved;
        for (const BookLine& l : e.lines)
            if (bankOfCode.count(l.code))
                moved[l.code] += l.debit - l.credit;
        for (const auto& [code, amount] : moved) {
            const double net = std::round(amount * 100) / 100;
            const std::string key = e.docId + '|' + e.kind.toStdString() + '|' + code.toStdString();
            posted.insert(key);
            const std::string bankId = bankOfCode[code];
            QJsonObject& account = m_records[bankId].body;
            double was = 0;
            std::string id;
            if (const auto seen = movementOf.find(key); seen != movementOf.end()) {
                id = seen->second;
                const QJsonObject& m = m_records[id].body;
                was = m.value(u"creditAmount"_s).toDouble() - m.value(u"debitAmount"_s).toDouble();
                if (std::abs(was - net) < 0.005)
                    continue;
            } else if (std::abs(net) < 0.005) {
                continue;
            } else {
                id = "srv-" + std::to_string(m_nextId++);
                movementOf[key] = id;
            }
            // An edited document moves its movement by the difference.
            const double balance = account.value(u"currentBalance"_s).toDouble() + net - was;
            account.insert(u"currentBalance"_s, balance);
            recordWrite("/banking/accounts", bankId, account, false);
            QJsonObject row{{u"id"_s, QString::fromStdString(id)}, {u"bankAccountId"_s, QString::fromStdString(bankId)},
                {u"transactionDate"_s, e.at}, {u"description"_s, e.description}, {u"reference"_s, e.number},
                {u"creditAmount"_s, std::max(0.0, net)}, {u"debitAmount"_s, std::max(0.0, -net)}, {u"runningBalance"_s, balance},
                {u"isReconciled"_s, false}, {u"sourceKey"_s, QString::fromStdString(key)}};
            keepRecord(Record{id, "/banking/transactions", row});
            m_lists.insert("/banking/transactions");
            recordWrite("/banking/transactions", id, row, false);
        }
    }
    // A posting the books no longer make (its document deleted or cancelled, paid another
    // way, or from another account) takes its movement, and the movement's amount, away.
    for (const auto& [key, id] : movementOf) {
        if (posted.count(key))
            continue;
        const QJsonObject m = m_records[id].body;
        const std::string bankId = m.value(u"bankAccountId"_s).toString().toStdString();
        if (const auto bank = m_records.find(bankId); bank != m_records.end() && bank->second.collection == "/banking/accounts") {
            QJsonObject& account = bank->second.body;
            account.insert(u"currentBalance"_s, account.value(u"currentBalance"_s).toDouble()
                    - (m.value(u"creditAmount"_s).toDouble() - m.value(u"debitAmount"_s).toDouble()));
            recordWrite("/banking/accounts", bankId, account, false);
        }
        recordWrite("/banking/transactions", id, {}, true);
        m_records.erase(id);
    }
}

std::optional<ScriptedResponse> SyncStandIn::handleBanking(const RecordedRequest& request, const std::string& path)
{
    if (auto depreciation = handleDepreciation(request, path))
        return depreciation;
    if (request.method != "POST"
        || (path != "/banking/accounts" && path != "/banking/transactions" && path != "/banking/cheques"))
        return std::nullopt;
    QJsonObject body = request.json().object();
    const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
    if (!requestId.empty() && m_byRequestId.count(requestId))
        return std::nullopt; // a repeat: the first answer again, nothing booked twice
    if (path == "/banking/cheques") {
        // A new cheque is sent without its state: the server starts it "pending".
        if (!body.contains(u"status"_s))
            body.insert(u"status"_s, u"pending"_s);
        return handleLocked(request.method, path, body);
    }
    if (path == "/banking/accounts") {
        if (!body.contains(u"currentBalance"_s))
            body.insert(u"currentBalance"_s, body.value(u"openingBalance"_s).toDouble());
        if (!body.contains(u"isActive"_s))
            body.insert(u"isActive"_s, true);
        ScriptedResponse made = handleLocked(request.method, path, body);
        const QJsonObject data = QJsonDocument::fromJson(QByteArray::fromStdString(made.body)).object().value(u"data"_s).toObject();
        if (made.status / 100 == 2)
            openLedgerAccountLocked(data.value(u"id"_s).toString().toStdString(), data);
        return made;
    }
    const std::string accountId = body.value(u"bankAccountId"_s).toString().toStdString();
    const auto account = m_records.find(accountId);
    if (accountId.empty() || account == m_records.end() || account->second.collection != "/banking/accounts")
        return ScriptedResponse::json(
            422, QJsonObject{{u"message"_s, u"bankAccountId must name a bank account"_s}, {u"statusCode"_s, 422}});
    const double balance = account->second.body.value(u"currentBalance"_s).toDouble()
        + body.value(u"creditAmount"_s).toDouble() - body.value(u"debitAmount"_s).toDouble();
    account->second.body.insert(u"currentBalance"_s, balance);
    recordWrite("/banking/accounts", accountId, account->second.body, false);
    body.insert(u"runningBalance"_s, balance);
    if (!body.contains(u"isReconciled"_s))
        body.insert(u"isReconciled"_s, false);
    return handleLocked(request.method, path, body);
}

} // namespace brovan::test
