// The start-up both systems share: the desktop facilities in their fixed order before
// the first view, and the exit codes the host program passes on.
#include "app/app_plugins.h"
#include "main.h"
#include "support/test_platform.h"

#include <QApplication>
#include <QQuickWindow>
#include <QTimer>
#include <gtest/gtest.h>

using namespace brovan;

namespace brovan { namespace app_start_test {

// The test platform must exist before the steps run, because they are expected to pick up its
// doubles and not to make facilities of their own.
TEST(AppPlugins, AreMadeInTheirOrderEachOnce)
{
    test::TestPlatform platform;
    const std::vector<AppPlugin> steps = registerAppPlugins();
    ASSERT_EQ(steps.size(), 14u);
    // The orders count from 1 without a gap: the step at index 0 has order 1, the one at index 13
    // has order 14.
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].order, int(i) + 1) << steps[i].name;
    // The orders of the five steps expected to be left out; the other nine must be registered. A
    // step left out has to carry a reason, and a registered one must have none.
    const std::vector<int> skipped = {1, 4, 6, 8, 10};
    for (const AppPlugin& step : steps) {
        const bool isSkipped = std::find(skipped.begin(), skipped.end(), step.order) != skipped.end();
        EXPECT_EQ(step.registered, !isSkipped) << step.name;
        EXPECT_EQ(std::string(step.reason).empty(), step.registered) << step.name;
    }

    // The facilities already installed are used, never made again.
    EXPECT_EQ(&Platform::connectivity(), platform.connectivity.get());
    EXPECT_EQ(&Platform::fileDialogs(), platform.dialogs.get());
    EXPECT_EQ(&Platform::secureStorage(), platform.secrets.get());
    EXPECT_EQ(&Platform::localAuth(), platform.localAuth.get());
    EXPECT_EQ(&Platform::printService(), platform.printer.get());
    EXPECT_EQ(&Platform::rawPrinter(), platform.rawPrinter.get());
    EXPECT_EQ(&Platform::tray(), platform.tray.get());
    EXPECT_EQ(&Platform::notifier(), platform.notifier.get());
    EXPECT_EQ(&Platform::urlLauncher(), platform.urls.get());
    EXPECT_EQ(&Platform::lifecycle(), platform.lifecycle.get());

    // A second pass finds them all made.
    const std::vector<AppPlugin> again = registerAppPlugins();
    EXPECT_EQ(again.size(), 14u);
    EXPECT_EQ(&Platform::tray(), platform.tray.get());
}

TEST(AppStart, ARootViewThatDoesNotLoadEndsWithOneAndNoWindow)
{
    test::TestPlatform platform;
    bool attached = false;
    // The address names no view, so loading fails and the host's callback must not run.
    AppStart start(*qApp, AppHost{[&](QQuickWindow&) { attached = true; }, "qrc:/Brovan/app/NoSuchRoot.qml"});
    EXPECT_EQ(start.outcome(), AppStart::Outcome::Failed);
    EXPECT_EQ(start.exitCode(), 1);
    EXPECT_EQ(start.rootWindow(), nullptr);
    EXPECT_FALSE(attached);
}

TEST(AppStart, TheRootWindowIsHandedToTheHostHiddenAndTheLoopEndsWithZero)
{
    test::TestPlatform platform;
    QQuickWindow* handed = nullptr;
    // Starts as true, so that the check below fails if the callback never sets it.
    bool visibleWhenHanded = true;
    // No root address is given here, so the host's default view is loaded.
    AppStart start(*qApp, AppHost{[&](QQuickWindow& w) {
        handed = &w;
        visibleWhenHanded = w.isVisible();
    }});
    ASSERT_EQ(start.outcome(), AppStart::Outcome::Running);
    EXPECT_EQ(start.exitCode(), 0);
    ASSERT_NE(start.rootWindow(), nullptr);
    EXPECT_EQ(handed, start.rootWindow());
    EXPECT_FALSE(visibleWhenHanded);
    // The quit is queued and runs once the loop has started. Called directly before exec(), it
    // would have no effect and the loop would go on.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    EXPECT_EQ(qApp->exec(), 0);
}

}} // namespace brovan::app_start_test
