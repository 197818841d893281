// The product view's figures and units as a shopkeeper reads them, in either language:
// digits of the interface's language, unit codes by their names.
#include "core/l10n/localization.h"
#include "features/inventory/providers/product_view_controller.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

struct ViewTexts {
    const char* language;
    const char* stock;      // 9 "pcs"
    const char* reorder;    // 3 "pcs"
    const char* vat;        // 7.5
    const char* margin;     // 750 on 2200
    const char* date;       // the movement's day in Dhaka
    const char* quantity;   // +10 in
    const char* stockAfter; // 13
};

class ProductViewTexts : public ::testing::TestWithParam<ViewTexts> {
protected:
    void SetUp() override
    {
        before = Localization::instance().language();
        Localization::instance().setLanguage(QString::fromLatin1(GetParam().language));
    }
    void TearDown() override { Localization::instance().setLanguage(before); }
    QString before;
};

TEST_P(ProductViewTexts, FiguresInTheInterfaceDigitsAndUnitsByName)
{
    const ViewTexts& c = GetParam();
    Product p;
    p.name = u"Cotton Panjabi"_s;
    p.unit = u"pcs"_s;
    p.purchaseUnit = u"pcs"_s;
    p.saleUnit = u"pcs"_s;
    p.currentStock = 9;
    p.reorderLevel = 3;
    p.vatRate = 7.5;
    p.costPrice = 1450;
    p.salePrice = 2200;
    const QVariantMap v = ProductViewController::describe(p, QString());
    const QString piece = u"\u09AA\u09BF\u09B8"_s; // the library's name for "pcs"
    EXPECT_EQ(v.value(u"stockText"_s).toString(), QString::fromUtf8(c.stock) + u' ' + piece);
    EXPECT_EQ(v.value(u"reorderText"_s).toString(), QString::fromUtf8(c.reorder) + u' ' + piece);
    EXPECT_EQ(v.value(u"vatText"_s).toString(), QString::fromUtf8(c.vat));
    EXPECT_EQ(v.value(u"marginText"_s).toString(), QString::fromUtf8(c.margin));
    EXPECT_EQ(v.value(u"purchaseUnit"_s).toString(), piece);
    EXPECT_EQ(v.value(u"saleUnit"_s).toString(), piece);

    StockMovement m;
    m.movementType = u"in"_s;
    m.referenceType = u"grn"_s;
    m.referenceNo = u"GRN-0412"_s;
    m.quantity = 10;
    m.stockAfter = 13;
    m.date = QDateTime::fromSecsSinceEpoch(1765790000, QTimeZone::utc()); // 15-12-2025 in Dhaka
    double in = 0, out = 0;
    const QVariantList rows = ProductViewController::ledger({m}, &in, &out);
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap row = rows.first().toMap();
    EXPECT_EQ(row.value(u"date"_s).toString(), QString::fromUtf8(c.date));
    EXPECT_EQ(row.value(u"qty"_s).toString(), QString::fromUtf8(c.quantity));
    EXPECT_EQ(row.value(u"stockAfter"_s).toString(), QString::fromUtf8(c.stockAfter));
    EXPECT_EQ(row.value(u"reference"_s).toString(), u"GRN-0412"_s); // a document number keeps its digits
    EXPECT_DOUBLE_EQ(in, 10);
    EXPECT_DOUBLE_EQ(out, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, ProductViewTexts,
    ::testing::Values(ViewTexts{"en", "9.0", "3.0", "7.5%", "34.1%", "15-12-2025", "+10.0", "13.0"},
        ViewTexts{"bn", "\u09EF.\u09E6", "\u09E9.\u09E6", "\u09ED.\u09EB%", "\u09E9\u09EA.\u09E7%",
            "\u09E7\u09EB-\u09E7\u09E8-\u09E8\u09E6\u09E8\u09EB", "+\u09E7\u09E6.\u09E6", "\u09E7\u09E9.\u09E6"}),
    [](const ::testing::TestParamInfo<ViewTexts>& info) { return std::string(info.param.language); });

} // namespace
} // namespace brovan::test
