/*
 * Feeds small JSON literals to the catalogue's readers and checks the values that come out, with
 * no server, database or shared fixture. Most cases go through a static reader such as fromJson,
 * fromBody or fromAnswer, then look at the fields. Together they fix where a reader falls back to
 * a default, where it drops one bad entry and where it throws CatalogueFormatError for the whole
 * record. The rest cover the query's URL form and hashing, and the direction of stock movements.
 * The tests share only the obj helper and can run in any order.
 */
#include "features/inventory/data/catalogue_json.h"
#include "features/inventory/data/catalogue_records.h"
#include "features/inventory/data/product_category.h"
#include "features/inventory/data/product_form_settings.h"
#include "features/inventory/data/product_model.h"
#include "features/inventory/data/product_query.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object here
// without an error. A typo in a literal therefore shows up as absent keys, not as a parse failure.
QJsonObject obj(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(ProductModelTest, AbsentKeysGiveTheServerDefaults)
{
    const ProductModel p = ProductModel::fromJson(obj(R"({"id":"p1"})"));
    EXPECT_EQ(p.id, u"p1"_s);
    EXPECT_TRUE(p.trackInventory);
    EXPECT_FALSE(p.hasVariants);
    EXPECT_TRUE(p.isActive);
    EXPECT_EQ(p.productType, u"goods"_s);
    EXPECT_EQ(p.businessProfile, u"general"_s);
    for (const QString& unit : {p.unit, p.baseUnit, p.purchaseUnit, p.saleUnit})
        EXPECT_EQ(unit, u"pcs"_s);
    // Absent stays distinct from false here, unlike trackInventory and hasVariants, which fall
    // back to a plain boolean.
    EXPECT_FALSE(p.trackBatches.has_value());
    EXPECT_FALSE(p.createdAt.isValid());
}

// A missing id, a number for a text and a text for a boolean each throw, so no half-read product
// comes back.
TEST(ProductModelTest, WrongKindsFailTheWholeReading)
{
    EXPECT_THROW(ProductModel::fromJson(obj(R"({"name":"no id"})")), CatalogueFormatError);
    EXPECT_THROW(ProductModel::fromJson(obj(R"({"id":"p","sku":12})")), CatalogueFormatError);
    EXPECT_THROW(ProductModel::fromJson(obj(R"({"id":"p","trackInventory":"yes"})")), CatalogueFormatError);
    // A text number is read leniently where the reader is a number reader.
    EXPECT_DOUBLE_EQ(ProductModel::fromJson(obj(R"({"id":"p","salePrice":"12.5"})")).salePrice, 12.5);
}

struct FactorCase {
    const char* json;
    double expected;
};
class FactorTest : public ::testing::TestWithParam<FactorCase> { };

// The factor must never come out as 0 or unreadable: 0, null and "dozen" all give 1, while the
// text "6" is read as 6 and a fraction such as 0.25 is kept.
TEST_P(FactorTest, ZeroOrUnreadableFactorsBecomeOne)
{
    const QJsonObject o = obj(GetParam().json);
    EXPECT_DOUBLE_EQ(ProductModel::fromJson(o).purchaseToBaseFactor, GetParam().expected) << GetParam().json;
}

INSTANTIATE_TEST_SUITE_P(Factors, FactorTest,
    ::testing::Values(FactorCase{R"({"id":"p","purchaseToBaseFactor":0})", 1},
        FactorCase{R"({"id":"p","purchaseToBaseFactor":null})", 1},
        FactorCase{R"({"id":"p","purchaseToBaseFactor":"dozen"})", 1},
        FactorCase{R"({"id":"p","purchaseToBaseFactor":"6"})", 6},
        FactorCase{R"({"id":"p","purchaseToBaseFactor":12})", 12},
        FactorCase{R"({"id":"p","purchaseToBaseFactor":0.25})", 0.25}));

TEST(ProductModelTest, OnlineStoreMembersAreReadStrictly)
{
    // The 7 among the images is dropped and the two texts keep their order; one bad entry does not
    // fail the product.
    const ProductModel p = ProductModel::fromJson(obj(
        R"({"id":"p","customAttributes":{"images":["https://a/1.png",7,"https://a/2.png"],"displayEcommerce":"true","isFeatured":true}})"));
    EXPECT_EQ(p.images(), (QStringList{u"https://a/1.png"_s, u"https://a/2.png"_s}));
    EXPECT_FALSE(p.displayOnline()); // only the boolean true counts
    EXPECT_TRUE(p.isFeatured());
    // An attribute map of the wrong kind is read as empty, where a wrong kind of sku throws.
    EXPECT_TRUE(ProductModel::fromJson(obj(R"({"id":"p","customAttributes":"x"})")).customAttributes.isEmpty());
}

TEST(CatalogueJsonTest, WholeNumbersRefuseFractions)
{
    EXPECT_EQ(CatalogueJson::wholeNumber(QJsonValue(u"12"_s)), 12);
    // A fraction is refused, not truncated: 12.5 gives 0, not 12.
    EXPECT_EQ(CatalogueJson::wholeNumber(QJsonValue(12.5)), 0);
    EXPECT_EQ(CatalogueJson::wholeNumber(QJsonValue(u"12.5"_s)), 0);
    EXPECT_EQ(CatalogueJson::wholeNumber(QJsonValue()), 0);
    // Qt's own text-to-double conversion accepts "nan", and a NaN would spread through every sum
    // it enters, so the reader has to turn it into 0.
    EXPECT_EQ(CatalogueJson::number(QJsonValue(u"nan"_s)), 0);
}

TEST(ProductQueryTest, EmptyFiltersStayOutOfTheQuery)
{
    ProductQuery q = ProductQuery::initial();
    // Both forms of "no filter" are tried, an unset optional and an empty text; neither may leave
    // a key in the URL.
    q.categoryId = std::nullopt;
    q.brand = u""_s;
    const QUrlQuery u = q.toQuery();
    QStringList keys;
    for (const auto& [k, v] : u.queryItems())
        keys << k;
    // The list comparison fixes the order of the keys as well as their presence.
    EXPECT_EQ(keys, (QStringList{u"productType"_s, u"sortBy"_s, u"sortOrder"_s, u"page"_s, u"limit"_s}));
    EXPECT_EQ(u.queryItemValue(u"limit"_s), u"20"_s);
}

TEST(ProductQueryTest, EqualQueriesHashAlike)
{
    ProductQuery a = ProductQuery::initial(), b = ProductQuery::initial();
    b.brand = u"Pran"_s;
    EXPECT_NE(a, b);
    // Resetting the brand must bring back full equality, and equal values must hash alike or a
    // hash lookup would miss an entry already stored.
    b.brand.reset();
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
}

TEST(ProductListPageTest, MissingMetaKeepsTheQueryPage)
{
    const ProductListPage none = ProductListPage::fromBody(QJsonValue(u"x"_s), 3);
    EXPECT_EQ(none.page, 3);
    EXPECT_EQ(none.total, 0);
    EXPECT_EQ(none.totalPages, 0);
    // Page 0 is not accepted, so the caller's page 2 stands; the total "41" is read as a number,
    // and the 5 in the list is skipped, leaving one product.
    const ProductListPage zero = ProductListPage::fromBody(obj(R"({"data":[{"id":"a"},5],"meta":{"page":0,"total":"41","totalPages":3},"summary":{"lowCount":2,"totalValue":"99.5"}})"), 2);
    EXPECT_EQ(zero.page, 2);
    EXPECT_EQ(zero.total, 41);
    EXPECT_EQ(zero.products.size(), 1);
    EXPECT_EQ(zero.summary.lowCount, 2);
    EXPECT_DOUBLE_EQ(zero.summary.totalValue, 99.5);
    // An object without an id throws although a bare 5 is skipped, and a "data" that is not a list
    // throws although a body that is plain text gives an empty page.
    EXPECT_THROW(ProductListPage::fromBody(obj(R"({"data":[{"name":"no id"}]})"), 1), CatalogueFormatError);
    EXPECT_THROW(ProductListPage::fromBody(obj(R"({"data":"list"})"), 1), CatalogueFormatError);
}

TEST(ProductFormSettingsTest, MissingSwitchesTakeTheirDefaults)
{
    const ProductFormSettings s = ProductFormSettings::fromAnswer(
        obj(R"({"data":{"unitSettings":{"units":["ডজন",3],"conversions":[{"fromUnit":"ডজন","toUnit":"পিস"}]},"defaultVatRate":"7.5"}})"));
    EXPECT_TRUE(s.productSettings.inventoryTrackingEnabled);
    EXPECT_TRUE(s.productSettings.statusEnabled);
    EXPECT_FALSE(s.productSettings.bilingualNameEnabled);
    EXPECT_EQ(s.businessType, u"general"_s);
    EXPECT_EQ(s.unitSettings.units, (QStringList{u"ডজন"_s, u"3"_s}));
    ASSERT_EQ(s.unitSettings.conversions.size(), 1);
    EXPECT_DOUBLE_EQ(s.unitSettings.conversions[0].factor, 1);
    EXPECT_DOUBLE_EQ(s.defaultVatRate, 7.5);
    // An absent conversion factor becomes 1, but a text "12" throws, even though defaultVatRate
    // accepts "7.5" as text. This answer also has no "data" wrapper, so the settings are read at
    // the top level too.
    EXPECT_THROW(ProductFormSettings::fromAnswer(obj(R"({"unitSettings":{"conversions":[{"fromUnit":"a","toUnit":"b","factor":"12"}]}})")),
        CatalogueFormatError);
}

TEST(CategoryTest, CustomFieldWritesRequiredOnlyWhenSet)
{
    const ProductCategory c = ProductCategory::fromJson(obj(R"({"id":"c","customFields":[{"key":"size"},"skip"]})"));
    ASSERT_EQ(c.customFields.size(), 1);
    const CategoryCustomField& f = c.customFields[0];
    EXPECT_EQ(f.label, QString());
    EXPECT_EQ(f.type, u"text"_s);
    EXPECT_FALSE(f.required);
    // The key is left out when false, not written as false.
    EXPECT_FALSE(f.toJson().contains(u"required"_s));
    const CategoryCustomField required{u"k"_s, u"l"_s, u"text"_s, true};
    EXPECT_TRUE(required.toJson().value(u"required"_s).toBool());
}

TEST(VariantTest, AttributesBecomeTextsAndAbsentPricesStayAbsent)
{
    const catalogue::ProductVariant v = catalogue::ProductVariant::fromJson(obj(R"({"id":"v","attributes":{"size":42,"tone":null},"costPrice":"80"})"));
    ASSERT_EQ(v.attributes.size(), 2);
    // QJsonObject iterates its keys in sorted order, so "size" comes before "tone" whatever the
    // literal's order.
    EXPECT_EQ(v.attributes[0], (QPair<QString, QString>{u"size"_s, u"42"_s}));
    EXPECT_EQ(v.attributes[1], (QPair<QString, QString>{u"tone"_s, u"null"_s}));
    EXPECT_FALSE(v.salePrice.has_value());
    EXPECT_DOUBLE_EQ(v.costPrice.value_or(0), 80);
    EXPECT_THROW(catalogue::ProductVariant::fromJson(obj(R"({"sku":"x"})")), CatalogueFormatError);
}

TEST(StockMovementTest, InboundTypes)
{
    StockMovementRow r;
    r.movementType = u"transfer_out"_s;
    EXPECT_FALSE(r.isInbound());
    r.movementType = u"adjustment"_s;
    EXPECT_TRUE(r.isInbound());
    // An unknown type counts as not inbound.
    r.movementType = u"mystery"_s;
    EXPECT_FALSE(r.isInbound());
}

} // namespace
} // namespace brovan
