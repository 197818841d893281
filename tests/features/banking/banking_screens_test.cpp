// The banking hub as the menu opens it, over a real encrypted file: the empty hub, the
// total card and the tiles, a tile opening its account's movements, and the
// new-transaction sheet whose add button stays disabled while its save runs.
#include "banking_test_env.h"
#include "core/navigation/menu_registry.h"
#include "core/utils/fmt.h"
#include "support/qml_harness.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QThread>
#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace banking_screens_test {

using test::wait;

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
    if (!root || !root->isVisible())
        return;
    if (root->objectName() == name)
        out << root;
    for (QQuickItem* child : root->childItems())
        collectShown(child, name, out);
}

class BankingScreensTest : public test::BankingTest {
protected:
    void SetUp() override
    {
        BankingTest::SetUp();
        grantOnly({u"banking.account.view"_s, u"banking.transaction.create"_s});
    }
    void TearDown() override
    {
        view.reset();
        window.reset();
        engine.reset();
        BankingTest::TearDown();
    }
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
        item->setParentItem(window->contentItem());
        item->setSize(size);
        window->resize(size);
        window->show();
        test::spinFor(100);
        return item;
    }
    static void click(QQuickItem* button) { QMetaObject::invokeMethod(button, "clicked"); }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> view;
};

TEST_F(BankingScreensTest, EmptyHubSaysSoAndShowsNoTotal)
{
    QQuickItem* hub = openHub();
    ASSERT_TRUE(hub);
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
    EXPECT_EQ(total->property("text").toString(), Fmt::money(1300.50));
    EXPECT_TRUE(shown(hub, u"selectHint"_s));

    // By name: "Current" first, "Overdraft" second.
    QList<QQuickItem*> tiles;
    ASSERT_TRUE(test::spinUntil([&] {
        tiles.clear();
        collectShown(hub, u"accountTile"_s, tiles);
        return tiles.size() == 2;
    }));
    std::sort(tiles.begin(), tiles.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    QQuickItem* second = tiles.at(1);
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
    auto held = database->run([&release](DbConnection&) {
        while (!release)
            QThread::msleep(2);
        return 0;
    });
    click(add);
    test::spinFor(50);
    EXPECT_FALSE(add->property("enabled").toBool());
    click(add);
    release = true;
    wait(std::move(held));
    ASSERT_TRUE(test::spinUntil([&] { return shown(hub, u"transactionsTable"_s) != nullptr; }));
    EXPECT_TRUE(test::spinUntil([&] { return shown(hub, u"amount"_s) == nullptr; })) << "the sheet closed";
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM bank_transactions WHERE bank_account_id = ?"_s, {overdrawn}).toInt(), 1);
    EXPECT_TRUE(test::spinUntil([&] { return shown(hub, u"totalText"_s)->property("text").toString() == Fmt::money(1550.50); }));
    EXPECT_EQ(shown(hub, u"balanceText"_s)->property("text").toString(), Fmt::money(50));
}

} // namespace banking_screens_test
} // namespace brovan
