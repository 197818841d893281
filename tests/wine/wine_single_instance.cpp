// The single-instance check of a second start, with two real processes: the first holds
// the mutex and a hidden runner window, the second is this program started again.
#include "wine_support.h"

#include "platform/windows/runner_window.h"
#include "platform/windows/win_single_instance.h"
#include "windows/win32_window.h"

#include <gtest/gtest.h>

namespace brovan { namespace wine_single_instance {

using namespace wine_support;

// What the second process saw, as bits of its exit code.
enum SecondStart : int {
    reportedFirst = 1, // acquire said true
    paused = 2, // it waited the 400 ms
    ownWindowShown = 4, // it restored its own window instead of the first one's
    failedToStart = 8,
};

std::wstring uniqueMutexName(const wchar_t* what)
{
    return L"BrovanBusinessTest-" + std::wstring(what) + L"-" + std::to_wstring(GetCurrentProcessId());
}

TEST(WindowsSingleInstance, ASecondStartRestoresTheFirstWindowAndGivesWay)
{
    const std::wstring name = uniqueMutexName(L"window");
    ASSERT_TRUE(win32::acquireSingleInstance(name));

    Win32Window runner;
    ASSERT_TRUE(runner.CreateNativeWindow(win32::runnerWindowTitle, {10, 10}, {400, 300}));
    // A window of the same class under another title, above the runner in the order the
    // search walks: the search must pass it by.
    Win32Window decoy;
    ASSERT_TRUE(decoy.CreateNativeWindow(L"Brovan Business - report", {20, 20}, {400, 300}));
    pumpMessages(50);
    ASSERT_FALSE(IsWindowVisible(runner.WindowHandle()));
    EXPECT_EQ(win32::findRunnerWindowOfThisProcess(), runner.WindowHandle());

    const int seen = runChildProcess(L"second", {name, L"with-own-window"});
    ASSERT_GE(seen, 0);
    EXPECT_EQ(seen & failedToStart, 0);
    EXPECT_EQ(seen & reportedFirst, 0);
    EXPECT_EQ(seen & ownWindowShown, 0);
    EXPECT_NE(seen & paused, 0);
    pumpMessages(100);
    EXPECT_TRUE(IsWindowVisible(runner.WindowHandle()));
    EXPECT_FALSE(IsWindowVisible(decoy.WindowHandle()));
    EXPECT_EQ(win32::findRunnerWindowOfAnotherProcess(), nullptr); // its own is skipped
}

TEST(WindowsSingleInstance, WithNoWindowToFindTheSecondStartGivesWayAtOnce)
{
    const std::wstring name = uniqueMutexName(L"nowindow");
    ASSERT_TRUE(win32::acquireSingleInstance(name));
    const int seen = runChildProcess(L"second", {name, L"no-own-window"});
    ASSERT_GE(seen, 0);
    EXPECT_EQ(seen & failedToStart, 0);
    EXPECT_EQ(seen & reportedFirst, 0);
    EXPECT_EQ(seen & paused, 0);
}

int secondStart(const std::wstring& name, bool withOwnWindow)
{
    // The program makes its own hidden runner before the check: it must be skipped.
    Win32Window own;
    if (withOwnWindow && !own.CreateNativeWindow(win32::runnerWindowTitle, {30, 30}, {400, 300}))
        return failedToStart;
    // Timed by the performance counter: the tick count is a copy that the system
    // refreshes now and then, and on a busy machine (Wine's server kept waiting) the copy
    // read after the pause can lag the one read before by more than the pause's margin.
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const bool first = win32::acquireSingleInstance(name);
    QueryPerformanceCounter(&end);
    const LONGLONG tookMs = (end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart;
    int seen = 0;
    if (first)
        seen |= reportedFirst;
    // 400 ms, less a little for the sleep's own rounding.
    if (tookMs >= 390)
        seen |= paused;
    if (withOwnWindow && IsWindowVisible(own.WindowHandle()))
        seen |= ownWindowShown;
    return seen;
}

}} // namespace brovan::wine_single_instance

int brovan::wine_support::runChild(const std::wstring& mode, const std::vector<std::wstring>& args)
{
    if (mode == L"second" && args.size() == 2)
        return wine_single_instance::secondStart(args[0], args[1] == L"with-own-window");
    return 16;
}
