#pragma once

#include <QJsonObject>
#include <QString>

namespace brovan {

class MapperContext;

// The mappers that turn one server row (camel-case keys) into an insert or update of its
// local row. Header mappers give 1 when they wrote and 0 when they skipped the change
// (no server id, or a local edit that is still unsent wins); line mappers take the
// parent's local id and the line's server id. They run on the database worker inside
// the transaction of the change; "not yet" is an UnappliableChangeException.
namespace mappers {

// Catalogue, stock, pricing, parties.
int upsertProduct(MapperContext& cx, const QJsonObject& row);
int upsertBatch(MapperContext& cx, const QJsonObject& row);
int upsertWarehouse(MapperContext& cx, const QJsonObject& row);
int upsertStockMovement(MapperContext& cx, const QJsonObject& row);
int upsertStockAdjustment(MapperContext& cx, const QJsonObject& row);
void upsertStockAdjustmentItem(MapperContext& cx, qint64 adjustmentId, const QString& rowId, const QJsonObject& row);
int upsertPriceList(MapperContext& cx, const QJsonObject& row);
int upsertPromotion(MapperContext& cx, const QJsonObject& row);
int upsertSalesTarget(MapperContext& cx, const QJsonObject& row);
int upsertCustomer(MapperContext& cx, const QJsonObject& row);
int upsertCustomerArea(MapperContext& cx, const QJsonObject& row);

// Sales and purchase documents, payments.
int upsertPurchaseOrder(MapperContext& cx, const QJsonObject& row);
void upsertPurchaseOrderItem(MapperContext& cx, qint64 orderId, const QString& rowId, const QJsonObject& row);
int upsertGrn(MapperContext& cx, const QJsonObject& row);
int upsertPurchaseReturn(MapperContext& cx, const QJsonObject& row);
int upsertInvoice(MapperContext& cx, const QJsonObject& row);
int upsertPurchaseFromInvoiceRow(MapperContext& cx, const QJsonObject& row);
void upsertInvoiceItem(MapperContext& cx, qint64 invoiceId, const QString& rowId, const QJsonObject& row);
void upsertPurchaseItem(MapperContext& cx, qint64 purchaseId, const QString& rowId, const QJsonObject& row);
int upsertQuotation(MapperContext& cx, const QJsonObject& row);
void upsertQuotationItem(MapperContext& cx, qint64 quotationId, const QString& rowId, const QJsonObject& row);
int upsertSalesOrder(MapperContext& cx, const QJsonObject& row);
void upsertSalesOrderItem(MapperContext& cx, qint64 orderId, const QString& rowId, const QJsonObject& row);
int upsertPayment(MapperContext& cx, const QJsonObject& row);
int upsertRecurringInvoice(MapperContext& cx, const QJsonObject& row);

// Ledger, banking, budgets and assets.
int upsertAccount(MapperContext& cx, const QJsonObject& row);
int upsertJournalEntry(MapperContext& cx, const QJsonObject& row);
int upsertJournalLine(MapperContext& cx, const QJsonObject& row);
int upsertBankAccount(MapperContext& cx, const QJsonObject& row);
int upsertBankTransaction(MapperContext& cx, const QJsonObject& row);
int upsertCheque(MapperContext& cx, const QJsonObject& row);
int upsertLoan(MapperContext& cx, const QJsonObject& row);
int upsertBudget(MapperContext& cx, const QJsonObject& row);
void upsertBudgetLine(MapperContext& cx, qint64 budgetId, const QString& rowId, const QJsonObject& row);
int upsertFixedAsset(MapperContext& cx, const QJsonObject& row);
int upsertAssetDepreciation(MapperContext& cx, const QJsonObject& row);

// Staff (present once the HR tables are in the schema).
int upsertEmployee(MapperContext& cx, const QJsonObject& row);
int upsertDepartment(MapperContext& cx, const QJsonObject& row);
int upsertAttendance(MapperContext& cx, const QJsonObject& row);
int upsertLeaveRequest(MapperContext& cx, const QJsonObject& row);

// Trade verticals and CRM.
int upsertRestaurantTable(MapperContext& cx, const QJsonObject& row);
int upsertRestaurantOrder(MapperContext& cx, const QJsonObject& row);
void upsertRestaurantOrderItem(MapperContext& cx, qint64 orderId, const QString& rowId, const QJsonObject& row);
int upsertBikeModel(MapperContext& cx, const QJsonObject& row);
int upsertShowroomSale(MapperContext& cx, const QJsonObject& row);
int upsertPharmacyBatch(MapperContext& cx, const QJsonObject& row);
int upsertProject(MapperContext& cx, const QJsonObject& row);
int upsertDelivery(MapperContext& cx, const QJsonObject& row);
int upsertLead(MapperContext& cx, const QJsonObject& row);

// Online store and affiliates.
int upsertEcommerceOrder(MapperContext& cx, const QJsonObject& row);
void upsertEcommerceOrderItem(MapperContext& cx, qint64 orderId, const QString& rowId, const QJsonObject& row);
int upsertEcommerceCoupon(MapperContext& cx, const QJsonObject& row);
int upsertProductVariant(MapperContext& cx, const QJsonObject& row);
int upsertEcommerceStore(MapperContext& cx, const QJsonObject& row);
int upsertStoreBrand(MapperContext& cx, const QJsonObject& row);
int upsertProductReview(MapperContext& cx, const QJsonObject& row);
int upsertStoreCustomer(MapperContext& cx, const QJsonObject& row);
int upsertAffiliateCommission(MapperContext& cx, const QJsonObject& row);
int upsertAffiliateWithdrawal(MapperContext& cx, const QJsonObject& row);

} // namespace mappers
} // namespace brovan
