#pragma once

#include "core/utils/rounding.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace brovan {

// One line of a server sales order.
struct SalesOrderLineModel {
    QString id;
    QString description;
    double quantity = 0; // ordered
    double deliveredQuantity = 0; // delivered so far

    // The server's delivered quantity is a sum of steps and carries their binary dust
    // (ten deliveries of 0.1 against 1 leave 1.1e-16): a line delivered in full has
    // nothing left, not a rest of "0.0000" to deliver.
    double remaining() const { return Rounding::dropQuantityDust(quantity - deliveredQuantity); }
    static SalesOrderLineModel fromJson(const QJsonObject& o);
};

// One sales order as the server keeps it (not the local-first order of the form).
struct SalesOrderModel {
    QString id;
    QString orderNumber;
    std::optional<QString> contactName;
    std::optional<QString> contactPhone;
    std::optional<QDateTime> orderDate;
    QString status = QStringLiteral("draft");
    QString fulfillmentStatus = QStringLiteral("unfulfilled");
    double totalAmount = 0;
    QList<SalesOrderLineModel> items;

    // Fails with JsonFormatError without a text "id" or with a line that is not an object.
    static SalesOrderModel fromJson(const QJsonObject& o);
};

// One delivery note of a server sales order.
struct DeliveryNoteModel {
    QString id;
    QString deliveryNumber;
    std::optional<QString> orderNumber;
    std::optional<QString> contactName;
    std::optional<QDateTime> deliveryDate;
    qint64 itemCount = 0;
    double totalQty = 0;
    std::optional<QString> reversalOfId; // set on a note that reverses another
    std::optional<QDateTime> reversedAt; // set on a note that has been reversed

    static DeliveryNoteModel fromJson(const QJsonObject& o);
};

// One line of a delivery to record: the order line's server id and the quantity.
struct DeliveryRequestLine {
    QString salesOrderItemId;
    double quantity = 0;
};

} // namespace brovan

Q_DECLARE_METATYPE(brovan::SalesOrderModel)
Q_DECLARE_METATYPE(brovan::DeliveryNoteModel)
