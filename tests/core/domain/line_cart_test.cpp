// The document line cart: what adding a product again does under each rule, and the
// rules every cart shares (prices and quantities refused, removal, totals, the party).
#include "core/domain/line_cart.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace line_cart_test {

Product product(qint64 id, const QString& name)
{
    Product p{};
    p.id = id;
    p.name = name;
    return p;
}

Customer customer(qint64 id)
{
    Customer c{};
    c.id = id;
    c.name = u"Karim"_s;
    return c;
}

// A line type with an extra field, as the sales and purchase carts use: it keeps its default.
struct WideLine {
    qint64 productId = 0;
    QString name;
    double quantity = 0;
    double unitPrice = 0;
    double total = 0;
    double vatRate = 7;
    bool operator==(const WideLine&) const = default;
};

// 2 at 10, then the same product again with 5 at 12, behind a first line of another product.
template <AddAgain Rule>
LineCart<Rule> addedTwice()
{
    LineCart<Rule> cart;
    cart.add(product(9, u"Salt"_s), 1, 20);
    cart.add(product(1, u"Tea"_s), 2, 10);
    cart.add(product(1, u"Tea renamed"_s), 5, 12);
    return cart;
}

TEST(LineCart, AddingAgainFollowsTheRule)
{
    const auto replace = addedTwice<AddAgain::Replace>().state();
    ASSERT_EQ(replace.items.size(), 2u);
    EXPECT_EQ(replace.items[1], (CartLine{1, u"Tea renamed"_s, 5, 12, 60})); // in place, not added to

    const auto oneMore = addedTwice<AddAgain::OneMoreUnit>().state();
    ASSERT_EQ(oneMore.items.size(), 2u);
    EXPECT_EQ(oneMore.items[1], (CartLine{1, u"Tea"_s, 3, 10, 30})); // the price given is ignored

    const auto ignored = addedTwice<AddAgain::Ignore>().state();
    ASSERT_EQ(ignored.items.size(), 2u);
    EXPECT_EQ(ignored.items[1], (CartLine{1, u"Tea"_s, 2, 10, 20}));
    EXPECT_EQ(ignored.items[0].productId, 9); // first-added order in every case
}

TEST(LineCart, RefusedPricesAndQuantitiesChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    LineCart<AddAgain::Replace> cart;
    ASSERT_TRUE(cart.add(product(1, u"Tea"_s), 2, 10));
    const auto before = cart.state();
    for (double price : {-0.01, nan, inf, -inf}) {
        EXPECT_FALSE(cart.add(product(2, u"Sugar"_s), 1, price)) << price;
        EXPECT_FALSE(cart.add(product(1, u"Tea"_s), 1, price)) << price;
        EXPECT_FALSE(cart.updateUnitPrice(1, price)) << price;
    }
    EXPECT_FALSE(cart.add(product(2, u"Sugar"_s), nan, 5));
    EXPECT_FALSE(cart.updateQuantity(1, nan));
    EXPECT_FALSE(cart.updateQuantity(77, 4)); // unknown product
    EXPECT_FALSE(cart.updateUnitPrice(77, 4));
    EXPECT_EQ(cart.state(), before);
    EXPECT_TRUE(cart.add(product(3, u"Free sample"_s), 1, 0)); // a price of 0 is a price
}

TEST(LineCart, QuantityAndPriceRebuildTheLine)
{
    LineCart<AddAgain::Replace> cart;
    cart.add(product(1, u"Tea"_s), 2, 2.5);
    cart.add(product(2, u"Sugar"_s), 1, 4);
    EXPECT_TRUE(cart.updateQuantity(1, 3));
    EXPECT_EQ(cart.state().items[0], (CartLine{1, u"Tea"_s, 3, 2.5, 7.5}));
    EXPECT_TRUE(cart.updateUnitPrice(1, 3));
    EXPECT_DOUBLE_EQ(cart.state().items[0].total, 9);
    EXPECT_TRUE(cart.updateQuantity(1, 0)); // 0 removes the line
    ASSERT_EQ(cart.state().items.size(), 1u);
    EXPECT_EQ(cart.state().items[0].productId, 2);
    EXPECT_TRUE(cart.updateQuantity(2, -1));
    EXPECT_TRUE(cart.state().items.empty());
    EXPECT_FALSE(cart.removeProduct(2));
}

TEST(LineCart, TotalsPartyAndClear)
{
    LineCart<AddAgain::Replace> cart;
    cart.add(product(1, u"Tea"_s), 4, 20);
    cart.add(product(2, u"Sugar"_s), 2, 10);
    EXPECT_TRUE(cart.setDiscount(10));
    EXPECT_TRUE(cart.setTax(5));
    EXPECT_DOUBLE_EQ(cart.state().subTotal(), 100);
    EXPECT_DOUBLE_EQ(cart.state().grandTotal(), 95);
    EXPECT_TRUE(cart.setDiscount(std::numeric_limits<double>::quiet_NaN())); // typed nonsense counts as 0
    EXPECT_DOUBLE_EQ(cart.state().discount, 0);
    EXPECT_TRUE(cart.setDiscount(150)); // no bound: the grand total may go negative
    EXPECT_DOUBLE_EQ(cart.state().grandTotal(), -45);

    EXPECT_TRUE(cart.setParty(customer(5)));
    EXPECT_FALSE(cart.setParty(std::nullopt)); // none keeps the party
    ASSERT_TRUE(cart.state().party);
    EXPECT_EQ(cart.state().party->id, 5);

    EXPECT_TRUE(cart.clear());
    EXPECT_EQ(cart.state(), (LineCart<AddAgain::Replace>::State{}));
    EXPECT_FALSE(cart.state().party);
    EXPECT_DOUBLE_EQ(cart.state().grandTotal(), 0);
    EXPECT_FALSE(cart.clear()); // a fresh cart and a cleared one are the same
}

TEST(LineCart, OtherLineTypesKeepTheirOwnFields)
{
    LineCart<AddAgain::OneMoreUnit, WideLine> cart;
    cart.add(7, u"Rice"_s, 1, 55);
    cart.add(7, u"Rice"_s, 1, 99);
    EXPECT_EQ(cart.state().items[0], (WideLine{7, u"Rice"_s, 2, 55, 110, 7}));
}

} // namespace line_cart_test
} // namespace brovan
