/*
 * Controls one top-level window and listens to its messages through a common-controls subclass.
 * The constructor installs the subclass with this object's address, SubclassProc turns that
 * address back into the object, and Handle() reports events before passing messages down the
 * chain. The commands call Win32 directly, so a maximise they cause is reported through WM_SIZE
 * like one by the user. Construct it on the window's own thread, as subclassing does not work
 * across threads.
 */
#include "runner_window_control.h"

#include "win32_rules.h"

#include <commctrl.h>

namespace brovan::win32 {

namespace {
constexpr UINT_PTR runnerWindowControlSubclassId = 0x42524f56; // "BROV"
}

RunnerWindowControl::RunnerWindowControl(HWND window, Events events) : m_window(window), m_events(std::move(events))
{
    // Read before the subclass goes in, so a window that is already maximised reports no change at
    // its next WM_SIZE.
    m_maximized = IsZoomed(window) != 0;
    SetWindowSubclass(window, &RunnerWindowControl::SubclassProc, runnerWindowControlSubclassId, DWORD_PTR(this));
}

RunnerWindowControl::~RunnerWindowControl()
{
    // When the window is destroyed first, WM_NCDESTROY has already removed the subclass.
    if (IsWindow(m_window))
        RemoveWindowSubclass(m_window, &RunnerWindowControl::SubclassProc, runnerWindowControlSubclassId);
}

LRESULT CALLBACK RunnerWindowControl::SubclassProc(
    HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR self)
{
    return reinterpret_cast<RunnerWindowControl*>(self)->Handle(window, message, wparam, lparam);
}

LRESULT RunnerWindowControl::Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CLOSE:
        if (m_interceptClose) {
            if (m_events.closeRequested)
                m_events.closeRequested();
            // Returning without DefSubclassProc keeps the default handling from destroying the
            // window.
            return 0;
        }
        break;
    case WM_GETMINMAXINFO: {
        // The rest of the chain runs first, so that its values cannot overwrite the minimum set
        // below.
        const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        const SIZE minimum = MinimumSize();
        limits->ptMinTrackSize.x = minimum.cx;
        limits->ptMinTrackSize.y = minimum.cy;
        return result;
    }
    case WM_SIZE: {
        const bool maximized = wparam == SIZE_MAXIMIZED;
        // Minimising keeps the state it came from.
        if (wparam != SIZE_MINIMIZED && maximized != m_maximized) {
            // Stored before the callback, so a WM_SIZE nested inside it compares with the new
            // state.
            m_maximized = maximized;
            if (m_events.maximizedChanged)
                m_events.maximizedChanged(maximized);
        }
        break;
    }
    case WM_EXITSIZEMOVE:
        if (m_events.moveOrResizeEnded)
            m_events.moveOrResizeEnded();
        break;
    case WM_NCDESTROY:
        // The last message a window gets: the subclass must be gone before the window is.
        RemoveWindowSubclass(window, &RunnerWindowControl::SubclassProc, runnerWindowControlSubclassId);
        break;
    default:
        break;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

RECT RunnerWindowControl::Bounds() const
{
    RECT bounds{};
    GetWindowRect(m_window, &bounds);
    return bounds;
}

void RunnerWindowControl::SetBounds(const RECT& bounds)
{
    SetWindowPos(m_window, nullptr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
}

void RunnerWindowControl::Maximize()
{
    ShowWindow(m_window, SW_MAXIMIZE);
}

void RunnerWindowControl::Unmaximize()
{
    ShowWindow(m_window, SW_RESTORE);
}

bool RunnerWindowControl::IsMaximized() const
{
    return IsZoomed(m_window) != 0;
}

bool RunnerWindowControl::IsMinimized() const
{
    return IsIconic(m_window) != 0;
}

void RunnerWindowControl::Reveal(bool maximized)
{
    const LONG_PTR style = GetWindowLongPtrW(m_window, GWL_EXSTYLE);
    if (style & WS_EX_LAYERED)
        SetWindowLongPtrW(m_window, GWL_EXSTYLE, style & ~LONG_PTR(WS_EX_LAYERED));
    if (maximized)
        Maximize();
    else
        Show();
    Focus();
}

void RunnerWindowControl::Hide()
{
    ShowWindow(m_window, SW_HIDE);
}

void RunnerWindowControl::Show()
{
    // SW_SHOW alone would leave a minimised window minimised.
    ShowWindow(m_window, IsIconic(m_window) ? SW_RESTORE : SW_SHOW);
}

void RunnerWindowControl::Focus()
{
    SetForegroundWindow(m_window);
    SetActiveWindow(m_window);
}

SIZE RunnerWindowControl::MinimumSize() const
{
    const unsigned dpi = GetDpiForWindow(m_window);
    // GetDpiForWindow gives 0 for an invalid window, and 96 then keeps the unscaled size. At 144
    // DPI the minimum is 1650 by 1050.
    const WindowSize minimum = minimumWindowSizeAt(dpi == 0 ? 96 : dpi);
    return SIZE{minimum.cx, minimum.cy};
}

} // namespace brovan::win32
