/*
 * Ties a native top-level window to a C++ object. CreateNativeWindow passes the object to the
 * system, the window procedure stores it in the window's user data at WM_NCCREATE, and later
 * messages reach HandleWindowMessage through it until WM_DESTROY cuts the tie. A process-wide
 * count of live objects decides when the window class is unregistered. Neither the count nor the
 * class record is locked, so the objects belong on one thread.
 */
#include "win32_window.h"

#include "platform/windows/runner_window.h"
#include "platform/windows/win32_calls.h"
#include "platform/windows/win32_rules.h"

#include <shellscalingapi.h>

namespace brovan {

namespace {

// The process-wide part: live objects, and the class record (created on first use,
// never freed) that knows whether the class is registered.
int liveWin32WindowObjects = 0;

struct RunnerWindowClass {
    bool registered = false;
};

RunnerWindowClass& runnerWindowClass()
{
    // Left on the heap for good, so a window object destroyed during process exit still finds the
    // record.
    static RunnerWindowClass* record = new RunnerWindowClass;
    return *record;
}

void registerRunnerWindowClass()
{
    RunnerWindowClass& record = runnerWindowClass();
    // A second RegisterClassW under the same name would fail, so later windows reuse the first
    // registration.
    if (record.registered)
        return;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &Win32Window::WindowProcThunk;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    // The program's icon resource; none in a program that carries no icon (the tests).
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(101));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Without a brush DefWindowProcW does not erase the client area, so no background colour
    // flashes under the child content.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = win32::runnerWindowClassName;
    RegisterClassW(&windowClass);
    record.registered = true;
}

void unregisterRunnerWindowClass()
{
    UnregisterClassW(win32::runnerWindowClassName, nullptr);
    runnerWindowClass().registered = false;
}

unsigned dpiOfMonitorAt(POINT point)
{
    HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = 96;
    UINT dpiY = 96;
    // 96 DPI is a scale of one, so a failed query leaves sizes as they were given.
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0)
        return 96;
    return dpiX;
}

void enableNonClientDpiScalingWhenOffered(HWND window)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
    // Windows 10 1607 and later only, so it is looked up rather than linked.
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFn>(
        reinterpret_cast<void*>(win32::win32Calls().getProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

constexpr DWORD immersiveDarkModeAttribute = 20;

} // namespace

Win32Window::Win32Window()
{
    ++liveWin32WindowObjects;
}

Win32Window::~Win32Window()
{
    // Counted down first, so that DestroyNativeWindow sees zero after the last object and
    // unregisters the class. Virtual calls made from here reach only this class's versions: a
    // derived window that needs its own OnWindowDestroyed must call DestroyNativeWindow in its own
    // destructor.
    --liveWin32WindowObjects;
    DestroyNativeWindow();
}

int Win32Window::LiveWindowObjects()
{
    return liveWin32WindowObjects;
}

bool Win32Window::ClassRegistered()
{
    return runnerWindowClass().registered;
}

bool Win32Window::CreateNativeWindow(const std::wstring& title, POINT origin, SIZE size)
{
    DestroyNativeWindow();
    registerRunnerWindowClass();
    const unsigned dpi = dpiOfMonitorAt(origin);
    // WM_NCCREATE arrives inside this call and takes `this` from the creation parameter, so
    // m_window is set before OnWindowCreated runs. On a 144-DPI monitor a width of 800 is asked
    // for as 1200.
    HWND window = CreateWindowExW(0, win32::runnerWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
        win32::scaleForDpi(origin.x, dpi), win32::scaleForDpi(origin.y, dpi), win32::scaleForDpi(size.cx, dpi),
        win32::scaleForDpi(size.cy, dpi), nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplySystemTitleBarTheme(window);
    // A false answer does not destroy the window here; DestroyNativeWindow or the destructor does
    // that.
    return OnWindowCreated();
}

bool Win32Window::ShowNormal()
{
    // ShowWindow reports the earlier visibility, so false on the first showing is no failure.
    return ShowWindow(m_window, SW_SHOWNORMAL) != 0;
}

void Win32Window::DestroyNativeWindow()
{
    // Runs while the window and its child still exist, but also when there is no window yet.
    // DestroyWindow then brings WM_DESTROY, which calls the hook again, so an override must bear
    // repeated calls.
    OnWindowDestroyed();
    if (m_window) {
        HWND window = m_window;
        DestroyWindow(window);
        m_window = nullptr;
    }
    if (liveWin32WindowObjects == 0)
        unregisterRunnerWindowClass();
}

void Win32Window::AttachChildContent(HWND content)
{
    m_childContent = content;
    // The parent comes first, because MoveWindow reads a child's position relative to its parent's
    // client area. The native window must exist by now.
    SetParent(content, m_window);
    const RECT frame = ClientRect();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::ClientRect() const
{
    // Zeroed, so without a window the result is an empty rectangle. Left and top of a client area
    // are zero, which makes right and bottom its width and height.
    RECT frame{};
    GetClientRect(m_window, &frame);
    return frame;
}

LRESULT CALLBACK Win32Window::WindowProcThunk(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        // A window of this class made without an object (by anyone but
        // CreateNativeWindow) is left to the system.
        if (auto* self = static_cast<Win32Window*>(create->lpCreateParams)) {
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            // The call has an effect only while WM_NCCREATE is being handled.
            enableNonClientDpiScalingWhenOffered(window);
            self->m_window = window;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Messages before WM_NCCREATE, and those after WM_DESTROY such as WM_NCDESTROY, find no object
    // and go to the system.
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleWindowMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        m_window = nullptr;
        // The child goes with its parent: a handle kept would later name another window.
        m_childContent = nullptr;
        // The object may outlive its window (DestroyWindow from outside): it must not be
        // reached through the window's user data any more.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        OnWindowDestroyed();
        if (liveWin32WindowObjects == 0)
            unregisterRunnerWindowClass();
        if (m_quitOnDestroy)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        // Edges become a size: left 100 and right 1300 give a width of 1200. The resize brings
        // WM_SIZE, which refits the child.
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (m_childContent) {
            const RECT frame = ClientRect();
            MoveWindow(m_childContent, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (m_childContent)
            SetFocus(m_childContent);
        return 0;
    // The colour mode is read again here, so the title bar follows a change made while the program
    // runs.
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTitleBarTheme(window);
        return 0;
    default:
        return DefWindowProcW(m_window, message, wparam, lparam);
    }
}

void ApplySystemTitleBarTheme(HWND window)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    // The type filter makes a value that is not a DWORD fail the read, so it counts as missing.
    const LSTATUS read = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    const win32::TitleBarTheme theme
        = win32::titleBarThemeFor(read == ERROR_SUCCESS ? std::optional<std::uint32_t>(value) : std::nullopt);
    if (theme == win32::TitleBarTheme::SystemDefault)
        return;
    // The attribute is read as a four-byte BOOL, so a C++ bool would have the wrong size.
    const BOOL dark = theme == win32::TitleBarTheme::Dark ? TRUE : FALSE;
    win32::win32Calls().dwmSetWindowAttribute(window, immersiveDarkModeAttribute, &dark, sizeof dark);
}

} // namespace brovan
