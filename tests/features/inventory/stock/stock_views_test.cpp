// The stock screens in a real window over a real encrypted file, for what only the
// views decide: the new-adjustment button follows the adjust key, a reason word the
// list does not know is shown as stored, the warehouse list's empty state and its
// default badge, and the cancel of the "more than stock" question stores nothing.
#include "core/l10n/localization.h"
#include "features/inventory/stock/stock_test_env.h"
#include "features/inventory/providers/stock_provider.h"
#include "support/qml_harness.h"
#include "core/utils/typed_number.h"
#include "features/inventory/providers/opening_stock_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test { namespace stock_views_test {

// Runs a stock screen's QML in an exposed window and checks what its visual tree shows against the
// database and the shared controllers. Each test sets rows, rights, language or pending lines
// first, then calls show(), and after that polls with spinUntil, because the screen catches up
// through the event loop. Items are found by object name, by visible text or by walking the tree.
// QML warnings gather in problems while the engine lives, so a test that ends by expecting it
// empty also covers binding errors raised along the way.
class StockViews : public StockScreenTest {
protected:
    // The screen goes before the window that displays it and the engine that made it, and all
    // three go before the base fixture clears the pending lines and restores the language, so no
    // live binding sees that teardown.
    void TearDown() override
    {
        root.reset();
        window.reset();
        engine.reset();
        StockScreenTest::TearDown();
    }
    void show(const QString& type)
    {
        engine = makeEngine();
        // Connected before the component is created, so warnings from loading are caught too. The
        // engine is also the context object, so the connection ends with it.
        QObject::connect(engine.get(), &QQmlEngine::warnings, engine.get(), [this](const QList<QQmlError>& list) {
            for (const auto& e : list)
                problems << e.toString();
        });
        window = std::make_unique<QQuickWindow>();
        QQmlComponent component(engine.get(), moduleQmlFile(type), QQmlComponent::PreferSynchronous);
        // The object from create() belongs to the caller. When loading failed it is null, and the
        // assert below prints the component's errors.
        root.reset(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* item = qobject_cast<QQuickItem*>(root.get());
        // This sets the visual parent only; root keeps ownership, which is why TearDown resets it
        // separately.
        item->setParentItem(window->contentItem());
        item->setSize({1200, 800});
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        spinFor(100);
    }
    // Searches the QObject children, so a list's delegates are not reached this way; use items()
    // for those. Hidden items are returned as well, so a caller that cares must check isVisible().
    QQuickItem* named(const QString& name) const { return root->findChild<QQuickItem*>(name); }
    // Every item in the window's visual tree (delegates of lists hang there only; the
    // dialogs' overlay is in it too).
    std::vector<QQuickItem*> items() const
    {
        // Depth first from a stack taken at the back, so later siblings come out before earlier
        // ones: with children A and B, B and its whole subtree precede A. The order is not top to
        // bottom on screen, and the helpers that return a first match inherit it.
        std::vector<QQuickItem*> out;
        std::vector<QQuickItem*> todo{window->contentItem()};
        while (!todo.empty()) {
            QQuickItem* item = todo.back();
            todo.pop_back();
            out.push_back(item);
            for (QQuickItem* child : item->childItems())
                todo.push_back(child);
        }
        return out;
    }
    QQuickItem* shownText(const QString& text) const
    {
        // The class is matched by name, which also accepts QML types derived from it. The whole
        // text must be equal, and isVisible() is false when an ancestor is hidden.
        for (QQuickItem* item : items())
            if (item->inherits("QQuickText") && item->isVisible() && item->property("text").toString() == text)
                return item;
        return nullptr;
    }
    // The visible texts of the screen, dialogs included.
    QStringList shownTexts() const
    {
        QStringList out;
        for (QQuickItem* item : items())
            if (item->inherits("QQuickText") && item->isVisible())
                out << item->property("text").toString();
        return out;
    }
    QQuickItem* button(const QString& text) const
    {
        // The label inside a button carries the same text but is no abstract button, so this
        // returns the item that has the clicked signal.
        for (QQuickItem* item : items())
            if (item->inherits("QQuickAbstractButton") && item->isVisible() && item->property("text").toString() == text)
                return item;
        return nullptr;
    }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> root;
    QStringList problems;
};

TEST_F(StockViews, AdjustmentListWithoutTheAdjustKeyAndAReasonItDoesNotKnow)
{
    exec(u"INSERT INTO stock_adjustments (adjustment_no, reason) VALUES ('ADJ-AI-1', 'recount'), ('ADJ-2', 'opening_stock')"_s);
    // Without the adjust key the button must exist but stay hidden; named() still finds it, so the
    // test can hold the pointer and watch it appear later.
    grantOnly({u"inventory.stock.view"_s});
    show(u"StockAdjustmentListScreen"_s);
    ASSERT_TRUE(spinUntil([&] { return shownTexts().contains(u"ADJ-AI-1"_s); })) << shownTexts().join(u" | "_s).toStdString();
    QQuickItem* add = named(u"newAdjustment"_s);
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isVisible()) << "viewers see the list without the button";
    const QStringList texts = shownTexts();
    EXPECT_TRUE(texts.contains(u"recount"_s)) << "a word not in the table is shown as stored";
    EXPECT_TRUE(texts.contains(Localization::instance().t(u"ui_inventory.reason_opening_stock"_s)));
    // The rights change while the screen is open, so the same button item has to react without the
    // screen being built again.
    grantOnly({u"inventory.stock.view"_s, u"inventory.stock.adjust"_s});
    EXPECT_TRUE(spinUntil([&] { return add->isVisible(); })) << "the button follows the profile";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST_F(StockViews, WarehouseListEmptyThenTheDefaultFirstWithItsBadge)
{
    show(u"WarehouseListScreen"_s);
    ASSERT_TRUE(spinUntil([&] { return shownTexts().contains(u"No warehouses found"_s); }));
    EXPECT_FALSE(shownTexts().contains(u"Default"_s));

    // Inserted while the screen is open, so the list must follow the table. Annex comes first both
    // by insertion and by name, so neither order would put Main godown on top.
    exec(u"INSERT INTO warehouses (name, location, is_default) VALUES ('Annex', '', 0), ('Main godown', 'Mirpur', 1)"_s);
    ASSERT_TRUE(spinUntil([&] { return shownText(u"Main godown"_s) && shownText(u"Annex"_s); }))
        << shownTexts().join(u" | "_s).toStdString();
    const QStringList texts = shownTexts();
    EXPECT_FALSE(texts.contains(u"No warehouses found"_s));
    // One badge, and the row it sits in comes first.
    EXPECT_EQ(texts.count(u"Default"_s), 1);
    QQuickItem* badge = shownText(u"Default"_s);
    QQuickItem* mainName = shownText(u"Main godown"_s);
    QQuickItem* annexName = shownText(u"Annex"_s);
    // Centres are compared in scene coordinates, since the texts may sit in different parents and
    // differ in height; their own y values would not be comparable.
    const auto sceneY = [](QQuickItem* i) { return i->mapToScene(QPointF(0, i->height() / 2)).y(); };
    EXPECT_LT(sceneY(mainName), sceneY(annexName)) << "the default first";
    EXPECT_NEAR(sceneY(badge), sceneY(mainName), 12) << "the badge beside the default's name";
    EXPECT_TRUE(texts.contains(u"—"_s)) << "a blank location";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST_F(StockViews, CancellingTheMoreThanStockQuestionStoresNothing)
{
    const qint64 soap = product(u"Soap"_s, u"srv-s"_s, 2);
    grantOnly({u"inventory.stock.adjust"_s});
    {
        // The controller lives only for this block. Its line is kept in StockAdjustmentNotifier,
        // where the screen opened afterwards picks it up.
        CreateStockAdjustmentController lines;
        lines.addProduct({{u"id"_s, soap}, {u"name"_s, u"Soap"_s}, {u"currentStock"_s, 2}});
        // Taking 5 from a stock of 2 is what brings up the question on saving.
        lines.setQuantity(soap, u"5"_s);
        lines.setType(soap, u"decrease"_s);
    }
    show(u"CreateStockAdjustmentScreen"_s);
    ASSERT_TRUE(QMetaObject::invokeMethod(root.get(), "trySave"));
    QQuickItem* cancel = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (cancel = button(Localization::instance().t(u"auto.cancel"_s))) != nullptr; }));
    // Emits the signal directly, so no mouse position or focus is involved.
    QMetaObject::invokeMethod(cancel, "clicked");
    // There is no event to wait for when nothing should happen, so a fixed time is given for an
    // unwanted write to land before the counts are read.
    spinFor(300);
    EXPECT_EQ(value(u"SELECT count(*) FROM stock_adjustments"_s).toInt(), 0);
    EXPECT_DOUBLE_EQ(value(u"SELECT current_stock FROM products WHERE id = ?"_s, {soap}).toDouble(), 2);
    EXPECT_EQ(StockAdjustmentNotifier::instance().items().size(), 1u) << "the line stays for another try";

    // Saves the same kept line again, this time taking the other answer.
    ASSERT_TRUE(QMetaObject::invokeMethod(root.get(), "trySave"));
    QQuickItem* zero = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (zero = named(u"zeroItOut"_s)) && zero->isVisible(); }));
    QMetaObject::invokeMethod(zero, "clicked");
    ASSERT_TRUE(spinUntil([&] { return value(u"SELECT count(*) FROM stock_adjustments"_s).toInt() == 1; }));
    // The stock ends at 0, not at 2 - 5 = -3.
    EXPECT_DOUBLE_EQ(value(u"SELECT current_stock FROM products WHERE id = ?"_s, {soap}).toDouble(), 0);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// On a Bengali page an opening quantity shows in Bengali digits as it is typed, Latin or
// Bengali keys alike, and again when its row is made anew; the quantity read is the same.
TEST_F(StockViews, AnOpeningQuantityShowsThePagesDigits)
{
    Localization::instance().setLanguage(u"bn"_s);
    const qint64 atta = product(u"Atta"_s, u"srv-a"_s, 0);
    show(u"OpeningStockScreen"_s);
    auto* ctl = root->findChild<OpeningStockController*>();
    ASSERT_NE(ctl, nullptr);
    const QString name = u"openingQty_%1"_s.arg(atta);
    // Looked up afresh on every call, because a row made anew has a new box and a kept pointer
    // would dangle.
    const auto box = [&]() -> QQuickItem* {
        for (QQuickItem* item : items())
            if (item->objectName() == name)
                return item;
        return nullptr;
    };
    ASSERT_TRUE(spinUntil([&] { return box() != nullptr; }));
    // Reads the text the controller holds, not the box, so display and stored quantity are checked
    // apart. Row 0 is the one product made above.
    const auto typedQuantity = [&] { return readTypedNumber(ctl->rows().at(0).toMap().value(u"qtyText"_s).toString()); };
    for (const QString& keys : {u"123.5"_s, u"১২৩.৫"_s}) {
        SCOPED_TRACE(keys.toStdString());
        box()->forceActiveFocus();
        // Selecting everything makes the second round replace the first round's text instead of
        // adding to it.
        QMetaObject::invokeMethod(box(), "selectAll");
        typeText(window.get(), keys);
        spinFor(20);
        EXPECT_EQ(box()->property("text").toString(), u"১২৩.৫"_s);
        EXPECT_EQ(typedQuantity(), 123.5);
    }
    // The rows made anew (a search and back) show the quantity kept.
    ctl->setSearch(u"zz"_s);
    ctl->setSearch(QString());
    ASSERT_TRUE(spinUntil([&] { return box() != nullptr; }));
    spinFor(20);
    EXPECT_EQ(box()->property("text").toString(), u"১২৩.৫"_s);
    Localization::instance().setLanguage(u"en"_s);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// A first read of the products that fails ends the loading: the screen shows the failure
// with its retry, not the loading placeholder; a retry that works shows the rows.
TEST_F(StockViews, AFailedFirstReadOfTheProductsShowsItsFailureNotTheLoadingPlaceholder)
{
    product(u"Atta"_s, u"srv-a"_s, 0);
    // Renamed before the screen opens so that its very first read fails. The rows stay in the
    // renamed table, so naming it back restores Atta for the retry.
    wait(database->execute(u"ALTER TABLE products RENAME TO products_away"_s));
    show(u"OpeningStockScreen"_s);
    auto* ctl = root->findChild<OpeningStockController*>();
    ASSERT_NE(ctl, nullptr);
    // The screen's item of a QML type (its class name starts with the type's).
    const auto ofType = [&](const char* type) -> QQuickItem* {
        const auto all = items();
        // The engine adds a suffix to the class name of a QML type, as in ErrorRetry_QMLTYPE_7,
        // hence the prefix match. Visibility is not tested here, so both items are found whichever
        // one is showing.
        const auto it = std::find_if(all.begin(), all.end(),
            [type](QQuickItem* item) { return QByteArrayView(item->metaObject()->className()).startsWith(type); });
        return it == all.end() ? nullptr : *it;
    };
    QQuickItem* failure = ofType("ErrorRetry");
    QQuickItem* placeholder = ofType("SkeletonList");
    ASSERT_NE(failure, nullptr);
    ASSERT_NE(placeholder, nullptr);
    // Waiting for the failure first matters: until the read has ended, the placeholder may rightly
    // still be visible.
    EXPECT_TRUE(spinUntil([&] { return failure->isVisible(); }, 5000));
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_FALSE(ctl->loading());
    EXPECT_FALSE(ctl->loadError().isEmpty());

    wait(database->execute(u"ALTER TABLE products_away RENAME TO products"_s));
    ctl->retry();
    // Both conditions are polled together, as the row and the hiding of the failure need not
    // arrive in the same turn.
    EXPECT_TRUE(spinUntil([&] { return ctl->rows().size() == 1 && !failure->isVisible(); }, 5000));
    EXPECT_TRUE(ctl->loadError().isEmpty());
}


// On a Bengali page an adjustment's quantity shows in Bengali digits as it is typed,
// Latin or Bengali keys alike; the quantity kept is the same number.
TEST_F(StockViews, AnAdjustmentQuantityShowsThePagesDigits)
{
    Localization::instance().setLanguage(u"bn"_s);
    const qint64 soap = product(u"Soap"_s, u"srv-s"_s, 2);
    grantOnly({u"inventory.stock.adjust"_s});
    {
        CreateStockAdjustmentController lines;
        lines.addProduct({{u"id"_s, soap}, {u"name"_s, u"Soap"_s}, {u"currentStock"_s, 2}});
    }
    show(u"CreateStockAdjustmentScreen"_s);
    // The quantity box is recognised as the visible text field whose input hints equal exactly
    // this one flag; a field combining it with others would not match.
    const auto box = [&]() -> QQuickItem* {
        for (QQuickItem* item : items())
            if (item->inherits("QQuickTextField") && item->isVisible()
                && item->property("inputMethodHints").toInt() == int(Qt::ImhFormattedNumbersOnly))
                return item;
        return nullptr;
    };
    ASSERT_TRUE(spinUntil([&] { return box() != nullptr; }));
    for (const QString& keys : {u"12"_s, u"১২"_s}) {
        SCOPED_TRACE(keys.toStdString());
        box()->forceActiveFocus();
        QMetaObject::invokeMethod(box(), "selectAll");
        typeText(window.get(), keys);
        spinFor(50);
        ASSERT_NE(box(), nullptr);
        EXPECT_EQ(box()->property("text").toString(), u"১২"_s);
        // A copy or reference named like the fixture's items(), which it hides for the rest of the
        // loop body; box() still calls the fixture's.
        const auto items = StockAdjustmentNotifier::instance().items();
        // Typing must change the one line, not add another, and front() needs a line to be there.
        ASSERT_EQ(items.size(), 1u);
        EXPECT_DOUBLE_EQ(items.front().qty, 12);
    }
    Localization::instance().setLanguage(u"en"_s);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

} } // namespace brovan::test::stock_views_test
