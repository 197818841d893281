// The server program as the program meets it: every list the sync engine pushes to
// takes a create without demo rows, and data routes ask for a live bearer token, which
// the program refreshes by itself when it expires mid-session.
#include "road/demo_server_process.h"

#include "core/auth/auth_service.h"
#include "core/network/api_client.h"
#include "core/sync/entity_routes.h"
#include "features/auth/providers/sign_in_flow.h"
#include "support/demo_company.h"
#include "support/session_stand_in.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QTimeZone>
#include <httplib.h>

namespace brovan {
namespace demo_road_test {

namespace {

struct RawAnswer {
    int status = -1;
    QJsonObject body;
};

RawAnswer rawRequest(int port, const char* method, const std::string& path, const QJsonObject& body = {},
    const QString& bearer = {})
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(5, 0);
    httplib::Request req;
    req.method = method;
    req.path = "/api" + path;
    req.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
    req.set_header("Content-Type", "application/json");
    if (!bearer.isEmpty())
        req.set_header("Authorization", (u"Bearer "_s + bearer).toStdString());
    const auto r = client.send(req);
    if (!r)
        return {};
    return RawAnswer{r->status, QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object()};
}

// A counter sale of one tea at 50, paid in cash.
RawAnswer teaAtTheCounter(int port, const QString& requestId)
{
    return rawRequest(port, "POST", "/sales/fast-billing",
        QJsonObject{{u"clientRequestId"_s, requestId},
            {u"items"_s, QJsonArray{QJsonObject{{u"description"_s, u"Tea"_s}, {u"quantity"_s, 1}, {u"unitPrice"_s, 50}}}},
            {u"payments"_s, QJsonArray{QJsonObject{{u"method"_s, u"cash"_s}, {u"amount"_s, 50}}}}});
}

// A customer made on the server; its server id, or empty when the server refused it.
QString newCustomer(int port, const QString& name)
{
    const RawAnswer made = rawRequest(port, "POST", "/accounting/contacts",
        QJsonObject{{u"name"_s, name}, {u"contactType"_s, u"customer"_s}, {u"clientRequestId"_s, u"c-1"_s}});
    return made.status == 201 ? made.body.value(u"data"_s).toObject().value(u"id"_s).toString() : QString();
}

} // namespace

// The server runs in UTC, the shop in Dhaka: the times the server writes carry their
// zone, so a counter sale's time reads as the moment it was made and falls on the shop's
// day (a time without a zone, read as the shop's own, would be six hours early).
TEST(BareServerProgram, TheTimesItWritesCarryTheirZone)
{
    DemoServerProcess server({u"--no-auth"_s}, false, u"UTC"_s);
    ASSERT_FALSE(server.url().isEmpty()) << "the server program did not start";
    const QDateTime before = QDateTime::currentDateTime();
    const RawAnswer sale = teaAtTheCounter(server.port(), u"zone-1"_s);
    ASSERT_EQ(sale.status, 201);
    const std::string id = sale.body.value(u"data"_s).toObject().value(u"id"_s).toString().toStdString();
    const RawAnswer stored = rawRequest(server.port(), "GET", "/accounting/invoices/" + id);
    ASSERT_EQ(stored.status, 200);
    const QString text = stored.body.value(u"data"_s).toObject().value(u"invoiceDate"_s).toString();
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    ASSERT_TRUE(at.isValid()) << text.toStdString();
    EXPECT_NE(at.timeSpec(), Qt::LocalTime) << "no zone: " << text.toStdString();
    EXPECT_LE(std::abs(at.secsTo(before)), 120) << text.toStdString();
    EXPECT_EQ(at.toLocalTime().date(), before.date());
}

// The server's clock set to 18:30 UTC, which is half past midnight of the next day in
// Dhaka, the company's zone: a counter sale made then counts on the shop's day (the day a
// device in Dhaka asks for) in the day-end report and in the dashboard's today, not on
// the server's own day before it.
TEST(BareServerProgram, ASaleAtHalfPastMidnightInDhakaCountsOnThatDay)
{
    const QDateTime at(QDate(2026, 12, 16), QTime(18, 30), QTimeZone::utc());
    DemoServerProcess server({u"--no-auth"_s, u"--clock"_s, at.toString(Qt::ISODate)}, false, u"UTC"_s);
    ASSERT_FALSE(server.url().isEmpty()) << "the server program did not start";
    ASSERT_EQ(rawRequest(server.port(), "PATCH", "/settings", QJsonObject{{u"timezone"_s, u"Asia/Dhaka"_s}}).status, 200);
    const RawAnswer sale = teaAtTheCounter(server.port(), u"midnight-1"_s);
    ASSERT_EQ(sale.status, 201);
    const std::string id = sale.body.value(u"data"_s).toObject().value(u"id"_s).toString().toStdString();
    const QString stored = rawRequest(server.port(), "GET", "/accounting/invoices/" + id)
                               .body.value(u"data"_s).toObject().value(u"invoiceDate"_s).toString();
    EXPECT_LE(std::abs(QDateTime::fromString(stored, Qt::ISODateWithMs).secsTo(at)), 60) << "the server's clock: " << stored.toStdString();

    // The device's day: in Dhaka it is already the 17th.
    const QDate shopDay = at.toTimeZone(QTimeZone("Asia/Dhaka")).date();
    ASSERT_EQ(shopDay, QDate(2026, 12, 17));
    struct Day {
        QDate day;
        int count;
        double sales;
    };
    for (const Day& d : {Day{shopDay, 1, 50}, Day{shopDay.addDays(-1), 0, 0}}) {
        const QJsonObject z = rawRequest(server.port(), "GET", "/sales/pos/z-report?date=" + d.day.toString(Qt::ISODate).toStdString())
                                  .body.value(u"data"_s).toObject();
        EXPECT_EQ(z.value(u"invoiceCount"_s).toInt(), d.count) << d.day.toString(Qt::ISODate).toStdString();
        EXPECT_DOUBLE_EQ(z.value(u"totalSales"_s).toDouble(), d.sales) << d.day.toString(Qt::ISODate).toStdString();
    }
    const QJsonObject dash = rawRequest(server.port(), "GET", "/accounting/reports/dashboard-full").body.value(u"data"_s).toObject();
    EXPECT_DOUBLE_EQ(dash.value(u"today"_s).toObject().value(u"sales"_s).toDouble(), 50) << "the shop's today";
    EXPECT_DOUBLE_EQ(dash.value(u"today"_s).toObject().value(u"collection"_s).toDouble(), 50);
}

// One record of every entity route the push sends creates to, on a server with no demo
// rows: none is refused as an unknown list.
TEST(BareServerProgram, TakesACreateOnEveryListThePushSendsTo)
{
    DemoServerProcess server({u"--no-auth"_s}, false);
    ASSERT_FALSE(server.url().isEmpty()) << "the server program did not start";
    int tried = 0;
    for (const QString& type : EntityRoutes::knownTypes()) {
        const EntityRoutes::Route route = EntityRoutes::routeFor(type);
        // Status, stage, toggle and driver rows are edits of a record; a single resource
        // and an action on a record take no create.
        if ((route.kind != EntityRoutes::Kind::Standard && route.kind != EntityRoutes::Kind::Put)
            || route.path.contains(u"{id}"_s))
            continue;
        QString path = route.path;
        if (const qsizetype at = path.indexOf(u"/{parent}"_s); at >= 0) {
            // A line list lives under its record: the record is made first.
            const RawAnswer parent = rawRequest(server.port(), "POST", path.left(at).toStdString(),
                QJsonObject{{u"name"_s, type}, {u"clientRequestId"_s, type + u"-parent"_s}});
            ASSERT_LT(parent.status, 300) << type.toStdString();
            path.replace(u"{parent}"_s, parent.body.value(u"data"_s).toObject().value(u"id"_s).toString());
        }
        const RawAnswer made = rawRequest(server.port(), "POST", path.toStdString(),
            QJsonObject{{u"name"_s, type}, {u"clientRequestId"_s, type}});
        EXPECT_NE(made.status, 404) << type.toStdString() << " POST " << path.toStdString();
        EXPECT_GT(made.status, 0) << type.toStdString();
        ++tried;
    }
    EXPECT_GT(tried, 50);
    EXPECT_FALSE(server.errors().contains(u"unknown:"_s)) << server.errors().toStdString();
}

// A sale on credit and its due collected later on the same day, on account (the server
// spreads the payment over the customer's open invoices): the day-end report's methods
// add up to what it says was received, the collection under the method it came by.
TEST(BareServerProgram, ADueCollectedOnAccountIsInTheDaysMethods)
{
    DemoServerProcess server({u"--no-auth"_s}, false);
    ASSERT_FALSE(server.url().isEmpty()) << "the server program did not start";
    const int port = server.port();
    const QString contactId = newCustomer(port, u"করিম"_s);
    ASSERT_FALSE(contactId.isEmpty());
    const RawAnswer sale = rawRequest(port, "POST", "/accounting/invoices/quick-sale",
        QJsonObject{{u"clientRequestId"_s, u"q-1"_s}, {u"contactId"_s, contactId},
            {u"invoiceDate"_s, u"2026-12-21T12:00:00+06:00"_s}, {u"paidAmount"_s, 100}, {u"paymentMethod"_s, u"cash"_s},
            {u"items"_s, QJsonArray{QJsonObject{{u"description"_s, u"Rice"_s}, {u"quantity"_s, 2}, {u"unitPrice"_s, 75.25}}}}});
    ASSERT_EQ(sale.status, 201);
    const RawAnswer collected = rawRequest(port, "POST", "/accounting/payments",
        QJsonObject{{u"clientRequestId"_s, u"p-1"_s}, {u"contactId"_s, contactId}, {u"amount"_s, 50.5},
            {u"paymentMethod"_s, u"bkash"_s}, {u"paymentType"_s, u"receipt"_s}, {u"autoConfirm"_s, true},
            {u"paymentDate"_s, u"2026-12-21"_s}});
    ASSERT_EQ(collected.status, 201);

    const QJsonObject z = rawRequest(port, "GET", "/sales/pos/z-report?date=2026-12-21").body.value(u"data"_s).toObject();
    EXPECT_DOUBLE_EQ(z.value(u"totalPaid"_s).toDouble(), 150.5);
    const QJsonObject methods = z.value(u"paymentBreakdown"_s).toObject();
    EXPECT_DOUBLE_EQ(methods.value(u"cash"_s).toDouble(), 100);
    EXPECT_DOUBLE_EQ(methods.value(u"bkash"_s).toDouble(), 50.5) << QJsonDocument(methods).toJson().toStdString();
}

// A new shop's first product, made with the stock it already holds: that stock comes
// into the books at its cost against the owner's capital, as an opening entry on the
// opening stock screen does, so the trial balance's inventory is the stock's value (and
// a sale's cost then leaves it) instead of going below nothing; the product's ledger
// starts with it, under the request id of the product's create, which is how a device
// knows the row for its own.
TEST(BareServerProgram, AProductsOpeningStockComesIntoTheBooksAndItsLedger)
{
    DemoServerProcess server({u"--no-auth"_s}, false);
    ASSERT_FALSE(server.url().isEmpty()) << "the server program did not start";
    const int port = server.port();
    const auto balanceOf = [&](const QString& code) {
        const QJsonObject tb = rawRequest(port, "GET", "/accounting/reports/trial-balance").body.value(u"data"_s).toObject();
        EXPECT_TRUE(tb.value(u"isBalanced"_s).toBool());
        for (const QJsonValue& v : tb.value(u"rows"_s).toArray())
            if (v.toObject().value(u"code"_s).toString() == code)
                return v.toObject().value(u"balance"_s).toDouble();
        return 0.0;
    };
    const RawAnswer made = rawRequest(port, "POST", "/inventory/products",
        QJsonObject{{u"clientRequestId"_s, u"prd-1"_s}, {u"name"_s, u"চাল মিনিকেট ১ কেজি"_s}, {u"sku"_s, u"P0001"_s},
            {u"costPrice"_s, 80.25}, {u"salePrice"_s, 100.5}, {u"trackInventory"_s, true}, {u"openingStock"_s, 10}});
    ASSERT_EQ(made.status, 201);
    const QString id = made.body.value(u"data"_s).toObject().value(u"id"_s).toString();
    EXPECT_NEAR(balanceOf(u"1150"_s), 802.5, 0.005) << "the opening stock is not in the inventory";
    EXPECT_NEAR(balanceOf(u"3100"_s), -802.5, 0.005);

    const QJsonArray ledger = rawRequest(port, "GET", "/inventory/stock-movements/" + id.toStdString()).body.value(u"data"_s).toArray();
    ASSERT_EQ(ledger.size(), 1) << QJsonDocument(ledger).toJson().toStdString();
    const QJsonObject opening = ledger.first().toObject();
    EXPECT_EQ(opening.value(u"movementType"_s).toString(), u"opening"_s);
    EXPECT_EQ(opening.value(u"quantity"_s).toDouble(), 10);
    EXPECT_EQ(opening.value(u"runningBalance"_s).toDouble(), 10);
    EXPECT_EQ(opening.value(u"clientRequestId"_s).toString(), u"prd-1"_s);
    EXPECT_EQ(opening.value(u"referenceNo"_s).toString(), u"OPENING"_s) << "not the reference a device gives it";

    // Four sold at the counter: their cost leaves the inventory, the rest stays at cost.
    const RawAnswer sale = rawRequest(port, "POST", "/sales/fast-billing",
        QJsonObject{{u"clientRequestId"_s, u"pos-1"_s},
            {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, id}, {u"quantity"_s, 4}, {u"unitPrice"_s, 100.5}}}},
            {u"payments"_s, QJsonArray{QJsonObject{{u"method"_s, u"cash"_s}, {u"amount"_s, 402}}}}});
    ASSERT_EQ(sale.status, 201);
    EXPECT_NEAR(balanceOf(u"1150"_s), 481.5, 0.005);
    EXPECT_NEAR(balanceOf(u"5100"_s), 321, 0.005);
}

// A customer's day: sales on credit, each followed by a payment on account, the sale
// timed (as a device sends it) and the payment dated only (the payment form's day). The
// customer's ledger lists them in the order they were made, each balance what was owed
// after it, never a credit the customer never had; past the ninth record too, where the
// ids' text would put "srv-10" before "srv-9".
TEST(BareServerProgram, ACustomersLedgerRunsInTheOrderTheDaysWorkWasDone)
{
    DemoServerProcess server({u"--no-auth"_s}, false);
    ASSERT_FALSE(server.url().isEmpty()) << "the server program did not start";
    const int port = server.port();
    const QString contactId = newCustomer(port, u"রহিম মিয়া"_s);
    ASSERT_FALSE(contactId.isEmpty());
    QStringList made;
    for (int k = 0; k < 6; ++k) {
        const QString at = u"2026-12-21T%1:00:00+06:00"_s.arg(10 + k);
        const RawAnswer sale = rawRequest(port, "POST", "/accounting/invoices/quick-sale",
            QJsonObject{{u"clientRequestId"_s, u"q-%1"_s.arg(k)}, {u"contactId"_s, contactId}, {u"invoiceDate"_s, at},
                {u"paidAmount"_s, 0}, {u"paymentMethod"_s, u"cash"_s},
                {u"items"_s, QJsonArray{QJsonObject{{u"description"_s, u"Rice"_s}, {u"quantity"_s, 1}, {u"unitPrice"_s, 100}}}}});
        ASSERT_EQ(sale.status, 201);
        made << u"invoice"_s;
        const RawAnswer paid = rawRequest(port, "POST", "/accounting/payments",
            QJsonObject{{u"clientRequestId"_s, u"p-%1"_s.arg(k)}, {u"contactId"_s, contactId}, {u"amount"_s, 40},
                {u"paymentMethod"_s, u"cash"_s}, {u"paymentType"_s, u"receipt"_s}, {u"autoConfirm"_s, true},
                {u"paymentDate"_s, u"2026-12-21"_s}});
        ASSERT_EQ(paid.status, 201);
        made << u"payment"_s;
    }
    const QJsonArray ledger = rawRequest(port, "GET", "/accounting/contacts/" + contactId.toStdString() + "/ledger")
                                  .body.value(u"data"_s).toArray();
    ASSERT_EQ(ledger.size(), made.size()) << QJsonDocument(ledger).toJson().toStdString();
    QStringList listed;
    double owed = 0;
    for (const QJsonValue& v : ledger) {
        const QJsonObject r = v.toObject();
        listed << r.value(u"entryType"_s).toString();
        owed += r.value(u"debit"_s).toDouble() - r.value(u"credit"_s).toDouble();
        EXPECT_DOUBLE_EQ(r.value(u"balance"_s).toDouble(), owed);
        EXPECT_GE(r.value(u"balance"_s).toDouble(), 0) << "a credit the customer never had";
    }
    EXPECT_EQ(listed, made);
    EXPECT_DOUBLE_EQ(owed, 360);
}

// The lists a new shop's screens read and write online (the product form's categories,
// the exchange rates) are there, empty, on a server without the demo's rows: an empty
// list, not "not found", and a create that is kept.
TEST(BareServerProgram, TheListsTheScreensKeepOnlineStartEmpty)
{
    DemoServerProcess server({u"--no-auth"_s}, false);
    ASSERT_FALSE(server.url().isEmpty()) << "the server program did not start";
    for (const std::string path : {"/inventory/categories", "/accounting/exchange-rates"}) {
        const RawAnswer empty = rawRequest(server.port(), "GET", path);
        EXPECT_EQ(empty.status, 200) << path;
        EXPECT_EQ(empty.body.value(u"data"_s).toArray(), QJsonArray{}) << path;
        const RawAnswer made = rawRequest(server.port(), "POST", path, QJsonObject{{u"name"_s, u"চাল"_s}});
        EXPECT_EQ(made.status, 201) << path;
        EXPECT_EQ(rawRequest(server.port(), "GET", path).body.value(u"data"_s).toArray().size(), 1) << path;
    }
    EXPECT_FALSE(server.errors().contains(u"unknown:"_s)) << server.errors().toStdString();
}

// A brand-new shop on a server with no company: the number's code gives a signup token,
// which registers the company once; its owner signs in, finds the set-up open until the
// wizard completes it, and makes a cashier who then signs in to the same company under
// the cashier's role. What a server refuses on the way is refused here too.
TEST(BareServerProgram, ANewShopSignsUpAndItsCashierSignsIn)
{
    DemoServerProcess server({}, false);
    ASSERT_FALSE(server.url().isEmpty()) << "the server program did not start";
    const int port = server.port();
    const QString phone = u"01712345678"_s;

    struct Refused {
        const char* path;
        QJsonObject body;
        int status;
    };
    for (const Refused& r : {Refused{"/auth/signup/request-otp", QJsonObject{{u"phone"_s, u"01712-34"_s}}, 400},
             Refused{"/auth/signup/verify-otp", QJsonObject{{u"phone"_s, phone}, {u"otp"_s, u"654321"_s}}, 400},
             Refused{"/auth/register", QJsonObject{{u"signupToken"_s, u"made-up"_s}, {u"tenantSlug"_s, u"s"_s},
                                           {u"tenantName"_s, u"S"_s}, {u"fullName"_s, u"F"_s}, {u"email"_s, u"f@x.test"_s},
                                           {u"password"_s, u"secret-1"_s}}, 400}})
        EXPECT_EQ(rawRequest(port, "POST", r.path, r.body).status, r.status) << r.path;

    ASSERT_EQ(rawRequest(port, "POST", "/auth/signup/request-otp", QJsonObject{{u"phone"_s, phone}}).status, 200);
    const RawAnswer verified = rawRequest(port, "POST", "/auth/signup/verify-otp",
        QJsonObject{{u"phone"_s, u" "_s + phone}, {u"otp"_s, QString::fromLatin1(SessionStandIn::signupCode)}});
    ASSERT_EQ(verified.status, 200);
    const QString token = verified.body.value(u"data"_s).toObject().value(u"signupToken"_s).toString();
    ASSERT_FALSE(token.isEmpty());
    const QString shop = u"মায়ের দোয়া স্টোর"_s;
    const QJsonObject registration{{u"signupToken"_s, token}, {u"tenantSlug"_s, AuthService::slugifyTenant(shop)},
        {u"tenantName"_s, shop}, {u"fullName"_s, u"সালমা বেগম"_s}, {u"email"_s, u"salma@mayer-doa.test"_s},
        {u"password"_s, u"salma-pass"_s}};
    ASSERT_EQ(rawRequest(port, "POST", "/auth/register", registration).status, 201);
    EXPECT_EQ(rawRequest(port, "POST", "/auth/register", registration).status, 400) << "a signup token registers once";

    auto login = [port](const QString& email, const QString& password) {
        return rawRequest(port, "POST", "/auth/login", QJsonObject{{u"email"_s, email}, {u"password"_s, password}})
            .body.value(u"data"_s).toObject();
    };
    const QJsonObject owner = login(u"salma@mayer-doa.test"_s, u"salma-pass"_s);
    const QString ownerToken = owner.value(u"accessToken"_s).toString();
    ASSERT_FALSE(ownerToken.isEmpty());
    EXPECT_EQ(owner.value(u"companies"_s).toArray().at(0).toObject().value(u"tenantName"_s).toString(), shop);
    EXPECT_TRUE(owner.value(u"permissions"_s).toArray().contains(u"users.user.manage"_s));

    const QJsonArray roles = rawRequest(port, "GET", "/roles", {}, ownerToken).body.value(u"data"_s).toArray();
    ASSERT_EQ(roles.size(), 1);
    EXPECT_EQ(roles.at(0).toObject().value(u"userCount"_s).toInt(), 1) << "the owner holds the owner's role";
    const QJsonArray team = rawRequest(port, "GET", "/settings/users", {}, ownerToken).body.value(u"data"_s).toArray();
    ASSERT_EQ(team.size(), 1);
    EXPECT_EQ(team.at(0).toObject().value(u"email"_s).toString(), u"salma@mayer-doa.test"_s);

    auto settings = [&] { return rawRequest(port, "GET", "/settings", {}, ownerToken).body.value(u"data"_s).toObject(); };
    ASSERT_TRUE(settings().contains(u"onboardingCompletedAt"_s));
    EXPECT_TRUE(settings().value(u"onboardingCompletedAt"_s).isNull()) << "the set-up is open";
    EXPECT_EQ(settings().value(u"name"_s).toString(), shop);
    ASSERT_EQ(rawRequest(port, "POST", "/settings/complete-onboarding",
                  QJsonObject{{u"name"_s, shop}, {u"businessType"_s, u"grocery"_s}, {u"fiscalYearStartMonth"_s, 7}}, ownerToken)
                  .status, 200);
    EXPECT_FALSE(settings().value(u"onboardingCompletedAt"_s).toString().isEmpty());
    EXPECT_EQ(settings().value(u"businessType"_s).toString(), u"grocery"_s);

    const RawAnswer role = rawRequest(port, "POST", "/roles",
        QJsonObject{{u"name"_s, u"Cashier"_s}, {u"permissions"_s, QJsonArray{u"sales.invoice.create"_s}}}, ownerToken);
    ASSERT_EQ(role.status, 201);
    ASSERT_EQ(rawRequest(port, "POST", "/settings/users",
                  QJsonObject{{u"email"_s, u"rafiq@mayer-doa.test"_s}, {u"fullName"_s, u"রফিক"_s},
                      {u"roleId"_s, role.body.value(u"data"_s).toObject().value(u"id"_s)}, {u"password"_s, u"rafiq-pass"_s}},
                  ownerToken)
                  .status, 201);
    EXPECT_TRUE(login(u"rafiq@mayer-doa.test"_s, u"wrong-pass"_s).isEmpty());
    const QJsonObject cashier = login(u"rafiq@mayer-doa.test"_s, u"rafiq-pass"_s);
    ASSERT_FALSE(cashier.value(u"accessToken"_s).toString().isEmpty()) << "the new user signs in";
    EXPECT_EQ(cashier.value(u"tenantSlug"_s), owner.value(u"tenantSlug"_s));
    EXPECT_EQ(cashier.value(u"roleName"_s).toString(), u"Cashier"_s);
    EXPECT_EQ(cashier.value(u"permissions"_s).toArray(), QJsonArray{u"sales.invoice.create"_s});
    EXPECT_FALSE(server.errors().contains(u"unknown:"_s)) << server.errors().toStdString();
}

// A server whose access tokens live a few seconds: long enough for a request sent at
// once with a new one to go through on a busy machine, short enough to wait out.
class ShortLivedTokens : public DemoRoad {
protected:
    static constexpr int lifetimeMs = 3000;
    ShortLivedTokens() : DemoRoad({u"--token-lifetime-s"_s, QString::number(lifetimeMs / 1000)}) { }
};

TEST_F(ShortLivedTokens, DataRoutesAskForALiveTokenAndTheProgramRefreshesAnExpiredOne)
{
    const int port = server.port();
    EXPECT_EQ(rawRequest(port, "GET", "/inventory/products").status, 401) << "no token";
    EXPECT_EQ(rawRequest(port, "GET", "/inventory/products", {}, u"made-up"_s).status, 401);
    EXPECT_EQ(rawRequest(port, "POST", "/accounting/contacts", QJsonObject{{u"name"_s, u"x"_s}}).status, 401)
        << "a write without a token is refused before it is handled";
    EXPECT_EQ(rawRequest(port, "GET", "/sync/head").status, 401);
    EXPECT_EQ(rawRequest(port, "GET", "/auth/me").status, 401);
    // The sign-in side is for people without a session: never refused for want of one.
    for (const char* open : {"/auth/register", "/auth/login/request-otp", "/auth/signup/request-otp"})
        EXPECT_NE(rawRequest(port, "POST", open, QJsonObject{{u"email"_s, u"x@y.z"_s}}).status, 401) << open;

    wait(AuthService::login(QString::fromLatin1(DemoCompany::ownerEmail), QString::fromLatin1(DemoCompany::ownerPassword)));
    ASSERT_TRUE(TokenStore::instance().loggedIn());
    const QString first = TokenStore::instance().accessToken().value_or(QString());
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(rawRequest(port, "GET", "/inventory/products", {}, first).status, 200);
    wait(SignInFlow::enterApp(std::nullopt));
    ASSERT_TRUE(spinUntil([&] { return scalar(u"SELECT COUNT(*) FROM products"_s).toInt() > 0; }, 15000));

    // The token runs out mid-session: the server says so, and the program's next call
    // refreshes it and goes through.
    QThread::msleep(lifetimeMs + 200);
    const RawAnswer expired = rawRequest(port, "GET", "/inventory/products", {}, first);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.body.value(u"message"_s).toString(), u"Token expired"_s);
    const ApiResponse r = wait(ApiClient::instance().getData(u"/inventory/products/stock-levels"_s));
    EXPECT_TRUE(ApiClient::unwrap(r).isArray());
    const QString second = TokenStore::instance().accessToken().value_or(QString());
    EXPECT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    EXPECT_TRUE(TokenStore::instance().loggedIn()) << "an expired access token does not sign the user out";
    // A sync after the next expiry runs through as well.
    QThread::msleep(lifetimeMs + 200);
    wait(syncControllerProvider().syncNow(true));
    EXPECT_TRUE(TokenStore::instance().loggedIn());
    EXPECT_NE(TokenStore::instance().accessToken().value_or(QString()), second);
}

} // namespace demo_road_test
} // namespace brovan
