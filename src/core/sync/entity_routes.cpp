/*
 * Answers where an outbox entity type goes on the server, which local table holds its record and
 * which type's CREATE makes that record. The answers come from one constant list, searched through
 * a hash by type name that points into it; only the line rows of an order are spelled out apart. A
 * companion type is followed to its creator in a single step, and the look-ups for families and
 * line rows build on that step. While the program loads, an initializer at the end also hands the
 * database layer a callback into the same list.
 */
#include "core/sync/entity_routes.h"

#include "core/database/device_rows_aside.h"

#include <QHash>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

using Kind = EntityRoutes::Kind;

// One row of the list. The members are filled by position, so a new one belongs at the end with a
// default, as creator and byAmount have; otherwise the existing rows would shift or need changing.
struct EntityEntry {
    // The key of the look-ups, matched exactly and with case, so it must be unique in the list.
    const char16_t* type;
    // May hold {parent} and {id}; the text is handed out with these still in it, and whoever sends
    // the request fills them.
    const char16_t* path;
    Kind kind;
    const char16_t* table; // nullptr: no local record
    bool writesBack; // the CREATE's answer names the record's server id
    const char16_t* creator = nullptr; // a companion's record type
    bool byAmount = false; // each row a change by an amount: never folded into another
};

// A depreciation's answer and a stock adjustment's are not kept: their rows come home
// through the change log under their own server ids (a stock adjustment's echo is
// matched by its CREATE's client request id). Records made on the server alone
// (online orders, reviews, withdrawals) have a table to look their ids up in, and no
// CREATE on this device.
const std::vector<EntityEntry>& entityEntries()
{
    // Built on the first call and constant from then on, which keeps the addresses of its elements
    // valid for the hash below. Being local to the function, it is also ready for a caller that
    // runs during static initialization.
    static const std::vector<EntityEntry> list{
        {u"Customer", u"/accounting/contacts", Kind::Standard, u"customers", true},
        {u"CustomerArea", u"/accounting/contacts/areas", Kind::Standard, u"customer_areas", true},
        {u"Product", u"/inventory/products", Kind::Standard, u"products", true},
        {u"Warehouse", u"/inventory/warehouses", Kind::Standard, u"warehouses", true},
        {u"Batch", u"/inventory/batches", Kind::Standard, u"batches", true},
        {u"BatchStatus", u"/inventory/batches", Kind::Status, u"batches", false, u"Batch"},
        {u"BatchConsume", u"/inventory/batches/consume", Kind::Standard, nullptr, false},
        {u"Invoice", u"/accounting/invoices", Kind::Standard, u"invoices", true},
        {u"Purchase", u"/purchasing/purchases", Kind::Standard, u"purchases", true},
        {u"PurchaseOrder", u"/purchasing/purchase-orders", Kind::Standard, u"purchase_orders", true},
        {u"Quotation", u"/sales/quotations", Kind::Standard, u"quotations", true},
        {u"SalesOrder", u"/sales/orders", Kind::Standard, u"sales_orders", true},
        {u"Payment", u"/accounting/payments", Kind::Standard, nullptr, false},
        {u"SupplierPayment", u"/accounting/payments", Kind::Standard, u"supplier_payments", true},
        {u"CustomerPayment", u"/accounting/payments", Kind::Standard, u"customer_payments", true},
        {u"Expense", u"/accounting/expenses", Kind::Standard, u"expenses", true},
        {u"Transfer", u"/accounting/journal-entries/transfer", Kind::Standard, u"transfers", true},
        {u"JournalEntry", u"/accounting/journal-entries", Kind::Standard, nullptr, false},
        {u"Employee", u"/hr/employees", Kind::Standard, u"employees", true},
        {u"Attendance", u"/hr/attendance", Kind::Standard, u"attendances", true},
        {u"Department", u"/hr/departments", Kind::Standard, u"departments", true},
        {u"LeaveRequest", u"/hr/leaves", Kind::Standard, u"leave_requests", true},
        {u"BankAccount", u"/banking/accounts", Kind::Standard, u"bank_accounts", true},
        {u"BankTransaction", u"/banking/transactions", Kind::Standard, u"bank_transactions", true},
        {u"FixedAsset", u"/fixed-assets", Kind::Standard, u"fixed_assets", true},
        {u"AssetDepreciation", u"/fixed-assets", Kind::Standard, u"asset_depreciations", false},
        {u"Budget", u"/budget", Kind::Standard, u"budgets", true},
        {u"GRN", u"/purchasing/grn", Kind::Standard, u"goods_received_notes", true},
        {u"StockAdjustment", u"/inventory/stock-adjustments", Kind::Standard, u"stock_adjustments", false},
        {u"RestaurantTable", u"/restaurant/tables", Kind::Standard, u"restaurant_tables", true},
        {u"RestaurantOrder", u"/restaurant/orders", Kind::Standard, u"restaurant_orders", true},
        {u"RestaurantOrderItem", u"/restaurant/orders/{parent}/items", Kind::Standard, u"restaurant_order_items", true},
        {u"RestaurantItemVoid", u"/restaurant/orders/{parent}/items/{id}/void", Kind::Action, u"restaurant_order_items",
            false, u"RestaurantOrderItem"},
        {u"PharmacyBatch", u"/pharmacy/batches", Kind::Standard, u"pharmacy_batches", true},
        {u"BikeModel", u"/showroom/bikes", Kind::Standard, u"bike_models", true},
        {u"ShowroomSale", u"/showroom/sales", Kind::Standard, u"showroom_sales", true},
        {u"Cheque", u"/banking/cheques", Kind::Standard, u"cheques", true},
        {u"ChequeStatus", u"/banking/cheques", Kind::Status, u"cheques", false, u"Cheque"},
        {u"RecurringInvoice", u"/accounting/recurring-invoices", Kind::Standard, u"recurring_invoices", true},
        {u"RecurringToggle", u"/accounting/recurring-invoices", Kind::Toggle, u"recurring_invoices", false,
            u"RecurringInvoice"},
        {u"Lead", u"/crm/leads", Kind::Standard, u"leads", true},
        {u"LeadStage", u"/crm/leads", Kind::Stage, u"leads", false, u"Lead"},
        {u"Loan", u"/loans", Kind::Standard, u"loans", true},
        {u"Delivery", u"/delivery", Kind::Standard, u"deliveries", true},
        {u"DeliveryStatus", u"/delivery", Kind::Status, u"deliveries", false, u"Delivery"},
        {u"DeliveryDriver", u"/delivery", Kind::Driver, u"deliveries", false, u"Delivery"},
        {u"Project", u"/projects", Kind::Standard, u"projects", true},
        {u"PriceList", u"/sales/price-lists", Kind::Standard, u"price_lists", true},
        {u"Promotion", u"/sales/promotions", Kind::Standard, u"promotions", true},
        {u"SalesTarget", u"/sales/targets", Kind::Standard, u"sales_targets", true},
        {u"Settings", u"/settings", Kind::Single, nullptr, false},
        {u"SamityBranch", u"/samity/branches", Kind::Standard, u"samity_branches", true},
        {u"SamityCenter", u"/samity/centers", Kind::Standard, u"samity_centers", true},
        {u"SamityMember", u"/samity/members", Kind::Standard, u"samity_members", true},
        {u"SamitySavingsScheme", u"/samity/savings/schemes", Kind::Standard, u"samity_savings_schemes", true},
        {u"SamitySavingsAccount", u"/samity/savings/accounts", Kind::Standard, u"samity_savings_accounts", true},
        {u"SamitySavingsTransaction", u"/samity/savings/transactions", Kind::Standard, u"samity_savings_transactions",
            true},
        {u"SamityLoanScheme", u"/samity/loans/schemes", Kind::Standard, u"samity_loan_schemes", true},
        {u"SamityLoanApplication", u"/samity/loans/apply", Kind::Standard, u"samity_loans", true},
        {u"SamityLoanCollection", u"/samity/loans/collect", Kind::Standard, u"samity_loan_collections", true},
        {u"PerformanceReview", u"/hr-advanced/reviews", Kind::Standard, u"performance_reviews", true},
        {u"JobApplicant", u"/hr-advanced/applicants", Kind::Standard, u"job_applicants", true},
        {u"TrainingRecord", u"/hr-advanced/training", Kind::Standard, u"training_records", true},
        {u"EcommerceOrderStatus", u"/ecommerce/orders", Kind::Status, u"ecommerce_orders", false},
        {u"Coupon", u"/ecommerce/marketing/coupons", Kind::Standard, u"ecommerce_coupons", true},
        {u"CouponToggle", u"/ecommerce/marketing/coupons", Kind::Toggle, u"ecommerce_coupons", false, u"Coupon"},
        {u"ProductVariant", u"/inventory/products/{parent}/variants", Kind::Standard, u"product_variants", true},
        {u"Store", u"/ecommerce/store", Kind::Standard, u"ecommerce_stores", true},
        {u"Brand", u"/ecommerce/brands", Kind::Put, u"store_brands", true},
        {u"ProductOnline", u"/ecommerce/products", Kind::Online, u"products", false, u"Product"},
        {u"ReviewModeration", u"/ecommerce/marketing/reviews", Kind::Standard, u"product_reviews", false},
        {u"AffiliateSettings", u"/ecommerce/affiliate/settings", Kind::SinglePut, nullptr, false},
        {u"AffiliateWithdrawalAction", u"/ecommerce/affiliate/withdrawals", Kind::Standard, u"affiliate_withdrawals",
            false},
        {u"VariantStock", u"/inventory/products/{parent}/variants/{id}/stock", Kind::Action, u"product_variants", false,
            u"ProductVariant", true},
        {u"OrderDispatch", u"/ecommerce/orders/{id}/dispatch", Kind::Action, u"ecommerce_orders", false},
    };
    return list;
}

// Index over the list by type name, built once. It stores pointers to the list's own elements, so
// the list must never be copied, sorted or extended after this.
const QHash<QString, const EntityEntry*>& entityEntriesByType()
{
    static const QHash<QString, const EntityEntry*> map = [] {
        QHash<QString, const EntityEntry*> m;
        // The loop variable has to be a reference: the address of a copy would dangle after each
        // pass.
        for (const EntityEntry& e : entityEntries())
            m.insert(QString::fromUtf16(e.type), &e);
        return m;
    }();
    return map;
}

// Gives nullptr for an unknown type; each caller below checks for it and picks its own fallback.
const EntityEntry* entityEntryOf(const QString& entityType)
{
    return entityEntriesByType().value(entityType, nullptr);
}

} // namespace

// "LeadStage" gives "/crm/leads" with the kind Stage; the kind, not the path, tells the sender to
// add the id and "/stage". An unlisted "FooBar" gives "/sync/foobar" as Standard.
EntityRoutes::Route EntityRoutes::routeFor(const QString& entityType)
{
    if (const EntityEntry* e = entityEntryOf(entityType))
        return Route{QString::fromUtf16(e->path), e->kind};
    return Route{u"/sync/"_s + entityType.toLower(), Kind::Standard};
}

bool EntityRoutes::isKnown(const QString& entityType)
{
    return entityEntryOf(entityType) != nullptr;
}

int EntityRoutes::knownCount()
{
    return int(entityEntries().size());
}

QStringList EntityRoutes::knownTypes()
{
    QStringList out;
    for (const EntityEntry& e : entityEntries())
        out << QString::fromUtf16(e.type);
    return out;
}

// "BatchStatus" gives "batches". Nothing comes back both for an unknown type and for a known one
// without a local record, such as "Payment"; isKnown tells the two apart.
std::optional<QString> EntityRoutes::recordTable(const QString& entityType)
{
    const EntityEntry* e = entityEntryOf(entityType);
    if (!e || !e->table)
        return std::nullopt;
    return QString::fromUtf16(e->table);
}

// Having a table is not enough: "LeadStage" names "leads" but does not write back, so the answer
// to a stage change is never taken for the lead's server id.
std::optional<QString> EntityRoutes::writeBackTable(const QString& entityType)
{
    const EntityEntry* e = entityEntryOf(entityType);
    if (!e || !e->table || !e->writesBack)
        return std::nullopt;
    return QString::fromUtf16(e->table);
}

// False for an unknown type, whose rows may therefore be folded like ordinary new values.
bool EntityRoutes::changesByAmount(const QString& entityType)
{
    const EntityEntry* e = entityEntryOf(entityType);
    return e && e->byAmount;
}

// Follows one step only, so a creator must itself be a type without a creator. "VariantStock"
// gives "ProductVariant" and stops there. An unknown type, or one whose record is made on the
// server alone, such as "EcommerceOrderStatus", gives itself.
QString EntityRoutes::creatingType(const QString& entityType)
{
    const EntityEntry* e = entityEntryOf(entityType);
    return e && e->creator ? QString::fromUtf16(e->creator) : entityType;
}

// Starts from the owner, so each member of a family gets the same answer: "Delivery",
// "DeliveryStatus" and "DeliveryDriver" all give these three, the owner first and the companions
// in list order.
QStringList EntityRoutes::family(const QString& entityType)
{
    const QString owner = creatingType(entityType);
    QStringList types{owner};
    for (const EntityEntry& e : entityEntries())
        if (e.creator && owner == QString::fromUtf16(e.creator))
            types << QString::fromUtf16(e.type);
    if (!types.contains(entityType))
        types << entityType;
    return types;
}

// Asks through the creating type, so a companion of an order would be treated like the order
// itself. "RestaurantItemVoid" leads to the order item and gives nothing, as an item has no lines
// of its own.
std::optional<EntityRoutes::LineRows> EntityRoutes::lineRowsOf(const QString& entityType)
{
    // Order items are queued one by one, each under its own local id.
    if (creatingType(entityType) == u"RestaurantOrder"_s)
        return LineRows{u"RestaurantOrderItem"_s, u"restaurant_order_items"_s, u"order_id"_s};
    return std::nullopt;
}

namespace {

// A reset sets aside the records of the unsent rows with them, so a put-back row finds
// its record again: the database layer learns here where each type's record lives.
[[maybe_unused]] const bool asideKnowsRecordTables = [] {
    // The type is turned into its creator before the table is looked up: "ChequeStatus" becomes
    // "Cheque" and then "cheques". Only the callback is handed over here; the list is read when it
    // is called.
    DeviceRowsAside::setRecordTableOf(
        [](const QString& entityType) { return EntityRoutes::recordTable(EntityRoutes::creatingType(entityType)); });
    return true;
}();

} // namespace

} // namespace brovan
