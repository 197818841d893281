#include "features/sales/providers/cart_notifier.h"

#include "core/database/app_database.h"
#include "core/database/db_epoch.h"
#include "core/utils/assign.h"
#include "core/network/money_write.h"
#include "features/sales/data/held_carts_store.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

bool isUsablePrice(double price)
{
    return std::isfinite(price) && price >= 0;
}

// The same sale: lines, customer (by local id) and manual discount as they were.
// Promotions follow from the lines.
bool cartIsSameSale(const CartState& a, const CartState& b)
{
    const auto customerOf = [](const CartState& s) {
        return s.selectedCustomer() ? std::optional<qint64>(s.selectedCustomer()->id) : std::nullopt;
    };
    return a.items() == b.items() && customerOf(a) == customerOf(b) && a.discount() == b.discount();
}

std::unique_ptr<CartNotifier>& cartSlot()
{
    static std::unique_ptr<CartNotifier> cart;
    return cart;
}

} // namespace

CartNotifier::CartNotifier(std::unique_ptr<CartPricingSource> pricing, QObject* parent)
    : QObject(parent), m_pricing(pricing ? std::move(pricing) : std::make_unique<LiveCartPricing>()),
      m_state(std::make_shared<const CartState>())
{
    // Local contact and product ids mean nothing in another company's file.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, &CartNotifier::dropForNewDatabase);
}

CartNotifier::~CartNotifier() = default;

void CartNotifier::keepPricingLoaded()
{
    m_pricing->keepLoaded();
}

double CartNotifier::defaultPrice(const Product& product)
{
    const auto slab = slabPrice(m_pricing->slabs(), product.id, 1);
    if (slab && *slab > 0)
        return *slab;
    return listPrice(product);
}

double CartNotifier::listPrice(const Product& product) const
{
    const auto& customer = m_state->selectedCustomer();
    const std::optional<QString> tier = customer ? customer->tier : std::nullopt;
    if (pricesWholesale(tier, m_pricing->tradeType()) && product.wholesalePrice > 0)
        return product.wholesalePrice;
    return product.salePrice;
}

void CartNotifier::setQuantityRepriced(InvoiceItemData& line, double quantity) const
{
    const auto& slabs = m_pricing->slabs();
    // A slab of no price (0 or below) prices nothing: the line keeps its price.
    const auto atOld = slabPrice(slabs, line.productId, line.quantity);
    const auto atNew = slabPrice(slabs, line.productId, quantity);
    if (atNew) {
        if (*atNew > 0 && atNew != atOld)
            line.unitPrice = *atNew;
    } else if (atOld && *atOld > 0 && line.listPrice > 0) {
        line.unitPrice = line.listPrice;
    }
    line.quantity = quantity;
    line.total = quantity * line.unitPrice;
}

void CartNotifier::addProduct(const Product& product)
{
    std::vector<InvoiceItemData> items = m_state->items();
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& l) { return l.productId == product.id; });
    if (it == items.end()) {
        const double price = defaultPrice(product);
        InvoiceItemData line{product.id, product.name, 1, price, price, product.vatRate};
        line.listPrice = listPrice(product);
        items.push_back(std::move(line));
    } else {
        // Only crossing into another slab reprices: a price typed in by the user stays.
        if (!(it->listPrice > 0))
            it->listPrice = listPrice(product);
        setQuantityRepriced(*it, it->quantity + 1);
    }
    commitLines(std::move(items));
}

void CartNotifier::addItemWithDetails(const Product& product, double quantity, double unitPrice)
{
    if (!isUsablePrice(unitPrice))
        return;
    std::vector<InvoiceItemData> items = m_state->items();
    InvoiceItemData line{product.id, product.name, quantity, unitPrice, quantity * unitPrice, product.vatRate};
    line.listPrice = listPrice(product);
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& l) { return l.productId == product.id; });
    if (it == items.end())
        items.push_back(std::move(line));
    else
        *it = std::move(line);
    commitLines(std::move(items));
}

void CartNotifier::loadStoredLines(std::vector<InvoiceItemData> items)
{
    commitLines(std::move(items));
}

void CartNotifier::updateQuantity(qint64 productId, double quantity)
{
    // A quantity that is no number at all changes nothing (it would price the line at NaN).
    if (std::isnan(quantity) || std::isinf(quantity))
        return;
    if (quantity <= 0) {
        removeProduct(productId);
        return;
    }
    std::vector<InvoiceItemData> items = m_state->items();
    for (auto& l : items)
        if (l.productId == productId)
            setQuantityRepriced(l, quantity);
    commitLines(std::move(items));
}

std::optional<double> CartNotifier::unitPriceAt(qint64 productId, double quantity) const
{
    for (const InvoiceItemData& l : m_state->items())
        if (l.productId == productId) {
            InvoiceItemData priced = l;
            setQuantityRepriced(priced, quantity);
            return priced.unitPrice;
        }
    return std::nullopt;
}

void CartNotifier::updateUnitPrice(qint64 productId, double unitPrice)
{
    if (!isUsablePrice(unitPrice))
        return;
    std::vector<InvoiceItemData> items = m_state->items();
    for (auto& l : items)
        if (l.productId == productId) {
            l.unitPrice = unitPrice;
            l.total = l.quantity * unitPrice;
        }
    commitLines(std::move(items));
}

void CartNotifier::removeProduct(qint64 productId)
{
    std::vector<InvoiceItemData> items = m_state->items();
    std::erase_if(items, [productId](const auto& l) { return l.productId == productId; });
    commitLines(std::move(items));
}

void CartNotifier::setCustomer(std::optional<Customer> customer)
{
    publish(m_state->withCustomer(std::move(customer)));
}

void CartNotifier::setDiscount(double amount)
{
    publish(m_state->copyWith(std::nullopt, amount));
}

void CartNotifier::clearCart()
{
    // The next customer's sale, even when its lines turn out the same.
    publish(CartState(), true);
}

void CartNotifier::commitLines(std::vector<InvoiceItemData> items)
{
    const PreparedPromotions& promotions = m_pricing->promotions();
    double promo = 0;
    std::vector<AppliedPromotion> applied;
    if (promotions.isEmpty()) {
        // Nothing to work out: the state keeps its (empty) promotion figures.
        promo = 0;
    } else {
        std::vector<PromotionLine> lines;
        lines.reserve(items.size());
        // A stored document's line that the user has not changed keeps the price it was
        // sold at: promotions price only the lines added or changed.
        for (const auto& l : items)
            if (!l.asStored())
                lines.push_back({l.productId, l.quantity, l.unitPrice});
        PromotionOutcome outcome = promotions.apply(lines, m_pricing->now());
        promo = outcome.total;
        applied = std::move(outcome.applied);
        size_t next = 0;
        for (auto& l : items)
            l.promoDiscount = l.asStored() ? 0.0 : outcome.lineDiscounts[next++];
    }
    if (promotions.isEmpty())
        for (auto& l : items)
            l.promoDiscount = 0;
    publish(m_state->copyWith(std::move(items), std::nullopt, promo, std::move(applied)));
}

void CartNotifier::beginCheckout()
{
    if (assignIfChanged(m_checkoutRunning, true))
        emit checkoutRunningChanged();
}

void CartNotifier::endCheckout()
{
    if (assignIfChanged(m_checkoutRunning, false))
        emit checkoutRunningChanged();
}

QString CartNotifier::saleKey()
{
    return u"counter-sale|cart"_s;
}

bool CartNotifier::saleInDoubt() const
{
    return MoneyWrites::inDoubt(saleKey());
}

QString CartNotifier::formSaleKey()
{
    return u"new-sale|cart"_s;
}

bool CartNotifier::frozen() const
{
    // A new sale in doubt locks the lines it was sent with; a cart emptied since (a
    // restart) is free, and its next sale is told apart from the held one when sent.
    return m_checkoutRunning || saleInDoubt() || (!m_state->items().empty() && MoneyWrites::inDoubt(formSaleKey()));
}

void CartNotifier::noteDoubtMoved()
{
    emit doubtChanged();
}

void CartNotifier::startRevision()
{
    ++m_revision;
}

void CartNotifier::dropForNewDatabase()
{
    startRevision();
    m_state = std::make_shared<const CartState>();
    emit changed();
}

void CartNotifier::publish(CartState next, bool newRevision)
{
    if (frozen())
        return;
    if (newRevision || !cartIsSameSale(*m_state, next))
        startRevision();
    m_state = std::make_shared<const CartState>(std::move(next));
    emit changed();
}

CartNotifier& cartProvider()
{
    auto& cart = cartSlot();
    if (!cart)
        cart = std::make_unique<CartNotifier>();
    cart->keepPricingLoaded();
    return *cart;
}

void keepCartPricingLoaded(AppDatabase& db)
{
    // Held sales name this database's local ids: a reset of it leaves them pointing at
    // rows that are gone (or at other rows once the pull refills the tables).
    QObject::connect(&db, &AppDatabase::wasReset, &db, [&db] { HeldCartsStore::wipeScopeOfDatabase(db.filePath()); });
    if (db.state() == AppDatabase::State::Open) {
        cartProvider().keepPricingLoaded();
        return;
    }
    QObject::connect(&db, &AppDatabase::opened, &db, [] { cartProvider().keepPricingLoaded(); });
}

void resetCartForTests(std::unique_ptr<CartPricingSource> pricing)
{
    cartSlot() = pricing ? std::make_unique<CartNotifier>(std::move(pricing)) : nullptr;
}

} // namespace brovan
