// The host program under Wine: the main window over a test engine of plain Win32
// windows, the entry's steps (console, COM, arguments, exit codes) through the host's
// call table, the window facility's core on a real window, and the program's resources
// read back from this executable, which carries them.
#include "wine_support.h"

#include "platform/windows/runner_window.h"
#include "platform/windows/runner_window_control.h"
#include "windows/engine_window.h"
#include "windows/host_program.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace brovan { namespace wine_host {

using namespace wine_support;

// ForceRedraw posts this to the view, and testViewProc answers it by calling Render. A frame
// therefore runs from the message loop, after the code that asked for it has returned.
constexpr UINT renderMessage = WM_APP + 1;
// A message the test engine answers itself, so that the window never sees it.
constexpr UINT engineOwnMessage = WM_APP + 2;

// The TestEngine owns this log and the controller writes to it by reference, so the steps can
// still be read once the window and its controller are gone. The flags start at the opposite of
// what the first test expects: if a step does not run, its flag keeps the wrong value and the test
// fails.
struct EngineLog {
    std::vector<std::string> steps;
    // Seen at the plugin registration: was the view already the runner's child?
    bool viewAttachedAtPlugins = true;
    bool hostVisibleBeforeFrame = true;
    bool hostVisibleAfterFrame = false;
    bool viewFocusedAtFrame = false;
    bool hostAliveAtRelease = false;
    std::vector<std::string> arguments;
    int loops = 0;
};

class TestViewController;

// Declared ahead because makeTestView registers it, while its body needs the complete
// TestViewController.
LRESULT CALLBACK testViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

HWND makeTestView()
{
    // The tests build many controllers in one process, and registering the same class name twice
    // fails. The static runs the registration once and keeps its result, so after a failure later
    // calls return null as well.
    static const bool registered = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = testViewProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = L"BrovanTestEngineView";
        return RegisterClassW(&c) != 0;
    }();
    if (!registered)
        return nullptr;
    // Made outside the runner, as an engine's view would be before it is attached.
    return CreateWindowExW(0, L"BrovanTestEngineView", L"view", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
        GetDesktopWindow(), nullptr, GetModuleHandleW(nullptr), nullptr);
}

class TestViewController final : public EngineViewController {
public:
    // withEngine and withView are independent, so a controller can have a view and still report no
    // engine. The view carries this object's address in its user data, which is how testViewProc
    // gets from a window handle back to the controller.
    TestViewController(EngineLog& log, HWND host, bool withEngine, bool withView, bool closeAfterFrame)
        : m_log(log), m_host(host), m_hasEngine(withEngine), m_closeAfterFrame(closeAfterFrame)
    {
        if (withView) {
            m_view = makeTestView();
            SetWindowLongPtrW(m_view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        }
    }
    // Notes the release and whether the host still exists before touching the view. The view may
    // already have gone with its parent, hence the IsWindow check. The user data is cleared before
    // DestroyWindow so that a render message arriving meanwhile finds null and not a
    // half-destroyed controller.
    ~TestViewController() override
    {
        m_log.steps.push_back("released");
        m_log.hostAliveAtRelease = IsWindow(m_host) != 0;
        if (IsWindow(m_view)) {
            SetWindowLongPtrW(m_view, GWLP_USERDATA, 0);
            DestroyWindow(m_view);
        }
    }

    bool HasEngine() const override { return m_hasEngine; }
    HWND ViewWindow() const override { return m_view; }
    std::optional<LRESULT> OfferMessage(HWND, UINT message, WPARAM, LPARAM) override
    {
        // DefWindowProcW gives 0 for a message it does not know, so 42 shows that the answer came
        // from here. An empty optional leaves the message to the window.
        if (message == engineOwnMessage)
            return 42;
        return std::nullopt;
    }
    void ReloadSystemFonts() override { m_log.steps.push_back("fonts"); }
    void RegisterAppPlugins() override
    {
        m_log.steps.push_back("plugins");
        // Until it is attached, the view's parent is the desktop window, so this comparison tells
        // whether registration came before or after the attachment.
        m_log.viewAttachedAtPlugins = GetParent(m_view) == m_host;
    }
    // Holds one callback; a second request before the frame replaces the first.
    void RunAfterNextFrame(std::function<void()> callback) override { m_afterFrame = std::move(callback); }
    void ForceRedraw() override { PostMessageW(m_view, renderMessage, 0, 0); }

    // The view's "frame".
    void Render()
    {
        m_log.steps.push_back("frame");
        // Visibility is read on both sides of the callback: hidden before and visible after means
        // that the callback is what showed the window.
        m_log.hostVisibleBeforeFrame = IsWindowVisible(m_host) != 0;
        m_log.viewFocusedAtFrame = GetFocus() == m_view && GetParent(m_view) == m_host;
        // The member is emptied before the call, so the callback runs for one frame, and a new one
        // registered from inside it is not lost.
        if (auto callback = std::exchange(m_afterFrame, nullptr))
            callback();
        m_log.hostVisibleAfterFrame = IsWindowVisible(m_host) != 0;
        // Posted, not sent: a sent WM_CLOSE could destroy the host, and this controller with it,
        // while Render is still running.
        if (m_closeAfterFrame)
            PostMessageW(m_host, WM_CLOSE, 0, 0);
    }

private:
    EngineLog& m_log;
    HWND m_host;
    HWND m_view = nullptr;
    bool m_hasEngine;
    bool m_closeAfterFrame;
    std::function<void()> m_afterFrame;
};

LRESULT CALLBACK testViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == renderMessage) {
        // The pointer is null before the constructor stores it and after the destructor clears it;
        // a frame asked for at such a time is dropped.
        if (auto* controller = reinterpret_cast<TestViewController*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            controller->Render();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

class TestEngine final : public UiEngine {
public:
    // NoEngine, GivesWay and Refused build the same controller, one with a view but no engine.
    // They differ in EndedStartExitCode alone. NoView is the reverse: an engine without a view.
    enum class Start { Normal, NoEngine, NoView, GivesWay, Refused };
    Start start = Start::Normal;
    bool closeAfterFrame = true;
    EngineLog log;

    std::unique_ptr<EngineViewController> CreateViewController(HWND host, int, int, const EngineProject& project) override
    {
        log.steps.push_back("create");
        // Copied here because the tests compare the arguments after the window and its project are
        // gone.
        log.arguments = project.entryPointArguments;
        return std::make_unique<TestViewController>(
            log, host, start == Start::Normal || start == Start::NoView, start != Start::NoView, closeAfterFrame);
    }
    // An empty optional means that the start did not end on purpose. For NoEngine and NoView the
    // host program is then expected to return 1.
    std::optional<int> EndedStartExitCode() const override
    {
        if (start == Start::GivesWay)
            return 0;
        if (start == Start::Refused)
            return 2;
        return std::nullopt;
    }
    void RunMessageLoop() override
    {
        // Counted before the real loop starts, so 0 proves that it was not entered. The step is
        // added after the loop returns, which lets a test see that "released" came first.
        ++log.loops;
        UiEngine::RunMessageLoop();
        log.steps.push_back("loop ended");
    }
};

// What the entry did with COM and the console.
struct HostCallLog {
    // The counters are what the entry did. The three bools and the command line further down are
    // the answers it gets, set by the test.
    int comInitialised = 0;
    DWORD comModel = 0;
    int comUninitialised = 0;
    int attached = 0;
    int allocated = 0;
    int redirected = 0;
    bool attachSucceeds = true;
    bool debugger = false;
    bool allocSucceeds = true;
    // The pointer is handed out as it is, so the text must live until the entry has read it.
    const wchar_t* commandLine = L"brovan_erp.exe";
};
// The replacement calls capture nothing and find the current test's log through this pointer. It
// is set from SetUp to TearDown and null otherwise.
HostCallLog* hostLog = nullptr;

// The replacements read the log when they are called, not when they are installed. A test can
// therefore change commandLine or attachSucceeds after SetUp, even between two rounds of a loop.
void installRecordingHostCalls(HostCallLog& log)
{
    hostLog = &log;
    HostCalls& calls = hostCalls();
    calls.attachConsole = [](DWORD) -> BOOL {
        ++hostLog->attached;
        return hostLog->attachSucceeds;
    };
    calls.isDebuggerPresent = []() -> BOOL { return hostLog->debugger; };
    calls.allocConsole = []() -> BOOL {
        ++hostLog->allocated;
        return hostLog->allocSucceeds;
    };
    calls.redirectStandardStreams = [] { ++hostLog->redirected; };
    // COM itself is not started. The call succeeds and keeps the threading model for the test to
    // check.
    calls.coInitializeEx = [](LPVOID, DWORD model) -> HRESULT {
        ++hostLog->comInitialised;
        hostLog->comModel = model;
        return S_OK;
    };
    calls.coUninitialize = [] { ++hostLog->comUninitialised; };
    calls.getCommandLineW = []() -> LPWSTR { return const_cast<LPWSTR>(hostLog->commandLine); };
}

class HostTest : public testing::Test {
protected:
    void SetUp() override { installRecordingHostCalls(calls); }
    void TearDown() override
    {
        // The table goes back first: a replacement called after hostLog is null would dereference
        // it.
        resetHostCalls();
        hostLog = nullptr;
    }
    HostCallLog calls;
};

// Follows one whole run. The view is made and the plugins registered, then the view is attached
// and draws its frame. The first-frame callback shows the host and the posted WM_CLOSE destroys
// it. "released" before "loop ended" shows that the controller goes during the window's
// destruction, not when the engine window object is cleaned up later.
TEST_F(HostTest, TheWindowShowsAfterTheFirstFrameAndTheEngineStopsBeforeTheLoopEnds)
{
    calls.commandLine = L"brovan_erp.exe --company \"Rahim Store\"";
    TestEngine engine;
    EXPECT_EQ(RunHostProgram(engine), 0);
    const std::vector<std::string> expected = {"create", "plugins", "frame", "released", "loop ended"};
    EXPECT_EQ(engine.log.steps, expected);
    EXPECT_FALSE(engine.log.viewAttachedAtPlugins); // registered once the view exists, before it is attached
    EXPECT_TRUE(engine.log.viewFocusedAtFrame);
    EXPECT_FALSE(engine.log.hostVisibleBeforeFrame);
    EXPECT_TRUE(engine.log.hostVisibleAfterFrame);
    EXPECT_TRUE(engine.log.hostAliveAtRelease); // during WM_DESTROY
    EXPECT_EQ(engine.log.arguments, (std::vector<std::string>{"--company", "Rahim Store"}));
    EXPECT_EQ(engine.log.loops, 1);
    EXPECT_EQ(calls.comInitialised, 1);
    EXPECT_EQ(calls.comModel, DWORD(COINIT_APARTMENTTHREADED));
    EXPECT_EQ(calls.comUninitialised, 1);
    // Read after RunHostProgram has returned: neither a window object nor the registered class may
    // be left over for the next test.
    EXPECT_EQ(Win32Window::LiveWindowObjects(), 0);
    EXPECT_FALSE(Win32Window::ClassRegistered());
}

TEST_F(HostTest, AnEngineThatFailsEndsWithOneWithoutALoopOrCoUninitialize)
{
    for (TestEngine::Start start : {TestEngine::Start::NoEngine, TestEngine::Start::NoView}) {
        SCOPED_TRACE(start == TestEngine::Start::NoEngine ? "no engine" : "no view");
        // Both rounds share the fixture's log, so the COM counters start again here.
        calls.comInitialised = calls.comUninitialised = 0;
        TestEngine engine;
        engine.start = start;
        EXPECT_EQ(RunHostProgram(engine), 1);
        EXPECT_EQ(engine.log.loops, 0);
        EXPECT_EQ(calls.comInitialised, 1);
        EXPECT_EQ(calls.comUninitialised, 0);
        // Registration needs both an engine and a view, so with either one missing it must not be
        // reached.
        EXPECT_EQ(std::count(engine.log.steps.begin(), engine.log.steps.end(), "plugins"), 0);
        // A failed start must not leave a hidden runner behind, where a later search by class and
        // title would find it.
        EXPECT_EQ(FindWindowW(win32::runnerWindowClassName, win32::runnerWindowTitle), nullptr);
    }
}

TEST_F(HostTest, AStartThatEndsOnPurposeKeepsItsCodeWithoutALoop)
{
    // A second instance gives way with 0; a refused server address ends with 2.
    for (auto [start, code] : {std::pair{TestEngine::Start::GivesWay, 0}, std::pair{TestEngine::Start::Refused, 2}}) {
        // These starts have no engine either, just like NoEngine. The code 0 or 2 in place of 1
        // comes from EndedStartExitCode, and unlike a failure this ending does call CoUninitialize
        // once.
        SCOPED_TRACE(code);
        calls.comUninitialised = 0;
        TestEngine engine;
        engine.start = start;
        EXPECT_EQ(RunHostProgram(engine), code);
        EXPECT_EQ(engine.log.loops, 0);
        EXPECT_EQ(calls.comUninitialised, 1);
    }
}

TEST_F(HostTest, TheEngineSeesTheWindowsMessagesFirstAndHearsOfFontChanges)
{
    TestEngine engine;
    // No close request is queued after a frame, so the window lives until the test destroys it.
    engine.closeAfterFrame = false;
    {
        // The inner scope ends the window object before the last count, which shows that its
        // destructor does not release the controller a second time.
        EngineWindow window(engine, EngineProject::inFolder(L"data", {}));
        ASSERT_TRUE(window.CreateNativeWindow(win32::runnerWindowTitle, hostWindowOrigin, hostWindowSize));
        EXPECT_EQ(window.Project().icuDataPath, L"data\\icudtl.dat");
        EXPECT_EQ(window.Project().applicationModule, L"data\\app.so");
        EXPECT_TRUE(window.Project().entryPoint.empty());
        EXPECT_EQ(SendMessageW(window.WindowHandle(), engineOwnMessage, 0, 0), 42);
        SendMessageW(window.WindowHandle(), WM_FONTCHANGE, 0, 0);
        EXPECT_EQ(engine.log.steps.back(), "fonts");
        DestroyWindow(window.WindowHandle());
        // The window has dropped its controller by the time DestroyWindow returns, though the
        // window object itself is still alive.
        EXPECT_EQ(window.ViewController(), nullptr);
        EXPECT_EQ(engine.log.steps.back(), "released");
        EXPECT_TRUE(engine.log.hostAliveAtRelease);
    }
    EXPECT_EQ(std::count(engine.log.steps.begin(), engine.log.steps.end(), "released"), 1);
}

TEST_F(HostTest, TheArgumentsLeaveOutTheProgramAndKeepTheirCount)
{
    struct Case {
        const wchar_t* commandLine;
        std::vector<std::string> expected;
    };
    // Named so that it outlives the loop: its case keeps the pointer from c_str(), not a copy.
    const std::wstring unpaired = std::wstring(L"brovan_erp.exe one ") + wchar_t(0xD800) + L"x three";
    // The quoted program path is one argument despite its space, and it is left out. The broken
    // argument becomes an empty string and is not dropped, so "three" stays at index 2.
    const Case cases[] = {
        {L"brovan_erp.exe", {}},
        {L"\"C:\\Program Files\\Brovan\\brovan_erp.exe\" first \"second one\"", {"first", "second one"}},
        {L"brovan_erp.exe \x09ac\x09be", {"\xe0\xa6\xac\xe0\xa6\xbe"}},
        {unpaired.c_str(), {"one", "", "three"}}, // an unpaired surrogate becomes ""
    };
    for (const Case& c : cases) {
        calls.commandLine = c.commandLine;
        EXPECT_EQ(CommandLineArgumentsUtf8(), c.expected);
    }
}

TEST(HostText, WideToUtf8CutsAt32767UnitsAndRefusesBrokenText)
{
    EXPECT_EQ(WideToUtf8(nullptr), "");
    EXPECT_EQ(WideToUtf8(L""), "");
    // Seven UTF-16 units from the Bengali block take three bytes apiece, 21 in all. U+09AC, for
    // example, becomes E0 A6 AC.
    EXPECT_EQ(WideToUtf8(L"\x09ac\x09cd\x09b0\x09cb\x09ad\x09be\x09a8"), "\xe0\xa6\xac\xe0\xa7\x8d\xe0\xa6\xb0\xe0\xa7\x8b\xe0\xa6\xad\xe0\xa6\xbe\xe0\xa6\xa8");
    // An 'a' is one unit and one byte, so the size of the result is the number of units taken:
    // 32767 of the 40000.
    const std::wstring longText(40000, L'a');
    EXPECT_EQ(WideToUtf8(longText.c_str()).size(), 32767u);
    // A low surrogate with no high one before it. The whole text is refused, including the valid
    // 'a'.
    const wchar_t lone[] = {L'a', wchar_t(0xDC00), 0};
    EXPECT_EQ(WideToUtf8(lone), "");
}

TEST_F(HostTest, TheConsoleIsAttachedOrOpenedOnlyUnderADebugger)
{
    struct Case {
        const char* what;
        bool attachSucceeds, debugger, allocSucceeds;
        int allocated, redirected;
    };
    // The first row has a debugger too, yet opens nothing: a console that could be attached
    // settles the matter. In the last row a new console is tried and refused, so the streams are
    // not redirected.
    const Case cases[] = {
        {"started from a console", true, true, true, 0, 0},
        {"started from the desktop", false, false, true, 0, 0},
        {"under a debugger", false, true, true, 1, 1},
        {"under a debugger, no console to be had", false, true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log serves all four rows, so its counters start again for each.
        calls.attached = calls.allocated = calls.redirected = 0;
        calls.attachSucceeds = c.attachSucceeds;
        calls.debugger = c.debugger;
        calls.allocSucceeds = c.allocSucceeds;
        ChooseConsole();
        EXPECT_EQ(calls.attached, 1);
        EXPECT_EQ(calls.allocated, c.allocated);
        EXPECT_EQ(calls.redirected, c.redirected);
    }
}

// The window facility's core on a runner window of its own.
class WindowControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The control is built on the handle, so the window has to exist first. A fatal failure
        // here makes the test framework skip the test body, which would otherwise use a null
        // control.
        ASSERT_TRUE(m_window.CreateNativeWindow(L"Facility", {40, 40}, {1200, 760}));
        m_control = std::make_unique<win32::RunnerWindowControl>(m_window.WindowHandle(),
            win32::RunnerWindowControl::Events{
                [this] { ++closeRequests; },
                [this](bool maximized) { maximizedEvents.push_back(maximized); },
                [this] { ++moveEnds; },
            });
    }
    // The vector and moveEnds are declared after m_control and so would be destroyed before it.
    // Releasing the control here means that no callback can reach them afterwards.
    void TearDown() override { m_control.reset(); }

    Win32Window m_window;
    std::unique_ptr<win32::RunnerWindowControl> m_control;
    int closeRequests = 0;
    std::vector<bool> maximizedEvents;
    int moveEnds = 0;
};

TEST_F(WindowControlTest, CloseIsInterceptedOnlyWhenAsked)
{
    HWND window = m_window.WindowHandle();
    m_control->SetInterceptClose(true);
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(IsWindow(window));
    // With interception off the same message destroys the window and the count stays at 1.
    // TearDown then releases the control after its window has gone.
    m_control->SetInterceptClose(false);
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(closeRequests, 1);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowControlTest, MaximiseAndUnmaximiseAreReportedOnce)
{
    m_control->Maximize();
    pumpMessages(30);
    EXPECT_TRUE(m_control->IsMaximized());
    // Asking again while already maximised must add no event, which is why the list at the end is
    // just true, false.
    m_control->Maximize();
    pumpMessages(30);
    m_control->Unmaximize();
    pumpMessages(30);
    EXPECT_FALSE(m_control->IsMaximized());
    EXPECT_EQ(maximizedEvents, (std::vector<bool>{true, false}));
}

TEST_F(WindowControlTest, TheEndOfAMoveOrResizeIsReported)
{
    // The messages stand in for a user's drag; the event belongs to the end of it, not the start.
    SendMessageW(m_window.WindowHandle(), WM_ENTERSIZEMOVE, 0, 0);
    EXPECT_EQ(moveEnds, 0);
    SendMessageW(m_window.WindowHandle(), WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(moveEnds, 1);
}

TEST_F(WindowControlTest, TheSmallestSizeIs1100By700AtTheWindowsDpi)
{
    const UINT dpi = GetDpiForWindow(m_window.WindowHandle());
    MINMAXINFO limits{};
    SendMessageW(m_window.WindowHandle(), WM_GETMINMAXINFO, 0, LPARAM(&limits));
    // Multiplied before dividing, to keep the integer result exact where it can be: 1100 by 700 at
    // 96 dpi, 1650 by 1050 at 144.
    EXPECT_EQ(limits.ptMinTrackSize.x, LONG(1100 * dpi / 96));
    EXPECT_EQ(limits.ptMinTrackSize.y, LONG(700 * dpi / 96));
    EXPECT_EQ(m_control->MinimumSize().cx, LONG(1100 * dpi / 96));
}

TEST_F(WindowControlTest, BoundsHideShowAndFocus)
{
    // A RECT holds edges, not a size: this is 1200 by 800, above the smallest size at 96 dpi, so
    // that limit does not alter it.
    m_control->SetBounds(RECT{50, 60, 1250, 860});
    const RECT bounds = m_control->Bounds();
    EXPECT_EQ(bounds.left, 50);
    EXPECT_EQ(bounds.top, 60);
    EXPECT_EQ(bounds.right, 1250);
    EXPECT_EQ(bounds.bottom, 860);
    m_control->Hide();
    EXPECT_FALSE(IsWindowVisible(m_window.WindowHandle()));
    m_control->Show();
    EXPECT_TRUE(IsWindowVisible(m_window.WindowHandle()));
    Win32Window other;
    ASSERT_TRUE(other.CreateNativeWindow(L"Other", {80, 80}, {300, 200}));
    other.ShowNormal();
    SetActiveWindow(other.WindowHandle());
    // Without this check the last line could pass although Focus did nothing, because the window
    // had been active from the start.
    ASSERT_NE(GetActiveWindow(), m_window.WindowHandle());
    m_control->Focus();
    EXPECT_EQ(GetActiveWindow(), m_window.WindowHandle());
}

TEST_F(WindowControlTest, RevealDropsTheHostsTransparencyAndShowsAsSaved)
{
    // As the host leaves the runner until the engine's first frame: shown, layered and
    // fully transparent. The application's reveal (at that frame, or at its deadline
    // without one) must leave a window that can be seen.
    for (bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximised" : "normal");
        HWND window = m_window.WindowHandle();
        // The second round begins with the window the first one revealed, so it is put back to
        // normal and hidden.
        m_control->Unmaximize();
        m_control->Hide();
        SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
        SetLayeredWindowAttributes(window, 0, 0, LWA_ALPHA);
        // Shown without being activated, since the activation checked below is meant to come from
        // Reveal.
        ShowWindow(window, SW_SHOWNOACTIVATE);
        pumpMessages(30);
        m_control->Reveal(maximized);
        pumpMessages(30);
        EXPECT_TRUE(IsWindowVisible(window));
        // IsWindowVisible looks at the visible style and not at the alpha, so it is true for a
        // fully transparent window too. The layered style has to be checked by itself.
        EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
        EXPECT_EQ(m_control->IsMaximized(), maximized);
        EXPECT_FALSE(m_control->IsMinimized());
        EXPECT_EQ(GetActiveWindow(), window);
    }
    // The other answer of IsMinimized, so that the false results above are not just a constant.
    ShowWindow(m_window.WindowHandle(), SW_MINIMIZE);
    pumpMessages(30);
    EXPECT_TRUE(m_control->IsMinimized());
}

// On Windows the facility belongs to the application, which the host releases during
// the runner's WM_DESTROY: the control goes while its own subclass is being called.
class WindowReleasingItsControl final : public Win32Window {
public:
    std::unique_ptr<win32::RunnerWindowControl> control;
    bool releasedInDestroy = false;

protected:
    void OnWindowDestroyed() override
    {
        // The control is released before the base class does its own part, while the handle is
        // still valid. The flag is set just when there was a control to release.
        if (control) {
            control.reset();
            releasedInDestroy = true;
        }
        Win32Window::OnWindowDestroyed();
    }
};

TEST(WindowControlRelease, TheControlMayBeReleasedDuringTheWindowsDestruction)
{
    WindowReleasingItsControl window;
    ASSERT_TRUE(window.CreateNativeWindow(L"Released", {40, 40}, {1200, 760}));
    int closeRequests = 0;
    window.control = std::make_unique<win32::RunnerWindowControl>(
        window.WindowHandle(), win32::RunnerWindowControl::Events{[&] { ++closeRequests; }, {}, {}});
    // Lets WM_CLOSE go through to the destruction. The close callback must stay silent, as the
    // count of 0 confirms.
    window.control->SetInterceptClose(false);
    HWND handle = window.WindowHandle();
    SendMessageW(handle, WM_CLOSE, 0, 0);
    EXPECT_TRUE(window.releasedInDestroy);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(closeRequests, 0);
}

// The resources this executable carries are the host program's.
std::wstring versionString(const std::vector<BYTE>& block, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    // The block is named by language and code page in hexadecimal: 0409 is the language and 04e4
    // is 1252. Both must match the Translation entry checked in the test below.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    // The value points into the block and is copied out on return. A missing name gives an empty
    // string, so the comparison fails with a readable difference.
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0)
        return {};
    return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(HostResources, TheVersionBlockNamesTheProgram)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const DWORD size = GetFileVersionInfoSizeW(self, nullptr);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(self, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, DWORD((1u << 16) | 5u));
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD((9u << 16) | 45u));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(versionString(block, L"FileVersion"), L"1.5.9+45");
    EXPECT_EQ(versionString(block, L"ProductVersion"), L"1.5.9+45");
    EXPECT_EQ(versionString(block, L"FileDescription"), L"Brovan Business");
    EXPECT_EQ(versionString(block, L"ProductName"), L"Brovan Business");
    EXPECT_EQ(versionString(block, L"InternalName"), L"brovan_erp");
    EXPECT_EQ(versionString(block, L"OriginalFilename"), L"brovan_erp.exe");
    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    EXPECT_EQ(translation->language, 0x409);
    EXPECT_EQ(translation->codePage, 1252);
}

TEST(HostResources, IconGroup101HoldsElevenSizes)
{
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_NE(found, nullptr);
    const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
    ASSERT_NE(group, nullptr);
    // The group starts with three words, reserved, type and count, so the count is at offset 4.
    const WORD count = *reinterpret_cast<const WORD*>(group + 4);
    ASSERT_EQ(count, 11);
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        // Entries follow the 6-byte header and take 14 bytes each; the third one, for example,
        // starts at 6 + 28 = 34.
        const BYTE* entry = group + 6 + 14 * i; // width, height, colours, reserved, planes, bits, bytes, id
        // The width is a single byte, which cannot hold 256, so the format writes that size as 0.
        sizes.push_back(entry[0] == 0 ? 256 : entry[0]);
        EXPECT_EQ(entry[1], entry[0]);
        EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 32) << sizes.back();
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 72, 96, 128, 256}));
    // The window class takes it.
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)), nullptr);
}

TEST(HostResources, TheManifestAsksForCallersRightsPerMonitorDpiAndWindows10)
{
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const auto* text = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    // The resource is not null-terminated, so the length has to come from SizeofResource.
    const std::string manifest(text, SizeofResource(nullptr, found));
    EXPECT_NE(manifest.find("level=\"asInvoker\" uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitorV2<"), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
}

}} // namespace brovan::wine_host

// No test in this program starts a child process, so whatever is asked gets a non-zero exit code.
int brovan::wine_support::runChild(const std::wstring&, const std::vector<std::wstring>&)
{
    return 2;
}
