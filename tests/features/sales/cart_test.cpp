/*
 * Checks the cart's arithmetic and its repricing rules without a database: slabs, tiers, typed
 * prices, discounts, VAT and promotions. Each test sets the slabs, promotions or price mode on a
 * fixed pricing source, drives the cart through its public calls and reads the resulting state.
 * The cart owns that source and the fixture keeps a plain pointer to it, so a test can change the
 * pricing between two cart calls and see which calls take the change up and which keep the earlier
 * result.
 */
#include "core/database/db_epoch.h"
#include "features/sales/percent_offer.h"
#include "features/sales/providers/cart_notifier.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace cart_test {

// Pricing values set by the test itself.
class FixedPricing final : public CartPricingSource {
public:
    const std::vector<PriceListItem>& slabs() override { return slabList; }
    const PreparedPromotions& promotions() override { return prepared; }
    QString tradeType() override { return mode; }
    // A fixed noon keeps results from depending on the day the tests run.
    QDateTime now() override { return QDateTime(QDate(2025, 3, 15), QTime(12, 0)); }
    // Replaces the whole prepared set, so an empty list ends every promotion at once; the cart's
    // state shows it only after a call that works promotions out again.
    void setPromotions(std::vector<Promotion> list) { prepared = PreparedPromotions(std::move(list)); }

    std::vector<PriceListItem> slabList;
    PreparedPromotions prepared;
    QString mode = u"retail"_s;
};

// A wholesale price of 0 stands for none set, which the cart answers with the sale price.
Product product(qint64 id, double sale, double wholesale = 0, double vat = 0)
{
    Product p;
    p.id = id;
    p.name = u"Item "_s + QString::number(id);
    p.salePrice = sale;
    p.wholesalePrice = wholesale;
    p.vatRate = vat;
    return p;
}

// The lower bound is inclusive: a slab with min 3 already prices a quantity of 3.
PriceListItem slab(qint64 productId, double min, double price)
{
    PriceListItem s;
    s.productId = productId;
    s.minQty = min;
    s.unitPrice = price;
    return s;
}

// An absent tier and a blank one are different inputs here, though the price cases below expect
// both to follow the shop's mode.
Customer customerWithTier(std::optional<QString> tier)
{
    Customer c;
    c.id = 3;
    c.name = u"Karim"_s;
    c.tier = tier;
    return c;
}

class CartTest : public ::testing::Test {
protected:
    CartTest()
    {
        auto source = std::make_unique<FixedPricing>();
        // The pointer must be taken before the move empties source. It is valid for as long as the
        // cart lives.
        pricing = source.get();
        cart = std::make_unique<CartNotifier>(std::move(source));
    }
    // Uses at(), so a missing line throws instead of reading past the end.
    const InvoiceItemData& line(size_t i) const { return cart->state().items().at(i); }

    FixedPricing* pricing = nullptr;
    std::unique_ptr<CartNotifier> cart;
};

TEST_F(CartTest, EmptyCartHasNoTotalsAndLineOperationsGiveNoPromotion)
{
    EXPECT_DOUBLE_EQ(cart->state().subTotal(), 0);
    EXPECT_DOUBLE_EQ(cart->state().vatAmount(), 0);
    EXPECT_DOUBLE_EQ(cart->state().grandTotal(), 0);
    Promotion bill;
    bill.name = u"Bill"_s;
    bill.type = u"flat"_s;
    bill.value = 20;
    bill.isActive = true;
    pricing->setPromotions({bill});
    // Product 9 was never added. Neither call may create a line or let the flat 20 in force land
    // on an empty cart.
    cart->removeProduct(9);
    cart->updateQuantity(9, 4);
    EXPECT_DOUBLE_EQ(cart->state().promoDiscount(), 0);
    EXPECT_TRUE(cart->state().appliedPromotions().empty());
}

TEST_F(CartTest, SlabsRepriceOnlyWhenABoundaryIsCrossed)
{
    // The slab from 1 wins over the sale price of 120 from the first add on, so 120 is not
    // expected at any step. The third add reaches the slab from 3, and the whole line moves to 90:
    // 3 x 90 = 270.
    pricing->slabList = {slab(1, 1, 100), slab(1, 3, 90)};
    const Product p = product(1, 120);
    cart->addProduct(p);
    cart->addProduct(p);
    EXPECT_DOUBLE_EQ(line(0).unitPrice, 100);
    cart->addProduct(p);
    ASSERT_EQ(cart->state().items().size(), 1u);
    EXPECT_DOUBLE_EQ(line(0).quantity, 3);
    EXPECT_DOUBLE_EQ(line(0).unitPrice, 90);
    EXPECT_DOUBLE_EQ(line(0).total, 270);
    // A price typed in survives adds that stay inside the slab.
    cart->updateUnitPrice(1, 85);
    // Quantities 3 and 4 both fall in the slab from 3, so no boundary is crossed and the typed 85
    // stays: 4 x 85 = 340.
    cart->addProduct(p);
    EXPECT_DOUBLE_EQ(line(0).quantity, 4);
    EXPECT_DOUBLE_EQ(line(0).unitPrice, 85);
    EXPECT_DOUBLE_EQ(line(0).total, 340);
}

// The next add reprices only when the new quantity has a slab price above 0 that
// differs from the price at the old quantity (or there was none there).
struct SlabStepCase {
    const char* what;
    std::vector<PriceListItem> slabs;
    double typedPrice; // set on the line of 2 before the third add
    double expected;
};

class SlabStepCases : public CartTest, public ::testing::WithParamInterface<SlabStepCase> { };

// Two adds bring the line to 2, a price is typed over it, and the third add steps from 2 to 3. The
// expected price shows whether that step kept the typed price or replaced it.
TEST_P(SlabStepCases, ThirdAdd)
{
    const SlabStepCase& c = GetParam();
    pricing->slabList = c.slabs;
    const Product p = product(1, 120);
    cart->addProduct(p);
    cart->addProduct(p);
    cart->updateUnitPrice(1, c.typedPrice);
    cart->addProduct(p);
    EXPECT_DOUBLE_EQ(line(0).quantity, 3) << c.what;
    EXPECT_DOUBLE_EQ(line(0).unitPrice, c.expected) << c.what;
    EXPECT_DOUBLE_EQ(line(0).total, 3 * c.expected) << c.what;
}

// In the first row quantity 2 has no slab and 3 has one at 90, so 90 replaces the typed 85. Slabs
// of 0 or below are passed over and leave 85 alone. In the last row the slab from 1 still covers
// quantity 3, as the next starts at 4, so the price at 2 and at 3 is the same 100 and 85 stays.
INSTANTIATE_TEST_SUITE_P(Table, SlabStepCases,
    ::testing::Values(SlabStepCase{"no slab below, one from 3", {slab(1, 3, 90)}, 85, 90},
        SlabStepCase{"another slab at the same price", {slab(1, 1, 100), slab(1, 3, 100)}, 85, 85},
        SlabStepCase{"a dearer slab", {slab(1, 1, 100), slab(1, 3, 110)}, 85, 110},
        SlabStepCase{"a slab of 0", {slab(1, 1, 100), slab(1, 3, 0)}, 85, 85},
        SlabStepCase{"a negative slab", {slab(1, 1, 100), slab(1, 3, -5)}, 85, 85},
        SlabStepCase{"a negative slab with none below", {slab(1, 3, -5)}, 85, 85},
        SlabStepCase{"no slab at the new quantity", {slab(1, 1, 100), slab(1, 4, 80)}, 85, 85}));

// A slab "from 5 at 95 instead of 100": the same quantity has the same price however it
// was reached (taps on the tile, the line's + and -, a typed quantity), and a quantity
// lowered out of the slab goes back to 100.
TEST_F(CartTest, ASlabPricesTheQuantityHoweverItWasReached)
{
    struct Way {
        const char* what;
        std::function<void(CartNotifier&, const Product&)> reach;
        double quantity, price;
    };
    const Way ways[] = {
        {"five taps", [](CartNotifier& c, const Product& p) { for (int i = 0; i < 5; ++i) c.addProduct(p); }, 5, 95},
        {"one tap and +", [](CartNotifier& c, const Product& p) {
             c.addProduct(p);
             for (int q = 2; q <= 5; ++q)
                 c.updateQuantity(p.id, q);
         }, 5, 95},
        {"typed 5", [](CartNotifier& c, const Product& p) { c.addProduct(p); c.updateQuantity(p.id, 5); }, 5, 95},
        {"typed 7", [](CartNotifier& c, const Product& p) { c.addProduct(p); c.updateQuantity(p.id, 7); }, 7, 95},
        {"5 then -", [](CartNotifier& c, const Product& p) {
             // Going from 5 to 4 leaves the only slab, so the line must return to the sale price
             // of 100 instead of keeping 95.
             c.addProduct(p);
             c.updateQuantity(p.id, 5);
             c.updateQuantity(p.id, 4);
         }, 4, 100},
    };
    const Product p = product(1, 100);
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        // All ways share one cart; without clearing it, the quantity left by one way would add to
        // the next.
        cart->clearCart();
        pricing->slabList = {slab(1, 5, 95)};
        w.reach(*cart, p);
        EXPECT_DOUBLE_EQ(line(0).quantity, w.quantity);
        EXPECT_DOUBLE_EQ(line(0).unitPrice, w.price);
        EXPECT_DOUBLE_EQ(line(0).total, w.quantity * w.price);
    }
}

struct PriceCase {
    const char* what;
    QString mode;
    // The inner optional is the customer's own tier, so an outer value holding an empty inner one
    // is a customer who has no tier.
    std::optional<std::optional<QString>> tier; // outer none: walk-in
    double slabAtOne;                           // 0: slab of price 0; -1: no slab
    double expected;
};

class DefaultPriceCases : public CartTest, public ::testing::WithParamInterface<PriceCase> { };

// The rows fix the order of choice for a new line: a slab price above 0, then the customer's tier
// if it is not blank, then the shop's mode. With sale 100 and wholesale 80, the result tells which
// one decided.
TEST_P(DefaultPriceCases, NewLinePrice)
{
    const PriceCase& c = GetParam();
    pricing->mode = c.mode;
    // A value of 0 adds a real slab priced 0, while -1 leaves the list empty; both must end in the
    // fallback price.
    if (c.slabAtOne >= 0)
        pricing->slabList = {slab(1, 1, c.slabAtOne)};
    if (c.tier)
        cart->setCustomer(customerWithTier(*c.tier));
    cart->addProduct(product(1, 100, 80));
    EXPECT_DOUBLE_EQ(line(0).unitPrice, c.expected) << c.what;
}

// Passing std::nullopt leaves the outer optional empty, but std::optional<QString>() fills it with
// an empty inner one, so the last row does select a customer.
INSTANTIATE_TEST_SUITE_P(Table, DefaultPriceCases,
    ::testing::Values(PriceCase{"slab first", u"wholesale"_s, std::nullopt, 70, 70},
        PriceCase{"slab of 0 falls back", u"retail"_s, std::nullopt, 0, 100},
        PriceCase{"walk-in, wholesale shop", u"wholesale"_s, std::nullopt, -1, 80},
        PriceCase{"retail customer, wholesale shop", u"wholesale"_s, std::optional<QString>(u"retail"_s), -1, 100},
        PriceCase{"wholesale customer, retail shop", u"retail"_s, std::optional<QString>(u"wholesale"_s), -1, 80},
        PriceCase{"blank tier is no tier", u"wholesale"_s, std::optional<QString>(u""_s), -1, 80},
        PriceCase{"blank tier, retail shop", u"retail"_s, std::optional<QString>(u"  "_s), -1, 100},
        PriceCase{"customer without tier follows the shop", u"wholesale"_s, std::optional<QString>(), -1, 80}));

TEST_F(CartTest, NoWholesalePriceMeansTheSalePrice)
{
    pricing->mode = u"wholesale"_s;
    cart->addProduct(product(1, 100, 0));
    EXPECT_DOUBLE_EQ(line(0).unitPrice, 100);
}

TEST_F(CartTest, CustomerChangeKeepsPricesAndPromotion)
{
    Promotion bill;
    bill.name = u"Ten"_s;
    bill.type = u"percent"_s;
    bill.value = 10;
    bill.isActive = true;
    pricing->setPromotions({bill});
    cart->addProduct(product(1, 100, 80));
    EXPECT_DOUBLE_EQ(cart->state().promoDiscount(), 10);
    // The offer is withdrawn while the cart still shows its 10. Choosing a customer or setting a
    // discount must not work promotions out again, and the wholesale tier must not reprice the
    // existing line from 100 to 80.
    pricing->setPromotions({});
    cart->setCustomer(customerWithTier(u"wholesale"_s));
    EXPECT_DOUBLE_EQ(line(0).unitPrice, 100);
    EXPECT_DOUBLE_EQ(cart->state().promoDiscount(), 10);
    ASSERT_TRUE(cart->state().selectedCustomer().has_value());
    cart->setDiscount(5);
    EXPECT_DOUBLE_EQ(cart->state().promoDiscount(), 10);
    // A line change works them out again: the promotion is gone now.
    cart->updateQuantity(1, 2);
    EXPECT_DOUBLE_EQ(cart->state().promoDiscount(), 0);
    EXPECT_TRUE(cart->state().appliedPromotions().empty());
}

TEST_F(CartTest, QuantityAndPriceEdits)
{
    cart->addItemWithDetails(product(1, 100), 2, 50);
    cart->addItemWithDetails(product(2, 10), 1, 10);
    cart->addItemWithDetails(product(1, 100), 3, 40); // in place
    ASSERT_EQ(cart->state().items().size(), 2u);
    EXPECT_EQ(line(0).productId, 1);
    EXPECT_DOUBLE_EQ(line(0).total, 120);

    // The spy starts after the lines are in place, so it counts only the edits below.
    QSignalSpy spy(cart.get(), &CartNotifier::changed);
    const auto before = cart->snapshot();
    // Negative, infinite and NaN prices are refused both on an existing line and for a new
    // product, with no signal sent.
    for (double bad : {-1.0, double(INFINITY), double(NAN)}) {
        cart->updateUnitPrice(1, bad);
        cart->addItemWithDetails(product(3, 1), 1, bad);
    }
    EXPECT_EQ(cart->snapshot(), before); // not even a new state
    EXPECT_EQ(spy.count(), 0);

    // Zero is a valid price, unlike the refused ones above: the line stays with a total of 0 and
    // one change is signalled.
    cart->updateUnitPrice(2, 0);
    EXPECT_DOUBLE_EQ(line(1).total, 0);
    EXPECT_EQ(spy.count(), 1);
    // A quantity of 0 or below removes the line, so product 2 is the only one left for the next
    // call.
    cart->updateQuantity(1, 0);
    ASSERT_EQ(cart->state().items().size(), 1u);
    cart->updateQuantity(2, -3);
    EXPECT_TRUE(cart->state().items().empty());
}

TEST_F(CartTest, DiscountIsSpreadBeforeVat)
{
    cart->addItemWithDetails(product(1, 100, 0, 15), 1, 100);
    cart->addItemWithDetails(product(2, 300, 0, 0), 1, 300);
    cart->setDiscount(40);
    // The 40 is a tenth of the 400 gross, so each line gives up 10 percent. The first falls from
    // 100 to 90 and its 15 percent VAT is 13.5; the second carries no VAT. The total is 400 - 40 +
    // 13.5 = 373.5.
    const auto lines = CartState::vatLines(cart->state().items(), 40);
    EXPECT_DOUBLE_EQ(lines[0].discountPct, 10);
    EXPECT_DOUBLE_EQ(splitVatLine(lines[0]).vat, 13.5);
    EXPECT_DOUBLE_EQ(cart->state().subTotal(), 400);
    EXPECT_DOUBLE_EQ(cart->state().vatAmount(), 13.5);
    EXPECT_DOUBLE_EQ(cart->state().grandTotal(), 373.5);
}

// A discount beyond the gross takes the line to nothing, never below: no negative VAT,
// no negative total (the server stores such a sale at 0 too).
TEST_F(CartTest, DiscountAboveTheGrossTakesTheLineToNothing)
{
    cart->addItemWithDetails(product(1, 100, 0, 15), 1, 100);
    cart->setDiscount(150);
    // 150 off a gross of 100 would be 150 percent; the share stops at 100, which leaves nothing to
    // tax.
    EXPECT_DOUBLE_EQ(CartState::vatLines(cart->state().items(), 150)[0].discountPct, 100);
    EXPECT_DOUBLE_EQ(cart->state().vatAmount(), 0);
    EXPECT_DOUBLE_EQ(cart->state().grandTotal(), 0);
}

TEST_F(CartTest, PromotionOnThreeThirdsGivesTenAndEntersTheTotals)
{
    pricing->setPromotions({test::percentOffer(u"Ten"_s, 1, 10)});
    cart->addItemWithDetails(product(1, 33.33), 3, 33.33);
    // Three at 33.33 make 99.99, and a tenth of that, 9.999, is rounded to 10.00. The total is
    // then 99.99 - 10 = 89.99.
    EXPECT_DOUBLE_EQ(cart->state().promoDiscount(), 10.00);
    ASSERT_EQ(cart->state().appliedPromotions().size(), 1u);
    EXPECT_EQ(cart->state().appliedPromotions()[0], (AppliedPromotion{u"Ten"_s, 10}));
    EXPECT_DOUBLE_EQ(cart->state().subTotal(), 99.99);
    EXPECT_DOUBLE_EQ(cart->state().grandTotal(), 89.99);
}

// With an offer in force, a cart worth nothing (a free sample, or every line priced 0)
// gets no promotion and its lines none of their own; a line worth something later
// takes the offer again.
TEST_F(CartTest, AnOfferInForceLeavesACartWorthNothingWithoutPromotion)
{
    pricing->setPromotions({test::percentOffer(u"Ten"_s, 1, 10)});
    // The three ways to a worthless cart are a sale price of 0, a price of 0 given with the line,
    // and priced lines lowered to 0 afterwards. The last must also drop the promotion it had while
    // it was worth something.
    const std::function<void(CartNotifier&)> ways[] = {
        [](CartNotifier& c) { c.addProduct(product(1, 0)); },
        [](CartNotifier& c) { c.addItemWithDetails(product(2, 50), 2, 0); },
        [](CartNotifier& c) {
            c.addProduct(product(1, 100));
            c.addProduct(product(2, 50));
            c.updateUnitPrice(1, 0);
            c.updateUnitPrice(2, 0);
        },
    };
    for (size_t i = 0; i < std::size(ways); ++i) {
        SCOPED_TRACE(i);
        cart->clearCart();
        ways[i](*cart);
        // Without this check an empty cart would pass the loop over its lines untested.
        ASSERT_FALSE(cart->state().items().empty());
        EXPECT_DOUBLE_EQ(cart->state().promoDiscount(), 0);
        EXPECT_TRUE(cart->state().appliedPromotions().empty());
        for (const InvoiceItemData& l : cart->state().items())
            EXPECT_DOUBLE_EQ(l.promoDiscount, 0);
        EXPECT_DOUBLE_EQ(cart->state().grandTotal(), 0);
    }
    // Works on the cart the last way left behind, with products 1 and 2 both at 0. Raising the
    // first to 100 brings back a promotion of 10, all of it on that line, as the other is still
    // worth nothing.
    cart->updateUnitPrice(1, 100);
    EXPECT_DOUBLE_EQ(cart->state().promoDiscount(), 10);
    EXPECT_DOUBLE_EQ(line(0).promoDiscount, 10);
    EXPECT_DOUBLE_EQ(line(1).promoDiscount, 0);
}

TEST_F(CartTest, AReplacedOrResetDatabaseEmptiesTheCart)
{
    cart->setCustomer(customerWithTier(std::nullopt));
    cart->addProduct(product(1, 100));
    cart->setDiscount(5);
    // The cart must react within this call, as the checks follow with no event loop run in
    // between. Lines, customer and discount all go together.
    DbEpoch::advance();
    EXPECT_TRUE(cart->state().items().empty());
    EXPECT_FALSE(cart->state().selectedCustomer().has_value());
    EXPECT_DOUBLE_EQ(cart->state().discount(), 0);
}

} // namespace cart_test
} // namespace brovan
