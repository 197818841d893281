#include "core/sync/entity_routes.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

using Kind = EntityRoutes::Kind;

const QHash<QString, EntityRoutes::Route>& routes()
{
    static const QHash<QString, EntityRoutes::Route> map{
        {u"Customer"_s, {u"/accounting/contacts"_s, Kind::Standard}},
        {u"CustomerArea"_s, {u"/accounting/contacts/areas"_s, Kind::Standard}},
        {u"Product"_s, {u"/inventory/products"_s, Kind::Standard}},
        {u"Warehouse"_s, {u"/inventory/warehouses"_s, Kind::Standard}},
        {u"Batch"_s, {u"/inventory/batches"_s, Kind::Standard}},
        {u"BatchStatus"_s, {u"/inventory/batches"_s, Kind::Status}},
        {u"BatchConsume"_s, {u"/inventory/batches/consume"_s, Kind::Standard}},
        {u"Invoice"_s, {u"/accounting/invoices"_s, Kind::Standard}},
        {u"Purchase"_s, {u"/purchasing/purchases"_s, Kind::Standard}},
        {u"PurchaseOrder"_s, {u"/purchasing/purchase-orders"_s, Kind::Standard}},
        {u"Quotation"_s, {u"/sales/quotations"_s, Kind::Standard}},
        {u"SalesOrder"_s, {u"/sales/orders"_s, Kind::Standard}},
        {u"Payment"_s, {u"/accounting/payments"_s, Kind::Standard}},
        {u"SupplierPayment"_s, {u"/accounting/payments"_s, Kind::Standard}},
        {u"CustomerPayment"_s, {u"/accounting/payments"_s, Kind::Standard}},
        {u"Expense"_s, {u"/accounting/expenses"_s, Kind::Standard}},
        {u"Transfer"_s, {u"/accounting/journal-entries/transfer"_s, Kind::Standard}},
        {u"JournalEntry"_s, {u"/accounting/journal-entries"_s, Kind::Standard}},
        {u"Employee"_s, {u"/hr/employees"_s, Kind::Standard}},
        {u"Attendance"_s, {u"/hr/attendance"_s, Kind::Standard}},
        {u"Department"_s, {u"/hr/departments"_s, Kind::Standard}},
        {u"LeaveRequest"_s, {u"/hr/leaves"_s, Kind::Standard}},
        {u"BankAccount"_s, {u"/banking/accounts"_s, Kind::Standard}},
        {u"BankTransaction"_s, {u"/banking/transactions"_s, Kind::Standard}},
        {u"FixedAsset"_s, {u"/fixed-assets"_s, Kind::Standard}},
        {u"AssetDepreciation"_s, {u"/fixed-assets"_s, Kind::Standard}},
        {u"Budget"_s, {u"/budget"_s, Kind::Standard}},
        {u"GRN"_s, {u"/purchasing/grn"_s, Kind::Standard}},
        {u"StockAdjustment"_s, {u"/inventory/stock-adjustments"_s, Kind::Standard}},
        {u"RestaurantTable"_s, {u"/restaurant/tables"_s, Kind::Standard}},
        {u"RestaurantOrder"_s, {u"/restaurant/orders"_s, Kind::Standard}},
        {u"RestaurantOrderItem"_s, {u"/restaurant/orders/{parent}/items"_s, Kind::Standard}},
        {u"RestaurantItemVoid"_s, {u"/restaurant/orders/{parent}/items/{id}/void"_s, Kind::Action}},
        {u"PharmacyBatch"_s, {u"/pharmacy/batches"_s, Kind::Standard}},
        {u"BikeModel"_s, {u"/showroom/bikes"_s, Kind::Standard}},
        {u"ShowroomSale"_s, {u"/showroom/sales"_s, Kind::Standard}},
        {u"Cheque"_s, {u"/banking/cheques"_s, Kind::Standard}},
        {u"ChequeStatus"_s, {u"/banking/cheques"_s, Kind::Status}},
        {u"RecurringInvoice"_s, {u"/accounting/recurring-invoices"_s, Kind::Standard}},
        {u"RecurringToggle"_s, {u"/accounting/recurring-invoices"_s, Kind::Toggle}},
        {u"Lead"_s, {u"/crm/leads"_s, Kind::Standard}},
        {u"LeadStage"_s, {u"/crm/leads"_s, Kind::Stage}},
        {u"Loan"_s, {u"/loans"_s, Kind::Standard}},
        {u"Delivery"_s, {u"/delivery"_s, Kind::Standard}},
        {u"DeliveryStatus"_s, {u"/delivery"_s, Kind::Status}},
        {u"DeliveryDriver"_s, {u"/delivery"_s, Kind::Driver}},
        {u"Project"_s, {u"/projects"_s, Kind::Standard}},
        {u"PriceList"_s, {u"/sales/price-lists"_s, Kind::Standard}},
        {u"Promotion"_s, {u"/sales/promotions"_s, Kind::Standard}},
        {u"SalesTarget"_s, {u"/sales/targets"_s, Kind::Standard}},
        {u"Settings"_s, {u"/settings"_s, Kind::Single}},
        {u"SamityBranch"_s, {u"/samity/branches"_s, Kind::Standard}},
        {u"SamityCenter"_s, {u"/samity/centers"_s, Kind::Standard}},
        {u"SamityMember"_s, {u"/samity/members"_s, Kind::Standard}},
        {u"SamitySavingsScheme"_s, {u"/samity/savings/schemes"_s, Kind::Standard}},
        {u"SamitySavingsAccount"_s, {u"/samity/savings/accounts"_s, Kind::Standard}},
        {u"SamitySavingsTransaction"_s, {u"/samity/savings/transactions"_s, Kind::Standard}},
        {u"SamityLoanScheme"_s, {u"/samity/loans/schemes"_s, Kind::Standard}},
        {u"SamityLoanApplication"_s, {u"/samity/loans/apply"_s, Kind::Standard}},
        {u"SamityLoanCollection"_s, {u"/samity/loans/collect"_s, Kind::Standard}},
        {u"PerformanceReview"_s, {u"/hr-advanced/reviews"_s, Kind::Standard}},
        {u"JobApplicant"_s, {u"/hr-advanced/applicants"_s, Kind::Standard}},
        {u"TrainingRecord"_s, {u"/hr-advanced/training"_s, Kind::Standard}},
        {u"EcommerceOrderStatus"_s, {u"/ecommerce/orders"_s, Kind::Status}},
        {u"Coupon"_s, {u"/ecommerce/marketing/coupons"_s, Kind::Standard}},
        {u"CouponToggle"_s, {u"/ecommerce/marketing/coupons"_s, Kind::Toggle}},
        {u"ProductVariant"_s, {u"/inventory/products/{parent}/variants"_s, Kind::Standard}},
        {u"Store"_s, {u"/ecommerce/store"_s, Kind::Standard}},
        {u"Brand"_s, {u"/ecommerce/brands"_s, Kind::Put}},
        {u"ProductOnline"_s, {u"/ecommerce/products"_s, Kind::Online}},
        {u"ReviewModeration"_s, {u"/ecommerce/marketing/reviews"_s, Kind::Standard}},
        {u"AffiliateSettings"_s, {u"/ecommerce/affiliate/settings"_s, Kind::SinglePut}},
        {u"AffiliateWithdrawalAction"_s, {u"/ecommerce/affiliate/withdrawals"_s, Kind::Standard}},
        {u"VariantStock"_s, {u"/inventory/products/{parent}/variants/{id}/stock"_s, Kind::Action}},
        {u"OrderDispatch"_s, {u"/ecommerce/orders/{id}/dispatch"_s, Kind::Action}},
    };
    return map;
}

const QHash<QString, QString>& lookups()
{
    static const QHash<QString, QString> map{
        {u"Customer"_s, u"customers"_s},
        {u"PerformanceReview"_s, u"performance_reviews"_s},
        {u"JobApplicant"_s, u"job_applicants"_s},
        {u"TrainingRecord"_s, u"training_records"_s},
        {u"Product"_s, u"products"_s},
        {u"ProductOnline"_s, u"products"_s},
        {u"Invoice"_s, u"invoices"_s},
        {u"Purchase"_s, u"purchases"_s},
        {u"Warehouse"_s, u"warehouses"_s},
        {u"Batch"_s, u"batches"_s},
        {u"Quotation"_s, u"quotations"_s},
        {u"SalesOrder"_s, u"sales_orders"_s},
        {u"Employee"_s, u"employees"_s},
        {u"RestaurantOrderItem"_s, u"restaurant_order_items"_s},
        {u"BankAccount"_s, u"bank_accounts"_s},
        {u"SamityMember"_s, u"samity_members"_s},
        {u"SamityBranch"_s, u"samity_branches"_s},
        {u"SamityCenter"_s, u"samity_centers"_s},
        {u"SamitySavingsScheme"_s, u"samity_savings_schemes"_s},
        {u"SamitySavingsAccount"_s, u"samity_savings_accounts"_s},
        {u"SamityLoanScheme"_s, u"samity_loan_schemes"_s},
        {u"SamityLoanApplication"_s, u"samity_loans"_s},
        {u"EcommerceOrderStatus"_s, u"ecommerce_orders"_s},
        {u"OrderDispatch"_s, u"ecommerce_orders"_s},
        {u"Coupon"_s, u"ecommerce_coupons"_s},
        {u"CouponToggle"_s, u"ecommerce_coupons"_s},
        {u"ProductVariant"_s, u"product_variants"_s},
        {u"VariantStock"_s, u"product_variants"_s},
        {u"Store"_s, u"ecommerce_stores"_s},
        {u"Brand"_s, u"store_brands"_s},
        {u"ReviewModeration"_s, u"product_reviews"_s},
        {u"AffiliateWithdrawalAction"_s, u"affiliate_withdrawals"_s},
    };
    return map;
}

} // namespace

EntityRoutes::Route EntityRoutes::routeFor(const QString& entityType)
{
    const auto it = routes().constFind(entityType);
    if (it != routes().constEnd())
        return *it;
    return Route{u"/sync/"_s + entityType.toLower(), Kind::Standard};
}

bool EntityRoutes::isKnown(const QString& entityType)
{
    return routes().contains(entityType);
}

std::optional<QString> EntityRoutes::idLookupTable(const QString& entityType)
{
    const auto it = lookups().constFind(entityType);
    if (it == lookups().constEnd())
        return std::nullopt;
    return *it;
}

int EntityRoutes::knownCount()
{
    return int(routes().size());
}

} // namespace brovan
