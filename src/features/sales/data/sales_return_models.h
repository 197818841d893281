#pragma once

#include "features/sales/data/returnable_line.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brovan {

// One returned line as the return screen builds it.
struct ReturnLine {
    std::optional<QString> productId;
    QString description;
    double quantity = 0;
    double unitPrice = 0;
    double vatRate = 0; // percent

    // "productId" only when present; "vatRate" always, also when 0.
    QJsonObject toJson() const;
};

// One line of the sale found by its number.
struct SaleLookupItem : ReturnableLine {
    double quantitySold = 0;
    double unitPrice = 0;
    double vatRate = 0; // percent
    double returnable() const { return returnableOf(quantitySold); }
};

// A past sale found by its invoice number.
struct SaleLookup {
    QString invoiceNumber;
    QString invoiceDate; // the date part of the server's date, as text
    std::optional<QString> contactId; // none for a walk-in sale
    std::optional<QString> contactName;
    double total = 0;
    // What was paid on the sale and not yet given back, when the server says: a cash
    // refund gives back no more.
    std::optional<double> paid;
    QList<SaleLookupItem> items;

    static SaleLookup fromJson(const QJsonObject& o);
};

// The server's answer to a return.
// What `quantity` units of a sold line come back at, VAT included, worked out as the sale
// worked its line out: the net of those units to four decimals, its VAT to four, their sum
// to four. A return's refund is the sum of its lines, rounded once to the paisa, so a whole
// return gives back what the sale billed and the figure shown is the one the server books.
double returnedLineValue(double quantity, double unitNet, double vatRate);

// The key a return of a sale is held under while its answer is in doubt: the sale's
// number and the lines returned (each by its product's server id, else its description,
// with its quantity). Both return screens name a return so: a lost return retried from
// the other screen is that same return, and another return of the same sale is another.
QString saleReturnWriteKey(const QString& invoiceNumber, const QList<ReturnLine>& lines);
// What the keys of every return of the sale start with, whatever its lines.
QString saleReturnWritePrefix(const QString& invoiceNumber);

struct ReturnResult {
    double refund = 0;
    double cashRefund = 0;
    double creditApplied = 0;
    std::optional<int> lineCount; // when the answer carries it

    static ReturnResult fromJson(const QJsonObject& o);
};

} // namespace brovan
