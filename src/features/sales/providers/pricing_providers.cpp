/*
 * Hands out the shared live queries for pricing and, on top of them, the values the cart prices
 * with. A query is found by its database and a name, and the matching invalidate function
 * refreshes it by the same name. LiveCartPricing checks that the database has been opened before
 * it touches a provider, then reads what is loaded without waiting. Promotions are prepared once
 * and kept until their query signals a change or is replaced by another.
 */
#include "features/sales/providers/pricing_providers.h"

#include "core/database/app_settings_stream.h"
#include "core/database/database_provider.h"
#include "core/database/shared_watch.h"
#include "features/sales/providers/shared_repository_watch.h"
#include "platform/platform.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace PricingProviders {

namespace {
// Provider and invalidate function must use the same constant, or a refresh would miss the query
// on show.
const QString kPriceLists = u"priceLists"_s;
const QString kPromotions = u"promotions"_s;
const QString kSalesTargets = u"salesTargets"_s;
const QString kDefaultSlabs = u"defaultSlabs"_s;
const QString kActivePromotions = u"activePromotions"_s;

// The id is part of the name so that lists do not share one query: list 7 is "priceListItems:7".
QString priceListItemsName(qint64 priceListId)
{
    return u"priceListItems:"_s + QString::number(priceListId);
}
} // namespace

PricingRepository pricingRepositoryProvider()
{
    return PricingRepository(databaseProvider());
}

LiveQuery<std::vector<PriceList>>* priceListsStreamProvider()
{
    return sharedRepositoryWatch(kPriceLists, &PricingRepository::watchPriceLists);
}

LiveQuery<std::vector<PriceListItem>>* priceListItemsProvider(qint64 priceListId)
{
    return sharedQuery(databaseProvider(), priceListItemsName(priceListId),
        [priceListId](QObject* parent) { return pricingRepositoryProvider().watchItems(priceListId, parent); });
}

LiveQuery<std::vector<Promotion>>* promotionsStreamProvider()
{
    return sharedRepositoryWatch(kPromotions, &PricingRepository::watchPromotions);
}

LiveQuery<std::vector<SalesTarget>>* salesTargetsStreamProvider()
{
    return sharedRepositoryWatch(kSalesTargets, &PricingRepository::watchTargets);
}

LiveQuery<std::vector<PriceListItem>>* defaultSlabsProvider()
{
    return sharedRepositoryWatch(kDefaultSlabs, &PricingRepository::watchDefaultListItems);
}

LiveQuery<std::vector<Promotion>>* activePromotionsProvider()
{
    return sharedRepositoryWatch(kActivePromotions, &PricingRepository::watchActivePromotions);
}

void invalidatePriceListsStream()
{
    refreshSharedQuery(databaseProvider(), kPriceLists);
}

void invalidatePriceListItems(qint64 priceListId)
{
    refreshSharedQuery(databaseProvider(), priceListItemsName(priceListId));
}

void invalidatePromotionsStream()
{
    refreshSharedQuery(databaseProvider(), kPromotions);
}

void invalidateSalesTargetsStream()
{
    refreshSharedQuery(databaseProvider(), kSalesTargets);
}

void invalidateDefaultSlabs()
{
    refreshSharedQuery(databaseProvider(), kDefaultSlabs);
}

void invalidateActivePromotions()
{
    refreshSharedQuery(databaseProvider(), kActivePromotions);
}

} // namespace PricingProviders

namespace {
// The cart never opens the database: before a session names its company, reading its
// pricing would choose the file of no company. Nothing loaded counts as none.
bool cartMayReadDatabase()
{
    return databaseProvider().state() != AppDatabase::State::Unopened;
}
} // namespace

const std::vector<PriceListItem>& LiveCartPricing::slabs()
{
    if (!cartMayReadDatabase())
        return m_noSlabs;
    auto* q = PricingProviders::defaultSlabsProvider();
    // A query with an error counts as empty even if it is ready. The result is a reference, so the
    // fallback is a member; a local vector would dangle.
    return q->isReady() && q->error().isEmpty() ? q->value() : m_noSlabs;
}

const PreparedPromotions& LiveCartPricing::promotions()
{
    static const PreparedPromotions none;
    if (!cartMayReadDatabase())
        return none;
    auto* q = PricingProviders::activePromotionsProvider();
    if (m_promotionQuery != q) {
        // Another database: nothing of the last one's promotions holds.
        m_promotionQuery = q;
        // Replacing the context object drops the connection to the previous query, which could
        // otherwise still mark this source stale.
        m_watching = std::make_unique<QObject>();
        QObject::connect(q, &LiveQueryBase::changed, m_watching.get(), [this] { m_stale = true; });
        m_prepared = PreparedPromotions();
        m_stale = true;
    }
    // A change just sets the flag, so several changes between two reads cost one preparation.
    // While the query is not ready the flag stays set and a later read tries again.
    if (m_stale && q->isReady()) {
        m_prepared = PreparedPromotions(q->error().isEmpty() ? q->value() : std::vector<Promotion>());
        m_stale = false;
    }
    return m_prepared;
}

QString LiveCartPricing::tradeType()
{
    if (!cartMayReadDatabase())
        return u"retail"_s;
    auto* q = settingsStreamProvider();
    // The settings row itself may be absent, so it is tested before its tradeType is read.
    if (!q->isReady() || !q->value() || q->value()->tradeType.isEmpty())
        return u"retail"_s;
    return q->value()->tradeType;
}

QDateTime LiveCartPricing::now()
{
    return Platform::clock().now();
}

void LiveCartPricing::keepLoaded()
{
    if (!cartMayReadDatabase())
        return;
    // Called to get the queries made, the results being unused; promotions() also connects to its
    // query. Before the database is opened nothing starts, and later reads make the queries
    // themselves.
    PricingProviders::defaultSlabsProvider();
    promotions();
    settingsStreamProvider();
}

} // namespace brovan
