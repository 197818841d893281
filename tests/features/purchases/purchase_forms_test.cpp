// The purchase-order and goods-received-note forms over the process-wide database: what
// each save refuses and stores, the order's dates and opening prices, the note's typed
// quantities (a negative one refused), a failed store shown with the cart kept, and
// both lists: their error view, and one delete at a time.
#include "core/l10n/localization.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/purchases/providers/grn_form_controller.h"
#include "features/purchases/providers/purchase_carts.h"
#include "features/purchases/providers/purchase_list_controllers.h"
#include "features/purchases/providers/purchase_order_form_controller.h"
#include "features/purchases/providers/purchase_providers.h"
#include "support/qml_harness.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <cmath>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace purchase_forms_test {

// Runs the two purchase forms and their lists against a test database, partly through the
// controllers alone and partly through the loaded QML screens. Typed text goes into a form
// controller, which changes a process-wide cart; saveAsync() stores that cart and gives the new
// row's id, or 0 when it refuses or fails. Notices are caught with a signal spy and compared with
// translated keys, while stored rows are read back with SQL. Tests of a running save or delete
// block the database worker first, start the operation, check what is refused meanwhile, and then
// release the worker.
QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// A shown item of a view by its object name, through the visual tree (table cells are
// made by their table, outside the object tree; each cell holds every column's parts).
QQuickItem* itemNamed(QObject* root, const QString& name)
{
    auto* item = qobject_cast<QQuickItem*>(root);
    if (!item)
        return nullptr;
    // isVisible() also takes the ancestors into account, so an item inside a hidden parent is not
    // found. When several items share a name, as in repeated rows, the first in depth-first order
    // is returned.
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* hit = itemNamed(child, name))
            return hit;
    return nullptr;
}

class PurchaseFormsTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        PoCartNotifier::instance().clear();
        GrnCartNotifier::instance().clear();
        // These are the view and create rights of both documents; a test about a missing right
        // calls grantOnly again with a shorter list.
        grantOnly({u"purchasing.po.view"_s, u"purchasing.po.create"_s, u"purchasing.grn.view"_s, u"purchasing.grn.create"_s});
    }
    void TearDown() override
    {
        // The carts belong to the process and not to the fixture, so they are emptied here, while
        // the base fixture is still set up.
        PoCartNotifier::instance().clear();
        GrnCartNotifier::instance().clear();
        CatalogueTest::TearDown();
    }
    // A table name cannot be a bound parameter in SQL, so it is joined into the text; callers pass
    // fixed names.
    int count(const QString& table) { return value(u"SELECT count(*) FROM "_s + table).toInt(); }
    qint64 supplier(const QString& name)
    {
        // Suppliers live in the customers table and differ by contact_type. The id returned here
        // is what party() hands to a form.
        return exec(u"INSERT INTO customers (name, contact_type) VALUES (?, 'supplier')"_s, {name});
    }
    qint64 stocked(const QString& name, double stock, double cost, bool tracked = true)
    {
        // With tracked set to false the product still has a stock figure, but a goods-received
        // note must leave it as it is.
        return exec(u"INSERT INTO products (name, current_stock, cost_price, track_inventory) VALUES (?, ?, ?, ?)"_s,
            {name, stock, cost, tracked});
    }
    double stockOf(qint64 id) { return value(u"SELECT current_stock FROM products WHERE id = ?"_s, {id}).toDouble(); }
    static QVariantMap party(qint64 id, const QString& name) { return {{u"id"_s, id}, {u"name"_s, name}}; }
    // The cost is given here and not read from the products table, so a test can offer a form a
    // cost that differs from the stored one, such as 99 for a product stored at 40.
    static QVariantMap picked(qint64 id, const QString& name, double cost)
    {
        return {{u"id"_s, id}, {u"name"_s, name}, {u"costPrice"_s, cost}};
    }
};

// --- purchase order form ---

TEST_F(PurchaseFormsTest, TheOrderItemDialogOpensAtTheCostPriceElseTheSalePrice)
{
    PurchaseOrderFormController form;
    // A cost above 0 is used as it is. A cost of 0 or -3 falls through to the sale price, and when
    // that is 0 too the text is "0.00". The result is text with two decimals, ready for the price
    // field.
    const struct {
        QVariantMap product;
        QVariantMap existing;
        QString price;
    } cases[]{
        {{{u"id"_s, 1}, {u"costPrice"_s, 42.5}, {u"salePrice"_s, 60}}, {}, u"42.50"_s},
        {{{u"id"_s, 1}, {u"costPrice"_s, 0}, {u"salePrice"_s, 60}}, {}, u"60.00"_s},
        {{{u"id"_s, 1}, {u"costPrice"_s, -3}, {u"salePrice"_s, 0}}, {}, u"0.00"_s},
        {{}, {{u"productId"_s, 1}, {u"unitPrice"_s, 12}}, u"12.00"_s}, // an edited line keeps its own
    };
    for (const auto& c : cases)
        EXPECT_EQ(form.initialPriceText(c.product, c.existing), c.price) << c.price.toStdString();
    EXPECT_FALSE(form.selectQuantityOnOpen());
    // The pickers run from 1 January 2020 to 1 January 2030; they open inside that range.
    EXPECT_EQ(form.maximumDate(), QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    // A start date outside the range is moved to its nearer end: 2031 becomes the maximum and 2019
    // the minimum, and the 9:00 is lost with it.
    EXPECT_EQ(form.pickerStart(QDateTime(QDate(2031, 5, 1), QTime(9, 0), BusinessDay::zone())), form.maximumDate());
    EXPECT_EQ(form.pickerStart(QDateTime(QDate(2019, 5, 1), QTime(9, 0), BusinessDay::zone())), form.minimumDate());
}

// One form is used for three saves in a row: an empty cart, an order with nothing but a line, and
// an order with every field filled in. The later saves rely on the earlier ones leaving the form
// ready for use and the cart in a known state.
TEST_F(PurchaseFormsTest, AnOrderIsStoredWithItsDatesAndTotalsAndTheCartEmptied)
{
    // The second taken off is slack for the comparison further down, where this moment is held
    // against a date that has been through the database.
    const QDateTime opened = QDateTime::currentDateTime().addSecs(-1);
    PurchaseOrderFormController form;
    QSignalSpy notices(&form, &FormController::notice);
    QSignalSpy saved(&form, &FormController::saved);
    // With no lines the save ends at once with a notice and the result 0, and no row is written.
    EXPECT_EQ(wait(form.saveAsync()), 0);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(), tr(u"auto.add_at_least_one_product"_s));
    EXPECT_EQ(count(u"purchase_orders"_s), 0);

    // No supplier chosen: the order is stored without one.
    const qint64 rice = stocked(u"Rice"_s, 0, 50);
    // The typed price of 25.5 counts, not the product's stored cost of 50, so the order comes to 4
    // x 25.5 = 102. The refused quantity of 0 on the next line must leave this line untouched.
    ASSERT_TRUE(form.confirmItem({{u"id"_s, rice}, {u"name"_s, u"Rice"_s}}, {}, u"4"_s, u"25.5"_s));
    EXPECT_FALSE(form.confirmItem({{u"id"_s, rice}, {u"name"_s, u"Rice"_s}}, {}, u"0"_s, u"9"_s)); // stays open
    EXPECT_TRUE(form.expectedDate().isNull());
    const qint64 id = wait(form.saveAsync());
    ASSERT_GT(id, 0);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(notices.last()[0].toString(), tr(u"auto.purchase_order_saved"_s));
    const PurchaseOrder o = wait(database->selectOne(PurchaseOrdersTable(), u"WHERE id = ?"_s, {id}));
    EXPECT_FALSE(o.supplierId.has_value());
    EXPECT_GE(o.date, opened) << "an untouched order date keeps the opening time";
    EXPECT_FALSE(o.expectedDate.has_value());
    EXPECT_DOUBLE_EQ(o.grandTotal, 102);
    EXPECT_EQ(PoCartNotifier::instance().state().items.size(), 0u);

    // A supplier and both dates picked (each at midnight), discount and tax typed.
    const qint64 vendor = supplier(u"Karim Traders"_s);
    // The first save emptied the cart, so the supplier and the line are entered anew for the
    // second order.
    form.cart()->setCustomerFrom(party(vendor, u"Karim Traders"_s));
    form.confirmItem({{u"id"_s, rice}, {u"name"_s, u"Rice"_s}}, {}, u"3"_s, u"10"_s);
    form.setDiscountText(u"2.5"_s);
    form.setTaxText(u"x"_s); // does not read: 0
    // The pickers' values carry the business zone while the expected ones are local midnights, so
    // it is the calendar day that must be kept, without the 16:45 or the 11:00.
    form.setOrderDate(QDateTime(QDate(2025, 3, 5), QTime(16, 45), BusinessDay::zone()));
    form.setExpectedDate(QDateTime(QDate(2025, 3, 9), QTime(11, 0), BusinessDay::zone()));
    const qint64 second = wait(form.saveAsync());
    ASSERT_GT(second, 0);
    const PurchaseOrder o2 = wait(database->selectOne(PurchaseOrdersTable(), u"WHERE id = ?"_s, {second}));
    EXPECT_EQ(o2.supplierId, vendor);
    EXPECT_EQ(o2.date, QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
    EXPECT_EQ(o2.expectedDate, QDateTime(QDate(2025, 3, 9), QTime(0, 0)));
    // The amounts are 3 x 10 = 30 for the lines, less 2.5, plus a tax of 0 for the text that did
    // not read, which gives 27.5.
    EXPECT_DOUBLE_EQ(o2.subTotal, 30);
    EXPECT_DOUBLE_EQ(o2.discount, 2.5);
    EXPECT_DOUBLE_EQ(o2.tax, 0);
    EXPECT_DOUBLE_EQ(o2.grandTotal, 27.5);
    const auto lines = wait(PurchaseProviders::purchaseOrderRepositoryProvider().getItems(second));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].quantity, 3);
    EXPECT_DOUBLE_EQ(lines[0].unitPrice, 10);
}

// Two different refusals are tested over the same cart: first the database rejects the insert,
// then the user lacks the right to create orders. The line entered at the start has to survive the
// first for the second to mean anything.
TEST_F(PurchaseFormsTest, AFailedOrderStoreIsShownAndKeepsTheCart)
{
    PurchaseOrderFormController form;
    QSignalSpy notices(&form, &FormController::notice);
    form.confirmItem({{u"id"_s, 1}, {u"name"_s, u"Tea"_s}}, {}, u"1"_s, u"5"_s);
    // The trigger makes SQLite abort the insert with a message that can be recognised in the
    // notice. A temporary trigger is seen only by the connection that created it, so this depends
    // on exec() and the store sharing one connection.
    exec(u"CREATE TEMP TRIGGER refuse_order BEFORE INSERT ON purchase_orders BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    EXPECT_EQ(wait(form.saveAsync()), 0);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][1].toString(), u"error"_s);
    EXPECT_TRUE(notices[0][0].toString().contains(u"disk full"_s));
    // With an empty error the translated text shrinks to its fixed words, which gives the prefix
    // to look for. This works as long as the placeholder stands at the end of the text.
    EXPECT_TRUE(notices[0][0].toString().startsWith(tr(u"ui_purchases.error_x"_s, {{u"error"_s, QString()}})));
    EXPECT_EQ(PoCartNotifier::instance().state().items.size(), 1u);
    EXPECT_FALSE(form.saving());
    // The sync queue is counted along with the orders, since an entry there for an order that was
    // not stored would be just as wrong. Counts cannot be negative, so a sum of 0 means that both
    // are 0.
    EXPECT_EQ(count(u"purchase_orders"_s) + count(u"sync_queues"_s), 0);

    grantOnly({u"purchasing.po.view"_s});
    // The trigger is removed so that the next refusal can come only from the missing create right
    // and not from the database. The cart still holds its line, so it is not the empty-cart check
    // either.
    exec(u"DROP TRIGGER refuse_order"_s);
    EXPECT_EQ(wait(form.saveAsync()), 0) << "viewers of the list may not store orders";
    EXPECT_EQ(count(u"purchase_orders"_s), 0);
}

// The order form's tile writes a quantity with a fraction with two decimals; the
// quotation form's, sharing the tile, keeps the plain quantity text.
TEST_F(PurchaseFormsTest, TheOrderTileWritesAFractionWithTwoDecimals)
{
    auto engine = makeEngine();
    const struct {
        QString screen;
        QString typed;
        QString shown;
    } cases[]{
        {u"CreatePurchaseOrderScreen"_s, u"2.5"_s, u"2.50"_s},
        {u"CreatePurchaseOrderScreen"_s, u"3"_s, u"3"_s},
        {u"CreatePurchaseOrderScreen"_s, u"1500"_s, u"1500"_s},
        // A half of the second decimal goes up, though the double lies a hair below it.
        {u"CreatePurchaseOrderScreen"_s, u"2.675"_s, u"2.68"_s},
        {u"CreatePurchaseOrderScreen"_s, u"1.005"_s, u"1.01"_s},
        {u"CreateQuotationScreen"_s, u"2.5"_s, u"2.5"_s},
        {u"CreateQuotationScreen"_s, u"1500"_s, u"1,500"_s},
    };
    for (const auto& c : cases) {
        QQmlComponent component(engine.get(), moduleQmlFile(c.screen));
        std::unique_ptr<QObject> view(component.create());
        ASSERT_TRUE(view) << component.errorString().toStdString();
        // The two screens have different controllers, so they are reached through their common
        // base class, which offers the confirmItem and cart used here.
        auto* ctl = qobject_cast<DocumentFormController*>(view->property("ctl").value<QObject*>());
        ASSERT_TRUE(ctl);
        ASSERT_TRUE(ctl->confirmItem({{u"id"_s, 1}, {u"name"_s, u"Rice"_s}}, {}, c.typed, u"10"_s));
        QQuickItem* tile = nullptr;
        // The tile is made by the view after the cart has changed, so the test lets the event loop
        // run until it is shown. The condition also stores the item it finds for the checks that
        // follow.
        ASSERT_TRUE(spinUntil([&] { return (tile = itemNamed(view.get(), u"itemTileQty"_s)) != nullptr; }));
        // The tile shows the quantity times the unit price of 10, not the line's total, so only
        // the first part varies between the cases.
        EXPECT_EQ(tile->property("text").toString(), Fmt::localiseDigits(c.shown) + u" × "_s + Fmt::money(10))
            << c.screen.toStdString() << " " << c.typed.toStdString();
        // The order cart outlives its screen, so the line is taken out before the next case loads
        // a fresh one.
        ctl->cart()->removeProduct(1);
    }
}

// Picking a product the order already holds opens the dialog as for a new line (at "1"
// and the product's cost price); confirming puts the typed line in place of the old one.
TEST_F(PurchaseFormsTest, PickingAProductAlreadyOrderedReplacesItsLine)
{
    const qint64 rice = stocked(u"Rice"_s, 0, 40);
    auto engine = makeEngine();
    QQmlComponent component(engine.get(), moduleQmlFile(u"CreatePurchaseOrderScreen"_s));
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    auto* ctl = qobject_cast<PurchaseOrderFormController*>(view->property("ctl").value<QObject*>());
    ASSERT_TRUE(ctl);
    const QVariantMap product{{u"id"_s, rice}, {u"name"_s, u"Rice"_s}, {u"costPrice"_s, 40}, {u"salePrice"_s, 55}};
    // The old line's 4 and 38 both differ from the 1 and 40.00 the dialog should open with, so
    // values carried over from the line would be noticed.
    ASSERT_TRUE(ctl->confirmItem(product, {}, u"4"_s, u"38"_s));
    auto window = makeProgramWindow(*engine); // a dialog opens only over a window
    qobject_cast<QQuickItem*>(view.get())->setParentItem(window->contentItem());
    window->resize(1000, 800);
    window->show();

    // Functions written in QML take their arguments as QVariant. The empty second argument says
    // that no existing line is being edited, although the cart already holds this product.
    QMetaObject::invokeMethod(view.get(), "openItemDialog", Q_ARG(QVariant, product), Q_ARG(QVariant, QVariant()));
    // The dialog's parts are looked up in the object tree, because itemNamed finds only what is
    // already visible under the view.
    auto* qty = view->findChild<QObject*>(u"itemQuantity"_s);
    auto* price = view->findChild<QObject*>(u"itemPrice"_s);
    auto* confirm = view->findChild<QObject*>(u"itemConfirm"_s);
    ASSERT_TRUE(qty && price && confirm);
    // The quantity field gets its text when the dialog opens, so the test waits for it before
    // reading either field.
    ASSERT_TRUE(spinUntil([&] { return !qty->property("text").toString().isEmpty(); }));
    EXPECT_EQ(qty->property("text").toString(), Fmt::localiseDigits(u"1"_s));
    EXPECT_EQ(price->property("text").toString(), Fmt::localiseDigits(u"40.00"_s));
    qty->setProperty("text", u"2"_s);
    price->setProperty("text", u"41"_s);
    // The signal is raised directly, without a mouse. Its handler runs before this call returns,
    // so the cart can be read on the next line.
    QMetaObject::invokeMethod(confirm, "clicked");
    const QVariantList lines = ctl->cart()->property("lines").toList();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_DOUBLE_EQ(lines[0].toMap().value(u"quantity"_s).toDouble(), 2) << "replaced, not added to";
    EXPECT_DOUBLE_EQ(lines[0].toMap().value(u"unitPrice"_s).toDouble(), 41);
    // The line is now 2 x 41 = 82. Adding to the old line would have left a quantity of 6.
    EXPECT_DOUBLE_EQ(ctl->cart()->property("subTotal").toDouble(), 82);
}

// The cart outlives the form: a form opened after one left unsaved shows the supplier
// and the lines, while its own amount fields start again at "0" over the cart's
// discount and tax.
TEST_F(PurchaseFormsTest, AReopenedOrderFormKeepsTheCartAndStartsItsAmountFieldsAtZero)
{
    const qint64 rice = stocked(u"Rice"_s, 0, 40);
    const qint64 vendor = supplier(u"Karim Traders"_s);
    auto engine = makeEngine();
    // The component may be destroyed at the end of the lambda, as the object it created does not
    // depend on it. The engine must outlive the view, which is why it is declared outside.
    const auto open = [&] {
        QQmlComponent component(engine.get(), moduleQmlFile(u"CreatePurchaseOrderScreen"_s));
        std::unique_ptr<QObject> view(component.create());
        // A fatal assertion returns without a value and so cannot be used in a lambda that returns
        // the view. The failure is recorded here, and the callers stop on a null view.
        EXPECT_TRUE(view) << component.errorString().toStdString();
        return view;
    };
    const auto amountText = [](QObject* view, const QString& row) {
        QQuickItem* item = itemNamed(view, row);
        auto* field = item ? item->findChild<QObject*>(u"amountField"_s) : nullptr;
        // A missing row or field gives "(none)", so the comparison fails with a readable text
        // instead of following a null pointer.
        return field ? field->property("text").toString() : u"(none)"_s;
    };
    {
        auto first = open();
        ASSERT_TRUE(first);
        auto* ctl = qobject_cast<PurchaseOrderFormController*>(first->property("ctl").value<QObject*>());
        ctl->cart()->setCustomerFrom(party(vendor, u"Karim Traders"_s));
        ASSERT_TRUE(ctl->confirmItem({{u"id"_s, rice}, {u"name"_s, u"Rice"_s}}, {}, u"3"_s, u"40"_s));
        auto* discount = itemNamed(first.get(), u"orderDiscount"_s)->findChild<QObject*>(u"amountField"_s);
        // Setting the text from code is not the same as a user typing it, so the row's edited
        // signal is raised by hand to carry the 15 into the cart.
        discount->setProperty("text", u"15"_s);
        QMetaObject::invokeMethod(itemNamed(first.get(), u"orderDiscount"_s), "edited", Q_ARG(QString, u"15"_s));
        // The tax goes straight through the controller, so the cart gets its 6 without the tax
        // field having been edited.
        ASSERT_TRUE(ctl->setTaxText(u"6"_s));
        EXPECT_EQ(amountText(first.get(), u"orderDiscount"_s), Fmt::localiseDigits(u"15"_s));
    } // left without saving

    auto second = open();
    ASSERT_TRUE(second);
    auto* ctl = qobject_cast<PurchaseOrderFormController*>(second->property("ctl").value<QObject*>());
    EXPECT_EQ(itemNamed(second.get(), u"orderSupplier"_s)->property("value").toMap().value(u"name"_s).toString(),
        u"Karim Traders"_s);
    EXPECT_TRUE(itemNamed(second.get(), u"itemTileQty"_s)) << "the line is shown";
    EXPECT_EQ(amountText(second.get(), u"orderDiscount"_s), Fmt::localiseDigits(u"0"_s));
    EXPECT_EQ(amountText(second.get(), u"orderTax"_s), Fmt::localiseDigits(u"0"_s));
    EXPECT_DOUBLE_EQ(ctl->cart()->discount(), 15);
    EXPECT_DOUBLE_EQ(ctl->cart()->tax(), 6);
    // The total follows the cart and not the fields that show 0: 3 x 40 = 120, less 15, plus 6,
    // makes 111.
    EXPECT_DOUBLE_EQ(ctl->cart()->property("grandTotal").toDouble(), 120 - 15 + 6);
}

// The order form closes while the store has not answered: the order is stored once, a
// form opened meanwhile can neither store nor change the same cart, and the cart is
// empty afterwards.
TEST_F(PurchaseFormsTest, AnOrderIsStoredOnceWhenItsFormClosesDuringTheSave)
{
    const qint64 rice = stocked(u"Rice"_s, 0, 40);
    auto engine = makeEngine();
    QQmlComponent component(engine.get(), moduleQmlFile(u"CreatePurchaseOrderScreen"_s));
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    auto* ctl = qobject_cast<PurchaseOrderFormController*>(view->property("ctl").value<QObject*>());
    ASSERT_TRUE(ctl);
    ASSERT_TRUE(ctl->confirmItem({{u"id"_s, rice}, {u"name"_s, u"Rice"_s}}, {}, u"2"_s, u"40"_s));
    ASSERT_TRUE(ctl->setDiscountText(u"5"_s));

    // While release is false the database worker stays busy and nothing queued behind it can
    // finish. The flag must outlive the held job that watches it, so it is declared first.
    std::atomic<bool> release{false};
    auto hold = holdWorker(release);
    // The save is started by name and hands back nothing to wait for, so its end is followed
    // through the cart's saving flag.
    QMetaObject::invokeMethod(ctl, "save");
    EXPECT_TRUE(ctl->cart()->saving());
    // This form was created after the save began and still reports it, because the flag belongs to
    // the shared cart and not to the form that started the save.
    PurchaseOrderFormController second;
    EXPECT_TRUE(second.saving());
    // The refusal has to come without a trip to the worker, which is still blocked; otherwise this
    // wait could not end.
    EXPECT_EQ(wait(second.saveAsync()), 0);
    // The id rice + 1 matches no line, so if the cart accepted it the item count would go from 1
    // to 2.
    EXPECT_FALSE(second.confirmItem({{u"id"_s, rice + 1}, {u"name"_s, u"Late"_s}}, {}, u"1"_s, u"5"_s));
    EXPECT_FALSE(second.setDiscountText(u"9"_s));
    EXPECT_EQ(second.cart()->itemCount(), 1);
    // The screen goes while its save is still under way. From here on ctl is not touched, and the
    // rest is observed through the second form.
    view.reset();
    // The worker is released before the held job is waited for; in the other order the wait would
    // not return.
    release = true;
    wait(std::move(hold));
    ASSERT_TRUE(spinUntil([&] { return !second.cart()->saving(); }));
    EXPECT_EQ(count(u"purchase_orders"_s), 1);
    EXPECT_DOUBLE_EQ(value(u"SELECT discount FROM purchase_orders"_s).toDouble(), 5);
    // The stored total is 2 x 40 less the discount of 5, so the refused 9 did not reach the order.
    EXPECT_DOUBLE_EQ(value(u"SELECT grand_total FROM purchase_orders"_s).toDouble(), 75);
    EXPECT_EQ(second.cart()->itemCount(), 0);
    // The cart is empty now, so a further save from the form that stayed open gives 0 and the
    // order count remains 1.
    EXPECT_EQ(wait(second.saveAsync()), 0);
    EXPECT_EQ(count(u"purchase_orders"_s), 1);
}

// --- goods received note form ---

TEST_F(PurchaseFormsTest, TheNoteSaveAsksForTheSupplierFirstThenForLines)
{
    GrnFormController form;
    QSignalSpy notices(&form, &FormController::notice);
    // Both the supplier and the lines are missing here, yet only the supplier is asked for. Each
    // refused save gives one notice, which is why there are two after the second attempt.
    EXPECT_EQ(wait(form.saveAsync()), 0);
    form.setSupplierFrom(party(supplier(u"K"_s), u"K"_s));
    form.setSupplierFrom({}); // none keeps the supplier
    EXPECT_EQ(form.supplier().value(u"name"_s).toString(), u"K"_s);
    EXPECT_EQ(wait(form.saveAsync()), 0);
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(notices[0][0].toString(), tr(u"auto.select_supplier"_s));
    EXPECT_EQ(notices[1][0].toString(), tr(u"auto.add_at_least_one_product"_s));
    EXPECT_EQ(count(u"goods_received_notes"_s), 0);
}

// The cases run in order on one line of one cart, so each starts from the quantity the case before
// it left behind. That is how the unreadable texts and the -1 can be seen to keep the 2.5 typed
// first.
TEST_F(PurchaseFormsTest, TypedReceivedQuantities)
{
    GrnFormController form;
    QSignalSpy notices(&form, &FormController::notice);
    const qint64 rice = stocked(u"Rice"_s, 10, 40);
    form.addProduct(picked(rice, u"Rice"_s, 40));
    // The second add brings a cost of 99. The totals below are taken at 40, which shows that the
    // cost of the existing line was not replaced.
    form.addProduct(picked(rice, u"Rice"_s, 99)); // already there: nothing changes
    ASSERT_EQ(form.itemCount(), 1);
    EXPECT_EQ(form.line(0).value(u"quantityText"_s).toString(), Fmt::localiseDigits(u"1"_s));
    const struct {
        QString typed;
        double after;
        bool refused;
    } cases[]{
        {u"2.5"_s, 2.5, false}, // kept as typed, though the field first showed a whole number
        {u""_s, 2.5, false},    // does not read: unchanged
        {u"abc"_s, 2.5, false},
        {u"inf"_s, 2.5, false},
        {u"-1"_s, 2.5, true},   // would take goods out of stock
        {u"0"_s, 0, false},     // a line of 0 stays
        {u" 3 "_s, 3, false},
    };
    for (const auto& c : cases) {
        notices.clear();
        // Text that does not read is not refused at this point: the call returns true, gives no
        // notice and leaves the cart's quantity alone. Only a negative number is turned away while
        // typing; the unreadable text is caught at Save.
        EXPECT_EQ(form.editReceived(rice, c.typed), !c.refused) << c.typed.toStdString();
        ASSERT_EQ(form.itemCount(), 1) << c.typed.toStdString();
        EXPECT_DOUBLE_EQ(form.line(0).value(u"receivedQty"_s).toDouble(), c.after) << c.typed.toStdString();
        // The total must follow the quantity at once, for instance 2.5 x 40 = 100, and fall to 0
        // for the line that stays at 0.
        EXPECT_DOUBLE_EQ(form.grandTotal(), c.after * 40) << c.typed.toStdString();
        ASSERT_EQ(notices.count(), c.refused ? 1 : 0) << c.typed.toStdString();
        if (c.refused)
            EXPECT_EQ(notices[0][0].toString(), tr(u"ui_purchases.received_qty_negative"_s, {{u"name"_s, u"Rice"_s}}));
    }
}

// A received-quantity field left as no number is refused at Save with a reason naming
// the product: the note is never saved with the quantity the field showed before.
TEST_F(PurchaseFormsTest, AReceivedQuantityThatIsNoNumberStopsTheSave)
{
    const qint64 rice = stocked(u"Rice"_s, 10, 40);
    const qint64 vendor = supplier(u"Karim Traders"_s);
    // The third text uses Bengali digits, which are accepted as such, but its two decimal points
    // keep it from being a number.
    for (const QString& typed : {u""_s, u"abc"_s, u"২..৫"_s}) {
        SCOPED_TRACE(typed.toStdString());
        // Each pass has a new form over the same cart. The refused saves leave the supplier and
        // the line there, so from the second pass on adding the product changes nothing.
        GrnFormController form;
        QSignalSpy notices(&form, &FormController::notice);
        form.setSupplierFrom(party(vendor, u"Karim Traders"_s));
        form.addProduct(picked(rice, u"Rice"_s, 40));
        // A good quantity goes in first. If the save fell back on it, a note would appear and the
        // stock would rise from 10 to 12, and the checks below would catch both.
        form.editReceived(rice, u"২"_s);
        EXPECT_DOUBLE_EQ(form.line(0).value(u"receivedQty"_s).toDouble(), 2) << "Bengali digits read";
        form.editReceived(rice, typed);
        EXPECT_EQ(wait(form.saveAsync()), 0);
        ASSERT_FALSE(notices.isEmpty());
        // The expected words come from the same checker the forms' numbers are judged by, so an
        // empty field and a wrong one may each have their own reason.
        EXPECT_EQ(notices.last()[0].toString(),
            checkTypedNumber(typed, NumberRule::NonNegative).error(tr(u"ui_purchases.received_qty_of_x"_s, {{u"name"_s, u"Rice"_s}})));
        EXPECT_EQ(count(u"goods_received_notes"_s), 0);
        EXPECT_DOUBLE_EQ(stockOf(rice), 10);
    }
    // The typed texts are held by the form and the quantities by the cart. This new form finds the
    // supplier and the line in the cart and has no bad text of its own, so the 3 typed here takes
    // the stock from 10 to 13.
    GrnFormController form;
    form.editReceived(rice, u"৩"_s);
    EXPECT_GT(wait(form.saveAsync()), 0) << "a number typed again saves";
    EXPECT_DOUBLE_EQ(stockOf(rice), 13);
}

// Follows one note from typed quantities to the stored row, with a tracked and an untracked
// product side by side. The difference between them must show in the stock only; both count in the
// note's total.
TEST_F(PurchaseFormsTest, ASavedNoteRaisesTrackedStockAndEmptiesTheCart)
{
    const qint64 rice = stocked(u"Rice"_s, 10, 40);
    const qint64 bag = stocked(u"Bag"_s, 5, 2, false);
    const qint64 vendor = supplier(u"Karim Traders"_s);
    GrnFormController form;
    QSignalSpy notices(&form, &FormController::notice);
    QSignalSpy saved(&form, &FormController::saved);
    form.setSupplierFrom(party(vendor, u"Karim Traders"_s));
    form.addProduct(picked(rice, u"Rice"_s, 40));
    form.addProduct(picked(bag, u"Bag"_s, 2));
    form.editReceived(rice, u"2.5"_s);
    form.editReceived(bag, u"4"_s);
    // One save must write the note, raise the stock and empty the cart, so all three are checked
    // after this single call.
    const qint64 id = wait(form.saveAsync());
    ASSERT_GT(id, 0);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(notices.last()[0].toString(), tr(u"auto.grn_saved_and_stock_updated"_s));
    EXPECT_EQ(notices.last()[1].toString(), u"success"_s);
    EXPECT_DOUBLE_EQ(stockOf(rice), 12.5);
    EXPECT_DOUBLE_EQ(stockOf(bag), 5) << "an untracked product's stock is left alone";
    const GoodsReceivedNote n = wait(database->selectOne(GoodsReceivedNotesTable(), u"WHERE id = ?"_s, {id}));
    EXPECT_EQ(n.supplierId, vendor);
    EXPECT_EQ(n.status, u"received"_s);
    // The total is 2.5 x 40 + 4 x 2 = 108, so the untracked bag is still paid for.
    EXPECT_DOUBLE_EQ(n.totalAmount, 108);
    EXPECT_EQ(form.itemCount(), 0);
    // The supplier goes along with the lines, so the next note has to choose one again.
    EXPECT_TRUE(form.supplier().isEmpty());
    EXPECT_FALSE(form.saving());
}

// The note's cost is the product's and cannot be edited there: a cost below 0 would
// lower the note's total and with it what the shop owes the supplier, so such a
// product gives no line and is named as unusable; a cost of 0 (free goods) is a line.
TEST_F(PurchaseFormsTest, AProductWhoseCostIsBelowZeroOrNoNumberGivesNoNoteLine)
{
    struct Case {
        const char* name;
        double cost;
        bool taken;
    };
    // The value -0.01 lies just below the limit, and 0 is the lowest cost accepted. NaN is neither
    // below nor above 0, so a plain test for a negative cost would let it through; infinity needs
    // a check of its own as well.
    const Case cases[] = {{"Rice", 40, true}, {"Sample", 0, true}, {"Refund", -15, false}, {"Dust", -0.01, false},
        {"Broken", std::nan(""), false}, {"Endless", INFINITY, false}};
    const qint64 vendor = supplier(u"Karim Traders"_s);
    GrnFormController form;
    QSignalSpy notices(&form, &FormController::notice);
    form.setSupplierFrom(party(vendor, u"Karim Traders"_s));
    std::vector<qint64> taken;
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // The stored cost is 0 for every product here. The cost under test is the one in the map
        // passed to addProduct, which is what the form judges.
        const qint64 id = stocked(name, 10, 0);
        // Accepted products stay in the cart from case to case, so the count is compared with the
        // one before this add and not with a fixed number.
        const int before = form.itemCount();
        notices.clear();
        form.addProduct(picked(id, name, c.cost));
        EXPECT_EQ(form.itemCount(), before + (c.taken ? 1 : 0)) << c.name;
        if (c.taken) {
            EXPECT_TRUE(notices.isEmpty()) << c.name;
            taken.push_back(id);
        } else {
            ASSERT_EQ(notices.count(), 1) << c.name;
            EXPECT_EQ(notices[0][0].toString(), tr(u"auto.cost_price_not_usable"_s)) << c.name;
            EXPECT_EQ(notices[0][1].toString(), u"error"_s) << c.name;
        }
    }
    // Only two ids were kept, in the order of the cases: taken[0] is Rice at 40 and taken[1] is
    // Sample at 0.
    form.editReceived(taken[0], u"3"_s);
    form.editReceived(taken[1], u"2"_s);
    const qint64 note = wait(form.saveAsync());
    ASSERT_GT(note, 0);
    const GoodsReceivedNote n = wait(database->selectOne(GoodsReceivedNotesTable(), u"WHERE id = ?"_s, {note}));
    EXPECT_DOUBLE_EQ(n.totalAmount, 120) << "3 x 40 and 2 free";
    EXPECT_EQ(value(u"SELECT count(*) FROM grn_items WHERE unit_cost < 0"_s).toInt(), 0);
    EXPECT_EQ(value(u"SELECT count(*) FROM grn_items"_s).toInt(), 2);
}

// A note can be stopped at two points: by the form's own check before anything is sent, or by the
// store itself. In both cases the user gets a reason, and the cart stays so that the save can be
// tried again.
TEST_F(PurchaseFormsTest, ANoteTheStoreRefusesIsShownAndNothingMoves)
{
    const qint64 rice = stocked(u"Rice"_s, 10, 40);
    const qint64 ghost = stocked(u"Ghost"_s, 3, 1);
    GrnFormController form;
    QSignalSpy notices(&form, &FormController::notice);
    form.setSupplierFrom(party(supplier(u"K"_s), u"K"_s));
    form.addProduct(picked(rice, u"Rice"_s, 40));
    form.addProduct(picked(ghost, u"Ghost"_s, 1));

    // A negative quantity put into the cart by any other road is refused before the store.
    GrnCartNotifier::instance().updateQty(ghost, -2);
    // The cart itself accepted the -2, so the save has to look at the quantities again and cannot
    // rely on the check made while typing.
    EXPECT_EQ(wait(form.saveAsync()), 0);
    EXPECT_EQ(notices.last()[0].toString(), tr(u"ui_purchases.received_qty_negative"_s, {{u"name"_s, u"Ghost"_s}}));
    EXPECT_EQ(count(u"goods_received_notes"_s), 0);

    // The product was deleted meanwhile: the store's own (translated) words are shown.
    GrnCartNotifier::instance().updateQty(ghost, 1);
    // Rice comes first in the cart and is in order; only the second line has lost its product.
    // Anything already written for Rice must therefore be undone when Ghost fails, which the
    // unchanged stock of 10 confirms.
    exec(u"DELETE FROM products WHERE id = ?"_s, {ghost});
    EXPECT_EQ(wait(form.saveAsync()), 0);
    EXPECT_EQ(notices.last()[1].toString(), u"error"_s);
    // The message is built in two steps: the store's own text with the product's name and id, then
    // the form's general error text around it.
    const QString missing = tr(u"ui_purchases.grn_product_missing"_s, {{u"name"_s, u"Ghost"_s}, {u"id"_s, QString::number(ghost)}});
    EXPECT_EQ(notices.last()[0].toString(), tr(u"ui_purchases.error_x"_s, {{u"error"_s, missing}}));
    // This guards the comparison above, which would also hold if both sides carried nothing but
    // the bare key.
    EXPECT_NE(missing, u"ui_purchases.grn_product_missing"_s) << "the key has a text";
    EXPECT_EQ(form.itemCount(), 2) << "the cart is kept";
    EXPECT_DOUBLE_EQ(stockOf(rice), 10);
    // The note, its lines, the stock movements and the sync queue must all be without rows, so a
    // half-finished write in any of the four shows up.
    EXPECT_EQ(count(u"goods_received_notes"_s) + count(u"grn_items"_s) + count(u"stock_movements"_s) + count(u"sync_queues"_s), 0);
}

// The form closes while the store has not answered: the note and its stock-in are
// stored once, a form opened meanwhile can neither store nor change the same cart, and
// the cart is empty afterwards.
TEST_F(PurchaseFormsTest, ANoteIsStoredOnceWhenItsFormClosesDuringTheSave)
{
    const qint64 rice = stocked(u"Rice"_s, 10, 40);
    auto engine = makeEngine();
    QQmlComponent component(engine.get(), moduleQmlFile(u"CreateGrnScreen"_s));
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    auto* ctl = qobject_cast<GrnFormController*>(view->property("ctl").value<QObject*>());
    ASSERT_TRUE(ctl);
    ctl->setSupplierFrom(party(supplier(u"K"_s), u"K"_s));
    // A new line starts at a received quantity of 1. That is the value the second form must still
    // see during the save, and the amount by which the stock rises from 10 to 11.
    ctl->addProduct(picked(rice, u"Rice"_s, 40));

    std::atomic<bool> release{false};
    auto hold = holdWorker(release);
    QMetaObject::invokeMethod(ctl, "save");
    EXPECT_TRUE(GrnCartNotifier::instance().saving());
    GrnFormController second;
    EXPECT_TRUE(second.saving());
    // As the worker is blocked, this can only return because the running save is noticed before
    // anything is sent to the database.
    EXPECT_EQ(wait(second.saveAsync()), 0);
    second.addProduct(picked(rice + 1, u"Late"_s, 5)); // the cart takes nothing while it is saved
    second.editReceived(rice, u"7"_s);
    EXPECT_EQ(second.itemCount(), 1);
    EXPECT_DOUBLE_EQ(second.line(0).value(u"receivedQty"_s).toDouble(), 1);
    view.reset();
    release = true;
    wait(std::move(hold));
    // The screen and its controller are gone, so the cart's own flag is what tells that the save
    // has ended and that the rows can be counted.
    ASSERT_TRUE(spinUntil([] { return !GrnCartNotifier::instance().saving(); }));
    EXPECT_EQ(count(u"goods_received_notes"_s), 1);
    EXPECT_DOUBLE_EQ(stockOf(rice), 11);
    EXPECT_EQ(second.itemCount(), 0);
    EXPECT_EQ(wait(second.saveAsync()), 0);
    EXPECT_EQ(count(u"goods_received_notes"_s), 1);
}

// While a save runs the carts take no changes: every input of both forms rests, and an
// edit that reaches the controller anyway is refused so its field shows the cart's value
// again (a field left at 7 over a cart at 1 would make a retry store 1).
TEST_F(PurchaseFormsTest, DuringASaveTheFormsInputsRestAndARefusedEditShowsTheCart)
{
    const qint64 rice = stocked(u"Rice"_s, 10, 40);
    auto engine = makeEngine();
    // Both screens are loaded at the same time, so one held worker covers a save of each form.
    QQmlComponent grnComponent(engine.get(), moduleQmlFile(u"CreateGrnScreen"_s));
    std::unique_ptr<QObject> grnView(grnComponent.create());
    ASSERT_TRUE(grnView) << grnComponent.errorString().toStdString();
    QQmlComponent poComponent(engine.get(), moduleQmlFile(u"CreatePurchaseOrderScreen"_s));
    std::unique_ptr<QObject> poView(poComponent.create());
    ASSERT_TRUE(poView) << poComponent.errorString().toStdString();
    auto* grn = qobject_cast<GrnFormController*>(grnView->property("ctl").value<QObject*>());
    auto* po = qobject_cast<PurchaseOrderFormController*>(poView->property("ctl").value<QObject*>());
    ASSERT_TRUE(grn && po);
    grn->setSupplierFrom(party(supplier(u"K"_s), u"K"_s));
    grn->addProduct(picked(rice, u"Rice"_s, 40));
    ASSERT_TRUE(po->confirmItem({{u"id"_s, rice}, {u"name"_s, u"Rice"_s}}, {}, u"2"_s, u"40"_s));
    ASSERT_TRUE(po->setDiscountText(u"5"_s));
    ASSERT_TRUE(po->setTaxText(u"3"_s));

    const QStringList grnInputs{u"grnSupplier"_s, u"grnAddProducts"_s, u"grnRemoveLine"_s, u"grnReceivedQty"_s};
    const QStringList poInputs{u"orderSupplier"_s, u"orderDate"_s, u"expectedDate"_s, u"orderAddProduct"_s,
        u"orderDiscount"_s, u"orderTax"_s};
    // The names of the enabled inputs come back in the order given. A result equal to the whole
    // list means that all are enabled, and an empty one that none are.
    const auto enabledInputs = [&](QObject* view, const QStringList& names) {
        QStringList out;
        for (const QString& name : names) {
            QQuickItem* item = itemNamed(view, name);
            // A missing item is reported here by its name. Without this check it would simply be
            // left out of the list and so pass for a disabled input during the save.
            EXPECT_TRUE(item) << name.toStdString();
            if (item && item->isEnabled())
                out << name;
        }
        return out;
    };
    // The quantity field belongs to a line's row, which the view makes after the product was
    // added, so it is waited for before the inputs are compared.
    ASSERT_TRUE(spinUntil([&] { return itemNamed(grnView.get(), u"grnReceivedQty"_s) != nullptr; }));
    EXPECT_EQ(enabledInputs(grnView.get(), grnInputs), grnInputs);
    EXPECT_EQ(enabledInputs(poView.get(), poInputs), poInputs);

    std::atomic<bool> release{false};
    auto hold = holdWorker(release);
    // Both saves are started while the worker is held, so neither can finish, and both forms must
    // report saving before any answer arrives.
    auto grnSave = grn->saveAsync();
    auto poSave = po->saveAsync();
    ASSERT_TRUE(grn->saving() && po->saving());
    EXPECT_EQ(enabledInputs(grnView.get(), grnInputs), QStringList{});
    EXPECT_EQ(enabledInputs(poView.get(), poInputs), QStringList{});
    EXPECT_FALSE(itemNamed(poView.get(), u"orderSave"_s)->isEnabled());

    // The controllers are called directly because the disabled inputs would no longer pass on an
    // edit. Each refused call returns false, which tells the field to go back to the cart's value.
    EXPECT_FALSE(grn->editReceived(rice, u"7"_s));
    EXPECT_EQ(grn->quantityText(rice), Fmt::localiseDigits(u"1"_s)) << "the field shows the cart's quantity again";
    EXPECT_FALSE(po->setDiscountText(u"7"_s));
    EXPECT_FALSE(po->setTaxText(u"9"_s));
    // The cart still holds 5 and 3, and this is the text the two amount fields return to after the
    // refused 7 and 9.
    EXPECT_EQ(po->amountText(po->cart()->discount()), u"5"_s);
    EXPECT_EQ(po->amountText(po->cart()->tax()), u"3"_s);

    release = true;
    wait(std::move(hold));
    EXPECT_GT(wait(std::move(grnSave)), 0);
    EXPECT_GT(wait(std::move(poSave)), 0);
    // The stock rose by the 1 in the cart to 11; had the refused 7 been kept, it would have been
    // 17.
    EXPECT_DOUBLE_EQ(stockOf(rice), 11) << "what the field showed is what was stored";
    EXPECT_DOUBLE_EQ(value(u"SELECT discount FROM purchase_orders"_s).toDouble(), 5);
}

// The form keeps each line's typed text: the fields, rebuilt when a line goes, show
// their own lines' texts (not a whole number), in the screen's digits.
TEST_F(PurchaseFormsTest, AfterARemovalEachReceivedFieldShowsItsOwnLinesText)
{
    // The language is set for the whole process, so the current one is remembered and put back at
    // the end for the tests that follow.
    const QString before = Localization::instance().language();
    const qint64 a = stocked(u"A"_s, 0, 1), b = stocked(u"B"_s, 0, 2), c = stocked(u"C"_s, 0, 3);
    auto engine = makeEngine();
    for (const QString& lang : {u"en"_s, u"bn"_s}) {
        Localization::instance().setLanguage(lang);
        // The lines of the first language's pass would otherwise still be in the cart when the
        // second screen opens.
        GrnCartNotifier::instance().clear();
        QQmlComponent component(engine.get(), moduleQmlFile(u"CreateGrnScreen"_s));
        std::unique_ptr<QObject> view(component.create());
        ASSERT_TRUE(view) << component.errorString().toStdString();
        auto* ctl = qobject_cast<GrnFormController*>(view->property("ctl").value<QObject*>());
        ASSERT_TRUE(ctl);
        for (const qint64 id : {a, b, c})
            ctl->addProduct(picked(id, u"P"_s, 1));
        // The three lines now stand at 2.5, 1 and 4, all different, so a field showing another
        // line's text can be told apart.
        EXPECT_TRUE(ctl->editReceived(a, u"2.5"_s));
        EXPECT_TRUE(ctl->editReceived(c, u"\u09EA"_s)) << "Bengali digits read as numbers"; // ৪
        EXPECT_DOUBLE_EQ(ctl->line(2).value(u"receivedQty"_s).toDouble(), 4);
        // Removing the middle line moves the third one up a place. Its field must bring its own 4
        // along and not take over the 1 that stood there before.
        ctl->removeProduct(b);
        QStringList shown;
        ASSERT_TRUE(spinUntil([&] {
            shown.clear();
            // The walk collects every matching field, where itemNamed would stop at the first. It
            // is a std::function because it calls itself, and the list is cleared on each attempt
            // since the condition may run many times.
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (item->objectName() == u"grnReceivedQty"_s && item->isVisible())
                    shown << item->property("text").toString();
                for (QQuickItem* child : item->childItems())
                    walk(child);
            };
            walk(qobject_cast<QQuickItem*>(view.get()));
            // The rows are rebuilt some time after the removal, so the test waits until exactly
            // two fields are shown before it compares their texts.
            return shown.size() == 2;
        })) << lang.toStdString();
        // One kind of digit per page: the Bengali 4 typed shows as 4 on an English page.
        const QStringList expected = lang == u"bn"_s ? QStringList{u"\u09E8.\u09EB"_s, u"\u09EA"_s} : QStringList{u"2.5"_s, u"4"_s};
        EXPECT_EQ(shown, expected) << lang.toStdString();
        // A line the form never typed into shows the cart's quantity without trailing zeros.
        GrnCartNotifier::instance().updateQty(a, 1.25);
        // A second form over the same cart has no typed text for this line, so it must write the
        // quantity from the cart's number: 1.25, in the digits of the current language.
        GrnFormController other;
        EXPECT_EQ(other.quantityText(a), Fmt::localiseDigits(u"1.25"_s)) << lang.toStdString();
    }
    Localization::instance().setLanguage(before);
}

// --- the lists ---

// A query that fails shows the error view in place of the table; retry runs it again.
TEST_F(PurchaseFormsTest, AFailingStreamShowsTheListsErrorView)
{
    auto engine = makeEngine();
    for (const auto& [screen, table] : {std::pair{u"PurchaseOrderListScreen"_s, u"purchase_orders"_s},
             std::pair{u"GrnListScreen"_s, u"goods_received_notes"_s}}) {
        // With its table renamed the list's query has nothing to read and fails, while the rows
        // themselves are kept for the way back.
        exec(u"ALTER TABLE "_s + table + u" RENAME TO kept_aside"_s);
        QQmlComponent component(engine.get(), moduleQmlFile(screen));
        std::unique_ptr<QObject> view(component.create());
        ASSERT_TRUE(view) << component.errorString().toStdString();
        if (screen == u"PurchaseOrderListScreen"_s)
            PurchaseProviders::invalidatePurchaseOrdersStream();
        else
            PurchaseProviders::invalidateGrnsStream();
        // findChild also returns hidden items, which is needed because the error view exists
        // before it is shown and is checked again after it has been hidden.
        auto* errorView = view->findChild<QQuickItem*>(u"listError"_s);
        ASSERT_TRUE(errorView) << screen.toStdString();
        ASSERT_TRUE(spinUntil([&] { return errorView->isVisible(); })) << screen.toStdString();
        EXPECT_FALSE(view->findChild<QQuickItem*>(u"listTable"_s)->isVisible());

        // The table gets its name back before the retry, so that the query can succeed. This also
        // frees the temporary name for the second screen's pass.
        exec(u"ALTER TABLE kept_aside RENAME TO "_s + table);
        QMetaObject::invokeMethod(view->findChild<QObject*>(u"listController"_s), "retry");
        ASSERT_TRUE(spinUntil([&] { return !errorView->isVisible(); })) << screen.toStdString();
    }
}

// The lists' buttons as their users see them: each with its icon, the returns button
// outlined, the delete action named by its label, and resting while a delete runs.
TEST_F(PurchaseFormsTest, TheListsButtonsCarryTheirIconsAndLabels)
{
    // One row in each table is enough to make the lists build their row actions; without rows
    // there would be no return or delete button to find.
    const qint64 id = exec(u"INSERT INTO purchase_orders (order_no, grand_total) VALUES ('PO-1', 10)"_s);
    exec(u"INSERT INTO goods_received_notes (grn_no, supplier_id) VALUES ('GRN-1', 1)"_s);
    auto engine = makeEngine();
    // The text column holds a translation key, so the labels are compared in whatever language is
    // current.
    const struct {
        QString screen;
        QString button;
        QString icon;
        bool outlined;
        QString text;
    } cases[]{
        {u"PurchaseOrderListScreen"_s, u"newOrder"_s, u"add"_s, false, u"auto.new_order"_s},
        {u"GrnListScreen"_s, u"newGrn"_s, u"add"_s, false, u"auto.new_grn"_s},
        {u"GrnListScreen"_s, u"returnsList"_s, u"assignment_return"_s, true, u"auto.purchase_return_list"_s},
        {u"GrnListScreen"_s, u"returnAction"_s, u"assignment_return"_s, false, u"auto.purchase_return"_s},
    };
    for (const auto& c : cases) {
        QQmlComponent component(engine.get(), moduleQmlFile(c.screen));
        std::unique_ptr<QObject> view(component.create());
        ASSERT_TRUE(view) << component.errorString().toStdString();
        QObject* button = nullptr;
        // Buttons inside table rows appear only after the list has read its data, so each one is
        // waited for and not taken at once.
        ASSERT_TRUE(spinUntil([&] { return (button = itemNamed(view.get(), c.button)) != nullptr; })) << c.button.toStdString();
        EXPECT_EQ(button->property("iconName").toString(), c.icon) << c.button.toStdString();
        EXPECT_EQ(button->property("outlined").toBool(), c.outlined) << c.button.toStdString();
        EXPECT_EQ(button->property("text").toString(), tr(c.text)) << c.button.toStdString();
    }

    QQmlComponent component(engine.get(), moduleQmlFile(u"PurchaseOrderListScreen"_s));
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view);
    QQuickItem* remove = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (remove = itemNamed(view.get(), u"deleteAction"_s)) != nullptr; }));
    EXPECT_EQ(remove->property("label").toString(), tr(u"auto.delete"_s));
    EXPECT_EQ(remove->property("tipText").toString(), tr(u"auto.delete"_s));
    EXPECT_TRUE(remove->isEnabled());
    auto* list = qobject_cast<PurchaseOrderListController*>(view->findChild<QObject*>(u"listController"_s));
    ASSERT_TRUE(list);
    std::atomic<bool> release{false};
    auto hold = holdWorker(release);
    // The delete cannot finish while the worker is held, so the controller is busy from this call
    // on and the action's state can be checked without a race.
    auto running = list->deleteOrderAsync(id);
    EXPECT_FALSE(remove->isEnabled()) << "the action rests while a delete runs";
    release = true;
    wait(std::move(hold));
    // The delete is waited for before the test ends, so that the view and its list controller are
    // not destroyed while it is still running.
    EXPECT_TRUE(wait(std::move(running)));
}

// Uses the list controller without a screen, so the second delete reaches it even though the
// button would be disabled. The controller must therefore refuse it by itself and say so.
TEST_F(PurchaseFormsTest, ASecondDeleteWhileOneRunsIsTold)
{
    const qint64 first = exec(u"INSERT INTO purchase_orders (order_no, grand_total) VALUES ('PO-1', 10)"_s);
    const qint64 other = exec(u"INSERT INTO purchase_orders (order_no, grand_total) VALUES ('PO-2', 20)"_s);
    PurchaseOrderListController list;
    // The list fills from its query after construction, so both orders are waited for before the
    // first delete starts.
    ASSERT_TRUE(spinUntil([&] { return list.count() == 2; }));
    QSignalSpy notices(&list, &FormController::notice);
    std::atomic<bool> release{false};
    auto hold = holdWorker(release);
    auto running = list.deleteOrderAsync(first);
    EXPECT_TRUE(list.busy());
    // The answer is false and comes while the worker is still held, so the second delete is turned
    // away at once and not queued behind the first.
    EXPECT_FALSE(wait(list.deleteOrderAsync(other)));
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(), tr(u"ui_purchases.delete_order_running"_s));
    release = true;
    wait(std::move(hold));
    EXPECT_TRUE(wait(std::move(running)));
    // Only PO-2 is left: the first delete went through, and the refused one was not carried out
    // later.
    EXPECT_EQ(value(u"SELECT group_concat(order_no) FROM purchase_orders"_s).toString(), u"PO-2"_s);
}

} // namespace purchase_forms_test
} // namespace brovan::test
