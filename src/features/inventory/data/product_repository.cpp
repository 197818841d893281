#include "features/inventory/data/product_repository.h"

#include "core/utils/search_text.h"
#include <QRegularExpression>

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_connection.h"
#include "core/database/db_rollbacks.h"
#include "core/database/statement.h"
#include "core/database/stock_ledger.h"
#include "core/sync/push/sync_helpers.h"
#include "features/inventory/data/catalogue_json.h"
#include "features/inventory/data/product_list_index.h"
#include "features/inventory/data/stock_repository.h"
#include "features/inventory/domain/product_form_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QString entity = u"Product"_s;

QJsonValue nullable(const std::optional<QString>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Sort keys the list offers, mapped to their columns; anything else sorts by name.
QString sortColumn(const QString& key)
{
    if (key == u"sku"_s)
        return u"sku"_s;
    if (key == u"salePrice"_s)
        return u"sale_price"_s;
    if (key == u"createdAt"_s)
        return u"created_at"_s;
    return u"name"_s;
}

const QString lowSql = u"(track_inventory = 1 AND current_stock > 0 AND reorder_level > 0 AND current_stock <= reorder_level)"_s;
const QString outSql = u"(track_inventory = 1 AND current_stock <= 0)"_s;
const QString inSql = u"(track_inventory = 1 AND current_stock > 0 AND NOT (reorder_level > 0 AND current_stock <= reorder_level))"_s;

QString stockCondition(const std::optional<QString>& state)
{
    if (!state)
        return {};
    if (*state == u"low"_s)
        return lowSql;
    if (*state == u"out"_s)
        return outSql;
    if (*state == u"in"_s)
        return inSql;
    return {};
}

// The payload members a product row takes as they come, by kind: each is taken when the
// payload holds it.
using ProductRecord = ProductsCompanion;
struct ProductPayloadText {
    QStringView key;
    Value<QString> ProductRecord::*member;
    QStringView fallback; // for a member that is no text
};
const ProductPayloadText productPayloadTexts[] = {{u"name", &ProductRecord::name, {}},
    {u"productType", &ProductRecord::productType, u"goods"}, {u"businessProfile", &ProductRecord::businessProfile, u"general"},
    {u"unit", &ProductRecord::unit, u"pcs"}, {u"baseUnit", &ProductRecord::baseUnit, u"pcs"},
    {u"purchaseUnit", &ProductRecord::purchaseUnit, u"pcs"}, {u"saleUnit", &ProductRecord::saleUnit, u"pcs"}};
const std::pair<QStringView, Value<std::optional<QString>> ProductRecord::*> productPayloadOptionalTexts[] = {
    {u"nameBn", &ProductRecord::nameBn}, {u"sku", &ProductRecord::sku}, {u"barcode", &ProductRecord::barcode},
    {u"brand", &ProductRecord::brand}, {u"categoryId", &ProductRecord::categoryId},
    {u"description", &ProductRecord::description}};
const std::pair<QStringView, Value<double> ProductRecord::*> productPayloadNumbers[] = {
    {u"purchaseToBaseFactor", &ProductRecord::purchaseToBaseFactor}, {u"saleToBaseFactor", &ProductRecord::saleToBaseFactor},
    {u"costPrice", &ProductRecord::costPrice}, {u"salePrice", &ProductRecord::salePrice},
    {u"wholesalePrice", &ProductRecord::wholesalePrice}, {u"vatRate", &ProductRecord::vatRate},
    {u"reorderLevel", &ProductRecord::reorderLevel}};
// A switch that is no boolean reads as on.
const std::pair<QStringView, Value<bool> ProductRecord::*> productPayloadSwitches[] = {
    {u"trackInventory", &ProductRecord::trackInventory}, {u"isActive", &ProductRecord::isActive}};

QJsonObject parseAttributes(const QString& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

// Figures of recent filter sets, per connection, valid while the connection has changed
// no row since (SQLite's count of changed rows) and rolled nothing back (a rollback
// undoes rows without taking that count back): opening another sort, or going back to
// a filter, takes them from here instead of reading the matching products again. Inside
// an open transaction the figures may yet be rolled back, so they are neither taken
// from here nor kept.
struct ProductCountsCache {
    struct Entry {
        qint64 connection = 0;
        QString key;
        qint64 changes = -1;
        quint64 rollbacks = 0;
        ProductCounts counts;
    };
    std::vector<Entry> entries; // newest last
};

// A mark that tells this connection from any other (kept in its temporary database).
qint64 productCountsConnection(DbConnection& c)
{
    return c.scalar(u"PRAGMA temp.user_version"_s).toLongLong();
}

// The figures over a category, brand or search filter, counted from the rows.
ProductCounts productCounts(DbConnection& c, const QString& base, const QVariantList& args)
{
    thread_local ProductCountsCache cache;
    const qint64 mark = c.inTransaction() ? 0 : productCountsConnection(c);
    const qint64 changes = sqlite3_total_changes(c.handle());
    const quint64 rollbacks = dbRollbackGeneration();
    QString key = base;
    for (const QVariant& a : args)
        key += u'\x1f' + a.toString();
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
        if (mark != 0 && it->connection == mark && it->key == key) {
            if (it->changes == changes && it->rollbacks == rollbacks)
                return it->counts;
            cache.entries.erase(it);
            break;
        }
    }
    // One pass, with the conditions as numbers: cheaper per row than CASE.
    const std::vector<SqlRow> agg = c.query(u"SELECT count(*) AS n, "
                                            u"total(track_inventory = 1 AND current_stock > 0) AS n_pos, "
                                            u"total("_s + lowSql + u") AS n_low, "_s
            + u"total("_s + outSql + u") AS n_out, "_s
            + u"total((track_inventory = 1 AND current_stock > 0) * current_stock) AS qty, "_s
            + u"total((track_inventory = 1 AND current_stock > 0) * current_stock * cost_price) AS value "_s
            + u"FROM products"_s + base,
        args);
    const SqlRow& a = agg.front();
    ProductCounts out;
    out.all = a.value(u"n"_s).toLongLong();
    out.low = qint64(a.value(u"n_low"_s).toDouble());
    out.out = qint64(a.value(u"n_out"_s).toDouble());
    out.in = qint64(a.value(u"n_pos"_s).toDouble()) - out.low;
    out.qty = a.value(u"qty"_s).toDouble();
    out.value = a.value(u"value"_s).toDouble();
    if (mark != 0) {
        cache.entries.push_back({mark, key, changes, rollbacks, out});
        if (cache.entries.size() > 12)
            cache.entries.erase(cache.entries.begin());
    }
    return out;
}

bool productListHasText(const std::optional<QString>& v)
{
    return v && !v->isEmpty();
}

} // namespace

std::optional<LocalProductPage> ProductRepository::pageFromIndex(DbConnection& c, const ProductQuery& query)
{
    // No text: every product of the filters.
    const std::string folded = ProductListIndex::foldSearch(query.search);
    // A text holding the fields' separator could match across two fields.
    if (folded.find(ProductListIndex::searchFieldSeparator) != std::string::npos)
        return std::nullopt;
    const std::optional<ProductListIndex::SearchIndexView> index = ProductListIndex::searchIndex(c);
    if (!index)
        return std::nullopt;
    using ProductListIndex::SearchEntry;
    const int type = productListHasText(query.productType) ? index->types->value(*query.productType, -2) : -1;
    const int category = productListHasText(query.categoryId) ? index->categories->value(*query.categoryId, -2) : -1;
    const bool byBrand = productListHasText(query.brand);
    // In the fold the brand is kept in, which also trims it.
    const std::string brand = byBrand ? ProductListIndex::foldSearch(*query.brand) : std::string();

    const auto isLow = [](const SearchEntry& p) {
        return p.tracked && p.stock > 0 && p.reorder > 0 && p.stock <= p.reorder;
    };
    const auto isOut = [](const SearchEntry& p) { return p.tracked && p.stock <= 0; };
    const auto inState = [&](const SearchEntry& p) {
        if (query.stockState == u"low"_s)
            return isLow(p);
        if (query.stockState == u"out"_s)
            return isOut(p);
        if (query.stockState == u"in"_s)
            return p.tracked && p.stock > 0 && !isLow(p);
        return true;
    };
    LocalProductPage page;
    std::vector<const SearchEntry*> shown;
    for (const SearchEntry& p : *index->entries) {
        if (type != -1 && p.productType != type)
            continue;
        if (category != -1 && p.categoryId != category)
            continue;
        if (byBrand && (!p.hasBrand || index->brandKey(p) != brand))
            continue;
        if (!folded.empty() && index->keys(p).find(folded) == std::string_view::npos)
            continue;
        // The figures and the stock filter, as the SQL conditions state them.
        if (isLow(p))
            ++page.summary.lowCount;
        else if (isOut(p))
            ++page.summary.outCount;
        if (p.tracked && p.stock > 0) {
            page.summary.totalQty += p.stock;
            page.summary.totalValue += p.stock * p.cost;
        }
        if (inState(p))
            shown.push_back(&p);
    }
    page.total = qint64(shown.size());
    page.summary.count = page.total;
    const int limit = std::max(1, query.limit);
    page.totalPages = (page.total + limit - 1) / limit;
    page.page = std::max(1, query.page);

    // The order the SQL sort gives: the column (NULL first), then the id, both ways.
    const QString column = sortColumn(query.sortBy);
    const bool desc = query.sortOrder.compare(u"DESC"_s, Qt::CaseInsensitive) == 0;
    const auto before = [&](const SearchEntry* a, const SearchEntry* b) {
        int order = 0;
        if (column == u"sku"_s)
            order = a->hasSku != b->hasSku ? (a->hasSku ? 1 : -1) : index->sku(*a).compare(index->sku(*b));
        else if (column == u"sale_price"_s)
            order = a->salePrice < b->salePrice ? -1 : (a->salePrice > b->salePrice ? 1 : 0);
        else if (column == u"created_at"_s)
            order = a->createdAt < b->createdAt ? -1 : (a->createdAt > b->createdAt ? 1 : 0);
        else
            order = index->name(*a).compare(index->name(*b));
        if (order == 0)
            order = a->id < b->id ? -1 : (a->id > b->id ? 1 : 0);
        return desc ? order > 0 : order < 0;
    };
    const qsizetype from = qsizetype(page.page - 1) * limit;
    if (from < qsizetype(shown.size())) {
        const qsizetype to = std::min<qsizetype>(qsizetype(shown.size()), from + limit);
        std::partial_sort(shown.begin(), shown.begin() + to, shown.end(), before);
        QVariantList ids;
        QStringList marks;
        for (qsizetype i = from; i < to; ++i) {
            ids << shown[size_t(i)]->id;
            marks << u"?"_s;
        }
        std::vector<Product> rows = c.select(ProductsTable(), u"WHERE id IN ("_s + marks.join(u',') + u')', ids);
        for (qsizetype i = from; i < to; ++i)
            for (Product& r : rows)
                if (r.id == shown[size_t(i)]->id)
                    page.rows.push_back(r);
    }
    return page;
}

ProductRepository ProductRepository::forCurrentDatabase()
{
    return ProductRepository(databaseProvider());
}

LiveQuery<std::vector<Product>>* ProductRepository::watchProducts(QObject* parent) const
{
    return m_db->watch(ProductsTable(), u"WHERE is_active = 1"_s, {}, parent);
}

LiveQuery<std::shared_ptr<const std::vector<Product>>>* ProductRepository::watchProductsShared(QObject* parent) const
{
    return m_db->watchShared(ProductsTable(), u"WHERE is_active = 1"_s, parent);
}

LiveQuery<LocalProductPage>* ProductRepository::watchPage(const ProductQuery& query, QObject* parent) const
{
    return m_db->watchQuery<LocalProductPage>([query](DbConnection& c) { return readPage(c, query); }, parent);
}

LiveQuery<std::optional<Product>>* ProductRepository::watchProduct(qint64 localId, QObject* parent) const
{
    return m_db->watchQuery<std::optional<Product>>(
        [localId](DbConnection& c) { return c.selectOneOrNull(ProductsTable(), u"WHERE id = ?"_s, {localId}); }, parent);
}

LiveQuery<std::vector<StockMovement>>* ProductRepository::watchMovements(qint64 localId, QObject* parent) const
{
    return StockRepository(*m_db).watchMovements(localId, parent);
}

namespace {

// Where a movement of this device came from, by its reference type: the outbox entity
// of the write that made it and the table of its record, found by the movement's
// reference number (no table: the product itself, as for the opening stock, written
// with the product's CREATE). A feature that moves stock adds its line.
struct MovementSourceRule {
    QString referenceType;
    QString entity;
    QString table;        // fixed names, never from outside
    QString numberColumn;
};

const std::vector<MovementSourceRule>& movementSourceRules()
{
    static const std::vector<MovementSourceRule> rules{
        {u"opening"_s, entity, {}, {}},
        {u"invoice"_s, u"Invoice"_s, u"invoices"_s, u"invoice_number"_s},
    };
    return rules;
}

} // namespace

LiveQuery<std::vector<LocalStockMovement>>* ProductRepository::watchLedgerMovements(qint64 localId, QObject* parent) const
{
    return m_db->watchQuery<std::vector<LocalStockMovement>>(
        [localId](DbConnection& c) {
            std::vector<LocalStockMovement> out;
            for (StockMovement& m : c.select(StockMovementsTable(), u"WHERE product_id = ? ORDER BY date DESC, id DESC"_s, {localId})) {
                LocalStockMovement l{std::move(m), std::nullopt, std::nullopt};
                const bool linked = l.row.remoteId && !l.row.remoteId->isEmpty();
                for (const MovementSourceRule& rule : movementSourceRules()) {
                    if (linked || rule.referenceType.compare(l.row.referenceType, Qt::CaseInsensitive) != 0)
                        continue;
                    const std::vector<SqlRow> source = rule.table.isEmpty()
                        ? c.query(u"SELECT id, remote_id FROM products WHERE id = ?"_s, {l.row.productId})
                        : c.query(u"SELECT id, remote_id FROM "_s + rule.table + u" WHERE "_s + rule.numberColumn
                                + u" = ? ORDER BY id DESC LIMIT 1"_s,
                              {l.row.referenceNo});
                    if (source.empty())
                        break;
                    const QVariant remote = source.front().value(u"remote_id"_s);
                    if (!remote.isNull() && !remote.toString().isEmpty())
                        l.sourceServerId = remote.toString();
                    const QVariant request = c.scalar(u"SELECT client_request_id FROM sync_queues WHERE entity_type = ? "
                                                      u"AND local_id = ? AND operation = 'CREATE' ORDER BY id DESC LIMIT 1"_s,
                        {rule.entity, source.front().value(u"id"_s)});
                    if (!request.isNull() && !request.toString().isEmpty())
                        l.sourceRequestId = request.toString();
                    break;
                }
                out.push_back(std::move(l));
            }
            return out;
        },
        parent);
}

QCoro::Task<QStringList> ProductRepository::localBrands(std::optional<QString> categoryId) const
{
    return m_db->run([categoryId](DbConnection& c) {
        // Grouped along the brand index (a few ms over 100,000 products, where a
        // DISTINCT sorted without case took 200); the few names are sorted here. A
        // category's brands are read along the category's index, one product type
        // after another (the types the list's summary holds): along the brand index
        // every product was looked up for its category, 100 ms over 100,000 products.
        QString sql = u"SELECT brand FROM products WHERE brand > ''"_s;
        QVariantList args;
        if (categoryId) {
            ProductListIndex::ensure(c);
            sql += u" AND product_type IN (SELECT product_type FROM temp.product_list_summary) AND category_id = ?"_s;
            args << *categoryId;
        }
        QStringList out;
        for (const SqlRow& r : c.query(sql + u" GROUP BY brand"_s, args))
            out.append(r.value(u"brand"_s).toString());
        std::stable_sort(out.begin(), out.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        return out;
    });
}

QCoro::Task<std::optional<Product>> ProductRepository::findProduct(qint64 localId) const
{
    return m_db->run(
        [localId](DbConnection& c) { return c.selectOneOrNull(ProductsTable(), u"WHERE id = ?"_s, {localId}); });
}

QCoro::Task<void> ProductRepository::prepareSearch() const
{
    // One warm-up at a time, however many lists open; small steps, so that other work
    // queued meanwhile waits for one of them at most. A job goes on from step to step
    // while nothing else waits for the worker, and hands it back as soon as something
    // does: the build does not come back to this thread between steps that nothing
    // stood between (the trips, not the steps, were most of its time on a busy machine).
    static bool warming = false;
    if (warming)
        co_return;
    warming = true;
    QPointer<AppDatabase> db = m_db;
    try {
        // The worker runs a job only while its database exists.
        AppDatabase* const on = db.data();
        while (db && !co_await db->run([on](DbConnection& c) {
            return ProductListIndex::warmUp(c, 2500, [on] { return !on->workWaiting(); });
        })) { }
    } catch (...) {
        // The search makes the index itself when it needs it.
    }
    warming = false;
}

void ProductRepository::prepareSearchOnOpen(AppDatabase& db)
{
    // The build runs on the database's worker, in steps, so the window stays free.
    const auto start = [&db] { ProductRepository(db).prepareSearch(); };
    if (db.state() == AppDatabase::State::Open)
        start();
    QObject::connect(&db, &AppDatabase::opened, &db, start);
}

QCoro::Task<std::vector<Product>> ProductRepository::activeProducts() const
{
    return m_db->run([](DbConnection& c) { return c.select(ProductsTable(), u"WHERE is_active = 1"_s); });
}

LocalProductPage ProductRepository::readPage(DbConnection& c, const ProductQuery& query)
{
    // A category sorted by anything but the name, a brand or a stock state matches rows
    // that no sort index walks in order: the table would read or skip most of them.
    // Once the index is made, it filters, counts and sorts them in memory instead.
    const bool narrowed = productListHasText(query.brand) || productListHasText(query.stockState)
        || (productListHasText(query.categoryId) && sortColumn(query.sortBy) != u"name"_s);
    if (!query.search.trimmed().isEmpty() || (narrowed && ProductListIndex::isMade(c))) {
        if (std::optional<LocalProductPage> page = pageFromIndex(c, query))
            return *page;
    }
    return tablePage(c, query, true);
}

LocalProductPage ProductRepository::readPageFromTable(DbConnection& c, const ProductQuery& query)
{
    return tablePage(c, query, false);
}

LocalProductPage ProductRepository::tablePage(DbConnection& c, const ProductQuery& query, bool keptFigures)
{
    const bool searching = !query.search.trimmed().isEmpty();
    const bool byBrand = query.brand && !query.brand->isEmpty();
    QStringList where;
    QVariantList args;
    if (searching) {
        // In the search's fold, as the index keeps the fields: a name written with ড +
        // nukta is found by ড় typed as one letter.
        where << u"(instr(search_fold(name), ?) > 0 OR instr(search_fold(sku), ?) > 0 "
                 u"OR instr(search_fold(barcode), ?) > 0 OR instr(search_fold(brand), ?) > 0)"_s;
        const QString p = normText(query.search);
        args << p << p << p << p;
    }
    if (query.categoryId && !query.categoryId->isEmpty()) {
        where << u"category_id = ?"_s;
        args << *query.categoryId;
    }
    if (query.productType && !query.productType->isEmpty()) {
        // A search or a brand (compared without case) reads every row anyway: one pass
        // over the table beats walking an index and looking each row up (the unary
        // plus keeps the index out of it).
        where << (searching || byBrand ? u"+product_type = ?"_s : u"product_type = ?"_s);
        args << *query.productType;
    }
    if (byBrand) {
        where << u"search_fold(brand) = ?"_s;
        args << normText(*query.brand);
    }
    const QString base = where.isEmpty() ? QString() : u" WHERE "_s + where.join(u" AND "_s);

    LocalProductPage page;
    // Unfiltered or by type alone, the figures are the summary the triggers keep; any
    // other filter counts its rows.
    const bool byType = query.productType && !query.productType->isEmpty();
    const bool summarised = keptFigures && !searching && !byBrand && !(query.categoryId && !query.categoryId->isEmpty());
    const ProductCounts counts = summarised
        ? ProductListIndex::summaryCounts(c, byType ? query.productType : std::nullopt)
        : productCounts(c, base, args);
    page.summary.totalQty = counts.qty;
    page.summary.totalValue = counts.value;
    page.summary.lowCount = counts.low;
    page.summary.outCount = counts.out;
    const QString stock = stockCondition(query.stockState);
    if (query.stockState == u"low"_s)
        page.total = counts.low;
    else if (query.stockState == u"out"_s)
        page.total = counts.out;
    else if (query.stockState == u"in"_s)
        page.total = counts.in;
    else
        page.total = counts.all;
    page.summary.count = page.total;

    const int limit = std::max(1, query.limit);
    page.totalPages = (page.total + limit - 1) / limit;
    page.page = std::max(1, query.page);

    QString tail = base;
    if (!stock.isEmpty())
        tail += (base.isEmpty() ? u" WHERE "_s : u" AND "_s) + stock;
    // Each sort has its index (product type, then the sort column; the row id comes
    // with every index entry), so a plain page is read in index order and stops after
    // it. Under a search, a category or a brand few rows may match: walking a sort
    // index would look up row after row to find them, so the sort is made over the
    // matching rows instead (the unary plus keeps the index out of the ORDER BY); a
    // category's own index serves its name order.
    const QString column = sortColumn(query.sortBy);
    const bool narrowed = searching || byBrand
        || (query.categoryId && !query.categoryId->isEmpty() && column != u"name"_s);
    const QString dir = query.sortOrder.compare(u"DESC"_s, Qt::CaseInsensitive) == 0 ? u"DESC"_s : u"ASC"_s;
    tail += u" ORDER BY "_s + (narrowed ? u"+"_s : QString()) + column + u' ' + dir + u", id "_s + dir + u" LIMIT ? OFFSET ?"_s;
    QVariantList rowArgs = args;
    rowArgs << limit << qint64(page.page - 1) * limit;
    page.rows = c.select(ProductsTable(), tail, rowArgs);
    return page;
}

QJsonObject ProductRepository::toPayload(const Product& p)
{
    QJsonObject o;
    if (p.remoteId)
        o.insert(u"remoteId"_s, *p.remoteId);
    o.insert(u"name"_s, p.name);
    o.insert(u"sku"_s, nullable(p.sku));
    o.insert(u"barcode"_s, nullable(p.barcode));
    o.insert(u"brand"_s, nullable(p.brand));
    o.insert(u"productType"_s, p.productType);
    o.insert(u"businessProfile"_s, p.businessProfile);
    o.insert(u"unit"_s, p.unit);
    o.insert(u"baseUnit"_s, p.baseUnit);
    o.insert(u"purchaseUnit"_s, p.purchaseUnit);
    o.insert(u"saleUnit"_s, p.saleUnit);
    o.insert(u"purchaseToBaseFactor"_s, p.purchaseToBaseFactor);
    o.insert(u"saleToBaseFactor"_s, p.saleToBaseFactor);
    o.insert(u"costPrice"_s, p.costPrice);
    o.insert(u"salePrice"_s, p.salePrice);
    o.insert(u"wholesalePrice"_s, p.wholesalePrice);
    o.insert(u"vatRate"_s, p.vatRate);
    o.insert(u"trackInventory"_s, p.trackInventory);
    o.insert(u"reorderLevel"_s, p.reorderLevel);
    o.insert(u"description"_s, nullable(p.description));
    o.insert(u"isActive"_s, p.isActive);
    return o;
}

ProductsCompanion ProductRepository::companionFromPayload(const QJsonObject& o, const QJsonObject& storedAttributes)
{
    using CatalogueJson::number;
    ProductsCompanion r;
    for (const auto& [key, member, fallback] : productPayloadTexts)
        if (o.contains(key))
            r.*member = o.value(key).toString(fallback.toString());
    for (const auto& [key, member] : productPayloadOptionalTexts)
        if (o.contains(key))
            r.*member = JsonRead::looseTextOrNone(o.value(key));
    for (const auto& [key, member] : productPayloadNumbers)
        if (o.contains(key)) {
            const double d = number(o.value(key));
            r.*member = std::isfinite(d) ? d : 0.0;
        }
    for (const auto& [key, member] : productPayloadSwitches)
        if (o.contains(key))
            r.*member = o.value(key).toBool(true);
    if (o.contains(u"customAttributes")) {
        // Merged over what is stored: keys this device does not show stay as they were;
        // a key sent as null is removed.
        QJsonObject merged = storedAttributes;
        const QJsonObject changes = o.value(u"customAttributes"_s).toObject();
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value().isNull())
                merged.remove(it.key());
            else
                merged.insert(it.key(), it.value());
        }
        r.customAttributes = QString::fromUtf8(QJsonDocument(merged).toJson(QJsonDocument::Compact));
    }
    return r;
}

QJsonObject ProductRepository::changedFields(const QJsonObject& formPayload, const Product& loaded)
{
    const QJsonObject stored = toPayload(loaded);
    const auto sameText = [](const QJsonValue& a, const QJsonValue& b) {
        const QString x = a.isString() ? a.toString().trimmed() : QString();
        const QString y = b.isString() ? b.toString().trimmed() : QString();
        return x == y;
    };
    const auto sameUnit = [](const QJsonValue& a, const QJsonValue& b) {
        return ProductFormRules::canonicalUnit(a.toString()) == ProductFormRules::canonicalUnit(b.toString());
    };
    QJsonObject out;
    for (auto it = formPayload.begin(); it != formPayload.end(); ++it) {
        const QString& key = it.key();
        const QJsonValue v = it.value();
        if (key == u"customAttributes"_s || key == u"openingStock"_s || key == u"unit"_s)
            continue;
        QJsonValue before = stored.value(key);
        if (key == u"categoryId"_s)
            before = nullable(loaded.categoryId);
        else if (key == u"nameBn"_s)
            before = nullable(loaded.nameBn);
        bool same;
        if (v.isDouble() || before.isDouble())
            same = v.isDouble() && before.isDouble() && v.toDouble() == before.toDouble();
        else if (v.isBool() || before.isBool())
            same = v.isBool() && before.isBool() && v.toBool() == before.toBool();
        else if (key == u"baseUnit"_s || key == u"purchaseUnit"_s || key == u"saleUnit"_s)
            same = sameUnit(v, before);
        else
            same = sameText(v, before);
        if (!same)
            out.insert(key, v);
    }
    // The list unit follows the base unit only when the base unit itself changed.
    if (out.contains(u"baseUnit"_s) && formPayload.contains(u"unit"_s))
        out.insert(u"unit"_s, formPayload.value(u"unit"_s));

    // Attributes key by key; the store's flags and the image list count absent, false
    // and empty alike, so opening and saving a product never adds them.
    const QJsonObject before = parseAttributes(loaded.customAttributes);
    const QJsonObject after = formPayload.value(u"customAttributes"_s).toObject();
    const auto plain = [](const QString& key, const QJsonValue& v) -> QJsonValue {
        if ((key == u"displayEcommerce"_s || key == u"isFeatured"_s) && !(v.isBool() && v.toBool()))
            return QJsonValue(false);
        if (key == u"images"_s && (!v.isArray() || v.toArray().isEmpty()))
            return QJsonValue(QJsonArray());
        return v;
    };
    QJsonObject attrs;
    if (formPayload.contains(u"customAttributes"_s)) {
        for (auto it = after.begin(); it != after.end(); ++it)
            if (plain(it.key(), it.value()) != plain(it.key(), before.value(it.key())))
                attrs.insert(it.key(), it.value());
        for (auto it = before.begin(); it != before.end(); ++it)
            if (!after.contains(it.key()))
                attrs.insert(it.key(), QJsonValue::Null);
    }
    if (!attrs.isEmpty())
        out.insert(u"customAttributes"_s, attrs);
    return out;
}

QString ProductRepository::nextAutomaticSku(DbConnection& c)
{
    static const QRegularExpression automatic(u"^P(\\d+)$"_s);
    qint64 highest = 0;
    for (const SqlRow& r : c.query(u"SELECT sku FROM products WHERE sku LIKE 'P%'"_s)) {
        const auto m = automatic.match(r.value(u"sku"_s).toString().trimmed());
        if (m.hasMatch())
            highest = std::max(highest, m.captured(1).toLongLong());
    }
    return u"P%1"_s.arg(highest + 1, 4, 10, QChar(u'0'));
}

QCoro::Task<qint64> ProductRepository::createProduct(QJsonObject payload) const
{
    return m_db->transaction([payload](DbConnection& c) mutable {
        // A blank SKU is given the next free "P0001"-style code, in the transaction
        // that stores the product, so two saves never take the same one.
        if (payload.value(u"sku"_s).toString().trimmed().isEmpty())
            payload.insert(u"sku"_s, nextAutomaticSku(c));
        ProductsCompanion record = companionFromPayload(payload, {});
        record.isSynced = false;
        record.currentStock = 0.0;
        const qint64 id = c.insert(record);
        const double opening = CatalogueJson::number(payload.value(u"openingStock"_s));
        if (opening > 0)
            StockLedger::apply(c, u"in"_s, id, payload.value(u"name"_s).toString(), u"OPENING"_s, u"opening"_s, opening);
        SyncHelpers::enqueueCreate(c, entity, id, payload);
        return id;
    });
}

QCoro::Task<void> ProductRepository::updateProduct(
    qint64 localId, QJsonObject payload, std::optional<QJsonObject> currentAttributes) const
{
    return m_db->transaction([localId, payload, currentAttributes](DbConnection& c) {
        const std::optional<Product> row = c.selectOneOrNull(ProductsTable(), u"WHERE id = ?"_s, {localId});
        if (!row)
            throw std::runtime_error("the product no longer exists");
        QJsonObject changes = payload;
        changes.remove(u"openingStock"_s);
        if (changes.isEmpty())
            return; // nothing changed: nothing to write, nothing to send
        ProductsCompanion record =
            companionFromPayload(payload, currentAttributes.value_or(parseAttributes(row->customAttributes)));
        // Only the changed fields, onto the row as it is now; the server id and the
        // synced flag are left to the sync engine.
        c.update(record, u"id = ?"_s, {localId});
        QJsonObject outbound = payload;
        outbound.remove(u"openingStock"_s);
        // The server replaces the attribute map whole, and it may change there (images,
        // store flags from another device) before this edit is sent: the queued row
        // carries only the changed keys, and the push merges them over the server's map
        // as it is then (over this row's map when the server's answer has none).
        if (record.customAttributes.present())
            outbound.insert(SyncHelpers::mergeOverServerKey(),
                QJsonObject{{u"key"_s, u"customAttributes"_s},
                    {u"fallback"_s, parseAttributes(record.customAttributes.value())}});
        if (row->remoteId && !row->remoteId->isEmpty())
            outbound.insert(u"remoteId"_s, *row->remoteId);
        SyncHelpers::enqueueUpdate(c, entity, localId, outbound);
    });
}

QCoro::Task<void> ProductRepository::recordOnlineState(qint64 localId, bool online) const
{
    return m_db->transaction([localId, online](DbConnection& c) {
        const std::optional<Product> row = c.selectOneOrNull(ProductsTable(), u"WHERE id = ?"_s, {localId});
        if (!row)
            return;
        QJsonObject attrs = parseAttributes(row->customAttributes);
        attrs.insert(u"displayEcommerce"_s, online);
        c.execute(u"UPDATE products SET custom_attributes = ? WHERE id = ?"_s,
            {QString::fromUtf8(QJsonDocument(attrs).toJson(QJsonDocument::Compact)), localId});
        // A queued edit may carry the flag among its changes, or in the map it falls
        // back on: it must not take the flag back when it is sent after this.
        const auto queued = c.query(u"SELECT id, payload FROM sync_queues WHERE entity_type = ? AND local_id = ? "
                                    u"AND operation IN ('CREATE','UPDATE') AND is_synced = 0 AND status IN ('pending','failed')"_s,
            {entity, localId});
        for (const SqlRow& q : queued) {
            QJsonObject p = QJsonDocument::fromJson(q.value(u"payload"_s).toString().toUtf8()).object();
            if (!p.value(u"customAttributes"_s).isObject())
                continue;
            QJsonObject a = p.value(u"customAttributes"_s).toObject();
            a.insert(u"displayEcommerce"_s, online);
            p.insert(u"customAttributes"_s, a);
            if (QJsonObject merge = p.value(SyncHelpers::mergeOverServerKey()).toObject(); !merge.isEmpty()) {
                QJsonObject fallback = merge.value(u"fallback"_s).toObject();
                fallback.insert(u"displayEcommerce"_s, online);
                merge.insert(u"fallback"_s, fallback);
                p.insert(SyncHelpers::mergeOverServerKey(), merge);
            }
            c.execute(u"UPDATE sync_queues SET payload = ? WHERE id = ?"_s,
                {QString::fromUtf8(QJsonDocument(p).toJson(QJsonDocument::Compact)), q.value(u"id"_s)});
        }
    });
}

QCoro::Task<int> ProductRepository::deleteProduct(qint64 localId) const
{
    return m_db->transaction([localId](DbConnection& c) {
        const std::optional<Product> row = c.selectOneOrNull(ProductsTable(), u"WHERE id = ?"_s, {localId});
        const int deleted = c.execute(u"DELETE FROM products WHERE id = ?"_s, {localId});
        if (row)
            SyncHelpers::enqueueDelete(c, entity, localId, toPayload(*row));
        return deleted;
    });
}

} // namespace brovan
