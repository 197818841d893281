// The HR configuration against the stand-in: shifts and holidays written through the
// actions reach the server and the watched lists follow; the rules are read with their
// defaults; and the advance list's status filter is sent as the server expects it.
#include "core/utils/business_day.h"
#include "core/network/api_error.h"
#include "features/hr/data/hr_advance_api.h"
#include "features/hr/data/hr_config_api.h"
#include "features/hr/data/hr_employee_api.h"
#include "features/hr/providers/hr_online_providers.h"
#include "hr_test_env.h"
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace hr_config_test {

// Watches HR configuration lists while they are changed through HrEmployeeActions, and reads the
// settings and the advance list directly. A watch on a provider yields a RemoteValue; a test waits
// for its first load, writes, then spins until the held value shows the change, and compares the
// requests the server received. heldAs takes the typed value out of that holder, so T must be the
// very type the provider stores. The held values belong to static providers and have to be reset
// after each test.
template <typename T>
T heldAs(RemoteValue* v)
{
    return v->value().value<T>();
}

} // namespace hr_config_test

using namespace hr_config_test;

class HrConfigTest : public HrTest {
protected:
    // The providers are static and would carry held values into the next test. They are reset
    // first, while the server and database of the base fixture still exist.
    void TearDown() override
    {
        HrOnlineProviders::resetForTests();
        HrTest::TearDown();
    }
    // It gives no result back, so the tests check the awaited state once more after each call;
    // that check is what fails if the change never came.
    template <typename Pred>
    void until(Pred done)
    {
        spinUntil([&] { return done(); });
    }
};

TEST_F(HrConfigTest, ShiftsAreCreatedDeactivatedAndDeletedAndTheWatchedListFollows)
{
    standIn.seedHrConfig(2026);
    // The watch is tied to this object, which therefore has to live as long as the list is being
    // observed.
    QObject watcher;
    RemoteValue* shifts = HrOnlineProviders::shiftsProvider().watch(HrOnlineProviders::myKey(), &watcher);
    wait(remoteValueSettled(shifts));
    ASSERT_EQ(shifts->state(), RemoteValue::State::Ready);
    const auto seeded = heldAs<std::vector<ShiftDto>>(shifts);
    ASSERT_EQ(seeded.size(), 3u) << "the inactive night shift is listed too";
    EXPECT_FALSE(seeded[2].isActive);
    EXPECT_TRUE(seeded[2].crossesMidnight());

    // The finished write does not mean the watched list has been read again, hence the separate
    // wait for the fourth shift.
    wait(HrEmployeeActions{}.createShift(u"Half day"_s, u"09:00"_s, u"13:00"_s, 5));
    until([&] { return heldAs<std::vector<ShiftDto>>(shifts).size() == 4; });
    auto listed = heldAs<std::vector<ShiftDto>>(shifts);
    ASSERT_EQ(listed.size(), 4u);
    // The copy is taken from the list because the server gives the id, which the later changes
    // need. It also outlives the list, which is replaced on each refresh.
    const ShiftDto made = listed.back();
    EXPECT_EQ(made.name, u"Half day"_s);
    EXPECT_EQ(made.graceMinutes, 5);
    EXPECT_EQ(made.halfDayAfterMinutes, 0) << "always sent as 0";
    EXPECT_FALSE(made.isDefault) << "always sent as not the default";
    // The whole body is compared, so an extra or missing field fails as well as a wrong value.
    const auto posted = server.requestsTo("POST", "/api/hr/shifts");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].json().object(),
        (QJsonObject{{u"name"_s, u"Half day"_s}, {u"startTime"_s, u"09:00"_s}, {u"endTime"_s, u"13:00"_s},
            {u"graceMinutes"_s, 5}, {u"halfDayAfterMinutes"_s, 0}, {u"isDefault"_s, false}}));

    wait(HrEmployeeActions{}.setShiftActive(made.id, false));
    // This relies on the new shift staying last in the list; the check of its name below confirms
    // that it did.
    until([&] { return !heldAs<std::vector<ShiftDto>>(shifts).back().isActive; });
    listed = heldAs<std::vector<ShiftDto>>(shifts);
    ASSERT_EQ(listed.size(), 4u) << "a deactivated shift stays listed";
    EXPECT_FALSE(listed.back().isActive);
    EXPECT_EQ(listed.back().name, u"Half day"_s) << "the change sent only the flag";

    wait(HrEmployeeActions{}.deleteShift(made.id));
    until([&] { return heldAs<std::vector<ShiftDto>>(shifts).size() == 3; });
    EXPECT_EQ(heldAs<std::vector<ShiftDto>>(shifts).size(), 3u);

    // A refused write changes nothing and refreshes nothing.
    const auto gets = server.requestsTo("GET", "/api/hr/shifts").size();
    EXPECT_THROW(wait(HrEmployeeActions{}.deleteShift(made.id)), ApiError) << "gone already: 404";
    EXPECT_THROW(wait(HrEmployeeActions{}.createShift(u" "_s, u"09:00"_s, u"13:00"_s, 0)), ApiError);
    // A refresh would be sent from the event loop, so the loop must run for a while before an
    // unchanged number of GETs means anything.
    spinFor(60);
    EXPECT_EQ(server.requestsTo("GET", "/api/hr/shifts").size(), gets);
}

TEST_F(HrConfigTest, AHolidayOfAnotherYearRefreshesOnlyThatYearsList)
{
    standIn.seedHrConfig(2026);
    QObject watcher;
    // Each year is a key of its own, so one provider holds two independent lists here.
    RemoteValue* y2026 = HrOnlineProviders::holidaysProvider().watch(HrOnlineProviders::yearKey(2026), &watcher);
    RemoteValue* y2027 = HrOnlineProviders::holidaysProvider().watch(HrOnlineProviders::yearKey(2027), &watcher);
    wait(remoteValueSettled(y2026));
    wait(remoteValueSettled(y2027));
    const auto first = heldAs<std::vector<HolidayDto>>(y2026);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(BusinessDay::dayOf(first[0].date), QDate(2026, 2, 21)) << "by date";
    EXPECT_EQ(first[0].nameBn.value_or(QString()), u"শহীদ দিবস"_s);
    EXPECT_TRUE(heldAs<std::vector<HolidayDto>>(y2027).empty());

    // Both lists have loaded by now, so the count includes their requests. Exactly one more
    // afterwards can only be the reload of 2027.
    const auto asked2026 = server.requestsTo("GET", "/api/hr/holidays").size();
    wait(HrEmployeeActions{}.addHoliday(QDate(2027, 2, 21), u"Language Martyrs' Day"_s));
    until([&] { return heldAs<std::vector<HolidayDto>>(y2027).size() == 1; });
    const auto added = heldAs<std::vector<HolidayDto>>(y2027);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(BusinessDay::dayOf(added[0].date), QDate(2027, 2, 21));
    EXPECT_EQ(server.requestsTo("POST", "/api/hr/holidays").at(0).json().object().value(u"date"_s).toString(), u"2027-02-21"_s);
    EXPECT_EQ(server.requestsTo("GET", "/api/hr/holidays").size(), asked2026 + 1) << "2026 was not asked again";

    // The year is passed along with the id because it selects the list to refresh.
    wait(HrEmployeeActions{}.deleteHoliday(added[0].id, 2027));
    until([&] { return heldAs<std::vector<HolidayDto>>(y2027).empty(); });
    EXPECT_TRUE(heldAs<std::vector<HolidayDto>>(y2027).empty());
    EXPECT_EQ(heldAs<std::vector<HolidayDto>>(y2026).size(), 4u);
}

TEST_F(HrConfigTest, TheRulesAreReadAndAnEmptyServerGivesTheDefaults)
{
    // Read before anything is seeded, so these are the defaults: days 5 and 6 off, where the
    // seeded configuration below has only day 5.
    const HrSettingsDto none = wait(HrConfigApi{}.settings());
    EXPECT_EQ(none.weekendDays, (QList<int>{5, 6}));
    EXPECT_TRUE(none.enforceLeaveBalance);
    EXPECT_FALSE(none.taxEnabled);

    standIn.seedHrConfig(2026);
    const HrSettingsDto held = wait(HrConfigApi{}.settings());
    EXPECT_EQ(held.weekendDays, (QList<int>{5}));
    EXPECT_DOUBLE_EQ(held.pfEmployeeRate, 0.05);
    EXPECT_TRUE(held.pfEmployerEnabled);
    // The list is compared in order, and the entitlements come sorted by their key.
    const QList<QPair<QString, double>> days{{u"annual"_s, 18}, {u"casual"_s, 10}, {u"sick"_s, 14}};
    EXPECT_EQ(held.leaveEntitlements, days);
    EXPECT_EQ(server.requestsTo("GET", "/api/hr/shifts").size(), 0u);
}

// No status names every advance with the bare key "status"; an empty status is a value
// of its own ("status="), and a status is sent as it is.
TEST_F(HrConfigTest, TheAdvanceListsStatusKeyIsBareForEveryStatus)
{
    HrAdvanceRepository advances(*database);
    // The first two cases differ only in null against empty text, and the raw query is compared
    // because a parsed one could hide the missing equals sign.
    const struct {
        std::optional<QString> status;
        const char* sent;
    } cases[] = {{std::nullopt, "status"}, {u""_s, "status="}, {u"active"_s, "status=active"}};
    for (const auto& c : cases) {
        wait(advances.refresh(c.status));
        // Requests pile up over the loop, so the last one belongs to this case; the assertion
        // before back() guards against an empty list.
        const auto asked = server.requestsTo("GET", "/api/hr/advances");
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().rawQuery, c.sent);
    }
}

} // namespace brovan::test
