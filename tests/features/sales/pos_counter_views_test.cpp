// The counter's views as the cashier uses them, offscreen: an amount typed into a
// payment leg or a return quantity keeps its field (the rows change in place), a
// counter opened while a checkout of the shared cart runs offers neither Pay nor the
// held sales, a return in doubt is named and sent with nothing typed, and a held-sales
// store that cannot be read opens no list.
#include "core/utils/business_day.h"
#include "core/database/company_store.h"
#include "features/sales/data/held_carts_store.h"
#include "features/sales/process_database_env.h"
#include "features/sales/providers/cart_notifier.h"
#include "features/sales/providers/fast_billing_controller.h"
#include "features/sales/providers/pos_returns_controller.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"

#include "support/language_scope.h"
#include "support/qml_harness.h"

#include <QJsonArray>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace pos_counter_views_test {

class PosViewsTest : public ProcessDatabaseTest {
protected:
    void SetUp() override
    {
        ProcessDatabaseTest::SetUp();
        resetCartForTests();
        engine = makeEngine();
        window = makeProgramWindow(*engine);
    }
    void TearDown() override
    {
        if (cartProvider().checkoutRunning())
            cartProvider().endCheckout();
        page.reset();
        window.reset();
        engine.reset();
        ProcessDatabaseTest::TearDown();
    }
    QQuickItem* open(const QString& view)
    {
        QmlLoad load = loadQml(*engine, moduleQmlFile(view));
        EXPECT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
        page = std::move(load.object);
        auto* item = qobject_cast<QQuickItem*>(page.get());
        if (!item)
            return nullptr;
        item->setParentItem(window->contentItem());
        item->setSize(QSizeF(1366, 800));
        window->resize(1366, 800);
        window->show();
        QCoreApplication::processEvents();
        return item;
    }
    // From the window (a dialog's content sits in its overlay).
    QQuickItem* item(const QString& name) const { return findVisibleItem(window->contentItem(), name); }
    // Focus in the field, its text selected (as a click does), then keystrokes.
    void type(QQuickItem* field, const char* keys)
    {
        field->forceActiveFocus();
        QMetaObject::invokeMethod(field, "selectAll");
        for (const char* k = keys; *k; ++k)
            QTest::keyClick(window.get(), *k);
        QCoreApplication::processEvents();
    }
    // The return screen with the sale "POS-7" of these items looked up.
    PosReturnsController* openReturnOf(const QJsonArray& items)
    {
        standIn.seedRecord("/accounting/invoices", "inv-1", QJsonObject{{u"invoiceNumber"_s, u"POS-7"_s}, {u"items"_s, items}});
        QQuickItem* screen = open(u"DesktopPosReturnsScreen"_s);
        auto* ctl = screen ? screen->findChild<PosReturnsController*>() : nullptr;
        if (ctl)
            wait(ctl->lookupNow(u"POS-7"_s));
        return ctl;
    }
    // The counter screen opened, and its controller (null when either failed).
    std::pair<QQuickItem*, FastBillingController*> openCounter()
    {
        QQuickItem* counter = open(u"DesktopFastBillingScreen"_s);
        return {counter, counter ? counter->findChild<FastBillingController*>() : nullptr};
    }
    // The dialog of that name below the page once it is open, and where it shows in the
    // window; null when it did not open.
    std::pair<QObject*, QRectF> openedDialog(QQuickItem* page, const QString& name) const
    {
        QObject* dialog = nullptr;
        if (!spinUntil([&] {
                dialog = page->findChild<QObject*>(name);
                return dialog && dialog->property("opened").toBool();
            }))
            return {nullptr, {}};
        spinFor(100);
        return {dialog, QRectF(dialog->property("x").toDouble(), dialog->property("y").toDouble(),
                            dialog->property("width").toDouble(), dialog->property("height").toDouble())};
    }
    // The item lies whole within the rectangle (in the window's coordinates).
    static bool within(const QRectF& shown, QQuickItem* i)
    {
        return shown.adjusted(-0.5, -0.5, 0.5, 0.5).contains(i->mapRectToScene(QRectF(0, 0, i->width(), i->height())));
    }
    static Product product(qint64 id, const QString& name, double price)
    {
        Product p;
        p.id = id;
        p.name = name;
        p.salePrice = price;
        p.isActive = true;
        return p;
    }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> page;
};

TEST_F(PosViewsTest, AnAmountTypedIntoAPaymentLegStaysInItsField)
{
    cartProvider().addProduct(product(1, u"Tea"_s, 500));
    QQuickItem* counter = open(u"DesktopFastBillingScreen"_s);
    ASSERT_NE(counter, nullptr);
    ASSERT_TRUE(spinUntil([&] { return item(u"payButton"_s)->isEnabled(); })); // once the products are loaded
    QMetaObject::invokeMethod(counter, "startCheckout");
    ASSERT_TRUE(spinUntil([&] { return item(u"legAmount0"_s) != nullptr; }));
    QObject* dialog = counter->findChild<QObject*>(u"paymentDialog"_s);
    ASSERT_NE(dialog, nullptr);
    QObject* pay = dialog->property("controller").value<QObject*>();
    ASSERT_NE(pay, nullptr);

    // Guarded: a row made anew by a keystroke would leave the pointer dangling.
    QPointer<QQuickItem> first = item(u"legAmount0"_s);
    // The total it opens with is in the interface's digits.
    EXPECT_EQ(first->property("text").toString(), Fmt::localiseDigits(u"500.00"_s));
    type(first, "250");
    ASSERT_TRUE(first) << "the field was made anew while typed in";
    EXPECT_EQ(first->property("text").toString(), Fmt::localiseDigits(u"250"_s));
    EXPECT_TRUE(first->hasActiveFocus());
    EXPECT_DOUBLE_EQ(pay->property("tendered").toDouble(), 250);
    EXPECT_TRUE(pay->property("showShort").toBool());

    // A second leg: the first keeps what was typed, the new one takes the keys.
    QMetaObject::invokeMethod(pay, "addLeg");
    ASSERT_TRUE(spinUntil([&] { return item(u"legAmount1"_s) != nullptr; }));
    EXPECT_EQ(item(u"legAmount0"_s), first.data());
    type(item(u"legAmount1"_s), "300");
    EXPECT_EQ(item(u"legAmount1"_s)->property("text").toString(), Fmt::localiseDigits(u"300"_s));
    EXPECT_EQ(first->property("text").toString(), Fmt::localiseDigits(u"250"_s));
    EXPECT_DOUBLE_EQ(pay->property("tendered").toDouble(), 550);
    EXPECT_NE(item(u"paymentChange"_s), nullptr);
    EXPECT_NE(item(u"keepExcess"_s), nullptr);
}

// A cart line shows its product's name and its price with the hint to edit it in full,
// in either language, in the cart's fixed width.
TEST_F(PosViewsTest, ACartLineShowsItsNameAndHintUncut)
{
    cartProvider().addProduct(product(1, u"Floor Cleaner 500 ml"_s, 140));
    for (const char* lang : {"bn", "en"}) {
        SCOPED_TRACE(lang);
        LanguageScope scope(QString::fromLatin1(lang));
        page.reset();
        QQuickItem* counter = open(u"DesktopFastBillingScreen"_s);
        ASSERT_NE(counter, nullptr);
        QQuickItem* lines = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            lines = item(u"cartLines"_s);
            return lines && lines->property("count").toInt() == 1;
        }));
        spinFor(100);
        QStringList texts;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            if (!i->isVisible())
                return;
            if (i->inherits("QQuickText") && !i->property("text").toString().isEmpty()) {
                texts << i->property("text").toString();
                EXPECT_FALSE(i->property("truncated").toBool())
                    << i->property("text").toString().toStdString() << " in " << i->width() << " px";
            }
            for (QQuickItem* c : i->childItems())
                walk(c);
        };
        walk(lines);
        EXPECT_TRUE(texts.contains(u"Floor Cleaner 500 ml"_s)) << texts.join(u" | "_s).toStdString();
        EXPECT_TRUE(texts.contains(Fmt::money(140) + u" · "_s + Localization::instance().t(u"auto.tap_to_edit"_s)))
            << texts.join(u" | "_s).toStdString();
    }
}

// A cart longer than its room scrolls under a bar of its own: the line's amount and its
// quantity buttons stay clear of the bar (a click on + never lands on the bar), and the
// pay button stays in the window.
TEST_F(PosViewsTest, ALongCartKeepsItsAmountsAndButtonsClearOfTheScrollBar)
{
    for (int i = 1; i <= 14; ++i)
        cartProvider().addProduct(product(i, i % 3 == 0 ? u"Radhuni Special Biryani Masala Mix Family Pack 500 g"_s : u"Floor Cleaner %1 ml"_s.arg(i * 100), 140.0 * i));
    QQuickItem* counter = open(u"DesktopFastBillingScreen"_s);
    ASSERT_NE(counter, nullptr);
    QQuickItem* lines = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        lines = item(u"cartLines"_s);
        return lines && lines->property("count").toInt() == 14;
    }));
    spinFor(200);
    ASSERT_GT(lines->property("contentHeight").toDouble(), lines->height()) << "the cart scrolls";
    QQuickItem* bar = nullptr;
    for (QQuickItem* c : lines->childItems())
        if (c->inherits("QQuickScrollBar"))
            bar = c;
    ASSERT_NE(bar, nullptr);
    const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
    ASSERT_GT(barRect.width(), 0);
    int buttons = 0, amounts = 0;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
        if (!i->isVisible() || i == bar)
            return;
        const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        if (i->inherits("QQuickToolButton")) {
            ++buttons;
            EXPECT_FALSE(r.intersects(barRect)) << "a quantity button under the scroll bar at " << r.right();
        } else if (i->inherits("QQuickText") && i->property("text").toString().startsWith(Fmt::money(0).left(1))
            && i->property("horizontalAlignment").toInt() == Qt::AlignRight) {
            ++amounts;
            EXPECT_FALSE(r.intersects(barRect)) << i->property("text").toString().toStdString() << " under the scroll bar";
        }
        for (QQuickItem* c : i->childItems())
            walk(c);
    };
    walk(lines);
    EXPECT_GT(buttons, 0);
    EXPECT_GT(amounts, 0);
    QQuickItem* pay = item(u"payButton"_s);
    ASSERT_NE(pay, nullptr);
    const QRectF payRect = pay->mapRectToScene(QRectF(0, 0, pay->width(), pay->height()));
    EXPECT_TRUE(QRectF(0, 0, window->width(), window->height()).contains(payRect)) << "the pay button in the window";
}

// The receipt preview of a sale of many lines keeps its total and its Print and Close
// buttons inside the dialog (the lines scroll): cut off below the dialog's edge, a big
// basket's receipt could not be printed.
TEST_F(PosViewsTest, TheReceiptPreviewOfManyLinesKeepsItsTotalAndButtonsInView)
{
    LanguageScope en(u"en"_s);
    const auto [counter, ctl] = openCounter();
    ASSERT_NE(ctl, nullptr);
    QVariantList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QVariantMap{{u"name"_s, u"Item %1"_s.arg(i)}, {u"qtyText"_s, u"1"_s}, {u"priceText"_s, Fmt::money(10)},
            {u"totalText"_s, Fmt::money(10)}};
    emit ctl->saleCompleted({{u"invoiceNumber"_s, u"POS-00044"_s}, {u"total"_s, 600}, {u"tendered"_s, 1000},
        {u"change"_s, 400}, {u"lines"_s, lines}, {u"shop"_s, u"Karim Store"_s}});
    QObject* done = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (done = counter->findChild<QObject*>(u"saleCompleteDialog"_s)) != nullptr; }));
    QMetaObject::invokeMethod(done, "closeWith", Q_ARG(QVariant, u"print"_s));
    const auto [preview, shown] = openedDialog(counter, u"receiptPreview"_s);
    ASSERT_NE(preview, nullptr);
    ASSERT_LE(shown.bottom(), window->height() + 0.5);
    const auto& l10n = Localization::instance();
    const QStringList wanted{l10n.t(u"auto.print"_s), l10n.t(u"auto.close"_s), Fmt::money(600), Fmt::money(400)};
    QStringList found;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
        if (!i->isVisible())
            return;
        const QString text = i->property("text").toString();
        if ((i->inherits("QQuickButton") || i->inherits("QQuickText")) && wanted.contains(text)) {
            const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
            EXPECT_TRUE(within(shown, i))
                << text.toStdString() << " at " << r.top() << ".." << r.bottom() << ", the dialog ends at " << shown.bottom();
            found << text;
        }
        for (QQuickItem* c : i->childItems())
            walk(c);
    };
    walk(window->contentItem());
    for (const QString& text : wanted)
        EXPECT_TRUE(found.contains(text)) << text.toStdString();
}

TEST_F(PosViewsTest, AReturnQuantityTypedStaysInItsFieldAsTyped)
{
    PosReturnsController* ctl = openReturnOf({QJsonObject{{u"description"_s, u"Tea"_s}, {u"quantity"_s, 2}, {u"unitPrice"_s, 100}},
        QJsonObject{{u"description"_s, u"Salt"_s}, {u"quantity"_s, 3}, {u"unitPrice"_s, 50}}});
    ASSERT_NE(ctl, nullptr);
    ASSERT_TRUE(spinUntil([&] { return item(u"returnQty1"_s) != nullptr; }));

    QPointer<QQuickItem> salt = item(u"returnQty1"_s);
    type(salt, "1.5");
    ASSERT_TRUE(salt) << "the field was made anew while typed in";
    EXPECT_EQ(salt->property("text").toString(), Fmt::localiseDigits(u"1.5"_s));
    EXPECT_TRUE(salt->hasActiveFocus());
    EXPECT_DOUBLE_EQ(ctl->storedQuantity(1), 1.5);
    // More than was sold: the field shows what was typed, the return counts what was sold.
    QPointer<QQuickItem> tea = item(u"returnQty0"_s);
    type(tea, "25");
    ASSERT_TRUE(tea);
    EXPECT_EQ(tea->property("text").toString(), Fmt::localiseDigits(u"25"_s));
    EXPECT_DOUBLE_EQ(ctl->storedQuantity(0), 2);
    EXPECT_EQ(item(u"returnQty1"_s), salt.data());
    EXPECT_DOUBLE_EQ(ctl->refundTotal(), 275);

    // A look-up again starts the lines afresh.
    wait(ctl->lookupNow(u"POS-7"_s));
    ASSERT_TRUE(spinUntil([&] { return item(u"returnQty0"_s) != nullptr; }));
    EXPECT_EQ(item(u"returnQty0"_s)->property("text").toString(), QString());
}

// On a Bengali page the quantity shows in Bengali digits as it is typed, Latin or Bengali
// keys alike, and the return counts the same quantity.
TEST_F(PosViewsTest, AReturnQuantityShowsThePagesDigitsAsTyped)
{
    const LanguageScope bengali(u"bn"_s);
    PosReturnsController* ctl = openReturnOf({QJsonObject{{u"description"_s, u"Tea"_s}, {u"quantity"_s, 3}, {u"unitPrice"_s, 100}}});
    ASSERT_NE(ctl, nullptr);
    ASSERT_TRUE(spinUntil([&] { return item(u"returnQty0"_s) != nullptr; }));
    QPointer<QQuickItem> tea = item(u"returnQty0"_s);
    type(tea, "1.5");
    ASSERT_TRUE(tea);
    EXPECT_EQ(tea->property("text").toString(), u"১.৫"_s);
    EXPECT_DOUBLE_EQ(ctl->storedQuantity(0), 1.5);
    QMetaObject::invokeMethod(tea, "selectAll");
    typeText(window.get(), u"২.৫"_s);
    EXPECT_EQ(tea->property("text").toString(), u"২.৫"_s);
    EXPECT_DOUBLE_EQ(ctl->storedQuantity(0), 2.5);
    EXPECT_DOUBLE_EQ(ctl->refundTotal(), 250);
}

// A return of the sale whose answer was lost: the screen says so, and Process return is
// offered with nothing typed (the server's look-up counts that return: nothing is left).
TEST_F(PosViewsTest, AReturnInDoubtIsNamedAndCanBeSentWithNothingTyped)
{
    const QJsonArray items{QJsonObject{{u"description"_s, u"Tea"_s}, {u"quantity"_s, 2}, {u"unitPrice"_s, 100}}};
    standIn.seedRecord("/accounting/invoices", "inv-1", QJsonObject{{u"invoiceNumber"_s, u"POS-7"_s}, {u"items"_s, items}});
    QQuickItem* screen = open(u"DesktopPosReturnsScreen"_s);
    ASSERT_NE(screen, nullptr);
    auto* ctl = screen->findChild<PosReturnsController*>();
    ASSERT_NE(ctl, nullptr);
    wait(ctl->lookupNow(u"POS-7"_s));
    ctl->setReturnQuantity(0, u"2"_s);
    standIn.inject({"POST", "/pos/return", 0, {}, 0, true, 1});
    wait(ctl->submitNow(QString()));
    wait(ctl->lookupNow(u"POS-7"_s));
    ASSERT_TRUE(spinUntil([&] { return item(u"returnInDoubt"_s) != nullptr; }));
    EXPECT_TRUE(item(u"processReturn"_s)->isEnabled());
    QMetaObject::invokeMethod(item(u"processReturn"_s), "clicked");
    ASSERT_TRUE(spinUntil([&] { return !ctl->hasSale(); }));
    EXPECT_EQ(standIn.records("/pos/return").size(), 1u);
    EXPECT_EQ(server.requestsTo("POST", "/api/pos/return").size(), 2u);
}

TEST_F(PosViewsTest, ACheckoutRunningElsewhereLeavesNeitherPayNorTheHeldSales)
{
    CartNotifier& cart = cartProvider();
    cart.addProduct(product(1, u"Tea"_s, 500));
    cart.beginCheckout(); // the sale form, or a counter since closed, is sending the cart
    QQuickItem* counter = open(u"DesktopFastBillingScreen"_s);
    ASSERT_NE(counter, nullptr);
    for (const QString& name : {u"payButton"_s, u"heldButton"_s, u"holdButton"_s, u"clearAllButton"_s})
        EXPECT_FALSE(item(name)->isEnabled()) << qPrintable(name);
    QMetaObject::invokeMethod(counter, "startCheckout");
    spinFor(50);
    EXPECT_EQ(counter->findChild<QObject*>(u"paymentDialog"_s), nullptr);
    cart.endCheckout();
    QCoreApplication::processEvents();
    EXPECT_TRUE(item(u"heldButton"_s)->isEnabled());
    EXPECT_TRUE(spinUntil([&] { return item(u"payButton"_s)->isEnabled(); })); // the products loaded
}

// The held sales list says when each was held in the page's digits, as every other time
// (Latin on an English page).
TEST_F(PosViewsTest, AHeldSalesTimeIsWrittenInThePagesDigits)
{
    QQuickItem* counter = open(u"DesktopFastBillingScreen"_s);
    ASSERT_NE(counter, nullptr);
    auto* ctl = counter->findChild<FastBillingController*>();
    ASSERT_NE(ctl, nullptr);
    cartProvider().addProduct(product(1, u"Tea"_s, 500));
    platform->clock->set(QDateTime(QDate(2026, 12, 16), QTime(11, 39), QTimeZone("Asia/Dhaka"))); // the shop's 11:39
    ctl->hold();
    ASSERT_EQ(ctl->heldCount(), 1);
    for (const auto& [lang, time] : {std::pair{u"bn"_s, u"১১:৩৯"_s}, std::pair{u"en"_s, u"11:39"_s}}) {
        SCOPED_TRACE(lang.toStdString());
        LanguageScope language(lang);
        QMetaObject::invokeMethod(counter, "showHeldSales");
        QObject* dialog = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (dialog = counter->findChild<QObject*>(u"heldSalesDialog"_s)) != nullptr; }));
        QStringList texts;
        std::vector<QQuickItem*> todo{window->contentItem()};
        while (!todo.empty()) {
            QQuickItem* at = todo.back();
            todo.pop_back();
            if (at->inherits("QQuickText") && at->isVisible())
                texts << at->property("text").toString();
            for (QQuickItem* child : at->childItems())
                todo.push_back(child);
        }
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(time); }))
            << texts.join(u" | "_s).toStdString();
        QMetaObject::invokeMethod(dialog, "close");
        ASSERT_TRUE(spinUntil([&] { return counter->findChild<QObject*>(u"heldSalesDialog"_s) == nullptr; }));
    }
}

// A busy counter's many held sales scroll in their list: the Close button stays inside the
// dialog, and the last sale held can be brought into view with its Recall button.
TEST_F(PosViewsTest, ManyHeldSalesScrollAndTheLastCanBeRecalled)
{
    LanguageScope en(u"en"_s);
    const auto [counter, ctl] = openCounter();
    ASSERT_NE(ctl, nullptr);
    for (int i = 1; i <= 20; ++i) {
        cartProvider().addProduct(product(1, u"Tea"_s, 500));
        cartProvider().updateQuantity(1, i);
        ctl->hold();
    }
    ASSERT_EQ(ctl->heldCount(), 20);
    QMetaObject::invokeMethod(counter, "showHeldSales");
    const auto [dialog, shown] = openedDialog(counter, u"heldSalesDialog"_s);
    ASSERT_NE(dialog, nullptr);
    const auto inside = [&](QQuickItem* i) { return within(shown, i); };
    const auto buttons = [&](const QString& text) {
        std::vector<QQuickItem*> out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            if (!i->isVisible())
                return;
            if (i->inherits("QQuickButton") && i->property("text").toString() == text)
                out.push_back(i);
            for (QQuickItem* c : i->childItems())
                walk(c);
        };
        walk(window->contentItem());
        return out;
    };
    const auto close = buttons(Localization::instance().t(u"auto.close"_s));
    ASSERT_EQ(close.size(), 1u);
    EXPECT_TRUE(inside(close.front())) << "Close at " << close.front()->mapToScene(QPointF(0, 0)).y()
                                       << ", the dialog ends at " << shown.bottom();

    auto* list = qobject_cast<QQuickItem*>(findVisibleItem(window->contentItem(), u"heldList"_s));
    ASSERT_NE(list, nullptr) << "the held sales are in a list that scrolls";
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    spinFor(100);
    const QString last = Fmt::localiseDigits(Fmt::money(10000));
    bool lastShown = false;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
        if (!i->isVisible())
            return;
        if (i->inherits("QQuickText") && i->property("text").toString().contains(last) && inside(i))
            lastShown = true;
        for (QQuickItem* c : i->childItems())
            walk(c);
    };
    walk(list);
    EXPECT_TRUE(lastShown) << "the last sale held is brought into the dialog";
    int recallsInside = 0;
    for (QQuickItem* b : buttons(Localization::instance().t(u"auto.recall"_s)))
        recallsInside += inside(b) ? 1 : 0;
    EXPECT_GT(recallsInside, 0);
}

TEST_F(PosViewsTest, AHeldSalesStoreThatCannotBeReadOpensNoList)
{
    QQuickItem* counter = open(u"DesktopFastBillingScreen"_s);
    ASSERT_NE(counter, nullptr);
    auto* ctl = counter->findChild<FastBillingController*>();
    ASSERT_NE(ctl, nullptr);
    QStringList errors;
    QObject::connect(ctl, &FormController::notice, [&](const QString& text, const QString& kind) {
        if (kind == u"error"_s)
            errors << text;
    });
    companyStore().setString(HeldCartsStore::storeKey(), u"{\"not\": \"a list\"}"_s);
    QMetaObject::invokeMethod(counter, "showHeldSales");
    spinFor(50);
    EXPECT_EQ(counter->findChild<QObject*>(u"heldSalesDialog"_s), nullptr);
    EXPECT_EQ(errors.size(), 1);
    companyStore().remove(HeldCartsStore::storeKey());
    QMetaObject::invokeMethod(counter, "showHeldSales");
    EXPECT_TRUE(spinUntil([&] { return counter->findChild<QObject*>(u"heldSalesDialog"_s) != nullptr; }));
}

} // namespace pos_counter_views_test
} // namespace brovan::test
