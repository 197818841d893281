// Sales and purchase documents, their lines, payments and recurring templates from the
// server's change log.

#include "core/database/db_connection.h"
#include "core/sync/apply/entity_mappers.h"
#include "core/sync/apply/json_coerce.h"
#include "core/sync/apply/mapper_reads.h"
#include "core/sync/sync_exceptions.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::mappers {

using namespace mapper;

namespace {

// Lines carried inside a header row: nested keys are read as they arrive.
std::vector<MappedValues> carriedLines(MapperContext& cx, const QJsonArray& items, bool unitCostFallback)
{
    std::vector<MappedValues> lines;
    for (const QJsonValue& e : items) {
        if (!e.isObject())
            continue;
        const QJsonObject item = e.toObject();
        MappedValues v;
        v.set(u"product_id"_s, cx.resolve(u"products"_s, item.value(u"productId"_s)).value_or(0));
        v.set(u"product_name"_s, textOr(item.value(u"description"_s), QString()));
        const double qty = figureOf(item.value(u"quantity"_s));
        const double price = figureOf(
            unitCostFallback ? firstOf(item, {u"unitPrice", u"unitCost"}) : item.value(u"unitPrice"_s));
        v.set(u"quantity"_s, qty);
        v.set(u"unit_price"_s, price);
        v.set(u"total"_s, finiteProduct(qty, price));
        lines.push_back(std::move(v));
    }
    return lines;
}

MappedValues documentLine(MapperContext& cx, const QJsonObject& row)
{
    MappedValues v;
    v.set(u"product_id"_s, cx.resolve(u"products"_s, row.value(u"productId"_s)).value_or(0));
    v.set(u"product_name"_s, lineName(row));
    v.set(u"quantity"_s, figureOf(row.value(u"quantity"_s)));
    v.set(u"unit_price"_s, figureOf(row.value(u"unitPrice"_s)));
    v.set(u"total"_s, lineTotal(row));
    return v;
}

void setIf(MappedValues& v, const QString& column, const std::optional<QVariant>& value)
{
    if (value)
        v.set(column, *value);
}

} // namespace

int upsertPurchaseOrder(MapperContext& cx, const QJsonObject& row)
{
    const auto sid = coerceStr(row.value(u"id"_s));
    if (!sid)
        return 0;
    const auto supplier = cx.resolve(u"customers"_s, row.value(u"contactId"_s));
    MappedValues v;
    v.set(u"remote_id"_s, *sid);
    v.set(u"order_no"_s, textOr(row.value(u"orderNumber"_s), QString()));
    if (supplier)
        v.set(u"supplier_id"_s, *supplier);
    setIf(v, u"date"_s, dateNowOrKeep(row.value(u"orderDate"_s)));
    v.set(u"expected_date"_s, date(row.value(u"expectedDeliveryDate"_s)));
    v.set(u"sub_total"_s, figureOf(row.value(u"subtotal"_s)));
    v.set(u"discount"_s, figureOf(firstOf(row, {u"discountAmount", u"discount"})));
    v.set(u"tax"_s, figureOf(firstOf(row, {u"taxAmount", u"tax"})));
    v.set(u"grand_total"_s, figureOf(row.value(u"totalAmount"_s)));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"pending"_s));
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    v.set(u"is_synced"_s, true);
    const auto t = cx.locate(u"purchase_orders"_s, *sid, {u"PurchaseOrder"_s});
    if (t.skip)
        return 0;
    const qint64 id = cx.write(u"purchase_orders"_s, t.id, v);
    const QJsonValue items = row.value(u"items"_s);
    if (items.isArray())
        cx.replaceCarriedLines(
            u"purchase_order_items"_s, u"purchase_order_id"_s, id, carriedLines(cx, items.toArray(), true));
    return 1;
}

void upsertPurchaseOrderItem(MapperContext& cx, qint64 orderId, const QString& rowId, const QJsonObject& row)
{
    cx.parkWhileParentPending({u"PurchaseOrder"_s}, orderId, u"purchase order item "_s + rowId);
    MappedValues v = documentLine(cx, row);
    v.set(u"purchase_order_id"_s, orderId);
    cx.upsertLine(u"purchase_order_items"_s, u"purchase_order_id"_s, orderId, rowId, v);
}

int upsertGrn(MapperContext& cx, const QJsonObject& row)
{
    const auto sid = coerceStr(row.value(u"id"_s));
    if (!sid)
        return 0;
    const auto supplier = cx.resolve(u"customers"_s, row.value(u"contactId"_s));
    if (!supplier)
        throw UnappliableChangeException(u"grn "_s + *sid + u": supplier "_s + refText(row.value(u"contactId"_s))
            + u" not in local DB yet"_s);
    MappedValues v;
    v.set(u"remote_id"_s, *sid);
    v.set(u"grn_no"_s, textOr(firstOf(row, {u"grnNumber", u"grnNo"}), QString()));
    v.set(u"supplier_id"_s, *supplier);
    v.set(u"date"_s, dateOrNow(row.value(u"receivedDate"_s)));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"received"_s));
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    v.set(u"total_amount"_s, figureOf(row.value(u"totalAmount"_s)));
    v.set(u"paid_amount"_s, figureOf(row.value(u"paidAmount"_s)));
    setCurrency(v, row);
    v.set(u"is_synced"_s, true);
    const auto t = cx.locate(u"goods_received_notes"_s, *sid, {u"GRN"_s}, &row, {u"GRN"_s});
    if (t.skip)
        return 0;
    // The echo gives a note made here the server's number: its movement rows follow.
    if (t.id)
        followDocumentNumber(cx, u"goods_received_notes"_s, u"grn_no"_s, *t.id, u"grn"_s, v.get(u"grn_no"_s).toString());
    cx.write(u"goods_received_notes"_s, t.id, v);
    return 1;
}

// A purchase return of the server: no device writes one, so the server's row is the row.
int upsertPurchaseReturn(MapperContext& cx, const QJsonObject& row)
{
    const auto sid = coerceStr(row.value(u"id"_s));
    if (!sid)
        return 0;
    const auto supplier = cx.resolve(u"customers"_s, row.value(u"contactId"_s));
    if (!supplier)
        throw UnappliableChangeException(u"purchase return "_s + *sid + u": supplier "_s
            + refText(row.value(u"contactId"_s)) + u" not in local DB yet"_s);
    MappedValues v;
    v.set(u"remote_id"_s, *sid);
    v.set(u"return_no"_s, textOr(firstOf(row, {u"returnNumber", u"grnNumber"}), QString()));
    v.set(u"supplier_id"_s, *supplier);
    v.set(u"grn_remote_id"_s, text(firstOf(row, {u"originalGrnId", u"grnId"})));
    v.set(u"date"_s, firstDateOrNow(row, {u"returnDate", u"receivedDate"}));
    // The server keeps a return's total as a negative receipt; here it is what it takes off.
    v.set(u"total_amount"_s, std::abs(figureOf(row.value(u"totalAmount"_s))));
    cx.write(u"purchase_returns"_s, cx.idByRemote(u"purchase_returns"_s, *sid), v);
    return 1;
}

int upsertInvoice(MapperContext& cx, const QJsonObject& row)
{
    const auto sid = coerceStr(row.value(u"id"_s));
    if (!sid)
        return 0;
    const auto customer = cx.resolve(u"customers"_s, row.value(u"contactId"_s));
    const auto t = cx.locate(u"invoices"_s, *sid, {u"Invoice"_s}, &row, {u"Invoice"_s});
    if (t.skip)
        return 0;
    MappedValues v;
    v.set(u"remote_id"_s, *sid);
    // A stored invoice keeps its number and totals against a record that names none
    // (an empty text, a zero): its stock movements and receipts name that number.
    const QString number = textOr(row.value(u"invoiceNumber"_s), QString()).trimmed();
    if (!t.id || !number.isEmpty())
        v.set(u"invoice_number"_s, number);
    if (customer)
        v.set(u"customer_id"_s, *customer);
    const auto setFigure = [&](const QString& column, const QJsonValue& value) {
        const double figure = figureOf(value);
        if (!t.id || figure != 0)
            v.set(column, figure);
    };
    setFigure(u"sub_total"_s, row.value(u"subtotal"_s));
    setFigure(u"grand_total"_s, row.value(u"totalAmount"_s));
    v.set(u"discount"_s, figureOf(row.value(u"discountAmount"_s)));
    // The VAT the server states for the sale, kept as it is: the receipt and the A4
    // invoice show this figure, as the VAT forms do. A record that states none (an echo,
    // a partial change) leaves the stored VAT alone: an absent figure is not a VAT of 0.
    if (const QJsonValue tax = firstOf(row, {u"taxAmount", u"vatAmount", u"tax"}); !t.id || !isAbsent(tax))
        v.set(u"tax"_s, figureOf(tax));
    v.set(u"paid_amount"_s, figureOf(row.value(u"paidAmount"_s)));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"draft"_s));
    setCurrency(v, row);
    v.set(u"is_synced"_s, true);
    setIf(v, u"created_at"_s, dateNowOrKeep(row.value(u"invoiceDate"_s)));
    const qint64 id = cx.write(u"invoices"_s, t.id, v);
    const QJsonValue items = row.value(u"items"_s);
    if (items.isArray())
        cx.replaceCarriedLines(u"invoice_items"_s, u"invoice_id"_s, id, carriedLines(cx, items.toArray(), false));
    return 1;
}

int upsertPurchaseFromInvoiceRow(MapperContext& cx, const QJsonObject& row)
{
    const auto sid = coerceStr(row.value(u"id"_s));
    if (!sid)
        return 0;
    const auto supplier = cx.resolve(u"customers"_s, row.value(u"contactId"_s));
    MappedValues v;
    v.set(u"remote_id"_s, *sid);
    if (supplier)
        v.set(u"supplier_id"_s, *supplier);
    setIf(v, u"date"_s, dateNowOrKeep(row.value(u"invoiceDate"_s)));
    v.set(u"purchase_no"_s, textOr(row.value(u"invoiceNumber"_s), QString()));
    v.set(u"sub_total"_s, figureOf(row.value(u"subtotal"_s)));
    v.set(u"discount"_s, figureOf(row.value(u"discountAmount"_s)));
    // The purchase view prints the stored tax as its VAT.
    v.set(u"tax"_s, figureOf(firstOf(row, {u"taxAmount", u"tax"})));
    v.set(u"grand_total"_s, figureOf(row.value(u"totalAmount"_s)));
    v.set(u"paid_amount"_s, figureOf(row.value(u"paidAmount"_s)));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"completed"_s));
    setCurrency(v, row);
    v.set(u"is_synced"_s, true);
    const auto t = cx.locate(u"purchases"_s, *sid, {u"Purchase"_s}, &row, {u"Purchase"_s});
    if (t.skip)
        return 0;
    if (!t.id && !supplier)
        throw UnappliableChangeException(u"purchase "_s + *sid + u": supplier "_s
            + refText(row.value(u"contactId"_s)) + u" not in local DB yet"_s);
    const qint64 id = cx.write(u"purchases"_s, t.id, v);
    // Lines carried in the header (as the sales invoice's are) land with it.
    const QJsonValue items = row.value(u"items"_s);
    if (items.isArray())
        cx.replaceCarriedLines(u"purchase_items"_s, u"purchase_id"_s, id, carriedLines(cx, items.toArray(), false));
    return 1;
}

void upsertInvoiceItem(MapperContext& cx, qint64 invoiceId, const QString& rowId, const QJsonObject& row)
{
    cx.parkWhileParentPending({u"Invoice"_s}, invoiceId, u"invoice item "_s + rowId);
    MappedValues v = documentLine(cx, row);
    v.set(u"invoice_id"_s, invoiceId);
    cx.upsertLine(u"invoice_items"_s, u"invoice_id"_s, invoiceId, rowId, v);
}

void upsertPurchaseItem(MapperContext& cx, qint64 purchaseId, const QString& rowId, const QJsonObject& row)
{
    cx.parkWhileParentPending({u"Purchase"_s}, purchaseId, u"purchase item "_s + rowId);
    MappedValues v = documentLine(cx, row);
    v.set(u"purchase_id"_s, purchaseId);
    cx.upsertLine(u"purchase_items"_s, u"purchase_id"_s, purchaseId, rowId, v);
}

int upsertQuotation(MapperContext& cx, const QJsonObject& row)
{
    const auto sid = coerceStr(row.value(u"id"_s));
    if (!sid)
        return 0;
    const auto customer = cx.resolve(u"customers"_s, firstOf(row, {u"contactId", u"customerId"}));
    const auto t = cx.locate(u"quotations"_s, *sid, {u"Quotation"_s});
    if (t.skip)
        return 0;
    MappedValues v;
    v.set(u"remote_id"_s, *sid);
    // A quotation made here goes out without its local number (and dated "quoteDate"):
    // its echo keeps the number it has.
    const QJsonValue number = firstOf(row, {u"quotationNumber", u"quotationNo"});
    if (!t.id || !isAbsent(number))
        v.set(u"quotation_no"_s, textOr(number, QString()));
    if (customer)
        v.set(u"customer_id"_s, *customer);
    // A record that names no date keeps the stored one; a new one is dated now.
    const QJsonValue quoted = firstOf(row, {u"quotationDate", u"quoteDate", u"date"});
    if (!t.id || !isAbsent(quoted))
        v.set(u"date"_s, dateOrNow(quoted));
    v.set(u"valid_until"_s, date(row.value(u"validUntil"_s)));
    v.set(u"sub_total"_s, figureOf(firstOf(row, {u"subtotal", u"subTotal"})));
    v.set(u"discount"_s, figureOf(firstOf(row, {u"discountAmount", u"discount"})));
    v.set(u"tax"_s, figureOf(firstOf(row, {u"taxAmount", u"tax"})));
    v.set(u"grand_total"_s, figureOf(firstOf(row, {u"totalAmount", u"grandTotal"})));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"draft"_s));
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    v.set(u"is_synced"_s, true);
    cx.write(u"quotations"_s, t.id, v);
    return 1;
}

void upsertQuotationItem(MapperContext& cx, qint64 quotationId, const QString& rowId, const QJsonObject& row)
{
    cx.parkWhileParentPending({u"Quotation"_s}, quotationId, u"quotation item "_s + rowId);
    MappedValues v = documentLine(cx, row);
    v.set(u"quotation_id"_s, quotationId);
    v.set(u"discount"_s, figureOf(firstOf(row, {u"discountPct", u"discount"})));
    cx.upsertLine(u"quotation_items"_s, u"quotation_id"_s, quotationId, rowId, v);
}

int upsertSalesOrder(MapperContext& cx, const QJsonObject& row)
{
    const auto sid = coerceStr(row.value(u"id"_s));
    if (!sid)
        return 0;
    const auto customer = cx.resolve(u"customers"_s, row.value(u"contactId"_s));
    const auto t = cx.locate(u"sales_orders"_s, *sid, {u"SalesOrder"_s});
    if (t.skip)
        return 0;
    MappedValues v;
    v.set(u"remote_id"_s, *sid);
    // An order made here goes out without its local number: its echo keeps it.
    const QJsonValue number = firstOf(row, {u"orderNumber", u"orderNo"});
    if (!t.id || !isAbsent(number))
        v.set(u"order_no"_s, textOr(number, QString()));
    if (customer)
        v.set(u"customer_id"_s, *customer);
    setIf(v, u"date"_s, dateNowOrKeep(row.value(u"orderDate"_s)));
    v.set(u"delivery_date"_s, date(row.value(u"deliveryDate"_s)));
    v.set(u"sub_total"_s, figureOf(firstOf(row, {u"subtotal", u"subTotal"})));
    v.set(u"discount"_s, figureOf(firstOf(row, {u"discountAmount", u"discount"})));
    v.set(u"tax"_s, figureOf(firstOf(row, {u"taxAmount", u"tax"})));
    v.set(u"grand_total"_s, figureOf(firstOf(row, {u"totalAmount", u"grandTotal"})));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"pending"_s));
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    v.set(u"is_synced"_s, true);
    const qint64 id = cx.write(u"sales_orders"_s, t.id, v);
    const QJsonValue items = row.value(u"items"_s);
    if (items.isArray())
        cx.replaceCarriedLines(
            u"sales_order_items"_s, u"sales_order_id"_s, id, carriedLines(cx, items.toArray(), false));
    return 1;
}

void upsertSalesOrderItem(MapperContext& cx, qint64 orderId, const QString& rowId, const QJsonObject& row)
{
    cx.parkWhileParentPending({u"SalesOrder"_s}, orderId, u"sales order item "_s + rowId);
    MappedValues v = documentLine(cx, row);
    v.set(u"sales_order_id"_s, orderId);
    cx.upsertLine(u"sales_order_items"_s, u"sales_order_id"_s, orderId, rowId, v);
}

int upsertPayment(MapperContext& cx, const QJsonObject& row)
{
    const auto sid = coerceStr(row.value(u"id"_s));
    if (!sid)
        return 0;
    const bool supplierSide = textOr(row.value(u"paymentType"_s), u"receipt"_s).toLower() == u"payment"_s;
    const QString table = supplierSide ? u"supplier_payments"_s : u"customer_payments"_s;
    const QString contactColumn = supplierSide ? u"supplier_id"_s : u"customer_id"_s;
    const QStringList types = supplierSide ? QStringList{u"SupplierPayment"_s, u"Payment"_s}
                                           : QStringList{u"CustomerPayment"_s, u"Payment"_s};
    std::optional<qint64> contact;
    const QJsonValue contactRef = row.value(u"contactId"_s);
    const QJsonValue documentRef = firstOf(row, {u"invoiceId", u"purchaseId"});
    if (isAbsent(contactRef) && !isAbsent(documentRef)) {
        // A payment the server recorded with its sale (a quick sale's, a counter sale's)
        // names the document alone: it is the document's party's. A walk-in sale's has
        // no party, and the sale's own paid amount already holds it: nothing to keep.
        const QString documents = supplierSide ? u"purchases"_s : u"invoices"_s;
        const auto document = cx.resolve(documents, documentRef);
        if (!document)
            throw UnappliableChangeException(u"payment "_s + *sid + u": "_s + documents + u" "_s
                + refText(documentRef) + u" not in local DB yet"_s);
        const QVariant party = cx.columnOf(documents, supplierSide ? u"supplier_id"_s : u"customer_id"_s, *document);
        if (party.isNull() || party.toLongLong() <= 0)
            return 0;
        contact = party.toLongLong();
    } else {
        contact = cx.resolve(u"customers"_s, contactRef);
    }
    if (!contact)
        throw UnappliableChangeException(u"payment "_s + *sid + u": contact "_s
            + refText(row.value(u"contactId"_s)) + u" not in local DB yet"_s);
    const double amount = figureOf(row.value(u"amount"_s));
    MappedValues v;
    v.set(u"remote_id"_s, *sid);
    v.set(u"payment_no"_s, textOr(firstOf(row, {u"paymentNumber", u"paymentNo"}), QString()));
    v.set(contactColumn, *contact);
    v.set(u"date"_s, firstDateOrNow(row, {u"paymentDate", u"date"}));
    v.set(u"amount"_s, amount);
    v.set(u"payment_method"_s, textOr(row.value(u"paymentMethod"_s), u"cash"_s));
    v.set(u"reference"_s, text(row.value(u"reference"_s)));
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"confirmed"_s).toLower());
    setCurrency(v, row);
    v.set(u"is_synced"_s, true);

    auto t = cx.locate(table, *sid, types, &row, types);
    if (t.skip)
        return 0;
    if (!t.id) {
        // A payment recorded here that never reached the server, same contact and amount.
        Statement st = cx.connection().prepare(u"SELECT id FROM "_s + table + u" WHERE remote_id IS NULL AND "
                                                  u"is_synced = 0 AND "_s
            + contactColumn + u" = ? AND amount = ? LIMIT 1"_s);
        st.bind(1, *contact);
        st.bind(2, amount);
        if (st.step()) {
            const qint64 twin = st.readInt64(0, u"id");
            if (cx.pendingUpload(types, twin))
                throw UnappliableChangeException(u"payment "_s + *sid + u": local twin #"_s + QString::number(twin)
                    + u" matched by amount only while its own CREATE is still queued"_s);
            t.id = twin;
        }
    }
    cx.write(table, t.id, v);
    return 1;
}

int upsertRecurringInvoice(MapperContext& cx, const QJsonObject& row)
{
    const auto sid = coerceStr(row.value(u"id"_s));
    if (!sid)
        return 0;
    const auto contact = cx.resolve(u"customers"_s, row.value(u"contactId"_s));
    double amount = figureOf(firstOf(row, {u"totalAmount", u"amount"}));
    QString description;
    const QJsonValue lines = firstOf(row, {u"items", u"itemsJson"});
    if (lines.isArray() && !lines.toArray().isEmpty() && lines.toArray().first().isObject()) {
        const QJsonObject first = lines.toArray().first().toObject();
        description = textOr(first.value(u"description"_s), QString());
        if (amount == 0) {
            double qty = figureOf(first.value(u"quantity"_s));
            if (qty == 0)
                qty = 1;
            amount = finiteProduct(figureOf(first.value(u"unitPrice"_s)), qty);
        }
    }
    MappedValues v;
    v.set(u"remote_id"_s, *sid);
    v.set(u"name"_s, textOr(row.value(u"name"_s), QString()));
    if (contact)
        v.set(u"contact_id"_s, *contact);
    v.set(u"frequency"_s, textOr(row.value(u"frequency"_s), u"monthly"_s));
    v.set(u"day_of_month"_s, intOr(row.value(u"dayOfMonth"_s), 1));
    v.set(u"due_days"_s, intOr(row.value(u"dueDays"_s), 7));
    v.set(u"start_date"_s, dateOrNow(row.value(u"startDate"_s)));
    v.set(u"end_date"_s, date(row.value(u"endDate"_s)));
    v.set(u"description"_s, description);
    v.set(u"amount"_s, amount);
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    v.set(u"auto_send"_s, asBool(row.value(u"autoSend"_s), false, u"autoSend"));
    v.set(u"is_active"_s, asBool(row.value(u"isActive"_s), true, u"isActive"));
    v.set(u"is_synced"_s, true);
    const auto t = cx.locate(u"recurring_invoices"_s, *sid, {u"RecurringInvoice"_s, u"RecurringToggle"_s});
    if (t.skip)
        return 0;
    cx.write(u"recurring_invoices"_s, t.id, v);
    return 1;
}

} // namespace brovan::mappers
