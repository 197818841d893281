/*
 * Records on a sync_queues row how its push went, and carries what the server answered into the
 * local tables. A row is marked syncing, then ends as synced or rejected, or goes back to pending
 * or to failed. Both endings set is_synced to 1, which takes the row out of the unsent ones; the
 * other states leave that flag alone. Where the outcome touches more than the queue row, the
 * writes share one transaction, so a record cannot gain its server id while its queue row still
 * looks unsent.
 */
#include "core/sync/outbox_recorder.h"

#include "core/database/db_connection.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/sync_helpers.h"

#include <QHash>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// Maps a type to the table that keeps the server id from its answer. A type missing here gives
// nothing, and writeBackRemoteId then leaves the local tables untouched, so status and toggle rows
// are absent.
std::optional<QString> OutboxRecorder::writeBackTable(const QString& entityType)
{
    static const QHash<QString, QString> tables{
        {u"Customer"_s, u"customers"_s}, {u"CustomerArea"_s, u"customer_areas"_s}, {u"Product"_s, u"products"_s},
        {u"Warehouse"_s, u"warehouses"_s}, {u"Batch"_s, u"batches"_s}, {u"Invoice"_s, u"invoices"_s},
        {u"Purchase"_s, u"purchases"_s}, {u"Quotation"_s, u"quotations"_s}, {u"SalesOrder"_s, u"sales_orders"_s},
        {u"PurchaseOrder"_s, u"purchase_orders"_s}, {u"GRN"_s, u"goods_received_notes"_s},
        {u"SupplierPayment"_s, u"supplier_payments"_s}, {u"PerformanceReview"_s, u"performance_reviews"_s},
        {u"JobApplicant"_s, u"job_applicants"_s}, {u"TrainingRecord"_s, u"training_records"_s},
        {u"CustomerPayment"_s, u"customer_payments"_s}, {u"Employee"_s, u"employees"_s},
        {u"Department"_s, u"departments"_s}, {u"Attendance"_s, u"attendances"_s},
        {u"LeaveRequest"_s, u"leave_requests"_s}, {u"BankAccount"_s, u"bank_accounts"_s},
        {u"BankTransaction"_s, u"bank_transactions"_s}, {u"FixedAsset"_s, u"fixed_assets"_s},
        {u"Budget"_s, u"budgets"_s}, {u"RestaurantTable"_s, u"restaurant_tables"_s},
        {u"RestaurantOrder"_s, u"restaurant_orders"_s}, {u"RestaurantOrderItem"_s, u"restaurant_order_items"_s},
        {u"PharmacyBatch"_s, u"pharmacy_batches"_s}, {u"BikeModel"_s, u"bike_models"_s},
        {u"ShowroomSale"_s, u"showroom_sales"_s}, {u"Expense"_s, u"expenses"_s}, {u"Transfer"_s, u"transfers"_s},
        {u"Cheque"_s, u"cheques"_s}, {u"RecurringInvoice"_s, u"recurring_invoices"_s}, {u"Lead"_s, u"leads"_s},
        {u"Loan"_s, u"loans"_s}, {u"Delivery"_s, u"deliveries"_s}, {u"PriceList"_s, u"price_lists"_s},
        {u"Promotion"_s, u"promotions"_s}, {u"SalesTarget"_s, u"sales_targets"_s}, {u"Project"_s, u"projects"_s},
        {u"SamityBranch"_s, u"samity_branches"_s},
        {u"SamityCenter"_s, u"samity_centers"_s}, {u"SamityMember"_s, u"samity_members"_s},
        {u"SamitySavingsScheme"_s, u"samity_savings_schemes"_s},
        {u"SamitySavingsAccount"_s, u"samity_savings_accounts"_s},
        {u"SamitySavingsTransaction"_s, u"samity_savings_transactions"_s},
        {u"SamityLoanScheme"_s, u"samity_loan_schemes"_s}, {u"SamityLoanApplication"_s, u"samity_loans"_s},
        {u"SamityLoanCollection"_s, u"samity_loan_collections"_s}, {u"Coupon"_s, u"ecommerce_coupons"_s},
        {u"ProductVariant"_s, u"product_variants"_s}, {u"Store"_s, u"ecommerce_stores"_s},
        {u"Brand"_s, u"store_brands"_s},
    };
    // A depreciation's answer is not kept: its rows come home through the change log
    // under their own server ids.
    const auto it = tables.constFind(entityType);
    if (it == tables.constEnd())
        return std::nullopt;
    return *it;
}

// Stores the server id on the local record. A type without a table, or a table this database
// lacks, is passed over quietly, so the caller can still close the queue row.
void OutboxRecorder::writeBackRemoteId(DbConnection& c, const QString& entityType, qint64 localId, const QString& serverId)
{
    const auto table = writeBackTable(entityType);
    if (!table || !c.tableExists(*table))
        return;
    // Not every table need have the flag; naming a missing column would fail the statement and the
    // transaction around it.
    const bool hasSyncedFlag = c.columnNames(*table).contains(u"is_synced"_s);
    // The table name is joined into the text because SQL cannot bind identifiers; it comes only
    // from the fixed map above. A "Lead" in a table with the flag gives: UPDATE "leads" SET
    // remote_id = ?, is_synced = 1 WHERE id = ?
    c.execute(u"UPDATE \""_s + *table + u"\" SET remote_id = ?"_s + (hasSyncedFlag ? u", is_synced = 1"_s : QString())
            + u" WHERE id = ?"_s,
        {serverId, localId});
}

// A DELETE queued before the CREATE was answered carries no server id, so the server could not
// tell which record is meant. This adds the id to the unsent DELETE rows of the same type and
// local id: a payload of {} becomes {"remoteId":"77"}.
void OutboxRecorder::giveRemoteIdToWaitingDeletes(DbConnection& c, const SyncQueue& createRow, const QString& serverId)
{
    if (!createRow.localId)
        return;
    const auto rows = c.query(u"SELECT id, payload FROM sync_queues WHERE entity_type = ? AND local_id = ? "
                              u"AND operation = 'DELETE' AND is_synced = 0"_s,
        {createRow.entityType, *createRow.localId});
    for (const SqlRow& r : rows) {
        const QJsonDocument doc = QJsonDocument::fromJson(r.value(u"payload"_s).toString().toUtf8());
        // A payload that already names a server id keeps it, and one that is not a JSON object is
        // left as it is.
        if (!doc.isObject() || !PayloadResolver::payloadRemoteId(doc.object()).isEmpty())
            continue;
        QJsonObject payload = doc.object();
        payload.insert(u"remoteId"_s, serverId);
        c.execute(u"UPDATE sync_queues SET payload = ? WHERE id = ?"_s,
            {QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), r.value(u"id"_s)});
    }
}

void OutboxRecorder::markSyncing(DbConnection& c, qint64 outboxId)
{
    c.execute(u"UPDATE sync_queues SET status = 'syncing' WHERE id = ?"_s, {outboxId});
}

// Closes the row and stores the server id together. Without a server id or a local id, only the
// queue row is updated.
void OutboxRecorder::recordSuccess(DbConnection& c, const SyncQueue& row, std::optional<QString> serverId, const QDateTime& now)
{
    c.transaction([&](DbConnection& t) {
        if (serverId && row.localId) {
            writeBackRemoteId(t, row.entityType, *row.localId, *serverId);
            // Only a CREATE brings an id that waiting DELETE rows can lack.
            if (row.operation == u"CREATE"_s)
                giveRemoteIdToWaitingDeletes(t, row, *serverId);
        }
        t.execute(u"UPDATE sync_queues SET is_synced = 1, status = 'synced', synced_at = ? WHERE id = ?"_s,
            {now.toSecsSinceEpoch(), row.id});
    });
}

// Puts the row back in line with the reason noted. The retry count stays as it was, so a wait does
// not use up an attempt.
void OutboxRecorder::recordDeferred(DbConnection& c, qint64 outboxId, const QString& message)
{
    c.execute(u"UPDATE sync_queues SET status = 'pending', last_error = ? WHERE id = ?"_s, {message, outboxId});
}

// The caller counts the attempts and decides when to give up; this only stores both. A failed row
// still has is_synced at 0.
void OutboxRecorder::recordFailure(DbConnection& c, qint64 outboxId, int retryCount, const QString& error, bool failed)
{
    c.execute(u"UPDATE sync_queues SET retry_count = ?, last_error = ?, status = ? WHERE id = ?"_s,
        {retryCount, error, failed ? u"failed"_s : u"pending"_s, outboxId});
}

// A rejected row counts as done, so it is not picked up as unsent; its status and reason set it
// apart from a real success.
void OutboxRecorder::closeRejected(DbConnection& c, qint64 outboxId, const QString& reason, const QDateTime& now)
{
    c.execute(u"UPDATE sync_queues SET is_synced = 1, status = 'rejected', last_error = ?, synced_at = ? WHERE id = ?"_s,
        {reason, now.toSecsSinceEpoch(), outboxId});
}

// The server refused a kitchen status change: the row is closed and the server's current status is
// taken over locally.
void OutboxRecorder::acceptKotStatusConflict(DbConnection& c, const SyncQueue& row, const QJsonObject& body, const QDateTime& now)
{
    c.transaction([&](DbConnection& t) {
        const QJsonValue message = body.value(u"message"_s);
        // Closed first, so this row is already marked done when the check for pending uploads
        // looks at the queue. The returns below leave only the lambda, so the closing is still
        // committed.
        closeRejected(t, row.id, message.isString() ? message.toString() : u"KOT_STATUS_CONFLICT"_s, now);
        const QJsonValue current = body.value(u"currentKotStatus"_s);
        if (!row.localId || current.isUndefined() || current.isNull())
            return;
        // Both types are asked for because a void row names the order item by the same local id.
        if (SyncHelpers::hasPendingUpload(t, {u"RestaurantOrderItem"_s, u"RestaurantItemVoid"_s}, *row.localId))
            return; // the newer local change is still on its way
        if (t.tableExists(u"restaurant_order_items"_s))
            t.execute(u"UPDATE restaurant_order_items SET kot_status = ? WHERE id = ?"_s,
                {SyncHelpers::text(current), *row.localId});
    });
}

} // namespace brovan
