#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brovan {

class DbConnection;

// The list's figures over one set of filters.
struct ProductCounts {
    qint64 all = 0, in = 0, low = 0, out = 0;
    double qty = 0, value = 0;
};

// What the product list keeps beside the table on its connection, so that neither its
// figures nor its search read every product again after each commit:
// - a summary per product type (count, in/low/out counts, stock and its value at cost),
//   kept by triggers on `products` row by row, so the unfiltered and type-filtered
//   figures are one small read;
// - a log of the products written, also kept by triggers, from which the search index
//   below takes only the rows that changed.
// Both live in the connection's temporary database: they are derived from `products`
// alone, are made by the first list that needs them (one pass over the table) and go
// with the connection, so no file ever holds a stale copy and a rebuilt `products`
// table (which drops its triggers) simply gets them made again.
namespace ProductListIndex {

// Makes the summary, the log and their triggers when this connection lacks them.
void ensure(DbConnection& c);
// The figures of every product, or of the products of one type.
ProductCounts summaryCounts(DbConnection& c, const std::optional<QString>& productType);

// One product as the list's search weighs it: the four searched fields folded (name,
// SKU, barcode, brand, joined by a separator no field holds), the sort keys and the
// columns of the figures and filters. The texts lie in the index's one byte store
// (name and SKU as stored, then the folded fields), so making the index of 100,000
// products allocates nothing per product.
struct SearchEntry {
    qint64 id = 0;
    quint32 at = 0; // where its texts begin in the store
    quint32 nameSize = 0, skuSize = 0, keysSize = 0;
    bool hasSku = false, hasBrand = false, tracked = false;
    int productType = -1; // interned; -1 for none
    int categoryId = -1;  // interned; -1 for none
    double salePrice = 0;
    qint64 createdAt = 0;
    double stock = 0, reorder = 0, cost = 0;
};

// The separator of the searched fields inside the folded texts.
constexpr char searchFieldSeparator = '\x1f';

// A text in the fold the searched fields are kept in: normText's (nukta letters composed,
// zero-width joiners dropped, lower case, single blanks), in UTF-8.
std::string foldSearch(const QString& text);

struct SearchIndexView {
    const std::vector<SearchEntry>* entries = nullptr; // by id
    const std::string* store = nullptr;
    const QHash<QString, int>* types = nullptr;      // text to interned id
    const QHash<QString, int>* categories = nullptr; // text to interned id

    std::string_view name(const SearchEntry& e) const { return {store->data() + e.at, e.nameSize}; }
    std::string_view sku(const SearchEntry& e) const { return {store->data() + e.at + e.nameSize, e.skuSize}; }
    // The folded fields, as LIKE compares them; the brand last.
    std::string_view keys(const SearchEntry& e) const
    {
        return {store->data() + e.at + e.nameSize + e.skuSize, e.keysSize};
    }
    // lower(trim(brand)), as the brand filter compares it.
    std::string_view brandKey(const SearchEntry& e) const;
};

// Every product, current with the committed file (rows written since the last use are
// read again from the log). None inside an open transaction: what it would read there
// may still be rolled back, so the caller reads the table itself.
std::optional<SearchIndexView> searchIndex(DbConnection& c);
// Builds up to `rows` more products of the index (the list's idle warm-up, so the first
// search finds it made), then `rows` more each time `goOn` allows it, until complete;
// true once there is nothing more to do (it is complete, or an open transaction leaves
// it for later).
bool warmUp(DbConnection& c, int rows, const std::function<bool()>& goOn = {});
// Whether the index is complete (brought up to the log), without building any of it;
// false inside an open transaction.
bool isMade(DbConnection& c);
// The bytes the index of this thread holds: its entries, its text store (both as
// reserved) and the interned type and category texts.
size_t footprintBytes();
// Forgets the index of this thread (tests that compare a cold start).
void dropForTests();

} // namespace ProductListIndex

} // namespace brovan
