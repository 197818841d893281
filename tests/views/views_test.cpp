// Every QML file of the module must load without a single error or warning: a typo in
// a view, an unknown property or a missing import fails here, not in front of a user.
#include "core/l10n/localization.h"
#include "support/qml_harness.h"
#include "support/test_platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <functional>
#include <QFileInfo>
#include <QAccessible>
#include <QQuickItem>
#include <QQmlEngine>
#include <gtest/gtest.h>

using namespace brovan::test;

TEST(Views, ModuleHasViews)
{
    EXPECT_FALSE(moduleQmlFiles().isEmpty());
    EXPECT_FALSE(moduleQmlFile(QStringLiteral("BrovanErpApp")).isEmpty());
}

// Material draws a button from its own attached colours and never reads the palette, so
// a colour given as "palette.button" leaves the button in the theme's accent.
TEST(Views, ButtonColoursGoThroughMaterial)
{
    QStringList ignored;
    for (const QUrl& url : moduleQmlFiles()) {
        QFile f(url.isLocalFile() ? url.toLocalFile() : u':' + url.path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(url.toString());
        if (QString::fromUtf8(f.readAll()).contains(QStringLiteral("palette.button")))
            ignored << QFileInfo(url.path()).completeBaseName();
    }
    EXPECT_TRUE(ignored.isEmpty()) << qPrintable(ignored.join(QStringLiteral(", ")));
}

// The online orders' status chips all show whole in the list pane of a 1366-wide window,
// in both languages: where one line is too short they wrap, none is cut at the edge.
TEST(Views, OnlineOrderStatusChipsAreNotCut)
{
    for (const char* lang : {"bn", "en"}) {
        TestPlatform platform;
        brovan::Localization::instance().setLanguage(QString::fromLatin1(lang));
        auto engine = makeEngine();
        auto window = makeProgramWindow(*engine);
        QObject owner;
        auto load = loadQml(*engine, moduleQmlFile(QStringLiteral("OnlineOrdersScreen")), fixtureFor(QStringLiteral("OnlineOrdersScreen"), &owner));
        auto* page = qobject_cast<QQuickItem*>(load.object.get());
        ASSERT_NE(page, nullptr) << qPrintable(load.problems.join(QLatin1Char('\n')));
        page->setParentItem(window->contentItem());
        page->setSize(QSizeF(1366 - 265, 800));
        window->resize(1366 - 265, 800);
        window->show();
        QElapsedTimer laid;
        for (laid.start(); laid.elapsed() < 200;)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QQuickItem* filter = findItemNamed(page, QStringLiteral("statusFilter"));
        ASSERT_NE(filter, nullptr);
        int chips = 0;
        QList<QQuickItem*> all;
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* i) {
            for (QQuickItem* c : i->childItems()) {
                all << c;
                collect(c);
            }
        };
        collect(filter);
        for (QQuickItem* chip : all) {
            if (!chip->property("chosen").isValid())
                continue;
            ++chips;
            const QRectF r = chip->mapRectToItem(filter, QRectF(0, 0, chip->width(), chip->height()));
            EXPECT_LE(r.right(), filter->width() + 0.5) << lang << " chip " << chips << " cut at the pane's edge";
            EXPECT_LE(r.bottom(), filter->height() + 0.5) << lang << " chip " << chips << " below its row";
        }
        EXPECT_EQ(chips, 7) << lang;
    }
}

class EveryView : public ::testing::TestWithParam<QUrl> { };

TEST_P(EveryView, LoadsWithoutWarnings)
{
    TestPlatform platform;
    auto engine = makeEngine();
    QObject owner;
    const QString type = QFileInfo(GetParam().path()).completeBaseName();
    auto load = loadQml(*engine, GetParam(), fixtureFor(type, &owner));
    EXPECT_TRUE(load.object != nullptr) << qPrintable(type);
    EXPECT_TRUE(load.problems.isEmpty()) << qPrintable(load.problems.join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Module, EveryView, ::testing::ValuesIn(moduleQmlFiles()),
    [](const ::testing::TestParamInfo<QUrl>& info) {
        std::string name = QFileInfo(info.param.path()).completeBaseName().toStdString();
        return name;
    });

// The screens and dialogs where a user types documents, sales and searches: every
// field they hold takes at most the length of its kind (TextLimits), so a pasted text
// of thousands of characters neither slows typing nor reaches the server longer than
// it keeps. Fields in rows that are not made yet are covered by the view walk.
class FieldLengths : public ::testing::TestWithParam<const char*> { };

TEST_P(FieldLengths, EveryFieldHasALengthLimit)
{
    TestPlatform platform;
    auto engine = makeEngine();
    QObject owner;
    const QString type = QString::fromLatin1(GetParam());
    auto load = loadQml(*engine, moduleQmlFile(type), fixtureFor(type, &owner));
    ASSERT_TRUE(load.object != nullptr) << qPrintable(load.problems.join(QLatin1Char('\n')));
    int fields = 0;
    QStringList unbounded;
    for (QQuickItem* item : load.object->findChildren<QQuickItem*>()) {
        if (!item->inherits("QQuickTextInput") || item->property("readOnly").toBool() || !item->isEnabled())
            continue;
        ++fields;
        if (item->property("maximumLength").toInt() >= 32767)
            unbounded << (item->objectName().isEmpty() ? item->property("placeholderText").toString() : item->objectName());
    }
    EXPECT_GT(fields, 0) << "no field made in " << qPrintable(type);
    EXPECT_TRUE(unbounded.isEmpty()) << qPrintable(type) << ": " << qPrintable(unbounded.join(QStringLiteral(", ")));
}

INSTANTIATE_TEST_SUITE_P(Forms, FieldLengths,
    ::testing::Values("CreateInvoiceScreen", "CreateReturnScreen", "DesktopFastBillingScreen", "DesktopPosReturnsScreen",
        "CounterLineEditor", "DocumentItemDialog", "PrinterPicker", "ReverseDeliveryDialog",
        "QuotationListScreen", "SalesOrderListScreen", "DeliveryNotesScreen", "CreatePurchaseScreen", "CreateGrnScreen",
        "CreatePurchaseReturnScreen", "PartyListScreen", "PartyPicker", "InvoicesListScreen"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The chosen one of a row of option buttons is drawn highlighted, not checked (a checked
// highlighted button is a pale fill white text cannot be read on); a screen reader must
// still hear which option is chosen.
TEST(Views, AChosenOptionButtonIsCheckedForAScreenReader)
{
    TestPlatform platform;
    auto engine = makeEngine();
    QObject owner;
    auto load = loadQml(*engine, moduleQmlFile(QStringLiteral("SavingsTransactionScreen")),
        fixtureFor(QStringLiteral("SavingsTransactionScreen"), &owner));
    auto* root = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_NE(root, nullptr);
    QQuickItem* deposit = findItemNamed(root, QStringLiteral("txnType_deposit"));
    QQuickItem* withdraw = findItemNamed(root, QStringLiteral("txnType_withdraw"));
    ASSERT_NE(deposit, nullptr);
    ASSERT_NE(withdraw, nullptr);
    const auto state = [](QQuickItem* item) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
        return a ? a->state() : QAccessible::State();
    };
    const bool depositChosen = deposit->property("highlighted").toBool();
    ASSERT_NE(depositChosen, withdraw->property("highlighted").toBool()) << "exactly one option is chosen";
    for (QQuickItem* b : {deposit, withdraw}) {
        EXPECT_TRUE(state(b).checkable) << qPrintable(b->objectName());
        EXPECT_EQ(bool(state(b).checked), b->property("highlighted").toBool()) << qPrintable(b->objectName());
    }
    QMetaObject::invokeMethod(depositChosen ? withdraw : deposit, "clicked");
    QCoreApplication::processEvents();
    EXPECT_EQ(bool(state(deposit).checked), !depositChosen);
    EXPECT_EQ(bool(state(withdraw).checked), depositChosen);
}
