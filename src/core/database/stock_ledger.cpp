#include "core/database/stock_ledger.h"

#include "core/database/db_connection.h"
#include "core/database/db_executor.h"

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
    const double after = before + signedQuantity;
    c.execute(u"UPDATE products SET current_stock = ? WHERE id = ?"_s, {after, productId});
    c.execute(u"INSERT INTO stock_movements (product_id, product_name, movement_type, reference_type, reference_no, "
              u"quantity, stock_before, stock_after) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {productId, productName, movementType, referenceType, referenceNo, std::fabs(signedQuantity), before, after});
    return after;
}

QCoro::Task<double> StockLedger::apply(DbExecutor& db, QString movementType, qint64 productId, QString productName,
    QString referenceNo, QString referenceType, double signedQuantity)
{
    return db.run([=](DbConnection& c) {
        return apply(c, movementType, productId, productName, referenceNo, referenceType, signedQuantity);
    });
}

} // namespace brovan
