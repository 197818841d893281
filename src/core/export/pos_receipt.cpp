#include "core/export/pos_receipt.h"

#include "core/export/esc_pos_builder.h"
#include "core/utils/rounding.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString receiptAmount(double value)
{
    // The fixed-point text of the number itself, as the total and the paid amount are
    // compared: 1000.005 is stored a hair below the half and prints 1,000.00, so it sits
    // beside Paid 1,000.00 with no Due line, as the ±0.01 rule below decides.
    QString fixed = QString::number(Rounding::finiteOr0(value), 'f', 2);
    if (fixed == u"-0.00"_s)
        fixed = u"0.00"_s;
    const qsizetype dot = fixed.indexOf(u'.');
    QString digits = fixed.left(dot);
    const QString decimals = fixed.mid(dot + 1);
    QString sign;
    if (digits.startsWith(u'-')) {
        sign = u"-"_s;
        digits.remove(0, 1);
    }
    QString grouped;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += u',';
        grouped += digits.at(i);
    }
    return sign + grouped + u'.' + decimals;
}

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
    const QDate d = r.date.date();
    const QString date = u"%1/%2/%3"_s.arg(d.day(), 2, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.year());
    b.twoColumns(u"Inv: "_s + r.documentNumber, date);
    if (!r.customer.isEmpty())
        b.line(u"Customer: "_s + r.customer);
    b.line(rule);
    for (const auto& item : r.lines) {
        b.line(item.name);
        b.twoColumns(u"  "_s + receiptAmount(item.quantity) + u" x "_s + receiptAmount(item.unitPrice), receiptAmount(item.lineTotal));
    }
    b.line(rule).twoColumns(u"Subtotal"_s, receiptAmount(r.subtotal));
    if (r.discount > 0)
        b.twoColumns(u"Discount"_s, u"-"_s + receiptAmount(r.discount));
    if (r.vat > 0)
        b.twoColumns(u"VAT"_s, receiptAmount(r.vat));
    b.bold(true).size(1, 2).twoColumns(u"TOTAL"_s, receiptAmount(r.total)).size(1, 1).bold(false);
    if (r.paid) {
        b.twoColumns(u"Paid"_s, receiptAmount(*r.paid));
        const double rest = r.total - *r.paid;
        if (rest > 0.01)
            b.twoColumns(u"Due"_s, receiptAmount(rest));
        else if (rest < -0.01)
            b.twoColumns(u"Change"_s, receiptAmount(-rest));
    }
    b.line(rule).align(1).line(u"Thank you! Please come again."_s).feed(1).line(u"Brovan Business"_s);
    b.cut();
    return b.build();
}

} // namespace brovan
