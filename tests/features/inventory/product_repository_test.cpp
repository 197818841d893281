/*
 * Exercises ProductRepository against the fixture's local database. Writes are checked on two
 * sides, the products table and the outbox of changes to send, since a change and its entry must
 * stand or fall together. Reads come in two forms: live queries, which follow later changes and
 * are waited for with settle and spinUntil, and pages, read once inside db->run from a
 * ProductQuery. Rows put in by addRow or raw SQL bypass the repository and queue nothing, so a
 * test can count what its own call queued.
 */
#include "core/sync/sync_test_env.h"
#include "core/database/stock_ledger.h"
#include "core/sync/push/sync_helpers.h"
#include "features/inventory/data/product_repository.h"

#include <QJsonArray>
#include <stdexcept>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

class LocalProductsTest : public SyncTest {
protected:
    // A new repository on each call, over the one database. Live queries are taken from such a
    // temporary, so they must go on working after it is gone.
    ProductRepository repo() { return ProductRepository(*db); }

    // Inserts straight into the table, so no ledger movement is made for the stock given. The cost
    // is fixed at 10, from which the page tests work out their stock value.
    qint64 addRow(const QString& name, double stock = 0, double reorder = 0, bool tracked = true,
        std::optional<QString> remoteId = std::nullopt, bool active = true)
    {
        ProductsCompanion r = ProductsCompanion::insert(name);
        r.currentStock = stock;
        r.reorderLevel = reorder;
        r.trackInventory = tracked;
        r.remoteId = remoteId;
        r.isActive = active;
        r.costPrice = 10.0;
        return wait(db->run([r](DbConnection& c) { return c.insert(r); }));
    }

    // Waits for a live query's first result and returns a copy. It uses EXPECT because ASSERT
    // returns without a value, which a function with a result cannot do; after a timeout the test
    // is marked failed and the current value is still returned.
    template <class T>
    T settle(LiveQuery<T>* q)
    {
        EXPECT_TRUE(spinUntil([q] { return q->isReady(); }));
        return q->value();
    }
};

TEST_F(LocalProductsTest, CreateWritesTheRowAndItsCreateTogether)
{
    const QJsonObject payload = obj(R"({"name":"Tea","sku":"T1","costPrice":50,"salePrice":"60","openingStock":12,
        "customAttributes":{"displayEcommerce":true}})");
    const qint64 id = wait(repo().createProduct(payload));
    const Product p = wait(db->selectOne(db->products(), u"WHERE id = ?"_s, {id}));
    EXPECT_EQ(p.name, u"Tea"_s);
    EXPECT_DOUBLE_EQ(p.salePrice, 60);
    EXPECT_DOUBLE_EQ(p.currentStock, 12); // through the ledger, with its movement
    EXPECT_EQ(scalar(u"SELECT count(*) FROM stock_movements WHERE product_id = ?"_s, {id}).toInt(), 1);
    EXPECT_FALSE(p.isSynced);
    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, u"CREATE"_s);
    EXPECT_EQ(rows[0].entityType, u"Product"_s);
    EXPECT_EQ(rows[0].localId, id);
    EXPECT_EQ(rows[0].clientRequestId.value_or(QString()).size(), 36);
}

// The opening stock is tied to the product's CREATE: its request id at once, the
// product's server id once the server has given it.
TEST_F(LocalProductsTest, TheOpeningMovementKnowsTheWriteThatMadeIt)
{
    const qint64 id = wait(repo().createProduct(obj(R"({"name":"Tea","costPrice":50,"openingStock":12})")));
    QObject owner;
    auto* q = repo().watchLedgerMovements(id, &owner);
    const auto first = settle(q);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].sourceRequestId, outbox().at(0).clientRequestId);
    EXPECT_FALSE(first[0].sourceServerId);
    // Sets the server id as an arrived answer would. No movement row changes here, so the live
    // query has to follow the products table too.
    exec(u"UPDATE products SET remote_id = 'srv-tea' WHERE id = ?"_s, {id});
    EXPECT_TRUE(spinUntil([q] { return q->value().at(0).sourceServerId == u"srv-tea"_s; }));
}

// A sale's movement is tied to its invoice: the invoice's CREATE and, once known, its
// server id; a movement whose invoice is not here has no source.
TEST_F(LocalProductsTest, AnInvoicesMovementKnowsItsInvoice)
{
    const qint64 id = addRow(u"Tea"_s, 10);
    // INV-8 gets a movement but no row in invoices, so it is the one that must end up without a
    // source.
    const qint64 invoice = wait(db->transaction([id](DbConnection& c) {
        c.execute(u"INSERT INTO invoices (invoice_number, sub_total, grand_total) VALUES ('INV-7', 50, 50)"_s);
        // Read at once, because the calls below insert rows of their own and would change the last
        // row id.
        const qint64 inv = c.lastInsertRowId();
        SyncHelpers::enqueueCreate(c, u"Invoice"_s, inv, QJsonObject{{u"invoiceNumber"_s, u"INV-7"_s}});
        StockLedger::apply(c, u"out"_s, id, u"Tea"_s, u"INV-7"_s, u"invoice"_s, -2);
        StockLedger::apply(c, u"out"_s, id, u"Tea"_s, u"INV-8"_s, u"invoice"_s, -1);
        return inv;
    }));
    QObject owner;
    auto* q = repo().watchLedgerMovements(id, &owner);
    const auto rows = settle(q);
    ASSERT_EQ(rows.size(), 2u);
    // The order of the two rows is left open, so they are told apart by reference number.
    const LocalStockMovement& sold = rows[0].row.referenceNo == u"INV-7"_s ? rows[0] : rows[1];
    const LocalStockMovement& unknown = rows[0].row.referenceNo == u"INV-7"_s ? rows[1] : rows[0];
    EXPECT_EQ(sold.sourceRequestId, outbox().at(0).clientRequestId);
    EXPECT_FALSE(unknown.sourceRequestId);
    EXPECT_FALSE(unknown.sourceServerId);
    exec(u"UPDATE invoices SET remote_id = 'srv-inv-7' WHERE id = ?"_s, {invoice});
    EXPECT_TRUE(spinUntil([&] {
        for (const LocalStockMovement& m : q->value())
            if (m.row.referenceNo == u"INV-7"_s)
                return m.sourceServerId == u"srv-inv-7"_s;
        return false;
    }));
}

TEST_F(LocalProductsTest, FailedCreateLeavesNeitherRowNorOutbox)
{
    // The payload has a sku but no name. Any exception will do; what counts is that nothing is
    // left half written.
    EXPECT_ANY_THROW(wait(repo().createProduct(obj(R"({"sku":"no name"})"))));
    EXPECT_EQ(scalar(u"SELECT count(*) FROM products"_s).toInt(), 0);
    EXPECT_TRUE(outbox().empty());
}

TEST_F(LocalProductsTest, UpdateMergesAttributesAndCarriesTheServerId)
{
    const qint64 id = addRow(u"Soap"_s, 0, 0, true, u"srv-9"_s);
    // Gives the row attributes that the edit does not mention and marks it synced, so that a lost
    // key or a touched flag would show.
    exec(u"UPDATE products SET custom_attributes = ?, is_synced = 1 WHERE id = ?"_s,
        {u"{\"imei\":\"35\",\"images\":[\"https://a/1.png\"]}"_s, id});
    wait(repo().updateProduct(id, obj(R"({"name":"Soap 2","customAttributes":{"displayEcommerce":false}})")));
    const Product p = wait(db->selectOne(db->products(), u"WHERE id = ?"_s, {id}));
    EXPECT_EQ(p.name, u"Soap 2"_s);
    // The sync columns are the engine's: an edit writes neither the server id nor the flag.
    EXPECT_TRUE(p.isSynced);
    EXPECT_EQ(p.remoteId, u"srv-9"_s);
    const QJsonObject stored = QJsonDocument::fromJson(p.customAttributes.toUtf8()).object();
    EXPECT_EQ(stored, obj(R"({"imei":"35","images":["https://a/1.png"],"displayEcommerce":false})"));
    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, u"UPDATE"_s);
    const QJsonObject sent = QJsonDocument::fromJson(rows[0].payload.toUtf8()).object();
    EXPECT_EQ(sent.value(u"remoteId"_s).toString(), u"srv-9"_s);
    // The changed keys alone; the map as stored here only to fall back on at the push.
    EXPECT_EQ(sent.value(u"customAttributes"_s).toObject(), obj(R"({"displayEcommerce":false})"));
    const QJsonObject merge = sent.value(SyncHelpers::mergeOverServerKey()).toObject();
    EXPECT_EQ(merge.value(u"key"_s).toString(), u"customAttributes"_s);
    EXPECT_EQ(merge.value(u"fallback"_s).toObject(), stored);
}

TEST_F(LocalProductsTest, DeleteOfAnUnsentProductWithdrawsItsCreate)
{
    const qint64 id = wait(repo().createProduct(obj(R"({"name":"Draft"})")));
    // This product was never sent, so its waiting CREATE is removed and no DELETE takes its place.
    EXPECT_EQ(wait(repo().deleteProduct(id)), 1);
    EXPECT_TRUE(outbox().empty());
    EXPECT_EQ(wait(repo().deleteProduct(id)), 0); // twice: nothing more, nothing queued
    EXPECT_TRUE(outbox().empty());
}

TEST_F(LocalProductsTest, DeleteOfASyncedProductQueuesItsPayload)
{
    const qint64 id = addRow(u"Rice"_s, 5, 0, true, u"srv-3"_s);
    EXPECT_EQ(wait(repo().deleteProduct(id)), 1);
    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, u"DELETE"_s);
    const QJsonObject p = QJsonDocument::fromJson(rows[0].payload.toUtf8()).object();
    // An exact count, so a field added to or lost from the payload fails here.
    EXPECT_EQ(p.size(), 21);
    EXPECT_EQ(p.value(u"remoteId"_s).toString(), u"srv-3"_s);
    EXPECT_TRUE(p.value(u"sku"_s).isNull()); // nulls are sent, not left out
    EXPECT_TRUE(p.value(u"description"_s).isNull());
    EXPECT_FALSE(p.contains(u"currentStock"_s));
}

TEST_F(LocalProductsTest, StreamHoldsActiveProductsAndFollowsChanges)
{
    addRow(u"A"_s);
    // Inactive, so the first result holds A alone; turning it active must bring it into the same
    // live query.
    const qint64 b = addRow(u"B"_s, 0, 0, true, std::nullopt, false);
    QObject owner;
    auto* q = repo().watchProducts(&owner);
    EXPECT_EQ(settle(q).size(), 1u);
    exec(u"UPDATE products SET is_active = 1 WHERE id = ?"_s, {b});
    EXPECT_TRUE(spinUntil([q] { return q->value().size() == 2; }));
}

TEST_F(LocalProductsTest, PageFiltersStockStatesAndSummarises)
{
    // Out has 0 in stock and is not counted as low as well, though 0 is under its level of 5. Low
    // sits exactly on its level, 5 of 5, which counts as low. Untracked also has 0 but is in
    // neither count, just in the total.
    addRow(u"Out"_s, 0, 5);
    addRow(u"Low"_s, 5, 5);
    addRow(u"In"_s, 5, 0);
    addRow(u"Untracked"_s, 0, 0, false);
    // Reads a page for one stock state, or for all of them on nullopt. The product type is cleared
    // so that it cannot narrow the result.
    const auto page = [&](std::optional<QString> state) {
        ProductQuery q = ProductQuery::initial();
        q.productType.reset();
        q.stockState = state;
        return wait(db->run([q](DbConnection& c) { return ProductRepository::readPage(c, q); }));
    };
    const LocalProductPage all = page(std::nullopt);
    EXPECT_EQ(all.total, 4);
    EXPECT_EQ(all.summary.lowCount, 1);
    EXPECT_EQ(all.summary.outCount, 1);
    EXPECT_DOUBLE_EQ(all.summary.totalValue, 100); // (5 + 5) × cost 10
    EXPECT_EQ(page(u"low"_s).rows.at(0).name, u"Low"_s);
    EXPECT_EQ(page(u"out"_s).rows.at(0).name, u"Out"_s);
    EXPECT_EQ(page(u"in"_s).total, 1);
}

TEST_F(LocalProductsTest, PageSearchTakesTheTextLiterallyAndSortsSafely)
{
    addRow(u"100% Cotton"_s);
    addRow(u"Cotton_Thread"_s);
    addRow(u"Cottonwool"_s);
    ProductQuery q = ProductQuery::initial();
    q.productType.reset();
    q.search = u"100%"_s;
    EXPECT_EQ(wait(db->run([q](DbConnection& c) { return ProductRepository::readPage(c, q); })).total, 1);
    // An underscore is a one-character wildcard in SQL LIKE, but here it stands for itself. The
    // small t also finds the capital one in Cotton_Thread.
    q.search = u"n_t"_s;
    EXPECT_EQ(wait(db->run([q](DbConnection& c) { return ProductRepository::readPage(c, q); })).total, 1);
    q.search.clear();
    q.sortBy = u"name; DROP TABLE products"_s; // unknown keys sort by name
    q.sortOrder = u"DESC"_s;
    // Three rows at two a page make two pages. By name descending they run Cottonwool,
    // Cotton_Thread, 100% Cotton, so page 2 holds the last.
    q.limit = 2;
    q.page = 2;
    const LocalProductPage p = wait(db->run([q](DbConnection& c) { return ProductRepository::readPage(c, q); }));
    EXPECT_EQ(p.totalPages, 2);
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].name, u"100% Cotton"_s);
}

// The figures of a filtered list after a change that was rolled back are the table's,
// whether the whole transaction or a savepoint within one went back.
TEST_F(LocalProductsTest, CountsAfterARollbackAreTheTableFigures)
{
    addRow(u"Tea"_s, 5, 2);
    addRow(u"Salt"_s, 0, 1);
    wait(db->run([](DbConnection& c) { return c.execute(u"UPDATE products SET brand = 'Acme'"_s); }));
    ProductQuery q = ProductQuery::initial();
    q.brand = u"Acme"_s;
    const auto figures = [](const LocalProductPage& p) {
        return std::tuple{p.total, p.summary.lowCount, p.summary.outCount, p.summary.totalQty, p.summary.totalValue};
    };
    // The first round undoes a whole transaction, the second a nested one while the outer goes on.
    // Both leave the table as it was, so the second round starts from the same figures.
    for (const bool savepoint : {false, true}) {
        SCOPED_TRACE(savepoint ? "savepoint" : "transaction");
        // The captures by reference hold because wait does not return before this work is done.
        wait(db->run([&](DbConnection& c) {
            const auto before = figures(ProductRepository::readPage(c, q));
            EXPECT_EQ(before, figures(ProductRepository::readPageFromTable(c, q)));
            const auto change = [&](DbConnection& t) {
                // Emptying Tea alone takes outCount from 1 to 2, and Oil adds a row, so both an
                // update and an insert have to be undone.
                t.execute(u"UPDATE products SET current_stock = 0 WHERE name = 'Tea'"_s);
                ProductsCompanion oil = ProductsCompanion::insert(u"Oil"_s);
                oil.brand = std::optional<QString>(u"Acme"_s);
                oil.trackInventory = true;
                oil.currentStock = 40.0;
                oil.costPrice = 3.0;
                t.insert(oil);
                const auto inside = figures(ProductRepository::readPage(t, q));
                // Makes sure the change shows in the figures; otherwise the checks after the
                // rollback would pass without proving anything.
                EXPECT_NE(inside, before);
                EXPECT_EQ(inside, figures(ProductRepository::readPageFromTable(t, q)));
                // Leaving by an exception is what makes the transaction roll back.
                throw std::runtime_error("undo");
            };
            try {
                if (savepoint)
                    c.transaction([&](DbConnection& outer) {
                        try {
                            outer.transaction(change);
                        } catch (const std::runtime_error&) {
                        }
                        // The exception was caught inside the outer transaction, so that one is
                        // still open here and must already see the earlier figures.
                        EXPECT_EQ(figures(ProductRepository::readPage(outer, q)), before);
                    });
                else
                    c.transaction(change);
            } catch (const std::runtime_error&) {
            }
            EXPECT_EQ(figures(ProductRepository::readPage(c, q)), before);
            return 0;
        }));
    }
}

} // namespace
} // namespace brovan::test
