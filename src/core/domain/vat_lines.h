#pragma once

#include <QList>

namespace brovan {

// One document line before discount and VAT. VAT is exclusive: charged on the amount
// after discount and added on top.
struct VatLineInput {
    double quantity = 0;
    double unitPrice = 0;
    double discountPct = 0; // of the gross amount; not limited to 0..100
    double vatRate = 0;     // percent; not above 0 counts as 0
};

// Every field a multiple of 1/10000.
struct VatLineResult {
    double gross = 0;
    double discount = 0;
    double vat = 0;
    double total = 0;
};

struct VatTotals {
    double subtotal = 0;
    double vat = 0;
    double total = 0;
};

// Each intermediate amount is rounded half up to four decimals, in this order:
// gross, discount, net, VAT, total.
VatLineResult splitVatLine(const VatLineInput& line);
// Lines summed in list order and each sum rounded once at the end; the document's
// own discount is the caller's.
VatTotals sumVatLines(const QList<VatLineInput>& lines);

} // namespace brovan
