// The stand-in's bank accounts and their movements. A new account's balance starts at
// its opening balance; a movement must name its account by server id and moves that
// account's balance by credit − debit, which the account's row (and so the next pull)
// carries, as the server keeps it.
#include "support/sync_stand_in.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void SyncStandIn::mapBanking()
{
    mapCollection("/banking/accounts", "bank_accounts");
    mapCollection("/banking/transactions", "bank_transactions");
}

std::optional<ScriptedResponse> SyncStandIn::handleBanking(const RecordedRequest& request, const std::string& path)
{
    if (request.method != "POST" || (path != "/banking/accounts" && path != "/banking/transactions"))
        return std::nullopt;
    QJsonObject body = request.json().object();
    const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
    if (!requestId.empty() && m_byRequestId.count(requestId))
        return std::nullopt; // a repeat: the first answer again, nothing booked twice
    if (path == "/banking/accounts") {
        if (!body.contains(u"currentBalance"_s))
            body.insert(u"currentBalance"_s, body.value(u"openingBalance"_s).toDouble());
        if (!body.contains(u"isActive"_s))
            body.insert(u"isActive"_s, true);
        return handleLocked(request.method, path, body);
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
