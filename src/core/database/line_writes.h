#pragma once

#include "core/database/db_connection.h"

#include <QString>
#include <vector>

namespace brovan {

// The lines of a document being written, inside the caller's transaction: each insert
// record gets the new header's id through `link`, loses any id of its own, and is read
// back by the row id the database gave it, in list order (what the outbox payload is
// built from, so the payload says what was stored).
template <class Table, class Companion, class Link>
std::vector<typename Companion::Row> insertLinesReadBack(DbConnection& c, const std::vector<Companion>& lines, Link link)
{
    std::vector<typename Companion::Row> written;
    written.reserve(lines.size());
    for (Companion line : lines) {
        link(line);
        line.id = decltype(line.id)::absent();
        const qint64 lineId = c.insert(line);
        written.push_back(c.selectOne(Table(), QStringLiteral("WHERE id = ?"), {lineId}));
    }
    return written;
}

} // namespace brovan
