// The restaurant, pharmacy, showroom, online store and affiliate tables: their shape in
// a new file and after an upgrade, the defaults an insert gets, the test before a write,
// and the rows' JSON form, equality and text form.
#include "core/database/database.g.h"
#include "core/database/db_connection.h"
#include "core/database/generated/verticals.g.h"
#include "core/database/schema_migrator.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "support/test_paths.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace verticals_schema_test {

// Checks that the table descriptions, the migration steps and the row types agree with what SQLite
// really stores, over this one list of twenty tables. The fixture opens a file without a schema,
// so a test that touches tables first calls migrate or buildAtVersion. New files are compared with
// a checked-in text, upgraded files with a new file built beside them. The helpers walk the list
// in this order, so moving a name also changes the text that expectMatchesFile compares. The tests
// of validateColumns need no database at all.
const QStringList& verticalTables()
{
    static const QStringList names{u"restaurant_tables"_s, u"restaurant_orders"_s, u"restaurant_order_items"_s,
        u"restaurant_modifier_groups"_s, u"restaurant_modifier_options"_s, u"restaurant_product_modifiers"_s,
        u"pharmacy_batches"_s, u"bike_models"_s, u"showroom_sales"_s, u"installment_schedules"_s,
        u"ecommerce_orders"_s, u"ecommerce_order_items"_s, u"ecommerce_coupons"_s, u"product_variants"_s,
        u"ecommerce_stores"_s, u"store_brands"_s, u"product_reviews"_s, u"store_customers"_s,
        u"affiliate_commissions"_s, u"affiliate_withdrawals"_s};
    return names;
}

// Looks the name up in the registry and returns a reference to the registry's own entry.
const TableMeta& metaOf(const QString& name)
{
    for (const TableMeta* t : allTableMetas())
        if (t->sqlName == name)
            return *t;
    // A misspelled name ends the test here with the name in the message, instead of going on with
    // a wrong description.
    throw std::runtime_error("no table " + name.toStdString());
}

// The directory lies in the source tree and also receives the .actual files, so it has to be
// writable for a difference to be kept.
QString expectedDir()
{
    return brovan::test::testSourceDir() + u"/expected"_s;
}

// Columns (PRAGMA table_info) and indexes (with their columns, origin and whether they
// hold only the rows of a condition) of the vertical tables. A new file (withSql) also
// gives the CREATE statements and the column order; an upgrade by ALTER TABLE appends
// the columns it adds, so for it the columns are compared by name.
QString schemaText(DbConnection& c, bool withSql)
{
    QString out;
    for (const QString& t : verticalTables()) {
        out += u"table "_s + t + u'\n';
        // An altered table's stored CREATE text differs from a new one's even when the columns
        // agree, so the text can be compared between new files only.
        if (withSql)
            out += u"  sql "_s
                + c.scalar(u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"_s, {t}).toString()
                + u'\n';
        QStringList columns;
        for (const SqlRow& r : c.query(u"PRAGMA table_info(\""_s + t + u"\")"_s)) {
            // The many-argument form of arg fills the markers in one pass. Chained calls would
            // scan text already filled in, and a default containing "%1" would then be replaced
            // again.
            columns << u"  column %1 %2 notnull=%3 default=%4 pk=%5\n"_s.arg(r.value(u"name"_s).toString(),
                r.value(u"type"_s).toString(), r.value(u"notnull"_s).toString(),
                r.value(u"dflt_value"_s).isNull() ? u"-"_s : r.value(u"dflt_value"_s).toString(),
                r.value(u"pk"_s).toString());
        }
        // Each line starts with the column's name, so sorting the finished lines puts the same
        // columns of two files next to each other whatever order they were added in.
        if (!withSql)
            columns.sort();
        out += columns.join(QString());
        QStringList indexes;
        // Indexes that SQLite makes for constraints are kept here, so a UNIQUE constraint lost in
        // an upgrade shows up although no CREATE statement is compared.
        for (const SqlRow& r : c.query(u"PRAGMA index_list(\""_s + t + u"\")"_s)) {
            const QString name = r.value(u"name"_s).toString();
            QStringList cols;
            // The columns come in their order within the index, which matters for what the index
            // can serve, so they are not sorted.
            for (const SqlRow& ic : c.query(u"PRAGMA index_info(\""_s + name + u"\")"_s))
                cols << ic.value(u"name"_s).toString();
            indexes << u"  index %1 (%2) unique=%3 origin=%4 partial=%5\n"_s.arg(name, cols.join(u", "_s),
                r.value(u"unique"_s).toString(), r.value(u"origin"_s).toString(), r.value(u"partial"_s).toString());
        }
        // SQLite lists indexes by how they were created, and an upgrade may create them in another
        // order than a new file does.
        indexes.sort();
        out += indexes.join(QString());
    }
    return out;
}

// Compares with the checked-in text; a difference is written beside it as .actual.
void expectMatchesFile(const QString& actual, const QString& fileName)
{
    const QString path = expectedDir() + u'/' + fileName;
    QFile f(path);
    // A missing file reads as empty text and so counts as a difference, which leaves a complete
    // .actual that can become the new expectation. The file is opened without text mode, so its
    // line ends must be plain newlines.
    const QString expected = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    if (expected == actual) {
        // Removes what an earlier failing run left, so that an .actual file on disk means a
        // present difference.
        QFile::remove(path + u".actual"_s);
        return;
    }
    QFile out(path + u".actual"_s);
    // If the file cannot be written the failure below is still reported, just without the text to
    // look at.
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(actual.toUtf8());
    ADD_FAILURE() << "schema differs from " << path.toStdString() << "; see " << path.toStdString() << ".actual";
}

// gtest builds a new fixture object for each test, so no test sees rows or schema changes of
// another.
class VerticalSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion works here because SetUp returns void, and a test whose SetUp failed
        // fatally does not run its body.
        ASSERT_TRUE(dir.isValid());
        c.open(dir.filePath(u"business.db"_s), u"vertical-test-key"_s);
    }
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it, which ends the connection's life before the
    // directory is deleted.
    DbConnection c;
};

// ---------------------------------------------------------------- a new file

TEST_F(VerticalSchemaTest, NewFileHasTheTablesAsDeclared)
{
    // The result is the version found before migrating, and a file that was just created counts as
    // 0.
    EXPECT_EQ(SchemaMigrator::migrate(c), 0);
    EXPECT_EQ(c.userVersion(), SchemaMigrator::schemaVersion);
    // With the CREATE text and the column order included, a column moved in the description fails
    // here too.
    expectMatchesFile(schemaText(c, true), u"verticals_schema.txt"_s);
}

// The registry order is checked by relative places, so other tables may be added between these
// without touching the test.
TEST_F(VerticalSchemaTest, RegistryHoldsTheTablesInTheirFixedPlaces)
{
    const auto& order = allTableMetas();
    std::vector<QString> described;
    for (const TableMeta* t : order)
        if (verticalTables().contains(t->sqlName.toString()))
            described.push_back(t->sqlName.toString());
    // Ends the test when a table is missing from the registry or registered twice, because the
    // positions below say little then.
    ASSERT_EQ(described.size(), size_t(20));
    // The restaurant block keeps its early place; the online-store block comes later.
    auto pos = [&](const QString& n) {
        // A name that is not found gives order.size(), which would pass as the right-hand side of
        // the comparisons. The count above guards against that.
        return std::find_if(order.begin(), order.end(), [&](const TableMeta* t) { return t->sqlName == n; })
            - order.begin();
    };
    EXPECT_LT(pos(u"restaurant_tables"_s), pos(u"installment_schedules"_s));
    EXPECT_LT(pos(u"installment_schedules"_s), pos(u"ecommerce_orders"_s));
    EXPECT_LT(pos(u"ecommerce_orders"_s), pos(u"affiliate_withdrawals"_s));
}

struct ColumnCase {
    const char* table;
    const char* column;
    const char* type; // "" when the table must not have the column
    bool notNull;
    const char* defaultSql; // nullptr: no default
};

// Joins the open database of the fixture with the parameter of the case.
class VerticalColumnTest : public VerticalSchemaTest, public ::testing::WithParamInterface<ColumnCase> { };

TEST_P(VerticalColumnTest, ColumnIsDeclaredAsDescribed)
{
    SchemaMigrator::migrate(c);
    const ColumnCase& p = GetParam();
    const QString table = QString::fromLatin1(p.table);
    const QString column = QString::fromLatin1(p.column);
    // Stays empty when no column has the name, which is the expected outcome for cases with an
    // empty type.
    std::optional<SqlRow> found;
    for (const SqlRow& r : c.query(u"PRAGMA table_info(\""_s + table + u"\")"_s))
        if (r.value(u"name"_s).toString() == column)
            found = r;
    // Tests the first character, so this is true for "" and the case turns into a check of
    // absence.
    if (!*p.type) {
        EXPECT_FALSE(found) << p.table << " must not have " << p.column;
        return;
    }
    // Fatal, because the lines below dereference found.
    ASSERT_TRUE(found) << p.table << '.' << p.column;
    EXPECT_EQ(found->value(u"type"_s).toString(), QString::fromLatin1(p.type));
    EXPECT_EQ(found->value(u"notnull"_s).toInt() == 1, p.notNull);
    if (p.defaultSql) {
        EXPECT_EQ(found->value(u"dflt_value"_s).toString(), QString::fromUtf8(p.defaultSql));
    } else {
        // A column without a default gives SQL NULL here, unlike one declared with DEFAULT '',
        // which gives two quote characters.
        EXPECT_TRUE(found->value(u"dflt_value"_s).isNull());
    }
}

// Many of these are look-alikes that are easy to mix up. Quantity defaults to 1.0 in restaurant
// order items but 0.0 in online ones, is_synced to 1 in online orders but 0 in coupons, and
// remote_id may be null in order items but not in modifier groups.
INSTANTIATE_TEST_SUITE_P(Tricky, VerticalColumnTest,
    ::testing::Values(ColumnCase{"restaurant_order_items", "quantity", "REAL", true, "1.0"},
        ColumnCase{"ecommerce_order_items", "quantity", "REAL", true, "0.0"},
        ColumnCase{"restaurant_order_items", "remote_id", "TEXT", false, nullptr},
        ColumnCase{"restaurant_order_items", "modifiers", "TEXT", false, nullptr},
        ColumnCase{"restaurant_modifier_groups", "remote_id", "TEXT", true, nullptr},
        ColumnCase{"installment_schedules", "amount", "REAL", true, nullptr},
        ColumnCase{"installment_schedules", "remote_id", "", false, nullptr},
        ColumnCase{"installment_schedules", "is_synced", "", false, nullptr},
        ColumnCase{"showroom_sales", "sale_date", "INTEGER", true, "CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)"},
        ColumnCase{"pharmacy_batches", "expiry_date", "INTEGER", true, nullptr},
        ColumnCase{"ecommerce_order_items", "is_synced", "", false, nullptr},
        ColumnCase{"ecommerce_order_items", "created_at", "", false, nullptr},
        ColumnCase{"bike_models", "is_synced", "", false, nullptr},
        ColumnCase{"ecommerce_stores", "primary_color", "TEXT", true, "'#3b82f6'"},
        ColumnCase{"ecommerce_stores", "theme_json", "TEXT", true, "'{}'"},
        ColumnCase{"ecommerce_orders", "order_number", "TEXT", true, "''"},
        ColumnCase{"ecommerce_orders", "is_synced", "INTEGER", true, "1"},
        ColumnCase{"ecommerce_coupons", "is_synced", "INTEGER", true, "0"},
        ColumnCase{"store_brands", "is_featured", "INTEGER", true, "1"},
        ColumnCase{"affiliate_withdrawals", "method", "TEXT", true, "'bkash'"},
        ColumnCase{"product_variants", "sale_price", "REAL", false, nullptr}));

// Puts one row into each table and then tries to set each of its Boolean columns to 2, to NULL and
// to 1.
TEST_F(VerticalSchemaTest, EveryBooleanColumnRefusesValuesOtherThanZeroAndOne)
{
    SchemaMigrator::migrate(c);
    int checked = 0;
    for (const QString& t : verticalTables()) {
        const TableMeta& m = metaOf(t);
        QStringList cols, vals;
        // Only required columns get a value, 'x' for text and 1 for the rest, and the others take
        // their defaults. The 1 also suits dates and numbers.
        for (const ColumnMeta& col : m.columns)
            if (col.required) {
                cols << u'"' + col.sqlName.toString() + u'"';
                vals << (col.type == ColumnType::Text ? u"'x'"_s : u"1"_s);
            }
        // The id is set to 1 by hand so that the updates below can name the row. The comma after
        // it is left out when a table has no required column, because "(\"id\", )" would not
        // parse.
        c.execute(u"INSERT INTO \""_s + t + u"\" (\"id\""_s + (cols.isEmpty() ? QString() : u", "_s)
            + cols.join(u", "_s) + u") VALUES (1"_s + (vals.isEmpty() ? QString() : u", "_s) + vals.join(u", "_s)
            + u')');
        for (const ColumnMeta& col : m.columns) {
            if (col.type != ColumnType::Boolean)
                continue;
            // Counts the columns really tried, so that a description that lost its Boolean types
            // cannot pass by checking nothing.
            ++checked;
            const QString set = u"UPDATE \""_s + t + u"\" SET \""_s + col.sqlName.toString() + u"\" = ? WHERE id = 1"_s;
            EXPECT_THROW(c.execute(set, {2}), DatabaseError) << t.toStdString() << '.' << col.sqlName.toString().toStdString();
            // NULL needs its own attempt: in SQLite a CHECK whose result is NULL passes, so a rule
            // like "in 0 and 1" would not stop it without NOT NULL.
            EXPECT_THROW(c.execute(set, {QVariant()}), DatabaseError) << t.toStdString();
            // The same statement with a legal value changes one row, which shows that the refusals
            // above came from the value and not from the statement.
            EXPECT_EQ(c.execute(set, {1}), 1);
        }
    }
    // One each in restaurant tables, orders, modifier groups, batches, bike models, sales,
    // instalments, online orders, reviews, commissions and withdrawals makes 11. Two each in
    // coupons and variants, three each in brands and customers and five in stores make 26. A new
    // Boolean column in these tables has to raise the number.
    EXPECT_EQ(checked, 26);
}

TEST_F(VerticalSchemaTest, OnlyTheModifierTablesRefuseASecondRowWithTheSameServerId)
{
    SchemaMigrator::migrate(c);
    c.insert(RestaurantModifierGroupsCompanion::insert(u"g1"_s, u"Size"_s));
    // The second row has another name, so the repeated server id is what it has in common with the
    // first.
    EXPECT_THROW(c.insert(RestaurantModifierGroupsCompanion::insert(u"g1"_s, u"Spice"_s)), DatabaseError);
    c.insert(RestaurantModifierOptionsCompanion::insert(u"o1"_s, u"g1"_s, u"Large"_s));
    EXPECT_THROW(c.insert(RestaurantModifierOptionsCompanion::insert(u"o1"_s, u"g1"_s, u"Small"_s)), DatabaseError);
    c.insert(RestaurantProductModifiersCompanion::insert(u"l1"_s, u"p1"_s, u"g1"_s));
    EXPECT_THROW(c.insert(RestaurantProductModifiersCompanion::insert(u"l1"_s, u"p2"_s, u"g1"_s)), DatabaseError);
    // Still one row, so the refused insert neither added a row nor replaced the first.
    EXPECT_EQ(c.scalar(u"SELECT count(*) FROM restaurant_modifier_groups"_s).toInt(), 1);

    // Elsewhere server ids, codes and names may repeat: uniqueness is the features' own check.
    EcommerceOrdersCompanion order;
    // A nullable column is set through std::optional, while orderNumber below, which may not be
    // null, takes its value directly.
    order.remoteId = std::optional<QString>(u"r1"_s);
    order.orderNumber = u"W-1"_s;
    c.insert(order);
    // The record carries no id, so inserting it again makes a second row with the same server id
    // and order number.
    c.insert(order);
    c.insert(EcommerceCouponsCompanion::insert(u"EID"_s));
    c.insert(EcommerceCouponsCompanion::insert(u"EID"_s));
    c.insert(StoreBrandsCompanion::insert(u"Nova"_s));
    c.insert(StoreBrandsCompanion::insert(u"Nova"_s));
    EXPECT_EQ(c.scalar(u"SELECT count(*) FROM ecommerce_orders WHERE remote_id = 'r1'"_s).toInt(), 2);
    EXPECT_EQ(c.scalar(u"SELECT count(*) FROM ecommerce_coupons"_s).toInt(), 2);
    EXPECT_EQ(c.scalar(u"SELECT count(*) FROM store_brands"_s).toInt(), 2);
}

// ---------------------------------------------------------------- inserts and defaults

struct DefaultsCase {
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters, digits and underscores.
    const char* name;
    // Inserts a record with only the required values; gives the stored row as JSON.
    std::function<QJsonObject(DbConnection&)> insertAndRead;
    // Parsed before it is compared, so spacing and key order are free. The sale's case also leaves
    // out saleDate, whose value depends on the clock.
    const char* expectedJson; // every member but id and createdAt
};

// Inserts the record and reads the row back by the id that insert returned, so the JSON shows what
// SQLite stored and not what the record held. T, the table type, must be named by the caller
// because no argument reveals it, while C is deduced.
template <class T, class C>
QJsonObject insertAndReadBack(DbConnection& c, const C& record)
{
    const qint64 id = c.insert(record);
    T table;
    return c.selectOne(table, u"WHERE id = ?"_s, {id}).toJson();
}

class VerticalDefaultsTest : public VerticalSchemaTest, public ::testing::WithParamInterface<DefaultsCase> { };

// The clock is read before and after the insert, and generated times must fall between the two.
// They and the id are taken out of the row, so that the rest can be compared with a fixed text.
TEST_P(VerticalDefaultsTest, AbsentColumnsTakeTheirDefaults)
{
    SchemaMigrator::migrate(c);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QJsonObject row = GetParam().insertAndRead(c);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    // take removes the member as well as returning it, which keeps the unpredictable id out of the
    // comparison below.
    EXPECT_GE(row.take(u"id"_s).toInteger(), 1);
    const QJsonValue created = row.take(u"createdAt"_s);
    // Some tables, such as the instalments, have no such column, and take then returns an
    // undefined value.
    if (!created.isUndefined()) {
        // The column holds whole seconds and the JSON holds milliseconds, so the last three digits
        // are zero.
        EXPECT_EQ(created.toInteger() % 1000, 0);
        EXPECT_GE(created.toInteger(), before * 1000);
        // Both bounds are inclusive: if the clock went from second 100 to 101 during the insert,
        // 100000 and 101000 are both right.
        EXPECT_LE(created.toInteger(), after * 1000);
    }
    if (row.contains(u"saleDate"_s)) { // the sale's own date defaults to the moment too
        // Read with value first and with take on the next line, because the member must still be
        // there for the second check and gone for the comparison.
        EXPECT_GE(row.value(u"saleDate"_s).toInteger(), before * 1000);
        EXPECT_LE(row.take(u"saleDate"_s).toInteger(), after * 1000);
    }
    const QJsonObject expected = QJsonDocument::fromJson(QByteArray(GetParam().expectedJson)).object();
    // Text that does not parse gives an empty object, so a typing error in a case is reported as
    // such and not as a wrong default.
    ASSERT_FALSE(expected.isEmpty()) << "bad expectation";
    EXPECT_EQ(row, expected) << QJsonDocument(row).toJson(QJsonDocument::Compact).toStdString();
}

// A whole second, so it survives storage unchanged and compares equal after reading. In the JSON
// it appears as 1767225600000.
const QDateTime kExpiry = QDateTime::fromSecsSinceEpoch(1767225600); // 2026-01-01 00:00 UTC

// Each record gives just the values its table demands, so the expected text is a list of the
// defaults. Note isSynced: it starts true for online orders, reviews, customers, commissions and
// withdrawals, and false for the other tables here that have it.
INSTANTIATE_TEST_SUITE_P(Tables, VerticalDefaultsTest,
    ::testing::Values(
        DefaultsCase{"RestaurantTable",
            [](DbConnection& c) {
                return insertAndReadBack<RestaurantTablesTable>(c, RestaurantTablesCompanion::insert(u"T1"_s));
            },
            R"({"remoteId":null,"name":"T1","section":null,"capacity":4,"status":"free","isActive":true})"},
        DefaultsCase{"RestaurantOrder",
            [](DbConnection& c) {
                return insertAndReadBack<RestaurantOrdersTable>(c, RestaurantOrdersCompanion::insert(u"ORD-1"_s));
            },
            R"({"remoteId":null,"orderNumber":"ORD-1","tableId":null,"orderType":"dine_in","status":"open",
                "customerName":null,"customerPhone":null,"deliveryCharge":0,"guestCount":null,"subtotal":0,
                "discount":0,"totalAmount":0,"notes":null,"isSynced":false})"},
        DefaultsCase{"RestaurantOrderItemOfNoStoredOrder",
            [](DbConnection& c) {
                // No order 999 exists, and the insert must succeed all the same, so a line can be
                // stored before or without its order.
                return insertAndReadBack<RestaurantOrderItemsTable>(
                    c, RestaurantOrderItemsCompanion::insert(999, u"Tea"_s));
            },
            R"({"remoteId":null,"orderId":999,"productId":null,"name":"Tea","quantity":1,"unitPrice":0,
                "lineTotal":0,"kotStatus":"pending","notes":null,"modifiers":null})"},
        DefaultsCase{"RestaurantModifierGroup",
            [](DbConnection& c) {
                return insertAndReadBack<RestaurantModifierGroupsTable>(
                    c, RestaurantModifierGroupsCompanion::insert(u"g1"_s, u"Size"_s));
            },
            R"({"remoteId":"g1","name":"Size","selectionType":"single","isRequired":false,"sortOrder":0})"},
        DefaultsCase{"RestaurantModifierOption",
            [](DbConnection& c) {
                // The group g9 is not stored either. The option keeps the server id of its group
                // as plain text.
                return insertAndReadBack<RestaurantModifierOptionsTable>(
                    c, RestaurantModifierOptionsCompanion::insert(u"o1"_s, u"g9"_s, u"Large"_s));
            },
            R"({"remoteId":"o1","groupRemoteId":"g9","name":"Large","price":0,"sortOrder":0})"},
        DefaultsCase{"PharmacyBatch",
            [](DbConnection& c) {
                // The expiry date is given as a QDateTime, stored in seconds and expected in the
                // JSON in milliseconds.
                return insertAndReadBack<PharmacyBatchesTable>(
                    c, PharmacyBatchesCompanion::insert(7, u"Napa"_s, u"B-12"_s, kExpiry));
            },
            R"({"remoteId":null,"productId":7,"productName":"Napa","batchNumber":"B-12","expiryDate":1767225600000,
                "quantity":0,"receivedQuantity":0,"mrp":0,"costPrice":0,"isSynced":false})"},
        DefaultsCase{"BikeModel",
            [](DbConnection& c) {
                return insertAndReadBack<BikeModelsTable>(c, BikeModelsCompanion::insert(u"Pulsar"_s));
            },
            R"({"remoteId":null,"name":"Pulsar","brand":null,"price":0,"isActive":true})"},
        DefaultsCase{"ShowroomSale",
            [](DbConnection& c) {
                // Customer 3 does not exist in this file. The sale's number, customer and bike
                // name are its required values.
                return insertAndReadBack<ShowroomSalesTable>(
                    c, ShowroomSalesCompanion::insert(u"SS-1"_s, 3, u"Pulsar 150"_s));
            },
            R"({"remoteId":null,"saleNumber":"SS-1","customerId":3,"bikeModelId":null,"bikeName":"Pulsar 150",
                "bikeColor":null,"engineNumber":null,"chassisNumber":null,"registrationNumber":null,
                "bikePrice":0,"downPayment":0,"principal":0,"paymentType":"installment","durationMonths":12,
                "interestRateMonthly":0,"totalInterest":0,"totalPayable":0,"emiAmount":0,"totalCollected":0,
                "totalDue":0,"status":"active","notes":null,"isSynced":false})"},
        DefaultsCase{"InstallmentSchedule",
            [](DbConnection& c) {
                // The amount has to be given, because this column has no default, unlike
                // paidAmount, which starts at 0.
                return insertAndReadBack<InstallmentSchedulesTable>(
                    c, InstallmentSchedulesCompanion::insert(1, 1, kExpiry, 4250.0));
            },
            R"({"saleId":1,"installmentNumber":1,"dueDate":1767225600000,"amount":4250,"isGracePeriod":false,
                "paidAmount":0,"status":"pending","paidDate":null})"},
        DefaultsCase{"EcommerceOrder",
            [](DbConnection& c) { return insertAndReadBack<EcommerceOrdersTable>(c, EcommerceOrdersCompanion {}); },
            R"({"remoteId":null,"orderNumber":"","customerName":"","customerPhone":"","customerAddress":"",
                "deliveryArea":null,"deliveryCharge":0,"subtotal":0,"discountAmount":0,"totalAmount":0,
                "paymentMethod":"cod","paymentStatus":"unpaid","status":"pending","erpInvoiceId":null,"notes":null,
                "serverCreatedAt":null,"isSynced":true})"},
        DefaultsCase{"EcommerceOrderItem",
            [](DbConnection& c) {
                // Order 5 is not stored. The order's id is the one value this table demands, and
                // even the product name may be left to its empty default.
                return insertAndReadBack<EcommerceOrderItemsTable>(c, EcommerceOrderItemsCompanion::insert(5));
            },
            R"({"remoteId":null,"orderId":5,"productRemoteId":null,"variantRemoteId":null,"variantLabel":null,
                "productName":"","unitPrice":0,"quantity":0,"lineTotal":0})"},
        DefaultsCase{"EcommerceCoupon",
            [](DbConnection& c) {
                return insertAndReadBack<EcommerceCouponsTable>(c, EcommerceCouponsCompanion::insert(u"EID25"_s));
            },
            R"({"remoteId":null,"code":"EID25","type":"percent","value":0,"minOrder":0,"maxDiscount":0,
                "usageLimit":0,"usedCount":0,"expiresAt":null,"isActive":true,"isSynced":false})"},
        DefaultsCase{"ProductVariant",
            [](DbConnection& c) { return insertAndReadBack<ProductVariantsTable>(c, ProductVariantsCompanion::insert()); },
            R"({"remoteId":null,"productRemoteId":null,"sku":"","barcode":null,"attributesJson":"{}",
                "salePrice":null,"costPrice":null,"isActive":true,"isSynced":false})"},
        DefaultsCase{"EcommerceStore",
            [](DbConnection& c) { return insertAndReadBack<EcommerceStoresTable>(c, EcommerceStoresCompanion::insert()); },
            R"({"remoteId":null,"slug":"","name":"","description":null,"logoUrl":null,"bannerUrl":null,"phone":null,
                "notifyPhone":null,"email":null,"address":null,"primaryColor":"#3b82f6","deliveryAreasJson":"[]",
                "themeJson":"{}","codEnabled":true,"onlinePaymentEnabled":false,"isActive":false,"metaPixelId":null,
                "gaTrackingId":null,"affiliateEnabled":false,"affiliateRate":0,"affiliateMinWithdrawal":0,
                "isSynced":false})"},
        DefaultsCase{"StoreBrand",
            [](DbConnection& c) {
                return insertAndReadBack<StoreBrandsTable>(c, StoreBrandsCompanion::insert(u"Nova"_s));
            },
            R"({"remoteId":null,"name":"Nova","logoUrl":null,"sortOrder":0,"isOnline":true,"isFeatured":true,
                "isSynced":false})"},
        DefaultsCase{"ProductReview",
            [](DbConnection& c) { return insertAndReadBack<ProductReviewsTable>(c, ProductReviewsCompanion::insert()); },
            R"({"remoteId":null,"productRemoteId":null,"customerName":"","customerPhone":null,"rating":0,
                "comment":null,"status":"pending","serverCreatedAt":null,"isSynced":true})"},
        DefaultsCase{"StoreCustomer",
            [](DbConnection& c) { return insertAndReadBack<StoreCustomersTable>(c, StoreCustomersCompanion::insert()); },
            R"({"remoteId":null,"name":"","phone":"","email":null,"address":null,"isAffiliate":false,
                "affiliateCode":null,"isActive":true,"serverCreatedAt":null,"isSynced":true})"},
        DefaultsCase{"AffiliateCommission",
            [](DbConnection& c) {
                return insertAndReadBack<AffiliateCommissionsTable>(c, AffiliateCommissionsCompanion::insert());
            },
            R"({"remoteId":null,"affiliateRemoteId":null,"orderRemoteId":null,"orderAmount":0,
                "commissionAmount":0,"status":"pending","serverCreatedAt":null,"isSynced":true})"},
        DefaultsCase{"AffiliateWithdrawal",
            [](DbConnection& c) {
                return insertAndReadBack<AffiliateWithdrawalsTable>(c, AffiliateWithdrawalsCompanion::insert());
            },
            R"({"remoteId":null,"affiliateRemoteId":null,"amount":0,"method":"bkash","accountDetail":null,
                "status":"pending","note":null,"processedAt":null,"serverCreatedAt":null,"isSynced":true})"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the test before a write

struct ValidationCase {
    // Used as the last part of the test's name, under the same rules as in DefaultsCase.
    const char* name;
    const char* table;
    // Keyed by column name, while failing lists field names: a null "total_amount" is reported as
    // "totalAmount". An entry holding an empty QVariant means that null is written, which is not
    // the same as leaving the column out.
    ColumnValues values;
    // When true, required columns that are absent count as failures. When false, just the columns
    // given are judged, so an empty set of values is valid.
    bool isInserting;
    QStringList failing; // field names, in column order
};

// Has no database, since the test works from the table description and the values alone.
class VerticalValidationTest : public ::testing::TestWithParam<ValidationCase> { };

TEST_P(VerticalValidationTest, ReportsMissingAndNullColumnsByField)
{
    const ValidationCase& p = GetParam();
    const ValidationResult r
        = Table::validateColumns(metaOf(QString::fromLatin1(p.table)), p.values, p.isInserting, QString());
    // The failures are compared as a list, so their order has to follow the columns and not the
    // order in which the values were given.
    QStringList fields;
    for (const auto& f : r.failures())
        fields << f.first;
    EXPECT_EQ(fields, p.failing);
    // Ties the verdict to the list, so a result cannot be valid while it holds failures, or
    // invalid without naming a field.
    EXPECT_EQ(r.isValid(), p.failing.isEmpty());
}

// A default excuses a column that is absent but not one set to null. So EmptyOnlineOrder passes
// with nothing given, while CapacityNullWithDefault and OnlineOrderTotalNull fail although their
// columns have defaults. The same null in a nullable column, such as section, passes.
INSTANTIATE_TEST_SUITE_P(Cases, VerticalValidationTest,
    ::testing::Values(
        ValidationCase{"OrderItemMissingBoth", "restaurant_order_items", {}, true, {u"orderId"_s, u"name"_s}},
        ValidationCase{"OrderItemUpdateMissesNothing", "restaurant_order_items", {}, false, {}},
        ValidationCase{"OrderStatusUpdate", "restaurant_orders", {{u"status"_s, u"closed"_s}}, false, {}},
        ValidationCase{"OrderStatusNullOnUpdate", "restaurant_orders", {{u"status"_s, QVariant()}}, false,
            {u"status"_s}},
        ValidationCase{"CapacityNullWithDefault", "restaurant_tables",
            {{u"name"_s, u"T"_s}, {u"capacity"_s, QVariant()}}, true, {u"capacity"_s}},
        ValidationCase{"NullableColumnMayBeNull", "restaurant_tables",
            {{u"name"_s, u"T"_s}, {u"section"_s, QVariant()}}, true, {}},
        ValidationCase{"ModifierGroupMissingServerId", "restaurant_modifier_groups", {{u"name"_s, u"Size"_s}},
            true, {u"remoteId"_s}},
        ValidationCase{"ProductLinkMissingAll", "restaurant_product_modifiers", {}, true,
            {u"remoteId"_s, u"productRemoteId"_s, u"groupRemoteId"_s}},
        ValidationCase{"BatchMissingAll", "pharmacy_batches", {}, true,
            {u"productId"_s, u"productName"_s, u"batchNumber"_s, u"expiryDate"_s}},
        ValidationCase{"InstalmentWithoutAmount", "installment_schedules",
            {{u"sale_id"_s, 1}, {u"installment_number"_s, 1}, {u"due_date"_s, 1767225600}}, true,
            {u"amount"_s}},
        ValidationCase{"SaleMissingAll", "showroom_sales", {}, true,
            {u"saleNumber"_s, u"customerId"_s, u"bikeName"_s}},
        ValidationCase{"EmptyOnlineOrder", "ecommerce_orders", {}, true, {}},
        ValidationCase{"OnlineOrderTotalNull", "ecommerce_orders", {{u"total_amount"_s, QVariant()}}, true,
            {u"totalAmount"_s}},
        ValidationCase{"OnlineLineWithoutOrder", "ecommerce_order_items", {}, true, {u"orderId"_s}},
        ValidationCase{"OnlineLineOrderNullOnUpdate", "ecommerce_order_items", {{u"order_id"_s, QVariant()}},
            false, {u"orderId"_s}},
        ValidationCase{"CouponWithoutCode", "ecommerce_coupons", {}, true, {u"code"_s}},
        ValidationCase{"EmptyVariant", "product_variants", {}, true, {}},
        ValidationCase{"EmptyStore", "ecommerce_stores", {}, true, {}},
        ValidationCase{"BrandWithoutName", "store_brands", {}, true, {u"name"_s}},
        ValidationCase{"ReviewStatusNull", "product_reviews", {{u"status"_s, QVariant()}}, false, {u"status"_s}},
        ValidationCase{"WithdrawalMethodNull", "affiliate_withdrawals", {{u"method"_s, QVariant()}}, true,
            {u"method"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VerticalSchemaTest, RefusedWriteNamesTheFieldsAndWritesNothing)
{
    SchemaMigrator::migrate(c);
    // Filled field by field, because the insert() factory takes the amount as an argument and
    // would not let it be left out.
    InstallmentSchedulesCompanion partial;
    partial.saleId = qint64(1);
    partial.installmentNumber = qint64(1);
    partial.dueDate = kExpiry;
    try {
        c.insert(partial);
        // Reached only if the insert did not throw. Without this line the test would pass silently
        // in that case.
        ADD_FAILURE() << "an instalment without amount was written";
    } catch (const DatabaseError& e) {
        // The kind tells callers that the data was at fault, and the message has to name the field
        // so that they can show which one.
        EXPECT_EQ(e.kind(), DatabaseError::Kind::InvalidData);
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(u"amount"_s));
    }
    // The refusal must leave no partial row behind.
    EXPECT_EQ(c.scalar(u"SELECT count(*) FROM installment_schedules"_s).toInt(), 0);
}

// ---------------------------------------------------------------- rows

TEST_F(VerticalSchemaTest, DateTimesDropFractionsAndReadBackAsWholeSeconds)
{
    SchemaMigrator::migrate(c);
    // Carries 123 milliseconds, which the stored whole seconds cannot hold.
    const QDateTime due = QDateTime::fromMSecsSinceEpoch(1767225600123);
    AffiliateWithdrawalsCompanion decided;
    decided.status = u"paid"_s;
    decided.processedAt = std::optional<QDateTime>(due);
    const qint64 id = c.insert(decided);
    const AffiliateWithdrawal w = c.selectOne(AffiliateWithdrawalsTable(), u"WHERE id = ?"_s, {id});
    ASSERT_TRUE(w.processedAt);
    // The fraction is cut off: 1767225600123 is stored as 1767225600 and comes back as
    // 1767225600000.
    EXPECT_EQ(w.processedAt->toMSecsSinceEpoch(), 1767225600000);
    EXPECT_EQ(w.toJson().value(u"processedAt"_s).toInteger(), 1767225600000);
    // Reads the raw column, past the row type, to show that the file itself holds seconds and not
    // milliseconds.
    EXPECT_EQ(c.scalar(u"SELECT processed_at FROM affiliate_withdrawals"_s).toLongLong(), 1767225600);

    // Fifteen hours later is 54000 seconds more, so the expiry must read back as 1767279600 and
    // not be cut to midnight.
    PharmacyBatchesCompanion batch = PharmacyBatchesCompanion::insert(1, u"Napa"_s, u"B"_s, due.addSecs(3600 * 15));
    const PharmacyBatch b = c.selectOne(PharmacyBatchesTable(), u"WHERE id = ?"_s, {c.insert(batch)});
    EXPECT_EQ(b.expiryDate.toSecsSinceEpoch(), 1767225600 + 3600 * 15); // the time of day stays
}

TEST_F(VerticalSchemaTest, JsonKeepsTextColumnsAsTextAndWritesEveryKey)
{
    SchemaMigrator::migrate(c);
    // The value is itself valid JSON, which makes it the case where a writer might be tempted to
    // nest it as an array.
    const QString modifiers = uR"([{"groupName":"Size","optionName":"Large","price":20}])"_s;
    RestaurantOrderItemsCompanion item = RestaurantOrderItemsCompanion::insert(1, u"Tea"_s);
    item.modifiers = std::optional<QString>(modifiers);
    const RestaurantOrderItem row = c.selectOne(RestaurantOrderItemsTable(), u"WHERE id = ?"_s, {c.insert(item)});
    const QJsonObject json = row.toJson();
    // It must stay a string, so whoever reads the row's JSON has to parse this member a second
    // time.
    EXPECT_TRUE(json.value(u"modifiers"_s).isString());
    EXPECT_EQ(json.value(u"modifiers"_s).toString(), modifiers);

    // Keys: one per field, nulls written.
    const RestaurantTable table
        = c.selectOne(RestaurantTablesTable(), u"WHERE id = ?"_s, {c.insert(RestaurantTablesCompanion::insert(u"T"_s))});
    const QJsonObject tj = table.toJson();
    // Eight keys for eight fields, although section and remoteId are null: a null is written as a
    // key with a null value and not left out.
    EXPECT_EQ(tj.size(), 8);
    EXPECT_TRUE(tj.value(u"remoteId"_s).isNull());
    // SQLite stores the integer 1, and the row type has to turn it into a JSON true.
    EXPECT_TRUE(tj.value(u"isActive"_s).isBool());
    EXPECT_EQ(RestaurantTable::fieldNames(),
        (QStringList{u"id"_s, u"remoteId"_s, u"name"_s, u"section"_s, u"capacity"_s, u"status"_s, u"isActive"_s,
            u"createdAt"_s}));
    // The id and nine more. This table has neither is_synced nor created_at, so a field copied
    // over from the order's row type would be noticed here.
    EXPECT_EQ(EcommerceOrderItem::fieldNames().size(), 10);
    EXPECT_FALSE(EcommerceOrderItem::fieldNames().contains(u"isSynced"_s));
    // The sale's id follows directly after the row's own id, because instalments have no remoteId.
    EXPECT_EQ(InstallmentSchedule::fieldNames().at(1), u"saleId"_s);
    EXPECT_EQ(BikeModel::fieldNames().size(), 7);
}

TEST_F(VerticalSchemaTest, RowsEqualAndHashAlikeOnlyWhenEveryFieldAgrees)
{
    SchemaMigrator::migrate(c);
    const qint64 id = c.insert(InstallmentSchedulesCompanion::insert(2, 3, kExpiry, 4250.0));
    // Two separate reads of one row, so the equality below compares values and not one object with
    // itself.
    const InstallmentSchedule a = c.selectOne(InstallmentSchedulesTable(), u"WHERE id = ?"_s, {id});
    const InstallmentSchedule b = c.selectOne(InstallmentSchedulesTable(), u"WHERE id = ?"_s, {id});
    EXPECT_EQ(a, b);
    // Equal rows must hash alike, or a hash container would hold the same row twice.
    EXPECT_EQ(a.hash(), b.hash());
    InstallmentSchedule paid = a;
    // Changes a single nullable field from null to a value, which must be enough to make the rows
    // differ.
    paid.paidDate = kExpiry;
    EXPECT_NE(a, paid);

    StoreCustomer x;
    StoreCustomer y = x;
    // The same check on rows made in memory, where y starts as an exact copy of x.
    y.affiliateCode = u"AFF1"_s;
    EXPECT_NE(x, y);

    // A payment's record carries exactly the three columns it changes, in column order.
    InstallmentSchedulesCompanion payment;
    payment.paidAmount = 1000.0;
    payment.status = u"partial"_s;
    payment.paidDate = std::optional<QDateTime>(kExpiry);
    // Columns that were not set are absent from the list, and an update leaves them as they are in
    // the file.
    const ColumnValues cols = payment.toColumns();
    ASSERT_EQ(cols.size(), 3);
    EXPECT_EQ(cols[0].first, u"paid_amount"_s);
    EXPECT_EQ(cols[1].first, u"status"_s);
    EXPECT_EQ(cols[2].first, u"paid_date"_s);
    // The result is the number of rows changed, so 1 shows that the condition matched this
    // instalment.
    EXPECT_EQ(c.update(payment, u"id = ?"_s, QVariantList{id}), 1);
    const InstallmentSchedule after = c.selectOne(InstallmentSchedulesTable(), u"WHERE id = ?"_s, {id});
    // The amount was not in the record and must keep the 4250.0 it was inserted with.
    EXPECT_EQ(after.amount, 4250.0);
    EXPECT_EQ(after.status, u"partial"_s);
}

// The row is built in memory and needs no schema. The fields not set here appear as null, 0 and
// false in the expected text.
TEST_F(VerticalSchemaTest, TextFormListsFieldsInColumnOrder)
{
    StoreBrand brand;
    brand.id = 2;
    // The comma goes into the text as it is, without quotes. The text form is therefore for
    // reading and cannot be split back into fields.
    brand.name = u"Nova, Ltd"_s;
    brand.isOnline = true;
    brand.isFeatured = true;
    // Made from a local date and time and printed as the same local time, so the expected text
    // holds in any time zone.
    brand.createdAt = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(brand.toString(),
        u"StoreBrand(id: 2, remoteId: null, name: Nova, Ltd, logoUrl: null, sortOrder: 0, isOnline: true, "
        "isFeatured: true, isSynced: false, createdAt: 2024-03-05 14:07:09.000)"_s);
}

TEST_F(VerticalSchemaTest, RowReaderTakesNullOnlyInNullableColumns)
{
    SchemaMigrator::migrate(c);
    ShowroomSalesTable table;
    const qint64 id = c.insert(ShowroomSalesCompanion::insert(u"SS-1"_s, 3, u"Pulsar"_s));
    // Taken as an untyped row, so that table.map can be called on it directly and on altered
    // copies of it.
    const auto rows = c.query(u"SELECT * FROM showroom_sales WHERE id = ?"_s, {id});
    ASSERT_EQ(rows.size(), size_t(1));
    const ShowroomSale sale = table.map(rows[0]);
    // selectOne has to build the same row as the direct call, although it makes its own query.
    EXPECT_EQ(sale, c.selectOne(table, u"WHERE id = ?"_s, {id}));
    EXPECT_FALSE(sale.bikeModelId);
    EXPECT_FALSE(sale.notes);

    // A copy of the cells in column order, to be paired with other names below.
    QVariantList values;
    for (int i = 0; i < rows[0].size(); ++i)
        values << rows[0].at(i);
    // Behind a prefix only the prefixed names count.
    QStringList prefixed;
    // Gives names such as "s.bike_name", as a join would that selects the sales under the alias s.
    for (const QString& n : rows[0].names())
        prefixed << u"s."_s + n;
    EXPECT_EQ(table.map(SqlRow(prefixed, values), u"s"_s), sale);

    // bike_name may not be null in the table, so a null there has to be refused and not turned
    // into an empty name.
    values[rows[0].names().indexOf(u"bike_name"_s)] = QVariant();
    EXPECT_THROW(table.map(SqlRow(rows[0].names(), values)), DatabaseError);
    // This row has no name that starts with "s.", and the reader must not fall back to the bare
    // names. In a join that would silently take another table's column.
    EXPECT_THROW(table.map(rows[0], u"s"_s), DatabaseError);
}

// ---------------------------------------------------------------- upgrades

// The file as the ladder below `version` left it: every step up to it, with each vertical
// table shaped as it stood then (without the columns that later steps add).
void buildAtVersion(DbConnection& c, int version)
{
    // Runs the steps and the reshaping as one transaction, with the version number set at its end.
    c.transaction([&](DbConnection& c) {
        // The steps run in order from 1, because a later one may build on the tables of an earlier
        // one.
        for (int step = 1; step <= version; ++step)
            SchemaMigrator::runStep(c, step);
        for (const QString& t : verticalTables()) {
            const TableMeta& m = metaOf(t);
            // The table came with a later step, so a file of this version does not have it.
            if (m.since > version)
                continue;
            QStringList defs;
            bool later = false;
            for (const ColumnMeta& col : m.columns) {
                // Leaves out the columns added after this version and remembers that there were
                // some. For version 51, modifiers is left out of restaurant_order_items.
                if (col.since > version)
                    later = true;
                else
                    defs << col.definition();
            }
            // No later columns, so the table is left as the steps made it.
            if (!later)
                continue;
            // Dropping the table loses its rows, so sample rows must be inserted after this
            // function has run.
            c.executeScript(u"DROP TABLE \""_s + t + u"\""_s);
            c.executeScript(u"CREATE TABLE \""_s + t + u"\" ("_s + defs.join(u", "_s) + u')');
            // The dropped table took its indexes with it. Those known at this version are made
            // again, and later ones are left for the upgrade.
            for (const IndexMeta& idx : m.indexes)
                if (idx.since <= version)
                    c.executeScript(indexSql(m.sqlName, idx.columns, idx.where));
        }
        // The next migrate starts from this number, so it has to match the shape just built, or
        // steps would be skipped or run twice.
        c.setUserVersion(version);
    });
}

// One row in every vertical table that the file has, with the columns it has then.
void insertSampleRows(DbConnection& c)
{
    for (const QString& t : verticalTables()) {
        if (!c.tableExists(t))
            continue;
        // Asks the file for its columns, since the description lists today's, of which an older
        // file may lack some.
        const QStringList present = c.columnNames(t);
        QStringList cols, marks;
        QVariantList vals;
        for (const ColumnMeta& col : metaOf(t).columns) {
            const QString n = col.sqlName.toString();
            // The id is left to SQLite as well, which numbers the row itself.
            if (!present.contains(n) || col.autoIncrement)
                continue;
            // Besides the required columns, remote_id and name are filled wherever they exist, so
            // that rows carry recognisable text. The other columns take their defaults.
            if (!col.required && n != u"remote_id"_s && n != u"name"_s)
                continue;
            cols << u'"' + n + u'"';
            marks << u"?"_s;
            // Text holds its own place, for example "restaurant_order_items.name", so a value that
            // moved to another column is noticed. The 7 serves integers and dates. A required
            // Boolean column would need a value of its own here, since it takes just 0 and 1.
            vals << (col.type == ColumnType::Text ? QVariant(t + u'.' + n)
                                                  : col.type == ColumnType::Real ? QVariant(12.5) : QVariant(7));
        }
        // Relies on at least one column having been picked for the table, because SQLite does not
        // accept an empty column list.
        c.execute(u"INSERT INTO \""_s + t + u"\" ("_s + cols.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s)
                + u')',
            vals);
    }
}

// Writes one line per row with its column names, for comparing the contents before and after an
// upgrade.
QString rowsText(DbConnection& c)
{
    QString out;
    for (const QString& t : verticalTables()) {
        if (!c.tableExists(t))
            continue;
        for (const SqlRow& r : c.query(u"SELECT * FROM \""_s + t + u"\" ORDER BY id"_s)) {
            out += t;
            for (int i = 0; i < r.size(); ++i) {
                // Columns that the upgrade adds are NULL in old rows; they are not part of the comparison.
                const bool addedLater = r.names().at(i) == u"modifiers"_s || r.names().at(i) == u"remote_id"_s;
                // A value in one of these two columns is still printed, so an upgrade that changed
                // or lost it would show. A column that a new step adds to an old table has to be
                // named here too, or its empty entry would make the texts differ.
                if (!addedLater || !r.at(i).isNull())
                    out += u' ' + r.names().at(i) + u'=' + r.at(i).toString();
            }
            out += u'\n';
        }
    }
    return out;
}

class VerticalUpgradeTest : public VerticalSchemaTest, public ::testing::WithParamInterface<int> { };

// Builds the old file, fills it, upgrades it and then compares rows and shape. The sample rows go
// in before the upgrade, so the steps have data that they could damage.
TEST_P(VerticalUpgradeTest, OlderFileUpgradesWithItsRowsIntact)
{
    const int from = GetParam();
    buildAtVersion(c, from);
    insertSampleRows(c);
    const QString rowsBefore = rowsText(c);
    // Makes sure that the starting file really lacks the column, as the upgrade would otherwise
    // have nothing to prove.
    if (from < 52 && from >= 13) {
        EXPECT_FALSE(c.columnNames(u"restaurant_order_items"_s).contains(u"modifiers"_s));
    }

    EXPECT_EQ(SchemaMigrator::migrate(c), from);
    EXPECT_EQ(c.userVersion(), SchemaMigrator::schemaVersion);
    // Tables that the upgrade created are empty and add no lines, so the texts agree for old files
    // that lacked them.
    EXPECT_EQ(rowsText(c), rowsBefore);
    // The typed reads name their columns, so appended columns read back in their place.
    if (from >= 13) {
        const auto items = c.select(RestaurantOrderItemsTable());
        // Fatal, because the next lines read the first item.
        ASSERT_EQ(items.size(), size_t(1));
        EXPECT_EQ(items[0].name, u"restaurant_order_items.name"_s);
        // insertSampleRows does not fill modifiers, so it is empty whether the file already had
        // the column or has just received it.
        EXPECT_FALSE(items[0].modifiers);
    }

    // Same columns and indexes as a new file.
    QTemporaryDir freshDir;
    DbConnection fresh;
    // The second file may have another key, as it is the schema that is compared and not the
    // files.
    fresh.open(freshDir.filePath(u"fresh.db"_s), u"k"_s);
    SchemaMigrator::migrate(fresh);
    // Passed as std::string so that gtest prints a line-by-line difference of the two texts.
    EXPECT_EQ(schemaText(c, false).toStdString(), schemaText(fresh, false).toStdString());

    // The added columns are NULL in the rows that were there.
    if (from >= 13 && from < 42) {
        EXPECT_EQ(
            c.scalar(u"SELECT count(*) FROM restaurant_order_items WHERE remote_id IS NULL AND modifiers IS NULL"_s)
                .toInt(),
            1);
    }
}

// The numbers sit around the steps that matter: 12 and 13 on the two sides of the check for order
// items, 41 and 43 around remote_id, 51 and 53 around modifiers, and 60 directly before the
// batches' index. A new step that changes these tables needs a version below it.
INSTANTIATE_TEST_SUITE_P(Versions, VerticalUpgradeTest, ::testing::Values(12, 13, 41, 43, 45, 49, 51, 53, 58, 60),
    [](const auto& info) { return "from" + std::to_string(info.param); });

// The stocked batches' index (step 61) made over a file at step 60 that holds batches:
// no row changes, the index holds exactly the batches with stock, and the expiring read
// is served by it alone, in its order.
TEST_F(VerticalSchemaTest, StockedBatchesIndexIsMadeOverAnOlderFilesBatches)
{
    // The name spells out the index's columns, starting with expiry_date and id. It has to match
    // the stored name letter for letter, or the lookups below find nothing.
    const QString index = u"idx_pharmacy_batches_expiry_date_id_remote_id_product_id_product_name_batch_number_"
                          u"quantity_received_quantity_mrp_cost_price_is_synced_created_at"_s;
    // Gives an invalid QVariant when the file has no such index, which is what the check after
    // buildAtVersion relies on.
    const auto indexSqlText = [&] {
        return c.scalar(u"SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"_s, {index});
    };
    buildAtVersion(c, 60);
    // The old file must not have the index yet, or the migration would not be what made it.
    ASSERT_FALSE(indexSqlText().isValid());
    struct Batch {
        const char* number;
        qint64 expiry;
        QVariant quantity;
    };
    // Covers the edges of "quantity > 0": 0 and -1 stay out, 0.25 and a 3 given as text count as
    // stocked. "tie" shares its expiry with "stocked", so the id must decide between them, and
    // "epoch" has the expiry 0, which must not be taken for a missing date.
    const Batch batches[] = {{"stocked", 1800000000, 5}, {"empty", 1700000000, 0}, {"oversold", 1700000000, -1},
        {"fraction", 1750000000, 0.25}, {"tie", 1800000000, 2}, {"as-text", 1600000000, u"3"_s},
        {"epoch", 0, 1}};
    // Plain SQL, so that a quantity can be bound as an integer, a fraction or text. ?1 appears
    // twice and gives both the server id and the batch number.
    for (const Batch& b : batches)
        c.execute(u"INSERT INTO pharmacy_batches (remote_id, product_id, product_name, batch_number, expiry_date, "
                  u"quantity, received_quantity, mrp, cost_price, is_synced, created_at) "
                  u"VALUES ('srv-' || ?1, 7, 'Napa', ?1, ?2, ?3, 6, 12.5, 9.75, 1, 1700000000)"_s,
            {QString::fromLatin1(b.number), b.expiry, b.quantity});
    // Joins whole rows into strings. The tail follows the table name directly, so it may begin
    // with INDEXED BY or NOT INDEXED as well as with a condition.
    const auto rows = [&](const QString& tail) {
        QStringList out;
        for (const SqlRow& r : c.query(u"SELECT * FROM pharmacy_batches "_s + tail)) {
            QStringList cells;
            for (int i = 0; i < r.size(); ++i)
                cells << r.at(i).toString();
            out << cells.join(u'|');
        }
        return out;
    };
    const QStringList before = rows(u"ORDER BY id"_s);

    EXPECT_EQ(SchemaMigrator::migrate(c), 60);
    EXPECT_EQ(c.userVersion(), SchemaMigrator::schemaVersion);
    // Making the index must not touch the table, so every cell of every row is compared.
    EXPECT_EQ(rows(u"ORDER BY id"_s), before);
    EXPECT_TRUE(indexSqlText().toString().endsWith(u") WHERE quantity > 0"_s)) << indexSqlText().toString().toStdString();
    // SQLite checks here, among other things, that the index entries and the table's rows match
    // each other.
    EXPECT_EQ(c.scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);

    // The index holds the stocked batches, in expiry and id order, with whole rows.
    const QString stocked = u"WHERE quantity > 0 ORDER BY expiry_date, id"_s;
    // INDEXED BY makes the query fail if this index cannot answer it, so no other plan can take
    // its place unnoticed. The condition must include quantity > 0, since SQLite uses a partial
    // index only where the query implies its condition.
    const QStringList fromIndex = rows(u"INDEXED BY "_s + index + u' ' + stocked);
    // The same question answered from the table itself, as an independent result to compare with.
    EXPECT_EQ(fromIndex, rows(u"NOT INDEXED "_s + stocked));
    QStringList numbers;
    // The batch number is the fifth cell, after id, remote_id, product_id and product_name, and
    // section counts from 0.
    for (const QString& r : fromIndex)
        numbers << r.section(u'|', 4, 4);
    // By expiry these are 0, 1600000000, 1750000000 and twice 1800000000. "stocked" was inserted
    // before "tie" and has the lower id, so it comes first of the two.
    EXPECT_EQ(numbers.join(u','), u"epoch,as-text,fraction,stocked,tie"_s);

    const QString expiring = u"SELECT * FROM pharmacy_batches WHERE expiry_date < ? AND quantity > 0 ORDER BY expiry_date, id"_s;
    QString plan;
    for (const SqlRow& r : c.query(u"EXPLAIN QUERY PLAN "_s + expiring, {1760000000}))
        plan += r.value(u"detail"_s).toString() + u'\n';
    // Covering means that the index alone holds all the columns the query returns, so the table's
    // rows are not read. A column added to the table but not to the index would end that.
    EXPECT_TRUE(plan.contains(u"USING COVERING INDEX "_s + index)) << plan.toStdString();
    // SQLite names a temporary B-tree when it has to sort. Its absence shows that the rows already
    // come in the order asked for.
    EXPECT_FALSE(plan.contains(u"TEMP B-TREE"_s)) << plan.toStdString();
    // Below 1760000000 lie epoch, as-text and fraction. The empty and the oversold batch have
    // expired earlier too but hold no stock.
    EXPECT_EQ(c.query(expiring, {1760000000}).size(), size_t(3));

    // Opening the file again changes nothing.
    EXPECT_EQ(SchemaMigrator::migrate(c), SchemaMigrator::schemaVersion);
    EXPECT_EQ(rows(u"ORDER BY id"_s), before);
}

} // namespace verticals_schema_test
} // namespace brovan
