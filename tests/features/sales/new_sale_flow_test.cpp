// The new-sale form against the stand-in over real HTTP and an encrypted database: a
// quick sale whose answer was lost after the server committed is one invoice when it
// is sent again (its client request id stays with the cart); a form closed during the
// call still leaves the cart empty; an edit keeps the invoice's "bkash" and changes
// only what the user changed; skipped lines are counted; the discount goes out as a
// percent to 6 decimals; the previous due is fetched again after a sale; the
// keep-excess flag is the choice the form still shows.
#include "core/sync/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/sales/providers/new_sale_controller.h"
#include "features/sales/providers/cart_notifier.h"

#include "support/qml_harness.h"

#include <QJsonArray>
#include <QQmlEngine>
#include <functional>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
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
    EXPECT_TRUE(cartProvider().pendingRequestId().isEmpty()); // the next sale gets a new id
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
    EXPECT_EQ(f->receivedText(), u"500.00"_s);
    f->full();
    EXPECT_EQ(f->receivedText(), u"600.00"_s);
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

TEST_F(NewSaleFlowTest, AnEditKeepsBkashCountsSkippedLinesAndChangesOnlyTheNotes)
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
    EXPECT_EQ(f->receivedText(), u"100"_s);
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
    // products this device lacks are counted.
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
    ASSERT_TRUE(spinUntil([&] { return !g->loading() && cartProvider().itemCount() == 1; }));
    EXPECT_EQ(g->paymentMethod(), u"nagad"_s);
    EXPECT_EQ(g->receivedText(), u"30"_s); // the payments' total wins over "paidAmount"
    ASSERT_EQ(notices.count(), 1);
    EXPECT_TRUE(notices.at(0).at(0).toString().contains(u'2'));
    g->close();
    EXPECT_EQ(cartProvider().itemCount(), 0); // an edit's lines leave the shared cart
}

// The form as the clerk uses it: F9 from any field lands in the product search, and a
// price typed and left by F9 is the price the sale carries.
TEST_F(NewSaleFlowTest, F9FromEveryFieldGoesToTheSearchAndCommitsThePrice)
{
    const Product tea = saleProduct(u"Tea"_s, 120, u"p-tea"_s);
    cartProvider().addProduct(tea);
    auto engine = makeEngine();
    auto window = makeProgramWindow(*engine);
    QmlLoad load = loadQml(*engine, moduleQmlFile(u"CreateInvoiceScreen"_s));
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_NE(page, nullptr);
    page->setParentItem(window->contentItem());
    page->setSize(QSizeF(1366, 800));
    window->resize(1366, 800);
    window->show();
    QCoreApplication::processEvents();
    // Along the visual tree: a Repeater's rows are no QObject children of the page.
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
    for (const char* name : {"receivedField", "discountField", "qtyField", "priceField", "customerSearch"}) {
        QQuickItem* field = item(name);
        ASSERT_NE(field, nullptr) << name;
        field->forceActiveFocus();
        ASSERT_FALSE(inSearch()) << name;
        QTest::keyClick(window.get(), Qt::Key_F9);
        EXPECT_TRUE(inSearch()) << name;
    }
    QQuickItem* price = item("priceField");
    price->forceActiveFocus();
    price->setProperty("text", u"99"_s);
    QMetaObject::invokeMethod(price, "textEdited");
    QTest::keyClick(window.get(), Qt::Key_F9);
    ASSERT_EQ(cartProvider().itemCount(), 1);
    EXPECT_DOUBLE_EQ(cartProvider().state().items().at(0).unitPrice, 99);
}

} // namespace new_sale_flow_test
} // namespace brovan::test
