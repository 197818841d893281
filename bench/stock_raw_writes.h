#pragma once

// What a 100-line stock adjustment may not exceed twice: the same rows (header, lines,
// the stock of each product, one movement per line and the outbox row) written as plain
// prepared statements in one transaction. Shared by bench/stock_bench and the test
// that enforces the limit (tests/features/inventory/stock/stock_limits_test).
#include "core/database/db_connection.h"

#include <QString>
#include <sqlite3.h>

namespace brovan::bench {

// Inside the caller's transaction; products 1..lines must exist.
inline void rawAdjustmentWrites(DbConnection& c, const QString& adjustmentNo, int lines)
{
    using namespace Qt::Literals::StringLiterals;
    c.execute(u"INSERT INTO stock_adjustments (adjustment_no, reason) VALUES (?, 'correction')"_s, {adjustmentNo});
    const qint64 id = c.lastInsertRowId();
    sqlite3* h = c.handle();
    sqlite3_stmt* line = nullptr;
    sqlite3_stmt* stock = nullptr;
    sqlite3_stmt* move = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO stock_adjustment_items (adjustment_id, product_id, product_name, current_qty, "
                          "adjusted_qty, adjustment_type) VALUES (?, ?, ?, 50, 1, ?)", -1, &line, nullptr);
    sqlite3_prepare_v2(h, "UPDATE products SET current_stock = ? WHERE id = ?", -1, &stock, nullptr);
    sqlite3_prepare_v2(h, "INSERT INTO stock_movements (product_id, product_name, movement_type, reference_type, "
                          "reference_no, quantity, stock_before, stock_after) VALUES (?, ?, 'adjustment', "
                          "'adjustment', ?, 1, 50, 51)", -1, &move, nullptr);
    const QByteArray no = adjustmentNo.toUtf8();
    for (int i = 1; i <= lines; ++i) {
        const QByteArray name = (u"পণ্য Product "_s + QString::number(i)).toUtf8();
        sqlite3_bind_int64(line, 1, id);
        sqlite3_bind_int64(line, 2, i);
        sqlite3_bind_text(line, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(line, 4, i % 2 ? "increase" : "decrease", -1, SQLITE_STATIC);
        sqlite3_step(line);
        sqlite3_reset(line);
        sqlite3_bind_double(stock, 1, 51);
        sqlite3_bind_int64(stock, 2, i);
        sqlite3_step(stock);
        sqlite3_reset(stock);
        sqlite3_bind_int64(move, 1, i);
        sqlite3_bind_text(move, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(move, 3, no.constData(), int(no.size()), SQLITE_TRANSIENT);
        sqlite3_step(move);
        sqlite3_reset(move);
    }
    sqlite3_finalize(line);
    sqlite3_finalize(stock);
    sqlite3_finalize(move);
    c.execute(u"INSERT INTO sync_queues (operation, entity_type, local_id, payload) VALUES ('CREATE', "
              u"'StockAdjustment', ?, '{}')"_s,
        {id});
}

} // namespace brovan::bench
