// Sales and purchase documents, their lines, payments and recurring templates from the
// server's change log.

#include "core/database/db_connection.h"
#include "core/sync/apply/entity_mappers.h"
#include "core/sync/apply/json_coerce.h"
#include "core/sync/apply/mapper_reads.h"
#include "core/sync/apply/mapper_steps.h"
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

// A document made here goes out without its local number: its echo keeps the number it
// has, so a row that names none leaves it alone.
void setEchoedNumber(HeaderUpsert& h, const QString& column, const QJsonValue& number)
{
    if (!h.id() || !isAbsent(number))
        h.values().set(column, textOr(number, QString()));
}

// The totals of a quotation or a sales order, each under either of the server's names.
void setOfferTotals(MappedValues& v, const QJsonObject& row)
{
    v.set(u"sub_total"_s, figureOf(firstOf(row, {u"subtotal", u"subTotal"})));
    v.set(u"discount"_s, figureOf(firstOf(row, {u"discountAmount", u"discount"})));
    v.set(u"tax"_s, figureOf(firstOf(row, {u"taxAmount", u"tax"})));
    v.set(u"grand_total"_s, figureOf(firstOf(row, {u"totalAmount", u"grandTotal"})));
}

// Writes the header, then the lines it carries (when it carries any) in place of the
// ones it had. Gives 1, the header mapper's answer.
int writeWithCarriedLines(MapperContext& cx, HeaderUpsert& h, const QJsonObject& row, const QString& lineTable,
    const QString& parentColumn, bool unitCostFallback)
{
    const qint64 id = h.writeRow();
    const QJsonValue items = row.value(u"items"_s);
    if (items.isArray())
        cx.replaceCarriedLines(lineTable, parentColumn, id, carriedLines(cx, items.toArray(), unitCostFallback));
    return 1;
}

// A document's line table, and the outbox type of its header: a line waits while an
// edit of its document is still unsent here.
struct DocumentLines {
    const char16_t* headerType;
    const char16_t* table;
    const char16_t* parentColumn;
    const char16_t* word; // names the line in the parking message
    bool ownDiscount = false; // a quotation's line carries a discount of its own
};

void upsertDocumentLine(MapperContext& cx, const DocumentLines& lines, qint64 parentId, const QString& rowId,
    const QJsonObject& row)
{
    cx.parkWhileParentPending(
        {QString::fromUtf16(lines.headerType)}, parentId, QString::fromUtf16(lines.word) + rowId);
    MappedValues v = documentLine(cx, row);
    const QString parentColumn = QString::fromUtf16(lines.parentColumn);
    v.set(parentColumn, parentId);
    if (lines.ownDiscount)
        v.set(u"discount"_s, figureOf(firstOf(row, {u"discountPct", u"discount"})));
    cx.upsertLine(QString::fromUtf16(lines.table), parentColumn, parentId, rowId, v);
}

} // namespace

int upsertPurchaseOrder(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"purchase_orders"_s);
    if (!h.hasServerId())
        return 0;
    const auto supplier = cx.resolve(u"customers"_s, row.value(u"contactId"_s));
    MappedValues& v = h.values();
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
    if (!h.locate({u"PurchaseOrder"_s}))
        return 0;
    return writeWithCarriedLines(cx, h, row, u"purchase_order_items"_s, u"purchase_order_id"_s, true);
}

void upsertPurchaseOrderItem(MapperContext& cx, qint64 orderId, const QString& rowId, const QJsonObject& row)
{
    upsertDocumentLine(cx, {u"PurchaseOrder", u"purchase_order_items", u"purchase_order_id", u"purchase order item "},
        orderId, rowId, row);
}

int upsertGrn(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"goods_received_notes"_s);
    if (!h.hasServerId())
        return 0;
    const qint64 supplier = h.requireParent(u"customers"_s, row.value(u"contactId"_s), u"grn"_s, u"supplier"_s);
    MappedValues& v = h.values();
    v.set(u"grn_no"_s, textOr(firstOf(row, {u"grnNumber", u"grnNo"}), QString()));
    v.set(u"supplier_id"_s, supplier);
    v.set(u"date"_s, dateOrNow(row.value(u"receivedDate"_s)));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"received"_s));
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    v.set(u"total_amount"_s, figureOf(row.value(u"totalAmount"_s)));
    v.set(u"paid_amount"_s, figureOf(row.value(u"paidAmount"_s)));
    setCurrency(v, row);
    if (!h.locateEcho({u"GRN"_s}, {u"GRN"_s}))
        return 0;
    // The echo gives a note made here the server's number: its movement rows follow.
    if (h.id())
        followDocumentNumber(
            cx, u"goods_received_notes"_s, u"grn_no"_s, *h.id(), u"grn"_s, v.get(u"grn_no"_s).toString());
    return h.write();
}

// A purchase return of the server: no device writes one, so the server's row is the row.
int upsertPurchaseReturn(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"purchase_returns"_s);
    if (!h.hasServerId())
        return 0;
    const qint64 supplier
        = h.requireParent(u"customers"_s, row.value(u"contactId"_s), u"purchase return"_s, u"supplier"_s);
    MappedValues& v = h.values();
    v.set(u"return_no"_s, textOr(firstOf(row, {u"returnNumber", u"grnNumber"}), QString()));
    v.set(u"supplier_id"_s, supplier);
    v.set(u"grn_remote_id"_s, text(firstOf(row, {u"originalGrnId", u"grnId"})));
    v.set(u"date"_s, firstDateOrNow(row, {u"returnDate", u"receivedDate"}));
    // The server keeps a return's total as a negative receipt; here it is what it takes off.
    v.set(u"total_amount"_s, std::abs(figureOf(row.value(u"totalAmount"_s))));
    h.findByServerId();
    return h.write();
}

int upsertInvoice(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"invoices"_s);
    if (!h.hasServerId())
        return 0;
    const auto customer = cx.resolve(u"customers"_s, row.value(u"contactId"_s));
    if (!h.locateEcho({u"Invoice"_s}, {u"Invoice"_s}))
        return 0;
    MappedValues& v = h.values();
    // A stored invoice keeps its number and totals against a record that names none
    // (an empty text, a zero): its stock movements and receipts name that number.
    const QString number = textOr(row.value(u"invoiceNumber"_s), QString()).trimmed();
    if (!h.id() || !number.isEmpty())
        v.set(u"invoice_number"_s, number);
    if (customer)
        v.set(u"customer_id"_s, *customer);
    const auto setFigure = [&](const QString& column, const QJsonValue& value) {
        const double figure = figureOf(value);
        if (!h.id() || figure != 0)
            v.set(column, figure);
    };
    setFigure(u"sub_total"_s, row.value(u"subtotal"_s));
    setFigure(u"grand_total"_s, row.value(u"totalAmount"_s));
    v.set(u"discount"_s, figureOf(row.value(u"discountAmount"_s)));
    // The VAT the server states for the sale, kept as it is: the receipt and the A4
    // invoice show this figure, as the VAT forms do. A record that states none (an echo,
    // a partial change) leaves the stored VAT alone: an absent figure is not a VAT of 0.
    if (const QJsonValue tax = firstOf(row, {u"taxAmount", u"vatAmount", u"tax"}); !h.id() || !isAbsent(tax))
        v.set(u"tax"_s, figureOf(tax));
    v.set(u"paid_amount"_s, figureOf(row.value(u"paidAmount"_s)));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"draft"_s));
    setCurrency(v, row);
    setIf(v, u"created_at"_s, dateNowOrKeep(row.value(u"invoiceDate"_s)));
    return writeWithCarriedLines(cx, h, row, u"invoice_items"_s, u"invoice_id"_s, false);
}

int upsertPurchaseFromInvoiceRow(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"purchases"_s);
    if (!h.hasServerId())
        return 0;
    const auto supplier = cx.resolve(u"customers"_s, row.value(u"contactId"_s));
    MappedValues& v = h.values();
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
    if (!h.locateEcho({u"Purchase"_s}, {u"Purchase"_s}))
        return 0;
    if (!h.id() && !supplier)
        throw UnappliableChangeException(u"purchase "_s + h.sid() + u": supplier "_s
            + refText(row.value(u"contactId"_s)) + u" not in local DB yet"_s);
    // Lines carried in the header (as the sales invoice's are) land with it.
    return writeWithCarriedLines(cx, h, row, u"purchase_items"_s, u"purchase_id"_s, false);
}

void upsertInvoiceItem(MapperContext& cx, qint64 invoiceId, const QString& rowId, const QJsonObject& row)
{
    upsertDocumentLine(cx, {u"Invoice", u"invoice_items", u"invoice_id", u"invoice item "}, invoiceId, rowId, row);
}

void upsertPurchaseItem(MapperContext& cx, qint64 purchaseId, const QString& rowId, const QJsonObject& row)
{
    upsertDocumentLine(cx, {u"Purchase", u"purchase_items", u"purchase_id", u"purchase item "}, purchaseId, rowId, row);
}

int upsertQuotation(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"quotations"_s);
    if (!h.hasServerId())
        return 0;
    const auto customer = cx.resolve(u"customers"_s, firstOf(row, {u"contactId", u"customerId"}));
    if (!h.locate({u"Quotation"_s}))
        return 0;
    MappedValues& v = h.values();
    setEchoedNumber(h, u"quotation_no"_s, firstOf(row, {u"quotationNumber", u"quotationNo"}));
    if (customer)
        v.set(u"customer_id"_s, *customer);
    // A quotation made here goes out dated "quoteDate". A record that names no date keeps
    // the stored one; a new one is dated now.
    const QJsonValue quoted = firstOf(row, {u"quotationDate", u"quoteDate", u"date"});
    if (!h.id() || !isAbsent(quoted))
        v.set(u"date"_s, dateOrNow(quoted));
    v.set(u"valid_until"_s, date(row.value(u"validUntil"_s)));
    setOfferTotals(v, row);
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"draft"_s));
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    return h.write();
}

void upsertQuotationItem(MapperContext& cx, qint64 quotationId, const QString& rowId, const QJsonObject& row)
{
    upsertDocumentLine(cx,
        {u"Quotation", u"quotation_items", u"quotation_id", u"quotation item ", true}, quotationId, rowId, row);
}

int upsertSalesOrder(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"sales_orders"_s);
    if (!h.hasServerId())
        return 0;
    const auto customer = cx.resolve(u"customers"_s, row.value(u"contactId"_s));
    if (!h.locate({u"SalesOrder"_s}))
        return 0;
    MappedValues& v = h.values();
    setEchoedNumber(h, u"order_no"_s, firstOf(row, {u"orderNumber", u"orderNo"}));
    if (customer)
        v.set(u"customer_id"_s, *customer);
    setIf(v, u"date"_s, dateNowOrKeep(row.value(u"orderDate"_s)));
    v.set(u"delivery_date"_s, date(row.value(u"deliveryDate"_s)));
    setOfferTotals(v, row);
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"pending"_s));
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    return writeWithCarriedLines(cx, h, row, u"sales_order_items"_s, u"sales_order_id"_s, false);
}

void upsertSalesOrderItem(MapperContext& cx, qint64 orderId, const QString& rowId, const QJsonObject& row)
{
    upsertDocumentLine(cx,
        {u"SalesOrder", u"sales_order_items", u"sales_order_id", u"sales order item "}, orderId, rowId, row);
}

int upsertPayment(MapperContext& cx, const QJsonObject& row)
{
    const bool supplierSide = textOr(row.value(u"paymentType"_s), u"receipt"_s).toLower() == u"payment"_s;
    const QString table = supplierSide ? u"supplier_payments"_s : u"customer_payments"_s;
    HeaderUpsert h(cx, row, table);
    if (!h.hasServerId())
        return 0;
    const QString contactColumn = supplierSide ? u"supplier_id"_s : u"customer_id"_s;
    const QStringList types = supplierSide ? QStringList{u"SupplierPayment"_s, u"Payment"_s}
                                           : QStringList{u"CustomerPayment"_s, u"Payment"_s};
    qint64 contact = 0;
    const QJsonValue contactRef = row.value(u"contactId"_s);
    const QJsonValue documentRef = firstOf(row, {u"invoiceId", u"purchaseId"});
    if (isAbsent(contactRef) && !isAbsent(documentRef)) {
        // A payment the server recorded with its sale (a quick sale's, a counter sale's)
        // names the document alone: it is the document's party's. A walk-in sale's has
        // no party, and the sale's own paid amount already holds it: nothing to keep.
        const QString documents = supplierSide ? u"purchases"_s : u"invoices"_s;
        const qint64 document = h.requireParent(documents, documentRef, u"payment"_s, documents);
        const QVariant party = cx.columnOf(documents, supplierSide ? u"supplier_id"_s : u"customer_id"_s, document);
        if (party.isNull() || party.toLongLong() <= 0)
            return 0;
        contact = party.toLongLong();
    } else {
        contact = h.requireParent(u"customers"_s, contactRef, u"payment"_s, u"contact"_s);
    }
    const double amount = figureOf(row.value(u"amount"_s));
    MappedValues& v = h.values();
    v.set(u"payment_no"_s, textOr(firstOf(row, {u"paymentNumber", u"paymentNo"}), QString()));
    v.set(contactColumn, contact);
    v.set(u"date"_s, firstDateOrNow(row, {u"paymentDate", u"date"}));
    v.set(u"amount"_s, amount);
    v.set(u"payment_method"_s, textOr(row.value(u"paymentMethod"_s), u"cash"_s));
    v.set(u"reference"_s, text(row.value(u"reference"_s)));
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"confirmed"_s).toLower());
    setCurrency(v, row);
    if (!h.locateEcho(types, types))
        return 0;
    if (!h.id()) {
        // A payment recorded here that never reached the server, same contact and amount.
        Statement st = cx.connection().prepare(u"SELECT id FROM "_s + table + u" WHERE remote_id IS NULL AND "
                                                  u"is_synced = 0 AND "_s
            + contactColumn + u" = ? AND amount = ? LIMIT 1"_s);
        st.bind(1, contact);
        st.bind(2, amount);
        if (st.step()) {
            const qint64 twin = st.readInt64(0, u"id");
            if (cx.pendingUpload(types, twin))
                throw UnappliableChangeException(u"payment "_s + h.sid() + u": local twin #"_s + QString::number(twin)
                    + u" matched by amount only while its own CREATE is still queued"_s);
            h.adopt(twin);
        }
    }
    return h.write();
}

int upsertRecurringInvoice(MapperContext& cx, const QJsonObject& row)
{
    const QStringList guard{u"RecurringInvoice"_s, u"RecurringToggle"_s};
    return upsertMapped(cx, row, u"recurring_invoices"_s, guard, [&](MappedValues& v) {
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
    });
}

} // namespace brovan::mappers
