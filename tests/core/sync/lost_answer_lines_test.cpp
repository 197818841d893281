// Lines of a document sent from here whose answer was lost come back through the pull
// as rows of their own: they must find the lines this device wrote, not double them,
// however the server names them.

#include "pull_test_env.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace lost_answer_lines_test {

class LostAnswerLinesTest : public PullTest {
protected:
    void SetUp() override
    {
        PullTest::SetUp();
        seeded(standIn.headSeq());
        standIn.seedWrite("/inventory/products", "p-1", {{u"name"_s, u"Soap"_s}});
        soap = exec(u"INSERT INTO products (name, remote_id) VALUES ('Soap', 'p-1')"_s);
    }
    // Sends the queued CREATE with its answer cut after the server committed, pulls,
    // lets the retry settle and pulls again.
    void loseTheAnswerAndPull(const char* collection)
    {
        standIn.inject({"POST", collection, 0, {}, 0, true});
        EXPECT_EQ(push(), (SyncResult{0, 1, std::nullopt}));
        EXPECT_EQ(pull().message, std::nullopt);
        platform->clock->advanceSecs(2);
        EXPECT_EQ(push(), (SyncResult{1, 0, std::nullopt}));
        EXPECT_EQ(pull().message, std::nullopt);
    }
    QString remoteIdOf(qint64 item)
    {
        return scalar(u"SELECT remote_id FROM restaurant_order_items WHERE id = ?"_s, {item}).toString();
    }
    qint64 soap = 0;
};

TEST_F(LostAnswerLinesTest, AStockAdjustmentsLinesNamedOtherwiseByTheServerAreNotDoubled)
{
    // The server's line names no product name at all: the product alone matches it.
    const qint64 adj = exec(u"INSERT INTO stock_adjustments (adjustment_no, reason) VALUES ('ADJ-1', 'count')"_s);
    exec(u"INSERT INTO stock_adjustment_items (adjustment_id, product_id, product_name, current_qty, adjusted_qty, "
         u"adjustment_type) VALUES (?, ?, 'Soap', 5, 4, 'decrease')"_s,
        {adj, soap});
    queue(u"CREATE"_s, u"StockAdjustment"_s, adj,
        {{u"adjustmentNo"_s, u"ADJ-1"_s}, {u"reason"_s, u"count"_s},
            {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"p-1"_s}, {u"systemQty"_s, 5}, {u"countedQty"_s, 4}}}}});
    loseTheAnswerAndPull("/inventory/stock-adjustments");
    EXPECT_EQ(rowsOf(u"stock_adjustments"_s), 1);
    EXPECT_EQ(rowsOf(u"stock_adjustment_items"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM stock_adjustment_items WHERE remote_id IS NOT NULL AND adjusted_qty = 4"_s), 1);
}

struct ItemCase {
    const char* name;
    bool withRequestId; // the server's row carries the CREATE's client request id
    const char* serverName;
};

TEST_F(LostAnswerLinesTest, ARestaurantItemWhoseAnswerWasLostIsFoundNotDoubled)
{
    for (const ItemCase k : {ItemCase{"by request id", true, "Tea (large)"}, ItemCase{"by product", false, "Tea"}}) {
        SCOPED_TRACE(k.name);
        exec(u"DELETE FROM restaurant_order_items"_s);
        exec(u"DELETE FROM sync_queues"_s);
        const QString orderSid = k.withRequestId ? u"o-1"_s : u"o-2"_s;
        const qint64 order
            = exec(u"INSERT INTO restaurant_orders (order_number, remote_id) VALUES (?, ?)"_s, {orderSid, orderSid});
        const qint64 tea = exec(
            u"INSERT INTO restaurant_order_items (order_id, product_id, name, quantity) VALUES (?, ?, 'Tea', 1)"_s,
            {order, soap});
        const qint64 row = queue(u"CREATE"_s, u"RestaurantOrderItem"_s, tea, {{u"name"_s, u"Tea"_s}});
        exec(u"UPDATE sync_queues SET client_request_id = 'crid-tea', retry_count = 1 WHERE id = ?"_s, {row});
        // The answer was lost; the server's copy arrives before the retry.
        QJsonObject server{{u"order_id"_s, orderSid}, {u"product_id"_s, u"p-1"_s},
            {u"product_name"_s, QString::fromLatin1(k.serverName)}, {u"quantity"_s, 1}};
        if (k.withRequestId)
            server.insert(u"client_request_id"_s, u"crid-tea"_s);
        const std::string sid = std::string("ri-") + (k.withRequestId ? "1" : "2");
        standIn.putRow("restaurant_order_items", sid, server);
        EXPECT_EQ(pull().message, std::nullopt);
        EXPECT_EQ(rowsOf(u"restaurant_order_items"_s), 1);
        EXPECT_EQ(remoteIdOf(tea), QString::fromStdString(sid));
        // The server holds the item: its values are the truth (the retry creates nothing).
        EXPECT_EQ(scalar(u"SELECT name FROM restaurant_order_items WHERE id = ?"_s, {tea}).toString(),
            QString::fromLatin1(k.serverName));
    }
}

TEST_F(LostAnswerLinesTest, ABikeModelMadeHereIsFoundByItsRequestId)
{
    const qint64 bike = exec(u"INSERT INTO bike_models (name, price) VALUES ('Roadster', 1000)"_s);
    queue(u"CREATE"_s, u"BikeModel"_s, bike, {{u"model"_s, u"Roadster"_s}, {u"price"_s, 1000}});
    exec(u"UPDATE sync_queues SET client_request_id = 'crid-bike', retry_count = 1"_s);
    standIn.putRow("bike_models", "b-1",
        {{u"model"_s, u"Roadster"_s}, {u"price"_s, 1200}, {u"client_request_id"_s, u"crid-bike"_s}});
    EXPECT_EQ(pull().message, std::nullopt);
    EXPECT_EQ(rowsOf(u"bike_models"_s), 1);
    EXPECT_EQ(scalar(u"SELECT remote_id FROM bike_models WHERE id = ?"_s, {bike}).toString(), u"b-1"_s);
    // The server's copy (changed there since) is taken: the retry of the CREATE is
    // recognised by its request id and changes nothing there.
    EXPECT_EQ(scalar(u"SELECT price FROM bike_models WHERE id = ?"_s, {bike}).toDouble(), 1200);
    // An edit queued here still wins.
    queue(u"UPDATE"_s, u"BikeModel"_s, bike, {{u"price"_s, 900}});
    exec(u"UPDATE bike_models SET price = 900 WHERE id = ?"_s, {bike});
    standIn.putRow("bike_models", "b-1", {{u"model"_s, u"Roadster"_s}, {u"price"_s, 1300}});
    EXPECT_EQ(pull().message, std::nullopt);
    EXPECT_EQ(scalar(u"SELECT price FROM bike_models WHERE id = ?"_s, {bike}).toDouble(), 900);
}

TEST_F(LostAnswerLinesTest, AServerRenameWhileTheCreatesRetryIsQueuedIsNotLost)
{
    // Found by the soak: the record came home by its request id while its CREATE waited
    // for its retry; another device renamed it; the pull skipped the rename as if a local
    // edit waited, the retry changed nothing on the server, and the rename was lost here.
    const qint64 oil = exec(u"INSERT INTO products (name) VALUES ('Oil')"_s);
    queue(u"CREATE"_s, u"Product"_s, oil, {{u"name"_s, u"Oil"_s}});
    standIn.inject({"POST", "/inventory/products", 0, {}, 0, true});
    EXPECT_EQ(push(), (SyncResult{0, 1, std::nullopt}));
    EXPECT_EQ(pull().message, std::nullopt);
    const std::string sid = standIn.records("/inventory/products").back().id;
    QJsonObject renamed = standIn.rows("products").at(sid);
    renamed.insert(u"name"_s, u"Oil (renamed)"_s);
    standIn.putRow("products", sid, renamed);
    EXPECT_EQ(pull().message, std::nullopt);
    platform->clock->advanceSecs(2);
    EXPECT_EQ(push(), (SyncResult{1, 0, std::nullopt}));
    EXPECT_EQ(pull().message, std::nullopt);
    EXPECT_EQ(scalar(u"SELECT name FROM products WHERE id = ?"_s, {oil}).toString(), u"Oil (renamed)"_s);
    EXPECT_EQ(rowsOf(u"products WHERE name LIKE 'Oil%'"_s), 1);
}

} // namespace lost_answer_lines_test
} // namespace brovan::test
