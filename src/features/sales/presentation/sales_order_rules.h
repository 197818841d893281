#pragma once

#include "features/sales/data/sales_order_models.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brovan {

// The rules of the sales-order and delivery-note screens, pure so that tables of cases
// can hold them.
namespace SalesOrderRules {

// The actions an order offers, in menu order: "confirm", "delivery", "invoice".
QStringList actionsFor(const QString& status, const QString& fulfillment);

// Label key of an order status ("draft" → "auto.status_draft"); an unknown code is its
// own label. The codes of the status menu, in its order.
QString statusLabelKey(const QString& status);
QStringList statusCodes();
// Colour role of a status: "muted", "accent", "purple", "success", "destructive".
QString statusTone(const QString& status);
// Fulfilment: "unfulfilled" reads as reserved (amber), "partially_delivered" as partial
// (cyan), "fulfilled" as delivered (green); an unknown code as itself in amber.
QString fulfillmentLabelKey(const QString& fulfillment);
QString fulfillmentTone(const QString& fulfillment);

// Orders whose number or customer name holds the trimmed, lower-cased query, and whose
// status is the filter ("all" passes every one); in server order.
QList<SalesOrderModel> filterOrders(const QList<SalesOrderModel>& orders, const QString& query, const QString& status);

// Delivery notes whose number, customer name or order number holds the query.
QList<DeliveryNoteModel> filterNotes(const QList<DeliveryNoteModel>& notes, const QString& query);

enum class NoteStatus { ReversalRow, Active, Reversed };
NoteStatus noteStatus(const DeliveryNoteModel& note);
// Only an active note that is not a reversal can be reversed.
bool canReverse(const DeliveryNoteModel& note);

// A quantity on the delivery dialog: no decimals when whole, else four (2.5 → "2.5000").
QString deliveryQtyText(double q);
// The notes' total quantity: no decimals when whole, else two, plain digits.
QString totalQtyText(double q);

} // namespace SalesOrderRules

} // namespace brovan
