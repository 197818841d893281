// The restaurant's server-only screens against the stand-in: the menu's answer shapes,
// the menu set-up saving one value per change, modifier administration and its local
// refusals, bookings with their body and status moves, and the failure texts.
#include "restaurant_test_env.h"

#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "features/restaurant/data/restaurant_menu_api.h"
#include "features/restaurant/providers/restaurant_admin_controllers.h"
#include "support/language_scope.h"
#include "support/picked_row_cases.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace restaurant_admin_test {

// Looks a text up in the language set at the time of the call, so an expected text has to be
// fetched under the same language as the text it is compared with.
QString tr(const QString& key) { return Localization::instance().t(key); }

// A literal that does not parse gives a null document, which comes out here as an empty object. A
// typing slip in a test's JSON therefore reads as {} and raises no error of its own.
QJsonValue parse(const char* json)
{
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray(json));
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

// Builds the failure as an exception pointer, without throwing, because the error-text functions
// take one. The kind is BadResponse each time, so tests vary just the status and the body; {} as
// body is a JSON null.
std::exception_ptr failureOf(int status, QJsonValue body)
{
    ApiResponse r;
    r.status = status;
    r.body = body;
    return std::make_exception_ptr(ApiError(ApiError::Kind::BadResponse, u"failed"_s, r));
}

// Fixture for the admin screens. It gives the menu right before the test body runs and reads back
// what the controllers sent from the requests the server recorded.
class RestaurantAdminTest : public RestaurantTest {
protected:
    void SetUp() override
    {
        RestaurantTest::SetUp();
        // Comes after the base set-up. A test that needs other rights calls grantOnly again before
        // it makes its controller, and that grant replaces this one.
        grantOnly({u"restaurant.menu.manage"_s});
    }
    // Gives the recorded requests in the order they came. Method and path must match exactly, with
    // "/api" put in front here, so a path that ends in an id has to be given in full; a prefix
    // finds nothing.
    std::vector<RecordedRequest> to(const std::string& method, const std::string& path)
    {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.method == method && r.rawPath == "/api" + path)
                out.push_back(r);
        return out;
    }
    // Goes through the list as the controller gives it now, so call it again after a save. An id
    // that is not listed gives an empty map, whose values read as false or empty; the tests
    // therefore wait for the expected number of dishes first.
    QVariantMap dishOf(const MenuSetupController& ctl, qint64 id)
    {
        for (const QVariant& v : ctl.dishes())
            if (v.toMap().value(u"id"_s).toLongLong() == id)
                return v.toMap();
        return {};
    }
    // Works for a controller that has loading(). It uses EXPECT, so a load that does not end marks
    // the test as failed but lets it run on.
    template <typename C> void settle(C& ctl)
    {
        EXPECT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    }
};

} // namespace restaurant_admin_test

using namespace restaurant_admin_test;

TEST(RestaurantMenuEnvelope, EveryModifierEnvelopeGivesTheSameGroups)
{
    // The same group in five wrappings: a bare list, under "groups", under "data", under
    // "data.groups" and under "data.data". Its options hold a price as text, an element that is a
    // plain number and a price made of letters.
    const char* shapes[] = {
        R"([{"id":"g1","name":"Spice","options":[{"id":"o1","name":"Hot","price":"12.5"},7,{"id":"o2","price":"abc"}]}])",
        R"({"groups":[{"id":"g1","name":"Spice","options":[{"id":"o1","name":"Hot","price":"12.5"},7,{"id":"o2","price":"abc"}]}]})",
        R"({"data":[{"id":"g1","name":"Spice","options":[{"id":"o1","name":"Hot","price":"12.5"},7,{"id":"o2","price":"abc"}]}]})",
        R"({"data":{"groups":[{"id":"g1","name":"Spice","options":[{"id":"o1","name":"Hot","price":"12.5"},7,{"id":"o2","price":"abc"}]}]}})",
        R"({"data":{"data":[{"id":"g1","name":"Spice","options":[{"id":"o1","name":"Hot","price":"12.5"},7,{"id":"o2","price":"abc"}]}]}})",
    };
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        const auto groups = RestaurantMenuApi::modifiersOf(parse(shape));
        // ASSERT and not EXPECT, because the lines below index the vector and would read past its
        // end if the group were missing.
        ASSERT_EQ(groups.size(), 1u);
        // None of the shapes carries a selectionType, so this is the value for a missing one.
        EXPECT_EQ(groups[0].selectionType, u"single"_s);
        // The element that is no map is skipped; the others keep their order.
        ASSERT_EQ(groups[0].options.size(), 2u);
        EXPECT_DOUBLE_EQ(groups[0].options[0].price, 12.5);
        EXPECT_DOUBLE_EQ(groups[0].options[1].price, 0);
    }
    // An object without a list in it means no groups here, while the menu facts further down treat
    // a misplaced object as an error.
    EXPECT_TRUE(RestaurantMenuApi::modifiersOf(parse(R"({"data":{}})")).empty());
    // Prices: letters, null and missing are 0; an odd selection type is a single choice.
    EXPECT_DOUBLE_EQ(restaurant_envelope::num(QJsonValue()), 0);
    EXPECT_DOUBLE_EQ(restaurant_envelope::num(QJsonValue(u"x1"_s)), 0);
    AdminModifierGroup odd = AdminModifierGroup::fromJson(QJsonObject{{u"selectionType"_s, u"any"_s}});
    EXPECT_TRUE(odd.isSingle());
    // A map where a list belongs is a type error, not an empty menu.
    EXPECT_THROW(RestaurantMenuApi::menuMetaOf(parse(R"({"data":{"rows":[]}})")), JsonFormatError);
    // The answer to a save describes one dish, so here a list is the wrong shape.
    EXPECT_THROW(RestaurantMenuApi::savedMetaOf(parse(R"({"data":[1]})")), JsonFormatError);
}

TEST(RestaurantMenuEnvelope, MenuFactsReadTheirDefaults)
{
    // Five rows give three entries. The map is keyed by productId, so the row without one is
    // dropped and the two p1 rows share an entry.
    const auto meta = RestaurantMenuApi::menuMetaOf(parse(R"({"data":[
        {"productId":"p1","isVeg":true,"available":"false","prepTime":15},
        {"productId":"p2","available":null,"prepTime":""},
        {"isVeg":true},
        {"productId":"p3","available":false},
        {"productId":"p1","isVeg":false,"prepTime":"20"}]})"));
    ASSERT_EQ(meta.size(), 3);
    // The later row of p1 replaces the earlier one.
    EXPECT_FALSE(meta[u"p1"_s].isVeg);
    // The preparation time is kept as text: "20" stays "20", and the number 15 further down
    // becomes "15".
    EXPECT_EQ(meta[u"p1"_s].prepTime.value_or(QString()), u"20"_s);
    EXPECT_TRUE(meta[u"p2"_s].available);
    // An empty text counts as no time at all, not as a time that is empty.
    EXPECT_FALSE(meta[u"p2"_s].prepTime.has_value());
    EXPECT_FALSE(meta[u"p3"_s].available);
    const MenuMeta textFalse = MenuMeta::fromJson(QJsonObject{{u"available"_s, u"false"_s}, {u"prepTime"_s, 15}});
    // A dish is off the menu only by a JSON false. The text "false", a null and a missing value
    // leave it available, as p2 above and this row show.
    EXPECT_TRUE(textFalse.available);
    EXPECT_EQ(textFalse.prepTime.value_or(QString()), u"15"_s);
    MenuMetaChange veg;
    veg.isVeg = true;
    // Members that were not set are left out of the body, so a change to one value cannot
    // overwrite the others.
    EXPECT_EQ(veg.toJson(), (QJsonObject{{u"isVeg"_s, true}}));
}

TEST(RestaurantAdminErrors, SaveFailuresAreToldApart)
{
    const QString perm = u"restaurant_admin.menu_no_permission"_s;
    // A 403 names the right even when the body has words.
    EXPECT_EQ(restaurantAdminSaveError(failureOf(403, QJsonObject{{u"message"_s, u"nope"_s}}), perm), tr(perm));
    // The server's own words win for a refusal such as 422. The next case has a body that is bare
    // text with no "message" in it, so the general text is used.
    EXPECT_EQ(restaurantAdminSaveError(failureOf(422, QJsonObject{{u"message"_s, u"name taken"_s}}), perm), u"name taken"_s);
    EXPECT_EQ(restaurantAdminSaveError(failureOf(500, QJsonValue(u"oops"_s)), perm), tr(u"restaurant_admin.save_failed_offline"_s));
    EXPECT_EQ(restaurantAdminSaveError(std::make_exception_ptr(JsonFormatError(u"shape"_s)), perm),
        tr(u"restaurant_admin.save_failed_retry"_s));
    EXPECT_EQ(restaurantAdminLoadError(failureOf(503, {}), u"restaurant_admin.menu_needs_internet"_s),
        tr(u"restaurant_admin.menu_needs_internet"_s));
    // A shape error brings its own text, and the key passed in plays no part; for the failed
    // request above, the key decides the text.
    EXPECT_EQ(restaurantAdminLoadError(std::make_exception_ptr(JsonFormatError(u"a list was expected"_s)), u"x"_s),
        u"a list was expected"_s);
}

TEST(RestaurantReservationRows, RowsAndBodiesReadAsTheServerSends)
{
    // Four elements give three rows, since the text "junk" is skipped. The first row has a numeric
    // id, a party size as text and a full timestamp; they become "1", 6 and the bare day.
    const auto rows = RestaurantReservationsApi::listOf(parse(R"({"data":[
        {"id":1,"customerName":"A","partySize":"6","reservationDate":"2026-03-05T00:00:00.000Z","reservationTime":"19:00"},
        {"id":"r2","customerName":"B","customerPhone":"","partySize":"4.5","status":"no_show"},
        {"id":"r3","status":"confirmed"},
        "junk"]})"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, u"1"_s);
    EXPECT_EQ(rows[0].partySize, 6);
    EXPECT_EQ(rows[0].reservationDate, u"2026-03-05"_s);
    // The row came without a status, and a missing one counts as pending, which is why it can be
    // confirmed.
    EXPECT_EQ(rows[0].status, u"pending"_s);
    EXPECT_TRUE(rows[0].canConfirm());
    EXPECT_FALSE(rows[0].customerPhone.has_value());
    // "4.5" is not a whole number and falls back to 1. It is not cut to 4, unlike the order counts
    // in the reports, where "3.9" reads as 3.
    EXPECT_EQ(rows[1].partySize, 1);
    ASSERT_TRUE(rows[1].customerPhone.has_value()); // an empty phone is still a phone
    EXPECT_EQ(*rows[1].customerPhone, QString());
    EXPECT_FALSE(rows[1].canArriveOrCancel());
    EXPECT_FALSE(rows[2].canConfirm());
    EXPECT_TRUE(rows[2].canArriveOrCancel());

    // The name is trimmed, a phone of spaces leaves its key out of the body, and a party size of
    // letters is sent as 2. That differs from the fallback of 1 used when a row is read.
    const QJsonObject body = reservationBody(u"  Rahim "_s, u"  "_s, u"abc"_s, QDate(2027, 3, 5), QTime(19, 0));
    EXPECT_EQ(body, (QJsonObject{{u"customerName"_s, u"Rahim"_s}, {u"partySize"_s, 2},
                        {u"reservationDate"_s, u"2027-03-05"_s}, {u"reservationTime"_s, u"19:00"_s}}));
    // A negative number does parse, so it goes out as typed and does not take the fallback of 2.
    EXPECT_EQ(reservationBody(u"R"_s, u"017"_s, u"-3"_s, QDate(2027, 1, 1), QTime(7, 5)).value(u"partySize"_s).toInt(), -3);
    EXPECT_EQ(reservationBody(u"R"_s, u"017"_s, u"৪"_s, QDate(2027, 1, 1), QTime(7, 5)).value(u"partySize"_s).toInt(), 4)
        << "typed as the box shows it on a Bengali page";
    EXPECT_EQ(reservationBody(u"R"_s, u" 017 "_s, u""_s, QDate(2027, 1, 1), QTime(7, 5)).value(u"customerPhone"_s), u"017"_s);
}

TEST_F(RestaurantAdminTest, TheMenuSetUpSavesOneValueAndShowsItAfterTheReload)
{
    const qint64 synced = product(u"Kacchi"_s, 320, u"p-1"_s);
    // No server id is given, which makes this dish unsynced: it is listed but has nothing to
    // address a change to.
    const qint64 unsynced = product(u"Borhani"_s, 80);
    const qint64 inactive = product(u"Old dish"_s, 10, u"p-9"_s);
    // Switched off directly in the local table before the controller reads it, so two of the three
    // products are expected in the list.
    run(u"UPDATE products SET is_active = 0 WHERE id = ?"_s, {inactive});
    // Has to be in place before the controller is made, because the controller loads on
    // construction and the test starts no load itself.
    standIn.withRestaurant([](SyncStandIn::RestaurantBook& b) {
        b.menuMeta.insert(u"p-1"_s, QJsonObject{{u"productId"_s, u"p-1"_s}, {u"prepTime"_s, 15}});
    });
    MenuSetupController ctl;
    // Waits for the dishes as well as for the end of loading, so the checks below cannot run
    // against a list that is still empty.
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading() && ctl.dishes().size() == 2; }));
    EXPECT_EQ(ctl.loadError(), QString());
    // By name in character order; the unsynced dish cannot be changed.
    EXPECT_EQ(ctl.dishes().at(0).toMap().value(u"name"_s), u"Borhani"_s);
    EXPECT_TRUE(dishOf(ctl, unsynced).value(u"unsynced"_s).toBool());
    EXPECT_FALSE(dishOf(ctl, unsynced).value(u"editable"_s).toBool());
    EXPECT_TRUE(dishOf(ctl, unsynced).value(u"available"_s).toBool());
    EXPECT_EQ(dishOf(ctl, synced).value(u"prepTime"_s), u"15"_s);

    EXPECT_FALSE(wait(ctl.saveAsync(unsynced, MenuMetaChange{false, std::nullopt, std::nullopt})));
    // Paths are compared whole, so this looks for the address that an empty server id would give.
    EXPECT_TRUE(to("PUT", "/restaurant/menu-meta/").empty());

    MenuMetaChange off;
    off.available = false;
    EXPECT_TRUE(wait(ctl.saveAsync(synced, off)));
    const auto puts = to("PUT", "/restaurant/menu-meta/p-1");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].json().object(), (QJsonObject{{u"available"_s, false}}));
    // Read straight after the wait, with no further spinning: the save's result arrives once the
    // list already shows the new value.
    EXPECT_FALSE(dishOf(ctl, synced).value(u"available"_s).toBool());

    // Only spaces: the time is removed.
    ctl.pickForPrepTime(synced);
    ctl.setPrepTime(synced, u"   "_s);
    ASSERT_TRUE(spinUntil([&] { return !dishOf(ctl, synced).value(u"hasPrepTime"_s).toBool(); }));
    // The availability change above went to the same path, so the last request is the one to look
    // at. The spaces are trimmed and an empty text is sent, which tells the server to clear the
    // time.
    EXPECT_EQ(to("PUT", "/restaurant/menu-meta/p-1").back().json().object(), (QJsonObject{{u"prepTime"_s, u""_s}}));

    // A 403 names the right even with a message; the values shown stay.
    server.on("PUT", "/api/restaurant/menu-meta/p-1", ScriptedResponse::json(403, QJsonObject{{u"message"_s, u"forbidden"_s}}));
    // Made after the successful saves, so the single notice counted below belongs to the refused
    // one.
    QSignalSpy notices(&ctl, &FormController::notice);
    MenuMetaChange veg;
    veg.isVeg = true;
    EXPECT_FALSE(wait(ctl.saveAsync(synced, veg)));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(), tr(u"restaurant_admin.menu_no_permission"_s));
    EXPECT_FALSE(dishOf(ctl, synced).value(u"isVeg"_s).toBool());
    // The saving mark is cleared after a failure too; left on, the row would look busy with no
    // request under way.
    EXPECT_FALSE(dishOf(ctl, synced).value(u"saving"_s).toBool());
}

// The preparation time's dialog holds a dish's local id from the file the list was read
// from: saved after that file was put away (a switch, a reset), it names another dish
// there, or none, and nothing is sent; nor for a dish the dialog did not open on.
TEST_F(RestaurantAdminTest, APrepTimeSavedAfterTheFileChangedSendsNothing)
{
    const qint64 kacchi = product(u"Kacchi"_s, 320, u"p-1"_s);
    const qint64 borhani = product(u"Borhani"_s, 80, u"p-2"_s);
    MenuSetupController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading() && ctl.dishes().size() == 2; }));

    // Counts the saves sent for one dish. Each local id has to lead to its own server path, p-1 or
    // p-2, or a save sent for the wrong dish could not be told from the right one.
    const auto sent = [&](qint64 id) { return to("PUT", id == kacchi ? "/restaurant/menu-meta/p-1" : "/restaurant/menu-meta/p-2").size(); };
    // The shared case is handed three things: how to open the dialog on a row, how to save from
    // it, and how to count what was sent for that row.
    expectOnlyThePickedRowActedOn([&](qint64 id) { ctl.pickForPrepTime(id); }, [&](qint64 id) { ctl.setPrepTime(id, u"20"_s); },
        sent, kacchi, borhani);
}

TEST_F(RestaurantAdminTest, WithoutTheMenuRightNothingIsEditableOrSent)
{
    grantOnly({u"restaurant.order.create"_s});
    const qint64 synced = product(u"Kacchi"_s, 320, u"p-1"_s);
    MenuSetupController ctl;
    // The list still loads without the right; what is refused is changing it.
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading() && ctl.dishes().size() == 1; }));
    EXPECT_FALSE(ctl.canManage());
    EXPECT_FALSE(dishOf(ctl, synced).value(u"editable"_s).toBool());
    MenuMetaChange off;
    off.available = false;
    EXPECT_FALSE(wait(ctl.saveAsync(synced, off)));
    EXPECT_TRUE(to("PUT", "/restaurant/menu-meta/p-1").empty());
    ModifierAdminController mods;
    // An empty id means a new group. The last two arguments are whether several options may be
    // chosen and whether a choice is required.
    EXPECT_FALSE(wait(mods.saveGroupAsync({}, u"Spice"_s, false, true)));
    EXPECT_TRUE(to("POST", "/restaurant/modifier-groups").empty());
}

TEST_F(RestaurantAdminTest, ModifierGroupsAndOptionsAreKeptOnTheServer)
{
    ModifierAdminController ctl;
    settle(ctl);
    EXPECT_TRUE(ctl.groups().isEmpty());
    EXPECT_EQ(ctl.loadError(), QString());
    // Counts how often the controller asks for the sheet to close. It is connected before the
    // first refusal, so the count of 1 further down covers the blank name and the three bad prices
    // together.
    QSignalSpy done(&ctl, &ModifierAdminController::sheetDone);

    // Local refusals keep the sheet open and send nothing.
    EXPECT_FALSE(wait(ctl.saveGroupAsync({}, u"   "_s, false, false)));
    EXPECT_TRUE(wait(ctl.saveGroupAsync({}, u" Spice "_s, true, true)));
    const auto posts = to("POST", "/restaurant/modifier-groups");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].json().object(),
        (QJsonObject{{u"name"_s, u"Spice"_s}, {u"selectionType"_s, u"multiple"_s}, {u"required"_s, true}}));
    ASSERT_EQ(ctl.groups().size(), 1);
    const QString groupId = ctl.groups().at(0).toMap().value(u"id"_s).toString();

    // "1e5" is a number to a common parser but is refused here along with the minus sign and the
    // letters.
    for (const char* bad : {"-5", "abc", "1e5"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(wait(ctl.saveOptionAsync(groupId, {}, u"Egg"_s, QString::fromLatin1(bad))));
    }
    EXPECT_EQ(done.size(), 1);
    // An empty price is allowed and is sent as 0, and the option is then marked free.
    EXPECT_TRUE(wait(ctl.saveOptionAsync(groupId, {}, u"Plain"_s, u""_s)));
    EXPECT_TRUE(wait(ctl.saveOptionAsync(groupId, {}, u"Cheese"_s, u"12.345"_s)));
    const auto optionPosts = to("POST", "/restaurant/modifier-groups/" + groupId.toStdString() + "/options");
    ASSERT_EQ(optionPosts.size(), 2u);
    EXPECT_DOUBLE_EQ(optionPosts[0].json().object().value(u"price"_s).toDouble(), 0);
    // The price goes out with all its decimals; 12.345 is not rounded to two places.
    EXPECT_DOUBLE_EQ(optionPosts[1].json().object().value(u"price"_s).toDouble(), 12.345);
    const QVariantList options = ctl.groups().at(0).toMap().value(u"options"_s).toList();
    ASSERT_EQ(options.size(), 2);
    EXPECT_TRUE(options.at(0).toMap().value(u"free"_s).toBool());
    EXPECT_EQ(ctl.groups().at(0).toMap().value(u"optionCount"_s), Fmt::localiseDigits(u"2"_s));
    // The count the delete question names is the program's figure: the page's digits.
    for (const auto& [language, count] : {std::pair{u"bn"_s, u"২"_s}, std::pair{u"en"_s, u"2"_s}}) {
        // The groups are read again under each language, since the count is a text and not a
        // number.
        test::LanguageScope scope(language);
        EXPECT_EQ(ctl.groups().at(0).toMap().value(u"optionCount"_s).toString(), count) << language.toStdString();
    }
    // A fraction is filled up to two decimals, 12.5 to "12.50", while a whole amount shows none,
    // so 30 stays "30".
    EXPECT_EQ(ModifierAdminController::priceFieldText(12.5), u"12.50"_s);
    EXPECT_EQ(ModifierAdminController::priceFieldText(30), u"30"_s);

    // Editing sends the whole group; deleting an option reloads the list.
    EXPECT_TRUE(wait(ctl.saveGroupAsync(groupId, u"Spice level"_s, false, false)));
    EXPECT_EQ(to("PATCH", "/restaurant/modifier-groups/" + groupId.toStdString()).at(0).json().object().value(u"selectionType"_s),
        u"single"_s);
    const QString optionId = options.at(0).toMap().value(u"id"_s).toString();
    // The first argument tells what the id belongs to: false stands for an option, which is taken
    // out while its group stays.
    EXPECT_TRUE(wait(ctl.deleteAsync(false, optionId)));
    EXPECT_EQ(ctl.groups().at(0).toMap().value(u"options"_s).toList().size(), 1);

    // A refused create still closes the sheet and says why, from the body's words.
    server.on("POST", "/api/restaurant/modifier-groups", ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"duplicate"_s}}));
    QSignalSpy notices(&ctl, &FormController::notice);
    // Earlier saves have already signalled, so the test compares with the count before this one
    // and not with a fixed number.
    const int closedBefore = int(done.size());
    EXPECT_FALSE(wait(ctl.saveGroupAsync({}, u"Spice level"_s, false, false)));
    EXPECT_EQ(done.size(), closedBefore + 1);
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.back().at(0).toString(), u"duplicate"_s);
}

TEST_F(RestaurantAdminTest, BookingsAreMadeMovedAndCalled)
{
    ReservationsController ctl;
    settle(ctl);
    EXPECT_TRUE(ctl.rows().isEmpty());
    // A name of spaces is refused before anything is sent. The second attempt has a name and goes
    // through with both phone and party size left empty.
    EXPECT_FALSE(wait(ctl.createAsync(u"  "_s, {}, u"2"_s, QDate(2027, 3, 5), QTime(19, 0))));
    EXPECT_TRUE(to("POST", "/restaurant/reservations").empty());
    EXPECT_TRUE(wait(ctl.createAsync(u"Rahim"_s, u""_s, u""_s, QDate(2027, 3, 5), QTime(19, 0))));
    const auto posts = to("POST", "/restaurant/reservations");
    ASSERT_EQ(posts.size(), 1u);
    // The key is absent, not present with an empty text; a row read back with an empty phone would
    // count as having one.
    EXPECT_FALSE(posts[0].json().object().contains(u"customerPhone"_s));
    EXPECT_EQ(posts[0].json().object().value(u"reservationDate"_s), u"2027-03-05"_s);
    ASSERT_EQ(ctl.rows().size(), 1);
    const QVariantMap row = ctl.rows().at(0).toMap();
    EXPECT_TRUE(row.value(u"canConfirm"_s).toBool());
    // The list row reads the day and time as the booking sheet wrote them.
    EXPECT_EQ(row.value(u"when"_s).toString(), ReservationsController::whenLabel(QDate(2027, 3, 5), 19, 0));

    EXPECT_TRUE(wait(ctl.setStatusAsync(row.value(u"id"_s).toString(), u"arrived"_s)));
    // Once the guests have arrived, the booking offers neither arriving nor cancelling.
    EXPECT_FALSE(ctl.rows().at(0).toMap().value(u"canArriveOrCancel"_s).toBool());

    // The path is built from the id the server gave the booking. The empty body has no words to
    // show, so the notice falls back to the general text for a failed update.
    server.on("PATCH", "/api/restaurant/reservations/" + row.value(u"id"_s).toString().toStdString(),
        ScriptedResponse::json(500, QJsonObject{}));
    QSignalSpy notices(&ctl, &FormController::notice);
    EXPECT_FALSE(wait(ctl.setStatusAsync(row.value(u"id"_s).toString(), u"cancelled"_s)));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(), tr(u"auto.update_failed_retry"_s));

    // The spaces are trimmed before the number is put in the tel address.
    ctl.call(u" 01711 "_s);
    ASSERT_EQ(platform->urls->opened.size(), 1);
    EXPECT_EQ(platform->urls->opened.at(0).scheme(), u"tel"_s);
    EXPECT_EQ(platform->urls->opened.at(0).path(), u"01711"_s);
}

} // namespace brovan::test

// --- Reports ---------------------------------------------------------------------------

namespace brovan::test {
namespace restaurant_admin_test {

// Fixture for the report screens. It narrows the rights to the sales report and fixes the clock,
// so that each preset stands for known days.
class RestaurantReportsTest : public RestaurantAdminTest {
protected:
    void SetUp() override
    {
        RestaurantAdminTest::SetUp();
        grantOnly({u"reports.sales.view"_s});
        // Must be set before a controller is made, as that already asks for today's reports. The
        // time is given in the business zone, so the day is 10 March whatever the zone of the
        // machine.
        platform->clock->set(QDateTime(QDate(2025, 3, 10), QTime(15, 0), BusinessDay::zone()));
    }
    static QJsonObject bill(const char* date, const char* type, double total, const char* waiter,
                            const QJsonArray& items = {})
    {
        QJsonObject b{{u"date"_s, QString::fromLatin1(date)}, {u"orderType"_s, QString::fromLatin1(type)},
            {u"total"_s, total}, {u"items"_s, items}};
        // An empty waiter leaves out both the id and the name, which makes a bill without a known
        // waiter. The test reads the first character, so pass "" and not a null pointer.
        if (*waiter) {
            b.insert(u"waiterId"_s, QString::fromLatin1(waiter));
            b.insert(u"waiterName"_s, QString::fromLatin1(waiter));
        }
        return b;
    }
    // The "from".."to" of every report request of this path, in order.
    QStringList asked(const std::string& path)
    {
        QStringList out;
        for (const RecordedRequest& r : to("GET", path))
            out << r.param("from") + u".."_s + r.param("to");
        return out;
    }
    // The two reports load separately, each with its own flag, so both must be done before the
    // figures are read.
    void settleReports(const RestaurantReportsController& ctl)
    {
        EXPECT_TRUE(spinUntil([&] { return !ctl.salesLoading() && !ctl.waitersLoading(); }));
    }
};

} // namespace restaurant_admin_test

TEST(RestaurantReportRange, PresetsCountFromTheLocalDay)
{
    const QDate tenth(2025, 3, 10);
    EXPECT_EQ(ReportRange::today(tenth).text(), u"2025-03-10..2025-03-10"_s);
    // Seven days with today counted: 4 to 10 March. The month below runs from the 1st up to today,
    // not to the month's end.
    EXPECT_EQ(ReportRange::lastDays(tenth).text(), u"2025-03-04..2025-03-10"_s);
    EXPECT_EQ(ReportRange::thisMonth(tenth).text(), u"2025-03-01..2025-03-10"_s);
    // On the first of a month "this month" is today; a week reaches back over the month.
    const QDate first(2025, 3, 1);
    EXPECT_EQ(ReportRange::thisMonth(first), ReportRange::today(first));
    // Six days back from 1 March crosses a February of 28 days: 23 to 28 February are six days and
    // 1 March is the seventh.
    EXPECT_EQ(ReportRange::lastDays(first).text(), u"2025-02-23..2025-03-01"_s);
}

TEST(RestaurantReportAnswers, ReportsReadAsTheServerSendsThem)
{
    // The report sits under two "data" wrappers and mixes numbers, texts and nulls where figures
    // belong.
    const RestaurantSalesReport r = RestaurantMenuApi::salesReportOf(parse(
        R"({"data":{"data":{"salesTotal":"1500.5","orderCount":"3.9","avgOrder":"abc",
            "byType":[{"orderType":"online","count":2,"total":"900"},5,{"total":600}],
            "byDay":null,
            "topItems":[{"name":7,"qty":"1.5","total":null}]}}})"));
    EXPECT_DOUBLE_EQ(r.salesTotal, 1500.5);
    EXPECT_EQ(r.orderCount, 3); // truncated toward zero
    EXPECT_EQ(r.avgOrder, 0.0); // letters read 0
    ASSERT_EQ(r.byType.size(), 2u); // the element that is no object is skipped
    EXPECT_EQ(r.byType[0].orderType, u"online"_s);
    EXPECT_EQ(r.byType[0].count, 2);
    EXPECT_EQ(r.byType[1].orderType, QString());
    // A null list reads as empty, while an object in place of a list is refused below.
    EXPECT_TRUE(r.byDay.empty());
    ASSERT_EQ(r.topItems.size(), 1u);
    EXPECT_EQ(r.topItems[0].name, u"7"_s);
    EXPECT_DOUBLE_EQ(r.topItems[0].qty, 1.5);

    // A list member that is an object, or an answer that is no object, is a shape error.
    EXPECT_THROW(RestaurantMenuApi::salesReportOf(parse(R"({"data":{"byType":{"dine_in":3}}})")), JsonFormatError);
    EXPECT_THROW(RestaurantMenuApi::salesReportOf(parse(R"([])")), JsonFormatError);

    // Waiters: a bare list or {"rows"}; no name is "অজানা".
    for (const char* shape : {R"([{"waiterId":"w1","orderCount":"2.7","totalSales":"300"},{"waiterName":null}])",
             R"({"data":{"rows":[{"waiterId":"w1","orderCount":"2.7","totalSales":"300"},{"waiterName":null}]}})"}) {
        SCOPED_TRACE(shape);
        const auto rows = RestaurantMenuApi::waiterReportOf(parse(shape));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].waiterName, u"অজানা"_s);
        EXPECT_EQ(rows[0].orderCount, 2);
        EXPECT_DOUBLE_EQ(rows[0].totalSales, 300);
        EXPECT_EQ(rows[1].waiterName, u"অজানা"_s);
        // The flag is set when the name was missing, so a screen can show its own translated text
        // and need not compare names.
        EXPECT_TRUE(rows[0].unnamed && rows[1].unnamed);
    }
    EXPECT_THROW(RestaurantMenuApi::waiterReportOf(parse(R"({"rows":{"a":1}})")), JsonFormatError);
}

TEST_F(RestaurantReportsTest, PresetsAskForTheirDaysAndEachTabStandsAlone)
{
    standIn.withRestaurant([](SyncStandIn::RestaurantBook& b) {
        const QJsonArray biryani{QJsonObject{{u"name"_s, u"Biryani"_s}, {u"qty"_s, 2}, {u"total"_s, 640}}};
        // Today holds two bills, 640 + 200 = 840. The week from 4 March adds the 300 of the 6th,
        // making 1140 in three bills, and the month adds the 100 of the 2nd, which has no waiter.
        b.bills = QJsonArray{bill("2025-03-10", "dine_in", 640, "Sumon", biryani), bill("2025-03-10", "online", 200, "Sumon"),
            bill("2025-03-06", "takeaway", 300, "Rakib"), bill("2025-03-02", "delivery", 100, "")};
    });
    RestaurantReportsController ctl;
    settleReports(ctl);
    EXPECT_EQ(ctl.preset(), u"today"_s);
    QVariantMap sales = ctl.sales();
    EXPECT_DOUBLE_EQ(sales.value(u"salesTotal"_s).toDouble(), 840);
    EXPECT_EQ(sales.value(u"orderCount"_s).toInt(), 2);
    const QVariantList types = sales.value(u"byType"_s).toList();
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(types[0].toMap().value(u"label"_s).toString(), tr(u"restaurant_admin.dine_in"_s));
    EXPECT_EQ(types[1].toMap().value(u"label"_s).toString(), u"online"_s); // an unknown type as it came
    EXPECT_FALSE(sales.value(u"showDaily"_s).toBool()); // one day: no daily section

    ctl.setPreset(u"week"_s);
    settleReports(ctl);
    sales = ctl.sales();
    EXPECT_EQ(sales.value(u"orderCount"_s).toInt(), 3);
    EXPECT_TRUE(sales.value(u"showDaily"_s).toBool());
    ASSERT_EQ(sales.value(u"byDay"_s).toList().size(), 2);
    // Each day as every screen writes one, in the page's digits.
    const QStringList days{sales.value(u"byDay"_s).toList()[0].toMap().value(u"label"_s).toString(),
        sales.value(u"byDay"_s).toList()[1].toMap().value(u"label"_s).toString()};
    EXPECT_TRUE(days.contains(Fmt::date(QDate(2025, 3, 10)))) << days.join(u", "_s).toStdString();
    EXPECT_TRUE(days.contains(Fmt::date(QDate(2025, 3, 6)))) << days.join(u", "_s).toStdString();
    // The waiters, with their share of the range's sales.
    const QVariantList waiters = ctl.waiters();
    ASSERT_EQ(waiters.size(), 2);
    // Ranked in the page's digits.
    const QString before = Localization::instance().language();
    // The language belongs to the one shared instance, so it is saved before this loop and put
    // back after it.
    for (const auto& [lang, first] : {std::pair{u"bn"_s, u"১"_s}, std::pair{u"en"_s, u"1"_s}}) {
        Localization::instance().setLanguage(lang);
        EXPECT_EQ(ctl.waiters()[0].toMap().value(u"number"_s).toString(), first) << lang.toStdString();
    }
    Localization::instance().setLanguage(before);
    // Sumon's two bills, 840, out of the week's 1140, about 0.74.
    EXPECT_DOUBLE_EQ(waiters[0].toMap().value(u"share"_s).toDouble(), 840.0 / 1140.0);
    EXPECT_DOUBLE_EQ(ctl.waitersTotal(), 1140);

    ctl.setPreset(u"month"_s);
    settleReports(ctl);
    const QVariantList withUnknown = ctl.waiters();
    ASSERT_EQ(withUnknown.size(), 3);
    // The bill of 2 March falls inside the month but not the week, so the nameless waiter appears
    // as a third row here.
    EXPECT_EQ(withUnknown[2].toMap().value(u"name"_s).toString(), tr(u"restaurant_admin.unknown_waiter"_s));

    // Back to today asks again; a custom range comes in either order; an unknown key
    // keeps the range.
    ctl.setPreset(u"today"_s);
    settleReports(ctl);
    // The later day is given first; the range text below shows the two put in order.
    ctl.setCustomRange(QDate(2025, 3, 6), QDate(2025, 3, 2));
    settleReports(ctl);
    EXPECT_EQ(ctl.preset(), u"custom"_s);
    ctl.setPreset(u"custom"_s);
    EXPECT_EQ(ctl.range().text(), u"2025-03-02..2025-03-06"_s);
    EXPECT_EQ(ctl.sales().value(u"orderCount"_s).toInt(), 2);
    // Five loads: the one on construction, the week, the month, today once more and the custom
    // range. Setting the preset to "custom" afterwards adds none.
    const QStringList expected{u"2025-03-10..2025-03-10"_s, u"2025-03-04..2025-03-10"_s, u"2025-03-01..2025-03-10"_s,
        u"2025-03-10..2025-03-10"_s, u"2025-03-02..2025-03-06"_s};
    EXPECT_EQ(asked("/restaurant/reports"), expected);
    EXPECT_EQ(asked("/restaurant/reports/waiter"), expected);

    // The waiters' request fails: its tab shows the offline text, the sales tab its
    // figures; the refresh asks for both reports of the current range only.
    standIn.inject({"GET", "/restaurant/reports/waiter", 503, QJsonObject{}, 0, false, 1});
    ctl.refresh();
    settleReports(ctl);
    EXPECT_EQ(ctl.waitersError(), tr(u"restaurant_admin.reports_need_internet"_s));
    EXPECT_TRUE(ctl.waiters().isEmpty());
    EXPECT_EQ(ctl.salesError(), QString());
    EXPECT_EQ(ctl.sales().value(u"orderCount"_s).toInt(), 2);
    ctl.retryWaiters();
    settleReports(ctl);
    EXPECT_EQ(ctl.waitersError(), QString());
    // Five loads and the refresh make six. The waiters' report has one more, its own retry, which
    // did not ask for the sales again.
    EXPECT_EQ(asked("/restaurant/reports").size(), 6);
    EXPECT_EQ(asked("/restaurant/reports/waiter").size(), 7);

    // A range without bills is empty; a count of 0 with a total is not.
    ctl.setCustomRange(QDate(2025, 1, 1), QDate(2025, 1, 2));
    settleReports(ctl);
    EXPECT_TRUE(ctl.salesEmpty());
    // Injected after the empty range has settled; earlier, that range's own request would have
    // used the answer up.
    standIn.inject({"GET", "/restaurant/reports", 200,
        QJsonObject{{u"data"_s, QJsonObject{{u"salesTotal"_s, 50}, {u"orderCount"_s, 0}}}}, 0, false, 1});
    ctl.retrySales();
    settleReports(ctl);
    EXPECT_FALSE(ctl.salesEmpty());
}

TEST_F(RestaurantReportsTest, WithoutTheReportRightNothingIsAsked)
{
    grantOnly({u"restaurant.order.create"_s});
    RestaurantReportsController ctl;
    // Nothing is asked, yet loading has to read as finished, or the screen would wait without end;
    // each tab shows an error instead.
    settleReports(ctl);
    EXPECT_FALSE(ctl.salesError().isEmpty());
    EXPECT_FALSE(ctl.waitersError().isEmpty());
    EXPECT_TRUE(asked("/restaurant/reports").isEmpty());
}

} // namespace brovan::test

namespace brovan::test {

TEST(RestaurantReservationRows, TheBookingDayAndTimeReadInTheSharedFormAndTheLanguagesDigits)
{
    // Other tests share this language setting, so it is kept here and put back at the end.
    const QString before = Localization::instance().language();
    Localization::instance().setLanguage(u"bn"_s);
    // Hour and minute are filled to two digits, 19 and 5 giving 19:05, and the day comes before
    // the month. Under Bengali the digits change and the order stays.
    EXPECT_EQ(ReservationsController::whenLabel(QDate(2026, 12, 17), 19, 5), u"১৭-১২-২০২৬ · ১৯:০৫"_s);
    Localization::instance().setLanguage(u"en"_s);
    EXPECT_EQ(ReservationsController::whenLabel(QDate(2026, 12, 17), 7, 30), u"17-12-2026 · 07:30"_s);
    Localization::instance().setLanguage(before);
}

} // namespace brovan::test
