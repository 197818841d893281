// The road a person takes with the demo company, over real HTTP against the server
// program started as a child process: sign in with the README's credentials, see the
// catalogue and the parties fill from the export, record a product while the network
// is down, and watch it reach the server once the network is back.
#include "road/demo_server_process.h"
#include "support/language_scope.h"

#include "app/session_wiring.h"
#include "core/navigation/desktop_shell_controller.h"
#include "core/access/access_control_provider.h"
#include "core/access/session_profile_store.h"
#include "core/auth/auth_service.h"
#include "core/auth/session_hooks.h"
#include "core/database/database_provider.h"
#include "core/navigation/menu_registry.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "features/auth/providers/onboarding_gate.h"
#include "features/auth/providers/sign_in_flow.h"
#include "features/inventory/data/product_repository.h"
#include "features/inventory/providers/product_list_controller.h"
#include "support/demo_company.h"
#include "support/session_stand_in.h"
#include "support/sync_stand_in.h"
#include "support/test_server.h"
#include "support/test_paths.h"

#include <QFile>
#include <QJsonArray>
#include <functional>
#include <set>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <httplib.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace demo_road_test {

using namespace brovan::test;

TEST_F(DemoRoad, SignInSeedsTheCatalogueAndAnOfflineProductReachesTheServer)
{
    EXPECT_TRUE(server.signInLine().contains(QString::fromLatin1(DemoCompany::ownerEmail)));
    EXPECT_TRUE(server.signInLine().contains(QString::fromLatin1(DemoCompany::ownerPassword)));

    // A wrong password is refused with the server's own message (as it stands on an
    // English page; a Bengali page puts it under the program's own words).
    try {
        LanguageScope english(u"en"_s);
        wait(AuthService::login(QString::fromLatin1(DemoCompany::ownerEmail), u"wrong"_s));
        ADD_FAILURE() << "a wrong password signed in";
    } catch (const AuthException& e) {
        EXPECT_EQ(e.message(), u"Invalid email or password"_s);
    }
    EXPECT_FALSE(TokenStore::instance().loggedIn());

    wait(AuthService::login(QString::fromLatin1(DemoCompany::ownerEmail), QString::fromLatin1(DemoCompany::ownerPassword)));
    ASSERT_TRUE(TokenStore::instance().loggedIn());
    EXPECT_EQ(TokenStore::tenantSlug(), QString::fromLatin1(DemoCompany::tenantSlug));
    wait(SignInFlow::enterApp(std::nullopt));
    EXPECT_FALSE(OnboardingGate::instance().owedForCurrentTenant()) << "the demo company has finished its set-up";
    // The shop's business type reached the shell's menu through the session's wiring:
    // the settings row the sign-in's sync wrote, followed live.
    auto menuIds = [] {
        QStringList ids;
        std::function<void(const QVariantList&)> collect = [&](const QVariantList& entries) {
            for (const QVariant& v : entries) {
                ids << v.toMap().value(u"id"_s).toString();
                collect(v.toMap().value(u"children"_s).toList());
            }
        };
        DesktopShellController shell;
        collect(shell.sidebarEntries());
        return ids;
    };
    EXPECT_TRUE(spinUntil([&] { return menuIds().contains(u"pos"_s); })) << menuIds().join(u' ').toStdString();
    EXPECT_FALSE(menuIds().contains(u"restaurant"_s));

    // The catalogue screen's own state, over the local rows the export brought.
    ProductListController list;
    ASSERT_TRUE(spinUntil([&] { return !list.loading() && list.total() > 0; }, 15000));
    EXPECT_EQ(list.total(), server.figure(u"products"_s));
    // No two products share a name in either language: a shopkeeper picks them by it.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM (SELECT name FROM products GROUP BY name HAVING COUNT(*) > 1)"_s).toInt(), 0);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM (SELECT name_bn FROM products WHERE name_bn IS NOT NULL"
                     " GROUP BY name_bn HAVING COUNT(*) > 1)"_s).toInt(), 0);
    {
        // The README tells a new user how many products the demo holds: the server's figure.
        QFile readme(testSourceDir() + u"/../../README.md"_s);
        ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll()).simplified();
        EXPECT_TRUE(text.contains(u"has %1 products"_s.arg(server.figure(u"products"_s))))
            << "the README counts other products than the " << server.figure(u"products"_s) << " the demo holds";
    }
    EXPECT_EQ(list.lowCount(), server.figure(u"low"_s));
    EXPECT_EQ(list.outCount(), server.figure(u"out of stock"_s));
    ASSERT_TRUE(spinUntil([&] { return !list.categoriesLoading(); }));
    EXPECT_EQ(list.categories().size(), server.figure(u"categories"_s)) << list.categoriesError().toStdString();
    EXPECT_GT(scalar(u"SELECT COUNT(*) FROM products WHERE name <> ? AND brand IS NOT NULL"_s, {u"\u2014"_s}).toInt(), 100);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM customers WHERE contact_type = 'customer'"_s).toInt(), server.figure(u"customers"_s));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM customers WHERE contact_type = 'supplier' AND area_zone IS NOT NULL"_s).toInt(),
        server.figure(u"suppliers"_s));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM customer_areas"_s).toInt(), server.figure(u"areas"_s));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM stock_movements"_s).toInt(), server.figure(u"stock movements"_s));
    // Every batch found its product: the export names products before their batches.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM batches WHERE product_id > 0"_s).toInt(), server.figure(u"batches"_s));
    // Pricing: the default list, promotions with their products, this month's target.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM price_lists WHERE is_default = 1"_s).toInt(), 1);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM promotions WHERE is_active = 1"_s).toInt(), 3);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM promotions WHERE product_id > 0"_s).toInt(), 2);
    // The tea promotion is on tea, named in both languages.
    EXPECT_TRUE(scalar(u"SELECT p.name FROM promotions r JOIN products p ON p.id = r.product_id WHERE r.name_bn = ?"_s,
        {u"চায়ে ১০% ছাড়"_s}).toString().startsWith(u"Black Tea"_s));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM sales_targets"_s).toInt(), 2);
    EXPECT_EQ(scalar(u"SELECT tax_enabled FROM app_settings WHERE id = 1"_s).toInt(), 1);
    EXPECT_EQ(scalar(u"SELECT business_type FROM app_settings WHERE id = 1"_s).toString(), u"grocery"_s);

    // The network goes away; a product made meanwhile stays here, queued.
    platform.connectivity->setOnline(false);
    const qint64 id = wait(ProductRepository(databaseProvider())
            .createProduct(QJsonObject{{u"name"_s, u"খেজুর গুড় ৫০০ গ্রাম"_s}, {u"salePrice"_s, 180}}));
    ASSERT_TRUE(spinUntil([&] { return list.total() == server.figure(u"products"_s) + 1; }));
    wait(syncControllerProvider().syncNow(true));
    EXPECT_TRUE(scalar(u"SELECT remote_id FROM products WHERE id = ?"_s, {id}).isNull());

    // Back online: the scheduler's own sync takes it up, with no one asking.
    platform.connectivity->setOnline(true);
    ASSERT_TRUE(spinUntil([&] { return !scalar(u"SELECT remote_id FROM products WHERE id = ?"_s, {id}).isNull(); }, 20000));
    const QString remote = scalar(u"SELECT remote_id FROM products WHERE id = ?"_s, {id}).toString();
    const ApiResponse r = wait(ApiClient::instance().getData(u"/inventory/products/"_s + remote));
    EXPECT_EQ(ApiClient::unwrap(r).toObject().value(u"name"_s).toString(), u"খেজুর গুড় ৫০০ গ্রাম"_s);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM sync_queues WHERE status <> 'synced'"_s).toInt(), 0);

    // Nothing the program asked on this road was unknown to the server.
    EXPECT_FALSE(server.errors().contains(u"unknown:"_s)) << server.errors().toStdString();
}

// The owner holds every permission that a menu entry asks for: a key the demo's
// catalogue lacks would hide that entry from the person trying the program.
TEST(DemoCompanyOwner, HoldsEveryPermissionTheMenuNames)
{
    const QStringList granted = DemoCompany::ownerPermissions();
    QStringList missing;
    std::function<void(const QList<MenuEntry>&)> walk = [&](const QList<MenuEntry>& entries) {
        for (const MenuEntry& e : entries) {
            for (const QString& p : e.permissions)
                if (!granted.contains(p) && !missing.contains(p))
                    missing << p;
            walk(e.children);
        }
    };
    walk(buildMenu());
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u", "_s).toStdString();
}

// The demo suppliers open with what the shop owed them: a supplier's balance above 0 is
// money the shop owes, so none starts below 0 (the supplier owing the shop) and most owe.
TEST(DemoCompanySuppliers, OpenWithWhatTheShopOwesThem)
{
    TestServer server;
    SyncStandIn sync(server);
    SessionStandIn session(server);
    DemoCompany::seed(sync, session);
    int suppliers = 0, owed = 0;
    for (const SyncStandIn::Record& r : sync.records("/accounting/contacts")) {
        if (r.body.value(u"contactType"_s).toString() != u"supplier"_s)
            continue;
        ++suppliers;
        const double opening = r.body.value(u"openingBalance"_s).toDouble();
        EXPECT_GE(opening, 0) << r.id;
        owed += opening > 0 ? 1 : 0;
    }
    ASSERT_GT(suppliers, 0);
    EXPECT_GT(owed, suppliers / 2);
}

// Every time of day the demo company's rows carry names its zone ("Z" or an offset): a
// device reads a time without one as its own local time, so a server in another zone
// would shift it. Dates alone ("2026-02-15") are days, not times, and need none.
TEST(DemoCompanyTimes, EveryTimeOfDayCarriesItsZone)
{
    TestServer server;
    SyncStandIn sync(server);
    SessionStandIn session(server);
    DemoCompany::seed(sync, session);
    static const QRegularExpression timeOfDay(u"^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}"_s);
    static const QRegularExpression zoned(u"(Z|[+-]\\d{2}:?\\d{2})$"_s);
    QStringList bare;
    for (const SyncStandIn::Change& c : sync.changeLog())
        for (auto it = c.row.begin(); it != c.row.end(); ++it) {
            const QString text = it.value().toString();
            if (timeOfDay.match(text).hasMatch() && !zoned.match(text).hasMatch())
                bare << QString::fromStdString(c.table) + u"."_s + it.key() + u" = "_s + text;
        }
    bare.removeDuplicates();
    EXPECT_TRUE(bare.isEmpty()) << bare.join(u"; "_s).toStdString();
}

// The demo company's first screens agree with each other, because they are all read
// from the same books: the dashboard's receivables, payables, cash and bank and the
// month's profit against the trial balance, the balance sheet, the profit and loss and
// the cash book.
TEST(DemoCompanyFigures, TheDashboardAndTheReportsAgree)
{
    TestServer server;
    SyncStandIn sync(server);
    SessionStandIn session(server);
    DemoCompany::seed(sync, session);
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(10, 0);
    const auto get = [&](const std::string& path) {
        const auto r = client.Get("/api" + path);
        EXPECT_TRUE(r && r->status == 200) << path;
        return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value(u"data"_s).toObject() : QJsonObject();
    };
    const QDate today = DemoCompany::today();
    const std::string day = today.toString(Qt::ISODate).toStdString();
    const std::string first = QDate(today.year(), today.month(), 1).toString(Qt::ISODate).toStdString();
    const QJsonObject dash = get("/accounting/reports/dashboard-full");
    const QJsonObject summary = get("/accounting/reports/dashboard-summary");
    const QJsonObject tb = get("/accounting/reports/trial-balance?asOfDate=" + day);
    const QJsonObject bs = get("/accounting/reports/balance-sheet?asOfDate=" + day);
    const QJsonObject pl = get("/accounting/reports/profit-loss?fromDate=" + first + "&toDate=" + day);

    // The trial balance by account type and kind, as the chart says.
    std::map<QString, QJsonObject> accounts;
    for (const auto& a : sync.records("/accounting/accounts"))
        accounts[a.body.value(u"code"_s).toString()] = a.body;
    double debits = 0, credits = 0, assets = 0, receivable = 0, payable = 0, money = 0, banks = 0;
    for (const QJsonValue& v : tb.value(u"rows"_s).toArray()) {
        const QJsonObject r = v.toObject();
        const double b = r.value(u"balance"_s).toDouble();
        (b > 0 ? debits : credits) += std::abs(b);
        const QJsonObject a = accounts[r.value(u"code"_s).toString()];
        const QString sub = a.value(u"accountSubtype"_s).toString();
        if (r.value(u"accountType"_s).toString() == u"asset"_s)
            assets += b;
        receivable += sub == u"receivable"_s ? b : 0;
        payable += sub == u"payable"_s ? -b : 0;
        money += sub == u"cash"_s || sub == u"bank"_s || sub == u"mobile_banking"_s ? b : 0;
        banks += sub == u"bank"_s || sub == u"mobile_banking"_s ? b : 0;
    }
    EXPECT_NEAR(debits, credits, 0.01) << "the trial balance balances";
    EXPECT_NE(debits, 0);
    EXPECT_NEAR(bs.value(u"assets"_s).toDouble(), assets, 0.01) << "the balance sheet's assets are the trial balance's";
    EXPECT_TRUE(bs.value(u"isBalanced"_s).toBool());
    EXPECT_NEAR(dash.value(u"arBalance"_s).toDouble(), receivable, 0.01);
    EXPECT_NEAR(dash.value(u"apBalance"_s).toDouble(), payable, 0.01);
    EXPECT_NEAR(dash.value(u"cashBalance"_s).toDouble(), money, 0.01) << "cash and bank";
    EXPECT_NEAR(summary.value(u"bankBalance"_s).toDouble(), banks, 0.01) << "the dashboard's bank is the books' bank";
    // The banking screen's total is the sum of the accounts' balances the server sends;
    // each account is one ledger account of the chart's bank and wallet accounts, so the
    // total is the books' bank.
    double bankingTotal = 0;
    std::set<QString> linked;
    const auto bankList = client.Get("/api/banking/accounts?limit=1000");
    ASSERT_TRUE(bankList && bankList->status == 200);
    for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(bankList->body)).object().value(u"data"_s).toArray()) {
        const QJsonObject a = v.toObject();
        if (!a.value(u"isActive"_s).toBool(true))
            continue;
        bankingTotal += a.value(u"currentBalance"_s).toDouble();
        const auto ledger = sync.record(a.value(u"ledgerAccountId"_s).toString().toStdString());
        ASSERT_TRUE(ledger) << "bank account " << a.value(u"id"_s).toString().toStdString() << " has no ledger account";
        EXPECT_EQ(ledger->body.value(u"bankAccountId"_s).toString(), a.value(u"id"_s).toString()) << "the two name each other";
        linked.insert(ledger->body.value(u"code"_s).toString());
    }
    EXPECT_GE(linked.size(), 3u);
    EXPECT_NEAR(bankingTotal, banks, 0.01) << "the banking screen's total is the books' bank";
    EXPECT_NEAR(bankingTotal, summary.value(u"bankBalance"_s).toDouble(), 0.01) << "and the dashboard's";
    EXPECT_NEAR(dash.value(u"revenue"_s).toDouble(), pl.value(u"revenue"_s).toDouble(), 0.01);
    EXPECT_NEAR(dash.value(u"netProfit"_s).toDouble(), pl.value(u"netProfit"_s).toDouble(), 0.01);
    const QJsonArray trend = dash.value(u"trendData"_s).toArray();
    ASSERT_FALSE(trend.isEmpty());
    EXPECT_NEAR(trend.last().toObject().value(u"revenue"_s).toDouble(), pl.value(u"revenue"_s).toDouble(), 0.01)
        << "this month's bar is the month's revenue";
    // The cash book of the cash account ends where its trial-balance row does.
    const QJsonObject cash = get("/accounting/reports/cash-book?accountCode=1110&fromDate=" + first + "&toDate=" + day);
    double cashRow = 0;
    for (const QJsonValue& v : tb.value(u"rows"_s).toArray())
        if (v.toObject().value(u"code"_s).toString() == u"1110"_s)
            cashRow = v.toObject().value(u"balance"_s).toDouble();
    EXPECT_NEAR(cash.value(u"closing"_s).toDouble(), cashRow, 0.01);
    EXPECT_NEAR(cash.value(u"closing"_s).toDouble(),
        cash.value(u"opening"_s).toDouble() + cash.value(u"totalIn"_s).toDouble() - cash.value(u"totalOut"_s).toDouble(), 0.01);

    // The party lists' totals are the books' receivable and payable: every customer's and
    // supplier's due, and beside the customers what walk-in sales still owe (a sale with
    // no contact is in the receivable and on no party's row).
    const auto listed = [&](const char* type) {
        const auto r = client.Get(std::string("/api/accounting/contacts?limit=1000&type=") + type);
        EXPECT_TRUE(r && r->status == 200) << type;
        double total = 0;
        int rows = 0;
        if (r)
            for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value(u"data"_s).toArray()) {
                total += v.toObject().value(u"outstandingBalance"_s).toDouble();
                ++rows;
            }
        EXPECT_GT(rows, 0) << type;
        return total;
    };
    double walkIn = 0;
    for (const auto& inv : sync.records("/accounting/invoices")) {
        const QJsonObject& b = inv.body;
        const QString status = b.value(u"status"_s).toString();
        if (b.value(u"invoiceType"_s).toString() == u"purchase"_s || status == u"draft"_s || status == u"cancelled"_s
            || status == u"voided"_s || !b.value(u"contactId"_s).toString().isEmpty())
            continue;
        walkIn += b.value(u"totalAmount"_s).toDouble() - b.value(u"paidAmount"_s).toDouble();
    }
    // A walk-in buyer leaves nothing owing on the demo: what is owed is a customer's.
    EXPECT_NEAR(walkIn, 0, 0.005) << "a demo walk-in sale is left owing";
    // Posted journal entries post to the receivable and payable without a party too.
    double journalReceivable = 0, journalPayable = 0;
    for (const auto& je : sync.records("/accounting/journal-entries")) {
        if (je.body.value(u"status"_s).toString() != u"posted"_s)
            continue;
        for (const QJsonValue& v : je.body.value(u"lines"_s).toArray()) {
            const QJsonObject l = v.toObject();
            const QString sub = accounts[l.value(u"account"_s).toObject().value(u"code"_s).toString()].value(u"accountSubtype"_s).toString();
            const double net = l.value(u"debitAmount"_s).toDouble() - l.value(u"creditAmount"_s).toDouble();
            journalReceivable += sub == u"receivable"_s ? net : 0;
            journalPayable += sub == u"payable"_s ? -net : 0;
        }
    }
    EXPECT_NEAR(listed("customer") + walkIn + journalReceivable, dash.value(u"arBalance"_s).toDouble(), 0.01)
        << "the customers' dues, the walk-in sales' and the journal's are the receivable";
    EXPECT_NEAR(listed("vendor") + journalPayable, dash.value(u"apBalance"_s).toDouble(), 0.01)
        << "the suppliers' dues and the journal's are the payable";
    // A document posts its own entry: no journal entry of the demo books it again.
    std::set<QString> posted;
    for (const auto& e : sync.journal())
        if (e.kind != u"journal"_s && e.kind != u"reversal"_s && !e.number.isEmpty())
            posted.insert(e.number);
    for (const auto& e : sync.journal())
        if (e.kind == u"journal"_s)
            for (const QString& number : posted)
                EXPECT_FALSE(e.description.contains(number))
                    << e.number.toStdString() << " posts " << number.toStdString() << " again";
}

// An http:// address off this machine is refused by the program itself, before it
// signs anyone in, with a message that says why.
TEST(DemoServerAddress, PlainHttpOffLoopbackStopsTheProgram)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"BROVAN_SERVER_URL"_s, u"http://owner:pw-in-the-address@192.0.2.10:8080"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(env);
    program.start(requiredTestPath("BROVAN_ERP_PATH"), {});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 2);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(err.contains(u"http://192.0.2.10:8080"_s) && err.contains(u"https://"_s)) << err.toStdString();
    EXPECT_FALSE(err.contains(u"pw-in-the-address"_s)) << "a password in the address is never printed";
}

// The server program answers what it does not know with 404 and logs it (a mistyped
// write route included), logs a fault with the status it gave, answers the lists the
// screens ask for even when they are empty, and stops at once on TERM.
TEST(DemoServerProgram, LogsWhatItRefusesAndStopsAtOnce)
{
    // Tokens off: the raw requests below carry none.
    DemoServerProcess server({u"--fail-every"_s, u"2"_s, u"--no-auth"_s});
    ASSERT_FALSE(server.url().isEmpty()) << "the server program did not start";
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(5, 0);
    const auto status = [&](const char* method, const char* path) {
        httplib::Request req;
        req.method = method;
        req.path = path;
        req.body = "{}";
        req.set_header("Content-Type", "application/json");
        const auto r = client.send(req);
        return r ? r->status : -1;
    };
    EXPECT_EQ(status("DELETE", "/api/attachments"), 404); // write 1
    EXPECT_EQ(status("POST", "/api/inventory/prodcts"), 503); // write 2: the fault
    EXPECT_EQ(status("POST", "/api/inventory/prodcts"), 404); // write 3: no such list
    for (int i = 1; i <= 10; ++i) {
        const std::string path = "/api/inventory/products/prd-" + std::to_string(i) + "/variants";
        const auto r = client.Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 200) << path;
        EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value(u"data"_s).isArray()) << path;
    }
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(server.stop(3000)) << "the server must not hang on its way out";
    EXPECT_LT(t.elapsed(), 3000);
    const QString log = server.errors();
    EXPECT_TRUE(log.contains(u"unknown: DELETE /api/attachments -> 404"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"503 POST /api/inventory/prodcts -> 503"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"unknown: POST /api/inventory/prodcts -> 404"_s)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"/variants"_s)) << "an empty variant list is no unknown route";
}

TEST(DemoServerProgram, RefusesAnEmptyNumber)
{
    for (const QStringList& args : {QStringList{u"--port"_s, QString()}, QStringList{u"--fail-every"_s, QString()},
             QStringList{u"--delay-ms"_s, u"5x"_s}, QStringList{u"--port"_s}}) {
        QProcess p;
        p.start(requiredTestPath("STAND_IN_SERVER_PATH"), args);
        ASSERT_TRUE(p.waitForFinished(10000)) << args.join(u' ').toStdString();
        EXPECT_EQ(p.exitCode(), 2) << args.join(u' ').toStdString();
    }
}

} // namespace demo_road_test
} // namespace brovan
