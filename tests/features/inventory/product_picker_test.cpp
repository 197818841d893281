/*
 * Tests the product picker at two levels. The model tests fill a list by hand and check its
 * filter, its exact code lookup and its stock line. The controller test puts products into the
 * catalogue fixture, waits for the picker to show them, and follows a pick and a failed scan
 * through signals. Loading is asynchronous, so that test waits on a condition before it reads the
 * model.
 */
#include "core/l10n/localization.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/inventory/providers/product_picker_controller.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

// Each row gets the same Bengali name, so a search that looked there would return them all; the
// filter test relies on this.
Product row(qint64 id, const QString& name, std::optional<QString> sku, std::optional<QString> barcode, double stock = 0)
{
    Product p;
    p.id = id;
    p.name = name;
    p.nameBn = u"বাংলা নাম"_s;
    p.sku = sku;
    p.barcode = barcode;
    p.unit = u"pcs"_s;
    p.currentStock = stock;
    return p;
}

class PickerModelTest : public ::testing::Test {
protected:
    ProductPickerModel model;
    // Watches the model's signals and indexes and aborts on a fault. It stands after model so that
    // it is destroyed first.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    void SetUp() override
    {
        // 111 is the barcode of product 1 and the SKU of product 3, which the scan test needs; 2.5
        // and -2.5 are exact halves for the rounding test.
        model.setProducts({row(1, u"Red Soap"_s, u"RS-1"_s, u"111"_s, 2.5), row(2, u"Soap Red"_s, std::nullopt, std::nullopt, -2.5),
            row(3, u"Tea"_s, u"111"_s, u"222"_s)});
    }
    QList<qint64> ids()
    {
        QList<qint64> out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << model.data(model.index(i), ProductPickerModel::LocalIdRole).toLongLong();
        return out;
    }
};

TEST_F(PickerModelTest, OneSubstringOfNameSkuOrBarcode)
{
    model.setFilter(u"  red soap "_s);
    EXPECT_EQ(ids(), (QList<qint64>{1})); // the words together, with their space
    model.setFilter(u"rs-"_s);
    EXPECT_EQ(ids(), (QList<qint64>{1})); // SKU in another case
    model.setFilter(u"বাংলা"_s);
    EXPECT_TRUE(ids().isEmpty()); // the Bengali name is not searched
    // Product 1 would match as well if its fields were joined by a space, since "Red Soap RS-1"
    // contains "p R".
    model.setFilter(u"p r"_s);
    EXPECT_EQ(ids(), (QList<qint64>{2}));
    model.setFilter(u"1s"_s); // never across two fields ("…Soap" + "RS")
    EXPECT_TRUE(ids().isEmpty());
    model.setFilter(u"111soap"_s); // nor across two products (one's barcode, the next one's name)
    EXPECT_TRUE(ids().isEmpty());
    model.setFilter(u"222"_s); // the last field of the last product
    EXPECT_EQ(ids(), (QList<qint64>{3}));
    model.setFilter(u""_s);
    EXPECT_EQ(ids(), (QList<qint64>{1, 2, 3}));
}

TEST_F(PickerModelTest, ScanMatchesExactlyAndTheEarlierProductWins)
{
    ASSERT_NE(model.findByCode(u"111"_s), nullptr);
    EXPECT_EQ(model.findByCode(u"111"_s)->id, 1); // one's barcode, a later one's SKU
    EXPECT_EQ(model.findByCode(u"rs-1"_s), nullptr); // a scan is exact
    model.setFilter(u"tea"_s);
    EXPECT_EQ(model.findByCode(u"RS-1"_s)->id, 1); // the search plays no part
}

TEST_F(PickerModelTest, StockLineRoundsHalvesAwayFromZero)
{
    // In the interface's digits, the unit by its name in the interface's language
    // rather than its code ("pcs").
    const QString before = Localization::instance().language();
    // 2.5 must show as 3 and -2.5 as -3; rounding halves to even would give 2 and -2. The escapes
    // are the Bengali digit three and the Bengali unit name.
    const struct {
        const char* language;
        const char* up;
        const char* down;
        const char* unit;
    } cases[] = {{"en", "3", "-3", "Piece"}, {"bn", "\u09E9", "-\u09E9", "\u09AA\u09BF\u09B8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Localization::instance().setLanguage(QString::fromLatin1(c.language));
        const QString first = model.data(model.index(0), ProductPickerModel::StockLineRole).toString();
        const QString second = model.data(model.index(1), ProductPickerModel::StockLineRole).toString();
        EXPECT_TRUE(first.contains(QString::fromUtf8(c.up))) << first.toStdString();
        EXPECT_FALSE(first.contains(u'-')) << first.toStdString();
        EXPECT_TRUE(second.contains(QString::fromUtf8(c.down))) << second.toStdString();
        EXPECT_TRUE(first.contains(QString::fromUtf8(c.unit))) << first.toStdString();
        EXPECT_FALSE(first.contains(u"pcs"_s)) << first.toStdString();
    }
    // The language belongs to one shared instance, so it is put back for later tests. The checks
    // above are EXPECTs, which let a failing run get here.
    Localization::instance().setLanguage(before);
}

class PickerTest : public CatalogueTest { };

TEST_F(PickerTest, FollowsTheCatalogueWhileOpen)
{
    product(u"Rice"_s, u"srv-1"_s);
    ProductPickerController picker;
    EXPECT_TRUE(spinUntil([&] { return !picker.loading(); }));
    EXPECT_EQ(picker.model()->rowCount(), 1);
    // The search stays set while the catalogue changes: "Rice flour" also contains "ri", so the
    // new row must pass the filter.
    picker.search(u"ri"_s);
    product(u"Rice flour"_s);
    EXPECT_TRUE(spinUntil([&] { return picker.model()->rowCount() == 2; }));
    QSignalSpy picked(&picker, &ProductPickerController::picked);
    picker.pick(1);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked[0][0].toMap().value(u"name"_s).toString(), u"Rice flour"_s);
    QSignalSpy notices(&picker, &FormController::notice);
    EXPECT_FALSE(picker.scan(u"nothing"_s));
    EXPECT_EQ(notices.count(), 1);
}

} // namespace
} // namespace brovan::test
