// The cart over the live pricing of the process-wide database: the default slabs, the
// promotions and the shop's price mode are read from queries kept loaded from the
// opening of the session's database on, and a reset of the database empties the cart.
#include "app/session_wiring.h"
#include "core/auth/session_hooks.h"
#include "core/database/app_settings_stream.h"
#include "core/database/shared_watch.h"
#include "features/sales/process_database_env.h"
#include "features/sales/providers/cart_notifier.h"
#include "support/qml_harness.h"

#include <QQmlComponent>
#include <QQmlEngine>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace cart_live_test {

class CartLiveTest : public ProcessDatabaseTest {
protected:
    void TearDown() override
    {
        SessionHooks::instance() = SessionHooks();
        ProcessDatabaseTest::TearDown();
    }
    Product product(const QString& name, double sale, double wholesale)
    {
        ProductsCompanion r = ProductsCompanion::insert(name);
        r.salePrice = sale;
        r.wholesalePrice = wholesale;
        const qint64 id = wait(database->run([r](DbConnection& c) { return c.insert(r); }));
        return wait(database->selectOne(database->products(), u"WHERE id = ?"_s, {id}));
    }
    // Waits until the cart's queries hold this many slabs and promotions in force.
    static void settle(size_t slabs, size_t promotions)
    {
        ASSERT_TRUE(spinUntil([=] {
            auto* s = PricingProviders::defaultSlabsProvider();
            auto* p = PricingProviders::activePromotionsProvider();
            return s->isReady() && p->isReady() && s->value().size() == slabs && p->value().size() == promotions;
        }));
    }
};

TEST_F(CartLiveTest, SlabsPromotionsAndPriceModeComeFromTheDatabase)
{
    const Product tea = product(u"Tea"_s, 120, 100);
    const Product rice = product(u"Rice"_s, 60, 50);
    PricingRepository repo(*database);
    const qint64 list = wait(repo.createPriceList(true, u"Default"_s, std::nullopt));
    wait(repo.addSlab(list, tea.id, tea.name, 1, 110));
    wait(repo.createPromotion(u"Five off"_s, u"flat"_s, 0, 0, 0, 5));
    CartNotifier& cart = cartProvider();
    settle(1, 1);
    cart.addProduct(tea);
    EXPECT_DOUBLE_EQ(cart.state().items().at(0).unitPrice, 110);
    EXPECT_DOUBLE_EQ(cart.state().promoDiscount(), 5);

    // A slab added later and a switched-off promotion reach the next change.
    wait(repo.addSlab(list, tea.id, tea.name, 2, 105));
    const auto promos = wait(database->select(database->promotions()));
    wait(repo.setPromotionActive(promos.at(0), false));
    wait(database->execute(u"UPDATE app_settings SET trade_type = 'wholesale' WHERE id = 1"_s));
    settle(2, 0);
    ASSERT_TRUE(spinUntil([] {
        auto* s = settingsStreamProvider();
        return s->isReady() && s->value() && s->value()->tradeType == u"wholesale";
    }));
    cart.addProduct(tea);
    EXPECT_DOUBLE_EQ(cart.state().items().at(0).unitPrice, 105);
    EXPECT_DOUBLE_EQ(cart.state().promoDiscount(), 0);
    cart.addProduct(rice);
    EXPECT_DOUBLE_EQ(cart.state().items().at(1).unitPrice, 50);

    // Another company's file (or a wipe) leaves nothing of this sale behind.
    wait(database->resetForLogin(u"another-scope"_s));
    EXPECT_TRUE(cart.state().items().empty());
}

TEST_F(CartLiveTest, TheSettingsStreamIsOneObject)
{
    EXPECT_EQ(settingsStreamProvider(), appSettingsStreamProvider());
    EXPECT_EQ(appSettingsStream(*database), appSettingsStreamProvider());
}

// The program starts again over the same file: the cart (made early, as a view's
// singleton is) opens nothing; once the session opens its database the pricing loads
// by itself, so the first line added finds its slab.
TEST_F(CartLiveTest, TheSessionsDatabaseOpeningLoadsTheCartsPricing)
{
    const Product tea = product(u"Tea"_s, 120, 100);
    PricingRepository repo(*database);
    const qint64 list = wait(repo.createPriceList(true, u"Default"_s, std::nullopt));
    wait(repo.addSlab(list, tea.id, tea.name, 1, 110));
    wait(repo.createPromotion(u"Five off"_s, u"flat"_s, 0, 0, 0, 5));

    resetCartForTests();
    service.reset();
    spinFor(10);
    resetDatabaseForTests();
    setDatabaseForTests(std::make_unique<AppDatabase>());
    database = &databaseProvider();
    SessionWiring::install();
    CartNotifier& cart = cartProvider();
    spinFor(50);
    ASSERT_EQ(database->state(), AppDatabase::State::Unopened);

    wait(database->ensureOpen()); // the session's first statement
    ASSERT_TRUE(spinUntil([this] {
        auto* slabs = findSharedQuery(*database, u"defaultSlabs"_s);
        auto* promotions = findSharedQuery(*database, u"activePromotions"_s);
        return slabs && slabs->isReady() && promotions && promotions->isReady();
    })) << "nothing started the cart's pricing when the database opened";
    cart.addProduct(tea);
    EXPECT_DOUBLE_EQ(cart.state().items().at(0).unitPrice, 110);
    EXPECT_DOUBLE_EQ(cart.state().promoDiscount(), 5);
}

// Every engine reaches the one cart as the singleton SalesCart, and none deletes it.
TEST_F(CartLiveTest, ViewsReachTheOneCart)
{
    CartNotifier* cart = &cartProvider();
    for (int round = 0; round < 2; ++round) {
        auto engine = makeEngine();
        QQmlComponent component(engine.get());
        component.setData(
            "import QtQml\nimport Brovan\nQtObject { property QtObject cart: SalesCart; property int lines: SalesCart.itemCount }",
            QUrl());
        std::unique_ptr<QObject> object(component.create());
        ASSERT_NE(object, nullptr) << component.errorString().toStdString();
        EXPECT_EQ(object->property("cart").value<QObject*>(), cart);
        EXPECT_EQ(object->property("lines").toInt(), 0);
    }
    EXPECT_EQ(&cartProvider(), cart);
    cart->addProduct(product(u"Tea"_s, 120, 100));
    EXPECT_EQ(cart->itemCount(), 1);
}

} // namespace cart_live_test
} // namespace brovan::test
