// Rules the server enforces on what it is sent, over HTTP against the stand-in: a leave
// beyond the balance while the balance is enforced, serials or IMEIs that are held
// already or repeated within one batch, and the schedule a samity loan's disbursement
// builds from its terms, with collections settling its instalments.
#include "support/stand_in_unkeyed_writes.h"
#include "support/sync_stand_in.h"
#include "support/sync_stand_in_electronics.h"
#include "support/test_server.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <optional>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace stand_in_rules_test {

using namespace brovan::test;

// Compact JSON as a std::string, the form in which httplib takes a body.
std::string bodyOf(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

class StandInRules : public ::testing::Test {
protected:
    // The order of these three members matters: sync is built on server and client needs its port,
    // so server comes first and, as members are destroyed in reverse, goes last.
    TestServer server;
    SyncStandIn sync{server};
    httplib::Client client{"127.0.0.1", server.port()};
    // A request that got no answer gives -1, which equals no HTTP status, so the comparison in the
    // test fails and no null result is dereferenced.
    int post(const std::string& path, const QJsonObject& body)
    {
        const auto r = client.Post(path, bodyOf(body), "application/json");
        return r ? r->status : -1;
    }
    // Unwraps the "data" object of an answer. A list under "data" comes out as an empty object
    // here, so tests that read lists parse the body themselves. EXPECT is used because ASSERT
    // cannot leave a function that returns a value.
    QJsonObject data(const httplib::Result& r)
    {
        EXPECT_TRUE(r);
        return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value(u"data"_s).toObject() : QJsonObject();
    }
    // A loan applied for, approved and disbursed on that day; its detail with the schedule.
    QJsonObject disbursed(QJsonObject terms, const QDate& day)
    {
        // terms is a copy, so adding the member leaves the caller's case unchanged.
        terms.insert(u"memberId"_s, u"m-1"_s);
        // If the application fails, the id is empty and the approve and disburse checks below
        // report it too.
        const std::string id = data(client.Post("/api/samity/loans/apply", bodyOf(terms), "application/json"))
                                   .value(u"id"_s).toString().toStdString();
        EXPECT_EQ(post("/api/samity/loans/" + id + "/approve", {}), 200);
        EXPECT_EQ(post("/api/samity/loans/" + id + "/disburse", {{u"disbursedDate"_s, day.toString(Qt::ISODate)}}), 200);
        return data(client.Get("/api/samity/loans/" + id));
    }
    // Sorts by number, so callers can compare row by row without relying on the order in which the
    // server lists them.
    static std::vector<QJsonObject> instalments(const QJsonObject& loan)
    {
        std::vector<QJsonObject> out;
        for (const QJsonValue& v : loan.value(u"installments"_s).toArray())
            out.push_back(v.toObject());
        std::sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(u"installmentNo"_s).toInt() < b.value(u"installmentNo"_s).toInt();
        });
        return out;
    }
};

TEST_F(StandInRules, LeaveBeyondTheBalanceIsRefusedWhileEnforced)
{
    const int year = QDate::currentDate().year();
    sync.seedHrConfig(year); // enforced; casual 10, sick 14, annual 18 a year
    // Only emp-1 gets a balance row for the year, with 0 of 18 annual days left; emp-2 and emp-3
    // are judged by the entitlement alone.
    sync.putRow("hr_leave_balance", "emp-1|" + std::to_string(year),
        QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"leaveType"_s, u"annual"_s}, {u"entitled"_s, 18}, {u"remaining"_s, 0}}}}});
    // Both ends count, and so does each calendar day between: 2 to 6 March is 5 days, 16 to 18
    // March is 3.
    const auto leave = [&](const char* employee, const char* type, int startDay, int endDay) {
        return QJsonObject{{u"employeeId"_s, QString::fromLatin1(employee)}, {u"leaveType"_s, QString::fromLatin1(type)},
            {u"startDate"_s, QDate(year, 3, startDay).toString(Qt::ISODate)},
            {u"endDate"_s, QDate(year, 3, endDay).toString(Qt::ISODate)}, {u"status"_s, u"approved"_s}};
    };
    struct Case {
        const char* what;
        QJsonObject leave;
        int status;
    };
    // The order matters, as each accepted leave uses up days. For emp-2, 8 of 10 casual days are
    // taken first; 8 + 3 = 11 is refused, and 8 + 2 = 10 then fits because the refused request
    // used nothing.
    const Case cases[] = {
        {"5 days of annual leave with none left", leave("emp-1", "annual", 2, 6), 422},
        {"8 casual days of 10 (no balance row: the entitlement)", leave("emp-2", "casual", 2, 9), 201},
        {"3 more casual days: 2 are left", leave("emp-2", "casual", 16, 18), 422},
        {"the 2 that are left", leave("emp-2", "casual", 16, 17), 201},
        {"another employee's own 10", leave("emp-3", "casual", 2, 11), 201},
        {"unpaid leave has no balance", leave("emp-1", "unpaid", 10, 30), 201},
    };
    for (const Case& c : cases)
        EXPECT_EQ(post("/api/hr/leaves", c.leave), c.status) << c.what;
    // The four are emp-2's 8 and 2 casual days, emp-3's 10 and emp-1's unpaid leave.
    EXPECT_EQ(sync.records("/hr/leaves").size(), 4u) << "a refused leave is not recorded";

    // A server whose settings do not name the rule enforces it, as the program reads
    // a missing rule; one that turned it off takes the leave.
    struct Server {
        const char* what;
        std::optional<bool> enforce;
        int status;
    };
    // nullopt leaves the rule out of the settings and must act like an enforced one; only an
    // explicit false lets the same request through.
    const Server servers[] = {{"the rule not named", std::nullopt, 422}, {"the rule off", false, 201}};
    for (const Server& s : servers) {
        // A new server each time, so neither the rule nor a leave carries over from the other
        // case.
        TestServer otherServer;
        SyncStandIn other(otherServer);
        if (s.enforce)
            other.setHrRule(u"enforceLeaveBalance"_s, *s.enforce);
        // The same used-up balance as above, so the setting alone decides between 422 and 201.
        other.putRow("hr_leave_balance", "emp-1|" + std::to_string(year),
            QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"leaveType"_s, u"annual"_s}, {u"entitled"_s, 18}, {u"remaining"_s, 0}}}}});
        httplib::Client otherClient("127.0.0.1", otherServer.port());
        const auto taken = otherClient.Post("/api/hr/leaves", bodyOf(leave("emp-1", "annual", 2, 6)), "application/json");
        ASSERT_TRUE(taken) << s.what;
        EXPECT_EQ(taken->status, s.status) << s.what;
    }
}

TEST_F(StandInRules, SerialsAndImeisHeldOrRepeatedAreRefused)
{
    // The seeded stock supplies a product to book the serials on; the first one listed will do.
    seedElectronicsDemo(&sync, QDate::currentDate());
    const auto products = client.Get("/api/electronics/products");
    ASSERT_TRUE(products);
    const QString productId = QJsonDocument::fromJson(QByteArray::fromStdString(products->body))
                                  .object().value(u"data"_s).toArray().first().toObject().value(u"id"_s).toString();
    ASSERT_FALSE(productId.isEmpty());
    // Builds the body for one batch. A null IMEI leaves the key out altogether, so serials without
    // one do not count as repeats of each other.
    const auto batch = [&](std::initializer_list<std::pair<const char*, const char*>> serials) {
        QJsonArray list;
        for (const auto& [sn, imei] : serials) {
            QJsonObject s{{u"serialNumber"_s, QString::fromLatin1(sn)}};
            if (imei)
                s.insert(u"imei"_s, QString::fromLatin1(imei));
            list.append(s);
        }
        return QJsonObject{{u"productId"_s, productId}, {u"serials"_s, list}, {u"costPrice"_s, 18000}};
    };
    struct Case {
        const char* what;
        QJsonObject body;
        int status;
    };
    // These run in order on one stock. A repeat inside the batch gives 422, a clash with stock
    // already held gives 409. Both compare normalised values: "sn-b1" equals "SN-B1", and
    // "49-015420-323751-8" without its separators is 490154203237518. The last batch reuses SN-B1,
    // SN-C1 and that IMEI from refused batches, so it passes only if those left nothing behind.
    const Case cases[] = {
        {"two new ones", batch({{"SN-A1", "356938035643809"}, {"SN-A2", "356938035643817"}}), 201},
        {"a serial repeated within the batch", batch({{"SN-B1", nullptr}, {"sn-b1", nullptr}}), 422},
        {"an IMEI repeated within the batch, with separators", batch({{"SN-C1", "490154203237518"}, {"SN-C2", "49-015420-323751-8"}}), 422},
        {"a serial held already", batch({{"SN-D1", nullptr}, {"SN-A1", nullptr}}), 409},
        {"an IMEI held already, written with spaces", batch({{"SN-E1", "35 693803 564380 9"}}), 409},
        {"after the refusals the same new ones go in", batch({{"SN-B1", nullptr}, {"SN-C1", "490154203237518"}}), 201},
    };
    for (const Case& c : cases)
        EXPECT_EQ(post("/api/electronics/serials", c.body), c.status) << c.what;
    // A lower-case search must find the upper-case serials.
    const auto held = client.Get("/api/electronics/serials?q=sn-");
    ASSERT_TRUE(held);
    const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(held->body)).object().value(u"data"_s).toArray();
    QStringList numbers;
    for (const QJsonValue& v : rows) // this test's own numbers, not the demo stock's
        if (const QString n = v.toObject().value(u"serialNumber"_s).toString(); n.size() == 5)
            numbers << n;
    // Sorted because the order of the listing is not what is tested.
    numbers.sort();
    // SN-D1 was new but shared a batch with SN-A1, which was held, so its absence shows that a
    // batch is refused as a whole.
    EXPECT_EQ(numbers, (QStringList{u"SN-A1"_s, u"SN-A2"_s, u"SN-B1"_s, u"SN-C1"_s})) << "a refused batch adds nothing";
}

// One expected schedule row; an amount of 0 also marks a month of grace.
struct Due {
    const char* date;
    double amount;
};

// Flat, by the shared formula: the interest is the monthly rate on the principal for each
// paying month, the instalment the total over those months rounded up to the paisa.
// Reducing: the annuity at the monthly rate, each month's interest on what is still owed.
TEST_F(StandInRules, ADisbursedLoanIsScheduledByItsTerms)
{
    // Expected totals and rows for one set of terms; payable is the principal plus the interest.
    struct Case {
        const char* what;
        QJsonObject terms;
        double interest, payable;
        std::vector<Due> rows;
    };
    // Grace months are part of the term and bear no interest: 10,000 at 2 % for 12 months with 2
    // of grace has 10 paying months, so 2,000 interest and 12,000 / 10 = 1,200 in each.
    const auto flat = [](double principal, double rate, int term, int grace) {
        return QJsonObject{{u"principal"_s, principal}, {u"interestRate"_s, rate}, {u"term"_s, term},
            {u"gracePeriods"_s, grace}, {u"interestMethod"_s, u"flat"_s}, {u"installmentType"_s, u"monthly"_s}};
    };
    // Starts from the flat terms; the insert below replaces the method under the same key.
    QJsonObject reducing = flat(10000, 2, 6, 0);
    reducing.insert(u"interestMethod"_s, u"reducing"_s);
    // 12,000 at 2 % for 12 months: 2,880 interest, 14,880 in twelve of 1,240, from the
    // last day of January (so on each month's last day).
    std::vector<Due> twelve;
    // The day is clamped for February only and returns to 31 in March, so each date is counted
    // from the disbursement and not from the date before it.
    for (const char* d : {"2026-02-28", "2026-03-31", "2026-04-30", "2026-05-31", "2026-06-30", "2026-07-31", "2026-08-31",
             "2026-09-30", "2026-10-31", "2026-11-30", "2026-12-31", "2027-01-31"})
        twelve.push_back({d, 1240});
    // 10,000 at 2 % for 6 months reducing: 10,000 × 0.02 / (1 − 1.02^−6) = 1,785.26 a month;
    // interest 200.00, 168.29, 135.96, 102.97, 69.32, 35.00 on 10,000, 8,414.74, 6,797.77,
    // 5,148.47, 3,466.18 and 1,750.24 still owed; the last pays 1,750.24 + 35.00.
    const Case cases[] = {
        {"flat", flat(12000, 2, 12, 0), 12000 * 0.02 * 12, 12000 + 2880, twelve},
        {"flat with two months' grace", flat(10000, 2, 12, 2), 10000 * 0.02 * 10, 12000,
            {{"2026-02-28", 0}, {"2026-03-31", 0}, {"2026-04-30", 1200}, {"2026-05-31", 1200}, {"2026-06-30", 1200},
                {"2026-07-31", 1200}, {"2026-08-31", 1200}, {"2026-09-30", 1200}, {"2026-10-31", 1200},
                {"2026-11-30", 1200}, {"2026-12-31", 1200}, {"2027-01-31", 1200}}},
        {"flat, 1,000 at 1.5 % for 7 months (the last row takes the rounding)", flat(1000, 1.5, 7, 0), 105, 1105,
            {{"2026-02-28", 157.86}, {"2026-03-31", 157.86}, {"2026-04-30", 157.86}, {"2026-05-31", 157.86},
                {"2026-06-30", 157.86}, {"2026-07-31", 157.86}, {"2026-08-31", 1105 - 6 * 157.86}}},
        {"reducing", reducing, 200 + 168.29 + 135.96 + 102.97 + 69.32 + 35.00, 10711.54,
            {{"2026-02-28", 1785.26}, {"2026-03-31", 1785.26}, {"2026-04-30", 1785.26}, {"2026-05-31", 1785.26},
                {"2026-06-30", 1785.26}, {"2026-07-31", 1750.24 + 35.00}}},
    };
    // For the 7 month case, 1,105 / 7 = 157.857 is rounded up to 157.86; six of those make 947.16,
    // which leaves 157.84 for the last row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QJsonObject loan = disbursed(c.terms, QDate(2026, 1, 31));
        // The tolerance of 0.001 absorbs floating point noise but not a difference of one paisa,
        // 0.01.
        EXPECT_NEAR(loan.value(u"totalInterest"_s).toDouble(), c.interest, 0.001);
        EXPECT_NEAR(loan.value(u"totalPayable"_s).toDouble(), c.payable, 0.001);
        // Nothing has been collected yet, so the amount due is still the whole payable.
        EXPECT_NEAR(loan.value(u"totalDue"_s).toDouble(), c.payable, 0.001);
        const std::vector<QJsonObject> rows = instalments(loan);
        // Must stop the test on a mismatch, as the loop below uses one index for both lists.
        ASSERT_EQ(rows.size(), c.rows.size());
        double sum = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].value(u"dueDate"_s).toString(), QString::fromLatin1(c.rows[i].date)) << i;
            EXPECT_NEAR(rows[i].value(u"amount"_s).toDouble(), c.rows[i].amount, 0.001) << i;
            // The flag must be set on the zero rows and on no others.
            EXPECT_EQ(rows[i].value(u"isGracePeriod"_s).toBool(), c.rows[i].amount == 0) << i;
            sum += rows[i].value(u"amount"_s).toDouble();
        }
        // Catches rounding that is not made good in the last row, which would leave the schedule
        // above or below the total.
        EXPECT_NEAR(sum, c.payable, 0.001) << "the rows add up to the total payable";
    }
}

TEST_F(StandInRules, ACollectionSettlesTheInstalmentsInTheirOrder)
{
    // The steps below count on twelve rows of 1,240, which is 14,880 in all.
    const QJsonObject loan = disbursed(QJsonObject{{u"principal"_s, 12000}, {u"interestRate"_s, 2}, {u"term"_s, 12},
                                           {u"interestMethod"_s, u"flat"_s}},
        QDate(2026, 1, 31));
    const QString id = loan.value(u"id"_s).toString();
    // One collection, and how the first three instalments must stand after it and those before it.
    struct Step {
        double amount;
        std::vector<std::tuple<double, const char*>> firstThree; // paid, status
    };
    // Money fills the earliest open instalment first. 2,000 pays 1,240 and leaves 760 on the
    // second; 480 brings that to 1,240; the next 100 starts the third. The totals collected are
    // 2,000, 2,480 and 2,580.
    const Step steps[] = {
        {2000, {{1240, "paid"}, {760, "partial"}, {0, "pending"}}},
        {480, {{1240, "paid"}, {1240, "paid"}, {0, "pending"}}},
        {100, {{1240, "paid"}, {1240, "paid"}, {100, "partial"}}},
    };
    double collected = 0;
    for (const Step& s : steps) {
        // Each step builds on the last, so a refused collection ends the test.
        ASSERT_EQ(post("/api/samity/loans/collect", {{u"loanId"_s, id}, {u"amount"_s, s.amount}}), 201);
        collected += s.amount;
        const QJsonObject now = data(client.Get("/api/samity/loans/" + id.toStdString()));
        const std::vector<QJsonObject> rows = instalments(now);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(rows[i].value(u"paidAmount"_s).toDouble(), std::get<0>(s.firstThree[i])) << collected << " row " << i;
            EXPECT_EQ(rows[i].value(u"status"_s).toString(), QString::fromLatin1(std::get<1>(s.firstThree[i])));
        }
        // The fourth instalment stays untouched while the third is open.
        EXPECT_DOUBLE_EQ(rows[3].value(u"paidAmount"_s).toDouble(), 0);
        // The amount still due goes 12,880, then 12,400, then 12,300.
        EXPECT_DOUBLE_EQ(now.value(u"totalDue"_s).toDouble(), 14880 - collected);
    }
    // The instalments' rows the devices pull say the same.
    int paid = 0;
    // Counts only rows settled in full; the third, with 100 of 1,240, is "partial" and adds 0.
    for (const auto& [rid, row] : sync.rows("samity_loan_installments"))
        paid += row.value(u"status"_s).toString() == u"paid"_s ? 1 : 0;
    EXPECT_EQ(paid, 2);
}

} // namespace stand_in_rules_test
} // namespace brovan

namespace brovan::test {
namespace unkeyed_writes_test {

// Makes a recorded request without a server. Headers passed in replace the default set as a whole,
// so the PUT case below carries its id and no user agent. Header names are given in lower case.
RecordedRequest write(std::string method, std::string rawPath, std::string body = {},
    std::multimap<std::string, std::string> headers = {{"user-agent", "Mozilla/5.0"}})
{
    RecordedRequest r;
    r.method = std::move(method);
    r.rawPath = std::move(rawPath);
    // Copied from r.rawPath because the parameter has already been moved from. The path is not
    // decoded here, unlike one recorded by the server.
    r.path = r.rawPath;
    r.body = std::move(body);
    r.headers = std::move(headers);
    return r;
}

// The guard of the test run: which requests are writes without a request id, how their
// route is named, and that each route is noted once per file.
TEST(UnkeyedWrites, OnlyTheProgramsWritesWithoutAnIdAreNotedOnceByTheirRoute)
{
    struct Case {
        RecordedRequest request;
        bool unkeyed;
    };
    // An empty clientRequestId counts as none, while an id in either the body or the header is
    // enough. The other exempt cases are a read, the login and device routes, a request from the
    // tests' own httplib client, and a path outside /api.
    const Case cases[] = {
        {write("POST", "/api/inventory/products/prd-12/variants/v%2F3/stock", R"({"mode":"add"})"), true},
        {write("PATCH", "/api/hr/payroll/9", R"({"clientRequestId":""})"), true},
        {write("DELETE", "/api/crm/leads/4"), true},
        {write("POST", "/api/x", R"({"clientRequestId":"id-1"})"), false},
        {write("PUT", "/api/x", "{}", {{"x-client-request-id", "id-2"}}), false},
        {write("GET", "/api/x"), false},
        {write("POST", "/api/auth/login"), false},
        {write("POST", "/api/sync/devices"), false},
        {write("POST", "/api/x", "{}", {{"user-agent", "cpp-httplib/0.11"}}), false},
        {write("POST", "/v1beta/voices/bn:synthesize"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isUnkeyedWrite(c.request), c.unkeyed) << c.request.method << ' ' << c.request.rawPath;
    // The route is passed without "/api". "prd-12" and "v%2F3" become {id}, but the hyphen in
    // "data-import" does not make that word an id.
    EXPECT_EQ(writeRoute("/inventory/products/prd-12/variants/v%2F3/stock"), "/inventory/products/{id}/variants/{id}/stock");
    EXPECT_EQ(writeRoute("/data-import/contacts"), "/data-import/contacts");

    QTemporaryDir dir;
    const QByteArray file = (dir.path() + u"/unkeyed.txt"_s).toUtf8();
    // The variable may already be set for the whole test run, so its value is kept and put back
    // below.
    const QByteArray before = qgetenv("BROVAN_UNKEYED_WRITES_FILE");
    qputenv("BROVAN_UNKEYED_WRITES_FILE", file);
    // All ten cases are passed in, yet three lines are expected, so noteUnkeyedWrite() must do the
    // filtering itself.
    for (const Case& c : cases)
        noteUnkeyedWrite(c.request);
    // Another lead's number, but the same route as "/api/crm/leads/4", so it must add no line.
    noteUnkeyedWrite(write("DELETE", "/api/crm/leads/5")); // the same route again
    // The environment is put back before the ASSERT below, which could leave the test early. An
    // unset and an empty variable both read as empty, and both end up unset.
    if (before.isEmpty())
        qunsetenv("BROVAN_UNKEYED_WRITES_FILE");
    else
        qputenv("BROVAN_UNKEYED_WRITES_FILE", before);
    QFile noted(QString::fromUtf8(file));
    ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(noted.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Keeps the method and route and drops whatever follows the two spaces and the bracket, so
    // that part is not compared.
    for (QString& l : lines)
        l = l.section(u"  ("_s, 0, 0);
    // The lines stand in the order in which their routes were first noted.
    EXPECT_EQ(lines, (QStringList{u"POST /inventory/products/{id}/variants/{id}/stock"_s, u"PATCH /hr/payroll/{id}"_s,
                         u"DELETE /crm/leads/{id}"_s}));
}

} // namespace unkeyed_writes_test
} // namespace brovan::test
