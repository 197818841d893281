#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

namespace brovan {

// One element of a laid-out Code 128 symbol: a bar or a space (dark or light), or the
// box of the human-readable text under the bars.
struct Code128Element {
    QRectF rect;
    bool dark = false;
    bool isText = false;
    QString text;
};

// Our own Code 128 encoder. It uses all three code sets (A for control characters, B
// for lower case, C for digit pairs) and finds the symbol with the fewest symbol
// characters by a shortest path over (position, code set), with shifts; no GS1 (FNC1)
// and no escapes. A value is 1 to 1,000 characters of ASCII (0 to 127); anything else
// is refused, so a caller can tell the user before it builds a document.
class Code128 {
public:
    static constexpr int maxLength = 1000;
    static constexpr int quietModules = 10;

    enum class Refusal { None, Empty, TooLong, OutsideSet };
    static Refusal check(const QString& value);
    static bool isValid(const QString& value) { return check(value) == Refusal::None; }

    // The symbol's values: start, data (with set changes and shifts), check, stop.
    // None when the value is refused.
    static std::optional<QList<int>> encode(const QString& value);
    // The bar and space widths (in modules) of a list of symbol values, dark first.
    static QList<int> widths(const QList<int>& symbols);
    // Modules of a symbol with its quiet zones.
    static int totalModules(const QList<int>& symbols);

    // The symbol laid out in a box: bars and spaces across the width, quiet zones of
    // ten modules included; with text on, the last textHeight units of the box hold
    // the human-readable value. Nothing for a refused value.
    static QList<Code128Element> layout(const QString& value, const QRectF& box, bool withText, double textHeight);
    // The text shown under the bars: control characters as blanks.
    static QString humanReadable(const QString& value);
};

} // namespace brovan
