// The stock stores against the stand-in server: what is made offline arrives whole and
// after the records it names, what is undone before its first push never arrives, and
// an edit of a batch or a warehouse changes the server's record in that field alone.
#include "core/sync/sync_test_env.h"
#include "core/utils/business_day.h"
#include "features/contacts/data/contact_repository.h"
#include "features/inventory/data/batch_repository.h"
#include "features/inventory/data/stock_repository.h"
#include "features/inventory/data/warehouse_repository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace stock_sync_test {

using test::differingKeys;
using test::SyncStandIn;
using test::wait;

class StockSyncTest : public test::SyncTest {
protected:
    // A product made on this device, its CREATE still queued.
    qint64 offlineProduct(const QString& name, double stock)
    {
        return wait(db->transaction([=](DbConnection& c) {
            c.execute(u"INSERT INTO products (name, current_stock) VALUES (?, ?)"_s, {name, stock});
            const qint64 id = c.lastInsertRowId();
            SyncHelpers::enqueueCreate(c, u"Product"_s, id, QJsonObject{{u"name"_s, name}});
            return id;
        }));
    }
    QString remoteOf(const QString& table, qint64 id)
    {
        return scalar(u"SELECT remote_id FROM "_s + table + u" WHERE id = ?"_s, {id}).toString();
    }
    // Pushes until nothing more goes (back-offs waited out on the fake clock).
    void settle()
    {
        for (int i = 0; i < 6; ++i) {
            platform->clock->advanceSecs(400);
            push(true);
        }
    }
};

TEST_F(StockSyncTest, OfflineAdjustmentAndBatchWaitForTheirProductAndArriveWhole)
{
    const qint64 soap = offlineProduct(u"Soap"_s, 3);
    const qint64 known = exec(u"INSERT INTO products (name, current_stock, remote_id) VALUES ('Rice', 1, 'srv-rice')"_s);
    wait(StockService(StockRepository(*db))
            .createAdjustment({{soap, u"Soap"_s, 3, 2, u"increase"_s}, {known, u"Rice"_s, 1, 5, u"decrease"_s}},
                u"correction"_s));
    const qint64 batch =
        wait(BatchRepository(*db).createBatch(NewBatch{soap, u"Soap"_s, u"L-9"_s, {}, QDate(2027, 1, 31), 3, 1.5, {}}));

    // The product's CREATE fails once: neither row may go without it.
    standIn.inject({"POST", "/inventory/products", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    push();
    EXPECT_TRUE(standIn.records("/inventory/stock-adjustments").empty());
    EXPECT_TRUE(standIn.records("/inventory/batches").empty());

    settle();
    const QString soapId = remoteOf(u"products"_s, soap);
    ASSERT_FALSE(soapId.isEmpty());
    const auto adjustments = standIn.records("/inventory/stock-adjustments");
    ASSERT_EQ(adjustments.size(), 1u);
    QJsonObject sent = adjustments[0].body;
    sent.remove(u"id"_s);
    sent.remove(u"clientRequestId"_s);
    EXPECT_EQ(sent, (QJsonObject{{u"reason"_s, u"count"_s}, {u"adjustmentDate"_s, BusinessDay::today().toString(u"yyyy-MM-dd"_s)},
                        {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, soapId}, {u"countedQty"_s, 5}},
                                         QJsonObject{{u"productId"_s, u"srv-rice"_s}, {u"countedQty"_s, 0}}}}}));
    const auto batches = standIn.records("/inventory/batches");
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].body.value(u"productId"_s).toString(), soapId);
    EXPECT_FALSE(batches[0].body.contains(u"productLocalId"_s));
    EXPECT_EQ(remoteOf(u"batches"_s, batch), QString::fromStdString(batches[0].id));
    EXPECT_EQ(scalar(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s).toInt(), 0);
}

// A sale waits for its customer made offline, whose CREATE fails once; a count made after
// the sale (it counted the shelf without the sold pieces) must not overtake it, or a
// count-based server would take the sale off the counted figure a second time.
TEST_F(StockSyncTest, ACountWaitsForAnOlderSaleOfItsProduct)
{
    const qint64 soap = exec(u"INSERT INTO products (name, current_stock, remote_id, is_synced) VALUES ('Soap', 7, 'srv-soap', 1)"_s);
    const qint64 rice = exec(u"INSERT INTO products (name, current_stock, remote_id, is_synced) VALUES ('Rice', 4, 'srv-rice', 1)"_s);
    standIn.putRow("products", "srv-soap", QJsonObject{{u"name"_s, u"Soap"_s}, {u"current_stock"_s, 10}});
    standIn.putRow("products", "srv-rice", QJsonObject{{u"name"_s, u"Rice"_s}, {u"current_stock"_s, 4}});
    NewContact buyer;
    buyer.name = u"Offline Buyer"_s;
    const qint64 customer = wait(ContactService(ContactRepository(*db)).addContact(buyer));
    // The sale of 3 (the shelf went from 10 to 7), queued behind its customer.
    wait(db->transaction([&](DbConnection& c) {
        c.execute(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total) VALUES ('S-1', ?, 30, 30)"_s,
            {customer});
        const qint64 invoice = c.lastInsertRowId();
        c.execute(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) "
                  u"VALUES (?, ?, 'Soap', 3, 10, 30)"_s,
            {invoice, soap});
        SyncHelpers::enqueueCreate(c, u"Invoice"_s, invoice,
            {{u"invoiceNumber"_s, u"S-1"_s}, {u"totalAmount"_s, 30},
                {u"items"_s, QJsonArray{QJsonObject{{u"description"_s, u"Soap"_s}, {u"quantity"_s, 3}, {u"unitPrice"_s, 10},
                                 {u"productId"_s, u"srv-soap"_s}}}}});
    }));
    // Then a count: one piece of soap short (6 on the shelf), and a count of rice alone,
    // which no unsent sale names and so goes at once.
    wait(StockService(StockRepository(*db)).createAdjustment({{soap, u"Soap"_s, 7, 1, u"decrease"_s}}, u"correction"_s));
    wait(StockService(StockRepository(*db)).createAdjustment({{rice, u"Rice"_s, 4, 1, u"increase"_s}}, u"correction"_s));

    standIn.inject({"POST", "/accounting/contacts", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    push();
    EXPECT_TRUE(standIn.records("/accounting/invoices").empty());
    const auto early = standIn.records("/inventory/stock-adjustments");
    ASSERT_EQ(early.size(), 1u) << "the soap count went before the sale it counted";
    EXPECT_EQ(early[0].body.value(u"items"_s).toArray()[0].toObject().value(u"productId"_s), u"srv-rice"_s);

    settle();
    const auto invoices = standIn.records("/accounting/invoices");
    const auto counts = standIn.records("/inventory/stock-adjustments");
    ASSERT_EQ(invoices.size(), 1u);
    ASSERT_EQ(counts.size(), 2u);
    const auto soapCount = std::find_if(counts.begin(), counts.end(), [](const SyncStandIn::Record& r) {
        return r.body.value(u"items"_s).toArray()[0].toObject().value(u"productId"_s) == u"srv-soap"_s;
    });
    ASSERT_NE(soapCount, counts.end());
    EXPECT_LT(SyncStandIn::idOrdinal(invoices[0].id), SyncStandIn::idOrdinal(soapCount->id));
    // The count set the server's figure last: what the shelf held.
    EXPECT_DOUBLE_EQ(standIn.rows("products").at("srv-soap").value(u"current_stock"_s).toDouble(), 6);
    EXPECT_DOUBLE_EQ(standIn.rows("products").at("srv-rice").value(u"current_stock"_s).toDouble(), 5);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s).toInt(), 0);
}

// The echo gives a local adjustment the server's number, and the server's movement for
// it names the adjustment by its server id: it is adopted as the movement made here,
// not listed beside it in the product's ledger.
TEST_F(StockSyncTest, TheServersMovementOfALocalAdjustmentIsAdoptedNotDoubled)
{
    const qint64 rice = exec(u"INSERT INTO products (name, current_stock, remote_id, is_synced) VALUES ('Rice', 4, 'srv-rice', 1)"_s);
    standIn.putRow("products", "srv-rice", QJsonObject{{u"name"_s, u"Rice"_s}, {u"current_stock"_s, 4}});
    wait(StockService(StockRepository(*db)).createAdjustment({{rice, u"Rice"_s, 4, 1, u"increase"_s}}, u"correction"_s));
    ASSERT_EQ(push().failed, 0);
    const auto sent = standIn.records("/inventory/stock-adjustments");
    ASSERT_EQ(sent.size(), 1u);
    QJsonObject header = standIn.rows("stock_adjustments").at(sent[0].id);
    header.insert(u"adjustment_number"_s, u"SA-77"_s);
    standIn.putRow("stock_adjustments", sent[0].id, header);
    standIn.putRow("stock_movements", "srv-mv", QJsonObject{{u"product_id"_s, u"srv-rice"_s}, {u"movement_type"_s, u"in"_s},
        {u"reference_type"_s, u"adjustment"_s}, {u"reference_id"_s, QString::fromStdString(sent[0].id)}, {u"quantity"_s, 1}});
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    EXPECT_EQ(scalar(u"SELECT adjustment_no FROM stock_adjustments"_s).toString(), u"SA-77"_s);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM stock_movements WHERE product_id = ?"_s, {rice}).toInt(), 1);
    EXPECT_EQ(scalar(u"SELECT remote_id FROM stock_movements WHERE product_id = ?"_s, {rice}).toString(), u"srv-mv"_s);
    EXPECT_EQ(scalar(u"SELECT reference_no FROM stock_movements WHERE product_id = ?"_s, {rice}).toString(), u"SA-77"_s);
}

// A counter sale the server made (not this device) reaches the product's stock ledger
// with the pull, beside the stock it took: the ledger lists every sale.
TEST_F(StockSyncTest, ACounterSaleMadeOnTheServerIsARowOfTheProductsLedger)
{
    const qint64 rice = exec(u"INSERT INTO products (name, current_stock, remote_id, is_synced) VALUES ('Rice', 4, 'srv-rice', 1)"_s);
    standIn.putRow("products", "srv-rice", QJsonObject{{u"name"_s, u"Rice"_s}, {u"current_stock"_s, 4}});
    test::RecordedRequest sale;
    sale.method = "POST";
    sale.rawPath = "/api/sales/fast-billing";
    sale.body = QJsonDocument(QJsonObject{{u"clientRequestId"_s, u"counter-1"_s},
        {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"srv-rice"_s}, {u"description"_s, u"Rice"_s}, {u"quantity"_s, 3},
                         {u"unitPrice"_s, 80}}}},
        {u"payments"_s, QJsonArray{QJsonObject{{u"method"_s, u"cash"_s}, {u"amount"_s, 240}}}}}).toJson().toStdString();
    const auto answer = standIn.serve(sale);
    ASSERT_EQ(answer.status, 201);
    const QString number = QJsonDocument::fromJson(QByteArray::fromStdString(answer.body))
                               .object().value(u"data"_s).toObject().value(u"invoiceNumber"_s).toString();
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    EXPECT_DOUBLE_EQ(scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {rice}).toDouble(), 1);
    const auto rows = wait(db->query(u"SELECT movement_type, reference_type, reference_no, quantity, stock_before, stock_after "
                                     u"FROM stock_movements WHERE product_id = ?"_s, {rice}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(u"reference_no"_s).toString(), number);
    EXPECT_EQ(rows[0].value(u"reference_type"_s).toString(), u"invoice"_s);
    EXPECT_DOUBLE_EQ(rows[0].value(u"quantity"_s).toDouble(), 3);
    EXPECT_DOUBLE_EQ(rows[0].value(u"stock_before"_s).toDouble(), 4);
    EXPECT_DOUBLE_EQ(rows[0].value(u"stock_after"_s).toDouble(), 1);
}

TEST_F(StockSyncTest, ABatchDeletedBeforeItsFirstPushNeverArrives)
{
    const qint64 p = exec(u"INSERT INTO products (name, remote_id) VALUES ('Napa', 'srv-napa')"_s);
    BatchRepository repo(*db);
    const qint64 batch = wait(repo.createBatch(NewBatch{p, u"Napa"_s, u"B-1"_s, {}, {}, 4, 0, {}}));
    wait(repo.updateStatus(batch, u"recalled"_s));
    EXPECT_EQ(wait(repo.deleteBatch(batch)), 1);
    settle();
    EXPECT_TRUE(standIn.records("/inventory/batches").empty());
    EXPECT_EQ(standIn.createAttempts(), 0);
}

TEST_F(StockSyncTest, AReStatusMadeBeforeTheFirstPushSurvivesThePull)
{
    const qint64 p = exec(u"INSERT INTO products (name, remote_id) VALUES ('Napa', 'srv-napa')"_s);
    BatchRepository repo(*db);
    const qint64 batch = wait(repo.createBatch(NewBatch{p, u"Napa"_s, u"B-1"_s, {}, {}, 4, 0, {}}));
    wait(repo.updateStatus(batch, u"recalled"_s));
    // The CREATE goes, the status is cut off: the pull brings the server's "active".
    standIn.inject({"PATCH", "/inventory/batches", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    push();
    ASSERT_FALSE(remoteOf(u"batches"_s, batch).isEmpty());
    ASSERT_EQ(scalar(u"SELECT count(*) FROM sync_queues WHERE entity_type = 'BatchStatus' AND is_synced = 0"_s).toInt(), 1);
    ASSERT_EQ(standIn.record(remoteOf(u"batches"_s, batch).toStdString())->body.value(u"status"_s).toString(), QString());
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    EXPECT_EQ(scalar(u"SELECT status FROM batches WHERE id = ?"_s, {batch}).toString(), u"recalled"_s);
    settle();
    const auto rec = standIn.record(remoteOf(u"batches"_s, batch).toStdString());
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->body.value(u"status"_s).toString(), u"recalled"_s);
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    EXPECT_EQ(scalar(u"SELECT status || ' ' || count(*) FROM batches"_s).toString(), u"recalled 1"_s);
}

// The CREATE reached the server but its answer was lost; the batch is deleted here
// before the retry. The retry settles the CREATE, and then the draw made on the batch
// and the DELETE go with the id the retry brought, instead of waiting for a row that is
// gone.
TEST_F(StockSyncTest, ABatchDeletedAfterALostCreateAnswerIsDeletedThereWithItsDraws)
{
    const qint64 p = exec(u"INSERT INTO products (name, remote_id) VALUES ('Napa', 'srv-napa')"_s);
    BatchRepository repo(*db);
    const qint64 batch = wait(repo.createBatch(NewBatch{p, u"Napa"_s, u"B-1"_s, {}, {}, 4, 0, {}}));
    EXPECT_DOUBLE_EQ(wait(db->transaction([=](DbConnection& c) { return BatchRepository::consumeFromBatches(c, p, 3); })), 0);
    SyncStandIn::Fault lost{"POST", "/inventory/batches", 0, {}, 0, true};
    standIn.inject(lost);
    push();
    const auto created = standIn.records("/inventory/batches");
    ASSERT_EQ(created.size(), 1u) << "the server holds the batch";
    ASSERT_TRUE(remoteOf(u"batches"_s, batch).isEmpty()) << "the answer was lost";

    EXPECT_EQ(wait(repo.deleteBatch(batch)), 1);
    settle();
    EXPECT_EQ(scalar(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s).toInt(), 0)
        << scalar(u"SELECT group_concat(entity_type || ' ' || operation || ': ' || ifnull(last_error, ''), '; ') "
                  u"FROM sync_queues WHERE is_synced = 0"_s).toString().toStdString();
    EXPECT_TRUE(standIn.records("/inventory/batches").empty()) << "deleted on the server";
    const auto draws = standIn.records("/inventory/batches/consume");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].body.value(u"items"_s).toArray(),
        (QJsonArray{QJsonObject{{u"batchId"_s, QString::fromStdString(created[0].id)}, {u"take"_s, 3}}}));
}

// A server batch with every field set comes home; a re-status here changes the
// server's record in its status alone.
TEST_F(StockSyncTest, BatchStatusRoundTrip)
{
    standIn.seedRecord("/inventory/products", "srv-napa", QJsonObject{{u"name"_s, u"Napa"_s}});
    standIn.putRow("products", "srv-napa", QJsonObject{{u"id"_s, u"srv-napa"_s}, {u"name"_s, u"Napa"_s}});
    const QJsonObject full{{u"id"_s, u"srv-b"_s}, {u"productId"_s, u"srv-napa"_s}, {u"productName"_s, u"Napa"_s},
        {u"batchNumber"_s, u"N-77"_s}, {u"manufactureDate"_s, u"2025-01-02"_s}, {u"expiryDate"_s, u"2026-02-03"_s},
        {u"receivedQty"_s, 40}, {u"currentQty"_s, 31}, {u"purchaseRate"_s, 2.75}, {u"notes"_s, u"cold shelf"_s},
        {u"status"_s, u"active"_s}, {u"supplierId"_s, u"sup-1"_s}};
    standIn.seedRecord("/inventory/batches", "srv-b", full);
    QJsonObject row;
    for (auto it = full.begin(); it != full.end(); ++it)
        row.insert(SyncStandIn::snakeKey(it.key()), it.value());
    standIn.putRow("product_batches", "srv-b", row);
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    const qint64 id = scalar(u"SELECT id FROM batches WHERE remote_id = 'srv-b'"_s).toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(scalar(u"SELECT batch_number || ' ' || current_qty || ' ' || notes FROM batches"_s).toString(),
        u"N-77 31.0 cold shelf"_s);

    const QJsonObject before = standIn.record("srv-b")->body;
    wait(BatchRepository(*db).updateStatus(id, u"expired"_s));
    push();
    const QJsonObject after = standIn.record("srv-b")->body;
    EXPECT_EQ(differingKeys(before, after), QStringList{u"status"_s});
    EXPECT_EQ(after.value(u"status"_s).toString(), u"expired"_s);
}

TEST_F(StockSyncTest, WarehouseEditRoundTrip)
{
    const QJsonObject full{{u"id"_s, u"srv-w"_s}, {u"name"_s, u"Godown"_s}, {u"location"_s, u"Mirpur 10"_s},
        {u"isDefault"_s, true}, {u"isActive"_s, true}, {u"code"_s, u"GD-1"_s}, {u"capacity"_s, 500}};
    standIn.seedRecord("/inventory/warehouses", "srv-w", full);
    QJsonObject row;
    for (auto it = full.begin(); it != full.end(); ++it)
        row.insert(SyncStandIn::snakeKey(it.key()), it.value());
    standIn.putRow("warehouses", "srv-w", row);
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    const qint64 id = scalar(u"SELECT id FROM warehouses WHERE remote_id = 'srv-w'"_s).toLongLong();
    ASSERT_GT(id, 0);

    WarehouseRepository repo(*db);
    const QJsonObject before = standIn.record("srv-w")->body;
    // Saved unchanged first: nothing goes.
    wait(repo.updateWarehouse(id, u"Godown"_s, u"Mirpur 10"_s, true));
    EXPECT_TRUE(outbox().empty());
    wait(repo.updateWarehouse(id, u"Godown"_s, u"Mirpur 11"_s, true));
    push();
    const QJsonObject after = standIn.record("srv-w")->body;
    EXPECT_EQ(differingKeys(before, after), QStringList{u"location"_s});
    EXPECT_EQ(after.value(u"location"_s).toString(), u"Mirpur 11"_s);
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    EXPECT_EQ(scalar(u"SELECT location || ' ' || is_default || ' ' || count(*) FROM warehouses"_s).toString(), u"Mirpur 11 1 1"_s);
}

} } // namespace brovan::stock_sync_test
