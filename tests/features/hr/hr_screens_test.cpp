// The controllers of the attendance roster, the check-in card, the leave screen, the
// own HR page and the advanced registers and sheets, against the stand-in and a real
// encrypted database file: rights checked before each write, failures shown, row
// actions by id, the day counts of the leave form in two time zones.
#include "core/access/session_profile.h"
#include "core/access/session_profile_store.h"
#include "core/database/db_epoch.h"
#include "core/database/db_scope.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "features/hr/providers/hr_advanced_controllers.h"
#include "features/hr/providers/attendance_roster_controller.h"
#include "features/hr/providers/leave_controllers.h"
#include "features/hr/providers/my_attendance_card_controller.h"
#include "features/hr/providers/my_hr_controllers.h"
#include "features/hr/providers/hr_online_providers.h"
#include "features/hr/providers/employee_list_controllers.h"
#include "hr_test_env.h"
#include "platform/position.h"
#include "support/language_scope.h"
#include "support/picked_row_cases.h"
#include "support/page_day.h"
#include "support/qml_harness.h"
#include "core/utils/business_day.h"

#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <cstdlib>
#include <ctime>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace hr_screens_test {

QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

QVariantMap rowOf(const QVariantList& rows, qint64 id)
{
    for (const QVariant& v : rows)
        if (v.toMap().value(u"id"_s).toLongLong() == id)
            return v.toMap();
    return {};
}

// The process's zone for one block: the local midnights follow it.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};

} // namespace hr_screens_test

using namespace hr_screens_test;

class HrScreensTest : public HrTest {
protected:
    void SetUp() override
    {
        HrTest::SetUp();
        grant({u"hr.attendance.manage"_s, u"hr.leave.approve"_s, u"hr.leave.request"_s, u"hr.employee.manage"_s});
    }
    void TearDown() override
    {
        Position::setForTests(nullptr);
        HrOnlineProviders::resetForTests();
        HrTest::TearDown();
    }
    void grant(const QStringList& permissions)
    {
        const auto profile = SessionProfile::fromAuthBody(QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, 7}}},
            {u"permissions"_s, QJsonArray::fromStringList(permissions)}});
        ASSERT_TRUE(profile.has_value());
        wait(SessionProfileStore::save(*profile));
    }
    template <typename Pred>
    bool until(Pred done, int ms = 3000)
    {
        for (int waited = 0; waited < ms && !done(); waited += 20)
            spinFor(20);
        return done();
    }
    // Rina, hired here with her server id, as the server's own employee of the signed-in user.
    qint64 hireTheSignedInUser()
    {
        const qint64 rina = hire(u"Rina"_s);
        run(u"UPDATE employees SET remote_id = 'emp-1' WHERE id = ?"_s, {rina});
        standIn.putRow("hr_me", "me", QJsonObject{{u"employee"_s, QJsonObject{{u"id"_s, u"emp-1"_s}, {u"fullName"_s, u"Rina"_s}}}});
        return rina;
    }
    // A write of the table fails as a full disk would.
    void failWrites(const QString& table, const QString& when)
    {
        run(u"CREATE TRIGGER fail_%1 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s.arg(table, when));
    }
};

TEST_F(HrScreensTest, TheRosterMarksWithTheRightShowsATapAtOnceAndAFailedOneGoesBackWithItsReason)
{
    const qint64 rina = hire(u"Rina"_s);
    const qint64 kamal = hire(u"Kamal"_s);
    AttendanceRosterController roster;
    QSignalSpy notices(&roster, &FormController::notice);
    ASSERT_TRUE(until([&] { return roster.rows().size() == 2; }));
    EXPECT_EQ(rowOf(roster.rows(), rina).value(u"status"_s).toString(), QString()) << "no row that day: nothing chosen";

    roster.mark(rina, u"present"_s);
    EXPECT_EQ(rowOf(roster.rows(), rina).value(u"status"_s).toString(), u"present"_s) << "shown before the write lands";
    ASSERT_TRUE(until([&] { return number(u"SELECT COUNT(*) FROM attendances"_s) == 1; }));
    ASSERT_TRUE(until([&] { return unsent().size() == 3; }));
    EXPECT_EQ(unsent().back().entityType, u"Attendance"_s);

    // The search matches the name, designation or number as typed; blanks alone filter nothing.
    roster.setSearch(u"  "_s);
    EXPECT_EQ(roster.rows().size(), 2);
    roster.setSearch(u"KAM"_s);
    ASSERT_EQ(roster.rows().size(), 1) << "without regard to letter case";
    roster.setSearch(u" kam"_s);
    EXPECT_TRUE(roster.noMatch()) << "a leading blank is matched with it";
    roster.setSearch(QString());

    failWrites(u"attendances"_s, u"UPDATE"_s);
    ASSERT_FALSE(wait(roster.markAsync(rina, u"absent"_s)));
    // The stored mark comes back with the day's list, which a loaded machine may deliver
    // a little after the failure.
    EXPECT_TRUE(until([&] { return rowOf(roster.rows(), rina).value(u"status"_s).toString() == u"present"_s; }))
        << "back to what is stored";
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.back().at(1).toString(), u"error"_s);
    EXPECT_FALSE(notices.back().at(0).toString().isEmpty());

    // Without the right nothing is written or queued.
    grant({u"hr.employee.view"_s});
    ASSERT_TRUE(until([&] { return !roster.canMark(); }));
    const auto queued = unsent().size();
    EXPECT_FALSE(wait(roster.markAsync(kamal, u"present"_s)));
    spinFor(50);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM attendances WHERE employee_id = ?"_s, {kamal}), 0);
    EXPECT_EQ(unsent().size(), queued);
    EXPECT_EQ(rowOf(roster.rows(), kamal).value(u"status"_s).toString(), QString());
}

// The list view's rows: a mark changes its one row in place (the view keeps its scroll
// position in a long roster); a search resets the rows.
TEST_F(HrScreensTest, TheRosterModelChangesTheMarkedRowInPlace)
{
    hire(u"Rina"_s);
    const qint64 kamal = hire(u"Kamal"_s);
    AttendanceRosterController roster;
    QAbstractItemModel* model = roster.model();
    ASSERT_TRUE(until([&] { return model->rowCount() == 2; }));
    const QHash<int, QByteArray> roles = model->roleNames();
    const int idRole = roles.key("rowId"), statusRole = roles.key("status");
    ASSERT_EQ(model->data(model->index(0, 0), roles.key("name")).toString(), u"Kamal"_s) << "by full name";
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(wait(roster.markAsync(kamal, u"absent"_s)));
    ASSERT_TRUE(until([&] { return number(u"SELECT COUNT(*) FROM attendances"_s) == 1; }));
    spinFor(100);
    EXPECT_EQ(resets.size(), 0);
    ASSERT_FALSE(changes.isEmpty());
    for (const auto& c : changes)
        EXPECT_EQ(c.at(0).value<QModelIndex>().row(), 0) << "only Kamal's row";
    EXPECT_EQ(model->data(model->index(0, 0), idRole).toLongLong(), kamal);
    EXPECT_EQ(model->data(model->index(0, 0), statusRole).toString(), u"absent"_s);
    EXPECT_EQ(model->data(model->index(1, 0), statusRole).toString(), QString());
    roster.setSearch(u"rin"_s);
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(model->rowCount(), 1);
}

// The roster and the leave form name each employee in the page's language, as the
// employee list does, and follow a switch; a search finds either name.
TEST_F(HrScreensTest, TheRosterAndTheLeaveFormNameEmployeesInThePagesLanguage)
{
    const qint64 rina = hire(u"Rina Akter"_s);
    run(u"UPDATE employees SET full_name_bn = 'রিনা আক্তার' WHERE id = ?"_s, {rina});
    const qint64 kamal = hire(u"Kamal"_s);
    test::LanguageScope en(u"en"_s);
    AttendanceRosterController roster;
    LeaveFormController form;
    const auto leaveName = [&](qint64 id) { return rowOf(form.employees(), id).value(u"name"_s).toString(); };
    const auto rosterName = [&](qint64 id) { return rowOf(roster.rows(), id).value(u"name"_s).toString(); };
    ASSERT_TRUE(until([&] { return roster.rows().size() == 2 && form.employees().size() == 2; }));
    EXPECT_EQ(rosterName(rina), u"Rina Akter"_s);
    EXPECT_EQ(leaveName(rina), u"Rina Akter"_s);
    {
        test::LanguageScope bn(u"bn"_s);
        EXPECT_EQ(rosterName(rina), u"রিনা আক্তার"_s);
        EXPECT_EQ(leaveName(rina), u"রিনা আক্তার"_s);
        EXPECT_EQ(rosterName(kamal), u"Kamal"_s) << "without a Bengali name, the name";
        roster.setSearch(u"akter"_s);
        EXPECT_EQ(roster.rows().size(), 1) << "the other name finds her too";
        roster.setSearch(u"রিনা"_s);
        EXPECT_EQ(roster.rows().size(), 1);
        roster.setSearch(QString());
    }
    EXPECT_EQ(rosterName(rina), u"Rina Akter"_s);
}

// The side form's employee box shows the employee the form holds, also when a switch of
// language words the names again: a ComboBox given a new list goes back to its first
// entry by its own rule, and the form would then show one employee and save another.
TEST_F(HrScreensTest, TheLeaveFormsEmployeeBoxKeepsItsPickOverASwitchOfLanguage)
{
    hire(u"Amin"_s);
    const qint64 rina = hire(u"Rina Akter"_s);
    run(u"UPDATE employees SET full_name_bn = 'রিনা আক্তার' WHERE id = ?"_s, {rina});
    test::LanguageScope en(u"en"_s);
    test::ShownView shown = test::showView(u"LeaveRequestForm"_s, QSize(380, 800));
    ASSERT_NE(shown.page, nullptr) << qPrintable(shown.load.problems.join(u'\n'));
    QQuickItem* page = shown.page;
    auto* ctl = page->findChild<LeaveFormController*>();
    auto* box = page->findChild<QQuickItem*>(u"leaveEmployee"_s);
    ASSERT_TRUE(ctl && box);
    ASSERT_TRUE(until([&] { return ctl->employees().size() == 2; }));
    EXPECT_EQ(box->property("currentIndex").toInt(), -1) << "nobody is chosen yet";
    int at = -1;
    for (int i = 0; i < ctl->employees().size(); ++i)
        if (ctl->employees().at(i).toMap().value(u"id"_s).toLongLong() == rina)
            at = i;
    ASSERT_GT(at, 0) << "the pick must not be the first entry, where a reset would land anyway";
    // As a click does: the control takes the row, then tells of it.
    box->setProperty("currentIndex", at);
    QMetaObject::invokeMethod(box, "activated", Q_ARG(int, at));
    ASSERT_EQ(ctl->employeeId(), rina);
    {
        test::LanguageScope bn(u"bn"_s);
        test::spinFor(100);
        EXPECT_EQ(ctl->employeeId(), rina);
        EXPECT_EQ(box->property("currentIndex").toInt(), at);
        EXPECT_EQ(box->property("currentText").toString(), u"রিনা আক্তার"_s);
    }
}

TEST_F(HrScreensTest, APickedPastDayIsMarkedAloneAndShownUntilAnotherIsPicked)
{
    const qint64 rina = hire(u"Rina"_s);
    AttendanceRosterController roster;
    ASSERT_TRUE(until([&] { return roster.rows().size() == 1; }));
    roster.pickDate(QDate(2026, 3, 4));
    {
        // The date button shows the day in the shared date form and the page's digits.
        test::LanguageScope en(u"en"_s);
        EXPECT_EQ(roster.dateLabel(), u"04-03-2026"_s);
        test::LanguageScope bn(u"bn"_s);
        EXPECT_EQ(roster.dateLabel(), u"০৪-০৩-২০২৬"_s);
    }
    ASSERT_TRUE(wait(roster.markAsync(rina, u"half_day"_s)));
    ASSERT_TRUE(until([&] { return rowOf(roster.rows(), rina).value(u"status"_s) == u"half_day"_s; }));
    EXPECT_EQ(value(u"SELECT date FROM attendances"_s).toLongLong(), BusinessDay::startOf(QDate(2026, 3, 4)).toSecsSinceEpoch());
    roster.pickDate(QDate(2026, 3, 5));
    ASSERT_TRUE(until([&] { return rowOf(roster.rows(), rina).value(u"status"_s).toString().isEmpty(); }));
}

// The leave forms' two days on a computer west of UTC: each calendar opens on its day, and
// the end's calendar starts on the start, so the end cannot be set before it. A day
// handed to the page as a date alone is UTC's midnight, which there is the evening of the
// day before. A day picked on either calendar is that day.
TEST_F(HrScreensTest, TheLeaveFormsDaysReachThePageAsTheirDatesWestOfUtc)
{
    ZoneScope scope("America/Los_Angeles");
    auto engine = test::makeEngine();
    LeaveFormController form;
    ApplyLeaveController apply;
    for (LeaveDaysForm* ctl : std::initializer_list<LeaveDaysForm*>{&form, &apply}) {
        SCOPED_TRACE(ctl->metaObject()->className());
        ctl->pickStart(QDate(2026, 3, 5));
        ctl->pickEnd(QDate(2026, 3, 7));
        EXPECT_EQ(test::pageDay(*engine, ctl, u"startDate"_s), "2026-3-5");
        EXPECT_EQ(test::pageDay(*engine, ctl, u"endDate"_s), "2026-3-7");
        test::evaluateOn(*engine, ctl, u"pickStart(new Date(2026, 2, 9))"_s);
        EXPECT_EQ(ctl->property("startDate").toDate(), QDate(2026, 3, 9));
        EXPECT_EQ(test::pageDay(*engine, ctl, u"startDate"_s), "2026-3-9");
        test::evaluateOn(*engine, ctl, u"pickEnd(new Date(2026, 2, 12))"_s);
        EXPECT_EQ(ctl->property("endDate").toDate(), QDate(2026, 3, 12));
        EXPECT_EQ(test::pageDay(*engine, ctl, u"endDate"_s), "2026-3-12");
    }
}

// The form holds both days at their local midnights, so the count is the calendar days
// whichever of them was picked, in any zone.
TEST_F(HrScreensTest, TheLeaveFormCountsCalendarDaysWhicheverDayWasPicked)
{
    for (const char* zone : {"Asia/Dhaka", "America/Los_Angeles"}) {
        ZoneScope scope(zone);
        const QDate today = BusinessDay::today(); // the form opens on the company's day
        const struct {
            std::optional<QDate> start;
            std::optional<QDate> end;
            int days;
        } cases[] = {
            {std::nullopt, std::nullopt, 1},
            {std::nullopt, today.addDays(2), 3},
            {today.addDays(1), std::nullopt, 1}, // a start after the end moves the end
            {QDate(2026, 3, 3), QDate(2026, 3, 5), 3},
            {QDate(2026, 3, 5), QDate(2026, 3, 5), 1},
            {QDate(2026, 3, 28), QDate(2026, 3, 30), 3},
        };
        for (const auto& c : cases) {
            LeaveFormController form;
            if (c.start)
                form.pickStart(*c.start);
            if (c.end)
                form.pickEnd(*c.end);
            EXPECT_EQ(form.dayCount(), c.days) << zone << " " << c.start.value_or(QDate()).toString().toStdString();
        }
    }
}

TEST_F(HrScreensTest, ALeaveOfOneDayReadsInTheSingular)
{
    const qint64 rina = hire(u"Rina"_s);
    const std::pair<QDate, QDate> ranges[] = {{QDate(2026, 3, 3), QDate(2026, 3, 3)}, {QDate(2026, 3, 9), QDate(2026, 3, 10)}};
    for (const auto& [start, end] : ranges) {
        LeaveFormController form;
        form.setEmployeeId(rina);
        form.pickStart(start);
        form.pickEnd(end);
        ASSERT_TRUE(wait(form.submitAsync(QString())));
    }
    LeaveScreenController screen;
    ASSERT_TRUE(until([&] { return screen.requests().size() == 2; }));
    const auto datesOf = [&](const QString& from) {
        for (const QVariant& v : screen.requests())
            if (v.toMap().value(u"dates"_s).toString().startsWith(from))
                return v.toMap().value(u"dates"_s).toString();
        return QString();
    };
    const struct {
        const char* lang;
        const char16_t* one;
        const char16_t* two;
    } cases[] = {
        {"en", u"3/3 – 3/3 · 1 day", u"9/3 – 10/3 · 2 days"},
        {"bn", u"3/3 – 3/3 · 1 দিন", u"9/3 – 10/3 · 2 দিন"},
    };
    for (const auto& c : cases) {
        LanguageScope language(QString::fromLatin1(c.lang));
        EXPECT_EQ(datesOf(u"3/3"_s), QString::fromUtf16(c.one)) << c.lang;
        EXPECT_EQ(datesOf(u"9/3"_s), QString::fromUtf16(c.two)) << c.lang;
    }
}

// The leave list open on an English page turns Bengali with the page: the rows its
// screen draws (the model, kept between changes of the list) name the kind and the
// status and count the days in the page's language, not the one they were read in; and
// the side form open beside it names its two days in it too.
TEST_F(HrScreensTest, AnOpenLeaveListNamesItsRowsInTheLanguageShownNow)
{
    const qint64 rina = hire(u"Rina"_s);
    LeaveFormController form;
    form.setEmployeeId(rina);
    form.setLeaveType(u"sick"_s);
    form.pickStart(QDate(2026, 3, 9));
    form.pickEnd(QDate(2026, 3, 10));
    ASSERT_TRUE(wait(form.submitAsync(QString())));
    LanguageScope english(u"en"_s);
    LeaveScreenController screen;
    ASSERT_TRUE(until([&] { return screen.model()->rowCount() == 1; }));
    LeaveFormController side;
    side.pickStart(QDate(2026, 4, 2));
    side.pickEnd(QDate(2026, 4, 3));
    const auto shown = [&] {
        const QAbstractItemModel* m = screen.model();
        return m->data(m->index(0, 0), Qt::UserRole + 1).toMap();
    };
    const auto expectShownIn = [&](const QString& lang) {
        SCOPED_TRACE(lang.toStdString());
        const QVariantMap row = shown();
        EXPECT_EQ(row.value(u"title"_s).toString(), tr(u"ui_hr.leave.type_sick"_s));
        EXPECT_EQ(row.value(u"statusLabel"_s).toString(), tr(u"ui_hr.leave.status_pending"_s));
        EXPECT_EQ(row.value(u"dates"_s).toString(),
            tr(u"ui_hr.leave.date_range"_s, {{u"from"_s, u"9/3"_s}, {u"to"_s, u"10/3"_s}, {u"days"_s, u"2"_s}}));
        EXPECT_EQ(side.startLabel(), tr(u"ui_hr.leave.start"_s, {{u"date"_s, u"2/4"_s}}));
        EXPECT_EQ(side.endLabel(), tr(u"ui_hr.leave.end"_s, {{u"date"_s, u"3/4"_s}}));
    };
    expectShownIn(u"en"_s);
    const QString englishSick = tr(u"ui_hr.leave.type_sick"_s);
    QSignalSpy redrawn(screen.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy formTold(&side, &LeaveFormController::changed);
    {
        LanguageScope bengali(u"bn"_s);
        ASSERT_NE(tr(u"ui_hr.leave.type_sick"_s), englishSick);
        expectShownIn(u"bn"_s);
        EXPECT_GE(redrawn.size(), 1) << "the screen is told its row changed";
        EXPECT_GE(formTold.size(), 1) << "the form is told to name its days again";
    }
    expectShownIn(u"en"_s);
    EXPECT_GE(redrawn.size(), 2) << "and again on the way back";
    EXPECT_GE(formTold.size(), 2);
}

TEST_F(HrScreensTest, ALeaveIsSavedPendingAndApproveAndRejectAwaitTheirWritesAndSayWhenTheyFail)
{
    const qint64 rina = hire(u"Rina"_s);
    LeaveScreenController screen;
    QSignalSpy notices(&screen, &FormController::notice);
    ASSERT_TRUE(until([&] { return !screen.loading(); }));
    EXPECT_TRUE(screen.requests().isEmpty());

    LeaveFormController form;
    EXPECT_FALSE(form.canSubmit()) << "no employee chosen";
    QSignalSpy saved(&form, &FormController::saved);
    form.setEmployeeId(rina);
    form.setLeaveType(u"sick"_s);
    form.pickStart(QDate(2026, 3, 3));
    form.pickEnd(QDate(2026, 3, 5));
    ASSERT_TRUE(wait(form.submitAsync(u"   "_s)));
    EXPECT_EQ(saved.size(), 1);
    ASSERT_TRUE(until([&] { return screen.requests().size() == 1; }));
    QVariantMap tile = screen.requests().first().toMap();
    EXPECT_TRUE(tile.value(u"pending"_s).toBool());
    EXPECT_EQ(tile.value(u"reason"_s).toString(), QString()) << "blanks are no reason";
    EXPECT_EQ(tile.value(u"dates"_s).toString(),
        tr(u"ui_hr.leave.date_range"_s, {{u"from"_s, u"3/3"_s}, {u"to"_s, u"5/3"_s}, {u"days"_s, u"3"_s}}));
    const qint64 id = tile.value(u"id"_s).toLongLong();

    failWrites(u"leave_requests"_s, u"UPDATE"_s);
    EXPECT_FALSE(wait(screen.decideAsync(id, true, {})));
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.back().at(1).toString(), u"error"_s);
    EXPECT_FALSE(wait(screen.decideAsync(id, false, u"busy week"_s)));
    EXPECT_EQ(notices.size(), 2);
    EXPECT_EQ(value(u"SELECT status FROM leave_requests"_s).toString(), u"pending"_s);
    run(u"DROP TRIGGER fail_leave_requests"_s);

    grant({u"hr.leave.request"_s});
    ASSERT_TRUE(until([&] { return !screen.canDecide(); }));
    EXPECT_FALSE(wait(screen.decideAsync(id, true, {}))) << "approving needs hr.leave.approve";
    EXPECT_EQ(value(u"SELECT status FROM leave_requests"_s).toString(), u"pending"_s);

    grant({u"hr.leave.approve"_s});
    ASSERT_TRUE(until([&] { return screen.canDecide(); }));
    QAbstractItemModel* tiles = screen.model();
    QSignalSpy inserted(tiles, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(tiles, &QAbstractItemModel::modelReset);
    ASSERT_TRUE(wait(screen.decideAsync(id, false, QString())));
    ASSERT_TRUE(until([&] { return screen.requests().first().toMap().value(u"status"_s) == u"rejected"_s; }));
    EXPECT_FALSE(screen.requests().first().toMap().value(u"pending"_s).toBool()) << "an empty reason still rejects";
    // The grid's tile changed in place (the view keeps its place in a long list).
    ASSERT_TRUE(until([&] {
        return tiles->data(tiles->index(0, 0), Qt::UserRole + 1).toMap().value(u"status"_s) == u"rejected"_s;
    }));
    EXPECT_EQ(tiles->rowCount(), 1);
    EXPECT_EQ(inserted.size() + resets.size(), 0);
}

// The reject dialog holds a leave's local id from the file the list was read from:
// confirmed after that file was put away (a switch, a reset), it names another
// company's leave there, or none, and rejects nothing; nor a leave the dialog did not
// open on.
TEST_F(HrScreensTest, ARejectConfirmedAfterTheFileChangedRejectsNothing)
{
    LeaveScreenController screen;
    ASSERT_TRUE(until([&] { return !screen.loading(); }));
    LeaveFormController form;
    for (const QString& name : {u"Rina"_s, u"Karim"_s}) {
        form.setEmployeeId(hire(name));
        form.setLeaveType(u"sick"_s);
        form.pickStart(QDate(2026, 3, 3));
        form.pickEnd(QDate(2026, 3, 5));
        ASSERT_TRUE(wait(form.submitAsync(u"fever"_s)));
    }
    ASSERT_TRUE(until([&] { return screen.requests().size() == 2; }));
    const qint64 kept = screen.requests().at(0).toMap().value(u"id"_s).toLongLong();
    const qint64 other = screen.requests().at(1).toMap().value(u"id"_s).toLongLong();
    test::expectOnlyThePickedRowActedOn([&](qint64 id) { screen.pickForReject(id); },
        [&](qint64 id) { screen.reject(id, u"busy week"_s); },
        [&](qint64 id) { return value(u"SELECT status FROM leave_requests WHERE id = ?"_s, {id}).toString().toStdString(); },
        kept, other);
}

// The leave form holds its employee by local id. When the file it was chosen from goes
// (another company's file, a reset that empties it), the same id names another employee
// there, or none: the form lets the employee go and records no leave for anybody until
// one is chosen again.
TEST_F(HrScreensTest, TheLeaveFormLetsItsEmployeeGoWhenTheFileChanges)
{
    const qint64 rina = hire(u"Rina"_s);
    LeaveFormController form;
    form.setEmployeeId(rina);
    form.pickStart(QDate(2026, 3, 3));
    form.pickEnd(QDate(2026, 3, 4));
    ASSERT_TRUE(form.canSubmit());
    QSignalSpy told(&form, &LeaveFormController::changed);
    DbEpoch::advance();
    EXPECT_EQ(form.employeeId(), 0);
    EXPECT_FALSE(form.canSubmit());
    EXPECT_FALSE(told.isEmpty()) << "the employee box is told it shows nobody";
    EXPECT_FALSE(wait(form.submitAsync(u"fever"_s)));
    EXPECT_EQ(number(u"SELECT count(*) FROM leave_requests"_s), 0);

    form.setEmployeeId(rina);
    ASSERT_TRUE(wait(form.submitAsync(u"fever"_s)));
    EXPECT_EQ(number(u"SELECT count(*) FROM leave_requests WHERE employee_id = ?"_s, {rina}), 1);
}

TEST_F(HrScreensTest, TheCheckInCardSendsThePositionWhenThereIsOneAndIsAbsentForAnUnlinkedUser)
{
    {
        MyAttendanceCardController unlinked;
        spinFor(300);
        EXPECT_FALSE(unlinked.linked()) << "404: no card";
    }
    standIn.putRow("hr_me", "me", QJsonObject{{u"employee"_s, QJsonObject{{u"id"_s, u"emp-1"_s}, {u"fullName"_s, u"Rina"_s}}}});
    FakePosition fake;
    Position::setForTests(&fake);
    const struct {
        bool located;
        bool fails;
        const char* text;
    } cases[] = {{true, false, "ui_hr.my_attendance.checked_in"}, {false, false, "ui_hr.my_attendance.checked_in_no_location"},
        {false, true, "ui_hr.my_attendance.checked_in_no_location"}};
    for (const auto& c : cases) {
        fake.fix = c.located ? std::optional<Position::Fix>(Position::Fix{23.81, 90.41}) : std::nullopt;
        fake.fails = c.fails;
        MyAttendanceCardController card;
        QSignalSpy notices(&card, &FormController::notice);
        ASSERT_TRUE(until([&] { return card.linked(); }));
        ASSERT_TRUE(wait(card.checkInAsync()));
        EXPECT_FALSE(card.checkInTime().isEmpty());
        const QJsonObject sent = server.requestsTo("POST", "/api/hr/attendance").back().json().object();
        EXPECT_EQ(sent.contains(u"checkInLat"_s), c.located);
        EXPECT_EQ(sent.value(u"date"_s).toString(), BusinessDay::dayOf(platform->clock->now()).toString(u"yyyy-MM-dd"_s));
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices.back().at(0).toString(), tr(QString::fromLatin1(c.text), {{u"time"_s, card.checkInTime()}}));
        ASSERT_TRUE(wait(card.checkOutAsync()));
        EXPECT_TRUE(card.checkInTime().isEmpty()) << "check-in offered again";
    }

    // A refusal shows the server's words and keeps the state; one without words the card's.
    MyAttendanceCardController card;
    QSignalSpy notices(&card, &FormController::notice);
    ASSERT_TRUE(until([&] { return card.linked(); }));
    standIn.inject(SyncStandIn::Fault{"POST", "/hr/attendance", 422, QJsonObject{{u"message"_s, u"already checked out"_s}}});
    EXPECT_FALSE(wait(card.checkInAsync()));
    EXPECT_EQ(notices.back().at(0).toString(), u"already checked out"_s);
    EXPECT_EQ(notices.back().at(1).toString(), u"error"_s);
    EXPECT_TRUE(card.checkInTime().isEmpty());
    standIn.inject(SyncStandIn::Fault{"POST", "/hr/attendance", 500, QJsonObject{}});
    EXPECT_FALSE(wait(card.checkInAsync()));
    EXPECT_EQ(notices.back().at(0).toString(), tr(u"ui_hr.my_attendance.failed"_s));
}

// The check-in card and the roster read one row: a day the manager marked present reads
// so on the card too, a check-in time in the row shows as the card's, and a check-out
// ends it.
TEST_F(HrScreensTest, TheCheckInCardSaysWhatTheRostersRowSays)
{
    const qint64 rina = hireTheSignedInUser();
    LanguageScope english(u"en"_s);
    MyAttendanceCardController card;
    ASSERT_TRUE(until([&] { return card.linked(); }));
    EXPECT_EQ(card.dayText(), tr(u"ui_hr.my_attendance.not_marked"_s));

    AttendanceRosterController roster;
    ASSERT_TRUE(until([&] { return roster.rows().size() == 1; }));
    ASSERT_TRUE(wait(roster.markAsync(rina, u"present"_s)));
    ASSERT_TRUE(until([&] { return rowOf(roster.rows(), rina).value(u"status"_s) == u"present"_s; }));
    ASSERT_TRUE(until([&] { return card.dayText() == u"Marked Present today"_s; })) << card.dayText().toStdString();
    EXPECT_TRUE(card.checkInTime().isEmpty());

    run(u"UPDATE attendances SET check_in = '09:05' WHERE employee_id = ?"_s, {rina});
    ASSERT_TRUE(until([&] { return card.checkInTime() == u"09:05"_s; }));
    EXPECT_EQ(card.dayText(), u"Checked in at 09:05"_s);
    run(u"UPDATE attendances SET check_out = '17:30' WHERE employee_id = ?"_s, {rina});
    ASSERT_TRUE(until([&] { return card.checkInTime().isEmpty(); }));
    EXPECT_EQ(card.dayText(), u"Checked out at 17:30"_s);
}

// The check-out is booked on its check-in's day; one made after midnight is not sent as a
// "present" next day with a check-out before its check-in: the user is told instead.
TEST_F(HrScreensTest, ACheckOutIsBookedOnItsCheckInsDayAndNeverOnTheNextOne)
{
    standIn.putRow("hr_me", "me", QJsonObject{{u"employee"_s, QJsonObject{{u"id"_s, u"emp-1"_s}, {u"fullName"_s, u"Rina"_s}}}});
    FakePosition fake;
    Position::setForTests(&fake);
    const auto posts = [&] { return server.requestsTo("POST", "/api/hr/attendance"); };
    {
        MyAttendanceCardController card;
        ASSERT_TRUE(until([&] { return card.linked(); }));
        platform->clock->set(QDateTime(QDate(2028, 2, 29), QTime(23, 30), BusinessDay::zone()));
        ASSERT_TRUE(wait(card.checkInAsync()));
        platform->clock->set(QDateTime(QDate(2028, 2, 29), QTime(23, 59), BusinessDay::zone()));
        ASSERT_TRUE(wait(card.checkOutAsync()));
        const QJsonObject out = posts().back().json().object();
        EXPECT_EQ(out.value(u"date"_s).toString(), u"2028-02-29"_s);
        EXPECT_EQ(out.value(u"checkIn"_s).toString(), u"23:30"_s);
        EXPECT_EQ(out.value(u"checkOut"_s).toString(), u"23:59"_s);
    }
    MyAttendanceCardController card;
    QSignalSpy notices(&card, &FormController::notice);
    ASSERT_TRUE(until([&] { return card.linked(); }));
    platform->clock->set(QDateTime(QDate(2028, 2, 29), QTime(23, 59), BusinessDay::zone()));
    ASSERT_TRUE(wait(card.checkInAsync()));
    const auto sentBefore = posts().size();
    platform->clock->set(BusinessDay::startOf(QDate(2028, 3, 1)));
    EXPECT_FALSE(wait(card.checkOutAsync()));
    EXPECT_EQ(posts().size(), sentBefore) << "no check-out on 1 March";
    for (const auto& r : posts())
        EXPECT_NE(r.json().object().value(u"date"_s).toString(), u"2028-03-01"_s);
    EXPECT_EQ(notices.back().at(1).toString(), u"error"_s);
    EXPECT_EQ(notices.back().at(0).toString(),
        tr(u"ui_hr.my_attendance.checked_out_next_day"_s, {{u"date"_s, Fmt::date(QDate(2028, 2, 29))}, {u"time"_s, u"23:59"_s}}));
    EXPECT_TRUE(card.checkInTime().isEmpty()) << "the card is free for the new day";
}

// The card reads the shop's day by the program's clock, the day its check-in is booked
// on, and a card left open past the shop's midnight moves on to the new day's row instead
// of offering the check-out of the day before.
TEST_F(HrScreensTest, TheCheckInCardReadsTheShopsDayAndMovesOnAtItsMidnight)
{
    const qint64 rina = hireTheSignedInUser();
    LanguageScope english(u"en"_s);
    {
        AttendanceRosterController roster;
        for (const auto& [day, in] : {std::pair{QDate(2028, 2, 29), u"09:05"_s}, std::pair{QDate(2028, 3, 1), u"08:10"_s}}) {
            roster.pickDate(day);
            ASSERT_TRUE(until([&] { return roster.rows().size() == 1; }));
            ASSERT_TRUE(wait(roster.markAsync(rina, u"present"_s)));
            run(u"UPDATE attendances SET check_in = ? WHERE employee_id = ? AND check_in IS NULL"_s, {in, rina});
        }
        ASSERT_EQ(number(u"SELECT COUNT(*) FROM attendances WHERE check_in IS NOT NULL"_s), 2);
    }
    // Two seconds before the shop's midnight of 29 February, whatever the machine's day.
    platform->clock->set(BusinessDay::startOf(QDate(2028, 3, 1)).addMSecs(-1500));
    MyAttendanceCardController card;
    ASSERT_TRUE(until([&] { return card.linked(); }));
    ASSERT_TRUE(until([&] { return card.checkInTime() == u"09:05"_s; })) << card.checkInTime().toStdString();
    platform->clock->set(BusinessDay::startOf(QDate(2028, 3, 1)).addSecs(1));
    ASSERT_TRUE(until([&] { return card.checkInTime() == u"08:10"_s; }, 6000)) << card.checkInTime().toStdString();
    EXPECT_EQ(card.dayText(), u"Checked in at 08:10"_s);
}

// A balance of days as the server sends it: whole days without a point, others to a
// tenth; a figure past the integers is written out, never cast into one (undefined).
TEST(HrOwnPage, ADayFigureReadsWholeOrToATenthAtAnySize)
{
    const struct {
        double days;
        const char16_t* shown;
    } cases[] = {{7, u"7"}, {7.5, u"7.5"}, {-1, u"-1"}, {7.25, u"7.3"}, {std::nan(""), u"0"},
        {1e20, u"100000000000000000000"}, {-1e20, u"-100000000000000000000"}};
    for (const auto& c : cases)
        EXPECT_EQ(MyHrController::days(c.days), QString::fromUtf16(c.shown)) << c.days;
}

TEST_F(HrScreensTest, TheOwnPageShowsItsFiguresAndTheApplicationGoesToTheServer)
{
    standIn.putRow("hr_me", "me",
        QJsonObject{{u"employee"_s, QJsonObject{{u"id"_s, u"emp-1"_s}, {u"fullName"_s, u"Rina"_s}}},
            {u"attendance"_s, QJsonObject{{u"present"_s, 3}, {u"total"_s, 3}}},
            {u"leaveBalance"_s, QJsonArray{QJsonObject{{u"leaveType"_s, u"casual"_s}, {u"entitled"_s, 10}, {u"remaining"_s, 7.5}},
                                    QJsonObject{{u"leaveType"_s, u"sick"_s}, {u"entitled"_s, 10}, {u"remaining"_s, -1}}}},
            {u"payslips"_s, QJsonArray{QJsonObject{{u"year"_s, 2026}, {u"month"_s, 0}, {u"status"_s, u"odd"_s}, {u"net"_s, 100}},
                                QJsonObject{{u"year"_s, 2026}, {u"month"_s, 13}, {u"status"_s, u"paid"_s}, {u"net"_s, 200}}}}});
    MyHrController page;
    ASSERT_TRUE(until([&] { return !page.loading(); }));
    ASSERT_FALSE(page.failed());
    EXPECT_EQ(page.attendance().size(), 1) << "the total is not a chip";
    const QVariantMap casual = page.balances().at(0).toMap();
    EXPECT_EQ(casual.value(u"figure"_s).toString(), u"7.5 / 10"_s);
    EXPECT_TRUE(casual.value(u"left"_s).toBool());
    EXPECT_FALSE(page.balances().at(1).toMap().value(u"left"_s).toBool());
    EXPECT_EQ(page.payslips().at(0).toMap().value(u"status"_s).toString(), u"odd"_s);
    // Months clamped into 1..12: short English names, Bengali ones on a Bengali page.
    const QString before = Localization::instance().language();
    Localization::instance().setLanguage(u"en"_s);
    EXPECT_EQ(page.payslips().at(0).toMap().value(u"title"_s).toString(), u"Jan 2026"_s);
    EXPECT_EQ(page.payslips().at(1).toMap().value(u"title"_s).toString(), u"Dec 2026"_s);
    Localization::instance().setLanguage(u"bn"_s);
    EXPECT_EQ(page.payslips().at(1).toMap().value(u"title"_s).toString(), tr(u"onboarding.month_12"_s) + u" 2026"_s);
    Localization::instance().setLanguage(before);

    ApplyLeaveController apply;
    apply.setEmployeeId(page.employeeId());
    apply.pickStart(QDate(2026, 4, 10));
    apply.pickEnd(QDate(2026, 4, 8)); // kept as picked: the server answers for it
    ASSERT_TRUE(wait(apply.submitAsync(u"  "_s)));
    const QJsonObject sent = server.requestsTo("POST", "/api/hr/leaves").back().json().object();
    EXPECT_EQ(sent.value(u"startDate"_s).toString(), u"2026-04-10"_s);
    EXPECT_EQ(sent.value(u"endDate"_s).toString(), u"2026-04-08"_s);
    EXPECT_EQ(sent.value(u"leaveType"_s).toString(), u"annual"_s);
    EXPECT_FALSE(sent.contains(u"reason"_s));
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM leave_requests"_s), 0) << "nothing local";

    QSignalSpy notices(&apply, &FormController::notice);
    standIn.inject(SyncStandIn::Fault{"POST", "/hr/leaves", 422, QJsonObject{{u"message"_s, u"no balance left"_s}}});
    EXPECT_FALSE(wait(apply.submitAsync(QString())));
    EXPECT_TRUE(notices.back().at(0).toString().startsWith(u"Error: "_s));
}

// The own page open on an English page turns Bengali with the page: it is told to read
// again, and its attendance chips, leave balances and payslips (month and status) are
// worded in the page's language, not the one it opened in.
TEST_F(HrScreensTest, AnOpenOwnPageIsReadAgainInTheLanguageShownNow)
{
    standIn.putRow("hr_me", "me",
        QJsonObject{{u"employee"_s, QJsonObject{{u"id"_s, u"emp-1"_s}, {u"fullName"_s, u"Rina"_s}}},
            {u"attendance"_s, QJsonObject{{u"present"_s, 3}, {u"total"_s, 3}}},
            {u"leaveBalance"_s, QJsonArray{QJsonObject{{u"leaveType"_s, u"casual"_s}, {u"entitled"_s, 10}, {u"remaining"_s, 7}}}},
            {u"payslips"_s, QJsonArray{QJsonObject{{u"year"_s, 2026}, {u"month"_s, 3}, {u"status"_s, u"paid"_s}, {u"net"_s, 100}}}}});
    LanguageScope english(u"en"_s);
    MyHrController page;
    ASSERT_TRUE(until([&] { return !page.loading(); }));
    ASSERT_FALSE(page.failed());
    spinFor(50);
    const auto expectShownIn = [&](const QString& lang, const QString& march) {
        SCOPED_TRACE(lang.toStdString());
        ASSERT_EQ(page.attendance().size(), 1);
        EXPECT_EQ(page.attendance().at(0).toMap().value(u"label"_s).toString(), tr(u"ui_hr.labels.att_present"_s));
        ASSERT_EQ(page.balances().size(), 1);
        EXPECT_EQ(page.balances().at(0).toMap().value(u"title"_s).toString(), tr(u"ui_hr.labels.leave_casual"_s));
        ASSERT_EQ(page.payslips().size(), 1);
        const QVariantMap slip = page.payslips().at(0).toMap();
        EXPECT_EQ(slip.value(u"title"_s).toString(), march + u" 2026"_s);
        EXPECT_EQ(slip.value(u"status"_s).toString(), tr(u"ui_hr.labels.period_paid"_s));
    };
    expectShownIn(u"en"_s, u"Mar"_s);
    const QString englishPresent = tr(u"ui_hr.labels.att_present"_s);
    QSignalSpy told(&page, &MyHrController::changed);
    {
        LanguageScope bengali(u"bn"_s);
        ASSERT_NE(tr(u"ui_hr.labels.att_present"_s), englishPresent);
        EXPECT_GE(told.size(), 1) << "the page reads its figures again";
        expectShownIn(u"bn"_s, tr(u"onboarding.month_3"_s));
    }
    EXPECT_GE(told.size(), 2) << "and again on the way back";
    expectShownIn(u"en"_s, u"Mar"_s);
}

TEST_F(HrScreensTest, TheAdvancedSheetsReadNumbersThroughTheSharedReaderAndAnUnsyncedApplicantIsNotHired)
{
    const qint64 rina = hire(u"Rina"_s);
    EmployeePickerController picker;
    HrAdvancedSheetController sheet;
    // The sheets take the employee field's choice, the picker's map; one without a
    // server id (as an unsynced employee's would be) saves nothing.
    const QVariantMap unsynced{{u"id"_s, rina}, {u"displayName"_s, u"Rina"_s}, {u"remoteId"_s, QString()}};
    EXPECT_FALSE(wait(sheet.saveReviewAsync(unsynced, u"2026 Q1"_s, {}, {}, 4, {}, {})));
    EXPECT_FALSE(wait(sheet.saveTrainingAsync(unsynced, u"Fire safety"_s, {}, QDate(2026, 3, 2), {}, {}, {})));
    pushAll();
    ASSERT_TRUE(until([&] { return !picker.employee(rina).isEmpty(); }));
    const QVariantMap chosen = picker.employee(rina);

    EXPECT_FALSE(wait(sheet.saveReviewAsync(chosen, u"2026 Q1"_s, {}, u"abc"_s, 4, {}, {})));
    EXPECT_TRUE(sheet.fieldErrors().contains(u"kpi"_s)) << "no number is refused, not saved as 0";
    EXPECT_FALSE(wait(sheet.saveReviewAsync(chosen, u"2026 Q1"_s, {}, u"12.5"_s, 4, {}, {})));
    ASSERT_TRUE(wait(sheet.saveReviewAsync(chosen, u" 2026 Q1 "_s, u"Anwar"_s, u"150"_s, 4, {}, {})));
    EXPECT_TRUE(sheet.fieldErrors().isEmpty());
    EXPECT_EQ(number(u"SELECT kpi_score FROM performance_reviews"_s), 100);
    EXPECT_EQ(value(u"SELECT period FROM performance_reviews"_s).toString(), u"2026 Q1"_s);
    EXPECT_EQ(value(u"SELECT employee_remote_id || '/' || employee_name FROM performance_reviews"_s).toString(),
        remoteOf(u"employees"_s, rina) + u"/Rina"_s);
    ASSERT_TRUE(wait(sheet.saveReviewAsync(chosen, u"2026 Q2"_s, {}, u"-5"_s, 2, {}, {})));
    EXPECT_EQ(number(u"SELECT kpi_score FROM performance_reviews WHERE period = '2026 Q2'"_s), 0);

    EXPECT_FALSE(wait(sheet.saveApplicantAsync(u"Sumon"_s, {}, u"  "_s, {}, {}))) << "a position is needed";
    EXPECT_FALSE(wait(sheet.saveApplicantAsync(u"Sumon"_s, {}, u"Cashier"_s, u"25k"_s, {})));
    ASSERT_TRUE(wait(sheet.saveApplicantAsync(u"Sumon"_s, {}, u"Cashier"_s, u"২৫,০০০"_s, {})));
    EXPECT_DOUBLE_EQ(value(u"SELECT expected_salary FROM job_applicants"_s).toDouble(), 25000) << "Bengali digits read";
    ASSERT_TRUE(wait(sheet.saveTrainingAsync(chosen, u"Fire safety"_s, {}, QDate(2026, 3, 2), {}, {}, {})));
    EXPECT_EQ(value(u"SELECT status FROM training_records"_s).toString(), u"planned"_s);
    EXPECT_DOUBLE_EQ(value(u"SELECT cost FROM training_records"_s).toDouble(), 0);

    const qint64 applicant = number(u"SELECT id FROM job_applicants"_s);
    QSignalSpy notices(&sheet, &FormController::notice);
    EXPECT_FALSE(wait(sheet.hireAsync(applicant, u"Sumon"_s, u"13000"_s, u"Cashier"_s, QDate(2026, 4, 1))));
    EXPECT_EQ(notices.back().at(0).toString(), tr(u"ui_hr.errors.applicant_not_synced"_s));
    EXPECT_TRUE(server.requestsTo("POST", "/api/hr-advanced/applicants/" + std::to_string(applicant) + "/convert").empty());
    EXPECT_FALSE(HrAdvancedSheetController::salaryAccepted(u"0"_s));
    EXPECT_FALSE(HrAdvancedSheetController::salaryAccepted(QString()));
    EXPECT_EQ(HrAdvancedSheetController::wholeSalary(QVariant(12999.6)), u"13000"_s);
    EXPECT_EQ(HrAdvancedSheetController::wholeSalary(QVariant(1e20)), u"100000000000000000000"_s) << "not wrapped";

    pushAll();
    HrAdvancedRegisterController applicants;
    applicants.setKind(u"applicants"_s);
    ASSERT_TRUE(until([&] { return rowOf(applicants.rows(), applicant).value(u"hireable"_s).toBool(); }));
    EXPECT_FALSE(rowOf(applicants.rows(), applicant).value(u"pending"_s).toBool());
    HrAdvancedHubController hub; // open while the hire is made: its hired count follows
    wait(hub.fetchSummaryAsync());
    EXPECT_EQ(hub.hiredText(), u"0"_s);
    ASSERT_TRUE(wait(sheet.hireAsync(applicant, u"Sumon"_s, u"13000"_s, u"Cashier"_s, QDate(2026, 4, 1))));
    ASSERT_TRUE(until([&] { return rowOf(applicants.rows(), applicant).value(u"status"_s) == u"hired"_s; }));
    EXPECT_FALSE(rowOf(applicants.rows(), applicant).value(u"hireable"_s).toBool());
    ASSERT_TRUE(until([&] { return hub.hiredText() == u"1"_s; })) << "the summary is fetched again after a hire";
}

// The hire sheet holds its applicant's local id from the file the register was read
// from: pressed after that file was put away (a switch, a reset), the id names another
// company's applicant there, and nobody is hired; the refusal is said. Nor is an
// applicant the sheet did not open on.
TEST_F(HrScreensTest, AHirePressedAfterTheFileChangedHiresNobody)
{
    HrAdvancedRepository repo = HrProviders::hrAdvancedRepositoryProvider();
    const qint64 kept = wait(repo.createApplicant(u"A"_s, u"Cashier"_s));
    const qint64 other = wait(repo.createApplicant(u"B"_s, u"Cashier"_s));
    pushAll();
    HrAdvancedSheetController sheet;
    QSignalSpy notices(&sheet, &FormController::notice);
    test::expectOnlyThePickedRowActedOn([&](qint64 id) { sheet.pickApplicant(id); },
        [&](qint64 id) { sheet.hire(id, u"A"_s, u"13000"_s, u"Cashier"_s, QDate(2026, 4, 1)); },
        [&](qint64 id) { return value(u"SELECT status FROM job_applicants WHERE id = ?"_s, {id}).toString().toStdString(); },
        kept, other);
    ASSERT_GE(notices.size(), 2);
    EXPECT_EQ(notices.at(0).at(0).toString(), tr(u"ui_hr.advanced_sheets.hire_of_another_file"_s));
}

// The review and training sheets name their employee by the server id of the company
// it was chosen in: saved once another company is signed in (the sheet left open across
// a switch), that id is the other company's employee, so no row naming it is written
// into the file open now (nor queued for its server), and the sheet says to choose again.
// Back in the company it was chosen in, the same choice saves.
TEST_F(HrScreensTest, AnEmployeeChosenInAnotherCompanyIsNeitherReviewedNorTrainedHere)
{
    const qint64 rina = hire(u"Rina"_s);
    pushAll();
    EmployeePickerController picker;
    ASSERT_TRUE(until([&] { return !picker.employee(rina).isEmpty(); }));
    const QVariantMap chosen = picker.employee(rina);
    HrAdvancedSheetController sheet;
    QSignalSpy notices(&sheet, &FormController::notice);
    const auto rows = [&] {
        return number(u"SELECT (SELECT COUNT(*) FROM performance_reviews) + (SELECT COUNT(*) FROM training_records)"_s);
    };
    const DbScopeInputs here = dbScopeInputs();
    setDbScopeInputsSource([here] { return DbScopeInputs{here.server, u"another-shop"_s}; });
    EXPECT_FALSE(wait(sheet.saveReviewAsync(chosen, u"2026 Q1"_s, {}, u"80"_s, 4, {}, {})));
    EXPECT_FALSE(wait(sheet.saveTrainingAsync(chosen, u"Fire safety"_s, {}, QDate(2026, 3, 2), {}, {}, {})));
    setDbScopeInputsSource([here] { return here; });
    EXPECT_EQ(rows(), 0);
    ASSERT_EQ(notices.size(), 2);
    for (const QList<QVariant>& n : notices)
        EXPECT_EQ(n.at(0).toString(), tr(u"ui_hr.picker.chosen_in_another_company"_s));
    EXPECT_FALSE(sheet.busy());

    EXPECT_TRUE(wait(sheet.saveReviewAsync(chosen, u"2026 Q1"_s, {}, u"80"_s, 4, {}, {})));
    EXPECT_TRUE(wait(sheet.saveTrainingAsync(chosen, u"Fire safety"_s, {}, QDate(2026, 3, 2), {}, {}, {})));
    EXPECT_EQ(rows(), 2);
}

// An open register tells its screen when the language changes: its statuses are words of
// the page, read again, not left in the language the register was opened in.
TEST_F(HrScreensTest, AnOpenRegisterNamesItsStatusesInTheLanguageShownNow)
{
    HrAdvancedRepository repo = HrProviders::hrAdvancedRepositoryProvider();
    const qint64 hired = wait(repo.createApplicant(u"A"_s, u"Cashier"_s));
    wait(repo.setApplicantStatus(hired, u"hired"_s));
    LanguageScope english(u"en"_s);
    HrAdvancedRegisterController reg;
    reg.setKind(u"applicants"_s);
    ASSERT_TRUE(until([&] { return reg.rows().size() == 1; }));
    const QString englishHired = tr(u"ui_hr.labels.applicant_hired"_s);
    QSignalSpy told(&reg, &HrAdvancedRegisterController::changed);
    {
        LanguageScope bengali(u"bn"_s);
        ASSERT_NE(tr(u"ui_hr.labels.applicant_hired"_s), englishHired);
        EXPECT_GE(told.size(), 1) << "the screen reads the rows again";
        EXPECT_EQ(rowOf(reg.rows(), hired).value(u"statusLabel"_s).toString(), tr(u"ui_hr.labels.applicant_hired"_s));
    }
    EXPECT_GE(told.size(), 2) << "and again on the way back";
    EXPECT_EQ(rowOf(reg.rows(), hired).value(u"statusLabel"_s).toString(), englishHired);
}

// The register's delete question holds a row's local id from the file the register was
// read from: confirmed after that file was put away (a switch, a reset), it names another
// company's row there, or none, and deletes nothing; only the row it opened on goes.
TEST_F(HrScreensTest, ARegisterDeleteConfirmedAfterTheFileChangedDeletesNothing)
{
    HrAdvancedRepository repo = HrProviders::hrAdvancedRepositoryProvider();
    const qint64 kept = wait(repo.createApplicant(u"A"_s, u"Cashier"_s));
    const qint64 other = wait(repo.createApplicant(u"B"_s, u"Cashier"_s));
    HrAdvancedRegisterController reg;
    reg.setKind(u"applicants"_s);
    ASSERT_TRUE(until([&] { return reg.rows().size() == 2; }));
    test::expectOnlyThePickedRowActedOn([&](qint64 id) { reg.pickForDelete(id); }, [&](qint64 id) { reg.remove(id); },
        [&](qint64 id) { return number(u"SELECT COUNT(*) FROM job_applicants WHERE id = ?"_s, {id}); }, kept, other);
}

TEST_F(HrScreensTest, TheRegistersActOnTheRowsIdAndTheHubCountsOpenApplicationsLocally)
{
    HrAdvancedRepository repo = HrProviders::hrAdvancedRepositoryProvider();
    const qint64 a = wait(repo.createApplicant(u"A"_s, u"Cashier"_s));
    const qint64 b = wait(repo.createApplicant(u"B"_s, u"Cashier"_s));
    const qint64 c = wait(repo.createApplicant(u"C"_s, u"Cashier"_s));
    wait(repo.setApplicantStatus(b, u"hired"_s));
    wait(repo.setApplicantStatus(c, u"rejected"_s));
    HrAdvancedHubController hub;
    ASSERT_TRUE(until([&] { return hub.openText() == u"1"_s; }));
    EXPECT_EQ(hub.ratingText(), u"—"_s) << "before the summary";
    EXPECT_EQ(HrAdvancedHubController::ratingLabel(3.67), u"3.7★"_s);
    EXPECT_EQ(HrAdvancedHubController::ratingLabel(4), u"4.0★"_s);
    // A half of the last place goes up, also where the double lies a hair below it
    // (1.15 is 1.1499999999999999): 23 stars from 20 reviews average 1.2.
    for (const auto& [average, shown] : std::vector<std::pair<double, QString>>{
             {23.0 / 20, u"1.2★"_s}, {2.25, u"2.3★"_s}, {4.35, u"4.4★"_s}, {0.05, u"0.1★"_s}})
        EXPECT_EQ(HrAdvancedHubController::ratingLabel(average), shown) << average;
    EXPECT_EQ(HrAdvancedRegisterController::stars(7), u"★★★★★"_s);
    EXPECT_EQ(HrAdvancedRegisterController::stars(-1), u"☆☆☆☆☆"_s);

    HrAdvancedRegisterController reg;
    reg.setKind(u"applicants"_s);
    ASSERT_TRUE(until([&] { return reg.rows().size() == 3; }));
    EXPECT_TRUE(rowOf(reg.rows(), a).value(u"pending"_s).toBool());
    EXPECT_FALSE(rowOf(reg.rows(), a).value(u"hireable"_s).toBool()) << "no server id yet";
    ASSERT_TRUE(wait(reg.removeAsync(a)));
    ASSERT_TRUE(until([&] { return reg.rows().size() == 2; }));
    EXPECT_TRUE(rowOf(reg.rows(), a).isEmpty());
    EXPECT_FALSE(rowOf(reg.rows(), b).isEmpty()) << "the captured id, not a position";

    QSignalSpy notices(&reg, &FormController::notice);
    failWrites(u"job_applicants"_s, u"UPDATE"_s);
    EXPECT_FALSE(wait(reg.setStatusAsync(c, u"interview"_s)));
    EXPECT_EQ(notices.size(), 1) << "a failed status change is said";
    run(u"DROP TRIGGER fail_job_applicants"_s);

    grant({u"hr.employee.view"_s});
    ASSERT_TRUE(until([&] { return !reg.canManage(); }));
    EXPECT_FALSE(wait(reg.removeAsync(b)));
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM job_applicants"_s), 2);

    // A refresh pressed while one runs joins it: one set of list requests.
    const auto asked = server.requestsTo("GET", "/api/hr-advanced/reviews").size();
    hub.refresh();
    hub.refresh();
    ASSERT_TRUE(until([&] { return !hub.refreshing(); }, 5000));
    EXPECT_EQ(server.requestsTo("GET", "/api/hr-advanced/reviews").size(), asked + 1);
}

} // namespace brovan::test
