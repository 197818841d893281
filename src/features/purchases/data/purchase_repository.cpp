/*
 * Reads purchases from the local database: a live query over the whole list and a single select
 * for one purchase's lines, both ordered by id.
 */
#include "features/purchases/data/purchase_repository.h"

#include "core/database/app_database.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

LiveQuery<std::vector<Purchase>>* PurchaseRepository::watchPurchases(QObject* parent) const
{
    return m_db->watch(PurchasesTable(), u"ORDER BY id"_s, {}, parent);
}

QCoro::Task<std::vector<PurchaseItem>> PurchaseRepository::getPurchaseItems(qint64 purchaseId) const
{
    return m_db->select(PurchaseItemsTable(), u"WHERE purchase_id = ? ORDER BY id"_s, {purchaseId});
}

} // namespace brovan
