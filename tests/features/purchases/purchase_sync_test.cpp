// Purchase orders and goods received notes against the stand-in server: made offline
// for a supplier and products that are offline too, they wait for them and arrive
// naming every one; after the note's push, the next stock pull agrees with this device.
#include "core/l10n/localization.h"
#include "core/sync/sync_test_env.h"
#include "features/purchases/data/grn_repository.h"
#include "features/purchases/data/purchase_order_repository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace purchase_sync_test {

using test::SyncStandIn;
using test::wait;

class PurchaseSyncTest : public test::SyncTest {
protected:
    qint64 offlineProduct(const QString& name, double stock)
    {
        return wait(db->transaction([=](DbConnection& c) {
            c.execute(u"INSERT INTO products (name, current_stock, track_inventory) VALUES (?, ?, 1)"_s, {name, stock});
            const qint64 id = c.lastInsertRowId();
            SyncHelpers::enqueueCreate(c, u"Product"_s, id, QJsonObject{{u"name"_s, name}, {u"openingStock"_s, stock}});
            return id;
        }));
    }
    qint64 offlineSupplier(const QString& name)
    {
        return wait(db->transaction([=](DbConnection& c) {
            c.execute(u"INSERT INTO customers (name, contact_type) VALUES (?, 'supplier')"_s, {name});
            const qint64 id = c.lastInsertRowId();
            SyncHelpers::enqueueCreate(c, u"Customer"_s, id, QJsonObject{{u"name"_s, name}, {u"contactType"_s, u"vendor"_s}});
            return id;
        }));
    }
    QString remoteOf(const QString& table, qint64 id)
    {
        return scalar(u"SELECT remote_id FROM "_s + table + u" WHERE id = ?"_s, {id}).toString();
    }
    double stockOf(qint64 id) { return scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {id}).toDouble(); }
    void settle()
    {
        for (int i = 0; i < 6; ++i) {
            platform->clock->advanceSecs(400);
            push(true);
        }
    }
    static long long ordinal(const std::string& id) { return SyncStandIn::idOrdinal(id).second; }
};

TEST_F(PurchaseSyncTest, OfflineOrderAndNoteWaitForTheirSupplierAndProductsThenStockAgrees)
{
    const qint64 vendor = offlineSupplier(u"Karim Traders"_s);
    const qint64 soap = offlineProduct(u"Soap"_s, 3);
    const qint64 salt = offlineProduct(u"Salt"_s, 1);
    const qint64 rice = exec(u"INSERT INTO products (name, current_stock, track_inventory, remote_id) VALUES ('Rice', 10, 1, 'prd-rice')"_s);
    standIn.seedWrite("/inventory/products", "prd-rice", QJsonObject{{u"name"_s, u"Rice"_s}, {u"currentStock"_s, 10}});

    wait(PurchaseOrderService(PurchaseOrderRepository(*db))
            .createOrder(QDateTime::currentDateTime(), std::nullopt,
                {PoCartItem::make(soap, u"Soap"_s, 4, 20), PoCartItem::make(rice, u"Rice"_s, 4, 20)}, vendor, 160, 0, 0, 160));
    // Two lines of the same name and quantity: each must still name its own product.
    wait(GrnService(GrnRepository(*db))
            .createGrn({GrnCartItem::make(soap, u"Soap"_s, 20).copyWith(5), GrnCartItem::make(salt, u"Soap"_s, 9).copyWith(5),
                           GrnCartItem::make(rice, u"Rice"_s, 50).copyWith(2)},
                vendor));
    EXPECT_DOUBLE_EQ(stockOf(soap), 8);

    // The supplier's CREATE and a product's fail at first: neither document may go
    // without them.
    standIn.inject({"POST", "/accounting/contacts", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    standIn.inject({"POST", "/inventory/products", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    push();
    EXPECT_TRUE(standIn.records("/purchasing/purchase-orders").empty());
    EXPECT_TRUE(standIn.records("/purchasing/grn").empty());

    settle();
    const QString vendorId = remoteOf(u"customers"_s, vendor);
    const QString soapId = remoteOf(u"products"_s, soap);
    const QString saltId = remoteOf(u"products"_s, salt);
    ASSERT_FALSE(vendorId.isEmpty());
    ASSERT_FALSE(soapId.isEmpty());
    ASSERT_FALSE(saltId.isEmpty());
    EXPECT_EQ(scalar(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s).toInt(), 0);

    const auto orders = standIn.records("/purchasing/purchase-orders");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].body.value(u"contactId"_s).toString(), vendorId);
    const QJsonArray poItems = orders[0].body.value(u"items"_s).toArray();
    ASSERT_EQ(poItems.size(), 2);
    EXPECT_EQ(poItems[0].toObject().value(u"productId"_s).toString(), soapId);
    EXPECT_EQ(poItems[1].toObject().value(u"productId"_s).toString(), u"prd-rice"_s);

    const auto notes = standIn.records("/purchasing/grn");
    ASSERT_EQ(notes.size(), 1u);
    const QJsonObject note = notes[0].body;
    EXPECT_EQ(note.value(u"contactId"_s).toString(), vendorId);
    const QJsonArray grnItems = note.value(u"items"_s).toArray();
    ASSERT_EQ(grnItems.size(), 3);
    const QStringList want{soapId, saltId, u"prd-rice"_s};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(grnItems[i].toObject().value(u"productId"_s).toString(), want[i]) << i;
        EXPECT_FALSE(grnItems[i].toObject().contains(u"productLocalId"_s)) << "a local id never leaves the device";
    }
    // Arrived after what they name.
    for (const auto& doc : {orders[0], notes[0]}) {
        EXPECT_GT(ordinal(doc.id), ordinal(vendorId.toStdString()));
        EXPECT_GT(ordinal(doc.id), ordinal(soapId.toStdString()));
        EXPECT_GT(ordinal(doc.id), ordinal(saltId.toStdString()));
    }
    EXPECT_EQ(remoteOf(u"goods_received_notes"_s, 1), QString::fromStdString(notes[0].id));

    // The server booked the same goods: its levels and this device's stock agree.
    const double soapHere = stockOf(soap), saltHere = stockOf(salt), riceHere = stockOf(rice);
    wait(service->pullStockLevels());
    EXPECT_DOUBLE_EQ(stockOf(soap), soapHere);
    EXPECT_DOUBLE_EQ(stockOf(salt), saltHere);
    EXPECT_DOUBLE_EQ(stockOf(rice), riceHere);
    EXPECT_DOUBLE_EQ(riceHere, 12);
    const auto levels = standIn.rows("products");
    EXPECT_DOUBLE_EQ(levels.at(soapId.toStdString()).value(u"current_stock"_s).toDouble(), 8);
}

// A line whose product was deleted here before the server ever knew it books no stock
// anywhere: a line of no value is left out; a line with a cost would leave the server's
// note (whose total it sums from the lines) short of the money owed to the supplier, so
// that note is refused and listed, as is a note left with no line. A product deleted
// after it reached the server is still named by its queued DELETE.
TEST_F(PurchaseSyncTest, ANoteLeavesOutOnlyAValuelessLineWhoseProductNeverReachedTheServer)
{
    const qint64 vendor = exec(u"INSERT INTO customers (name, contact_type, remote_id) VALUES ('K', 'supplier', 'srv-k')"_s);
    const qint64 rice = exec(u"INSERT INTO products (name, track_inventory, remote_id) VALUES ('Rice', 1, 'prd-rice')"_s);
    const qint64 ghost = exec(u"INSERT INTO products (name, track_inventory) VALUES ('Ghost', 1)"_s);
    const qint64 salt = exec(u"INSERT INTO products (name, track_inventory, remote_id) VALUES ('Salt', 1, 'prd-salt')"_s);
    const qint64 sample = exec(u"INSERT INTO products (name, track_inventory) VALUES ('Sample', 1)"_s);
    const qint64 lone = exec(u"INSERT INTO products (name, track_inventory) VALUES ('Lone', 1)"_s);
    const qint64 late = exec(u"INSERT INTO products (name, track_inventory) VALUES ('Late', 1)"_s);
    wait(GrnService(GrnRepository(*db))
            .createGrn({GrnCartItem::make(rice, u"Rice"_s, 5), GrnCartItem::make(ghost, u"Ghost"_s, 5)}, vendor));
    wait(GrnService(GrnRepository(*db))
            .createGrn({GrnCartItem::make(salt, u"Salt"_s, 4), GrnCartItem::make(sample, u"Sample"_s, 0)}, vendor));
    wait(GrnService(GrnRepository(*db)).createGrn({GrnCartItem::make(lone, u"Lone"_s, 5)}, vendor));
    wait(GrnService(GrnRepository(*db)).createGrn({GrnCartItem::make(late, u"Late"_s, 5)}, vendor));
    exec(u"DELETE FROM products WHERE id IN (?, ?, ?)"_s, {ghost, sample, lone});
    // "Late" reached the server after the note was written, then was deleted here.
    exec(u"UPDATE products SET remote_id = 'prd-late' WHERE id = ?"_s, {late});
    wait(db->transaction([late](DbConnection& c) {
        SyncHelpers::enqueueDelete(c, u"Product"_s, late, QJsonObject{{u"remoteId"_s, u"prd-late"_s}});
        c.execute(u"DELETE FROM products WHERE id = ?"_s, {late});
    }));
    settle();
    const auto notes = standIn.records("/purchasing/grn");
    QStringList sent;
    for (const auto& note : notes)
        for (const QJsonValue& item : note.body.value(u"items"_s).toArray())
            sent << item.toObject().value(u"productId"_s).toString() + u'@' + SyncHelpers::text(item.toObject().value(u"unitCost"_s));
    sent.sort();
    EXPECT_EQ(sent, (QStringList{u"prd-late@5"_s, u"prd-salt@4"_s}))
        << "the Sample line left out, the Ghost and Lone notes not sent";
    const auto stuck = wait(service->stuckRows());
    QStringList errors;
    for (const auto& s : stuck)
        errors << s.error;
    for (const QString& name : {u"Ghost"_s, u"Lone"_s})
        EXPECT_EQ(errors.filter(Localization::instance().t(u"ui_purchases.grn_product_gone"_s, {{u"name"_s, name}})).size(), 1)
            << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors.filter(u"Sample"_s).isEmpty());
}

// A line of a product whose stock is not tracked changes no stock here, and the server
// books none for it: after the next stock pull the product's stock is still untouched.
TEST_F(PurchaseSyncTest, UntrackedLinesLeaveTheStockUntouchedAfterTheStockPull)
{
    const qint64 vendor = exec(u"INSERT INTO customers (name, contact_type, remote_id) VALUES ('K', 'supplier', 'srv-k')"_s);
    const qint64 rice = exec(u"INSERT INTO products (name, current_stock, track_inventory, remote_id) VALUES ('Rice', 10, 1, 'prd-rice')"_s);
    const qint64 bag = exec(u"INSERT INTO products (name, current_stock, track_inventory, remote_id) VALUES ('Bag', 5, 0, 'prd-bag')"_s);
    standIn.seedWrite("/inventory/products", "prd-rice", QJsonObject{{u"name"_s, u"Rice"_s}, {u"currentStock"_s, 10}});
    standIn.seedWrite("/inventory/products", "prd-bag",
        QJsonObject{{u"name"_s, u"Bag"_s}, {u"currentStock"_s, 5}, {u"trackInventory"_s, false}});
    wait(GrnService(GrnRepository(*db))
            .createGrn({GrnCartItem::make(rice, u"Rice"_s, 50).copyWith(2), GrnCartItem::make(bag, u"Bag"_s, 1).copyWith(4)},
                vendor));
    EXPECT_DOUBLE_EQ(stockOf(bag), 5);
    settle();
    ASSERT_EQ(standIn.records("/purchasing/grn").size(), 1u);
    wait(service->pullStockLevels());
    EXPECT_DOUBLE_EQ(stockOf(rice), 12);
    EXPECT_DOUBLE_EQ(stockOf(bag), 5);
}

// A received note is a row of each product's stock ledger on every device: the device
// that made it keeps one row per product, which takes the server's movement and the
// note's server number; a note another device made arrives with its rows.
TEST_F(PurchaseSyncTest, AReceivedNoteIsOneRowOfTheProductsLedgerHereAndOnThePull)
{
    const qint64 vendor = exec(u"INSERT INTO customers (name, contact_type, remote_id) VALUES ('K', 'supplier', 'srv-k')"_s);
    const qint64 rice = exec(u"INSERT INTO products (name, current_stock, track_inventory, remote_id) VALUES ('Rice', 10, 1, 'prd-rice')"_s);
    standIn.seedWrite("/inventory/products", "prd-rice", QJsonObject{{u"name"_s, u"Rice"_s}, {u"currentStock"_s, 10}});
    wait(GrnService(GrnRepository(*db)).createGrn({GrnCartItem::make(rice, u"Rice"_s, 50).copyWith(2)}, vendor));
    settle();
    ASSERT_EQ(standIn.records("/purchasing/grn").size(), 1u);
    // Another device's note of 5.
    test::RecordedRequest other;
    other.method = "POST";
    other.rawPath = "/api/purchasing/grn";
    other.body = QJsonDocument(QJsonObject{{u"clientRequestId"_s, u"other-note"_s}, {u"contactId"_s, u"srv-k"_s},
        {u"receivedDate"_s, u"2026-03-02T10:00:00Z"_s},
        {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"prd-rice"_s}, {u"description"_s, u"Rice"_s},
                         {u"quantityReceived"_s, 5}, {u"unitCost"_s, 50}}}}}).toJson().toStdString();
    ASSERT_EQ(standIn.serve(other).status, 201);
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);

    const auto rows = wait(db->query(u"SELECT m.remote_id, m.reference_type, m.reference_no, m.quantity, m.stock_before, "
                                     u"m.stock_after, (SELECT count(*) FROM goods_received_notes g WHERE g.grn_no = m.reference_no) "
                                     u"AS notes FROM stock_movements m WHERE m.product_id = ? ORDER BY m.id"_s, {rice}));
    ASSERT_EQ(rows.size(), 2u) << "one row per note: this device's own is not doubled";
    const double want[][3] = {{2, 10, 12}, {5, 12, 17}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(rows[i].value(u"remote_id"_s).toString().isEmpty()) << "the server's movement";
        EXPECT_EQ(rows[i].value(u"reference_type"_s).toString(), u"grn"_s);
        EXPECT_EQ(rows[i].value(u"notes"_s).toInt(), 1) << "named by its note's number here";
        EXPECT_DOUBLE_EQ(rows[i].value(u"quantity"_s).toDouble(), want[i][0]);
        EXPECT_DOUBLE_EQ(rows[i].value(u"stock_before"_s).toDouble(), want[i][1]);
        EXPECT_DOUBLE_EQ(rows[i].value(u"stock_after"_s).toDouble(), want[i][2]);
    }
    EXPECT_DOUBLE_EQ(stockOf(rice), 17);
}

TEST_F(PurchaseSyncTest, ANoteWhoseSupplierWasDeletedBeforeItLeftIsRefusedAtOnce)
{
    const qint64 vendor = offlineSupplier(u"Gone Traders"_s);
    const qint64 rice = exec(u"INSERT INTO products (name, track_inventory, remote_id) VALUES ('Rice', 1, 'prd-rice')"_s);
    wait(GrnService(GrnRepository(*db)).createGrn({GrnCartItem::make(rice, u"Rice"_s, 5)}, vendor));
    exec(u"DELETE FROM customers WHERE id = ?"_s, {vendor});
    exec(u"DELETE FROM sync_queues WHERE entity_type = 'Customer'"_s); // its CREATE withdrawn with it
    push();
    EXPECT_EQ(standIn.createAttempts(), 0) << "nothing the server must refuse is sent";
    const auto stuck = wait(service->stuckRows());
    ASSERT_EQ(stuck.size(), 1u);
    EXPECT_TRUE(stuck[0].error.contains(Localization::instance().t(u"ui_purchases.grn_supplier_gone"_s)));
}

}} // namespace brovan::purchase_sync_test
