// The banking hub as the menu opens it, over a real encrypted file: the empty hub, the
// total card and the tiles, a tile opening its account's movements, and the
// new-transaction sheet whose add button stays disabled while its save runs.
#include "banking_test_env.h"
#include "core/database/db_epoch.h"
#include "core/navigation/menu_registry.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/banking/providers/banking_hub_controller.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"

#include <QFile>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace banking_screens_test {

using test::wait;

// Looks through the QObject descendants of root, not root itself, and returns the first visible
// match. Null means that no such item exists or that it is hidden, which lets callers poll for a
// pane or sheet to appear or to close.
QQuickItem* shown(QObject* root, const QString& name)
{
    for (QQuickItem* item : root->findChildren<QQuickItem*>(name))
        if (item->isVisible())
            return item;
    return nullptr;
}

// Every visible item of that name along the visual tree (a list's rows are no QObject
// children of the page).
void collectShown(QQuickItem* root, const QString& name, QList<QQuickItem*>& out)
{
    // isVisible is false for an item under a hidden parent too, so a whole hidden branch can be
    // skipped here.
    if (!root || !root->isVisible())
        return;
    // A match does not end the descent, and out is only added to. Callers that poll must clear the
    // list before each try, or the same tile is counted again.
    if (root->objectName() == name)
        out << root;
    for (QQuickItem* child : root->childItems())
        collectShown(child, name, out);
}

// Holds one loaded page with its window and engine. openHub fills the three members for the hub,
// and tests that need another page fill them in the same order: engine, window, view.
class BankingScreensTest : public test::BankingTest {
protected:
    void SetUp() override
    {
        BankingTest::SetUp();
        // Tests that use the statement buttons or take pictures call grantOnly again, with the
        // reconcile permission added, before they load the page.
        grantOnly({u"banking.account.view"_s, u"banking.transaction.create"_s});
    }
    void TearDown() override
    {
        // QML objects must go before the engine that made them, so the page is destroyed first and
        // the engine last, ahead of the base class's own teardown.
        view.reset();
        window.reset();
        engine.reset();
        BankingTest::TearDown();
    }
    // Takes the address and properties from the menu entry, so a wrong entry fails here too. It
    // checks with EXPECT because gtest's ASSERT macros need a function returning void; callers
    // assert on the pointer instead. Before a second call the three members must be reset, since
    // the engine is replaced first and an old page would outlive the one it came from.
    QQuickItem* openHub(QSize size = {1280, 760})
    {
        const QVariantMap spec = MenuRegistry::instance().screenFor(u"accounts.banking"_s);
        const QUrl url = spec.value(u"url"_s).toUrl();
        EXPECT_TRUE(url.toString().endsWith(u"/BankingHubScreen.qml"_s)) << url.toString().toStdString();
        engine = test::makeEngine();
        window = test::makeProgramWindow(*engine);
        test::QmlLoad load = test::loadQml(*engine, url, spec.value(u"properties"_s).toMap());
        EXPECT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        view = std::move(load.object);
        auto* item = qobject_cast<QQuickItem*>(view.get());
        if (!item)
            return nullptr;
        // This sets the visual parent and no more; view remains the owner.
        item->setParentItem(window->contentItem());
        // The page gets its size explicitly, as resizing the window does not resize an item placed
        // in its content item.
        item->setSize(size);
        window->resize(size);
        window->show();
        test::spinFor(100);
        return item;
    }
    // Calls clicked by name instead of sending a mouse event, so neither the button's position nor
    // Qt's refusal of input to a disabled item comes into play.
    static void click(QQuickItem* button) { QMetaObject::invokeMethod(button, "clicked"); }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> view;
};

// A hub whose first read fails stops loading and says why; it did not, and the hub spun
// for ever.
TEST_F(BankingScreensTest, AHubWhoseFirstReadFailsShowsTheFailure)
{
    // Must come before the controller is made, so that its very first read hits the missing table.
    // The database error names that table, which is what loadError is searched for.
    run(u"DROP TABLE bank_accounts"_s);
    BankingHubController hub;
    // The spy is attached after the constructor and still records the signal, because the result
    // of the read arrives later through the event loop.
    QSignalSpy told(&hub, &BankingHubController::rowsChanged);
    ASSERT_TRUE(test::spinUntil([&] { return !hub.loading(); }));
    EXPECT_TRUE(hub.loadError().contains(u"bank_accounts"_s)) << hub.loadError().toStdString();
    EXPECT_EQ(hub.count(), 0);
    // The signal has to be sent on failure as well, or a listener would not learn that loading has
    // ended.
    EXPECT_GE(told.size(), 1);
}

TEST_F(BankingScreensTest, EmptyHubSaysSoAndShowsNoTotal)
{
    QQuickItem* hub = openHub();
    ASSERT_TRUE(hub);
    // Waiting for the empty state first gives the missing total card its meaning: before the read
    // ends it could be absent merely because nothing has loaded.
    ASSERT_TRUE(test::spinUntil([&] { return shown(hub, u"noAccounts"_s) != nullptr; }));
    EXPECT_TRUE(shown(hub, u"selectHint"_s));
    EXPECT_FALSE(shown(hub, u"totalCard"_s));
}

TEST_F(BankingScreensTest, TileOpensItsAccountAndTheSheetSavesOnceWithItsButtonDisabledMeanwhile)
{
    openAccount(1500.50);
    const qint64 overdrawn = wait(banking().createBankAccount(u"Overdraft"_s, u"AB Bank"_s, std::nullopt, u"9"_s,
        u"current"_s, -200, std::nullopt));
    QQuickItem* hub = openHub();
    ASSERT_TRUE(hub);
    QQuickItem* total = nullptr;
    ASSERT_TRUE(test::spinUntil([&] { return (total = shown(hub, u"totalText"_s)) != nullptr; }));
    // 1500.50 − 200 = 1300.50, so an overdrawn account lowers the total. Fmt::money builds the
    // expected text, which keeps the check independent of the language in use.
    EXPECT_EQ(total->property("text").toString(), Fmt::money(1300.50));
    EXPECT_TRUE(shown(hub, u"selectHint"_s));

    // By name: "Current" first, "Overdraft" second.
    QList<QQuickItem*> tiles;
    ASSERT_TRUE(test::spinUntil([&] {
        tiles.clear();
        collectShown(hub, u"accountTile"_s, tiles);
        return tiles.size() == 2;
    }));
    // childItems need not follow the order on screen, so the tiles are sorted by position. y is
    // relative to the parent, which is enough while the tiles share one.
    std::sort(tiles.begin(), tiles.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    QQuickItem* second = tiles.at(1);
    // A real press at the tile's centre, unlike click, so the tile has to be laid out and
    // reachable by the mouse.
    QTest::mouseClick(window.get(), Qt::LeftButton, {},
        second->mapToScene(QPointF(second->width() / 2, second->height() / 2)).toPoint());
    EXPECT_TRUE(test::spinUntil([&] { return second->property("chosen").toBool(); })) << "the tile is highlighted";
    ASSERT_TRUE(test::spinUntil([&] { return shown(hub, u"noTransactions"_s) != nullptr; }));
    EXPECT_FALSE(shown(hub, u"selectHint"_s));
    EXPECT_EQ(shown(hub, u"balanceText"_s)->property("text").toString(), Fmt::money(-200));

    click(shown(hub, u"newTransaction"_s));
    QQuickItem* amount = nullptr;
    ASSERT_TRUE(test::spinUntil([&] { return (amount = shown(hub, u"amount"_s)) != nullptr; }));
    amount->setProperty("text", u"250"_s);
    shown(hub, u"description"_s)->setProperty("text", u"  Deposit  "_s);
    QQuickItem* add = shown(hub, u"addTransaction"_s);
    ASSERT_TRUE(add);

    // The save cannot finish while the worker is held: the button is disabled meanwhile,
    // so a second press makes no second movement.
    std::atomic<bool> release{false};
    // The job holds a reference to release, a local of this test. Until it has been waited for,
    // the checks are EXPECT and not ASSERT: an early return would leave the worker looping on a
    // variable that no longer exists.
    auto held = database->run([&release](DbConnection&) {
        while (!release)
            QThread::msleep(2);
        return 0;
    });
    click(add);
    // Gives the press time to reach the button's enabled state; the save itself is still stuck
    // behind the held job.
    test::spinFor(50);
    EXPECT_FALSE(add->property("enabled").toBool());
    // Disabling the button does not stop this press, because click bypasses mouse input. The
    // single row counted below therefore also depends on the code behind the signal refusing a
    // second save.
    click(add);
    release = true;
    wait(std::move(held));
    ASSERT_TRUE(test::spinUntil([&] { return shown(hub, u"transactionsTable"_s) != nullptr; }));
    EXPECT_TRUE(test::spinUntil([&] { return shown(hub, u"amount"_s) == nullptr; })) << "the sheet closed";
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM bank_transactions WHERE bank_account_id = ?"_s, {overdrawn}).toInt(), 1);
    // −200 + 250 = 50 for this account, and 1500.50 + 50 = 1550.50 for the total. The total is
    // waited for because it follows the database after the save.
    EXPECT_TRUE(test::spinUntil([&] { return shown(hub, u"totalText"_s)->property("text").toString() == Fmt::money(1550.50); }));
    EXPECT_EQ(shown(hub, u"balanceText"_s)->property("text").toString(), Fmt::money(50));
}

// The movements header's two page buttons push the statement import and the match
// screen on the shell's stack with the account row they take, and both open on that
// account: a synchronised one reaches the file picker and the server's figures.
TEST_F(BankingScreensTest, HeaderButtonsOpenTheStatementPagesForTheChosenAccount)
{
    grantOnly({u"banking.account.view"_s, u"banking.transaction.create"_s, u"banking.transaction.reconcile"_s});
    const qint64 id = openAccount(1200);
    pushAll();
    QTemporaryDir dir;
    const QString file = dir.filePath(u"Stack.qml"_s);
    {
        // The inner block closes the file, and so flushes it, before the engine reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // back pops with StackView.Immediate, so no transition delays the return to the hub
        // between the two rounds.
        f.write(R"(import QtQuick
import QtQuick.Controls
import Brovan
StackView {
    initialItem: BankingHubScreen {}
    function back() { pop(StackView.Immediate) }
}
)");
    }
    engine = test::makeEngine();
    window = test::makeProgramWindow(*engine);
    test::QmlLoad load = test::loadQml(*engine, QUrl::fromLocalFile(file));
    ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
    view = std::move(load.object);
    auto* stack = qobject_cast<QQuickItem*>(view.get());
    ASSERT_TRUE(stack);
    stack->setParentItem(window->contentItem());
    stack->setSize({1280, 760});
    window->resize(1280, 760);
    window->show();
    test::spinFor(100);
    // Read afresh at each call, since the current item changes with every push and pop.
    const auto top = [&] { return qvariant_cast<QQuickItem*>(stack->property("currentItem")); };
    const auto depth = [&] { return stack->property("depth").toInt(); };

    // Both rounds run on the same hub: the stack keeps it while a page lies on top, so the second
    // round starts with the account already chosen.
    for (const auto& [action, marker] : {std::pair{u"importAction"_s, u"bank_import_pick"_s},
             std::pair{u"matchAction"_s, u"bank_match_summary"_s}}) {
        SCOPED_TRACE(action.toStdString());
        QQuickItem* hub = top();
        QList<QQuickItem*> tiles;
        ASSERT_TRUE(test::spinUntil([&] {
            tiles.clear();
            collectShown(hub, u"accountTile"_s, tiles);
            return tiles.size() == 1;
        }));
        QQuickItem* tile = tiles.at(0);
        test::spinFor(300);
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
            tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint());
        ASSERT_TRUE(test::spinUntil([&] { return shown(hub, u"transactionsHeader"_s) != nullptr; }));
        QQuickItem* button = nullptr;
        ASSERT_TRUE(test::spinUntil([&] { return (button = shown(hub, action)) != nullptr; }));
        // These header actions are set off through triggered, so the click helper does not fit
        // them.
        QMetaObject::invokeMethod(button, "triggered");
        ASSERT_TRUE(test::spinUntil([&] { return depth() == 2; })) << "no page was pushed";
        QQuickItem* page = top();
        ASSERT_NE(page, hub);
        // The page receives the account as a map, and its id is the local one that openAccount
        // returned, not the server's.
        EXPECT_EQ(page->property("account").toMap().value(u"id"_s).toLongLong(), id);
        EXPECT_TRUE(test::spinUntil([&] { return test::findVisibleItem(page, marker) != nullptr; }))
            << "the page did not open on the account";
        QMetaObject::invokeMethod(stack, "back");
        // Without this wait the next round could take the pushed page for the hub and look for
        // tiles on it.
        ASSERT_TRUE(test::spinUntil([&] { return depth() == 1; }));
    }
}

// The hub's choice is an account's local id: once another company's file is open (a
// switch, a reset) that id names another account there, which the pane must not open as
// if it had been picked. The choice goes, the pane shows its hint, and a tile opens again.
TEST_F(BankingScreensTest, AnotherFileLeavesTheHubWithNoAccountChosen)
{
    openAccount(1200);
    QQuickItem* hub = openHub();
    ASSERT_TRUE(hub);
    QList<QQuickItem*> tiles;
    // Gives null unless exactly one tile is visible, so a reload that shows none, or old and new
    // rows together, counts as not ready yet.
    const auto tile = [&]() -> QQuickItem* {
        tiles.clear();
        collectShown(hub, u"accountTile"_s, tiles);
        return tiles.size() == 1 ? tiles.at(0) : nullptr;
    };
    ASSERT_TRUE(test::spinUntil([&] { return tile() != nullptr; }));
    QQuickItem* t = tile();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, t->mapToScene(QPointF(t->width() / 2, t->height() / 2)).toPoint());
    ASSERT_TRUE(test::spinUntil([&] { return shown(hub, u"newTransaction"_s) != nullptr; }));

    // Announces another file while the same database stays open. The account and its id still
    // exist, so the choice can disappear only because the hub reacts to the epoch, not because its
    // row is gone.
    DbEpoch::advance();
    ASSERT_TRUE(test::spinUntil([&] { return tile() != nullptr; }));
    EXPECT_TRUE(test::spinUntil([&] { return shown(hub, u"selectHint"_s) != nullptr; }));
    // A pane that reopens late would slip past an immediate check, so the loop runs on a little
    // before the absence is tested.
    test::spinFor(100);
    EXPECT_FALSE(shown(hub, u"newTransaction"_s)) << "the pane still offers an entry into the account with that id";
    EXPECT_FALSE(tile()->property("chosen").toBool());

    // Fetched again because the reload may have replaced the rows, leaving the earlier pointer to
    // a destroyed tile.
    t = tile();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, t->mapToScene(QPointF(t->width() / 2, t->height() / 2)).toPoint());
    EXPECT_TRUE(test::spinUntil([&] { return shown(hub, u"newTransaction"_s) != nullptr; }));
}

// With BROVAN_SNAPSHOT_DIR set (under xvfb-run), pictures of the hub with its total,
// the movements wide and compact, and both sheets, in Bengali and in English.
TEST_F(BankingScreensTest, Snapshots)
{
    const QString dir = qEnvironmentVariable("BROVAN_SNAPSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "BROVAN_SNAPSHOT_DIR is not set";
    grantOnly({u"banking.account.view"_s, u"banking.transaction.create"_s, u"banking.transaction.reconcile"_s});
    const qint64 current = openAccount(250000, u"Motijheel"_s);
    wait(banking().createBankAccount(u"Savings"_s, u"Dutch-Bangla Bank"_s, std::nullopt, u"2051-1100-7788"_s,
        u"savings"_s, 500000, std::nullopt));
    const QDateTime now = QDateTime::currentDateTime();
    enter(current, 85000, 0, now.addDays(-20), u"Cash deposit"_s);
    enter(current, 0, 42500, now.addDays(-15), u"Supplier payment: Karim Traders"_s);
    enter(current, 61250.5, 0, now.addDays(-9), u"Counter takings deposit"_s);
    enter(current, 0, 35000, now.addDays(-3), u"Shop rent"_s);
    pushAll();
    // Entered after the push, so this movement is still waiting in the outbox when the pictures
    // are taken.
    enter(current, 0, 575, now, u"Bank charge"_s);
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        // Declared before the page is loaded and still alive when it is destroyed, so the page
        // spends its whole life in one language.
        test::LanguageScope language(lang);
        QQuickItem* hub = openHub({1280, 760});
        ASSERT_TRUE(hub);
        // The pause lets animations and layout settle. "hub" in Bengali becomes hub-bn.png. The
        // lambda reads window at each call, so it also works for the second window made below.
        const auto grab = [&](const QString& name) {
            test::spinFor(400);
            window->grabWindow().save(dir + u'/' + name + u'-' + lang + u".png"_s);
        };
        QList<QQuickItem*> tiles;
        ASSERT_TRUE(test::spinUntil([&] {
            tiles.clear();
            collectShown(hub, u"accountTile"_s, tiles);
            return tiles.size() == 2;
        }));
        grab(u"hub"_s);
        // "Current" sorts above "Savings" and is the account with movements; opening the other
        // would show no table and fail the wait below.
        std::sort(tiles.begin(), tiles.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
            tiles.at(0)->mapToScene(QPointF(tiles.at(0)->width() / 2, tiles.at(0)->height() / 2)).toPoint());
        ASSERT_TRUE(test::spinUntil([&] { return shown(hub, u"transactionsTable"_s) != nullptr; }));
        grab(u"hub-transactions"_s); // the detail pane is under 1000 wide: compact header
        click(shown(hub, u"newTransaction"_s));
        grab(u"transaction-sheet"_s);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        // The transaction sheet needs time to close, or it would still be in the picture of the
        // account sheet.
        test::spinFor(300);
        click(shown(hub, u"newAccount"_s));
        grab(u"account-sheet"_s);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        view.reset();
        window.reset();
        // The screen on its own, wide enough for the full header.
        window = test::makeProgramWindow(*engine);
        // The engine is kept for this second page. rowOf turns the stored account into the map
        // that the screen's account property takes.
        test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"BankTransactionsScreen"_s),
            {{u"account"_s, BankingHubController::rowOf(account(current))}});
        ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        view = std::move(load.object);
        auto* screen = qobject_cast<QQuickItem*>(view.get());
        screen->setParentItem(window->contentItem());
        screen->setSize({1280, 760});
        window->resize(1280, 760);
        window->show();
        ASSERT_TRUE(test::spinUntil([&] { return shown(screen, u"transactionsTable"_s) != nullptr; }));
        grab(u"transactions-wide"_s);
        // Narrowed in place, without a reload, to a width under the 1000 mentioned above.
        screen->setSize({900, 760});
        window->resize(900, 760);
        grab(u"transactions-compact"_s);
        view.reset();
        window.reset();
        // The next language calls openHub, which replaces the engine first, so nothing of this
        // round may be left.
        engine.reset();
    }
}

// Amounts in the new-loan and cheque forms are shown in the page's digits, as they are
// typed and when they are filled, and the form reads them back as the same figures.
TEST_F(BankingScreensTest, AmountFieldsShowThePagesDigitsTypedAndFilled)
{
    struct Case {
        const char* lang;
        QString typed, filled;
    };
    // Neither language groups the thousands. The decimal point stays a point and the final zero is
    // kept, as the text 1557.50 has it.
    const Case cases[] = {
        {"bn", u"৩০০০০০"_s, u"১৫৫৭.৫০"_s},
        {"en", u"300000"_s, u"1557.50"_s},
    };
    for (const Case& c : cases) {
        test::LanguageScope language(QString::fromLatin1(c.lang));
        for (const char* screen : {"CreateLoanScreen", "CreateChequeScreen"}) {
            SCOPED_TRACE(std::string(c.lang) + " " + screen);
            // Wrapped in QByteArray to compare the text; == on two char pointers would compare
            // addresses.
            const char* fieldName = QByteArray(screen) == "CreateLoanScreen" ? "principalField" : "amountField";
            const char* property = QByteArray(screen) == "CreateLoanScreen" ? "principal" : "amount";
            engine = test::makeEngine();
            window = test::makeProgramWindow(*engine);
            test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(QString::fromLatin1(screen)));
            // Asks just for a created object, where the other tests demand ok(), so problems
            // reported while loading do not stop this one.
            ASSERT_TRUE(load.object) << load.problems.join(u'\n').toStdString();
            view = std::move(load.object);
            auto* page = qobject_cast<QQuickItem*>(view.get());
            ASSERT_TRUE(page);
            page->setParentItem(window->contentItem());
            page->setSize({1280, 760});
            window->resize(1280, 760);
            window->show();
            // Key events go to the item with active focus, so the window must be up before the
            // field takes focus.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            test::spinFor(100);
            QList<QQuickItem*> fields;
            collectShown(page, QString::fromLatin1(fieldName), fields);
            ASSERT_EQ(fields.size(), 1);
            QQuickItem* field = fields.constFirst();
            QObject* ctl = nullptr;
            // The two forms have different controllers, so the search goes by class name and by
            // the property under test. With several matches the last one found is used.
            for (QObject* o : page->findChildren<QObject*>())
                if (QByteArray(o->metaObject()->className()).contains("FormController")
                    && o->metaObject()->indexOfProperty(property) >= 0)
                    ctl = o;
            ASSERT_TRUE(ctl);
            field->forceActiveFocus();
            // The keys are ASCII digits in both languages; in Bengali the field itself has to turn
            // 3 into ৩.
            for (char ch : std::string("300000"))
                QTest::keyClick(window.get(), ch);
            test::spinFor(20);
            EXPECT_EQ(field->property("text").toString(), c.typed);
            // readTypedNumber takes the controller's text in whichever digits it is held, so one
            // expected figure serves both languages.
            EXPECT_EQ(readTypedNumber(ctl->property(property).toString()), 300000.0);
            // A figure the form fills in (from a record, or a total) shows the same way.
            ctl->setProperty(property, u"1557.50"_s);
            test::spinFor(20);
            EXPECT_EQ(field->property("text").toString(), c.filled);
            // Page, window and engine go in that order in each round too, because the next one
            // starts by assigning a new engine.
            view.reset();
            window.reset();
            engine.reset();
        }
    }
}

} // namespace banking_screens_test
} // namespace brovan
