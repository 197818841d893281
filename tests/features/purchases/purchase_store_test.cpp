// Purchase orders and goods received notes on a real encrypted database file: header,
// lines, stock-in and the outbox row commit together or not at all, and a delete
// withdraws or queues in the same transaction.
#include "core/database/database_error.h"
#include "core/sync/sync_test_env.h"
#include "features/purchases/data/grn_repository.h"
#include "features/purchases/data/purchase_order_repository.h"
#include "features/purchases/domain/purchase_status.h"
#include "core/l10n/localization.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace purchase_store_test {

// Runs the order and goods-received services against the fixture's database, then reads the stored
// rows and the sync outbox back to see what one call left behind. Products and suppliers are
// written with plain SQL, which queues nothing, so the outbox rows a test finds come from the
// purchase code itself. The failure tests break one line, one delete or one quantity and then
// expect tables, stock and outbox unchanged. Two shorter tests cover the order of the watched
// lists and the wording of the statuses.
class PurchaseStoreTest : public SyncTest {
protected:
    // Builds a new repository over the fixture's database on each call, so nothing carries over
    // between two calls except what is stored in the tables.
    PurchaseOrderRepository orders() { return PurchaseOrderRepository(*db); }
    GrnRepository grns() { return GrnRepository(*db); }
    // Returns the new row's id. An empty remoteId is stored as NULL, not as an empty string: NULL
    // is how a product that has no server id yet looks, and the payload checks depend on that
    // difference.
    qint64 product(const QString& name, bool tracked, double stock, const QString& remoteId = {})
    {
        return exec(u"INSERT INTO products (name, track_inventory, current_stock, remote_id) VALUES (?, ?, ?, ?)"_s,
            {name, tracked, stock, remoteId.isEmpty() ? QVariant() : QVariant(remoteId)});
    }
    // Suppliers are rows of the customers table marked by contact_type. As with products, a
    // missing server id is stored as NULL.
    qint64 supplier(const QString& name, const QString& remoteId = {})
    {
        return exec(u"INSERT INTO customers (name, contact_type, remote_id) VALUES (?, 'supplier', ?)"_s,
            {name, remoteId.isEmpty() ? QVariant() : QVariant(remoteId)});
    }
    double number(const QString& sql, const QVariantList& args = {}) { return scalar(sql, args).toDouble(); }
    // The table name is joined into the SQL because a table cannot be a bound parameter; pass
    // literals here.
    int count(const QString& table) { return scalar(u"SELECT count(*) FROM "_s + table).toInt(); }
    // Text that does not parse gives an empty object, so a broken payload shows up as missing
    // members and not as a parse error.
    QJsonObject payloadOf(const SyncQueue& row) { return QJsonDocument::fromJson(row.payload.toUtf8()).object(); }
};

// The figures are chosen to expose rounding: 3 × 33.335 is 100.005, the sub-total 110.005, and
// with a discount of 200 and a tax of 1.005 the grand total is -88.99. Rounding a line or the tax
// to two decimals would change what is stored and sent.
TEST_F(PurchaseStoreTest, AnOrderIsStoredUnroundedWithItsLinesAndOneCreate)
{
    // One product has a server id and the other has none, so a single order shows both forms of a
    // payload line.
    const qint64 rice = product(u"Rice"_s, true, 5, u"srv-rice"_s);
    const qint64 oil = product(u"Oil"_s, true, 0);
    const qint64 vendor = supplier(u"Karim Traders"_s, u"srv-vendor"_s);
    const QDateTime on(QDate(2026, 3, 5), QTime(0, 0));
    const QDateTime expected(QDate(2026, 3, 9), QTime(0, 0));
    const auto items = std::vector<PoCartItem>{PoCartItem::make(rice, u"Rice"_s, 3, 33.335), PoCartItem::make(oil, u"Oil"_s, 1, 10)};
    // A discount beyond the sub-total gives a negative grand total, kept as it is.
    const double sub = 3 * 33.335 + 10;
    // The last four arguments are sub-total, discount, tax and grand total, in that order. They
    // are plain numbers, so a swap compiles and shows up in the payload comparison further down.
    const qint64 id = wait(PurchaseOrderService(orders()).createOrder(on, expected, items, vendor, sub, 200, 1.005, sub - 200 + 1.005));

    const PurchaseOrder po = wait(db->selectOne(PurchaseOrdersTable(), u"WHERE id = ?"_s, {id}));
    EXPECT_TRUE(po.orderNo.startsWith(u"PO-"_s));
    EXPECT_EQ(po.status, u"pending"_s);
    EXPECT_EQ(po.supplierId, vendor);
    EXPECT_EQ(po.date, on);
    EXPECT_EQ(po.expectedDate, expected);
    EXPECT_DOUBLE_EQ(po.subTotal, sub);
    EXPECT_DOUBLE_EQ(po.grandTotal, sub - 200 + 1.005);
    EXPECT_FALSE(po.isSynced);
    const auto lines = wait(orders().getItems(id));
    // Stops the test here if a line is missing, since the next check indexes into the vector.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].total, 3 * 33.335);
    EXPECT_EQ(count(u"stock_movements"_s), 0); // an order moves no stock

    const auto queued = outbox();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].entityType, u"PurchaseOrder"_s);
    EXPECT_EQ(queued[0].operation, u"CREATE"_s);
    // value_or turns a missing request id into an empty string, so the check fails on its length
    // instead of reading an empty optional.
    EXPECT_EQ(queued[0].clientRequestId.value_or(QString()).size(), 36);
    QJsonObject p = payloadOf(queued[0]);
    // Dates go out as local wall-clock time with milliseconds and no zone suffix. Both are checked
    // by themselves and then removed, which leaves the rest of the payload to be compared as a
    // whole.
    EXPECT_EQ(p.value(u"orderDate"_s).toString(), u"2026-03-05T00:00:00.000"_s);
    EXPECT_EQ(p.value(u"expectedDeliveryDate"_s).toString(), u"2026-03-09T00:00:00.000"_s);
    p.remove(u"orderDate"_s);
    p.remove(u"expectedDeliveryDate"_s);
    QJsonObject want{{u"contactId"_s, u"srv-vendor"_s},
        {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"srv-rice"_s}, {u"description"_s, u"Rice"_s}, {u"quantity"_s, 3},
                                    {u"unitPrice"_s, 33.335}},
                         QJsonObject{{u"description"_s, u"Oil"_s}, {u"quantity"_s, 1}, {u"unitPrice"_s, 10}}}},
        {u"subTotal"_s, sub}, {u"discount"_s, 200}, {u"tax"_s, 1.005}, {u"grandTotal"_s, sub - 200 + 1.005},
        {u"status"_s, u"pending"_s}};
    // Comparing whole objects also catches a member too many: Oil has no server id, so its line
    // must carry no productId at all, neither empty nor null.
    EXPECT_EQ(p, want);
}

TEST_F(PurchaseStoreTest, AnOrderWithoutSupplierStoresNullAndSendsNoContact)
{
    const qint64 rice = product(u"Rice"_s, true, 5);
    const qint64 id = wait(PurchaseOrderService(orders()).createOrder(
        QDateTime::currentDateTime(), std::nullopt, {PoCartItem::make(rice, u"Rice"_s, 1, 5)}, std::nullopt, 5, 0, 0, 5));
    // Asks for NULL itself, because toLongLong would read NULL as 0 and hide a stored 0. In the
    // payload the unknown members are left out altogether, not sent as null.
    EXPECT_TRUE(scalar(u"SELECT supplier_id FROM purchase_orders WHERE id = ?"_s, {id}).isNull());
    const QJsonObject p = payloadOf(outbox().at(0));
    EXPECT_FALSE(p.contains(u"contactId"_s));
    EXPECT_FALSE(p.contains(u"expectedDeliveryDate"_s));
    EXPECT_FALSE(p.contains(u"remoteId"_s));
}

TEST_F(PurchaseStoreTest, AnOrderWithAFailingLineLeavesNothing)
{
    const qint64 rice = product(u"Rice"_s, true, 5);
    // Goes through lines() and createWithItems instead of createOrder, because the line has to be
    // spoilt between being built and being stored. The first line is valid, so a header or a Rice
    // line saved on its own would still be there for the counts below to find.
    auto lines = PurchaseOrderService::lines({PoCartItem::make(rice, u"Rice"_s, 1, 5), PoCartItem::make(rice + 1, u"X"_s, 1, 1)});
    lines[1].productName = Value<QString>::absent(); // a required column missing: the insert is refused
    EXPECT_ANY_THROW(wait(orders().createWithItems(
        PurchaseOrderService::header(u"PO-T-1"_s, QDateTime::currentDateTime(), std::nullopt, std::nullopt, 6, 0, 0, 6), lines)));
    EXPECT_EQ(count(u"purchase_orders"_s), 0);
    EXPECT_EQ(count(u"purchase_order_items"_s), 0);
    EXPECT_TRUE(outbox().empty());
}

TEST_F(PurchaseStoreTest, DeletingAnUnsentOrderWithdrawsItsCreateAndASyncedOneQueuesADelete)
{
    const qint64 rice = product(u"Rice"_s, true, 5, u"srv-rice"_s);
    PurchaseOrderService service(orders());
    // This order's CREATE is still waiting in the outbox when the order is deleted, so the row is
    // taken out and no DELETE takes its place.
    const qint64 unsent = wait(service.createOrder(
        QDateTime::currentDateTime(), std::nullopt, {PoCartItem::make(rice, u"Rice"_s, 2, 5)}, std::nullopt, 10, 0, 0, 10));
    EXPECT_EQ(wait(orders().deleteOrder(unsent)), 1);
    EXPECT_EQ(count(u"purchase_orders"_s), 0);
    EXPECT_EQ(count(u"purchase_order_items"_s), 0);
    EXPECT_TRUE(outbox().empty()) << "nothing about the order may reach the server";

    const qint64 synced = wait(service.createOrder(
        QDateTime::currentDateTime(), std::nullopt, {PoCartItem::make(rice, u"Rice"_s, 2, 5)}, std::nullopt, 10, 0, 0, 10));
    // These two updates stand in for a finished push: the order gets its server id and its CREATE
    // counts as sent. From then on a delete has something on the server to remove.
    exec(u"UPDATE purchase_orders SET remote_id = 'srv-po-9', is_synced = 1 WHERE id = ?"_s, {synced});
    exec(u"UPDATE sync_queues SET is_synced = 1, status = 'synced'"_s);
    EXPECT_EQ(wait(orders().deleteOrder(synced)), 1);
    EXPECT_EQ(count(u"purchase_order_items"_s), 0);
    const auto rows = outbox();
    // Two rows, because outbox() also returns rows already synced: the finished CREATE and the new
    // DELETE.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].operation, u"DELETE"_s);
    EXPECT_EQ(rows[1].localId, synced);
    // The server id has to travel in the payload, as the order row that held it no longer exists
    // when the DELETE is pushed.
    EXPECT_EQ(payloadOf(rows[1]).value(u"remoteId"_s).toString(), u"srv-po-9"_s);

    EXPECT_EQ(wait(orders().deleteOrder(synced)), 0) << "an order already gone queues nothing";
    EXPECT_EQ(outbox().size(), 2u);
}

TEST_F(PurchaseStoreTest, AFailingDeleteKeepsTheOrderAndQueuesNothing)
{
    const qint64 rice = product(u"Rice"_s, true, 5);
    const qint64 id = wait(PurchaseOrderService(orders()).createOrder(
        QDateTime::currentDateTime(), std::nullopt, {PoCartItem::make(rice, u"Rice"_s, 2, 5)}, std::nullopt, 10, 0, 0, 10));
    // Without a server id and a sent CREATE, the delete would withdraw the CREATE and write no
    // DELETE row, and the last check would pass without having tested any rollback.
    exec(u"UPDATE purchase_orders SET remote_id = 'srv-po-1' WHERE id = ?"_s, {id});
    exec(u"UPDATE sync_queues SET is_synced = 1, status = 'synced'"_s);
    // The header's delete fails after the lines' and the DELETE row were written.
    exec(u"CREATE TRIGGER po_refuse BEFORE DELETE ON purchase_orders BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    // The trigger refuses the header's delete, so the exception must undo the whole transaction:
    // the line comes back and the DELETE row goes.
    EXPECT_ANY_THROW(wait(orders().deleteOrder(id)));
    EXPECT_EQ(count(u"purchase_orders"_s), 1);
    EXPECT_EQ(count(u"purchase_order_items"_s), 1);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM sync_queues WHERE operation = 'DELETE'"_s).toInt(), 0);
}

TEST_F(PurchaseStoreTest, ANoteRaisesTrackedStockOnlyAndQueuesLinesWithTheirLocalProducts)
{
    const qint64 rice = product(u"Rice"_s, true, 5, u"srv-rice"_s);
    const qint64 bag = product(u"Bag"_s, false, 0);
    const qint64 salt = product(u"Salt"_s, true, 2); // made offline: no server id yet
    const qint64 vendor = supplier(u"Karim Traders"_s); // made offline too
    // make() starts a line with 1 ordered and 1 received, and copyWith() changes the received
    // quantity alone. Rice therefore arrives as 2.5, Bag as 1 and Salt as 0, while the ordered
    // quantity stays 1 on each line.
    std::vector<GrnCartItem> items{GrnCartItem::make(rice, u"Rice"_s, 40).copyWith(2.5), GrnCartItem::make(bag, u"Bag"_s, 3),
        GrnCartItem::make(salt, u"Salt"_s, 12).copyWith(0)};
    const qint64 id = wait(GrnService(grns()).createGrn(items, vendor));

    const GoodsReceivedNote note = wait(db->selectOne(GoodsReceivedNotesTable(), u"WHERE id = ?"_s, {id}));
    EXPECT_TRUE(note.grnNo.startsWith(u"GRN-"_s));
    EXPECT_EQ(note.status, u"received"_s);
    EXPECT_EQ(note.supplierId, vendor);
    // 2.5 × 40 for Rice and 1 × 3 for Bag make 103; Salt received 0 and adds nothing. Bag counts
    // towards the money although its stock is not tracked.
    EXPECT_DOUBLE_EQ(note.totalAmount, 2.5 * 40 + 3);
    EXPECT_DOUBLE_EQ(note.paidAmount, 0);
    EXPECT_FALSE(note.purchaseId.has_value());
    const auto lines = wait(grns().getItemsForGrn(id));
    ASSERT_EQ(lines.size(), 3u);
    for (const GrnItem& l : lines)
        EXPECT_DOUBLE_EQ(l.orderedQty, 1);
    EXPECT_DOUBLE_EQ(lines[2].total, 0);

    // Rice goes from 5 to 7.5. Bag stays at 0 because it is untracked, and Salt stays at 2 because
    // 0 was received.
    EXPECT_DOUBLE_EQ(number(u"SELECT current_stock FROM products WHERE id = ?"_s, {rice}), 7.5);
    EXPECT_DOUBLE_EQ(number(u"SELECT current_stock FROM products WHERE id = ?"_s, {bag}), 0);
    EXPECT_DOUBLE_EQ(number(u"SELECT current_stock FROM products WHERE id = ?"_s, {salt}), 2);
    const auto moves = wait(db->query(
        u"SELECT product_id, movement_type, quantity, stock_before, stock_after, reference_type, reference_no "
        u"FROM stock_movements ORDER BY id"_s));
    ASSERT_EQ(moves.size(), 2u) << "one movement per tracked line, a quantity of 0 included";
    EXPECT_EQ(moves[0].value(u"product_id"_s).toLongLong(), rice);
    EXPECT_EQ(moves[0].value(u"movement_type"_s).toString(), u"in"_s);
    EXPECT_EQ(moves[0].value(u"reference_type"_s).toString(), u"grn"_s);
    EXPECT_EQ(moves[0].value(u"reference_no"_s).toString(), note.grnNo);
    EXPECT_DOUBLE_EQ(moves[0].value(u"stock_after"_s).toDouble(), 7.5);
    EXPECT_EQ(moves[1].value(u"product_id"_s).toLongLong(), salt);
    EXPECT_DOUBLE_EQ(moves[1].value(u"stock_before"_s).toDouble(), moves[1].value(u"stock_after"_s).toDouble());

    const auto queued = outbox();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].entityType, u"GRN"_s);
    EXPECT_EQ(queued[0].clientRequestId.value_or(QString()).size(), 36);
    QJsonObject p = payloadOf(queued[0]);
    // The supplier has no server id at this point, so the queued payload names no contact; the
    // sync tests show it being filled in before the note is sent.
    EXPECT_FALSE(p.contains(u"contactId"_s));
    EXPECT_FALSE(p.value(u"receivedDate"_s).toString().isEmpty());
    p.remove(u"receivedDate"_s);
    // Each line carries productLocalId, so a line whose product has no server id yet can still be
    // matched to it at push time. Two lines may share a name and a quantity, so those would not be
    // enough to tell them apart.
    EXPECT_EQ(p, (QJsonObject{{u"items"_s,
                     QJsonArray{QJsonObject{{u"productId"_s, u"srv-rice"_s}, {u"productLocalId"_s, rice}, {u"description"_s, u"Rice"_s},
                                    {u"quantityReceived"_s, 2.5}, {u"unitCost"_s, 40}},
                         QJsonObject{{u"productLocalId"_s, bag}, {u"description"_s, u"Bag"_s}, {u"quantityReceived"_s, 1},
                             {u"unitCost"_s, 3}},
                         QJsonObject{{u"productLocalId"_s, salt}, {u"description"_s, u"Salt"_s}, {u"quantityReceived"_s, 0},
                             {u"unitCost"_s, 12}}}}}));
}

TEST_F(PurchaseStoreTest, AMissingProductOrANegativeQuantityLeavesNoTrace)
{
    const qint64 rice = product(u"Rice"_s, true, 5);
    const qint64 vendor = supplier(u"Karim"_s, u"srv-k"_s);
    struct Case {
        const char* what;
        std::vector<GrnCartItem> items;
    };
    // The first two cases begin with a valid Rice line, which would raise the stock from 5 to 6 if
    // the failing second line did not undo it. NaN and infinity have cases of their own because
    // neither is less than 0, so a test for negative quantities alone would let them through.
    const std::vector<Case> cases{
        {"a product that is gone", {GrnCartItem::make(rice, u"Rice"_s, 4), GrnCartItem::make(rice + 50, u"Ghost"_s, 1)}},
        {"a negative received quantity", {GrnCartItem::make(rice, u"Rice"_s, 4), GrnCartItem::make(rice, u"Rice"_s, 4).copyWith(-2)}},
        {"a quantity that is no number", {GrnCartItem::make(rice, u"Rice"_s, 4).copyWith(std::nan(""))}},
        {"an infinite quantity", {GrnCartItem::make(rice, u"Rice"_s, 4).copyWith(std::numeric_limits<double>::infinity())}},
    };
    // The cases share one database with no cleaning in between, so each starts from the empty
    // tables the one before must have left.
    for (const Case& c : cases) {
        EXPECT_THROW(wait(GrnService(grns()).createGrn(c.items, vendor)), DatabaseError) << c.what;
        EXPECT_EQ(count(u"goods_received_notes"_s), 0) << c.what;
        EXPECT_EQ(count(u"grn_items"_s), 0) << c.what;
        EXPECT_EQ(count(u"stock_movements"_s), 0) << c.what;
        EXPECT_DOUBLE_EQ(number(u"SELECT current_stock FROM products WHERE id = ?"_s, {rice}), 5) << c.what;
        EXPECT_TRUE(outbox().empty()) << c.what;
    }
}

TEST_F(PurchaseStoreTest, TheListsComeNewestFirst)
{
    const qint64 vendor = supplier(u"Karim"_s);
    // Written directly to set created_at to 1000, far before the rows the two services make next,
    // so the expected order does not depend on two inserts landing at different times.
    exec(u"INSERT INTO purchase_orders (order_no, created_at) VALUES ('PO-OLD', 1000)"_s);
    exec(u"INSERT INTO goods_received_notes (grn_no, supplier_id, created_at) VALUES ('GRN-OLD', ?, 1000)"_s, {vendor});
    wait(PurchaseOrderService(orders()).createOrder(QDateTime::currentDateTime(), std::nullopt, {}, std::nullopt, 0, 0, 0, 0));
    wait(GrnService(grns()).createGrn({}, vendor));
    // Made without a parent, so the test owns both watchers and deletes them at the end. Their
    // first values arrive through the event loop, hence the wait for isReady().
    auto* po = orders().watchPurchaseOrders(nullptr);
    auto* grn = grns().watchGrns(nullptr);
    ASSERT_TRUE(spinUntil([&] { return po->isReady() && grn->isReady(); }));
    ASSERT_EQ(po->value().size(), 2u);
    EXPECT_EQ(po->value().back().orderNo, u"PO-OLD"_s);
    ASSERT_EQ(grn->value().size(), 2u);
    EXPECT_EQ(grn->value().back().grnNo, u"GRN-OLD"_s);
    delete po;
    delete grn;
}

TEST(PurchaseStatusLabel, KnownStatusesInAnyCaseOthersInCapitals)
{
    struct Case {
        QString status;
        QString key; // empty: the label is `shown`
        QString shown;
    };
    // The mixed capitals show that letter case is ignored, and "on Hold" that a space becomes an
    // underscore, giving status.on_hold. Note the near pair: "completed" is an order status, while
    // "complete" is found in the general table.
    const std::vector<Case> cases{
        {u"draft"_s, u"ui_purchases.po_status_draft"_s, {}},
        {u"PENDING"_s, u"ui_purchases.po_status_pending"_s, {}},
        {u"Sent"_s, u"ui_purchases.po_status_sent"_s, {}},
        {u"approved"_s, u"ui_purchases.po_status_approved"_s, {}},
        {u"pArTiAl"_s, u"ui_purchases.po_status_partial"_s, {}},
        {u"ReCeIvEd"_s, u"ui_purchases.po_status_received"_s, {}},
        {u"completed"_s, u"ui_purchases.po_status_completed"_s, {}},
        {u"Cancelled"_s, u"ui_purchases.po_status_cancelled"_s, {}},
        // Codes the order table does not know, through the program's status table.
        {u"complete"_s, u"status.complete"_s, {}},
        {u"on Hold"_s, u"status.on_hold"_s, {}},
        {QString(), {}, QString()},
    };
    for (const Case& c : cases) {
        const QString want = c.key.isEmpty() ? c.shown : Localization::instance().t(c.key);
        EXPECT_EQ(purchaseStatusLabel(c.status), want) << c.status.toStdString();
        // Guards the comparison above: if a missing translation came back as the key itself, both
        // sides would be equal and the label would still be unreadable.
        if (!c.key.isEmpty())
            EXPECT_NE(want, c.key) << "the key has a translation: " << c.key.toStdString();
    }
}

} // namespace purchase_store_test
} // namespace brovan::test
