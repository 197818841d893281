// The stand-in's plain reads, answered from the records and rows that pushes and seeds
// left: what a screen asks the server for while it is online.
#include "support/sync_stand_in.h"
#include "support/sync_stand_in_stock_exports.h"

#include <QJsonArray>
#include <QSet>
#include <QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

// "product_id" → "productId": the server's REST answers spell its columns this way.
QString standInCamelKey(const QString& key)
{
    QString out;
    bool upper = false;
    for (const QChar ch : key) {
        if (ch == u'_') {
            upper = true;
            continue;
        }
        out += upper ? ch.toUpper() : ch;
        upper = false;
    }
    return out;
}

} // namespace

QJsonObject SyncStandIn::camelRow(const QJsonObject& row)
{
    QJsonObject out;
    for (auto it = row.begin(); it != row.end(); ++it)
        out.insert(standInCamelKey(it.key()), it.value());
    return out;
}

namespace {

ScriptedResponse standInList(const QJsonArray& items)
{
    return ScriptedResponse::json(QJsonObject{{u"data"_s, items}});
}

} // namespace

void SyncStandIn::seedWrite(const std::string& collection, const std::string& id, QJsonObject body)
{
    std::lock_guard lock(m_mutex);
    body.insert(u"id"_s, QString::fromStdString(id));
    keepBookedCosts(id, body);
    keepRecord(Record{id, collection, body});
    m_lists.insert(collection);
    recordWrite(collection, id, body, false);
    keepOneDefaultPriceList(collection, id);
    // A document written elsewhere posts its entries as one pushed here does.
    postJournalLocked();
}

std::pair<std::string, long long> SyncStandIn::idOrdinal(const std::string& id)
{
    const size_t digits = id.find_last_not_of("0123456789") + 1;
    const bool numbered = digits < id.size() && id.size() - digits <= 18;
    return std::pair(id.substr(0, digits), numbered ? std::stoll(id.substr(digits)) : -1LL);
}

std::optional<ScriptedResponse> SyncStandIn::handleRead(const RecordedRequest& request, const std::string& path)
{
    if (path == "/attachments" || path.compare(0, 13, "/attachments/") == 0)
        return handleAttachments(request, path);
    if (request.method != "GET")
        return std::nullopt;

    if (path == "/inventory/products/brands") {
        // The brands the products carry, with the settings' own list of brands.
        QSet<QString> seen;
        QStringList brands;
        const auto add = [&](const QString& b) {
            if (!b.trimmed().isEmpty() && !seen.contains(b)) {
                seen.insert(b);
                brands << b;
            }
        };
        for (const QJsonValue& b : m_settings.value(u"brandList"_s).toArray())
            add(b.toString());
        const QString category = request.param("categoryId");
        for (const auto& [id, row] : m_rows["products"])
            if (category.isEmpty() || row.value(u"category_id"_s).toString() == category)
                add(row.value(u"brand"_s).toString());
        brands.sort();
        return standInList(QJsonArray::fromStringList(brands));
    }

    if (auto exported = stockReportExport(m_rows["products"], request, path))
        return exported;

    const std::string movements = "/inventory/stock-movements/";
    if (path.compare(0, movements.size(), movements) == 0) {
        const QString product = QUrl::fromPercentEncoding(QByteArray::fromStdString(path.substr(movements.size())));
        std::vector<QJsonObject> found;
        for (const auto& [id, row] : m_rows["stock_movements"])
            if (row.value(u"product_id"_s).toString() == product)
                found.push_back(camelRow(row));
        // Newest first, as a ledger page shows them.
        std::sort(found.begin(), found.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(u"movementDate"_s).toString() > b.value(u"movementDate"_s).toString();
        });
        const int limit = std::max(1, request.param("limit").isEmpty() ? 200 : request.param("limit").toInt());
        QJsonArray items;
        for (const QJsonObject& m : found) {
            if (items.size() >= limit)
                break;
            items.append(m);
        }
        return standInList(items);
    }

    // A collection path lists the records made on it, oldest first (an empty list is
    // still a list); a record's own path gives it.
    std::vector<const Record*> listed;
    bool isCollection = m_lists.count(path) > 0 || m_mappings.count(path) > 0;
    for (const auto& [id, r] : m_records) {
        if (r.collection == path) {
            isCollection = true;
            listed.push_back(&r);
        } else if (r.collection + "/" + QUrl::toPercentEncoding(QString::fromStdString(id)).toStdString() == path) {
            return ScriptedResponse::json(QJsonObject{{u"data"_s, r.body}});
        }
    }
    if (!isCollection)
        return std::nullopt;
    std::sort(listed.begin(), listed.end(), [](const Record* a, const Record* b) { return idOrdinal(a->id) < idOrdinal(b->id); });
    QJsonArray items;
    for (const Record* r : listed)
        items.append(r->body);
    return standInList(items);
}

} // namespace brovan::test
