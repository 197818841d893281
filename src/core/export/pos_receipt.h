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
// 1234567.5 → "1,234,567.50": two decimals, thousands grouping, no currency sign.
QString receiptAmount(double value);

} // namespace brovan
