// The document and payment tables: their shape on a new file, their upgrade from older
// files, and the behaviour of their rows and insert records.
#include "core/database/database.g.h"
#include "core/database/db_connection.h"
#include "core/database/generated/documents.g.h"
#include "core/database/schema_migrator.h"
#include "schema_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace schema_documents_test {

// The one list that the checks over all document tables walk: the stored-schema comparison, the
// index list and the upgrade test. A table left out here is covered only by the cases that name
// it. A name added here also needs a table description, because the upgrade test looks each one up
// through metaOf().
const QStringList kDocumentTables = {
    u"invoices"_s, u"invoice_items"_s, u"quotations"_s, u"quotation_items"_s, u"sales_orders"_s,
    u"sales_order_items"_s, u"recurring_invoices"_s, u"bills"_s, u"bill_items"_s, u"purchases"_s,
    u"purchase_items"_s, u"purchase_orders"_s, u"purchase_order_items"_s, u"goods_received_notes"_s,
    u"grn_items"_s, u"customer_payments"_s, u"supplier_payments"_s,
};

// Searches the descriptions one after another and returns a reference to the shared object, not a
// copy. An unknown name throws instead of yielding an empty description, so a misspelt table ends
// the test with a failure rather than with loops that check nothing.
const TableMeta& metaOf(const QString& table)
{
    for (const TableMeta* m : allTableMetas())
        if (m->sqlName == table)
            return *m;
    throw std::runtime_error("no such table description");
}

// One encrypted file in a temporary directory.
class DocumentsFile : public ::testing::Test {
protected:
    // Opens the file but creates no tables. Each test then decides how it starts: migrate() for a
    // new file, or buildFileAt() for an old one. GoogleTest builds a new fixture per test, so no
    // rows carry over from one test to the next.
    void SetUp() override
    {
        // A fatal assertion in SetUp() makes GoogleTest skip the test body, so no test runs
        // against a database without a directory.
        ASSERT_TRUE(dir.isValid());
        c.open(dir.filePath(u"documents.db"_s), u"test key"_s);
    }
    // Brings whatever the file holds to the current schema. On the empty file left by SetUp() that
    // means creating everything; after buildFileAt() it means an upgrade.
    void migrate() { SchemaMigrator::migrate(c); }

    // "cid|name|type|notnull|default|pk" per column, in table order.
    QStringList columnsOf(const QString& table)
    {
        QStringList out;
        for (const SqlRow& r : c.query(u"PRAGMA table_info(\""_s + table + u"\")"_s))
            out << QStringList{r.value(u"name"_s).toString(), r.value(u"type"_s).toString(),
                       r.value(u"notnull"_s).toString(),
                       r.value(u"dflt_value"_s).isNull() ? u"-"_s : r.value(u"dflt_value"_s).toString(),
                       r.value(u"pk"_s).toString()}
                       .join(u'|');
        return out;
    }
    // "name(columns)" per index, sorted.
    QStringList indexesOf(const QString& table)
    {
        QStringList out;
        // SQLite stores no SQL text for the indexes it makes itself for UNIQUE and PRIMARY KEY
        // constraints. The last condition therefore leaves only indexes made by a CREATE INDEX
        // statement.
        for (const SqlRow& r : c.query(
                 u"SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"_s,
                 {table})) {
            QStringList cols;
            const QString name = r.at(0).toString();
            for (const SqlRow& ic : c.query(u"PRAGMA index_info(\""_s + name + u"\")"_s))
                cols << ic.value(u"name"_s).toString(); // rows in key order
            out << name + u'(' + cols.join(u", "_s) + u')';
        }
        // Sorted so that the result does not depend on the order in which the indexes were
        // created, which may differ between a new and an upgraded file.
        out.sort();
        return out;
    }
    // Gives "column -> table.column" per declared foreign key, sorted so that the expected lists
    // in the tests can be written alphabetically. An empty list means the table declares no
    // reference.
    QStringList referencesOf(const QString& table)
    {
        QStringList out;
        for (const SqlRow& r : c.query(u"PRAGMA foreign_key_list(\""_s + table + u"\")"_s))
            out << r.value(u"from"_s).toString() + u" -> "_s + r.value(u"table"_s).toString() + u'.'
                    + r.value(u"to"_s).toString();
        out.sort();
        return out;
    }
    QString tableSql(const QString& table)
    {
        return c.scalar(u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"_s, {table}).toString();
    }
    // Reads one stored value straight from the database, without the generated row classes, so a
    // test of defaults does not depend on their mapping. Only the id is bound; table and column
    // are joined in as quoted names and must come from the test itself.
    QVariant cell(const QString& table, const QString& column, qint64 id)
    {
        return c.scalar(u"SELECT \""_s + column + u"\" FROM \""_s + table + u"\" WHERE id = ?"_s, {id});
    }

    // Declared before the connection on purpose: members are destroyed in reverse order, so the
    // connection goes first and the directory with its file is removed afterwards.
    QTemporaryDir dir;
    DbConnection c;
};

// ---------------------------------------------------------------- new file

TEST_F(DocumentsFile, NewFileMatchesTheCheckedInSchema)
{
    migrate();
    // The comparison returns the difference as text, and an empty text means a match. A failure
    // therefore prints what differs and not merely that something does.
    const QString diff = test::compareWithExpected(u"documents"_s, test::schemaText(c, kDocumentTables));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
}

// One expected column declaration. The expected text is what columnsOf() gives with the leading
// name taken off.
struct ColumnCase {
    const char* table;
    const char* column;
    const char* expected; // "type|notnull|default|pk"
};

// Adds the parameter through WithParamInterface because DocumentsFile is already a Test. Deriving
// from TestWithParam as well would bring in a second Test base.
class DocumentColumns : public DocumentsFile, public ::testing::WithParamInterface<ColumnCase> { };

TEST_P(DocumentColumns, ColumnIsDeclaredAsItsTableSays)
{
    migrate();
    const ColumnCase& p = GetParam();
    // Stays empty when the table has no such column, so a missing column fails the comparison
    // below instead of passing unnoticed.
    QString found;
    for (const QString& col : columnsOf(QString::fromUtf8(p.table))) {
        QStringList parts = col.split(u'|');
        // takeFirst() removes the name while comparing it, so the remaining parts are the
        // declaration: "status|TEXT|1|'Pending'|0" becomes "TEXT|1|'Pending'|0". Joining with the
        // same separator restores a default that itself contained a bar.
        if (parts.takeFirst() == QString::fromUtf8(p.column))
            found = parts.join(u'|');
    }
    EXPECT_EQ(found.toStdString(), p.expected);
}

// The defaults are SQL text as declared, not values, which is why words keep their quotes and the
// date default is a whole expression. "REAL|1|-|0" reads: NOT NULL, no default, not in the primary
// key, so an insert must supply it. "REAL|1|0.0|0" may be left out of an insert and then stores
// 0.0.
INSTANTIATE_TEST_SUITE_P(Tricky, DocumentColumns,
    ::testing::Values(
        // status words differ in case per table
        ColumnCase{"invoices", "status", "TEXT|1|'Pending'|0"},
        ColumnCase{"quotations", "status", "TEXT|1|'draft'|0"},
        ColumnCase{"sales_orders", "status", "TEXT|1|'pending'|0"},
        ColumnCase{"purchase_orders", "status", "TEXT|1|'pending'|0"},
        ColumnCase{"purchases", "status", "TEXT|1|'completed'|0"},
        ColumnCase{"goods_received_notes", "status", "TEXT|1|'received'|0"},
        ColumnCase{"bills", "status", "TEXT|1|'unpaid'|0"},
        ColumnCase{"customer_payments", "status", "TEXT|1|'confirmed'|0"},
        ColumnCase{"supplier_payments", "status", "TEXT|1|'confirmed'|0"},
        // required and optional amounts of the invoice
        ColumnCase{"invoices", "sub_total", "REAL|1|-|0"},
        ColumnCase{"invoices", "grand_total", "REAL|1|-|0"},
        ColumnCase{"invoices", "paid_amount", "REAL|1|0.0|0"},
        ColumnCase{"quotations", "grand_total", "REAL|1|0.0|0"},
        ColumnCase{"customer_payments", "amount", "REAL|1|-|0"},
        // the party may be missing on some documents only
        ColumnCase{"invoices", "customer_id", "INTEGER|0|-|0"},
        ColumnCase{"purchase_orders", "supplier_id", "INTEGER|0|-|0"},
        ColumnCase{"purchases", "supplier_id", "INTEGER|1|-|0"},
        ColumnCase{"goods_received_notes", "supplier_id", "INTEGER|1|-|0"},
        ColumnCase{"bills", "supplier_id", "INTEGER|1|-|0"},
        // defaults of the recurring template
        ColumnCase{"recurring_invoices", "frequency", "TEXT|1|'monthly'|0"},
        ColumnCase{"recurring_invoices", "day_of_month", "INTEGER|1|1|0"},
        ColumnCase{"recurring_invoices", "due_days", "INTEGER|1|7|0"},
        ColumnCase{"recurring_invoices", "description", "TEXT|1|''|0"},
        ColumnCase{"recurring_invoices", "is_active", "INTEGER|1|1|0"},
        ColumnCase{"recurring_invoices", "auto_send", "INTEGER|1|0|0"},
        // date-times are Unix seconds defaulting to the database's current second
        ColumnCase{"quotations", "date", "INTEGER|1|CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)|0"},
        ColumnCase{"quotations", "valid_until", "INTEGER|0|-|0"},
        ColumnCase{"recurring_invoices", "start_date", "INTEGER|1|CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)|0"},
        // lines
        ColumnCase{"quotation_items", "discount", "REAL|1|0.0|0"},
        ColumnCase{"grn_items", "ordered_qty", "REAL|1|-|0"},
        ColumnCase{"invoice_items", "remote_id", "TEXT|0|-|0"},
        ColumnCase{"invoice_items", "id", "INTEGER|1|-|1"},
        // money in other currencies is optional
        ColumnCase{"purchases", "exchange_rate", "REAL|0|-|0"},
        ColumnCase{"goods_received_notes", "currency", "TEXT|0|-|0"}));

TEST_F(DocumentsFile, LinesWithoutSyncColumnsAndTheDeclaredReferences)
{
    migrate();
    // These two line tables carry neither a remote id nor a sync flag nor a creation time, unlike
    // invoice_items, for instance, which has a remote_id.
    for (const QString& t : {u"grn_items"_s, u"bill_items"_s}) {
        const QString cols = columnsOf(t).join(u'\n');
        // The trailing bar marks the end of a column name in the text of columnsOf(), so a longer
        // name that merely begins with the same letters does not match.
        for (const char* missing : {"remote_id|", "is_synced|", "created_at|"})
            EXPECT_FALSE(cols.contains(QString::fromUtf8(missing))) << t.toStdString() << " " << missing;
    }
    // The invoice's party alone is declared without a reference.
    EXPECT_EQ(referencesOf(u"invoices"_s), QStringList{});
    // Both lists must be written in sorted order, because referencesOf() sorts what it returns.
    EXPECT_EQ(referencesOf(u"invoice_items"_s),
        (QStringList{u"invoice_id -> invoices.id"_s, u"product_id -> products.id"_s}));
    EXPECT_EQ(referencesOf(u"sales_orders"_s),
        (QStringList{u"customer_id -> customers.id"_s, u"quotation_id -> quotations.id"_s}));
    EXPECT_EQ(referencesOf(u"goods_received_notes"_s),
        (QStringList{u"purchase_id -> purchases.id"_s, u"supplier_id -> customers.id"_s}));
    // Every boolean column refuses anything but 0 and 1.
    EXPECT_TRUE(tableSql(u"recurring_invoices"_s).contains(uR"("auto_send" INTEGER NOT NULL DEFAULT 0 CHECK ("auto_send" IN (0, 1)))"_s))
        << tableSql(u"recurring_invoices"_s).toStdString();
    // The value 2 breaks the CHECK on is_active. The name is given, and the remaining required
    // columns have defaults, so nothing else in the statement should make it fail.
    EXPECT_THROW(c.execute(u"INSERT INTO recurring_invoices (name, is_active) VALUES ('rent', 2)"_s), DatabaseError);
}

TEST_F(DocumentsFile, IndexesOfTheRemoteIdAndReferenceLists)
{
    migrate();
    // Collects the indexes of all document tables into one list, so the comparison catches an
    // index that is extra as well as one that is missing.
    QStringList all;
    for (const QString& t : kDocumentTables)
        all << indexesOf(t);
    // Sorted again after joining the tables' lists, because the order of kDocumentTables is not
    // alphabetical.
    all.sort();
    // Keep new entries in sorted order by character code. The opening bracket sorts before the
    // underscore, so "idx_invoices_created_at(" comes before "idx_invoices_created_at_id_desc(".
    // Where a key is descending only the index name tells so, since the column list in brackets
    // shows no direction.
    const QStringList expected = {
        u"idx_bill_items_bill_id(bill_id)"_s,
        u"idx_bills_remote_id(remote_id)"_s,
        u"idx_customer_payments_customer_id(customer_id)"_s,
        u"idx_customer_payments_remote_id(remote_id)"_s,
        u"idx_goods_received_notes_remote_id(remote_id)"_s,
        u"idx_goods_received_notes_supplier_id(supplier_id)"_s,
        u"idx_invoice_items_remote_id(remote_id)"_s,
        u"idx_invoices_created_at(created_at)"_s,
        u"idx_invoices_created_at_id_desc(created_at, id)"_s,
        u"idx_invoices_customer_id(customer_id)"_s,
        u"idx_invoices_customer_id_created_at_desc_id_desc(customer_id, created_at, id)"_s,
        u"idx_invoices_customer_id_status_currency_exchange_rate_grand_total_paid_amount_remote_id(customer_id, status, currency, exchange_rate, grand_total, paid_amount, remote_id)"_s,
        // The base total and the base balance, expressions (named by a digest of their text).
        u"idx_invoices_expr_7becbf9e4724(, created_at, id)"_s,
        u"idx_invoices_expr_c4b01af079e7(, created_at, id)"_s,
        u"idx_invoices_invoice_number_created_at_desc_id_desc(invoice_number, created_at, id)"_s,
        u"idx_invoices_remote_id(remote_id)"_s,
        u"idx_invoices_status_created_at_desc_id_desc(status, created_at, id)"_s,
        u"idx_purchase_items_remote_id(remote_id)"_s,
        u"idx_purchase_order_items_remote_id(remote_id)"_s,
        u"idx_purchase_orders_remote_id(remote_id)"_s,
        u"idx_purchases_date(date)"_s,
        u"idx_purchases_remote_id(remote_id)"_s,
        u"idx_purchases_supplier_id(supplier_id)"_s,
        u"idx_quotation_items_remote_id(remote_id)"_s,
        u"idx_quotations_remote_id(remote_id)"_s,
        u"idx_recurring_invoices_contact_id(contact_id)"_s,
        u"idx_recurring_invoices_remote_id(remote_id)"_s,
        u"idx_sales_order_items_remote_id(remote_id)"_s,
        u"idx_sales_orders_remote_id(remote_id)"_s,
        u"idx_supplier_payments_remote_id(remote_id)"_s,
        u"idx_supplier_payments_supplier_id(supplier_id)"_s,
    };
    EXPECT_EQ(all, expected);
}

// ---------------------------------------------------------------- defaults on insert

struct DocumentDefaultsCase {
    // Doubles as the name of the generated test, so a table can appear in only one case:
    // GoogleTest refuses duplicate names within a suite.
    const char* table;
    // Inserts a record with only the required arguments and returns the new row's id, by which the
    // test then reads the cells. A std::function lets cases with different record types share one
    // struct.
    std::function<qint64(DbConnection&)> insertMinimal;
    std::map<QString, QVariant> expected; // an invalid QVariant: NULL
    QStringList nowColumns;               // the insertion second
};

class DocumentDefaults : public DocumentsFile, public ::testing::WithParamInterface<DocumentDefaultsCase> { };

// Inserts the smallest accepted record, then reads each listed column from the database. Fixed
// defaults are compared by value; defaults that depend on the clock are checked against a time
// span.
TEST_P(DocumentDefaults, MinimalInsertTakesTheDeclaredDefaults)
{
    migrate();
    const DocumentDefaultsCase& p = GetParam();
    // Taken before and after the insert so that the stored second must lie between the two.
    // Comparing with a single reading would fail whenever the clock moves to the next second in
    // between.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const qint64 id = p.insertMinimal(c);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    const QString table = QString::fromUtf8(p.table);
    for (const auto& [column, value] : p.expected) {
        // Both sides are compared as text because their types differ: the expected 0 is an int,
        // while SQLite integers come back as 64-bit values. NULL needs its own branch, since as
        // text it would look like an empty string.
        const QVariant got = cell(table, column, id);
        if (!value.isValid())
            EXPECT_TRUE(got.isNull()) << p.table << "." << column.toStdString() << " = " << got.toString().toStdString();
        else
            EXPECT_EQ(got.toString().toStdString(), value.toString().toStdString()) << p.table << "." << column.toStdString();
    }
    for (const QString& column : p.nowColumns) {
        const QVariant got = cell(table, column, id);
        // The type is checked as well as the range, because toLongLong() would also accept a date
        // stored as text digits.
        EXPECT_EQ(got.typeId(), QMetaType::LongLong) << column.toStdString();
        EXPECT_GE(got.toLongLong(), before) << column.toStdString();
        EXPECT_LE(got.toLongLong(), after) << column.toStdString();
    }
}

// An invalid variant, which the defaults test reads as "this column must be NULL". It is not the
// same as an empty text, which recurring_invoices.description expects.
const QVariant kNull;

// Each case passes only what insert() demands and lists what the database must fill in. Some cases
// also list a column they did pass, such as supplier_id 7 and amount 250.5 of the supplier
// payment, to show that a given value is kept next to the defaults. No case first creates the
// customer, supplier or header its ids name.
INSTANTIATE_TEST_SUITE_P(Tables, DocumentDefaults,
    ::testing::Values(
        DocumentDefaultsCase{"invoices", [](DbConnection& c) { return c.insert(InvoicesCompanion::insert(u"INV-1"_s, 100.0, 95.0)); },
            {{u"discount"_s, 0.0}, {u"paid_amount"_s, 0.0}, {u"status"_s, u"Pending"_s}, {u"currency"_s, kNull},
                {u"exchange_rate"_s, kNull}, {u"is_synced"_s, 0}, {u"remote_id"_s, kNull}, {u"customer_id"_s, kNull}},
            {u"created_at"_s}},
        DocumentDefaultsCase{"quotations", [](DbConnection& c) { return c.insert(QuotationsCompanion::insert(u"QUO-1"_s)); },
            {{u"valid_until"_s, kNull}, {u"notes"_s, kNull}, {u"sub_total"_s, 0.0}, {u"discount"_s, 0.0},
                {u"tax"_s, 0.0}, {u"grand_total"_s, 0.0}, {u"status"_s, u"draft"_s}, {u"is_synced"_s, 0}},
            {u"date"_s, u"created_at"_s}},
        DocumentDefaultsCase{"quotation_items",
            [](DbConnection& c) { return c.insert(QuotationItemsCompanion::insert(1, 0, u"চাল"_s, 2.0, 60.0, 120.0)); },
            {{u"discount"_s, 0.0}, {u"product_id"_s, 0}, {u"remote_id"_s, kNull}}, {}},
        DocumentDefaultsCase{"sales_orders", [](DbConnection& c) { return c.insert(SalesOrdersCompanion::insert(u"SO-1"_s)); },
            {{u"status"_s, u"pending"_s}, {u"sub_total"_s, 0.0}, {u"grand_total"_s, 0.0}, {u"is_synced"_s, 0},
                {u"customer_id"_s, kNull}, {u"quotation_id"_s, kNull}, {u"delivery_date"_s, kNull}, {u"notes"_s, kNull},
                {u"remote_id"_s, kNull}},
            {u"date"_s, u"created_at"_s}},
        DocumentDefaultsCase{"recurring_invoices",
            [](DbConnection& c) { return c.insert(RecurringInvoicesCompanion::insert(u"দোকান ভাড়া"_s)); },
            {{u"frequency"_s, u"monthly"_s}, {u"day_of_month"_s, 1}, {u"due_days"_s, 7}, {u"description"_s, u""_s},
                {u"amount"_s, 0.0}, {u"auto_send"_s, 0}, {u"is_active"_s, 1}, {u"is_synced"_s, 0},
                {u"contact_id"_s, kNull}, {u"end_date"_s, kNull}, {u"notes"_s, kNull}, {u"remote_id"_s, kNull}},
            {u"start_date"_s, u"created_at"_s}},
        DocumentDefaultsCase{"bills", [](DbConnection& c) { return c.insert(BillsCompanion::insert(u"B-1"_s, 3)); },
            {{u"status"_s, u"unpaid"_s}, {u"sub_total"_s, 0.0}, {u"discount"_s, 0.0}, {u"tax"_s, 0.0},
                {u"grand_total"_s, 0.0}, {u"paid_amount"_s, 0.0}, {u"is_synced"_s, 0}, {u"remote_id"_s, kNull},
                {u"due_date"_s, kNull}, {u"notes"_s, kNull}},
            {u"date"_s, u"created_at"_s}},
        DocumentDefaultsCase{"purchases", [](DbConnection& c) { return c.insert(PurchasesCompanion::insert(4, u"P-1"_s)); },
            {{u"status"_s, u"completed"_s}, {u"sub_total"_s, 0.0}, {u"discount"_s, 0.0}, {u"tax"_s, 0.0},
                {u"vds_amount"_s, 0.0}, {u"grand_total"_s, 0.0}, {u"paid_amount"_s, 0.0}, {u"is_synced"_s, 0},
                {u"remote_id"_s, kNull}, {u"payment_method"_s, kNull}, {u"currency"_s, kNull},
                {u"exchange_rate"_s, kNull}},
            {u"date"_s, u"created_at"_s}},
        DocumentDefaultsCase{"purchase_orders", [](DbConnection& c) { return c.insert(PurchaseOrdersCompanion::insert(u"PO-1"_s)); },
            {{u"status"_s, u"pending"_s}, {u"sub_total"_s, 0.0}, {u"tax"_s, 0.0}, {u"is_synced"_s, 0},
                {u"supplier_id"_s, kNull}, {u"expected_date"_s, kNull}, {u"notes"_s, kNull}, {u"remote_id"_s, kNull}},
            {u"date"_s, u"created_at"_s}},
        DocumentDefaultsCase{"goods_received_notes",
            [](DbConnection& c) { return c.insert(GoodsReceivedNotesCompanion::insert(u"GRN-1"_s, 5)); },
            {{u"status"_s, u"received"_s}, {u"total_amount"_s, 0.0}, {u"paid_amount"_s, 0.0}, {u"currency"_s, kNull},
                {u"exchange_rate"_s, kNull}, {u"remote_id"_s, kNull}, {u"purchase_id"_s, kNull}, {u"notes"_s, kNull},
                {u"is_synced"_s, 0}},
            {u"date"_s, u"created_at"_s}},
        DocumentDefaultsCase{"customer_payments",
            [](DbConnection& c) { return c.insert(CustomerPaymentsCompanion::insert(u"AI-1"_s, 6, 500.0)); },
            {{u"payment_method"_s, u"cash"_s}, {u"status"_s, u"confirmed"_s}, {u"currency"_s, kNull},
                {u"exchange_rate"_s, kNull}, {u"reference"_s, kNull}, {u"notes"_s, kNull}, {u"remote_id"_s, kNull},
                {u"is_synced"_s, 0}},
            {u"date"_s, u"created_at"_s}},
        DocumentDefaultsCase{"supplier_payments",
            [](DbConnection& c) { return c.insert(SupplierPaymentsCompanion::insert(u""_s, 7, 250.5)); },
            {{u"payment_no"_s, u""_s}, {u"payment_method"_s, u"cash"_s}, {u"status"_s, u"confirmed"_s},
                {u"supplier_id"_s, 7}, {u"amount"_s, 250.5}},
            {u"date"_s, u"created_at"_s}}),
    [](const auto& info) { return std::string(info.param.table); });

// ---------------------------------------------------------------- required columns

struct RequiredCase {
    // Used as the suffix of the test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // This and the check below work on the same record: one tries to write it, the other only asks
    // which fields are missing.
    std::function<void(DbConnection&)> insert;
    std::function<ValidationResult()> check;
    const char* table;
    QStringList missing; // field names, in column order
};

class DocumentRequired : public DocumentsFile, public ::testing::WithParamInterface<RequiredCase> { };

// Checks the refusal from three sides: the validation names exactly the missing fields, the insert
// throws with the kind for invalid data, and the table stays empty.
TEST_P(DocumentRequired, InsertWithoutARequiredColumnIsRefusedAndWritesNothing)
{
    migrate();
    const RequiredCase& p = GetParam();
    QStringList reported;
    // Kept in a variable of its own so that the result lives for the whole loop over its failures.
    const ValidationResult checked = p.check();
    for (const auto& failure : checked.failures())
        reported << failure.first;
    // Compared as a list, so the order counts too, and a field reported needlessly fails the test
    // just like one not reported.
    EXPECT_EQ(reported, p.missing);
    // Written as try and catch instead of EXPECT_THROW because the kind of the error is checked
    // too. An insert that succeeds reaches ADD_FAILURE, which records the failure without
    // throwing.
    try {
        p.insert(c);
        ADD_FAILURE() << "insert was not refused";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::InvalidData);
    }
    // The file is new and nothing else writes to this table, so a count of zero shows that the
    // refused insert left no row behind.
    EXPECT_EQ(c.scalar(u"SELECT count(*) FROM "_s + QString::fromUtf8(p.table)).toInt(), 0);
}

// Builds a case from any record type. The lambdas hide the type C, which is what allows records of
// different tables in one parameter list. They hold copies of the record, because the cases are
// run long after this function has returned.
template <class C>
RequiredCase required(const char* name, const char* table, C record, QStringList missing)
{
    return RequiredCase{name, [record](DbConnection& c) { c.insert(record); },
        [record] { return typename C::Table().validateIntegrity(record, true); }, table, std::move(missing)};
}

// insert() asks for every required value, so a record that lacks just one is made by filling it
// completely and then setting that field to absent. The validation must then report orderedQty and
// nothing else.
GrnItemsCompanion grnLineWithoutOrderedQty()
{
    GrnItemsCompanion r = GrnItemsCompanion::insert(1, 2, u"ডাল"_s, 1.0, 3.0, 80.0, 240.0);
    r.orderedQty = Value<double>::absent();
    return r;
}

QuotationItemsCompanion quotationLineWithoutTotal()
{
    QuotationItemsCompanion r = QuotationItemsCompanion::insert(1, 2, u"তেল"_s, 1.0, 180.0, 180.0);
    r.total = Value<double>::absent();
    return r;
}

// The supplier is a required argument of insert(), so it is given as 1 and then withdrawn. Absent
// means "not stated", which differs from a stated NULL.
BillsCompanion billWithoutSupplier()
{
    BillsCompanion r = BillsCompanion::insert(u"B-9"_s, 1);
    r.supplierId = Value<qint64>::absent();
    return r;
}

// A required column counts as missing only if it has no default: an empty invoice reports its
// number, sub total and grand total, but not status or paid_amount, which are NOT NULL with
// defaults. The purchase order without a number states its supplier as NULL; that column allows
// NULL, so only orderNo is reported.
INSTANTIATE_TEST_SUITE_P(Tables, DocumentRequired,
    ::testing::Values(
        required("EmptyInvoice", "invoices", InvoicesCompanion{},
            {u"invoiceNumber"_s, u"subTotal"_s, u"grandTotal"_s}),
        required("EmptyInvoiceLine", "invoice_items", InvoiceItemsCompanion{},
            {u"invoiceId"_s, u"productId"_s, u"productName"_s, u"quantity"_s, u"unitPrice"_s, u"total"_s}),
        required("QuotationLineWithoutTotal", "quotation_items", quotationLineWithoutTotal(), {u"total"_s}),
        required("SalesOrderWithoutNumber", "sales_orders", SalesOrdersCompanion{.status = u"pending"_s}, {u"orderNo"_s}),
        required("TemplateWithoutName", "recurring_invoices", RecurringInvoicesCompanion{.amount = 500.0}, {u"name"_s}),
        required("BillWithoutSupplier", "bills", billWithoutSupplier(), {u"supplierId"_s}),
        required("EmptyPurchase", "purchases", PurchasesCompanion{}, {u"supplierId"_s, u"purchaseNo"_s}),
        required("PurchaseOrderWithoutNumber", "purchase_orders", PurchaseOrdersCompanion{.supplierId = std::nullopt},
            {u"orderNo"_s}),
        required("GrnLineWithoutOrderedQty", "grn_items", grnLineWithoutOrderedQty(), {u"orderedQty"_s}),
        required("EmptySupplierPayment", "supplier_payments", SupplierPaymentsCompanion{},
            {u"paymentNo"_s, u"supplierId"_s, u"amount"_s})),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentsFile, OptionalPartyAndProductZeroAreAccepted)
{
    migrate();
    // Here the supplier is present with the value NULL, which the nullable column must store as
    // NULL and not as 0.
    const qint64 po = c.insert(PurchaseOrdersCompanion::insert(u"PO-2"_s, {.supplierId = std::nullopt}));
    EXPECT_TRUE(cell(u"purchase_orders"_s, u"supplier_id"_s, po).isNull());
    // References are declarations only: a line may name product 0 and a header that is not there.
    const qint64 line = c.insert(InvoiceItemsCompanion::insert(999, 0, u"অজানা পণ্য"_s, 1.5, 40.0, 60.0));
    // Read back through the row class, to show that product 0 stays 0 and is not turned into a
    // missing value, and that an unset remote id arrives as an empty optional.
    const InvoiceItem item = c.selectOne(InvoiceItemsTable(), u"WHERE id = ?"_s, {line});
    EXPECT_EQ(item.productId, 0);
    EXPECT_EQ(item.invoiceId, 999);
    EXPECT_EQ(item.productName, u"অজানা পণ্য"_s);
    EXPECT_EQ(item.remoteId, std::nullopt);
}

// ---------------------------------------------------------------- rows and records

TEST_F(DocumentsFile, DateTimesKeepWholeSecondsAndGoIntoJsonAsMilliseconds)
{
    migrate();
    // The 750 milliseconds are there to be lost: the column holds whole seconds, so the time must
    // come back as 10:15:30.
    const QDateTime created(QDate(2026, 3, 14), QTime(10, 15, 30, 750));
    const QDateTime valid(QDate(2026, 4, 1), QTime(0, 0, 0));
    // This row has a validity date and an empty note; the next has neither. The pair shows how a
    // stated value, an empty text and NULL differ in the row and in its JSON.
    const qint64 withDate = c.insert(QuotationsCompanion::insert(
        u"QUO-7"_s, {.validUntil = valid, .notes = u""_s, .createdAt = created}));
    const qint64 withoutDate = c.insert(QuotationsCompanion::insert(u"QUO-8"_s, {.createdAt = created}));
    const Quotation a = c.selectOne(QuotationsTable(), u"WHERE id = ?"_s, {withDate});
    const Quotation b = c.selectOne(QuotationsTable(), u"WHERE id = ?"_s, {withoutDate});

    // The fraction is cut and not rounded: 30.750 seconds reads back as 30, not 31.
    EXPECT_EQ(a.createdAt, QDateTime(QDate(2026, 3, 14), QTime(10, 15, 30)));
    const QJsonObject ja = a.toJson();
    // The JSON value is the stored second times 1000, so it differs from the original time by the
    // lost 750 milliseconds.
    EXPECT_EQ(ja.value(u"createdAt"_s).toInteger(), created.toSecsSinceEpoch() * 1000);
    EXPECT_EQ(ja.value(u"validUntil"_s).toInteger(), valid.toSecsSinceEpoch() * 1000);
    EXPECT_EQ(ja.value(u"quotationNo"_s).toString(), u"QUO-7"_s);
    EXPECT_EQ(ja.value(u"isSynced"_s), QJsonValue(false));
    EXPECT_EQ(ja.value(u"notes"_s), QJsonValue(u""_s));
    const QJsonObject jb = b.toJson();
    // A NULL field keeps its key with a JSON null. Both checks are needed, because asking a
    // QJsonObject for a key it does not have gives an undefined value, not null.
    EXPECT_TRUE(jb.contains(u"validUntil"_s));
    EXPECT_TRUE(jb.value(u"validUntil"_s).isNull());
    EXPECT_TRUE(jb.value(u"notes"_s).isNull());
    // The date was not given, so it comes from the database's default of whole seconds and must be
    // a multiple of 1000 in milliseconds.
    EXPECT_EQ(jb.value(u"date"_s).toInteger() % 1000, 0);
    // One key per column: a field left out of the JSON, or two fields sharing a key, would make
    // the count differ.
    EXPECT_EQ(jb.keys().size(), Quotation::columnCount);

    // NULL and the empty text are different values.
    Quotation emptyNotes = b;
    // The copy differs from the row in this field alone, so the inequality can only come from NULL
    // against the empty text.
    emptyNotes.notes = u""_s;
    EXPECT_NE(emptyNotes, b);
}

TEST_F(DocumentsFile, TextsNameTheClassAndEveryField)
{
    migrate();
    const qint64 id = c.insert(SalesOrderItemsCompanion::insert(3, 4, u"সাবান"_s, 2.0, 35.0, 70.0));
    const SalesOrderItem line = c.selectOne(SalesOrderItemsTable(), u"WHERE id = ?"_s, {id});
    // Whole doubles print with one decimal (2.0, not 2), an unset optional prints as null, and the
    // fields follow a fixed order. The id is taken from the insert because the database assigns
    // it.
    EXPECT_EQ(line.toString(),
        u"SalesOrderItem(id: "_s + QString::number(id)
            + u", remoteId: null, salesOrderId: 3, productId: 4, productName: সাবান, quantity: 2.0, unitPrice: 35.0, total: 70.0)"_s);
    const SalesOrderItemsCompanion record = SalesOrderItemsCompanion::insert(0, 4, u"সাবান"_s, 2.0, 35.0, 70.0);
    // A record, unlike a row, shows whether each field is stated. The header id 0 prints as
    // Value(0) and not as absent, so a zero placeholder counts as a given value.
    EXPECT_EQ(record.toString(),
        u"SalesOrderItemsCompanion(id: Value.absent(), remoteId: Value.absent(), salesOrderId: Value(0), productId: Value(4), "
        u"productName: Value(সাবান), quantity: Value(2.0), unitPrice: Value(35.0), total: Value(70.0))"_s);
    // The repository swaps the placeholder header id for the new one.
    const SalesOrderItemsCompanion placed = record.copyWith({.salesOrderId = qint64(41)});
    // copyWith() replaces only the field it is given; the product name below shows that the others
    // are carried over.
    EXPECT_EQ(placed.salesOrderId.value(), 41);
    EXPECT_EQ(placed.productName.value(), u"সাবান"_s);
    // Eighteen characters are the class name of seventeen letters plus the bracket. The note is
    // default-constructed, so printing must also work for a row that never came from the database.
    EXPECT_EQ(GoodsReceivedNote{}.toString().left(18), u"GoodsReceivedNote("_s);
}

TEST_F(DocumentsFile, PartialUpdateWritesOnlyPresentColumns)
{
    migrate();
    const qint64 id = c.insert(CustomerPaymentsCompanion::insert(
        u"AI-1765"_s, 9, 1200.0, {.reference = u"bKash 01711"_s}));
    // the write-back after an accepted push
    CustomerPaymentsCompanion writeBack{.remoteId = u"srv-88"_s, .isSynced = true};
    // Only the two stated fields become columns. If absent fields were included, the update below
    // would overwrite the payment's other values.
    EXPECT_EQ(writeBack.toColumns(),
        (ColumnValues{{u"remote_id"_s, u"srv-88"_s}, {u"is_synced"_s, true}}));
    // The update returns the number of rows changed, and exactly one row has this id.
    EXPECT_EQ(c.update(writeBack, u"id = ?"_s, {id}), 1);
    const CustomerPayment p = c.selectOne(CustomerPaymentsTable(), u"WHERE id = ?"_s, {id});
    EXPECT_EQ(p.remoteId, u"srv-88"_s);
    EXPECT_TRUE(p.isSynced);
    // From here on the checks cover columns the update did not state: given values such as the
    // reference and the amount must survive, and so must the default status.
    EXPECT_EQ(p.paymentNo, u"AI-1765"_s);
    EXPECT_EQ(p.reference, u"bKash 01711"_s);
    EXPECT_EQ(p.amount, 1200.0);
    EXPECT_EQ(p.status, u"confirmed"_s);
}

TEST_F(DocumentsFile, MapReadsUnderAPrefixAndRefusesNullInARequiredColumn)
{
    migrate();
    const qint64 id = c.insert(GoodsReceivedNotesCompanion::insert(
        u"GRN-3"_s, 12, {.totalAmount = 900.0, .currency = u"USD"_s, .exchangeRate = 110.0}));
    const GoodsReceivedNotesTable table;
    // Each column gets an alias with the prefix "g.", the form a join needs to keep equally named
    // columns of several tables apart. The mapping finds its columns by these names, so a column
    // added to the table must be added to both statements in this test.
    const auto rows = c.query(u"SELECT g.id AS \"g.id\", g.remote_id AS \"g.remote_id\", g.grn_no AS \"g.grn_no\", "
                              u"g.supplier_id AS \"g.supplier_id\", g.purchase_id AS \"g.purchase_id\", g.date AS \"g.date\", "
                              u"g.status AS \"g.status\", g.notes AS \"g.notes\", g.total_amount AS \"g.total_amount\", "
                              u"g.paid_amount AS \"g.paid_amount\", g.currency AS \"g.currency\", "
                              u"g.exchange_rate AS \"g.exchange_rate\", g.is_synced AS \"g.is_synced\", "
                              u"g.created_at AS \"g.created_at\" FROM goods_received_notes g WHERE g.id = ?"_s,
        {id});
    ASSERT_EQ(rows.size(), 1u);
    // The prefix is passed without the dot, although the aliases contain one.
    const GoodsReceivedNote n = table.map(rows.front(), u"g");
    // Mapping under a prefix must give the same row as the plain read, compared field by field
    // through the row's equality.
    EXPECT_EQ(n, c.selectOne(table, u"WHERE id = ?"_s, {id}));
    EXPECT_EQ(n.currency, u"USD"_s);
    EXPECT_EQ(n.exchangeRate, 110.0);
    EXPECT_EQ(n.purchaseId, std::nullopt);

    // status is NOT NULL: a result row holding NULL there is not a note.
    const auto bad = c.query(u"SELECT id, remote_id, grn_no, supplier_id, purchase_id, date, NULL AS status, notes, "
                             u"total_amount, paid_amount, currency, exchange_rate, is_synced, created_at "
                             u"FROM goods_received_notes WHERE id = ?"_s,
        {id});
    // The column is there but holds NULL, so the refusal concerns the value and not a missing
    // name. This call passes no prefix, matching the bare column names of the query.
    EXPECT_THROW(table.map(bad.front()), DatabaseError);
}

// ---------------------------------------------------------------- upgrades

// A file as an older version left it: the first schema's tables with the columns they
// had then, then every upgrade step up to that version.
void buildFileAt(DbConnection& c, int version)
{
    // Only tables of the first version are created by hand. Later tables, and columns with a later
    // version number, must come from the steps below; creating them here as well would make a file
    // that no older version could have left.
    for (const TableMeta* t : allTableMetas()) {
        if (t->since != 1)
            continue;
        QStringList defs;
        // A since of 0 marks a column as old as its table. Any other number is the version whose
        // step adds it.
        for (const ColumnMeta& col : t->columns)
            if (col.since == 0)
                defs << col.definition();
        // Only column definitions are written out here, so a table whose key is declared at table
        // level would be built without it. The assertion stops at such a table; it also requires
        // this function to return void.
        ASSERT_FALSE(t->tableLevelKey);
        c.executeScript(u"CREATE TABLE \""_s + t->sqlName.toString() + u"\" ("_s + defs.join(u", "_s) + u')');
    }
    // Runs the real upgrade steps in order, each one building on the result of the one before. For
    // version 1 the loop does not run at all.
    for (int step = 2; step <= version; ++step)
        SchemaMigrator::runStep(c, step);
    // The steps are called directly here, so the version is recorded by hand. migrate() later
    // starts from this number.
    c.setUserVersion(version);
}

// Tells whether a file of the given version has the column. The table must exist, and the column
// must be as old as the table or added by then. For a table of version 7, a column with since 0
// exists at 7 but not at 6.
bool existsAt(const ColumnMeta& col, const TableMeta& t, int version)
{
    return t.since <= version && (col.since == 0 || col.since <= version);
}

// A value for a column that is written before the upgrade, of the column's type.
QVariant sampleValue(const ColumnMeta& col)
{
    // The values must fit the column's constraints as well as its type: a boolean may only be 0 or
    // 1, and a date is a whole number of Unix seconds. Text carries the column's own name, so a
    // value that ends up in the wrong column during an upgrade is noticed.
    switch (col.type) {
    case ColumnType::Text:
        return u"old "_s + col.sqlName.toString();
    case ColumnType::Integer:
        return qint64(7);
    case ColumnType::Real:
        return 2.5;
    case ColumnType::Boolean:
        return 1;
    case ColumnType::DateTime:
        return qint64(1700000000);
    }
    return {};
}

class DocumentUpgrade : public DocumentsFile, public ::testing::WithParamInterface<int> { };

// Fills a file of the given version, upgrades it, and compares it with a file created new by the
// current code. Columns and index names must agree, and the old rows must keep their values.
TEST_P(DocumentUpgrade, OlderFileReachesTheCurrentSchemaWithItsRows)
{
    const int version = GetParam();
    buildFileAt(c, version);
    // one row in every document table the old file has, every then-existing column filled
    for (const QString& name : kDocumentTables) {
        const TableMeta& t = metaOf(name);
        // A table that a later version adds must not exist yet. It gets no row here and is
        // expected to be empty after the upgrade.
        if (t.since > version) {
            EXPECT_FALSE(c.tableExists(name)) << name.toStdString();
            continue;
        }
        QStringList cols, marks;
        QVariantList values;
        for (const ColumnMeta& col : t.columns) {
            // The id is left to SQLite. Naming a column the old file does not have yet would make
            // the insert fail.
            if (col.autoIncrement || !existsAt(col, t, version))
                continue;
            // Names, placeholders and values are appended together, so the n-th value always
            // belongs to the n-th column.
            cols << u'"' + col.sqlName.toString() + u'"';
            marks << u"?"_s;
            values << sampleValue(col);
        }
        c.execute(u"INSERT INTO \""_s + name + u"\" ("_s + cols.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s)
                + u')',
            values);
    }

    // The return value is the version the file had before the upgrade, not the one it reaches; the
    // next line checks that.
    EXPECT_EQ(SchemaMigrator::migrate(c), version);
    EXPECT_EQ(c.userVersion(), SchemaMigrator::schemaVersion);

    // A second, new file serves as the reference, so the expected columns need no copy in the test
    // and follow the schema as it changes.
    DbConnection fresh;
    QTemporaryDir freshDir;
    fresh.open(freshDir.filePath(u"fresh.db"_s), u"test key"_s);
    SchemaMigrator::migrate(fresh);

    for (const QString& name : kDocumentTables) {
        const TableMeta& t = metaOf(name);
        // Columns added later sit at the end of an upgraded table: compare them as sets.
        QStringList upgraded = columnsOf(name);
        QStringList expected;
        // Builds the same text as columnsOf(), which reads only the fixture's own connection. If
        // the format of one changes, the other must change with it, or every table will appear to
        // differ.
        for (const SqlRow& r : fresh.query(u"PRAGMA table_info(\""_s + name + u"\")"_s))
            expected << QStringList{r.value(u"name"_s).toString(), r.value(u"type"_s).toString(),
                            r.value(u"notnull"_s).toString(),
                            r.value(u"dflt_value"_s).isNull() ? u"-"_s : r.value(u"dflt_value"_s).toString(),
                            r.value(u"pk"_s).toString()}
                            .join(u'|');
        upgraded.sort();
        expected.sort();
        EXPECT_EQ(upgraded, expected) << name.toStdString() << " from " << version;

        QStringList freshIndexes;
        for (const SqlRow& r : fresh.query(
                 u"SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"_s, {name}))
            freshIndexes << r.at(0).toString();
        QStringList upgradedIndexes = indexesOf(name);
        // Cuts "name(columns)" down to the name, so this comparison covers which indexes exist and
        // not their columns. The list stays sorted after the cut, because the bracket sorts before
        // the letters, digits and underscores that continue a longer name.
        for (QString& s : upgradedIndexes)
            s = s.left(s.indexOf(u'('));
        freshIndexes.sort();
        EXPECT_EQ(upgradedIndexes, freshIndexes) << name.toStdString() << " from " << version;

        // A table created by the upgrade has the right shape by now, but must not have been given
        // any rows.
        if (t.since > version) {
            EXPECT_EQ(c.scalar(u"SELECT count(*) FROM \""_s + name + u'"').toInt(), 0);
            continue;
        }
        // The old row reads back through the table's own mapping: old values kept,
        // added columns at their defaults.
        const auto rows = c.query(u"SELECT * FROM \""_s + name + u'"');
        // Exactly one row: the upgrade neither lost nor doubled it. The assertion is fatal because
        // rows.front() below needs a row.
        ASSERT_EQ(rows.size(), 1u) << name.toStdString();
        for (const ColumnMeta& col : t.columns) {
            if (col.autoIncrement)
                continue;
            const QVariant got = rows.front().value(col.sqlName.toString());
            const std::string where = name.toStdString() + "." + col.sqlName.toString().toStdString();
            // Columns the old file had must keep the value written before the upgrade. Of the
            // added ones, nullable columns must be NULL, and the rest must equal their default. A
            // default is SQL text, such as a quoted word, so SQLite itself evaluates and compares
            // it, and the expression gives 1 when they match.
            if (existsAt(col, t, version))
                EXPECT_EQ(got.toString(), sampleValue(col).toString()) << where;
            else if (where == "invoices.tax")
                continue; // worked out from the row's own figures (a test of its own)
            else if (col.nullable)
                EXPECT_TRUE(got.isNull()) << where;
            else
                EXPECT_EQ(c.scalar(u"SELECT \""_s + col.sqlName.toString() + u"\" IS ("_s + col.defaultSql.toString()
                                  + u") FROM \""_s + name + u'"').toInt(),
                    1)
                    << where << " = " << got.toString().toStdString();
        }
    }
}

// Version 1 is the edge case in which buildFileAt() runs no upgrade step, so migrate() has to go
// through all of them.
INSTANTIATE_TEST_SUITE_P(Versions, DocumentUpgrade, ::testing::Values(1, 7, 9, 10, 21, 32, 33, 35, 41, 49, 53));

TEST_F(DocumentsFile, UpgradedRowsGainTheLaterColumnsWithTheirDefaults)
{
    // The inserts name only columns that a file of version 33 already has and leave the rest to
    // the defaults of that time, so the rows look like ones written before the later columns
    // existed.
    buildFileAt(c, 33);
    c.execute(u"INSERT INTO purchases (supplier_id, purchase_no, grand_total) VALUES (3, 'P-33', 1000.0)"_s);
    c.execute(u"INSERT INTO goods_received_notes (grn_no, supplier_id) VALUES ('GRN-33', 3)"_s);
    c.execute(u"INSERT INTO customer_payments (payment_no, customer_id, amount) VALUES ('CP-33', 3, 75.0)"_s);
    c.execute(u"INSERT INTO invoices (invoice_number, sub_total, grand_total) VALUES ('INV-33', 10.0, 10.0)"_s);
    SchemaMigrator::migrate(c);

    const Purchase p = c.selectOne(PurchasesTable(), u"WHERE purchase_no = 'P-33'"_s);
    // An amount added as a required column reads 0 on old rows, while the optional currency and
    // rate below stay unset. The upgrade does not make up a currency for them.
    EXPECT_EQ(p.vdsAmount, 0.0);
    EXPECT_EQ(p.grandTotal, 1000.0);
    EXPECT_EQ(p.currency, std::nullopt);
    EXPECT_EQ(p.exchangeRate, std::nullopt);
    const GoodsReceivedNote g = c.selectOne(GoodsReceivedNotesTable(), u"WHERE grn_no = 'GRN-33'"_s);
    // The note was stored without any amounts, so both must read 0 after the upgrade and the row
    // must still map without an error.
    EXPECT_EQ(g.totalAmount, 0.0);
    EXPECT_EQ(g.paidAmount, 0.0);
    EXPECT_EQ(g.status, u"received"_s);
    const CustomerPayment cp = c.selectOne(CustomerPaymentsTable(), u"WHERE payment_no = 'CP-33'"_s);
    EXPECT_EQ(cp.status, u"confirmed"_s);
    EXPECT_EQ(cp.currency, std::nullopt);
    const Invoice inv = c.selectOne(InvoicesTable(), u"WHERE invoice_number = 'INV-33'"_s);
    EXPECT_EQ(inv.status, u"Pending"_s);
    EXPECT_EQ(inv.exchangeRate, std::nullopt);
}

// Invoices stored before the VAT was kept keep the VAT their receipts showed: 1235 of
// lines, 35 off and 1262.50 in all is 62.50; a total below its lines is no VAT; a
// rounding remainder of the old sum is cut to the paisa.
TEST_F(DocumentsFile, InvoicesStoredBeforeTheirVatWasKeptKeepTheVatTheirReceiptsShowed)
{
    // The tax is what the grand total holds beyond sub total less discount. A: 1262.5 - (1235 -
    // 35) = 62.5. B: 480 - 500 = -20, which becomes 0. C: 115.01 - 100.004 = 15.006, which is
    // rounded to 15.01.
    buildFileAt(c, 65);
    c.execute(u"INSERT INTO invoices (invoice_number, sub_total, discount, grand_total) VALUES"
              u" ('A', 1235, 35, 1262.5), ('B', 500, 0, 480), ('C', 100.004, 0, 115.01)"_s);
    SchemaMigrator::migrate(c);
    // Reads the column directly, so the test sees the stored figure and not one worked out by a
    // row class.
    const auto taxOf = [&](const char* number) {
        return c.scalar(u"SELECT tax FROM invoices WHERE invoice_number = ?"_s, {QString::fromLatin1(number)}).toDouble();
    };
    EXPECT_DOUBLE_EQ(taxOf("A"), 62.5);
    EXPECT_DOUBLE_EQ(taxOf("B"), 0);
    EXPECT_DOUBLE_EQ(taxOf("C"), 15.01);
    // A new invoice states its own (none unless given).
    c.execute(u"INSERT INTO invoices (invoice_number, sub_total, grand_total) VALUES ('D', 10, 11.5)"_s);
    // The figures would give 1.5, yet the tax is 0: the calculation belongs to the upgrade of old
    // rows, and a later insert gets the column's plain default.
    EXPECT_DOUBLE_EQ(taxOf("D"), 0);
}

TEST_F(DocumentsFile, StepAddsOnlyTheColumnsATableLacks)
{
    // A file of version 53 whose invoices already hold the currency columns.
    buildFileAt(c, 53);
    // Adds just one of the two currency columns by hand, so the upgrade meets a table that is half
    // done: currency is there and exchange_rate is not.
    c.executeScript(u"ALTER TABLE invoices ADD COLUMN \"currency\" TEXT"_s);
    c.execute(u"INSERT INTO invoices (invoice_number, sub_total, grand_total, currency) VALUES ('INV-53', 1.0, 1.0, 'USD')"_s);
    // SQLite refuses to add a column whose name is already taken, so this call would fail if the
    // step did not first look at what the table has.
    SchemaMigrator::migrate(c);
    const QStringList cols = columnsOf(u"invoices"_s);
    // The pattern is tied to the start of the text and to the bar after the name, so it counts
    // columns named exactly currency. One match each means that the existing column was not
    // doubled and the lacking one was added.
    EXPECT_EQ(cols.filter(QRegularExpression(u"^currency\\|"_s)).size(), 1);
    EXPECT_EQ(cols.filter(QRegularExpression(u"^exchange_rate\\|"_s)).size(), 1);
    // The value written before the upgrade is still there, so the column was left in place and not
    // replaced by an empty one.
    EXPECT_EQ(c.scalar(u"SELECT currency FROM invoices"_s).toString(), u"USD"_s);
}

} // namespace schema_documents_test
} // namespace brovan
