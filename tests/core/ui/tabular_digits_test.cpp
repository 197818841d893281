// Tiles and tables line figures up by relying on the bundled fonts' digits all having
// one width, in Latin and in Bengali, regular and bold.
#include "core/ui/fonts.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace brovan;

TEST(BundledFonts, DigitsShareOneWidth)
{
    Fonts::registerBundled();
    for (const bool bold : {false, true}) {
        QFont font = Fonts::applicationFont(20);
        font.setBold(bold);
        const QFontMetricsF fm(font);
        for (const char16_t zero : {u'0', char16_t(0x09E6)}) {
            const double width = fm.horizontalAdvance(QChar(zero));
            for (int d = 1; d <= 9; ++d)
                EXPECT_DOUBLE_EQ(fm.horizontalAdvance(QChar(char16_t(zero + d))), width) << int(zero) << " + " << d << " bold " << bold;
        }
    }
}
