#pragma once

#include "core/utils/id_value_map.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

// What the dues of parties are made of, read once from the local tables: the party
// itself, its documents (invoices, purchases, goods received notes) and its payments.
struct DueParty {
    qint64 id = 0;
    QString contactType;
    double openingBalance = 0;
    std::optional<QString> remoteId;
};
struct DueDocument {
    std::optional<qint64> partyId;
    QString status;
    double total = 0; // grand total, or a note's total amount
    double paid = 0;
    std::optional<QString> currency;
    std::optional<double> exchangeRate;
    bool onServer = false; // has a server id
};
struct DuePayment {
    std::optional<qint64> partyId;
    QString status;
    double amount = 0;
    std::optional<QString> currency;
    std::optional<double> exchangeRate;
};

// Party local id → due. Customers: positive is owed to the business; suppliers:
// positive is owed by the business.
using PartyDueMap = IdValueMap;
// Server id → the server's outstanding balance, as the server's answer lists them.
using ServerDueMap = QHash<QString, double>;

// A document counts unless it is a draft or voided, in any letter case.
bool isLiveDocStatus(const QString& status);

// Opening balance + live invoices − their paid part while not on the server − confirmed
// receipts, for every contact of type "customer" or "both". Documents and payments are
// grouped by party in one pass each.
PartyDueMap computeCustomerDues(const std::vector<DueParty>& parties, const std::vector<DueDocument>& invoices,
    const std::vector<DuePayment>& payments);
// The same for "supplier" or "both": live purchases, plus goods received notes whose
// status is "complete" or "received", minus confirmed payments.
// A purchase return (`returns`, each a supplier and the total it takes back) lowers the
// supplier's due as the server's books do.
PartyDueMap computeSupplierDues(const std::vector<DueParty>& parties, const std::vector<DueDocument>& purchases,
    const std::vector<DueDocument>& goodsReceived, const std::vector<DuePayment>& payments,
    const std::vector<DuePayment>& returns = {});
// The server's figure replaces the local one for every party whose server id it lists
// (when it lists any).
PartyDueMap resolveDues(PartyDueMap local, const std::vector<DueParty>& parties, const ServerDueMap& server);
// The same with the server's figures already matched to local ids (matchServerDues).
PartyDueMap resolveDues(PartyDueMap local, const PartyDueMap& serverByLocalId);
// The server's figures by the local id of each party whose server id the answer lists.
PartyDueMap matchServerDues(const std::vector<DueParty>& parties, const ServerDueMap& server);

// One answer of the server, matched to local ids once: the dues are worked out again on
// every local write, and the parties' server ids seldom change between two answers, so
// each working-out compares the parties' server ids with those of the last match (in
// order, by their text) and matches again only when one differs, instead of looking
// every party up by its server id text.
class ServerDueMatch {
public:
    void setAnswer(ServerDueMap answer);
    const ServerDueMap& answer() const { return m_answer; }
    // The answer's figures by local id for these parties.
    const PartyDueMap& byLocalId(const std::vector<DueParty>& parties);

private:
    bool sameServerIds(const std::vector<DueParty>& parties) const;

    ServerDueMap m_answer;
    PartyDueMap m_matched;
    // The local and server id of every party with a server id at the last match.
    std::vector<std::pair<qint64, QString>> m_serverIds;
    bool m_matchedOnce = false;
};
// Reads the answer of GET "/accounting/contacts?type=…": each entry's
// "outstandingBalance" (0 when absent) under its "id" (text or number).
ServerDueMap serverDuesFromJson(const QJsonValue& answer);
// The page count of that answer ("meta.totalPages"), or none for an answer without one
// (a list given whole).
std::optional<int> dueListPages(const QJsonValue& answer);

// The collection schedule's tiers in order, with their translated labels.
QList<QPair<QString, QString>> _kTierBn();

} // namespace brovan
