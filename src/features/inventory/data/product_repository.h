#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/live_query.h"
#include "features/inventory/data/product_query.h"

#include <QCoroTask>
#include <QJsonObject>
#include <memory>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// One page of the local product list with the figures of everything it filters.
struct LocalProductPage {
    std::vector<Product> rows;
    ProductListSummary summary;
    int page = 1;
    qint64 total = 0;
    qint64 totalPages = 0;
};

// A movement of this device with the ids of the write that made it, as far as this
// device knows them: the server's id of its source record and the client request id
// the write was sent under. They tie it to the server's ledger row for it.
struct LocalStockMovement {
    StockMovement row;
    std::optional<QString> sourceServerId;
    std::optional<QString> sourceRequestId;
};

// The local copy of the catalogue. Every write and its outbox row are one transaction,
// so a product never exists here without its way to the server, nor the other way
// round. Screens watch the rows through live queries and follow every writer at once.
class ProductRepository {
public:
    explicit ProductRepository(AppDatabase& db) : m_db(&db) { }
    static ProductRepository forCurrentDatabase();

    // The active products, in the table's order.
    LiveQuery<std::vector<Product>>* watchProducts(QObject* parent) const;
    // The same list shared, for screens that keep it beside the live query: a new list
    // is taken without copying 100,000 products on the interface thread.
    LiveQuery<std::shared_ptr<const std::vector<Product>>>* watchProductsShared(QObject* parent) const;
    // One page of the list (filters, sort, page) with its summary, re-run on each change.
    LiveQuery<LocalProductPage>* watchPage(const ProductQuery& query, QObject* parent) const;
    // One product by local id (none after a delete).
    LiveQuery<std::optional<Product>>* watchProduct(qint64 localId, QObject* parent) const;
    // The product's local stock movements, newest first.
    LiveQuery<std::vector<StockMovement>>* watchMovements(qint64 localId, QObject* parent) const;
    // The same with the ids of each movement's source (the product page's ledger).
    LiveQuery<std::vector<LocalStockMovement>>* watchLedgerMovements(qint64 localId, QObject* parent) const;
    // The distinct brands of the local products (of one category when given).
    QCoro::Task<QStringList> localBrands(std::optional<QString> categoryId = std::nullopt) const;
    // One row by local id.
    QCoro::Task<std::optional<Product>> findProduct(qint64 localId) const;
    // One snapshot of the active products (the CSV export).
    QCoro::Task<std::vector<Product>> activeProducts() const;

    // Stores a new product from the form's payload and queues its CREATE; an opening
    // stock above 0 goes through the stock ledger. Gives the local id.
    QCoro::Task<qint64> createProduct(QJsonObject payload) const;
    // "P" and the next number above every stored "P<digits>" SKU, four digits at least.
    static QString nextAutomaticSku(DbConnection& c);
    // Writes the payload's fields over the row and queues an UPDATE with them. Changed
    // attribute keys go over `currentAttributes` when given (the server's map, fetched
    // just now), else over the row's own copy; the row and the UPDATE get the result.
    QCoro::Task<void> updateProduct(
        qint64 localId, QJsonObject payload, std::optional<QJsonObject> currentAttributes = std::nullopt) const;
    // After the server took a product on or off the online store: the row's flag, and
    // the flag inside its queued edits, follow the server.
    QCoro::Task<void> recordOnlineState(qint64 localId, bool online) const;
    // Deletes the row and queues its DELETE (or withdraws its unsent CREATE); 0 when
    // there was no such row, and then nothing is queued.
    QCoro::Task<int> deleteProduct(qint64 localId) const;

    // Runs on the worker: the page query (the benchmark and the live query share it).
    // A search is answered from the search index, the unfiltered and type-filtered
    // figures from the summary (`ProductListIndex`); inside an open transaction, or for
    // a text the index cannot take, from the table.
    static LocalProductPage readPage(DbConnection& c, const ProductQuery& query);
    // The same page read from the table alone, every figure counted (what the index and
    // the summary must give).
    static LocalProductPage readPageFromTable(DbConnection& c, const ProductQuery& query);
    // The page of a search from the search index; none when there is no index to use.
    static std::optional<LocalProductPage> pageFromIndex(DbConnection& c, const ProductQuery& query);
    // Builds the search index in steps between other work, so that the first search
    // of the list finds it made.
    QCoro::Task<void> prepareSearch() const;
    // The same as soon as the company's database opens (and after each later open): a
    // search typed before the list was ever shown finds the index made.
    static void prepareSearchOnOpen(AppDatabase& db);
    // The outbox payload of a product row.
    static QJsonObject toPayload(const Product& row);
    // The companion that the form's payload describes (only the keys it holds).
    // What an edit changed: the keys of the form's payload whose values differ from
    // the row the form loaded (units compared by their canonical key), and in
    // "customAttributes" only the changed keys, a removed one as null. Nothing else
    // is sent, so an edit never writes back what it did not change.
    static QJsonObject changedFields(const QJsonObject& formPayload, const Product& loaded);
    static ProductsCompanion companionFromPayload(const QJsonObject& payload, const QJsonObject& storedAttributes);

private:
    static LocalProductPage tablePage(DbConnection& c, const ProductQuery& query, bool keptFigures);

    AppDatabase* m_db;
};

} // namespace brovan
