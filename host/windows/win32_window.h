#pragma once

// The base of the host program's main window: registers the runner window class once,
// creates a hidden top-level window scaled to its monitor's DPI with a title bar after
// the user's colour mode, keeps one child window filling its client area, and can end
// the message loop when it is destroyed. Plain C++ and Win32, no Qt.
#include <string>
#include <windows.h>

namespace brovan {

class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Origin and size in 96-DPI units. True when the window exists and OnWindowCreated
    // agreed; the window stays hidden. A second call replaces the first window.
    bool CreateNativeWindow(const std::wstring& title, POINT origin, SIZE size);
    // True when the window was visible before (the system's answer).
    bool ShowNormal();
    // Runs the destroy hook, destroys the window, and unregisters the class when no
    // window object is alive any more.
    void DestroyNativeWindow();
    // Makes `content` the one child, filling the client area, with the keyboard focus.
    void AttachChildContent(HWND content);
    void SetQuitOnDestroy(bool quitOnDestroy) { m_quitOnDestroy = quitOnDestroy; }
    RECT ClientRect() const;

    HWND WindowHandle() const { return m_window; }
    HWND ChildContent() const { return m_childContent; }

    // The class's window procedure: hands each message to the object stored at
    // WM_NCCREATE, and to DefWindowProcW before that.
    static LRESULT CALLBACK WindowProcThunk(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    // The base's answers to the messages it handles; a derived window passes the rest on.
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    // Live window objects and whether the class is registered, for the tests.
    static int LiveWindowObjects();
    static bool ClassRegistered();

protected:
    // Called once the window exists; false fails the creation.
    virtual bool OnWindowCreated() { return true; }
    virtual void OnWindowDestroyed() {}

private:
    bool m_quitOnDestroy = false;
    HWND m_window = nullptr;
    HWND m_childContent = nullptr;
};

// A dark or light title bar after "AppsUseLightTheme"; nothing when the value is missing.
void ApplySystemTitleBarTheme(HWND window);

} // namespace brovan
