#pragma once

#include <QCoroTask>
#include <QtGlobal>

namespace brovan {

class DbConnection;
class DbExecutor;

// The product batches of the local database and the draw of sold quantities from them,
// earliest expiry first.
class BatchRepository {
public:
    // Draws `quantity` of the product from its active batches with stock, earliest
    // expiry first (undated last, then the oldest batch), marks a batch emptied by it
    // "depleted" and queues one "BatchConsume" row naming the batches drawn from. On the
    // worker, inside the caller's transaction (as a savepoint of it), so the draws
    // commit or roll back with the caller's document. Gives the part of the quantity
    // the batches could not cover (0 when they covered it, and for a quantity of 0 or
    // less, which touches nothing).
    static double consumeFromBatches(DbConnection& c, qint64 productId, double quantity);
    // The same, submitted through an executor (the caller's DbTransaction).
    static QCoro::Task<double> consumeFromBatches(DbExecutor& db, qint64 productId, double quantity);
};

} // namespace brovan
