// Screens whose controls drew a text too close to its ground under the software
// renderer: a picker's prompt, a date box's caption and the unchosen segments of a
// switch bar in the muted colour on the canvas, small filter chips in it on the card,
// and choice tiles and snack bars in the status colours (white on the success green,
// the green on its own tint). Each is drawn as the program draws it, in both languages,
// and every control's text must stand out from its ground.
#include "core/l10n/localization.h"
#include "core/ui/theme_controller.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"
#include "support/test_platform.h"
#include "support/view_checks.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan::control_contrast_test {

struct ScreenCase {
    const char* name;
    const char* screen;
    const char* shows; // an item of the screen the case is about, that must be drawn
    const char* press = ""; // an item clicked first, to choose it
};

class ControlContrast : public ::testing::TestWithParam<ScreenCase> { };

TEST_P(ControlContrast, EveryControlsTextStandsOutFromItsGround)
{
    test::TestPlatform platform;
    const QString type = QString::fromLatin1(GetParam().screen);
    for (const char* lang : {"bn", "en"}) {
        SCOPED_TRACE(lang);
        test::LanguageScope language(QString::fromLatin1(lang));
        auto engine = test::makeEngine();
        auto window = test::makeProgramWindow(*engine);
        ASSERT_TRUE(window);
        QObject owner;
        test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(type), test::fixtureFor(type, &owner));
        QObject* page = load.object.get();
        ASSERT_TRUE(page) << qPrintable(load.problems.join(u'\n'));
        window->resize(1280, 800);
        if (auto* item = qobject_cast<QQuickItem*>(page)) {
            item->setParentItem(window->contentItem());
            item->setSize({1280, 800});
        } else { // a sheet: opened over the window
            page->setProperty("parent", QVariant::fromValue(window->contentItem()));
            QMetaObject::invokeMethod(page, "open");
        }
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(300);
        if (*GetParam().press) {
            QQuickItem* press = test::findVisibleItem(window->contentItem(), QString::fromLatin1(GetParam().press));
            ASSERT_NE(press, nullptr) << GetParam().press;
            QTest::mouseClick(window.get(), Qt::LeftButton, {}, press->mapToScene(QPointF(press->width() / 2, press->height() / 2)).toPoint());
            QTest::qWait(50);
            EXPECT_TRUE(press->property("chosen").toBool()) << GetParam().press << " is not chosen";
        }
        // Past the controls' colour transitions.
        QTest::qWait(400);
        ASSERT_NE(test::findVisibleItem(window->contentItem(), QString::fromLatin1(GetParam().shows)), nullptr);
        const QStringList faults = test::unreadableControls(window->contentItem(), window->grabWindow());
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(type) << ":\n" << qPrintable(faults.join(u'\n'));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ControlContrast,
    ::testing::Values(ScreenCase{"PartyPromptOnCollecting", "ReceivePaymentScreen", "paymentParty"},
        ScreenCase{"PartyPromptOnPaying", "SupplierPaymentScreen", "paymentParty"},
        ScreenCase{"PartyPromptOfACheque", "CreateChequeScreen", "chequeParty"},
        ScreenCase{"ChosenChequeType", "CreateChequeScreen", "typeReceived"},
        ScreenCase{"UnchosenSegments", "DesktopTaxonomyScreen", "taxonomySegments"},
        ScreenCase{"BatchDateBoxes", "CreateBatchScreen", "batchNumber"},
        ScreenCase{"UnchosenStatusChips", "OnlineOrdersScreen", "statusFilter"},
        ScreenCase{"ChosenStatusChip", "OnlineOrdersScreen", "statusFilter", "status_cancelled"},
        ScreenCase{"ChosenMoneyIn", "AddBankTxnSheet", "kindCredit"},
        ScreenCase{"ChosenMoneyOut", "AddBankTxnSheet", "kindDebit", "kindDebit"}),
    [](const auto& info) { return std::string(info.param.name); });

// The snack bar of each kind: its white text on the kind's colour.
TEST(SnackBarContrast, EachKindsMessageStandsOutFromItsFill)
{
    test::TestPlatform platform;
    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"SnackBarHost"_s));
    auto* host = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_TRUE(host) << qPrintable(load.problems.join(u'\n'));
    host->setParentItem(window->contentItem());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const QString& kind : {u"default"_s, u"success"_s, u"error"_s, u"warning"_s}) {
        QMetaObject::invokeMethod(host, "show", Q_ARG(QVariant, u"Opening stock added for 2 products"_s), Q_ARG(QVariant, kind),
            Q_ARG(QVariant, 10000));
        // Past its fade.
        QTest::qWait(300);
        ASSERT_NE(test::findVisibleItem(window->contentItem(), u"snackBar"_s), nullptr);
        const QStringList faults = test::unreadableControls(window->contentItem(), window->grabWindow());
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(kind) << ":\n" << qPrintable(faults.join(u'\n'));
    }
}

// The shared pills that take no press, each in the status colours, on the card of the
// light and of the dark set: a status colour on its own tint read about 2 : 1.
struct BadgeCase {
    const char* name;
    const char* qml; // the pill, with its colour written as TONE
};

class BadgeContrast : public ::testing::TestWithParam<BadgeCase> { };

TEST_P(BadgeContrast, EachTonesLabelStandsOutFromItsTint)
{
    test::TestPlatform platform;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemeController::instance().set(dark ? ThemeController::Dark : ThemeController::Light);
        auto engine = test::makeEngine();
        auto window = test::makeProgramWindow(*engine);
        ASSERT_TRUE(window);
        // A pill whose colour is named by its role is given each role once.
        const QString qml = QString::fromLatin1(GetParam().qml);
        QString pills = qml.contains(u"TONE"_s) ? QString() : qml;
        if (pills.isEmpty())
            for (const char* tone : {"AppColors.success", "AppColors.warning", "AppColors.destructive", "AppColors.primary",
                     "AppColors.mutedForeground", "AppTheme.toneCyan", "AppTheme.tonePurple"})
                pills += QString(qml).replace(u"TONE"_s, QString::fromLatin1(tone)) + u'\n';
        QQmlComponent component(engine.get());
        component.setData((u"import QtQuick\nimport Brovan\nRectangle { width: 1280; height: 800; color: AppColors.card\n"
                           "Column { x: 20; y: 20; spacing: 8\n"_s
                              + pills + u"} }"_s)
                              .toUtf8(),
            QUrl(u"pills.qml"_s));
        std::unique_ptr<QObject> object(component.create());
        auto* item = qobject_cast<QQuickItem*>(object.get());
        ASSERT_TRUE(item) << qPrintable(component.errorString());
        item->setParentItem(window->contentItem());
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Past the theme's colour transition.
        QTest::qWait(500);
        // A pill's small text is held to the bar of body text, its strokes to 4.5 : 1.
        const QStringList faults = test::unreadableControls(window->contentItem(), window->grabWindow(), 4.5);
        EXPECT_TRUE(faults.isEmpty()) << GetParam().name << ":\n" << qPrintable(faults.join(u'\n'));
    }
    ThemeController::instance().resetForTests();
}

INSTANTIATE_TEST_SUITE_P(Pills, BadgeContrast,
    ::testing::Values(BadgeCase{"StatusBadge", "StatusBadge { label: 'Pending payment'; tone: TONE }"},
        BadgeCase{"CatalogueChip", "CatalogueChip { text: 'Low stock'; tone: TONE }"},
        BadgeCase{"OrderPill", "OrderPill { label: 'Delivered'; toneName: 'success' } OrderPill { label: 'Cancelled'; toneName: 'destructive' } "
                               "OrderPill { label: 'Pending'; toneName: 'warning' } OrderPill { label: 'Shipped'; toneName: 'cyan' } "
                               "OrderPill { label: 'Packed'; toneName: 'purple' } OrderPill { label: 'Draft' }"},
        BadgeCase{"ElePill", "ElePill { label: 'In warranty'; tone: 'success' } ElePill { label: 'Expired'; tone: 'destructive' } "
                             "ElePill { label: 'Due soon'; tone: 'warning' } ElePill { label: 'Open' }"}),
    [](const auto& info) { return std::string(info.param.name); });

// A sample of screens in the dark set: a filled button's white label on the dark set's
// blue read 2.96 : 1 (so did a chosen day's figure), and the status pills on the dark card.
class DarkControlContrast : public ::testing::TestWithParam<ScreenCase> { };

TEST_P(DarkControlContrast, EveryControlsTextStandsOutFromItsGround)
{
    test::TestPlatform platform;
    ThemeController::instance().set(ThemeController::Dark);
    const QString type = QString::fromLatin1(GetParam().screen);
    test::LanguageScope language(u"en"_s);
    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    QObject owner;
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(type), test::fixtureFor(type, &owner));
    QObject* page = load.object.get();
    ASSERT_TRUE(page) << qPrintable(load.problems.join(u'\n'));
    window->resize(1280, 800);
    if (auto* item = qobject_cast<QQuickItem*>(page)) {
        item->setParentItem(window->contentItem());
        item->setSize({1280, 800});
    } else {
        page->setProperty("parent", QVariant::fromValue(window->contentItem()));
        QMetaObject::invokeMethod(page, "open");
    }
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::qWait(700);
    ASSERT_NE(test::findVisibleItem(window->contentItem(), QString::fromLatin1(GetParam().shows)), nullptr);
    // Every text at the walk's bar, and a white label on its fill (a filled button, a
    // chosen day) at 4.5 : 1, as the light set's are.
    const QImage picture = window->grabWindow();
    QStringList faults = test::unreadableControls(window->contentItem(), picture);
    for (const QString& fault : test::unreadableControls(window->contentItem(), picture, 4.5))
        if (fault.contains(u"\" #ffffff on "_s) && !faults.contains(fault))
            faults << fault;
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(type) << ":\n" << qPrintable(faults.join(u'\n'));
    ThemeController::instance().resetForTests();
}

INSTANTIATE_TEST_SUITE_P(Screens, DarkControlContrast,
    ::testing::Values(ScreenCase{"SaveCheque", "CreateChequeScreen", "chequeParty"},
        ScreenCase{"NewParty", "PartyListScreen", "newPartyButton"},
        ScreenCase{"SaveContact", "AddContactScreen", "saveContactButton"},
        ScreenCase{"StatusChips", "OnlineOrdersScreen", "statusFilter"},
        ScreenCase{"PartyPrompt", "ReceivePaymentScreen", "paymentParty"},
        ScreenCase{"MoneyIn", "AddBankTxnSheet", "kindCredit"},
        // The chosen tab's label is the brand blue on the dark card, not the filled fill.
        ScreenCase{"ChosenTab", "RestaurantReportsScreen", "reportTabs"},
        // The chosen day is a blue disc under its white figure.
        ScreenCase{"ChosenDay", "DatePickerDialog", "monthTitle"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace brovan::control_contrast_test
