// The two purchase carts: an order's line replaced in place, a note's line added once
// and kept at a received quantity of 0, both emptied for another company's database.
#include "core/database/db_epoch.h"
#include "features/purchases/providers/purchase_carts.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace purchase_carts_test {

// Drives the two process-wide carts directly, with products and suppliers built as plain values
// and no form in between. Each test changes a cart through its instance() and reads the result
// back from state(). Because both carts outlive a test, the fixture clears them before and after
// each one. The last test advances the database epoch and expects both carts to drop their
// supplier and lines.
Product productNamed(qint64 id, const QString& name, double cost)
{
    Product p;
    p.id = id;
    p.name = name;
    p.costPrice = cost;
    return p;
}

Customer supplierNamed(qint64 id)
{
    Customer c;
    c.id = id;
    c.name = u"Supplier"_s;
    return c;
}

class PurchaseCartsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PoCartNotifier::instance().clear();
        GrnCartNotifier::instance().clear();
    }
    // Clearing on the way out as well keeps leftover lines from reaching another suite in the same
    // process.
    void TearDown() override { SetUp(); }
};

TEST_F(PurchaseCartsTest, AnOrderLineIsReplacedInPlaceAndTotalsStayUnrounded)
{
    auto& cart = PoCartNotifier::instance();
    cart.addItemWithDetails(productNamed(1, u"Rice"_s, 0), 3, 33.335);
    cart.addItemWithDetails(productNamed(2, u"Oil"_s, 0), 1, 10);
    cart.addItemWithDetails(productNamed(1, u"Rice"_s, 0), 5, 30); // again: replaced where it was
    ASSERT_EQ(cart.state().items.size(), 2u);
    EXPECT_EQ(cart.state().items[0], (PoCartItem{1, u"Rice"_s, 5, 30, 150}));
    // A negative price and NaN are both ignored, so the line keeps its 10.
    cart.updateUnitPrice(2, -1);
    cart.updateUnitPrice(2, std::nan(""));
    EXPECT_DOUBLE_EQ(cart.state().items[1].unitPrice, 10);
    cart.updateUnitPrice(2, 10.005);
    EXPECT_DOUBLE_EQ(cart.state().items[1].total, 10.005);
    // The discount may exceed the lines: 160.005 - 200 + 1.5 gives -38.495.
    cart.setDiscount(200);
    cart.setTax(1.5);
    EXPECT_DOUBLE_EQ(cart.state().grandTotal(), 150 + 10.005 - 200 + 1.5) << "a negative grand total stays";
    // In the order's cart a quantity of 0 removes the line, unlike in the note's cart.
    cart.updateQuantity(1, 0);
    ASSERT_EQ(cart.state().items.size(), 1u);
    EXPECT_EQ(cart.state().items[0].productId, 2);
}

TEST_F(PurchaseCartsTest, ANoteLineIsAddedOnceAtItsCostAndKeptAtZero)
{
    auto& cart = GrnCartNotifier::instance();
    QSignalSpy changed(&cart, &GrnCartNotifier::changed);
    Product rice = productNamed(1, u"Rice"_s, 40);
    cart.addProduct(rice);
    cart.updateQty(1, 2.5);
    rice.costPrice = 99; // a later cost change does not reach the line
    cart.addProduct(rice); // again: nothing changes
    // One signal came from the first add and one from updateQty; the repeated add emitted none.
    EXPECT_EQ(changed.size(), 2);
    ASSERT_EQ(cart.state().items.size(), 1u);
    // The total is 2.5 x 40 = 100, so the line still uses the cost read when it was added.
    EXPECT_EQ(cart.state().items[0], (GrnCartItem{1, u"Rice"_s, 1, 2.5, 40, 100}));
    cart.updateQty(1, 0);
    ASSERT_EQ(cart.state().items.size(), 1u) << "a quantity of 0 keeps its line";
    EXPECT_DOUBLE_EQ(cart.state().items[0].total, 0);
    cart.addProduct(productNamed(2, u"Salt"_s, 12.25));
    EXPECT_DOUBLE_EQ(cart.state().grandTotal(), 12.25);
    cart.removeProduct(1);
    EXPECT_EQ(cart.state().items.front().productId, 2);
}

TEST_F(PurchaseCartsTest, BothCartsEmptyForAnotherDatabase)
{
    PoCartNotifier::instance().setSupplier(supplierNamed(4));
    PoCartNotifier::instance().addItemWithDetails(productNamed(1, u"Rice"_s, 0), 1, 1);
    GrnCartNotifier::instance().setSupplier(supplierNamed(4));
    GrnCartNotifier::instance().addProduct(productNamed(1, u"Rice"_s, 1));
    // The carts are read straight after this call, with no event loop run, so they must be empty
    // by the time it returns.
    DbEpoch::advance();
    EXPECT_FALSE(PoCartNotifier::instance().state().selectedSupplier.has_value());
    EXPECT_TRUE(PoCartNotifier::instance().state().items.empty());
    EXPECT_FALSE(GrnCartNotifier::instance().state().selectedSupplier.has_value());
    EXPECT_TRUE(GrnCartNotifier::instance().state().items.empty());
}

}} // namespace brovan::purchase_carts_test
