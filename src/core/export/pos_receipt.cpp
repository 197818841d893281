#include "core/export/pos_receipt.h"

#include "core/export/esc_pos_builder.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/business_day.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// The places money prints with: the company's money decimals, as on every other output.
int receiptDecimals()
{
    return Fmt::moneyDecimals() != 0 ? 2 : 0;
}
} // namespace

QString receiptAmount(double value)
{
    // The same figure the card, the A4 page and the screens show (Fmt's rounding, its
    // lakh grouping and the company's money decimals), in Latin digits and without the
    // taka sign, which the printer's code page lacks: 49.995 prints 50.00 here too.
    value = Rounding::finiteOr0(value);
    const int decimals = receiptDecimals();
    const QString text = Fmt::grouped(std::abs(value), decimals);
    const bool zero = Rounding::halfUp(std::abs(value), decimals) == 0;
    return value < 0 && !zero ? u"-"_s + text : text;
}

namespace {
// A quantity keeps two places whatever the money decimals are: 0.5 kg is not 1.
QString receiptQuantity(double value)
{
    value = Rounding::finiteOr0(value);
    const QString text = Fmt::grouped(std::abs(value), 2);
    return value < 0 && Rounding::halfUp(std::abs(value), 2) != 0 ? u"-"_s + text : text;
}
} // namespace

QByteArray buildPosReceipt(const PosReceipt& r)
{
    const QString rule(EscPosBuilder::columns, u'-');
    EscPosBuilder b;
    b.init().align(1).size(2, 2).bold(true).line(r.businessName).size(1, 1).bold(false);
    if (!r.address.isEmpty())
        b.line(r.address);
    if (!r.phone.isEmpty())
        b.line(u"Ph: "_s + r.phone);
    if (!r.bin.isEmpty())
        b.line(u"BIN: "_s + r.bin);
    b.line(rule).align(0);
    const QDate d = BusinessDay::dayOf(r.date);
    const QString date = u"%1/%2/%3"_s.arg(d.day(), 2, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.year());
    b.twoColumns(u"Inv: "_s + r.documentNumber, date);
    if (!r.customer.isEmpty())
        b.line(u"Customer: "_s + r.customer);
    b.line(rule);
    for (const auto& item : r.lines) {
        b.line(item.name);
        b.twoColumns(u"  "_s + receiptQuantity(item.quantity) + u" x "_s + receiptAmount(item.unitPrice), receiptAmount(item.lineTotal));
    }
    b.line(rule).twoColumns(u"Subtotal"_s, receiptAmount(r.subtotal));
    // A discount or VAT is a row when it prints as more than nothing, as on the A4
    // invoice: 0.004 is neither "Discount -0.00" nor "VAT 0.00" (nor "-0" in whole taka).
    const int places = receiptDecimals();
    if (Rounding::halfUp(r.discount, places) > 0)
        b.twoColumns(u"Discount"_s, u"-"_s + receiptAmount(r.discount));
    if (Rounding::halfUp(r.vat, places) > 0)
        b.twoColumns(u"VAT"_s, receiptAmount(r.vat));
    b.bold(true).size(1, 2).twoColumns(u"TOTAL"_s, receiptAmount(r.total)).size(1, 1).bold(false);
    if (r.paid) {
        b.twoColumns(u"Paid"_s, receiptAmount(*r.paid));
        // Due or change of the printed figures, so the three lines add up on paper: in
        // whole taka too, where a total of 100.40 prints 100 and paying 100 leaves nothing.
        const int decimals = receiptDecimals();
        const double rest = Rounding::halfAway(r.total, decimals) - Rounding::halfAway(*r.paid, decimals);
        const double least = decimals == 0 ? 0.5 : 0.005;
        if (rest > least)
            b.twoColumns(u"Due"_s, receiptAmount(rest));
        else if (rest < -least)
            b.twoColumns(u"Change"_s, receiptAmount(-rest));
    }
    b.line(rule).align(1).line(u"Thank you! Please come again."_s).feed(1).line(u"Brovan Business"_s);
    b.cut();
    return b.build();
}

} // namespace brovan
