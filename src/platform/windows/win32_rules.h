#pragma once

// The arithmetic and the decisions of the Win32 window, apart from the calls, so that
// they are tested on Linux as well as under Wine.
#include <cstdint>
#include <optional>

namespace brovan::win32 {

// A length in 96-DPI units at the monitor's DPI, truncated toward zero (12.5 gives 12).
constexpr int scaleForDpi(int length, unsigned dpi)
{
    return static_cast<int>(static_cast<double>(length) * (static_cast<double>(dpi) / 96.0));
}

struct WindowSize {
    long cx;
    long cy;
};

// The smallest main window, 1100 by 700 at 96 DPI, at the window's DPI.
constexpr WindowSize minimumWindowSizeAt(unsigned dpi)
{
    return {scaleForDpi(1100, dpi), scaleForDpi(700, dpi)};
}

enum class TitleBarTheme { Dark, Light, SystemDefault };

// "AppsUseLightTheme" as read from the user's settings (nothing when the value or its
// key is missing): 0 asks for a dark title bar, any other value a light one, and a
// missing value leaves the system's default alone.
constexpr TitleBarTheme titleBarThemeFor(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return TitleBarTheme::SystemDefault;
    return *appsUseLightTheme == 0 ? TitleBarTheme::Dark : TitleBarTheme::Light;
}

} // namespace brovan::win32
