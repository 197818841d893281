#pragma once

// The window facility's Windows core: what the application does to its main window
// (bounds, maximise, hide, show, focus) and hears of it (a close the application may
// intercept, maximise and unmaximise, the end of a move or a resize), on the host
// program's runner window. It sits on the window as a subclass, so it sees the window's
// messages before the window does. Plain C++ and Win32, no Qt.
#include <functional>
#include <windows.h>

namespace brovan::win32 {

class RunnerWindowControl {
public:
    struct Events {
        // The close button (WM_CLOSE) while closing is intercepted.
        std::function<void()> closeRequested;
        std::function<void(bool maximized)> maximizedChanged;
        // A move or resize by the user has ended (WM_EXITSIZEMOVE).
        std::function<void()> moveOrResizeEnded;
    };

    RunnerWindowControl(HWND window, Events events);
    ~RunnerWindowControl();
    RunnerWindowControl(const RunnerWindowControl&) = delete;
    RunnerWindowControl& operator=(const RunnerWindowControl&) = delete;

    // Intercepted: the close button only reports closeRequested. Otherwise the window
    // closes as any window does.
    void SetInterceptClose(bool intercept) { m_interceptClose = intercept; }
    bool InterceptsClose() const { return m_interceptClose; }

    // The window's outer rectangle in screen pixels.
    RECT Bounds() const;
    void SetBounds(const RECT& bounds);
    void Maximize();
    void Unmaximize();
    bool IsMaximized() const;
    bool IsMinimized() const;
    void Hide();
    void Show();
    void Focus();
    // The application's first showing: the window is shown (maximised when asked) and
    // focused, and the transparency the host may have given it so that the engine could
    // draw its first frame unseen is dropped, so a window revealed before that frame
    // (the application's deadline) is never left invisible.
    void Reveal(bool maximized);
    // The smallest size the user can drag the window to: 1100 by 700 at 96 DPI, scaled
    // to the window's DPI.
    SIZE MinimumSize() const;

    HWND Window() const { return m_window; }

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id, DWORD_PTR self);
    LRESULT Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    HWND m_window;
    Events m_events;
    bool m_interceptClose = false;
    bool m_maximized = false;
};

} // namespace brovan::win32
