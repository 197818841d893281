// The stand-in's accounting resources: the chart of accounts (listed by type, a new
// account), manual journal entries (a draft made, then posted; a posted manual entry
// voided; an entry made from a source document refused), the payments of the payment
// screens (one per client request id) and a contact's ledger worked out from its
// invoices and payments. Answers go in the envelope `accountingEnvelope` names; refusals
// carry a "message". Accounts and entries are logged as the change log carries them.
#include "support/sync_stand_in.h"

#include <QDate>
#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

std::vector<std::string> accountingSegments(const std::string& rawPath)
{
    std::vector<std::string> out;
    for (const QString& s : QString::fromStdString(rawPath).split(u'/', Qt::SkipEmptyParts))
        out.push_back(QUrl::fromPercentEncoding(s.toUtf8()).toStdString());
    return out;
}

ScriptedResponse refusal(int status, const QString& message)
{
    return ScriptedResponse::json(status, QJsonObject{{u"message"_s, message}});
}

QJsonObject snakeOf(const QJsonObject& o)
{
    QJsonObject out;
    for (auto it = o.begin(); it != o.end(); ++it)
        out.insert(SyncStandIn::snakeKey(it.key()), it.value());
    return out;
}

} // namespace

void SyncStandIn::logLedgerRecord(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    logLedgerRecordLocked(id);
}

void SyncStandIn::logLedgerRecordLocked(const std::string& id)
{
    const auto it = m_records.find(id);
    if (it == m_records.end())
        return;
    const Record& rec = it->second;
    const auto put = [this](const std::string& table, const std::string& rowId, QJsonObject row) {
        row.insert(u"id"_s, QString::fromStdString(rowId));
        m_rows[table][rowId] = row;
        append(table, "U", rowId, row);
    };
    if (rec.collection == "/accounting/accounts") {
        QJsonObject row = rec.body;
        row.insert(u"id"_s, QString::fromStdString(id));
        put("accounts", id, snakeOf(row));
        return;
    }
    if (rec.collection != "/accounting/journal-entries")
        return;
    QJsonObject header = rec.body;
    header.remove(u"lines"_s);
    header.remove(u"clientRequestId"_s);
    put("journal_entries", id, snakeOf(header));
    for (const QJsonValue& v : rec.body.value(u"lines"_s).toArray()) {
        QJsonObject line = v.toObject();
        line.remove(u"account"_s);
        line.insert(u"journalEntryId"_s, QString::fromStdString(id));
        put("journal_entry_lines", line.value(u"id"_s).toString().toStdString(), snakeOf(line));
    }
}

std::optional<ScriptedResponse> SyncStandIn::handleAccounting(const RecordedRequest& request, const std::string& path)
{
    const auto answer = [this](int status, const QJsonValue& value, std::optional<QJsonObject> meta = std::nullopt) {
        // A paged list is {"data": [...], "meta": {...}} in the plain envelope.
        QJsonValue inner = value;
        if (meta)
            inner = QJsonObject{{u"data"_s, value}, {u"meta"_s, *meta}};
        if (accountingEnvelope == "bare")
            return ScriptedResponse::json(status, value);
        if (accountingEnvelope == "data.data")
            return ScriptedResponse::json(status, QJsonObject{{u"data"_s, meta ? inner : QJsonObject{{u"data"_s, value}}}});
        return ScriptedResponse::json(status, meta ? inner : QJsonObject{{u"data"_s, value}});
    };
    const auto withId = [](const Record& r) {
        QJsonObject o = r.body;
        o.insert(u"id"_s, QString::fromStdString(r.id));
        o.remove(u"clientRequestId"_s);
        return o;
    };
    const std::vector<std::string> seg = accountingSegments(path);
    if (seg.size() < 2 || seg[0] != "accounting")
        return std::nullopt;

    // ---- accounts ----
    if (path == "/accounting/accounts" && request.method == "GET") {
        const QString type = request.param("accountType");
        // In the order of their codes, as a chart of accounts is read.
        std::vector<const Record*> accounts;
        for (const auto& [id, rec] : m_records)
            if (rec.collection == "/accounting/accounts"
                && (type.isEmpty() || rec.body.value(u"accountType"_s).toString() == type))
                accounts.push_back(&rec);
        std::stable_sort(accounts.begin(), accounts.end(), [](const Record* a, const Record* b) {
            return a->body.value(u"code"_s).toString() < b->body.value(u"code"_s).toString();
        });
        QJsonArray list;
        for (const Record* r : accounts)
            list.append(withId(*r));
        return answer(200, list);
    }
    if (path == "/accounting/accounts" && request.method == "POST") {
        const QJsonObject body = request.json().object();
        const QString code = body.value(u"code"_s).toString().trimmed();
        if (code.isEmpty() || body.value(u"name"_s).toString().trimmed().isEmpty())
            return refusal(422, u"code and name are required"_s);
        for (const auto& [id, rec] : m_records)
            if (rec.collection == "/accounting/accounts" && rec.body.value(u"code"_s).toString() == code)
                return refusal(409, u"an account with code %1 exists"_s.arg(code));
        const std::string id = "acs-" + std::to_string(m_nextId++);
        QJsonObject stored = body;
        stored.insert(u"isActive"_s, true);
        stored.insert(u"isSystem"_s, false);
        m_records[id] = Record{id, "/accounting/accounts", stored};
        logLedgerRecordLocked(id);
        return answer(201, withId(m_records[id]));
    }

    // ---- journal entries ----
    if (path == "/accounting/journal-entries" && request.method == "GET") {
        std::vector<const Record*> entries;
        for (const auto& [id, rec] : m_records)
            if (rec.collection == "/accounting/journal-entries")
                entries.push_back(&rec);
        // Newest first, by date and then by the order they were made.
        std::sort(entries.begin(), entries.end(), [](const Record* a, const Record* b) {
            const QString da = a->body.value(u"entryDate"_s).toString(), db = b->body.value(u"entryDate"_s).toString();
            return da != db ? da > db : idOrdinal(a->id) > idOrdinal(b->id);
        });
        const int limit = std::max(1, request.param("limit").isEmpty() ? 20 : request.param("limit").toInt());
        const int page = std::max(1, request.param("page").isEmpty() ? 1 : request.param("page").toInt());
        QJsonArray list;
        for (size_t i = size_t((page - 1) * limit); i < entries.size() && list.size() < limit; ++i)
            list.append(withId(*entries[i]));
        const int pages = std::max(1, int((entries.size() + size_t(limit) - 1) / size_t(limit)));
        return answer(200, list, QJsonObject{{u"page"_s, page}, {u"totalPages"_s, pages}, {u"total"_s, int(entries.size())}});
    }
    if (path == "/accounting/journal-entries" && request.method == "POST") {
        const QJsonObject body = request.json().object();
        const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
        if (!requestId.empty())
            if (const auto seen = m_byRequestId.find(requestId); seen != m_byRequestId.end())
                return seen->second;
        QJsonArray lines;
        for (const QJsonValue& v : body.value(u"lines"_s).toArray()) {
            QJsonObject line = v.toObject();
            const std::string accountId = line.value(u"accountId"_s).toString().toStdString();
            const auto account = m_records.find(accountId);
            if (account == m_records.end() || account->second.collection != "/accounting/accounts")
                return refusal(422, u"unknown account %1"_s.arg(QString::fromStdString(accountId)));
            line.insert(u"id"_s, QString::fromStdString("jel-" + std::to_string(m_nextId++)));
            line.insert(u"account"_s, QJsonObject{{u"id"_s, QString::fromStdString(accountId)},
                                          {u"code"_s, account->second.body.value(u"code"_s)},
                                          {u"name"_s, account->second.body.value(u"name"_s)}});
            lines.append(line);
        }
        if (lines.size() < 2)
            return refusal(422, u"an entry needs at least two lines"_s);
        ++m_createAttempts;
        const std::string id = "je-" + std::to_string(m_nextId++);
        int count = 0;
        for (const auto& [rid, rec] : m_records)
            count += rec.collection == "/accounting/journal-entries";
        QJsonObject stored{{u"entryNumber"_s, u"JE-%1"_s.arg(count + 1, 5, 10, QLatin1Char('0'))},
            {u"entryDate"_s, body.value(u"entryDate"_s)}, {u"description"_s, body.value(u"description"_s)},
            {u"status"_s, u"draft"_s}, {u"lines"_s, lines}};
        m_records[id] = Record{id, "/accounting/journal-entries", stored};
        logLedgerRecordLocked(id);
        ScriptedResponse r = answer(201, withId(m_records[id]));
        if (!requestId.empty())
            m_byRequestId[requestId] = r;
        return r;
    }
    if (seg.size() == 4 && seg[1] == "journal-entries" && request.method == "POST" && (seg[3] == "post" || seg[3] == "void")) {
        const auto it = m_records.find(seg[2]);
        if (it == m_records.end() || it->second.collection != "/accounting/journal-entries")
            return refusal(404, u"journal entry not found"_s);
        QJsonObject& entry = it->second.body;
        const QString status = entry.value(u"status"_s).toString(u"draft"_s);
        if (seg[3] == "post") {
            if (status != u"draft"_s)
                return refusal(409, u"only a draft can be posted"_s);
            double debit = 0, credit = 0;
            for (const QJsonValue& v : entry.value(u"lines"_s).toArray()) {
                debit += v.toObject().value(u"debitAmount"_s).toDouble();
                credit += v.toObject().value(u"creditAmount"_s).toDouble();
            }
            if (debit <= 0 || std::abs(debit - credit) >= 0.01)
                return refusal(422, u"debits and credits do not balance"_s);
            entry.insert(u"status"_s, u"posted"_s);
        } else {
            if (entry.contains(u"referenceType"_s) && !entry.value(u"referenceType"_s).isNull())
                return refusal(422, u"an entry made from a document is voided from that document"_s);
            if (status != u"posted"_s)
                return refusal(409, u"only a posted entry can be voided"_s);
            entry.insert(u"status"_s, u"voided"_s);
        }
        logLedgerRecordLocked(seg[2]);
        return answer(200, withId(it->second));
    }

    // ---- the payment screens' payments ----
    if (path == "/accounting/payments" && request.method == "POST" && request.json().object().contains(u"autoConfirm"_s)) {
        const QJsonObject body = request.json().object();
        const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
        ++m_createAttempts;
        if (!requestId.empty())
            if (const auto seen = m_byRequestId.find(requestId); seen != m_byRequestId.end())
                return seen->second;
        // Taken as the outbox's pushes of the same resource are: the client checks the
        // party and the amount.
        const std::string id = "pay-" + std::to_string(m_nextId++);
        int count = 0;
        for (const auto& [rid, rec] : m_records)
            count += rec.collection == "/accounting/payments";
        QJsonObject stored = body;
        stored.remove(u"autoConfirm"_s);
        stored.insert(u"paymentNumber"_s, u"PAY-%1"_s.arg(count + 1, 5, 10, QLatin1Char('0')));
        stored.insert(u"status"_s, u"confirmed"_s);
        // The row devices pull carries its id, as every record of the change log does.
        stored.insert(u"id"_s, QString::fromStdString(id));
        m_records[id] = Record{id, "/accounting/payments", stored};
        m_lists.insert("/accounting/payments");
        settleOnAccountLocked(id);
        recordWrite("/accounting/payments", id, m_records[id].body, false);
        ScriptedResponse r = answer(201, withId(m_records[id]));
        if (!requestId.empty())
            m_byRequestId[requestId] = r;
        return r;
    }

    // ---- a contact's ledger: its lines in the books, as its due is ----
    if (seg.size() == 4 && seg[1] == "contacts" && seg[3] == "ledger" && request.method == "GET") {
        const std::string contactId = seg[2];
        const auto contact = m_records.find(contactId);
        if (contact == m_records.end() || contact->second.collection != "/accounting/contacts")
            return refusal(404, u"contact not found"_s);
        // One row for each entry of the books on the party's receivable or payable, the
        // entries the party's due adds up (partyTotals): its opening balance, its live
        // invoices and bills with what was paid with them, its payments and returns. A
        // voided document's entry and its reversal cancel and are left out as there; a
        // draft is in no book.
        struct Row {
            QDate day;
            QString date;
            QString description, ref, type;
            double debit = 0, credit = 0;
            long long made = 0; // when its record was made among the others, seeded or posted
        };
        std::vector<Row> rows;
        for (const BookEntry& e : bookEntries(bookChart(), true)) {
            if (e.partyId != contactId)
                continue;
            if (voidedDocument(e))
                continue;
            Row r{e.date, e.at, e.description, e.number, e.kind, 0, 0, e.made};
            for (const BookLine& l : e.lines)
                if (l.party) {
                    r.debit += l.debit;
                    r.credit += l.credit;
                }
            if (r.debit < 0.005 && r.credit < 0.005)
                continue;
            if (e.kind == u"opening"_s) {
                r.type = u"opening_balance"_s;
                r.description = u"Opening balance"_s;
                r.ref.clear();
            } else if (e.kind == u"sale"_s) {
                r.type = u"invoice"_s;
                r.description = u"Invoice "_s + e.number;
            } else if (e.kind == u"receipt"_s) {
                r.type = u"payment"_s;
                r.description = u"Payment "_s + e.number;
            }
            rows.push_back(r);
        }
        // Within a day, in the order the records were made: a payment carries its day only,
        // a sale its time as well, so their times' text does not order them (a day alone
        // sorts before every time of it), nor do their ids (each seeded kind numbers apart).
        std::stable_sort(rows.begin(), rows.end(),
            [](const Row& a, const Row& b) { return a.day != b.day ? a.day < b.day : a.made < b.made; });
        QJsonArray list;
        double balance = 0;
        for (const Row& r : rows) {
            balance += r.debit - r.credit;
            list.append(QJsonObject{{u"entryDate"_s, r.date}, {u"description"_s, r.description}, {u"refNumber"_s, r.ref},
                {u"entryType"_s, r.type}, {u"debit"_s, r.debit}, {u"credit"_s, r.credit}, {u"balance"_s, balance}});
        }
        return answer(200, list);
    }
    return std::nullopt;
}

} // namespace brovan::test
