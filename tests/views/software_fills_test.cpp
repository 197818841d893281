// Under the software renderer (what these tests draw with, and what a PC without working
// graphics drivers falls back to) the style's raised fills are effect layers that the
// renderer leaves out: a highlighted button was white text on a white dialog, a popup
// had no background over the page. They are drawn flat instead, also for controls that
// appear after the window is up.
#include "core/ui/software_fills.h"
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
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Controls.Material
        ApplicationWindow {
            width: 480; height: 320; visible: true
            Material.theme: Material.Light
            Material.accent: "#1565C0"
            Material.background: "#FFFFFF"
            property alias late: late
            Column {
                x: 20; y: 20; spacing: 12
                Button { objectName: "save"; text: "Save"; highlighted: true; width: 160 }
                Loader { id: late; active: false; sourceComponent: Button { objectName: "later"; text: "New customer"; highlighted: true; width: 160 } }
            }
            Popup { objectName: "list"; x: 240; y: 20; width: 200; height: 120; Material.background: "#FFFFFF"
                Label { text: "Rice" } }
            Rectangle { x: 230; y: 10; width: 230; height: 160; color: "#E0E0E0"; z: -1 }
        })"_ba, QUrl::fromLocalFile(u"/software_fills.qml"_s));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // A button and a popup that come after the first frames, as a screen's dialogs do.
    root->property("late").value<QObject*>()->setProperty("active", true);
    QMetaObject::invokeMethod(window->findChild<QObject*>(u"list"_s), "open");
    QTest::qWait(300);

    const QImage shot = window->grabWindow();
    const qreal dpr = window->effectiveDevicePixelRatio();
    const QColor accent(u"#1565C0"_s);
    for (const char* name : {"save", "later"}) {
        auto* button = window->findChild<QQuickItem*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        // Mostly the fill, the white label on it: not white on white.
        EXPECT_GT(shareNear(shot, boxOf(button, dpr), accent), 0.5) << name;
    }
    // The popup's white body over the grey it opens on.
    QQuickItem* popupBody = nullptr;
    for (QQuickItem* item : window->contentItem()->findChildren<QQuickItem*>())
        if (item->inherits("QQuickPopupItem"))
            popupBody = item;
    ASSERT_TRUE(popupBody);
    EXPECT_GT(shareNear(shot, boxOf(popupBody, dpr), QColor(Qt::white)), 0.8);
}

} } // namespace brovan::software_fills_test
