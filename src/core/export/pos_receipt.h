#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace brovan {

// One printed item of a receipt.
struct EscPosLine {
    QString name;
    double quantity = 0;
    double unitPrice = 0;
    double lineTotal = 0;
};

struct PosReceipt {
    QString businessName;
    QString address;
    QString phone;
    QString bin;
    QString documentNumber;
    QDateTime date;
    QString customer;
    QList<EscPosLine> lines;
    double subtotal = 0;
    double discount = 0;
    double vat = 0;
    double total = 0;
    // None for a document that takes no payment (a quotation): no Paid, Due or Change line.
    std::optional<double> paid;
};

// The 48-column thermal receipt of a sale or purchase document, as ESC/POS bytes.
QByteArray buildPosReceipt(const PosReceipt& receipt);
// 1234567.5 → "12,34,567.50": the money figure as every other output shows it, in
// Latin digits and with no currency sign.
QString receiptAmount(double value);

} // namespace brovan
