#pragma once

#include "core/l10n/localization.h"
#include "core/ui/return_steps.h"
#include "core/utils/fmt.h"

#include <QString>

#include <cmath>

namespace brovan {

// What a return screen's steps say of the looked-up document's lines (a sale's, a goods
// received note's). The steps are kept by line position; a position the document does
// not have is none of its lines and is passed over.

// Each chosen quantity with its line, in the order the lines were first touched (the
// order they are sent in). Lines stepped back to 0 come too.
template <class Lines, class F>
void forEachChosenLine(const ReturnSteps& steps, const Lines& lines, F&& f)
{
    for (const auto& [p, q] : steps.entries())
        if (p >= 0 && p < lines.size())
            f(lines[p], q);
}

// One unit more (up to what the line can still take back) or less of a line; false when
// nothing changed.
template <class Lines>
bool stepLineUp(ReturnSteps& steps, const Lines& lines, int position)
{
    return position >= 0 && position < lines.size() && steps.increase(position, lines[position].returnable());
}

template <class Lines>
bool stepLineDown(ReturnSteps& steps, const Lines& lines, int position)
{
    return position >= 0 && position < lines.size() && steps.decrease(position);
}

// A money figure of a return screen, grouped in the page's digits (the texts around it
// carry the taka sign, as every other money figure on the pages shows it); a figure that
// is not finite shows as 0.
inline QString returnMoneyText(double v)
{
    return Fmt::amount(std::isfinite(v) ? v : 0);
}

// The rate a line was charged VAT at, as it follows the line's own figures (" · VAT 5%").
inline QString lineVatNote(double rate)
{
    return QStringLiteral(" · ") + Localization::instance().t(QStringLiteral("auto.vat")) + QStringLiteral(" ")
        + Fmt::localiseDigits(QString::number(rate, 'f', 0)) + QStringLiteral("%");
}

} // namespace brovan
