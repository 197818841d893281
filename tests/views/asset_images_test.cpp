// A bundled picture shown through the assets' provider ("image://asset/…") is the same
// picture, at the same size and to the pixel, as the same file given to the Image by its
// address, whatever source size the page asks for.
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

}} // namespace brovan::asset_images_test
