#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// The shop's price lists with their quantity slabs, promotions and monthly sales
// targets, kept locally; lists, promotions and targets reach the server through the
// outbox, slabs stay on this device. Each write and its outbox row are one
// transaction. Deleting a record whose CREATE is unsent withdraws that CREATE; an
// update of a record without a server id is queued all the same and waits for its
// CREATE, so the server ends in the record's last state.
class PricingRepository {
public:
    explicit PricingRepository(AppDatabase& db) : m_db(&db) { }

    // Clears every list's default flag first when the new list is the default.
    QCoro::Task<qint64> createPriceList(bool isDefault, QString name, std::optional<QString> notes) const;
    QCoro::Task<void> setDefault(PriceList list) const;
    // Deletes the list's slabs and the list; gives the lists deleted.
    QCoro::Task<int> deletePriceList(PriceList list) const;
    // A slab is one per (list, product, minimum quantity): the same three replace it.
    QCoro::Task<qint64> addSlab(qint64 priceListId, qint64 productId, QString productName, double minQty,
        double unitPrice) const;
    QCoro::Task<int> removeSlab(qint64 slabId) const;

    QCoro::Task<qint64> createPromotion(
        QString name, QString type, double buyQty, double getQty, double minAmount, double value) const;
    QCoro::Task<void> setPromotionActive(Promotion promotion, bool active) const;
    QCoro::Task<int> deletePromotion(Promotion promotion) const;

    // The shop-wide target of the month (a new one, or the month's existing one
    // updated); gives its local id. A month outside 01..12 is refused
    // (std::invalid_argument): no invoice could ever count towards it.
    QCoro::Task<qint64> setTarget(QString periodMonth, QString salespersonName, double amount) const;
    QCoro::Task<int> deleteTarget(SalesTarget target) const;

    // All lists by name; one list's slabs by minimum quantity; all promotions newest
    // first; all targets by month, latest first.
    LiveQuery<std::vector<PriceList>>* watchPriceLists(QObject* parent) const;
    LiveQuery<std::vector<PriceListItem>>* watchItems(qint64 priceListId, QObject* parent) const;
    LiveQuery<std::vector<Promotion>>* watchPromotions(QObject* parent) const;
    LiveQuery<std::vector<SalesTarget>>* watchTargets(QObject* parent) const;
    // The slabs of the default active list, following the lists and the slabs alike.
    LiveQuery<std::vector<PriceListItem>>* watchDefaultListItems(QObject* parent) const;
    // The promotions in force on today's local date (the platform clock's), worked out
    // again after every change of the promotions and when the local day changes.
    LiveQuery<std::vector<Promotion>>* watchActivePromotions(QObject* parent) const;

    // The slabs of the default active list (empty without one), by minimum quantity;
    // one read. Should two lists carry the flag, the one made first is read.
    QCoro::Task<std::vector<PriceListItem>> defaultListItems() const;
    // The promotions in force on the local day of `at`; one read.
    QCoro::Task<std::vector<Promotion>> activePromotions(QDateTime at) const;

    // The same reads on the worker (the live queries of the providers run these).
    static std::vector<PriceListItem> readDefaultListItems(DbConnection& c);
    static std::vector<Promotion> readSwitchedOnPromotions(DbConnection& c);
    static std::vector<Promotion> readActivePromotions(DbConnection& c, const QDateTime& at);

    // Outbox payloads.
    static QJsonObject priceListCreatePayload(const PriceList& list);
    static QJsonObject promotionCreatePayload(const Promotion& promotion);

private:
    AppDatabase* m_db;
};

} // namespace brovan
