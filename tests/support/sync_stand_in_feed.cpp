// The stand-in's inbound side: the server's tables fed by the pushes, the change log,
// the export, device pairing, settings, stock levels and the reconciliation lists.
#include "support/sync_stand_in.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

// Only the top-level keys are renamed; nested objects and arrays are copied with their keys as
// sent. That is why recordWrite calls this again for each entry of "items".
QJsonObject snakeRow(const QJsonObject& body)
{
    QJsonObject row;
    for (auto it = body.begin(); it != body.end(); ++it)
        row.insert(SyncStandIn::snakeKey(it.key()), it.value());
    return row;
}

} // namespace

// Each capital becomes an underscore and its small letter, so "unitPrice" gives "unit_price",
// while "productID" gives "product_i_d". Keys already in snake case come through unchanged.
QString SyncStandIn::snakeKey(const QString& key)
{
    QString out;
    for (const QChar ch : key) {
        if (ch.isUpper()) {
            out += u'_';
            out += ch.toLower();
        } else {
            out += ch;
        }
    }
    return out;
}

// Applies only to writes made after the call, and mapping the same collection again replaces the
// earlier entry. A collection with no mapping is still accepted by recordWrite but leaves no row
// and no log entry.
void SyncStandIn::mapCollection(
    const std::string& collection, const std::string& table, const std::string& lineTable, const std::string& parentKey)
{
    std::lock_guard lock(m_mutex);
    m_mappings[collection] = Mapping{table, lineTable, parentKey};
}

// The number is raised before it is stored, so the log stays in ascending order, which the paging
// of "/sync/pull" depends on. Takes no lock of its own: putRow, removeRow and logReset hold
// m_mutex around the call.
qint64 SyncStandIn::append(const std::string& table, const std::string& op, const std::string& rowId, const QJsonObject& row)
{
    m_log.push_back(Change{++m_seq, table, op, rowId, row});
    return m_seq;
}

// Turns a stored record into the server's table row and its log entry. Takes no lock, so it must
// run with m_mutex already held.
void SyncStandIn::recordWrite(const std::string& collection, const std::string& id, const QJsonObject& body, bool removed)
{
    const auto it = m_mappings.find(collection);
    if (it == m_mappings.end())
        return;
    const Mapping& m = it->second;
    auto& table = m_rows[m.table];
    // A removal logs one "D" for the header row and returns before any line handling.
    if (removed) {
        table.erase(id);
        append(m.table, "D", id, {});
        return;
    }
    QJsonObject row = snakeRow(body);
    // The server gives every carried line an id of its own and logs it as a row of
    // the line table too, after its header: a client sees each line twice.
    std::vector<std::pair<std::string, QJsonObject>> lines;
    // Lines are handled only when the mapping names a line table and the body carries an "items"
    // array; otherwise the row is stored as it stands.
    if (!m.lineTable.empty() && row.value(u"items"_s).isArray()) {
        QJsonArray items;
        for (const QJsonValue& v : row.value(u"items"_s).toArray()) {
            QJsonObject item = v.toObject();
            // The id is set before the item is copied into the line row, so the header's "items"
            // and the line table agree on it. It goes into the copy and not into the caller's
            // body, so writing a body without line ids a second time hands out new ones.
            if (!item.contains(u"id"_s))
                item.insert(u"id"_s, QStringLiteral("srv-%1").arg(m_nextId++));
            items.append(item);
            QJsonObject line = snakeRow(item);
            line.insert(QString::fromStdString(m.parentKey), QString::fromStdString(id));
            lines.emplace_back(item.value(u"id"_s).toString().toStdString(), line);
        }
        row.insert(u"items"_s, items);
    }
    // Has to come before the row is stored and logged, so that the table and the change log hold
    // the same contact.
    if (m.table == "contacts")
        nameContactArea(row);
    table[id] = row;
    append(m.table, "U", id, row);
    // Logged after the header so a client applying changes in order has the parent first: a header
    // at 11 with two lines gives 12 and 13.
    for (const auto& [lineId, line] : lines) {
        m_rows[m.lineTable][lineId] = line;
        append(m.lineTable, "U", lineId, line);
    }
}

// Writes straight to a table, past the collection mappings, so the row must already have snake
// case keys. Any "id" in it is overwritten by the argument, and the returned number is that of the
// logged change.
qint64 SyncStandIn::putRow(const std::string& table, const std::string& id, QJsonObject row)
{
    std::lock_guard lock(m_mutex);
    row.insert(u"id"_s, QString::fromStdString(id));
    m_rows[table][id] = row;
    rowMade(table + '/' + id);
    return append(table, "U", id, row);
}

// try_emplace keeps the stamp from the first call for a key, so writing a row again does not
// change when it was made. Keys have the form "products/prd-1".
long long SyncStandIn::rowMade(const std::string& key)
{
    return m_rowMade.try_emplace(key, standInMadeStamp()).first->second;
}

// The "D" is logged even when the table had no such row, so a client can be sent a deletion of
// something it never received.
qint64 SyncStandIn::removeRow(const std::string& table, const std::string& id)
{
    std::lock_guard lock(m_mutex);
    m_rows[table].erase(id);
    return append(table, "D", id, {});
}

// Takes a sequence number like any change but leaves the tables alone. With its empty op, the pull
// sends it without "op" or "row", and the client has to know it by the table name.
qint64 SyncStandIn::logReset()
{
    std::lock_guard lock(m_mutex);
    return append("__reset__", "", "", {});
}

// Gives a copy, so the caller can go through it while requests change the tables. A table nothing
// was written to comes back empty and is not created.
std::map<std::string, QJsonObject> SyncStandIn::rows(const std::string& table) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_rows.find(table);
    return it == m_rows.end() ? std::map<std::string, QJsonObject>{} : it->second;
}

std::vector<SyncStandIn::Change> SyncStandIn::changeLog() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

qint64 SyncStandIn::headSeq() const
{
    std::lock_guard lock(m_mutex);
    return m_seq;
}

// Old tokens get a 401 on the "/sync" reads until the device pairs again. The token counter is not
// reset, so a token once revoked is not issued a second time.
void SyncStandIn::revokeDevices()
{
    std::lock_guard lock(m_mutex);
    m_devices.clear();
}

// Names are in order of pairing; a device paired twice appears twice, and revoking does not take
// it out.
std::vector<std::string> SyncStandIn::deviceNames() const
{
    std::lock_guard lock(m_mutex);
    return m_deviceNames;
}

void SyncStandIn::setSettings(QJsonObject settings)
{
    std::lock_guard lock(m_mutex);
    m_settings = std::move(settings);
}

QJsonObject SyncStandIn::settings() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

// The ids replace the table's rows in the list at that path. An empty vector therefore makes the
// list empty, while nullopt brings the table's rows back.
void SyncStandIn::setListedIds(const std::string& path, std::optional<std::vector<QJsonValue>> ids)
{
    std::lock_guard lock(m_mutex);
    if (ids)
        m_listed[path] = std::move(ids);
    else
        m_listed.erase(path);
}

// Queues a removal that handleFeed carries out once, just after it has built that page of that
// list. Pages count from 1.
void SyncStandIn::removeAfterListPage(const std::string& path, int page, const std::string& table, const std::string& id)
{
    std::lock_guard lock(m_mutex);
    m_listPageRemovals.push_back({path, page, table, id});
}

void SyncStandIn::setServesRecordsById(bool serves)
{
    std::lock_guard lock(m_mutex);
    m_servesRecordsById = serves;
}

// Reads and changes shared state without locking, so the caller must hold m_mutex. nullopt means
// the request is not answered here and may be tried elsewhere; planned also calls this with a
// lowered cursor to deliver a page again.
std::optional<ScriptedResponse> SyncStandIn::handleFeed(const RecordedRequest& request, const std::string& path)
{
    const std::string& method = request.method;
    if (method == "POST" && path == "/sync/devices") {
        const std::string token = "dev-" + std::to_string(m_nextDevice++);
        const std::string name = request.json().object().value(u"deviceName"_s).toString().toStdString();
        m_devices[token] = name;
        m_deviceNames.push_back(name);
        return ScriptedResponse::json(201, QJsonObject{{u"data"_s, QJsonObject{{u"deviceToken"_s, QString::fromStdString(token)}}}});
    }
    if (method != "GET")
        return std::nullopt;
    if (path == "/sync/head" || path == "/sync/pull" || path == "/sync/export") {
        // Only these three paths ask for a paired device; settings, stock levels and lists below
        // answer without a token.
        if (!m_devices.count(request.header("x-device-token").toStdString()))
            return ScriptedResponse::json(401, QJsonObject{{u"message"_s, u"unknown device"_s}});
        if (path == "/sync/head")
            return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"seq"_s, m_seq}}}});
        if (path == "/sync/pull") {
            // A missing cursor reads as 0 and so starts at the beginning of the log; a missing
            // limit becomes 1, not unlimited.
            const qint64 cursor = request.param("cursor").toLongLong();
            const qint64 limit = std::max<qint64>(1, request.param("limit").toLongLong());
            QJsonArray changes;
            // Starts at the client's own cursor so that an empty page leaves it where it was.
            qint64 next = cursor;
            bool more = false;
            for (const Change& c : m_log) {
                if (c.seq <= cursor)
                    continue;
                // Tested only once a further change is at hand, so a page that exactly reaches the
                // end reports no more. With changes 1 to 5, cursor 2 and limit 2, the page holds 3
                // and 4, nextCursor is 4 and hasMore is true; the next holds 5 and hasMore is
                // false.
                if (changes.size() >= limit) {
                    more = true;
                    break;
                }
                QJsonObject change{{u"table"_s, QString::fromStdString(c.table)}, {u"rowId"_s, QString::fromStdString(c.rowId)}};
                if (!c.op.empty())
                    change.insert(u"op"_s, QString::fromStdString(c.op));
                // The row is the one logged at that change, which may be older than what the table
                // holds now.
                if (c.op == "U")
                    change.insert(u"row"_s, c.row);
                changes.append(change);
                next = c.seq;
            }
            return ScriptedResponse::json(QJsonObject{{u"data"_s,
                QJsonObject{{u"changes"_s, changes}, {u"nextCursor"_s, next}, {u"hasMore"_s, more}}}});
        }
        // The first line carries the sequence number the rows correspond to, so a client can load
        // the export and then pull from there.
        std::string body = QJsonDocument(QJsonObject{{u"type"_s, u"meta"_s}, {u"seq"_s, m_seq}})
                               .toJson(QJsonDocument::Compact)
                               .toStdString()
            + "\n";
        // The rows that others name come first (a batch names its product, a party its
        // area), as a server writes its export; the other tables follow by name.
        static const std::vector<std::string> named{"customer_areas", "contacts", "warehouses", "products"};
        std::vector<std::string> order = named;
        for (const auto& [table, rows] : m_rows)
            if (std::find(named.begin(), named.end(), table) == named.end())
                order.push_back(table);
        for (const std::string& table : order) {
            const auto rows = m_rows.find(table);
            // The fixed names are in the order whether or not they have rows, so a table not yet
            // written is passed over.
            if (rows == m_rows.end())
                continue;
            for (const auto& [id, row] : rows->second)
                body += QJsonDocument(QJsonObject{{u"type"_s, u"row"_s}, {u"table"_s, QString::fromStdString(table)},
                                          {u"row"_s, row}})
                            .toJson(QJsonDocument::Compact)
                            .toStdString()
                    + "\n";
        }
        return ScriptedResponse::text(200, std::move(body), "application/x-ndjson");
    }
    if (path == "/settings")
        return ScriptedResponse::json(QJsonObject{{u"data"_s, m_settings}});
    if (path == "/inventory/products/stock-levels") {
        QJsonArray levels;
        for (const auto& [id, row] : m_rows["products"])
            if (row.contains(u"current_stock"_s))
                levels.append(QJsonObject{{u"id"_s, QString::fromStdString(id)}, {u"stockQty"_s, row.value(u"current_stock"_s)}});
        return ScriptedResponse::json(QJsonObject{{u"data"_s, levels}});
    }
    static const std::map<std::string, std::string> lists{{"/accounting/invoices", "invoices"},
        {"/accounting/payments", "payments"}, {"/accounting/contacts", "contacts"}, {"/inventory/products", "products"}};
    // An invoice's and a product's own path gives the row of the server's table (a record
    // posted here is given by the generic reads, as it was stored); one that is not there
    // falls through to the 404 of a record that is not.
    for (const char* byId : {"/accounting/invoices/", "/inventory/products/"}) {
        const std::string prefix = byId;
        // Only a single segment after the prefix counts as an id; a deeper path such as
        // "/inventory/products/prd-1/x" is left to other handlers.
        if (path.compare(0, prefix.size(), prefix) != 0 || path.find('/', prefix.size()) != std::string::npos)
            continue;
        if (!m_servesRecordsById)
            break;
        const std::string id =
            QUrl::fromPercentEncoding(QByteArray::fromStdString(path.substr(prefix.size()))).toStdString();
        const std::string collection = prefix.substr(0, prefix.size() - 1);
        if (id.empty() || m_records.count(id))
            break;
        const auto& table = m_rows[lists.at(collection)];
        if (const auto row = table.find(id); row != table.end()) {
            QJsonObject entry = camelRow(row->second);
            entry.insert(u"id"_s, QString::fromStdString(id));
            return ScriptedResponse::json(QJsonObject{{u"data"_s, entry}});
        }
        // An id set through setListedIds can be read too, though only as a bare id. Numbers are
        // compared as text, so a listed 42 answers to "42".
        if (const auto listed = m_listed.find(collection); listed != m_listed.end()) {
            const QString wanted = QString::fromStdString(id);
            for (const QJsonValue& v : *listed->second)
                if ((v.isString() ? v.toString() : QString::number(v.toInteger())) == wanted)
                    return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"id"_s, v}}}});
        }
        break;
    }
    if (const auto list = lists.find(path); list != lists.end()) {
        // Each entry is the record as the list gives it (its id first of all); ids set
        // by a test come bare.
        std::vector<QJsonValue> ids;
        std::vector<QJsonObject> entries;
        if (const auto listed = m_listed.find(path); listed != m_listed.end()) {
            ids = *listed->second;
            for (const QJsonValue& id : ids)
                entries.push_back(QJsonObject{{u"id"_s, id}});
        } else {
            // In the order of the ids' running numbers ("prd-2" before "prd-10"), as the
            // plain reads list records.
            std::vector<std::pair<std::string, const QJsonObject*>> sorted;
            for (const auto& [id, row] : m_rows[list->second])
                sorted.emplace_back(id, &row);
            std::sort(sorted.begin(), sorted.end(),
                [](const auto& a, const auto& b) { return idOrdinal(a.first) < idOrdinal(b.first); });
            // By name when the client asks for it (the label screen's product list).
            if (request.param("sortBy") == u"name"_s)
                std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
                    // Equal names compare false in both directions, so the stable sort keeps them
                    // in id order. Any sortOrder other than "DESC" sorts ascending.
                    const int c = a.second->value(u"name"_s).toString().compare(b.second->value(u"name"_s).toString());
                    return request.param("sortOrder") == u"DESC"_s ? c > 0 : c < 0;
                });
            for (const auto& [id, row] : sorted) {
                ids.push_back(QString::fromStdString(id));
                QJsonObject entry = camelRow(*row);
                entry.insert(u"id"_s, QString::fromStdString(id));
                entries.push_back(entry);
            }
        }
        const int page = std::max(1, request.param("page").toInt());
        // A page of 20 when the client names no size, as the server's lists give.
        const QString limitParam = request.param("limit");
        const int limit = std::max(1, limitParam.isEmpty() ? 20 : limitParam.toInt());
        QJsonArray data;
        // Page 3 with a limit of 20 starts at index 40; a page past the end gives an empty list,
        // not an error.
        for (size_t i = size_t((page - 1) * limit); i < ids.size() && data.size() < limit; ++i)
            data.append(entries[i]);
        // Rounds up, so 41 ids at 20 a page make 3 pages, and an empty list still counts as 1.
        const int totalPages = std::max<int>(1, int((ids.size() + size_t(limit) - 1) / size_t(limit)));
        // Runs after the page and its totals are built, so this answer still shows the record.
        // Later pages then shift: with 20 a page, removing a record of page 1 makes page 2 begin
        // at what was the 22nd, and the 21st is in neither answer.
        for (auto it = m_listPageRemovals.begin(); it != m_listPageRemovals.end();) {
            if (it->path != path || it->page != page) {
                ++it;
                continue;
            }
            m_rows[it->table].erase(it->id);
            append(it->table, "D", it->id, {});
            if (const auto listed = m_listed.find(path); listed != m_listed.end())
                std::erase_if(*listed->second, [&](const QJsonValue& v) { return v.toString().toStdString() == it->id; });
            it = m_listPageRemovals.erase(it);
        }
        return ScriptedResponse::json(
            QJsonObject{{u"data"_s, data}, {u"meta"_s, QJsonObject{{u"totalPages"_s, totalPages}, {u"page"_s, page}}}});
    }
    return std::nullopt;
}

} // namespace brovan::test
