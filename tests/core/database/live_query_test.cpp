#include "core/database/generated/system.g.h"
#include "core/database/live_list_model.h"
#include "db_test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace live_query_test {

using test::await;

class LiveQueryTest : public test::DbTest {
protected:
    // Runs the event loop until pred holds or three seconds pass.
    template <class P>
    bool settle(P pred)
    {
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return pred();
    }
    // Lets queued deliveries arrive, then gives the event loop a little longer.
    void drain()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    LiveQuery<qint64>* countDrafts()
    {
        return db->watchQuery<qint64>(
            [](DbConnection& c) { return c.scalar(u"SELECT count(*) FROM quick_entry_drafts"_s).toLongLong(); },
            db.get());
    }
};

// A burst of writes queued behind each other is followed by one run per query at the
// end, not by one run per write, and the owning thread gets the newest count.
TEST_F(LiveQueryTest, BurstOfWritesIsCoalesced)
{
    open();
    auto* q = countDrafts();
    ASSERT_TRUE(settle([&] { return q->isReady(); }));
    int deliveries = 0;
    QObject::connect(q, &LiveQueryBase::changed, [&] { ++deliveries; });

    std::vector<QCoro::Task<qint64>> writes;
    for (int i = 0; i < 50; ++i)
        writes.push_back(db->insert(QuickEntryDraftsCompanion{.entryText = u"d"_s + QString::number(i)}));
    for (auto& w : writes)
        await(std::move(w));
    EXPECT_TRUE(settle([&] { return q->value() == 50; }));
    drain();
    EXPECT_EQ(q->value(), 50);
    EXPECT_GE(deliveries, 1);
    EXPECT_LE(deliveries, 5);
}

// Stale live queries yield to work that callers hand in: the step after an awaited
// write waits for one query's run at most, and every query still follows the write.
TEST_F(LiveQueryTest, AwaitedWorkGoesAheadOfStaleQueries)
{
    open();
    auto runs = std::make_shared<std::atomic<int>>(0);
    std::vector<LiveQuery<qint64>*> queries;
    for (int i = 0; i < 12; ++i)
        queries.push_back(db->watchQuery<qint64>(
            [runs](DbConnection& c) {
                ++*runs;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return c.scalar(u"SELECT count(*) FROM quick_entry_drafts"_s).toLongLong();
            },
            db.get()));
    ASSERT_TRUE(settle([&] { return std::all_of(queries.begin(), queries.end(), [](auto* q) { return q->isReady(); }); }));

    *runs = 0;
    await(db->insert(QuickEntryDraftsCompanion{.entryText = u"x"_s}));
    const int before = await(db->run([runs](DbConnection&) { return runs->load(); }));
    EXPECT_LE(before, 2);
    EXPECT_TRUE(settle([&] { return std::all_of(queries.begin(), queries.end(), [](auto* q) { return q->value() == 1; }); }));
    EXPECT_EQ(runs->load(), 12);
}

// Writes to tables a query does not read leave it alone; a write to one it reads in a
// join runs it again.
TEST_F(LiveQueryTest, RunsAgainOnlyForTablesItReads)
{
    open();
    auto* q = db->watchQuery<qint64>(
        [](DbConnection& c) {
            return c.scalar(u"SELECT count(*) FROM quick_entry_drafts d, parked_changes p WHERE p.row_id = d.id"_s)
                .toLongLong();
        },
        db.get());
    ASSERT_TRUE(settle([&] { return q->isReady(); }));
    EXPECT_EQ(q->tables(), (QSet<QString>{u"quick_entry_drafts"_s, u"parked_changes"_s}));
    int deliveries = 0;
    QObject::connect(q, &LiveQueryBase::changed, [&] { ++deliveries; });

    await(db->insert(SyncQueuesCompanion::insert(u"CREATE"_s, u"Customer"_s, u"{}"_s)));
    drain();
    EXPECT_EQ(deliveries, 0);

    const qint64 id = await(db->insert(QuickEntryDraftsCompanion{.entryText = u"x"_s}));
    await(db->insert(ParkedChangesCompanion::insert(u"products"_s, QString::number(id), u"{}"_s)));
    EXPECT_TRUE(settle([&] { return q->value() == 1; }));
}

// The value a delivery replaces is let go of on the worker, which made it, not on the
// owning thread between the commit and the screen's update; the new value is the one held.
TEST_F(LiveQueryTest, ReplacedValueIsFreedOnTheWorker)
{
    struct Made {
        qint64 count = 0;
        std::thread::id* freedOn = nullptr;
        ~Made()
        {
            if (freedOn)
                *freedOn = std::this_thread::get_id();
        }
    };
    open();
    auto freedOn = std::make_shared<std::vector<std::thread::id>>(8);
    auto runs = std::make_shared<std::atomic<int>>(0);
    auto* q = db->watchQuery<std::shared_ptr<Made>>(
        [freedOn, runs](DbConnection& c) {
            auto m = std::make_shared<Made>();
            m->count = c.scalar(u"SELECT count(*) FROM quick_entry_drafts"_s).toLongLong();
            m->freedOn = &(*freedOn)[size_t(std::min(runs->fetch_add(1), 7))];
            return m;
        },
        db.get());
    ASSERT_TRUE(settle([&] { return q->isReady(); }));
    const std::thread::id none{};
    await(db->insert(QuickEntryDraftsCompanion{.entryText = u"x"_s}));
    ASSERT_TRUE(settle([&] { return q->value() && q->value()->count == 1; }));
    ASSERT_TRUE(settle([&] { return (*freedOn)[0] != none; }));
    EXPECT_NE((*freedOn)[0], std::this_thread::get_id());
    EXPECT_EQ(q->value()->count, 1);
    EXPECT_EQ((*freedOn)[size_t(*runs - 1)], none);
}

// A worker kept busy never reaches its idle turn: only a few spent values wait for it,
// and the ones past them are let go of at once by the caller, so a long pull cannot pile
// up whole lists in memory.
TEST_F(LiveQueryTest, OnlyAFewSpentValuesWaitForTheWorkersIdleTurn)
{
    struct Spent {
        explicit Spent(std::thread::id* on) : freedOn(on) { }
        Spent(const Spent&) = delete;
        ~Spent() { *freedOn = std::this_thread::get_id(); }
        std::thread::id* freedOn;
    };
    open();
    std::mutex gate;
    std::unique_lock hold(gate);
    std::atomic<bool> started{false};
    db->submit(DbJob{[&](DbConnection&) {
                         started = true;
                         std::lock_guard wait(gate);
                     },
        [](std::exception_ptr) {}});
    ASSERT_TRUE(settle([&] { return started.load(); }));
    std::vector<std::thread::id> freedOn(6);
    for (auto& on : freedOn)
        db->releaseWhenIdle(std::make_shared<Spent>(&on));
    const std::thread::id none{};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(freedOn[i], none) << i << " waits for the worker";
    for (size_t i = 4; i < 6; ++i)
        EXPECT_EQ(freedOn[i], std::this_thread::get_id()) << i << " let go of at once";
    hold.unlock();
    ASSERT_TRUE(settle([&] { return freedOn[3] != none; }));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NE(freedOn[i], std::this_thread::get_id()) << i;
}

// A query made before the first statement waits for the opening; one deleted while its
// run is under way is simply not delivered to.
TEST_F(LiveQueryTest, FollowsTheOpeningAndOutlivesNothing)
{
    db = std::make_unique<AppDatabase>();
    auto* q = countDrafts();
    EXPECT_EQ(db->state(), AppDatabase::State::Opening);
    ASSERT_TRUE(settle([&] { return q->isReady(); }));
    EXPECT_EQ(q->value(), 0);
    EXPECT_EQ(q->error(), QString());

    auto* gone = countDrafts();
    await(db->insert(QuickEntryDraftsCompanion{.entryText = u"x"_s}));
    delete gone;
    EXPECT_TRUE(settle([&] { return q->value() == 1; }));
    drain();
}

// A failing query reports the engine's error and keeps its last value; a manual
// refresh after the cause is gone clears the error.
TEST_F(LiveQueryTest, ErrorIsReportedAndCleared)
{
    open();
    await(db->execute(u"CREATE TABLE scratch (n INTEGER)"_s));
    await(db->execute(u"INSERT INTO scratch VALUES (7)"_s));
    auto* q = db->watchQuery<qint64>(
        [](DbConnection& c) { return c.scalar(u"SELECT n FROM scratch"_s).toLongLong(); }, db.get());
    ASSERT_TRUE(settle([&] { return q->isReady(); }));
    EXPECT_EQ(q->value(), 7);

    await(db->execute(u"DROP TABLE scratch"_s));
    q->refresh();
    ASSERT_TRUE(settle([&] { return !q->error().isEmpty(); }));
    EXPECT_TRUE(q->error().contains(u"scratch"_s)) << q->error().toStdString();
    EXPECT_EQ(q->value(), 7);

    await(db->execute(u"CREATE TABLE scratch (n INTEGER)"_s));
    await(db->execute(u"INSERT INTO scratch VALUES (8)"_s));
    q->refresh();
    EXPECT_TRUE(settle([&] { return q->value() == 8 && q->error().isEmpty(); }));
}

// A list model over a live query tells a view exactly which rows changed, were inserted or
// were removed, so that the view keeps its place; the rows are compared on the worker
// from the second delivery on, and the signals are those of comparing the whole lists.
TEST_F(LiveQueryTest, ListModelSignalsTheRowsThatChanged)
{
    open();
    for (int i = 1; i <= 6; ++i)
        await(db->insert(QuickEntryDraftsCompanion{.id = i * 10, .entryText = u"d"_s + QString::number(i)}));
    auto* q = db->watch(db->quickEntryDrafts(), u"ORDER BY id"_s, {}, db.get());
    LiveListModel model;
    model.bind(q);
    ASSERT_TRUE(settle([&] { return q->isReady(); }));
    QStringList signalled;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex& b) {
        signalled << u"changed %1-%2"_s.arg(a.row()).arg(b.row());
    });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int a, int b) {
        signalled << u"inserted %1-%2"_s.arg(a).arg(b);
    });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int a, int b) {
        signalled << u"removed %1-%2"_s.arg(a).arg(b);
    });
    const auto texts = [&] {
        QStringList t;
        for (int r = 0; r < model.rowCount(); ++r)
            t << model.data(model.index(r), Qt::UserRole + 2).toString();
        return t;
    };
    const auto stored = [&] {
        QStringList t;
        for (const auto& d : await(db->select(db->quickEntryDrafts(), u"ORDER BY id"_s)))
            t << d.entryText;
        return t;
    };
    // Two deliveries, so that the worker has rows to compare with.
    await(db->execute(u"UPDATE quick_entry_drafts SET entry_text = 'd1' WHERE id = 10"_s));
    q->refresh();
    ASSERT_TRUE(settle([&] { return texts() == stored(); }));
    drain();
    signalled.clear();

    // Rows by id: 10, 20, 30, 40, 50, 60 to begin with.
    const struct {
        const char* what;
        QString sql;
        QStringList expected;
    } edits[] = {
        {"one row changed", u"UPDATE quick_entry_drafts SET entry_text = 'x' WHERE id = 30"_s, {u"changed 2-2"_s}},
        {"first and last changed", u"UPDATE quick_entry_drafts SET entry_text = entry_text || '!' WHERE id IN (10, 60)"_s,
            {u"changed 0-5"_s}},
        {"one inserted in the middle", u"INSERT INTO quick_entry_drafts (id, entry_text) VALUES (35, 'new')"_s,
            {u"inserted 3-3"_s}},
        {"one appended", u"INSERT INTO quick_entry_drafts (id, entry_text) VALUES (90, 'e')"_s, {u"inserted 7-7"_s}},
        {"one removed at the start", u"DELETE FROM quick_entry_drafts WHERE id = 10"_s, {u"removed 0-0"_s}},
        {"two removed together", u"DELETE FROM quick_entry_drafts WHERE id IN (35, 40)"_s, {u"removed 2-3"_s}},
        // 20, 30, 50, 60, 90 to 20, 50, 55, 60, 90: two rows in the middle differ.
        {"a row moved by its id", u"UPDATE quick_entry_drafts SET id = 55 WHERE id = 30"_s, {u"changed 1-2"_s}},
        {"nothing changed", u"UPDATE quick_entry_drafts SET entry_text = entry_text WHERE id = 20"_s, {}},
        {"all removed", u"DELETE FROM quick_entry_drafts"_s, {u"removed 0-4"_s}},
        {"rows come back", u"INSERT INTO quick_entry_drafts (id, entry_text) VALUES (1, 'a'), (2, 'b')"_s,
            {u"inserted 0-1"_s}},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        await(db->execute(e.sql));
        q->refresh();
        ASSERT_TRUE(settle([&] { return texts() == stored(); })) << texts().join(u',').toStdString();
        drain();
        EXPECT_EQ(signalled, e.expected) << signalled.join(u"; "_s).toStdString();
        EXPECT_EQ(model.count(), int(stored().size()));
        signalled.clear();
    }

    // A burst of writes whose deliveries the owning thread takes only at its end: the
    // rows it holds are still the stored ones.
    std::vector<QCoro::Task<qint64>> writes;
    for (int i = 0; i < 30; ++i)
        writes.push_back(db->insert(QuickEntryDraftsCompanion{.id = 100 + i, .entryText = u"b"_s + QString::number(i)}));
    for (auto& w : writes)
        await(std::move(w));
    EXPECT_TRUE(settle([&] { return texts() == stored(); })) << texts().join(u',').toStdString();
    EXPECT_EQ(model.count(), 32);
}

} // namespace live_query_test
} // namespace brovan
