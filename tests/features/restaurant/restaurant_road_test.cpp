// The floor's road against the stand-in over real HTTP and a real SQLCipher file: a
// table opened (twice at once: one order), dishes with modifiers, the order pushed
// before its items, tickets moved, the bill settled and the table freed; voids in each
// state of the item's CREATE; the kitchen's 409 and 400 answers; settlements in doubt.
#include "restaurant_test_env.h"

#include <QThread>

#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/money_write.h"
#include "core/utils/typed_number.h"
#include "features/restaurant/providers/restaurant_admin_controllers.h"
#include "features/restaurant/providers/restaurant_order_controllers.h"
#include "features/restaurant/providers/settle_sheet_controller.h"

#include <QSignalSpy>
#include "support/demo_company.h"
#include "support/worker_gate.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace restaurant_road_test {

QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

class RestaurantRoadTest : public RestaurantTest {
protected:
    // A table on the server with an open order on it, both pushed.
    std::pair<qint64, qint64> openSyncedTable()
    {
        const qint64 table = wait(restaurant().createTable(u"T1"_s, 4, u"Terrace"_s));
        pushAll();
        const qint64 order = wait(restaurant().openOrderForTable(table));
        pushAll();
        return {table, order};
    }
    QString remoteOf(const QString& table, qint64 id)
    {
        return value(u"SELECT remote_id FROM "_s + table + u" WHERE id = ?"_s, {id}).toString();
    }
    int itemPosts(const QString& orderRemote)
    {
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            if (r.method == "POST" && r.rawPath == "/api/restaurant/orders/" + orderRemote.toStdString() + "/items")
                ++n;
        return n;
    }
    // The bodies sent to a path below "/api", in order.
    std::vector<QJsonObject> bodiesTo(const std::string& path)
    {
        std::vector<QJsonObject> out;
        for (const RecordedRequest& r : server.requests())
            if (r.rawPath == "/api" + path)
                out.push_back(r.json().object());
        return out;
    }
    // A synced dine-in order of one dish, and the quote its settle sheet opens with (the
    // service-charge rate unknown).
    struct SheetOrder {
        qint64 order = 0;
        QString remote;
        QVariantMap quote;
        std::string settlePath;
    };
    SheetOrder sheetOrder(const QString& dishName, double price)
    {
        grantOnly({u"restaurant.order.create"_s, u"restaurant.settle"_s});
        const qint64 order = openSyncedTable().second;
        wait(restaurant().addItem(order, dish(product(dishName, price)), {}, 1));
        pushAll();
        const QString remote = remoteOf(u"restaurant_orders"_s, order);
        return {order, remote,
            {{u"orderId"_s, order}, {u"orderRemoteId"_s, remote}, {u"subtotal"_s, price}, {u"orderType"_s, u"dine_in"_s},
                {u"rateKnown"_s, false}},
            "/restaurant/orders/" + remote.toStdString() + "/settle"};
    }
    // A settlement sent twice with one body (the retry of one in doubt) and taken once:
    // one settlement on the server, the order billed here.
    void expectOneSettlementSentTwiceAlike(const std::string& settlePath, qint64 order)
    {
        EXPECT_EQ(standIn.restaurantSettlements(), 1);
        const std::vector<QJsonObject> bodies = bodiesTo(settlePath);
        ASSERT_EQ(bodies.size(), 2u);
        EXPECT_EQ(bodies[0], bodies[1]);
        EXPECT_EQ(value(u"SELECT status FROM restaurant_orders WHERE id = ?"_s, {order}).toString(), u"billed"_s);
    }
    SettleRequest cash(double amount)
    {
        SettleRequest r;
        r.legs = {{u"cash"_s, amount}};
        return r;
    }
};

TEST_F(RestaurantRoadTest, ADineInOrderGoesFromTableToSettledBill)
{
    standIn.setSettings(QJsonObject{{u"restaurantServiceChargeRate"_s, 10}});
    const qint64 table = wait(restaurant().createTable(u"T1"_s, 4, std::nullopt));
    pushAll();
    const QString tableRemote = remoteOf(u"restaurant_tables"_s, table);
    ASSERT_FALSE(tableRemote.isEmpty());

    // Two quick taps: both run before either is awaited, and give one order.
    QCoro::Task<qint64> first = restaurant().openOrderForTable(table);
    QCoro::Task<qint64> second = restaurant().openOrderForTable(table);
    const qint64 order = wait(std::move(first));
    EXPECT_EQ(wait(std::move(second)), order);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_orders"_s).toInt(), 1);
    EXPECT_EQ(value(u"SELECT status FROM restaurant_tables WHERE id = ?"_s, {table}).toString(), u"occupied"_s);
    EXPECT_EQ(lastPayload(u"RestaurantOrder"_s, u"CREATE"_s).value(u"tableId"_s).toString(), tableRemote);

    const qint64 burger = product(u"Burger"_s, 250, u"prd-9"_s);
    const qint64 tea = product(u"Tea"_s, 100.125);
    wait(restaurant().addItem(order, dish(burger), {{u"Extras"_s, u"Cheese"_s, 30}, {u"Extras"_s, u"Egg"_s, 15.5}}, 2));
    wait(restaurant().addItem(order, dish(tea), {}, 1));
    EXPECT_DOUBLE_EQ(value(u"SELECT total_amount FROM restaurant_orders WHERE id = ?"_s, {order}).toDouble(), 691.13);

    const SyncResult pushed = pushAll();
    EXPECT_EQ(pushed.failed, 0);
    const QString orderRemote = remoteOf(u"restaurant_orders"_s, order);
    ASSERT_FALSE(orderRemote.isEmpty());
    // The order went before its items; each item found its id in the items answer.
    std::vector<std::string> paths;
    for (const RecordedRequest& r : pushes())
        if (r.method == "POST" && r.rawPath.rfind("/api/restaurant/orders", 0) == 0)
            paths.push_back(r.rawPath);
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(paths.front(), "/api/restaurant/orders");
    EXPECT_EQ(itemPosts(orderRemote), 2);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_order_items WHERE remote_id IS NULL OR remote_id = ''"_s).toInt(), 0);
    const QJsonObject sentBurger = [&] {
        for (const RecordedRequest& r : server.requests())
            if (r.method == "POST" && r.json().object().value(u"name"_s) == u"Burger"_s)
                return r.json().object();
        return QJsonObject();
    }();
    EXPECT_EQ(sentBurger.value(u"productId"_s).toString(), u"prd-9"_s);
    EXPECT_EQ(sentBurger.value(u"unitPrice"_s).toDouble(), 295.5);
    EXPECT_EQ(sentBurger.value(u"modifiers"_s).toArray().size(), 2);
    EXPECT_FALSE(sentBurger.contains(u"_parentRemoteId"_s));

    // The kitchen moves the burger on; the server's ticket follows.
    const qint64 burgerItem = value(u"SELECT id FROM restaurant_order_items WHERE name = 'Burger'"_s).toLongLong();
    wait(restaurant().setKotStatus(burgerItem, u"preparing"_s));
    pushAll();
    const auto serverItem = standIn.record(remoteOf(u"restaurant_order_items"_s, burgerItem).toStdString());
    ASSERT_TRUE(serverItem.has_value());
    EXPECT_EQ(serverItem->body.value(u"kotStatus"_s).toString(), u"preparing"_s);

    // The bill: 691.13 with 10 % service is 760.24; 800 in cash leaves 39.76 change.
    const std::optional<double> rate = wait(settleApi()->serviceChargeRate());
    ASSERT_TRUE(rate.has_value());
    SettleQuote quote{691.13, 0, 0, u"dine_in"_s, rate};
    EXPECT_DOUBLE_EQ(quote.total(), 760.24);
    const SettleResult result = wait(repo().settleOrder(order, cash(800), settleApi()));
    EXPECT_TRUE(result.isSettled());
    EXPECT_DOUBLE_EQ(result.total, 760.24);
    EXPECT_DOUBLE_EQ(result.change, 39.76);
    EXPECT_EQ(value(u"SELECT status FROM restaurant_orders WHERE id = ?"_s, {order}).toString(), u"billed"_s);
    EXPECT_EQ(value(u"SELECT status FROM restaurant_tables WHERE id = ?"_s, {table}).toString(), u"free"_s);
    EXPECT_EQ(standIn.restaurantSettlements(), 1);
    EXPECT_FALSE(MoneyWrites::inDoubt(RestaurantRepository::settleKey(orderRemote)));

    // The pull brings the server's copies and changes none of it back.
    pull();
    EXPECT_EQ(value(u"SELECT status FROM restaurant_orders WHERE id = ?"_s, {order}).toString(), u"billed"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_order_items"_s).toInt(), 2);
    EXPECT_EQ(value(u"SELECT name FROM restaurant_order_items WHERE id = ?"_s, {burgerItem}).toString(), u"Burger"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_orders"_s).toInt(), 1);
}

// A priced option made in the modifier administration reaches the order screen's picker,
// the stored line, the server's item and the bill.
TEST_F(RestaurantRoadTest, APricedModifierGoesFromSetUpToTheBill)
{
    grantOnly({u"restaurant.menu.manage"_s, u"restaurant.order.create"_s, u"restaurant.settle"_s});
    ModifierAdminController admin;
    ASSERT_TRUE(spinUntil([&] { return !admin.loading(); }));
    ASSERT_TRUE(wait(admin.saveGroupAsync(QString(), u"Extras"_s, true, false)));
    ASSERT_TRUE(spinUntil([&] { return !admin.loading() && admin.groups().size() == 1; }));
    const QString groupId = admin.groups().at(0).toMap().value(u"id"_s).toString();
    ASSERT_TRUE(wait(admin.saveOptionAsync(groupId, QString(), u"Cheese"_s, u"30"_s)));
    ASSERT_TRUE(spinUntil([&] {
        return !admin.loading() && admin.groups().at(0).toMap().value(u"options"_s).toList().size() == 1;
    }));

    const auto [table, order] = openSyncedTable();
    Q_UNUSED(table);
    const qint64 burger = product(u"Burger"_s, 250, u"prd-9"_s);
    RestaurantOrderController screen;
    screen.setOrderId(order);
    ASSERT_TRUE(spinUntil([&] { return !screen.dishesLoading() && !screen.itemsLoading(); }));
    QSignalSpy asked(&screen, &RestaurantOrderController::modifiersNeeded);
    ASSERT_TRUE(wait(screen.pickDishAsync(burger)));
    ASSERT_EQ(asked.size(), 1) << "the dish asks for the server's modifier group";
    const QVariantList groups = asked.at(0).at(3).toList();
    ASSERT_EQ(groups.size(), 1);
    const QVariantMap extras = groups.at(0).toMap();
    EXPECT_EQ(extras.value(u"name"_s).toString(), u"Extras"_s);
    const QVariantList options = extras.value(u"options"_s).toList();
    ASSERT_EQ(options.size(), 1);
    EXPECT_EQ(options.at(0).toMap().value(u"price"_s).toDouble(), 30);

    ModifierPickerController picker;
    picker.setBasePrice(asked.at(0).at(2).toDouble());
    picker.setGroups(groups);
    picker.toggle(extras.value(u"remoteId"_s).toString(), options.at(0).toMap().value(u"remoteId"_s).toString());
    picker.increase();
    EXPECT_DOUBLE_EQ(picker.lineTotal(), 560);
    ASSERT_TRUE(wait(screen.addDishAsync(burger, picker.selections(), picker.quantity())));
    EXPECT_DOUBLE_EQ(value(u"SELECT unit_price FROM restaurant_order_items WHERE order_id = ?"_s, {order}).toDouble(), 280);
    pushAll();
    const QString orderRemote = remoteOf(u"restaurant_orders"_s, order);
    bool sent = false;
    for (const RecordedRequest& r : server.requests())
        if (r.method == "POST" && r.rawPath == "/api/restaurant/orders/" + orderRemote.toStdString() + "/items") {
            EXPECT_EQ(r.json().object().value(u"unitPrice"_s).toDouble(), 280);
            EXPECT_EQ(r.json().object().value(u"modifiers"_s).toArray().size(), 1);
            sent = true;
        }
    EXPECT_TRUE(sent);

    // The bill is quoted on the priced line.
    QSignalSpy quoted(&screen, &RestaurantOrderController::settleReady);
    ASSERT_TRUE(spinUntil([&] { return screen.synced(); }));
    ASSERT_TRUE(wait(screen.openSettleAsync()));
    ASSERT_EQ(quoted.size(), 1);
    EXPECT_DOUBLE_EQ(quoted.at(0).at(0).toMap().value(u"subtotal"_s).toDouble(), 560);
    const SettleResult result = wait(repo().settleOrder(order, cash(560), settleApi()));
    EXPECT_TRUE(result.isSettled());
    EXPECT_DOUBLE_EQ(result.total, 560);
}

// The order screen acts for the session that asked. One that ends while the service-
// charge rate is on its way opens no settle sheet (confirmed, it would settle the order
// bearing the same local id in the file open by then), and one that ends while a dish's
// modifiers are read adds the dish to no order; the screen is usable again either way.
TEST_F(RestaurantRoadTest, TheOrderScreenActsForNoSessionThatEndedMeanwhile)
{
    grantOnly({u"restaurant.order.create"_s, u"restaurant.settle"_s});
    const qint64 order = openSyncedTable().second;
    const qint64 tea = product(u"Tea"_s, 20);
    wait(restaurant().addItem(order, dish(tea), {}, 1));
    pushAll();
    RestaurantOrderController screen;
    screen.setOrderId(order);
    ASSERT_TRUE(spinUntil([&] { return !screen.dishesLoading() && !screen.itemsLoading() && screen.synced(); }));
    QSignalSpy quoted(&screen, &RestaurantOrderController::settleReady);
    QSignalSpy asked(&screen, &RestaurantOrderController::modifiersNeeded);

    // The answers below come long after the session has ended, even on a busy machine.
    standIn.inject({"GET", "/settings", 0, {}, 3000});
    auto opening = screen.openSettleAsync();
    spinFor(100);
    ScopeTicket::endSession();
    EXPECT_FALSE(wait(std::move(opening)));
    EXPECT_EQ(quoted.size(), 0);
    EXPECT_FALSE(screen.busy());

    // Long enough for the steps below to come first even on a busy machine.
    QCoro::Task<void> slow = database->run([](DbConnection&) { QThread::msleep(2000); });
    auto picking = screen.pickDishAsync(tea);
    ScopeTicket::endSession();
    EXPECT_FALSE(wait(std::move(picking)));
    wait(std::move(slow));
    EXPECT_EQ(asked.size(), 0);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = ?"_s, {order}).toInt(), 1);

    // The session there is now is served as before.
    ASSERT_TRUE(wait(screen.openSettleAsync()));
    ASSERT_EQ(quoted.size(), 1);
    EXPECT_DOUBLE_EQ(quoted.at(0).at(0).toMap().value(u"subtotal"_s).toDouble(), 20);
}

// The bill is quoted on the order's items as they are stored, whatever the screen's list
// has shown so far: a list still being read (a busy machine, the order just opened, a
// dish just added) quoted nothing or too little, and the sheet opened at that total.
TEST_F(RestaurantRoadTest, TheBillIsQuotedOnTheStoredItemsWhileTheListIsStillBeingRead)
{
    grantOnly({u"restaurant.order.create"_s, u"restaurant.settle"_s});
    const qint64 order = openSyncedTable().second;
    wait(restaurant().addItem(order, dish(product(u"Tea"_s, 20)), {}, 1));
    wait(restaurant().addItem(order, dish(product(u"Samosa"_s, 15.5)), {}, 2));
    pushAll();
    RestaurantOrderController screen;
    screen.setOrderId(order);
    ASSERT_TRUE(spinUntil([&] { return !screen.itemsLoading() && screen.synced(); }));
    QSignalSpy quoted(&screen, &RestaurantOrderController::settleReady);
    // The worker is busy when the order is opened anew: its items are read after the
    // service-charge rate has come.
    QCoro::Task<void> busy = database->run([](DbConnection&) { QThread::msleep(400); });
    screen.setOrderId(0);
    screen.setOrderId(order);
    ASSERT_TRUE(wait(screen.openSettleAsync()));
    wait(std::move(busy));
    ASSERT_EQ(quoted.size(), 1);
    EXPECT_DOUBLE_EQ(quoted.at(0).at(0).toMap().value(u"subtotal"_s).toDouble(), 51);
}

// The order screen and its settle sheet hold the order's local id. When the rows it was
// read from go (a reset that empties the file, another company's file), the same id
// names another order there, or none: both let it go, so no dish is added to that order
// and no bill of it is settled. The row kept here under the same id stands for it.
TEST_F(RestaurantRoadTest, ADatabaseChangeLetsTheOpenOrderAndItsBillGo)
{
    grantOnly({u"restaurant.order.create"_s, u"restaurant.settle"_s});
    const auto [table, order] = openSyncedTable();
    const qint64 dal = product(u"Dal"_s, 60);
    wait(restaurant().addItem(order, dish(dal), {}, 1));
    pushAll();
    const QString remote = remoteOf(u"restaurant_orders"_s, order);
    RestaurantOrderController screen;
    screen.setOrderId(order);
    ASSERT_TRUE(spinUntil([&] { return !screen.dishesLoading() && !screen.itemsLoading() && screen.synced(); }));
    SettleSheetController sheet;
    sheet.setQuote({{u"orderId"_s, order}, {u"orderRemoteId"_s, remote}, {u"subtotal"_s, 60}, {u"orderType"_s, u"dine_in"_s},
        {u"rateKnown"_s, false}});
    ASSERT_DOUBLE_EQ(sheet.total(), 60);

    DbEpoch::advance();
    EXPECT_EQ(screen.orderId(), 0);
    EXPECT_FALSE(screen.found());
    EXPECT_FALSE(screen.canSettle());
    EXPECT_FALSE(wait(screen.addDishAsync(dal, {}, 1)));
    EXPECT_DOUBLE_EQ(sheet.total(), 0);
    sheet.setLegAmount(0, u"60"_s);
    EXPECT_FALSE(wait(sheet.confirmAsync()));
    EXPECT_EQ(sheet.sheetError(), tr(u"restaurant.settle.error_generic"_s));

    EXPECT_TRUE(bodiesTo("/restaurant/orders/" + remote.toStdString() + "/settle").empty());
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = ?"_s, {order}).toInt(), 1);
    EXPECT_EQ(value(u"SELECT status FROM restaurant_orders WHERE id = ?"_s, {order}).toString(), u"open"_s);
    EXPECT_EQ(value(u"SELECT status FROM restaurant_tables WHERE id = ?"_s, {table}).toString(), u"occupied"_s);
}

TEST_F(RestaurantRoadTest, TheNewestOpenOrderOpensWhenATableHasSeveral)
{
    const qint64 table = wait(restaurant().createTable(u"T2"_s, 2, std::nullopt));
    run(u"INSERT INTO restaurant_orders (order_number, table_id, created_at) VALUES ('A', ?, 1000)"_s, {table});
    run(u"INSERT INTO restaurant_orders (order_number, table_id, created_at) VALUES ('B', ?, 2000)"_s, {table});
    const qint64 opened = wait(restaurant().openOrderForTable(table));
    EXPECT_EQ(value(u"SELECT order_number FROM restaurant_orders WHERE id = ?"_s, {opened}).toString(), u"B"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_orders"_s).toInt(), 2);
}

TEST_F(RestaurantRoadTest, AVoidOfAnUnsentItemWithdrawsItsCreate)
{
    const qint64 order = wait(restaurant().createTakeawayOrder());
    const qint64 item = wait(restaurant().addItem(order, dish(product(u"Tea"_s, 20)), {}, 1));
    wait(restaurant().removeItem(item, order, u"  Wrong order  "_s));
    EXPECT_EQ(queued(), (QStringList{u"RestaurantOrder CREATE"_s}));
    EXPECT_TRUE(lastPayload(u"RestaurantOrder"_s, u"CREATE"_s).contains(u"orderType"_s));
    pushAll();
    EXPECT_EQ(itemPosts(remoteOf(u"restaurant_orders"_s, order)), 0);
    EXPECT_TRUE(standIn.restaurantVoids().empty());
}

TEST_F(RestaurantRoadTest, AVoidOfAKnownItemIsSentOnceWithItsReason)
{
    const auto [table, order] = openSyncedTable();
    const qint64 item = wait(restaurant().addItem(order, dish(product(u"Tea"_s, 20)), {}, 1));
    pushAll();
    const QString itemRemote = remoteOf(u"restaurant_order_items"_s, item);
    wait(restaurant().removeItem(item, order, u" Cold "_s));
    const QJsonObject v = lastPayload(u"RestaurantItemVoid"_s, u"CREATE"_s);
    EXPECT_EQ(v.value(u"remoteId"_s).toString(), itemRemote);
    EXPECT_EQ(v.value(u"reason"_s).toString(), u"Cold"_s);
    pushAll();
    EXPECT_EQ(standIn.restaurantVoids(), (std::vector<std::string>{itemRemote.toStdString()}));
    EXPECT_EQ(value(u"SELECT total_amount FROM restaurant_orders WHERE id = ?"_s, {order}).toDouble(), 0.0);
}

// An item whose CREATE reached the server but whose answer was lost (left "failed", or
// "syncing" as a crash leaves it): its void waits under the local id, the retried
// CREATE brings the id, and the server records one void.
class VoidInDoubtTest : public RestaurantRoadTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(VoidInDoubtTest, TheWaitingVoidGetsTheIdTheCreateBrings)
{
    const auto [table, order] = openSyncedTable();
    const QString orderRemote = remoteOf(u"restaurant_orders"_s, order);
    const qint64 item = wait(restaurant().addItem(order, dish(product(u"Tea"_s, 20)), {}, 1));
    standIn.inject({"POST", "/restaurant/orders/" + orderRemote.toStdString() + "/items", 0, {}, 0, true});
    pushAll();
    ASSERT_TRUE(remoteOf(u"restaurant_order_items"_s, item).isEmpty());
    run(u"UPDATE sync_queues SET status = ? WHERE entity_type = 'RestaurantOrderItem' AND is_synced = 0"_s,
        {QString::fromLatin1(GetParam())});

    wait(restaurant().removeItem(item, order, u"Customer left"_s));
    EXPECT_TRUE(queued().contains(u"RestaurantItemVoid CREATE"_s));
    EXPECT_TRUE(queued().contains(u"RestaurantOrderItem CREATE"_s));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_order_items"_s).toInt(), 0);

    wait(service->processPendingQueue(true));
    pushAll();
    ASSERT_EQ(standIn.restaurantVoids().size(), 1u);
    EXPECT_EQ(itemPosts(orderRemote), 2); // the lost one and its retry, one item made
    EXPECT_EQ(standIn.records("/restaurant/order-items").size(), 0u);
    EXPECT_EQ(queued(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(CreateStates, VoidInDoubtTest, ::testing::Values("failed", "syncing"));

// The dish was added while its order was not on the server yet, so its CREATE was
// queued naming no order; the order went, the dish's answer was lost, and the dish was
// voided. Its echo in the change log does not bring it back, and the retried CREATE
// finds the order the void names, so the void goes too.
TEST_F(RestaurantRoadTest, AVoidedDishAddedBeforeItsOrderWentIsNotBilledAfterALostAnswer)
{
    const qint64 order = wait(restaurant().createTakeawayOrder());
    const qint64 item = wait(restaurant().addItem(order, dish(product(u"Tea"_s, 20)), {}, 1));
    standIn.inject({"POST", "/restaurant/orders/", 0, {}, 0, true});
    pushAll();
    const QString orderRemote = remoteOf(u"restaurant_orders"_s, order);
    ASSERT_FALSE(orderRemote.isEmpty());
    ASSERT_EQ(standIn.records("/restaurant/order-items").size(), 1u);

    wait(restaurant().removeItem(item, order, u"Customer left"_s));
    pull();
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_order_items"_s).toInt(), 0) << "the voided dish came back";

    wait(service->processPendingQueue(true));
    pushAll();
    EXPECT_EQ(standIn.restaurantVoids().size(), 1u);
    EXPECT_EQ(standIn.records("/restaurant/order-items").size(), 0u);
    EXPECT_EQ(queued(), QStringList());
    pull();
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_order_items"_s).toInt(), 0);
}

TEST_F(RestaurantRoadTest, AKitchenConflictTakesTheServersTicketState)
{
    const auto [table, order] = openSyncedTable();
    const qint64 item = wait(restaurant().addItem(order, dish(product(u"Dal"_s, 60)), {}, 1));
    pushAll();
    const std::string itemRemote = remoteOf(u"restaurant_order_items"_s, item).toStdString();
    // Another device served it meanwhile.
    QJsonObject served = standIn.record(itemRemote)->body;
    served.insert(u"kotStatus"_s, u"served"_s);
    standIn.seedWrite("/restaurant/order-items", itemRemote, served);

    wait(restaurant().setKotStatus(item, u"preparing"_s));
    const QJsonObject p = lastPayload(u"RestaurantOrderItem"_s, u"UPDATE"_s);
    EXPECT_EQ(p.keys(), (QStringList{u"_parentRemoteId"_s, u"kotStatus"_s, u"remoteId"_s}));
    pushAll();
    EXPECT_EQ(value(u"SELECT kot_status FROM restaurant_order_items WHERE id = ?"_s, {item}).toString(), u"served"_s);
    EXPECT_EQ(value(u"SELECT status FROM sync_queues WHERE entity_type = 'RestaurantOrderItem' AND operation = 'UPDATE'"_s)
                  .toString(),
        u"rejected"_s);
    auto* queue = repo().watchKitchenQueue(nullptr);
    ASSERT_TRUE(spinUntil([&] { return queue->isReady(); }));
    EXPECT_TRUE(queue->value().empty());
    delete queue;
}

TEST_F(RestaurantRoadTest, AKitchenMoveOnABilledOrderIsRefusedAndKeptHere)
{
    const auto [table, order] = openSyncedTable();
    const qint64 item = wait(restaurant().addItem(order, dish(product(u"Dal"_s, 60)), {}, 1));
    pushAll();
    wait(repo().settleOrder(order, cash(60), settleApi()));
    wait(restaurant().setKotStatus(item, u"preparing"_s));
    pushAll();
    EXPECT_EQ(value(u"SELECT kot_status FROM restaurant_order_items WHERE id = ?"_s, {item}).toString(), u"preparing"_s);
    EXPECT_EQ(value(u"SELECT last_error FROM sync_queues WHERE entity_type = 'RestaurantOrderItem' AND operation = 'UPDATE'"_s)
                  .toString(),
        u"শুধু চলমান অর্ডারে পরিবর্তন করা যায়"_s);
}

TEST_F(RestaurantRoadTest, AKitchenMoveBeforeTheItemIsOnTheServerIsQueuedAndSent)
{
    const auto [table, order] = openSyncedTable();
    const qint64 item = wait(restaurant().addItem(order, dish(product(u"Dal"_s, 60)), {}, 1));
    wait(restaurant().setKotStatus(item, u"preparing"_s));
    pushAll();
    const auto serverItem = standIn.record(remoteOf(u"restaurant_order_items"_s, item).toStdString());
    ASSERT_TRUE(serverItem.has_value());
    EXPECT_EQ(serverItem->body.value(u"kotStatus"_s).toString(), u"preparing"_s);
    pull();
    EXPECT_EQ(value(u"SELECT kot_status FROM restaurant_order_items WHERE id = ?"_s, {item}).toString(), u"preparing"_s);
}

TEST_F(RestaurantRoadTest, ASettlementWithoutAnAnswerIsRetriedWithTheSameRequestId)
{
    const auto [table, order] = openSyncedTable();
    wait(restaurant().addItem(order, dish(product(u"Dal"_s, 60)), {}, 1));
    pushAll();
    const std::string settlePath = "/restaurant/orders/" + remoteOf(u"restaurant_orders"_s, order).toStdString() + "/settle";
    standIn.inject({"POST", settlePath, 0, {}, 0, true});
    std::exception_ptr failure;
    try {
        wait(repo().settleOrder(order, cash(60), settleApi()));
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(settleErrorMessage(failure), tr(u"restaurant.settle.error_ambiguous"_s));
    EXPECT_EQ(value(u"SELECT status FROM restaurant_orders WHERE id = ?"_s, {order}).toString(), u"open"_s);

    // The cashier changed the amount meanwhile: the held request goes as it went.
    const SettleResult result = wait(repo().settleOrder(order, cash(100), settleApi()));
    EXPECT_TRUE(result.isSettled());
    const std::vector<QJsonObject> bodies = bodiesTo(settlePath);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], bodies[1]);
    EXPECT_EQ(standIn.restaurantSettlements(), 1);
    EXPECT_EQ(value(u"SELECT status FROM restaurant_orders WHERE id = ?"_s, {order}).toString(), u"billed"_s);
}

// The settle sheet with a payment in doubt: a bill of 836 paid with cash 1000 whose answer
// was lost. The cashier cannot switch to bKash 836 meanwhile, a sheet opened again shows
// the cash 1000 that is held, and the retry stores one settlement with change 164.
TEST_F(RestaurantRoadTest, TheSettleSheetFixesTheTenderOfAPaymentInDoubt)
{
    const auto [order, remote, quote, settlePath] = sheetOrder(u"Biryani"_s, 836);
    const auto legsOf = [](const SettleSheetController& sheet) {
        QStringList out;
        for (const QVariant& l : sheet.legs())
            out << l.toMap().value(u"method"_s).toString() + u' ' + l.toMap().value(u"amountText"_s).toString();
        return out;
    };
    {
        SettleSheetController sheet;
        sheet.setApiFactory([this] { return settleApi(); });
        sheet.setQuote(quote);
        ASSERT_DOUBLE_EQ(sheet.total(), 836);
        sheet.setLegAmount(0, u"1000"_s);
        standIn.inject({"POST", settlePath, 0, {}, 0, true});
        EXPECT_FALSE(wait(sheet.confirmAsync()));
        EXPECT_TRUE(sheet.pending());
        EXPECT_EQ(sheet.sheetError(), tr(u"restaurant.settle.error_ambiguous"_s));
        // The switch to bKash 836 is not taken while the cash payment is in doubt.
        sheet.setLegMethod(0, u"bkash"_s);
        sheet.setLegAmount(0, u"836"_s);
        sheet.addLeg();
        sheet.setDiscountText(u"36"_s);
        EXPECT_EQ(legsOf(sheet), QStringList{u"cash 1000"_s});
        EXPECT_DOUBLE_EQ(sheet.change(), 164);
    }
    SettleSheetController again;
    again.setApiFactory([this] { return settleApi(); });
    again.setQuote(quote);
    EXPECT_TRUE(again.pending());
    EXPECT_EQ(legsOf(again), QStringList{u"cash 1000"_s});
    QSignalSpy settled(&again, &SettleSheetController::settled);
    EXPECT_TRUE(wait(again.confirmAsync()));
    ASSERT_EQ(settled.count(), 1);
    EXPECT_DOUBLE_EQ(settled[0][0].toMap().value(u"change"_s).toDouble(), 164);
    EXPECT_FALSE(again.pending());
    EXPECT_EQ(standIn.restaurantSettlements(), 1);
    const std::vector<QJsonObject> bodies = bodiesTo(settlePath);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], bodies[1]);
    EXPECT_EQ(bodies[1].value(u"payments"_s).toArray(),
        (QJsonArray{QJsonObject{{u"method"_s, u"cash"_s}, {u"amount"_s, 1000}}}));
}

// The sheet's error box says why until the sheet changes; its words follow a switch of
// language meanwhile (en to bn and back), whether the settlement failed on its way or the
// sheet refused it before anything went.
TEST_F(RestaurantRoadTest, TheSheetsErrorFollowsASwitchOfLanguage)
{
    struct Case {
        const char* name;
        std::function<void(SettleSheetController&, const std::string& settlePath)> arrange;
        std::function<QString()> words; // in the language of the moment
    };
    const auto key = [](const char16_t* k) { return [k] { return tr(QString::fromUtf16(k)); }; };
    const std::vector<Case> cases{
        {"an answer lost on its way",
            [this](SettleSheetController&, const std::string& path) { standIn.inject({"POST", path, 0, {}, 0, true}); },
            key(u"restaurant.settle.error_ambiguous")},
        {"a refusal without words",
            [this](SettleSheetController&, const std::string& path) { standIn.inject({"POST", path, 422, QJsonObject{}}); },
            key(u"restaurant.settle.error_generic")},
        {"a figure that is no number",
            [](SettleSheetController& sheet, const std::string&) { sheet.setLegAmount(0, u"1.2.3"_s); },
            [] {
                return checkTypedNumber(u"1.2.3"_s, NumberRule::NonNegative).error(tr(u"restaurant.settle.method_cash"_s));
            }},
        {"nothing tendered", [](SettleSheetController& sheet, const std::string&) { sheet.setLegAmount(0, QString()); },
            key(u"restaurant.settle.error_no_tender")},
    };
    // The failures come while the page is in English.
    test::LanguageScope english(u"en"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [order, remote, quote, settlePath] = sheetOrder(u"Dal"_s, 60);
        SettleSheetController sheet;
        sheet.setApiFactory([this] { return settleApi(); });
        sheet.setQuote(quote);
        c.arrange(sheet, settlePath);
        EXPECT_FALSE(wait(sheet.confirmAsync()));
        ASSERT_FALSE(sheet.sheetError().isEmpty());
        const QString english = sheet.sheetError();
        EXPECT_EQ(english.toStdString(), c.words().toStdString());
        QSignalSpy told(&sheet, &SettleSheetController::changed);
        {
            test::LanguageScope bengali(u"bn"_s);
            EXPECT_GE(told.count(), 1) << "the sheet reads the box again";
            EXPECT_NE(sheet.sheetError().toStdString(), english.toStdString());
            EXPECT_EQ(sheet.sheetError().toStdString(), c.words().toStdString()) << "after a switch to Bengali";
        }
        EXPECT_EQ(sheet.sheetError().toStdString(), c.words().toStdString()) << "and back to English";
    }
}

// The bill of a sheet opened again may read otherwise than when the settlement went: the
// service-charge rate unknown then (no charge) is known now. The tender held reads short
// of the new total, and the customer who would owe the rest cannot be chosen while the
// settlement is in doubt: the retry still sends the held request as it went.
TEST_F(RestaurantRoadTest, ASettlementInDoubtIsRetriedWhenTheBillNowReadsShort)
{
    const auto [order, remote, quote, settlePath] = sheetOrder(u"Kacchi"_s, 500);
    {
        SettleSheetController sheet;
        sheet.setApiFactory([this] { return settleApi(); });
        sheet.setQuote(quote);
        ASSERT_DOUBLE_EQ(sheet.total(), 500);
        standIn.inject({"POST", settlePath, 0, {}, 0, true});
        EXPECT_FALSE(wait(sheet.confirmAsync()));
        ASSERT_TRUE(sheet.pending());
    }
    QVariantMap withRate = quote;
    withRate.insert(u"rate"_s, 10);
    withRate.insert(u"rateKnown"_s, true);
    SettleSheetController again;
    again.setApiFactory([this] { return settleApi(); });
    again.setQuote(withRate);
    ASSERT_TRUE(again.pending());
    ASSERT_DOUBLE_EQ(again.total(), 550);
    ASSERT_TRUE(again.isShort());
    QSignalSpy settled(&again, &SettleSheetController::settled);
    EXPECT_TRUE(wait(again.confirmAsync())) << again.sheetError().toStdString();
    EXPECT_EQ(settled.count(), 1);
    EXPECT_FALSE(again.pending());
    expectOneSettlementSentTwiceAlike(settlePath, order);
}

// A settlement belongs to the session that sent it. Signed out (or switched to another
// company) before it went, it is not sent under the session that came since; signed out
// while its answer was on its way, the answer marks no order and frees no table of the
// file open by then (the same local ids there are another company's orders). It stays in
// doubt, and the retry of its own session sends it again and applies it once.
TEST_F(RestaurantRoadTest, ASettlementOutlivingItsSessionTouchesNoOrderAfterIt)
{
    const auto [table, order] = openSyncedTable();
    wait(restaurant().addItem(order, dish(product(u"Dal"_s, 60)), {}, 1));
    pushAll();
    const QString remote = remoteOf(u"restaurant_orders"_s, order);
    const std::string settlePath = "/restaurant/orders/" + remote.toStdString() + "/settle";
    const auto settleFails = [](QCoro::Task<SettleResult> task) {
        try {
            wait(std::move(task));
        } catch (const ScopeEnded&) {
            return true;
        } catch (...) {
        }
        return false;
    };

    auto beforeSend = repo().settleOrder(order, cash(60), settleApi());
    ScopeTicket::endSession();
    EXPECT_TRUE(settleFails(std::move(beforeSend)));
    EXPECT_TRUE(bodiesTo(settlePath).empty());
    EXPECT_FALSE(MoneyWrites::inDoubt(RestaurantRepository::settleKey(remote)));

    standIn.inject({"POST", settlePath, 0, {}, 3000});
    auto onItsWay = repo().settleOrder(order, cash(60), settleApi());
    spinUntil([&] { return standIn.restaurantSettlements() > 0; });
    ASSERT_EQ(standIn.restaurantSettlements(), 1);
    ScopeTicket::endSession();
    EXPECT_TRUE(settleFails(std::move(onItsWay)));
    EXPECT_EQ(value(u"SELECT status FROM restaurant_orders WHERE id = ?"_s, {order}).toString(), u"open"_s);
    EXPECT_EQ(value(u"SELECT status FROM restaurant_tables WHERE id = ?"_s, {table}).toString(), u"occupied"_s);
    EXPECT_TRUE(MoneyWrites::inDoubt(RestaurantRepository::settleKey(remote)));

    // The retry waits for the database's worker to keep its id: a session that ends in
    // that wait (the worker busy with a long job queued behind the order's read) sends
    // nothing under the next one. Whichever wait the end meets, nothing goes.
    QCoro::Task<void> first = database->run([](DbConnection&) { QThread::msleep(300); });
    auto behindTheWorker = repo().settleOrder(order, cash(100), settleApi());
    QCoro::Task<void> second = database->run([](DbConnection&) { QThread::msleep(600); });
    spinFor(450);
    ScopeTicket::endSession();
    EXPECT_TRUE(settleFails(std::move(behindTheWorker)));
    wait(std::move(first));
    wait(std::move(second));
    EXPECT_EQ(bodiesTo(settlePath).size(), 1u);
    EXPECT_TRUE(MoneyWrites::inDoubt(RestaurantRepository::settleKey(remote)));

    const SettleResult result = wait(repo().settleOrder(order, cash(100), settleApi()));
    EXPECT_TRUE(result.isSettled());
    expectOneSettlementSentTwiceAlike(settlePath, order);
    EXPECT_EQ(value(u"SELECT status FROM restaurant_tables WHERE id = ?"_s, {table}).toString(), u"free"_s);
}

// A new settlement whose session ends while its id is made sure of in the file is not
// sent and not held: the order's next settle in its own session goes with the tender
// given then (and is checked for unsent changes again), not with the one that never went.
TEST_F(RestaurantRoadTest, ANewSettlementWhoseSessionEndsBeforeItGoesIsNotHeld)
{
    const auto [order, remote, quote, settlePath] = sheetOrder(u"Dal"_s, 60);
    const QString key = RestaurantRepository::settleKey(remote);
    ASSERT_FALSE(MoneyWrites::inDoubt(key));

    // The worker runs the order's read, then an empty job queued behind it. The gate goes
    // on when that one answers: after the check for unsent changes the read's answer
    // queued, ahead of the wait that keeps the settlement's id.
    auto settling = repo().settleOrder(order, cash(60), settleApi());
    WorkerGate gate(database, database->run([](DbConnection&) { }));
    ASSERT_TRUE(spinUntil([&] { return MoneyWrites::held(key).has_value(); }))
        << "the settlement has begun and waits for the file";
    ScopeTicket::endSession();
    gate.open();
    EXPECT_THROW(wait(std::move(settling)), ScopeEnded);
    EXPECT_TRUE(bodiesTo(settlePath).empty());
    EXPECT_FALSE(MoneyWrites::inDoubt(key));
    EXPECT_FALSE(MoneyWrites::held(key).has_value());

    const SettleResult result = wait(repo().settleOrder(order, cash(100), settleApi()));
    EXPECT_TRUE(result.isSettled());
    const std::vector<QJsonObject> bodies = bodiesTo(settlePath);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].value(u"payments"_s).toArray(),
        (QJsonArray{QJsonObject{{u"method"_s, u"cash"_s}, {u"amount"_s, 100}}}));
    EXPECT_EQ(value(u"SELECT status FROM restaurant_orders WHERE id = ?"_s, {order}).toString(), u"billed"_s);
}

// The settle sheet of a session that ended before its settlement went (while the order
// was read, or while the settlement's id was made sure of in the file) says nothing of
// it: nothing went, so no "could not settle" on the sheet still open, and it is free.
TEST_F(RestaurantRoadTest, TheSheetOfASettlementWhoseSessionEndedBeforeItWentSaysNothing)
{
    const auto [order, remote, quote, settlePath] = sheetOrder(u"Dal"_s, 60);
    for (const bool inTheWaitForTheFile : {false, true}) {
        SCOPED_TRACE(inTheWaitForTheFile ? "in the wait for the file" : "while the order is read");
        SettleSheetController sheet;
        sheet.setApiFactory([this] { return settleApi(); });
        sheet.setQuote(quote);
        sheet.setLegAmount(0, u"60"_s);
        QStringList told;
        QObject::connect(&sheet, &FormController::notice, [&](const QString& text, const QString&) { told << text; });

        auto confirming = sheet.confirmAsync();
        if (inTheWaitForTheFile) {
            WorkerGate gate(database, database->run([](DbConnection&) { }));
            ASSERT_TRUE(spinUntil([&] { return MoneyWrites::held(RestaurantRepository::settleKey(remote)).has_value(); }));
            ScopeTicket::endSession();
        } else {
            ScopeTicket::endSession();
        }
        EXPECT_FALSE(wait(std::move(confirming)));
        EXPECT_TRUE(sheet.sheetError().isEmpty()) << sheet.sheetError().toStdString();
        EXPECT_TRUE(told.isEmpty()) << told.join(u" | "_s).toStdString();
        EXPECT_FALSE(sheet.busy());
        EXPECT_FALSE(sheet.pending());
    }
    EXPECT_TRUE(bodiesTo(settlePath).empty());
    EXPECT_EQ(value(u"SELECT status FROM restaurant_orders WHERE id = ?"_s, {order}).toString(), u"open"_s);
}

TEST_F(RestaurantRoadTest, ASettlementWhoseLocalUpdateFailedIsRetriedAndAppliedOnce)
{
    const auto [table, order] = openSyncedTable();
    wait(restaurant().addItem(order, dish(product(u"Dal"_s, 60)), {}, 1));
    pushAll();
    run(u"CREATE TRIGGER settle_fails BEFORE UPDATE OF status ON restaurant_orders BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    std::exception_ptr failure;
    try {
        wait(repo().settleOrder(order, cash(60), settleApi()));
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(settleErrorMessage(failure), tr(u"restaurant.settle.error_generic"_s));
    EXPECT_EQ(standIn.restaurantSettlements(), 1);
    EXPECT_TRUE(MoneyWrites::inDoubt(RestaurantRepository::settleKey(remoteOf(u"restaurant_orders"_s, order))));
    run(u"DROP TRIGGER settle_fails"_s);

    const SettleResult result = wait(repo().settleOrder(order, cash(60), settleApi()));
    EXPECT_TRUE(result.isSettled());
    EXPECT_EQ(standIn.restaurantSettlements(), 1);
    EXPECT_EQ(value(u"SELECT status FROM restaurant_orders WHERE id = ?"_s, {order}).toString(), u"billed"_s);
    EXPECT_EQ(value(u"SELECT status FROM restaurant_tables WHERE id = ?"_s, {table}).toString(), u"free"_s);
}

// The server bills the items it holds: a dish or a void still queued here keeps the
// order from being settled, with the reason and nothing sent; once they have gone the
// bill is the screen's. A billed order, or one whose settlement is in doubt, takes no
// dish and no void (it would reach the kitchen on no bill).
TEST_F(RestaurantRoadTest, ASettlementWaitsForQueuedDishesAndVoidsAndABilledOrderTakesNoMore)
{
    const auto [table, order] = openSyncedTable();
    const QString orderRemote = remoteOf(u"restaurant_orders"_s, order);
    const qint64 dal = wait(restaurant().addItem(order, dish(product(u"Dal"_s, 60)), {}, 1));
    pushAll();
    const auto refusal = [&](auto&& step) {
        try {
            step();
        } catch (...) {
            return settleErrorMessage(std::current_exception());
        }
        return QString();
    };
    const QString unsent = tr(u"restaurant.settle.error_changes_unsent"_s);
    const qint64 tea = wait(restaurant().addItem(order, dish(product(u"Tea"_s, 20)), {}, 1)); // still queued
    EXPECT_EQ(refusal([&] { wait(repo().settleOrder(order, cash(80), settleApi())); }), unsent);
    pushAll();
    wait(restaurant().removeItem(dal, order, u"Wrong order"_s)); // the void still queued
    EXPECT_EQ(refusal([&] { wait(repo().settleOrder(order, cash(20), settleApi())); }), unsent);
    EXPECT_EQ(standIn.restaurantSettlements(), 0);
    for (const RecordedRequest& r : server.requests())
        EXPECT_EQ(r.rawPath.find("/settle"), std::string::npos);
    pushAll();
    const SettleResult result = wait(repo().settleOrder(order, cash(20), settleApi()));
    EXPECT_TRUE(result.isSettled());
    EXPECT_DOUBLE_EQ(result.total, 20);
    EXPECT_EQ(itemPosts(orderRemote), 2);

    const QString billed = tr(u"restaurant.settle.locked_billed"_s);
    EXPECT_EQ(refusal([&] { wait(restaurant().addItem(order, dish(product(u"Lassi"_s, 40)), {}, 1)); }), billed);
    EXPECT_EQ(refusal([&] { wait(restaurant().removeItem(tea, order, u"Wrong order"_s)); }), billed);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = ?"_s, {order}).toInt(), 1);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM sync_queues WHERE is_synced = 0"_s).toInt(), 0);

    // A settlement whose answer was lost: the order stays open here, and locked.
    const qint64 second = wait(restaurant().createTakeawayOrder());
    pushAll();
    const qint64 rice = wait(restaurant().addItem(second, dish(product(u"Rice"_s, 30)), {}, 1));
    pushAll();
    standIn.inject({"POST", "/restaurant/orders/" + remoteOf(u"restaurant_orders"_s, second).toStdString() + "/settle", 0, {}, 0, true});
    EXPECT_EQ(refusal([&] { wait(repo().settleOrder(second, cash(30), settleApi())); }), tr(u"restaurant.settle.error_ambiguous"_s));
    const QString inDoubt = tr(u"restaurant.settle.locked_in_doubt"_s);
    EXPECT_EQ(refusal([&] { wait(restaurant().addItem(second, dish(product(u"Egg"_s, 15)), {}, 1)); }), inDoubt);
    EXPECT_EQ(refusal([&] { wait(restaurant().removeItem(rice, second, u"Wrong order"_s)); }), inDoubt);
    EXPECT_TRUE(wait(repo().settleOrder(second, cash(30), settleApi())).isSettled());
}

TEST_F(RestaurantRoadTest, AnOrderNotOnTheServerIsNotSettled)
{
    const qint64 order = wait(restaurant().createTakeawayOrder());
    std::exception_ptr failure;
    try {
        wait(repo().settleOrder(order, cash(10), settleApi()));
    } catch (...) {
        failure = std::current_exception();
    }
    EXPECT_EQ(settleErrorMessage(failure), tr(u"restaurant.settle.error_not_synced"_s));
    for (const RecordedRequest& r : server.requests())
        EXPECT_EQ(r.rawPath.find("/settle"), std::string::npos);
}

// Edit round trip: a ticket moved here changes the server's item in that field alone.
TEST_F(RestaurantRoadTest, AKitchenMoveChangesOnlyTheTicketStateOnTheServer)
{
    const auto [table, order] = openSyncedTable();
    const qint64 item = wait(restaurant().addItem(order, dish(product(u"Dal"_s, 60, u"prd-1"_s)), {}, 2));
    pushAll();
    const std::string itemRemote = remoteOf(u"restaurant_order_items"_s, item).toStdString();
    QJsonObject full = standIn.record(itemRemote)->body;
    full.insert(u"notes"_s, u"no onion"_s);
    standIn.seedWrite("/restaurant/order-items", itemRemote, full);
    pull();
    const QJsonObject before = standIn.record(itemRemote)->body;
    wait(restaurant().setKotStatus(item, u"preparing"_s));
    pushAll();
    EXPECT_EQ(differingKeys(before, standIn.record(itemRemote)->body), (QStringList{u"kotStatus"_s}));
}

TEST_F(RestaurantRoadTest, TheDemoFloorComesHomeWithItsRunningOrders)
{
    DemoCompany::seedRestaurant(standIn);
    pull();
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_tables"_s).toInt(), 6);
    const qint64 table = value(u"SELECT id FROM restaurant_tables WHERE remote_id = 'rt-1'"_s).toLongLong();
    const qint64 order = value(u"SELECT id FROM restaurant_orders WHERE remote_id = 'ro-1'"_s).toLongLong();
    ASSERT_NE(order, 0);
    EXPECT_EQ(value(u"SELECT table_id FROM restaurant_orders WHERE id = ?"_s, {order}).toLongLong(), table);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = ?"_s, {order}).toInt(), 3);
    EXPECT_EQ(value(u"SELECT name FROM restaurant_order_items WHERE remote_id = 'ri-2'"_s).toString(), u"বোরহানি"_s);
    EXPECT_EQ(wait(restaurant().openOrderForTable(table)), order);
}

} // namespace restaurant_road_test
} // namespace brovan::test
