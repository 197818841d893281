#pragma once

#include "features/sales/data/returnable_line.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brovan {

// One received line of a goods received note as the server returns it.
struct GrnLookupItem : ReturnableLine {
    double quantityReceived = 0;
    double unitCost = 0;
    std::optional<double> vatRate; // percent; none when the server gives none
    double returnable() const { return returnableOf(quantityReceived); }
};

// A goods received note as the server returns it, the ground of a purchase return.
struct GrnLookup {
    QString id;
    QString grnNumber;
    std::optional<QString> contactId;
    // The first "warehouseId" among the items: the server keeps the warehouse per line,
    // a return goes out of one.
    std::optional<QString> warehouseId;
    QList<GrnLookupItem> items;

    static GrnLookup fromJson(const QJsonObject& o);
    // What the returns of a product took back, taken off its lines in turn, each at most
    // what it received (as a sale's lines are). Run once, after the returns made here are in.
    void shareReturnedByProduct();
};

// One line of a purchase return: a received line with the quantity that goes back.
struct PurchaseReturnLine {
    std::optional<QString> productId;
    QString description;
    double quantity = 0;
    double unitCost = 0;
    std::optional<double> vatRate;

    // "productId" and "vatRate" only when present.
    QJsonObject toJson() const;
};

// One past purchase return as the returns list shows it.
struct PurchaseReturnRow {
    QString id;
    QString number;
    QString date; // the date part of the server's text
    double total = 0;
    std::optional<QString> supplierName;
    std::optional<int> lineCount; // when the answer carries its lines

    static PurchaseReturnRow fromJson(const QJsonObject& o);
};

} // namespace brovan
