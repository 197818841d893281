#pragma once

#include <QFont>
#include <QStringList>

namespace brovan {

// The program's own fonts: Noto Sans for Latin text and Noto Sans Bengali beside it,
// bundled into the resources so that every machine draws Bengali the same way.
namespace Fonts {
inline constexpr auto latinFamily = "Noto Sans";
inline constexpr auto bengaliFamily = "Noto Sans Bengali";

// Registers every bundled font with the font database; returns the families added.
QStringList registerBundled();
// The application font: Noto Sans Bengali for Bengali, Noto Sans for Latin text.
QFont applicationFont(qreal pointSize = 10);
// Path of a bundled font file in the resources ("NotoSansBengali-Regular.ttf").
QString resourcePath(const QString& fileName);
} // namespace Fonts

} // namespace brovan
