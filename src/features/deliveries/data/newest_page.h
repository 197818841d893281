#pragma once

#include "core/database/db_connection.h"
#include "core/database/statement.h"

#include <QString>
#include <vector>

namespace brovan {

// The rows of one status (or stage) of a local list: how many, and the sum of its amount.
struct StatusTally {
    QString status;
    int count = 0;
    double sum = 0;
};

// What a local list shows after each change: its newest rows (up to a window that grows
// as the view scrolls) and, over the whole table, the rows per status with their sums,
// from which the list's figures and its length come. Reading a window instead of the
// whole table keeps a write's way to its list short however long the table grows.
template <class Row>
struct NewestPage {
    std::vector<Row> rows; // newest first
    std::vector<StatusTally> tallies;
    int total = 0; // rows in the table
};

// Reads the page on the worker: the newest `window` rows by id, then one grouped pass
// over `statusColumn` summing `amountColumn` (both SQL names of the table).
template <class T>
NewestPage<typename T::Row> readNewestPage(
    DbConnection& c, const T& table, int window, const QString& statusColumn, const QString& amountColumn)
{
    NewestPage<typename T::Row> page;
    page.rows = c.select(table, QStringLiteral("ORDER BY id DESC LIMIT ?"), {window});
    Statement st = c.prepare(QStringLiteral("SELECT %1, COUNT(*), TOTAL(%2) FROM %3 GROUP BY %1")
                                 .arg(statusColumn, amountColumn, table.actualTableName()));
    while (st.step()) {
        StatusTally t{st.value(0).toString(), int(st.readInt64(1, u"count")), st.readDouble(2, u"sum")};
        page.total += t.count;
        page.tallies.push_back(std::move(t));
    }
    return page;
}

// A list's figures from its tallies. `Summary::add(status, count, sum)` takes `count`
// rows of one status whose amounts sum to `sum`: one rule for the tallies and for rows
// read one at a time (a count of 1).
template <class Summary>
Summary summariseTallies(const std::vector<StatusTally>& tallies)
{
    Summary s;
    for (const StatusTally& t : tallies)
        s.add(t.status, t.count, t.sum);
    return s;
}

// The same figures from rows already read: each row counts once, with its own amount.
template <class Summary, class Row>
Summary summariseRows(const std::vector<Row>& rows, QString Row::*status, double Row::*amount)
{
    Summary s;
    for (const Row& row : rows)
        s.add(row.*status, 1, row.*amount);
    return s;
}

} // namespace brovan
