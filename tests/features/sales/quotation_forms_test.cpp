// The quotation and sales-order forms over the process-wide database: both carts
// through the one line cart, the item dialog's texts, the save (also when the form is
// closed while it runs, and the cart frozen meanwhile), the carts, the quotation list and
// the credit-limit banner when the database changes, and the banner's look.
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "features/accounting/providers/credit_limit_banner_controller.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/sales/providers/document_form_controller.h"
#include "features/sales/providers/quotation_list_controller.h"
#include "features/sales/providers/quotation_providers.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"
#include "support/scoped_time_zone.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <functional>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace quotation_forms_test {

Product productRow(qint64 id, const QString& name)
{
    Product p{};
    p.id = id;
    p.name = name;
    return p;
}

class QuotationFormsTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        quotationCartProvider().clear();
        salesOrderCartProvider().clear();
        grantOnly({u"sales.quotation.manage"_s, u"sales.order.create"_s});
    }
    void TearDown() override
    {
        quotationCartProvider().clear();
        salesOrderCartProvider().clear();
        CatalogueTest::TearDown();
    }
    int count(const QString& table) { return value(u"SELECT count(*) FROM "_s + table).toInt(); }
    // Holds the database worker until the flag is set, so a save cannot answer before.
    QCoro::Task<int> holdWorker(std::atomic<bool>& release)
    {
        return database->run([&release](DbConnection&) {
            while (!release)
                QThread::msleep(2);
            return 0;
        });
    }
    // Another company's file becomes the process-wide database (as a sign-in to another
    // shop does), with the program's database epoch advanced.
    void switchCompany(const QString& tenant)
    {
        service.reset();
        spinFor(10);
        setDbScopeInputsSource([tenant] { return DbScopeInputs{u"http://sync.test"_s, tenant}; });
        setDatabaseForTests(std::make_unique<AppDatabase>());
        database = &databaseProvider();
    }
};

// One form of each kind with its line table, for the cases both share.
struct FormCase {
    const char* name;
    std::function<std::unique_ptr<DocumentFormController>()> make;
    QString lineTable, parentColumn;
};
const FormCase formCases[] = {
    {"quotation", [] { return std::make_unique<QuotationFormController>(); }, u"quotation_items"_s, u"quotation_id"_s},
    {"sales order", [] { return std::make_unique<SalesOrderFormController>(); }, u"sales_order_items"_s,
        u"sales_order_id"_s},
};

TEST_F(QuotationFormsTest, BothCartsFollowTheSameRules)
{
    for (DocumentCart* cart : {&quotationCartProvider(), &salesOrderCartProvider()}) {
        QSignalSpy changes(cart, &DocumentCart::changed);
        cart->addItemWithDetails(productRow(1, u"Tea"_s), 2, 10);
        cart->addItemWithDetails(productRow(2, u"Salt"_s), 1, 40);
        cart->addItemWithDetails(productRow(1, u"Tea"_s), 5, 12); // replaced in place
        ASSERT_EQ(cart->itemCount(), 2);
        EXPECT_EQ(cart->state().items[0], (CartLine{1, u"Tea"_s, 5, 12, 60}));
        const int before = int(changes.count());
        cart->addItemWithDetails(productRow(3, u"Sugar"_s), 1, -1);
        cart->addItemWithDetails(productRow(3, u"Sugar"_s), 1, std::numeric_limits<double>::quiet_NaN());
        EXPECT_EQ(changes.count(), before); // ignored, and nothing announced
        cart->updateQuantity(2, 0);
        EXPECT_EQ(cart->itemCount(), 1);
        cart->updateQuantity(1, 3);
        cart->updateUnitPrice(1, 2.5);
        EXPECT_DOUBLE_EQ(cart->state().items[0].total, 7.5);

        cart->updateQuantity(1, 4);
        cart->updateUnitPrice(1, 25); // lines of 100
        cart->setDiscount(10);
        cart->setTax(5);
        EXPECT_DOUBLE_EQ(cart->subTotal(), 100);
        EXPECT_DOUBLE_EQ(cart->grandTotal(), 95);

        cart->setCustomerFrom(QVariantMap{{u"id"_s, 7}, {u"name"_s, u"Karim"_s}});
        cart->setCustomerFrom(QVariantMap{}); // none keeps the customer
        EXPECT_EQ(cart->customer().value(u"name"_s).toString(), u"Karim"_s);
        ASSERT_TRUE(cart->state().party);
        EXPECT_EQ(cart->state().party->id, 7);
        cart->clear();
        EXPECT_EQ(cart->state(), DocumentCart::Cart::State{});
        EXPECT_TRUE(cart->customer().isEmpty());
    }
}

// The item dialog opened on a line shows its quantity and price to their last digit:
// confirmed as it opened (to look, or to change the other field) it stores the line as
// it was. A 0.001 kg line is not refused as "0.00", 1.125 kg does not become 1.13, and a
// price of 12.345 does not become 12.35.
TEST_F(QuotationFormsTest, AnItemDialogConfirmedAsItOpenedKeepsTheLine)
{
    DocumentCart& cart = quotationCartProvider();
    QuotationFormController form;
    const QVariantMap rice{{u"id"_s, 1}, {u"name"_s, u"Rice"_s}};
    struct Case {
        double quantity, price;
    };
    for (const Case& c : {Case{1.125, 12.345}, Case{0.001, 80}, Case{2.5, 100.0 / 12}, Case{3, 0.5}}) {
        SCOPED_TRACE(c.quantity);
        cart.clear();
        ASSERT_TRUE(form.confirmItem(rice, {}, QString::number(c.quantity, 'g', 17), QString::number(c.price, 'g', 17)));
        const QVariantMap existing = cart.lines().at(0).toMap();
        const QString quantity = DocumentFormController::quantityTextFor(existing);
        const QString price = form.initialPriceText({}, existing);
        ASSERT_TRUE(form.confirmItem({}, existing, quantity, price)) << quantity.toStdString();
        ASSERT_EQ(cart.itemCount(), 1);
        EXPECT_EQ(cart.state().items[0].quantity, c.quantity) << quantity.toStdString();
        EXPECT_EQ(cart.state().items[0].unitPrice, c.price) << price.toStdString();
    }
}

TEST_F(QuotationFormsTest, TheItemDialogTexts)
{
    EXPECT_EQ(DocumentFormController::quantityTextFor({}), u"1"_s);
    EXPECT_EQ(DocumentFormController::quantityTextFor({{u"quantity"_s, 2.5}}), u"2.50"_s);
    EXPECT_EQ(DocumentFormController::quantityTextFor({{u"quantity"_s, 3.0}}), u"3"_s);
    EXPECT_EQ(DocumentFormController::priceTextFor({{u"salePrice"_s, 0}}, {}), u"0.00"_s);
    EXPECT_EQ(DocumentFormController::priceTextFor({{u"salePrice"_s, 55.5}}, {}), u"55.50"_s);
    EXPECT_EQ(DocumentFormController::priceTextFor({}, {{u"unitPrice"_s, 12}}), u"12.00"_s);
    EXPECT_EQ(DocumentFormController::priceTextFor({{u"name"_s, u"no price"_s}}, {}), u"0.00"_s);
    EXPECT_DOUBLE_EQ(DocumentFormController::parseAmount(u"12.5"_s), 12.5);
    EXPECT_DOUBLE_EQ(DocumentFormController::parseAmount(u"১২.৫"_s), 12.5); // Bengali digits
    for (const QString& junk : {u"abc"_s, u""_s, u"nan"_s, u"inf"_s})
        EXPECT_DOUBLE_EQ(DocumentFormController::parseAmount(junk), 0) << junk.toStdString();
    EXPECT_EQ(DocumentFormController::dateText(QDateTime(QDate(2025, 3, 5), QTime(9, 0))), Fmt::date(QDate(2025, 3, 5)));
    EXPECT_EQ(DocumentFormController::dateText(QVariant()), u"—"_s);
    // The picker opens inside its range: a date past 1 January 2030 opens there.
    EXPECT_EQ(DocumentFormController::pickerStart(QDateTime(QDate(2031, 6, 1), QTime(0, 0))).date(), QDate(2030, 1, 1));
    EXPECT_EQ(DocumentFormController::pickerStart(QDateTime(QDate(2019, 6, 1), QTime(0, 0))).date(), QDate(2020, 1, 1));
    EXPECT_EQ(DocumentFormController::pickerStart(QVariant()).date(), std::clamp(BusinessDay::today(), QDate(2020, 1, 1), QDate(2030, 1, 1)));
}

// Without a date the picker opens on the shop's today, as the calendar's own "today" is,
// also on a computer whose day is another: west of the shop the machine is still on the
// day before for most of the shop's day, east of it already on the next in the evening,
// so one of these zones differs from the shop's day at any hour.
TEST(DocumentPickerStart, WithoutADateItOpensOnTheShopsToday)
{
    for (const char* machine : {"Etc/GMT+12", "America/Los_Angeles", "Pacific/Kiritimati"}) {
        SCOPED_TRACE(machine);
        const test::ScopedTimeZone zone(machine);
        const QDate today = std::clamp(BusinessDay::today(), QDate(2020, 1, 1), QDate(2030, 1, 1));
        // No date yet, and a new document's date: the moment it was opened.
        for (const QVariant& given : {QVariant(), QVariant(QDateTime::currentDateTime())}) {
            const QDateTime start = DocumentFormController::pickerStart(given);
            // The calendar reads the machine's date of the value, as of a picked day.
            EXPECT_EQ(start.date(), today) << given.isValid();
            EXPECT_EQ(start.time(), QTime(0, 0)) << given.isValid();
            EXPECT_EQ(BusinessDay::dayOf(start), today) << given.isValid();
        }
    }
}

TEST_F(QuotationFormsTest, TheItemDialogConfirm)
{
    QuotationFormController form;
    DocumentCart& cart = *form.cart();
    const QVariantMap tea{{u"id"_s, 1}, {u"name"_s, u"Tea"_s}, {u"salePrice"_s, 10}};
    EXPECT_FALSE(form.confirmItem(tea, {}, u"0"_s, u"10"_s)); // stays open
    EXPECT_FALSE(form.confirmItem(tea, {}, u"abc"_s, u"10"_s));
    EXPECT_EQ(cart.itemCount(), 0);
    EXPECT_TRUE(form.confirmItem(tea, {}, u"2"_s, u"10"_s));
    EXPECT_TRUE(form.confirmItem(tea, {}, u"5"_s, u"12"_s)); // picked again: replaces the line
    ASSERT_EQ(cart.itemCount(), 1);
    EXPECT_EQ(cart.state().items[0], (CartLine{1, u"Tea"_s, 5, 12, 60}));
    const QVariantMap line = cart.lines()[0].toMap();
    // Bengali digits are numbers like Latin ones.
    EXPECT_TRUE(form.confirmItem({}, line, u"৩"_s, u"১২"_s));
    EXPECT_EQ(cart.state().items[0], (CartLine{1, u"Tea"_s, 3, 12, 36}));
    // A negative price or a text that is no number is refused with a reason: the dialog
    // stays open and the line stays as it was.
    QSignalSpy notices(&form, &FormController::notice);
    struct Refused {
        const char16_t* quantity;
        const char16_t* price;
    };
    for (const Refused& r : {Refused{u"3", u"-4"}, Refused{u"3", u"abc"}, Refused{u"১-", u"10"}, Refused{u"-1", u"10"}}) {
        const int before = int(notices.size());
        EXPECT_FALSE(form.confirmItem({}, line, QString::fromUtf16(r.quantity), QString::fromUtf16(r.price)));
        ASSERT_EQ(notices.size(), before + 1);
        EXPECT_EQ(notices.back().at(1).toString(), u"error"_s);
    }
    EXPECT_EQ(cart.state().items[0], (CartLine{1, u"Tea"_s, 3, 12, 36}));
    EXPECT_FALSE(form.confirmItem({{u"id"_s, 2}, {u"name"_s, u"Salt"_s}}, {}, u"1"_s, u"-4"_s));
    EXPECT_EQ(cart.itemCount(), 1);

    EXPECT_TRUE(form.setDiscountText(u"১২.৫"_s));
    EXPECT_DOUBLE_EQ(cart.discount(), 12.5);
    EXPECT_FALSE(form.setDiscountText(u"abc"_s)); // refused: the field shows 12.5 again
    EXPECT_FALSE(form.setDiscountText(u"-3"_s));
    EXPECT_DOUBLE_EQ(cart.discount(), 12.5);
    EXPECT_TRUE(form.setDiscountText(QString())); // an empty field is no discount
    EXPECT_DOUBLE_EQ(cart.discount(), 0);
    EXPECT_TRUE(form.setTaxText(u"০.০১"_s));
    EXPECT_DOUBLE_EQ(cart.tax(), 0.01);
    EXPECT_FALSE(form.setTaxText(u"x"_s));
    EXPECT_DOUBLE_EQ(cart.tax(), 0.01);
}

// A discount past the lines is refused with its reason and nothing is stored: a
// quotation or order worth less than nothing is no document. It may be typed before the
// lines, or stay when a line goes; a discount of the whole lines is a free document.
TEST_F(QuotationFormsTest, ADiscountPastTheLinesIsRefusedAtTheSave)
{
    LanguageScope en(u"en"_s);
    QuotationFormController quotation;
    SalesOrderFormController order;
    for (DocumentFormController* form : std::initializer_list<DocumentFormController*>{&quotation, &order}) {
        DocumentCart& cart = *form->cart();
        QSignalSpy notices(form, &FormController::notice);
        const int stored = count(u"quotations"_s) + count(u"sales_orders"_s);
        ASSERT_TRUE(form->setDiscountText(u"১,২০০"_s)); // typed before the lines
        form->confirmItem({{u"id"_s, 1}, {u"name"_s, u"Tea"_s}}, {}, u"4"_s, u"250"_s);
        form->confirmItem({{u"id"_s, 2}, {u"name"_s, u"Salt"_s}}, {}, u"1"_s, u"300"_s);
        form->setTaxText(u"60"_s);
        cart.removeProduct(2); // 1,000 of goods left under a discount of 1,200
        EXPECT_EQ(wait(form->saveAsync()), 0);
        ASSERT_FALSE(notices.isEmpty());
        EXPECT_EQ(notices.last().at(0).toString(), u"Discount: This number is too large"_s);
        EXPECT_EQ(notices.last().at(1).toString(), u"error"_s);
        EXPECT_EQ(count(u"quotations"_s) + count(u"sales_orders"_s), stored) << "nothing stored";
        EXPECT_EQ(cart.itemCount(), 1) << "the cart stays to be mended";

        ASSERT_TRUE(form->setDiscountText(u"1000"_s));
        const qint64 id = wait(form->saveAsync());
        EXPECT_GT(id, 0) << "a discount of the whole lines is taken";
        EXPECT_EQ(notices.last().at(1).toString(), u"success"_s);
    }
    EXPECT_DOUBLE_EQ(value(u"SELECT grand_total FROM quotations"_s).toDouble(), 60);
    EXPECT_DOUBLE_EQ(value(u"SELECT grand_total FROM sales_orders"_s).toDouble(), 60);
}

TEST_F(QuotationFormsTest, SavingStoresTheCartAndEmptiesIt)
{
    QuotationFormController form;
    QSignalSpy notices(&form, &FormController::notice);
    QSignalSpy saved(&form, &FormController::saved);
    EXPECT_EQ(wait(form.saveAsync()), 0); // nothing to save
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(), Localization::instance().t(u"auto.add_an_item"_s));
    EXPECT_EQ(count(u"quotations"_s), 0);

    form.cart()->setCustomerFrom(QVariantMap{{u"id"_s, 4}, {u"name"_s, u"Karim"_s}});
    form.confirmItem({{u"id"_s, 1}, {u"name"_s, u"Tea"_s}}, {}, u"4"_s, u"25"_s);
    form.setDiscountText(u"10"_s);
    form.setTaxText(u"5"_s);
    const QDateTime picked(QDate(2025, 3, 5), QTime(16, 45), QTimeZone("Asia/Dhaka")); // the shop's afternoon
    form.setDate(picked);
    const qint64 id = wait(form.saveAsync());
    ASSERT_GT(id, 0);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(notices.last()[1].toString(), u"success"_s);
    const Quotation q = wait(database->selectOne(QuotationsTable(), u"WHERE id = ?"_s, {id}));
    EXPECT_EQ(q.date, QDateTime(QDate(2025, 3, 5), QTime(0, 0))); // the picked day
    EXPECT_EQ(q.customerId, 4);
    EXPECT_DOUBLE_EQ(q.grandTotal, 95);
    EXPECT_DOUBLE_EQ(q.tax, 5);
    EXPECT_EQ(form.cart()->state(), DocumentCart::Cart::State{});
    EXPECT_FALSE(form.saving());
}

TEST_F(QuotationFormsTest, ASalesOrderWithoutDeliveryDateKeepsTheOpeningTime)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    SalesOrderFormController form;
    EXPECT_TRUE(form.deliveryDate().isNull());
    form.confirmItem({{u"id"_s, 1}, {u"name"_s, u"Tea"_s}}, {}, u"1"_s, u"50"_s);
    const qint64 id = wait(form.saveAsync());
    ASSERT_GT(id, 0);
    const SalesOrder o = wait(database->selectOne(SalesOrdersTable(), u"WHERE id = ?"_s, {id}));
    EXPECT_FALSE(o.deliveryDate.has_value());
    EXPECT_GE(o.date, before);
    EXPECT_LE(o.date, QDateTime::currentDateTime().addSecs(1));

    form.setDeliveryDate(QDateTime(QDate(2025, 4, 1), QTime(13, 0), QTimeZone("Asia/Dhaka"))); // the shop's afternoon
    form.confirmItem({{u"id"_s, 1}, {u"name"_s, u"Tea"_s}}, {}, u"1"_s, u"50"_s);
    const qint64 second = wait(form.saveAsync());
    const SalesOrder o2 = wait(database->selectOne(SalesOrdersTable(), u"WHERE id = ?"_s, {second}));
    EXPECT_EQ(o2.deliveryDate, QDateTime(QDate(2025, 4, 1), QTime(0, 0)));
}

TEST_F(QuotationFormsTest, WritesNeedTheirPermission)
{
    grantOnly({u"sales.order.view"_s});
    QuotationFormController quote;
    SalesOrderFormController order;
    quote.confirmItem({{u"id"_s, 1}, {u"name"_s, u"Tea"_s}}, {}, u"1"_s, u"5"_s);
    order.confirmItem({{u"id"_s, 1}, {u"name"_s, u"Tea"_s}}, {}, u"1"_s, u"5"_s);
    EXPECT_EQ(wait(quote.saveAsync()), 0);
    EXPECT_EQ(wait(order.saveAsync()), 0);
    EXPECT_EQ(count(u"quotations"_s) + count(u"sales_orders"_s), 0);
    EXPECT_EQ(quote.cart()->itemCount(), 1); // nothing is lost
}

// The form closes (its view is destroyed) while the store has not answered yet: the
// quotation is stored once, the cart is empty for the next form, and a form opened
// meanwhile cannot store the same cart a second time.
TEST_F(QuotationFormsTest, ClosingTheFormDuringTheSaveStillEmptiesTheCart)
{
    auto engine = makeEngine();
    QQmlComponent component(engine.get(), moduleQmlFile(u"CreateQuotationScreen"_s));
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    auto* ctl = qobject_cast<QuotationFormController*>(view->property("ctl").value<QObject*>());
    ASSERT_TRUE(ctl);
    ctl->confirmItem({{u"id"_s, 1}, {u"name"_s, u"Tea"_s}}, {}, u"2"_s, u"30"_s);
    const QDateTime picked(QDate(2025, 6, 2), QTime(0, 0));
    ctl->setDate(picked);

    // Hold the database worker so the save cannot answer before the view is gone.
    std::atomic<bool> release{false};
    auto hold = holdWorker(release);
    QMetaObject::invokeMethod(ctl, "save");
    EXPECT_TRUE(quotationCartProvider().saving());
    QuotationFormController second;
    EXPECT_EQ(wait(second.saveAsync()), 0); // refused: the first save is still running
    view.reset();
    release = true;
    wait(std::move(hold));
    ASSERT_TRUE(spinUntil([] { return !quotationCartProvider().saving(); }));
    EXPECT_EQ(count(u"quotations"_s), 1);
    EXPECT_EQ(value(u"SELECT date FROM quotations"_s).toLongLong(), picked.toSecsSinceEpoch());
    EXPECT_EQ(quotationCartProvider().itemCount(), 0);
    EXPECT_EQ(wait(second.saveAsync()), 0); // the next form finds nothing to store again
    EXPECT_EQ(count(u"quotations"_s), 1);
}

// A save freezes the cart: whatever is tried while the store has not answered changes
// nothing, so the document stored is the cart that leaves; a failed save gives the cart
// back, whole and open to changes.
TEST_F(QuotationFormsTest, ASaveFreezesTheCartAndAFailureThawsIt)
{
    for (const FormCase& c : formCases) {
        SCOPED_TRACE(c.name);
        auto form = c.make();
        DocumentCart& cart = *form->cart();
        cart.setCustomerFrom(QVariantMap{{u"id"_s, 4}, {u"name"_s, u"Karim"_s}});
        ASSERT_TRUE(form->confirmItem({{u"id"_s, 1}, {u"name"_s, u"Tea"_s}}, {}, u"2"_s, u"30"_s));
        form->setDiscountText(u"5"_s);
        const DocumentCart::Cart::State snapshot = cart.state();

        std::atomic<bool> release{false};
        auto hold = holdWorker(release);
        QCoro::Task<qint64> save = form->saveAsync();
        ASSERT_TRUE(cart.saving());
        EXPECT_TRUE(form->saving());
        QSignalSpy changes(&cart, &DocumentCart::changed);
        const QVariantMap line = cart.lines()[0].toMap();
        cart.addItemWithDetails(productRow(2, u"Salt"_s), 1, 40);
        EXPECT_FALSE(form->confirmItem({{u"id"_s, 3}, {u"name"_s, u"Sugar"_s}}, {}, u"1"_s, u"9"_s)); // stays open
        EXPECT_FALSE(form->confirmItem({}, line, u"7"_s, u"1"_s));
        cart.updateQuantity(1, 9);
        cart.updateUnitPrice(1, 99);
        cart.removeProduct(1);
        form->setDiscountText(u"1"_s);
        form->setTaxText(u"2"_s);
        cart.setCustomerFrom(QVariantMap{{u"id"_s, 9}, {u"name"_s, u"Other"_s}});
        cart.clear();
        EXPECT_EQ(cart.state(), snapshot);
        EXPECT_EQ(cart.customer().value(u"name"_s).toString(), u"Karim"_s);
        EXPECT_EQ(changes.count(), 0);

        release = true;
        wait(std::move(hold));
        const qint64 id = wait(std::move(save));
        ASSERT_GT(id, 0);
        EXPECT_EQ(value(u"SELECT count(*) FROM %1 WHERE %2 = ?"_s.arg(c.lineTable, c.parentColumn), {id}).toInt(), 1);
        EXPECT_DOUBLE_EQ(value(u"SELECT quantity FROM %1 WHERE %2 = ?"_s.arg(c.lineTable, c.parentColumn), {id}).toDouble(), 2);
        EXPECT_EQ(cart.state(), DocumentCart::Cart::State{});
        EXPECT_TRUE(cart.customer().isEmpty());
        EXPECT_FALSE(cart.saving());
    }

    exec(u"CREATE TRIGGER no_quotes BEFORE INSERT ON quotations BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    QuotationFormController form;
    DocumentCart& cart = *form.cart();
    form.confirmItem({{u"id"_s, 1}, {u"name"_s, u"Tea"_s}}, {}, u"2"_s, u"30"_s);
    EXPECT_EQ(wait(form.saveAsync()), 0);
    EXPECT_FALSE(cart.saving());
    EXPECT_EQ(cart.itemCount(), 1);
    EXPECT_TRUE(form.confirmItem({{u"id"_s, 2}, {u"name"_s, u"Salt"_s}}, {}, u"1"_s, u"40"_s));
    EXPECT_EQ(cart.itemCount(), 2);
}

// Both carts hold local ids: another company's file (the database epoch advancing)
// empties them, also the one whose save is running.
TEST_F(QuotationFormsTest, ADatabaseChangeEmptiesBothCarts)
{
    QuotationFormController quote;
    SalesOrderFormController order;
    for (DocumentFormController* form : {static_cast<DocumentFormController*>(&quote), static_cast<DocumentFormController*>(&order)}) {
        form->cart()->setCustomerFrom(QVariantMap{{u"id"_s, 4}, {u"name"_s, u"Karim"_s}});
        form->confirmItem({{u"id"_s, 1}, {u"name"_s, u"Tea"_s}}, {}, u"2"_s, u"30"_s);
        form->setTaxText(u"3"_s);
    }
    std::atomic<bool> release{false};
    auto hold = holdWorker(release);
    QCoro::Task<qint64> save = order.saveAsync();
    ASSERT_TRUE(order.cart()->saving());

    DbEpoch::advance();
    for (DocumentCart* cart : {quote.cart(), order.cart()}) {
        EXPECT_EQ(cart->state(), DocumentCart::Cart::State{});
        EXPECT_TRUE(cart->customer().isEmpty());
    }
    release = true;
    wait(std::move(hold));
    wait(std::move(save));
    EXPECT_EQ(order.cart()->state(), DocumentCart::Cart::State{});
    EXPECT_FALSE(order.cart()->saving());
}

TEST(QuotationList, SearchByNumberAndStatusColours)
{
    std::vector<Quotation> all(3);
    all[0].quotationNo = u"QUO-AB-123"_s;
    all[1].quotationNo = u"QUO-AB-456"_s;
    all[2].quotationNo = u"quo-xy-123"_s;
    all[2].notes = u"456"_s; // only the number is searched
    const auto numbers = [&](const QString& search) {
        QStringList out;
        for (const Quotation& q : QuotationListController::applyFilter(all, search))
            out << q.quotationNo;
        return out;
    };
    EXPECT_EQ(numbers(u"123"_s), (QStringList{u"QUO-AB-123"_s, u"quo-xy-123"_s}));
    EXPECT_EQ(numbers(u" QUO-ab "_s), (QStringList{u"QUO-AB-123"_s, u"QUO-AB-456"_s}));
    EXPECT_EQ(numbers(u"   "_s).size(), 3);
    EXPECT_TRUE(numbers(u"999"_s).isEmpty());

    const std::pair<const char16_t*, const char16_t*> tones[] = {{u"accepted", u"success"}, {u"rejected", u"destructive"},
        {u"sent", u"primary"}, {u"draft", u"warning"}, {u"Accepted", u"warning"}, {u"SENT", u"warning"}, {u"", u"warning"}};
    for (const auto& [status, tone] : tones)
        EXPECT_EQ(QuotationListController::statusTone(QString::fromUtf16(status)), QString::fromUtf16(tone))
            << QString::fromUtf16(status).toStdString();
    EXPECT_EQ(QuotationListController::formatDate(QDateTime(QDate(2025, 3, 4), QTime(10, 0), QTimeZone("Asia/Dhaka"))),
        Fmt::localiseDigits(u"04-03-2025"_s)); // the shop's morning
}

TEST_F(QuotationFormsTest, TheListFollowsTheStoreAndThePermission)
{
    QuotationListController list;
    ASSERT_TRUE(spinUntil([&] { return !list.loading(); }));
    EXPECT_EQ(list.totalCount(), 0);
    EXPECT_TRUE(list.canCreate());
    QuotationFormController form;
    form.confirmItem({{u"id"_s, 1}, {u"name"_s, u"Tea"_s}}, {}, u"1"_s, u"5"_s);
    ASSERT_GT(wait(form.saveAsync()), 0);
    ASSERT_TRUE(spinUntil([&] { return list.rows().size() == 1; }));
    const QVariantMap row = list.rows()[0].toMap();
    EXPECT_EQ(row.value(u"status"_s).toString(), u"DRAFT"_s);
    EXPECT_EQ(row.value(u"tone"_s).toString(), u"warning"_s);
    list.setSearch(u"nothing-like-it"_s);
    EXPECT_TRUE(list.rows().isEmpty());
    EXPECT_EQ(list.totalCount(), 1); // "no matching records", not "no quotation"

    QSignalSpy access(&list, &QuotationListController::accessChanged);
    grantOnly({u"sales.order.view"_s});
    EXPECT_GE(access.count(), 1);
    EXPECT_FALSE(list.canCreate());
}

TEST(CreditLimitBanner, ShownOnlyPastTheLimit)
{
    struct Case {
        double limit;
        std::optional<double> due; // none: the customer is not in the dues
        double opening;
        double amount;
        bool shown;
        double projected;
    };
    const Case cases[] = {
        {10000, 8000, 0, 1500, false, 9500},
        {10000, 8000, 0, 2000, false, 10000},
        {10000, 8000, 0, 2000.01, true, 10000.01},
        {0, 8000, 0, 50000, false, 0},
        {-5, 8000, 0, 50000, false, 0},
        {10000, std::nullopt, 9000, 1000.5, true, 10000.5},
        {10000, std::nullopt, 9000, 1000, false, 10000},
        {10000, -2000, 0, 11000, false, 9000}, // an advance counts against the due
    };
    for (const Case& c : cases) {
        PartyDueMap dues{{99, 1.0}};
        if (c.due)
            dues.insert(5, *c.due);
        const CreditLimitCheck r = checkCreditLimit(dues, 5, c.opening, c.limit, c.amount);
        EXPECT_EQ(r.exceeded, c.shown) << c.limit << " " << c.amount;
        if (c.limit > 0)
            EXPECT_NEAR(r.projected, c.projected, 1e-9) << c.limit << " " << c.amount;
    }
}

TEST_F(QuotationFormsTest, TheBannerTextAndItsChanges)
{
    CreditLimitBannerController banner;
    banner.setDuesForTests({{5, 8000.0}});
    QSignalSpy changes(&banner, &CreditLimitBannerController::stateChanged);
    banner.setCustomer({{u"id"_s, 5}, {u"creditLimit"_s, 10000}, {u"openingBalance"_s, 0}});
    banner.setAmount(2000);
    EXPECT_FALSE(banner.shown());
    EXPECT_TRUE(banner.text().isEmpty());
    banner.setAmount(2000.01);
    EXPECT_TRUE(banner.shown());
    EXPECT_TRUE(banner.text().contains(Fmt::money(10000.01))) << banner.text().toStdString();
    EXPECT_TRUE(banner.text().contains(Fmt::money(10000))) << banner.text().toStdString();
    banner.setDuesForTests({{5, 1000.0}}); // the due fell while the sale was open
    EXPECT_FALSE(banner.shown());
    EXPECT_GE(changes.count(), 2);
}

// A sign-in to another shop replaces the database: the list shows that file's
// quotations, not the last one's, and follows its writes; the banner checks against the
// dues of the new file (where this customer owes nothing).
TEST_F(QuotationFormsTest, TheListAndTheBannerFollowAnotherCompanysFile)
{
    const qint64 karim = exec(u"INSERT INTO customers (contact_type, name, opening_balance, credit_limit) "
                              "VALUES ('customer', 'Karim', 9000, 10000)"_s);
    QuotationListController list;
    CreditLimitBannerController banner;
    banner.setCustomer({{u"id"_s, karim}, {u"creditLimit"_s, 10000}, {u"openingBalance"_s, 0}});
    banner.setAmount(1500);
    ASSERT_TRUE(spinUntil([&] { return banner.shown(); })) << "the due of 9,000 is not read";
    QuotationFormController form;
    form.confirmItem({{u"id"_s, 1}, {u"name"_s, u"Tea"_s}}, {}, u"1"_s, u"5"_s);
    ASSERT_GT(wait(form.saveAsync()), 0);
    ASSERT_TRUE(spinUntil([&] { return list.rows().size() == 1; }));

    switchCompany(u"other-shop"_s);
    ASSERT_TRUE(spinUntil([&] { return !list.loading(); }));
    EXPECT_TRUE(list.rows().isEmpty());
    EXPECT_EQ(list.totalCount(), 0);
    ASSERT_TRUE(spinUntil([&] { return !banner.shown(); })) << "the banner kept the other file's dues";
    spinFor(100);
    EXPECT_FALSE(banner.shown());

    QuotationFormController there;
    there.confirmItem({{u"id"_s, 2}, {u"name"_s, u"Salt"_s}}, {}, u"3"_s, u"7"_s);
    ASSERT_GT(wait(there.saveAsync()), 0);
    ASSERT_TRUE(spinUntil([&] { return list.rows().size() == 1; })) << "the list does not follow the new file";
    EXPECT_EQ(list.rows()[0].toMap().value(u"totalText"_s).toString(), Fmt::money(21));
}

// The credit-limit banner wears the sale form's shared banner in the warning colour, as
// the banners beside it on the sale form do.
TEST_F(QuotationFormsTest, TheCreditLimitBannerIsTheSharedSaleBanner)
{
    auto engine = makeEngine();
    QQmlComponent component(engine.get(), moduleQmlFile(u"CreditLimitBanner"_s));
    std::unique_ptr<QObject> view(component.createWithInitialProperties(
        {{u"customer"_s, QVariantMap{{u"id"_s, 5}, {u"creditLimit"_s, 10000}, {u"openingBalance"_s, 0}}}, {u"amount"_s, 2500},
            {u"width"_s, 600}}));
    ASSERT_TRUE(view) << component.errorString().toStdString();
    auto* check = view->findChild<CreditLimitBannerController*>();
    ASSERT_TRUE(check);
    check->setDuesForTests({{5, 8000.0}});
    ASSERT_TRUE(view->property("shown").toBool());
    QObject* box = view->findChild<QObject*>(u"creditLimitText"_s);
    ASSERT_TRUE(box);
    EXPECT_TRUE(QString::fromLatin1(box->metaObject()->className()).startsWith(u"SaleBanner"_s))
        << box->metaObject()->className();
    EXPECT_EQ(box->property("text").toString(), check->text());

    QQmlComponent shared(engine.get());
    shared.setData("import QtQuick\nimport Brovan\nSaleBanner { tone: AppColors.warning; text: 'x' }", QUrl());
    std::unique_ptr<QObject> reference(shared.create());
    ASSERT_TRUE(reference) << shared.errorString().toStdString();
    for (const char* property : {"tone", "color", "radius"})
        EXPECT_EQ(box->property(property), reference->property(property)) << property;
    EXPECT_EQ(box->property("border").value<QObject*>()->property("color"),
        reference->property("border").value<QObject*>()->property("color"));
    EXPECT_GT(view->property("implicitHeight").toDouble(), 0);
}

} // namespace quotation_forms_test
} // namespace brovan::test
