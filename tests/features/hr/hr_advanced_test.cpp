// Reviews, applicants and training records: local first with their outbox entries,
// the change log's guard, list refreshes that overwrite, hiring once.
#include "hr_test_env.h"

#include "core/utils/business_day.h"
#include "features/hr/data/hr_advanced_repository.h"
#include "features/hr/data/hr_advanced_upserts.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/data/hr_reports_api.h"
#include "features/hr/data/payroll_api.h"

#include <QJsonArray>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace hr_advanced_test {

using test::HrTest;
using test::SyncStandIn;
using test::wait;

class HrAdvancedTest : public HrTest {
protected:
    // Each call builds a new repository on the fixture's database, so nothing carries over in the
    // object itself. The temporary dies at the end of its statement, so a call whose future is
    // kept for later must not rely on the repository still being there.
    HrAdvancedRepository adv() { return HrAdvancedRepository(*database); }
};

TEST_F(HrAdvancedTest, ARecordDeletedBeforeItsPushSendsNothingAndOneDeletedAfterIsRemovedThere)
{
    // Both creates return local row ids, which is why a record can be deleted before the server
    // has ever seen it.
    const qint64 review = wait(adv().createReview(u"Rahim"_s, u"emp-1"_s, u"2026-Q1"_s, 80, 4));
    const qint64 applicant = wait(adv().createApplicant(u"Nila"_s, u"Cashier"_s));
    wait(adv().deleteReview(review));
    // The one entry left is the applicant's CREATE. No DELETE was queued for the review either, as
    // that would have made two.
    ASSERT_EQ(unsent().size(), 1u) << "the review's CREATE is withdrawn with it";
    pushAll();
    EXPECT_TRUE(standIn.records("/hr-advanced/reviews").empty());
    ASSERT_EQ(standIn.records("/hr-advanced/applicants").size(), 1u);

    // By now the server holds the applicant, so this delete has to travel: the push after it is
    // what empties the server's list.
    wait(adv().deleteApplicant(applicant));
    pushAll();
    EXPECT_TRUE(standIn.records("/hr-advanced/applicants").empty());
    // A pull after both deletes shows that the change log does not restore either row locally.
    pullAll();
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM job_applicants"_s), 0) << "nothing comes back";
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM performance_reviews"_s), 0);
}

TEST_F(HrAdvancedTest, PayloadsLeaveOutWhatIsEmptyAndRoundMoneyHalfUp)
{
    // 100.125 is exact in binary, so it is a true tie: half up gives 100.13, where rounding to
    // even would give 100.12. The 1200.005 further down has no exact binary form and must still
    // come out as 1200.01.
    wait(adv().createApplicant(u"Nila"_s, u"Cashier"_s, std::nullopt, std::nullopt, 100.125));
    wait(adv().createApplicant(u"Tuli"_s, u"Cook"_s));
    // A null employee id and an empty last argument test the two ways a value can be absent; both
    // must keep their key out of the payload.
    wait(adv().createReview(u"Rahim"_s, std::nullopt, u"2026-Q1"_s, 80, 4, u""_s));
    wait(adv().createTraining(u"Rahim"_s, u"emp-1"_s, u"Safety"_s, u"planned"_s, std::nullopt, 1200.005, 2.5,
        QDateTime(QDate(2026, 3, 4), QTime(0, 0))));
    // The queue keeps the order of the calls: two applicants, then the review, then the training
    // record. The indexes below rely on it.
    const auto q = queue();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(payloadOf(q[0]).value(u"expectedSalary"_s).toDouble(), 100.13);
    EXPECT_FALSE(payloadOf(q[1]).contains(u"expectedSalary"_s));
    EXPECT_FALSE(payloadOf(q[2]).contains(u"reviewerName"_s));
    EXPECT_FALSE(payloadOf(q[2]).contains(u"employeeId"_s));
    // No status was passed, yet the payload carries the starting one.
    EXPECT_EQ(payloadOf(q[2]).value(u"status"_s).toString(), u"draft"_s);
    EXPECT_EQ(payloadOf(q[3]).value(u"cost"_s).toDouble(), 1200.01);
    // Only the day is sent; the midnight time is dropped.
    EXPECT_EQ(payloadOf(q[3]).value(u"trainingDate"_s).toString(), u"2026-03-04"_s);
    EXPECT_FALSE(payloadOf(q[3]).contains(u"employeeName"_s)) << "the name is never sent";
}

TEST_F(HrAdvancedTest, TheChangeLogKeepsAnUnsentEditWhileARefreshAndADeleteDoNot)
{
    const qint64 id = wait(adv().createApplicant(u"Nila"_s, u"Cashier"_s));
    pushAll();
    const std::string sid = remoteOf(u"job_applicants"_s, id).toStdString();
    // Nothing pushes this edit for the rest of the test. That it is still waiting is what the
    // pull, the refresh and the server's delete are each measured against.
    wait(adv().setApplicantStatus(id, u"interview"_s));
    // The server's row now says "screening" while the local edit says "interview", so the status
    // after the pull tells which side won.
    standIn.putRow("job_applicants", sid,
        QJsonObject{{u"name"_s, u"Nila"_s}, {u"position"_s, u"Cashier"_s}, {u"status"_s, u"screening"_s}});
    pullAll();
    EXPECT_EQ(value(u"SELECT status FROM job_applicants"_s).toString(), u"interview"_s);

    // The list says "offered" (the server's record): a refresh overwrites the row.
    QJsonObject body = standIn.record(sid)->body;
    body.insert(u"status"_s, u"offered"_s);
    body.remove(u"expectedSalary"_s);
    standIn.seedRecord("/hr-advanced/applicants", sid, body);
    // The result is the number of records the list held, here one.
    EXPECT_EQ(wait(adv().refreshApplicants()), 1);
    EXPECT_EQ(value(u"SELECT status FROM job_applicants"_s).toString(), u"offered"_s);

    // A server delete removes it even while its edit waits.
    standIn.removeRow("job_applicants", sid);
    // The same kind of pull that kept the edit above must now drop the row, so the guard covers
    // changed rows but not deleted ones.
    pullAll();
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM job_applicants"_s), 0);
}

TEST_F(HrAdvancedTest, WholeNumbersBeyondTheirTypeAreHeldAtItsEndsAndNaNReadsAsZero)
{
    // A score, a count or a year sent as 1e30 used to be cast unchecked; each reader now
    // holds it at its type's end (the review row through the change applier's map too).
    using L = std::numeric_limits<qint64>;
    using I = std::numeric_limits<int>;
    // JSON text has no NaN, so this case exists only because the values are handed over as objects
    // in memory and never written out.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The whole numbers are 64 bits wide and the year is an int, so 1e30 ends at a different
    // maximum for each and needs two expected values. -7.9 becomes -7 because the fraction is cut
    // towards zero; rounding down would give -8.
    struct Case {
        double sent;
        qint64 whole;
        int year;
    } cases[] = {{1e30, L::max(), I::max()}, {-1e30, L::min(), I::min()}, {nan, 0, 0}, {-7.9, -7, -7}};
    for (const Case& c : cases) {
        // All cases share the same checks, so the trace is what names the failing input.
        SCOPED_TRACE(c.sent);
        const QJsonValue sent(c.sent);
        const ReviewDto review = ReviewDto::fromJson(QJsonObject{{u"kpiScore"_s, sent}, {u"rating"_s, sent}});
        EXPECT_EQ(review.kpiScore, c.whole);
        EXPECT_EQ(review.rating, c.whole);
        EXPECT_EQ(HrAdvancedApi::summaryOf(QJsonObject{{u"hired"_s, sent}}).hired, c.whole);
        // One value goes into a row and another into the totals, since the two are read from
        // different places in the answer.
        const HeadcountDto h = HeadcountDto::fromJson(QJsonObject{
            {u"rows"_s, QJsonArray{QJsonObject{{u"joined"_s, sent}}}}, {u"totals"_s, QJsonObject{{u"closing"_s, sent}}}});
        EXPECT_EQ(h.rows.at(0).joined, c.whole);
        EXPECT_EQ(h.closing, c.whole);
        // The month stays valid so that the year alone is tested.
        EXPECT_EQ(PayrollPeriodDto::fromJson(QJsonObject{{u"year"_s, sent}, {u"month"_s, 1}}).year, c.year);
        // Capturing sent by reference is sound because wait blocks until the job has finished,
        // within the same pass of the loop. Each pass writes the same id, so one row is
        // overwritten and a value left from the case before would show as a mismatch.
        wait(database->run([&sent](DbConnection& cn) {
            HrAdvancedMirror::upsert(cn, HrAdvancedMirror::Kind::Review,
                QJsonObject{{u"id"_s, u"rv-big"_s}, {u"kpiScore"_s, sent}, {u"rating"_s, sent}}, true);
        }));
        EXPECT_EQ(
            value(u"SELECT kpi_score FROM performance_reviews WHERE remote_id = 'rv-big'"_s).toLongLong(), c.whole);
    }
}

TEST_F(HrAdvancedTest, TwoRefreshesAtOnceLeaveOneRowPerServerId)
{
    // The three records differ only in their id, so the LIMIT 1 check below may read whichever row
    // comes first.
    for (int i = 1; i <= 3; ++i)
        standIn.seedRecord("/hr-advanced/reviews", "rev-" + std::to_string(i),
            QJsonObject{{u"employeeId"_s, u""_s}, {u"employeeNumber"_s, u"E-7"_s}, {u"period"_s, u"Q1"_s},
                {u"rating"_s, 4.9}, {u"kpiScore"_s, u"77.5"_s}});
    // Both refreshes start before either is awaited, so they may overlap. If each inserted its own
    // rows there would be six instead of three.
    auto a = adv().refreshReviews();
    auto b = adv().refreshReviews();
    EXPECT_EQ(wait(std::move(a)), 3);
    EXPECT_EQ(wait(std::move(b)), 3);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM performance_reviews"_s), 3);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM performance_reviews WHERE employee_remote_id IS NULL"_s), 3)
        << "a list's empty employee id is none";
    // With no name in the list the employee number E-7 stands in for it, the rating 4.9 is cut to
    // 4, and the text "77.5" is read as a number and cut to 77.
    EXPECT_EQ(value(u"SELECT employee_name || '/' || rating || '/' || kpi_score FROM performance_reviews LIMIT 1"_s)
                  .toString(),
        u"E-7/4/77"_s);
}

TEST_F(HrAdvancedTest, ChangeLogRowsAreReadByTheirMapsAndOneWithoutIdIsSkipped)
{
    // A training record without a name keeps the stored one; without an id it is none.
    wait(database->run([](DbConnection& c) {
        using K = HrAdvancedMirror::Kind;
        HrAdvancedMirror::upsert(c, K::Training,
            QJsonObject{{u"id"_s, u"tr-1"_s}, {u"employeeName"_s, u"Rahim"_s}, {u"title"_s, u"Safety"_s}}, true);
        HrAdvancedMirror::upsert(c, K::Training, QJsonObject{{u"id"_s, u"tr-1"_s}, {u"title"_s, u"Safety 2"_s}}, true);
        // The same missing name under a new id: there is no stored one to keep, so the row starts
        // with an empty name and the status "planned".
        HrAdvancedMirror::upsert(c, K::Training, QJsonObject{{u"id"_s, u"tr-2"_s}, {u"title"_s, u"Fire"_s}}, true);
        HrAdvancedMirror::upsert(c, K::Review, QJsonObject{{u"period"_s, u"Q1"_s}}, true);
        HrAdvancedMirror::upsert(c, K::Review, QJsonObject{{u"id"_s, u"rv-1"_s}, {u"employeeId"_s, u""_s}}, true);
        HrAdvancedMirror::upsert(c, K::Applicant,
            QJsonObject{{u"id"_s, u"ap-1"_s}, {u"name"_s, u"N"_s}, {u"expectedSalary"_s, u"25000"_s}}, true);
        // The second row for ap-1 has no salary. Unlike a training record's name, the stored 25000
        // is not kept but set to NULL.
        HrAdvancedMirror::upsert(c, K::Applicant, QJsonObject{{u"id"_s, u"ap-1"_s}, {u"name"_s, u"N"_s}}, true);
    }));
    EXPECT_EQ(value(u"SELECT employee_name || '/' || title FROM training_records WHERE remote_id = 'tr-1'"_s).toString(),
        u"Rahim/Safety 2"_s);
    // In SQL, joining with NULL gives NULL, so the result "/planned" also proves that the name is
    // stored as empty text.
    EXPECT_EQ(value(u"SELECT employee_name || '/' || status FROM training_records WHERE remote_id = 'tr-2'"_s).toString(),
        u"/planned"_s);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM performance_reviews"_s), 1) << "no row under a made-up id";
    // Some readers turn a missing id into the text "null"; a row stored under that id would
    // collect every record that came without one.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM performance_reviews WHERE remote_id = 'null'"_s), 0);
    EXPECT_EQ(value(u"SELECT employee_remote_id FROM performance_reviews"_s).toString(), u""_s)
        << "the change log's empty id stays empty";
    EXPECT_EQ(value(u"SELECT rating || '/' || status FROM performance_reviews"_s).toString(), u"0/draft"_s);
    EXPECT_TRUE(value(u"SELECT expected_salary FROM job_applicants"_s).isNull()) << "cleared by a row without it";
}

TEST_F(HrAdvancedTest, HiringNeedsTheServerIdAndAnAnswerLostAfterTheServerHiredMakesNoSecondEmployee)
{
    const qint64 id = wait(adv().createApplicant(u"Nila"_s, u"Cashier"_s));
    // The applicant has not been pushed, so there is no server id to hire by. The call fails
    // locally, and the attempt count below shows that no create went out.
    EXPECT_THROW(wait(adv().convertApplicant(id, u""_s, QDateTime::currentDateTime(), 12000)), HrFailure);
    EXPECT_EQ(standIn.createAttempts(), 0);
    pushAll();

    // The fault serves one request only, so the first hire loses its answer and the same call
    // further down gets through.
    standIn.inject(SyncStandIn::Fault{"POST", "/hr-advanced/applicants/", 0, {}, 0, true});
    // The start date is fixed, in the business time zone, so that the repeated call carries
    // exactly the same arguments as this one.
    EXPECT_ANY_THROW(wait(adv().convertApplicant(id, u""_s, QDateTime(QDate(2026, 3, 1), QTime(9, 0), BusinessDay::zone()), 12000)));
    EXPECT_EQ(value(u"SELECT status FROM job_applicants"_s).toString(), u"applied"_s) << "not before an answer";
    // Asking again after the lost answer must return the employee already made: the server still
    // holds one, and the returned id is its id.
    const QString employee = wait(adv().convertApplicant(id, u""_s, QDateTime(QDate(2026, 3, 1), QTime(9, 0), BusinessDay::zone()), 12000));
    ASSERT_EQ(standIn.records("/hr/employees").size(), 1u);
    EXPECT_EQ(employee.toStdString(), standIn.records("/hr/employees")[0].id);
    // The designation was passed as empty text and is left out of the new employee.
    EXPECT_FALSE(standIn.records("/hr/employees")[0].body.contains(u"designation"_s));
    EXPECT_EQ(value(u"SELECT status FROM job_applicants"_s).toString(), u"hired"_s);
    pullAll();
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM employees"_s), 1) << "the new employee comes home by the change log";

    // Two hires were asked for and one took place, so the summary counts one.
    const auto summary = wait(adv().summary());
    EXPECT_EQ(summary.hired, 1);
}

} // namespace hr_advanced_test
} // namespace brovan
