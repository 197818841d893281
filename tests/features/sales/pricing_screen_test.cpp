// The pricing and offers screen as the menu opens it, over a real encrypted file: the
// panel's add button opens a dialog, a save the database refuses keeps the dialog open
// with its input and posts the failure to the window's snack bar, and the next save
// goes through, closes the dialog and shows the new row.
#include "core/l10n/localization.h"
#include "core/navigation/menu_registry.h"
#include "core/ui/snack_bus.h"
#include "features/sales/pricing_test_env.h"
#include "features/sales/providers/pricing_forms.h"
#include "features/sales/providers/pricing_settings_controller.h"
#include "platform/platform.h"
#include "support/qml_harness.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace pricing_screen_test {

// The first visible item with this object name under `root`.
QQuickItem* shown(QObject* root, const QString& name)
{
    for (QQuickItem* item : root->findChildren<QQuickItem*>(name))
        if (item->isVisible())
            return item;
    return nullptr;
}

class PricingScreen : public PricingTest {
protected:
    void SetUp() override
    {
        PricingTest::SetUp();
        SnackBus::resetForTests();
    }
    void TearDown() override
    {
        view.reset();
        window.reset();
        engine.reset();
        PricingTest::TearDown();
    }
    // Opens what the menu entry opens, in a window set up as the program's.
    QQuickItem* openFromMenu(const QString& entry)
    {
        const QVariantMap spec = MenuRegistry::instance().screenFor(entry);
        const QUrl url = spec.value(u"url"_s).toUrl();
        EXPECT_TRUE(url.toString().endsWith(u"/PricingSettingsScreen.qml"_s)) << url.toString().toStdString();
        engine = makeEngine();
        window = makeProgramWindow(*engine);
        QmlLoad load = loadQml(*engine, url, spec.value(u"properties"_s).toMap());
        EXPECT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        view = std::move(load.object);
        auto* item = qobject_cast<QQuickItem*>(view.get());
        if (!item)
            return nullptr;
        item->setParentItem(window->contentItem());
        item->setSize({1200, 760});
        window->resize(1200, 760);
        window->show();
        spinFor(100);
        return item;
    }
    static void click(QQuickItem* button) { QMetaObject::invokeMethod(button, "clicked"); }
    // With BROVAN_SNAPSHOT_DIR set, a picture of the window with the program's snack bar
    // host in the dialogs' layer showing the last message (take it under xvfb-run).
    void snapshot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("BROVAN_SNAPSHOT_DIR");
        if (dir.isEmpty())
            return;
        QQmlComponent host(engine.get());
        host.setData("import QtQuick\nimport QtQuick.Controls\nimport Brovan\nItem { SnackBarHost { parent: Overlay.overlay } }", QUrl());
        // In the window before its bindings run, so that the overlay is found.
        std::unique_ptr<QObject> holder(host.beginCreate(engine->rootContext()));
        if (auto* item = qobject_cast<QQuickItem*>(holder.get()))
            item->setParentItem(window->contentItem());
        host.completeCreate();
        spinFor(50);
        SnackBus::instance().show(SnackBus::instance().lastText(), SnackBus::instance().lastKind());
        spinFor(400);
        window->grabWindow().save(dir + u'/' + name + u'-' + Localization::instance().language() + u".png"_s);
    }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> view;
};

TEST_F(PricingScreen, TheMenuOpensItAndADialogSaveFailsVisiblyThenGoesThrough)
{
    QQuickItem* screen = openFromMenu(u"sales.pricing"_s);
    ASSERT_TRUE(screen);
    auto* ctl = screen->findChild<PricingSettingsController*>();
    ASSERT_TRUE(ctl);
    ASSERT_TRUE(spinUntil([&] { return !ctl->priceListsLoading(); }));

    // The panel's add button carries the add icon, not a typed "+".
    QQuickItem* add = shown(screen, u"panelAction"_s);
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->property("text").toString().contains(u'+'));
    ASSERT_TRUE(shown(add, u"panelActionIcon"_s));
    EXPECT_EQ(shown(add, u"panelActionIcon"_s)->property("name").toString(), u"add"_s);

    click(add);
    ASSERT_TRUE(spinUntil([&] { return screen->findChild<PriceListFormController*>() != nullptr; }));
    auto* form = screen->findChild<PriceListFormController*>();
    // The dialog is the popup the form sits in.
    QObject* popup = form->parent();
    while (popup && !popup->inherits("QQuickPopup"))
        popup = popup->parent();
    // Dropped once closed: held weakly.
    QPointer<QObject> dialog = popup;
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(spinUntil([&] { return dialog->property("opened").toBool(); }));
    form->setProperty("name", u"Wholesale"_s);

    // The outbox cannot take the row: the write fails whole.
    exec(u"CREATE TRIGGER refuse_outbox BEFORE INSERT ON sync_queues BEGIN SELECT RAISE(ABORT, 'disk is full'); END"_s);
    QPointer<QQuickItem> save = shown(dialog, u"saveButton"_s);
    ASSERT_TRUE(save);
    click(save);
    ASSERT_TRUE(spinUntil([&] { return !form->busy() && SnackBus::instance().showing(); }));
    EXPECT_EQ(SnackBus::instance().lastKind(), u"error"_s);
    EXPECT_TRUE(SnackBus::instance().lastText().contains(u"disk is full"_s)) << qPrintable(SnackBus::instance().lastText());
    EXPECT_TRUE(dialog->property("opened").toBool());
    EXPECT_EQ(form->property("name").toString(), u"Wholesale"_s);
    EXPECT_EQ(value(u"SELECT count(*) FROM price_lists"_s).toInt(), 0);
    if (!qEnvironmentVariableIsEmpty("BROVAN_SNAPSHOT_DIR")) {
        snapshot(u"pricing-dialog-error"_s);
        Localization::instance().chooseLanguage(u"bn"_s);
        snapshot(u"pricing-dialog-error"_s);
        Localization::instance().chooseLanguage(u"en"_s);
    }

    exec(u"DROP TRIGGER refuse_outbox"_s);
    click(save);
    ASSERT_TRUE(spinUntil([&] { return ctl->priceLists()->count() == 1; }));
    EXPECT_TRUE(spinUntil([&] { return !dialog || !dialog->property("visible").toBool(); }));
    EXPECT_EQ(ctl->priceLists()->get(0).value(u"title"_s).toString(), u"Wholesale"_s);
}

TEST_F(PricingScreen, TheTargetMonthsHintIsThisMonth)
{
    QQuickItem* screen = openFromMenu(u"sales.pricing"_s);
    ASSERT_TRUE(screen);
    auto* ctl = screen->findChild<PricingSettingsController*>();
    ASSERT_TRUE(ctl);
    ctl->selectSection(2);
    spinFor(50);
    QQuickItem* add = shown(screen, u"panelAction"_s);
    ASSERT_TRUE(add);
    click(add);
    ASSERT_TRUE(spinUntil([&] { return shown(screen, u"targetMonth"_s) != nullptr; }));
    EXPECT_EQ(shown(screen, u"targetMonth"_s)->property("hint").toString(),
        Platform::clock().now().toLocalTime().toString(u"yyyy-MM"_s));
}

} // namespace pricing_screen_test
} // namespace brovan::test
