// The new-sale form against the stand-in over real HTTP and an encrypted database: a
// quick sale whose answer was lost after the server committed is one invoice when it
// is sent again (its client request id stays with the cart); a form closed during the
// call still leaves the cart empty; an edit keeps the invoice's "bkash", every stored
// line, and changes only what the user changed; the discount goes out as a
// percent to 6 decimals; the previous due is fetched again after a sale; the
// keep-excess flag is the choice the form still shows.
#include "core/database/scope_ticket.h"
#include "core/network/api_client.h"
#include "core/network/money_write.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "features/contacts/data/contact_repository.h"
#include "features/inventory/catalogue_test_env.h"
#include "core/l10n/localization.h"
#include "core/ui/snack_bus.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "support/language_scope.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "features/sales/providers/cart_notifier.h"
#include "features/sales/providers/invoice_list_controller.h"
#include "features/sales/providers/new_sale_controller.h"
#include "features/sales/providers/sales_return_controller.h"

#include "support/page_day.h"
#include "support/qml_harness.h"
#include "support/scoped_time_zone.h"
#include "core/utils/business_day.h"

#include <QJsonArray>
#include <QQmlEngine>
#include <functional>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace new_sale_flow_test {

class NewSaleFlowTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        grantOnly({u"sales.invoice.create"_s, u"accounting.invoice.delete"_s});
    }
    void TearDown() override
    {
        // An edit starts a sync run; it ends before the database goes.
        spinUntil([] { return !syncControllerProvider().isSyncing(); });
        resetSyncForTests();
        resetCartForTests();
        CatalogueTest::TearDown();
    }
    Product saleProduct(const QString& name, double price, const QString& remoteId)
    {
        ProductsCompanion r = ProductsCompanion::insert(name);
        r.salePrice = price;
        r.remoteId = remoteId;
        const qint64 id = wait(database->run([r](DbConnection& c) { return c.insert(r); }));
        return wait(database->selectOne(database->products(), u"WHERE id = ?"_s, {id}));
    }
    Customer customer(const QString& name, const QString& remoteId, double opening)
    {
        CustomersCompanion r = CustomersCompanion::insert(name);
        r.remoteId = remoteId;
        r.openingBalance = opening;
        const qint64 id = wait(database->run([r](DbConnection& c) { return c.insert(r); }));
        standIn.seedRecord("/accounting/contacts", remoteId.toStdString(),
            QJsonObject{{u"name"_s, name}, {u"openingBalance"_s, opening}});
        return wait(database->selectOne(database->customers(), u"WHERE id = ?"_s, {id}));
    }
    std::unique_ptr<NewSaleController> form(const QString& invoiceId = {})
    {
        auto f = std::make_unique<NewSaleController>();
        f->setInvoiceId(invoiceId);
        EXPECT_TRUE(spinUntil([&] { return f->productMatches()->rowCount() > 0 && f->summaryReady() && !f->loading(); }));
        return f;
    }
    std::vector<QJsonObject> bodiesTo(const std::string& method, const std::string& path)
    {
        std::vector<QJsonObject> out;
        for (const auto& r : server.requestsTo(method, path))
            out.push_back(r.json().object());
        return out;
    }
    void send(NewSaleController& f)
    {
        wait(f.submit());
    }
    // Karim's sale of tea for 1,200 with nothing paid, its answer lost after the server
    // stored it: the form that holds it, the sale in doubt.
    std::unique_ptr<NewSaleController> karimsTeaSaleInDoubt()
    {
        const Product tea = saleProduct(u"Tea"_s, 1200, u"p-tea"_s);
        auto f = form();
        cartProvider().setCustomer(customer(u"Karim"_s, u"c-karim"_s, 0));
        cartProvider().addProduct(tea);
        f->setReceivedText(u"0"_s);
        standIn.inject({"POST", "/accounting/invoices/quick-sale", 0, {}, 0, true, 1});
        send(*f);
        return f;
    }
    // Karim's sale in doubt, sent again while the form says 500 was received and holds a
    // note; the answer to `heldPrefix` is held while the session ends, once `arrived`
    // requests have come to `waitFor`. What the next session then saw: the stored
    // invoice's id, what was told, how often the form said saved, and whether it is still
    // busy.
    struct EndedWhileHeld {
        std::string stored;
        QStringList told;
        int saved = 0;
        bool submitting = false;
    };
    EndedWhileHeld heldSaleWhoseSessionEndsWhile(const char* heldPrefix, const std::string& waitFor, size_t arrived)
    {
        EndedWhileHeld out;
        auto f = karimsTeaSaleInDoubt();
        EXPECT_TRUE(f->saleInDoubt());
        f->setReceivedText(u"500"_s);
        f->setNotes(u"gift wrap"_s);
        QObject::connect(f.get(), &FormController::notice, [&](const QString& text, const QString&) { out.told << text; });
        QObject::connect(&SnackBus::instance(), &SnackBus::showRequested, f.get(),
            [&](const QString& text, const QString&, int) { out.told << text; });
        QSignalSpy saved(f.get(), &FormController::saved);
        // Held long enough for the session to end while it is answered on a busy machine.
        standIn.inject({"POST", heldPrefix, 0, {}, 1500});
        auto sending = f->submit();
        EXPECT_TRUE(spinUntil([&] { return bodiesTo("POST", waitFor).size() == arrived; }));
        ScopeTicket::endSession();
        wait(std::move(sending));
        spinFor(50);
        const auto invoices = standIn.records("/accounting/invoices");
        EXPECT_EQ(invoices.size(), 1u);
        out.stored = invoices.empty() ? std::string() : invoices[0].id;
        out.saved = int(saved.count());
        out.submitting = f->submitting();
        return out;
    }
    int summaryReads(const char* contact) const
    {
        return server.count("GET", "/api/accounting/contacts/" + std::string(contact) + "/summary");
    }
    // An invoice of Karim's on the server, paid in part by a method of its own.
    QJsonObject seedKarimInvoice(const std::string& id, const QString& method)
    {
        const QJsonObject seeded{{u"invoiceType"_s, u"sales"_s}, {u"invoiceNumber"_s, QString::fromStdString(id)},
            {u"invoiceDate"_s, u"2026-03-02"_s}, {u"contactId"_s, u"c-karim"_s}, {u"notes"_s, u"deliver by noon"_s},
            {u"paidAmount"_s, 100}, {u"paymentMethod"_s, method},
            {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"p-tea"_s}, {u"description"_s, u"Tea"_s}, {u"quantity"_s, 4},
                           {u"unitPrice"_s, 50}}}}};
        standIn.seedRecord("/accounting/invoices", id, seeded);
        standIn.seedRecord("/accounting/payments", "pay-" + id,
            QJsonObject{{u"invoiceId"_s, QString::fromStdString(id)}, {u"amount"_s, 100}, {u"paymentMethod"_s, method}});
        return standIn.record(id)->body;
    }
    // A QML view in a program window, and its items by object name along the visual
    // tree (a Repeater's rows are no QObject children of the page).
    struct Shown {
        std::unique_ptr<QQmlEngine> engine;
        std::unique_ptr<QQuickWindow> window;
        QmlLoad load;
        QQuickItem* root = nullptr;
        QQuickItem* item(const QString& name, QQuickItem* at = nullptr) const
        {
            at = at ? at : root;
            if (at->objectName() == name)
                return at;
            for (QQuickItem* child : at->childItems())
                if (QQuickItem* hit = item(name, child))
                    return hit;
            return nullptr;
        }
        bool focusWithin(QQuickItem* outer) const
        {
            for (QQuickItem* i = window->activeFocusItem(); i; i = i->parentItem())
                if (i == outer)
                    return true;
            return false;
        }
    };
    std::unique_ptr<Shown> show(const QUrl& url, const QVariantMap& properties = {})
    {
        auto v = std::make_unique<Shown>();
        v->engine = makeEngine();
        v->window = makeProgramWindow(*v->engine);
        v->load = loadQml(*v->engine, url, properties);
        EXPECT_TRUE(v->load.ok()) << qPrintable(v->load.problems.join(u'\n'));
        v->root = qobject_cast<QQuickItem*>(v->load.object.get());
        if (!v->root)
            return v;
        v->root->setParentItem(v->window->contentItem());
        v->root->setSize(QSizeF(1366, 800));
        v->window->resize(1366, 800);
        v->window->show();
        QCoreApplication::processEvents();
        return v;
    }
};

TEST_F(NewSaleFlowTest, ALostAnswerSentAgainIsOneInvoice)
{
    const Product tea = saleProduct(u"Tea"_s, 120, u"p-tea"_s);
    auto f = form();
    cartProvider().addProduct(tea);
    standIn.inject({"POST", "/accounting/invoices/quick-sale", 0, {}, 0, true, 1});
    QSignalSpy saved(f.get(), &FormController::saved);
    send(*f);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(cartProvider().itemCount(), 1); // a failure keeps the cart for another try
    send(*f);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(cartProvider().itemCount(), 0);
    const auto bodies = bodiesTo("POST", "/api/accounting/invoices/quick-sale");
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_FALSE(bodies[0].value(u"clientRequestId"_s).toString().isEmpty());
    EXPECT_EQ(bodies[0].value(u"clientRequestId"_s), bodies[1].value(u"clientRequestId"_s));
    EXPECT_EQ(standIn.records("/accounting/invoices").size(), 1u);
    EXPECT_FALSE(MoneyWrites::inDoubt(NewSaleController::saleKey())); // the next sale gets a new id
}

// The sale form never sells stock past its expiry date by itself (yesterday's batch is
// past it; today's sells to the end of the day, as tomorrow's does); where the shop's
// settings allow it, the sale goes and the form warns, naming the batch.
TEST_F(NewSaleFlowTest, StockPastItsExpiryIsRefusedUnlessTheShopSellsIt)
{
    const QDate today = BusinessDay::dayOf(Platform::clock().now());
    const auto at = [&](int days) { return QDateTime(today.addDays(days), QTime(0, 0)).toSecsSinceEpoch(); };
    const Product napa = saleProduct(u"Napa"_s, 10, u"p-napa"_s);
    const auto stock = [&](const char* table, int days, double qty) {
        wait(database->run([=](DbConnection& c) {
            if (QByteArray(table) == "batches")
                c.execute(u"INSERT INTO batches (product_id, batch_number, expiry_date, received_qty, current_qty) VALUES (?, ?, ?, ?, ?)"_s,
                    {napa.id, u"B%1"_s.arg(days), at(days), qty, qty});
            else
                c.execute(u"INSERT INTO pharmacy_batches (product_id, product_name, batch_number, expiry_date, quantity) "
                          u"VALUES (?, 'Napa', ?, ?, ?)"_s,
                    {napa.id, u"M%1"_s.arg(days), at(days), qty});
        }));
    };
    stock("batches", -1, 5);
    stock("pharmacy_batches", 0, 5);
    stock("batches", 1, 2);
    struct Case {
        double sold;
        bool allowed;
        const char16_t* named; // empty: sold without a word
        bool sent;
    };
    // In date: today's 5 and tomorrow's 2.
    const Case cases[] = {{7, false, u"", true}, {8, false, u"B-1", false}, {8, true, u"B-1", true}};
    for (const Case& c : cases) {
        standIn.setSettings(QJsonObject{{u"transactionSettings"_s, QJsonObject{{u"allowExpiredSale"_s, c.allowed}}}});
        auto f = form();
        cartProvider().clearCart();
        cartProvider().addProduct(napa);
        cartProvider().updateQuantity(napa.id, c.sold);
        QStringList errors;
        QObject::connect(f.get(), &FormController::notice, [&](const QString& text, const QString&) { errors << text; });
        QStringList bar;
        QObject::connect(&SnackBus::instance(), &SnackBus::showRequested, f.get(), [&](const QString& text, const QString&, int) { bar << text; });
        const size_t before = bodiesTo("POST", "/api/accounting/invoices/quick-sale").size();
        send(*f);
        EXPECT_EQ(bodiesTo("POST", "/api/accounting/invoices/quick-sale").size() - before, c.sent ? 1u : 0u) << c.sold;
        const QString named = QString::fromUtf16(c.named);
        const QStringList told = errors + bar;
        EXPECT_EQ(!told.filter(u"Napa:"_s).isEmpty(), !named.isEmpty()) << told.join(u" | "_s).toStdString();
        if (!named.isEmpty() && !told.filter(u"Napa:"_s).isEmpty())
            EXPECT_TRUE(told.filter(u"Napa:"_s).first().contains(named));
        EXPECT_EQ(cartProvider().itemCount(), c.sent ? 0 : 1);
        EXPECT_FALSE(f->submitting());
    }
}

// A sale whose session ends on its way (a sign-out, another sign-in, a switch to another
// company's file) is the last company's: while the shop's settings are still being read
// for its expired stock it is not sent at all (the next session's server would book it),
// and once sent its answer is told to nobody; the form takes input again either way.
TEST_F(NewSaleFlowTest, ASaleWhoseSessionEndsOnItsWayIsNeitherSentIntoTheNextNorTold)
{
    const QDate today = BusinessDay::dayOf(Platform::clock().now());
    const Product napa = saleProduct(u"Napa"_s, 10, u"p-napa"_s);
    wait(database->run([&](DbConnection& c) {
        c.execute(u"INSERT INTO batches (product_id, batch_number, expiry_date, received_qty, current_qty) VALUES (?, ?, ?, ?, ?)"_s,
            {napa.id, u"B-1"_s, QDateTime(today.addDays(-1), QTime(0, 0)).toSecsSinceEpoch(), 5, 5});
    }));
    standIn.setSettings(QJsonObject{{u"transactionSettings"_s, QJsonObject{{u"allowExpiredSale"_s, true}}}});
    struct Case {
        const char* name;
        SyncStandIn::Fault late;
        size_t sent;
    };
    // The answers are held long enough for the session to end while they are on their
    // way on a busy machine, and every read of the settings in that time is held (not
    // only the first, which another reader may have asked for).
    const Case cases[] = {{"ends while the settings are read", {"GET", "/settings", 0, {}, 1500, false, 3}, 0u},
        {"ends while the sale is answered", {"POST", "/accounting/invoices/quick-sale", 0, {}, 1500}, 1u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = form();
        cartProvider().clearCart();
        cartProvider().addProduct(napa);
        QStringList told;
        QObject::connect(f.get(), &FormController::notice, [&](const QString& text, const QString&) { told << text; });
        QObject::connect(&SnackBus::instance(), &SnackBus::showRequested, f.get(),
            [&](const QString& text, const QString& kind, int) {
                if (kind != u"warning"_s) // the expired batch named as the sale goes
                    told << text;
            });
        QSignalSpy saved(f.get(), &FormController::saved);
        const size_t before = bodiesTo("POST", "/api/accounting/invoices/quick-sale").size();
        const std::string latePath = "/api" + c.late.pathPrefix;
        const int asked = server.count(c.late.method, latePath);
        standIn.inject(c.late);
        auto sending = f->submit();
        ASSERT_TRUE(spinUntil([&] { return server.count(c.late.method, latePath) > asked; }));
        ScopeTicket::endSession();
        wait(std::move(sending));
        spinFor(50);
        EXPECT_EQ(bodiesTo("POST", "/api/accounting/invoices/quick-sale").size() - before, c.sent);
        EXPECT_TRUE(told.isEmpty()) << told.join(u" | "_s).toStdString();
        EXPECT_EQ(saved.count(), 0);
        EXPECT_FALSE(f->submitting());
        EXPECT_FALSE(cartProvider().checkoutRunning());
    }
}

// A held sale retried as it went (its cart gone with a restart) or sent again from the
// form that still holds its lines, whose session ends on its way, is the last company's
// too: ended before it leaves it does not go at all and stays held, ended while it is
// answered its answer is told to nobody.
TEST_F(NewSaleFlowTest, AHeldSaleRetriedWhileItsSessionEndsIsNeitherSentIntoTheNextNorTold)
{
    const Product tea = saleProduct(u"Tea"_s, 120, u"p-tea"_s);
    struct Case {
        const char* name;
        bool endsBeforeItGoes;
        bool fromTheForm;
        size_t sent;
        bool stillHeld;
    };
    const Case cases[] = {{"ends before the form's resend goes", true, true, 0u, true},
        {"ends before the retry goes", true, false, 0u, true}, {"ends while the retry is answered", false, false, 1u, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = form();
        if (!MoneyWrites::inDoubt(NewSaleController::saleKey())) {
            cartProvider().clearCart();
            cartProvider().addProduct(tea);
            standIn.inject({"POST", "/accounting/invoices/quick-sale", 503, QJsonObject{{u"message"_s, u"busy"_s}}, 0, false, 1});
            send(*f);
            ASSERT_TRUE(f->saleInDoubt());
        }
        QStringList told;
        QObject context;
        QObject::connect(&SnackBus::instance(), &SnackBus::showRequested, &context,
            [&](const QString& text, const QString&, int) { told << text; });
        QObject::connect(f.get(), &FormController::notice, &context, [&](const QString& text, const QString&) { told << text; });
        QSignalSpy saved(f.get(), &FormController::saved);
        const size_t before = bodiesTo("POST", "/api/accounting/invoices/quick-sale").size();
        if (c.fromTheForm) {
            ASSERT_EQ(cartProvider().itemCount(), 1);
            auto sending = f->submit();
            ScopeTicket::endSession(); // while the held request is made sure of in the file
            wait(std::move(sending));
            EXPECT_FALSE(f->submitting());
            EXPECT_EQ(saved.count(), 0);
        } else if (c.endsBeforeItGoes) {
            auto retry = NewSaleController::retryHeldSale();
            ScopeTicket::endSession(); // while the held request is made sure of in the file
            wait(std::move(retry));
        } else {
            // Held long enough for the session to end while it is answered on a busy machine.
            standIn.inject({"POST", "/accounting/invoices/quick-sale", 0, {}, 1500});
            auto retry = NewSaleController::retryHeldSale();
            ASSERT_TRUE(spinUntil([&] { return bodiesTo("POST", "/api/accounting/invoices/quick-sale").size() > before; }));
            ScopeTicket::endSession();
            wait(std::move(retry));
        }
        spinFor(50);
        EXPECT_EQ(bodiesTo("POST", "/api/accounting/invoices/quick-sale").size() - before, c.sent);
        EXPECT_TRUE(told.isEmpty()) << told.join(u" | "_s).toStdString();
        EXPECT_EQ(MoneyWrites::inDoubt(NewSaleController::saleKey()), c.stillHeld);
        EXPECT_FALSE(cartProvider().checkoutRunning());
    }
    EXPECT_EQ(standIn.records("/accounting/invoices").size(), 1u);
}

TEST_F(NewSaleFlowTest, ClosingTheFormDuringTheCallStillEmptiesTheCart)
{
    const Product tea = saleProduct(u"Tea"_s, 120, u"p-tea"_s);
    auto f = form();
    cartProvider().addProduct(tea);
    standIn.inject({"POST", "/accounting/invoices/quick-sale", 0, {}, 300, false, 1});
    f->submit();
    f.reset(); // the screen closes while the request runs
    EXPECT_TRUE(spinUntil([] { return cartProvider().itemCount() == 0; }));
    EXPECT_EQ(standIn.records("/accounting/invoices").size(), 1u);
}

TEST_F(NewSaleFlowTest, TheBodyCarriesTheDiscountPercentAndOnlyWhatIsSet)
{
    const Product pin = saleProduct(u"Pin"_s, 3, u"p-pin"_s);
    const Product loose = saleProduct(u"Loose"_s, 5, QString());
    auto f = form();
    cartProvider().addProduct(pin);
    f->setDiscountText(u"1"_s);
    QuickSaleRequest r = f->buildRequest();
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_DOUBLE_EQ(r.items[0].discountPct, 33.333333);
    cartProvider().addProduct(loose);
    send(*f);
    const auto bodies = bodiesTo("POST", "/api/accounting/invoices/quick-sale");
    ASSERT_EQ(bodies.size(), 1u);
    const QJsonObject b = bodies[0];
    // A walk-in sale without due date, notes or advance: exactly these members.
    QStringList keys = b.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{u"clientRequestId"_s, u"invoiceDate"_s, u"invoiceType"_s, u"items"_s, u"paidAmount"_s,
                        u"paymentMethod"_s}));
    const QJsonArray items = b.value(u"items"_s).toArray();
    EXPECT_EQ(items.at(0).toObject().value(u"productId"_s).toString(), u"p-pin"_s);
    EXPECT_FALSE(items.at(1).toObject().contains(u"productId"_s)); // no server id yet: the description alone
    EXPECT_EQ(items.at(1).toObject().value(u"description"_s).toString(), u"Loose"_s);
}

// The discount is worked out when it is typed, not when lines change: a discount that was
// the whole bill stays after a line goes, and the bill it now exceeds is given away, not
// turned into money owed to the customer. What goes to the server is what the form shows.
TEST_F(NewSaleFlowTest, ADiscountBeyondTheLinesLeftGivesNoLineBelowNothing)
{
    const Product tea = saleProduct(u"Tea"_s, 800, u"p-tea"_s);
    const Product salt = saleProduct(u"Salt"_s, 200, u"p-salt"_s);
    auto f = form();
    cartProvider().addProduct(tea);
    cartProvider().addProduct(salt);
    f->setDiscountText(u"500"_s);
    cartProvider().removeProduct(tea.id); // 500 off a bill of 200 now
    ASSERT_DOUBLE_EQ(f->discount(), 500);
    EXPECT_DOUBLE_EQ(f->grandTotal(), 0);
    const QuickSaleRequest r = f->buildRequest();
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_DOUBLE_EQ(r.items[0].discountPct, 100);
}

// The invoice is stored at the VAT and total the form showed when the sale was made,
// and a unit brought back is refunded what the return form offered: the server works
// the lines out from the percent they carry in the same four-decimal steps as the
// forms, so a discount whose percent is not exact (63.30 of 2346 is 2.698210 % when
// sent) leaves no paisa between a form and what is stored.
TEST_F(NewSaleFlowTest, TheInvoiceAndItsReturnAreStoredAtTheFiguresTheFormsShowed)
{
    grantOnly({u"sales.invoice.create"_s, u"accounting.invoice.create"_s});
    struct Case {
        double price, qty, vatRate;
        const char16_t* discount;
    };
    const Case cases[] = {{782, 3, 5, u"63.30"}, {99.99, 1, 15, u"12.50"}, {45, 7, 7.5, u"10"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.discount).toStdString());
        ProductsCompanion r = ProductsCompanion::insert(u"Oil %1"_s.arg(++n));
        r.salePrice = c.price;
        r.vatRate = c.vatRate;
        r.remoteId = u"p-oil-%1"_s.arg(n);
        const qint64 pid = wait(database->run([r](DbConnection& db) { return db.insert(r); }));
        const Product p = wait(database->selectOne(database->products(), u"WHERE id = ?"_s, {pid}));
        auto f = form();
        cartProvider().addProduct(p);
        cartProvider().updateQuantity(p.id, c.qty);
        f->setDiscountText(QString::fromUtf16(c.discount));
        f->setReceivedText(u"100"_s);
        const double shownVat = Rounding::halfUp(f->vatAmount(), 2);
        const double shownTotal = Rounding::halfUp(f->grandTotal(), 2);
        send(*f);
        const auto bodies = bodiesTo("POST", "/api/accounting/invoices/quick-sale");
        ASSERT_EQ(bodies.size(), size_t(n));
        std::optional<QJsonObject> stored;
        for (const auto& rec : standIn.records("/accounting/invoices"))
            if (rec.body.value(u"clientRequestId"_s) == bodies.back().value(u"clientRequestId"_s))
                stored = rec.body;
        ASSERT_TRUE(stored);
        EXPECT_DOUBLE_EQ(stored->value(u"taxAmount"_s).toDouble(), shownVat);
        EXPECT_DOUBLE_EQ(stored->value(u"totalAmount"_s).toDouble(), shownTotal);
        // Its VAT invoice's one line comes to the same total.
        const QJsonObject form = ApiClient::unwrap(wait(ApiClient::instance().getData(
            u"/accounting/reports/mushak-6-3/"_s + stored->value(u"id"_s).toString()))).toObject();
        const QJsonArray formLines = form.value(u"items"_s).toArray();
        ASSERT_EQ(formLines.size(), 1);
        EXPECT_DOUBLE_EQ(formLines.at(0).toObject().value(u"lineTotal"_s).toDouble(), shownTotal) << "the VAT invoice's line";
        resetCartForTests();

        SalesReturnController ret;
        ret.setInvoiceNumber(stored->value(u"invoiceNumber"_s).toString());
        wait(ret.runLookup());
        ASSERT_TRUE(ret.hasSale());
        ret.increase(0);
        const double offered = ret.refundTotal();
        ASSERT_GT(offered, 0);
        ASSERT_TRUE(wait(ret.runSubmit()));
        const auto returns = standIn.records("/pos/return");
        ASSERT_EQ(returns.size(), size_t(n));
        std::optional<QJsonObject> back;
        for (const auto& rec : returns)
            if (rec.body.value(u"originalInvoiceNumber"_s) == stored->value(u"invoiceNumber"_s))
                back = rec.body;
        ASSERT_TRUE(back);
        EXPECT_DOUBLE_EQ(back->value(u"refund"_s).toDouble(), offered) << "the return form offered another refund";
    }
}

// A customer made on this device goes to the server before the sale that names it: the
// sale went as a walk-in sale before, its credit booked to nobody. A customer the server
// refuses holds the sale back, cart and all.
TEST_F(NewSaleFlowTest, ASaleForACustomerMadeHereWaitsForThatCustomer)
{
    const Product tea = saleProduct(u"Tea"_s, 900, u"p-tea"_s);
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "taken");
        NewContact n;
        n.name = refused ? u"Refused Store"_s : u"Rahim Store"_s;
        n.phone = u"0171"_s;
        const qint64 id = wait(ContactService(ContactRepository(*database)).addContact(n));
        if (refused)
            standIn.inject({"POST", "/accounting/contacts", 422, QJsonObject{{u"message"_s, u"phone is taken"_s}}});
        cartProvider().setCustomer(wait(database->selectOne(database->customers(), u"WHERE id = ?"_s, {id})));
        auto f = form();
        cartProvider().addProduct(tea);
        QSignalSpy saved(f.get(), &FormController::saved);
        send(*f);
        const auto bodies = bodiesTo("POST", "/api/accounting/invoices/quick-sale");
        if (refused) {
            EXPECT_EQ(saved.count(), 0);
            EXPECT_TRUE(bodies.empty());
            EXPECT_EQ(cartProvider().itemCount(), 1);
            cartProvider().clearCart();
            continue;
        }
        EXPECT_EQ(saved.count(), 1);
        ASSERT_EQ(bodies.size(), 1u);
        const QString remote = wait(database->scalar(u"SELECT remote_id FROM customers WHERE id = ?"_s, {id})).toString();
        ASSERT_FALSE(remote.isEmpty());
        EXPECT_EQ(bodies[0].value(u"contactId"_s).toString(), remote);
    }
}

TEST_F(NewSaleFlowTest, ThePreviousDueIsFetchedAgainAfterASale)
{
    const Product tea = saleProduct(u"Tea"_s, 500, u"p-tea"_s);
    const Customer karim = customer(u"Karim"_s, u"c-karim"_s, 100);
    cartProvider().setCustomer(karim);
    auto f = form();
    EXPECT_DOUBLE_EQ(f->previousDue(), 100);
    cartProvider().addProduct(tea);
    send(*f); // nothing paid: 500 more owed
    cartProvider().setCustomer(karim);
    EXPECT_TRUE(spinUntil([&] { return f->summaryReady() && f->previousDue() == 600; }));
    auto second = form(); // and a form opened afterwards reads it afresh too
    EXPECT_DOUBLE_EQ(second->previousDue(), 600);
}

TEST_F(NewSaleFlowTest, TheKeepExcessFlagIsTheChoiceStillShown)
{
    const Product tea = saleProduct(u"Tea"_s, 500, u"p-tea"_s);
    const Product salt = saleProduct(u"Salt"_s, 20, u"p-salt"_s);
    cartProvider().setCustomer(customer(u"Karim"_s, u"c-karim"_s, 100));
    auto f = form();
    cartProvider().addProduct(tea);
    f->billOnly();
    EXPECT_EQ(f->receivedText(), Fmt::localiseDigits(u"500.00"_s));
    f->full();
    EXPECT_EQ(f->receivedText(), Fmt::localiseDigits(u"600.00"_s));
    EXPECT_EQ(f->effectiveExcess(), u"advance"_s);
    f->setReceivedText(u"650"_s);
    EXPECT_TRUE(f->allDuesCleared());
    EXPECT_DOUBLE_EQ(f->leftOnAccount(), 50);
    EXPECT_TRUE(f->confirmBeforeCompleting());
    EXPECT_TRUE(f->buildRequest().keepExcessAsAdvance);
    cartProvider().addProduct(salt); // the total moved: the choice lapses on screen
    EXPECT_EQ(f->effectiveExcess(), u"none"_s);
    EXPECT_FALSE(f->confirmBeforeCompleting());
    EXPECT_FALSE(f->buildRequest().keepExcessAsAdvance);
    QSignalSpy asked(f.get(), &NewSaleController::confirmationRequested);
    f->chooseExcess(u"advance"_s);
    f->complete();
    EXPECT_EQ(asked.count(), 1); // money left on account asks first
    EXPECT_EQ(server.count("POST", "/api/accounting/invoices/quick-sale"), 0);
}

TEST_F(NewSaleFlowTest, AnEditKeepsBkashAndEveryLineAndChangesOnlyTheNotes)
{
    const Product tea = saleProduct(u"Tea"_s, 50, u"p-tea"_s);
    const Customer karim = customer(u"Karim"_s, u"c-karim"_s, 0);
    const QJsonObject seeded{{u"invoiceType"_s, u"sales"_s}, {u"invoiceNumber"_s, u"INV-9"_s},
        {u"invoiceDate"_s, u"2026-03-02"_s}, {u"dueDate"_s, u"2026-03-20"_s}, {u"contactId"_s, u"c-karim"_s},
        {u"notes"_s, u"first"_s}, {u"paidAmount"_s, 100}, {u"paymentMethod"_s, u"bkash"_s},
        {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"p-tea"_s}, {u"description"_s, u"Tea"_s}, {u"quantity"_s, 4},
                       {u"unitPrice"_s, 50}}}}};
    standIn.seedRecord("/accounting/invoices", "inv-9", seeded);
    standIn.seedRecord("/accounting/payments", "pay-1",
        QJsonObject{{u"invoiceId"_s, u"inv-9"_s}, {u"paymentNumber"_s, u"PAY-1"_s}, {u"amount"_s, 100}, {u"paymentMethod"_s, u"bkash"_s}});
    const QJsonObject before = standIn.record("inv-9")->body;

    auto f = form(u"inv-9"_s);
    EXPECT_EQ(f->paymentMethod(), u"bkash"_s);
    EXPECT_EQ(f->customerLocalId(), karim.id);
    EXPECT_EQ(f->receivedText(), Fmt::localiseDigits(u"100"_s));
    EXPECT_EQ(f->dueDate(), QDate(2026, 3, 20));
    EXPECT_EQ(cartProvider().itemCount(), 1);
    f->setNotes(u"second"_s);
    send(*f);
    const auto patches = bodiesTo("PATCH", "/api/accounting/invoices/inv-9");
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_FALSE(patches[0].contains(u"invoiceType"_s));
    EXPECT_FALSE(patches[0].contains(u"clientRequestId"_s));
    QJsonObject after = standIn.record("inv-9")->body;
    for (const char* derived : {"subtotal", "discountAmount", "taxAmount", "totalAmount", "grandTotal", "status"})
        after.remove(QString::fromLatin1(derived)); // the server's own figures
    EXPECT_EQ(differingKeys(before, after), QStringList{u"notes"_s});
    EXPECT_EQ(cartProvider().itemCount(), 0);

    // Without a method of its own, the invoice's first payment names it; lines of
    // products this device lacks, and a line without a product, stay lines of the edit.
    QJsonObject other = seeded;
    other.remove(u"paymentMethod"_s);
    QJsonArray items = other.value(u"items"_s).toArray();
    items.append(QJsonObject{{u"productId"_s, u"p-unknown"_s}, {u"quantity"_s, 1}, {u"unitPrice"_s, 9}});
    items.append(QJsonObject{{u"description"_s, u"service"_s}, {u"quantity"_s, 1}, {u"unitPrice"_s, 9}});
    other.insert(u"items"_s, items);
    standIn.seedRecord("/accounting/invoices", "inv-10", other);
    standIn.seedRecord("/accounting/payments", "pay-2",
        QJsonObject{{u"invoiceId"_s, u"inv-10"_s}, {u"amount"_s, 30}, {u"paymentMethod"_s, u"nagad"_s}});
    auto g = std::make_unique<NewSaleController>();
    QSignalSpy notices(g.get(), &FormController::notice);
    g->setInvoiceId(u"inv-10"_s);
    ASSERT_TRUE(spinUntil([&] { return !g->loading() && cartProvider().itemCount() == 3; }));
    EXPECT_EQ(g->paymentMethod(), u"nagad"_s);
    EXPECT_EQ(g->receivedText(), Fmt::localiseDigits(u"30"_s)); // the payments' total wins over "paidAmount"
    EXPECT_EQ(notices.count(), 0); // nothing was left out
    g->close();
    EXPECT_EQ(cartProvider().itemCount(), 0); // an edit's lines leave the shared cart
}

// In the program's window at 1366×800 (the page beside the sidebar, under the top bar)
// the complete button is on screen with the form at its top: the first click completes.
TEST_F(NewSaleFlowTest, TheCompleteButtonIsOnScreenAtTheDefaultWindow)
{
    for (const char* name : {"Tea", "Salt", "Sugar", "Flour", "Oil", "Lentils"})
        cartProvider().addProduct(saleProduct(QString::fromLatin1(name), 50, u"p-"_s + QString::fromLatin1(name)));
    auto v = show(moduleQmlFile(u"CreateInvoiceScreen"_s));
    ASSERT_NE(v->root, nullptr);
    v->root->setSize(QSizeF(1110, 720));
    QQuickItem* complete = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (complete = v->item(u"completeButton"_s)) && complete->isVisible() && complete->height() > 0; }));
    spinFor(200);
    const QRectF at = complete->mapRectToItem(v->root, QRectF(0, 0, complete->width(), complete->height()));
    EXPECT_GE(at.top(), 0);
    EXPECT_LE(at.bottom(), v->root->height()) << "below the fold: " << at.bottom();
}

// The form as the clerk uses it: F9 from any field lands in the product search, and a
// price typed and left by F9 is the price the sale carries.
TEST_F(NewSaleFlowTest, F9FromEveryFieldGoesToTheSearchAndCommitsThePrice)
{
    const Product tea = saleProduct(u"Tea"_s, 120, u"p-tea"_s);
    cartProvider().addProduct(tea);
    auto v = show(moduleQmlFile(u"CreateInvoiceScreen"_s));
    ASSERT_NE(v->root, nullptr);
    const auto item = [&](const char* name) { return v->item(QString::fromLatin1(name)); };
    QQuickItem* search = item("productSearch");
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(spinUntil([&] { return item("priceField") != nullptr; }));
    const auto inSearch = [&] { return v->focusWithin(search); };
    QQuickWindow* window = v->window.get();
    for (const char* name : {"receivedField", "discountField", "qtyField", "priceField", "customerSearch"}) {
        QQuickItem* field = item(name);
        ASSERT_NE(field, nullptr) << name;
        field->forceActiveFocus();
        ASSERT_FALSE(inSearch()) << name;
        QTest::keyClick(window, Qt::Key_F9);
        EXPECT_TRUE(inSearch()) << name;
    }
    QQuickItem* price = item("priceField");
    price->forceActiveFocus();
    price->setProperty("text", u"99"_s);
    QMetaObject::invokeMethod(price, "textEdited");
    QTest::keyClick(window, Qt::Key_F9);
    ASSERT_EQ(cartProvider().itemCount(), 1);
    EXPECT_DOUBLE_EQ(cartProvider().state().items().at(0).unitPrice, 99);
}

// On a Bengali page the line's quantity and price show in Bengali digits, as filled and
// as typed, and the price typed is the line's new price.
TEST_F(NewSaleFlowTest, TheLinesQuantityAndPriceShowThePagesDigits)
{
    const LanguageScope bengali(u"bn"_s);
    cartProvider().addProduct(saleProduct(u"Tea"_s, 120, u"p-tea"_s));
    auto v = show(moduleQmlFile(u"CreateInvoiceScreen"_s));
    ASSERT_NE(v->root, nullptr);
    ASSERT_TRUE(spinUntil([&] { return v->item(u"priceField"_s) != nullptr; }));
    QQuickItem* price = v->item(u"priceField"_s);
    EXPECT_EQ(price->property("text").toString(), u"১২০.০০"_s);
    EXPECT_EQ(v->item(u"qtyField"_s)->property("text").toString(), u"১"_s);
    price->forceActiveFocus();
    QMetaObject::invokeMethod(price, "selectAll");
    for (const char k : std::string("123.5"))
        QTest::keyClick(v->window.get(), k);
    QCoreApplication::processEvents();
    EXPECT_EQ(price->property("text").toString(), u"১২৩.৫"_s);
    QTest::keyClick(v->window.get(), Qt::Key_Return);
    ASSERT_EQ(cartProvider().itemCount(), 1);
    EXPECT_DOUBLE_EQ(cartProvider().state().items().at(0).unitPrice, 123.5);
}

// Latin digits typed over the line's own figure leave the line as it was, and the box
// still shows the figure in the page's digits, not the typed "1".
TEST_F(NewSaleFlowTest, TypingTheLinesOwnFigureInLatinDigitsShowsItInThePagesDigits)
{
    const LanguageScope bengali(u"bn"_s);
    cartProvider().addProduct(saleProduct(u"Tea"_s, 120, u"p-tea"_s));
    auto v = show(moduleQmlFile(u"CreateInvoiceScreen"_s));
    ASSERT_NE(v->root, nullptr);
    ASSERT_TRUE(spinUntil([&] { return v->item(u"priceField"_s) != nullptr; }));
    for (const auto& [name, typed, shown] : {std::tuple{u"qtyField"_s, std::string("1"), u"১"_s},
             std::tuple{u"priceField"_s, std::string("120.00"), u"১২০.০০"_s}}) {
        QQuickItem* box = v->item(name);
        ASSERT_NE(box, nullptr) << name.toStdString();
        box->forceActiveFocus();
        QMetaObject::invokeMethod(box, "selectAll");
        for (const char k : typed)
            QTest::keyClick(v->window.get(), k);
        QCoreApplication::processEvents();
        EXPECT_EQ(box->property("text").toString(), shown) << name.toStdString();
    }
    ASSERT_EQ(cartProvider().itemCount(), 1);
    EXPECT_DOUBLE_EQ(cartProvider().state().items().at(0).quantity, 1);
    EXPECT_DOUBLE_EQ(cartProvider().state().items().at(0).unitPrice, 120);
}

// The server merges an edit's members into the invoice, so what the user emptied must
// travel: notes cleared and the sale switched to walk-in change the server record in
// those two fields and nothing else.
TEST_F(NewSaleFlowTest, AnEditThatClearsTheNotesAndTheCustomerChangesTheServerRecord)
{
    saleProduct(u"Tea"_s, 50, u"p-tea"_s);
    customer(u"Karim"_s, u"c-karim"_s, 0);
    const QJsonObject before = seedKarimInvoice("inv-20", u"cash"_s);
    auto f = form(u"inv-20"_s);
    ASSERT_TRUE(f->hasCustomer());
    EXPECT_EQ(f->notes(), u"deliver by noon"_s);
    f->setNotes(QString());
    f->clearCustomer();
    QSignalSpy saved(f.get(), &FormController::saved);
    send(*f);
    EXPECT_EQ(saved.count(), 1);
    QJsonObject after = standIn.record("inv-20")->body;
    EXPECT_EQ(after.value(u"notes"_s).toString(u"absent"_s), QString());
    EXPECT_TRUE(after.value(u"contactId"_s).isNull());
    for (const char* derived : {"subtotal", "discountAmount", "taxAmount", "totalAmount", "grandTotal", "status"})
        after.remove(QString::fromLatin1(derived));
    EXPECT_EQ(differingKeys(before, after), (QStringList{u"contactId"_s, u"notes"_s}));

    // An invoice whose customer this device does not hold shows as walk-in from the
    // start: an edit of it leaves the server's customer alone.
    QJsonObject stranger = seedKarimInvoice("inv-21", u"cash"_s);
    stranger.insert(u"contactId"_s, u"c-elsewhere"_s);
    standIn.seedRecord("/accounting/invoices", "inv-21", stranger);
    auto g = form(u"inv-21"_s);
    EXPECT_FALSE(g->hasCustomer());
    send(*g);
    EXPECT_EQ(standIn.record("inv-21")->body.value(u"contactId"_s).toString(), u"c-elsewhere"_s);
}

// A method the drop-down does not offer is shown as what it is, and sent as such.
TEST_F(NewSaleFlowTest, AnInvoicePaidByAMethodTheListLacksShowsThatMethod)
{
    saleProduct(u"Tea"_s, 50, u"p-tea"_s);
    customer(u"Karim"_s, u"c-karim"_s, 0);
    seedKarimInvoice("inv-22", u"rocket"_s);
    auto v = show(moduleQmlFile(u"CreateInvoiceScreen"_s), {{u"invoiceId"_s, u"inv-22"_s}});
    ASSERT_NE(v->root, nullptr);
    auto* f = qobject_cast<NewSaleController*>(v->root->property("form").value<QObject*>());
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(spinUntil([&] { return !f->loading() && cartProvider().itemCount() == 1; }));
    EXPECT_EQ(f->paymentMethod(), u"rocket"_s);
    QQuickItem* combo = v->item(u"paymentMethod"_s);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->property("displayText").toString(), u"rocket"_s);
    EXPECT_EQ(combo->property("currentValue").toString(), u"rocket"_s);
    // A method of the list is still shown by its label and the odd one stays offered.
    f->setPaymentMethod(u"bkash"_s);
    EXPECT_EQ(combo->property("currentValue").toString(), u"bkash"_s);
    EXPECT_EQ(combo->property("displayText").toString(), Localization::instance().t(u"auto.bkash"_s));
    f->setPaymentMethod(u"rocket"_s);
    wait(f->submit());
    const auto patches = bodiesTo("PATCH", "/api/accounting/invoices/inv-22");
    ASSERT_EQ(patches.size(), 1u);
    // Back at the invoice's own method: nothing to send, and the server keeps it.
    EXPECT_FALSE(patches[0].contains(u"paymentMethod"_s));
    EXPECT_EQ(standIn.record("inv-22")->body.value(u"paymentMethod"_s).toString(), u"rocket"_s);
}

// F9 belongs to the page the user sees: with another page pushed over the form it
// stays with that page's field; back on the form it goes to the product search again.
TEST_F(NewSaleFlowTest, F9IsTheFormsOnlyWhileItIsTheTopPage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"Stack.qml"_s);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(import QtQuick
import QtQuick.Controls
import Brovan
StackView {
    initialItem: CreateInvoiceScreen { objectName: "saleForm" }
    Component {
        id: cover
        Page { objectName: "cover"; TextField { objectName: "coverField" } }
    }
    function pushCover() { push(cover, {}, StackView.Immediate) }
    function popCover() { pop(StackView.Immediate) }
}
)");
    }
    auto v = show(QUrl::fromLocalFile(file));
    ASSERT_NE(v->root, nullptr);
    QQuickItem* search = v->item(u"productSearch"_s);
    ASSERT_NE(search, nullptr);
    QQuickItem* received = v->item(u"receivedField"_s);
    received->forceActiveFocus();
    QTest::keyClick(v->window.get(), Qt::Key_F9);
    ASSERT_TRUE(v->focusWithin(search)); // the form on top: F9 is its own

    QMetaObject::invokeMethod(v->root, "pushCover");
    QCoreApplication::processEvents();
    QQuickItem* coverField = v->item(u"coverField"_s);
    ASSERT_NE(coverField, nullptr);
    coverField->forceActiveFocus();
    QTest::keyClick(v->window.get(), Qt::Key_F9);
    EXPECT_FALSE(v->focusWithin(search));
    EXPECT_EQ(v->window->activeFocusItem(), coverField);

    QMetaObject::invokeMethod(v->root, "popCover");
    QCoreApplication::processEvents();
    received->forceActiveFocus();
    QTest::keyClick(v->window.get(), Qt::Key_F9);
    EXPECT_TRUE(v->focusWithin(search));
}

// The summary is read again after whatever moves the customer's balance: a sales
// return, a payment voided, invoices or contacts brought in by a pull.
TEST_F(NewSaleFlowTest, TheSummaryIsReadAgainAfterAReturnAVoidAndAPull)
{
    grantOnly({u"sales.invoice.create"_s, u"accounting.invoice.delete"_s, u"accounting.invoice.create"_s});
    saleProduct(u"Tea"_s, 100, u"p-tea"_s);
    cartProvider().setCustomer(customer(u"Karim"_s, u"c-karim"_s, 0));
    standIn.seedRecord("/accounting/invoices", "inv-30", QJsonObject{{u"invoiceNumber"_s, u"INV-30"_s},
        {u"contactId"_s, u"c-karim"_s}, {u"invoiceDate"_s, u"2026-03-02"_s}, {u"totalAmount"_s, 300}, {u"paidAmount"_s, 100},
        {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"p-tea"_s}, {u"productName"_s, u"Tea"_s}, {u"quantity"_s, 3},
                       {u"unitPrice"_s, 100}}}}});
    standIn.seedRecord("/accounting/payments", "pay-30",
        QJsonObject{{u"invoiceId"_s, u"inv-30"_s}, {u"paymentNumber"_s, u"PAY-30"_s}, {u"amount"_s, 100}});
    auto f = form();
    // Until no more reads come: a step's count starts from a quiet form (a pull writes in
    // more than one burst, each of which is announced).
    const auto settle = [&] {
        int n = -1;
        while (n != summaryReads("c-karim")) {
            n = summaryReads("c-karim");
            spinFor(SaleEvents::burstMs * 3);
        }
        EXPECT_TRUE(spinUntil([&] { return f->summaryReady(); }));
        return n;
    };
    const auto readsAfter = [&](const std::function<void()>& step) {
        const int before = settle();
        step();
        EXPECT_TRUE(spinUntil([&] { return summaryReads("c-karim") > before && f->summaryReady(); }));
        return summaryReads("c-karim") - before;
    };
    settle();
    EXPECT_DOUBLE_EQ(f->previousDue(), 200);

    EXPECT_GE(readsAfter([&] {
        SalesReturnController ret;
        ret.setInvoiceNumber(u"INV-30"_s);
        wait(ret.runLookup());
        ASSERT_TRUE(ret.hasSale());
        ret.increase(0);
        ASSERT_TRUE(wait(ret.runSubmit()));
    }), 1);

    EXPECT_GE(readsAfter([&] {
        InvoiceDeleteFlow flow(0, u"inv-30"_s, u"INV-30"_s, nullptr);
        wait(flow.start());
        ASSERT_EQ(flow.stage(), u"payments"_s);
        wait(flow.voidPaymentAsync(u"pay-30"_s));
    }), 1);
    EXPECT_DOUBLE_EQ(f->previousDue(), 300); // the voided payment no longer counts

    EXPECT_GE(readsAfter([&] {
        standIn.putRow("invoices", "inv-31", {{u"invoice_number"_s, u"INV-31"_s}, {u"total_amount"_s, 90}});
        const SyncResult pulled = wait(service->pullFromServer());
        ASSERT_EQ(pulled.message, std::nullopt);
    }), 1);
}

// While the same customer's summary is read again, the opening balance stands, as for
// a customer whose summary has not come yet.
TEST_F(NewSaleFlowTest, WhileTheSummaryIsReadAgainTheOpeningBalanceShows)
{
    saleProduct(u"Tea"_s, 100, u"p-tea"_s);
    const Customer karim = customer(u"Karim"_s, u"c-karim"_s, 40);
    standIn.seedRecord("/accounting/invoices", "inv-40", QJsonObject{{u"contactId"_s, u"c-karim"_s}, {u"totalAmount"_s, 100}});
    cartProvider().setCustomer(karim);
    auto f = form();
    spinFor(SaleEvents::burstMs * 2);
    ASSERT_TRUE(spinUntil([&] { return f->summaryReady(); }));
    EXPECT_DOUBLE_EQ(f->previousDue(), 140);
    standIn.inject({"GET", "/accounting/contacts/c-karim/summary", 0, {}, 400, false, 1});
    SaleEvents::instance().notifyBalancesChanged();
    EXPECT_FALSE(f->summaryReady());
    EXPECT_DOUBLE_EQ(f->previousDue(), 40);
    EXPECT_FALSE(f->showExcessNotice());
    ASSERT_TRUE(spinUntil([&] { return f->summaryReady(); }));
    EXPECT_DOUBLE_EQ(f->previousDue(), 140);
}

// A customer's summary that could not be read says why under the customer until it is
// read again; the words follow a switch of language meanwhile, as a form opened in the
// new language words it.
TEST_F(NewSaleFlowTest, TheSummarysFailureFollowsASwitchOfLanguage)
{
    test::LanguageScope english(u"en"_s);
    saleProduct(u"Tea"_s, 100, u"p-tea"_s);
    const Customer karim = customer(u"Karim"_s, u"c-karim"_s, 40);
    standIn.inject({"GET", "/accounting/contacts/c-karim/summary", 500, QJsonObject{}, 0, false, 100});
    cartProvider().setCustomer(karim);
    // Made here: a form whose summary fails is never ready.
    const auto opened = [] {
        auto made = std::make_unique<NewSaleController>();
        made->setInvoiceId(QString());
        return made;
    };
    auto f = opened();
    ASSERT_TRUE(spinUntil([&] { return !f->summaryError().isEmpty(); }));
    const QString shownInEnglish = f->summaryError();
    QSignalSpy told(f.get(), &NewSaleController::figuresChanged);
    {
        test::LanguageScope bengali(u"bn"_s);
        EXPECT_GE(told.count(), 1) << "the screen reads the line again";
        // The words of a form opened in Bengali.
        auto fresh = opened();
        ASSERT_TRUE(spinUntil([&] { return !fresh->summaryError().isEmpty(); }));
        const QString expected = fresh->summaryError();
        EXPECT_NE(expected.toStdString(), shownInEnglish.toStdString());
        EXPECT_EQ(f->summaryError().toStdString(), expected.toStdString());
    }
    EXPECT_EQ(f->summaryError().toStdString(), shownInEnglish.toStdString()) << "and back to English";
}

// A save that fails after the form has closed is told on the window's bar; the cart
// keeps the lines for another try.
TEST_F(NewSaleFlowTest, ASaveThatFailsAfterTheFormClosedIsTold)
{
    SnackBus::resetForTests();
    const Product tea = saleProduct(u"Tea"_s, 120, u"p-tea"_s);
    auto f = form();
    cartProvider().addProduct(tea);
    standIn.inject({"POST", "/accounting/invoices/quick-sale", 500, QJsonObject{{u"message"_s, u"ledger locked"_s}}, 300, false, 1});
    f->submit();
    f.reset();
    ASSERT_TRUE(spinUntil([] { return SnackBus::instance().lastKind() == u"error"_s; }));
    EXPECT_TRUE(SnackBus::instance().lastText().contains(u"ledger locked"_s)) << qPrintable(SnackBus::instance().lastText());
    EXPECT_EQ(cartProvider().itemCount(), 1);
    EXPECT_TRUE(standIn.records("/accounting/invoices").empty());
    SnackBus::resetForTests();
}

// The quick sale's id follows the shared cart's revision: a note edited after a lost
// answer is still the same sale; the same lines again after the cart was emptied are
// the next customer's sale, recorded as a second invoice.
// A new sale whose answer was lost: its cart is locked, the retry is the request sent
// then, and what the user changed on the form meanwhile (the note) goes as an edit of
// the one stored invoice.
TEST_F(NewSaleFlowTest, ASaleInDoubtIsSentAgainAsItWentAndLaterChangesEditIt)
{
    const Product tea = saleProduct(u"Tea"_s, 120, u"p-tea"_s);
    const Product sugar = saleProduct(u"Sugar"_s, 80, u"p-sugar"_s);
    auto f = form();
    cartProvider().addProduct(tea);
    standIn.inject({"POST", "/accounting/invoices/quick-sale", 0, {}, 0, true, 1});
    send(*f);
    EXPECT_TRUE(f->saleInDoubt());
    cartProvider().addProduct(sugar);
    EXPECT_EQ(cartProvider().itemCount(), 1); // the cart is locked
    f->setNotes(u"gift wrap"_s);
    f->setReceivedText(u"৫০"_s);
    f->setPaymentMethod(u"bkash"_s);
    SnackBus::resetForTests();
    QSignalSpy saved(f.get(), &FormController::saved);
    send(*f);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(f->saleInDoubt());
    const auto invoices = standIn.records("/accounting/invoices");
    ASSERT_EQ(invoices.size(), 1u) << "one invoice, holding what the form holds now";
    EXPECT_EQ(invoices[0].body.value(u"notes"_s).toString(), u"gift wrap"_s);
    EXPECT_EQ(invoices[0].body.value(u"paidAmount"_s).toDouble(), 50);
    EXPECT_EQ(invoices[0].body.value(u"paymentMethod"_s).toString(), u"bkash"_s);
    EXPECT_EQ(invoices[0].body.value(u"status"_s).toString(), u"partial"_s);
    const auto bodies = bodiesTo("POST", "/api/accounting/invoices/quick-sale");
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], bodies[1]);
    EXPECT_EQ(SnackBus::instance().lastText(), Localization::instance().t(u"ui_sales.sale_recorded_then_edited"_s));
}

// A party's sale in doubt sent again with paid 0 while the form now says 500 by bKash:
// the 500 is recorded as a payment of the party, as the payment form records one, not
// patched into the invoice's paid amount with no payment behind it.
TEST_F(NewSaleFlowTest, MoneyReceivedAfterASaleInDoubtIsRecordedAsAPayment)
{
    auto f = karimsTeaSaleInDoubt();
    ASSERT_TRUE(f->saleInDoubt());
    f->setReceivedText(u"500"_s);
    f->setPaymentMethod(u"bkash"_s);
    send(*f);
    EXPECT_FALSE(f->saleInDoubt());
    const auto payments = standIn.records("/accounting/payments");
    ASSERT_EQ(payments.size(), 1u) << "the money received later is a payment";
    EXPECT_DOUBLE_EQ(payments[0].body.value(u"amount"_s).toDouble(), 500);
    EXPECT_EQ(payments[0].body.value(u"paymentMethod"_s).toString(), u"bkash"_s);
    EXPECT_EQ(payments[0].body.value(u"contactId"_s).toString(), u"c-karim"_s);
    for (const auto& patch : bodiesTo("PATCH", "/api/accounting/invoices/" + standIn.records("/accounting/invoices")[0].id))
        EXPECT_NE(patch.value(u"paidAmount"_s).toDouble(), 500) << "no paid amount without its payment";
}

// A party's sale in doubt sent again while the form now says more was received and
// holds a note: answered after its session ended, the sale is stored on its own
// company's server, but neither the later money (a payment) nor the form's changes (an
// edit of the invoice) go after it under the next session's token, and nobody is told.
TEST_F(NewSaleFlowTest, AHeldSaleAnsweredAfterItsSessionEndedIsNeitherPaidNorEditedUnderTheNext)
{
    const auto seen = heldSaleWhoseSessionEndsWhile(
        "/accounting/invoices/quick-sale", "/api/accounting/invoices/quick-sale", 2);
    EXPECT_TRUE(bodiesTo("POST", "/api/accounting/payments").empty());
    EXPECT_TRUE(bodiesTo("PATCH", "/api/accounting/invoices/" + seen.stored).empty());
    EXPECT_TRUE(seen.told.isEmpty()) << seen.told.join(u" | "_s).toStdString();
    EXPECT_EQ(seen.saved, 0);
    EXPECT_FALSE(seen.submitting);
}

// The same, when the session ends while the money received since is answered: the
// edit that follows it is not sent under the next session's token.
TEST_F(NewSaleFlowTest, AHeldSalesLaterPaymentAnsweredAfterItsSessionEndedSendsNoEditUnderTheNext)
{
    const auto seen = heldSaleWhoseSessionEndsWhile("/accounting/payments", "/api/accounting/payments", 1);
    EXPECT_TRUE(bodiesTo("PATCH", "/api/accounting/invoices/" + seen.stored).empty());
    EXPECT_TRUE(seen.told.isEmpty()) << seen.told.join(u" | "_s).toStdString();
    EXPECT_EQ(seen.saved, 0);
    EXPECT_FALSE(seen.submitting);
}

// A new sale in doubt says on the form why its lines are locked, naming what went. After
// a restart its cart is empty: Retry now settles the held sale as it went, one invoice.
TEST_F(NewSaleFlowTest, TheFormSaysWhyASaleInDoubtIsLockedAndRetryNowSettlesIt)
{
    const Product tea = saleProduct(u"Tea"_s, 120, u"p-tea"_s);
    {
        auto f = form();
        cartProvider().addProduct(tea);
        standIn.inject({"POST", "/accounting/invoices/quick-sale", 0, {}, 0, true, 1});
        send(*f);
        ASSERT_TRUE(f->saleInDoubt());
        EXPECT_TRUE(f->doubtText().contains(u"Tea"_s)) << qPrintable(f->doubtText());
    }
    MoneyWrites::restartForTests();
    resetCartForTests();
    auto v = show(moduleQmlFile(u"CreateInvoiceScreen"_s));
    ASSERT_TRUE(v->root);
    QQuickItem* banner = v->item(u"saleInDoubtBanner"_s);
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    QQuickItem* retry = v->item(u"saleInDoubtBannerRetry"_s);
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isEnabled());
    auto* ctl = v->root->findChild<NewSaleController*>();
    ASSERT_NE(ctl, nullptr);
    EXPECT_TRUE(ctl->doubtText().contains(u"Tea"_s)) << "the banner names what is in doubt, the cart being empty";

    ctl->retryNow();
    ASSERT_TRUE(spinUntil([&] { return !ctl->saleInDoubt() && !ctl->submitting(); }));
    EXPECT_FALSE(banner->isVisible());
    const auto bodies = bodiesTo("POST", "/api/accounting/invoices/quick-sale");
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], bodies[1]);
    EXPECT_EQ(standIn.records("/accounting/invoices").size(), 1u);
}

// After a restart the cart of a sale in doubt is gone: the next sale of another cart
// first settles the held one, is never written over it, and goes as its own sale.
TEST_F(NewSaleFlowTest, AfterARestartAnotherCartSettlesTheHeldSaleAndIsThenItsOwn)
{
    const Product tea = saleProduct(u"Tea"_s, 120, u"p-tea"_s);
    const Product sugar = saleProduct(u"Sugar"_s, 80, u"p-sugar"_s);
    {
        auto f = form();
        cartProvider().addProduct(tea);
        standIn.inject({"POST", "/accounting/invoices/quick-sale", 503, QJsonObject{{u"message"_s, u"busy"_s}}, 0, false, 1});
        send(*f);
        EXPECT_TRUE(f->saleInDoubt());
    }
    MoneyWrites::restartForTests();
    resetCartForTests();
    auto f = form();
    cartProvider().addProduct(sugar);
    EXPECT_EQ(cartProvider().itemCount(), 1); // an empty cart is not the held one's
    QSignalSpy saved(f.get(), &FormController::saved);
    QSignalSpy notices(f.get(), &FormController::notice);
    send(*f);
    EXPECT_EQ(saved.count(), 0);
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.back()[0].toString(), Localization::instance().t(u"ui_sales.earlier_sale_settled_send_again"_s));
    EXPECT_EQ(cartProvider().itemCount(), 1);
    EXPECT_EQ(standIn.records("/accounting/invoices").size(), 1u);
    send(*f);
    EXPECT_EQ(saved.count(), 1);
    const auto invoices = standIn.records("/accounting/invoices");
    ASSERT_EQ(invoices.size(), 2u);
    QStringList lines;
    for (const auto& r : invoices)
        lines << r.body.value(u"items"_s).toArray().at(0).toObject().value(u"description"_s).toString();
    lines.sort();
    EXPECT_EQ(lines, (QStringList{u"Sugar"_s, u"Tea"_s}));
}


// Pricing values of the test's own: one promotion on a product, none else.
class PromotionPricing final : public CartPricingSource {
public:
    explicit PromotionPricing(std::vector<Promotion> list) : prepared(std::move(list)) { }
    const std::vector<PriceListItem>& slabs() override { return noSlabs; }
    const PreparedPromotions& promotions() override { return prepared; }
    QString tradeType() override { return u"retail"_s; }
    QDateTime now() override { return QDateTime::currentDateTime(); }
    std::vector<PriceListItem> noSlabs;
    PreparedPromotions prepared;
};

// A 350 invoice: a line of a product on this device (sold under its own name, without
// VAT, while the product here carries 5%), a line of a product this device lacks, and a
// delivery charge without a product; the server's own figures set as a server keeps them.
QJsonObject seedThreeLineInvoice(SyncStandIn& standIn, const std::string& id)
{
    const QJsonObject seeded{{u"invoiceType"_s, u"sales"_s}, {u"invoiceNumber"_s, u"INV-350"_s},
        {u"invoiceDate"_s, u"2026-03-02T10:15:00"_s}, {u"contactId"_s, u"c-karim"_s}, {u"notes"_s, u"first"_s},
        {u"items"_s,
            QJsonArray{QJsonObject{{u"id"_s, u"l-1"_s}, {u"productId"_s, u"p-tea"_s}, {u"description"_s, u"Tea (loose)"_s},
                           {u"quantity"_s, 4}, {u"unitPrice"_s, 50}, {u"total"_s, 200}},
                QJsonObject{{u"id"_s, u"l-2"_s}, {u"productId"_s, u"p-elsewhere"_s}, {u"description"_s, u"Honey"_s},
                    {u"quantity"_s, 1}, {u"unitPrice"_s, 100}, {u"total"_s, 100}},
                QJsonObject{{u"id"_s, u"l-3"_s}, {u"description"_s, u"Delivery charge"_s}, {u"quantity"_s, 1},
                    {u"unitPrice"_s, 50}, {u"total"_s, 50}}}},
        {u"subtotal"_s, 350}, {u"discountAmount"_s, 0}, {u"taxAmount"_s, 0}, {u"totalAmount"_s, 350},
        {u"grandTotal"_s, 350}, {u"paidAmount"_s, 100}, {u"status"_s, u"partial"_s}};
    standIn.seedRecord("/accounting/invoices", id, seeded);
    standIn.seedRecord("/accounting/payments", "pay-" + id,
        QJsonObject{{u"invoiceId"_s, QString::fromStdString(id)}, {u"amount"_s, 100}, {u"paymentMethod"_s, u"bkash"_s}});
    return standIn.record(id)->body;
}

// Every stored line comes into the edit as the server has it; an edit of the notes alone
// leaves the server's invoice as it was but for the notes, and a changed line goes with
// the untouched lines exactly as the server has them.
TEST_F(NewSaleFlowTest, AnEditKeepsEveryStoredLineAndSendsOnlyWhatChanged)
{
    ProductsCompanion r = ProductsCompanion::insert(u"Tea"_s);
    r.salePrice = 60;
    r.vatRate = 5;
    r.remoteId = u"p-tea"_s;
    wait(database->run([r](DbConnection& c) { return c.insert(r); }));
    customer(u"Karim"_s, u"c-karim"_s, 0);
    const QJsonObject before = seedThreeLineInvoice(standIn, "inv-350");

    auto f = form(u"inv-350"_s);
    ASSERT_EQ(cartProvider().itemCount(), 3);
    EXPECT_DOUBLE_EQ(f->grandTotal(), 350);
    EXPECT_EQ(cartProvider().state().items().at(0).name, u"Tea (loose)"_s);
    EXPECT_DOUBLE_EQ(cartProvider().state().items().at(0).vatRate, 0);
    f->setNotes(u"second"_s);
    send(*f);
    const auto patches = bodiesTo("PATCH", "/api/accounting/invoices/inv-350");
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(patches[0].keys(), QStringList{u"notes"_s});
    EXPECT_EQ(differingKeys(before, standIn.record("inv-350")->body), QStringList{u"notes"_s});

    // One more of the off-device line: every line travels, the two others as stored.
    auto g = form(u"inv-350"_s);
    ASSERT_EQ(cartProvider().itemCount(), 3);
    const qint64 honey = cartProvider().state().items().at(1).productId;
    EXPECT_LT(honey, 0);
    cartProvider().updateQuantity(honey, 2);
    send(*g);
    const QJsonObject last = bodiesTo("PATCH", "/api/accounting/invoices/inv-350").back();
    const QJsonArray storedLines = before.value(u"items"_s).toArray();
    const QJsonArray sent = last.value(u"items"_s).toArray();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.at(0), storedLines.at(0));
    EXPECT_EQ(sent.at(2), storedLines.at(2));
    const QJsonObject changed = sent.at(1).toObject();
    EXPECT_EQ(changed.value(u"productId"_s).toString(), u"p-elsewhere"_s);
    EXPECT_EQ(changed.value(u"description"_s).toString(), u"Honey"_s);
    EXPECT_DOUBLE_EQ(changed.value(u"quantity"_s).toDouble(), 2);
    EXPECT_DOUBLE_EQ(standIn.record("inv-350")->body.value(u"totalAmount"_s).toDouble(), 450);
}

// The promotion the invoice was sold with is in its stored figures: an edit opens at the
// stored total and an untouched line is not priced again; a line the user adds is.
TEST_F(NewSaleFlowTest, AnEditOpensAtTheStoredTotalWithPromotionsInForce)
{
    const Product tea = saleProduct(u"Tea"_s, 50, u"p-tea"_s);
    const Product salt = saleProduct(u"Salt"_s, 20, u"p-salt"_s);
    Promotion tenOff;
    tenOff.name = u"Tea week"_s;
    tenOff.type = u"percent"_s;
    tenOff.value = 10;
    tenOff.productId = tea.id;
    tenOff.isActive = true;
    Promotion saltOff = tenOff;
    saltOff.name = u"Salt week"_s;
    saltOff.nameBn = u"লবণ সপ্তাহ"_s;
    saltOff.productId = salt.id;
    resetCartForTests(std::make_unique<PromotionPricing>(std::vector<Promotion>{tenOff, saltOff}));
    customer(u"Karim"_s, u"c-karim"_s, 0);
    // Sold at 200 less the 10% promotion, as the form sends it: a line discount.
    standIn.seedRecord("/accounting/invoices", "inv-180",
        QJsonObject{{u"invoiceType"_s, u"sales"_s}, {u"invoiceNumber"_s, u"INV-180"_s}, {u"invoiceDate"_s, u"2026-03-02"_s},
            {u"contactId"_s, u"c-karim"_s},
            {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"p-tea"_s}, {u"description"_s, u"Tea"_s},
                             {u"quantity"_s, 4}, {u"unitPrice"_s, 50}, {u"discountPct"_s, 10}}}},
            {u"subtotal"_s, 200}, {u"discountAmount"_s, 20}, {u"taxAmount"_s, 0}, {u"totalAmount"_s, 180},
            {u"grandTotal"_s, 180}, {u"paidAmount"_s, 180}, {u"status"_s, u"paid"_s}});
    const QJsonObject before = standIn.record("inv-180")->body;
    auto f = form(u"inv-180"_s);
    EXPECT_DOUBLE_EQ(f->grandTotal(), 180);
    EXPECT_TRUE(f->promotions().isEmpty());
    f->setNotes(u"only the note"_s);
    send(*f);
    EXPECT_EQ(differingKeys(before, standIn.record("inv-180")->body), QStringList{u"notes"_s});

    // A line added to the edit gets its promotion, shown in the totals; the stored line
    // keeps its own discount.
    auto g = form(u"inv-180"_s);
    cartProvider().addItemWithDetails(salt, 5, 20);
    ASSERT_EQ(g->promotions().size(), 1);
    // Named in the page's language.
    {
        LanguageScope english(u"en"_s);
        EXPECT_EQ(g->promotions().at(0).toMap().value(u"name"_s).toString(), u"Salt week"_s);
    }
    {
        LanguageScope bengali(u"bn"_s);
        EXPECT_EQ(g->promotions().at(0).toMap().value(u"name"_s).toString(), u"লবণ সপ্তাহ"_s);
    }
    EXPECT_DOUBLE_EQ(g->promotions().at(0).toMap().value(u"amount"_s).toDouble(), 10);
    EXPECT_DOUBLE_EQ(g->grandTotal(), 180 + 100 - 10);
    const QuickSaleRequest r = g->buildRequest();
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0].toJson(), before.value(u"items"_s).toArray().at(0).toObject());
    EXPECT_DOUBLE_EQ(r.items[1].discountPct, 10);
}

// The customer's server balance holds the invoice being edited: the due before it, the
// receivable, "full" and the credit-limit banner's amount count it once.
TEST_F(NewSaleFlowTest, AnEditCountsTheEditedInvoiceOnceInTheDue)
{
    saleProduct(u"Tea"_s, 50, u"p-tea"_s);
    customer(u"Karim"_s, u"c-karim"_s, 0);
    standIn.seedRecord("/accounting/invoices", "inv-500",
        QJsonObject{{u"invoiceType"_s, u"sales"_s}, {u"invoiceNumber"_s, u"INV-500"_s}, {u"invoiceDate"_s, u"2026-03-02"_s},
            {u"contactId"_s, u"c-karim"_s},
            {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"p-tea"_s}, {u"description"_s, u"Tea"_s},
                             {u"quantity"_s, 10}, {u"unitPrice"_s, 50}}}},
            {u"subtotal"_s, 500}, {u"totalAmount"_s, 500}, {u"paidAmount"_s, 0}, {u"status"_s, u"sent"_s}});
    auto f = form(u"inv-500"_s);
    ASSERT_TRUE(spinUntil([&] { return f->summaryReady() && f->hasCustomer(); }));
    EXPECT_DOUBLE_EQ(f->previousDue(), 0);
    EXPECT_DOUBLE_EQ(f->totalReceivable(), 500);
    EXPECT_DOUBLE_EQ(f->creditAmount(), 0);
    f->full();
    EXPECT_DOUBLE_EQ(f->received(), 500);
    EXPECT_DOUBLE_EQ(f->leftOnAccount(), 0);
    send(*f);
    const QJsonObject after = standIn.record("inv-500")->body;
    EXPECT_DOUBLE_EQ(after.value(u"paidAmount"_s).toDouble(), 500);
    EXPECT_EQ(after.value(u"status"_s).toString(), u"paid"_s);
}

// The received amount goes through the shared reader: Bengali digits are read, and a
// negative amount or a text that is no number is refused with a reason, never sent.
TEST_F(NewSaleFlowTest, TheReceivedAmountIsReadOrRefusedWithAReason)
{
    const Product tea = saleProduct(u"Tea"_s, 120, u"p-tea"_s);
    auto f = form();
    cartProvider().addProduct(tea);
    f->setReceivedText(u"১০০"_s);
    EXPECT_DOUBLE_EQ(f->received(), 100);
    EXPECT_TRUE(f->receivedError().isEmpty());
    for (const QString& bad : {u"-50"_s, u"abc"_s, u"১-০"_s}) {
        f->setReceivedText(bad);
        EXPECT_FALSE(f->receivedError().isEmpty()) << qPrintable(bad);
        EXPECT_FALSE(f->canComplete()) << qPrintable(bad);
    }
    send(*f);
    EXPECT_EQ(server.count("POST", "/api/accounting/invoices/quick-sale"), 0);
}

// The discount field too: a negative discount or one that is no number is refused with
// a reason and stops the sale, rather than being taken as no discount at all.
TEST_F(NewSaleFlowTest, TheDiscountIsReadOrRefusedWithAReason)
{
    const Product tea = saleProduct(u"Tea"_s, 120, u"p-tea"_s);
    auto f = form();
    cartProvider().addProduct(tea);
    f->setDiscountText(u"১০"_s);
    EXPECT_DOUBLE_EQ(f->discount(), 10);
    EXPECT_TRUE(f->discountError().isEmpty());
    EXPECT_TRUE(f->canComplete());
    for (const QString& bad : {u"-5"_s, u"abc"_s, u"5-"_s}) {
        QSignalSpy figures(f.get(), &NewSaleController::figuresChanged);
        f->setDiscountText(bad);
        EXPECT_FALSE(f->discountError().isEmpty()) << qPrintable(bad);
        EXPECT_TRUE(f->discountError().contains(Localization::instance().t(u"auto.discount"_s))) << qPrintable(bad);
        EXPECT_FALSE(f->canComplete()) << qPrintable(bad);
        EXPECT_GE(figures.size(), 1) << qPrintable(bad);
    }
    send(*f);
    EXPECT_EQ(server.count("POST", "/api/accounting/invoices/quick-sale"), 0);
    f->setDiscountText(QString());
    EXPECT_TRUE(f->discountError().isEmpty()); // an empty field is no discount
    EXPECT_TRUE(f->canComplete());
}


// In Bengali the figures the form writes into its fields (the starting 0, Bill only,
// Full) are in Bengali digits, and they are read back as the amounts they show.
TEST_F(NewSaleFlowTest, TheFiguresTheFormWritesAreInTheInterfacesDigits)
{
    const LanguageScope bengali(u"bn"_s);
    const Product tea = saleProduct(u"Tea"_s, 120, u"p-tea"_s);
    auto f = form();
    EXPECT_EQ(f->receivedText(), u"০"_s);
    EXPECT_EQ(f->discountText(), u"০"_s);
    cartProvider().addProduct(tea);
    f->billOnly();
    EXPECT_EQ(f->receivedText(), u"১২০.০০"_s);
    EXPECT_EQ(f->received(), 120);
    f->full();
    EXPECT_EQ(f->receivedText(), u"১২০.০০"_s);
    send(*f);
    const auto invoices = standIn.records("/accounting/invoices");
    ASSERT_EQ(invoices.size(), 1u);
    EXPECT_EQ(invoices[0].body.value(u"paidAmount"_s).toDouble(), 120);
}

// The sale's day and its due day on a computer west of UTC: the calendar opens on the
// form's day and a day picked on it is the form's day. A day handed to the page as a
// date alone is UTC's midnight, which there is the evening of the day before; no due
// day yet is no date at all (the calendar then opens on today).
TEST_F(NewSaleFlowTest, TheSalesDaysReachThePageAndComeBackAsTheirDatesWestOfUtc)
{
    const ScopedTimeZone machine("America/Los_Angeles");
    saleProduct(u"Tea"_s, 120, u"p-tea"_s);
    auto engine = makeEngine();
    auto f = form();
    EXPECT_EQ(evaluateOn(*engine, f.get(), u"isNaN(dueDate)"_s), u"true"_s);
    const struct {
        const char16_t* property;
        std::function<void(NewSaleController&, const QDate&)> set;
        std::function<QDate(const NewSaleController&)> get;
    } days[] = {
        {u"invoiceDate", &NewSaleController::setInvoiceDate, &NewSaleController::invoiceDate},
        {u"dueDate", &NewSaleController::setDueDate, &NewSaleController::dueDate},
    };
    for (const auto& day : days) {
        const QString property = QString::fromUtf16(day.property);
        SCOPED_TRACE(property.toStdString());
        day.set(*f, QDate(2026, 3, 5));
        EXPECT_EQ(pageDay(*engine, f.get(), property), "2026-3-5");
        pickDay(*engine, f.get(), property, 2026, 3, 9);
        EXPECT_EQ(day.get(*f), QDate(2026, 3, 9));
        EXPECT_EQ(pageDay(*engine, f.get(), property), "2026-3-9");
    }
}

} // namespace new_sale_flow_test
} // namespace brovan::test
