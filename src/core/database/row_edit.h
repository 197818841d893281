#pragma once

#include "core/database/db_connection.h"

#include <QStringList>
#include <optional>

namespace brovan {

// The columns that belong to the sync engine, never to a form: the row's id, its server
// id, the synced flag and the time it was made. A form's copy of them is out of date as
// soon as a push or a pull has run since it was taken.
bool isEngineColumn(QStringView sqlName);

// What an edit did: the row as it is now (re-read after the write) and the SQL names of
// the columns it wrote, in declared order (none: the edit changed nothing).
template <class Row>
struct RowEdit {
    Row row;
    QStringList changed;

    bool changedColumn(QStringView sqlName) const { return changed.contains(sqlName); }
};

// The one way a form saves an edit of a synced row. `loaded` is the row as the form
// read it when it opened, `edited` the same copy with the user's changes: only the
// columns that differ between the two are written, never an engine column, by id onto
// the row as it is in the file now, which is re-read in the same transaction (call it
// inside the caller's transaction, with the outbox row that goes with it). A column that
// a push or a pull changed meanwhile keeps its new value unless the user changed it too.
// No row with that id any more: nothing is written and the answer is empty.
template <class Row>
std::optional<RowEdit<Row>> writeRowEdit(DbConnection& c, const Row& loaded, const Row& edited)
{
    using Table = typename Row::Table;
    const QString byId = QStringLiteral("WHERE id = ?");
    if (!c.selectOneOrNull(Table(), byId, {loaded.id}))
        return std::nullopt;
    const ColumnValues before = loaded.toColumns();
    const ColumnValues after = edited.toColumns();
    ColumnValues writes;
    QStringList names;
    for (qsizetype i = 0; i < after.size() && i < before.size(); ++i) {
        if (isEngineColumn(after[i].first) || after[i].second == before[i].second)
            continue;
        writes << after[i];
        names << after[i].first;
    }
    if (!writes.isEmpty())
        c.updateColumns(Table::staticMeta(), writes, QStringLiteral("id = ?"), {loaded.id});
    return RowEdit<Row>{c.selectOne(Table(), byId, {loaded.id}), names};
}

} // namespace brovan
