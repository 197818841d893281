#include "features/inventory/data/product_list_index.h"

#include "core/utils/search_text.h"

#include "core/database/db_connection.h"
#include "core/database/statement.h"

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <sqlite3.h>
#include <unordered_map>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

using ProductListIndex::SearchEntry;
using ProductListIndex::searchFieldSeparator;

// The list's stock rules, over one row of the triggers (`new` or `old`). They must say
// what the list's SQL conditions say (product_repository.cpp), so the kept figures
// equal a count of the table.
QString summaryDelta(const QString& row, const QString& sign)
{
    const QString pos = u"("_s + row + u".track_inventory = 1 AND "_s + row + u".current_stock > 0)"_s;
    const QString low = u"("_s + row + u".track_inventory = 1 AND "_s + row + u".current_stock > 0 AND "_s + row
        + u".reorder_level > 0 AND "_s + row + u".current_stock <= "_s + row + u".reorder_level)"_s;
    const QString out = u"("_s + row + u".track_inventory = 1 AND "_s + row + u".current_stock <= 0)"_s;
    return u"UPDATE product_list_summary SET n = n "_s + sign + u" 1, n_pos = n_pos "_s + sign + u' ' + pos
        + u", n_low = n_low "_s + sign + u' ' + low + u", n_out = n_out "_s + sign + u' ' + out + u", qty = qty "_s
        + sign + u' ' + pos + u" * "_s + row + u".current_stock, value = value "_s + sign + u' ' + pos + u" * "_s + row
        + u".current_stock * "_s + row + u".cost_price WHERE product_type = "_s + row + u".product_type;"_s;
}

// The log keeps the latest writes only; an index further behind than this reads the
// table again.
constexpr int productLogWindow = 25000;

QString logWrite(const QString& idExpr)
{
    return u"INSERT INTO product_list_changes (product_id) VALUES ("_s + idExpr + u");"_s
        + u"DELETE FROM product_list_changes WHERE seq <= (SELECT max(seq) FROM product_list_changes) - "_s
        + QString::number(productLogWindow) + u';';
}

const QStringList productListTriggers{u"product_list_inserted"_s, u"product_list_deleted"_s,
    u"product_list_summary_updated"_s, u"product_list_row_updated"_s};

void createProductListObjects(DbConnection& c)
{
    c.executeScript(u"DROP TABLE IF EXISTS temp.product_list_summary;"
                    u"DROP TABLE IF EXISTS temp.product_list_changes;"
                    u"CREATE TEMP TABLE product_list_summary (product_type TEXT NOT NULL PRIMARY KEY, "
                    u"n INTEGER NOT NULL DEFAULT 0, n_pos INTEGER NOT NULL DEFAULT 0, n_low INTEGER NOT NULL DEFAULT 0, "
                    u"n_out INTEGER NOT NULL DEFAULT 0, qty REAL NOT NULL DEFAULT 0, value REAL NOT NULL DEFAULT 0);"
                    u"CREATE TEMP TABLE product_list_changes (seq INTEGER PRIMARY KEY, product_id INTEGER NOT NULL);"_s);
    for (const QString& t : productListTriggers)
        c.executeScript(u"DROP TRIGGER IF EXISTS temp."_s + t + u';');
    const QString addNew = u"INSERT OR IGNORE INTO product_list_summary (product_type) VALUES (new.product_type);"_s
        + summaryDelta(u"new"_s, u"+"_s);
    c.executeScript(u"CREATE TEMP TRIGGER product_list_inserted AFTER INSERT ON main.products BEGIN "_s + addNew
        + logWrite(u"new.id"_s) + u" END;"_s);
    c.executeScript(u"CREATE TEMP TRIGGER product_list_deleted AFTER DELETE ON main.products BEGIN "_s
        + summaryDelta(u"old"_s, u"-"_s) + logWrite(u"old.id"_s) + u" END;"_s);
    // Only a write of a column the figures use moves them (a price edit does not).
    c.executeScript(u"CREATE TEMP TRIGGER product_list_summary_updated AFTER UPDATE OF product_type, track_inventory, "
                    u"current_stock, reorder_level, cost_price ON main.products BEGIN "_s
        + summaryDelta(u"old"_s, u"-"_s) + addNew + u" END;"_s);
    // The columns the search index holds.
    c.executeScript(u"CREATE TEMP TRIGGER product_list_row_updated AFTER UPDATE OF id, name, sku, barcode, brand, "
                    u"product_type, category_id, sale_price, created_at, track_inventory, current_stock, reorder_level, "
                    u"cost_price ON main.products BEGIN "_s
        + logWrite(u"new.id"_s) + u"INSERT INTO product_list_changes (product_id) SELECT old.id WHERE old.id <> new.id;"_s
        + u" END;"_s);
    c.execute(u"INSERT INTO product_list_summary (product_type, n, n_pos, n_low, n_out, qty, value) "
              u"SELECT product_type, count(*), "
              u"sum(track_inventory = 1 AND current_stock > 0), "
              u"sum(track_inventory = 1 AND current_stock > 0 AND reorder_level > 0 AND current_stock <= reorder_level), "
              u"sum(track_inventory = 1 AND current_stock <= 0), "
              u"total((track_inventory = 1 AND current_stock > 0) * current_stock), "
              u"total((track_inventory = 1 AND current_stock > 0) * current_stock * cost_price) "
              u"FROM main.products GROUP BY product_type"_s);
}

// A mark that tells this connection from any other, even one that later gets the same
// address: a random number kept in the connection's own temporary database.
qint64 productListConnectionMark(DbConnection& c)
{
    qint64 mark = c.scalar(u"PRAGMA temp.user_version"_s).toLongLong();
    if (mark == 0) {
        mark = qint64(QRandomGenerator::global()->bounded(1, 0x7fffffff));
        c.execute(u"PRAGMA temp.user_version = "_s + QString::number(mark));
    }
    return mark;
}

// Type and category texts by number. A shop has few of them, so the raw bytes are
// looked up among those met so far without making a QString for each row (that took a
// seventh of making the index when neighbouring rows name different categories). The
// texts met are found by their bytes' hash: compared one by one, twenty categories
// took a sixth of reading a row.
struct ProductTextInterner {
    struct BytesHash {
        using is_transparent = void;
        size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
    };
    std::unordered_map<std::string, int, BytesHash, std::equal_to<>> seen;
    int operator()(QHash<QString, int>* table, sqlite3_stmt* st, int col)
    {
        if (sqlite3_column_type(st, col) == SQLITE_NULL)
            return -1;
        const char* raw = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        const std::string_view text(raw, size_t(sqlite3_column_bytes(st, col)));
        if (const auto hit = seen.find(text); hit != seen.end())
            return hit->second;
        const QString key = QString::fromUtf8(text.data(), qsizetype(text.size()));
        auto it = table->constFind(key);
        if (it == table->cend())
            it = table->insert(key, int(table->size()));
        // Bounded: the texts come from the rows.
        if (seen.size() < 256)
            seen.emplace(std::string(text), *it);
        return *it;
    }
};

// The search index of this thread's connection.
struct ProductSearchState {
    qint64 connection = 0;
    qint64 generation = 0; // the log it follows (made anew with the triggers)
    bool complete = false;
    qint64 builtUpTo = 0; // the last id the build has read
    qint64 seq = 0;       // the last log entry taken
    std::vector<SearchEntry> entries; // by id
    std::string store;                // every entry's texts
    size_t garbage = 0;               // bytes of the store no entry points at any more
    QHash<QString, int> types, categories;
    ProductTextInterner typeIds, categoryIds;
};

thread_local ProductSearchState productSearch;
thread_local qint64 productListGeneration = 0;


const QString productSearchColumns = u"SELECT id, name, sku, barcode, brand, product_type, category_id, sale_price, "
                                     u"created_at, track_inventory, current_stock, reorder_level, cost_price FROM main.products "_s;

// Appends a field in the search's fold (the one the party filter uses too).
void appendFolded(std::string& out, const char* text, int size)
{
    if (size > 0)
        appendNormText(out, std::string_view(text, size_t(size)));
}

size_t entryBytes(const SearchEntry& e)
{
    return size_t(e.nameSize) + e.skuSize + e.keysSize;
}

// Reads the statement's row into an entry whose texts go at the end of the store.
SearchEntry readSearchEntry(ProductSearchState& s, sqlite3_stmt* st)
{
    const auto isNull = [st](int col) { return sqlite3_column_type(st, col) == SQLITE_NULL; };
    const auto textOf = [st](int col) { return reinterpret_cast<const char*>(sqlite3_column_text(st, col)); };
    SearchEntry e;
    e.id = sqlite3_column_int64(st, 0);
    e.hasSku = !isNull(2);
    e.hasBrand = !isNull(4);
    const bool hasBarcode = !isNull(3);
    const char* name = textOf(1);
    const int nameSize = name ? sqlite3_column_bytes(st, 1) : 0;
    const char* sku = e.hasSku ? textOf(2) : nullptr;
    const int skuSize = sku ? sqlite3_column_bytes(st, 2) : 0;
    const char* barcode = hasBarcode ? textOf(3) : nullptr;
    const int barcodeSize = barcode ? sqlite3_column_bytes(st, 3) : 0;
    const char* brand = e.hasBrand ? textOf(4) : nullptr;
    const int brandSize = brand ? sqlite3_column_bytes(st, 4) : 0;
    std::string& out = s.store;
    e.at = quint32(out.size());
    out.append(name ? name : "", size_t(nameSize));
    out.append(sku ? sku : "", size_t(skuSize));
    // A NULL field matches nothing, as LIKE gives no match on NULL: it stays empty, and
    // the searched text is never empty.
    appendFolded(out, name, nameSize);
    out += searchFieldSeparator;
    appendFolded(out, sku, skuSize);
    out += searchFieldSeparator;
    appendFolded(out, barcode, barcodeSize);
    out += searchFieldSeparator;
    appendFolded(out, brand, brandSize);
    e.nameSize = quint32(nameSize);
    e.skuSize = quint32(skuSize);
    e.keysSize = quint32(out.size() - e.at - e.nameSize - e.skuSize);
    e.productType = s.typeIds(&s.types, st, 5);
    e.categoryId = s.categoryIds(&s.categories, st, 6);
    e.salePrice = sqlite3_column_double(st, 7);
    e.createdAt = sqlite3_column_int64(st, 8);
    e.tracked = sqlite3_column_int64(st, 9) == 1;
    e.stock = sqlite3_column_double(st, 10);
    e.reorder = sqlite3_column_double(st, 11);
    e.cost = sqlite3_column_double(st, 12);
    return e;
}

std::vector<SearchEntry>::iterator searchEntryOf(ProductSearchState& s, qint64 id)
{
    return std::lower_bound(
        s.entries.begin(), s.entries.end(), id, [](const SearchEntry& e, qint64 key) { return e.id < key; });
}

void putSearchEntry(ProductSearchState& s, const SearchEntry& e)
{
    if (s.entries.empty() || s.entries.back().id < e.id) {
        s.entries.push_back(e); // the build and new products come in id order
        return;
    }
    const auto it = searchEntryOf(s, e.id);
    if (it != s.entries.end() && it->id == e.id) {
        s.garbage += entryBytes(*it);
        *it = e;
    } else {
        s.entries.insert(it, e);
    }
}

void removeSearchEntry(ProductSearchState& s, qint64 id)
{
    const auto it = searchEntryOf(s, id);
    if (it == s.entries.end() || it->id != id)
        return;
    s.garbage += entryBytes(*it);
    s.entries.erase(it);
}

// Once most of the store is left behind by rewritten rows, it is written anew.
void compactSearchStore(ProductSearchState& s)
{
    if (s.garbage < 4096 || s.garbage < s.store.size() / 2)
        return;
    std::string fresh;
    fresh.reserve(s.store.size() - s.garbage);
    for (SearchEntry& e : s.entries) {
        const quint32 at = quint32(fresh.size());
        fresh.append(s.store, e.at, entryBytes(e));
        e.at = at;
    }
    s.store = std::move(fresh);
    s.garbage = 0;
}

qint64 lastLoggedSeq(DbConnection& c)
{
    return c.scalar(u"SELECT coalesce(max(seq), 0) FROM product_list_changes"_s).toLongLong();
}

void startSearchBuild(DbConnection& c, qint64 mark)
{
    productSearch = ProductSearchState{};
    productSearch.connection = mark;
    productSearch.generation = productListGeneration;
    // Room for every product at once: growing step by step moved each entry many times.
    const qint64 count = c.scalar(u"SELECT total(n) FROM product_list_summary"_s).toLongLong();
    productSearch.entries.reserve(size_t(count) + 256);
    productSearch.store.reserve(size_t(count) * 96);
    // Taken before the first row is read: whatever is written between the build's
    // steps is in the log after this and is read again when the build completes.
    productSearch.seq = lastLoggedSeq(c);
}

// Reads the rows the log names since the index last looked, or starts again when the
// log no longer reaches that far back.
void catchUpSearch(DbConnection& c, qint64 mark)
{
    ProductSearchState& s = productSearch;
    const std::vector<SqlRow> range = c.query(u"SELECT min(seq) AS first, max(seq) AS last FROM product_list_changes"_s);
    const qint64 first = range.front().value(u"first"_s).toLongLong();
    const qint64 last = range.front().value(u"last"_s).toLongLong();
    if (last <= s.seq)
        return;
    if (first > s.seq + 1) {
        startSearchBuild(c, mark);
        return;
    }
    QList<qint64> ids;
    {
        Statement st = c.prepare(u"SELECT DISTINCT product_id FROM product_list_changes WHERE seq > ?"_s);
        st.bind(1, s.seq);
        while (st.step())
            ids << st.readInt64(0, u"product_id");
    }
    s.seq = last;
    for (qsizetype from = 0; from < ids.size(); from += 500) {
        const QList<qint64> part = ids.mid(from, 500);
        QStringList marks;
        QVariantList args;
        for (qint64 id : part) {
            marks << u"?"_s;
            args << id;
            removeSearchEntry(s, id); // a deleted row is not read back
        }
        Statement st = c.prepare(productSearchColumns + u"WHERE id IN ("_s + marks.join(u',') + u')');
        st.bindAll(args, 1);
        while (st.step()) {
            // During the build only the part read so far is held; later rows come with their step.
            if (!s.complete && sqlite3_column_int64(st.handle(), 0) > s.builtUpTo)
                continue;
            putSearchEntry(s, readSearchEntry(s, st.handle()));
        }
    }
    compactSearchStore(s);
}

// One step of the build: up to `rows` products after the last one read.
void buildSearchStep(DbConnection& c, int rows)
{
    ProductSearchState& s = productSearch;
    Statement st = c.prepare(productSearchColumns + u"WHERE id > ? ORDER BY id LIMIT ?"_s);
    st.bind(1, s.builtUpTo);
    st.bind(2, qint64(rows));
    int read = 0;
    while (st.step()) {
        const SearchEntry e = readSearchEntry(s, st.handle());
        s.builtUpTo = e.id;
        putSearchEntry(s, e);
        ++read;
    }
    if (read < rows)
        s.complete = true;
}

// The index of this connection, started when missing and brought up to the log.
ProductSearchState& currentSearch(DbConnection& c)
{
    const qint64 mark = productListConnectionMark(c);
    if (productSearch.connection != mark || productSearch.generation != productListGeneration)
        startSearchBuild(c, mark);
    catchUpSearch(c, mark);
    return productSearch;
}

} // namespace

namespace ProductListIndex {

void ensure(DbConnection& c)
{
    // A rebuilt products table drops its triggers: then everything is made again.
    const qint64 made = c.scalar(u"SELECT count(*) FROM sqlite_temp_master WHERE type = 'trigger' AND tbl_name = 'products' "
                                 u"AND name LIKE 'product\\_list\\_%' ESCAPE '\\'"_s)
                            .toLongLong();
    if (made == productListTriggers.size())
        return;
    createProductListObjects(c);
    ++productListGeneration;
}

ProductCounts summaryCounts(DbConnection& c, const std::optional<QString>& productType)
{
    ensure(c);
    QString sql = u"SELECT total(n) AS n, total(n_pos) AS n_pos, total(n_low) AS n_low, total(n_out) AS n_out, "
                  u"total(qty) AS qty, total(value) AS value FROM product_list_summary"_s;
    QVariantList args;
    if (productType) {
        sql += u" WHERE product_type = ?"_s;
        args << *productType;
    }
    const SqlRow row = c.query(sql, args).front();
    ProductCounts out;
    out.all = qint64(row.value(u"n"_s).toDouble());
    out.low = qint64(row.value(u"n_low"_s).toDouble());
    out.out = qint64(row.value(u"n_out"_s).toDouble());
    const qint64 positive = qint64(row.value(u"n_pos"_s).toDouble());
    out.in = positive - out.low;
    // Sums kept by adding and taking away carry the last bits of rounding: with no
    // product in stock they are exactly nothing.
    if (positive > 0) {
        out.qty = row.value(u"qty"_s).toDouble();
        out.value = row.value(u"value"_s).toDouble();
    }
    return out;
}

std::string_view SearchIndexView::brandKey(const SearchEntry& e) const
{
    std::string_view brand = keys(e);
    brand.remove_prefix(brand.rfind(searchFieldSeparator) + 1);
    while (!brand.empty() && brand.front() == ' ')
        brand.remove_prefix(1);
    while (!brand.empty() && brand.back() == ' ')
        brand.remove_suffix(1);
    return brand;
}

std::string foldSearch(const QString& text)
{
    const QByteArray b = normText(text).toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

std::optional<SearchIndexView> searchIndex(DbConnection& c)
{
    if (c.inTransaction())
        return std::nullopt;
    ensure(c);
    ProductSearchState& s = currentSearch(c);
    while (!s.complete)
        buildSearchStep(c, 20000);
    catchUpSearch(c, s.connection); // what the steps' time let in
    return SearchIndexView{&s.entries, &s.store, &s.types, &s.categories};
}

bool warmUp(DbConnection& c, int rows, const std::function<bool()>& goOn)
{
    if (c.inTransaction())
        return true;
    ensure(c);
    ProductSearchState& s = currentSearch(c);
    if (!s.complete)
        buildSearchStep(c, rows);
    // The checks above (the triggers, the connection, the log) hold for the steps after
    // it in the same job.
    while (!s.complete && rows > 0 && goOn && goOn())
        buildSearchStep(c, rows);
    if (s.complete)
        catchUpSearch(c, s.connection);
    return s.complete;
}

bool isMade(DbConnection& c)
{
    if (c.inTransaction())
        return false;
    ensure(c);
    return currentSearch(c).complete;
}

size_t footprintBytes()
{
    const ProductSearchState& s = productSearch;
    size_t bytes = s.entries.capacity() * sizeof(SearchEntry) + s.store.capacity();
    for (const QHash<QString, int>* table : {&s.types, &s.categories})
        for (auto it = table->cbegin(); it != table->cend(); ++it)
            bytes += sizeof(QString) + sizeof(int) + size_t(it.key().size()) * sizeof(QChar);
    return bytes;
}

void dropForTests()
{
    productSearch = ProductSearchState{};
}

} // namespace ProductListIndex

} // namespace brovan
