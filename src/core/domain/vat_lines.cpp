/*
 * Works out VAT per line and adds up the already rounded line amounts, so the totals follow the
 * lines.
 */
#include "core/domain/vat_lines.h"

#include "core/utils/rounding.h"

#include <cmath>

namespace brovan {

namespace {
double r4(double x) { return Rounding::halfUp(x, 4); }
}

VatLineResult splitVatLine(const VatLineInput& line)
{
    const double rate = line.vatRate > 0 ? line.vatRate : 0.0; // NaN fails the test too
    VatLineResult r;
    r.gross = r4(line.quantity * line.unitPrice);
    r.discount = r4(line.discountPct * r.gross / 100);
    // 3 at 10 less 10 % nets 27; at 5 % VAT is 1.35, total 28.35.
    const double net = r4(r.gross - r.discount);
    r.vat = r4(rate * net / 100);
    r.total = r4(net + r.vat);
    return r;
}

VatTotals sumVatLines(const QList<VatLineInput>& lines)
{
    double gross = 0, vat = 0, total = 0;
    for (const auto& line : lines) {
        const auto r = splitVatLine(line);
        gross += r.gross;
        vat += r.vat;
        total += r.total;
    }
    // Clears the binary noise of adding doubles, such as 0.1 + 0.2.
    return {r4(gross), r4(vat), r4(total)};
}

} // namespace brovan
