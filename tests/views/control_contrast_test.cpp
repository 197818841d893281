// Screens whose controls drew a text too close to its ground under the software
// renderer: a picker's prompt, a date box's caption and the unchosen segments of a
// switch bar in the muted colour on the canvas, small filter chips in it on the card,
// and choice tiles and snack bars in the status colours (white on the success green,
// the green on its own tint). Each is drawn as the program draws it, in both languages,
// and every control's text must stand out from its ground.
#include "core/l10n/localization.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"
#include "support/test_platform.h"
#include "support/view_checks.h"

#include <QImage>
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

} // namespace brovan::control_contrast_test
