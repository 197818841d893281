// The sale's two pickers over rows in memory: the product search's 50 and 8 limits in
// catalogue order, the case and blanks it ignores, an exact barcode or SKU listed first;
// the customer picker's 20 and 50, customers and contacts of both kinds only, the
// place-and-phone line and the due it shows.
#include "features/sales/providers/sale_pickers.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace sale_pickers_test {

Product item(qint64 id, const QString& name, std::optional<QString> sku = std::nullopt,
    std::optional<QString> barcode = std::nullopt)
{
    Product p;
    p.id = id;
    p.name = name;
    p.sku = std::move(sku);
    p.barcode = std::move(barcode);
    p.salePrice = 10;
    return p;
}

TEST(ProductSearch, LimitsOrderAndCodes)
{
    ProductSearchModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<Product> rows;
    for (int i = 1; i <= 60; ++i)
        rows.push_back(item(i, u"Soap %1"_s.arg(i)));
    rows.push_back(item(61, u"Tea 8900"_s)); // a name holding the digits of a code
    rows.push_back(item(62, u"Green tea"_s, u"abc-TEA-9"_s, u"8900"_s));
    rows.push_back(item(63, u"Plain"_s));
    m.setProducts(rows);
    EXPECT_EQ(m.rowCount(), 50); // empty query: the first 50
    EXPECT_EQ(m.productAt(0)->id, 1);
    m.setQuery(u"soap"_s);
    EXPECT_EQ(m.rowCount(), 8); // the first 8 hits in catalogue order
    EXPECT_EQ(m.productAt(7)->id, 8);
    m.setQuery(u"  TeA-9 "_s); // trimmed, case ignored, inside the SKU
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.productAt(0)->id, 62);
    EXPECT_EQ(m.exactIndex(), -1);
    m.setQuery(u"8900"_s); // a scanned barcode: its product first, named exact
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.productAt(0)->id, 62);
    EXPECT_EQ(m.exactIndex(), 0);
    EXPECT_EQ(m.productAt(1)->id, 61);
    EXPECT_EQ(m.data(m.index(0), ProductSearchModel::SubtitleRole).toString(), u"abc-TEA-9 · 8900"_s);
    m.setQuery(u"plain"_s);
    EXPECT_TRUE(m.data(m.index(0), ProductSearchModel::SubtitleRole).toString().isEmpty());
    m.setQuery(u"nothing"_s);
    EXPECT_EQ(m.rowCount(), 0);
}

Customer person(qint64 id, const QString& name, const QString& type = u"customer"_s)
{
    Customer c;
    c.id = id;
    c.name = name;
    c.contactType = type;
    return c;
}

TEST(CustomerPicker, LimitsKindsSubtitlesAndDues)
{
    CustomerPickerModel m;
    std::vector<Customer> rows;
    for (int i = 1; i <= 60; ++i)
        rows.push_back(person(i, u"Karim %1"_s.arg(i)));
    rows.push_back(person(61, u"Karim Supplier"_s, u"supplier"_s));
    rows.push_back(person(62, u"Karim Both"_s, u"both"_s));
    m.setContacts(rows);
    EXPECT_EQ(m.rowCount(), 50);
    m.setQuery(u"karim"_s);
    EXPECT_EQ(m.rowCount(), 20);
    m.setQuery(u"karim s"_s);
    EXPECT_EQ(m.rowCount(), 0); // a supplier is never offered
    m.setQuery(u"both"_s);
    EXPECT_EQ(m.rowCount(), 1);

    Customer c = person(70, u"Rahim"_s);
    c.address = u"Mirpur 10"_s;
    c.areaZone = u"  "_s;
    c.phone = u"01711"_s;
    EXPECT_EQ(CustomerPickerModel::subtitleOf(c), u"Mirpur 10 · 01711"_s); // a blank area gives way to the address
    c.areaZone = u"Dhanmondi"_s;
    EXPECT_EQ(CustomerPickerModel::subtitleOf(c), u"Dhanmondi · 01711"_s);
    EXPECT_TRUE(CustomerPickerModel::subtitleOf(person(71, u"X"_s)).isEmpty());
    EXPECT_TRUE(CustomerPickerModel::dueText(0.004).isEmpty());
    EXPECT_FALSE(CustomerPickerModel::dueText(-250).contains(u'-'));

    c.openingBalance = 40;
    EXPECT_DOUBLE_EQ(m.dueOf(c), 40); // no entry in the dues: the opening balance
    m.setDues({{70, -250.0}});
    EXPECT_DOUBLE_EQ(m.dueOf(c), -250);
}

} // namespace sale_pickers_test
} // namespace brovan
