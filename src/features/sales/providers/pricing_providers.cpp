#include "features/sales/providers/pricing_providers.h"

#include "core/database/app_settings_stream.h"
#include "core/database/database_provider.h"
#include "core/database/shared_watch.h"
#include "platform/platform.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace PricingProviders {

PricingRepository pricingRepositoryProvider()
{
    return PricingRepository(databaseProvider());
}

LiveQuery<std::vector<PriceList>>* priceListsStreamProvider()
{
    return sharedWatch<std::vector<PriceList>>(databaseProvider(), u"priceLists"_s,
        [](DbConnection& c) { return c.select(PriceListsTable(), u"ORDER BY name, id"_s); });
}

LiveQuery<std::vector<PriceListItem>>* priceListItemsProvider(qint64 priceListId)
{
    return sharedWatch<std::vector<PriceListItem>>(databaseProvider(), u"priceListItems:"_s + QString::number(priceListId),
        [priceListId](DbConnection& c) {
            return c.select(PriceListItemsTable(), u"WHERE price_list_id = ? ORDER BY min_qty, id"_s, {priceListId});
        });
}

LiveQuery<std::vector<Promotion>>* promotionsStreamProvider()
{
    return sharedWatch<std::vector<Promotion>>(databaseProvider(), u"promotions"_s,
        [](DbConnection& c) { return c.select(PromotionsTable(), u"ORDER BY id DESC"_s); });
}

LiveQuery<std::vector<SalesTarget>>* salesTargetsStreamProvider()
{
    return sharedWatch<std::vector<SalesTarget>>(databaseProvider(), u"salesTargets"_s,
        [](DbConnection& c) { return c.select(SalesTargetsTable(), u"ORDER BY period_month DESC, id"_s); });
}

LiveQuery<std::vector<PriceListItem>>* defaultSlabsProvider()
{
    return sharedWatch<std::vector<PriceListItem>>(
        databaseProvider(), u"defaultSlabs"_s, [](DbConnection& c) { return PricingRepository::readDefaultListItems(c); });
}

LiveQuery<std::vector<Promotion>>* activePromotionsProvider()
{
    return sharedWatch<std::vector<Promotion>>(databaseProvider(), u"switchedOnPromotions"_s,
        [](DbConnection& c) { return PricingRepository::readSwitchedOnPromotions(c); });
}

} // namespace PricingProviders

const std::vector<PriceListItem>& LiveCartPricing::slabs()
{
    auto* q = PricingProviders::defaultSlabsProvider();
    return q->isReady() && q->error().isEmpty() ? q->value() : m_noSlabs;
}

const PreparedPromotions& LiveCartPricing::promotions()
{
    auto* q = PricingProviders::activePromotionsProvider();
    if (m_promotionQuery != q) {
        // Another database: nothing of the last one's promotions holds.
        m_promotionQuery = q;
        m_watching = std::make_unique<QObject>();
        QObject::connect(q, &LiveQueryBase::changed, m_watching.get(), [this] { m_stale = true; });
        m_prepared = PreparedPromotions();
        m_stale = true;
    }
    if (m_stale && q->isReady()) {
        m_prepared = PreparedPromotions(q->error().isEmpty() ? q->value() : std::vector<Promotion>());
        m_stale = false;
    }
    return m_prepared;
}

QString LiveCartPricing::tradeType()
{
    auto* q = settingsStreamProvider();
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
    PricingProviders::defaultSlabsProvider();
    promotions();
    settingsStreamProvider();
}

} // namespace brovan
