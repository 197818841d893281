#pragma once

#include "core/database/app_database.h"
#include "features/sales/data/receipt_loaders.h"

#include <QCoroTask>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

// One document's own rows: its header and its lines.
template <class Header, class Line> struct ReceiptRows {
    std::optional<Header> header;
    std::vector<Line> lines;
};

// Reads a document's header and its lines (by `lineKey`, in the order they were
// written) in one call on the database worker, so the two never come from different
// states of the tables; a header that is gone fails with the user's text.
template <class HeaderTable, class LineTable>
QCoro::Task<ReceiptRows<typename HeaderTable::Row, typename LineTable::Row>> readReceiptRows(
    AppDatabase* db, qint64 localId, QString lineKey)
{
    using Rows = ReceiptRows<typename HeaderTable::Row, typename LineTable::Row>;
    Rows rows = co_await db->run([localId, lineKey](DbConnection& c) {
        Rows out;
        out.header = c.selectOneOrNull(HeaderTable(), QStringLiteral("WHERE id = ?"), {localId});
        if (out.header)
            out.lines = c.select(LineTable(), QStringLiteral("WHERE ") + lineKey + QStringLiteral(" = ? ORDER BY id"), {localId});
        return out;
    });
    if (!rows.header)
        throw receiptGone();
    co_return rows;
}

} // namespace brovan
