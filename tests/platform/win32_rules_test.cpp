// The Win32 window's arithmetic and title-bar decision, on Linux too (the Wine suite
// checks the same through the real calls).
#include "platform/windows/win32_rules.h"

#include <gtest/gtest.h>

namespace brovan { namespace win32_rules_test {

using win32::scaleForDpi;
using win32::TitleBarTheme;
using win32::titleBarThemeFor;

TEST(Win32Rules, LengthsScaleToTheMonitorsDpiTruncatedTowardZero)
{
    struct Case {
        int length;
        unsigned dpi;
        int expected;
    };
    const Case cases[] = {
        {10, 96, 10}, {1280, 96, 1280}, // unscaled
        {10, 120, 12}, {1280, 120, 1600}, {720, 120, 900}, // 12.5 gives 12
        {10, 144, 15}, {1280, 144, 1920}, {720, 144, 1080},
        {10, 192, 20}, {7, 168, 12}, // 12.25
        {-10, 120, -12}, // toward zero, not down: -12.5 gives -12
        {0, 144, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaleForDpi(c.length, c.dpi), c.expected) << c.length << " at " << c.dpi << " DPI";
}

TEST(Win32Rules, TheSmallestMainWindowScalesWithTheWindowsDpi)
{
    struct Case {
        unsigned dpi;
        long cx, cy;
    };
    for (const Case& c : {Case{96, 1100, 700}, Case{120, 1375, 875}, Case{144, 1650, 1050}, Case{168, 1925, 1225}}) {
        EXPECT_EQ(win32::minimumWindowSizeAt(c.dpi).cx, c.cx) << c.dpi;
        EXPECT_EQ(win32::minimumWindowSizeAt(c.dpi).cy, c.cy) << c.dpi;
    }
}

TEST(Win32Rules, TheTitleBarFollowsAppsUseLightTheme)
{
    EXPECT_EQ(titleBarThemeFor(0u), TitleBarTheme::Dark);
    EXPECT_EQ(titleBarThemeFor(1u), TitleBarTheme::Light);
    EXPECT_EQ(titleBarThemeFor(2u), TitleBarTheme::Light); // anything but 0
    EXPECT_EQ(titleBarThemeFor(std::nullopt), TitleBarTheme::SystemDefault);
}

}} // namespace brovan::win32_rules_test
