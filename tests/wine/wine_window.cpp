// The host program's window, with real Win32 calls under Wine (a display from Xvfb);
// only the title bar's attribute and the look-up of newer functions are observed
// through the call table.
#include "wine_support.h"

#include "platform/windows/runner_window.h"
#include "platform/windows/win32_calls.h"
#include "windows/win32_window.h"

#include <gtest/gtest.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace brovan { namespace wine_window {

using namespace wine_support;

constexpr wchar_t personalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t desktopKey[] = L"Control Panel\\Desktop";

// Counts how often the two hooks run, and lets a test refuse the creation by clearing
// acceptCreation before CreateNativeWindow.
class CountingWindow : public Win32Window {
public:
    int created = 0;
    int destroyed = 0;
    bool acceptCreation = true;

protected:
    bool OnWindowCreated() override
    {
        ++created;
        return acceptCreation;
    }
    void OnWindowDestroyed() override { ++destroyed; }
};

// Asks the system itself, so that the tests can compare its answer with what
// Win32Window::ClassRegistered reports.
bool classIsRegistered()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    return GetClassInfoExW(GetModuleHandleW(nullptr), win32::runnerWindowClassName, &info) != 0;
}

RECT windowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// A plain child window to host, of a class of the test's own, made inside a holder
// window of its own as the engine's view would be before it is attached.
HWND makeContentWindow()
{
    // Registered once per process, on the first call, because registering the same class name a
    // second time would fail.
    static const bool registered = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = DefWindowProcW;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = L"BrovanTestContent";
        return RegisterClassW(&c) != 0;
    }();
    EXPECT_TRUE(registered);
    // A WS_CHILD window cannot be created without a parent. The holder is kept for the whole
    // process and shared by all content windows; attaching one moves it away from here.
    static HWND holder = CreateWindowExW(0, L"BrovanTestContent", L"holder", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
        nullptr, GetModuleHandleW(nullptr), nullptr);
    return CreateWindowExW(0, L"BrovanTestContent", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, holder, nullptr,
        GetModuleHandleW(nullptr), nullptr);
}

struct TitleBarCall {
    HWND window;
    DWORD attribute;
    BOOL value;
};
std::vector<TitleBarCall> titleBarCalls;

// Stands in for the real call and reports success without touching the title bar. Values that are
// not the size of a BOOL are not recorded, so the pointer is read only when it has the right size.
HRESULT WINAPI recordTitleBarAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    if (size == sizeof(BOOL))
        titleBarCalls.push_back({window, attribute, *static_cast<const BOOL*>(value)});
    return S_OK;
}

std::vector<HWND> nonClientScalingCalls;
// When false, the look-up below answers null for EnableNonClientDpiScaling, as a system without
// that function would.
bool offerNonClientScaling = true;

BOOL WINAPI recordNonClientScaling(HWND window)
{
    nonClientScalingCalls.push_back(window);
    return TRUE;
}

// Replaces a single name and passes every other look-up to the real GetProcAddress, so the rest of
// the window code gets the system's functions.
FARPROC WINAPI lookUpWithRecordedScaling(HMODULE module, LPCSTR name)
{
    if (std::string(name) == "EnableNonClientDpiScaling")
        return offerNonClientScaling ? reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&recordNonClientScaling)) : nullptr;
    return GetProcAddress(module, name);
}

class Win32WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The records and the call table outlive a single test, so each test starts from empty
        // lists. The table must be changed before a window is created, since creation already
        // makes these calls.
        titleBarCalls.clear();
        nonClientScalingCalls.clear();
        offerNonClientScaling = true;
        win32::win32Calls().dwmSetWindowAttribute = &recordTitleBarAttribute;
        win32::win32Calls().getProcAddress = &lookUpWithRecordedScaling;
    }
    void TearDown() override { win32::resetWin32Calls(); }

    // Built before SetUp and destroyed after TearDown, so the user's colour mode comes back even
    // when a test that rewrites it stops at a failed ASSERT.
    UserDwordRestorer m_theme{personalizeKey, L"AppsUseLightTheme"};
};

TEST_F(Win32WindowTest, TheClassLivesAsLongAsAWindowObjectDoes)
{
    // Holds only if no earlier test left a Win32Window object alive in this process.
    ASSERT_FALSE(classIsRegistered());
    {
        CountingWindow first;
        {
            CountingWindow second;
            ASSERT_TRUE(first.CreateNativeWindow(L"First", {10, 10}, {300, 200}));
            ASSERT_TRUE(second.CreateNativeWindow(L"Second", {20, 20}, {300, 200}));
            EXPECT_TRUE(classIsRegistered());
            EXPECT_EQ(Win32Window::LiveWindowObjects(), 2);

            // Its window destroyed from outside: the class stays while the objects live.
            DestroyWindow(second.WindowHandle());
            EXPECT_EQ(second.WindowHandle(), nullptr);
            EXPECT_TRUE(classIsRegistered());
            EXPECT_TRUE(Win32Window::ClassRegistered());
        }
        // One object left: still registered, and its window still works.
        EXPECT_TRUE(classIsRegistered());
        EXPECT_TRUE(IsWindow(first.WindowHandle()));
    }
    // The second object's end left the class in place; the end of the last one removes it.
    EXPECT_FALSE(classIsRegistered());
    EXPECT_FALSE(Win32Window::ClassRegistered());
    EXPECT_EQ(Win32Window::LiveWindowObjects(), 0);

    // Registered again for the next object.
    CountingWindow again;
    EXPECT_TRUE(again.CreateNativeWindow(L"Again", {10, 10}, {300, 200}));
    EXPECT_TRUE(classIsRegistered());
}

TEST_F(Win32WindowTest, CreationStoresTheObjectAndLeavesTheWindowHidden)
{
    CountingWindow window;
    ASSERT_TRUE(window.CreateNativeWindow(L"Hidden", {10, 10}, {400, 300}));
    HWND handle = window.WindowHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(handle, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&window));
    EXPECT_EQ(window.created, 1);
    // Exactly one call, and for this very window: creation must ask for the scaling once, through
    // the looked-up function.
    ASSERT_EQ(nonClientScalingCalls.size(), 1u);
    EXPECT_EQ(nonClientScalingCalls[0], handle);
    EXPECT_EQ(GetWindowLongW(handle, GWL_STYLE) & WS_OVERLAPPEDWINDOW, LONG(WS_OVERLAPPEDWINDOW));
    wchar_t className[64] = {};
    GetClassNameW(handle, className, 64);
    EXPECT_EQ(std::wstring(className), win32::runnerWindowClassName);

    // Gives anything queued by the creation time to run, so a window shown late would be noticed
    // too.
    pumpMessages(50);
    EXPECT_FALSE(IsWindowVisible(handle));
    // The result tells whether the window was visible before the call: false the first time, true
    // the second.
    EXPECT_FALSE(window.ShowNormal()); // it was hidden before
    EXPECT_TRUE(IsWindowVisible(handle));
    EXPECT_TRUE(window.ShowNormal());
}

TEST_F(Win32WindowTest, WithoutNonClientScalingOnOfferTheWindowIsStillMade)
{
    // Must come after SetUp, which sets it to true, and before the creation, which does the
    // look-up.
    offerNonClientScaling = false;
    CountingWindow window;
    EXPECT_TRUE(window.CreateNativeWindow(L"Older system", {10, 10}, {400, 300}));
    EXPECT_TRUE(nonClientScalingCalls.empty());
}

TEST_F(Win32WindowTest, ARefusedCreateHookFailsTheCreation)
{
    CountingWindow window;
    window.acceptCreation = false;
    EXPECT_FALSE(window.CreateNativeWindow(L"Refused", {10, 10}, {400, 300}));
}

TEST_F(Win32WindowTest, ASecondCreationReplacesTheFirstWindow)
{
    CountingWindow window;
    ASSERT_TRUE(window.CreateNativeWindow(L"One", {10, 10}, {400, 300}));
    HWND first = window.WindowHandle();
    HWND content = makeContentWindow();
    // Makes the content a child of the first window, so that destroying that window destroys the
    // content with it.
    window.AttachChildContent(content);
    ASSERT_TRUE(window.CreateNativeWindow(L"Two", {10, 10}, {400, 300}));
    EXPECT_NE(window.WindowHandle(), first);
    EXPECT_FALSE(IsWindow(first));
    // The child went with the first window and is not kept.
    EXPECT_FALSE(IsWindow(content));
    EXPECT_EQ(window.ChildContent(), nullptr);
    EXPECT_TRUE(IsWindow(window.WindowHandle()));
    // A lower bound only: the test does not fix how often the hook runs while a window is
    // replaced.
    EXPECT_GE(window.destroyed, 1);
}

TEST_F(Win32WindowTest, TheSuggestedRectangleIsTakenOnADpiChange)
{
    CountingWindow window;
    ASSERT_TRUE(window.CreateNativeWindow(L"Moving", {10, 10}, {400, 300}));
    // 800 by 600, which differs from the 600 by 450 that scaling 400 by 300 by 144/96 would give.
    // The checks therefore pass only if the window takes the rectangle it was sent.
    RECT suggested{100, 120, 900, 720};
    EXPECT_EQ(SendMessageW(window.WindowHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144), LPARAM(&suggested)), 0);
    const RECT now = windowRect(window.WindowHandle());
    EXPECT_EQ(now.left, 100);
    EXPECT_EQ(now.top, 120);
    EXPECT_EQ(now.right, 900);
    EXPECT_EQ(now.bottom, 720);
}

TEST_F(Win32WindowTest, TheChildFillsTheClientAreaAndTakesTheFocus)
{
    CountingWindow window;
    ASSERT_TRUE(window.CreateNativeWindow(L"Host", {10, 10}, {500, 400}));
    window.ShowNormal();
    HWND content = makeContentWindow();
    ASSERT_NE(content, nullptr);
    window.AttachChildContent(content);
    EXPECT_EQ(window.ChildContent(), content);
    EXPECT_EQ(GetParent(content), window.WindowHandle());

    auto expectFilling = [&] {
        const RECT client = window.ClientRect();
        RECT child = windowRect(content);
        // The child's rectangle is in screen coordinates and the client area's is not. Converting
        // its two corners as two points makes them comparable.
        MapWindowPoints(nullptr, window.WindowHandle(), reinterpret_cast<POINT*>(&child), 2);
        EXPECT_EQ(child.left, client.left);
        EXPECT_EQ(child.top, client.top);
        EXPECT_EQ(child.right, client.right);
        EXPECT_EQ(child.bottom, client.bottom);
    };
    expectFilling();
    EXPECT_EQ(GetFocus(), content);

    SetWindowPos(window.WindowHandle(), nullptr, 0, 0, 700, 450, SWP_NOMOVE | SWP_NOZORDER);
    pumpMessages(50);
    // The window was created 500 wide, borders included, so at 96 DPI a client area wider than 500
    // shows that the new size of 700 has arrived.
    EXPECT_EQ(window.ClientRect().right - window.ClientRect().left > 500, true);
    expectFilling();

    // Takes the focus away from the content first; otherwise the check after WM_ACTIVATE would
    // pass without the message having done anything.
    SetFocus(window.WindowHandle());
    ASSERT_NE(GetFocus(), content);
    SendMessageW(window.WindowHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), content);
}

// Empties the thread's queue and tells whether a WM_QUIT was in it. The messages are thrown away,
// not dispatched, and the loop goes on after a WM_QUIT so that nothing is left for the next check.
bool quitPosted()
{
    MSG msg;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        quit = quit || msg.message == WM_QUIT;
    return quit;
}

TEST_F(Win32WindowTest, DestructionClearsTheHandleRunsTheHookAndQuitsOnlyWhenAsked)
{
    for (bool quitOnDestroy : {false, true}) {
        SCOPED_TRACE(quitOnDestroy ? "quit on destroy" : "keep running");
        quitPosted(); // nothing left over
        CountingWindow window;
        window.SetQuitOnDestroy(quitOnDestroy);
        ASSERT_TRUE(window.CreateNativeWindow(L"Closing", {10, 10}, {400, 300}));
        // Compared as a difference, so hook calls made during creation would not disturb the
        // result.
        const int hooksBefore = window.destroyed;
        // DestroyWindow sends its messages directly, so the handle and the counter can be checked
        // at once, without pumping.
        DestroyWindow(window.WindowHandle());
        EXPECT_EQ(window.WindowHandle(), nullptr);
        EXPECT_EQ(window.destroyed, hooksBefore + 1);
        EXPECT_EQ(quitPosted(), quitOnDestroy);
    }
}

TEST_F(Win32WindowTest, TheTitleBarFollowsTheUsersColourMode)
{
    struct Case {
        std::optional<DWORD> appsUseLightTheme;
        std::optional<BOOL> darkAttribute; // nothing: the attribute is not set at all
    };
    // The registry value and the attribute are opposites: 0 (no light theme) gives TRUE, 1 gives
    // FALSE. A missing value must lead to no call at all.
    const Case cases[] = {{0u, TRUE}, {1u, FALSE}, {std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appsUseLightTheme ? std::to_string(*c.appsUseLightTheme) : std::string("missing"));
        if (c.appsUseLightTheme)
            writeUserDword(personalizeKey, L"AppsUseLightTheme", *c.appsUseLightTheme);
        else
            removeUserValue(personalizeKey, L"AppsUseLightTheme");
        // Drops the calls of the previous case, so that the count below belongs to this window
        // alone.
        titleBarCalls.clear();
        CountingWindow window;
        ASSERT_TRUE(window.CreateNativeWindow(L"Themed", {10, 10}, {400, 300}));
        if (!c.darkAttribute) {
            EXPECT_TRUE(titleBarCalls.empty());
            continue;
        }
        ASSERT_EQ(titleBarCalls.size(), 1u);
        EXPECT_EQ(titleBarCalls[0].window, window.WindowHandle());
        EXPECT_EQ(titleBarCalls[0].attribute, 20u);
        EXPECT_EQ(titleBarCalls[0].value, *c.darkAttribute);
    }
}

TEST_F(Win32WindowTest, AChangedColourModeIsAppliedOnTheColourMessage)
{
    writeUserDword(personalizeKey, L"AppsUseLightTheme", 1);
    CountingWindow window;
    ASSERT_TRUE(window.CreateNativeWindow(L"Switching", {10, 10}, {400, 300}));
    ASSERT_EQ(titleBarCalls.size(), 1u);
    EXPECT_EQ(titleBarCalls.back().value, FALSE);

    writeUserDword(personalizeKey, L"AppsUseLightTheme", 0);
    EXPECT_EQ(titleBarCalls.size(), 1u); // nothing until the system says so
    // Sent, not posted, so the window has handled it when the call returns. The second record then
    // carries the new value: 0 in the registry, TRUE in the attribute.
    SendMessageW(window.WindowHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    ASSERT_EQ(titleBarCalls.size(), 2u);
    EXPECT_EQ(titleBarCalls.back().attribute, 20u);
    EXPECT_EQ(titleBarCalls.back().value, TRUE);
}

// The system DPI is read once per process: each DPI is tried in a process of its own,
// which writes what it made into a file.
TEST(Win32WindowDpi, TheWindowIsScaledToTheMonitorsDpiAndTruncated)
{
    struct Case {
        DWORD dpi;
        RECT expected; // left, top, right, bottom
    };
    // Position and size are each multiplied by dpi/96 and cut to whole pixels. At 120 the factor
    // is 1.25: 10 becomes 12.5 and then 12, 1280 becomes 1600 and 720 becomes 900, so the right
    // edge is 12 + 1600. At 144 the factor is 1.5, which gives 15, 1920 and 1080.
    const Case cases[] = {
        {96, {10, 10, 10 + 1280, 10 + 720}},
        {120, {12, 12, 12 + 1600, 12 + 900}},
        {144, {15, 15, 15 + 1920, 15 + 1080}},
    };
    // Declared before the loop, so the user's value returns after the last case and also when an
    // ASSERT leaves the test early.
    UserDwordRestorer restore(desktopKey, L"LogPixels");
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        writeUserDword(desktopKey, L"LogPixels", c.dpi);
        // The process id keeps test programs running at the same time from sharing a file.
        // Deleting it before each case makes sure that the numbers read come from this child.
        const std::wstring out = std::wstring(folder) + L"brovan-dpi-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
        DeleteFileW(out.c_str());
        ASSERT_EQ(runChildProcess(L"dpi", {out}), 0);
        FILE* f = _wfopen(out.c_str(), L"r");
        ASSERT_NE(f, nullptr);
        // visible starts at 1, the value that fails, so the check for 0 needs a number really read
        // from the file.
        long dpi = 0, left = 0, top = 0, right = 0, bottom = 0, visible = 1;
        const int read = fscanf(f, "%ld %ld %ld %ld %ld %ld", &dpi, &left, &top, &right, &bottom, &visible);
        fclose(f);
        DeleteFileW(out.c_str());
        ASSERT_EQ(read, 6);
        EXPECT_EQ(dpi, long(c.dpi));
        EXPECT_EQ(left, c.expected.left);
        EXPECT_EQ(top, c.expected.top);
        EXPECT_EQ(right, c.expected.right);
        EXPECT_EQ(bottom, c.expected.bottom);
        EXPECT_EQ(visible, 0);
    }
}

// Runs in the second process, without GoogleTest, and so reports through its exit code: 3 when the
// window is not created, 4 when the file cannot be opened, 0 when the result is written.
int dpiChild(const std::wstring& outPath)
{
    CountingWindow window;
    if (!window.CreateNativeWindow(L"Scaled", {10, 10}, {1280, 720}))
        return 3;
    UINT dpiX = 0, dpiY = 0;
    // Looks up the monitor at the same point the window was asked for.
    GetDpiForMonitor(MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
    const RECT r = windowRect(window.WindowHandle());
    FILE* f = _wfopen(outPath.c_str(), L"w");
    if (!f)
        return 4;
    // Six numbers in the order the parent's fscanf expects; the two formats must be changed
    // together.
    fprintf(f, "%u %ld %ld %ld %ld %d\n", dpiX, long(r.left), long(r.top), long(r.right), long(r.bottom),
        IsWindowVisible(window.WindowHandle()) ? 1 : 0);
    fclose(f);
    return 0;
}

}} // namespace brovan::wine_window

int brovan::wine_support::runChild(const std::wstring& mode, const std::vector<std::wstring>& args)
{
    if (mode == L"dpi" && args.size() == 1)
        return wine_window::dpiChild(args[0]);
    // Reached for an unknown mode or a wrong number of arguments. It differs from the codes of
    // dpiChild, so the parent's failed check shows which of them happened.
    return 2;
}
