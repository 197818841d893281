// The HR server clients: how their answers are read (tables of cases), the bodies they
// send, and the calls against the stand-in (404 on the user's own record, terminate and
// the refresh of the held settlement).
#include "core/utils/business_day.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "features/hr/data/hr_config_api.h"
#include "features/hr/data/hr_employee_api.h"
#include "features/hr/providers/hr_online_providers.h"
#include "hr_test_env.h"
#include "platform/position.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace hr_online_test {

QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The amounts are the expected lines in display order, and net is the payable sum after its
// fallbacks.
struct SettlementCase {
    const char* body;
    std::vector<double> amounts;
    double net;
};

TEST(HrReading, SettlementLinesFollowTheFixedOrderAndNetFallsBack)
{
    // Net is taken from netPayable, then netSettlement, then total, passing over null: the third
    // case skips the null and takes 1250.5, not 3. A null or unreadable amount still makes a line
    // of 0, while an absent key makes none. In the second case QJsonObject's sorted keys would
    // give 10, 50, 20.5, so the expected 10, 20.5, 50 shows that the order is the reader's own.
    const SettlementCase cases[] = {
        {R"({"gratuity": 1000, "noticePay": null, "total": 900})", {1000, 0}, 900},
        {R"({"totalDeductions": 50, "gratuity": 10, "unpaidSalary": "20.5"})", {10, 20.5, 50}, 0},
        {R"({"netPayable": null, "netSettlement": "1250.50", "total": 3})", {}, 1250.5},
        {R"({"netPayable": 7, "netSettlement": 8})", {}, 7},
        {R"({"advanceDeduction": "abc"})", {0}, 0},
    };
    for (const SettlementCase& c : cases) {
        const FinalSettlementDto d = FinalSettlementDto::fromJson(parse(c.body));
        std::vector<double> amounts;
        for (const SettlementLine& l : d.lines)
            amounts.push_back(l.amount);
        EXPECT_EQ(amounts, c.amounts) << c.body;
        EXPECT_DOUBLE_EQ(d.netPayable, c.net) << c.body;
    }
    // The amounts alone cannot show that each line has the right name, so the labels are checked
    // here, with the deductions written first but expected last.
    const FinalSettlementDto d = FinalSettlementDto::fromJson(parse(R"({"totalDeductions": 1, "gratuity": 2})"));
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0].label, Localization::instance().t(u"ui_hr.labels.gratuity"_s));
    EXPECT_EQ(d.lines[1].label, Localization::instance().t(u"ui_hr.labels.total_deductions"_s));
}

TEST(HrReading, LinkedUserNeedsAnIdAndIsActiveUnlessFalse)
{
    EXPECT_FALSE(LinkedUserDto::fromJson(QJsonValue(parse("{}"))));
    EXPECT_FALSE(LinkedUserDto::fromJson(QJsonValue(parse(R"({"id": null, "email": "a@b"})"))));
    EXPECT_FALSE(LinkedUserDto::fromJson(QJsonValue(u"text"_s)));
    // A numeric id is turned into text, and a missing e-mail or name is empty without making the
    // user invalid.
    const auto seven = LinkedUserDto::fromJson(QJsonValue(parse(R"({"id": 7})")));
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven->id, u"7"_s);
    EXPECT_EQ(seven->email, QString());
    EXPECT_EQ(seven->fullName, QString());
    EXPECT_TRUE(seven->isActive);
    EXPECT_TRUE(LinkedUserDto::fromJson(QJsonValue(parse(R"({"id": "u", "isActive": null})")))->isActive);
    // Only a JSON false switches the user off; null, 0 or a missing flag leaves it active.
    EXPECT_TRUE(LinkedUserDto::fromJson(QJsonValue(parse(R"({"id": "u", "isActive": 0})")))->isActive);
    EXPECT_FALSE(LinkedUserDto::fromJson(QJsonValue(parse(R"({"id": "u", "isActive": false})")))->isActive);
}

TEST(HrReading, SalaryRevisionDefaults)
{
    // One second of slack, so that a default date of "now" still compares as later even if it was
    // stored with less precision.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const SalaryRevisionDto bare = SalaryRevisionDto::fromJson(parse(R"({"newGross": "30000"})"));
    // A missing id is read as the text "null" and not as an empty string, so code looking for an
    // absent id cannot test for emptiness here.
    EXPECT_EQ(bare.id, u"null"_s);
    EXPECT_FALSE(bare.reason);
    EXPECT_GE(bare.effectiveDate, before);
    EXPECT_DOUBLE_EQ(bare.newGross, 30000);
    // A date that cannot be read is treated like a missing one and becomes the current time.
    EXPECT_GE(SalaryRevisionDto::fromJson(parse(R"({"effectiveDate": "soon"})")).effectiveDate, before);
    const SalaryRevisionDto full = SalaryRevisionDto::fromJson(
        parse(R"({"id": 12, "effectiveDate": "2026-02-01", "previousGross": 100, "reason": "promotion"})"));
    EXPECT_EQ(full.id, u"12"_s);
    // The day is taken through BusinessDay, because the stored moment may fall on another date in
    // a different time zone.
    EXPECT_EQ(BusinessDay::dayOf(full.effectiveDate), QDate(2026, 2, 1));
    EXPECT_EQ(full.reason, u"promotion"_s);
}

TEST(HrReading, OwnRecordCountsListsAndShapes)
{
    // The counts accept text and are cut towards zero: "20" gives 20, 2.7 gives 2, null gives 0
    // and -1.5 gives -1. They are expected sorted by key, not in the order written here.
    const MyHrDto d = MyHrDto::fromJson(QJsonValue(parse(R"({"employee": {"id": 5, "fullName": "Rahim", "fullNameBn": null},
        "attendance": {"present": "20", "absent": 2.7, "half_day": null, "on_leave": -1.5},
        "leaveBalance": [{"leaveType": "sick", "entitled": 14, "remaining": "9.5", "accrued": true}, 3,
                         {"leaveType": "annual", "accrued": "yes"}],
        "payslips": [{"year": 2026, "month": "2", "status": "paid", "net": 15000.5}]})")));
    EXPECT_EQ(d.id, u"5"_s);
    EXPECT_EQ(d.name, u"Rahim"_s);
    EXPECT_EQ(d.designation, QString());
    const QList<QPair<QString, qint64>> counts{{u"absent"_s, 2}, {u"half_day"_s, 0}, {u"on_leave"_s, -1}, {u"present"_s, 20}};
    EXPECT_EQ(d.attendance, counts);
    ASSERT_EQ(d.leaveBalance.size(), 2u) << "the member that is no object is skipped";
    EXPECT_TRUE(d.leaveBalance[0].accrued);
    EXPECT_DOUBLE_EQ(d.leaveBalance[0].remaining, 9.5);
    // Only a JSON true counts as accrued; the text "yes" does not.
    EXPECT_FALSE(d.leaveBalance[1].accrued);
    ASSERT_EQ(d.payslips.size(), 1u);
    EXPECT_EQ(d.payslips[0].month, 2);

    // The two readers differ on a missing employee: the full record has an empty id, the profile
    // the text "null".
    const MyHrDto empty = MyHrDto::fromJson(QJsonValue(parse("{}")));
    EXPECT_EQ(empty.id, QString());
    EXPECT_EQ(MyHrProfile::fromJson(QJsonValue(parse("{}"))).id, u"null"_s);
    EXPECT_EQ(MyHrProfile::fromJson(QJsonValue(parse(R"({"employee": {"fullNameBn": "রহিম", "fullName": "Rahim"}})"))).name,
        u"রহিম"_s);
    // A wrong shape is an error where a missing field is not: an array as the whole answer, text
    // as the employee or an object as the payslips all throw. The leave balance list further down
    // is lenient and reads an object as empty.
    EXPECT_THROW(MyHrDto::fromJson(QJsonValue(QJsonArray())), JsonFormatError);
    EXPECT_THROW(MyHrDto::fromJson(QJsonValue(parse(R"({"employee": "x"})"))), JsonFormatError);
    EXPECT_THROW(MyHrDto::fromJson(QJsonValue(parse(R"({"payslips": {}})"))), JsonFormatError);
    EXPECT_THROW(AttendanceSummaryDto::fromJson(QJsonValue(u"x"_s)), JsonFormatError);
    EXPECT_TRUE(LeaveBalanceDto::listOf(QJsonValue(parse("{}"))).empty());
}

TEST(HrReading, BodiesAndLabels)
{
    // Five fields without a position and seven with one: the coordinates are left out entirely,
    // not sent as null.
    EXPECT_EQ(AttendanceApi::checkInBody(u"e"_s, u"2026-03-02"_s, u"09:05"_s, std::nullopt).keys().size(), 5);
    const QJsonObject located = AttendanceApi::checkInBody(u"e"_s, u"2026-03-02"_s, u"09:05"_s, GeoPosition{23.8, 90.4});
    EXPECT_EQ(located.size(), 7);
    EXPECT_DOUBLE_EQ(located.value(u"checkInLat"_s).toDouble(), 23.8);
    // The check-out repeats the check-in time, so the body describes the whole day and not only
    // its end.
    const QJsonObject out = AttendanceApi::checkOutBody(u"e"_s, u"2026-03-02"_s, u"09:05"_s, u"17:30"_s);
    EXPECT_EQ(out.value(u"status"_s), u"present"_s);
    EXPECT_EQ(out.value(u"source"_s), u"mobile"_s);
    EXPECT_EQ(out.value(u"checkIn"_s), u"09:05"_s);
    EXPECT_EQ(out.value(u"checkOut"_s), u"17:30"_s);
    // A null optional and an optional holding a null string must both keep the reason out of the
    // request.
    for (const std::optional<QString>& reason : {std::optional<QString>(), std::optional<QString>(QString())})
        EXPECT_FALSE(HrEmployeeApi::leaveBody(u"e"_s, u"sick"_s, QDate(2026, 3, 1), QDate(2026, 3, 2), reason)
                         .contains(u"reason"_s));
    const QJsonObject leave = HrEmployeeApi::leaveBody(u"e"_s, u"sick"_s, QDate(2026, 3, 1), QDate(2026, 3, 2), u"fever"_s);
    EXPECT_EQ(leave.value(u"startDate"_s), u"2026-03-01"_s);
    EXPECT_EQ(leave.value(u"reason"_s), u"fever"_s);

    // A value without a label of its own is shown as it came, so a new status or leave type from
    // the server stays readable.
    EXPECT_EQ(attendanceStatusLabel(u"Present"_s), u"Present"_s);
    EXPECT_EQ(leaveTypeLabel(u"study"_s), u"study"_s);
    EXPECT_EQ(attendanceStatusLabel(u"half_day"_s), Localization::instance().t(u"ui_hr.labels.att_half_day"_s));
    EXPECT_EQ(leaveTypeLabel(u"maternity"_s), Localization::instance().t(u"ui_hr.labels.leave_maternity"_s));
    // An untranslated key would make the comparison above hold for the wrong reason.
    EXPECT_NE(leaveTypeLabel(u"maternity"_s), u"ui_hr.labels.leave_maternity"_s) << "the key is translated";
}

TEST(HrReading, ShiftsAndSettings)
{
    // The times are compared as text, and an end that does not sort after the start counts as
    // overnight. Equal times therefore do, and so does "9:00" to "17:00", because "9" sorts after
    // "1": hours need two digits.
    const struct {
        const char* start;
        const char* end;
        bool overnight;
    } shifts[] = {{"22:00", "06:00", true}, {"09:00", "17:00", false}, {"08:00", "08:00", true}, {"9:00", "17:00", true}};
    for (const auto& c : shifts) {
        ShiftDto s;
        s.startTime = QString::fromLatin1(c.start);
        s.endTime = QString::fromLatin1(c.end);
        EXPECT_EQ(s.crossesMidnight(), c.overnight) << c.start << "-" << c.end;
    }
    // An empty Bangla name falls back to the other one, 10.9 minutes are cut to 10, and a null
    // flag means active.
    const ShiftDto shift = ShiftDto::fromJson(parse(R"({"name": "Day", "nameBn": "", "graceMinutes": 10.9, "isActive": null})"));
    EXPECT_EQ(shift.label(), u"Day"_s);
    // A shift with both names is named in the page's language.
    const ShiftDto evening = ShiftDto::fromJson(parse(R"({"name": "Evening", "nameBn": "সন্ধ্যা"})"));
    for (const auto& [lang, label] : {std::pair{u"en"_s, u"Evening"_s}, std::pair{u"bn"_s, u"সন্ধ্যা"_s}}) {
        // The language lasts as long as this object, so each pass sets its own and leaves nothing
        // behind for later tests.
        test::LanguageScope page(lang);
        EXPECT_EQ(evening.label(), label) << lang.toStdString();
    }
    EXPECT_EQ(shift.graceMinutes, 10);
    EXPECT_TRUE(shift.isActive);
    EXPECT_EQ(shift.id, u"null"_s);
    const QJsonObject body = HrConfigApi::shiftBody(u"Night"_s, u"22:00"_s, u"06:00"_s, 15);
    EXPECT_EQ(body.value(u"halfDayAfterMinutes"_s), 0);
    EXPECT_EQ(body.value(u"isDefault"_s), false);

    // A missing weekend list gives the default days 5 and 6, but an empty list is kept as no
    // weekend at all. Members are read as whole numbers, so null and 5.5 become 0 and 5. The text
    // "true" does not enable tax, and entitlements sent as a list are ignored.
    const struct {
        const char* body;
        QList<int> weekend;
        bool enforce;
        bool tax;
    } settings[] = {
        {"{}", {5, 6}, true, false},
        {R"({"weekendDays": [], "enforceLeaveBalance": false})", {}, false, false},
        {R"({"weekendDays": [null, 5.5], "tax": {"enabled": true}})", {0, 5}, true, true},
        {R"({"tax": {"enabled": "true"}, "leaveEntitlements": [1]})", {5, 6}, true, false},
    };
    for (const auto& c : settings) {
        const HrSettingsDto d = HrSettingsDto::fromJson(QJsonValue(parse(c.body)));
        EXPECT_EQ(d.weekendDays, c.weekend) << c.body;
        EXPECT_EQ(d.enforceLeaveBalance, c.enforce) << c.body;
        EXPECT_EQ(d.taxEnabled, c.tax) << c.body;
        EXPECT_TRUE(d.leaveEntitlements.isEmpty()) << c.body;
    }
    // The object's keys are sorted, so "annual" comes first and "sick" is at index 1, although it
    // is written first. Its text "14" is read as a number.
    const HrSettingsDto sick = HrSettingsDto::fromJson(QJsonValue(parse(R"({"leaveEntitlements": {"sick": "14", "annual": 20}})")));
    ASSERT_EQ(sick.leaveEntitlements.size(), 2);
    EXPECT_EQ(sick.leaveEntitlements.value(1), (QPair<QString, double>(u"sick"_s, 14)));
    // Unlike the entitlements, a weekend of the wrong type is refused and not replaced by the
    // default.
    EXPECT_THROW(HrSettingsDto::fromJson(QJsonValue(parse(R"({"weekendDays": "5,6"})"))), JsonFormatError);
    EXPECT_EQ(kWeekdayNames().size(), 7);
    EXPECT_EQ(kWeekdayNames().value(5), Localization::instance().t(u"ui_hr.labels.friday"_s));
}

TEST(HrPosition, EveryRefusalOrFailureGivesNone)
{
    using P = Position::Permission;
    // The last column counts the permission prompts. Only a plain Denied leads to one, and its
    // answer decides; DeniedForever is never asked again, even though the fake would have granted
    // it. A service that is switched off ends the attempt before any prompt, and a failed reading
    // counts as no position.
    const struct {
        bool enabled;
        P current;
        P answer;
        bool fails;
        bool located;
        int asked;
    } cases[] = {
        {true, P::Granted, P::Granted, false, true, 0},
        {false, P::Granted, P::Granted, false, false, 0},
        {true, P::Denied, P::Granted, false, true, 1},
        {true, P::Denied, P::Denied, false, false, 1},
        {true, P::Denied, P::DeniedForever, false, false, 1},
        {true, P::DeniedForever, P::Granted, false, false, 0},
        {true, P::Granted, P::Granted, true, false, 0},
    };
    for (const auto& c : cases) {
        FakePosition fake;
        fake.enabled = c.enabled;
        fake.current = c.current;
        fake.answer = c.answer;
        fake.fails = c.fails;
        // The fake lives on the stack and is installed by pointer, so it must be taken out again
        // before this pass ends.
        Position::setForTests(&fake);
        const auto fix = test::wait(tryGetPosition());
        Position::setForTests(nullptr);
        EXPECT_EQ(fix.has_value(), c.located) << int(c.current) << " " << c.fails;
        EXPECT_EQ(fake.asked, c.asked);
        if (fix) {
            // The limits are checked only where a position came back, as the refused cases may
            // never have asked for one.
            EXPECT_EQ(fake.lastTimeoutMs, 8000);
            EXPECT_EQ(fake.lastAccuracy, Position::Accuracy::Medium);
        }
    }
    EXPECT_FALSE(test::wait(tryGetPosition())) << "this desktop has no position service";
}

} } // namespace brovan::hr_online_test

namespace brovan::test {

class HrOnlineTest : public HrTest {
protected:
    // Held values outlive a test, so they are dropped before the base fixture goes.
    void TearDown() override
    {
        HrOnlineProviders::resetForTests();
        HrTest::TearDown();
    }
};

TEST_F(HrOnlineTest, AnUnlinkedUserHasNoProfileButTheOwnRecordFails)
{
    // The same 404 is read in two ways: the profile call turns it into "none", while the own
    // record call passes it on as an error.
    EXPECT_FALSE(wait(AttendanceApi{}.myProfile())) << "404: linked to no employee";
    EXPECT_THROW(wait(HrEmployeeApi{}.me()), ApiError);

    // A fault is used up by one request, so two are injected for the two failing calls. The row
    // put in after them is served only from the third request on.
    standIn.inject(SyncStandIn::Fault{"GET", "/hr/me", 500, QJsonObject{{u"message"_s, u"down"_s}}});
    standIn.inject(SyncStandIn::Fault{"GET", "/hr/me", 500, QJsonObject{{u"message"_s, u"down"_s}}});
    standIn.putRow("hr_me", "me", QJsonObject{{u"employee"_s, QJsonObject{{u"id"_s, u"emp-1"_s}, {u"fullName"_s, u"Rahim"_s}}}});
    EXPECT_THROW(wait(AttendanceApi{}.myProfile()), ApiError) << "only 404 is no employee";
    EXPECT_THROW(wait(HrEmployeeApi{}.me()), ApiError);

    const auto profile = wait(AttendanceApi{}.myProfile());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->id, u"emp-1"_s);
    EXPECT_EQ(wait(HrEmployeeApi{}.me()).name, u"Rahim"_s);
}

TEST_F(HrOnlineTest, CheckInIsCountedInTheMonthsSummary)
{
    wait(AttendanceApi{}.checkIn(u"emp-1"_s, u"2026-03-02"_s, u"09:05"_s, std::nullopt));
    // The second write for the same employee and day must update the first one's row; as a row of
    // its own it would make both counts 2.
    wait(AttendanceApi{}.checkOut(u"emp-1"_s, u"2026-03-02"_s, u"09:05"_s, u"17:00"_s));
    const AttendanceSummaryDto march = wait(HrAttendanceExtrasApi{}.summary(u"emp-1"_s, 3, 2026));
    const QList<QPair<QString, qint64>> expected{{u"present"_s, 1}, {u"total"_s, 1}};
    EXPECT_EQ(march.summary, expected) << "one row per employee and day";
    // value(0) gives an empty pair for an empty list, so this holds whether April has no counts at
    // all or begins with a zero.
    EXPECT_EQ(wait(HrAttendanceExtrasApi{}.summary(u"emp-1"_s, 4, 2026)).summary.value(0).second, 0);
}

TEST_F(HrOnlineTest, TerminateRefreshesTheHeldSettlementAndAFailedOneLeavesIt)
{
    const qint64 local = hire(u"Rahim"_s);
    pushAll();
    // The settlement and the termination are both addressed by the server's id, which exists only
    // after the push.
    const QString emp = remoteOf(u"employees"_s, local);
    ASSERT_FALSE(emp.isEmpty());
    standIn.putRow("hr_settlement", emp.toStdString(), QJsonObject{{u"gratuity"_s, 1000}, {u"total"_s, 1000}});

    QObject watcher;
    RemoteValue* held = HrOnlineProviders::finalSettlementProvider().watch(HrOnlineProviders::employeeKey(emp), &watcher);
    wait(remoteValueSettled(held));
    ASSERT_EQ(held->state(), RemoteValue::State::Ready);
    EXPECT_DOUBLE_EQ(held->value().value<FinalSettlementDto>().netPayable, 1000);

    // The server's figure changes before the termination, so the held value shows whether it was
    // read again: 1000 means it was not, 1500 that it was.
    standIn.putRow("hr_settlement", emp.toStdString(), QJsonObject{{u"gratuity"_s, 1000}, {u"noticePay"_s, 500}, {u"total"_s, 1500}});
    standIn.inject(SyncStandIn::Fault{"POST", "/hr/employees/" + emp.toStdString() + "/terminate", 422,
        QJsonObject{{u"message"_s, u"no"_s}}});
    EXPECT_THROW(wait(HrEmployeeActions{}.terminate(emp, QDate(2026, 3, 31))), ApiError);
    // Time for a wrong refresh to arrive; checked at once, the old value would prove nothing.
    spinFor(50);
    EXPECT_DOUBLE_EQ(held->value().value<FinalSettlementDto>().netPayable, 1000) << "nothing refreshed";

    // The fault was spent on the refused call, so the same request now succeeds and the held
    // settlement is loaded anew.
    wait(HrEmployeeActions{}.terminate(emp, QDate(2026, 3, 31)));
    spinUntil([&] { return held->value().value<FinalSettlementDto>().netPayable == 1500; });
    EXPECT_DOUBLE_EQ(held->value().value<FinalSettlementDto>().netPayable, 1500);
    // The terminated employee is still among the server's records; the action does not delete it.
    EXPECT_EQ(standIn.records("/hr/employees").size(), 1u);
}

TEST_F(HrOnlineTest, DetachingTheLoginShowsNoneAfterwards)
{
    standIn.putRow("hr_linked_user", "emp-1", QJsonObject{{u"id"_s, 9}, {u"email"_s, u"r@shop.bd"_s}});
    QObject watcher;
    RemoteValue* held = HrOnlineProviders::linkedUserProvider().watch(HrOnlineProviders::employeeKey(u"emp-1"_s), &watcher);
    wait(remoteValueSettled(held));
    // The held type is the optional itself, so "no login" is a loaded value and not a missing one.
    ASSERT_TRUE(held->value().value<std::optional<LinkedUserDto>>());
    // Leaving out the user is what detaches the login. The held value is read again afterwards and
    // turns empty.
    wait(HrEmployeeActions{}.linkUser(u"emp-1"_s));
    spinUntil([&] { return !held->value().value<std::optional<LinkedUserDto>>(); });
    EXPECT_FALSE(held->value().value<std::optional<LinkedUserDto>>());
}

} // namespace brovan::test
