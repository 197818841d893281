// The stand-in's bank-statement calls: a CSV statement read into rows with duplicates
// flagged, the chosen rows imported as bank transactions, invoices with a balance due
// offered for money received, a match applied as a payment, the reconciliation figures
// of an account and the reconciled toggle. What they create reaches devices through the
// change log, as the server's own writes do.
#include "support/stand_in_taka_rate.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

// Splits first and decodes each piece after, so an encoded slash stays inside its id. Empty pieces
// are dropped, which keeps the positions fixed: "/banking/accounts/b1/import/preview" gives
// "banking" at 0, the id at 2 and "preview" at 4.
std::vector<QString> bankSegments(const std::string& path)
{
    std::vector<QString> out;
    for (const QString& s : QString::fromStdString(path).split(u'/', Qt::SkipEmptyParts))
        out.push_back(QUrl::fromPercentEncoding(s.toUtf8()));
    return out;
}

// Reads one CSV line a character at a time, with quoted telling whether a comma is text or a
// separator: "Rent, May",500 gives the two cells Rent, May and 500. Cells are trimmed, quoted ones
// too, and even an empty line gives one empty cell.
QStringList statementCells(const QString& line)
{
    QStringList out;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote character. Both are consumed
            // here; without the extra step the second would be taken for the closing quote.
            if (ch == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (ch == u'"')
                quoted = false;
            else
                cell += ch;
        } else if (ch == u'"')
            quoted = true;
        else if (ch == u',') {
            out << cell.trimmed();
            cell.clear();
        } else
            cell += ch;
    }
    // The last cell has no comma after it, so it is added here; a line that ends in a comma gets
    // an empty last cell.
    out << cell.trimmed();
    return out;
}

// Amounts are doubles, so equality means less than half a hundredth apart: 0.1 + 0.2 and 0.3 count
// as the same, 10.00 and 10.01 do not.
bool sameAmount(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

double bankMoney(double v)
{
    return std::round(v * 100) / 100;
}

// What an invoice still owes in taka, the statement's money: its own rest at its rate.
double takaDue(const QJsonObject& invoice)
{
    // Rounded after the rate is applied: 100 in all with 40 paid, at a rate of 120, is 7200 due. A
    // missing paidAmount counts as 0.
    return bankMoney((invoice.value(u"totalAmount"_s).toDouble() - invoice.value(u"paidAmount"_s).toDouble()) * takaRate(invoice));
}

// Renames the keys of the top level only; the values, nested objects included, go into the row as
// they are.
QJsonObject bankSnakeRow(const QJsonObject& body)
{
    QJsonObject row;
    for (auto it = body.begin(); it != body.end(); ++it)
        row.insert(SyncStandIn::snakeKey(it.key()), it.value());
    return row;
}

} // namespace

std::optional<ScriptedResponse> SyncStandIn::handleBankImport(const RecordedRequest& request, const std::string& path)
{
    const std::vector<QString> seg = bankSegments(path);
    // Four segments are the least these calls have, and the test lets seg[2] and seg[3] be read
    // below without further checks. A shorter path such as "/banking/accounts/b1" is left to the
    // caller.
    if (seg.size() < 4 || seg[0] != u"banking"_s)
        return std::nullopt;
    const auto ok = [](const QJsonValue& data) { return ScriptedResponse::json(200, QJsonObject{{u"data"_s, data}}); };
    const auto refuse = [](int status, const QString& message) {
        return ScriptedResponse::json(status, QJsonObject{{u"message"_s, message}});
    };
    // A write of the server's own: the record, its table row and a change-log entry.
    const auto store = [this](const std::string& collection, const std::string& table, const QJsonObject& body) {
        const std::string id = body.value(u"id"_s).toString().toStdString();
        keepRecord(Record{id, collection, body}); // a reconcile or a match rewrites it: its stamp stays
        // A mapped collection is written through recordWrite and leaves here. For any other, the
        // table name is used to build the row and log it directly.
        if (m_mappings.count(collection)) {
            recordWrite(collection, id, body, false);
            return;
        }
        const QJsonObject row = bankSnakeRow(body);
        m_rows[table][id] = row;
        append(table, "U", id, row);
    };
    // Gives pointers into m_records, so they are for reading at once, before records are removed.
    // The order comes from idOrdinal and not from the container, as ids compared as text would put
    // "srv-10" before "srv-9".
    const auto transactionsOf = [this](const QString& accountId) {
        std::vector<Record*> out;
        for (auto& [id, rec] : m_records)
            if (rec.collection == "/banking/transactions" && rec.body.value(u"bankAccountId"_s).toString() == accountId)
                out.push_back(&rec);
        std::sort(out.begin(), out.end(), [](const Record* a, const Record* b) { return idOrdinal(a->id) < idOrdinal(b->id); });
        return out;
    };
    // Null both for an unknown id and for an id that belongs to another collection.
    const auto account = [this](const QString& id) -> Record* {
        const auto it = m_records.find(id.toStdString());
        return it != m_records.end() && it->second.collection == "/banking/accounts" ? &it->second : nullptr;
    };
    // Credit comes first, debit second; the structured bindings below rely on that order.
    const auto money = [](const Record* r) {
        return std::pair(r->body.value(u"creditAmount"_s).toDouble(), r->body.value(u"debitAmount"_s).toDouble());
    };

    if (seg[1] == u"accounts"_s) {
        Record* acct = account(seg[2]);
        const QString accountId = seg[2];
        // Joins the tail into one name, so "match-suggestions" and "import/preview" can be
        // compared alike.
        const QString action = seg.size() == 4 ? seg[3] : seg[3] + u"/"_s + seg[4];
        const bool known = action == u"import/preview"_s || action == u"import/confirm"_s
            || action == u"match-suggestions"_s || action == u"reconciliation-summary"_s;
        // Tested before the account, so a path with some other action goes on to the caller
        // instead of getting a 404 here. Past both tests acct is not null.
        if (!known)
            return std::nullopt;
        if (!acct)
            return refuse(404, u"bank account not found"_s);

        if (request.method == "POST" && action == u"import/preview"_s) {
            const auto file = request.parts.find("file");
            if (file == request.parts.end())
                return refuse(400, u"a file is required"_s);
            // Goes by the file name's ending alone. This and a statement without rows are answered
            // with 200, an empty list and an error text, so a client has to look at the error
            // field and not only at the status.
            if (!QString::fromStdString(file->second.filename).endsWith(u".csv"_s, Qt::CaseInsensitive))
                return ok(QJsonObject{{u"rows"_s, QJsonArray()}, {u"error"_s, u"Only CSV statements can be read here"_s}});
            QString text = QString::fromUtf8(file->second.content);
            // A byte order mark left at the start would become part of the first header name, and
            // that column would not be found.
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
            // The header is one of the lines, so a statement needs at least two.
            if (lines.size() < 2)
                return ok(QJsonObject{{u"rows"_s, QJsonArray()}, {u"error"_s, u"The statement has no rows"_s}});
            // Columns are found by their lower-cased names, so their order and case are free.
            // Trimming the line also takes off the carriage return of Windows line ends.
            const QStringList header = statementCells(lines.first().trimmed().toLower());
            const auto existing = transactionsOf(accountId);
            QJsonArray rows;
            for (int i = 1; i < lines.size(); ++i) {
                const QStringList cells = statementCells(lines[i].trimmed());
                // Empty when the column is missing or the row is too short, so an incomplete
                // statement gives blank fields and not an index out of range.
                const auto cell = [&](const QString& name) {
                    const int at = int(header.indexOf(name));
                    return at >= 0 && at < cells.size() ? cells[at] : QString();
                };
                // A blank cell, or one that does not read as a plain number, becomes 0; that is
                // how a row with only a debit gets a credit of 0.
                QJsonObject row{{u"date"_s, cell(u"date"_s)}, {u"description"_s, cell(u"description"_s)},
                    {u"debitAmount"_s, cell(u"debit"_s).toDouble()}, {u"creditAmount"_s, cell(u"credit"_s).toDouble()}};
                if (!cell(u"balance"_s).isEmpty())
                    row.insert(u"runningBalance"_s, cell(u"balance"_s).toDouble());
                if (!cell(u"reference"_s).isEmpty())
                    row.insert(u"reference"_s, cell(u"reference"_s));
                // A movement of the same day and amounts is taken for one already booked.
                bool duplicate = false;
                // Day, credit and debit must all agree. The first ten characters are the day, so
                // "2026-05-03" in the statement meets a stored "2026-05-03T00:00:00.000". The
                // comparison is with booked movements only, not with other rows of the same
                // statement.
                for (const Record* t : existing) {
                    const auto [credit, debit] = money(t);
                    if (t->body.value(u"transactionDate"_s).toString().left(10) == cell(u"date"_s).left(10)
                        && sameAmount(credit, row.value(u"creditAmount"_s).toDouble())
                        && sameAmount(debit, row.value(u"debitAmount"_s).toDouble()))
                        duplicate = true;
                }
                // The confirm step reads this flag back from the rows it is sent and does not
                // compare again.
                row.insert(u"isDuplicate"_s, duplicate);
                if (duplicate)
                    row.insert(u"reason"_s, u"Already in the account"_s);
                rows.append(row);
            }
            return ok(QJsonObject{{u"rows"_s, rows}});
        }
        if (request.method == "POST" && action == u"import/confirm"_s) {
            const QJsonValue rows = request.json().object().value(u"rows"_s);
            if (!rows.isArray())
                return refuse(400, u"rows must be a list"_s);
            // Starts from the current balance, or from the opening balance while the account has
            // no current one.
            double balance = acct->body.value(u"currentBalance"_s).toDouble(acct->body.value(u"openingBalance"_s).toDouble());
            int imported = 0;
            for (const QJsonValue& v : rows.toArray()) {
                const QJsonObject row = v.toObject();
                // A flagged row is neither booked nor counted, and it leaves the balance alone.
                if (row.value(u"isDuplicate"_s).toBool())
                    continue;
                const double credit = row.value(u"creditAmount"_s).toDouble();
                const double debit = row.value(u"debitAmount"_s).toDouble();
                // Each movement carries the balance after it: from 1000, a credit of 500 and then
                // a debit of 200 store 1500 and 1300. The statement's own running balance is not
                // used.
                balance += credit - debit;
                const QString id = QStringLiteral("srv-%1").arg(m_nextId++);
                QString day = row.value(u"date"_s).toString();
                // A bare day is ten characters and is stored as midnight; a longer value is kept
                // as it came.
                if (day.size() == 10)
                    day += u"T00:00:00.000"_s;
                store("/banking/transactions", "bank_transactions",
                    QJsonObject{{u"id"_s, id}, {u"bankAccountId"_s, accountId}, {u"transactionDate"_s, day},
                        {u"description"_s, row.value(u"description"_s)}, {u"reference"_s, row.value(u"reference"_s)},
                        {u"debitAmount"_s, debit}, {u"creditAmount"_s, credit}, {u"runningBalance"_s, balance},
                        {u"isReconciled"_s, false}});
                ++imported;
            }
            // The account is written once, after the rows, with the last balance. The change is
            // made on a copy and passed through store, so that it reaches the change log too.
            QJsonObject acctBody = acct->body;
            acctBody.insert(u"currentBalance"_s, balance);
            store("/banking/accounts", "bank_accounts", acctBody);
            return ok(QJsonObject{{u"imported"_s, imported}});
        }
        if (request.method == "GET" && action == u"match-suggestions"_s) {
            // Every movement not yet reconciled; money received with the invoices whose
            // balance due it could pay (an exact amount first), money paid out with none.
            QJsonArray list;
            // These count movements, not invoices: one with three suggestions adds 1 to matched.
            int matched = 0, unmatched = 0;
            for (const Record* t : transactionsOf(accountId)) {
                const auto [credit, debit] = money(t);
                if (t->body.value(u"isReconciled"_s).toBool())
                    continue;
                std::vector<std::pair<double, QJsonObject>> candidates;
                for (const auto& [iid, inv] : m_records) {
                    // Money paid out leaves the invoice loop at once, so it ends with no
                    // suggestions and counts as unmatched.
                    if (credit <= 0)
                        break;
                    if (inv.collection != "/accounting/invoices" || inv.body.value(u"status"_s).toString() == u"voided"_s)
                        continue;
                    const double due = takaDue(inv.body);
                    if (due < 0.005)
                        continue;
                    // For a credit of 500, a due of 500 scores 0.95, a due of 800 scores 0.6 as a
                    // part payment, and a due of 300 scores 0.4 because the money is more than is
                    // owed.
                    const double score = sameAmount(due, credit) ? 0.95 : due > credit ? 0.6 : 0.4;
                    QJsonObject c{{u"invoiceId"_s, QString::fromStdString(iid)},
                        {u"invoiceNumber"_s, inv.body.value(u"invoiceNumber"_s).toString(QString::fromStdString(iid))},
                        {u"balanceDue"_s, due}, {u"score"_s, score}};
                    if (sameAmount(due, credit))
                        c.insert(u"reason"_s, u"Same amount"_s);
                    candidates.emplace_back(score, c);
                }
                // The sort is stable, so invoices with the same score keep the order of m_records
                // and the answer stays repeatable.
                std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
                QJsonArray suggestions;
                for (const auto& c : candidates)
                    suggestions.append(c.second);
                (suggestions.isEmpty() ? unmatched : matched) += 1;
                list.append(QJsonObject{{u"id"_s, QString::fromStdString(t->id)},
                    {u"transactionDate"_s, t->body.value(u"transactionDate"_s)}, {u"description"_s, t->body.value(u"description"_s)},
                    {u"debitAmount"_s, debit}, {u"creditAmount"_s, credit}, {u"suggestions"_s, suggestions}});
            }
            return ok(QJsonObject{{u"transactions"_s, list}, {u"matched"_s, matched}, {u"unmatched"_s, unmatched}});
        }
        if (request.method == "GET" && action == u"reconciliation-summary"_s) {
            double credits = 0, debits = 0;
            for (const Record* t : transactionsOf(accountId)) {
                if (t->body.value(u"isReconciled"_s).toBool())
                    continue;
                const auto [credit, debit] = money(t);
                credits += credit;
                debits += debit;
            }
            const double current = acct->body.value(u"currentBalance"_s).toDouble(acct->body.value(u"openingBalance"_s).toDouble());
            // The adjusted balance takes the open movements back out: a current 1300 with 500 of
            // credits and 200 of debits not yet reconciled gives 1000. With everything reconciled
            // it equals the current balance.
            return ok(QJsonObject{{u"account"_s, QJsonObject{{u"id"_s, accountId}, {u"name"_s, acct->body.value(u"name"_s)},
                                                     {u"currentBalance"_s, current}}},
                {u"unreconciledCredits"_s, credits}, {u"unreconciledDebits"_s, debits},
                {u"adjustedBalance"_s, current - credits + debits}});
        }
        // A known action asked with the wrong method, such as GET on "import/preview", is left to
        // the caller.
        return std::nullopt;
    }

    if (seg[1] == u"transactions"_s && seg.size() == 4 && request.method == "POST"
        && (seg[3] == u"apply-match"_s || seg[3] == u"reconcile"_s)) {
        const auto it = m_records.find(seg[2].toStdString());
        if (it == m_records.end() || it->second.collection != "/banking/transactions")
            return refuse(404, u"bank transaction not found"_s);
        // Worked on as a copy; nothing changes until it is passed to store.
        QJsonObject txn = it->second.body;
        // Only the flag of the movement changes. Switching it back off does not undo a payment
        // that a match has made.
        if (seg[3] == u"reconcile"_s) {
            // A toggle: the answer is the new state.
            txn.insert(u"isReconciled"_s, !txn.value(u"isReconciled"_s).toBool());
            store("/banking/transactions", "bank_transactions", txn);
            return ok(QJsonObject{{u"id"_s, txn.value(u"id"_s)}, {u"isReconciled"_s, txn.value(u"isReconciled"_s)}});
        }
        const std::string invoiceId = request.json().object().value(u"invoiceId"_s).toString().toStdString();
        const auto inv = m_records.find(invoiceId);
        if (invoiceId.empty() || inv == m_records.end() || inv->second.collection != "/accounting/invoices")
            return refuse(404, u"invoice not found"_s);
        QJsonObject invoice = inv->second.body;
        const double due = takaDue(invoice);
        const double credit = txn.value(u"creditAmount"_s).toDouble();
        // The refusals come before an id is drawn or anything is stored, so a refused match leaves
        // no trace.
        if (due < 0.005)
            return refuse(422, u"the invoice has no balance due"_s);
        if (credit <= 0 || txn.value(u"isReconciled"_s).toBool())
            return refuse(422, u"only money received and not yet reconciled can be matched"_s);
        // The taka received pays the invoice in its own currency, at its rate, as the
        // invoice's other payments are; all that is owed settles its rest exactly.
        const double allocated = std::min(due, credit);
        const double rate = takaRate(invoice);
        const double rest = invoice.value(u"totalAmount"_s).toDouble() - invoice.value(u"paidAmount"_s).toDouble();
        // With a rest of 60 at a rate of 120 the due is 7200. A credit of 3000 pays 25; a credit
        // of 8000 is held to 7200 and pays the full 60. That case takes the rest itself, not the
        // rounded due divided back, so no odd hundredth stays open.
        const double own = allocated >= due - 0.005 ? bankMoney(rest) : bankMoney(allocated / rate);
        const std::string pid = "srv-" + std::to_string(m_nextId++);
        // Drops "srv-" and pads the number to five digits: "srv-12" becomes "PAY-00012". The
        // counter is shared with the other records, so payment numbers can have gaps.
        const QString number = u"PAY-"_s + QString::fromStdString(pid).mid(4).rightJustified(5, u'0');
        QJsonObject payment{{u"id"_s, QString::fromStdString(pid)}, {u"invoiceId"_s, QString::fromStdString(invoiceId)},
            {u"contactId"_s, invoice.value(u"contactId"_s)}, {u"paymentNumber"_s, number}, {u"amount"_s, own},
            {u"paymentMethod"_s, u"bank_transfer"_s}, {u"paymentDate"_s, txn.value(u"transactionDate"_s)},
            {u"bankTransactionId"_s, txn.value(u"id"_s)}, {u"status"_s, u"posted"_s}};
        // Has to come before the store, as later changes to this object would not reach the record
        // or the log.
        carryCurrency(payment, invoice);
        store("/accounting/payments", "payments", payment);
        const double paid = bankMoney(invoice.value(u"paidAmount"_s).toDouble() + own);
        invoice.insert(u"paidAmount"_s, paid);
        // Continuing the example, 40 paid and 25 more is 65 of 100, so partial; 40 and 60 is 100,
        // so paid. The half hundredth absorbs what doubles leave over.
        invoice.insert(u"status"_s, paid + 0.005 >= invoice.value(u"totalAmount"_s).toDouble() ? u"paid"_s : u"partial"_s);
        store("/accounting/invoices", "invoices", invoice);
        // A reconciled movement drops out of the suggestions and the summary, and a second match
        // of it is refused above.
        txn.insert(u"isReconciled"_s, true);
        store("/banking/transactions", "bank_transactions", txn);
        // The allocated figure is in taka, unlike the payment's amount, which is in the invoice's
        // currency.
        return ok(QJsonObject{{u"paymentNumber"_s, number}, {u"allocated"_s, allocated}});
    }
    return std::nullopt;
}

} // namespace brovan::test
