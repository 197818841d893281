#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace brovan {

// The current stock of one goods product on the server.
struct StockLevel {
    QString id;
    double stockQty = 0;
    double reorderLevel = 0;
    static StockLevel fromJson(const QJsonObject& o);
};

// One row of a product's stock ledger on the server.
struct StockMovementRow {
    QString id;
    QDateTime movementDate;
    QString movementType;
    double quantity = 0;
    double unitCost = 0;
    std::optional<QString> referenceType;
    std::optional<QString> referenceId;
    std::optional<QString> refNumber;
    std::optional<QString> notes;
    std::optional<QString> warehouseName;
    double runningBalance = 0;
    // The request id of the write that made the movement, where the server gives it
    // back: what ties the row to a movement this device wrote.
    std::optional<QString> clientRequestId;
    static StockMovementRow fromJson(const QJsonObject& o);
    bool isInbound() const;
};

namespace catalogue {

// One variant of a product as the variant API sends it. Attributes keep the server's
// order; every key and value is held as text. A namespace of its own keeps it apart
// from the row class of the local product_variants table, which has the same name.
struct ProductVariant {
    QString id;
    QString productId;
    QString sku;
    std::optional<QString> barcode;
    QList<QPair<QString, QString>> attributes;
    std::optional<double> salePrice;
    std::optional<double> costPrice;
    std::optional<double> wholesalePrice;
    bool isActive = true;
    double currentStock = 0;
    static ProductVariant fromJson(const QJsonObject& o);
};

} // namespace catalogue

} // namespace brovan
