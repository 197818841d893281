/*
 * Brings the server's data into the local database and reports how many changes went in, how many
 * stay parked and what was dropped. A run retries the parked rows first, seeds from the full
 * export when the client state asks for it, then applies change pages from the stored cursor until
 * the log ends or a reset page sends it back to the export. The cursor lives in the database and
 * moves only together with the rows it stands for or after a completed seed. The dropped entries
 * gather in m_dropped, which each run clears at its start, so two runs must not overlap on one
 * object.
 */
#include "core/sync/change_log_sync.h"

#include "core/database/app_database.h"
#include "core/sync/json_coerce.h"
#include "core/sync/parked_change_store.h"
#include "core/sync/sync_client_state_dao.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// The registry is kept behind a shared pointer to const: each database job captures its own copy
// of the pointer, so the registry stays alive as long as a job still uses it.
ChangeLogSync::ChangeLogSync(AppDatabase& db, ApiClient& api, ChangeApplierRegistry registry)
    : m_db(db), m_client(api), m_registry(std::make_shared<const ChangeApplierRegistry>(std::move(registry)))
{
}

// Ranks tables so that parents are written before the rows that refer to them: 0 for a table in
// neither list, 1 for headers, 2 for lines. A new line table left out of the lists would rank 0
// and be applied before its header.
int ChangeLogSync::seedPriority(const QString& table)
{
    static const QStringList lines{u"invoice_items"_s, u"sales_order_items"_s, u"purchase_order_items"_s,
        u"journal_entry_lines"_s, u"samity_savings_transactions"_s, u"samity_loan_installments"_s,
        u"samity_loan_collections"_s, u"ecommerce_order_items"_s};
    static const QStringList headers{u"invoices"_s, u"sales_orders"_s, u"purchase_orders"_s, u"payments"_s,
        u"journal_entries"_s, u"samity_savings_accounts"_s, u"samity_loans"_s, u"ecommerce_orders"_s};
    if (lines.contains(table))
        return 2;
    if (headers.contains(table))
        return 1;
    return 0;
}

// Dresses an export row as an update entry of the change log, so the seed and the pages share
// applyChanges and the parking. A row without a usable id gets an empty rowId.
QJsonObject ChangeLogSync::seedChange(const ExportRow& row)
{
    return QJsonObject{{u"table"_s, row.table}, {u"op"_s, u"U"_s},
        {u"rowId"_s, jsonTextForm(row.row.value(u"id"_s)).value_or(QString())}, {u"row"_s, row.row}};
}

// Sorts the indexes, not the rows, by priority and cuts the result into slices: 5 rows with a
// slice size of 2 give slices of 2, 2 and 1, and no rows give no slices. The slice size must be
// positive, as it is also the amount reserved for each slice.
std::vector<std::vector<QJsonObject>> ChangeLogSync::seedSlices(std::vector<ExportRow> rows, int sliceSize)
{
    std::vector<std::pair<int, size_t>> order;
    order.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        order.emplace_back(seedPriority(jsonTextForm(rows[i].table).value_or(QString())), i);
    // Stable: rows of one table keep the export's order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::vector<QJsonObject>> slices;
    for (const auto& [priority, i] : order) {
        if (slices.empty() || int(slices.back().size()) >= sliceSize)
            slices.emplace_back().reserve(size_t(sliceSize));
        slices.back().push_back(seedChange(rows[i]));
    }
    return slices;
}

QCoro::Task<int> ChangeLogSync::retryParked()
{
    auto registry = m_registry;
    auto retry = m_db.run([registry](DbConnection& c) { return ParkedChangeStore::retry(c, *registry); });
    const ParkedChangeStore::RetryOutcome outcome = co_await std::move(retry);
    m_dropped << outcome.dropped;
    co_return outcome.applied;
}

QCoro::Task<int> ChangeLogSync::seed(qint64 fallbackCursor)
{
    // The head first: whatever changes while the export is produced lies after it.
    auto readHead = m_client.headIfKnown();
    const std::optional<qint64> head = co_await std::move(readHead);
    auto download = m_client.exportRows();
    std::vector<ExportRow> rows = co_await std::move(download);
    QFuture<std::vector<std::vector<QJsonObject>>> ordering
        = QtConcurrent::run([rows = std::move(rows)]() mutable { return seedSlices(std::move(rows)); });
    co_await ordering;
    // Held here until the end of the loop, because each write refers to its slice by reference
    // while it is awaited.
    const std::vector<std::vector<QJsonObject>> slices = ordering.takeResult();

    int applied = 0;
    auto registry = m_registry;
    for (const std::vector<QJsonObject>& slice : slices) {
        // The slice is tried whole first; when a row fails, it is applied again row by
        // row and the failing rows are parked with it.
        auto write = m_db.run([registry, &slice](DbConnection& c) {
            return c.transaction([&](DbConnection& t) {
                const auto failures = applyChanges(t, *registry, slice,
                    [](DbConnection& p, const QJsonObject& change, const QString&) { ParkedChangeStore::park(p, change); });
                // Parked rows are not counted: a slice of 100 with 3 failures adds 97.
                return int(slice.size() - failures.size());
            });
        });
        applied += co_await std::move(write);
    }
    const qint64 cursor = head.value_or(fallbackCursor);
    // Cursor and seeded mark are stored in one transaction after the last slice. A seed that
    // breaks off earlier leaves both as they were.
    auto finish = m_db.transaction([cursor](DbConnection& c) {
        SyncClientStateDao::setCursor(c, cursor);
        SyncClientStateDao::markSeeded(c);
    });
    co_await std::move(finish);
    co_return applied;
}

QCoro::Task<ChangeLogSync::Outcome> ChangeLogSync::run()
{
    Outcome out;
    m_dropped.clear();
    auto firstRetry = retryParked();
    out.count += co_await std::move(firstRetry);

    // A re-seed keeps the cursor it had should the head be unreadable: the export
    // covers everything before it anyway.
    auto needs = m_db.run([](DbConnection& c) {
        return SyncClientStateDao::needsSeed(c) ? std::optional<qint64>(SyncClientStateDao::cursor(c)) : std::nullopt;
    });
    if (const std::optional<qint64> before = co_await std::move(needs)) {
        auto seeding = seed(*before);
        out.count += co_await std::move(seeding);
    }

    auto registry = m_registry;
    bool reset = false;
    while (true) {
        auto readCursor = m_db.run([](DbConnection& c) { return SyncClientStateDao::cursor(c); });
        const qint64 cursor = co_await std::move(readCursor);
        auto fetch = m_client.pull(cursor);
        const ChangePage page = co_await std::move(fetch);
        // An empty page ends the loop without storing its cursor.
        if (page.changes.empty())
            break;
        if (std::any_of(page.changes.begin(), page.changes.end(), ChangePage::isReset)) {
            // The server's data was replaced: start again from its export. Should the
            // head be unreadable then, the reset page's cursor is the place to go on from.
            auto wipe = m_db.resetForLogin();
            co_await std::move(wipe);
            auto seeding = seed(page.nextCursor);
            out.count += co_await std::move(seeding);
            reset = true;
            break;
        }
        // The last page may repeat the cursor, but a page that promises more must move it: at
        // cursor 40, a next cursor of 40 with more to come throws instead of looping forever.
        if (page.hasMore && page.nextCursor <= cursor)
            throw std::runtime_error("change log: the next cursor does not advance past "
                + std::to_string(cursor) + ", the same page would be fetched again");
        const qint64 next = page.nextCursor;
        // The changes and the new cursor commit together, so a failure in between can neither skip
        // a page nor leave it half recorded.
        auto write = m_db.run([registry, &page, next](DbConnection& c) {
            c.transaction([&](DbConnection& t) {
                applyChanges(t, *registry, page.changes,
                    [](DbConnection& p, const QJsonObject& change, const QString&) { ParkedChangeStore::park(p, change); });
                SyncClientStateDao::setCursor(t, next);
            });
        });
        co_await std::move(write);
        // Counts the whole page, parked changes included, unlike the seed.
        out.count += int(page.changes.size());
        if (!page.hasMore)
            break;
    }
    // The pages just applied may hold what a parked row was missing, so the parked rows get a
    // second try.
    if (!reset) {
        auto lastRetry = retryParked();
        out.count += co_await std::move(lastRetry);
    }
    auto counting = m_db.run([](DbConnection& c) { return ParkedChangeStore::count(c); });
    out.parked = co_await std::move(counting);
    out.dropped = m_dropped;
    co_return out;
}

} // namespace brovan
