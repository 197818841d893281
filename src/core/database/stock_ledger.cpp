/*
 * Reads a product's stock, writes the new figure and then logs the movement from the same reading,
 * either directly on a connection or handed to an executor as one piece of work.
 */
#include "core/database/stock_ledger.h"

#include "core/database/db_connection.h"
#include "core/database/db_executor.h"
#include "core/utils/rounding.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

double StockLedger::apply(DbConnection& c, const QString& movementType, qint64 productId, const QString& productName,
    const QString& referenceNo, const QString& referenceType, double signedQuantity)
{
    const auto rows = c.query(u"SELECT current_stock FROM products WHERE id = ?"_s, {productId});
    if (rows.size() != 1)
        throw DatabaseError(DatabaseError::Kind::NoRow, u"no product with id "_s + QString::number(productId));
    const double before = rows.front().at(0).toDouble();
    // The sum without its binary dust: ten sales of 0.1 kg from 1 kg leave nothing, not
    // 1.4e-16 kg "in stock".
    const double after = Rounding::dropQuantityDust(before + signedQuantity);
    c.execute(u"UPDATE products SET current_stock = ? WHERE id = ?"_s, {after, productId});
    // The quantity is logged without its sign, so the direction shows in the two stock figures:
    // selling 3 from 10 logs 3, with 10 before and 7 after.
    c.execute(u"INSERT INTO stock_movements (product_id, product_name, movement_type, reference_type, reference_no, "
              u"quantity, stock_before, stock_after) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {productId, productName, movementType, referenceType, referenceNo, std::fabs(signedQuantity), before, after});
    return after;
}

QCoro::Task<double> StockLedger::apply(DbExecutor& db, QString movementType, qint64 productId, QString productName,
    QString referenceNo, QString referenceType, double signedQuantity)
{
    // The arguments are captured by value, so the work can run after this call has returned; the
    // task gives the new stock.
    return db.run([=](DbConnection& c) {
        return apply(c, movementType, productId, productName, referenceNo, referenceType, signedQuantity);
    });
}

} // namespace brovan
