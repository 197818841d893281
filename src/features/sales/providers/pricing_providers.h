#pragma once

#include "features/sales/data/pricing_repository.h"
#include "features/sales/data/pricing_rules.h"

#include <QPointer>
#include <QString>
#include <memory>

namespace brovan {

// The pricing values of the process-wide database: each one of the repository's live
// queries, shared by every reader and kept for the life of that database, so a reader
// that only looks (the cart, on every change of its lines) finds a current value and
// never waits. A screen's retry runs one again (invalidate…), which also clears a
// failure; one not made yet is not made by it.
namespace PricingProviders {

PricingRepository pricingRepositoryProvider();
LiveQuery<std::vector<PriceList>>* priceListsStreamProvider();
LiveQuery<std::vector<PriceListItem>>* priceListItemsProvider(qint64 priceListId);
LiveQuery<std::vector<Promotion>>* promotionsStreamProvider();
LiveQuery<std::vector<SalesTarget>>* salesTargetsStreamProvider();
// The slabs of the default active list; it follows the lists and their slabs alike.
LiveQuery<std::vector<PriceListItem>>* defaultSlabsProvider();
// The promotions in force today (local date), worked out again when the day changes;
// the cart still checks each promotion's days at its own time when it prices.
LiveQuery<std::vector<Promotion>>* activePromotionsProvider();

void invalidatePriceListsStream();
void invalidatePriceListItems(qint64 priceListId);
void invalidatePromotionsStream();
void invalidateSalesTargetsStream();
void invalidateDefaultSlabs();
void invalidateActivePromotions();

} // namespace PricingProviders

// What the sales cart reads when its lines change: the default slabs, the
// promotions, the shop's price mode ("retail" when unknown) and the time.
class CartPricingSource {
public:
    virtual ~CartPricingSource() = default;
    virtual const std::vector<PriceListItem>& slabs() = 0;
    virtual const PreparedPromotions& promotions() = 0;
    virtual QString tradeType() = 0;
    virtual QDateTime now() = 0;
    // Starts the queries it reads, so they have loaded by the first change.
    virtual void keepLoaded() { }
};

// The source over the providers above and the settings row of the process-wide
// database. A value not loaded yet (or failed) counts as none; before the database is
// opened nothing is read (the cart never opens it).
class LiveCartPricing final : public CartPricingSource {
public:
    const std::vector<PriceListItem>& slabs() override;
    const PreparedPromotions& promotions() override;
    QString tradeType() override;
    QDateTime now() override;
    void keepLoaded() override;

private:
    QPointer<LiveQueryBase> m_promotionQuery;
    std::unique_ptr<QObject> m_watching; // ends the connection with this source
    PreparedPromotions m_prepared;
    bool m_stale = true;
    const std::vector<PriceListItem> m_noSlabs;
};

} // namespace brovan
