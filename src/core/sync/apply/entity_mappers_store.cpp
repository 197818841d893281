// The online store's and the affiliates' rows from the server's change log.

#include "core/database/db_connection.h"
#include "core/sync/apply/entity_mappers.h"
#include "core/sync/apply/mapper_reads.h"
#include "core/sync/apply/mapper_steps.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::mappers {

using namespace mapper;

// Turns server JSON rows for the online store and its affiliates into column values for local
// tables. Apart from the order item writer, each function hands upsertMapped a table name, the
// kinds of queued local change that guard the row, and a lambda that fills the values, then
// returns its int unchanged. Order items go straight through the context and need the local id of
// their order, so the order has to be stored first. References to products, variants, orders and
// affiliates stay as server ids in text form, with no local lookup.
int upsertEcommerceOrder(MapperContext& cx, const QJsonObject& row)
{
    return upsertMapped(cx, row, u"ecommerce_orders"_s, {u"EcommerceOrderStatus"_s}, [&](MappedValues& v) {
        v.set(u"order_number"_s, textOr(row.value(u"orderNumber"_s), QString()));
        v.set(u"customer_name"_s, textOr(row.value(u"customerName"_s), QString()));
        v.set(u"customer_phone"_s, textOr(row.value(u"customerPhone"_s), QString()));
        v.set(u"customer_address"_s, textOr(row.value(u"customerAddress"_s), QString()));
        v.set(u"delivery_area"_s, text(row.value(u"deliveryArea"_s)));
        v.set(u"delivery_charge"_s, figureOf(row.value(u"deliveryCharge"_s)));
        v.set(u"subtotal"_s, figureOf(row.value(u"subtotal"_s)));
        v.set(u"discount_amount"_s, figureOf(row.value(u"discountAmount"_s)));
        v.set(u"total_amount"_s, figureOf(row.value(u"totalAmount"_s)));
        // The second argument of textOr is the fallback: a row without these three keys becomes a
        // pending, unpaid order paid by "cod". Columns read with plain text have no such fallback.
        v.set(u"payment_method"_s, textOr(row.value(u"paymentMethod"_s), u"cod"_s));
        v.set(u"payment_status"_s, textOr(row.value(u"paymentStatus"_s), u"unpaid"_s));
        v.set(u"status"_s, textOr(row.value(u"status"_s), u"pending"_s));
        v.set(u"erp_invoice_id"_s, text(row.value(u"erpInvoiceId"_s)));
        v.set(u"notes"_s, text(row.value(u"notes"_s)));
        // The column name departs from the key here, marking the time as the server's and not the
        // moment the row was stored locally.
        v.set(u"server_created_at"_s, date(row.value(u"createdAt"_s)));
    });
}

// Unlike the order itself, an item is written without any check for queued local edits, so the
// server's values replace what is stored.
void upsertEcommerceOrderItem(MapperContext& cx, qint64 orderId, const QString& rowId, const QJsonObject& row)
{
    MappedValues v;
    v.set(u"remote_id"_s, rowId);
    // The order link is a local id, while the product and variant links below are server ids. An
    // item can therefore be stored before its product is known here.
    v.set(u"order_id"_s, orderId);
    v.set(u"product_remote_id"_s, text(row.value(u"productId"_s)));
    v.set(u"variant_remote_id"_s, text(row.value(u"variantId"_s)));
    v.set(u"variant_label"_s, text(row.value(u"variantLabel"_s)));
    v.set(u"product_name"_s, textOr(row.value(u"productName"_s), QString()));
    v.set(u"unit_price"_s, figureOf(row.value(u"unitPrice"_s)));
    v.set(u"quantity"_s, figureOf(row.value(u"quantity"_s)));
    // Taken as sent, not worked out from price and quantity: 2 at 250 with a lineTotal of 450
    // stays 450.
    v.set(u"line_total"_s, figureOf(row.value(u"lineTotal"_s)));
    // The lookup uses the same rowId that was set as remote_id above. That match is what ties an
    // item arriving a second time to its existing row.
    cx.write(u"ecommerce_order_items"_s, cx.idByRemote(u"ecommerce_order_items"_s, rowId), v);
}

int upsertEcommerceCoupon(MapperContext& cx, const QJsonObject& row)
{
    // A coupon has two kinds of queued change, and both must be named: a kind left out of this
    // list would not hold the server's row back.
    return upsertMapped(cx, row, u"ecommerce_coupons"_s, {u"Coupon"_s, u"CouponToggle"_s}, [&](MappedValues& v) {
        v.set(u"code"_s, textOr(row.value(u"code"_s), QString()));
        v.set(u"type"_s, textOr(row.value(u"type"_s), u"percent"_s));
        v.set(u"value"_s, figureOf(row.value(u"value"_s)));
        v.set(u"min_order"_s, figureOf(row.value(u"minOrder"_s)));
        v.set(u"max_discount"_s, figureOf(row.value(u"maxDiscount"_s)));
        // A row without usageLimit stores 0, just like a row that sends 0, so readers of the
        // column cannot tell the two apart.
        v.set(u"usage_limit"_s, intOr(row.value(u"usageLimit"_s), 0));
        v.set(u"used_count"_s, intOr(row.value(u"usedCount"_s), 0));
        v.set(u"expires_at"_s, date(row.value(u"expiresAt"_s)));
        v.set(u"is_active"_s, coerceBool(row.value(u"isActive"_s), true));
    });
}

int upsertProductVariant(MapperContext& cx, const QJsonObject& row)
{
    return upsertMapped(cx, row, u"product_variants"_s, {u"ProductVariant"_s}, [&](MappedValues& v) {
        // Attributes may arrive as text or as a JSON structure. Text is stored unchanged, a
        // structure is serialised by jsonText, and an absent value becomes an empty object.
        const QJsonValue attributes = row.value(u"attributes"_s);
        const QJsonValue sale = row.value(u"salePrice"_s);
        const QJsonValue cost = row.value(u"costPrice"_s);
        v.set(u"product_remote_id"_s, text(row.value(u"productId"_s)));
        v.set(u"sku"_s, textOr(row.value(u"sku"_s), QString()));
        v.set(u"barcode"_s, text(row.value(u"barcode"_s)));
        // An empty text is kept as it is: it is what the store sent.
        v.set(u"attributes_json"_s,
            isAbsent(attributes) ? u"{}"_s
                                 : (attributes.isString() ? attributes.toString() : jsonText(attributes, u"{}"_s)));
        // Absent prices become null instead of a figure, so "no price of its own" stays distinct
        // from a price of 0 that the server sent. The same holds for the cost below.
        v.set(u"sale_price"_s, isAbsent(sale) ? QVariant() : QVariant(figureOf(sale)));
        v.set(u"cost_price"_s, isAbsent(cost) ? QVariant() : QVariant(figureOf(cost)));
        v.set(u"is_active"_s, coerceBool(row.value(u"isActive"_s), true));
    });
}

int upsertEcommerceStore(MapperContext& cx, const QJsonObject& row)
{
    // The affiliate settings live in the same table row as the store's own details, so a queued
    // change of either kind has to guard the whole row.
    return upsertMapped(cx, row, u"ecommerce_stores"_s, {u"Store"_s, u"AffiliateSettings"_s}, [&](MappedValues& v) {
        v.set(u"slug"_s, textOr(row.value(u"slug"_s), QString()));
        v.set(u"name"_s, textOr(row.value(u"name"_s), QString()));
        // Each pair is the JSON key, then the column. Only the first element spells out std::pair:
        // it fixes the element type of the list, and the bare braces after it convert to that
        // type. Without it the type cannot be deduced.
        for (const auto& [key, column] : {std::pair{u"description"_s, u"description"_s}, {u"logoUrl"_s, u"logo_url"_s},
                 {u"bannerUrl"_s, u"banner_url"_s}, {u"phone"_s, u"phone"_s}, {u"notifyPhone"_s, u"notify_phone"_s},
                 {u"email"_s, u"email"_s}, {u"address"_s, u"address"_s}, {u"metaPixelId"_s, u"meta_pixel_id"_s},
                 {u"gaTrackingId"_s, u"ga_tracking_id"_s}})
            v.set(column, text(row.value(key)));
        v.set(u"primary_color"_s, textOr(row.value(u"primaryColor"_s), u"#3b82f6"_s));
        // The fallbacks differ in kind, a list for the areas and an object for the theme, so code
        // that parses either column meets the shape it expects.
        v.set(u"delivery_areas_json"_s, jsonText(row.value(u"deliveryAreas"_s), u"[]"_s));
        v.set(u"theme_json"_s, jsonText(row.value(u"theme"_s), u"{}"_s));
        v.set(u"cod_enabled"_s, coerceBool(row.value(u"codEnabled"_s), true));
        v.set(u"online_payment_enabled"_s, coerceBool(row.value(u"onlinePaymentEnabled"_s), false));
        // A store whose row lacks this flag is stored as inactive, whereas coupons, variants and
        // brands default to active or online.
        v.set(u"is_active"_s, coerceBool(row.value(u"isActive"_s), false));
        v.set(u"affiliate_enabled"_s, coerceBool(row.value(u"affiliateEnabled"_s), false));
        v.set(u"affiliate_rate"_s, figureOf(row.value(u"affiliateRate"_s)));
        v.set(u"affiliate_min_withdrawal"_s, figureOf(row.value(u"affiliateMinWithdrawal"_s)));
    });
}

int upsertStoreBrand(MapperContext& cx, const QJsonObject& row)
{
    return upsertMapped(cx, row, u"store_brands"_s, {u"Brand"_s}, [&](MappedValues& v) {
        v.set(u"name"_s, textOr(row.value(u"name"_s), QString()));
        v.set(u"logo_url"_s, text(row.value(u"logoUrl"_s)));
        // Brands sent without a sort order all share 0, so this column alone does not settle their
        // order.
        v.set(u"sort_order"_s, intOr(row.value(u"sortOrder"_s), 0));
        v.set(u"is_online"_s, coerceBool(row.value(u"isOnline"_s), true));
        v.set(u"is_featured"_s, coerceBool(row.value(u"isFeatured"_s), true));
    });
}

int upsertProductReview(MapperContext& cx, const QJsonObject& row)
{
    // A moderation decision still queued here guards the review, since the row carries a status
    // that would otherwise replace it.
    return upsertMapped(cx, row, u"product_reviews"_s, {u"ReviewModeration"_s}, [&](MappedValues& v) {
        v.set(u"product_remote_id"_s, text(row.value(u"productId"_s)));
        v.set(u"customer_name"_s, textOr(row.value(u"customerName"_s), QString()));
        v.set(u"customer_phone"_s, text(row.value(u"customerPhone"_s)));
        v.set(u"rating"_s, intOr(row.value(u"rating"_s), 0));
        v.set(u"comment"_s, text(row.value(u"comment"_s)));
        v.set(u"status"_s, textOr(row.value(u"status"_s), u"pending"_s));
        v.set(u"server_created_at"_s, date(row.value(u"createdAt"_s)));
    });
}

int upsertStoreCustomer(MapperContext& cx, const QJsonObject& row)
{
    // The empty list means that no queued local change guards this table: the server's row is
    // taken as it comes.
    return upsertMapped(cx, row, u"store_customers"_s, {}, [&](MappedValues& v) {
        v.set(u"name"_s, textOr(row.value(u"name"_s), QString()));
        v.set(u"phone"_s, textOr(row.value(u"phone"_s), QString()));
        v.set(u"email"_s, text(row.value(u"email"_s)));
        v.set(u"address"_s, text(row.value(u"address"_s)));
        v.set(u"is_affiliate"_s, coerceBool(row.value(u"isAffiliate"_s), false));
        v.set(u"affiliate_code"_s, text(row.value(u"affiliateCode"_s)));
        v.set(u"is_active"_s, coerceBool(row.value(u"isActive"_s), true));
        v.set(u"server_created_at"_s, date(row.value(u"createdAt"_s)));
    });
}

int upsertAffiliateCommission(MapperContext& cx, const QJsonObject& row)
{
    return upsertMapped(cx, row, u"affiliate_commissions"_s, {}, [&](MappedValues& v) {
        // This is the server id of a customer, as in the withdrawals below, so commissions can
        // arrive before the customer they belong to.
        v.set(u"affiliate_remote_id"_s, text(row.value(u"affiliateCustomerId"_s)));
        v.set(u"order_remote_id"_s, text(row.value(u"orderId"_s)));
        v.set(u"order_amount"_s, figureOf(row.value(u"orderAmount"_s)));
        // Stored as sent; the store's affiliate_rate plays no part here. An order of 1000 with a
        // commission of 50 keeps 50 even if the rate changes later.
        v.set(u"commission_amount"_s, figureOf(row.value(u"commissionAmount"_s)));
        v.set(u"status"_s, textOr(row.value(u"status"_s), u"pending"_s));
        v.set(u"server_created_at"_s, date(row.value(u"createdAt"_s)));
    });
}

int upsertAffiliateWithdrawal(MapperContext& cx, const QJsonObject& row)
{
    return upsertMapped(cx, row, u"affiliate_withdrawals"_s, {u"AffiliateWithdrawalAction"_s}, [&](MappedValues& v) {
        v.set(u"affiliate_remote_id"_s, text(row.value(u"affiliateCustomerId"_s)));
        v.set(u"amount"_s, figureOf(row.value(u"amount"_s)));
        v.set(u"method"_s, textOr(row.value(u"method"_s), u"bkash"_s));
        v.set(u"account_detail"_s, text(row.value(u"accountDetail"_s)));
        v.set(u"status"_s, textOr(row.value(u"status"_s), u"pending"_s));
        v.set(u"note"_s, text(row.value(u"note"_s)));
        // Read with date and not with a fallback to the present, because a withdrawal still
        // pending has no processing time and must not look processed.
        v.set(u"processed_at"_s, date(row.value(u"processedAt"_s)));
        v.set(u"server_created_at"_s, date(row.value(u"createdAt"_s)));
    });
}

} // namespace brovan::mappers
