// The restaurant's arithmetic and rules as tables of cases: modifier prices and the
// order's totals, the bill's quote, void reasons, stored modifiers, the settle answers
// and error texts, the modifier look-up's statements, and the picker's choices.
#include "restaurant_test_env.h"

#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "core/utils/fmt.h"
#include "features/restaurant/providers/restaurant_floor_controllers.h"
#include "features/restaurant/providers/restaurant_order_controllers.h"
#include "features/restaurant/providers/restaurant_views.h"
#include "features/restaurant/providers/settle_sheet_controller.h"
#include "support/language_scope.h"

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace restaurant_rules_test {

// Expected texts go through the same look-up as the code under test, so these cases check which
// key and arguments were chosen and not how a translation is worded.
QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

TEST(RestaurantPrices, ModifierAddOnsArePricedToThePaisaHalvesAwayFromZero)
{
    struct Case {
        double base;
        std::vector<double> addOns;
        double quantity;
        double unit;
        double line;
    };
    // The first row is 250 + 30 + 15.5 = 295.5 a unit, and 591 for two. 100.125 is exact in
    // binary, so it is a true half: rounding halves to even would give 100.12 and fail here. The
    // last row keeps a fractional quantity: half of 1100.10 is 550.05.
    const std::vector<Case> cases = {
        {250, {30, 15.5}, 2, 295.5, 591},
        {100.125, {}, 1, 100.13, 100.13},
        {2.675, {}, 1, 2.68, 2.68}, // its binary value is below 2.675: snapped first
        {33.33, {}, 3, 33.33, 99.99},
        {1100.10, {}, 0.5, 1100.1, 550.05},
    };
    for (const Case& c : cases) {
        std::vector<ModifierSelection> picks;
        // Only the price differs between the picks; the group and option names are fillers that
        // must not affect the sum.
        for (double p : c.addOns)
            picks.push_back({u"G"_s, u"O"_s, p});
        EXPECT_DOUBLE_EQ(modifierUnitPrice(picks, c.base), c.unit) << c.base;
        EXPECT_DOUBLE_EQ(modifierLineTotal(picks, c.base, c.quantity), c.line) << c.base;
    }
}

// The kitchen shows a line's quantity whole. The quantity comes from the server as it is
// sent: one past the integers is shown, never cast into one (an undefined cast).
TEST(RestaurantKitchen, ALinesWholeQuantityIsItsRoundedFigureAtAnySize)
{
    // 1e20 and -3e19 lie beyond the range of a 64-bit integer (about 9.2e18), so they match only
    // if the rounding stays in floating point. The 1.5 and -1.5 rows fix that halves go away from
    // zero on both sides.
    const struct {
        double quantity;
        double whole;
    } cases[] = {{1.5, 2}, {-1.5, -2}, {2.4, 2}, {0, 0}, {1e20, 1e20}, {-3e19, -3e19}};
    for (const auto& c : cases) {
        RestaurantOrderItem item;
        item.quantity = c.quantity;
        const QVariant shown = restaurant_controllers::itemRow(item).value(u"wholeQuantity"_s);
        EXPECT_EQ(shown.toDouble(), c.whole) << c.quantity;
    }
}

TEST(RestaurantQuote, TheBillsFiguresFollowDiscountServiceAndDelivery)
{
    // An empty rate stands for no usable rate and must give no service charge, the same figure as
    // a rate of 0. The last three fields are the expected results.
    struct Case {
        double subtotal, discount, delivery;
        const char16_t* type;
        std::optional<double> rate;
        double clamped, service, total;
    };
    // Service is taken on the subtotal after the discount: (850 - 50) at 10% is 80, so the total
    // is 880. A charge of 41.625 on 333 rounds to 41.63 before it joins the total. In the third
    // row the held discount leaves 0 to charge on, and the delivery of 30 is added without
    // service. A negative discount counts as 0, so it can't raise the bill.
    const std::vector<Case> cases = {
        {850, 50, 0, u"dine_in", 10, 50, 80, 880},
        {333, 0, 0, u"dine_in", 12.5, 0, 41.63, 374.63},
        {100, 500, 30, u"dine_in", 10, 100, 0, 30}, // the discount is held to the subtotal
        {100, -5, 0, u"dine_in", 0, 0, 0, 100},
        {100, 0, 0, u"dine_in", std::nullopt, 0, 0, 100},
        {100, 0, 0, u"takeaway", 10, 0, 0, 100},
        {100, 0, 0, u"Dine_in", 10, 0, 0, 100}, // only the exact text is charged
        {2.675, 0, 0, u"takeaway", std::nullopt, 0, 0, 2.68},
    };
    for (const Case& c : cases) {
        const SettleQuote q{c.subtotal, c.discount, c.delivery, QString::fromUtf16(c.type), c.rate};
        EXPECT_DOUBLE_EQ(q.clampedDiscount(), c.clamped) << c.subtotal;
        EXPECT_DOUBLE_EQ(q.serviceCharge(), c.service) << c.subtotal;
        EXPECT_DOUBLE_EQ(q.total(), c.total) << c.subtotal;
    }
}

TEST(RestaurantVoid, AReasonIsOneTo200CharactersTrimmed)
{
    struct Case {
        QString reason;
        QString expected; // empty: refused with errorKey
        QString errorKey;
    };
    // 200 and 201 characters sit on either side of the limit. The blank reason is refused as empty
    // because trimming comes before the length is judged.
    const std::vector<Case> cases = {
        {u"  "_s, {}, u"restaurant.void.error_empty"_s},
        {QString(201, u'x'), {}, u"restaurant.void.error_too_long"_s},
        {QString(200, u'x'), QString(200, u'x'), {}},
        {u"  cold  "_s, u"cold"_s, {}},
    };
    for (const Case& c : cases) {
        // The yes-or-no check and the normalising call must agree on each case; a form that trusts
        // the first would otherwise meet an exception from the second.
        EXPECT_EQ(isValidVoidReason(c.reason), !c.expected.isEmpty());
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(normalizeVoidReason(c.reason), c.expected);
            continue;
        }
        try {
            normalizeVoidReason(c.reason);
            // Reached only when nothing was thrown. Without it, an accepted bad reason would skip
            // the catch block and the case would pass unnoticed.
            ADD_FAILURE() << "accepted " << c.reason.size() << " characters";
        } catch (const RestaurantException& e) {
            EXPECT_EQ(e.message(), tr(c.errorKey, {{u"max"_s, Fmt::localiseDigits(u"200"_s)}}));
        }
    }
}

// The refusal names its limit in the page's digits, as the void sheet's own check words
// it: one limit is never shown in two scripts.
TEST(RestaurantVoid, ARefusalNamesItsLimitInThePagesDigits)
{
    // The limits are written out in each script instead of being formatted by Fmt, so a mistake in
    // the digit conversion can't appear on both sides of the comparison.
    for (const auto& [language, limit] : {std::pair{u"bn"_s, u"২০০"_s}, std::pair{u"en"_s, u"200"_s}}) {
        // The scope covers the throw and the expected text alike, since tr reads the current
        // language at the moment it is called.
        test::LanguageScope scope(language);
        try {
            normalizeVoidReason(QString(201, u'x'));
            ADD_FAILURE() << "accepted 201 characters";
        } catch (const RestaurantException& e) {
            EXPECT_EQ(e.message(), tr(u"restaurant.void.error_too_long"_s, {{u"max"_s, limit}})) << language.toStdString();
        }
    }
}

TEST(RestaurantModifiers, StoredModifiersDecodeLenientlyAndEncodeNoneForNothing)
{
    // No picks encode to no value at all, not to an empty JSON array. The order test further down
    // relies on this when it finds NULL in the modifiers column.
    EXPECT_FALSE(encodeModifiers({}).has_value());
    const auto two = encodeModifiers({{u"Size"_s, u"Large"_s, 30}, {u"Extras"_s, u"Egg"_s, 15.5}});
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(decodeModifiers(two), (std::vector<ModifierSelection>{{u"Size"_s, u"Large"_s, 30}, {u"Extras"_s, u"Egg"_s, 15.5}}));
    // These fail in different ways: text that isn't JSON, valid JSON that isn't an array, an array
    // without objects, and an empty text. Each must decode to no modifiers and not throw, so one
    // bad row can't stop an order from being read.
    for (const char* bad : {"not json", "{\"a\":1}", "[1,2,3]", ""})
        EXPECT_TRUE(decodeModifiers(QString::fromLatin1(bad)).empty()) << bad;
    // A price sent as text is read as a number, an unreadable price becomes 0 while its entry is
    // kept, and the bare 7 is dropped because it isn't an object. Three elements therefore give
    // two modifiers.
    const auto lenient = decodeModifiers(u"[{\"optionName\":\"A\",\"price\":\"12.5\"},{\"price\":\"abc\"},7]"_s);
    ASSERT_EQ(lenient.size(), 2u);
    EXPECT_EQ(lenient[0].price, 12.5);
    EXPECT_EQ(lenient[0].groupName, QString());
    EXPECT_EQ(lenient[1].price, 0);
}

TEST(RestaurantSettle, TheRequestAndTheAnswerAreReadAsTheServerSendsThem)
{
    SettleRequest r;
    r.discount = 10.005;
    // The cash leg of 0.009 must be left out although rounding would lift it to 0.01, so the cut
    // at one paisa looks at the amount before rounding. The 0.01 leg just passes, and 99.999 is
    // sent as 100.
    r.legs = {{u"cash"_s, 0.009}, {u"bkash"_s, 0.01}, {u"card"_s, 99.999}};
    const QJsonObject body = r.toJson();
    EXPECT_FALSE(body.contains(u"contactId"_s));
    EXPECT_EQ(body.value(u"discount"_s).toDouble(), 10.01);
    const QJsonArray payments = body.value(u"payments"_s).toArray();
    // An ASSERT and not an EXPECT: the lines below index into the array, so a wrong size has to
    // end the test here.
    ASSERT_EQ(payments.size(), 2);
    EXPECT_EQ(payments[0].toObject().value(u"method"_s).toString(), u"bkash"_s);
    EXPECT_EQ(payments[1].toObject().value(u"amount"_s).toDouble(), 100);

    struct Case {
        const char* answer;
        bool settled;
        const char16_t* status;
        bool table;
    };
    // The answer may be bare or wrapped in one or two levels of "data". An invoice id counts as
    // settled at the top or inside the order, and as a number too; an empty one does not. An
    // absent status reads as "billed", and an order that is mere text is treated as having neither
    // status nor table.
    const std::vector<Case> cases = {
        {R"({"data":{"invoiceId":"inv-1","total":"480","changeAmount":20,"order":{"status":"paid","tableId":"t-1"}}})", true, u"paid", true},
        {R"({"data":{"data":{"total":5,"order":{"invoiceId":7}}}})", true, u"billed", false},
        {R"({"invoiceId":"","order":"x"})", false, u"billed", false},
        {R"({"total":1})", false, u"billed", false},
    };
    for (const Case& c : cases) {
        const SettleResult s = SettleResult::fromJson(RestaurantSettleApi::settlementOf(QJsonDocument::fromJson(c.answer).object()));
        EXPECT_EQ(s.isSettled(), c.settled) << c.answer;
        EXPECT_EQ(s.status, QString::fromUtf16(c.status)) << c.answer;
        EXPECT_EQ(s.orderHasTable, c.table) << c.answer;
    }
    // An answer that isn't an object is an error of format. It must not turn into an unsettled
    // result, which would look like a real reply from the server.
    EXPECT_THROW(RestaurantSettleApi::settlementOf(QJsonValue(u"text"_s)), JsonFormatError);

    // Zero is a valid rate and must stay distinct from no rate. Negative, unreadable and absent
    // values all give an empty optional, while a number sent as text is accepted.
    for (const auto& [settings, rate] : std::vector<std::pair<const char*, std::optional<double>>>{
             {R"({"restaurantServiceChargeRate":10})", 10}, {R"({"restaurantServiceChargeRate":"7.5"})", 7.5},
             {R"({"restaurantServiceChargeRate":-1})", std::nullopt}, {R"({"restaurantServiceChargeRate":"abc"})", std::nullopt},
             {R"({})", std::nullopt}, {R"({"restaurantServiceChargeRate":0})", 0}})
        EXPECT_EQ(RestaurantSettleApi::rateOf(QJsonDocument::fromJson(settings).object()), rate) << settings;
}

TEST(RestaurantSettle, FailuresAreToldApart)
{
    // The parameter is taken by its own type because make_exception_ptr copies the static type. A
    // shared base type here would slice the exception, and the failures could no longer be told
    // apart.
    const auto message = [](auto e) { return settleErrorMessage(std::make_exception_ptr(e)); };
    const auto answered = [](int status, const QJsonValue& body) {
        ApiResponse r;
        r.status = status;
        r.body = body;
        return ApiError(ApiError::Kind::BadResponse, u"bad"_s, r);
    };
    EXPECT_EQ(message(OrderNotSyncedException()), tr(u"restaurant.settle.error_not_synced"_s));
    EXPECT_EQ(message(SettleNotConfirmedException()), tr(u"restaurant.settle.error_unconfirmed"_s));
    // After a receive timeout the server may already have settled the bill, so the cashier gets a
    // text of its own and not the general failure.
    EXPECT_EQ(message(ApiError(ApiError::Kind::ReceiveTimeout, u"t"_s)), tr(u"restaurant.settle.error_ambiguous"_s));
    EXPECT_EQ(message(ApiError(ApiError::Kind::Cancelled, u"c"_s)), tr(u"restaurant.settle.error_generic"_s));
    // A message in the server's answer is shown as it stands, and a list of messages is joined
    // with one per line. A body without a message falls back to the general text.
    EXPECT_EQ(message(answered(400, QJsonObject{{u"message"_s, u"short"_s}})), u"short"_s);
    EXPECT_EQ(message(answered(400, QJsonObject{{u"message"_s, QJsonArray{u"a"_s, u"b"_s}}})), u"a\nb"_s);
    EXPECT_EQ(message(answered(400, QJsonObject{})), tr(u"restaurant.settle.error_generic"_s));
    // The text of an exception that didn't come from the server's answer must not reach the
    // screen, even when it reads like a sensible message.
    EXPECT_EQ(message(std::runtime_error("order not found")), tr(u"restaurant.settle.error_generic"_s));
}

// Adds nothing to its base; it gives the cases that need the database a suite name of their own,
// apart from the plain tables of cases above.
class RestaurantLocalTest : public RestaurantTest { };

TEST_F(RestaurantLocalTest, ModifierGroupsComeInThreeStatementsInTheirOrder)
{
    // The link to g-gone has no group row and must drop out of the result. g-empty has a group but
    // no options and must stay, with an empty list. Its selection type 'x' is unknown and is read
    // as single.
    run(u"INSERT INTO restaurant_product_modifiers (remote_id, product_remote_id, group_remote_id) VALUES "
        u"('l1', 'p1', 'g-size'), ('l2', 'p1', 'g-extra'), ('l3', 'p1', 'g-gone'), ('l4', 'p1', 'g-empty')"_s);
    run(u"INSERT INTO restaurant_modifier_groups (remote_id, name, selection_type, is_required, sort_order) VALUES "
        u"('g-size', 'Size', 'single', 1, 0), ('g-extra', 'Extras', 'multiple', 0, 1), ('g-empty', 'Alpha', 'x', 0, 1)"_s);
    run(u"INSERT INTO restaurant_modifier_options (remote_id, group_remote_id, name, price, sort_order) VALUES "
        u"('o1', 'g-size', 'Large', 30, 1), ('o2', 'g-size', 'Regular', 0, 0), ('o3', 'g-extra', 'Egg', 15.5, 0)"_s);
    int statements = 0;
    // The counter is set on the connection that runs the look-up, so the tracing and the look-up
    // have to share this one block.
    const auto groups = wait(database->run([&statements](DbConnection& c) {
        // The connection's own schema check before each statement is not the look-up's.
        const auto counter = [](unsigned, void* n, void* st, void*) -> int {
            // sqlite3 takes a plain function pointer, so the lambda can't capture anything and the
            // count arrives through the context pointer. For a statement event the third argument
            // is the prepared statement, from which its SQL is read.
            if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(st))).startsWith("PRAGMA"))
                return 0;
            ++*static_cast<int*>(n);
            return 0;
        };
        sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, counter, &statements);
        auto out = RestaurantRepository::modifierGroupsForProduct(c, u"p1"_s);
        // Tracing ends before the two calls below, so they aren't counted. It must also end before
        // the test returns: the callback writes to a local variable, and the connection may
        // outlive it.
        sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
        EXPECT_TRUE(RestaurantRepository::modifierGroupsForProduct(c, std::nullopt).empty());
        EXPECT_TRUE(RestaurantRepository::modifierGroupsForProduct(c, u""_s).empty());
        return out;
    }));
    // Three links are live here, so a look-up that asked for each group's options separately would
    // go over this limit.
    EXPECT_LE(statements, 3);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].group.name, u"Size"_s);
    EXPECT_TRUE(groups[0].isSingleSelect());
    EXPECT_EQ(groups[0].options[0].name, u"Regular"_s);
    EXPECT_EQ(groups[1].group.name, u"Alpha"_s); // equal sort order: by name
    EXPECT_TRUE(groups[1].options.empty());
    EXPECT_TRUE(groups[1].isSingleSelect());
    EXPECT_FALSE(groups[2].isSingleSelect());
}

TEST_F(RestaurantLocalTest, AnOrdersTotalsFollowEveryAddAndVoid)
{
    const qint64 order = wait(restaurant().createTakeawayOrder());
    // Set before the first item is added, so that the totals worked out by addItem already take in
    // the discount and the delivery charge.
    run(u"UPDATE restaurant_orders SET discount = 50, delivery_charge = 30 WHERE id = ?"_s, {order});
    const qint64 burger = product(u"Burger"_s, 250);
    const qint64 tea = product(u"Tea"_s, 100.125);
    wait(restaurant().addItem(order, dish(burger), {{u"Extras"_s, u"Cheese"_s, 30}, {u"Extras"_s, u"Egg"_s, 15.5}}, 2));
    const qint64 teaItem = wait(restaurant().addItem(order, dish(tea), {}, 1));
    // Two burgers at 250 + 30 + 15.5 come to 591, and the tea at 100.125 is rounded to 100.13,
    // which gives 691.13. Less 50 and plus 30, the total is 671.13.
    EXPECT_DOUBLE_EQ(value(u"SELECT subtotal FROM restaurant_orders WHERE id = ?"_s, {order}).toDouble(), 691.13);
    EXPECT_DOUBLE_EQ(value(u"SELECT total_amount FROM restaurant_orders WHERE id = ?"_s, {order}).toDouble(), 671.13);
    EXPECT_TRUE(value(u"SELECT modifiers FROM restaurant_order_items WHERE id = ?"_s, {teaItem}).isNull());
    // The order is not on the server yet: its figures ride on its unsent CREATE.
    EXPECT_EQ(queued().count(u"RestaurantOrder UPDATE"_s), 0);
    const QJsonObject update = lastPayload(u"RestaurantOrder"_s, u"CREATE"_s);
    EXPECT_EQ(update.value(u"discount"_s).toDouble(), 50);
    EXPECT_FALSE(update.contains(u"subtotal"_s));
    // The last item queued is the tea, which has no modifiers: the key is left out of the payload,
    // not sent as null.
    EXPECT_FALSE(lastPayload(u"RestaurantOrderItem"_s, u"CREATE"_s).contains(u"modifiers"_s));
    wait(restaurant().removeItem(teaItem, order, u"Cold"_s));
    // With the tea voided, 591 - 50 + 30 is left. The void has to recalculate the order and not
    // only change the item.
    EXPECT_DOUBLE_EQ(value(u"SELECT total_amount FROM restaurant_orders WHERE id = ?"_s, {order}).toDouble(), 571.0);
}

TEST_F(RestaurantLocalTest, AnItemOfAMissingOrderLeavesNothingBehind)
{
    // The order id doesn't exist. The item row and its queue entry must both be absent after the
    // throw; an entry left alone would send the server an item that isn't stored here.
    EXPECT_ANY_THROW(wait(restaurant().addItem(4242, dish(product(u"Tea"_s, 20)), {}, 1)));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_order_items"_s).toInt(), 0);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM sync_queues"_s).toInt(), 0);
    const qint64 order = wait(restaurant().createTakeawayOrder());
    const qint64 item = wait(restaurant().addItem(order, dish(product(u"Dal"_s, 20)), {}, 1));
    // Counted after the valid add, because that add queues work of its own. The blank reason must
    // then leave both the item and this count as they were.
    const int before = value(u"SELECT COUNT(*) FROM sync_queues"_s).toInt();
    EXPECT_ANY_THROW(wait(restaurant().removeItem(item, order, u" "_s)));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_order_items"_s).toInt(), 1);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM sync_queues"_s).toInt(), before);
}

TEST_F(RestaurantLocalTest, TablesAreListedByNameAndOpeningQueuesTheirChanges)
{
    wait(restaurant().createTable(u"T2"_s, 4, std::nullopt));
    const qint64 t10 = wait(restaurant().createTable(u"T10"_s, 6, u"Roof"_s));
    run(u"INSERT INTO restaurant_tables (name, is_active) VALUES ('Old', 0)"_s);
    auto* tables = repo().watchTables(nullptr);
    // The watched list fills in later, so its value may be read only once it reports ready.
    ASSERT_TRUE(spinUntil([&] { return tables->isReady(); }));
    ASSERT_EQ(tables->value().size(), 2u);
    // Names are compared as text, so T10 comes before T2. The inactive table isn't listed at all.
    EXPECT_EQ(tables->value()[0].name, u"T10"_s);
    delete tables;
    // Clears what creating the tables queued, so that the list checked below holds only the
    // changes made by opening the order.
    run(u"DELETE FROM sync_queues"_s);
    const qint64 order = wait(restaurant().openOrderForTable(t10));
    EXPECT_EQ(queued(), (QStringList{u"RestaurantOrder CREATE"_s, u"RestaurantTable UPDATE"_s}));
    EXPECT_EQ(lastPayload(u"RestaurantTable"_s, u"UPDATE"_s).value(u"status"_s).toString(), u"occupied"_s);
    EXPECT_FALSE(lastPayload(u"RestaurantOrder"_s, u"CREATE"_s).contains(u"tableId"_s)); // the table is not on the server
    // Opening a table that already has an open order returns that order. The queue stays at two
    // entries, so a second tap neither starts another order nor sends the table again.
    EXPECT_EQ(wait(restaurant().openOrderForTable(t10)), order);
    EXPECT_EQ(queued().size(), 2);
}

TEST_F(RestaurantLocalTest, RightsAreCheckedBeforeOrdersTicketsAndSettling)
{
    grantOnly({u"restaurant.kot.manage"_s});
    RestaurantFloorController floor;
    // Without the right to create orders the call answers 0 in place of an order id, and no row is
    // written.
    EXPECT_EQ(wait(floor.newTakeawayAsync()), 0);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM restaurant_orders"_s).toInt(), 0);
    // This replaces the earlier grant, so the right to manage tickets is gone and the kitchen
    // below must refuse.
    grantOnly({u"restaurant.order.create"_s});
    KitchenController kitchen;
    const qint64 order = wait(restaurant().createTakeawayOrder());
    const qint64 item = wait(restaurant().addItem(order, dish(product(u"Tea"_s, 20)), {}, 1));
    EXPECT_FALSE(wait(kitchen.advanceAsync(item, u"pending"_s)));
    EXPECT_EQ(value(u"SELECT kot_status FROM restaurant_order_items WHERE id = ?"_s, {item}).toString(), u"pending"_s);
    SettleSheetController sheet;
    sheet.setQuote({{u"orderId"_s, order}, {u"subtotal"_s, 20}, {u"orderType"_s, u"takeaway"_s}});
    // Neither grant includes settling. The sheet has to report the missing right, and not some
    // fault in its amounts.
    EXPECT_FALSE(wait(sheet.confirmAsync()));
    EXPECT_EQ(sheet.sheetError(), tr(u"auto.no_permission"_s));
}

// A card drawn before the ticket moved on (another screen, a pull) never moves it back:
// the stored status decides, and only forward moves are written.
TEST_F(RestaurantLocalTest, TheKitchenMovesTicketsForwardOnlyFromTheStoredStatus)
{
    grantOnly({u"restaurant.order.create"_s, u"restaurant.kot.manage"_s});
    KitchenController kitchen;
    const qint64 order = wait(restaurant().createTakeawayOrder());
    const qint64 item = wait(restaurant().addItem(order, dish(product(u"Tea"_s, 20)), {}, 1));
    const auto status = [&] {
        return value(u"SELECT kot_status FROM restaurant_order_items WHERE id = ?"_s, {item}).toString();
    };
    // What the outbox holds for the ticket (the move is laid over the item's unsent CREATE).
    const auto queued = [&] {
        // Takes the newest queue entry for an item, which is enough because the test has only one.
        // An absent entry reads as an empty text.
        const QString text = value(u"SELECT payload FROM sync_queues WHERE entity_type = 'RestaurantOrderItem' "
                                   u"ORDER BY id DESC LIMIT 1"_s)
                                 .toString();
        return QJsonDocument::fromJson(text.toUtf8()).object().value(u"kotStatus"_s).toString();
    };
    struct Press {
        const char16_t* stored; // where the ticket really stands
        const char16_t* card;   // what the pressed card showed
        const char16_t* after;
        bool moves;
    };
    // The card must match the stored status for a press to count. The move then goes one step on,
    // from pending to preparing to served.
    const Press presses[] = {
        {u"pending", u"pending", u"preparing", true},
        {u"preparing", u"preparing", u"served", true},
        {u"served", u"preparing", u"served", false}, // a stale cooking card of a served ticket
        {u"served", u"pending", u"served", false},   // a stale new card would set it cooking again
        {u"preparing", u"pending", u"preparing", false},
    };
    for (const Press& p : presses) {
        run(u"UPDATE restaurant_order_items SET kot_status = ? WHERE id = ?"_s, {QString::fromUtf16(p.stored), item});
        // Read after the stored status is forced by plain SQL, which need not change the queue. A
        // refused press is therefore compared with this text and not with the stored status.
        const QString before = queued();
        EXPECT_EQ(wait(kitchen.advanceAsync(item, QString::fromUtf16(p.card))), p.moves)
            << QString::fromUtf16(p.stored).toStdString() << " / " << QString::fromUtf16(p.card).toStdString();
        EXPECT_EQ(status(), QString::fromUtf16(p.after));
        EXPECT_EQ(queued(), p.moves ? QString::fromUtf16(p.after) : before) << "a refused press queues nothing";
    }
    // The last press left the ticket at preparing. The repository itself must refuse the step
    // back, so the rule also holds for callers that don't go through the kitchen's controller.
    EXPECT_FALSE(wait(restaurant().setKotStatus(item, u"pending"_s))) << "no way back";
    EXPECT_EQ(status(), u"preparing"_s);
}

TEST(RestaurantPicker, ChoicesFollowSingleMultipleAndRequiredGroups)
{
    ModifierPickerController picker;
    const auto option = [](const char16_t* id, double price) {
        return QVariantMap{{u"remoteId"_s, QString::fromUtf16(id)}, {u"name"_s, QString::fromUtf16(id)}, {u"price"_s, price}};
    };
    picker.setBasePrice(250);
    // Three kinds of group: required single, optional single and required multiple. Their start
    // differs: the first gets a default pick, while the required multiple one begins unmet until
    // the user chooses.
    picker.setGroups({QVariantMap{{u"remoteId"_s, u"size"_s}, {u"name"_s, u"Size"_s}, {u"single"_s, true}, {u"required"_s, true},
                          {u"options"_s, QVariantList{option(u"R", 0), option(u"L", 30)}}},
        QVariantMap{{u"remoteId"_s, u"spice"_s}, {u"name"_s, u"Spice"_s}, {u"single"_s, true}, {u"required"_s, false},
            {u"options"_s, QVariantList{option(u"Mild", 0)}}},
        QVariantMap{{u"remoteId"_s, u"extra"_s}, {u"name"_s, u"Extras"_s}, {u"single"_s, false}, {u"required"_s, true},
            {u"options"_s, QVariantList{option(u"A", 10), option(u"C", 5)}}}});
    EXPECT_TRUE(picker.isPicked(u"size"_s, u"R"_s)); // a required single choice starts on its first option
    EXPECT_EQ(picker.unmet(), QStringList{u"Extras"_s});
    picker.toggle(u"size"_s, u"R"_s); // the only pick of a required group stays
    EXPECT_TRUE(picker.isPicked(u"size"_s, u"R"_s));
    picker.toggle(u"spice"_s, u"Mild"_s);
    picker.toggle(u"spice"_s, u"Mild"_s); // an optional one clears
    EXPECT_FALSE(picker.isPicked(u"spice"_s, u"Mild"_s));
    // C is picked before A although A is listed first, which lets the check below tell pick order
    // from list order. Picking L then replaces R, since Size holds one choice, so three selections
    // remain and not four.
    picker.toggle(u"extra"_s, u"C"_s);
    picker.toggle(u"extra"_s, u"A"_s);
    picker.toggle(u"size"_s, u"L"_s);
    EXPECT_TRUE(picker.unmet().isEmpty());
    const QVariantList chosen = picker.selections();
    ASSERT_EQ(chosen.size(), 3);
    EXPECT_EQ(chosen[1].toMap().value(u"optionName"_s).toString(), u"C"_s); // in pick order
    // The quantity is already 1 and can't go lower, so the increase below brings it to 2 and the
    // line to 590.
    picker.decrease();
    EXPECT_EQ(picker.quantity(), 1);
    picker.increase();
    EXPECT_DOUBLE_EQ(picker.lineTotal(), (250 + 30 + 5 + 10) * 2);
}

TEST_F(RestaurantLocalTest, TheSettleSheetCountsRemainingChangeAndContact)
{
    SettleSheetController sheet;
    sheet.setQuote({{u"orderId"_s, 1}, {u"subtotal"_s, 850}, {u"discount"_s, 50}, {u"orderType"_s, u"dine_in"_s},
        {u"rate"_s, 10}, {u"rateKnown"_s, true}});
    ASSERT_EQ(sheet.legs().size(), 1);
    // The first line is filled with the whole bill, using the order's own discount: 850 - 50 =
    // 800, plus 10% service of 80.
    EXPECT_EQ(sheet.legs()[0].toMap().value(u"amountText"_s).toString(), u"880"_s);
    EXPECT_EQ(SettleSheetController::editable(880.5), u"880.50"_s);
    // The typed discount replaces the order's: none typed is none.
    EXPECT_DOUBLE_EQ(sheet.total(), 935);
    sheet.setDiscountText(u"50"_s);
    EXPECT_DOUBLE_EQ(sheet.remaining(), 0);
    // Amounts typed in Bengali digits are read as numbers: 1000 against a bill of 880 gives 120 in
    // change.
    sheet.setLegAmount(0, u"১০০০"_s);
    EXPECT_DOUBLE_EQ(sheet.change(), 120);
    sheet.setLegAmount(0, u"500"_s);
    EXPECT_DOUBLE_EQ(sheet.remaining(), 380);
    // A new line takes up what is still owed, 880 - 500 = 380, with a payment method already
    // chosen.
    sheet.addLeg();
    EXPECT_EQ(sheet.legs()[1].toMap().value(u"method"_s).toString(), u"bank_transfer"_s);
    EXPECT_EQ(sheet.legs()[1].toMap().value(u"amountText"_s).toString(), u"380"_s);
    sheet.setLegAmount(1, u"1.2.3"_s);
    // Granted before confirming, so that the refusals below come from the amounts and not from a
    // missing right.
    grantOnly({u"restaurant.settle"_s});
    EXPECT_FALSE(wait(sheet.confirmAsync()));
    EXPECT_FALSE(sheet.sheetError().isEmpty()); // refused with its reason, never read as 0
    // An emptied line is allowed and pays nothing, unlike the malformed one. The bill is then 380
    // short, and a bill not paid in full needs a contact.
    sheet.setLegAmount(1, u""_s);
    EXPECT_FALSE(wait(sheet.confirmAsync()));
    EXPECT_EQ(sheet.sheetError(), tr(u"restaurant.settle.error_contact_required"_s));
}

// Each split line counts to the paisa as typed, the way it is sent: two lines of 293.334
// on a bill of 586.67 leave a paisa to pay, not "paid in full" with 586.66 sent.
TEST_F(RestaurantLocalTest, SplitLinesCountToThePaisaTheyAreSentAs)
{
    SettleSheetController sheet;
    sheet.setQuote({{u"orderId"_s, 1}, {u"subtotal"_s, 586.67}, {u"orderType"_s, u"takeaway"_s}});
    ASSERT_DOUBLE_EQ(sheet.total(), 586.67);
    // Each line becomes 293.33 before the sum, giving 586.66. Adding first would give 586.668,
    // which rounds to the full 586.67 and hides the missing paisa.
    sheet.setLegAmount(0, u"293.334"_s);
    sheet.addLeg();
    sheet.setLegAmount(1, u"293.334"_s);
    EXPECT_DOUBLE_EQ(sheet.tendered(), 586.66);
    EXPECT_DOUBLE_EQ(sheet.remaining(), 0.01);
    EXPECT_DOUBLE_EQ(sheet.change(), 0);
    grantOnly({u"restaurant.settle"_s});
    EXPECT_FALSE(wait(sheet.confirmAsync()));
    EXPECT_EQ(sheet.sheetError(), tr(u"restaurant.settle.error_contact_required"_s)) << "short by a paisa";
    sheet.setLegAmount(1, u"293.335"_s); // 293.34
    EXPECT_DOUBLE_EQ(sheet.tendered(), 586.67);
    EXPECT_DOUBLE_EQ(sheet.remaining(), 0);
    // Rounded in one step this is 293.34. Going through thousandths first would make it 293.345
    // and then 293.35, a paisa too much.
    sheet.setLegAmount(1, u"293.3449"_s);
    EXPECT_DOUBLE_EQ(sheet.remaining(), 0) << "293.34 too";
    sheet.setLegAmount(0, u"0.004"_s); // nothing to the paisa: no line
    EXPECT_DOUBLE_EQ(sheet.tendered(), 293.34);
}

} // namespace restaurant_rules_test
} // namespace brovan::test
