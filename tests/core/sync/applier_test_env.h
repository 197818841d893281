/*
 * Turns a table name and a JSON row into a change, runs it through the registry's appliers and
 * blocks until it has finished, so a test can read the tables on its next line. SetUp must have
 * run first, as it fills the registry and stores the parents that changes refer to by server id. A
 * failure comes out of apply as an exception and out of applyError as text; count and idOf then
 * read back what was stored.
 */
#pragma once

// Shared by the change-applier tests: the sync test environment plus a registry, one
// parent row of every kind (server ids "c1", "p1", ...) and helpers that apply changes
// the way the pull does, each in one transaction on the database worker.

#include "core/sync/apply/change_applier_registry.h"
#include "core/sync/sync_exceptions.h"
#include "sync_test_env.h"

namespace brovan::test {

// The parent rows count in table totals: after a test adds one stock adjustment of its own, the
// table holds 2. Some tests also write the local id 1 for 'p1' and 'c1', so these must stay the
// first rows of their tables.
class ApplierTest : public SyncTest {
protected:
    void SetUp() override
    {
        // Runs first because the inserts below already need the database.
        SyncTest::SetUp();
        registry = coreChangeAppliers();
        for (const char* sql : {
                 "INSERT INTO customers (remote_id, name) VALUES ('c1', 'Parent customer')",
                 "INSERT INTO products (remote_id, name) VALUES ('p1', 'Parent product')",
                 "INSERT INTO accounts (remote_id, code, name, account_type) VALUES ('a1', '9001', 'Parent account', "
                 "'asset')",
                 "INSERT INTO journal_entries (remote_id, entry_no, description) VALUES ('je1', 'JE-1', 'x')",
                 "INSERT INTO bank_accounts (remote_id, name, bank_name, account_number) VALUES ('ba1', 'A', 'B', '1')",
                 "INSERT INTO fixed_assets (remote_id, asset_code, name, purchase_date, purchase_cost) VALUES ('fa1', "
                 "'F', 'Van', 0, 0)",
                 "INSERT INTO budgets (remote_id, name, fiscal_year) VALUES ('b1', 'FY', 2025)",
                 "INSERT INTO invoices (remote_id, invoice_number, sub_total, grand_total) VALUES ('inv1', 'I', 0, 0)",
                 "INSERT INTO purchases (remote_id, supplier_id, purchase_no) VALUES ('pu1', 1, 'P')",
                 "INSERT INTO quotations (remote_id, quotation_no) VALUES ('q1', 'Q')",
                 "INSERT INTO sales_orders (remote_id, order_no) VALUES ('so1', 'S')",
                 "INSERT INTO purchase_orders (remote_id, order_no) VALUES ('po1', 'PO')",
                 "INSERT INTO restaurant_tables (remote_id, name) VALUES ('rt1', 'T')",
                 "INSERT INTO restaurant_orders (remote_id, order_number) VALUES ('ro1', 'R')",
                 "INSERT INTO stock_adjustments (remote_id, adjustment_no, reason) VALUES ('sa1', 'A', 'r')",
                 "INSERT INTO ecommerce_orders (remote_id) VALUES ('eo1')",
                 "INSERT INTO bike_models (remote_id, name) VALUES ('bm1', 'Model')",
             })
            exec(QString::fromUtf8(sql));
        // A schema may lack the staff tables, and an unconditional insert would then fail the
        // setup of every test here.
        if (wait(db->run([](DbConnection& c) { return c.tableExists(QStringLiteral("employees")); })))
            exec(QStringLiteral(
                "INSERT INTO employees (remote_id, employee_number, full_name) VALUES ('e1', 'E1', 'Parent employee')"));
    }

    // Static and free of side effects, so a test can also build a change and park it without
    // applying it.
    static QJsonObject change(const QString& table, const QString& op, const QString& rowId, const QJsonObject& row)
    {
        return QJsonObject{{QStringLiteral("table"), table}, {QStringLiteral("op"), op}, {QStringLiteral("rowId"), rowId}, {QStringLiteral("row"), row}};
    }
    void apply(const QString& table, const QJsonObject& row, const QString& rowId = {}, const QString& op = QStringLiteral("U"))
    {
        // Line rows often carry no id of their own, so the caller passes rowId. The fallback reads
        // text only: {"id":"P7"} gives "P7", while a numeric id gives an empty string.
        const QString id = rowId.isEmpty() ? row.value(QStringLiteral("id")).toString() : rowId;
        wait(applyChange(*db, registry, change(table, op, id, row)));
    }
    // The text the pull would park the change under, or empty when it applied.
    QString applyError(const QString& table, const QJsonObject& row, const QString& rowId = {})
    {
        try {
            apply(table, row, rowId);
            return {};
        } catch (...) {
            // current_exception is only set inside the handler, so the text must be made here.
            return changeErrorText(std::current_exception());
        }
    }
    qint64 count(const QString& sql, const QVariantList& args = {}) { return scalar(sql, args).toLongLong(); }
    qint64 idOf(const QString& table, const QString& remoteId)
    {
        // A table name cannot be bound as a parameter, so it is joined into the SQL; a null result
        // reads as 0.
        return scalar(QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE remote_id = ?"), {remoteId}).toLongLong();
    }

    ChangeApplierRegistry registry;
};

} // namespace brovan::test
