/*
 * Turns change records from the server into writes on the local tables. A registry maps each
 * server table name to a closure. A change goes through one dispatch step that looks up its table,
 * reads its op and row id, brings the row's keys to camel case unless they are marked as
 * converted, and runs the closure. Pages are tried whole first and repeated change by change when
 * something throws. Both the dispatch and the page code clear entries of parked_changes that newer
 * changes have made stale. The helpers at the end sort exceptions, so that a failing database file
 * is told apart from a failing change.
 */
#include "core/sync/apply/change_applier_registry.h"

#include "core/database/app_database.h"
#include "core/database/database.g.h"
#include "core/database/database_error.h"
#include "core/sync/apply/column_maps.h"
#include "core/sync/apply/entity_mappers.h"
#include "core/sync/apply/json_coerce.h"
#include "core/sync/apply/mapper_context.h"
#include "core/sync/sync_exceptions.h"
#include "core/sync/sync_service.h"

#include <QSet>
#include <sqlite3.h>

#include <initializer_list>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

using HeaderMapper = int (*)(MapperContext&, const QJsonObject&);
using LineMapper = void (*)(MapperContext&, qint64, const QString&, const QJsonObject&);

// Most tables: "D" deletes by server id in the local table(s); anything else maps the row.
ChangeApplier flat(std::initializer_list<const char16_t*> tables, HeaderMapper mapper)
{
    // The names are copied because the closure outlives this call, while the array behind an
    // initializer_list ends with the caller's expression.
    QStringList locals;
    for (const char16_t* t : tables)
        locals << QString::fromUtf16(t);
    return [locals, mapper](DbConnection& c, const QString& op, const QString& rowId, const QJsonObject& row) {
        MapperContext cx(c);
        // A delete goes by the row id alone and runs over all the listed tables. For "payments" it
        // cannot tell which of customer_payments and supplier_payments holds the row, so it tries
        // both.
        if (op == u"D"_s) {
            for (const auto& t : locals)
                cx.deleteByRemote(t, rowId);
            return;
        }
        // The context is given the address of the caller's row, so this must come before the
        // mapper runs; row and context both last until this call returns.
        cx.setIncoming(&row);
        // The mapper's int result is dropped: from here a failure shows only as an exception.
        mapper(cx, row);
    };
}

// One possible home of a line: the table searched for its parent, the table the line is deleted
// from, and the mapper that writes it under the parent's local id. The pointers own nothing and
// are kept inside the closure, so they must point to static text such as literals.
struct ParentSide {
    const char16_t* headerTable;
    const char16_t* lineTable;
    LineMapper mapper;
};

// Line tables: the parent header must be local; the first parent table holding the
// parent's server id wins.
ChangeApplier lineEntry(const char16_t* serverTable, std::initializer_list<const char16_t*> parentKeys,
    const char16_t* word, std::initializer_list<ParentSide> sides)
{
    QStringList keys;
    for (const char16_t* k : parentKeys)
        keys << QString::fromUtf16(k);
    std::vector<ParentSide> all(sides);
    const QString server = QString::fromUtf16(serverTable);
    const QString kind = QString::fromUtf16(word);
    return [=](DbConnection& c, const QString& op, const QString& rowId, const QJsonObject& row) {
        MapperContext cx(c);
        // A line queued here on its own (an order item) comes back under its CREATE's
        // client request id when that answer was lost.
        cx.setIncoming(&row);
        // Deleting comes before the parent lookup, so a line can be removed even when its header
        // is not local. No parent means no known side, hence all the line tables.
        if (op == u"D"_s) {
            for (const auto& s : all)
                cx.deleteByRemote(QString::fromUtf16(s.lineTable), rowId);
            return;
        }
        // The first key that yields text settles the parent, and later keys are not tried even if
        // that parent turns out not to be local. For sales_order_items, salesOrderId goes before
        // orderId. With neither present, "_" is what gets looked up and what the error text shows.
        QString parent = u"_"_s;
        for (const auto& k : keys)
            if (const auto p = coerceStr(row.value(k))) {
                parent = *p;
                break;
            }
        // The order of the sides matters. For invoice_items, invoices is searched before
        // purchases, so a parent found only in purchases sends the line to upsertPurchaseItem.
        for (const auto& s : all)
            if (const auto id = cx.idByRemote(QString::fromUtf16(s.headerTable), parent)) {
                s.mapper(cx, *id, rowId, row);
                return;
            }
        // Throwing instead of returning makes the change count as failed, so applyChanges lists it
        // and hands it to its failure handler. The text ends differently from the one
        // isWaitingOnQueuedEdit looks for, so it does not pass as waiting on a queued edit.
        throw UnappliableChangeException(
            server + u' ' + rowId + u": parent "_s + kind + u' ' + parent + u" not in local DB yet"_s);
    };
}

// The staff tables join the schema with the HR area; until then their changes are
// passed over like any table without an entry instead of failing.
bool hasLocalTable(const QString& table)
{
    // This reads the schema's table list, not the open database, so it needs no connection.
    for (const TableMeta* m : allTableMetas())
        if (m->sqlName == table)
            return true;
    return false;
}

// One server table feeds two local ones. An upsert is routed by invoiceType: exactly "purchase"
// goes to the purchases side, and anything else, a missing type included, is written as an
// invoice. A delete does not read the type, so it removes the id from both tables.
ChangeApplier invoicesEntry()
{
    return [](DbConnection& c, const QString& op, const QString& rowId, const QJsonObject& row) {
        MapperContext cx(c);
        if (op == u"D"_s) {
            cx.deleteByRemote(u"invoices"_s, rowId);
            cx.deleteByRemote(u"purchases"_s, rowId);
            return;
        }
        if (coerceStr(row.value(u"invoiceType"_s)) == u"purchase"_s)
            mappers::upsertPurchaseFromInvoiceRow(cx, row);
        else
            mappers::upsertInvoice(cx, row);
    };
}

} // namespace

// The key is the server's table name and the list holds local names, which can differ: "contacts"
// fills customers, "product_batches" fills batches, "attendance" fills attendances. Swapping the
// two would leave a change without its applier or send a delete to the wrong table.
ChangeApplierRegistry coreChangeAppliers()
{
    using namespace mappers;
    ChangeApplierRegistry r;
    r[u"payments"_s] = flat({u"customer_payments", u"supplier_payments"}, upsertPayment);
    r[u"contacts"_s] = flat({u"customers"}, upsertCustomer);
    r[u"customer_areas"_s] = flat({u"customer_areas"}, upsertCustomerArea);
    r[u"journal_entries"_s] = flat({u"journal_entries"}, upsertJournalEntry);
    r[u"journal_entry_lines"_s] = flat({u"journal_lines"}, upsertJournalLine);
    r[u"products"_s] = flat({u"products"}, upsertProduct);
    r[u"invoices"_s] = invoicesEntry();
    r[u"warehouses"_s] = flat({u"warehouses"}, upsertWarehouse);
    r[u"product_batches"_s] = flat({u"batches"}, upsertBatch);
    r[u"cheques"_s] = flat({u"cheques"}, upsertCheque);
    r[u"recurring_invoices"_s] = flat({u"recurring_invoices"}, upsertRecurringInvoice);
    r[u"leads"_s] = flat({u"leads"}, upsertLead);
    r[u"deliveries"_s] = flat({u"deliveries"}, upsertDelivery);
    r[u"projects"_s] = flat({u"projects"}, upsertProject);
    r[u"loans"_s] = flat({u"loans"}, upsertLoan);
    r[u"bank_accounts"_s] = flat({u"bank_accounts"}, upsertBankAccount);
    r[u"fixed_assets"_s] = flat({u"fixed_assets"}, upsertFixedAsset);
    r[u"goods_received_notes"_s] = flat({u"goods_received_notes"}, upsertGrn);
    r[u"purchase_returns"_s] = flat({u"purchase_returns"}, upsertPurchaseReturn);
    r[u"restaurant_tables"_s] = flat({u"restaurant_tables"}, upsertRestaurantTable);
    r[u"pharmacy_batches"_s] = flat({u"pharmacy_batches"}, upsertPharmacyBatch);
    r[u"bike_models"_s] = flat({u"bike_models"}, upsertBikeModel);
    r[u"accounts"_s] = flat({u"accounts"}, upsertAccount);
    r[u"bank_transactions"_s] = flat({u"bank_transactions"}, upsertBankTransaction);
    r[u"budgets"_s] = flat({u"budgets"}, upsertBudget);
    r[u"showroom_sales"_s] = flat({u"showroom_sales"}, upsertShowroomSale);
    r[u"stock_adjustments"_s] = flat({u"stock_adjustments"}, upsertStockAdjustment);
    r[u"sales_quotations"_s] = flat({u"quotations"}, upsertQuotation);
    r[u"restaurant_orders"_s] = flat({u"restaurant_orders"}, upsertRestaurantOrder);
    r[u"price_lists"_s] = flat({u"price_lists"}, upsertPriceList);
    r[u"promotions"_s] = flat({u"promotions"}, upsertPromotion);
    r[u"sales_targets"_s] = flat({u"sales_targets"}, upsertSalesTarget);
    r[u"sales_orders"_s] = flat({u"sales_orders"}, upsertSalesOrder);
    r[u"purchase_orders"_s] = flat({u"purchase_orders"}, upsertPurchaseOrder);
    r[u"stock_movements"_s] = flat({u"stock_movements"}, upsertStockMovement);
    r[u"asset_depreciations"_s] = flat({u"asset_depreciations"}, upsertAssetDepreciation);
    r[u"invoice_items"_s] = lineEntry(u"invoice_items", {u"invoiceId"}, u"invoice",
        {{u"invoices", u"invoice_items", upsertInvoiceItem}, {u"purchases", u"purchase_items", upsertPurchaseItem}});
    r[u"sales_order_items"_s] = lineEntry(u"sales_order_items", {u"salesOrderId", u"orderId"}, u"order",
        {{u"sales_orders", u"sales_order_items", upsertSalesOrderItem}});
    r[u"sales_quotation_items"_s] = lineEntry(u"sales_quotation_items", {u"quotationId"}, u"quotation",
        {{u"quotations", u"quotation_items", upsertQuotationItem}});
    r[u"budget_lines"_s]
        = lineEntry(u"budget_lines", {u"budgetId"}, u"budget", {{u"budgets", u"budget_lines", upsertBudgetLine}});
    r[u"restaurant_order_items"_s] = lineEntry(u"restaurant_order_items", {u"orderId"}, u"order",
        {{u"restaurant_orders", u"restaurant_order_items", upsertRestaurantOrderItem}});
    r[u"stock_adjustment_items"_s] = lineEntry(u"stock_adjustment_items", {u"adjustmentId"}, u"adjustment",
        {{u"stock_adjustments", u"stock_adjustment_items", upsertStockAdjustmentItem}});
    r[u"purchase_order_items"_s] = lineEntry(u"purchase_order_items", {u"purchaseOrderId", u"orderId"}, u"order",
        {{u"purchase_orders", u"purchase_order_items", upsertPurchaseOrderItem}});
    r[u"ecommerce_orders"_s] = flat({u"ecommerce_orders"}, upsertEcommerceOrder);
    r[u"ecommerce_coupons"_s] = flat({u"ecommerce_coupons"}, upsertEcommerceCoupon);
    r[u"product_variants"_s] = flat({u"product_variants"}, upsertProductVariant);
    r[u"ecommerce_order_items"_s] = lineEntry(u"ecommerce_order_items", {u"orderId"}, u"order",
        {{u"ecommerce_orders", u"ecommerce_order_items", upsertEcommerceOrderItem}});
    r[u"ecommerce_stores"_s] = flat({u"ecommerce_stores"}, upsertEcommerceStore);
    r[u"store_brands"_s] = flat({u"store_brands"}, upsertStoreBrand);
    r[u"product_reviews"_s] = flat({u"product_reviews"}, upsertProductReview);
    r[u"store_customers"_s] = flat({u"store_customers"}, upsertStoreCustomer);
    r[u"affiliate_commissions"_s] = flat({u"affiliate_commissions"}, upsertAffiliateCommission);
    r[u"affiliate_withdrawals"_s] = flat({u"affiliate_withdrawals"}, upsertAffiliateWithdrawal);
    // The employees table stands for all four staff tables here, so they have to enter the schema
    // together.
    if (hasLocalTable(u"employees"_s)) {
        r[u"employees"_s] = flat({u"employees"}, upsertEmployee);
        r[u"departments"_s] = flat({u"departments"}, upsertDepartment);
        r[u"attendance"_s] = flat({u"attendances"}, upsertAttendance);
        r[u"leave_requests"_s] = flat({u"leave_requests"}, upsertLeaveRequest);
    }
    return r;
}

ChangeApplierRegistry changeApplierRegistry(
    AppDatabase& db, const std::vector<SyncFeatureWiring::ApplierContributor>& contributors)
{
    ChangeApplierRegistry r;
    // Lets contributed appliers ask whether a local row still has an upload queued; each call
    // builds a short-lived context on the connection it is given.
    const SyncFeatureWiring::PendingUpload pending
        = [](DbConnection& c, const QStringList& types, qint64 localId) {
              return MapperContext(c).pendingUpload(types, localId);
          };
    for (const auto& contribute : contributors)
        for (auto& [name, applier] : contribute(db, pending))
            r[name] = std::move(applier);
    // Assigning through operator[] overwrites, which is what lets these entries win; emplace would
    // keep the contributed ones. The loop has to stay after the contributors' loop for the same
    // reason.
    for (auto& [name, applier] : coreChangeAppliers())
        r[name] = std::move(applier);
    return r;
}

ChangeApplierRegistry changeApplierRegistry(const SyncService& service)
{
    return changeApplierRegistry(service.database(), service.applierContributors());
}

namespace {

// The mark sits beside "table" and "row" in the change itself, not inside the row, so the mappers
// do not meet it as a column.
const QString camelRowMark = u"rowKeysConverted"_s;

} // namespace

bool hasCamelRow(const QJsonObject& change)
{
    // A missing or non-boolean mark reads as false, so such a change is still converted in
    // dispatch.
    return change.value(camelRowMark).toBool();
}

// Converts nothing: the caller vouches for the keys. Marking a raw row would leave "invoice_type"
// as it is, invoicesEntry would find no invoiceType, and a purchase would be stored as an invoice.
QJsonObject markCamelRow(QJsonObject change)
{
    change.insert(camelRowMark, true);
    return change;
}

QJsonObject withCamelRow(QJsonObject change)
{
    if (hasCamelRow(change))
        return change;
    const QJsonValue row = change.value(u"row"_s);
    if (row.isObject())
        change.insert(u"row"_s, snakeToCamelKeys(row.toObject()));
    // The mark is set even when there was no row object to convert, as a delete may have none;
    // dispatch then passes an empty row.
    return markCamelRow(std::move(change));
}

namespace {

// The dispatch alone, in whatever transaction level the caller holds.
bool dispatch(DbConnection& c, const ChangeApplierRegistry& registry, const QJsonObject& change)
{
    // A change without a table name gets the empty string, which normally finds no entry and so
    // ends as an unknown table.
    const auto table = jsonTextForm(change.value(u"table"_s)).value_or(QString());
    const auto it = registry.find(table);
    if (it == registry.end() || !it->second)
        return false;
    // A missing op is taken as "U", so an incomplete record is written as an upsert and does not
    // delete anything.
    const QString op = jsonTextForm(change.value(u"op"_s)).value_or(u"U"_s);
    const QString rowId = jsonTextForm(change.value(u"rowId"_s)).value_or(QString());
    const QJsonObject sent = change.value(u"row"_s).toObject();
    const QJsonObject row = hasCamelRow(change) ? sent : snakeToCamelKeys(sent);
    it->second(c, op, rowId, row);
    // A row the server deleted stays deleted: an earlier change of it parked here (it
    // waited for its parent's queued edit) would bring it back when retried.
    if (op == u"D"_s && !rowId.isEmpty())
        c.execute(u"DELETE FROM parked_changes WHERE entity_table = ? AND row_id = ?"_s, {table, rowId});
    return true;
}

} // namespace

bool applyChange(DbConnection& c, const ChangeApplierRegistry& registry, const QJsonObject& change)
{
    // The applier's writes and the removal of the parked entry share this savepoint, so if either
    // throws, both are undone.
    return c.transaction([&](DbConnection& conn) { return dispatch(conn, registry, change); });
}

// Registry and change are taken by value and moved into the lambda, because the work runs later on
// the worker, when the caller's own objects may be gone. The bool of the inner call is dropped, so
// an unknown table looks like success here.
QCoro::Task<void> applyChange(AppDatabase& db, ChangeApplierRegistry registry, QJsonObject change)
{
    // Not a coroutine itself: g++ 12 destroys a lambda temporary inside a co_await
    // expression twice.
    return db.transaction([registry = std::move(registry), change = std::move(change)](
                              DbConnection& c) { applyChange(c, registry, change); });
}

namespace {

// A change of a row that applied is newer than the row's parked change, which an earlier
// page (or an earlier change of this one) left: the parked one goes, or the retry after
// the pages would write the older row over it. Once per page: nearly always none is parked.
void dropSupersededParked(DbConnection& c, const std::vector<QJsonObject>& changes, const std::vector<ChangeFailure>& failures)
{
    // Each key is table, newline, row id; the separator keeps "ab" + "c" apart from "a" + "bc".
    QSet<QString> parked;
    for (const SqlRow& r : c.query(u"SELECT entity_table, row_id FROM parked_changes"_s))
        parked.insert(r.value(u"entity_table"_s).toString() + u'\n' + r.value(u"row_id"_s).toString());
    if (parked.isEmpty())
        return;
    QSet<int> failed;
    for (const ChangeFailure& f : failures)
        failed.insert(f.index);
    // The last change of a row in the page decides: when it failed, it is the parked one.
    for (int i = int(changes.size()) - 1; i >= 0 && !parked.isEmpty(); --i) {
        const QJsonObject& change = changes[size_t(i)];
        const QString table = jsonTextForm(change.value(u"table"_s)).value_or(QString());
        const QString rowId = jsonTextForm(change.value(u"rowId"_s)).value_or(QString());
        // The order of these tests matters. Walking backwards, remove() succeeds only at a row's
        // last change in the page, and it uses up the key before the failure test. If change 3 of
        // a row failed and change 0 applied, 3 takes the key and is skipped, 0 finds none, and the
        // parked entry stays.
        if (rowId.isEmpty() || !parked.remove(table + u'\n' + rowId) || failed.contains(i))
            continue;
        c.execute(u"DELETE FROM parked_changes WHERE entity_table = ? AND row_id = ?"_s, {table, rowId});
    }
}

} // namespace

std::vector<ChangeFailure> applyChanges(DbConnection& c, const ChangeApplierRegistry& registry,
    const std::vector<QJsonObject>& changes, const ChangeFailureHandler& onFailure)
{
    // Most pages apply whole: try them under one savepoint first, which spares two
    // statements per change; a page with a failure is rolled back and applied again
    // with a savepoint per change, so the failing ones are rolled back alone.
    const ApplyScope scope;
    // Any exception ends this attempt, a file failure included, and the second pass judges it. If
    // change 300 of 500 throws, the earlier ones are rolled back and applied again, so an applier
    // must tolerate running twice. onFailure is not called in this pass.
    try {
        c.transaction([&](DbConnection& conn) {
            for (const QJsonObject& ch : changes)
                dispatch(conn, registry, ch);
            dropSupersededParked(conn, changes, {});
        });
        return {};
    } catch (...) {
    }
    std::vector<ChangeFailure> failures;
    c.transaction([&](DbConnection& conn) {
        for (int i = 0; i < int(changes.size()); ++i) {
            try {
                // When this throws, the change's savepoint is already undone, so the handler
                // writes on top of the changes that did apply and the loop can go on.
                applyChange(conn, registry, changes[size_t(i)]);
            } catch (...) {
                // Rethrowing leaves the outer transaction too, which takes back the whole page
                // along with whatever onFailure wrote for earlier changes.
                if (isFileFailure(std::current_exception()))
                    throw;
                const QString text = changeErrorText(std::current_exception());
                failures.push_back({i, text});
                if (onFailure)
                    onFailure(conn, changes[size_t(i)], text);
            }
        }
        // Runs after the loop so that it also sees what onFailure parked in this page: if a row's
        // change 1 failed and its change 4 applied, the entry of change 1 goes.
        dropSupersededParked(conn, changes, failures);
    });
    return failures;
}

QString changeErrorText(const std::exception_ptr& error)
{
    // Rethrowing is how the stored exception gets its type back; the pointer must not be null, as
    // rethrowing a null one is undefined. isWaitingOnQueuedEdit matches on the wording of such
    // texts, so they are more than display.
    try {
        std::rethrow_exception(error);
    } catch (const UnappliableChangeException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

bool isFileFailure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError& e) {
        // Other kinds concern the data, such as the InvalidData that column_maps throws for an
        // amount out of range; they stay with the change.
        if (e.kind() != DatabaseError::Kind::Engine)
            return false;
        // SQLite's extended codes keep the primary code in the low byte: SQLITE_IOERR_WRITE is
        // 778, and 778 & 0xff is 10, SQLITE_IOERR. Without the mask the extended forms would fall
        // to the default.
        switch (e.code() & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_CANTOPEN:
            return true;
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}

bool isWaitingOnQueuedEdit(const QString& errorText)
{
    // Both ends must match, since a missing parent gives the same exception type with another
    // ending. Rewording the message where it is thrown means changing it here too, or waiting
    // changes would no longer be recognised.
    return errorText.startsWith(u"UnappliableChangeException: "_s)
        && errorText.endsWith(u" has a local edit still queued"_s);
}

} // namespace brovan
