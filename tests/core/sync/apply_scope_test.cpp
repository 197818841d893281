// What a page of changes works out once (ApplyScope): parents found, dates read, local
// days, whether any delete is queued. Each must stay what a look-up of its own would
// answer: after a change that brought its parent and was rolled back, under another
// thread or an inner scope, under another time zone, for a dish voided here.

#include "applier_test_env.h"
#include "core/sync/apply/column_maps.h"
#include "core/sync/apply/json_coerce.h"
#include "core/sync/apply/mapper_context.h"
#include "core/sync/apply/mapper_reads.h"
#include "core/database/row_format.h"

#include <QTimeZone>
#include <QDateTime>
#include <ctime>
#include <stdexcept>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

// TZ set for the life of the object.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

QJsonObject dayRow(const char* id, const char* employee, const char* date)
{
    return QJsonObject{{u"id"_s, QString::fromUtf8(id)}, {u"employee_id"_s, QString::fromUtf8(employee)},
        {u"date"_s, QString::fromUtf8(date)}};
}

// A change that brings an employee and a day of theirs and then fails is rolled back
// whole; the employee's local id goes to the next employee inserted, and a later day
// naming the first employee must wait for them instead of landing on the other one.
TEST_F(ApplierTest, AParentBroughtByARolledBackChangeIsNotFoundUnderItsOldId)
{
    if (!registry.count(u"attendance"_s))
        GTEST_SKIP() << "no staff tables in this schema";
    const ChangeApplier employees = registry.at(u"employees"_s);
    const ChangeApplier attendance = registry.at(u"attendance"_s);
    qint64 takenBack = 0;
    registry[u"failing_pair"_s] = [&](DbConnection& c, const QString&, const QString&, const QJsonObject&) {
        // Called as the dispatch calls them: with the row's keys in camel case.
        employees(c, u"U"_s, u"e7"_s, snakeToCamelKeys(obj(R"({"id":"e7","full_name":"Brief","employee_number":"E7"})")));
        attendance(c, u"U"_s, u"A7"_s, snakeToCamelKeys(dayRow("A7", "e7", "2026-03-02")));
        takenBack = c.scalar(u"SELECT id FROM employees WHERE remote_id = 'e7'"_s).toLongLong();
        throw std::runtime_error("fails after its rows");
    };
    const std::vector<QJsonObject> page{
        change(u"failing_pair"_s, u"U"_s, u"x"_s, {}),
        change(u"employees"_s, u"U"_s, u"e8"_s, obj(R"({"id":"e8","full_name":"Next","employee_number":"E8"})")),
        change(u"attendance"_s, u"U"_s, u"A9"_s, dayRow("A9", "e7", "2026-03-03")),
    };
    const auto failures = wait(db->transaction([&](DbConnection& c) { return applyChanges(c, registry, page); }));
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].index, 0);
    EXPECT_EQ(failures[1].index, 2);
    EXPECT_TRUE(failures[1].error.endsWith(u"attendance A9: employee e7 not in local DB yet"_s))
        << failures[1].error.toStdString();
    EXPECT_EQ(count(u"SELECT count(*) FROM employees WHERE remote_id = 'e7'"_s), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM attendances WHERE remote_id IN ('A7', 'A9')"_s), 0);
    // The id did go to the next employee (what makes a remembered one dangerous).
    EXPECT_EQ(idOf(u"employees"_s, u"e8"_s), takenBack);
    EXPECT_EQ(count(u"SELECT count(*) FROM attendances WHERE employee_id = ?"_s, {takenBack}), 0);
}

TEST(ApplyScope, TheOutermostScopeOfAThreadHoldsTheState)
{
    EXPECT_EQ(ApplyScope::current(), nullptr);
    {
        const ApplyScope outer;
        ApplyScope::State* state = ApplyScope::current();
        ASSERT_NE(state, nullptr);
        state->parents[u"employees"_s].insert(u"e1"_s, 5);
        {
            const ApplyScope inner;
            EXPECT_EQ(ApplyScope::current(), state);
        }
        // The inner one leaves the page's memory to the outer one.
        ASSERT_EQ(ApplyScope::current(), state);
        EXPECT_EQ(state->parents.value(u"employees"_s).value(u"e1"_s), 5);
        // Another thread has none of it, and a scope of its own there is another.
        ApplyScope::State* there = state;
        ApplyScope::State* ownThere = state;
        std::thread([&] {
            there = ApplyScope::current();
            const ApplyScope own;
            ownThere = ApplyScope::current();
        }).join();
        EXPECT_EQ(there, nullptr);
        EXPECT_NE(ownThere, nullptr);
        EXPECT_NE(ownThere, state);
        EXPECT_EQ(ApplyScope::current(), state);
    }
    EXPECT_EQ(ApplyScope::current(), nullptr);
}

// Dates are stored as the seconds a bound QDateTime gave; under a scope the second
// reading of a text answers from memory and must match; another scope under another
// zone reads the same text again.
TEST(ApplyScope, DatesAsSecondsAreWhatAStoredDateWasInEveryZone)
{
    const QJsonValue values[] = {QJsonValue(u"2026-03-08"_s), QJsonValue(u" 2026-11-01 "_s),
        QJsonValue(u"2026-03-08T02:30:00"_s), QJsonValue(u"2026-03-08T10:00:00+06:00"_s),
        QJsonValue(u"2026-03-08T10:00:00.750Z"_s), QJsonValue(u"1969-12-31T23:59:59.500Z"_s),
        QJsonValue(u"2026-02-30"_s), QJsonValue(u"garbage"_s), QJsonValue(u""_s), QJsonValue(20260308),
        QJsonValue(1772928000), QJsonValue(true), QJsonValue(QJsonValue::Null), QJsonValue(QJsonValue::Undefined)};
    const auto stored = [](const QJsonValue& v) -> std::optional<qint64> {
        const QVariant d = mapper::date(v);
        if (!d.isValid() || d.isNull())
            return std::nullopt;
        return unixSeconds(d.toDateTime());
    };
    std::optional<qint64> dhakaDay;
    for (const char* zone : {"Asia/Dhaka", "America/New_York"}) {
        const ZoneScope tz(zone);
        const ApplyScope scope;
        for (const QJsonValue& v : values)
            for (int round = 0; round < 2; ++round)
                EXPECT_EQ(colmap::dateSeconds(v), stored(v))
                    << zone << " " << QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString();
        // A day is the company's: its midnight in Dhaka, whatever the machine's zone.
        const auto day = colmap::dateSeconds(QJsonValue(u"2026-03-08"_s));
        ASSERT_TRUE(day);
        EXPECT_EQ(*day, QDateTime(QDate(2026, 3, 8), QTime(0, 0), QTimeZone("Asia/Dhaka")).toSecsSinceEpoch()) << zone;
        if (dhakaDay)
            EXPECT_EQ(*day, *dhakaDay); // the same moment as in the first zone
        dhakaDay = day;
        // The company's day of a moment late in it, on the days the machine's clocks go
        // forward and back (New York's): from the company's midnight to the next.
        for (const QDate d : {QDate(2026, 3, 8), QDate(2026, 11, 1), QDate(2026, 6, 1)}) {
            const qint64 evening = QDateTime(d, QTime(23, 30), QTimeZone("Asia/Dhaka")).toSecsSinceEpoch();
            for (int round = 0; round < 2; ++round) {
                const auto [from, to] = colmap::localDayOf(evening);
                EXPECT_EQ(from, QDateTime(d, QTime(0, 0), QTimeZone("Asia/Dhaka")).toSecsSinceEpoch()) << zone;
                EXPECT_EQ(to, QDateTime(d.addDays(1), QTime(0, 0), QTimeZone("Asia/Dhaka")).toSecsSinceEpoch()) << zone;
            }
        }
    }
}

// The attendance day-row adoption uses the company's days: on a machine whose zone moves
// its clocks, a mark late in the company's day on the machine's short and long day is
// found, and the page's dates are the company's midnights in any machine zone.
TEST_F(ApplierTest, DayRowsAreAdoptedByTheCompanysDayInAnyMachineZone)
{
    if (!registry.count(u"attendance"_s))
        GTEST_SKIP() << "no staff tables in this schema";
    const qint64 e1 = idOf(u"employees"_s, u"e1"_s);
    {
        const ZoneScope tz("America/New_York");
        const qint64 spring = exec(u"INSERT INTO attendances (employee_id, date, status) VALUES (?, ?, 'absent')"_s,
            {e1, QDateTime(QDate(2026, 3, 8), QTime(23, 30), QTimeZone("Asia/Dhaka")).toSecsSinceEpoch()});
        const qint64 autumn = exec(u"INSERT INTO attendances (employee_id, date, status) VALUES (?, ?, 'absent')"_s,
            {e1, QDateTime(QDate(2026, 11, 1), QTime(23, 30), QTimeZone("Asia/Dhaka")).toSecsSinceEpoch()});
        const std::vector<QJsonObject> page{
            change(u"attendance"_s, u"U"_s, u"N1"_s, dayRow("N1", "e1", "2026-03-08")),
            change(u"attendance"_s, u"U"_s, u"N2"_s, dayRow("N2", "e1", "2026-11-01")),
            change(u"attendance"_s, u"U"_s, u"N3"_s, dayRow("N3", "e1", "2026-03-09")),
        };
        EXPECT_TRUE(wait(db->transaction([&](DbConnection& c) { return applyChanges(c, registry, page); })).empty());
        EXPECT_EQ(idOf(u"attendances"_s, u"N1"_s), spring);
        EXPECT_EQ(idOf(u"attendances"_s, u"N2"_s), autumn);
        EXPECT_NE(idOf(u"attendances"_s, u"N3"_s), spring);
        EXPECT_EQ(scalar(u"SELECT date FROM attendances WHERE remote_id = 'N3'"_s).toLongLong(),
            QDateTime(QDate(2026, 3, 9), QTime(0, 0), QTimeZone("Asia/Dhaka")).toSecsSinceEpoch());
    }
    {
        const ZoneScope tz("Asia/Dhaka");
        const std::vector<QJsonObject> page{change(u"attendance"_s, u"U"_s, u"D1"_s, dayRow("D1", "e1", "2026-03-09"))};
        EXPECT_TRUE(wait(db->transaction([&](DbConnection& c) { return applyChanges(c, registry, page); })).empty());
        EXPECT_EQ(scalar(u"SELECT date FROM attendances WHERE remote_id = 'D1'"_s).toLongLong(),
            QDateTime(QDate(2026, 3, 9), QTime(0, 0), QTimeZone("Asia/Dhaka")).toSecsSinceEpoch());
    }
}

// A void is how a dish is deleted here: with only a void queued (no delete at all), the
// page's one look at the outbox must still see it, and the dish stays off.
TEST_F(ApplierTest, APageKeepsADishVoidedHereOffWithNoDeleteQueued)
{
    const qint64 order = idOf(u"restaurant_orders"_s, u"ro1"_s);
    const qint64 tea = exec(u"INSERT INTO restaurant_order_items (order_id, name, remote_id) VALUES (?, 'Tea', 'ri-1')"_s, {order});
    exec(u"DELETE FROM restaurant_order_items WHERE id = ?"_s, {tea});
    queue(u"UPDATE"_s, u"RestaurantItemVoid"_s, tea, {{u"remoteId"_s, u"ri-1"_s}, {u"reason"_s, u"burnt"_s}});
    ASSERT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE operation = 'DELETE'"_s), 0);
    const auto item = [](const char* id, const char* name) {
        return change(u"restaurant_order_items"_s, u"U"_s, QString::fromUtf8(id),
            QJsonObject{{u"id"_s, QString::fromUtf8(id)}, {u"orderId"_s, u"ro1"_s}, {u"name"_s, QString::fromUtf8(name)},
                {u"quantity"_s, 1}, {u"unitPrice"_s, 10}});
    };
    const std::vector<QJsonObject> page{item("ri-2", "Cake"), item("ri-1", "Tea")};
    EXPECT_TRUE(wait(db->transaction([&](DbConnection& c) { return applyChanges(c, registry, page); })).empty());
    EXPECT_EQ(count(u"SELECT count(*) FROM restaurant_order_items WHERE remote_id = 'ri-2'"_s), 1);
    EXPECT_EQ(count(u"SELECT count(*) FROM restaurant_order_items WHERE remote_id = 'ri-1'"_s), 0);
}

// Only the converted keys move; where two keys meet, the rule stays: a key sent in camel
// case wins over one converted to it, and of two converted to one key the later in key
// order wins.
TEST(SnakeToCamelKeys, KeysThatMeetKeepTheirRule)
{
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& k : {Case{R"({"a_b":1,"cD":2,"e_f_g":3,"h":4})", R"({"aB":1,"cD":2,"eFG":3,"h":4})"},
             Case{R"({"aB":1,"a_b":2})", R"({"aB":1})"}, Case{R"({"a_b":2,"aB":1})", R"({"aB":1})"},
             Case{R"({"a__b":1,"a_B":2})", R"({"a_B":2})"}, Case{R"({"a_Bc_d":1,"a__bc_d":2})", R"({"a_BcD":2})"},
             Case{R"({"x_y":1,"xY":2,"x__y":3,"z_1":4})", R"({"xY":2,"x_Y":3,"z1":4})"},
             Case{R"({"q_r":1,"s_t":2,"qR":3})", R"({"qR":3,"sT":2})"}}) {
        const QJsonObject in = QJsonDocument::fromJson(k.in).object();
        const QJsonObject want = QJsonDocument::fromJson(k.out).object();
        EXPECT_EQ(snakeToCamelKeys(in), want) << k.in;
    }
}

} // namespace
} // namespace brovan::test
