// A bundled picture shown through the assets' provider ("image://asset/…") is the same
// picture, at the same size and to the pixel, as the same file given to the Image by its
// address, whatever source size the page asks for. A SolidFill (a one-pixel picture of
// "image://fill/…" stretched) draws what a Rectangle of its colour draws.
#include "support/qml_harness.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace asset_images_test {

struct SourceSize {
    const char* name;
    int width;
    int height;
};

TEST(AssetImages, TheProviderReadsAPictureAsTheImageReadsItsFile)
{
    auto engine = test::makeEngine();
    QQmlComponent component(engine.get());
    // Side by side: the file by its address on the left, the provider's on the right.
    component.setData(R"(
        import QtQuick
        Window {
            width: 1100; height: 260; visible: true; color: "#102030"
            property int askedWidth: 0
            property int askedHeight: 0
            Image {
                objectName: "byFile"
                source: "qrc:/assets/branding/logo-horizontal-dark.png"
                sourceSize.width: askedWidth; sourceSize.height: askedHeight
            }
            Image {
                objectName: "byProvider"
                x: 550
                source: "image://asset/branding/logo-horizontal-dark.png"
                sourceSize.width: askedWidth; sourceSize.height: askedHeight
            }
        })"_ba,
        QUrl::fromLocalFile(u"/asset_images.qml"_s));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> root(component.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* byFile = window->findChild<QQuickItem*>(u"byFile"_s);
    auto* byProvider = window->findChild<QQuickItem*>(u"byProvider"_s);
    ASSERT_TRUE(byFile && byProvider);

    // The file is 471 × 100: smaller by width (as the login page asks), by height, by
    // both (the shape kept), no size, and a size above the picture's (never enlarged).
    for (const SourceSize& asked : {SourceSize{"200 wide", 200, 0}, SourceSize{"73 wide", 73, 0},
             SourceSize{"30 high", 0, 30}, SourceSize{"300 × 30", 300, 30}, SourceSize{"no size", 0, 0},
             SourceSize{"900 wide", 900, 0}}) {
        root->setProperty("askedWidth", asked.width);
        root->setProperty("askedHeight", asked.height);
        QTest::qWait(100);
        // Both loaded again at the size asked (Image.Ready), however long that took here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return byFile->property("status").toInt() == 1 && byProvider->property("status").toInt() == 1; }, 30000))
            << asked.name;
        ASSERT_EQ(byFile->property("status").toInt(), 1) << asked.name;
        ASSERT_EQ(byProvider->property("status").toInt(), 1) << asked.name;
        EXPECT_EQ(byProvider->property("implicitWidth").toReal(), byFile->property("implicitWidth").toReal())
            << asked.name;
        EXPECT_EQ(byProvider->property("implicitHeight").toReal(), byFile->property("implicitHeight").toReal())
            << asked.name;
        const QImage shot = window->grabWindow();
        const qreal dpr = shot.devicePixelRatio();
        const QRect box = QRectF(0, 0, byFile->width() * dpr, byFile->height() * dpr).toAlignedRect();
        const QImage left = shot.copy(box);
        const QImage right = shot.copy(box.translated(qRound(550 * dpr), 0));
        int differing = 0;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                differing += left.pixel(x, y) != right.pixel(x, y);
        EXPECT_EQ(differing, 0) << asked.name;
    }
}

// Side by side, a Rectangle and a SolidFill of the same size and colour at the same
// place (the right half 550 pixels over): at whole and fractional positions, opaque and
// translucent colours, the brand rules' and the text cursor's sizes, and in a row layout,
// which must give the fill the size it states as it gives a Rectangle (no size of its own).
TEST(AssetImages, ASolidFillDrawsWhatARectangleOfItsColourDraws)
{
    auto engine = test::makeEngine();
    QQmlComponent component(engine.get());
    component.setData(R"(
        import QtQuick
        import QtQuick.Layouts
        import Brovan
        Window {
            width: 1100; height: 300; visible: true; color: "#102030"
            readonly property var cases: {
                const out = []
                const fractions = [0, 0.25, 0.4, 0.5, 0.6, 0.75]
                const shapes = [[28, 1, "#d4af37"], [2, 23, "#3b82f6"], [9, 6, "#80ff4040"], [5, 3, "#1effffff"]]
                let i = 0
                for (const fx of fractions)
                    for (const fy of fractions)
                        for (const shape of shapes) {
                            out.push({ x: 6 + (i % 16) * 33 + fx, y: 6 + Math.floor(i / 16) * 26 + fy,
                                       w: shape[0], h: shape[1], color: shape[2] })
                            ++i
                        }
                return out
            }
            Repeater {
                model: cases
                Rectangle { x: modelData.x; y: modelData.y; width: modelData.w; height: modelData.h; color: modelData.color }
            }
            Repeater {
                model: cases
                SolidFill { x: 550 + modelData.x; y: modelData.y; width: modelData.w; height: modelData.h; color: modelData.color }
            }
            RowLayout {
                x: 20.5; y: 270.25; spacing: 10
                Rectangle { width: 28; height: 1; color: "#d4af37" }
                Item { width: 30; height: 12 }
                Rectangle { width: 28; height: 1; color: "#d4af37" }
            }
            RowLayout {
                x: 570.5; y: 270.25; spacing: 10
                SolidFill { width: 28; height: 1; color: "#d4af37" }
                Item { width: 30; height: 12 }
                SolidFill { width: 28; height: 1; color: "#d4af37" }
            }
        })"_ba,
        QUrl::fromLocalFile(u"/solid_fill.qml"_s));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> root(component.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(100);
    const QImage shot = window->grabWindow();
    const int half = qRound(550 * shot.devicePixelRatio());
    int drawn = 0;
    int differing = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < half; ++x) {
            const QRgb left = shot.pixel(x, y);
            drawn += left != shot.pixel(0, 0);
            differing += left != shot.pixel(x + half, y);
        }
    // The rectangles drew (the comparison is not of two empty halves) and the fills the same.
    EXPECT_GT(drawn, 2000);
    EXPECT_EQ(differing, 0);
}

}} // namespace brovan::asset_images_test
