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
    std::vector<qint64> ids;
    ids.reserve(lines.size());
    for (Companion line : lines) {
        link(line);
        line.id = decltype(line.id)::absent();
        ids.push_back(c.insert(line));
    }
    if (ids.empty())
        return {};
    // The database numbers new rows one after another, so the lines are read back in one
    // range instead of one read each. Should their ids not be exactly that range (other
    // rows of the table written between them), each is read by its own id.
    std::vector<typename Companion::Row> written = c.select(
        Table(), QStringLiteral("WHERE id BETWEEN ? AND ? ORDER BY id"), {ids.front(), ids.back()});
    bool same = written.size() == ids.size();
    for (size_t i = 0; same && i < ids.size(); ++i)
        same = written[i].id == ids[i];
    if (!same) {
        written.clear();
        for (const qint64 id : ids)
            written.push_back(c.selectOne(Table(), QStringLiteral("WHERE id = ?"), {id}));
    }
    return written;
}

} // namespace brovan
