#pragma once

#include <QCoroTask>
#include <QString>

namespace brovan {

class DbConnection;
class DbExecutor;

// The one routine through which a local sale, its deletion and a goods receipt move a
// product's stock: current_stock changes by the signed quantity (no floor) and one
// stock_movements row records it with the stock before and after. It opens no
// transaction: callers run it inside the transaction that writes their document.
class StockLedger {
public:
    // On the worker, inside the caller's transaction; gives the new stock. Fails
    // before writing anything when the product does not exist.
    static double apply(DbConnection& c, const QString& movementType, qint64 productId, const QString& productName,
        const QString& referenceNo, const QString& referenceType, double signedQuantity);

    // The same, submitted through an executor (the caller's DbTransaction).
    static QCoro::Task<double> apply(DbExecutor& db, QString movementType, qint64 productId, QString productName,
        QString referenceNo, QString referenceType, double signedQuantity);
};

} // namespace brovan
