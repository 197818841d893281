// The main window and the tray: which saved bounds are taken, the reveal on the first
// frame, the bounds saved once a move has settled, closing to the tray and back, and the
// program's icon on the window and the tray.
#include "core/ui/desktop_window.h"

#include "core/ui/branding.h"
#include "support/test_platform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace desktop_window_test {

void spinUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct BoundsCase {
    const char* name;
    QStringList stored;
    std::optional<QRect> taken;
};

class SavedBounds : public ::testing::TestWithParam<BoundsCase> { };

TEST_P(SavedBounds, OnlyBoundsWithinTheLimitsAreTaken)
{
    test::TestPlatform platform;
    platform.preferences->setStringList(DesktopWindow::boundsKey, GetParam().stored);
    EXPECT_EQ(DesktopWindow::readSavedBounds(*platform.preferences), GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedBounds,
    ::testing::Values(BoundsCase{"smallest", {u"0"_s, u"0"_s, u"1100"_s, u"700"_s}, QRect(0, 0, 1100, 700)},
        BoundsCase{"rounded", {u"-1999.4"_s, u"-199"_s, u"1200.6"_s, u"800"_s}, QRect(-1999, -199, 1201, 800)},
        BoundsCase{"narrow", {u"0"_s, u"0"_s, u"1099"_s, u"700"_s}, std::nullopt},
        BoundsCase{"low", {u"0"_s, u"0"_s, u"1100"_s, u"699"_s}, std::nullopt},
        BoundsCase{"farLeft", {u"-2000"_s, u"0"_s, u"1366"_s, u"800"_s}, std::nullopt},
        BoundsCase{"farUp", {u"0"_s, u"-200"_s, u"1366"_s, u"800"_s}, std::nullopt},
        BoundsCase{"farRight", {u"20000"_s, u"0"_s, u"1366"_s, u"800"_s}, std::nullopt},
        BoundsCase{"three", {u"0"_s, u"0"_s, u"1366"_s}, std::nullopt},
        BoundsCase{"notANumber", {u"0"_s, u"x"_s, u"1366"_s, u"800"_s}, std::nullopt},
        BoundsCase{"infinite", {u"0"_s, u"0"_s, u"inf"_s, u"800"_s}, std::nullopt},
        // A size no screen has, that no window's integer pixels would hold.
        BoundsCase{"hugeWidth", {u"0"_s, u"0"_s, u"1e12"_s, u"800"_s}, std::nullopt},
        BoundsCase{"hugeHeight", {u"0"_s, u"0"_s, u"1366"_s, u"3000000000"_s}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class DesktopWindowTest : public ::testing::Test {
protected:
    // A revealed window gives its icon to the whole application; each test starts, as
    // the program does, with none.
    DesktopWindowTest() { QGuiApplication::setWindowIcon(QIcon()); }
    test::TestPlatform platform;
    QQuickWindow window;
    DesktopWindow desktop;
};

TEST_F(DesktopWindowTest, WindowAndTrayCarryTheProgramsIconAndMenu)
{
    desktop.init(&window);
    EXPECT_EQ(window.title(), u"Brovan Business"_s);
    EXPECT_EQ(window.minimumSize(), QSize(1100, 700));
    EXPECT_EQ(window.size(), QSize(1366, 800)); // nothing saved
    ASSERT_TRUE(platform.tray->isShown());
    EXPECT_EQ(platform.tray->toolTip, u"Brovan Business"_s);
    ASSERT_EQ(platform.tray->items.size(), 3);
    EXPECT_EQ(platform.tray->items[0].key, u"show"_s);
    EXPECT_EQ(platform.tray->items[0].label, u"খুলুন"_s);
    EXPECT_TRUE(platform.tray->items[1].key.isEmpty()); // the separator
    EXPECT_EQ(platform.tray->items[2].key, u"exit"_s);
    EXPECT_EQ(platform.tray->items[2].label, u"বন্ধ করুন"_s);
    // A tray entry with no picture gives nothing to click to bring the window back.
    EXPECT_FALSE(platform.tray->icon.isNull());
    for (const int size : {16, 32, 48})
        EXPECT_FALSE(platform.tray->icon.pixmap(size, size).isNull()) << size;
    // The window takes it with its first frame (made with it, it would read every
    // size before drawing anything).
    EXPECT_TRUE(window.icon().isNull());
    desktop.showAfterFirstFrame();
    spinUntil([&] { return desktop.revealed(); }, 30000);
    ASSERT_TRUE(desktop.revealed());
    EXPECT_FALSE(window.icon().isNull());
    EXPECT_EQ(window.icon().availableSizes().size(), 8);
    for (const int size : {16, 64, 512})
        EXPECT_EQ(window.icon().pixmap(size, size).size(), QSize(size, size)) << size;
    EXPECT_EQ(window.icon().pixmap(40, 40).size(), QSize(40, 40)) << "a size between two files is scaled";
    EXPECT_FALSE(QImage(Branding::appIconPath(256)).isNull());
}

TEST_F(DesktopWindowTest, CloseHidesToTheTrayAndTheTrayBringsItBack)
{
    desktop.init(&window);
    window.show();
    ASSERT_TRUE(desktop.closeIntercepted());
    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_FALSE(window.isVisible());

    platform.tray->click();
    EXPECT_TRUE(window.isVisible());
    window.hide();
    platform.tray->choose(u"show"_s);
    EXPECT_TRUE(window.isVisible());
    platform.tray->choose(u"something else"_s);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(DesktopWindowTest, WithoutATrayClosingEndsTheProgram)
{
    platform.tray->failSetup = true;
    desktop.init(&window);
    EXPECT_FALSE(desktop.closeIntercepted());
    window.show();
    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
    EXPECT_TRUE(close.isAccepted());
}

// Revealed once (first frame or deadline), maximised when it was left maximised, and
// the normal bounds saved before stay as they were.
TEST_F(DesktopWindowTest, RevealRestoresTheMaximisedStateAndKeepsTheNormalBounds)
{
    platform.preferences->setStringList(DesktopWindow::boundsKey, {u"40"_s, u"30"_s, u"1200"_s, u"760"_s});
    platform.preferences->setBool(DesktopWindow::maximizedKey, true);
    desktop.init(&window);
    EXPECT_EQ(window.geometry(), QRect(40, 30, 1200, 760));
    EXPECT_FALSE(desktop.revealed());
    desktop.showAfterFirstFrame();
    spinUntil([&] { return desktop.revealed(); }, DesktopWindow::revealDeadlineMs + 1000);
    ASSERT_TRUE(desktop.revealed());
    EXPECT_DOUBLE_EQ(window.opacity(), 1.0);
    EXPECT_TRUE(window.windowStates() & Qt::WindowMaximized);
    spinUntil([&] { return false; }, DesktopWindow::saveDelayMs + 200);
    EXPECT_EQ(platform.preferences->getBool(DesktopWindow::maximizedKey), true);
    EXPECT_EQ(platform.preferences->getStringList(DesktopWindow::boundsKey),
        QStringList({u"40"_s, u"30"_s, u"1200"_s, u"760"_s}));
}

// A move or resize is saved once it has been still for a moment, not at every step.
TEST_F(DesktopWindowTest, BoundsAreSavedOnceTheGestureSettles)
{
    desktop.init(&window);
    desktop.showAfterFirstFrame();
    spinUntil([&] { return desktop.revealed(); }, DesktopWindow::revealDeadlineMs + 1000);
    ASSERT_TRUE(desktop.revealed());
    spinUntil([&] { return false; }, DesktopWindow::saveDelayMs + 200);
    platform.preferences->remove(DesktopWindow::boundsKey);

    window.setGeometry(QRect(100, 120, 1200, 760));
    spinUntil([&] { return false; }, DesktopWindow::saveDelayMs / 4);
    EXPECT_FALSE(platform.preferences->getStringList(DesktopWindow::boundsKey)); // still moving
    spinUntil([&] { return platform.preferences->getStringList(DesktopWindow::boundsKey).has_value(); },
        DesktopWindow::saveDelayMs * 4);
    EXPECT_EQ(platform.preferences->getStringList(DesktopWindow::boundsKey),
        QStringList({u"100"_s, u"120"_s, u"1200"_s, u"760"_s}));
    EXPECT_EQ(platform.preferences->getBool(DesktopWindow::maximizedKey), false);
}

} // namespace desktop_window_test
