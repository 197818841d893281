// Every server table of the engine's own list, on one representative change each: the
// row lands with the values the mapping asks for, applying it twice leaves one row, a
// local edit that is still unsent wins (and loses once it is sent), a record deleted
// here whose delete is unsent is not brought back, a line waits while its header has a
// queued edit, and "D" removes the row.

#include "applier_test_env.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

// One entry drives all four parameterized tests below. It is filled by position, so the order of
// the fields matters, and an entry that stops early leaves the remaining pointers null. The tests
// read those nulls as "does not apply" and skip themselves, which is why a header can simply leave
// off the three parent fields.
struct ApplierCase {
    // Looked up in the registry and sent as the change's table name. It need not be unique:
    // "payments" has a customer entry and a supplier entry, told apart by payment_type in the row.
    const char* table;       // server table
    // Pasted into the SQL text as it stands, so it must be a plain table name, and the table needs
    // the id and remote_id columns that the queries here use.
    const char* local;       // local table written
    // An "id" in here becomes the server id of the change; a row without one is applied under
    // "L1", see sid().
    const char* row;         // the row as the change log sends it (snake case)
    // Appended after "remote_id = ? AND", so a top-level OR would need its own parentheses, and no
    // further placeholder may appear because only the server id is bound.
    const char* check;       // WHERE condition that the stored row must satisfy
    // The server row need not carry this column: leave_requests names reason, which its row leaves
    // out. It is enough that applying the row again replaces the marker text.
    const char* tamper;      // a text column a local edit changes (for the guard), or null
    // A line may have its own guard as well as a parent's: restaurant_order_items has both, so it
    // runs the local edit test and the waiting test, but not the delete test.
    const char* guard;       // outbox type whose unsent row protects the local row, or null
    // The header must already be stored when the waiting test starts, because that test looks up
    // its local id and does not apply the header first.
    const char* parentTable; // lines: the header's local table and server id, and the
    const char* parentId;    // outbox type of the header that parks the line
    // Also decides which tests run: null skips the waiting test, and a value skips the delete
    // test. ecommerce_order_items leaves it null, so neither its waiting nor its deletion is
    // tested.
    const char* parentGuard;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ApplierCase. Without it a failing parameter would be printed as raw bytes instead of, say,
// "payments -> customer_payments".
void PrintTo(const ApplierCase& c, std::ostream* os)
{
    *os << c.table << " -> " << c.local;
}

// Rows are sparse or oddly typed on purpose, so that the checks also pin defaults and conversions.
// A recurring invoice with total 0 and one item of 500 x 2 must store amount 1000; a guest_count
// of 2.9 is cut to 2; the texts "true" and "false" do not switch a flag, so the price list ends
// with is_default 0 and is_active 1; discount_pct 10 wins over discount 5. Checks such as
// customer_id = 1 depend on the parent being the row with local id 1, so a change in the order of
// the seeded rows breaks them.
const ApplierCase cases[] = {
    {"payments", "customer_payments",
        R"({"id":"x1","payment_type":"receipt","contact_id":"c1","amount":"250.5","payment_number":"PAY-1","status":"CONFIRMED"})",
        "customer_id = 1 AND amount = 250.5 AND status = 'confirmed' AND payment_no = 'PAY-1' AND payment_method = 'cash'",
        "payment_no", "CustomerPayment"},
    {"payments", "supplier_payments", R"({"id":"x2","payment_type":"Payment","contact_id":"c1","amount":100})",
        "supplier_id = 1 AND amount = 100", "payment_no", "SupplierPayment"},
    {"contacts", "customers",
        R"({"id":"x1","contact_type":"vendor","name":"Karim","payment_terms":"net30","customer_tier":"gold","tier":"silver","credit_limit":null})",
        "contact_type = 'supplier' AND payment_terms = 'Net 30 days' AND tier = 'gold' AND credit_limit = 0", "name",
        "Customer"},
    {"customer_areas", "customer_areas", R"({"id":"x1","name":"Mirpur","is_active":1})",
        "is_active = 1 AND name = 'Mirpur'", "name", "CustomerArea"},
    {"journal_entries", "journal_entries",
        R"({"id":"x1","entry_number":"JE-9","status":"VOIDED","description":"d","reference_id":"R1","reference_no":"R2"})",
        "status = 'void' AND reference_no = 'R1' AND entry_no = 'JE-9'", "description", "JournalEntry"},
    {"journal_entry_lines", "journal_lines",
        R"({"id":"x1","journal_entry_id":"je1","account_id":"a1","debit_amount":null,"debit":50,"credit_amount":"125.50"})",
        "debit = 50 AND credit = 125.5 AND account_code = '9001' AND account_name = 'Parent account'", nullptr, nullptr,
        "journal_entries", "je1", "JournalEntry"},
    {"products", "products", R"({"id":"x1","name":"Rice","track_inventory":"1","current_stock":"12","sale_price":"55","has_variants":true})",
        "track_inventory = 1 AND current_stock = 12 AND sale_price = 55 AND unit = 'pcs' AND has_variants = 1", "name",
        "Product"},
    {"invoices", "invoices",
        R"({"id":"x1","invoice_number":"INV-9","contact_id":"c1","total_amount":300,"subtotal":300,"items":[{"productId":"p1","description":"Rice","quantity":2,"unitPrice":150}]})",
        "status = 'draft' AND customer_id = 1 AND grand_total = 300 AND (SELECT count(*) FROM invoice_items WHERE "
        "invoice_id = invoices.id AND total = 300 AND product_id = 1) = 1",
        "invoice_number", "Invoice"},
    // The sale's VAT as the server states it, kept with it for its receipt and invoice.
    {"invoices", "invoices",
        R"({"id":"x1","invoice_number":"INV-10","total_amount":1262.5,"subtotal":1235,"discount_amount":35,"tax_amount":62.5})",
        "tax = 62.5 AND discount = 35 AND grand_total = 1262.5", "invoice_number", "Invoice"},
    {"invoices", "purchases",
        R"({"id":"x2","invoice_type":"purchase","contact_id":"c1","invoice_number":"B-1","total_amount":90})",
        "status = 'completed' AND supplier_id = 1 AND grand_total = 90 AND purchase_no = 'B-1'", "purchase_no",
        "Purchase"},
    {"warehouses", "warehouses", R"({"id":"x1","name":"Main","is_default":true,"address":"Dhaka"})",
        "is_default = 1 AND is_active = 1 AND location = 'Dhaka'", "name", "Warehouse"},
    {"product_batches", "batches", R"({"id":"x1","product_id":"p1","batch_number":"B1","received_qty":10,"product_name":""})",
        "product_id = 1 AND current_qty = 10 AND product_name = 'Parent product'", "batch_number", "BatchStatus"},
    {"cheques", "cheques", R"({"id":"x1","cheque_number":"CHQ1","bank_name":"DBBL","amount":"500","contact_id":"c1"})",
        "amount = 500 AND status = 'pending' AND contact_id = 1 AND type = 'received'", "cheque_number", "ChequeStatus"},
    {"recurring_invoices", "recurring_invoices",
        R"({"id":"x1","name":"Rent","total_amount":0,"items":[{"unitPrice":500,"quantity":2,"description":"Rent"}],"day_of_month":"15.0"})",
        "amount = 1000 AND day_of_month = 15 AND due_days = 7 AND description = 'Rent' AND is_active = 1", "name",
        "RecurringToggle"},
    {"leads", "leads", R"({"id":"x1","name":"Lead"})", "source = 'other' AND stage = 'new'", "name", "LeadStage"},
    {"deliveries", "deliveries", R"({"id":"x1","area":"Uttara"})",
        "recipient_name = '' AND recipient_phone = '' AND status = 'pending'", "recipient_name", "DeliveryDriver"},
    {"projects", "projects", R"({"id":"x1","name":"P","customer_id":"c1","budget":"abc"})",
        "budget = 0 AND status = 'planning' AND customer_id = 1", "name", "Project"},
    {"loans", "loans", R"({"id":"x1","lender_name":"Bank","principal_amount":1000,"tenure_months":18.0})",
        "outstanding_principal = 1000 AND tenure_months = 18 AND loan_type = 'bank'", "lender_name", "Loan"},
    {"bank_accounts", "bank_accounts",
        R"({"id":"x1","name":"Ops","bank_name":"BRAC","account_number":"1","balance":900,"ledger_account_id":"acc-x1"})",
        "current_balance = 900 AND is_active = 1 AND currency = 'BDT' AND ledger_account_id = 'acc-x1'", "name", "BankAccount"},
    {"fixed_assets", "fixed_assets",
        R"({"id":"x1","asset_code":"FA1","name":"Van","purchase_date":"2025-01-01","purchase_cost":"100000"})",
        "useful_life_months = 60 AND depreciation_method = 'straight_line' AND purchase_cost = 100000", "name",
        "FixedAsset"},
    {"goods_received_notes", "goods_received_notes",
        R"({"id":"x1","grn_number":"GRN-1","contact_id":"c1","currency":"usd","exchange_rate":"110"})",
        "currency = 'USD' AND exchange_rate = 110 AND supplier_id = 1 AND status = 'received'", "grn_no", "GRN"},
    {"purchase_returns", "purchase_returns",
        R"({"id":"x1","grn_number":"PR-1","contact_id":"c1","original_grn_id":"g1","total_amount":-255})",
        "return_no = 'PR-1' AND supplier_id = 1 AND grn_remote_id = 'g1' AND total_amount = 255", nullptr, nullptr},
    {"restaurant_tables", "restaurant_tables", R"({"id":"x1","name":"T1","capacity":6.0})",
        "capacity = 6 AND status = 'free' AND is_active = 1", "name", "RestaurantTable"},
    {"pharmacy_batches", "pharmacy_batches",
        R"({"id":"x1","product_id":"p1","product_name":"Napa","batch_number":"N1","quantity":100})",
        "received_quantity = 100 AND product_id = 1", "batch_number", "PharmacyBatch"},
    {"bike_models", "bike_models", R"({"id":"x1","model":"Pulsar","name":"Bike","price":"250000"})",
        "name = 'Pulsar' AND price = 250000", nullptr, nullptr},
    {"accounts", "accounts", R"({"id":"x1","code":"9100","name":"Petty","account_type":"asset"})",
        "code = '9100' AND sub_type IS NULL", "name", "Account"},
    {"bank_transactions", "bank_transactions",
        R"({"id":"x1","bank_account_id":"ba1","description":"Dep","credit_amount":"100","is_reconciled":"true"})",
        "is_reconciled = 0 AND credit_amount = 100 AND running_balance IS NULL AND bank_account_id = 1", "description",
        "BankTransaction"},
    {"budgets", "budgets", R"({"id":"x1","name":"FY","fiscal_year":"2025.9"})", "fiscal_year = 2025", "name", "Budget"},
    {"showroom_sales", "showroom_sales",
        R"({"id":"x1","sale_number":"SR-1","customer_id":"c1","bike_model_id":"bm1","sale_price":"180000","duration_months":12.0})",
        "bike_price = 180000 AND duration_months = 12 AND bike_model_id = 1 AND customer_id = 1", "sale_number",
        "ShowroomSale"},
    {"stock_adjustments", "stock_adjustments", R"({"id":"x1","adjustment_number":"ADJ-1","reason":"count"})",
        "reason = 'count' AND adjustment_no = 'ADJ-1'", "adjustment_no", "StockAdjustment"},
    {"sales_quotations", "quotations", R"({"id":"x1","quotation_number":"Q-1","customer_id":"c1","total_amount":50})",
        "customer_id = 1 AND grand_total = 50 AND status = 'draft'", "quotation_no", "Quotation"},
    {"restaurant_orders", "restaurant_orders",
        R"({"id":"x1","order_number":"ORD-1","table_id":"rt1","guest_count":2.9,"discount":20})",
        "guest_count = 2 AND discount = 20 AND table_id = 1 AND order_type = 'dine_in'", "order_number",
        "RestaurantOrder"},
    {"price_lists", "price_lists", R"({"id":"x1","name":"Wholesale","is_default":"true","is_active":"false"})",
        "is_default = 0 AND is_active = 1", "name", "PriceList"},
    {"promotions", "promotions", R"({"id":"x1","name":"Eid","product_id":"p1","free_product_id":"zz"})",
        "type = 'percent' AND product_id = 1 AND free_product_id IS NULL", "name", "Promotion"},
    {"sales_targets", "sales_targets",
        R"({"id":"x1","salesperson_name":"Rahim","period_month":"2025-03","target_amount":"5000"})",
        "target_amount = 5000 AND employee_id IS NULL", "salesperson_name", "SalesTarget"},
    {"sales_orders", "sales_orders", R"({"id":"x1","order_number":"SO-1","contact_id":"c1","items":[]})",
        "status = 'pending' AND customer_id = 1", "order_no", "SalesOrder"},
    {"purchase_orders", "purchase_orders",
        R"({"id":"x1","order_number":"PO-1","items":[{"productId":"p1","description":"Rice","quantity":3,"unitCost":4}]})",
        "supplier_id IS NULL AND (SELECT total FROM purchase_order_items WHERE purchase_order_id = purchase_orders.id) = 12",
        "order_no", "PurchaseOrder"},
    {"invoice_items", "invoice_items",
        R"({"invoice_id":"inv1","product_id":"p1","description":"Rice","quantity":2,"unit_price":"5.5"})",
        "total = 11 AND invoice_id = 1 AND product_id = 1", nullptr, nullptr, "invoices", "inv1", "Invoice"},
    {"invoice_items", "purchase_items", R"({"invoice_id":"pu1","product_name":"Oil","quantity":1,"unit_price":9})",
        "purchase_id = 1 AND product_id = 0 AND product_name = 'Oil'", nullptr, nullptr, "purchases", "pu1", "Purchase"},
    {"sales_order_items", "sales_order_items", R"({"order_id":"so1","product_name":"Dal","quantity":1,"unit_price":80})",
        "sales_order_id = 1 AND product_name = 'Dal' AND total = 80", nullptr, nullptr, "sales_orders", "so1",
        "SalesOrder"},
    {"stock_movements", "stock_movements",
        R"({"id":"x1","product_id":"p1","movement_type":"out","quantity":2,"reference_type":"invoice","reference_no":"INV-1"})",
        "stock_before = 0 AND stock_after = 0 AND product_name = 'Parent product' AND quantity = 2", nullptr, nullptr},
    {"asset_depreciations", "asset_depreciations",
        R"({"id":"x1","asset_id":"fa1","created_at":"2025-01-05","depreciation_amount":100,"book_value_after":900})",
        "period = '2025-01' AND asset_id = 1", nullptr, nullptr},
    {"sales_quotation_items", "quotation_items",
        R"({"quotation_id":"q1","product_id":"p1","description":"Rice","quantity":1,"unit_price":10,"discount_pct":10,"discount":5})",
        "discount = 10 AND quotation_id = 1", nullptr, nullptr, "quotations", "q1", "Quotation"},
    {"budget_lines", "budget_lines", R"({"budget_id":"b1","account_id":"a1","account_name":"","budgeted_amount":500})",
        "account_name = 'Parent account' AND account_id = (SELECT id FROM accounts WHERE remote_id = 'a1') AND budgeted_amount = 500", nullptr, nullptr, "budgets", "b1",
        "Budget"},
    {"restaurant_order_items", "restaurant_order_items",
        R"({"order_id":"ro1","product_name":"Tea","quantity":2,"unit_price":150})",
        "line_total = 300 AND kot_status = 'pending' AND name = 'Tea' AND product_id IS NULL", "name",
        "RestaurantOrderItem", "restaurant_orders", "ro1", "RestaurantOrder"},
    {"stock_adjustment_items", "stock_adjustment_items",
        R"({"adjustment_id":"sa1","product_id":"p1","system_qty":10,"counted_qty":7})",
        "adjustment_type = 'decrease' AND adjusted_qty = 7 AND current_qty = 10", nullptr, nullptr, "stock_adjustments",
        "sa1", "StockAdjustment"},
    {"purchase_order_items", "purchase_order_items",
        R"({"purchase_order_id":"po1","product_id":"p1","quantity":2,"unit_price":3})", "total = 6 AND product_id = 1",
        nullptr, nullptr, "purchase_orders", "po1", "PurchaseOrder"},
    {"ecommerce_orders", "ecommerce_orders", R"({"id":"x1","order_number":"W-1"})",
        "payment_method = 'cod' AND payment_status = 'unpaid' AND status = 'pending'", "order_number",
        "EcommerceOrderStatus"},
    {"ecommerce_coupons", "ecommerce_coupons", R"({"id":"x1","code":"EID","usage_limit":"abc"})",
        "usage_limit = 0 AND max_discount = 0 AND is_active = 1", "code", "Coupon"},
    {"product_variants", "product_variants", R"({"id":"x1","sku":"V1","attributes":""})",
        "attributes_json = '' AND sale_price IS NULL", "sku", "ProductVariant"},
    {"ecommerce_order_items", "ecommerce_order_items",
        R"({"order_id":"eo1","product_name":"Shirt","quantity":1,"unit_price":500,"line_total":500})",
        "order_id = 1 AND line_total = 500", nullptr, nullptr},
    {"ecommerce_stores", "ecommerce_stores", R"({"id":"x1","slug":"shop","name":"Shop","theme":{"c":1}})",
        "theme_json LIKE '%\"c\"%' AND is_active = 0 AND cod_enabled = 1 AND primary_color = '#3b82f6'", "name",
        "Store"},
    {"store_brands", "store_brands", R"({"id":"x1","name":"Acme"})", "is_online = 1 AND is_featured = 1", "name",
        "Brand"},
    {"product_reviews", "product_reviews", R"({"id":"x1","rating":"4.8","customer_name":"R"})", "rating = 4",
        "customer_name", "ReviewModeration"},
    {"store_customers", "store_customers", R"({"id":"x1","name":"S","phone":"017"})", "is_active = 1", nullptr,
        nullptr},
    {"affiliate_commissions", "affiliate_commissions", R"({"id":"x1","order_amount":"100","commission_amount":5})",
        "status = 'pending' AND order_amount = 100", nullptr, nullptr},
    // The staff tables (skipped while the schema has none).
    {"employees", "employees",
        R"({"id":"x1","employee_code":"E-7","full_name":"Rahim","phone":"017","pay_rate":"450"})",
        "employee_number = 'E-7' AND mobile = '017' AND pay_rate = 450 AND status = 'active' AND department_id IS NULL",
        "full_name", "Employee"},
    {"departments", "departments", R"({"id":"x1","name":"Sales","is_active":"false"})", "is_active = 1", "name",
        "Department"},
    {"attendance", "attendances", R"({"id":"x1","employee_id":"e1","notes":"late"})",
        "remarks = 'late' AND working_hours IS NULL AND status = 'present' AND employee_id IS NOT NULL", "remarks",
        "Attendance"},
    {"leave_requests", "leave_requests", R"({"id":"x1","employee_id":"e1","start_date":"2025-03-01","total_days":2})",
        "leave_type = 'casual' AND end_date = start_date AND total_days = 2", "reason", "LeaveRequest"},
    {"affiliate_withdrawals", "affiliate_withdrawals", R"({"id":"x1","amount":50})", "method = 'bkash'",
        "account_detail", "AffiliateWithdrawalAction"},
};

// Joins the database, registry and helpers of ApplierTest with one entry of the table. GoogleTest
// builds a new object for each test and entry, so the accessors below derive everything from
// GetParam() and keep no state of their own.
class ApplierCaseTest : public ApplierTest, public ::testing::WithParamInterface<ApplierCase> {
protected:
    void SetUp() override
    {
        // Has to run before the check below, which reads the inherited registry.
        ApplierTest::SetUp();
        // A skip raised in SetUp keeps the test body from running at all, so a schema without the
        // staff tables reports those entries as skipped and not as failed.
        if (!registry.count(table()))
            GTEST_SKIP() << "no local table for " << GetParam().table << " in this schema";
    }
    // Parsed afresh on each call, so a test that applies the row twice sends equal but separate
    // objects.
    QJsonObject row() const { return obj(GetParam().row); }
    QString table() const { return QString::fromUtf8(GetParam().table); }
    QString local() const { return QString::fromUtf8(GetParam().local); }
    // Lines take their server id from the change, headers from the row.
    QString sid() const { return row().contains(u"id"_s) ? row().value(u"id"_s).toString() : u"L1"_s; }
    // Counts the rows that have the server id and also satisfy the entry's check. The tests expect
    // exactly 1: a 0 means the row is missing or holds a wrong value, and 2 would mean a twin. Use
    // stored() to tell a missing row from a wrong one.
    qint64 matching()
    {
        // Table names and conditions cannot be bound, so they are joined into the text, while the
        // server id is bound. The first entry gives: SELECT count(*) FROM customer_payments WHERE
        // remote_id = 'x1' AND customer_id = 1 and so on.
        return count(u"SELECT count(*) FROM "_s + local() + u" WHERE remote_id = ? AND "_s
                + QString::fromUtf8(GetParam().check),
            {sid()});
    }
    // Leaves the check out, so it also sees a row whose values are wrong. That makes it the right
    // count for "no twin" and "nothing left".
    qint64 stored() { return count(u"SELECT count(*) FROM "_s + local() + u" WHERE remote_id = ?"_s, {sid()}); }
};

// Runs for every entry the schema supports, with no skip of its own, because these rules hold
// whether or not the table has a guard.
TEST_P(ApplierCaseTest, StoresTheMappedRowOnceAndDeletesIt)
{
    apply(table(), row(), sid());
    // Checked before the second apply, so that a wrong mapping is reported apart from a duplicate.
    EXPECT_EQ(matching(), 1);
    apply(table(), row(), sid());
    // Counted without the check, because a twin with different values would escape matching().
    EXPECT_EQ(stored(), 1) << "applying the same change twice must not add a twin";
    // The deletion carries an empty row, so nothing in it says whether invoice "x2" was stored as
    // a sale or as a purchase. The server id alone has to lead to the right local table.
    apply(table(), {}, sid(), u"D"_s);
    EXPECT_EQ(stored(), 0);
}

// Goes through the whole life of a local edit: server row stored, column changed, upload queued
// but failed, server row ignored, upload marked as sent, server row accepted again.
TEST_P(ApplierCaseTest, AnUnsentLocalEditWinsUntilItIsSent)
{
    const auto& c = GetParam();
    // Both are needed: without a guard there is no outbox type to queue, and without a tamper
    // column there is no visible edit to look for.
    if (!c.guard || !c.tamper)
        GTEST_SKIP() << "the server's row always wins here";
    apply(table(), row(), sid());
    // From here on the row is addressed by its local id, which is also what the outbox entry
    // refers to.
    const qint64 id = idOf(local(), sid());
    const QString tamper = QString::fromUtf8(c.tamper);
    // 'LOCAL' is a marker that no server row in the table contains, so finding it later proves
    // that the edit survived.
    exec(u"UPDATE "_s + local() + u" SET "_s + tamper + u" = 'LOCAL' WHERE id = ?"_s, {id});
    const qint64 queued = queue(u"UPDATE"_s, QString::fromUtf8(c.guard), id, {});
    // A failed upload has not reached the server either, so it must protect the row just like one
    // still waiting. A guard that looked only for entries not yet tried would let the edit be
    // overwritten here.
    exec(u"UPDATE sync_queues SET status = 'failed' WHERE id = ?"_s, {queued});

    apply(table(), row(), sid());
    EXPECT_EQ(scalar(u"SELECT "_s + tamper + u" FROM "_s + local() + u" WHERE id = ?"_s, {id}).toString(), u"LOCAL"_s);

    // Status and is_synced are set together, so the entry reads as sent whichever of the two is
    // consulted.
    exec(u"UPDATE sync_queues SET status = 'synced', is_synced = 1 WHERE id = ?"_s, {queued});
    apply(table(), row(), sid());
    // Only the marker's absence is tested, since the value that replaces it differs from entry to
    // entry and may be empty. The full check on the next line covers the values.
    EXPECT_NE(scalar(u"SELECT "_s + tamper + u" FROM "_s + local() + u" WHERE id = ?"_s, {id}).toString(), u"LOCAL"_s);
    // Also proves that the accepted row went into the existing record and did not leave a second
    // one with the same server id.
    EXPECT_EQ(matching(), 1);
}

// Without this rule a refresh arriving between the local delete and its upload would bring the
// record back, only for it to vanish again later.
TEST_P(ApplierCaseTest, ARowDeletedHereIsNotBroughtBackWhileItsDeleteIsUnsent)
{
    const auto& c = GetParam();
    // Lines are left out even when they have a guard of their own, as restaurant_order_items does.
    if (!c.guard || c.parentGuard)
        GTEST_SKIP() << "nothing is deleted through the outbox here";
    apply(table(), row(), sid());
    // Must be read before the DELETE, because the outbox entry needs the local id and the row that
    // maps it to the server id is about to go.
    const qint64 id = idOf(local(), sid());
    exec(u"DELETE FROM "_s + local() + u" WHERE id = ?"_s, {id});
    // With the local row gone, the remoteId in the payload is what still ties the queued delete to
    // the incoming change.
    queue(u"DELETE"_s, QString::fromUtf8(c.guard), id, QJsonObject{{u"remoteId"_s, sid()}});

    // The very change that created the row above, so the queued delete is the only thing that can
    // stop it from being inserted again.
    apply(table(), row(), sid());
    EXPECT_EQ(stored(), 0);
}

// Covers both halves of the wait: the line is refused while the header's edit is queued, and the
// identical change goes in once that edit is sent.
TEST_P(ApplierCaseTest, ALineWaitsWhileItsHeaderHasAQueuedEdit)
{
    const auto& c = GetParam();
    if (!c.parentGuard)
        GTEST_SKIP() << "not a line";
    const qint64 parent = idOf(QString::fromUtf8(c.parentTable), QString::fromUtf8(c.parentId));
    // Queued against the header's type and local id, not the line's: it is the header's pending
    // edit that holds the line back.
    const qint64 queued = queue(u"UPDATE"_s, QString::fromUtf8(c.parentGuard), parent, {});
    const QString error = applyError(table(), row(), sid());
    // The prefix shows that the change was refused deliberately as one that cannot be applied yet,
    // and did not fail on something like an SQL error.
    EXPECT_TRUE(error.startsWith(u"UnappliableChangeException: "_s)) << error.toStdString();
    // A line whose header is missing is refused with the same exception type, so the text must
    // also be recognised as the queued edit case.
    EXPECT_TRUE(isWaitingOnQueuedEdit(error)) << error.toStdString();
    // A refused line must leave nothing behind, or the retry would meet a half-written row.
    EXPECT_EQ(stored(), 0);

    exec(u"UPDATE sync_queues SET status = 'synced', is_synced = 1 WHERE id = ?"_s, {queued});
    // An empty text means that the change was applied. QString treats null and empty as equal, so
    // either form passes.
    EXPECT_EQ(applyError(table(), row(), sid()), QString());
    EXPECT_EQ(matching(), 1);
}

// GoogleTest requires the generated names to be unique, and they are built from table and local
// name. The two invoices entries that both write invoices therefore become "invoices_invoices" and
// "invoices_invoices_2", while the one that writes purchases is "invoices_purchases".
INSTANTIATE_TEST_SUITE_P(EveryServerTable, ApplierCaseTest, ::testing::ValuesIn(cases),
    [](const ::testing::TestParamInfo<ApplierCase>& info) {
        // A second case of the same table is named by its place among them.
        std::string name = std::string(info.param.table) + "_" + info.param.local;
        // Number of earlier entries with the same pair of names; the entry itself is not counted.
        int before = 0;
        // The fields are C strings, so they are wrapped in std::string to compare text and not
        // pointers. Each match adds 1, as the bool converts to an int.
        for (size_t i = 0; i < info.index; ++i)
            before += std::string(cases[i].table) == info.param.table && std::string(cases[i].local) == info.param.local;
        // The first of a pair keeps the plain name and the next gets 2, not 1. Putting a new entry
        // ahead of an existing one with the same pair therefore renames the older test, which
        // matters to saved test filters.
        return before == 0 ? name : name + "_" + std::to_string(before + 1);
    });

// Keeps the table above complete: a new applier in the registry fails here until it gets an entry.
// It uses the plain fixture, so it runs once and not per entry.
TEST_F(ApplierTest, EveryServerTableOfTheEngineHasACase)
{
    // A set, because several entries may share a server table; one of them is enough.
    std::set<std::string> covered;
    for (const auto& c : cases)
        covered.insert(c.table);
    // Compared in this direction only. An entry whose table is not in the registry is no error
    // here, since SetUp skips it. EXPECT lets the loop go on, so one run names all the tables that
    // lack an entry.
    for (const auto& [name, applier] : registry)
        EXPECT_TRUE(covered.count(name.toStdString())) << name.toStdString();
}

} // namespace
} // namespace brovan::test
