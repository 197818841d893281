#include "core/sync/pull/change_log_sync.h"

#include "core/database/app_database.h"
#include "core/l10n/localization.h"
#include "core/sync/apply/json_coerce.h"
#include "core/database/db_connection.h"
#include "core/sync/apply/parked_change_store.h"
#include "core/sync/push/push_rules.h"
#include "core/sync/status/sync_client_state_dao.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <iterator>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QHash<qint64, int> ChangeLogSync::unsentTries(DbConnection& c)
{
    // Rows failed for good are left out: they are what the reset sets aside.
    QHash<qint64, int> tries;
    for (const SqlRow& r : c.query(u"SELECT id, retry_count FROM sync_queues WHERE is_synced = 0 AND status <> 'failed'"_s))
        tries.insert(r.value(u"id"_s).toLongLong(), r.value(u"retry_count"_s).toInt());
    return tries;
}

bool ChangeLogSync::stillRetrying(const QHash<qint64, int>& before, const QHash<qint64, int>& after)
{
    // Tried and refused for now during the push, with tries left (a row that only waits
    // for another record counts no try, and never holds the reset up).
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.value() > before.value(it.key(), 0) && it.value() < PushRules::retryLimit)
            return true;
    return false;
}

ChangeLogSync::ChangeLogSync(AppDatabase& db, ApiClient& api, ChangeApplierRegistry registry)
    : m_db(db), m_client(api), m_registry(std::make_shared<const ChangeApplierRegistry>(std::move(registry)))
{
}

int ChangeLogSync::seedPriority(const QString& table)
{
    static const QStringList lines{u"invoice_items"_s, u"sales_order_items"_s, u"sales_quotation_items"_s, u"purchase_order_items"_s,
        u"journal_entry_lines"_s, u"samity_savings_transactions"_s, u"samity_loan_installments"_s,
        u"samity_loan_collections"_s, u"ecommerce_order_items"_s, u"restaurant_order_items"_s};
    static const QStringList headers{u"invoices"_s, u"sales_orders"_s, u"sales_quotations"_s, u"purchase_orders"_s, u"payments"_s,
        u"journal_entries"_s, u"samity_savings_accounts"_s, u"samity_loans"_s, u"ecommerce_orders"_s,
        // After the tables they are opened at: a seeded order finds its table.
        u"restaurant_orders"_s};
    if (lines.contains(table))
        return 2;
    if (headers.contains(table))
        return 1;
    return 0;
}

QJsonObject ChangeLogSync::seedChange(const ExportRow& row)
{
    // The keys are converted here, on the thread that parsed the row.
    return withCamelRow(QJsonObject{{u"table"_s, row.table}, {u"op"_s, u"U"_s},
        {u"rowId"_s, jsonTextForm(row.row.value(u"id"_s)).value_or(QString())}, {u"row"_s, row.row}});
}

namespace {

// A page as it arrives, with its rows' keys converted on a pool thread: the writer is
// the slowest step of a pull, and converting there would hold up every page behind it.
QCoro::Task<ChangePage> withCamelRows(QCoro::Task<ChangePage> fetching)
{
    const ChangePage arrived = co_await std::move(fetching);
    QFuture<ChangePage> converting = QtConcurrent::run([arrived] {
        ChangePage page = arrived;
        for (QJsonObject& change : page.changes)
            change = withCamelRow(std::move(change));
        return page;
    });
    co_await converting;
    co_return converting.takeResult();
}

// Change records taken in order and cut into slices of sliceSize.
void cutInto(std::vector<std::vector<QJsonObject>>& slices, std::vector<QJsonObject>& rows, int sliceSize)
{
    for (QJsonObject& row : rows) {
        if (slices.empty() || int(slices.back().size()) >= sliceSize)
            slices.emplace_back().reserve(size_t(sliceSize));
        slices.back().push_back(std::move(row));
    }
    rows.clear();
}

} // namespace

std::vector<std::vector<QJsonObject>> ChangeLogSync::seedSlices(std::vector<ExportRow> rows, int sliceSize)
{
    // Rows of one priority keep the export's order.
    SeedRows byPriority;
    for (const ExportRow& row : rows)
        byPriority[size_t(seedPriority(jsonTextForm(row.table).value_or(QString())))].push_back(seedChange(row));
    std::vector<std::vector<QJsonObject>> slices;
    for (auto& rowsOfPriority : byPriority)
        cutInto(slices, rowsOfPriority, sliceSize);
    return slices;
}

ChangeLogSync::SeedRows ChangeLogSync::seedRowsOf(const QByteArray& text)
{
    SeedRows out;
    for (const ExportRow& row : ChangeLogClient::parseExportNdjson(text))
        out[size_t(seedPriority(jsonTextForm(row.table).value_or(QString())))].push_back(seedChange(row));
    return out;
}

std::vector<ChangeLogSync::Piece> ChangeLogSync::exportPieces(const QByteArray& text, qsizetype pieceBytes)
{
    std::vector<Piece> pieces;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype to = text.size();
        if (from + pieceBytes < text.size()) {
            const qsizetype feed = text.indexOf('\n', from + pieceBytes);
            if (feed >= 0)
                to = feed + 1;
        }
        pieces.push_back({from, to});
        from = to;
    }
    return pieces;
}

QCoro::Task<int> ChangeLogSync::applySeedSlice(std::vector<QJsonObject> slice)
{
    // The slice is tried whole first; when a row fails, it is applied again row by row
    // and the failing rows are parked with it. The worker takes the slice and frees it
    // there: freeing a hundred thousand parsed rows here would hold the interface.
    auto registry = m_registry;
    auto write = m_db.run([registry, &slice](DbConnection& c) {
        const std::vector<QJsonObject> rows = std::move(slice);
        return c.transaction([&](DbConnection& t) {
            const auto failures = applyChanges(t, *registry, rows,
                [](DbConnection& p, const QJsonObject& change, const QString&) { ParkedChangeStore::park(p, change); });
            return int(rows.size() - failures.size());
        });
    });
    co_return co_await std::move(write);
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
    // Taken here for a seed asked for by itself; a run checks its own before it seeds.
    m_session = ScopeTicket{};
    // The head first: whatever changes while the export is produced lies after it.
    auto readHead = m_client.headIfKnown();
    const std::optional<qint64> head = co_await std::move(readHead);
    auto download = m_client.exportText();
    QByteArray text = co_await std::move(download);
    m_session.check();

    // Where the log goes on from once the export is in. The export holds no deletions:
    // a record deleted since this database last followed the log is simply not in it,
    // and its local copy would stay for good. So the log is followed again from the
    // earliest point rows here may be older than: the cursor of a database seeded
    // before (a re-seed after an update), or the head of an earlier seed that was cut
    // off before its end. Replayed changes are applied as any change is; rows made
    // here and unsent edits are kept as the appliers always keep them.
    auto marking = m_db.transaction([head, fallbackCursor](DbConnection& c) {
        qint64 from = head.value_or(fallbackCursor);
        for (const QString& key : {SyncClientStateDao::cursorKey, SyncClientStateDao::seedFromKey}) {
            if (!SyncClientStateDao::get(c, key))
                continue;
            // A value that is no cursor says nothing of where this database stood: the log
            // is followed from its beginning, as a page pull would read it.
            from = std::min(from, SyncClientStateDao::storedCursor(c, key).value_or(0));
        }
        SyncClientStateDao::put(c, SyncClientStateDao::seedFromKey, QString::number(from));
        return from;
    });
    const qint64 resumeFrom = co_await std::move(marking);
    m_session.check();

    // The export is parsed in pieces on the thread pool, several at once, and the rows
    // that nothing else needs first (all but headers and lines) are written as soon as
    // their piece and every earlier one are parsed, while later pieces are still being
    // parsed. Headers, then lines, follow at the end. The slices come out as one cut of
    // the whole export in seed order would give them.
    std::vector<QFuture<SeedRows>> parsing;
    for (const Piece& piece : exportPieces(text, exportPieceBytes)) {
        const qsizetype from = piece.from;
        const qsizetype length = piece.to - piece.from;
        parsing.push_back(QtConcurrent::run(
            [text, from, length] { return seedRowsOf(QByteArray::fromRawData(text.constData() + from, length)); }));
    }
    int applied = 0;
    SeedRows waiting;
    for (QFuture<SeedRows>& piece : parsing) {
        co_await piece;
        m_session.check();
        SeedRows rows = piece.takeResult();
        for (size_t p = 0; p < rows.size(); ++p)
            std::move(rows[p].begin(), rows[p].end(), std::back_inserter(waiting[p]));
        if (waiting[0].size() < size_t(seedSlice))
            continue;
        const auto whole = waiting[0].size() / size_t(seedSlice) * size_t(seedSlice);
        std::vector<QJsonObject> ready(std::make_move_iterator(waiting[0].begin()),
            std::make_move_iterator(waiting[0].begin() + qsizetype(whole)));
        waiting[0].erase(waiting[0].begin(), waiting[0].begin() + qsizetype(whole));
        std::vector<std::vector<QJsonObject>> slices;
        cutInto(slices, ready, seedSlice);
        for (std::vector<QJsonObject>& slice : slices) {
            m_session.check();
            auto write = applySeedSlice(std::move(slice));
            applied += co_await std::move(write);
        }
    }
    // The export's text is let go on a pool thread: handing twenty megabytes back to
    // the system can hold a thread for several milliseconds.
    (void)QtConcurrent::run([doomed = std::move(text)] {});
    std::vector<std::vector<QJsonObject>> rest;
    for (auto& rowsOfPriority : waiting)
        cutInto(rest, rowsOfPriority, seedSlice);
    for (std::vector<QJsonObject>& slice : rest) {
        m_session.check();
        auto write = applySeedSlice(std::move(slice));
        applied += co_await std::move(write);
    }
    m_session.check();
    auto finish = m_db.transaction([resumeFrom](DbConnection& c) {
        SyncClientStateDao::setCursor(c, resumeFrom);
        c.execute(u"DELETE FROM sync_client_state WHERE key = ?"_s, {SyncClientStateDao::seedFromKey});
        SyncClientStateDao::markSeeded(c);
    });
    co_await std::move(finish);
    co_return applied;
}

QCoro::Task<ChangeLogSync::Outcome> ChangeLogSync::run()
{
    m_session = ScopeTicket{};
    Outcome out;
    m_dropped.clear();
    auto firstRetry = retryParked();
    out.count += co_await std::move(firstRetry);
    // Every await can outlast the database (a sign-out, a switch, its end): the ticket is
    // checked before the database is touched again.
    m_session.check();

    // A re-seed keeps the cursor it had should the head be unreadable: the export
    // covers everything before it anyway.
    auto needs = m_db.run([](DbConnection& c) {
        return SyncClientStateDao::needsSeed(c) ? std::optional<qint64>(SyncClientStateDao::cursor(c)) : std::nullopt;
    });
    const std::optional<qint64> before = co_await std::move(needs);
    m_session.check();
    if (before) {
        auto seeding = seed(*before);
        out.count += co_await std::move(seeding);
        m_session.check();
    }

    auto registry = m_registry;
    auto readCursor = m_db.run([](DbConnection& c) { return SyncClientStateDao::cursor(c); });
    qint64 cursor = co_await std::move(readCursor);
    auto fetch = withCamelRows(m_client.pull(cursor));
    while (true) {
        const ChangePage page = co_await std::move(fetch);
        m_session.check();
        if (page.changes.empty())
            break;
        if (std::any_of(page.changes.begin(), page.changes.end(), ChangePage::isReset)) {
            // The server's data was replaced: start again from its export. Should the
            // head be unreadable then, the reset page's cursor is the place to go on from.
            // What this device has not sent yet is pushed first; what still cannot go is
            // set aside by the reset, never emptied away.
            auto triesBefore = m_db.run([](DbConnection& c) { return unsentTries(c); });
            const QHash<qint64, int> before = co_await std::move(triesBefore);
            if (m_beforeReset) {
                auto pushing = m_beforeReset();
                co_await std::move(pushing);
            }
            m_session.check();
            // A row that failed only for now (a busy server, a cut connection) can still
            // go: setting it aside would let the export bring back what was deleted here,
            // or drop an edit, over one bad answer. The reset waits (the cursor stays on
            // its marker) while this push left such a row with tries to spare; each wait
            // spends one, so it ends when the row goes or fails for good.
            auto triesAfter = m_db.run([](DbConnection& c) { return unsentTries(c); });
            const QHash<qint64, int> after = co_await std::move(triesAfter);
            if (stillRetrying(before, after))
                throw std::runtime_error(Localization::instance().t(u"database.reset_waits_for_unsent"_s).toStdString());
            m_session.check();
            auto wipe = m_db.resetSettingAside();
            const std::optional<SetAsideRows> aside = co_await std::move(wipe);
            // This pull emptied the database: it goes on in it, unless the session ended.
            m_session.adoptOwnReset();
            m_session.check();
            out.reset = true;
            if (aside)
                out.setAside = Localization::instance().t(u"database.set_aside_body"_s,
                    {{u"count"_s, aside->total()}, {u"file"_s, QFileInfo(aside->path).fileName()}, {u"list"_s, aside->list()}});
            auto seeding = seed(page.nextCursor);
            out.count += co_await std::move(seeding);
            break;
        }
        if (page.hasMore && page.nextCursor <= cursor)
            throw std::runtime_error("change log: the next cursor does not advance past "
                + std::to_string(cursor) + ", the same page would be fetched again");
        const qint64 next = page.nextCursor;
        // The next page travels while this one is written. Should the write fail, the
        // page fetched ahead is dropped and the cursor stays where it was.
        if (page.hasMore)
            fetch = withCamelRows(m_client.pull(next));
        auto write = m_db.run([registry, &page, next](DbConnection& c) {
            c.transaction([&](DbConnection& t) {
                applyChanges(t, *registry, page.changes,
                    [](DbConnection& p, const QJsonObject& change, const QString&) { ParkedChangeStore::park(p, change); });
                SyncClientStateDao::setCursor(t, next);
            });
        });
        co_await std::move(write);
        out.count += int(page.changes.size());
        if (!page.hasMore)
            break;
        cursor = next;
    }
    // After a reset too: the export is written table by table, so a row that names a
    // record of a later table (a month's charge before its asset) was parked by the seed,
    // and it applies now that the whole export is in.
    m_session.check();
    auto lastRetry = retryParked();
    out.count += co_await std::move(lastRetry);
    m_session.check();
    auto counting = m_db.run([](DbConnection& c) { return ParkedChangeStore::count(c); });
    out.parked = co_await std::move(counting);
    out.dropped = m_dropped;
    co_return out;
}

} // namespace brovan
