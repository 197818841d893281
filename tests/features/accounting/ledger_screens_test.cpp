/*
 * Loads two accounting screens from QML into a shown window and drives them against a scripted
 * server, once per language. A shared fixture owns the engine, window and root item; each test
 * sets the language, prepares its data, calls open() and then finds the screen's controller among
 * its children. From there the tests wait on controller state and only then look at visible items,
 * because the network replies and the QML updates arrive through the event loop.
 */
#include "core/l10n/localization.h"
#include "core/navigation/menu_registry.h"
#include "core/utils/fmt.h"
#include "core/ui/snack_bus.h"
#include "features/accounting/providers/exchange_rate_controller.h"
#include "features/accounting/providers/mobile_banking_controller.h"
#include "features/inventory/catalogue_test_env.h"
#include "support/qml_harness.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace ledger_screens_test {

using test::ScriptedResponse;
using test::spinFor;
using test::spinUntil;

class LedgerScreens : public test::CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        SnackBus::resetForTests();
    }
    void TearDown() override
    {
        // The item goes first and the engine last, since objects created from QML must not outlive
        // their engine.
        view.reset();
        window.reset();
        engine.reset();
        // The language lives in a process-wide singleton, so a "bn" run would otherwise leak into
        // the next test.
        Localization::instance().setLanguage(u"en"_s);
        CatalogueTest::TearDown();
    }
    QQuickItem* open(const QUrl& url, const QVariantMap& properties = {})
    {
        engine = test::makeEngine();
        window = test::makeProgramWindow(*engine);
        test::QmlLoad load = test::loadQml(*engine, url, properties);
        // ASSERT_TRUE cannot be used in a function that returns a value, so load problems are
        // recorded here and a root that is not a QQuickItem gives null, which callers must assert
        // on.
        EXPECT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        view = std::move(load.object);
        auto* item = qobject_cast<QQuickItem*>(view.get());
        if (!item)
            return nullptr;
        // This sets only the visual parent, which puts the item in the window's scene; ownership
        // stays with view.
        item->setParentItem(window->contentItem());
        item->setSize({1200, 760});
        window->resize(1200, 760);
        window->show();
        spinFor(100);
        return item;
    }
    // With BROVAN_SNAPSHOT_DIR set, a picture of the window (take it under xvfb-run).
    void snapshot(const QString& name)
    {
        // An unset or empty variable returns before the wait, so ordinary runs lose no time. The
        // directory must already exist, and the language suffix keeps runs apart, as in
        // exchange-rates-cached-bn.png.
        const QString dir = qEnvironmentVariable("BROVAN_SNAPSHOT_DIR");
        if (dir.isEmpty())
            return;
        spinFor(300);
        window->grabWindow().save(dir + u'/' + name + u'-' + Localization::instance().language() + u".png"_s);
    }

    // Members are destroyed in reverse order, so this declaration order matches the resets in
    // TearDown().
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> view;
};

class ExchangeRateView : public LedgerScreens, public ::testing::WithParamInterface<const char*> { };

// The menu entry opens the rate screen itself; the cached rates stay on their tiles when
// the server cannot be reached, under the offline note.
TEST_P(ExchangeRateView, MenuOpensItAndOfflineKeepsTheCachedRates)
{
    Localization::instance().setLanguage(QString::fromLatin1(GetParam()));
    const QVariantMap spec = MenuRegistry::instance().screenFor(u"accounts.exchange_rate"_s);
    ASSERT_TRUE(spec.value(u"url"_s).toUrl().toString().endsWith(u"/ExchangeRateScreen.qml"_s))
        << spec.value(u"url"_s).toUrl().toString().toStdString();
    standIn.seedRecord("/accounting/exchange-rates", "fx-1",
        test::obj(R"({"currency":"USD","rateToBdt":121.5,"rateDate":"2026-12-14"})"));
    standIn.seedRecord("/accounting/exchange-rates", "fx-2",
        test::obj(R"({"currency":"EUR","rateToBdt":131.8,"rateDate":"2026-12-11"})"));
    exec(u"INSERT INTO exchange_rates (from_currency, rate, effective_date) VALUES ('GBP', 150.25, 0)"_s);

    QQuickItem* screen = open(spec.value(u"url"_s).toUrl(), spec.value(u"properties"_s).toMap());
    ASSERT_TRUE(screen);
    auto* ctl = screen->findChild<ExchangeRateController*>();
    ASSERT_TRUE(ctl);
    // Until a second tile exists, value(1) yields an empty map and hasRate reads false, so the
    // wait simply continues.
    ASSERT_TRUE(spinUntil([&] { return ctl->ready() && !ctl->loading() && ctl->tiles().value(1).toMap().value(u"hasRate"_s).toBool(); }));
    QQuickItem* usd = test::findVisibleItem(screen, u"rateTile_USD"_s);
    ASSERT_TRUE(usd);
    // The seeded 121.5 is shown with four decimals, and localiseDigits() lets one expectation
    // serve both languages.
    EXPECT_TRUE(test::findVisibleItem(usd, u"rateLine"_s)->property("text").toString().contains(Fmt::localiseDigits(u"121.5000"_s)));
    EXPECT_FALSE(test::findVisibleItem(screen, u"offlineNote"_s));
    snapshot(u"exchange-rates-cached"_s);

    // The failure is scripted only after a successful load, so there are rates to keep. The
    // offline flag then has to change before the wait below can end.
    server.on("GET", "/api/accounting/exchange-rates", ScriptedResponse::json(503, test::obj(R"({"message":"down"})")));
    ctl->refresh();
    ASSERT_TRUE(spinUntil([&] { return ctl->offline() && !ctl->loading(); }));
    spinFor(50);
    EXPECT_TRUE(test::findVisibleItem(screen, u"offlineNote"_s));
    EXPECT_TRUE(test::findVisibleItem(screen, u"rateTile_EUR"_s));
    EXPECT_TRUE(ctl->tiles().value(0).toMap().value(u"hasRate"_s).toBool());
    snapshot(u"exchange-rates-offline"_s);
}

INSTANTIATE_TEST_SUITE_P(Languages, ExchangeRateView, ::testing::Values("en", "bn"));

class MobileBankingView : public LedgerScreens, public ::testing::WithParamInterface<const char*> { };

// The sheet the receipt opens: both gateways from the stand-in, a bKash link drawn as a
// QR code, and its state on request.
TEST_P(MobileBankingView, SheetShowsTheLinkAsAQrCode)
{
    Localization::instance().setLanguage(QString::fromLatin1(GetParam()));
    QQuickItem* sheet = open(test::moduleQmlFile(u"MobileBankingSheet"_s), {{u"invoiceId"_s, u"srv-inv-1"_s}});
    ASSERT_TRUE(sheet);
    auto* ctl = sheet->findChild<MobileBankingController*>();
    ASSERT_TRUE(ctl);
    ASSERT_TRUE(spinUntil([&] { return ctl->statusKnown(); }));
    QQuickItem* bkash = test::findVisibleItem(sheet, u"bkashButton"_s);
    ASSERT_TRUE(bkash);
    // Invoking the signal runs its handlers directly, without mouse coordinates or focus.
    QMetaObject::invokeMethod(bkash, "clicked");
    ASSERT_TRUE(spinUntil([&] { return ctl->hasLink(); }));
    spinFor(50);
    QQuickItem* qr = test::findVisibleItem(sheet, u"paymentQr"_s);
    ASSERT_TRUE(qr);
    // The smallest standard QR code is 21 modules wide, so 21 passes, while a missing property
    // reads as 0 and fails.
    EXPECT_GT(qr->property("modules").toInt(), 20);
    QMetaObject::invokeMethod(test::findVisibleItem(sheet, u"askStatus"_s), "clicked");
    ASSERT_TRUE(spinUntil([&] { return !ctl->queryStatus().isEmpty(); }));
    spinFor(50);
    EXPECT_TRUE(test::findVisibleItem(sheet, u"queryStatus"_s));
    snapshot(u"mobile-banking-qr"_s);
}

// Each value yields its own run, numbered /0 for "en" and /1 for "bn" in the test name.
INSTANTIATE_TEST_SUITE_P(Languages, MobileBankingView, ::testing::Values("en", "bn"));

} // namespace ledger_screens_test
} // namespace brovan
