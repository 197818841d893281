#pragma once

#include "core/database/app_database.h"
#include "features/deliveries/data/newest_page.h"

#include <atomic>
#include <memory>

namespace brovan {

// A local list's live page: the newest rows up to *window (read again whenever the table
// changes or the list is refreshed, so a widened window takes effect on the next read)
// and the tallies of `statusColumn` summing `amountColumn` over the whole table.
template <class T>
LiveQuery<NewestPage<typename T::Row>>* watchNewestPage(AppDatabase& db, const T& table,
    std::shared_ptr<std::atomic<int>> window, QString statusColumn, QString amountColumn, QObject* parent)
{
    return db.watchQuery<NewestPage<typename T::Row>>(
        [table = T(table), window = std::move(window), statusColumn = std::move(statusColumn),
            amountColumn = std::move(amountColumn)](DbConnection& c) {
            return readNewestPage(c, table, window->load(), statusColumn, amountColumn);
        },
        parent);
}

} // namespace brovan
