// Catalogue, stock, pricing and party rows from the server's change log.

#include "core/database/database_error.h"
#include "core/database/db_connection.h"
#include "core/sync/apply/entity_mappers.h"
#include "core/sync/apply/mapper_reads.h"
#include "core/sync/apply/mapper_steps.h"
#include "core/sync/pull/stock_level_pull.h"
#include "core/sync/sync_exceptions.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/payment_terms.h"
#include "core/utils/stock_direction.h"

#include <QJsonDocument>
#include <initializer_list>

using namespace Qt::Literals::StringLiterals;

namespace brovan::mappers {

using namespace mapper;

namespace {

// A product's inventory flag comes as a boolean, a "true"/"false" text or a 0/1 number
// or text depending on the server's source; all mean the same.
bool trackInventoryFlag(const QJsonValue& v)
{
    return mapper::flagOr(v, true);
}

// A conversion factor: one that reads as 0 (absent, null, no number) means 1.
double productFactor(const QJsonValue& v)
{
    const double f = coerceNum(v);
    return f == 0 ? 1.0 : f;
}

// Columns the product form edits besides the core ones. Each is written only when the
// row carries its key: a row that leaves one out (an older server, a partial change)
// never resets what the local copy holds, and a new row takes the column's default.
void setProductFormColumns(MappedValues& v, const QJsonObject& row)
{
    const auto present = [&row](const char16_t* key) { return !isAbsent(row.value(QString::fromUtf16(key))); };
    if (row.contains(u"nameBn"_s))
        v.set(u"name_bn"_s, text(row.value(u"nameBn"_s)));
    if (present(u"productType"))
        v.set(u"product_type"_s, textOr(row.value(u"productType"_s), u"goods"_s));
    if (present(u"businessProfile"))
        v.set(u"business_profile"_s, textOr(row.value(u"businessProfile"_s), u"general"_s));
    if (present(u"purchaseUnit"))
        v.set(u"purchase_unit"_s, textOr(row.value(u"purchaseUnit"_s), u"pcs"_s));
    if (present(u"saleUnit"))
        v.set(u"sale_unit"_s, textOr(row.value(u"saleUnit"_s), u"pcs"_s));
    if (row.contains(u"purchaseToBaseFactor"_s))
        v.set(u"purchase_to_base_factor"_s, productFactor(row.value(u"purchaseToBaseFactor"_s)));
    if (row.contains(u"saleToBaseFactor"_s))
        v.set(u"sale_to_base_factor"_s, productFactor(row.value(u"saleToBaseFactor"_s)));
    // The server's whole attribute map (store flags, images, business fields, keys this
    // device does not know): an edit here merges into it and sends it back whole.
    // Some sources send the map as JSON text.
    QJsonValue attrs = row.value(u"customAttributes"_s);
    if (attrs.isString())
        attrs = QJsonDocument::fromJson(attrs.toString().toUtf8()).object();
    if (attrs.isObject())
        v.set(u"custom_attributes"_s, jsonText(attrs, u"{}"_s));
    else if (row.contains(u"customAttributes"_s))
        v.set(u"custom_attributes"_s, u"{}"_s);
}

} // namespace

int upsertProduct(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"products"_s);
    if (!h.hasServerId())
        return 0;
    h.setKept({u"name", u"name"}, readTextOr(u"\u2014"_s));
    h.setKept({u"sku", u"sku"}, text);
    h.setKept({u"barcode", u"barcode"}, text);
    h.setKept({u"brand", u"brand"}, text);
    h.setKept({u"category_id", u"categoryId"}, text);
    h.setKept({u"unit", u"unit"}, readTextOr(u"pcs"_s));
    h.setKept({u"base_unit", u"baseUnit"}, readTextOr(u"pcs"_s));
    h.setKept({u"cost_price", u"costPrice"}, figureOf);
    h.setKept({u"sale_price", u"salePrice"}, figureOf);
    h.setKept({u"wholesale_price", u"wholesalePrice"}, figureOf);
    h.setKept({u"vat_rate", u"vatRate"}, figureOf);
    h.setKept({u"track_inventory", u"trackInventory"}, trackInventoryFlag);
    h.setKept({u"current_stock", u"currentStock", u"stock"}, figureOf);
    h.setKept({u"reorder_level", u"reorderLevel"}, figureOf);
    h.setKept({u"description", u"description"}, text);
    h.setKept({u"is_active", u"isActive"}, [](const QJsonValue& x) { return coerceBool(x, true); });
    h.setKept({u"has_variants", u"hasVariants"}, [](const QJsonValue& x) { return coerceBool(x, false); });
    MappedValues& v = h.values();
    setProductFormColumns(v, row);
    if (!h.locate({u"Product"_s}))
        return 0;
    h.keepColumnsTheRowLeavesOut();
    // The local figure already counts the movements that are still unsent: only the
    // products those rows name keep it (every product, when a row's cannot be told).
    if (h.id() && SyncHelpers::hasUnsyncedStockMovement(cx.connection())) {
        const auto held = StockLevelPull::heldProducts(cx.connection());
        if (!held || held->contains(*h.id()))
            v.remove(u"current_stock"_s);
    }
    return h.write();
}

int upsertBatch(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"batches"_s);
    if (!h.hasServerId())
        return 0;
    std::optional<QString> name = coerceStr(row.value(u"productName"_s));
    if (!name) {
        const QJsonValue product = row.value(u"product"_s);
        if (!isAbsent(product)) {
            if (!product.isObject())
                throw DatabaseError(DatabaseError::Kind::InvalidData, u"product is not a map"_s);
            name = coerceStr(product.toObject().value(u"name"_s));
        }
    }
    QString productName = name.value_or(QString());
    const auto product = cx.resolve(u"products"_s, row.value(u"productId"_s));
    if (product && productName.isEmpty())
        productName = cx.columnOf(u"products"_s, u"name"_s, *product).toString();
    const auto supplier = cx.resolve(u"customers"_s, row.value(u"supplierId"_s));
    const double received = figureOf(firstOf(row, {u"receivedQty", u"quantity"}));
    const QJsonValue current = firstOf(row, {u"currentQty", u"remainingQty"});

    MappedValues& v = h.values();
    v.set(u"product_name"_s, productName);
    v.set(u"batch_number"_s, textOr(row.value(u"batchNumber"_s), QString()));
    v.set(u"manufacture_date"_s, date(row.value(u"manufactureDate"_s)));
    v.set(u"expiry_date"_s, date(row.value(u"expiryDate"_s)));
    v.set(u"received_qty"_s, received);
    v.set(u"current_qty"_s, isAbsent(current) ? received : figureOf(current));
    v.set(u"purchase_rate"_s, figureOf(firstOf(row, {u"purchaseRate", u"costPrice"})));
    if (supplier)
        v.set(u"supplier_id"_s, *supplier);
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"active"_s));

    if (!h.locate({u"Batch"_s, u"BatchStatus"_s}))
        return 0;
    if (product)
        v.set(u"product_id"_s, *product);
    else if (!h.id())
        v.set(u"product_id"_s, 0);
    return h.write();
}

int upsertWarehouse(MapperContext& cx, const QJsonObject& row)
{
    return upsertMapped(cx, row, u"warehouses"_s, {u"Warehouse"_s}, [&](MappedValues& v) {
        v.set(u"name"_s, textOr(row.value(u"name"_s), QString()));
        v.set(u"location"_s, text(firstOf(row, {u"location", u"address"})));
        v.set(u"is_default"_s, asBool(row.value(u"isDefault"_s), false, u"isDefault"));
        v.set(u"is_active"_s, asBool(row.value(u"isActive"_s), true, u"isActive"));
    });
}

int upsertStockMovement(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"stock_movements"_s);
    if (!h.hasServerId())
        return 0;
    const qint64 product
        = h.requireParent(u"products"_s, row.value(u"productId"_s), u"stock_movements"_s, u"product"_s);
    QString name = coerceStr(row.value(u"productName"_s)).value_or(QString());
    if (name.isEmpty())
        name = cx.columnOf(u"products"_s, u"name"_s, product).toString();
    const QString refType = textOr(row.value(u"referenceType"_s), QString());
    QString refNo = textOr(firstOf(row, {u"referenceNo", u"referenceId"}), QString());
    // A server movement of an adjustment may name it by its server id: the local rows
    // name it by its number.
    if (refType == u"adjustment"_s && !refNo.isEmpty()) {
        const QVariant number = cx.connection().scalar(
            u"SELECT adjustment_no FROM stock_adjustments WHERE remote_id = ? LIMIT 1"_s, {refNo});
        if (!number.isNull() && !number.toString().isEmpty())
            refNo = number.toString();
    }

    MappedValues& v = h.values();
    v.set(u"product_id"_s, product);
    v.set(u"product_name"_s, name);
    const QString type = textOr(row.value(u"movementType"_s), u"in"_s);
    v.set(u"movement_type"_s, type);
    v.set(u"reference_type"_s, refType);
    v.set(u"reference_no"_s, refNo);
    v.set(u"quantity"_s, figureOf(row.value(u"quantity"_s)));
    v.set(u"date"_s, firstDateOrNow(row, {u"movementDate", u"createdAt"}));

    h.findByServerId();
    if (!h.id() && !refType.isEmpty() && !refNo.isEmpty()) {
        // The movement this device wrote for the same document and product.
        Statement st = cx.connection().prepare(
            u"SELECT id FROM stock_movements WHERE remote_id IS NULL AND product_id = ? AND reference_type = ? "
            u"AND reference_no = ? ORDER BY id LIMIT 1"_s);
        st.bind(1, product);
        st.bind(2, refType);
        st.bind(3, refNo);
        if (st.step())
            h.adopt(st.readInt64(0, u"id"));
    }
    // The server's running balance is the stock after the movement; the stock before is
    // its own figure when it gives one, else the balance less what the movement did, by
    // the type as stored, read the way the movement list and the product page read it.
    const QJsonValue after = firstOf(row, {u"stockAfter", u"runningBalance", u"balanceAfter"});
    if (!after.isUndefined() && !after.isNull()) {
        const double a = figureOf(after);
        const QJsonValue before = firstOf(row, {u"stockBefore", u"balanceBefore"});
        double b = 0;
        if (!before.isUndefined() && !before.isNull()) {
            b = figureOf(before);
        } else {
            b = finiteDifference(a, signedStoredMovementQuantity(type, figureOf(row.value(u"quantity"_s))));
        }
        v.set(u"stock_before"_s, b);
        v.set(u"stock_after"_s, a);
    } else if (!h.id()) {
        v.set(u"stock_before"_s, 0.0);
        v.set(u"stock_after"_s, 0.0);
    }
    return h.write();
}

int upsertStockAdjustment(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"stock_adjustments"_s);
    // An adjustment made here never gets its server id written back, so its echo is
    // found by the client request id of its CREATE, whatever became of that row.
    if (!h.hasServerId() || !h.locateEcho({u"StockAdjustment"_s}, {u"StockAdjustment"_s}))
        return 0;
    MappedValues& v = h.values();
    const QString number = textOr(firstOf(row, {u"adjustmentNumber", u"adjustmentNo"}), QString());
    v.set(u"adjustment_no"_s, number);
    // The echo gives a header made here the server's number: its movement rows follow,
    // so that the server's movements for it are matched to them, not listed beside them.
    if (h.id() && number.isEmpty())
        v.remove(u"adjustment_no"_s); // a row without a number keeps the one here
    if (h.id())
        followDocumentNumber(cx, u"stock_adjustments"_s, u"adjustment_no"_s, *h.id(), u"adjustment"_s, number);
    v.set(u"date"_s, firstDateOrNow(row, {u"adjustmentDate", u"date"}));
    v.set(u"reason"_s, textOr(row.value(u"reason"_s), QString()));
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    return h.write();
}

void upsertStockAdjustmentItem(MapperContext& cx, qint64 adjustmentId, const QString& rowId, const QJsonObject& row)
{
    cx.parkWhileParentPending({u"StockAdjustment"_s}, adjustmentId, u"stock adjustment item "_s + rowId);
    const double system = figureOf(row.value(u"systemQty"_s));
    const double counted = figureOf(row.value(u"countedQty"_s));
    MappedValues v;
    v.set(u"adjustment_id"_s, adjustmentId);
    v.set(u"product_id"_s, cx.resolve(u"products"_s, row.value(u"productId"_s)).value_or(0));
    v.set(u"product_name"_s, lineName(row));
    v.set(u"current_qty"_s, system);
    v.set(u"adjusted_qty"_s, counted);
    v.set(u"adjustment_type"_s, counted >= system ? u"increase"_s : u"decrease"_s);
    cx.upsertLine(u"stock_adjustment_items"_s, u"adjustment_id"_s, adjustmentId, rowId, v);
}

namespace {
// One list is the default here as on the server: a list that comes as the default takes
// the flag from the others, in the change's transaction. A list whose own change is
// still unsent keeps it: that change makes it the default on the server once it
// arrives, and the server then clears the incoming list, so that list stays without the
// flag meanwhile (false is given back then).
bool takeDefaultFromOtherPriceLists(MapperContext& cx, std::optional<qint64> incomingId)
{
    DbConnection& c = cx.connection();
    const QVariant self = incomingId ? QVariant(*incomingId) : QVariant();
    bool keptElsewhere = false;
    Statement st = c.prepare(u"SELECT id FROM price_lists WHERE is_default = 1 AND (? IS NULL OR id <> ?)"_s);
    st.bindAll({self, self});
    std::vector<qint64> others;
    while (st.step())
        others.push_back(st.readInt64(0, u"id"));
    for (qint64 id : others) {
        if (cx.pendingUpload({u"PriceList"_s}, id))
            keptElsewhere = true;
        else
            c.execute(u"UPDATE price_lists SET is_default = 0 WHERE id = ?"_s, {id});
    }
    return !keptElsewhere;
}
} // namespace

int upsertPriceList(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"price_lists"_s);
    if (!h.hasServerId() || !h.locate({u"PriceList"_s}))
        return 0;
    h.setKept({u"name", u"name"}, readTextOr(QString()));
    h.setKept({u"name_bn", u"nameBn"}, text);
    h.setKept({u"notes", u"notes"}, text);
    h.setKept({u"is_default", u"isDefault"}, isTrue);
    h.setKept({u"is_active", u"isActive"}, isNotFalse);
    h.keepColumnsTheRowLeavesOut();
    if (isTrue(row.value(u"isDefault"_s)) && !takeDefaultFromOtherPriceLists(cx, h.id()))
        h.values().set(u"is_default"_s, false);
    return h.write();
}

int upsertPromotion(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"promotions"_s);
    if (!h.hasServerId() || !h.locate({u"Promotion"_s}))
        return 0;
    const auto product = [&cx](const QJsonValue& ref) {
        const auto id = cx.resolve(u"products"_s, ref);
        return id ? QVariant(*id) : QVariant();
    };
    h.setKept({u"name", u"name"}, readTextOr(QString()));
    h.setKept({u"name_bn", u"nameBn"}, text);
    h.setKept({u"type", u"type"}, readTextOr(u"percent"_s));
    h.setKept({u"product_id", u"productId"}, product);
    h.setKept({u"buy_qty", u"buyQty"}, figureOf);
    h.setKept({u"get_qty", u"getQty"}, figureOf);
    h.setKept({u"free_product_id", u"freeProductId"}, product);
    h.setKept({u"value", u"value"}, figureOf);
    h.setKept({u"min_amount", u"minAmount"}, figureOf);
    h.setKept({u"start_date", u"startDate"}, date);
    h.setKept({u"end_date", u"endDate"}, date);
    h.setKept({u"is_active", u"isActive"}, isNotFalse);
    h.keepColumnsTheRowLeavesOut();
    return h.write();
}

int upsertSalesTarget(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"sales_targets"_s);
    if (!h.hasServerId() || !h.locate({u"SalesTarget"_s}))
        return 0;
    h.setKept({u"employee_id", u"salespersonId"}, [&cx](const QJsonValue& ref) {
        // The employees table arrives with the HR schema; before that no salesperson resolves.
        std::optional<qint64> employee;
        if (cx.connection().tableExists(u"employees"_s))
            employee = cx.resolve(u"employees"_s, ref);
        return employee ? QVariant(*employee) : QVariant();
    });
    h.setKept({u"salesperson_name", u"salespersonName"}, readTextOr(QString()));
    h.setKept({u"period_month", u"periodMonth"}, readTextOr(QString()));
    h.setKept({u"target_amount", u"targetAmount"}, figureOf);
    h.keepColumnsTheRowLeavesOut();
    return h.write();
}

int upsertCustomer(MapperContext& cx, const QJsonObject& row)
{
    HeaderUpsert h(cx, row, u"customers"_s);
    if (!h.hasServerId())
        return 0;
    QString type = textOr(row.value(u"contactType"_s), u"customer"_s);
    if (type == u"vendor"_s)
        type = u"supplier"_s;
    const auto terms = paymentTermsToLabel(coerceStr(row.value(u"paymentTerms"_s)));
    MappedValues& v = h.values();
    v.set(u"contact_type"_s, type);
    v.set(u"name"_s, textOr(row.value(u"name"_s), u"\u2014"_s));
    v.set(u"phone"_s, text(row.value(u"phone"_s)));
    v.set(u"email"_s, text(row.value(u"email"_s)));
    v.set(u"address"_s, text(row.value(u"address"_s)));
    h.setKept({u"area_zone", u"area"}, text);
    h.setKept({u"area_remote_id", u"areaId"}, text);
    v.set(u"tax_id"_s, text(row.value(u"taxId"_s)));
    v.set(u"opening_balance"_s, figureOf(row.value(u"openingBalance"_s)));
    v.set(u"payment_terms"_s, terms ? QVariant(*terms) : QVariant());
    v.set(u"notes"_s, text(row.value(u"notes"_s)));
    v.set(u"collection_day"_s, text(row.value(u"collectionDay"_s)));
    v.set(u"tier"_s, text(firstOf(row, {u"customerTier", u"tier"})));
    v.set(u"credit_limit"_s, figureOf(row.value(u"creditLimit"_s)));
    v.set(u"bank_name"_s, text(row.value(u"bankName"_s)));
    v.set(u"account_number"_s, text(row.value(u"bankAccount"_s)));
    if (!h.locate({u"Customer"_s}))
        return 0;
    // A row that leaves its area out (a list that gives only the link, or neither)
    // keeps the area this device holds, so a pull never blanks a merge.
    h.keepColumnsTheRowLeavesOut();
    return h.write();
}

int upsertCustomerArea(MapperContext& cx, const QJsonObject& row)
{
    return upsertMapped(cx, row, u"customer_areas"_s, {u"CustomerArea"_s}, [&](MappedValues& v) {
        const QJsonValue active = row.value(u"isActive"_s);
        v.set(u"name"_s, textOr(row.value(u"name"_s), QString()));
        v.set(u"is_active"_s, (active.isDouble() && active.toDouble() == 1) || coerceBool(active, false));
    });
}

} // namespace brovan::mappers
