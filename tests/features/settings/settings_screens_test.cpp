// The settings pages as the hub opens them, over a real encrypted file and the
// stand-in's document: the menu's "settings" entry opens the hub, which shows its tiles
// only while the settings row exists; a holder of the view right alone opens every page,
// sees the read-only note and finds every save control disabled.
#include "settings_test_env.h"

#include "core/l10n/localization.h"
#include "core/navigation/menu_registry.h"
#include "core/utils/fmt.h"
#include "support/latin_figures.h"
#include "support/page_day.h"
#include "support/qml_harness.h"
#include "support/scoped_time_zone.h"

#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace settings_screens_test {

// Shows one page at a time in a real window. The engine and window are made by the first open() of
// a test and reused by later ones, while the view is replaced each time.
class SettingsScreensTest : public test::SettingsTest {
protected:
    // The page goes first because it sits in the window and was created by the engine, then the
    // window, then the engine. Left to the destructors, all three would outlive the base class's
    // TearDown.
    void TearDown() override
    {
        view.reset();
        window.reset();
        engine.reset();
        SettingsTest::TearDown();
    }
    // Loads a page, puts it into the window and returns its root item, or null when the root is
    // not a QQuickItem. The item belongs to view, so the pointer is good only until the next
    // open() or TearDown. Load problems are reported without ending the test, so callers check the
    // result themselves.
    QQuickItem* open(const QUrl& url, const QVariantMap& properties = {})
    {
        view.reset();
        // Created on first use, so a time zone or language set at the start of a test is already
        // in place when the engine is made.
        if (!engine) {
            engine = test::makeEngine();
            window = test::makeProgramWindow(*engine);
        }
        test::QmlLoad load = test::loadQml(*engine, url, properties);
        EXPECT_TRUE(load.ok()) << url.toString().toStdString() << ": " << load.problems.join(u'\n').toStdString();
        view = std::move(load.object);
        auto* item = qobject_cast<QQuickItem*>(view.get());
        if (!item)
            return nullptr;
        // This sets the visual parent only, which the item needs to be shown in the window; view
        // still owns it.
        item->setParentItem(window->contentItem());
        item->setSize({1280, 800});
        window->resize(1280, 800);
        window->show();
        test::spinFor(100);
        return item;
    }

    // Declared in order of dependence, since members are destroyed in reverse: view, window,
    // engine.
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> view;
};

TEST_F(SettingsScreensTest, TheMenuOpensTheHubWhichShowsTilesOnlyWithTheRow)
{
    // Starts the hub in its empty state, where the message must show and neither tiles nor theme
    // choice may.
    run(u"DELETE FROM app_settings"_s);
    const QVariantMap spec = MenuRegistry::instance().screenFor(u"settings"_s);
    const QUrl url = spec.value(u"url"_s).toUrl();
    ASSERT_TRUE(url.toString().endsWith(u"/SettingsScreen.qml"_s)) << url.toString().toStdString();
    QQuickItem* hub = open(url, spec.value(u"properties"_s).toMap());
    ASSERT_TRUE(hub);
    ASSERT_TRUE(test::spinUntil([&] { return test::findVisibleItem(hub, u"hubMessage"_s) != nullptr; }));
    EXPECT_EQ(test::findVisibleItem(hub, u"hubTiles"_s), nullptr);
    EXPECT_EQ(test::findVisibleItem(hub, u"themeSegment0"_s), nullptr);

    // The hub is not reopened: the same item has to notice the new row and swap its message for
    // the tiles.
    run(u"INSERT INTO app_settings (id) VALUES (1)"_s);
    ASSERT_TRUE(test::spinUntil([&] { return test::findVisibleItem(hub, u"hubTiles"_s) != nullptr; }));
    EXPECT_EQ(test::findVisibleItem(hub, u"hubMessage"_s), nullptr);
    QQuickItem* left = test::findItemNamed(hub, u"leftColumn"_s);
    QQuickItem* right = test::findItemNamed(hub, u"rightColumn"_s);
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(test::findItemNamed(left, u"tile_settings.company_settings"_s));
    EXPECT_TRUE(test::findItemNamed(right, u"tile_settings.users"_s));
    EXPECT_TRUE(test::findItemNamed(right, u"tile_auto.reset_cancel_account_tile_title"_s));
    // Together with the check in the right column, this shows that the users tile sits in one
    // column and not in both.
    EXPECT_FALSE(test::findItemNamed(left, u"tile_settings.users"_s));
}

TEST_F(SettingsScreensTest, AViewOnlyProfileOpensEveryPageReadOnlyWithItsSaveDisabled)
{
    // Leaves the profile with the view right and no right to change settings.
    grantOnly({u"settings.view"_s});
    const QVariantMap row{{u"taxEnabled"_s, true}, {u"defaultVatRate"_s, 7.5}, {u"invoicePrefix"_s, u"INV"_s},
        {u"invoiceTerms"_s, QString()}, {u"preventNegativeStock"_s, false}, {u"lowStockAlertEnabled"_s, true}};
    // A page's QML type name and whether its saveButton is to be looked up; for a page marked
    // false only the note is checked.
    struct Page {
        const char* type;
        bool hasSaveButton;
    };
    const Page pages[] = {{"DesktopCompanySettingsScreen", true}, {"DesktopRegionalSettingsScreen", true},
        {"DesktopTaxSettingsScreen", true}, {"DesktopTransactionSettingsScreen", true}, {"DocumentTaxSettingsScreen", true},
        {"InventorySettingsScreen", true}, {"FeaturesSettingsScreen", false}, {"MarketplaceSettingsScreen", false},
        {"LoyaltySettingsScreen", false}, {"CustomFieldsScreen", false}, {"NotificationsSettingsScreen", false}};
    for (const Page& p : pages) {
        const QString type = QString::fromLatin1(p.type);
        // Two of the pages are handed their values through settingsRow; the others are opened with
        // no properties.
        const QVariantMap props = type == u"DocumentTaxSettingsScreen" || type == u"InventorySettingsScreen"
            ? QVariantMap{{u"settingsRow"_s, row}}
            : QVariantMap{};
        QQuickItem* page = open(test::moduleQmlFile(type), props);
        ASSERT_TRUE(page) << p.type;
        // The note may appear only after the page has loaded, so it is waited for. A missing note
        // is recorded and the loop goes on to the remaining pages.
        EXPECT_TRUE(test::spinUntil([&] { return test::findVisibleItem(page, u"settingsReadOnlyNote"_s) != nullptr; }))
            << p.type;
        if (p.hasSaveButton) {
            QQuickItem* save = test::findItemNamed(page, u"saveButton"_s);
            ASSERT_TRUE(save) << p.type;
            EXPECT_FALSE(save->isEnabled()) << p.type;
        }
    }
    // The documents page shows a stored fractional rate as it is.
    QQuickItem* docs = open(test::moduleQmlFile(u"DocumentTaxSettingsScreen"_s), {{u"settingsRow"_s, row}});
    QQuickItem* rate = test::findItemNamed(docs, u"vatRate"_s);
    ASSERT_TRUE(rate);
    // The expected text goes through localiseDigits so that it matches whichever digits the
    // current language uses. A rate cut to a whole number would fail here.
    EXPECT_EQ(rate->property("text").toString(), Fmt::localiseDigits(u"7.5"_s));
    // Opening pages must write nothing: no changing request reached the settings address and no
    // entry was queued.
    for (const char* m : {"PATCH", "POST", "PUT"})
        EXPECT_TRUE(server.requestsTo(m, "/api/settings").empty()) << m;
    EXPECT_TRUE(queue().empty());
}

// The settings pages' calendars on a computer west of UTC open on the page's day: the
// fixed date of new vouchers and the opening balances' date. A day handed to the page as
// a date alone is UTC's midnight, which there is the evening of the day before (here the
// 30th, the 31st's calendar shown as one of the day before).
TEST_F(SettingsScreensTest, TheCalendarsOpenOnThePagesDayWestOfUtc)
{
    // Set before the first open(), so both pages are built and read their dates in this zone.
    const test::ScopedTimeZone machine("America/Los_Angeles");
    standIn.setSettings(QJsonObject{{u"transactionSettings"_s,
        QJsonObject{{u"defaultDateMode"_s, u"custom"_s}, {u"customDate"_s, u"2026-03-31"_s}}}});
    // Finds a page's controller among its children by its C++ class name, namespace included, and
    // returns null when there is none.
    const auto controllerOf = [](QQuickItem* page, const char* className) -> QObject* {
        for (QObject* o : page->findChildren<QObject*>())
            if (o->inherits(className))
                return o;
        return nullptr;
    };
    const struct {
        const char* type;
        const char16_t* picker;
        // Brings up the page's calendar. ASSERT macros need a function returning void and leave
        // only that function, so the loop wraps the call in ASSERT_NO_FATAL_FAILURE to stop the
        // test as well.
        std::function<void(QQuickItem*)> open;
    } pages[] = {
        {"DesktopTransactionSettingsScreen", u"customDatePicker",
            [&](QQuickItem* page) {
                QObject* ctl = controllerOf(page, "brovan::TransactionSettingsController");
                // The custom date comes from the document, so the picker must not be opened before
                // the controller has loaded it.
                ASSERT_TRUE(ctl && test::spinUntil([&] { return ctl->property("loaded").toBool(); }));
                QMetaObject::invokeMethod(page, "openPicker");
            }},
        {"DataImportScreen", u"asOfPicker",
            [&](QQuickItem* page) {
                QObject* ctl = controllerOf(page, "brovan::DataImportController");
                ASSERT_TRUE(ctl);
                // This page's date is set directly on the controller, as a QDate with no time of
                // day, which is the case under test.
                QMetaObject::invokeMethod(ctl, "setAsOfDate", Q_ARG(QDate, QDate(2026, 3, 31)));
                QQuickItem* button = test::findItemNamed(page, u"asOfDateButton"_s);
                ASSERT_TRUE(button);
                // Emitting the signal runs the button's handler without a simulated mouse press.
                QMetaObject::invokeMethod(button, "clicked");
            }},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.type);
        QQuickItem* page = open(test::moduleQmlFile(QString::fromLatin1(p.type)));
        ASSERT_TRUE(page);
        ASSERT_NO_FATAL_FAILURE(p.open(page));
        QObject* picker = page->findChild<QObject*>(QString::fromUtf16(p.picker));
        ASSERT_TRUE(picker);
        EXPECT_EQ(test::pageDay(*engine, picker, u"selectedDate"_s), "2026-3-31");
        // Months count from zero here, so 2 is March, while the text above counts from one. A slip
        // to the 30th would still give 2, so it is the comparison above that catches it.
        EXPECT_EQ(picker->property("shownMonth").toInt(), 2);
    }
}

// A Bengali page shows every figure it writes in Bengali digits: the reward rows and
// their lines, the reminder's days and the month choice.
TEST_F(SettingsScreensTest, BengaliPagesShowTheirFiguresInBengaliDigits)
{
    // Gives every amount, point count and day count a value, so that the rows have figures to
    // show.
    standIn.setSettings(QJsonObject{{u"rewardPointsEnabled"_s, true}, {u"rewardEarnAmount"_s, 100}, {u"rewardEarnPoints"_s, 1},
        {u"rewardRedeemPoints"_s, 100}, {u"rewardRedeemAmount"_s, 10}, {u"rewardMinimumRedeemPoints"_s, 50},
        {u"rewardMaxRedeemPercent"_s, 20}, {u"rewardExpiryDays"_s, 365}, {u"whatsappOverdueDays"_s, 7},
        {u"fiscalYearStartMonth"_s, 7}});
    const QString language = Localization::instance().language();
    // Set before the first open(), so the pages are built in Bengali from the start.
    Localization::instance().setLanguage(u"bn"_s);
    struct Page {
        const char* type;
        const char* shown; // an item there once the document is in
    };
    const Page pages[] = {{"LoyaltySettingsScreen", "rewardEarnAmount"}, {"NotificationsSettingsScreen", nullptr},
        {"DesktopRegionalSettingsScreen", "fiscalYearStartMonth"}};
    for (const Page& p : pages) {
        QQuickItem* page = open(test::moduleQmlFile(QString::fromLatin1(p.type)));
        ASSERT_TRUE(page) << p.type;
        // A page still loading has few or no figures and would pass for no reason, so the scan
        // waits for the document and, where shown names one, for an item that depends on it.
        ASSERT_TRUE(test::spinUntil([&] { return !page->property("loading").toBool(); })) << p.type;
        if (p.shown)
            ASSERT_TRUE(test::spinUntil([&] { return test::findVisibleItem(page, QString::fromLatin1(p.shown)) != nullptr; })) << p.type;
        test::spinFor(50);
        // Collects the offending texts rather than a yes or no, so a failure prints which ones
        // still have Latin digits.
        const QStringList latin = test::latinFigures(page);
        EXPECT_TRUE(latin.isEmpty()) << p.type << ": " << latin.join(u'\n').toStdString();
    }
    Localization::instance().setLanguage(language);
}

} } // namespace brovan::settings_screens_test
