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
// The application font's size in English.
inline constexpr qreal applicationPointSize = 10;
// The application font: Noto Sans Bengali for Bengali, Noto Sans for Latin text.
QFont applicationFont(qreal pointSize = applicationPointSize);
// Sets the application font for the language in force (its text scale applied: Bengali
// draws larger) and again at every language switch, so texts outside the views (the
// tray menu, message boxes) follow the language as the views do. Once per process.
void followLanguage();
// Path of a bundled font file in the resources ("NotoSansBengali-Regular.ttf").
QString resourcePath(const QString& fileName);
} // namespace Fonts

} // namespace brovan
