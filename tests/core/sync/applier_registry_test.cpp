// The registry and the dispatch of a change: unknown tables, feature hooks, op and key
// handling, a page applied in one transaction with failures rolled back alone, and no
// twins when two refreshes bring the same new row at once.

#include "applier_test_env.h"
#include "core/sync/apply/parked_change_store.h"

#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

TEST_F(ApplierTest, AChangeForAnUnknownTableTouchesNothing)
{
    const bool applied = wait(db->transaction([this](DbConnection& c) {
        return applyChange(c, registry, change(u"price_list_items"_s, u"U"_s, u"1"_s, obj(R"({"id":"1"})")));
    }));
    EXPECT_FALSE(applied);
    // A table name is only a key: text that looks like SQL is just an unknown table.
    EXPECT_NO_THROW(apply(u"products; DROP TABLE products"_s, obj(R"({"id":"1"})")));
    EXPECT_TRUE(wait(db->run([](DbConnection& c) { return c.tableExists(u"products"_s); })));
}

TEST_F(ApplierTest, AnyOpButDIsAnUpsertAndMissingPartsHaveDefaults)
{
    apply(u"store_brands"_s, obj(R"({"id":"12","name":"A"})"), u"12"_s, u"I"_s);
    apply(u"store_brands"_s, obj(R"({"id":"13","name":"B"})"), u"13"_s);
    EXPECT_EQ(count(u"SELECT count(*) FROM store_brands"_s), 2);
    apply(u"store_brands"_s, {}, u"12"_s, u"D"_s);
    EXPECT_EQ(count(u"SELECT count(*) FROM store_brands"_s), 1);
    EXPECT_EQ(idOf(u"store_brands"_s, u"13"_s) > 0, true);
    // No op at all: an upsert; no row: nothing to write (no server id).
    wait(applyChange(*db, registry, QJsonObject{{u"table"_s, u"store_brands"_s}, {u"rowId"_s, u"14"_s}}));
    EXPECT_EQ(count(u"SELECT count(*) FROM store_brands"_s), 1);
}

TEST_F(ApplierTest, FeatureEntriesJoinAndTheEnginesOwnWin)
{
    int featureCalls = 0;
    int shadowCalls = 0;
    SyncFeatureWiring wiring;
    wiring.applierContributors = [&] {
        return std::vector<SyncFeatureWiring::ApplierContributor>{
            [&](AppDatabase&, SyncFeatureWiring::PendingUpload pending) {
                SyncFeatureWiring::ApplierMap m;
                m[u"samity_members"_s] = [&featureCalls, pending](DbConnection& c, const QString&, const QString&,
                                             const QJsonObject&) {
                    ++featureCalls;
                    EXPECT_FALSE(pending(c, {u"SamityMember"_s}, 1));
                };
                m[u"products"_s] = [&shadowCalls](DbConnection&, const QString&, const QString&, const QJsonObject&) {
                    ++shadowCalls;
                };
                return m;
            }};
    };
    SyncFeatureWiring::replace(wiring);
    SyncService fresh(*db, ApiClient::instance());
    const ChangeApplierRegistry r = changeApplierRegistry(fresh);
    wait(applyChange(*db, r, change(u"samity_members"_s, u"U"_s, u"1"_s, obj(R"({"id":"1"})"))));
    wait(applyChange(*db, r, change(u"products"_s, u"U"_s, u"P1"_s, obj(R"({"id":"P1","name":"x"})"))));
    EXPECT_EQ(featureCalls, 1);
    EXPECT_EQ(shadowCalls, 0);
    EXPECT_GT(idOf(u"products"_s, u"P1"_s), 0);
}

TEST_F(ApplierTest, ARowConvertedAheadReachesTheApplierAsOneConvertedThere)
{
    // "a__1" turns into "a_1" and, converted again, into "a1": the pull converts on its
    // parsing threads, and applying must not convert a second time.
    std::vector<QStringList> seen;
    ChangeApplierRegistry r;
    r[u"probe"_s] = [&seen](DbConnection&, const QString&, const QString&, const QJsonObject& row) {
        QStringList keys = row.keys();
        keys.sort();
        seen.push_back(keys);
    };
    const QJsonObject sent = change(u"probe"_s, u"U"_s, u"1"_s, obj(R"({"id":"1","unit_price":2,"a__1":3})"));
    const QJsonObject ahead = withCamelRow(sent);
    for (const QJsonObject& ch : {sent, ahead, withCamelRow(ahead)})
        wait(db->transaction([&](DbConnection& c) { return applyChange(c, r, ch); }));
    // Parked after conversion, or as sent, and retried later: still converted once.
    for (const QJsonObject& ch : {ahead, sent})
        wait(db->run([&](DbConnection& c) {
            ParkedChangeStore::park(c, ch);
            ParkedChangeStore::retry(c, r);
        }));
    const QStringList expected{u"a_1"_s, u"id"_s, u"unitPrice"_s};
    ASSERT_EQ(seen.size(), 5u);
    for (const QStringList& keys : seen)
        EXPECT_EQ(keys, expected);
}

TEST_F(ApplierTest, APageAppliesInOneTransactionAndAFailureRollsBackAlone)
{
    std::vector<QJsonObject> page{
        change(u"products"_s, u"U"_s, u"P1"_s, obj(R"({"id":"P1","name":"Rice"})")),
        // Fails after nothing: the purchase bill's supplier is missing.
        change(u"invoices"_s, u"U"_s, u"B1"_s, obj(R"({"id":"B1","invoice_type":"purchase","contact_id":"zz"})")),
        // Fails half-way: the insert is refused (no purchase date), nothing of it stays.
        change(u"fixed_assets"_s, u"U"_s, u"F1"_s, obj(R"({"id":"F1","name":"Van"})")),
        change(u"leads"_s, u"U"_s, u"L1"_s, obj(R"({"id":"L1","name":"Lead"})")),
    };
    QStringList parked;
    const auto failures = wait(db->transaction([&](DbConnection& c) {
        return applyChanges(c, registry, page, [&](DbConnection& conn, const QJsonObject& ch, const QString& error) {
            // Parking runs inside the same transaction.
            EXPECT_TRUE(conn.inTransaction());
            parked << ch.value(u"table"_s).toString() + u": "_s + error;
        });
    }));
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].index, 1);
    EXPECT_EQ(failures[1].index, 2);
    EXPECT_EQ(parked.size(), 2);
    EXPECT_TRUE(parked[0].contains(u"purchase B1: supplier zz not in local DB yet"_s)) << parked[0].toStdString();
    EXPECT_GT(idOf(u"products"_s, u"P1"_s), 0);
    EXPECT_GT(idOf(u"leads"_s, u"L1"_s), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM fixed_assets WHERE remote_id = 'F1'"_s), 0);
}

// A page finds each parent and each local day once; what it found stays true while the
// page itself deletes and brings back the parent, a change fails and is rolled back,
// and a day's row made here is adopted.
TEST_F(ApplierTest, APageRemembersOnlyWhatStillStands)
{
    if (!registry.count(u"attendance"_s))
        GTEST_SKIP() << "no staff tables in this schema";
    const qint64 before = idOf(u"employees"_s, u"e1"_s);
    // The server's days and wall times are the shop's (Dhaka), whatever zone the machine is
    // in, and a mark made here is kept at the start of the shop's day, as the program keeps it.
    const QTimeZone dhaka("Asia/Dhaka");
    const qint64 third = QDateTime(QDate(2026, 3, 3), QTime(0, 0), dhaka).toSecsSinceEpoch();
    // A mark of the 3rd made here and not sent yet.
    const qint64 mark = exec(u"INSERT INTO attendances (employee_id, date, status) VALUES (?, ?, 'absent')"_s, {before, third});
    const auto day = [](const char* id, const char* date) {
        return change(u"attendance"_s, u"U"_s, QString::fromUtf8(id),
            QJsonObject{{u"id"_s, QString::fromUtf8(id)}, {u"employee_id"_s, u"e1"_s}, {u"date"_s, QString::fromUtf8(date)}});
    };
    std::vector<QJsonObject> page{
        day("A1", "2026-03-02"),
        change(u"employees"_s, u"D"_s, u"e1"_s, {}),
        day("A2", "2026-03-02"), // the employee is gone: parked
        change(u"employees"_s, u"U"_s, u"e1"_s, obj(R"({"id":"e1","full_name":"Back again","employee_number":"E1"})")),
        day("A3", "2026-03-02"),
        day("A4", "2026-03-03"),
    };
    const auto failures = wait(db->transaction([&](DbConnection& c) { return applyChanges(c, registry, page); }));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].index, 2);
    EXPECT_TRUE(failures[0].error.endsWith(u"attendance A2: employee e1 not in local DB yet"_s)) << failures[0].error.toStdString();
    const qint64 after = idOf(u"employees"_s, u"e1"_s);
    EXPECT_NE(after, before);
    EXPECT_EQ(scalar(u"SELECT employee_id FROM attendances WHERE remote_id = 'A1'"_s).toLongLong(), before);
    EXPECT_EQ(scalar(u"SELECT employee_id FROM attendances WHERE remote_id = 'A3'"_s).toLongLong(), after);
    EXPECT_EQ(count(u"SELECT count(*) FROM attendances WHERE remote_id = 'A2'"_s), 0);
    EXPECT_EQ(scalar(u"SELECT date FROM attendances WHERE remote_id = 'A3'"_s).toLongLong(),
        QDateTime(QDate(2026, 3, 2), QTime(0, 0), dhaka).toSecsSinceEpoch());
    // The mark belonged to the employee deleted meanwhile, so the new one's day is a row
    // of its own; the mark stays as it was.
    EXPECT_EQ(scalar(u"SELECT employee_id FROM attendances WHERE remote_id = 'A4'"_s).toLongLong(), after);
    EXPECT_TRUE(scalar(u"SELECT remote_id FROM attendances WHERE id = ?"_s, {mark}).isNull());

    // The new employee's mark of the 4th made here is adopted by the server's row of that
    // day; a later row of that day (a time of day, the shop's wall time) is a row of its own.
    const qint64 own = exec(u"INSERT INTO attendances (employee_id, date, status) VALUES (?, ?, 'absent')"_s,
        {after, QDateTime(QDate(2026, 3, 4), QTime(0, 0), dhaka).toSecsSinceEpoch()});
    const std::vector<QJsonObject> next{day("A5", "2026-03-04"), day("A6", "2026-03-04T15:30:00")};
    EXPECT_TRUE(wait(db->transaction([&](DbConnection& c) { return applyChanges(c, registry, next); })).empty());
    EXPECT_EQ(idOf(u"attendances"_s, u"A5"_s), own);
    EXPECT_EQ(count(u"SELECT count(*) FROM attendances WHERE employee_id = ? AND remote_id IS NULL"_s, {after}), 0);
    EXPECT_EQ(scalar(u"SELECT date FROM attendances WHERE remote_id = 'A6'"_s).toLongLong(),
        QDateTime(QDate(2026, 3, 4), QTime(15, 30), dhaka).toSecsSinceEpoch());
}

// Two refreshes that bring the same new server row at the same moment: the look-up
// and the insert of each run together on the worker, so the second finds the first.
TEST_F(ApplierTest, ConcurrentRefreshesOfANewRowLeaveNoTwin)
{
    const QJsonObject c1 = change(u"contacts"_s, u"U"_s, u"K1"_s, obj(R"({"id":"K1","name":"Karim"})"));
    const QJsonObject c2 = change(u"contacts"_s, u"U"_s, u"K1"_s, obj(R"({"id":"K1","name":"Karim Uddin"})"));
    auto a = applyChange(*db, registry, c1);
    auto b = applyChange(*db, registry, c2);
    wait(std::move(a));
    wait(std::move(b));
    EXPECT_EQ(count(u"SELECT count(*) FROM customers WHERE remote_id = 'K1'"_s), 1);
    EXPECT_EQ(scalar(u"SELECT name FROM customers WHERE remote_id = 'K1'"_s).toString(), u"Karim Uddin"_s);
}

TEST_F(ApplierTest, TwoLocalRowsWithOneServerIdFailTheChange)
{
    exec(u"INSERT INTO leads (remote_id, name) VALUES ('DUP', 'a')"_s);
    exec(u"INSERT INTO leads (remote_id, name) VALUES ('DUP', 'b')"_s);
    EXPECT_FALSE(applyError(u"leads"_s, obj(R"({"id":"DUP","name":"c"})")).isEmpty());
}

TEST(ApplierErrors, WaitingOnAQueuedEditIsToldApart)
{
    EXPECT_TRUE(isWaitingOnQueuedEdit(
        UnappliableChangeException(u"invoice item 4: parent #2 has a local edit still queued"_s).toString()));
    EXPECT_FALSE(isWaitingOnQueuedEdit(
        UnappliableChangeException(u"invoice_items 4: parent invoice 7 not in local DB yet"_s).toString()));
}

} // namespace
} // namespace brovan::test
