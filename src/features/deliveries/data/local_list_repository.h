#pragma once

#include "core/database/app_database.h"
#include "features/deliveries/data/local_row_changes.h"
#include "features/deliveries/data/newest_page_watch.h"

#include <QCoroTask>
#include <QStringList>
#include <QStringView>
#include <atomic>
#include <memory>
#include <span>
#include <vector>

namespace brovan {

// How a local list's table is kept: the outbox type of its record, the column of a row's
// status (or stage) with the outbox type its change is queued as, the column summed per
// status, and the outbox types a delete of a never-pushed record withdraws with its CREATE.
struct LocalListSpec {
    QStringView entityType;
    QStringView statusColumn; // also the change's payload key
    QStringView statusEntity;
    QStringView amountColumn;
    std::span<const QStringView> followUps = {};
};

// What the repositories of the local lists (deliveries, leads, projects) share: their
// database, the live page of the newest rows, the two writes every row of such a list
// has, each as a step on the worker's connection and as an awaitable on the repository's
// database, and the list's figures (`Summary`, which adds up each row's `status` with its
// `amount`). Both writes are one transaction with their outbox row and act on the id,
// reading the row afresh.
template <class Table, const LocalListSpec& List, class Summary, QString Table::Row::*RowStatus,
    double Table::Row::*RowAmount>
class LocalListRepository {
public:
    using Row = typename Table::Row;

    explicit LocalListRepository(AppDatabase& db) : m_db(&db) { }

    // The newest rows up to *window (read again whenever it changes and the list is
    // refreshed) and the tallies per status over the whole table.
    LiveQuery<NewestPage<Row>>* watchPage(std::shared_ptr<std::atomic<int>> window, QObject* parent) const
    {
        return watchNewestPage(
            *m_db, Table(), std::move(window), List.statusColumn.toString(), List.amountColumn.toString(), parent);
    }

    // False when no row has the id (nothing is written or queued).
    QCoro::Task<bool> writeStatus(qint64 id, QString status) const
    {
        return m_db->run([id, status](DbConnection& c) { return writeStatus(c, id, status); });
    }
    // The rows deleted (0 when it was gone).
    QCoro::Task<int> deleteRow(qint64 id) const
    {
        return m_db->run([id](DbConnection& c) { return deleteRow(c, id); });
    }

    // The list's figures over rows already read.
    static Summary summarise(const std::vector<Row>& rows) { return summariseRows<Summary>(rows, RowStatus, RowAmount); }
    // The same figures from the tallies per status.
    static Summary fromTallies(const std::vector<StatusTally>& tallies) { return summariseTallies<Summary>(tallies); }

protected:
    static bool writeStatus(DbConnection& c, qint64 id, const QString& status)
    {
        return setRowField(c, Table(), id, List.statusColumn.toString(), status, List.statusEntity.toString());
    }
    static int deleteRow(DbConnection& c, qint64 id)
    {
        QStringList followUps;
        for (QStringView type : List.followUps)
            followUps << type.toString();
        return deleteListRow(c, Table(), id, List.entityType.toString(), followUps);
    }

    AppDatabase* m_db;
};

} // namespace brovan
