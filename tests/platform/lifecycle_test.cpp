/*
 * Checks how the state of the program's life is worked out and how changes to it are reported. A
 * table of cases feeds the pure function derive() with window and application states, without a
 * real window. The other tests use live objects: one tracks a window through show and hide, the
 * other sets states by hand, and both read the signal that carries the new state first and the
 * previous one second.
 */
#include "platform/lifecycle.h"

#include <QSignalSpy>
#include <QWindow>
#include <gtest/gtest.h>

using namespace brovan;
using State = Lifecycle::State;

struct DeriveCase {
    bool hasWindow, visible;
    Qt::WindowStates windowStates;
    Qt::ApplicationState app;
    State expected;
};

class LifecycleDerive : public ::testing::TestWithParam<DeriveCase> { };

TEST_P(LifecycleDerive, FromWindowAndApplicationState)
{
    const auto& c = GetParam();
    EXPECT_EQ(Lifecycle::derive(c.hasWindow, c.visible, c.windowStates, c.app), c.expected);
}

INSTANTIATE_TEST_SUITE_P(States, LifecycleDerive,
    ::testing::Values(
        DeriveCase{true, true, Qt::WindowNoState, Qt::ApplicationActive, State::Resumed},
        DeriveCase{true, true, Qt::WindowMaximized, Qt::ApplicationActive, State::Resumed},
        // Focus elsewhere is only inactive: it must never count as being in the background.
        DeriveCase{true, true, Qt::WindowNoState, Qt::ApplicationInactive, State::Inactive},
        // Hidden to the tray, or minimised: the background.
        DeriveCase{true, false, Qt::WindowNoState, Qt::ApplicationInactive, State::Hidden},
        DeriveCase{true, true, Qt::WindowMinimized, Qt::ApplicationInactive, State::Hidden},
        DeriveCase{true, true, Qt::WindowMinimized, Qt::ApplicationActive, State::Hidden},
        DeriveCase{true, true, Qt::WindowNoState, Qt::ApplicationSuspended, State::Paused},
        DeriveCase{false, false, Qt::WindowNoState, Qt::ApplicationActive, State::Detached}));

TEST(Lifecycle, FollowsATrackedWindow)
{
    QWindow window;
    Lifecycle lifecycle;
    QSignalSpy changes(&lifecycle, &Lifecycle::stateChanged);
    lifecycle.track(&window);
    EXPECT_EQ(lifecycle.state(), State::Hidden) << "a window not shown yet";

    window.show();
    // Only "not hidden" is certain: whether the window also gets the focus, and so counts as
    // resumed or inactive, is up to the desktop.
    EXPECT_NE(lifecycle.state(), State::Hidden);
    window.hide();
    EXPECT_EQ(lifecycle.state(), State::Hidden);
    // At least two changes, one for the show and one for the hide; a change of focus in between
    // may add more.
    ASSERT_GE(changes.count(), 2);
    const auto last = changes.last();
    EXPECT_EQ(last.at(0).value<State>(), State::Hidden);
}

TEST(Lifecycle, ReportsEachChangeOnceWithThePreviousState)
{
    Lifecycle lifecycle;
    QSignalSpy changes(&lifecycle, &Lifecycle::stateChanged);
    lifecycle.setState(State::Resumed);
    // The repeat must emit nothing, which leaves two signals for three calls.
    lifecycle.setState(State::Resumed);
    lifecycle.setState(State::Paused);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1).at(0).value<State>(), State::Paused);
    EXPECT_EQ(changes.at(1).at(1).value<State>(), State::Resumed);
}
