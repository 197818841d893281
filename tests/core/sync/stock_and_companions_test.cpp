// The stock pull holds back only what an unsent delete concerns; a delete of a record
// that keeps no server id still reaches the server; a product's variants go with its
// withdrawn CREATE and wait for it by name; a void without its order fails visibly.

#include "support/language_scope.h"
#include "core/sync/status/sync_controller.h"
#include "pull_test_env.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace stock_and_companions_test {

class StockAndCompanionsTest : public PullControllerTest {
protected:
    double stockOf(qint64 product) { return scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {product}).toDouble(); }
};

TEST_F(StockAndCompanionsTest, AnUnsentDeleteOfADocumentHoldsBackOnlyItsProducts)
{
    standIn.putRow("products", "p-sold", product(u"Sold"_s, 50));
    standIn.putRow("products", "p-other", product(u"Other"_s, 70));
    const qint64 sold = exec(u"INSERT INTO products (name, remote_id, current_stock) VALUES ('Sold', 'p-sold', 48)"_s);
    const qint64 other = exec(u"INSERT INTO products (name, remote_id, current_stock) VALUES ('Other', 'p-other', 1)"_s);
    const qint64 invoice
        = exec(u"INSERT INTO invoices (invoice_number, remote_id, sub_total, grand_total) VALUES ('I-1', 'i-1', 2, 2)"_s);
    exec(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) "
         u"VALUES (?, ?, 'Sold', 2, 1, 2)"_s,
        {invoice, sold});
    // The user deletes the invoice offline: the DELETE is queued, then the rows go.
    wait(db->transaction([invoice](DbConnection& c) {
        SyncHelpers::enqueueDelete(c, u"Invoice"_s, invoice, {{u"remoteId"_s, u"i-1"_s}});
        c.execute(u"DELETE FROM invoice_items WHERE invoice_id = ?"_s, {invoice});
        c.execute(u"DELETE FROM invoices WHERE id = ?"_s, {invoice});
    }));
    wait(service->pullStockLevels());
    EXPECT_EQ(stockOf(sold), 48);
    EXPECT_EQ(stockOf(other), 70);
}

TEST_F(StockAndCompanionsTest, AStockAdjustmentDeletedBeforeItsEchoIsDeletedOnTheServer)
{
    seeded(standIn.headSeq());
    const qint64 adj = exec(u"INSERT INTO stock_adjustments (adjustment_no, reason) VALUES ('ADJ-1', 'damage')"_s);
    queue(u"CREATE"_s, u"StockAdjustment"_s, adj, {{u"adjustmentNo"_s, u"ADJ-1"_s}, {u"reason"_s, u"damage"_s}});
    EXPECT_EQ(push(), (SyncResult{1, 0, std::nullopt}));
    ASSERT_EQ(standIn.records("/inventory/stock-adjustments").size(), 1u);
    // Deleted here before the change log brought its copy back (its record holds no
    // server id): the DELETE names the id the CREATE's answer gave.
    wait(db->transaction([adj](DbConnection& c) {
        SyncHelpers::enqueueDelete(c, u"StockAdjustment"_s, adj, {});
        c.execute(u"DELETE FROM stock_adjustments WHERE id = ?"_s, {adj});
    }));
    server.clearRequests();
    EXPECT_EQ(push(), (SyncResult{1, 0, std::nullopt}));
    ASSERT_EQ(pushes().size(), 1u);
    EXPECT_EQ(pushes()[0].method, "DELETE");
    EXPECT_TRUE(standIn.records("/inventory/stock-adjustments").empty());
    EXPECT_EQ(pull().message, std::nullopt);
    EXPECT_EQ(rowsOf(u"stock_adjustments"_s), 0);
}

TEST_F(StockAndCompanionsTest, AProductsVariantsGoWithItsWithdrawnCreate)
{
    const qint64 shirt = exec(u"INSERT INTO products (name) VALUES ('Shirt')"_s);
    const qint64 red = exec(u"INSERT INTO product_variants (sku) VALUES ('SHIRT-RED')"_s);
    queue(u"CREATE"_s, u"Product"_s, shirt, {{u"name"_s, u"Shirt"_s}});
    queue(u"CREATE"_s, u"ProductVariant"_s, red, {{u"sku"_s, u"SHIRT-RED"_s}, {u"_productLocalId"_s, shirt}});
    queue(u"UPDATE"_s, u"VariantStock"_s, red, {{u"quantity"_s, 3}});
    // Another product's variant stays.
    const qint64 cap = exec(u"INSERT INTO products (name, remote_id) VALUES ('Cap', 'p-cap')"_s);
    const qint64 blue = exec(u"INSERT INTO product_variants (sku, product_remote_id) VALUES ('CAP-BLUE', 'p-cap')"_s);
    const qint64 kept = queue(u"CREATE"_s, u"ProductVariant"_s, blue, {{u"sku"_s, u"CAP-BLUE"_s}, {u"_productLocalId"_s, cap}});

    EXPECT_FALSE(queue(u"DELETE"_s, u"Product"_s, shirt, {}));
    const auto left = outbox();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, kept);
}

TEST_F(StockAndCompanionsTest, VariantRowsWaitForTheirProductByNameAndVoidsWithoutAnOrderFail)
{
    // The panel's texts read in English here; the Bengali ones are the same rows.
    brovan::test::LanguageScope english(u"en"_s);
    makeController();
    const qint64 shirt = exec(u"INSERT INTO products (name) VALUES ('Shirt')"_s);
    const qint64 red = exec(u"INSERT INTO product_variants (sku) VALUES ('SHIRT-RED')"_s);
    queue(u"CREATE"_s, u"Product"_s, shirt, {{u"name"_s, u"Shirt"_s}});
    queue(u"CREATE"_s, u"ProductVariant"_s, red, {{u"sku"_s, u"SHIRT-RED"_s}, {u"_productLocalId"_s, shirt}});
    queue(u"UPDATE"_s, u"VariantStock"_s, red, {{u"quantity"_s, 3}});
    standIn.inject({"POST", "/inventory/products", 422, QJsonObject{{u"message"_s, u"no unit"_s}}});
    // A void whose item (and so its order) is gone from this device.
    const qint64 voidRow = queue(u"UPDATE"_s, u"RestaurantItemVoid"_s, 77, {{u"remoteId"_s, u"ri-77"_s}, {u"reason"_s, u"burnt"_s}});

    wait(controller->pushNow());
    const QString waits = u" waits for Product #"_s + QString::number(shirt) + u": The server refused it: no unit (422)"_s;
    const QStringList stuck = controller->stuckRows();
    EXPECT_EQ(controller->failedRowCount(), 2) << stuck.join(u" | "_s).toStdString();
    EXPECT_EQ(controller->blockedRowCount(), 2) << stuck.join(u" | "_s).toStdString();
    EXPECT_TRUE(stuck.contains(u"Product variant #"_s + QString::number(red) + u" (CREATE)"_s + waits))
        << stuck.join(u" | "_s).toStdString();
    EXPECT_TRUE(stuck.contains(u"Variant stock #"_s + QString::number(red) + u" (UPDATE)"_s + waits))
        << stuck.join(u" | "_s).toStdString();
    EXPECT_EQ(outboxRow(voidRow).status, u"failed"_s);
    EXPECT_TRUE(outboxRow(voidRow).lastError.value_or(QString()).contains(u"not on this device"_s));
}

TEST_F(StockAndCompanionsTest, AVoidWaitsForItsOrdersCreate)
{
    // The panel's texts read in English here; the Bengali ones are the same rows.
    brovan::test::LanguageScope english(u"en"_s);
    makeController();
    const qint64 order = exec(u"INSERT INTO restaurant_orders (order_number) VALUES ('R-1')"_s);
    const qint64 tea = exec(u"INSERT INTO restaurant_order_items (order_id, name, remote_id) VALUES (?, 'Tea', 'ri-1')"_s, {order});
    queue(u"CREATE"_s, u"RestaurantOrder"_s, order, {{u"orderNumber"_s, u"R-1"_s}});
    const qint64 voidRow = queue(u"UPDATE"_s, u"RestaurantItemVoid"_s, tea, {{u"reason"_s, u"burnt"_s}});
    standIn.inject({"POST", "/restaurant/orders", 422, QJsonObject{{u"message"_s, u"table closed"_s}}});
    wait(controller->pushNow());
    EXPECT_EQ(outboxRow(voidRow).status, u"pending"_s);
    ASSERT_EQ(controller->blockedRowCount(), 1);
    EXPECT_TRUE(controller->stuckRows()[1].contains(u"waits for Table order #"_s + QString::number(order)))
        << controller->stuckRows()[1].toStdString();
}

} // namespace stock_and_companions_test
} // namespace brovan::test
