// The new purchase: the purchase cart (adding again keeps the first cost), the body and
// the readers of its server client, the form's figures as tables (due, payable, balance
// and the three payment statuses with their 0.005 thresholds, the quick-fill links, the
// discount and its clamp), and the form against the stand-in over real HTTP and an
// encrypted database: an answer lost after the server committed, then saved again, is
// one purchase; a form closed during the call still leaves the cart empty; the due is
// fetched again after a save; last costs tagged by supplier (a late answer for the
// previous supplier dropped, a failed fetch not asked again until the supplier
// changes, a cost set by hand hiding the hint); F9 from every field.
#include "core/network/money_write.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/ui/snack_bus.h"
#include "core/ui/app_theme.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/purchases/data/purchase_online_repository.h"
#include "features/purchases/providers/new_purchase_controller.h"
#include "features/purchases/providers/purchase_cart.h"

#include "platform/platform.h"
#include "support/language_scope.h"
#include "support/page_day.h"
#include "support/qml_harness.h"
#include "support/scoped_time_zone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <optional>
#include <string_view>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace new_purchase_test {

Product looseProduct(qint64 id, const QString& name)
{
    Product p;
    p.id = id;
    p.name = name;
    return p;
}

TEST(PurchaseCart, AddingAgainKeepsTheFirstCostAndOrder)
{
    resetPurchaseCartForTests();
    PurchaseCartNotifier& cart = purchaseCartProvider();
    QSignalSpy changes(&cart, &PurchaseCartNotifier::changed);
    cart.addProduct(looseProduct(1, u"Rice"_s), 50);
    cart.addProduct(looseProduct(2, u"Oil"_s), 10);
    cart.addProduct(looseProduct(1, u"Rice"_s), 99); // again: one more unit at 50
    ASSERT_EQ(cart.state().items.size(), 2u);
    EXPECT_EQ(cart.state().items[0], (InvoiceItemData{1, u"Rice"_s, 2, 50, 100, 0}));
    EXPECT_EQ(cart.state().items[1].productId, 2);
    EXPECT_EQ(changes.count(), 3);

    cart.updateQuantity(2, 2.5);
    EXPECT_DOUBLE_EQ(cart.state().items[1].total, 25);
    cart.updateUnitPrice(2, -5); // refused: no change, no signal
    EXPECT_EQ(changes.count(), 4);
    EXPECT_DOUBLE_EQ(cart.state().items[1].unitPrice, 10);
    cart.setDiscount(200);
    EXPECT_DOUBLE_EQ(cart.grandTotal(), 100 + 25 - 200) << "the cart does not bound the discount";
    Customer s;
    s.id = 7;
    s.name = u"Meghna"_s;
    cart.setSupplier(s);
    EXPECT_EQ(cart.state().items.size(), 2u) << "a supplier keeps the lines";
    EXPECT_DOUBLE_EQ(cart.discount(), 200);
    for (double gone : {0.0, -1.0}) {
        cart.addProduct(looseProduct(3, u"Salt"_s), 5);
        cart.updateQuantity(3, gone);
        EXPECT_EQ(cart.state().items.size(), 2u) << gone;
    }
    DbEpoch::advance(); // another company's file: its ids mean nothing
    EXPECT_TRUE(cart.state().items.empty());
    EXPECT_FALSE(cart.hasSupplier());
    EXPECT_DOUBLE_EQ(cart.discount(), 0);
}

TEST(PurchaseClient, TheBodyHoldsOnlyWhatIsSet)
{
    PurchaseRequest r;
    r.purchaseDate = u"2026-03-05"_s;
    r.discount = 10.005;
    r.paidAmount = 100;
    r.items = {PurchaseLineItem{u"p-1"_s, 2.5, 33.333, 0}, PurchaseLineItem{std::nullopt, 1, 5, 0}};
    const QJsonObject body = PurchaseOnlineRepository::purchaseBody(r);
    // No supplier server id, no notes, no request id: exactly these members.
    QStringList keys = body.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{u"discount"_s, u"items"_s, u"paidAmount"_s, u"paymentMethod"_s, u"purchaseDate"_s}));
    EXPECT_DOUBLE_EQ(body.value(u"discount"_s).toDouble(), 10.005) << "sent unrounded";
    const QJsonArray items = body.value(u"items"_s).toArray();
    EXPECT_EQ(items.at(0).toObject(),
        (QJsonObject{{u"productId"_s, u"p-1"_s}, {u"quantity"_s, 2.5}, {u"unitCost"_s, 33.333}}));
    EXPECT_EQ(items.at(1).toObject(), (QJsonObject{{u"quantity"_s, 1}, {u"unitCost"_s, 5}}));
    r.contactId = u"sup-1"_s;
    r.notes = u"left at the gate"_s;
    r.clientRequestId = u"rid-1"_s;
    r.items[1].vatRate = 5;
    const QJsonObject full = PurchaseOnlineRepository::purchaseBody(r);
    EXPECT_EQ(full.value(u"contactId"_s).toString(), u"sup-1"_s);
    EXPECT_EQ(full.value(u"notes"_s).toString(), u"left at the gate"_s);
    EXPECT_EQ(full.value(u"clientRequestId"_s).toString(), u"rid-1"_s);
    EXPECT_DOUBLE_EQ(full.value(u"items"_s).toArray().at(1).toObject().value(u"vatRate"_s).toDouble(), 5);
}

TEST(PurchaseClient, ReadersTakeTheirEnvelopesAndRefuseWrongKinds)
{
    const QJsonObject purchase{{u"id"_s, u"srv-9"_s}, {u"contact"_s, QJsonObject{{u"name"_s, u"Meghna"_s}}},
        {u"grandTotal"_s, QJsonValue::Null}, {u"totalAmount"_s, 40}, {u"paidAmount"_s, u"12.5"_s},
        {u"receivedDate"_s, u"2026-03-05T10:00:00"_s}};
    const PurchaseModel m = PurchaseOnlineRepository::purchaseFrom(purchase);
    EXPECT_EQ(m.id, u"srv-9"_s);
    EXPECT_EQ(m.supplierName, u"Meghna"_s);
    EXPECT_DOUBLE_EQ(m.grandTotal, 40) << "a null grand total falls back on the total amount";
    EXPECT_DOUBLE_EQ(m.paidAmount, 12.5);
    ASSERT_TRUE(m.receivedDate.has_value());
    EXPECT_DOUBLE_EQ(PurchaseOnlineRepository::purchaseFrom(QJsonObject{{u"id"_s, u"x"_s}, {u"grandTotal"_s, u"12.5"_s}}).grandTotal, 12.5);
    for (const QJsonValue& bad : {QJsonValue(QJsonArray{}), QJsonValue(QJsonObject{{u"id"_s, 9}}),
             QJsonValue(QJsonObject{{u"id"_s, u"x"_s}, {u"contact"_s, QJsonObject{{u"name"_s, 3}}}})})
        EXPECT_THROW(PurchaseOnlineRepository::purchaseFrom(bad), JsonFormatError);

    // Last costs: bare or inside one more "data"; missing texts empty; a list is nothing.
    const QJsonObject entry{{u"unitCost"_s, 95}};
    for (const QJsonValue& answer : {QJsonValue(QJsonObject{{u"p-1"_s, entry}}),
             QJsonValue(QJsonObject{{u"data"_s, QJsonObject{{u"p-1"_s, entry}}}})}) {
        const auto costs = PurchaseOnlineRepository::lastCostsFrom(answer);
        ASSERT_EQ(costs.size(), 1);
        EXPECT_EQ(costs.value(u"p-1"_s), (LastCost{95, QString(), QString()}));
    }
    EXPECT_TRUE(PurchaseOnlineRepository::lastCostsFrom(QJsonArray{entry}).isEmpty());
    EXPECT_THROW(PurchaseOnlineRepository::lastCostsFrom(QJsonObject{{u"p-1"_s, 95}}), JsonFormatError);
    EXPECT_THROW(PurchaseOnlineRepository::lastCostsFrom(QJsonObject{{u"p-1"_s, QJsonObject{{u"date"_s, 3}}}}), JsonFormatError);
}

class NewPurchaseTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        grantOnly({u"purchasing.purchase.create"_s});
        resetPurchaseCartForTests();
    }
    void TearDown() override
    {
        resetPurchaseCartForTests();
        CatalogueTest::TearDown();
    }
    Product buyable(const QString& name, double cost, const QString& remoteId = {})
    {
        ProductsCompanion r = ProductsCompanion::insert(name);
        r.costPrice = cost;
        if (!remoteId.isEmpty())
            r.remoteId = remoteId;
        const qint64 id = wait(database->run([r](DbConnection& c) { return c.insert(r); }));
        return wait(database->selectOne(database->products(), u"WHERE id = ?"_s, {id}));
    }
    // A supplier on this device; with a server id it is a server contact too.
    Customer supplier(const QString& name, const QString& remoteId, double opening)
    {
        CustomersCompanion r = CustomersCompanion::insert(name);
        r.contactType = u"supplier"_s;
        r.openingBalance = opening;
        if (!remoteId.isEmpty()) {
            r.remoteId = remoteId;
            standIn.seedRecord("/accounting/contacts", remoteId.toStdString(),
                QJsonObject{{u"name"_s, name}, {u"contactType"_s, u"supplier"_s}, {u"openingBalance"_s, opening}});
        }
        const qint64 id = wait(database->run([r](DbConnection& c) { return c.insert(r); }));
        return wait(database->selectOne(database->customers(), u"WHERE id = ?"_s, {id}));
    }
    void lastCost(const std::string& id, const QString& contactId, const QString& productId, double cost)
    {
        standIn.seedRecord("/purchasing/last-costs", id,
            QJsonObject{{u"contactId"_s, contactId}, {u"productId"_s, productId}, {u"unitCost"_s, cost},
                {u"date"_s, u"2026-02-01"_s}, {u"grnNo"_s, u"GRN-1"_s}});
    }
    std::unique_ptr<NewPurchaseController> form()
    {
        auto f = std::make_unique<NewPurchaseController>();
        EXPECT_TRUE(spinUntil([&] { return f->productMatches()->rowCount() > 0; }));
        return f;
    }
    // The form open on one line of `product` at 50 from supplier A, whose last cost of it
    // is `cost`, once the hint has come (empty when it never did).
    std::unique_ptr<NewPurchaseController> formWithLastCost(const Product& product, double cost)
    {
        lastCost("lc-1", u"sup-a"_s, *product.remoteId, cost);
        purchaseCartProvider().addProduct(product, 50);
        purchaseCartProvider().setSupplier(supplier(u"A"_s, u"sup-a"_s, 0));
        auto f = form();
        spinUntil([&] { return !f->lastCostFor(product.id).isEmpty(); });
        return f;
    }
    std::vector<QJsonObject> purchaseBodies()
    {
        std::vector<QJsonObject> out;
        for (const auto& r : server.requestsTo("POST", "/api/purchasing/purchases"))
            out.push_back(r.json().object());
        return out;
    }
    // Edits of stored purchases, whatever purchase they name.
    std::vector<RecordedRequest> purchaseEdits()
    {
        std::vector<RecordedRequest> out;
        for (const auto& r : server.requests())
            if (r.method == "PATCH" && r.path.rfind("/api/purchasing/purchases/", 0) == 0)
                out.push_back(r);
        return out;
    }
    int lastCostRequests() { return server.count("GET", "/api/purchasing/purchases/last-cost"); }
    // The form's screen, shown in a program window.
    struct Screen {
        std::unique_ptr<QQmlEngine> engine;
        std::unique_ptr<QQuickWindow> window;
        QmlLoad load;
        QQuickItem* page = nullptr;
    };
    void openScreen(Screen& s)
    {
        s.engine = makeEngine();
        s.window = makeProgramWindow(*s.engine);
        s.load = loadQml(*s.engine, moduleQmlFile(u"CreatePurchaseScreen"_s));
        ASSERT_TRUE(s.load.ok()) << qPrintable(s.load.problems.join(u'\n'));
        s.page = qobject_cast<QQuickItem*>(s.load.object.get());
        ASSERT_NE(s.page, nullptr);
        s.page->setParentItem(s.window->contentItem());
        s.page->setSize(QSizeF(1366, 800));
        s.window->resize(1366, 800);
        s.window->show();
        QCoreApplication::processEvents();
    }
    size_t purchasesOnServer()
    {
        size_t n = 0;
        for (const auto& r : standIn.records("/accounting/invoices"))
            n += r.body.value(u"invoiceType"_s) == u"purchase"_s;
        return n;
    }
};

// The figures as the form shows them, for a supplier without server id (its opening
// balance is the due) and one line of 1,000 or 200.
TEST_F(NewPurchaseTest, DuePayableBalanceAndTheLinksFollowTheirThresholds)
{
    const Product big = buyable(u"Big"_s, 1000);
    const Product small = buyable(u"Small"_s, 200);
    struct Case {
        double due;
        const Product* line;
        const char* paid;
        bool dueBox;
        double payable;
        bool billOnlyLinks;
        const char* status;
        double balance;
    };
    const Case cases[] = {
        {500, &big, "0", true, 1500, true, "outstanding", 1500},
        {-300, &small, "0", true, -100, false, "advance", -100},
        {0.004, &big, "0", false, 1000.004, true, "outstanding", 1000.004},
        {-0.004, &big, "1000", false, 999.996, false, "paid", -0.004},
        {0, &big, "999.996", false, 1000, false, "paid", 0.004},
        {0, &big, "999.994", false, 1000, false, "outstanding", 0.006},
        {0, &big, "not a number", false, 1000, false, "outstanding", 1000},
    };
    auto f = form();
    int n = 0;
    for (const Case& c : cases) {
        purchaseCartProvider().clearCart();
        purchaseCartProvider().setSupplier(supplier(u"S%1"_s.arg(++n), QString(), c.due));
        purchaseCartProvider().addProduct(*c.line, c.line->costPrice);
        f->setPaidText(QString::fromLatin1(c.paid));
        EXPECT_DOUBLE_EQ(f->due(), c.due) << n;
        EXPECT_EQ(f->showDueBox(), c.dueBox) << n;
        EXPECT_NEAR(f->payable(), c.payable, 1e-9) << n;
        EXPECT_EQ(f->offerBillOnly(), c.billOnlyLinks) << n;
        EXPECT_EQ(f->paymentStatus(), QString::fromLatin1(c.status)) << n;
        EXPECT_NEAR(f->balance(), c.balance, 1e-9) << n;
    }
    // The links: "auto.bill_only" the grand total, "auto.full" the payable, and
    // "auto.full_amount" (no due) the grand total, each with 2 decimals.
    purchaseCartProvider().clearCart();
    purchaseCartProvider().setSupplier(supplier(u"Owed"_s, QString(), 500));
    purchaseCartProvider().addProduct(big, 1000);
    f->billOnly();
    EXPECT_EQ(f->paidText(), Fmt::localiseDigits(u"1000.00"_s));
    f->full();
    EXPECT_EQ(f->paidText(), Fmt::localiseDigits(u"1500.00"_s));
    EXPECT_EQ(f->paymentStatus(), u"paid"_s);
    purchaseCartProvider().setSupplier(supplier(u"Credit"_s, QString(), -300));
    f->full();
    EXPECT_EQ(f->paidText(), Fmt::localiseDigits(u"1000.00"_s));
}

TEST_F(NewPurchaseTest, TheDiscountIsReadAsAmountOrPercentAndClamped)
{
    const Product p = buyable(u"Drum"_s, 2000);
    auto f = form();
    purchaseCartProvider().addProduct(p, 2000);
    struct Case {
        const char* kind;
        const char* text;
        double stored;
    };
    const Case cases[] = {{"percent", "10", 200}, {"amount", "10", 10}, {"amount", "5000", 2000}, {"amount", "-5", 0},
        {"percent", "150", 2000}, {"amount", "abc", 0}};
    for (const Case& c : cases) {
        f->setDiscountType(QString::fromLatin1(c.kind));
        f->setDiscountText(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(purchaseCartProvider().discount(), c.stored) << c.kind << " " << c.text;
    }
    // A percentage becomes an amount once: a later line leaves it as it was.
    f->setDiscountType(u"percent"_s);
    f->setDiscountText(u"10"_s);
    purchaseCartProvider().addProduct(buyable(u"Lid"_s, 1000), 1000);
    EXPECT_DOUBLE_EQ(purchaseCartProvider().discount(), 200);
}

TEST_F(NewPurchaseTest, TheBodyIsSentMemberByMemberAndWithoutSupplierNothingGoes)
{
    const Product known = buyable(u"Rice"_s, 50, u"p-rice"_s);
    const Product local = buyable(u"Loose tea"_s, 12.5);
    auto f = form();
    QSignalSpy notices(f.get(), &FormController::notice);
    purchaseCartProvider().addProduct(known, 50);
    wait(f->submit());
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(1).toString(), u"error"_s) << "no supplier: nothing sent";
    EXPECT_EQ(server.count("POST", "/api/purchasing/purchases"), 0);

    purchaseCartProvider().setSupplier(supplier(u"Meghna"_s, QString(), 0)); // no server id yet
    purchaseCartProvider().addProduct(local, 12.5);
    purchaseCartProvider().updateQuantity(known.id, 2.5);
    // A paid text that is no number, or below 0, is refused with its reason: nothing goes.
    for (const QString& refused : {u"abc"_s, u"-37797"_s}) {
        f->setPaidText(refused);
        EXPECT_FALSE(f->canSave()) << qPrintable(refused);
        EXPECT_FALSE(f->paidError().isEmpty()) << qPrintable(refused);
        wait(f->submit());
        EXPECT_TRUE(purchaseBodies().empty()) << qPrintable(refused);
    }
    f->setPaidText(QString()); // an empty field is nothing paid
    EXPECT_TRUE(f->paidError().isEmpty());
    // So is a discount: refused with its reason, never taken as no discount.
    for (const QString& refused : {u"abc"_s, u"-5"_s}) {
        f->setDiscountText(refused);
        EXPECT_FALSE(f->canSave()) << qPrintable(refused);
        EXPECT_FALSE(f->discountError().isEmpty()) << qPrintable(refused);
        wait(f->submit());
        EXPECT_TRUE(purchaseBodies().empty()) << qPrintable(refused);
    }
    f->setDiscountText(QString()); // an empty field is no discount
    EXPECT_TRUE(f->discountError().isEmpty());
    wait(f->submit());
    const auto bodies = purchaseBodies();
    ASSERT_EQ(bodies.size(), 1u);
    const QJsonObject b = bodies[0];
    QStringList keys = b.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{u"clientRequestId"_s, u"discount"_s, u"items"_s, u"paidAmount"_s, u"paymentMethod"_s,
                        u"purchaseDate"_s}));
    EXPECT_EQ(b.value(u"purchaseDate"_s).toString(), BusinessDay::dayOf(Platform::clock().now()).toString(u"yyyy-MM-dd"_s));
    EXPECT_DOUBLE_EQ(b.value(u"paidAmount"_s).toDouble(), 0);
    EXPECT_EQ(b.value(u"paymentMethod"_s).toString(), u"cash"_s);
    const QJsonArray items = b.value(u"items"_s).toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).toObject(),
        (QJsonObject{{u"productId"_s, u"p-rice"_s}, {u"quantity"_s, 2.5}, {u"unitCost"_s, 50}}));
    EXPECT_EQ(items.at(1).toObject(), (QJsonObject{{u"quantity"_s, 1}, {u"unitCost"_s, 12.5}}));
    EXPECT_EQ(purchaseCartProvider().itemCount(), 0);
    EXPECT_EQ(purchasesOnServer(), 1u);
}

TEST_F(NewPurchaseTest, ALostAnswerSavedAgainIsOnePurchase)
{
    const Product rice = buyable(u"Rice"_s, 50, u"p-rice"_s);
    purchaseCartProvider().setSupplier(supplier(u"Meghna"_s, u"sup-m"_s, 0));
    auto f = form();
    purchaseCartProvider().addProduct(rice, 50);
    f->setNotes(u"  by van  "_s);
    standIn.inject({"POST", "/purchasing/purchases", 0, {}, 0, true, 1});
    QSignalSpy saved(f.get(), &FormController::saved);
    wait(f->submit());
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(purchaseCartProvider().itemCount(), 1) << "a failure keeps the cart for another try";
    EXPECT_FALSE(f->saving());
    wait(f->submit());
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(purchaseCartProvider().itemCount(), 0);
    const auto bodies = purchaseBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_FALSE(bodies[0].value(u"clientRequestId"_s).toString().isEmpty());
    EXPECT_EQ(bodies[0].value(u"clientRequestId"_s), bodies[1].value(u"clientRequestId"_s));
    EXPECT_EQ(bodies[0].value(u"contactId"_s).toString(), u"sup-m"_s);
    EXPECT_EQ(bodies[0].value(u"notes"_s).toString(), u"by van"_s);
    EXPECT_EQ(purchasesOnServer(), 1u);
    EXPECT_FALSE(MoneyWrites::inDoubt(PurchaseCartNotifier::saleKey())) << "the next purchase gets a new id";
}

TEST_F(NewPurchaseTest, ClosingTheFormDuringTheSaveStillEmptiesTheCart)
{
    const Product rice = buyable(u"Rice"_s, 50, u"p-rice"_s);
    purchaseCartProvider().setSupplier(supplier(u"Meghna"_s, u"sup-m"_s, 0));
    auto f = form();
    purchaseCartProvider().addProduct(rice, 50);
    standIn.inject({"POST", "/purchasing/purchases", 0, {}, 300, false, 1});
    f->submit();
    purchaseCartProvider().addProduct(rice, 50); // the cart takes no change while it is sent
    EXPECT_DOUBLE_EQ(purchaseCartProvider().state().items.at(0).quantity, 1);
    f.reset(); // the screen closes while the request runs
    EXPECT_TRUE(spinUntil([] { return purchaseCartProvider().itemCount() == 0; }));
    EXPECT_FALSE(purchaseCartProvider().hasSupplier());
    EXPECT_EQ(purchasesOnServer(), 1u);
}

// A purchase answered after its session ended (a sign-out, another sign-in, a switch to
// another company's file) is the last company's: the window tells whoever works on next
// neither that it was saved nor that it failed, and the form left open neither shows it
// nor closes with it; it takes input again. One whose session ends before it leaves
// (while its request is made sure of in the file) is not sent at all: the next
// session's server would book it; nothing of it is held, so its company's next purchase
// is a new one and not taken for its resend.
TEST_F(NewPurchaseTest, APurchaseAnsweredAfterItsSessionEndedIsToldToNobody)
{
    const Product rice = buyable(u"Rice"_s, 50, u"p-rice"_s);
    struct Case {
        const char* name;
        bool endsBeforeItLeaves;
        int status;
        size_t sent;
    };
    const Case cases[] = {{"saved", false, 0, 1u}, {"refused", false, 422, 1u}, {"ends before it leaves", true, 0, 0u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        purchaseCartProvider().setSupplier(supplier(u"Meghna"_s, u"sup-m"_s, 0));
        auto f = form();
        purchaseCartProvider().addProduct(rice, 50);
        SnackBus::resetForTests();
        QSignalSpy saved(f.get(), &FormController::saved);
        QSignalSpy notices(f.get(), &FormController::notice);
        const size_t before = purchaseBodies().size();
        if (!c.endsBeforeItLeaves) // held long enough for the session to end on a busy machine
            standIn.inject({"POST", "/purchasing/purchases", c.status, QJsonObject{{u"message"_s, u"no"_s}}, 1500, false, 1});
        auto saving = f->submit();
        if (!c.endsBeforeItLeaves)
            ASSERT_TRUE(spinUntil([&] { return purchaseBodies().size() > before; }));
        ScopeTicket::endSession();
        ScopeTicket::endScope();
        DbEpoch::advance();
        wait(std::move(saving));
        spinFor(50);
        EXPECT_EQ(purchaseBodies().size() - before, c.sent);
        EXPECT_TRUE(SnackBus::instance().lastText().isEmpty()) << qPrintable(SnackBus::instance().lastText());
        EXPECT_EQ(saved.count(), 0);
        EXPECT_EQ(notices.count(), 0);
        EXPECT_FALSE(f->saving());
        EXPECT_FALSE(purchaseCartProvider().saving());
        if (c.endsBeforeItLeaves)
            EXPECT_FALSE(MoneyWrites::inDoubt(PurchaseCartNotifier::saleKey()));
    }
}

TEST_F(NewPurchaseTest, TheDueIsTheServersAndIsFetchedAgainAfterASave)
{
    const Product rice = buyable(u"Rice"_s, 500, u"p-rice"_s);
    const Customer meghna = supplier(u"Meghna"_s, u"sup-m"_s, 100);
    purchaseCartProvider().setSupplier(meghna);
    auto f = form();
    EXPECT_TRUE(spinUntil([&] { return server.count("GET", "/api/accounting/contacts/sup-m/summary") == 1; }));
    EXPECT_DOUBLE_EQ(f->due(), 100);
    purchaseCartProvider().addProduct(rice, 500);
    wait(f->submit()); // nothing paid: 500 more owed
    purchaseCartProvider().setSupplier(meghna);
    EXPECT_TRUE(spinUntil([&] { return f->due() == 600; }));
    auto second = form(); // a form opened afterwards reads it afresh
    // Its own read of the server, not only the figure the first form left behind.
    EXPECT_TRUE(spinUntil([&] { return server.count("GET", "/api/accounting/contacts/sup-m/summary") >= 3; }));
    EXPECT_TRUE(spinUntil([&] { return second->due() == 600; }));
}

// A supplier has one figure on this form: its row in the picker, the summary beside its
// name and the due box all show what it is owed (opening balance and its purchases), never
// the bare opening balance; with the summary failing, the due the supplier list shows.
TEST_F(NewPurchaseTest, TheSuppliersFigureIsItsDueInThePickerAndTheDueBoxAlike)
{
    buyable(u"Rice"_s, 500, u"p-rice"_s);
    const Customer meghna = supplier(u"Meghna"_s, u"sup-m"_s, 40841);
    standIn.seedRecord("/accounting/invoices", "pur-m-1",
        QJsonObject{{u"invoiceType"_s, u"purchase"_s}, {u"contactId"_s, u"sup-m"_s}, {u"totalAmount"_s, 2100},
            {u"paidAmount"_s, 0}, {u"status"_s, u"unpaid"_s}});
    const double owed = 40841 + 2100;
    auto f = form();
    CustomerPickerModel* rows = f->supplierMatches();
    const auto rowDue = [&]() -> std::optional<double> {
        for (int i = 0; i < rows->rowCount(); ++i)
            if (rows->data(rows->index(i), CustomerPickerModel::NameRole).toString() == u"Meghna"_s)
                return rows->data(rows->index(i), CustomerPickerModel::DueRole).toDouble();
        return std::nullopt;
    };
    EXPECT_TRUE(spinUntil([&] { return rowDue() == owed; })) << "the row reads " << rowDue().value_or(-1);

    purchaseCartProvider().setSupplier(meghna);
    EXPECT_TRUE(spinUntil([&] { return f->due() == owed; }));
    EXPECT_DOUBLE_EQ(f->supplierBalance(), owed);
    EXPECT_EQ(f->supplierBalanceText(), CustomerPickerModel::dueText(owed));

    standIn.inject({"GET", "/accounting/contacts/sup-m/summary", 500, QJsonObject{{u"message"_s, u"down"_s}}, 0, false, 1});
    auto again = form();
    EXPECT_TRUE(spinUntil([&] { return server.count("GET", "/api/accounting/contacts/sup-m/summary") >= 2; }));
    EXPECT_TRUE(spinUntil([&] { return again->due() == owed; })) << "the supplier list's due, not the opening balance";
    EXPECT_DOUBLE_EQ(again->supplierBalance(), again->due());
}

TEST_F(NewPurchaseTest, LastCostsBelongToTheSupplierTheyWereAskedFor)
{
    const Product rice = buyable(u"Rice"_s, 50, u"p-rice"_s);
    const Product oil = buyable(u"Oil"_s, 180, u"p-oil"_s);
    const Product loose = buyable(u"Loose"_s, 5);
    const Customer a = supplier(u"A"_s, u"sup-a"_s, 0);
    const Customer b = supplier(u"B"_s, u"sup-b"_s, 0);
    lastCost("lc-1", u"sup-a"_s, u"p-rice"_s, 47);
    lastCost("lc-2", u"sup-b"_s, u"p-rice"_s, 52);
    auto f = form();
    // No supplier, or a product without server id: nothing to ask.
    purchaseCartProvider().addProduct(loose, 5);
    purchaseCartProvider().setSupplier(a);
    spinFor(100);
    EXPECT_EQ(lastCostRequests(), 0);

    // A's answer comes late, after B has been chosen: it is dropped.
    standIn.inject({"GET", "/purchasing/purchases/last-cost", 0, {}, 400, false, 1});
    purchaseCartProvider().addProduct(rice, 50);
    f->pickProduct(-1); // no such row: nothing
    f->productMatches()->setQuery(u"Rice"_s);
    f->pickProduct(0); // the search's pick asks for its product
    EXPECT_DOUBLE_EQ(purchaseCartProvider().state().items.at(1).quantity, 2) << "picked again: one more unit";
    EXPECT_TRUE(spinUntil([&] { return lastCostRequests() == 1; }));
    purchaseCartProvider().setSupplier(b);
    EXPECT_TRUE(spinUntil([&] { return !f->lastCostFor(rice.id).isEmpty(); }));
    EXPECT_DOUBLE_EQ(f->lastCostFor(rice.id).value(u"unitCost"_s).toDouble(), 52);
    spinFor(600);
    EXPECT_DOUBLE_EQ(f->lastCostFor(rice.id).value(u"unitCost"_s).toDouble(), 52) << "A's late answer was dropped";

    // Loaded already: picking the product again asks nothing; choosing B again neither.
    const int before = lastCostRequests();
    f->productMatches()->setQuery(u"Rice"_s);
    f->pickProduct(0);
    purchaseCartProvider().setSupplier(b);
    spinFor(100);
    EXPECT_EQ(lastCostRequests(), before);

    // A failed fetch is not repeated until the supplier changes.
    standIn.inject({"GET", "/purchasing/purchases/last-cost", 500, QJsonObject{{u"message"_s, u"down"_s}}, 0, false, 1});
    purchaseCartProvider().addProduct(oil, 180);
    f->productMatches()->setQuery(u"Oil"_s);
    f->pickProduct(0);
    EXPECT_TRUE(spinUntil([&] { return lastCostRequests() == before + 1; }));
    f->productMatches()->setQuery(u"Oil"_s);
    f->pickProduct(0);
    spinFor(150);
    EXPECT_EQ(lastCostRequests(), before + 1);
    EXPECT_TRUE(f->lastCostFor(oil.id).isEmpty());
    purchaseCartProvider().setSupplier(a);
    EXPECT_TRUE(spinUntil([&] { return lastCostRequests() == before + 2; }));
    EXPECT_TRUE(spinUntil([&] { return f->lastCostFor(rice.id).value(u"unitCost"_s).toDouble() == 47; }));
}

TEST_F(NewPurchaseTest, ACostSetByHandHidesTheLastCost)
{
    const Product rice = buyable(u"Rice"_s, 50, u"p-rice"_s);
    const Product oil = buyable(u"Oil"_s, 180, u"p-oil"_s);
    lastCost("lc-1", u"sup-a"_s, u"p-rice"_s, 47);
    lastCost("lc-2", u"sup-a"_s, u"p-oil"_s, 175);
    purchaseCartProvider().addProduct(rice, 50);
    purchaseCartProvider().addProduct(oil, 180);
    purchaseCartProvider().setSupplier(supplier(u"A"_s, u"sup-a"_s, 0));
    auto f = form();
    ASSERT_TRUE(spinUntil([&] { return !f->lastCostFor(rice.id).isEmpty() && !f->lastCostFor(oil.id).isEmpty(); }));
    EXPECT_EQ(lastCostRequests(), 1) << "the lines' costs in one request";

    // Focus in and out of the cost commits it unchanged: set by hand all the same.
    LineRowController* riceRow = f->lines()->rowFor(rice.id);
    ASSERT_NE(riceRow, nullptr);
    riceRow->setPriceFocused(true);
    riceRow->setPriceFocused(false);
    EXPECT_TRUE(f->lastCostFor(rice.id).isEmpty());
    EXPECT_DOUBLE_EQ(purchaseCartProvider().state().items.at(0).unitPrice, 50);

    // Taking the hint puts the cost in the field with 2 decimals and the hint goes.
    f->useLastCost(oil.id);
    EXPECT_DOUBLE_EQ(purchaseCartProvider().state().items.at(1).unitPrice, 175);
    EXPECT_EQ(f->lines()->rowFor(oil.id)->priceText(), u"175.00"_s);
    EXPECT_TRUE(f->lastCostFor(oil.id).isEmpty());
    // Another supplier does not bring the hints back for lines set by hand.
    lastCost("lc-3", u"sup-b"_s, u"p-rice"_s, 44);
    purchaseCartProvider().setSupplier(supplier(u"B"_s, u"sup-b"_s, 0));
    EXPECT_TRUE(spinUntil([&] { return lastCostRequests() == 2; }));
    spinFor(100);
    EXPECT_TRUE(f->lastCostFor(rice.id).isEmpty());
}

// A cost set by hand is one line's of one file: when another company's file opens (or
// this one is emptied and pulled again), its product of the same local id is another
// product, and its line shows the supplier's last cost as any line does.
TEST_F(NewPurchaseTest, ACostSetByHandInTheLastFileHidesNoHintInTheNext)
{
    const Product rice = buyable(u"Rice"_s, 50, u"p-rice"_s);
    auto f = formWithLastCost(rice, 47);
    ASSERT_FALSE(f->lastCostFor(rice.id).isEmpty());
    f->useLastCost(rice.id);
    ASSERT_TRUE(f->handSet(rice.id));

    DbEpoch::advance();
    EXPECT_FALSE(f->handSet(rice.id));
    purchaseCartProvider().addProduct(rice, 50);
    purchaseCartProvider().setSupplier(supplier(u"A"_s, u"sup-a"_s, 0));
    EXPECT_TRUE(spinUntil([&] { return !f->lastCostFor(rice.id).isEmpty(); }));
}

TEST_F(NewPurchaseTest, ARowKeepsItsLineWhileZeroIsTypedAndAnExactCodeWins)
{
    Product rice = buyable(u"Rice 5 kg"_s, 50, u"p-rice"_s);
    ProductsCompanion coded = ProductsCompanion::insert(u"Code 12 soap"_s);
    coded.barcode = u"12"_s;
    const qint64 soap = wait(database->run([coded](DbConnection& c) { return c.insert(coded); }));
    buyable(u"Pack of 12"_s, 3);
    auto f = form();
    purchaseCartProvider().addProduct(rice, 50);
    LineRowController* row = f->lines()->rowFor(rice.id);
    ASSERT_NE(row, nullptr);
    row->setQuantityFocused(true);
    row->editQuantity(u"0"_s); // on the way to "0.5"
    EXPECT_EQ(purchaseCartProvider().itemCount(), 1);
    row->editQuantity(u"0.5"_s);
    EXPECT_DOUBLE_EQ(purchaseCartProvider().state().items.at(0).quantity, 0.5);
    row->editQuantity(u"0"_s);
    row->setQuantityFocused(false); // committed: the line goes
    EXPECT_EQ(purchaseCartProvider().itemCount(), 0);

    f->productMatches()->setQuery(u"12"_s);
    ASSERT_GE(f->productMatches()->exactIndex(), 0);
    EXPECT_EQ(f->productMatches()->productAt(f->productMatches()->exactIndex())->id, soap);
}

// In the program's window at 1366×800 (the page beside the sidebar, under the top bar)
// the save button is on screen with the form at its top: the first click saves.
TEST_F(NewPurchaseTest, TheSaveButtonIsOnScreenAtTheDefaultWindow)
{
    for (const char* name : {"Rice", "Salt", "Sugar", "Flour", "Oil", "Lentils"})
        purchaseCartProvider().addProduct(buyable(QString::fromLatin1(name), 50, u"p-"_s + QString::fromLatin1(name)), 5);
    Screen screen;
    ASSERT_NO_FATAL_FAILURE(openScreen(screen));
    screen.page->setSize(QSizeF(1110, 720));
    const std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* at) -> QQuickItem* {
        if (at->objectName() == u"savePurchaseButton"_s)
            return at;
        for (QQuickItem* child : at->childItems())
            if (QQuickItem* hit = find(child))
                return hit;
        return nullptr;
    };
    QQuickItem* save = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (save = find(screen.page)) && save->isVisible() && save->height() > 0; }));
    spinFor(200);
    const QRectF at = save->mapRectToItem(screen.page, QRectF(0, 0, save->width(), save->height()));
    EXPECT_GE(at.top(), 0);
    EXPECT_LE(at.bottom(), screen.page->height()) << "below the fold: " << at.bottom();
}

// The form as the clerk uses it: F9 from any field lands in the product search, and a
// cost typed and left by F9 is the cost the purchase carries.
TEST_F(NewPurchaseTest, F9FromEveryFieldGoesToTheSearchAndCommitsTheCost)
{
    const Product rice = buyable(u"Rice"_s, 50, u"p-rice"_s);
    purchaseCartProvider().addProduct(rice, 50);
    Screen screen;
    ASSERT_NO_FATAL_FAILURE(openScreen(screen));
    QQuickItem* page = screen.page;
    QQuickWindow* window = screen.window.get();
    const std::function<QQuickItem*(QQuickItem*, const QString&)> find = [&](QQuickItem* at, const QString& name) -> QQuickItem* {
        if (at->objectName() == name)
            return at;
        for (QQuickItem* child : at->childItems())
            if (QQuickItem* hit = find(child, name))
                return hit;
        return nullptr;
    };
    const auto item = [&](const char* name) { return find(page, QString::fromLatin1(name)); };
    QQuickItem* search = item("productSearch");
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(spinUntil([&] { return item("priceField") != nullptr; }));
    const auto inSearch = [&] {
        for (QQuickItem* i = window->activeFocusItem(); i; i = i->parentItem())
            if (i == search)
                return true;
        return false;
    };
    for (const char* name : {"paidField", "discountField", "notesField", "qtyField", "priceField", "supplierSearch"}) {
        QQuickItem* field = item(name);
        ASSERT_NE(field, nullptr) << name;
        field->forceActiveFocus();
        ASSERT_FALSE(inSearch()) << name;
        QTest::keyClick(window, Qt::Key_F9);
        EXPECT_TRUE(inSearch()) << name;
    }
    QQuickItem* price = item("priceField");
    price->forceActiveFocus();
    price->setProperty("text", u"48.5"_s);
    QMetaObject::invokeMethod(price, "textEdited");
    QTest::keyClick(window, Qt::Key_F9);
    ASSERT_EQ(purchaseCartProvider().itemCount(), 1);
    EXPECT_DOUBLE_EQ(purchaseCartProvider().state().items.at(0).unitPrice, 48.5);
    // Enter on the empty search adds nothing.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(purchaseCartProvider().state().items.at(0).quantity, 1);
}

// A save from a form closed meanwhile: the form opened again shows that it runs, takes
// nothing and keeps the kept request as it is; the first call's success then empties
// the cart, and nothing is sent twice.
TEST_F(NewPurchaseTest, ASaveStillRunningLocksTheReopenedForm)
{
    const Product rice = buyable(u"Rice"_s, 50, u"p-rice"_s);
    const Product oil = buyable(u"Oil"_s, 180, u"p-oil"_s);
    purchaseCartProvider().setSupplier(supplier(u"Meghna"_s, u"sup-m"_s, 0));
    auto first = form();
    purchaseCartProvider().addProduct(rice, 50);
    standIn.inject({"POST", "/purchasing/purchases", 0, {}, 400, false, 1});
    first->submit();
    ASSERT_TRUE(MoneyWrites::held(PurchaseCartNotifier::saleKey()));
    const QString sentId = MoneyWrites::held(PurchaseCartNotifier::saleKey())->id;
    first.reset();

    auto again = form();
    QSignalSpy notices(again.get(), &FormController::notice);
    EXPECT_TRUE(again->cartSaving());
    EXPECT_FALSE(again->canSave());
    wait(again->submit());
    EXPECT_EQ(MoneyWrites::held(PurchaseCartNotifier::saleKey())->id, sentId);
    // Every change is refused, and told: to the form's user by a notice, to other callers by false.
    again->productMatches()->setQuery(u"Oil"_s);
    again->pickProduct(0);
    again->lines()->rowFor(rice.id)->remove();
    EXPECT_FALSE(purchaseCartProvider().clearCart());
    EXPECT_FALSE(purchaseCartProvider().setSupplierFrom(QVariantMap{{u"id"_s, 99}, {u"name"_s, u"Other"_s}}));
    EXPECT_EQ(purchaseCartProvider().itemCount(), 1);
    EXPECT_EQ(purchaseCartProvider().selectedSupplier()->name, u"Meghna"_s);
    ASSERT_EQ(notices.count(), 2);
    for (const auto& n : notices)
        EXPECT_EQ(n.at(0).toString(), Localization::instance().t(u"auto.a_purchase_is_being_saved"_s));

    EXPECT_TRUE(spinUntil([] { return purchaseCartProvider().itemCount() == 0; }));
    EXPECT_FALSE(again->cartSaving());
    EXPECT_EQ(purchaseBodies().size(), 1u);
    EXPECT_EQ(purchasesOnServer(), 1u);
    purchaseCartProvider().addProduct(oil, 180);
    EXPECT_TRUE(again->canSave()) << "the next purchase";
    EXPECT_FALSE(MoneyWrites::inDoubt(PurchaseCartNotifier::saleKey()));
}

// A purchase in doubt sent again while the form holds a change (the notes), answered
// after its session ended: the purchase is stored on its own company's server, and its
// edit does not follow it to the next session's server under that session's token.
TEST_F(NewPurchaseTest, AHeldPurchaseAnsweredAfterItsSessionEndedIsNotEditedUnderTheNext)
{
    const Product rice = buyable(u"Rice"_s, 50, u"p-rice"_s);
    purchaseCartProvider().setSupplier(supplier(u"Meghna"_s, u"sup-m"_s, 0));
    purchaseCartProvider().addProduct(rice, 50);
    auto f = form();
    f->setNotes(u"by van"_s);
    standIn.inject({"POST", "/purchasing/purchases", 0, {}, 0, true, 1});
    wait(f->submit());
    ASSERT_TRUE(MoneyWrites::inDoubt(PurchaseCartNotifier::saleKey()));
    f->setNotes(u"by boat"_s);
    SnackBus::resetForTests();
    QSignalSpy saved(f.get(), &FormController::saved);
    QSignalSpy notices(f.get(), &FormController::notice);
    // Held long enough for the session to end while it is answered on a busy machine.
    standIn.inject({"POST", "/purchasing/purchases", 0, {}, 1500, false, 1});
    auto saving = f->submit();
    ASSERT_TRUE(spinUntil([&] { return purchaseBodies().size() == 2; }));
    ScopeTicket::endSession();
    wait(std::move(saving));
    spinFor(50);
    EXPECT_EQ(purchasesOnServer(), 1u);
    EXPECT_TRUE(purchaseEdits().empty()) << purchaseEdits().front().path;
    EXPECT_TRUE(SnackBus::instance().lastText().isEmpty()) << qPrintable(SnackBus::instance().lastText());
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(notices.count(), 0);
    EXPECT_FALSE(f->saving());
}

// The answer to a committed purchase is lost and the form closed: the kept request
// brings the form's values back, so Save again is that purchase with its id and body.
// Lines, supplier and discount are locked meanwhile; paid, method, notes and date
// changed since go as an edit of the one purchase stored, and the bar says so.
TEST_F(NewPurchaseTest, ARetryFromAReopenedFormIsTheSamePurchaseThenEditedWithWhatChanged)
{
    const Product rice = buyable(u"Rice"_s, 50, u"p-rice"_s);
    const Product oil = buyable(u"Oil"_s, 180, u"p-oil"_s);
    const Customer meghna = supplier(u"Meghna"_s, u"sup-m"_s, 0);
    struct Case {
        const char* name;
        std::function<void(NewPurchaseController&)> change;
        QJsonObject edit; // what the edit sends; empty: no edit
        QJsonObject stored; // members of the purchase on the server afterwards
    };
    const Case cases[] = {
        {"unchanged", [](NewPurchaseController&) {}, {}, {{u"paidAmount"_s, 100}, {u"notes"_s, u"by van"_s}}},
        {"blanks around the notes", [](NewPurchaseController& f) { f.setNotes(u"by van "_s); }, {}, {{u"notes"_s, u"by van"_s}}},
        {"paid changed", [](NewPurchaseController& f) { f.setPaidText(u"৩০"_s); }, {{u"paidAmount"_s, 30}},
            {{u"paidAmount"_s, 30}, {u"status"_s, u"partial"_s}, {u"paymentMethod"_s, u"bkash"_s}}},
        {"method changed", [](NewPurchaseController& f) { f.setPaymentMethod(u"cheque"_s); },
            {{u"paymentMethod"_s, u"cheque"_s}}, {{u"paymentMethod"_s, u"cheque"_s}, {u"paidAmount"_s, 100}}},
        {"date changed", [](NewPurchaseController& f) { f.setPurchaseDate(QDate(2026, 1, 2)); },
            {{u"purchaseDate"_s, u"2026-01-02"_s}}, {{u"invoiceDate"_s, u"2026-01-02"_s}}},
        {"notes cleared", [](NewPurchaseController& f) { f.setNotes(QString()); }, {{u"notes"_s, u""_s}},
            {{u"notes"_s, u""_s}}},
        {"a line more (refused: the cart is locked)", [&](NewPurchaseController&) { purchaseCartProvider().addProduct(oil, 180); },
            {}, {{u"totalAmount"_s, 50}}},
        {"discount changed (refused)", [](NewPurchaseController& f) { f.setDiscountText(u"5"_s); }, {},
            {{u"totalAmount"_s, 50}}},
        {"a line there and gone", [&](NewPurchaseController&) {
             purchaseCartProvider().addProduct(oil, 180);
             purchaseCartProvider().removeProduct(oil.id);
         }, {}, {{u"totalAmount"_s, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetPurchaseCartForTests();
        SnackBus::resetForTests();
        const size_t sentBefore = purchaseBodies().size();
        const size_t onServerBefore = purchasesOnServer();
        const size_t editsBefore = purchaseEdits().size();
        purchaseCartProvider().setSupplier(meghna);
        purchaseCartProvider().addProduct(rice, 50);
        {
            auto first = form();
            first->setPaidText(u"100"_s);
            first->setNotes(u"by van"_s);
            first->setPaymentMethod(u"bkash"_s);
            first->setPurchaseDate(QDate(2026, 1, 1));
            standIn.inject({"POST", "/purchasing/purchases", 0, {}, 0, true, 1});
            wait(first->submit());
        } // closed after the lost answer
        ASSERT_TRUE(MoneyWrites::held(PurchaseCartNotifier::saleKey()));
        const QString sentId = MoneyWrites::held(PurchaseCartNotifier::saleKey())->id;
        auto again = form();
        EXPECT_EQ(again->paidText(), Fmt::localiseDigits(u"100"_s));
        EXPECT_EQ(again->notes(), u"by van"_s);
        EXPECT_EQ(again->paymentMethod(), u"bkash"_s);
        EXPECT_EQ(again->purchaseDate(), QDate(2026, 1, 1));
        c.change(*again);
        QSignalSpy saved(again.get(), &FormController::saved);
        wait(again->submit());
        EXPECT_EQ(saved.count(), 1);
        const auto all = purchaseBodies();
        ASSERT_EQ(all.size(), sentBefore + 2);
        EXPECT_EQ(all[sentBefore].value(u"clientRequestId"_s).toString(), sentId);
        EXPECT_EQ(all[sentBefore + 1], all[sentBefore]) << "the very request again";
        ASSERT_EQ(purchasesOnServer() - onServerBefore, 1u);
        const auto edits = purchaseEdits();
        ASSERT_EQ(edits.size() - editsBefore, c.edit.isEmpty() ? 0u : 1u);
        if (!c.edit.isEmpty())
            EXPECT_EQ(edits.back().json().object(), c.edit);
        QJsonObject stored;
        for (const auto& r : standIn.records("/accounting/invoices"))
            if (r.body.value(u"clientRequestId"_s).toString() == sentId)
                stored = r.body;
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            EXPECT_EQ(stored.value(it.key()), it.value())
                << qPrintable(it.key()) << " is " << QJsonDocument(QJsonArray{stored.value(it.key())}).toJson(QJsonDocument::Compact).constData();
        // What was paid with it is the purchase's payment to the supplier as it now
        // stands: the due, the cash book and the bank read the payment rows, not the
        // purchase's own figure.
        double paidInRows = 0;
        for (const auto& r : standIn.records("/accounting/payments"))
            if (r.body.value(u"invoiceId"_s) == stored.value(u"id"_s)) {
                paidInRows += r.body.value(u"amount"_s).toDouble();
                EXPECT_EQ(r.body.value(u"paymentMethod"_s), stored.value(u"paymentMethod"_s));
                EXPECT_EQ(r.body.value(u"paymentDate"_s), stored.value(u"invoiceDate"_s));
            }
        EXPECT_NEAR(paidInRows, stored.value(u"paidAmount"_s).toDouble(), 0.005);
        EXPECT_EQ(SnackBus::instance().lastText(),
            Localization::instance().t(c.edit.isEmpty() ? u"auto.the_purchase_has_been_saved"_s : u"auto.purchase_saved_then_edited"_s));
        EXPECT_EQ(purchaseCartProvider().itemCount(), 0);
    }
    // Once taken, nothing is kept: a form opened now starts afresh.
    auto fresh = form();
    EXPECT_EQ(fresh->paidText(), Fmt::localiseDigits(u"0"_s));
    EXPECT_EQ(fresh->notes(), QString());
    EXPECT_EQ(fresh->paymentMethod(), u"cash"_s);
}

// A purchase in doubt says on the screen why its lines are locked and what went. After
// a restart its cart is gone and locked, with no supplier: Retry now still settles it,
// as it was sent, one purchase on the server.
TEST_F(NewPurchaseTest, TheScreenSaysWhyAPurchaseInDoubtIsLockedAndRetryNowSettlesIt)
{
    const Product rice = buyable(u"Rice"_s, 50, u"p-rice"_s);
    const Customer meghna = supplier(u"Meghna"_s, u"sup-m"_s, 0);
    purchaseCartProvider().setSupplier(meghna);
    purchaseCartProvider().addProduct(rice, 50);
    {
        auto first = form();
        first->setPaidText(u"100"_s);
        standIn.inject({"POST", "/purchasing/purchases", 0, {}, 0, true, 1});
        wait(first->submit());
        ASSERT_TRUE(first->purchaseInDoubt());
    }
    MoneyWrites::restartForTests();
    resetPurchaseCartForTests();
    Screen screen;
    ASSERT_NO_FATAL_FAILURE(openScreen(screen));
    const std::function<QQuickItem*(QQuickItem*, const QString&)> find = [&](QQuickItem* at, const QString& name) -> QQuickItem* {
        if (at->objectName() == name)
            return at;
        for (QQuickItem* child : at->childItems())
            if (QQuickItem* hit = find(child, name))
                return hit;
        return nullptr;
    };
    QQuickItem* banner = find(screen.page, u"purchaseInDoubtBanner"_s);
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    QQuickItem* retry = find(screen.page, u"purchaseInDoubtBannerRetry"_s);
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isEnabled());
    auto* ctl = screen.page->findChild<NewPurchaseController*>();
    ASSERT_NE(ctl, nullptr);
    EXPECT_FALSE(ctl->canSave()) << "nothing in the cart to save";
    EXPECT_TRUE(ctl->doubtText().contains(Fmt::money(100))) << qPrintable(ctl->doubtText());

    ctl->retryNow();
    ASSERT_TRUE(spinUntil([&] { return !ctl->saving(); }));
    EXPECT_FALSE(ctl->purchaseInDoubt());
    EXPECT_FALSE(banner->isVisible());
    const auto bodies = purchaseBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], bodies[1]) << "the very request again";
    EXPECT_EQ(purchasesOnServer(), 1u);
    EXPECT_EQ(purchaseCartProvider().itemCount(), 0);
}

// A supplier made on this device and chosen before the sync gave it a server id: the
// cart follows the contacts, so the purchase names it and its figures are fetched.
TEST_F(NewPurchaseTest, ASupplierSyncedAfterItWasChosenIsNamedInThePurchase)
{
    const Product rice = buyable(u"Rice"_s, 50, u"p-rice"_s);
    const Customer local = supplier(u"New supplier"_s, QString(), 70);
    lastCost("lc-1", u"sup-new"_s, u"p-rice"_s, 47);
    standIn.seedRecord("/accounting/contacts", "sup-new",
        QJsonObject{{u"name"_s, u"New supplier"_s}, {u"contactType"_s, u"supplier"_s}, {u"openingBalance"_s, 70}});
    auto f = form();
    purchaseCartProvider().setSupplier(local);
    purchaseCartProvider().addProduct(rice, 50);
    spinFor(100);
    EXPECT_EQ(lastCostRequests(), 0);
    wait(database->run([id = local.id](DbConnection& c) {
        return c.execute(u"UPDATE customers SET remote_id = 'sup-new' WHERE id = ?"_s, {id});
    }));
    EXPECT_TRUE(spinUntil([] { return purchaseCartProvider().selectedSupplier()->remoteId == u"sup-new"_s; }));
    EXPECT_TRUE(spinUntil([&] { return server.count("GET", "/api/accounting/contacts/sup-new/summary") >= 1; }));
    EXPECT_TRUE(spinUntil([&] { return f->lastCostFor(rice.id).value(u"unitCost"_s).toDouble() == 47; }));
    wait(f->submit());
    const auto bodies = purchaseBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].value(u"contactId"_s).toString(), u"sup-new"_s);
}

// Taking the last cost stores the cost itself; the field shows it with 2 decimals, and
// leaving that text as it is does not round the line.
TEST_F(NewPurchaseTest, TheLastCostTakenIsStoredUnrounded)
{
    const Product rice = buyable(u"Rice"_s, 50, u"p-rice"_s);
    auto f = formWithLastCost(rice, 47.125);
    ASSERT_FALSE(f->lastCostFor(rice.id).isEmpty());
    LineRowController* row = f->lines()->rowFor(rice.id);
    ASSERT_NE(row, nullptr);
    row->setPriceFocused(true);
    f->useLastCost(rice.id);
    EXPECT_EQ(row->priceText(), u"47.13"_s);
    EXPECT_DOUBLE_EQ(purchaseCartProvider().state().items.at(0).unitPrice, 47.125);
    row->setPriceFocused(false);
    EXPECT_DOUBLE_EQ(purchaseCartProvider().state().items.at(0).unitPrice, 47.125);
    EXPECT_DOUBLE_EQ(f->buildRequest().items.at(0).unitCost, 47.125);
}

// A product whose cost price is no usable amount gives no line, and the user is told why.
TEST_F(NewPurchaseTest, AProductWithAnUnusableCostIsRefusedWithAReason)
{
    buyable(u"Broken"_s, -5);
    auto f = form();
    QSignalSpy notices(f.get(), &FormController::notice);
    f->productMatches()->setQuery(u"Broken"_s);
    ASSERT_EQ(f->productMatches()->rowCount(), 1);
    f->pickProduct(0);
    EXPECT_EQ(purchaseCartProvider().itemCount(), 0);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(), Localization::instance().t(u"auto.cost_price_not_usable"_s));
    EXPECT_EQ(notices.at(0).at(1).toString(), u"error"_s);
}

// Opened again, the form has the cart's lines, supplier and discount; its own texts
// (discount, paid) start at "0" when nothing was sent. A summary that fails leaves the
// opening balance as the due.
TEST_F(NewPurchaseTest, AReopenedFormKeepsTheCartAndAFailedSummaryFallsBackOnTheOpeningBalance)
{
    const Product rice = buyable(u"Rice"_s, 500, u"p-rice"_s);
    const Customer meghna = supplier(u"Meghna"_s, u"sup-m"_s, 120);
    {
        auto first = form();
        purchaseCartProvider().setSupplier(meghna);
        purchaseCartProvider().addProduct(rice, 500);
        first->setDiscountText(u"25"_s);
        first->setPaidText(u"300"_s);
    }
    EXPECT_TRUE(spinUntil([&] { return server.count("GET", "/api/accounting/contacts/sup-m/summary") == 1; }));
    spinFor(50);
    standIn.inject({"GET", "/accounting/contacts/sup-m/summary", 500, QJsonObject{{u"message"_s, u"down"_s}}, 0, false, 1});
    auto again = form();
    EXPECT_EQ(again->lineCount(), 1);
    EXPECT_EQ(again->supplierName(), u"Meghna"_s);
    EXPECT_DOUBLE_EQ(again->discount(), 25);
    EXPECT_EQ(again->discountText(), Fmt::localiseDigits(u"0"_s));
    EXPECT_EQ(again->paidText(), Fmt::localiseDigits(u"0"_s));
    EXPECT_TRUE(spinUntil([&] { return server.count("GET", "/api/accounting/contacts/sup-m/summary") == 2; }));
    spinFor(100);
    EXPECT_DOUBLE_EQ(again->due(), 120);
    EXPECT_DOUBLE_EQ(again->payable(), 500 - 25 + 120);
}

// The supplier picker of this form: suppliers and parties that are both, never customers;
// 50 rows without a query and 20 with one (blanks are no query); a match on area,
// address or phone, zero-width joiners ignored; the subtitle and the balance text.
TEST(PurchaseSupplierPicker, OffersSuppliersByTheirFieldsWithinItsLimits)
{
    const auto party = [](qint64 id, const QString& type, const QString& name) {
        Customer c;
        c.id = id;
        c.contactType = type;
        c.name = name;
        return c;
    };
    std::vector<Customer> rows;
    rows.push_back(party(1, u"customer"_s, u"Customer Mirpur"_s));
    rows.push_back(party(2, u"both"_s, u"Both ways"_s));
    Customer placed = party(3, u"supplier"_s, u"Placed"_s);
    placed.areaZone = u"Mirpur"_s;
    placed.phone = u"01711000000"_s;
    rows.push_back(placed);
    Customer addressed = party(4, u"supplier"_s, u"Addressed"_s);
    addressed.address = u"Road 5, Uttara"_s;
    rows.push_back(addressed);
    rows.push_back(party(5, u"supplier"_s, u"র\u200D্যাংস ট্রেডার্স"_s));
    for (int i = 0; i < 60; ++i)
        rows.push_back(party(100 + i, u"supplier"_s, u"Bulk %1"_s.arg(i)));
    CustomerPickerModel m;
    m.setPartyType(u"supplier"_s);
    m.setContacts(rows);
    const auto ids = [&] {
        std::vector<qint64> out;
        for (int r = 0; r < m.rowCount(); ++r)
            out.push_back(m.customerAt(r)->id);
        return out;
    };
    struct Case {
        QString query;
        int count;
        std::vector<qint64> only; // empty: not checked
    };
    const Case cases[] = {
        {QString(), 50, {}},
        {u"   "_s, 50, {}},
        {u"bulk"_s, 20, {}},
        {u"mirpur"_s, 1, {3}},
        {u"uttara"_s, 1, {4}},
        {u"01711"_s, 1, {3}},
        {u"both"_s, 1, {2}},
        {u"customer"_s, 0, {}},
        {u"র্যাংস"_s, 1, {5}},
        {u"র\u200D্যাংস"_s, 1, {5}},
    };
    for (const Case& c : cases) {
        m.setQuery(c.query);
        EXPECT_EQ(m.rowCount(), c.count) << qPrintable(c.query);
        if (!c.only.empty())
            EXPECT_EQ(ids(), c.only) << qPrintable(c.query);
        for (qint64 id : ids())
            EXPECT_NE(id, 1) << "a customer is never offered";
    }
    EXPECT_EQ(CustomerPickerModel::subtitleOf(placed), u"Mirpur · 01711000000"_s);
    EXPECT_EQ(CustomerPickerModel::subtitleOf(addressed), u"Road 5, Uttara"_s);
    EXPECT_EQ(CustomerPickerModel::subtitleOf(party(9, u"supplier"_s, u"Bare"_s)), QString());
}

// The form's screen: the supplier's balance in its colour (owed red, credit green,
// nothing within half a paisa), no subtitle for a bare supplier, Enter on the empty
// supplier search choosing nothing, the inventory icon over the empty lines, and the
// fields locked with a notice while a save of the cart runs.
TEST_F(NewPurchaseTest, TheScreenShowsBalancesIconAndTheSaveLock)
{
    Screen screen;
    ASSERT_NO_FATAL_FAILURE(openScreen(screen));
    QQuickItem* page = screen.page;
    QQuickWindow* window = screen.window.get();
    const std::function<void(QQuickItem*, std::vector<QQuickItem*>&)> all = [&](QQuickItem* at, std::vector<QQuickItem*>& out) {
        out.push_back(at);
        for (QQuickItem* child : at->childItems())
            all(child, out);
    };
    const auto items = [&] {
        std::vector<QQuickItem*> out;
        all(page, out);
        return out;
    };
    const auto named = [&](const QString& name) -> QQuickItem* {
        for (QQuickItem* i : items())
            if (i->objectName() == name)
                return i;
        return nullptr;
    };
    const auto shownIcon = [&](const QString& icon) {
        for (QQuickItem* i : items())
            if (i->isVisible() && i->property("name").toString() == icon && i->property("size").toInt() == 32)
                return true;
        return false;
    };
    EXPECT_TRUE(shownIcon(u"inventory"_s));
    EXPECT_FALSE(shownIcon(u"shopping_cart"_s));

    struct Case {
        double opening;
        QString shown; // empty: no balance shown
        QColor colour;
    };
    const Case cases[] = {{0.004, QString(), {}}, {0.006, Fmt::moneyAbs(0.006), AppTokens::light().destructive},
        {-25, Fmt::moneyAbs(25), AppTokens::light().success}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opening);
        purchaseCartProvider().setSupplier(supplier(u"Bare %1"_s.arg(++n), QString(), c.opening));
        QCoreApplication::processEvents();
        QQuickItem* summary = named(u"supplierSummary"_s);
        ASSERT_NE(summary, nullptr);
        ASSERT_TRUE(summary->isVisible());
        QQuickItem* balance = named(u"supplierBalanceText"_s);
        ASSERT_NE(balance, nullptr);
        EXPECT_EQ(balance->isVisible(), !c.shown.isEmpty());
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(balance->property("text").toString(), c.shown);
            EXPECT_EQ(balance->property("color").value<QColor>(), c.colour);
        }
        EXPECT_FALSE(named(u"supplierSubtitle"_s)->isVisible()) << "a supplier without area, address or phone";
    }

    // Enter on the empty supplier search keeps the supplier chosen.
    QQuickItem* supplierSearch = named(u"supplierSearch"_s);
    ASSERT_NE(supplierSearch, nullptr);
    QMetaObject::invokeMethod(named(u"supplierSummary"_s)->parentItem(), "focusSearch");
    ASSERT_TRUE(spinUntil([&] { return supplierSearch->isVisible() && window->activeFocusItem() != nullptr; }));
    supplierSearch->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(purchaseCartProvider().selectedSupplier()->name, u"Bare 3"_s);

    // A save of the cart runs (from a form closed since): the fields are locked and the
    // notice says why.
    QQuickItem* notice = named(u"cartSavingNotice"_s);
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    ASSERT_TRUE(purchaseCartProvider().beginSave());
    QCoreApplication::processEvents();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->property("text").toString(), Localization::instance().t(u"auto.a_purchase_is_being_saved"_s));
    for (const char* field : {"supplierSearch", "productSearch", "paidField", "discountField", "notesField"}) {
        QQuickItem* f = named(QString::fromLatin1(field));
        ASSERT_NE(f, nullptr) << field;
        EXPECT_FALSE(f->isEnabled()) << field;
    }
    EXPECT_FALSE(named(u"savePurchaseButton"_s)->isEnabled());
    purchaseCartProvider().endSave();
    QCoreApplication::processEvents();
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(named(u"paidField"_s)->isEnabled());
}


// The payment state under the paid field says what is true: "fully paid" only when there
// was something to pay (a bill or a due) and it is paid; an empty form at 0 shows no state.
TEST_F(NewPurchaseTest, TheScreenCallsAPurchasePaidOnlyWhenThereWasSomethingToPay)
{
    Screen screen;
    ASSERT_NO_FATAL_FAILURE(openScreen(screen));
    auto* form = screen.page->property("form").value<NewPurchaseController*>();
    ASSERT_NE(form, nullptr);
    const auto named = [&](const QString& name) { return findItemNamed(screen.page, name); };
    const Product big = buyable(u"Big"_s, 1000);
    struct Case {
        const char* what;
        std::optional<double> due; // the supplier's due; none: no supplier
        bool line;                 // a line of 1,000
        const char* paid;
        const char* shown;         // the status item shown; "" none
    };
    // Without a supplier first: the cart keeps a supplier once one is chosen.
    const Case cases[] = {
        {"empty, no supplier", std::nullopt, false, "0", ""},
        {"a bill paid", std::nullopt, true, "1000", "statusPaid"},
        {"a bill unpaid", std::nullopt, true, "0", "statusOutstanding"},
        {"empty, a supplier owed nothing", 0.0, false, "0", ""},
        {"empty, a due paid off", 500.0, false, "500", "statusPaid"},
        {"empty, the supplier's credit", -300.0, false, "0", "statusAdvance"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        purchaseCartProvider().clearCart();
        if (c.due)
            purchaseCartProvider().setSupplier(supplier(u"Due %1"_s.arg(++n), QString(), *c.due));
        if (c.line)
            purchaseCartProvider().addProduct(big, 1000);
        form->setPaidText(QString::fromLatin1(c.paid));
        QCoreApplication::processEvents();
        for (const char* status : {"statusPaid", "statusOutstanding", "statusAdvance"}) {
            QQuickItem* item = named(QString::fromLatin1(status));
            ASSERT_NE(item, nullptr) << status;
            EXPECT_EQ(item->isVisible(), std::string_view(status) == c.shown) << status;
        }
    }
}

// In Bengali the figures the form writes into its fields (the starting 0, Bill only, a
// held purchase's paid amount) are in Bengali digits, read back as the amounts shown.
TEST_F(NewPurchaseTest, TheFiguresTheFormWritesAreInTheInterfacesDigits)
{
    const LanguageScope bengali(u"bn"_s);
    const Product rice = buyable(u"Rice"_s, 50, u"p-rice"_s);
    purchaseCartProvider().setSupplier(supplier(u"Meghna"_s, u"sup-m"_s, 0));
    purchaseCartProvider().addProduct(rice, 50);
    {
        auto f = form();
        EXPECT_EQ(f->paidText(), u"০"_s);
        EXPECT_EQ(f->discountText(), u"০"_s);
        f->billOnly();
        EXPECT_EQ(f->paidText(), u"৫০.০০"_s);
        EXPECT_EQ(f->paid(), 50);
        standIn.inject({"POST", "/purchasing/purchases", 0, {}, 0, true, 1});
        wait(f->submit());
    }
    auto again = form();
    EXPECT_EQ(again->paidText(), u"৫০"_s) << "the held purchase's paid amount";
    EXPECT_EQ(again->paid(), 50);
}

// The purchase's day on a computer west of UTC: the calendar opens on the form's day and
// a day picked on it is the day sent. A day handed to the page as a date alone is UTC's
// midnight, which there is the evening of the day before.
TEST_F(NewPurchaseTest, ThePurchasesDayReachesThePageAndComesBackAsItsDateWestOfUtc)
{
    const ScopedTimeZone machine("America/Los_Angeles");
    buyable(u"Rice"_s, 50);
    auto engine = makeEngine();
    auto f = form();
    f->setPurchaseDate(QDate(2026, 3, 5));
    EXPECT_EQ(pageDay(*engine, f.get(), u"purchaseDate"_s), "2026-3-5");
    pickDay(*engine, f.get(), u"purchaseDate"_s, 2026, 3, 9);
    EXPECT_EQ(f->purchaseDate(), QDate(2026, 3, 9));
    EXPECT_EQ(pageDay(*engine, f.get(), u"purchaseDate"_s), "2026-3-9");
}

} // namespace new_purchase_test
} // namespace brovan::test
