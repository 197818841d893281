// Under the software renderer (what these tests draw with, and what a PC without working
// graphics drivers falls back to) the style's raised fills are effect layers that the
// renderer leaves out: a highlighted button was white text on a white dialog, a popup
// had no background over the page. They are drawn flat instead, also for controls that
// appear after the window is up.
#include "core/ui/software_fills.h"
#include "support/qml_harness.h"
#include "support/view_checks.h"

#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace software_fills_test {

// The share of the box's pixels within a small distance of the colour.
double shareNear(const QImage& image, const QRect& box, const QColor& colour)
{
    int near = 0, all = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            ++all;
            if (std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) + std::abs(p.blue() - colour.blue()) < 40)
                ++near;
        }
    return all ? double(near) / all : 0;
}

QRect boxOf(QQuickItem* item, qreal dpr)
{
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRectF(r.topLeft() * dpr, r.size() * dpr).toAlignedRect().adjusted(4, 8, -4, -8);
}

TEST(SoftwareFills, HighlightedButtonsAndPopupsAreDrawnWithTheirFill)
{
    ASSERT_TRUE(SoftwareFills::active()) << "the view tests draw with the software renderer";
    auto engine = test::makeEngine();
    QQmlComponent component(engine.get());
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Controls.Material
        import Brovan
        ApplicationWindow {
            width: 480; height: 320; visible: true
            Material.theme: Material.Light
            Material.accent: "#1565C0"
            Material.background: "#FFFFFF"
            property alias late: late
            property alias iconText: iconText
            property alias screens: screens
            Column {
                x: 20; y: 20; spacing: 12
                Button { objectName: "save"; text: "Save"; highlighted: true; width: 160 }
                Loader { id: late; active: false; sourceComponent: Button { objectName: "later"; text: "New customer"; highlighted: true; width: 160 } }
                IconTextButton { id: iconText; objectName: "iconText"; text: "New order"; iconName: "add"; highlighted: true; width: 160; visible: false }
            }
            Popup { objectName: "list"; x: 240; y: 20; width: 200; height: 120; Material.background: "#FFFFFF"
                Label { text: "Rice" } }
            Rectangle { x: 230; y: 10; width: 230; height: 160; color: "#E0E0E0"; z: -1 }
            Loader {
                id: screens
                property bool showButton: false
                x: 20; y: 200
                sourceComponent: showButton ? buttonScreen : textScreen
            }
            Component { id: textScreen; Column { Repeater { model: 40; Text { text: "row " + index } } } }
            Component { id: buttonScreen; Row { Repeater { model: 3; Label { text: "x" } }
                IconTextButton { objectName: "screenButton"; text: "New expense"; iconName: "add"; highlighted: true; width: 160 } } }
        })"_ba, QUrl::fromLocalFile(u"/software_fills.qml"_s));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // A button and a popup that come after the first frames, as a screen's dialogs do.
    root->property("late").value<QObject*>()->setProperty("active", true);
    // One that is shown only once the user's rights are known.
    root->property("iconText").value<QObject*>()->setProperty("visible", true);
    QMetaObject::invokeMethod(window->findChild<QObject*>(u"list"_s), "open");
    QTest::qWait(300);

    const QImage shot = window->grabWindow();
    const qreal dpr = window->effectiveDevicePixelRatio();
    const QColor accent(u"#1565C0"_s);
    for (const char* name : {"save", "later", "iconText"}) {
        auto* button = window->findChild<QQuickItem*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        // Mostly the fill, the white label on it: not white on white.
        EXPECT_GT(shareNear(shot, boxOf(button, dpr), accent), 0.5) << name;
    }
    // Screens come and go: a button made where other items were just let go (whose
    // memory it may take) is drawn with its fill too.
    auto* screens = root->property("screens").value<QObject*>();
    for (int round = 0; round < 6; ++round) {
        screens->setProperty("showButton", false);
        QTest::qWait(60);
        screens->setProperty("showButton", true);
        QTest::qWait(120);
        auto* button = window->findChild<QQuickItem*>(u"screenButton"_s);
        ASSERT_TRUE(button);
        EXPECT_GT(shareNear(window->grabWindow(), boxOf(button, dpr), accent), 0.5) << "round " << round;
    }
    // The popup's white body over the grey it opens on.
    QQuickItem* popupBody = nullptr;
    for (QQuickItem* item : window->contentItem()->findChildren<QQuickItem*>())
        if (item->inherits("QQuickPopupItem"))
            popupBody = item;
    ASSERT_TRUE(popupBody);
    EXPECT_GT(shareNear(shot, boxOf(popupBody, dpr), QColor(Qt::white)), 0.8);
}

// Turned off for good: the style's binding would turn a button's layer back on as soon
// as the button is disabled and enabled again (or a language switch re-evaluates every
// binding), and a frame drawn before the next walk would show it without its fill.
TEST(SoftwareFills, AFlattenedButtonStaysFlatWhenItsStateChanges)
{
    auto engine = test::makeEngine();
    QQmlComponent component(engine.get());
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Controls.Material
        Item { Button { objectName: "save"; text: "Save"; highlighted: true } }
    )"_ba, QUrl::fromLocalFile(u"/software_fills_state.qml"_s));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* button = root->findChild<QQuickItem*>(u"save"_s);
    ASSERT_TRUE(button);
    QObject* layer = button->property("background").value<QQuickItem*>()->property("layer").value<QObject*>();
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->property("enabled").toBool()) << "the style draws the fill through a layer";
    EXPECT_EQ(SoftwareFills::flatten(qobject_cast<QQuickItem*>(root.get())), 1);
    button->setEnabled(false);
    button->setEnabled(true);
    button->setProperty("highlighted", false);
    button->setProperty("highlighted", true);
    engine->retranslate();
    EXPECT_FALSE(layer->property("enabled").toBool());
}

// The style tints a hovered or pressed control with its ripple, which the software
// renderer drew at the window's top-left corner (a grey box there the size of the
// button, as after a click on the login page's language chip) and not on the button.
TEST(SoftwareFills, AHoveredOrPressedButtonIsTintedWhereItIs)
{
    auto engine = test::makeEngine();
    QQmlComponent component(engine.get());
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Controls.Material
        ApplicationWindow {
            width: 480; height: 240; visible: true
            Material.theme: Material.Light
            Rectangle { anchors.fill: parent; color: "#808080" }
            Row {
                x: 160; y: 120; spacing: 20
                Button { objectName: "flat"; text: "Sign in with an SMS code"; flat: true; hoverEnabled: true }
                Button { objectName: "raised"; text: "Save"; hoverEnabled: true }
            }
        })"_ba, QUrl::fromLocalFile(u"/software_tint.qml"_s));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(200);
    const qreal dpr = window->effectiveDevicePixelRatio();
    const QColor ground(u"#808080"_s);
    const QRect corner = QRectF(QPointF(0, 0), QSizeF(100, 24) * dpr).toAlignedRect();
    for (const char* name : {"flat", "raised"}) {
        auto* button = window->findChild<QQuickItem*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        const QPoint middle = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        // A strip of the button's edge, beside its label.
        const QRect edge = QRectF(button->mapToScene(QPointF(6, button->height() / 2 - 4)) * dpr, QSizeF(6, 8) * dpr).toAlignedRect();
        QTest::mouseMove(window, QPoint(470, 230));
        QTest::qWait(400);
        const QImage before = window->grabWindow();
        QTest::mouseMove(window, middle);
        QTest::qWait(400);
        ASSERT_TRUE(button->property("hovered").toBool()) << name;
        const QImage hovered = window->grabWindow();
        EXPECT_GT(shareNear(hovered, corner, ground), 0.99) << name << ": nothing drawn at the corner";
        EXPECT_NE(hovered.copy(edge), before.copy(edge)) << name << ": the hover tints the button";
        QTest::mousePress(window, Qt::LeftButton, {}, middle);
        QTest::qWait(400);
        EXPECT_GT(shareNear(window->grabWindow(), corner, ground), 0.99) << name << " held down";
        QTest::mouseRelease(window, Qt::LeftButton, {}, middle);
        QTest::qWait(400);
        EXPECT_GT(shareNear(window->grabWindow(), corner, ground), 0.99) << name << " let go";
    }
}

// The other controls the style tints by a ripple: a list row, a menu's row, a tab, a
// radio button (whose ripple lights whether or not it is enabled). Each is tinted in its
// own shape (a row to its corners, not as a pill) while hovered, and nothing is drawn at
// the window's corner.
TEST(SoftwareFills, RowsMenusTabsAndRadioButtonsAreTintedInTheirOwnShape)
{
    auto engine = test::makeEngine();
    QQmlComponent component(engine.get());
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Controls.Material
        ApplicationWindow {
            width: 640; height: 360; visible: true
            Material.theme: Material.Light
            property alias menu: menu
            Rectangle { anchors.fill: parent; color: "#808080" }
            Column {
                x: 160; y: 100; spacing: 12
                ItemDelegate { objectName: "row"; text: "Karim Traders"; width: 260; hoverEnabled: true }
                TabBar { width: 260; TabButton { objectName: "tab"; text: "Open orders"; hoverEnabled: true } TabButton { text: "Paid" } }
                RadioButton { objectName: "radio"; text: "Cash"; hoverEnabled: true }
            }
            Menu { id: menu; x: 440; y: 100; MenuItem { objectName: "menuRow"; text: "Print"; hoverEnabled: true } MenuItem { text: "Share" } }
        })"_ba, QUrl::fromLocalFile(u"/software_tint_kinds.qml"_s));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QMetaObject::invokeMethod(root->property("menu").value<QObject*>(), "open");
    QTest::qWait(400);
    const qreal dpr = window->effectiveDevicePixelRatio();
    const QRect corner = QRectF(QPointF(0, 0), QSizeF(120, 60) * dpr).toAlignedRect();
    struct Kind {
        const char* name;
        bool toCorners; // a rectangle: the tint reaches the control's corners
    };
    for (const Kind kind : {Kind{"row", true}, Kind{"menuRow", true}, Kind{"tab", true}, Kind{"radio", false}}) {
        auto* control = window->findChild<QQuickItem*>(QString::fromLatin1(kind.name));
        ASSERT_TRUE(control) << kind.name;
        QQuickItem* spot = kind.toCorners ? control : control->property("indicator").value<QQuickItem*>();
        ASSERT_TRUE(spot) << kind.name;
        const QPoint middle = spot->mapToScene(QPointF(spot->width() / 2, spot->height() / 2)).toPoint();
        // Beside the corner (a row, a tab) or the middle of the indicator (the dot's ring).
        const QRect probe = kind.toCorners
            ? QRectF(control->mapToScene(QPointF(1, 1)) * dpr, QSizeF(4, 4) * dpr).toAlignedRect()
            : QRectF(spot->mapToScene(QPointF(-6, spot->height() / 2 - 2)) * dpr, QSizeF(4, 4) * dpr).toAlignedRect();
        QTest::mouseMove(window, QPoint(620, 340));
        QTest::qWait(400);
        const QImage before = window->grabWindow();
        QTest::mouseMove(window, middle);
        QTest::qWait(400);
        const QImage hovered = window->grabWindow();
        // The style's tint is faint: the corner is compared as it was, pixel for pixel.
        EXPECT_EQ(hovered.copy(corner), before.copy(corner)) << kind.name << ": nothing drawn at the corner";
        EXPECT_NE(hovered.copy(probe), before.copy(probe)) << kind.name << ": tinted in its own shape";
        QTest::mouseMove(window, QPoint(620, 340));
        // A menu keeps its row highlighted after the pointer left, until another is.
        if (qstrcmp(kind.name, "menuRow") == 0)
            root->property("menu").value<QObject*>()->setProperty("currentIndex", -1);
        QTest::qWait(400);
        EXPECT_EQ(window->grabWindow().copy(probe), before.copy(probe)) << kind.name << ": the tint goes with the highlight";
    }
}

} } // namespace brovan::software_fills_test
