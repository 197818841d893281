// Restaurant, showroom, pharmacy and CRM rows from the server's change log.

#include "core/database/db_connection.h"
#include "core/sync/apply/entity_mappers.h"
#include "core/sync/apply/mapper_reads.h"
#include "core/sync/apply/mapper_steps.h"
#include "core/sync/sync_exceptions.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::mappers {

using namespace mapper;

// Turns server JSON rows for restaurants, showrooms, pharmacies, projects, deliveries and leads
// into local table rows. Plain rows go through upsertMapped with a lambda that fills the values.
// Restaurant orders, showroom sales and pharmacy batches drive a HeaderUpsert by hand: check the
// server id, resolve references, locate the local row, then write, returning 0 if they stop early.
// Order items work on the context directly and need their order's local id, so the order comes
// first. Here references are resolved to local ids, and what happens to an unresolved one differs
// by table.
int upsertRestaurantTable(MapperContext& cx, const QJsonObject& row)
{
    return upsertMapped(cx, row, u"restaurant_tables"_s, {u"RestaurantTable"_s}, [&](MappedValues& v) {
        v.set(u"name"_s, textOr(row.value(u"name"_s), QString()));
        v.set(u"section"_s, text(row.value(u"section"_s)));
        // A table sent without a capacity gets 4 seats, and one without a status counts as free.
        v.set(u"capacity"_s, intOr(row.value(u"capacity"_s), 4));
        v.set(u"status"_s, textOr(row.value(u"status"_s), u"free"_s));
        v.set(u"is_active"_s, asBool(row.value(u"isActive"_s), true, u"isActive"));
    });
}

int upsertRestaurantOrder(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"restaurant_orders"_s);
    // Without a server id the row could not be matched again later, so it is dropped before any
    // lookup.
    if (!h.hasServerId())
        return 0;
    // The result may be empty, for an order without a table or one whose table has not arrived.
    // The order is still stored, with a null table_id.
    const auto table = cx.resolve(u"restaurant_tables"_s, row.value(u"tableId"_s));
    if (!h.locate({u"RestaurantOrder"_s}))
        return 0;
    // Absence is tested before wholeOf is called, because its optional is dereferenced below and
    // an empty one must not be. An unknown guest count stays null and does not become 0.
    const QJsonValue guests = row.value(u"guestCount"_s);
    MappedValues& v = h.values();
    v.set(u"order_number"_s, textOr(row.value(u"orderNumber"_s), QString()));
    v.set(u"table_id"_s, table ? QVariant(*table) : QVariant());
    v.set(u"order_type"_s, textOr(row.value(u"orderType"_s), u"dine_in"_s));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"open"_s));
    v.set(u"customer_name"_s, text(row.value(u"customerName"_s)));
    v.set(u"customer_phone"_s, text(row.value(u"customerPhone"_s)));
    v.set(u"delivery_charge"_s, figureOf(row.value(u"deliveryCharge"_s)));
    v.set(u"guest_count"_s,
        isAbsent(guests) ? QVariant() : QVariant(qint64(*wholeOf(guests, u"guestCount"_s))));
    v.set(u"subtotal"_s, figureOf(row.value(u"subtotal"_s)));
    // Two spellings of the key are accepted, the first taking precedence: with discountAmount 50
    // and discount 40, 50 is stored.
    v.set(u"discount"_s, figureOf(firstOf(row, {u"discountAmount", u"discount"})));
    v.set(u"total_amount"_s, figureOf(row.value(u"totalAmount"_s)));
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    return h.write();
}

void upsertRestaurantOrderItem(MapperContext& cx, qint64 orderId, const QString& rowId, const QJsonObject& row)
{
    // Runs before any lookup or write, so an item held back because its order still has a queued
    // change leaves nothing half done.
    cx.parkWhileParentPending({u"RestaurantOrder"_s}, orderId, u"restaurant order item "_s + rowId);
    const auto product = cx.resolve(u"products"_s, row.value(u"productId"_s));
    MappedValues v;
    v.set(u"remote_id"_s, rowId);
    v.set(u"order_id"_s, orderId);
    // An unresolved product gives null; the line still carries its own name and prices.
    v.set(u"product_id"_s, product ? QVariant(*product) : QVariant());
    v.set(u"name"_s, lineName(row));
    v.set(u"quantity"_s, figureOf(row.value(u"quantity"_s)));
    v.set(u"unit_price"_s, figureOf(row.value(u"unitPrice"_s)));
    v.set(u"line_total"_s, lineTotal(row));
    v.set(u"kot_status"_s, textOr(row.value(u"kotStatus"_s), u"pending"_s));
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    // A kitchen-ticket status or a void made here and not pushed yet stays as it is.
    const QStringList guard{u"RestaurantOrderItem"_s, u"RestaurantItemVoid"_s};
    auto t = cx.locate(u"restaurant_order_items"_s, rowId, guard);
    // Reached only when no local row carries this rowId and nothing told us to skip. The search is
    // limited to this order and compares against v, so v must be completely filled by now.
    if (!t.id && !t.skip) {
        // An item sent from here whose answer was lost, returned without its request id.
        t.id = cx.adoptableLine(u"restaurant_order_items"_s, u"order_id"_s, orderId, v);
        // The earlier locate found no row and so could not check queued edits for this one; the
        // adopted line needs its own check.
        if (t.id && cx.editQueued(guard, *t.id)) {
            cx.connection().execute(
                u"UPDATE restaurant_order_items SET remote_id = ? WHERE id = ?"_s, {rowId, *t.id});
            return;
        }
    }
    if (t.skip)
        return;
    cx.write(u"restaurant_order_items"_s, t.id, v);
}

int upsertBikeModel(MapperContext& cx, const QJsonObject& row)
{
    // A model added here: its queued edit wins, and its echo finds it by request id.
    return upsertMapped(cx, row, u"bike_models"_s, {u"BikeModel"_s}, [&](MappedValues& v) {
        // The server's model field is preferred as the name, with name as the second choice.
        v.set(u"name"_s, textOr(firstOf(row, {u"model", u"name"}), QString()));
        v.set(u"brand"_s, text(row.value(u"brand"_s)));
        v.set(u"price"_s, figureOf(row.value(u"price"_s)));
        v.set(u"is_active"_s, asBool(row.value(u"isActive"_s), true, u"isActive"));
    });
}

int upsertShowroomSale(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"showroom_sales"_s);
    if (!h.hasServerId())
        return 0;
    const QJsonValue contactRef = firstOf(row, {u"contactId", u"customerId"});
    // Yields a plain id, not an optional as resolve does: a sale has to have its customer, while
    // the bike model below may be missing.
    const qint64 customer = h.requireParent(u"customers"_s, contactRef, u"showroom_sales"_s, u"contact"_s);
    if (!h.locateEcho({u"ShowroomSale"_s}, {u"ShowroomSale"_s}))
        return 0;
    // In each of these lists the column comes first and the JSON keys follow in order of
    // preference. For bike_price that means bikePrice, then salePrice. The last argument is the
    // reader that converts the value found.
    h.setKept({u"sale_number", u"saleNumber"}, readTextOr(QString()));
    h.values().set(u"customer_id"_s, customer);
    // The reader turns the server's reference into a local id, or null when the model is not known
    // here.
    h.setKept({u"bike_model_id", u"bikeModelId"}, [&cx](const QJsonValue& ref) {
        const auto model = cx.resolve(u"bike_models"_s, ref);
        return model ? QVariant(*model) : QVariant();
    });
    h.setKept({u"bike_name", u"bikeName", u"modelName"}, readTextOr(QString()));
    h.setKept({u"bike_color", u"bikeColor", u"color"}, text);
    h.setKept({u"engine_number", u"engineNumber"}, text);
    h.setKept({u"chassis_number", u"chassisNumber"}, text);
    h.setKept({u"registration_number", u"registrationNumber"}, text);
    h.setKept({u"sale_date", u"saleDate"}, dateOrNow);
    h.setKept({u"bike_price", u"bikePrice", u"salePrice"}, figureOf);
    h.setKept({u"down_payment", u"downPayment"}, figureOf);
    h.setKept({u"principal", u"principal"}, figureOf);
    h.setKept({u"payment_type", u"paymentType"}, readTextOr(u"installment"_s));
    // A duration that yields no whole number is stored as 0, so the column holds a number whenever
    // the key is read.
    h.setKept({u"duration_months", u"durationMonths"},
        [](const QJsonValue& x) { return qint64(wholeOf(x, u"durationMonths"_s).value_or(0)); });
    h.setKept({u"interest_rate_monthly", u"interestRateMonthly"}, figureOf);
    // Interest, payable, instalment, collected and due are each copied from the row. None is
    // derived from another here, so they agree only as far as the server's figures do.
    h.setKept({u"total_interest", u"totalInterest"}, figureOf);
    h.setKept({u"total_payable", u"totalPayable"}, figureOf);
    h.setKept({u"emi_amount", u"emiAmount"}, figureOf);
    h.setKept({u"total_collected", u"totalCollected"}, figureOf);
    h.setKept({u"total_due", u"totalDue"}, figureOf);
    h.setKept({u"status", u"status"}, readTextOr(u"active"_s));
    h.setKept({u"notes", u"notes"}, text);
    // A sale made here sends neither its number nor its bike name nor the plan's
    // figures: their echo must not blank them.
    h.keepColumnsTheRowLeavesOut();
    // Has to stay last: the step before it settles which columns the row left out, and that needs
    // all the setKept calls to have been made.
    return h.write();
}

int upsertPharmacyBatch(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"pharmacy_batches"_s);
    if (!h.hasServerId())
        return 0;
    const auto product = cx.resolve(u"products"_s, row.value(u"productId"_s));
    // The one column of the batch set through setKept; those set directly on v below take the
    // row's value or its fallback even when the key is missing.
    h.setKept({u"product_name", u"productName"}, readTextOr(QString()));
    MappedValues& v = h.values();
    v.set(u"batch_number"_s, textOr(row.value(u"batchNumber"_s), QString()));
    v.set(u"expiry_date"_s, dateOrNow(row.value(u"expiryDate"_s)));
    v.set(u"quantity"_s, figureOf(row.value(u"quantity"_s)));
    // Without a received quantity the current one stands in: a row with only quantity 30 stores 30
    // in both columns.
    v.set(u"received_quantity"_s, figureOf(firstOf(row, {u"receivedQuantity", u"quantity"})));
    v.set(u"mrp"_s, figureOf(row.value(u"mrp"_s)));
    v.set(u"cost_price"_s, figureOf(row.value(u"costPrice"_s)));
    if (!h.locate({u"PharmacyBatch"_s}))
        return 0;
    // The name is not sent with a batch made here: its echo keeps the local one.
    h.keepColumnsTheRowLeavesOut();
    // The product is decided only now because h.id() is known after locate. A new batch with an
    // unresolved product stores 0 as the "not yet known" mark. If the product later resolves to
    // 17, the 0 becomes 17; a later reference to 18 leaves 17 in place.
    if (!h.id()) {
        v.set(u"product_id"_s, product.value_or(0));
    } else if (product && cx.columnOf(u"pharmacy_batches"_s, u"product_id"_s, *h.id()).toLongLong() == 0) {
        // A batch stored before its product arrived gets the product once it resolves; a
        // product chosen here is never replaced.
        v.set(u"product_id"_s, *product);
    }
    return h.write();
}

int upsertProject(MapperContext& cx, const QJsonObject& row)
{
    return upsertMapped(cx, row, u"projects"_s, {u"Project"_s}, [&](MappedValues& v) {
        const auto customer = cx.resolve(u"customers"_s, row.value(u"customerId"_s));
        v.set(u"code"_s, text(row.value(u"code"_s)));
        v.set(u"name"_s, textOr(row.value(u"name"_s), QString()));
        // An unresolved customer leaves the column out of the values altogether, unlike the table
        // of a restaurant order, which is set to null.
        if (customer)
            v.set(u"customer_id"_s, *customer);
        v.set(u"budget"_s, figureOf(row.value(u"budget"_s)));
        v.set(u"start_date"_s, date(row.value(u"startDate"_s)));
        v.set(u"end_date"_s, date(row.value(u"endDate"_s)));
        v.set(u"status"_s, textOr(row.value(u"status"_s), u"planning"_s));
    });
}

int upsertDelivery(MapperContext& cx, const QJsonObject& row)
{
    // Details, status and driver are queued as separate kinds of change but share one row, so any
    // of the three has to guard it.
    const QStringList guard{u"Delivery"_s, u"DeliveryStatus"_s, u"DeliveryDriver"_s};
    return upsertMapped(cx, row, u"deliveries"_s, guard, [&](MappedValues& v) {
        v.set(u"tracking_code"_s, text(row.value(u"trackingCode"_s)));
        v.set(u"recipient_name"_s, textOr(row.value(u"recipientName"_s), QString()));
        v.set(u"recipient_phone"_s, textOr(row.value(u"recipientPhone"_s), QString()));
        v.set(u"recipient_address"_s, textOr(row.value(u"recipientAddress"_s), QString()));
        v.set(u"area"_s, text(row.value(u"area"_s)));
        v.set(u"cod_amount"_s, figureOf(row.value(u"codAmount"_s)));
        v.set(u"delivery_charge"_s, figureOf(row.value(u"deliveryCharge"_s)));
        v.set(u"status"_s, textOr(row.value(u"status"_s), u"pending"_s));
        v.set(u"notes"_s, text(row.value(u"notes"_s)));
        v.set(u"driver_name"_s, text(row.value(u"driverName"_s)));
        v.set(u"driver_phone"_s, text(row.value(u"driverPhone"_s)));
    });
}

int upsertLead(MapperContext& cx, const QJsonObject& row)
{
    // A stage move is queued apart from an edit of the lead, so both kinds are named; the row
    // carries the stage along with everything else.
    return upsertMapped(cx, row, u"leads"_s, {u"Lead"_s, u"LeadStage"_s}, [&](MappedValues& v) {
        v.set(u"name"_s, textOr(row.value(u"name"_s), QString()));
        v.set(u"phone"_s, text(row.value(u"phone"_s)));
        v.set(u"email"_s, text(row.value(u"email"_s)));
        // A lead without a source is filed under "other", and one without a stage starts as "new".
        v.set(u"source"_s, textOr(row.value(u"source"_s), u"other"_s));
        v.set(u"product_interest"_s, text(row.value(u"productInterest"_s)));
        v.set(u"stage"_s, textOr(row.value(u"stage"_s), u"new"_s));
        v.set(u"estimated_value"_s, figureOf(row.value(u"estimatedValue"_s)));
        v.set(u"notes"_s, text(row.value(u"notes"_s)));
    });
}

} // namespace brovan::mappers
