#pragma once

#include "core/database/app_database.h"

#include <QString>
#include <optional>

namespace brovan::hr_watch {

// The HR lists a screen filters by one column (a status, an employee): all of a table's
// rows in `order` ("ORDER BY ..."), or only those whose `column` holds the value given.
template <class Table>
auto rowsWhere(AppDatabase& db, const Table& table, QStringView column, const std::optional<QString>& value,
    const QString& order, QObject* parent)
{
    if (!value)
        return db.watch(table, order, {}, parent);
    return db.watch(table, QStringLiteral("WHERE %1 = ? %2").arg(column, order), {*value}, parent);
}

} // namespace brovan::hr_watch
