// Numbers the server sends, as the appliers read them: a figure that is sent but does
// not read fails its change (the pull parks it with the reason) and is never stored as
// 0; a whole number beyond the integers is refused, never cast; a line total that
// overflows is refused, never stored as inf.

#include "applier_test_env.h"
#include "core/database/database_error.h"
#include "core/sync/apply/column_maps.h"
#include "core/sync/apply/json_coerce.h"

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

struct FigureCase {
    QJsonValue sent; // undefined: the key is left out
    std::optional<double> stored; // none: the change is refused
};

class ServerNumbersTest : public ApplierTest {
protected:
    // The row written, or none when the change was refused (then nothing is written).
    std::optional<QVariant> stored(const QString& table, const QString& localTable, const QString& column,
        QJsonObject row, const QString& id)
    {
        row.insert(u"id"_s, id);
        const QString error = applyError(table, row);
        const qint64 rows = count(u"SELECT COUNT(*) FROM "_s + localTable + u" WHERE remote_id = ?"_s, {id});
        if (!error.isEmpty()) {
            EXPECT_EQ(rows, 0) << error.toStdString();
            return std::nullopt;
        }
        EXPECT_EQ(rows, 1);
        return scalar(u"SELECT "_s + column + u" FROM "_s + localTable + u" WHERE remote_id = ?"_s, {id});
    }
};

// The invoice totals a server (or a proxy, or an older version) might send.
TEST_F(ServerNumbersTest, AnInvoiceTotalThatDoesNotReadIsRefusedNotStoredAsZero)
{
    const FigureCase cases[] = {
        {QJsonValue(1234.5), 1234.5},
        {QJsonValue(u"1234.50"_s), 1234.5},
        {QJsonValue(u" 7 "_s), 7},
        {QJsonValue(u"1e3"_s), 1000},
        {QJsonValue(0), 0},
        {QJsonValue(QJsonValue::Null), 0}, // not sent: the column's default
        {QJsonValue(QJsonValue::Undefined), 0},
        {QJsonValue(u"1,234.50"_s), std::nullopt},
        {QJsonValue(u"1,23,456.75"_s), std::nullopt},
        {QJsonValue(u"৳1234.50"_s), std::nullopt},
        {QJsonValue(u"১২৩৪.৫০"_s), std::nullopt},
        {QJsonValue(QJsonObject{{u"amount"_s, 5}}), std::nullopt},
        {QJsonValue(QJsonArray{1234.5}), std::nullopt},
        {QJsonValue(u"abc"_s), std::nullopt},
        {QJsonValue(true), std::nullopt},
        {QJsonValue(u"NaN"_s), std::nullopt},
        {QJsonValue(u"Infinity"_s), std::nullopt},
        {QJsonValue(u""_s), std::nullopt},
    };
    int n = 0;
    for (const FigureCase& c : cases) {
        const QString id = u"inv-"_s + QString::number(++n);
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.sent}).toJson(QJsonDocument::Compact).toStdString());
        QJsonObject row{{u"invoice_number"_s, id}, {u"subtotal"_s, 10}};
        if (!c.sent.isUndefined())
            row.insert(u"total_amount"_s, c.sent);
        const auto got = stored(u"invoices"_s, u"invoices"_s, u"grand_total"_s, row, id);
        ASSERT_EQ(got.has_value(), c.stored.has_value());
        if (got)
            EXPECT_DOUBLE_EQ(got->toDouble(), *c.stored);
    }
    // The refused change names the value it could not read.
    EXPECT_TRUE(applyError(u"invoices"_s, {{u"id"_s, u"inv-x"_s}, {u"total_amount"_s, u"1,234.50"_s}})
                    .contains(u"1,234.50"_s));
}

// Whole numbers: the part before the point, held to the column's integer; past it the
// change is refused (a cast of 1e300 is undefined, and gave INT64_MIN here).
TEST_F(ServerNumbersTest, AWholeNumberBeyondTheIntegersIsRefusedNotCast)
{
    const struct {
        const char* table;
        const char* key;
        const char* column;
        QJsonObject row;
    } fields[] = {
        {"budgets", "fiscal_year", "fiscal_year", {{u"name"_s, u"FY"_s}}},
        {"restaurant_orders", "guest_count", "guest_count", {{u"order_number"_s, u"R-9"_s}}},
        {"showroom_sales", "duration_months", "duration_months", {{u"contact_id"_s, u"c1"_s}, {u"sale_number"_s, u"S"_s}}},
    };
    const FigureCase cases[] = {
        {QJsonValue(2026), 2026},
        {QJsonValue(12.9), 12},
        {QJsonValue(u"36"_s), 36},
        {QJsonValue(1e300), std::nullopt},
        {QJsonValue(-1e300), std::nullopt},
        {QJsonValue(3e9), std::nullopt}, // past an int
        {QJsonValue(u"99999999999999999999"_s), std::nullopt},
        {QJsonValue(u"twelve"_s), std::nullopt},
        {QJsonValue(QJsonArray{12}), std::nullopt},
    };
    int n = 0;
    for (const auto& f : fields) {
        for (const FigureCase& c : cases) {
            const QString id = u"w-"_s + QString::number(++n);
            SCOPED_TRACE(std::string(f.table) + " " + QJsonDocument(QJsonArray{c.sent}).toJson(QJsonDocument::Compact).toStdString());
            QJsonObject row = f.row;
            row.insert(QString::fromLatin1(f.key), c.sent);
            const QString table = QString::fromLatin1(f.table);
            const auto got = stored(table, table, QString::fromLatin1(f.column), row, id);
            ASSERT_EQ(got.has_value(), c.stored.has_value());
            if (got)
                EXPECT_EQ(got->toLongLong(), qint64(*c.stored));
        }
    }
}

// quantity x unit price of two finite numbers can overflow: such a line is refused, and
// no total is ever stored as inf (it would poison every sum it joins).
TEST_F(ServerNumbersTest, ALineTotalThatOverflowsIsRefused)
{
    const struct {
        QJsonObject figures;
        std::optional<double> total;
    } cases[] = {
        {{{u"quantity"_s, 2}, {u"unit_price"_s, 50}}, 100},
        {{{u"quantity"_s, 2}, {u"unit_price"_s, 50}, {u"line_total"_s, 95}}, 95},
        {{{u"quantity"_s, 1.7e308}, {u"unit_price"_s, 5.5}}, std::nullopt},
        {{{u"quantity"_s, 1e200}, {u"unit_price"_s, 1e200}}, std::nullopt},
        {{{u"quantity"_s, u"2,5"_s}, {u"unit_price"_s, 50}}, std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = u"li-"_s + QString::number(++n);
        SCOPED_TRACE(QJsonDocument(c.figures).toJson(QJsonDocument::Compact).toStdString());
        QJsonObject row = c.figures;
        row.insert(u"invoice_id"_s, u"inv1"_s);
        row.insert(u"description"_s, id);
        const auto got = stored(u"invoice_items"_s, u"invoice_items"_s, u"total"_s, row, id);
        ASSERT_EQ(got.has_value(), c.total.has_value());
        if (got)
            EXPECT_DOUBLE_EQ(got->toDouble(), *c.total);
    }
    // Lines carried inside their header are held to the same.
    EXPECT_FALSE(applyError(u"invoices"_s,
        {{u"id"_s, u"inv-carried"_s}, {u"invoice_number"_s, u"N"_s},
            {u"items"_s, QJsonArray{QJsonObject{{u"quantity"_s, 1.7e308}, {u"unitPrice"_s, 5.5}}}}})
                     .isEmpty());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM invoice_items WHERE total > 1e300 OR total < -1e300"_s), 0);
}

// A figure rounded to the paisa is first taken to paisa: a finite figure near the
// largest double overflows there (1.7e308 x 100), and such a change is refused, never
// stored as inf. Figures within reach are rounded half up as before.
TEST_F(ServerNumbersTest, AMoneyFigureThatOverflowsWhenRoundedIsRefused)
{
    const colmap::TableMap map{u"shares", u"products", {{u"sale_price", {u"amount"}, colmap::Read::Money}}};
    const struct {
        QJsonValue sent;
        std::optional<double> read; // none: refused
    } cases[] = {{12.345, 12.35}, {u"99.994"_s, 99.99}, {1e300, 1e300}, {1.7e308, std::nullopt}, {-1.7e308, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.sent}).toJson(QJsonDocument::Compact).toStdString());
        const std::optional<double> got = wait(db->run([&map, sent = c.sent](DbConnection& conn) -> std::optional<double> {
            MapperContext cx(conn);
            try {
                return colmap::read(cx, map, QJsonObject{{u"amount"_s, sent}}, u"s1"_s).get(u"sale_price"_s).toDouble();
            } catch (const DatabaseError&) {
                return std::nullopt;
            }
        }));
        ASSERT_EQ(got.has_value(), c.read.has_value()) << (got ? *got : 0.0);
        if (got)
            EXPECT_DOUBLE_EQ(*got, *c.read);
    }
}

// A movement's stock before is its stock after less what it did: worked out from two
// finite figures it can overflow, and such a movement is refused, never stored as inf.
TEST_F(ServerNumbersTest, AStockBeforeThatOverflowsIsRefused)
{
    const struct {
        const char* type;
        double quantity;
        double after;
        std::optional<double> before;
    } cases[] = {{"out", 2, 10, 12}, {"purchase", 3, 10, 7}, {"out", 1.7e308, 1.7e308, std::nullopt},
        {"purchase", 1.7e308, -1.7e308, std::nullopt}};
    int n = 0;
    for (const auto& c : cases) {
        const QString id = u"sm-"_s + QString::number(++n);
        SCOPED_TRACE(id.toStdString());
        const QJsonObject row{{u"product_id"_s, u"p1"_s}, {u"movement_type"_s, QString::fromLatin1(c.type)},
            {u"quantity"_s, c.quantity}, {u"stock_after"_s, c.after}, {u"reference_type"_s, u"invoice"_s},
            {u"reference_no"_s, id}};
        const auto got = stored(u"stock_movements"_s, u"stock_movements"_s, u"stock_before"_s, row, id);
        ASSERT_EQ(got.has_value(), c.before.has_value());
        if (got)
            EXPECT_DOUBLE_EQ(got->toDouble(), *c.before);
    }
}

// The one checked conversion of a server number to an integer.
TEST(ServerIntegersTest, CoerceInt32HoldsToAnInt)
{
    const struct {
        QJsonValue v;
        std::optional<int> expected;
    } cases[] = {{QJsonValue(12), 12}, {QJsonValue(-3.7), -3}, {QJsonValue(u"12.99"_s), 12},
        {QJsonValue(2147483647.0), 2147483647}, {QJsonValue(-2147483648.0), std::numeric_limits<int>::min()},
        {QJsonValue(2147483648.0), std::nullopt}, {QJsonValue(1e300), std::nullopt},
        {QJsonValue(u"1e5"_s), std::nullopt}, {QJsonValue(u"abc"_s), std::nullopt},
        {QJsonValue(QJsonValue::Undefined), std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(coerceInt32(c.v), c.expected) << QJsonDocument(QJsonArray{c.v}).toJson().toStdString();
    EXPECT_EQ(coerceFiniteNum(QJsonValue(QJsonValue::Undefined)), std::nullopt);
    EXPECT_EQ(coerceFiniteNum(QJsonValue(u"1,5"_s)), std::nullopt);
    EXPECT_EQ(coerceFiniteNum(QJsonValue(u"12.50"_s)), 12.5);
}

} // namespace
} // namespace brovan::test
