// The stand-in's bulk calls on contacts: the dues list by kind, the file import and the
// purge of every contact of a kind. Imported and purged contacts reach devices through
// the change log like any other write.
#include "support/sync_stand_in.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

// The server names suppliers "vendor"; pushes may still say "supplier".
bool contactOfKind(const QJsonObject& body, const QString& kind)
{
    // A body with no "contactType", or one that is not a string, counts as a customer, so it
    // appears in the customer dues list and a customer purge takes it too.
    QString type = body.value(u"contactType"_s).toString(u"customer"_s);
    if (type == u"supplier"_s)
        type = u"vendor"_s;
    // A "both" contact matches either kind, so it is in both dues lists and a purge of one kind
    // reaches it. Only the stored side is translated to "vendor"; the kind passed in is compared
    // as it stands.
    return type == kind || type == u"both"_s;
}

// One CSV line split at commas outside double quotes, quotes undone.
QStringList csvCells(const QString& line)
{
    // Each cell keeps its place even when empty, so the cells line up with the header: a,,b gives
    // three cells, and "x, ""y""",z gives two, the first being x, "y".
    QStringList out;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            // Must come before the closing-quote case: a doubled quote stands for one quote
            // character, and the extra step of i skips its second half, which would otherwise end
            // the quoted part.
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
            out << cell;
            cell.clear();
        } else
            cell += ch;
    }
    // The last cell has no comma after it, so it is added here. An empty line therefore gives one
    // empty cell, not an empty list.
    out << cell;
    return out;
}

} // namespace

// Changes the row in place, and only when the whole lookup succeeds: a missing, null or non-string
// "area_id", an absent table or an unknown area leaves the row as it was.
void SyncStandIn::nameContactArea(QJsonObject& row) const
{
    const QJsonValue areaId = row.value(u"area_id"_s);
    if (!areaId.isString())
        return;
    const auto areas = m_rows.find("customer_areas");
    if (areas == m_rows.end())
        return;
    if (const auto area = areas->second.find(areaId.toString().toStdString()); area != areas->second.end())
        row.insert(u"area"_s, area->second.value(u"name"_s));
}

// Answers three routes and returns nullopt for anything else, which includes a contacts GET
// without a "type".
std::optional<ScriptedResponse> SyncStandIn::handleContacts(const RecordedRequest& request, const std::string& path)
{
    if (request.method == "GET" && path == "/accounting/contacts" && !request.param("type").isEmpty()) {
        // The dues list: every contact of the kind with its outstanding balance (its
        // lines in the books, as its summary gives it, unless a test set
        // "outstandingBalance" on the record).
        // Paged like the server's other lists: 20 a page unless "limit" says otherwise,
        // in the order of the ids' running numbers.
        const QString kind = request.param("type");
        // Each contact travels with its sort key. The number is held as a number because in text
        // order "srv-10" would come before "srv-9".
        std::vector<std::pair<std::pair<std::string, long long>, QJsonObject>> all;
        const auto dues = partyTotals();
        for (const auto& [id, rec] : m_records) {
            if (rec.collection != "/accounting/contacts" || !contactOfKind(rec.body, kind))
                continue;
            // A copy, so that the balance added below goes into the answer and not into the stored
            // record.
            QJsonObject entry = rec.body;
            // A balance already on the record wins. The count() check comes first because at()
            // throws for an id it doesn't hold; a contact without totals shows 0.
            if (!entry.contains(u"outstandingBalance"_s))
                entry.insert(u"outstandingBalance"_s, dues.count(id) ? dues.at(id).outstanding() : 0.0);
            all.emplace_back(idOrdinal(id), entry);
        }
        // Compares the keys alone, as QJsonObject has no ordering.
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const int page = std::max(1, request.param("page").toInt());
        const QString limitParam = request.param("limit");
        // An absent limit means 20, but a zero, negative or unreadable one becomes 1, which also
        // keeps the page count below from dividing by zero.
        const int limit = std::max(1, limitParam.isEmpty() ? 20 : limitParam.toInt());
        QJsonArray data;
        // Pages count from 1: page 3 at 20 a page starts at index 40. A page past the end gives an
        // empty list, not an error.
        for (size_t i = size_t((page - 1) * limit); i < all.size() && data.size() < limit; ++i)
            data.append(all[i].second);
        // Rounds up: 45 contacts at 20 a page give 64 / 20 = 3 pages, 40 give 59 / 20 = 2. An
        // empty list still reports one page.
        const int totalPages = std::max<int>(1, int((all.size() + size_t(limit) - 1) / size_t(limit)));
        return ScriptedResponse::json(QJsonObject{{u"data"_s, data},
            {u"meta"_s, QJsonObject{{u"totalPages"_s, totalPages}, {u"page"_s, page}, {u"total"_s, int(all.size())}}}});
    }
    if (request.method == "POST" && path == "/data-import/contacts") {
        const auto file = request.parts.find("file");
        if (file == request.parts.end())
            return ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"a file is required"_s}});
        const auto typePart = request.parts.find("defaultType");
        const QString defaultType = typePart == request.parts.end() ? u"customer"_s : QString::fromStdString(typePart->second.content);
        QString text = QString::fromUtf8(file->second.content);
        // A byte order mark left in front would become part of the first header name, and the
        // lookup by name would then miss that column.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        if (lines.isEmpty())
            return ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"the file is empty"_s}});
        // Trimming drops the carriage return of Windows line ends, which would otherwise cling to
        // the last column's name.
        const QStringList header = csvCells(lines.first().trimmed());
        int imported = 0, failed = 0;
        QJsonArray failures;
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList cells = csvCells(lines[i].trimmed());
            // Finds a cell by its header name, so the columns may come in any order and unknown
            // ones are ignored. A missing column or a short row gives an empty string.
            const auto cell = [&](const QString& name) {
                const int at = int(header.indexOf(name));
                return at >= 0 && at < cells.size() ? cells[at].trimmed() : QString();
            };
            if (cell(u"name"_s).isEmpty()) {
                ++failed;
                // Rows are numbered from 1 with the header as row 1, so the first data line, i =
                // 1, is reported as row 2. Blank lines were dropped by the split and don't count.
                failures.append(QJsonObject{{u"row"_s, i + 1}, {u"name"_s, u""_s}, {u"reason"_s, u"name is required"_s}});
                continue;
            }
            QString type = cell(u"type"_s).isEmpty() ? defaultType : cell(u"type"_s);
            QJsonObject body{{u"name"_s, cell(u"name"_s)}, {u"contactType"_s, type}, {u"phone"_s, cell(u"phone"_s)},
                {u"email"_s, cell(u"email"_s)}, {u"address"_s, cell(u"address"_s)}, {u"area"_s, cell(u"area"_s)},
                {u"collectionDay"_s, cell(u"collection_day"_s)}, {u"openingBalance"_s, cell(u"opening_balance"_s).toDouble()},
                {u"creditLimit"_s, cell(u"credit_limit"_s).toDouble()}, {u"paymentTerms"_s, cell(u"payment_terms"_s)},
                {u"customerTier"_s, cell(u"customer_tier"_s)}, {u"taxId"_s, cell(u"tax_id"_s)}, {u"notes"_s, cell(u"notes"_s)}};
            // The counter is shared with the product import, which stores into the same m_records,
            // so the two never hand out the same id.
            const std::string id = "srv-" + std::to_string(m_nextId++);
            body.insert(u"id"_s, QString::fromStdString(id));
            m_records[id] = Record{id, "/accounting/contacts", body};
            recordWrite("/accounting/contacts", id, body, false);
            ++imported;
        }
        const int total = imported + failed;
        return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"imported"_s, imported}, {u"skipped"_s, 0},
            {u"repaired"_s, 0}, {u"failed"_s, failed}, {u"total"_s, total}, {u"failures"_s, failures}}}});
    }
    if (request.method == "POST" && path == "/accounting/contacts/purge") {
        const QJsonObject body = request.json().object();
        const QString kind = body.value(u"type"_s).toString();
        // Any non-blank text will do as "confirm". The kind must be exactly "customer" or
        // "vendor"; "both" and "supplier" are refused here.
        if (body.value(u"confirm"_s).toString().trimmed().isEmpty() || (kind != u"customer"_s && kind != u"vendor"_s))
            return ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"type and confirm are required"_s}});
        // A contact that documents name is kept, as the server keeps what it must.
        std::set<std::string> used;
        // The ids in use are gathered from all records before anything is erased, because a
        // document may sit anywhere in the map, before or after the contact it names.
        for (const auto& [id, rec] : m_records)
            for (const char* key : {"contactId", "customerId", "supplierId"})
                if (rec.body.value(QString::fromLatin1(key)).isString())
                    used.insert(rec.body.value(QString::fromLatin1(key)).toString().toStdString());
        int deleted = 0, kept = 0;
        // The loop has no step of its own: each branch either advances the iterator or takes the
        // one erase() returns, since the erased one is no longer valid.
        for (auto it = m_records.begin(); it != m_records.end();) {
            if (it->second.collection != "/accounting/contacts" || !contactOfKind(it->second.body, kind)) {
                ++it;
                continue;
            }
            if (used.count(it->first)) {
                ++kept;
                ++it;
                continue;
            }
            // Logged before the erase, because the id passed here lives in the record about to go.
            // The empty body and the true flag mark a deletion, where the import passes the body
            // and false.
            recordWrite("/accounting/contacts", it->first, {}, true);
            it = m_records.erase(it);
            ++deleted;
        }
        return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"deleted"_s, deleted}, {u"kept"_s, kept}}}});
    }
    return std::nullopt;
}

} // namespace brovan::test
