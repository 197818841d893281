#pragma once

#include "core/database/generated/documents.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <vector>

namespace brovan {

class AppDatabase;

// The local purchases. They are written only by the pull (a purchase is recorded on the
// server and arrives through the change log), so this side only reads.
class PurchaseRepository {
public:
    explicit PurchaseRepository(AppDatabase& db) : m_db(&db) { }

    // Every purchase, in table order.
    LiveQuery<std::vector<Purchase>>* watchPurchases(QObject* parent) const;
    // The lines of one purchase, in table order; a one-off read.
    QCoro::Task<std::vector<PurchaseItem>> getPurchaseItems(qint64 purchaseId) const;

private:
    AppDatabase* m_db;
};

} // namespace brovan
