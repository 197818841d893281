/*
 * Checks how currencies other than the taka are recognised, converted and shown. A code is
 * normalised first, then decides whether the row's rate counts, and the rate multiplies a row's
 * amounts into base currency. The same rule also exists as an SQL expression, which is run in an
 * in-memory SQLite database and compared with the C++ result. There is no fixture, so the tests
 * that check shown money set the language themselves.
 */
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/utils/fx.h"

#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

TEST(Fx, CodeAndForeign)
{
    // Blanks around the code are trimmed and letters raised to capitals; a missing or blank code
    // means BDT.
    EXPECT_EQ(Fx::code(u"  usd "_s), u"USD"_s);
    EXPECT_EQ(Fx::code(std::nullopt), u"BDT"_s);
    EXPECT_EQ(Fx::code(u""_s), u"BDT"_s);
    EXPECT_EQ(Fx::code(u"   "_s), u"BDT"_s);
    EXPECT_FALSE(Fx::isForeign(u"bdt"_s));
    EXPECT_TRUE(Fx::isForeign(u"eur"_s));
    // Only outer blanks are forgiven: a tab after bDt is trimmed, but a space inside B DT makes it
    // a different code and so foreign. The taka sign is not the code either.
    for (const auto& [currency, foreign] : std::vector<std::pair<std::optional<QString>, bool>>{{std::nullopt, false},
             {u""_s, false}, {u"  "_s, false}, {u" bDt\t"_s, false}, {u"BDTX"_s, true}, {u"B DT"_s, true}, {u"৳"_s, true}})
        EXPECT_EQ(Fx::isForeign(currency), foreign) << currency.value_or(u"none"_s).toStdString();
}

struct RateCase {
    std::optional<QString> currency;
    std::optional<double> rate;
    double expected;
};
class FxRate : public ::testing::TestWithParam<RateCase> { };
TEST_P(FxRate, OnlyForeignPositiveRatesCount)
{
    EXPECT_DOUBLE_EQ(Fx::rate(GetParam().currency, GetParam().rate), GetParam().expected);
}
// A missing, zero, negative, NaN or infinite rate falls back to 1, so the amount passes through
// unchanged. For BDT or no currency, the 110.5 is ignored and the result is again 1.
INSTANTIATE_TEST_SUITE_P(Cases, FxRate,
    ::testing::Values(RateCase{u"USD"_s, 110.5, 110.5}, RateCase{u"USD"_s, std::nullopt, 1.0}, RateCase{u"USD"_s, 0.0, 1.0},
        RateCase{u"USD"_s, -3.0, 1.0}, RateCase{u"USD"_s, std::numeric_limits<double>::quiet_NaN(), 1.0},
        RateCase{u"USD"_s, std::numeric_limits<double>::infinity(), 1.0}, RateCase{u"BDT"_s, 110.5, 1.0},
        RateCase{std::nullopt, 110.5, 1.0}, RateCase{u" usd"_s, 2.0, 2.0}));

// A minimal stand-alone row: InvoiceFx accepts this test's own type, so what matters is that the
// field names match those it reads.
struct InvoiceRow {
    std::optional<QString> currency;
    std::optional<double> exchangeRate;
    double grandTotal = 0;
    double paidAmount = 0;
};
// Here the currency and rate are plain values, not optionals, so PaymentFx must work with such
// fields too.
struct PaymentRow {
    QString currency;
    double exchangeRate;
    double amount;
};

TEST(Fx, RowExtensionsMultiplyWithoutRounding)
{
    // With a rate of 110, the total of 10 becomes 1100 and the paid 2.5 becomes 275.
    const InvoiceRow usd{u"USD"_s, 110.0, 10, 2.5};
    EXPECT_DOUBLE_EQ(InvoiceFx::grandTotalBase(usd), 1100);
    EXPECT_DOUBLE_EQ(InvoiceFx::paidAmountBase(usd), 275);
    EXPECT_TRUE(InvoiceFx::isForeign(usd));
    // The stored rate of 110 must not count for BDT, so the total stays 10.
    const InvoiceRow bdt{u"BDT"_s, 110.0, 10, 0};
    EXPECT_DOUBLE_EQ(InvoiceFx::grandTotalBase(bdt), 10);
    EXPECT_DOUBLE_EQ(PaymentFx::amountBase(PaymentRow{u"eur"_s, 1.0 / 3, 3}), 3 * (1.0 / 3));
}

TEST(Fx, MoneyShowsCodeForForeignAndTakaForBase)
{
    Localization::instance().setLanguage(u"en"_s);
    // The minus goes before the code, and a space separates the code from the figure.
    EXPECT_EQ(Fx::money(-12, u"eur"_s), u"-EUR 12.00"_s);
    EXPECT_EQ(Fx::money(1234.5, u"USD"_s), u"USD 1,234.50"_s);
    // Base currency and no currency both give exactly the text of Fmt::money.
    EXPECT_EQ(Fx::money(500, u"BDT"_s), Fmt::money(500));
    EXPECT_EQ(Fx::money(500, std::nullopt), Fmt::money(500));
}

// A foreign figure carries the sign of what it shows: a balance that comes to nothing
// after rounding (the dust a subtraction of doubles leaves) shows no minus.
TEST(Fx, MoneySignFollowsTheShownFigure)
{
    Localization::instance().setLanguage(u"en"_s);
    // The magnitude is rounded, so -0.005 shows as 0.01 with a minus, while -0.004 becomes zero
    // and loses its sign.
    const struct {
        double amount;
        const char16_t* shown;
    } cases[] = {
        {0.3 - 0.1 - 0.2, u"USD 0.00"}, // -2.8e-17 after the subtraction
        {-0.004, u"USD 0.00"},
        {0.004, u"USD 0.00"},
        {-0.005, u"-USD 0.01"},
        {-1234.5, u"-USD 1,234.50"},
        {0, u"USD 0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fx::money(c.amount, u"usd"_s), QString::fromUtf16(c.shown)) << c.amount;
}

TEST(Fx, SqlRateNamesTheAliasedColumns)
{
    const QString bare = Fx::sqlRate();
    EXPECT_TRUE(bare.contains(u"COALESCE(exchange_rate, 0)"_s));
    EXPECT_TRUE(bare.contains(u"(currency)"_s));
    // Without an alias, the column must not be qualified, or the expression would not fit a query
    // that has no such alias.
    EXPECT_FALSE(bare.contains(u"."_s.append(u"currency"_s)));
    const QString sp = Fx::sqlRate(u"sp"_s);
    EXPECT_TRUE(sp.contains(u"sp.currency"_s));
    EXPECT_TRUE(sp.contains(u"sp.exchange_rate"_s));
}

// The SQL rule and `rate` agree on every row, blanks around the code included.
TEST(Fx, SqlRateAgreesWithRateInSqlite)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    struct Row {
        std::optional<QString> currency;
        std::optional<double> rate;
    };
    // Covers codes with blanks on either side, mixed case, empty and missing codes, and rates that
    // are zero, negative or missing.
    const Row rows[] = {{u"USD"_s, 110}, {u" BDT"_s, 110}, {u"bdt "_s, 5}, {std::nullopt, 9}, {u""_s, 9},
        {u"  "_s, 9}, {u"eur"_s, 0}, {u"eur"_s, -1}, {u"eur"_s, std::nullopt}, {u"Usd"_s, 2.5}};
    // The two parameters are named as columns of a one-row subquery, so the expression can be
    // tried without creating a table.
    const QString sql = u"SELECT "_s + Fx::sqlRate(u"t"_s) + u" FROM (SELECT ?1 AS currency, ?2 AS exchange_rate) AS t"_s;
    const QByteArray utf8 = sql.toUtf8();
    for (const auto& r : rows) {
        // A fresh statement per row keeps one row's bindings from carrying over into the next.
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, utf8.constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        QByteArray c = r.currency ? r.currency->toUtf8() : QByteArray();
        // A parameter left unbound is NULL in SQLite, which keeps a missing currency distinct from
        // an empty one. The rate below relies on the same rule.
        if (r.currency)
            sqlite3_bind_text(st, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
        if (r.rate)
            sqlite3_bind_double(st, 2, *r.rate);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_DOUBLE_EQ(sqlite3_column_double(st, 0), Fx::rate(r.currency, r.rate)) << qPrintable(r.currency.value_or(u"null"_s));
        // Statements must be finalized before the database is closed, since sqlite3_close refuses
        // while any remain.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

} // namespace
