// The commit rules of a form's line (the sale's and the purchase's rows): mixed units
// with 1,000 g to the kg, a quantity that reads 0 while typing keeps the line until it
// is committed, the price commits on every loss of focus, a refused price, and a
// focused field that a change elsewhere leaves alone. The rows model keeps each row's
// controller across changes of the lines around it.
#include "core/ui/line_row_controller.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace line_rows_test {

// A cart of one line that the row writes to, as the sales cart does.
struct OneLine {
    LineValues line{1, u"Rice"_s, 2.5, 60, 150, u"কেজি"_s};
    std::vector<std::pair<qint64, double>> quantities, prices;
    int removed = 0;
    LineActions actions()
    {
        return {[this](qint64 id, double q) {
                    quantities.emplace_back(id, q);
                    if (q <= 0)
                        ++removed;
                    line.quantity = q;
                },
            [this](qint64 id, double p) {
                prices.emplace_back(id, p);
                line.unitPrice = p;
            },
            [this](qint64) { ++removed; }};
    }
};

TEST(LineRows, MixedUnitsWithAThousandGramsToTheKilogram)
{
    OneLine cart;
    LineRowController row(cart.line, defaultConversions(), cart.actions());
    EXPECT_TRUE(row.hasSubUnit());
    EXPECT_EQ(row.quantityText(), u"2-500"_s);
    row.setQuantityFocused(true);
    row.editQuantity(u"1-250"_s);
    ASSERT_FALSE(cart.quantities.empty());
    EXPECT_DOUBLE_EQ(cart.quantities.back().second, 1.25);
    row.update(cart.line, defaultConversions());
    EXPECT_EQ(row.quantityText(), u"1-250"_s); // typed text kept while focused
    EXPECT_EQ(row.baseQuantityText(), u"= ১ কেজি ২৫০ গ্রাম"_s);
    row.editQuantity(u"3"_s);
    row.update(cart.line, defaultConversions());
    EXPECT_DOUBLE_EQ(cart.line.quantity, 3);
    EXPECT_TRUE(row.baseQuantityText().isEmpty());

    // A count unit, or none, gets a plain decimal field.
    EXPECT_FALSE(LineRowController::subUnitFor(u"পিস"_s, defaultConversions()).has_value());
    EXPECT_FALSE(LineRowController::subUnitFor(std::nullopt, defaultConversions()).has_value());
    EXPECT_EQ(LineRowController::formatQuantity(2.5, std::nullopt), u"2.50"_s);
    EXPECT_EQ(LineRowController::formatQuantity(3, std::nullopt), u"3"_s);
}

// The "=" text beside a weighed quantity names its sub-units only when there are some:
// a rest that rounds up to a whole kilogram (the dust a sum leaves) is that kilogram, as
// the quantity box shows it, so no "=" text either.
TEST(LineRows, TheBaseQuantityTextOnlyWhenARestOfSubUnitsIsLeft)
{
    const struct {
        double quantity;
        QString expected;
    } cases[] = {
        {2, {}},
        {std::nextafter(2.0, 0.0), {}}, // 1.9999999999999998
        {std::nextafter(1.0, 0.0), {}}, // 0.9999999999999999
        {1.9999996, {}}, // 999.9996 g rounds to a whole kg
        {1.5, u"= ১ কেজি ৫০০ গ্রাম"_s},
        {1.9995, u"= ১ কেজি ৯৯৯.৫ গ্রাম"_s},
        {0.25, u"= ২৫০ গ্রাম"_s},
    };
    for (const auto& c : cases) {
        OneLine cart;
        cart.line.quantity = c.quantity;
        LineRowController row(cart.line, defaultConversions(), cart.actions());
        EXPECT_EQ(row.baseQuantityText(), c.expected) << qPrintable(QString::number(c.quantity, 'g', 17));
    }
}

TEST(LineRows, ZeroOnTheWayToAFractionKeepsTheLine)
{
    OneLine cart;
    cart.line.baseUnit = std::nullopt;
    cart.line.quantity = 1;
    LineRowController row(cart.line, {}, cart.actions());
    row.setQuantityFocused(true);
    row.editQuantity(u"0"_s);
    row.editQuantity(u"0."_s);
    EXPECT_EQ(cart.removed, 0);
    row.editQuantity(u"0.5"_s);
    EXPECT_DOUBLE_EQ(cart.line.quantity, 0.5);
    EXPECT_EQ(cart.removed, 0);
    // 0 committed (here by leaving the field) removes the line.
    row.editQuantity(u"0"_s);
    row.setQuantityFocused(false);
    EXPECT_EQ(cart.removed, 1);
}

// A quantity finer than its box shows (1.125 on a line of no sub-unit shows "1.13") is
// not changed by the focus passing through the box: only a typed quantity is taken.
TEST(LineRows, AQuantityFinerThanItsBoxKeepsWhenTheFocusPassesThrough)
{
    for (const double quantity : {1.125, 0.004}) {
        SCOPED_TRACE(quantity);
        OneLine cart;
        cart.line.baseUnit = std::nullopt;
        cart.line.quantity = 1;
        LineRowController row(cart.line, {}, cart.actions());
        row.setQuantityFocused(true);
        row.editQuantity(QString::number(quantity));
        row.setQuantityFocused(false);
        ASSERT_DOUBLE_EQ(cart.line.quantity, quantity);
        row.update(cart.line, {});
        const QString shown = row.quantityText();
        const auto calls = cart.quantities.size();
        for (int pass = 0; pass < 2; ++pass) {
            row.setQuantityFocused(true);
            row.setQuantityFocused(false);
            row.update(cart.line, {});
        }
        EXPECT_EQ(cart.quantities.size(), calls);
        EXPECT_DOUBLE_EQ(cart.line.quantity, quantity);
        EXPECT_EQ(cart.removed, 0);
        EXPECT_EQ(row.quantityText(), shown);
    }
}

TEST(LineRows, EmptyQuantityTextsByUnit)
{
    OneLine plain;
    plain.line.baseUnit = std::nullopt;
    LineRowController a(plain.line, {}, plain.actions());
    a.editQuantity(QString());
    a.commitQuantity();
    EXPECT_EQ(plain.removed, 0); // unreadable: the line keeps its quantity
    EXPECT_EQ(a.quantityText(), u"2.50"_s);

    OneLine mixed;
    LineRowController b(mixed.line, defaultConversions(), mixed.actions());
    b.editQuantity(QString());
    b.commitQuantity();
    EXPECT_EQ(mixed.removed, 1); // with a sub-unit an empty text reads 0
}

struct QuantityCase {
    QString text;
    std::optional<double> taken; // none: the line keeps its 2.5
    const char* reason;
};

// Each text typed over a fresh line holding 2.5 and committed by leaving the field: a
// weighed line (kg, 1,000 g to the kg) or a counted one (no sub-unit).
void expectCommits(const std::vector<QuantityCase>& cases, bool weighed)
{
    for (const QuantityCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        OneLine cart;
        if (!weighed)
            cart.line.baseUnit = std::nullopt;
        LineRowController row(cart.line, weighed ? defaultConversions() : QList<Conversion>{}, cart.actions());
        QSignalSpy refused(&row, &LineRowController::refused);
        row.setQuantityFocused(true);
        row.editQuantity(c.text);
        row.setQuantityFocused(false);
        EXPECT_EQ(cart.removed, 0);
        if (c.taken) {
            EXPECT_DOUBLE_EQ(cart.line.quantity, *c.taken);
            EXPECT_EQ(refused.count(), 0);
        } else {
            EXPECT_TRUE(cart.quantities.empty());
            EXPECT_DOUBLE_EQ(cart.line.quantity, 2.5);
            EXPECT_EQ(row.quantityText(), weighed ? u"2-500"_s : u"2.50"_s);
            ASSERT_EQ(refused.count(), 1);
            EXPECT_EQ(refused.at(0).at(0).toString(), QString::fromLatin1(c.reason));
        }
    }
}

// A weighed line committed with each text: a typo keeps the line and its 2.5 kg and
// says why; only a quantity that reads is taken.
TEST(LineRows, AWeighedQuantityThatDoesNotReadKeepsTheLineAndSaysWhy)
{
    expectCommits({
                      {u"1-250"_s, 1.25, ""}, {u"১-২৫০"_s, 1.25, ""}, {u"0.75"_s, 0.75, ""}, {u"1,250"_s, 1250, ""},
                      {u"1,5"_s, std::nullopt, "app.number_grouping"}, {u"1,250.50"_s, 1250.5, ""},
                      {u"abc"_s, std::nullopt, "app.number_invalid"}, {u"1.5.2"_s, std::nullopt, "app.number_invalid"},
                      {u"-5"_s, std::nullopt, "app.number_negative"}, {u"2-x"_s, std::nullopt, "app.number_invalid"},
                      {u"1-2-3"_s, std::nullopt, "app.number_invalid"},
                      {QString(20, u'9'), std::nullopt, "app.number_too_large"},
                      {u"1e3"_s, std::nullopt, "app.number_invalid"},
                  },
        true);
}

// A counted line holding 2.5: the same rules. A minus typed over the quantity is refused
// with its reason, never taken as "0 or less" that removes the line.
TEST(LineRows, ACountedQuantityThatDoesNotReadOrIsNegativeKeepsTheLine)
{
    expectCommits({
                      {u"7"_s, 7, ""}, {u"১২"_s, 12, ""}, {u"1,250"_s, 1250, ""},
                      {u"-5"_s, std::nullopt, "app.number_negative"},
                      {u"\u22123"_s, std::nullopt, "app.number_negative"},
                      {u"-0.5"_s, std::nullopt, "app.number_negative"},
                      {u"1,5"_s, std::nullopt, "app.number_grouping"}, {u"abc"_s, std::nullopt, "app.number_invalid"},
                      {QString(20, u'9'), std::nullopt, "app.number_too_large"},
                  },
        false);
}

TEST(LineRows, ThePriceCommitsOnEveryLossOfFocusAndRefusesANegative)
{
    OneLine cart;
    LineRowController row(cart.line, defaultConversions(), cart.actions());
    QSignalSpy refused(&row, &LineRowController::refused);
    row.setPriceFocused(true);
    row.editPrice(u"55"_s);
    EXPECT_TRUE(cart.prices.empty()); // typing alone does not commit
    row.setPriceFocused(false); // Tab, F9 or a click elsewhere
    ASSERT_EQ(cart.prices.size(), 1u);
    EXPECT_DOUBLE_EQ(cart.prices.back().second, 55);

    row.update(cart.line, defaultConversions());
    row.setPriceFocused(true);
    row.editPrice(u"-5"_s);
    row.setPriceFocused(false);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(row.priceText(), u"55.00"_s);
    EXPECT_EQ(cart.prices.size(), 1u);

    row.setPriceFocused(true);
    row.editPrice(u"0"_s);
    EXPECT_TRUE(row.commitPrice()); // 0 is a price
    EXPECT_DOUBLE_EQ(cart.prices.back().second, 0);
}

TEST(LineRows, APriceIsReadByTheSharedReader)
{
    OneLine cart;
    LineRowController row(cart.line, defaultConversions(), cart.actions());
    row.setPriceFocused(true);
    row.editPrice(u"1,250"_s); // grouped as it is written here
    row.setPriceFocused(false);
    ASSERT_EQ(cart.prices.size(), 1u);
    EXPECT_DOUBLE_EQ(cart.prices.back().second, 1250);
    // No number to the shared reader is no new price: the line keeps its own.
    for (const QString& text : {u"1e3"_s, u"1,5"_s, u"1000000000000.01"_s}) {
        row.update(cart.line, defaultConversions());
        row.setPriceFocused(true);
        row.editPrice(text);
        row.setPriceFocused(false);
        EXPECT_DOUBLE_EQ(cart.line.unitPrice, 1250) << qPrintable(text);
        EXPECT_EQ(row.priceText(), u"1250.00"_s) << qPrintable(text);
    }
}

TEST(LineRows, AFocusedFieldIsNotOverwritten)
{
    OneLine cart;
    LineRowController row(cart.line, defaultConversions(), cart.actions());
    row.setPriceFocused(true);
    row.editPrice(u"58"_s);
    LineValues more = cart.line;
    more.quantity = 3.5; // one more added from the search box
    row.update(more, defaultConversions());
    EXPECT_EQ(row.priceText(), u"58"_s);
    EXPECT_EQ(row.quantityText(), u"3-500"_s); // the quantity field had no focus
}

TEST(LineRows, TheModelKeepsEachRowAcrossChanges)
{
    LineActions none;
    LineRowsModel model(none);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto line = [](qint64 id) { return LineValues{id, QString::number(id), 1, 10, 10, std::nullopt}; };
    model.setLines({line(1), line(2), line(3)}, {});
    LineRowController* second = model.rowFor(2);
    ASSERT_NE(second, nullptr);
    second->setQuantityFocused(true);
    second->editQuantity(u"0."_s);
    model.setLines({line(2), line(3), line(4)}, {});
    EXPECT_EQ(model.rowFor(2), second);
    EXPECT_EQ(second->quantityText(), u"0."_s);
    EXPECT_EQ(model.indexOf(4), 2);
    model.setLines({line(4), line(2)}, {});
    EXPECT_EQ(model.indexOf(4), 0);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.rowFor(2), second);
}

} // namespace line_rows_test
} // namespace brovan
