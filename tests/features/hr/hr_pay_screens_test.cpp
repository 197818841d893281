// The pay screens' clients and controllers against the stand-in and a real database
// file: the payroll and report reading rules, the payroll actions per status and right,
// a payment (and a generated month) whose answer is lost after the server recorded it,
// the wage balances' local fallback, the statutory balances' three sources, advances.
#include "hr_test_env.h"

#include "core/access/session_profile_store.h"
#include "core/database/db_epoch.h"
#include "core/database/db_scope.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/money_write.h"
#include "core/ui/remote_value.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "features/hr/data/hr_money.h"
#include "features/hr/data/hr_reports_api.h"
#include "features/hr/data/payroll_api.h"
#include "features/hr/providers/advance_list_controller.h"
#include "features/hr/providers/employee_profile_controller.h"
#include "features/hr/providers/hr_online_providers.h"
#include "features/hr/providers/leaving_controller.h"
#include "features/hr/providers/my_hr_controllers.h"
#include "features/hr/providers/hr_pay_text.h"
#include "features/hr/providers/hr_reports_controller.h"
#include "features/hr/providers/hr_settings_controller.h"
#include "features/hr/providers/payroll_controller.h"
#include "features/hr/providers/payslip_controller.h"
#include "features/hr/providers/statutory_controller.h"
#include "features/hr/providers/wage_balance_controller.h"
#include "features/hr/providers/hr_pay_provider.h"
#include "features/hr/providers/employee_list_controllers.h"

#include "support/language_scope.h"
#include "support/latin_figures.h"
#include "support/qml_harness.h"
#include "support/stand_in_faults.h"

#include <algorithm>

#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace hr_pay_screens_test {

using test::HrTest;
using test::SyncStandIn;
using test::spinUntil;
using test::wait;

QString tr(const QString& key)
{
    return Localization::instance().t(key);
}

class HrPayScreensTest : public HrTest {
protected:
    void SetUp() override
    {
        HrTest::SetUp();
        RemoteValue::setRetryBaseForTests(5);
        MoneyWrites::clearForTests();
        HrPayProviders::resetForTests();
    }
    void TearDown() override
    {
        HrPayProviders::resetForTests();
        MoneyWrites::clearForTests();
        SessionProfileStore::resetForTests();
        HrTest::TearDown();
    }
    // Two monthly employees and a daily worker, on the server and pulled here.
    void staff()
    {
        standIn.seedWrite("/hr/employees", "emp-1",
            QJsonObject{{u"fullName"_s, u"Rina"_s}, {u"fullNameBn"_s, u"রিনা"_s}, {u"employeeNumber"_s, u"E-1"_s},
                {u"basicSalary"_s, 10000}, {u"houseRentAllowance"_s, 4000}, {u"payType"_s, u"monthly"_s}, {u"status"_s, u"active"_s}});
        standIn.seedWrite("/hr/employees", "emp-2",
            QJsonObject{{u"fullName"_s, u"Kamal"_s}, {u"employeeNumber"_s, u"E-2"_s}, {u"basicSalary"_s, 8000},
                {u"payType"_s, u"monthly"_s}, {u"status"_s, u"active"_s}});
        standIn.seedWrite("/hr/employees", "emp-3",
            QJsonObject{{u"fullName"_s, u"Jamal"_s}, {u"employeeNumber"_s, u"E-3"_s}, {u"payType"_s, u"daily"_s},
                {u"payRate"_s, 600}, {u"status"_s, u"active"_s}});
        pullAll();
    }
    void noRun()
    {
        SessionProfile p;
        p.fetchedAt = QDateTime::currentDateTimeUtc();
        p.permissions = {u"hr.employee.view"_s};
        wait(SessionProfileStore::save(p));
    }
    // The employee the HR employee picker gives for that server id (empty when it lists none).
    static QVariantMap pickedEmployee(const QString& remoteId)
    {
        EmployeePickerController picker;
        spinUntil([&] { return !picker.loading(); });
        for (const QVariant& row : picker.rows()) {
            const QVariantMap e = picker.employee(row.toMap().value(u"id"_s).toLongLong());
            if (e.value(u"remoteId"_s).toString() == remoteId)
                return e;
        }
        return {};
    }
    int paidPeriods()
    {
        int n = 0;
        for (const auto& [id, p] : standIn.rows("hr_payroll_periods"))
            n += p.value(u"status"_s).toString() == u"paid"_s ? 1 : 0;
        return n;
    }
};

TEST(PayrollReading, PeriodsLinesAndPayslipsFollowTheReadingRules)
{
    const PayrollPeriodDto p = PayrollPeriodDto::fromJson(QJsonObject{{u"id"_s, 7}, {u"year"_s, 2026.9}, {u"month"_s, 3}, {u"status"_s, u"paid"_s},
        {u"totalNet"_s, u"1500.5"_s}});
    EXPECT_EQ(p.id, u"7"_s);
    EXPECT_EQ(p.year, 2026);
    EXPECT_EQ(p.totalNet, 1500.5);
    EXPECT_TRUE(p.isPosted());
    EXPECT_EQ(PayrollPeriodDto::fromJson(QJsonObject{{u"year"_s, 2026}, {u"month"_s, 1}}).id, u"null"_s);
    EXPECT_THROW(PayrollPeriodDto::fromJson(QJsonObject{{u"year"_s, u"2026"_s}, {u"month"_s, 1}}), JsonFormatError);
    // A line without its employee object has an empty name; a detail without items none.
    const PayrollPeriodDetailDto d = PayrollPeriodDetailDto::fromJson(QJsonObject{{u"year"_s, 2026}, {u"month"_s, 1},
        {u"items"_s, QJsonArray{QJsonObject{{u"id"_s, u"i1"_s}, {u"netSalary"_s, 900}},
                        QJsonObject{{u"id"_s, u"i2"_s}, {u"employee"_s, QJsonObject{{u"fullName"_s, u"Kamal"_s}}}}}}});
    ASSERT_EQ(d.items.size(), 2u);
    EXPECT_EQ(d.items[0].employeeName, QString());
    EXPECT_EQ(d.items[1].employeeName, u"Kamal"_s);
    EXPECT_TRUE(PayrollPeriodDetailDto::fromJson(QJsonObject{{u"year"_s, 2026}, {u"month"_s, 1}}).items.empty());

    // Zero lines are left out but gross and total deductions always show.
    const auto earnings = PayslipDto::lines(
        QJsonObject{{u"basicSalary"_s, 20000}, {u"houseRentAllowance"_s, 0}, {u"grossSalary"_s, 0}, {u"bonus"_s, 5}}, true);
    ASSERT_EQ(earnings.size(), 2u);
    EXPECT_EQ(earnings[0].label, tr(u"ui_hr.labels.basic_salary"_s));
    EXPECT_EQ(earnings[1].label, tr(u"ui_hr.labels.gross_salary"_s));
    EXPECT_EQ(earnings[1].amount, 0);
    EXPECT_TRUE(PayslipDto::lines(QJsonValue(u"x"_s), false).empty());
    const PayslipDto slip = PayslipDto::fromJson(QJsonObject{{u"attendance"_s, QJsonObject{{u"present"_s, u"22"_s}, {u"absent"_s, 21.7}}}});
    EXPECT_EQ(slip.year, 0);
    EXPECT_EQ(slip.status, QString());
    ASSERT_EQ(slip.attendance.size(), 2);
    EXPECT_EQ(slip.attendance[0], qMakePair(u"absent"_s, qint64(21)));
    EXPECT_EQ(slip.attendance[1], qMakePair(u"present"_s, qint64(22)));
    EXPECT_THROW(PayslipDto::fromJson(QJsonObject{{u"period"_s, 3}}), JsonFormatError);

    // Bodies: only what is given.
    EXPECT_EQ(PayrollApi::bonusBody(2026, 3, 100, std::nullopt, QString()),
        (QJsonObject{{u"year"_s, 2026}, {u"month"_s, 3}, {u"percentOfBasic"_s, 100}}));
    EXPECT_EQ(PayrollItemChange{}.body(), QJsonObject{});
    PayrollItemChange one;
    one.otherAllowances = 250.75;
    EXPECT_EQ(one.body(), (QJsonObject{{u"otherAllowances"_s, 250.75}}));
    // The correction opens with the exact amount, so saving unchanged sends it back.
    EXPECT_EQ(HrPayText::amountField(250.75), u"250.75"_s);
    EXPECT_EQ(HrPayText::amountField(0), u"0.00"_s);
}

// The report views: their cards and documents from the record, in the server's order.
TEST(HrReportViews, CardsAndDocumentsFollowTheRecord)
{
    const QString was = Localization::instance().language();
    Localization::instance().chooseLanguage(u"en"_s);
    const auto cards = [](int report, const QVariantMap& v) { return HrReportsController::cardsOf(report, v); };
    const auto doc = [](int report, const QVariantMap& v) { return HrReportsController::documentOf(report, v, u"2026"_s); };
    const auto money = [](double x) { return Fmt::money(x); };

    // An empty register: the four totals alone; a row without a number shows the department alone.
    QVariantList c = cards(0, {{u"gross"_s, 100.0}, {u"incomeTax"_s, 5.0}, {u"providentFund"_s, 7.0}, {u"netSalary"_s, 88.0}});
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0].toMap().value(u"lines"_s).toList().size(), 4);
    EXPECT_EQ(c[0].toMap().value(u"lines"_s).toList()[1].toMap().value(u"label"_s), tr(u"ui_hr.reports.income_tax"_s));
    QVariantMap d = doc(0, {});
    EXPECT_TRUE(d.value(u"rows"_s).toList().isEmpty());
    EXPECT_EQ(d.value(u"summary"_s).toList().size(), 4);
    EXPECT_EQ(d.value(u"title"_s), tr(u"auto.salary_register"_s));
    EXPECT_TRUE(d.value(u"subtitle"_s).toString().isEmpty());
    const QVariantMap reg{{u"rows"_s, QVariantList{
        QVariantMap{{u"employeeNumber"_s, u""_s}, {u"name"_s, u"Rina"_s}, {u"department"_s, u"Store"_s}, {u"gross"_s, 200.0}, {u"netSalary"_s, 180.0}},
        QVariantMap{{u"employeeNumber"_s, u"E-2"_s}, {u"name"_s, u"Kamal"_s}, {u"department"_s, u"Sales"_s}}}}};
    c = cards(0, reg);
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[1].toMap().value(u"sub"_s), u"Store"_s) << "no number, no separator";
    EXPECT_EQ(c[2].toMap().value(u"sub"_s), u"E-2 \u00B7 Sales"_s);
    EXPECT_EQ(c[1].toMap().value(u"amount"_s), money(180));
    EXPECT_EQ(c[1].toMap().value(u"amountSub"_s), Localization::instance().t(u"ui_hr.reports.gross"_s, {{u"amount"_s, money(200)}}));
    EXPECT_EQ(doc(0, reg).value(u"rows"_s).toList()[0].toStringList(),
        (QStringList{u"Rina"_s, u""_s, u"Store"_s, money(200), money(180)})) << "name first, as the columns";

    // Disbursement: a section per group, a row without an account shows the name alone.
    const QVariantMap dis{{u"groups"_s, QVariantList{QVariantMap{{u"label"_s, u"Cash"_s}, {u"total"_s, 50.0},
                              {u"rows"_s, QVariantList{QVariantMap{{u"name"_s, u"Jamal"_s}, {u"account"_s, u""_s}, {u"amount"_s, 50.0}}}}}}},
        {u"grandTotal"_s, 50.0}};
    c = cards(1, dis);
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[1].toMap().value(u"title"_s), u"Cash \u2014 "_s + money(50));
    EXPECT_EQ(c[2].toMap().value(u"sub"_s).toString(), QString());
    d = doc(1, dis);
    EXPECT_EQ(d.value(u"rows"_s).toList()[0].toStringList(), (QStringList{u"Cash"_s, u"Jamal"_s, u""_s, money(50)}));
    EXPECT_EQ(d.value(u"summary"_s).toList().size(), 2) << "one pair per group, then the grand total";

    // Muster roll: counts keep their fractions, working days a plain integer.
    const QVariantMap roll{{u"workingDays"_s, 26}, {u"employees"_s, QVariantList{QVariantMap{{u"name"_s, u"Rina"_s},
                                                      {u"employeeNumber"_s, u"E-1"_s}, {u"present"_s, 20.5}, {u"absent"_s, 0.0}, {u"onLeave"_s, 0.5}}}}};
    c = cards(2, roll);
    EXPECT_EQ(c[0].toMap().value(u"value"_s), u"26"_s);
    const QVariantList badges = c[1].toMap().value(u"badges"_s).toList();
    ASSERT_EQ(badges.size(), 3);
    EXPECT_EQ(badges[2].toMap().value(u"text"_s), Localization::instance().t(u"auto.leave_short"_s, {{u"qty"_s, u"0.5"_s}}));
    EXPECT_EQ(badges[0].toMap().value(u"tone"_s), u"success"_s);
    EXPECT_EQ(doc(2, roll).value(u"rows"_s).toList()[0].toStringList(),
        (QStringList{u"Rina"_s, u"E-1"_s, u"20.5"_s, u"0"_s, u"0.5"_s}));

    // Department cost: no employer line on screen for a share of 0, the document shows it.
    const QVariantMap cost{{u"rows"_s, QVariantList{QVariantMap{{u"department"_s, u"Store"_s}, {u"gross"_s, 10.0}, {u"employerPf"_s, 0.0}},
                                           QVariantMap{{u"department"_s, u"Sales"_s}, {u"gross"_s, 20.0}, {u"employerPf"_s, 2.0}}}}};
    c = cards(3, cost);
    EXPECT_EQ(c[1].toMap().value(u"amountSub"_s).toString(), QString());
    EXPECT_FALSE(c[2].toMap().value(u"amountSub"_s).toString().isEmpty());
    EXPECT_EQ(doc(3, cost).value(u"rows"_s).toList()[0].toStringList().at(2), money(0));

    // Headcount: the rate with one decimal; only its document has a subtitle.
    for (const auto& [rate, text] : std::vector<std::pair<double, QString>>{{12.34, u"12.3%"_s}, {0, u"0.0%"_s}, {12.35, u"12.4%"_s}, {2.25, u"2.3%"_s}}) {
        const QVariantMap head{{u"attritionRate"_s, rate}, {u"joined"_s, 3}, {u"rows"_s, QVariantList{QVariantMap{{u"month"_s, 1}, {u"opening"_s, 1200}, {u"closing"_s, 1203}}}}};
        c = cards(4, head);
        EXPECT_EQ(c[0].toMap().value(u"lines"_s).toList()[3].toMap().value(u"value"_s), text);
        EXPECT_EQ(c[1].toMap().value(u"amount"_s), u"1203"_s) << "plain integers, no grouping";
        d = doc(4, head);
        EXPECT_EQ(d.value(u"subtitle"_s), u"2026"_s);
        EXPECT_EQ(d.value(u"summary"_s).toList()[3].toMap().value(u"value"_s), text);
    }
    Localization::instance().chooseLanguage(was);
}

// A worker's balance is signed as it shows, at whole paisa: the server's balance of a
// worker who earned 0.30 and drew 0.10 and 0.20 may come as a little below 0 (binary
// dust), and the list tile then said "−৳0.00", red, while the worker's ledger card, over
// the same entries, said ৳0.00 to receive.
TEST(HrWageSigns, ABalanceIsSignedAsItShowsAtWholePaisa)
{
    const double dust = 0.3 - 0.1 - 0.2;
    ASSERT_LT(dust, 0);
    const QString minus = u"\u2212"_s;
    const struct {
        double balance;
        QString text;
        bool advance; // the red colour and the "advanced" caption
    } cases[] = {{dust, Fmt::money(0), false}, {-0.004, Fmt::money(0), false}, {-0.005, minus + Fmt::money(0.01), true},
        {-250, minus + Fmt::money(250), true}, {0, Fmt::money(0), false}, {-dust, Fmt::money(0), false},
        {300.5, Fmt::money(300.5), false}};
    for (const auto& c : cases) {
        EXPECT_EQ(HrPayText::signedMoney(c.balance), c.text) << c.balance;
        EXPECT_EQ(HrPayText::inAdvance(c.balance), c.advance) << c.balance;
    }
    // The tile and the ledger card of one worker agree.
    const double card = HrMoney::ledgerBalance({{0.3, u"earning"_s}, {0.1, u"withdrawal"_s}, {0.2, u"withdrawal"_s}});
    EXPECT_EQ(HrPayText::signedMoney(dust), HrPayText::signedMoney(card));
}

TEST(HrWageSearch, FiltersFoldedNamesAndNumbers)
{
    const QVariantList all{QVariantMap{{u"name"_s, u"Salma Begum"_s}, {u"employeeNumber"_s, u"EMP-7"_s}},
        QVariantMap{{u"name"_s, u"রহিম"_s}, {u"employeeNumber"_s, u"EMP-8"_s}}};
    const QStringList folded = WageBalanceController::foldWorkers(all);
    for (const auto& [query, n] : std::vector<std::pair<QString, int>>{
             {u""_s, 2}, {u"  salma "_s, 1}, {u"emp-"_s, 2}, {u"রহি"_s, 1}, {u"begum\nemp"_s, 0}, {u"EMP-8"_s, 1}})
        EXPECT_EQ(WageBalanceController::filterWorkers(all, folded, query).size(), n) << query.toStdString();
}

TEST(HrReportReading, FallbacksCountsAndTotals)
{
    const DisbursementDto d = DisbursementDto::fromJson(QJsonObject{{u"groups"_s,
        QJsonArray{QJsonObject{{u"key"_s, u"mobile"_s}, {u"rows"_s, QJsonArray{QJsonObject{{u"name"_s, u"A"_s},
                                   {u"bankAccountNumber"_s, u"B-1"_s}, {u"mobileBankingNumber"_s, u"M-1"_s}, {u"amount"_s, 5}}}}},
            QJsonObject{{u"key"_s, u"Mobile"_s}, {u"rows"_s, QJsonArray{QJsonObject{{u"mobileBankingNumber"_s, u"M-2"_s}}}}},
            QJsonObject{{u"key"_s, u"cash"_s}, {u"labelBn"_s, u"নগদ"_s}}}}});
    ASSERT_EQ(d.groups.size(), 3u);
    EXPECT_EQ(d.groups[0].label, tr(u"ui_hr.labels.mobile_banking"_s));
    EXPECT_EQ(d.groups[0].rows[0].account, u"B-1"_s);
    EXPECT_EQ(d.groups[0].rows[0].amount, 5);
    EXPECT_EQ(d.groups[1].label, u"Mobile"_s) << "exact, case-sensitive";
    EXPECT_EQ(d.groups[1].rows[0].account, u"M-2"_s);
    EXPECT_EQ(d.groups[2].label, u"নগদ"_s);

    const MusterRollDto m = MusterRollDto::fromJson(QJsonObject{{u"employees"_s,
        QJsonArray{QJsonObject{{u"present"_s, 20}, {u"on_leave"_s, 1.5}},
            QJsonObject{{u"present"_s, 9}, {u"summary"_s, QJsonObject{{u"present"_s, 18}, {u"onLeave"_s, 2}}}}}}});
    EXPECT_EQ(m.employees[0].present, 20);
    EXPECT_EQ(m.employees[0].onLeave, 1.5);
    EXPECT_EQ(m.employees[1].present, 18);
    EXPECT_EQ(m.employees[1].onLeave, 2);

    const DepartmentCostDto c = DepartmentCostDto::fromJson(
        QJsonObject{{u"rows"_s, QJsonArray{QJsonObject{{u"name"_s, u"Store"_s}}, QJsonObject{{u"gross"_s, 3}}}}});
    EXPECT_EQ(c.rows[0].department, u"Store"_s);
    EXPECT_EQ(c.rows[1].department, tr(u"ui_hr.labels.other"_s));
    EXPECT_EQ(c.gross, 0) << "no totals: 0, rows still show";

    const HeadcountDto h = HeadcountDto::fromJson(QJsonObject{{u"rows"_s, QJsonArray{QJsonObject{{u"month"_s, 3.9}}}}});
    EXPECT_EQ(h.rows[0].month, 3);
    EXPECT_THROW(HeadcountDto::fromJson(QJsonObject{{u"rows"_s, 5}}), JsonFormatError);
    EXPECT_THROW(SalaryRegisterDto::fromJson(QJsonObject{{u"totals"_s, QJsonArray{}}}), JsonFormatError);
}

TEST(HrSettingsText, MultiplierAndRates)
{
    EXPECT_EQ(HrSettingsController::multiplierText(2), u"2.0\u00D7"_s);
    EXPECT_EQ(HrSettingsController::multiplierText(1.5), u"1.5\u00D7"_s);
    EXPECT_EQ(HrSettingsController::multiplierText(1.25), u"1.25\u00D7"_s);
    EXPECT_EQ(HrSettingsController::percentText(0.05), u"5.0%"_s);
    EXPECT_EQ(HrSettingsController::percentText(0.125), u"12.5%"_s);
}

TEST(PayrollButtons, EachStatusOffersItsActionsToHoldersOfTheRightOnly)
{
    const struct {
        const char16_t* status;
        QStringList withRight;
    } cases[] = {
        {u"draft", {u"delete"_s}},
        {u"processed", {u"approve"_s, u"delete"_s}},
        {u"approved", {u"pay"_s, u"reverse"_s}},
        {u"paid", {u"reverse"_s}},
        {u"reversed", {}},
        {u"archived", {u"delete"_s}},
    };
    for (const auto& c : cases) {
        const QString s = QString::fromUtf16(c.status);
        EXPECT_EQ(PayrollController::actionsFor(s, true), c.withRight) << s.toStdString();
        EXPECT_TRUE(PayrollController::actionsFor(s, false).isEmpty()) << s.toStdString();
    }
    EXPECT_EQ(HrPayText::periodStatusTone(u"approved"_s), u"success"_s);
    EXPECT_EQ(HrPayText::periodStatusTone(u"paid"_s), u"primary"_s);
    EXPECT_EQ(HrPayText::periodStatusLabel(u"archived"_s), u"archived"_s);
    EXPECT_EQ(HrPayText::monthName(13), u"13"_s);
    EXPECT_EQ(HrPayText::payslipMonthName(0), u"0"_s);
}

// The payroll screen's own failure text (its list, a period's lines and its actions),
// which is not the HR screens' one.
TEST(PayrollErrorText, TheServersMessageTheOfflineTextOrThePlainFailure)
{
    const auto answered = [](int status, const QJsonValue& body) {
        ApiResponse r;
        r.status = status;
        r.body = body;
        return std::make_exception_ptr(ApiError(ApiError::Kind::BadResponse, u"bad"_s, r));
    };
    const auto unanswered = [](ApiError::Kind kind) { return std::make_exception_ptr(ApiError(kind, u"x"_s)); };
    // The server speaks English: on an English page its words are the text.
    test::LanguageScope en(u"en"_s);
    const QString failed = tr(u"ui_hr.errors.failed"_s);
    const QString offline = tr(u"ui_hr.payroll.offline"_s);
    const struct {
        const char* what;
        std::exception_ptr error;
        QString expected;
    } cases[] = {
        {"the server's text", answered(409, QJsonObject{{u"message"_s, u"already generated"_s}}), u"already generated"_s},
        {"a message that is no text, as text", answered(422, QJsonObject{{u"message"_s, 7}}), u"7"_s},
        {"a null message", answered(500, QJsonObject{{u"message"_s, QJsonValue()}}), failed},
        {"a server error without one", answered(500, QJsonObject{}), failed},
        {"no connection", unanswered(ApiError::Kind::ConnectionError), offline},
        {"no connection in time", unanswered(ApiError::Kind::ConnectionTimeout), offline},
        {"an answer that stalled after sending", unanswered(ApiError::Kind::ReceiveTimeout), failed},
        {"the application's own failure", std::make_exception_ptr(std::runtime_error("state")), failed},
        {"no failure at all", std::exception_ptr(), failed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HrPayText::payrollErrorText(c.error), c.expected) << c.what;

    // On a Bengali page they are only the detail of the program's own text.
    test::LanguageScope bn(u"bn"_s);
    const QString text = HrPayText::payrollErrorText(answered(422, QJsonObject{{u"message"_s, u"bad month"_s}}));
    EXPECT_EQ(text, Localization::instance().t(u"ui_hr.payroll.refused_detail"_s, {{u"detail"_s, u"bad month"_s}}));
    EXPECT_TRUE(text.startsWith(u"সার্ভার"_s)) << text.toStdString();
    EXPECT_EQ(HrPayText::payrollErrorText(answered(500, QJsonObject{})), tr(u"ui_hr.errors.failed"_s));
}

// A second run of a month that has its payroll already is refused by the server; the
// screen says so in the page's words, naming the month, not in the server's English.
TEST_F(HrPayScreensTest, ASecondRunOfAMonthSaysTheMonthHasItsPayrollInThePagesWords)
{
    staff();
    {
        PayrollController first;
        ASSERT_TRUE(wait(first.generateAsync(2026, 3)));
    }
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        test::LanguageScope scope(lang);
        PayrollController again;
        QSignalSpy notices(&again, &FormController::notice);
        EXPECT_FALSE(wait(again.generateAsync(2026, 3)));
        ASSERT_FALSE(notices.isEmpty()) << lang.toStdString();
        const QString expected = Localization::instance().t(u"ui_hr.payroll.month_exists"_s,
            {{u"month"_s, HrPayText::monthName(3)}, {u"year"_s, lang == u"bn"_s ? u"২০২৬"_s : u"2026"_s}});
        EXPECT_EQ(notices.last().at(0).toString(), expected) << lang.toStdString();
    }
}

// The names of a payroll's lines and of a payslip follow the page's language as the
// employee list's do: the name on English pages, the Bengali one on Bengali pages.
TEST(PayrollReading, EmployeeNamesInThePagesLanguage)
{
    const QJsonObject rina{{u"fullName"_s, u"Rina Akter"_s}, {u"fullNameBn"_s, u"রিনা আক্তার"_s}};
    const QJsonObject onlyBn{{u"fullName"_s, u""_s}, {u"fullNameBn"_s, u"করিম"_s}};
    const QJsonObject onlyName{{u"fullName"_s, u"Kamal"_s}, {u"fullNameBn"_s, QJsonValue()}};
    const struct {
        const char16_t* lang;
        QJsonObject employee;
        const char16_t* expected;
    } cases[] = {
        {u"en", rina, u"Rina Akter"}, {u"bn", rina, u"রিনা আক্তার"}, {u"en", onlyBn, u"করিম"},
        {u"bn", onlyName, u"Kamal"}, {u"en", onlyName, u"Kamal"},
    };
    for (const auto& c : cases) {
        test::LanguageScope scope(QString::fromUtf16(c.lang));
        const PayrollPeriodDetailDto d = PayrollPeriodDetailDto::fromJson(QJsonObject{{u"year"_s, 2026}, {u"month"_s, 1},
            {u"items"_s, QJsonArray{QJsonObject{{u"id"_s, u"i1"_s}, {u"employee"_s, c.employee}}}}});
        ASSERT_EQ(d.items.size(), 1u);
        EXPECT_EQ(d.items[0].toVariant().value(u"employeeName"_s).toString(), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.lang).toStdString();
        const PayslipDto slip = PayslipDto::fromJson(QJsonObject{{u"employee"_s, c.employee}});
        EXPECT_EQ(slip.toVariant().value(u"employeeName"_s).toString(), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.lang).toStdString();
    }
}

// A payroll's lines read on an English page and kept name each employee in Bengali once
// the page turns Bengali, and back.
TEST_F(HrPayScreensTest, KeptPayrollLinesNameTheEmployeeInTheLanguageShownNow)
{
    staff();
    test::LanguageScope en(u"en"_s);
    PayrollController ctl;
    ASSERT_TRUE(wait(ctl.generateAsync(2026, 3)));
    const auto nameOfRina = [&] {
        for (const QVariant& v : ctl.items())
            if (v.toMap().value(u"employeeId"_s) == u"emp-1"_s)
                return v.toMap().value(u"employeeName"_s).toString();
        return QString();
    };
    ASSERT_TRUE(spinUntil([&] { return ctl.detailState() == u"ready"_s && !nameOfRina().isEmpty(); }));
    EXPECT_EQ(nameOfRina(), u"Rina"_s);
    QSignalSpy changed(&ctl, &PayrollController::changed);
    {
        test::LanguageScope bn(u"bn"_s);
        EXPECT_FALSE(changed.isEmpty()) << "the screen is told to show the lines again";
        EXPECT_EQ(nameOfRina(), u"রিনা"_s);
        PayrollController again; // the kept read, not a new one
        ASSERT_TRUE(spinUntil([&] { return again.detailState() == u"ready"_s && !again.items().isEmpty(); }));
        bool found = false;
        for (const QVariant& v : again.items())
            found = found || v.toMap().value(u"employeeName"_s) == u"রিনা"_s;
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(nameOfRina(), u"Rina"_s);
}

// A payslip open on an English page turns Bengali with the page: its earnings and
// deductions lines as well as the employee's name, not only the parts the view words
// itself; and back.
TEST_F(HrPayScreensTest, AnOpenPayslipNamesItsLinesInTheLanguageShownNow)
{
    server.on("GET", "/api/hr/payroll/p-1/payslip/e-1",
        test::ScriptedResponse::json(200,
            QJsonObject{{u"data"_s,
                QJsonObject{{u"employee"_s, QJsonObject{{u"fullName"_s, u"Rina"_s}, {u"fullNameBn"_s, u"রিনা"_s}}},
                    {u"earnings"_s, QJsonObject{{u"basicSalary"_s, 20000}, {u"overtimeAmount"_s, 500}, {u"grossSalary"_s, 20500}}},
                    {u"deductions"_s, QJsonObject{{u"providentFund"_s, 1000}, {u"totalDeductions"_s, 1000}}},
                    {u"netSalary"_s, 19500}}}}));
    test::LanguageScope en(u"en"_s);
    PayslipController ctl;
    ctl.setPeriodId(u"p-1"_s);
    ctl.setEmployeeId(u"e-1"_s);
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"ready"_s; }));
    const QStringList earningKeys{u"ui_hr.labels.basic_salary"_s, u"ui_hr.labels.overtime"_s, u"ui_hr.labels.gross_salary"_s};
    const QStringList deductionKeys{u"ui_hr.labels.provident_fund"_s, u"ui_hr.labels.total_deductions"_s};
    const auto expectShownIn = [&](const QString& lang, const QString& name) {
        SCOPED_TRACE(lang.toStdString());
        const QVariantMap slip = ctl.payslip();
        EXPECT_EQ(slip.value(u"employeeName"_s).toString(), name);
        for (const auto& [list, keys] : {std::pair{u"earnings"_s, earningKeys}, std::pair{u"deductions"_s, deductionKeys}}) {
            const QVariantList lines = slip.value(list).toList();
            ASSERT_EQ(lines.size(), keys.size()) << list.toStdString();
            for (qsizetype i = 0; i < lines.size(); ++i)
                EXPECT_EQ(lines[i].toMap().value(u"label"_s).toString(), tr(keys[i])) << list.toStdString() << " " << i;
        }
    };
    expectShownIn(u"en"_s, u"Rina"_s);
    const QString englishBasic = tr(earningKeys[0]);
    {
        test::LanguageScope bn(u"bn"_s);
        ASSERT_NE(tr(earningKeys[0]), englishBasic);
        expectShownIn(u"bn"_s, u"রিনা"_s);
    }
    expectShownIn(u"en"_s, u"Rina"_s);
    EXPECT_EQ(server.count("GET", "/api/hr/payroll/p-1/payslip/e-1"), 1) << "the payslip is not read again for it";
}

// The names a report makes up itself (a payment group the server did not name, the row of
// employees without a department) follow a switch of language on a report already open;
// a name the server gave stays as it came.
TEST_F(HrPayScreensTest, AnOpenReportNamesItsOwnGroupsInTheLanguageShownNow)
{
    server.on("GET", "/api/hr/reports/disbursement/p-1",
        test::ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"groups"_s,
            QJsonArray{QJsonObject{{u"key"_s, u"cash"_s}, {u"total"_s, 50},
                           {u"rows"_s, QJsonArray{QJsonObject{{u"name"_s, u"Jamal"_s}, {u"amount"_s, 50}}}}},
                QJsonObject{{u"key"_s, u"bank"_s}, {u"labelBn"_s, u"ব্যাংক"_s}, {u"total"_s, 0}}}}}}}));
    server.on("GET", "/api/hr/reports/department-cost",
        test::ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"rows"_s,
            QJsonArray{QJsonObject{{u"department"_s, u"Store"_s}, {u"gross"_s, 10}}, QJsonObject{{u"gross"_s, 3}}}}}}}));
    test::LanguageScope en(u"en"_s);
    HrReportsController ctl;
    ctl.setPeriodId(u"p-1"_s);
    ctl.setReport(1);
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"ready"_s; }));
    const auto sections = [&] {
        QStringList out;
        for (const QVariant& c : ctl.cards())
            if (c.toMap().value(u"kind"_s) == u"section"_s)
                out << c.toMap().value(u"title"_s).toString();
        return out;
    };
    const auto documentFirstColumn = [&] {
        QStringList out;
        for (const QVariant& r : ctl.document().value(u"rows"_s).toList())
            out << r.toStringList().value(0);
        return out;
    };
    for (const QString& lang : {u"en"_s, u"bn"_s, u"en"_s}) {
        SCOPED_TRACE(lang.toStdString());
        test::LanguageScope page(lang);
        const QString cash = tr(u"ui_hr.labels.method_cash"_s);
        EXPECT_EQ(sections(), (QStringList{cash + u" \u2014 "_s + Fmt::money(50), u"ব্যাংক \u2014 "_s + Fmt::money(0)}));
        EXPECT_EQ(documentFirstColumn(), QStringList{cash});
        EXPECT_EQ(ctl.document().value(u"summary"_s).toList().value(0).toMap().value(u"label"_s).toString(), cash);
    }
    ctl.setReport(3);
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"ready"_s; }));
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        SCOPED_TRACE(lang.toStdString());
        test::LanguageScope page(lang);
        const QVariantList cards = ctl.cards();
        ASSERT_EQ(cards.size(), 3);
        EXPECT_EQ(cards[1].toMap().value(u"title"_s).toString(), u"Store"_s);
        EXPECT_EQ(cards[2].toMap().value(u"title"_s).toString(), tr(u"ui_hr.labels.other"_s));
        EXPECT_EQ(documentFirstColumn(), (QStringList{u"Store"_s, tr(u"ui_hr.labels.other"_s)}));
    }
    EXPECT_EQ(server.count("GET", "/api/hr/reports/department-cost"), 1) << "a switch does not read the report again";
}

// The accrual's notice counts the rows it made in the page's digits, as it writes the total.
TEST_F(HrPayScreensTest, TheAccrualNoticeCountsInThePagesDigits)
{
    server.on("POST", "/api/hr/wages/accrue",
        test::ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"created"_s, 12}, {u"total"_s, 5000}}}}));
    for (const auto& [lang, count] : {std::pair{u"bn"_s, u"১২"_s}, std::pair{u"en"_s, u"12"_s}}) {
        SCOPED_TRACE(lang.toStdString());
        test::LanguageScope page(lang);
        WageBalanceController ctl;
        QSignalSpy notices(&ctl, &FormController::notice);
        ASSERT_TRUE(wait(ctl.accrueAsync(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(0, 0)))));
        ASSERT_FALSE(notices.isEmpty());
        EXPECT_EQ(notices.last().at(0).toString(),
            Localization::instance().t(u"ui_hr.wage_balance.accrued"_s, {{u"count"_s, count}, {u"total"_s, Fmt::money(5000)}}));
    }
}

// The period list and a period's lines show that text for their own load failures.
// The payslip's attendance in the order the server wrote it, not sorted by name.
TEST_F(HrPayScreensTest, ThePayslipsAttendanceKeepsTheServersOrder)
{
    server.on("GET", "/api/hr/payroll/p-1/payslip/e-1",
        test::ScriptedResponse::text(200,
            R"({"success": true, "data": {"period": {"year": 2026, "month": 3}, "netSalary": 100,)"
            R"( "attendance": {"present": 22, "on_leave": 1, "absent": 2.5, "half_day": "1"}}})",
            "application/json"));
    const PayslipDto slip = wait(PayrollApi().payslip(u"p-1"_s, u"e-1"_s));
    const QList<QPair<QString, qint64>> expected{
        {u"present"_s, 22}, {u"on_leave"_s, 1}, {u"absent"_s, 2}, {u"half_day"_s, 1}};
    EXPECT_EQ(slip.attendance, expected);
}

// The payroll screen left open across a switch to another company: the values it read
// belonged to the last company's scope and are dropped with it, so the screen watches
// the next company's list (a run made there shows) and lets the old selection go.
TEST_F(HrPayScreensTest, AnOpenPayrollScreenFollowsTheNextCompanysRuns)
{
    staff();
    PayrollController ctl;
    ASSERT_TRUE(wait(ctl.generateAsync(2026, 3)));
    ASSERT_TRUE(spinUntil([&] { return ctl.periods().size() == 1 && ctl.detailState() == u"ready"_s; }));
    const DbScopeInputs here = dbScopeInputs();
    setDbScopeInputsSource([here] { return DbScopeInputs{here.server, u"another-shop"_s}; });
    DbEpoch::advance();
    EXPECT_TRUE(ctl.selectedId().isEmpty()) << "the last company's period is let go";
    test::spinFor(50); // the last company's values are gone now
    {
        PayrollController other;
        ASSERT_TRUE(wait(other.generateAsync(2026, 4)));
    }
    EXPECT_TRUE(spinUntil([&] { return ctl.periods().size() == 2; })) << ctl.periods().size();
    EXPECT_TRUE(spinUntil([&] { return ctl.detailState() == u"ready"_s; }));
    setDbScopeInputsSource([here] { return here; });
}

// Another company's file opens while a screen is open: the values are keyed with the
// company's scope, so the next company's are others.
struct AnotherCompanyOpens {
    AnotherCompanyOpens()
    {
        setDbScopeInputsSource([here = here] { return DbScopeInputs{here.server, u"another-shop"_s}; });
        DbEpoch::advance();
    }
    ~AnotherCompanyOpens()
    {
        setDbScopeInputsSource([here = here] { return here; });
    }
    const DbScopeInputs here = dbScopeInputs();
};

// A screen left open while another company's file opens: the caches delete the last
// company's values then, so the screen asks for the next company's and reads them (it
// would read a deleted value, or go on showing the last company's, else).
TEST_F(HrPayScreensTest, AnOpenHrScreenReadsTheNextCompanysValuesAfterASwitch)
{
    struct Screen {
        std::shared_ptr<QObject> object;
        std::function<bool()> ready;
    };
    const auto reports = [](int report) {
        auto c = std::make_shared<HrReportsController>();
        c->setReport(report);
        return Screen{c, [c] { return c->state() == u"ready"_s && c->periodsState() != u"loading"_s; }};
    };
    const struct {
        const char* screen;
        std::string path;
        std::function<Screen()> open;
    } cases[] = {
        {"wage balances", "/api/hr/wages/balances",
            [] {
                auto c = std::make_shared<WageBalanceController>();
                return Screen{c, [c] { return c->state() == u"ready"_s && c->anyWorkers(); }};
            }},
        {"statutory balances", "/api/hr/statutory/balances",
            [] {
                auto c = std::make_shared<StatutoryController>();
                return Screen{c, [c] { return !c->balances().isEmpty(); }};
            }},
        {"report periods", "/api/hr/payroll", [&] { return reports(4); }},
        {"headcount report", "/api/hr/reports/headcount", [&] { return reports(4); }},
        {"HR settings: shifts", "/api/hr/shifts",
            [] {
                auto c = std::make_shared<HrSettingsController>();
                return Screen{c, [c] { return c->state() == u"ready"_s; }};
            }},
        {"my HR page", "/api/hr/me",
            [] {
                auto c = std::make_shared<MyHrController>();
                return Screen{c, [c] { return !c->loading() && !c->employeeId().isEmpty(); }};
            }},
    };
    staff();
    standIn.putRow("hr_me", "me", QJsonObject{{u"employee"_s, QJsonObject{{u"id"_s, u"emp-1"_s}, {u"fullName"_s, u"Rina"_s}}}});
    for (const auto& c : cases) {
        const Screen screen = c.open();
        ASSERT_TRUE(spinUntil(screen.ready)) << c.screen;
        const int asked = server.count("GET", c.path);
        {
            AnotherCompanyOpens next;
            EXPECT_TRUE(spinUntil([&] { return server.count("GET", c.path) > asked; }))
                << c.screen << ": the next company's value is asked for";
            test::spinFor(50); // the last company's values are deleted by now
            EXPECT_TRUE(spinUntil(screen.ready)) << c.screen << ": the next company's value is shown";
        }
        HrPayProviders::resetForTests();
        HrOnlineProviders::resetForTests();
    }
}

// What a screen chose in the last company (a period, a worker, an employee's settlement)
// names nothing of the next company's: a switch lets it go.
TEST_F(HrPayScreensTest, AnOpenHrScreenLetsTheLastCompanysChoiceGoOnASwitch)
{
    staff();
    {
        PayrollController run;
        ASSERT_TRUE(wait(run.generateAsync(2026, 3)));
    }
    const QString period = QString::fromStdString(standIn.rows("hr_payroll_periods").begin()->first);
    const qint64 rina = number(u"SELECT id FROM employees WHERE remote_id = 'emp-1'"_s);
    const struct {
        const char* screen;
        std::function<std::function<bool()>()> open; // the screen chose; true while its choice stands
    } cases[] = {
        {"salary register",
            [&] {
                auto c = std::make_shared<HrReportsController>();
                c->setPeriodId(period);
                return [c] { return !c->periodId().isEmpty() || c->state() != u"pick"_s; };
            }},
        {"wage balances",
            [] {
                auto c = std::make_shared<WageBalanceController>();
                EXPECT_TRUE(spinUntil([&] { return c->anyWorkers(); }));
                c->select(u"emp-1"_s);
                return [c] { return !c->selectedId().isEmpty(); };
            }},
        {"final settlement",
            [] {
                auto c = std::make_shared<LeavingController>();
                c->setRemoteId(u"emp-1"_s);
                c->openSettlement();
                EXPECT_TRUE(spinUntil([&] { return c->settlement().value(u"state"_s) != u"loading"_s; }));
                return [c] { return c->settlement().value(u"state"_s) != u"none"_s; };
            }},
        {"employee profile",
            [rina] {
                auto c = std::make_shared<EmployeeProfileController>();
                c->setEmployeeId(rina);
                EXPECT_TRUE(spinUntil([&] { return c->salaryHistory().value(u"state"_s) == u"ready"_s; }));
                return [c] {
                    return !c->employee().isEmpty() || c->salaryHistory().value(u"state"_s) != u"none"_s;
                };
            }},
    };
    for (const auto& c : cases) {
        const std::function<bool()> chosen = c.open();
        ASSERT_TRUE(chosen()) << c.screen;
        AnotherCompanyOpens next;
        test::spinFor(50); // the last company's values are deleted by now
        EXPECT_FALSE(chosen()) << c.screen;
    }
}

TEST_F(HrPayScreensTest, ThePeriodListAndItsLinesWordTheirFailuresAsThePayrollScreen)
{
    staff();
    QString id;
    {
        PayrollController made;
        ASSERT_TRUE(wait(made.generateAsync(2026, 3)));
        id = made.selectedId();
        // Its reads done, so none of them meets the failures below.
        ASSERT_TRUE(spinUntil([&] { return made.periods().size() == 1 && made.detailState() == u"ready"_s; }));
    }
    HrPayProviders::resetForTests();
    RemoteValue::setRetryBaseForTests(60000); // one failure each, no retry meanwhile
    standIn.inject(SyncStandIn::Fault{"GET", "/hr/payroll/" + id.toStdString(), 422, QJsonObject{{u"message"_s, 7}}});
    standIn.inject(SyncStandIn::Fault{"GET", "/hr/payroll", 503, QJsonObject{}});
    PayrollController ctl;
    ASSERT_TRUE(spinUntil([&] { return ctl.listState() == u"error"_s; }));
    EXPECT_EQ(ctl.listError(), tr(u"ui_hr.errors.failed"_s)) << "not the status text of other screens";
    HrPayProviders::payrollPeriodsProvider().invalidate(HrPayProviders::key());
    ASSERT_TRUE(spinUntil([&] { return ctl.selectedId() == id && ctl.detailState() == u"error"_s; }));
    {
        test::LanguageScope en(u"en"_s); // the server's own words on an English page
        EXPECT_EQ(ctl.detailError(), u"7"_s);
    }
    {
        test::LanguageScope bn(u"bn"_s);
        EXPECT_EQ(ctl.detailError(), Localization::instance().t(u"ui_hr.payroll.refused_detail"_s, {{u"detail"_s, u"7"_s}}));
    }
    EXPECT_EQ(ctl.listError(), QString());
}

// The other pay screens word a failed load as every HR screen does, not as the network's
// status text.
TEST_F(HrPayScreensTest, TheSettingsAndReportsWordTheirLoadFailuresAsTheHrScreens)
{
    RemoteValue::setRetryBaseForTests(60000); // one failure each, no retry meanwhile
    standIn.inject(SyncStandIn::Fault{"GET", "/hr/shifts", 503, QJsonObject{}});
    standIn.inject(SyncStandIn::Fault{"GET", "/hr/payroll", 500, QJsonObject{{u"error"_s, u"Internal"_s}}});
    HrSettingsController settings;
    HrReportsController reports;
    ASSERT_TRUE(spinUntil([&] { return settings.state() == u"error"_s && !reports.periodsError().isEmpty(); }));
    EXPECT_EQ(settings.loadError(), tr(u"ui_hr.errors.failed"_s));
    EXPECT_EQ(reports.periodsError(), tr(u"ui_hr.errors.failed"_s)) << "its \"error\" member is no message";
}

// The payroll screen opened on periods already read; its generate and pay dialogs show what
// they send (reopened, this month and "cash") and the pay dialog says when a payment is in doubt.
TEST_F(HrPayScreensTest, ThePayrollDialogsOpenOnWhatTheySendAndSayWhenAPaymentIsInDoubt)
{
    staff();
    QString id;
    {
        PayrollController made;
        ASSERT_TRUE(wait(made.generateAsync(2026, 3)));
        id = made.selectedId();
        ASSERT_TRUE(wait(made.runAsync(u"approve"_s, id, {})));
        ASSERT_TRUE(spinUntil([&] { return made.selected().value(u"status"_s) == u"approved"_s && made.detailState() == u"ready"_s; }));
    }
    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"PayrollScreen"_s));
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_NE(page, nullptr);
    // Sized with the periods already read (the pane's buttons and figures built once).
    page->setParentItem(window->contentItem());
    page->setSize(QSizeF(1366, 800));
    window->resize(1366, 800);
    window->show();
    QObject* dialog = page->findChild<QObject*>(u"payDialog"_s);
    ASSERT_NE(dialog, nullptr);
    const QVariantMap period{{u"id"_s, id}, {u"totalNet"_s, 1000}, {u"status"_s, u"approved"_s}};
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "openFor", Q_ARG(QVariant, QVariant(period))));
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    QQuickItem* box = test::findItemNamed(content, u"payMethod"_s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->property("currentIndex").toInt(), 0);
    box->setProperty("currentIndex", 2);
    ASSERT_TRUE(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, 2)));
    EXPECT_EQ(dialog->property("method").toString(), u"bkash"_s);
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "close"));
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "openFor", Q_ARG(QVariant, QVariant(period))));
    EXPECT_EQ(dialog->property("method").toString(), u"cash"_s);
    EXPECT_EQ(box->property("currentIndex").toInt(), 0) << "the drop-down shows what is sent";

    // The generate dialog likewise opens on this month, also after another was chosen.
    QObject* generate = page->findChild<QObject*>(u"generateDialog"_s);
    ASSERT_NE(generate, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(generate, "openFresh"));
    QQuickItem* month = test::findItemNamed(generate->property("contentItem").value<QQuickItem*>(), u"generateMonth"_s);
    ASSERT_NE(month, nullptr);
    const int thisMonth = BusinessDay::today().month();
    EXPECT_EQ(month->property("currentIndex").toInt(), thisMonth - 1);
    const int other = thisMonth % 12; // the next month's index
    month->setProperty("currentIndex", other);
    ASSERT_TRUE(QMetaObject::invokeMethod(month, "activated", Q_ARG(int, other)));
    EXPECT_EQ(generate->property("month").toInt(), other + 1);
    ASSERT_TRUE(QMetaObject::invokeMethod(generate, "close"));
    ASSERT_TRUE(QMetaObject::invokeMethod(generate, "openFresh"));
    EXPECT_EQ(generate->property("month").toInt(), thisMonth);
    EXPECT_EQ(month->property("currentIndex").toInt(), thisMonth - 1) << "the month shown is the month sent";
    ASSERT_TRUE(QMetaObject::invokeMethod(generate, "close"));

    // A payment whose answer is lost: the dialog stays open and says why pressing again
    // sends that same payment.
    QQuickItem* inDoubt = test::findItemNamed(content, u"payInDoubt"_s);
    QQuickItem* confirm = nullptr;
    for (QObject* o : dialog->findChildren<QObject*>(u"payConfirm"_s))
        confirm = qobject_cast<QQuickItem*>(o);
    ASSERT_TRUE(inDoubt && confirm);
    EXPECT_FALSE(inDoubt->isVisible());
    standIn.inject(SyncStandIn::Fault{"POST", "/hr/payroll/" + id.toStdString() + "/pay", 0, {}, 0, true});
    ASSERT_TRUE(QMetaObject::invokeMethod(confirm, "clicked"));
    ASSERT_TRUE(spinUntil([&] { return MoneyWrites::inDoubt(PayrollApi::payKey(id)) && confirm->isEnabled(); }));
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_TRUE(inDoubt->isVisible());
}

// Deleting a month's payroll asks first, naming the month (in the page's digits) and its
// net total; nothing goes to the server until the user confirms.
TEST_F(HrPayScreensTest, DeletingAPayrollMonthAsksFirstNamingTheMonthAndItsTotal)
{
    staff();
    QString id;
    double net = 0;
    {
        PayrollController made;
        ASSERT_TRUE(wait(made.generateAsync(2026, 3)));
        id = made.selectedId();
        // The period's total comes with the list read, which may land after its detail.
        ASSERT_TRUE(spinUntil([&] {
            return made.detailState() == u"ready"_s && made.selected().value(u"totalNet"_s).toDouble() > 0;
        }));
        net = made.selected().value(u"totalNet"_s).toDouble();
    }
    ASSERT_GT(net, 0);
    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"PayrollScreen"_s));
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_NE(page, nullptr);
    page->setParentItem(window->contentItem());
    page->setSize(QSizeF(1366, 800));
    window->resize(1366, 800);
    window->show();
    auto* ctl = page->findChild<PayrollController*>();
    ASSERT_NE(ctl, nullptr);
    ASSERT_TRUE(spinUntil([&] { return ctl->selectedId() == id && ctl->actions().contains(u"delete"_s); }));
    QQuickItem* remove = test::findItemNamed(page, u"action_delete"_s);
    QObject* dialog = page->findChild<QObject*>(u"deleteDialog"_s);
    ASSERT_TRUE(remove && dialog);
    ASSERT_TRUE(QMetaObject::invokeMethod(remove, "clicked"));
    ASSERT_TRUE(spinUntil([&] { return dialog->property("visible").toBool(); })) << "the button asks first";
    QQuickItem* question = test::findItemNamed(dialog->property("contentItem").value<QQuickItem*>(), u"deleteQuestion"_s);
    ASSERT_NE(question, nullptr);
    const QString text = question->property("text").toString();
    EXPECT_TRUE(text.contains(HrPayText::monthName(3) + u' ' + Fmt::localiseDigits(u"2026"_s))) << text.toStdString();
    EXPECT_TRUE(text.contains(Fmt::money(net))) << text.toStdString();
    test::spinFor(200);
    EXPECT_TRUE(standIn.rows("hr_payroll_periods").count(id.toStdString())) << "nothing deleted before the answer";

    QQuickItem* confirm = nullptr;
    for (QObject* o : dialog->findChildren<QObject*>(u"deleteConfirm"_s))
        confirm = qobject_cast<QQuickItem*>(o);
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(confirm, "clicked"));
    ASSERT_TRUE(spinUntil([&] { return !standIn.rows("hr_payroll_periods").count(id.toStdString()); }));
    EXPECT_TRUE(spinUntil([&] { return !dialog->property("visible").toBool(); }, 20000));
}

// A new shift's grace minutes are read as every typed number; what is no whole number is
// refused with its reason and sends nothing.
TEST_F(HrPayScreensTest, ANewShiftsGraceMinutesAreReadByTheSharedReader)
{
    HrSettingsController ctl;
    QSignalSpy notices(&ctl, &FormController::notice);
    const struct {
        const char16_t* typed;
        int sent; // -1: refused
    } cases[] = {{u"", 15}, {u"\u09E8\u09E6", 20}, {u" 30 ", 30}, {u"abc", -1}, {u"7.5", -1}, {u"-5", -1}, {u"5000", -1}};
    std::vector<int> expected;
    for (const auto& c : cases) {
        const auto refusedBefore = notices.size();
        ctl.createShift(u"Day"_s, u"09:00"_s, u"17:00"_s, QString::fromUtf16(c.typed));
        ASSERT_TRUE(spinUntil([&] { return !ctl.busy(); }));
        if (c.sent < 0) {
            EXPECT_EQ(notices.size(), refusedBefore + 1) << QString::fromUtf16(c.typed).toStdString();
        } else {
            expected.push_back(c.sent);
        }
    }
    std::vector<int> sent;
    for (const auto& r : server.requestsTo("POST", "/api/hr/shifts"))
        sent.push_back(r.json().object().value(u"graceMinutes"_s).toInt());
    EXPECT_EQ(sent, expected);
}

// A year's holidays in the page's language: the Bengali name where the holiday has one,
// the date in the shared date form and the page's digits; drawn again on a switch.
TEST_F(HrPayScreensTest, TheHolidaysAreListedInThePagesLanguage)
{
    standIn.seedHrConfig(2026);
    test::LanguageScope en(u"en"_s);
    HrSettingsController ctl;
    ctl.setYear(2026);
    ctl.setSection(1);
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"ready"_s && ctl.holidays().size() == 4; }));
    const auto first = [&] {
        for (const QVariant& v : ctl.holidays())
            if (v.toMap().value(u"id"_s) == u"hol-1"_s)
                return v.toMap().value(u"name"_s).toString() + u'|' + v.toMap().value(u"date"_s).toString();
        return QString();
    };
    const struct {
        const char16_t* lang;
        const char16_t* shown;
    } pages[] = {{u"en", u"Language Martyrs' Day|21-02-2026"}, {u"bn", u"শহীদ দিবস|২১-০২-২০২৬"},
        {u"en", u"Language Martyrs' Day|21-02-2026"}};
    bool opened = true;
    for (const auto& p : pages) {
        const QString lang = QString::fromUtf16(p.lang);
        QSignalSpy changed(&ctl, &HrSettingsController::changed);
        Localization::instance().setLanguage(lang);
        if (!opened)
            EXPECT_FALSE(changed.isEmpty()) << "the list is drawn again on " << lang.toStdString();
        opened = false;
        EXPECT_EQ(first(), QString::fromUtf16(p.shown)) << lang.toStdString();
    }
}

// The shifts' grace and half-day minutes are in the page's digits: "গ্রেস ১৫ মিনিট" on a
// Bengali page, "15" on an English one.
TEST_F(HrPayScreensTest, TheShiftsGraceIsInThePagesDigits)
{
    standIn.seedHrConfig(2026);
    HrSettingsController ctl;
    ctl.setSection(0);
    ASSERT_TRUE(spinUntil([&] { return !ctl.shifts().isEmpty(); }));
    const struct {
        const char16_t* lang;
        QChar zero;
    } pages[] = {{u"bn", QChar(0x09E6)}, {u"en", u'0'}};
    for (const auto& p : pages) {
        test::LanguageScope page(QString::fromUtf16(p.lang));
        for (const QVariant& v : ctl.shifts()) {
            const QString grace = v.toMap().value(u"grace"_s).toString();
            const bool digit = std::any_of(grace.begin(), grace.end(), [](QChar c) { return c.isDigit(); });
            EXPECT_TRUE(digit) << grace.toStdString();
            for (const QChar c : grace)
                if (c.isDigit())
                    EXPECT_TRUE(c >= p.zero && c <= QChar(p.zero.unicode() + 9)) << grace.toStdString();
        }
    }
}

TEST_F(HrPayScreensTest, APaymentWhoseAnswerIsLostIsSentAgainWithItsIdAndPaidOnce)
{
    staff();
    PayrollController ctl;
    QSignalSpy done(&ctl, &PayrollController::dialogDone);
    // Generate: the server makes the month, then the answer is cut; the retry gets it.
    standIn.inject(SyncStandIn::Fault{"POST", "/hr/payroll", 0, {}, 0, true});
    EXPECT_FALSE(wait(ctl.generateAsync(2026, 3)));
    EXPECT_TRUE(done.isEmpty()) << "the dialog stays open";
    EXPECT_TRUE(MoneyWrites::inDoubt(PayrollApi::generateKey(2026, 3)));
    EXPECT_FALSE(wait(ctl.generateAsync(2026, 4))) << "another month waits for the run in doubt";
    EXPECT_TRUE(server.requestsTo("POST", "/api/hr/payroll").size() == 1u);
    EXPECT_TRUE(wait(ctl.generateAsync(2026, 3)));
    ASSERT_EQ(standIn.rows("hr_payroll_periods").size(), 1u) << "one month made";
    const QString id = QString::fromStdString(standIn.rows("hr_payroll_periods").begin()->first);
    ASSERT_TRUE(spinUntil([&] { return ctl.selectedId() == id && ctl.detailState() == u"ready"_s; }));
    EXPECT_EQ(ctl.items().size(), 2) << "the two monthly employees";
    // The buttons follow the period once the settled run's list has been read again.
    EXPECT_TRUE(spinUntil([&] { return ctl.actions() == QVariantList{u"approve"_s, u"delete"_s}; })) << ctl.actions().size();

    // A bonus percent or service length that is no number is refused, never sent as 100 %.
    EXPECT_FALSE(wait(ctl.bonusAsync(u"abc"_s, {}, {}, {})));
    EXPECT_FALSE(wait(ctl.bonusAsync(u"50"_s, u"six"_s, {}, {})));
    EXPECT_TRUE(server.requestsTo("POST", "/api/hr/payroll/bonus").empty());
    EXPECT_TRUE(wait(ctl.runAsync(u"approve"_s, id, {})));
    ASSERT_TRUE(spinUntil([&] { return ctl.selected().value(u"status"_s) == u"approved"_s; }));
    // Pay: recorded, the answer lost; pressing pay again sends the same request.
    standIn.inject(SyncStandIn::Fault{"POST", "/hr/payroll/" + id.toStdString() + "/pay", 0, {}, 0, true});
    EXPECT_FALSE(wait(ctl.runAsync(u"pay"_s, id, u"bkash"_s)));
    EXPECT_TRUE(ctl.inDoubt(u"pay"_s, id));
    EXPECT_EQ(paidPeriods(), 1);
    // Until the payment is settled it is the only thing the period can send.
    EXPECT_EQ(ctl.actions(), QVariantList{u"pay"_s});
    const auto reversesBefore = server.requestsTo("POST", "/api/hr/payroll/" + id.toStdString() + "/reverse").size();
    EXPECT_FALSE(wait(ctl.runAsync(u"reverse"_s, id, {})));
    EXPECT_FALSE(wait(ctl.updateItemAsync(id, u"x"_s, u"1"_s, {}, {})));
    EXPECT_EQ(server.requestsTo("POST", "/api/hr/payroll/" + id.toStdString() + "/reverse").size(), reversesBefore);
    const int attempts = standIn.createAttempts();
    EXPECT_TRUE(wait(ctl.runAsync(u"pay"_s, id, u"cash"_s)));
    EXPECT_EQ(standIn.createAttempts(), attempts) << "no second payment";
    EXPECT_EQ(paidPeriods(), 1);
    EXPECT_FALSE(ctl.inDoubt(u"pay"_s, id));
    const auto pays = server.requestsTo("POST", "/api/hr/payroll/" + id.toStdString() + "/pay");
    ASSERT_EQ(pays.size(), 2u);
    EXPECT_EQ(pays[0].json().object(), pays[1].json().object()) << "same id, same body (bkash)";
    EXPECT_EQ(pays[1].json().object().value(u"paymentMethod"_s).toString(), u"bkash"_s);
    ASSERT_TRUE(spinUntil([&] { return ctl.selected().value(u"status"_s) == u"paid"_s; }));
    // The buttons and the line pencils follow the period's detail, read again after the payment.
    EXPECT_TRUE(spinUntil([&] { return ctl.actions() == QVariantList{u"reverse"_s} && !ctl.canCorrect(); }))
        << "a posted period offers only its reversal, and its lines are not corrected";

    // The correction sends only the fields given; a text that is no number sends nothing.
    const QString item = ctl.items().at(0).toMap().value(u"id"_s).toString();
    EXPECT_FALSE(wait(ctl.updateItemAsync(id, item, u"abc"_s, {}, {})));
    EXPECT_TRUE(server.requestsTo("PATCH", "/api/hr/payroll/items/" + item.toStdString()).empty());
    // Deleting a paid period is refused by the server and shown; nothing else changes.
    QSignalSpy notices(&ctl, &FormController::notice);
    EXPECT_FALSE(wait(ctl.runAsync(u"delete"_s, id, {})));
    ASSERT_FALSE(notices.isEmpty());
    // (On a page that is not English the server's words are the detail of a text of ours.)
    const QString refused = u"A posted period cannot be deleted"_s;
    EXPECT_EQ(notices.last().at(0).toString(), Localization::instance().language() == u"en"_s
            ? refused
            : Localization::instance().t(u"ui_hr.payroll.refused_detail"_s, {{u"detail"_s, refused}}));
}

// A payment in doubt whose resend the server refuses because another device moved the
// period meanwhile is settled by reading the period again: paid means it was done, any
// other status means it was not. Either way the period is free (and stays free across a
// restart): it no longer offers only "pay" nor refuses everything else with "settle first".
// A period just made is selected before the list that holds it comes back: a reading of
// the list that starts meanwhile (the change coming back from the server) shows the list
// before, and the screen kept jumping to its first period.
TEST_F(HrPayScreensTest, APeriodJustMadeStaysSelectedWhileTheListIsReadAgain)
{
    staff();
    PayrollController ctl;
    ASSERT_TRUE(wait(ctl.generateAsync(2026, 3)));
    ASSERT_TRUE(spinUntil([&] { return ctl.periods().size() == 1 && !ctl.selected().isEmpty(); }));
    test::RouteHold hold("GET", "/api/hr/payroll");
    server.setMiddleware(hold.middleware());
    ctl.select(u"period-made-now"_s); // as the month's run answers, before the list has it
    HrPayProviders::payrollPeriodsProvider().invalidateAll();
    ASSERT_TRUE(hold.waitHeld());
    test::spinFor(100);
    EXPECT_TRUE(ctl.selected().isEmpty()) << "jumped to " << ctl.selected().value(u"id"_s).toString().toStdString();
    // Once the list is read and the period is not in it, the first one is shown.
    hold.release();
    EXPECT_TRUE(spinUntil([&] { return !ctl.selected().isEmpty(); }));
    server.setMiddleware({});
}

TEST_F(HrPayScreensTest, APaymentInDoubtRefusedForGoodIsSettledByThePeriodAsTheServerHoldsIt)
{
    staff();
    PayrollController ctl;
    struct Case {
        int month;
        const char* otherDevice; // what another device does to the period meanwhile
        bool done;
    };
    for (const Case& k : {Case{3, "reverse", false}, Case{4, "pay", true}}) {
        ASSERT_TRUE(wait(ctl.generateAsync(2026, k.month))) << k.month;
        QString id;
        for (const auto& [pid, row] : standIn.rows("hr_payroll_periods"))
            if (row.value(u"month"_s).toInt() == k.month)
                id = QString::fromStdString(pid);
        ASSERT_FALSE(id.isEmpty());
        ASSERT_TRUE(wait(ctl.runAsync(u"approve"_s, id, {})));
        const std::string path = "/hr/payroll/" + id.toStdString();
        standIn.inject(SyncStandIn::Fault{"POST", path + "/pay", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
        EXPECT_FALSE(wait(ctl.runAsync(u"pay"_s, id, u"cash"_s)));
        ASSERT_TRUE(ctl.inDoubt(u"pay"_s, id));
        wait(ApiClient::instance().postData(QString::fromStdString(path + '/' + k.otherDevice),
            QJsonObject{{u"paymentMethod"_s, u"bank_transfer"_s}, {u"reason"_s, u"wrong month"_s}}));
        EXPECT_EQ(wait(ctl.runAsync(u"pay"_s, id, u"cash"_s)), k.done) << k.otherDevice;
        EXPECT_FALSE(ctl.inDoubt(u"pay"_s, id)) << k.otherDevice;
        // The screen shows what the server holds, refused or not: a reversed period no
        // longer shows "approved" nor offers pay.
        const QString held = standIn.rows("hr_payroll_periods").at(id.toStdString()).value(u"status"_s).toString();
        EXPECT_EQ(held, k.done ? u"paid"_s : u"reversed"_s);
        EXPECT_TRUE(spinUntil([&] { return ctl.selected().value(u"status"_s).toString() == held; }))
            << k.otherDevice << " shows " << ctl.selected().value(u"status"_s).toString().toStdString();
        EXPECT_FALSE(ctl.actions().contains(u"pay"_s)) << k.otherDevice;
        MoneyWrites::restartForTests();
        EXPECT_FALSE(ctl.inDoubt(u"pay"_s, id)) << "nothing kept for the next start";
        EXPECT_TRUE(PayrollController::heldAction(id).isEmpty()) << k.otherDevice;
    }
}

// A payout in doubt is what the dialog shows, read-only: the user cannot type 2800
// while the held 3000 is what Pay sends again.
TEST_F(HrPayScreensTest, APayoutInDoubtShowsTheHeldFiguresInItsDialog)
{
    staff();
    WageBalanceController ctl;
    EXPECT_TRUE(ctl.heldPayout(u"emp-3"_s).isEmpty());
    standIn.inject(SyncStandIn::Fault{"POST", "/hr/wages/withdraw", 0, {}, 0, true});
    EXPECT_FALSE(wait(ctl.withdrawAsync(u"emp-3"_s, u"3000"_s, u"bkash"_s, u"eid"_s)));
    const QVariantMap held = ctl.heldPayout(u"emp-3"_s);
    EXPECT_EQ(held.value(u"amount"_s).toDouble(), 3000);
    EXPECT_EQ(held.value(u"paymentMethod"_s).toString(), u"bkash"_s);
    EXPECT_EQ(held.value(u"notes"_s).toString(), u"eid"_s);

    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"DesktopWageBalanceScreen"_s));
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_NE(page, nullptr);
    page->setParentItem(window->contentItem());
    page->setSize(QSizeF(1366, 800));
    window->resize(1366, 800);
    window->show();
    QObject* dialog = page->findChild<QObject*>(u"withdrawDialog"_s);
    ASSERT_NE(dialog, nullptr);
    const QVariant worker = QVariantMap{{u"employeeId"_s, u"emp-3"_s}, {u"name"_s, u"Rina"_s}, {u"balance"_s, 0}};
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "openFor", Q_ARG(QVariant, worker)));
    QObject* amount = nullptr;
    for (QObject* o : dialog->findChildren<QObject*>(u"payoutAmount"_s))
        amount = o;
    ASSERT_NE(amount, nullptr);
    EXPECT_TRUE(dialog->property("locked").toBool());
    EXPECT_TRUE(amount->property("readOnly").toBool()) << "the held figure takes no typing";
    EXPECT_EQ(HrPayText::typedAmount(amount->property("text").toString()), 3000);
}

// The wage screen open on an English page, a worker and his ledger shown, turns Bengali
// with the page: the totals, the worker's tile, the balance and every ledger line are
// drawn again in the page's digits, none left in the digits they were first drawn in.
TEST_F(HrPayScreensTest, AnOpenWageScreenDrawsItsFiguresAgainInThePagesDigits)
{
    staff();
    standIn.putRow("employee_ledger_entries", "wl-1",
        QJsonObject{{u"employee_id"_s, u"emp-3"_s}, {u"type"_s, u"earning"_s}, {u"entry_date"_s, u"2026-03-01"_s},
            {u"amount"_s, 1800}, {u"units"_s, 3}});
    pullAll();
    test::LanguageScope en(u"en"_s);
    test::ShownView shown = test::showView(u"DesktopWageBalanceScreen"_s);
    ASSERT_NE(shown.page, nullptr) << qPrintable(shown.load.problems.join(u'\n'));
    QQuickItem* page = shown.page;
    auto* ctl = page->findChild<WageBalanceController*>();
    ASSERT_NE(ctl, nullptr);
    ASSERT_TRUE(spinUntil([&] { return ctl->state() == u"ready"_s && ctl->workers().size() == 1; }));
    ctl->select(u"emp-3"_s);
    ASSERT_TRUE(spinUntil([&] { return !ctl->resolving() && ctl->ledger().size() == 1; }));
    test::spinFor(100);
    // The worker's number is his record's text, written as it was typed.
    const QSet<QString> records{u"E-3"_s};
    const QString english = Fmt::money(1800);
    ASSERT_FALSE(test::latinFigures(page, records).isEmpty()) << "the English page shows its figures";
    {
        test::LanguageScope bn(u"bn"_s);
        ASSERT_NE(Fmt::money(1800), english);
        test::spinFor(100);
        const QStringList latin = test::latinFigures(page, records);
        EXPECT_TRUE(latin.isEmpty()) << latin.join(u'\n').toStdString();
    }
}

TEST_F(HrPayScreensTest, WritesNeedTheRightToRunPayrollAndCorrectionsSendTheirFields)
{
    staff();
    PayrollController ctl;
    EXPECT_TRUE(wait(ctl.generateAsync(2026, 4)));
    const QString id = ctl.selectedId();
    ASSERT_TRUE(spinUntil([&] { return ctl.detailState() == u"ready"_s; }));
    EXPECT_TRUE(ctl.canCorrect());
    const QVariantMap line = ctl.items().at(0).toMap();
    EXPECT_TRUE(wait(ctl.updateItemAsync(id, line.value(u"id"_s).toString(), u"250.75"_s, u""_s, u"৫০০"_s)));
    const auto patches = server.requestsTo("PATCH", "/api/hr/payroll/items/" + line.value(u"id"_s).toString().toStdString());
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(patches[0].json().object(), (QJsonObject{{u"otherAllowances"_s, 250.75}, {u"providentFund"_s, 500}}));

    noRun();
    ASSERT_TRUE(spinUntil([&] { return !ctl.canRun(); }, 20000));
    EXPECT_TRUE(ctl.actions().isEmpty());
    EXPECT_FALSE(ctl.canCorrect());
    const size_t posts = server.requestsTo("POST", "/api/hr/payroll").size();
    EXPECT_FALSE(wait(ctl.generateAsync(2026, 5)));
    EXPECT_FALSE(wait(ctl.runAsync(u"approve"_s, id, {})));
    EXPECT_EQ(server.requestsTo("POST", "/api/hr/payroll").size(), posts);
    EXPECT_TRUE(server.requestsTo("POST", "/api/hr/payroll/" + id.toStdString() + "/approve").empty());
}

TEST_F(HrPayScreensTest, WageBalancesFallBackToLocalFiguresAndThePayoutPreviewSplits)
{
    staff();
    standIn.putRow("employee_ledger_entries", "wl-1",
        QJsonObject{{u"employee_id"_s, u"emp-3"_s}, {u"type"_s, u"earning"_s}, {u"entry_date"_s, u"2026-03-01"_s}, {u"amount"_s, 500}});
    pullAll();
    {
        WageBalanceController ctl;
        ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"ready"_s; }));
        EXPECT_FALSE(ctl.localFigures());
        ASSERT_EQ(ctl.workers().size(), 1);
        EXPECT_EQ(ctl.workers().at(0).toMap().value(u"balance"_s).toDouble(), 500);
        const QVariantMap split = ctl.preview(u"800"_s, 500);
        EXPECT_EQ(split.value(u"asAdvance"_s).toDouble(), 300);
        EXPECT_EQ(ctl.preview(u"200"_s, 500).value(u"asAdvance"_s).toDouble(), 0);
        EXPECT_EQ(ctl.preview(u"abc"_s, -200).value(u"asAdvance"_s).toDouble(), 0);
        EXPECT_EQ(ctl.preview(u"100"_s, -200).value(u"asAdvance"_s).toDouble(), 100);
        ctl.setSearch(u"nobody"_s);
        EXPECT_TRUE(ctl.workers().isEmpty());
        EXPECT_EQ(ctl.totalOwed(), 500) << "totals over the whole list";
        ctl.setSearch(u"e-3"_s);
        EXPECT_EQ(ctl.workers().size(), 1);

        // The ledger shows after the worker's local id is found; a payout mirrors it.
        ctl.select(u"emp-3"_s);
        ASSERT_TRUE(spinUntil([&] { return !ctl.resolving() && ctl.ledger().size() == 1; }));
        EXPECT_EQ(ctl.ledgerBalance(), 500);
        QSignalSpy done(&ctl, &WageBalanceController::dialogDone);
        EXPECT_FALSE(wait(ctl.withdrawAsync(u"emp-3"_s, u"0.5"_s, u"cash"_s, {})));
        EXPECT_TRUE(wait(ctl.withdrawAsync(u"emp-3"_s, u"700"_s, u"bkash"_s, u" tea "_s)));
        EXPECT_EQ(done.size(), 1);
        ASSERT_TRUE(spinUntil([&] { return ctl.ledger().size() == 2; }));
        EXPECT_EQ(ctl.ledgerBalance(), -200);

        // A refused payout reads the balances again, as a paid one does: what the server
        // holds may have moved (another device paid the worker meanwhile).
        const auto balanceReads = [&] { return server.requestsTo("GET", "/api/hr/wages/balances").size(); };
        test::spinFor(500); // the read after the payout has come
        const size_t reads = balanceReads();
        standIn.inject(SyncStandIn::Fault{"POST", "/hr/wages/withdraw", 422, QJsonObject{{u"message"_s, u"nothing owed"_s}}});
        EXPECT_FALSE(wait(ctl.withdrawAsync(u"emp-3"_s, u"100"_s, u"cash"_s, {})));
        EXPECT_TRUE(spinUntil([&] { return balanceReads() > reads; })) << "read again after the refusal";
    }
    // The server fails: the balances come from the local rows, the screen shows them.
    standIn.inject(SyncStandIn::Fault{"GET", "/hr/wages/balances", 500, QJsonObject{{u"message"_s, u"down"_s}}, 0, false, 3});
    HrPayProviders::resetForTests();
    WageBalanceController offline;
    ASSERT_TRUE(spinUntil([&] { return offline.state() == u"ready"_s; }));
    EXPECT_TRUE(offline.localFigures());
    ASSERT_EQ(offline.workers().size(), 1);
    EXPECT_EQ(offline.workers().at(0).toMap().value(u"balance"_s).toDouble(), -200);
    EXPECT_EQ(offline.totalAdvance(), 200);
}

// Earnings of 10.10 and 10.20 paid out as 20.30 are paid from what was earned: no part of
// it is an advance, in the notice, on the ledger's line or in the balances, and nothing is
// left owed (their binary sum is 20.299999999999997).
TEST_F(HrPayScreensTest, APayoutOfAllThatWasEarnedIsNoAdvanceToThePaisa)
{
    staff();
    for (const auto& [id, amount] : {std::pair{"wl-1", 10.1}, std::pair{"wl-2", 10.2}})
        standIn.putRow("employee_ledger_entries", id,
            QJsonObject{{u"employee_id"_s, u"emp-3"_s}, {u"type"_s, u"earning"_s}, {u"entry_date"_s, u"2026-03-01"_s},
                {u"amount"_s, amount}});
    pullAll();
    WageBalanceController ctl;
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"ready"_s; }));
    ctl.select(u"emp-3"_s);
    ASSERT_TRUE(spinUntil([&] { return !ctl.resolving() && ctl.ledger().size() == 2; }));
    EXPECT_EQ(ctl.preview(u"20.30"_s, ctl.ledgerBalance()).value(u"asAdvance"_s).toDouble(), 0);

    QSignalSpy notices(&ctl, &FormController::notice);
    ASSERT_TRUE(wait(ctl.withdrawAsync(u"emp-3"_s, u"20.30"_s, u"cash"_s, {})));
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.first().at(0).toString(),
        Localization::instance().t(u"auto.paid_amount"_s, {{u"amount"_s, Fmt::money(20.3)}}));
    ASSERT_TRUE(spinUntil([&] { return ctl.ledger().size() == 3; }));
    for (const QVariant& line : ctl.ledger())
        EXPECT_EQ(line.toMap().value(u"advancePortion"_s).toDouble(), 0) << line.toMap().value(u"type"_s).toString().toStdString();
    EXPECT_EQ(ctl.ledgerBalance(), 0);
    EXPECT_TRUE(spinUntil([&] {
        return !ctl.workers().isEmpty() && ctl.workers().at(0).toMap().value(u"balance"_s).toDouble() == 0;
    })) << "the balances read again: nothing owed either way";
    EXPECT_EQ(ctl.totalOwed(), 0);
    EXPECT_EQ(ctl.totalAdvance(), 0);
}

TEST_F(HrPayScreensTest, AWorkerShownAgainShowsTheLedgerItsSharedStreamHolds)
{
    staff();
    standIn.putRow("employee_ledger_entries", "wl-1",
        QJsonObject{{u"employee_id"_s, u"emp-3"_s}, {u"type"_s, u"earning"_s}, {u"entry_date"_s, u"2026-03-01"_s}, {u"amount"_s, 500}});
    pullAll();
    WageBalanceController first;
    first.select(u"emp-3"_s);
    ASSERT_TRUE(spinUntil([&] { return !first.resolving() && first.ledger().size() == 1; }));
    // The server's ledger cannot be read now, so nothing writes the table again: the
    // rows can only come from the stream the first pane opened.
    standIn.inject(SyncStandIn::Fault{"GET", "/hr/wages/emp-3", 500, QJsonObject{{u"message"_s, u"down"_s}}, 0, false, 9});
    first.select(u"emp-1"_s);
    ASSERT_TRUE(spinUntil([&] { return !first.resolving(); }));
    EXPECT_TRUE(first.ledger().isEmpty());
    first.select(u"emp-3"_s);
    ASSERT_TRUE(spinUntil([&] { return !first.resolving(); }));
    EXPECT_EQ(first.ledger().size(), 1);
    WageBalanceController second;
    second.select(u"emp-3"_s);
    ASSERT_TRUE(spinUntil([&] { return !second.resolving(); }));
    EXPECT_EQ(second.ledger().size(), 1);
    EXPECT_EQ(second.ledgerBalance(), 500);
}

TEST_F(HrPayScreensTest, StatutoryBalancesAreLiveCachedOrNone)
{
    // None: nothing cached and the server down.
    standIn.inject(SyncStandIn::Fault{"GET", "/hr/statutory/balances", 503, {}});
    {
        StatutoryController ctl;
        ASSERT_TRUE(spinUntil([&] { return ctl.balances().value(u"source"_s) == u"none"_s; }));
        EXPECT_FALSE(ctl.balancesKnown());
        EXPECT_EQ(ctl.sourceNote(), tr(u"auto.outstanding_unknown_offline"_s));
        EXPECT_EQ(ctl.dueFor(u"pf"_s), 0);
    }
    HrPayProviders::resetForTests();
    standIn.setHrStatutoryBalances(QJsonObject{{u"tds"_s, u"1500.50"_s}, {u"pf"_s, QJsonValue()}});
    {
        StatutoryController ctl;
        ASSERT_TRUE(spinUntil([&] { return ctl.balances().value(u"source"_s) == u"live"_s; }));
        EXPECT_TRUE(ctl.balancesKnown());
        EXPECT_EQ(ctl.dueFor(u"tds"_s), 1500.5);
        EXPECT_EQ(ctl.dueFor(u"other"_s), 1500.5);
        EXPECT_EQ(ctl.dueFor(u"pf"_s), 0);
        // A deposit records once, shows in the history and leaves the amount check to the reader.
        EXPECT_FALSE(wait(ctl.depositAsync(u"tds"_s, u"abc"_s, QDateTime::currentDateTime(), {}, {}, {}, {})));
        EXPECT_TRUE(wait(ctl.depositAsync(u"tds"_s, u"2000"_s, QDateTime::currentDateTime(), u" "_s, {}, u"cash"_s, {})));
        ASSERT_TRUE(spinUntil([&] { return ctl.history().size() == 1; }));
        const auto posts = server.requestsTo("POST", "/api/hr/statutory");
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_FALSE(posts[0].json().object().contains(u"challanNumber"_s));
        // The deposit invalidated the balances: their fetch ends before the server goes down.
        ASSERT_TRUE(spinUntil([&] { return ctl.balancesKnown(); }));
    }
    // Cached: the server down again, the last answer shown with its age.
    standIn.inject(SyncStandIn::Fault{"GET", "/hr/statutory/balances", 503, {}, 0, false, 3});
    HrPayProviders::resetForTests();
    StatutoryController cached;
    ASSERT_TRUE(spinUntil([&] { return cached.balances().value(u"source"_s) == u"cached"_s; }));
    EXPECT_EQ(cached.dueFor(u"tds"_s), 1500.5);
    EXPECT_FALSE(cached.sourceNote().isEmpty());
}

// The statutory screen open on an English page turns Bengali with the page: the deposit
// rows' kind, day and method, and the note on cached balances, are told to be read again.
TEST_F(HrPayScreensTest, AnOpenStatutoryScreenIsReadAgainInTheLanguageShownNow)
{
    standIn.putRow("statutory_payments", "st-1",
        QJsonObject{{u"type"_s, u"tds"_s}, {u"payment_date"_s, u"2026-03-15"_s}, {u"amount"_s, 3250},
            {u"challan_number"_s, u"CH-2291"_s}, {u"payment_method"_s, u"cash"_s}});
    pullAll();
    standIn.setHrStatutoryBalances(QJsonObject{{u"tds"_s, 1500}, {u"pf"_s, 200}});
    {
        StatutoryController live; // an answer to fall back on
        ASSERT_TRUE(spinUntil([&] { return live.balancesKnown(); }));
    }
    HrPayProviders::resetForTests();
    standIn.inject(SyncStandIn::Fault{"GET", "/hr/statutory/balances", 503, {}, 0, false, 20});
    test::LanguageScope en(u"en"_s);
    StatutoryController ctl;
    ASSERT_TRUE(spinUntil([&] { return ctl.historyReady() && ctl.history().size() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return ctl.balances().value(u"source"_s) == u"cached"_s; }));
    test::spinFor(50);
    const auto expectShownIn = [&](const QString& lang) {
        SCOPED_TRACE(lang.toStdString());
        const QVariantMap row = ctl.history().value(0).toMap();
        EXPECT_EQ(row.value(u"typeLabel"_s).toString(), tr(u"ui_hr.labels.income_tax"_s));
        EXPECT_EQ(row.value(u"date"_s).toString(), Fmt::date(QDate(2026, 3, 15)));
        EXPECT_EQ(row.value(u"method"_s).toString(), tr(u"ui_hr.labels.method_cash"_s));
        EXPECT_EQ(ctl.sourceNote(), Localization::instance().t(u"auto.offline_synced_figures"_s,
                                        {{u"time"_s, Fmt::ago(ctl.balances().value(u"at"_s).toDateTime())}}));
    };
    expectShownIn(u"en"_s);
    const QString englishKind = tr(u"ui_hr.labels.income_tax"_s);
    QSignalSpy history(&ctl, &StatutoryController::historyChanged);
    QSignalSpy figures(&ctl, &StatutoryController::changed);
    {
        test::LanguageScope bn(u"bn"_s);
        ASSERT_NE(tr(u"ui_hr.labels.income_tax"_s), englishKind);
        EXPECT_GE(history.size(), 1) << "the deposit rows are read again";
        EXPECT_GE(figures.size(), 1) << "the balances and their note are read again";
        expectShownIn(u"bn"_s);
    }
    EXPECT_GE(history.size(), 2) << "and again on the way back";
    EXPECT_GE(figures.size(), 2);
    expectShownIn(u"en"_s);
}

TEST_F(HrPayScreensTest, AdvancesListOutstandingAndTheCancelRule)
{
    staff();
    standIn.putRow("employee_advances", "adv-1",
        QJsonObject{{u"employee_id"_s, u"emp-1"_s}, {u"advance_date"_s, u"2026-03-01"_s}, {u"amount"_s, 1000},
            {u"recovered_amount"_s, 250}, {u"status"_s, u"active"_s}});
    standIn.putRow("employee_advances", "adv-2",
        QJsonObject{{u"employee_id"_s, u"emp-2"_s}, {u"advance_date"_s, u"2026-03-05"_s}, {u"amount"_s, 500},
            {u"recovered_amount"_s, 600}, {u"status"_s, u"active"_s}});
    standIn.putRow("employee_advances", "adv-3",
        QJsonObject{{u"employee_id"_s, u"emp-2"_s}, {u"advance_date"_s, u"2026-03-06"_s}, {u"amount"_s, 300},
            {u"status"_s, u"active"_s}});
    pullAll();
    AdvanceListController ctl;
    ASSERT_TRUE(spinUntil([&] { return ctl.ready() && ctl.rows().size() == 3; }));
    EXPECT_EQ(ctl.outstanding(), 1050);
    EXPECT_EQ(ctl.rows().at(0).toMap().value(u"remoteId"_s).toString(), u"adv-3"_s) << "newest first";
    EXPECT_TRUE(ctl.rows().at(0).toMap().value(u"canCancel"_s).toBool());
    EXPECT_FALSE(ctl.rows().at(1).toMap().value(u"canCancel"_s).toBool()) << "something recovered";
    // The issue sheet hands over the employee picker's map; only its server id is issued to.
    const QVariantMap rina = pickedEmployee(u"emp-1"_s);
    ASSERT_EQ(rina.value(u"remoteId"_s).toString(), u"emp-1"_s);
    EXPECT_FALSE(ctl.canSave(rina, u"0.5"_s));
    EXPECT_FALSE(ctl.canSave(QVariantMap{}, u"10"_s));
    EXPECT_FALSE(ctl.canSave(QVariantMap{{u"id"_s, 1}, {u"fullName"_s, u"Rina"_s}}, u"10"_s)) << "no server id";
    EXPECT_TRUE(ctl.canSave(rina, u"1"_s));

    EXPECT_TRUE(wait(ctl.cancelAsync(u"adv-3"_s)));
    ASSERT_TRUE(spinUntil([&] { return ctl.rows().size() == 2; })) << "left the active list";
    ctl.setStatus(u"cancelled"_s);
    ASSERT_TRUE(spinUntil([&] { return ctl.rows().size() == 1; }));

    // An instalment that is no number is refused, never sent as none.
    EXPECT_FALSE(wait(ctl.issueAsync(rina, u"1500"_s, QDateTime(QDate(2026, 3, 9), QTime(12, 0), BusinessDay::zone()), u"abc"_s, u"cash"_s, {})));
    EXPECT_TRUE(server.requestsTo("POST", "/api/hr/advances").empty());
    EXPECT_TRUE(wait(ctl.issueAsync(rina, u"1500"_s, QDateTime(QDate(2026, 3, 9), QTime(12, 0), BusinessDay::zone()), u"0"_s, u"cash"_s, u"  "_s)));
    const auto posts = server.requestsTo("POST", "/api/hr/advances");
    ASSERT_EQ(posts.size(), 1u);
    QJsonObject sent = posts[0].json().object();
    sent.remove(u"clientRequestId"_s);
    EXPECT_EQ(sent, (QJsonObject{{u"employeeId"_s, u"emp-1"_s}, {u"amount"_s, 1500}, {u"advanceDate"_s, u"2026-03-09"_s},
                        {u"paymentMethod"_s, u"cash"_s}}));
}

// The advance sheet issues to the employee picked in the company signed in: a choice
// made before a switch to another company names that company's employee, and nothing
// is sent to the server of the company open now; the sheet says to choose again.
TEST_F(HrPayScreensTest, AnAdvanceIsNotIssuedToAnEmployeeChosenInAnotherCompany)
{
    staff();
    pullAll();
    AdvanceListController ctl;
    QSignalSpy notices(&ctl, &FormController::notice);
    const QVariantMap rina = pickedEmployee(u"emp-1"_s);
    ASSERT_EQ(rina.value(u"remoteId"_s).toString(), u"emp-1"_s);
    const QDateTime day(QDate(2026, 3, 9), QTime(12, 0), BusinessDay::zone());
    const DbScopeInputs here = dbScopeInputs();
    setDbScopeInputsSource([here] { return DbScopeInputs{here.server, u"another-shop"_s}; });
    EXPECT_FALSE(wait(ctl.issueAsync(rina, u"1500"_s, day, u"0"_s, u"cash"_s, {})));
    setDbScopeInputsSource([here] { return here; });
    EXPECT_TRUE(server.requestsTo("POST", "/api/hr/advances").empty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), tr(u"ui_hr.picker.chosen_in_another_company"_s));
    EXPECT_TRUE(wait(ctl.issueAsync(rina, u"1500"_s, day, u"0"_s, u"cash"_s, {})));
    EXPECT_EQ(server.requestsTo("POST", "/api/hr/advances").size(), 1u);
}

// The advances list names each employee in the page's language from the employee rows,
// whatever name the advance's row stored, and draws its rows again on a switch.
TEST_F(HrPayScreensTest, AdvancesNameTheEmployeeInThePagesLanguage)
{
    staff();
    standIn.putRow("employee_advances", "adv-1",
        QJsonObject{{u"employee_id"_s, u"emp-1"_s}, {u"advance_date"_s, u"2026-03-01"_s}, {u"amount"_s, 1000},
            {u"status"_s, u"active"_s}});
    standIn.putRow("employee_advances", "adv-2",
        QJsonObject{{u"employee_id"_s, u"emp-2"_s}, {u"advance_date"_s, u"2026-03-02"_s}, {u"amount"_s, 500},
            {u"status"_s, u"active"_s}});
    pullAll();
    test::LanguageScope en(u"en"_s);
    AdvanceListController ctl;
    // The list's name and the one the cancel question uses, of one advance.
    const auto namesOf = [&](const QString& remoteId) {
        for (const QVariant& v : ctl.rows())
            if (v.toMap().value(u"remoteId"_s) == remoteId)
                return v.toMap().value(u"employeeName"_s).toString() + u'|' + v.toMap().value(u"storedName"_s).toString();
        return QString();
    };
    ASSERT_TRUE(spinUntil([&] { return ctl.ready() && ctl.rows().size() == 2; }));
    // Kamal has no Bengali name: his one name on either page.
    const struct {
        const char16_t* lang;
        const char16_t* rina;
    } pages[] = {{u"en", u"Rina|Rina"}, {u"bn", u"রিনা|রিনা"}, {u"en", u"Rina|Rina"}};
    bool first = true;
    for (const auto& p : pages) {
        const QString lang = QString::fromUtf16(p.lang);
        QSignalSpy changed(&ctl, &AdvanceListController::changed);
        Localization::instance().setLanguage(lang);
        if (!first)
            EXPECT_FALSE(changed.isEmpty()) << "the list is drawn again on " << lang.toStdString();
        first = false;
        EXPECT_EQ(namesOf(u"adv-1"_s), QString::fromUtf16(p.rina)) << lang.toStdString();
        EXPECT_EQ(namesOf(u"adv-2"_s), u"Kamal|Kamal"_s) << lang.toStdString();
    }
}

// The issue sheet on the advances screen: its employee comes from the HR employee picker
// (the field shows the picked employee), the submit waits for an employee and an amount,
// and the advance is issued to the picked employee's server id.
TEST_F(HrPayScreensTest, TheIssueSheetIssuesToTheEmployeeThePickerGave)
{
    staff();
    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"AdvanceListScreen"_s));
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_NE(page, nullptr);
    page->setParentItem(window->contentItem());
    page->setSize(QSizeF(1366, 800));
    window->resize(1366, 800);
    window->show();

    ASSERT_TRUE(QMetaObject::invokeMethod(page, "showCreateAdvanceSheet"));
    QObject* sheet = page->findChild<QObject*>(u"advanceIssueSheet"_s);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(spinUntil([&] { return sheet->property("visible").toBool(); }, 20000));
    auto* content = sheet->property("contentItem").value<QQuickItem*>();
    QQuickItem* field = test::findItemNamed(content, u"advanceEmployee"_s);
    QQuickItem* amount = test::findItemNamed(content, u"advanceAmount"_s);
    QQuickItem* submit = test::findItemNamed(content, u"advanceSubmit"_s);
    ASSERT_TRUE(field && amount && submit);
    EXPECT_TRUE(QString::fromLatin1(field->metaObject()->className()).startsWith(u"EmployeeField"_s))
        << "the shared HR employee field";
    QObject* chooser = field->findChild<QObject*>(u"employeeChooser"_s);
    auto* picker = field->findChild<EmployeePickerController*>();
    ASSERT_TRUE(chooser && picker);
    ASSERT_TRUE(spinUntil([&] { return picker->rows().size() == 3; })) << "active employees with a server id";

    amount->setProperty("text", u"1500"_s);
    EXPECT_FALSE(submit->isEnabled()) << "no employee chosen yet";
    // The amounts in the page's digits, whichever digits came in; read back as the figure.
    EXPECT_EQ(amount->property("text").toString(), u"\u09E7\u09EB\u09E6\u09E6"_s);
    QQuickItem* instalment = test::findItemNamed(content, u"advanceInstalment"_s);
    ASSERT_NE(instalment, nullptr);
    instalment->setProperty("text", u"5\u09E6\u09E6"_s);
    EXPECT_EQ(instalment->property("text").toString(), u"\u09EB\u09E6\u09E6"_s);
    instalment->setProperty("text", QString());
    {
        // On an English page, Bengali digits typed in read as Latin ones.
        test::LanguageScope en(u"en"_s);
        instalment->setProperty("text", u"\u09EB\u09E6.\u09EB"_s);
        EXPECT_EQ(instalment->property("text").toString(), u"50.5"_s);
        instalment->setProperty("text", QString());
    }
    QVariantMap rina;
    for (const QVariant& row : picker->rows())
        if (row.toMap().value(u"name"_s).toString() == u"রিনা"_s)
            rina = picker->employee(row.toMap().value(u"id"_s).toLongLong());
    ASSERT_FALSE(rina.isEmpty());
    // The choice as the picker's list makes it.
    ASSERT_TRUE(QMetaObject::invokeMethod(chooser, "picked", Q_ARG(QVariant, QVariant(rina))));
    QQuickItem* shown = test::findItemNamed(field, u"employeeFieldText"_s);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->property("text").toString(), u"রিনা"_s) << "the Bengali name first";
    EXPECT_TRUE(submit->isEnabled());
    amount->setProperty("text", u"0.5"_s);
    EXPECT_FALSE(submit->isEnabled()) << "below 1";
    amount->setProperty("text", u"1500"_s);

    ASSERT_TRUE(QMetaObject::invokeMethod(submit, "clicked"));
    ASSERT_TRUE(spinUntil([&] { return !sheet->property("visible").toBool(); })) << "closed on success";
    const auto posts = server.requestsTo("POST", "/api/hr/advances");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].json().object().value(u"employeeId"_s).toString(), u"emp-1"_s);
    EXPECT_EQ(posts[0].json().object().value(u"amount"_s).toDouble(), 1500);
}

TEST_F(HrPayScreensTest, EachReportAsksItsPathAndGivesItsDocument)
{
    staff();
    PayrollController payroll;
    ASSERT_TRUE(wait(payroll.generateAsync(2026, 2)));
    const QString id = payroll.selectedId();
    HrReportsController ctl;
    EXPECT_EQ(ctl.state(), u"pick"_s) << "the register waits for a period";
    // The period's choice names its month in the page's digits, as it writes its amount.
    ASSERT_TRUE(spinUntil([&] { return ctl.periods().size() == 1; }));
    for (const auto& [lang, month] : {std::pair{u"bn"_s, u"২/২০২৬ · ৳"_s}, std::pair{u"en"_s, u"2/2026 · ৳"_s}}) {
        test::LanguageScope scope(lang);
        const QString label = ctl.periods().at(0).toMap().value(u"label"_s).toString();
        EXPECT_TRUE(label.startsWith(month)) << label.toStdString();
    }
    ctl.setPeriodId(id);
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"ready"_s; }));
    QVariantMap doc = ctl.document();
    EXPECT_EQ(doc.value(u"rows"_s).toList().size(), 2);
    EXPECT_FALSE(server.requestsTo("GET", "/api/hr/reports/salary-register/" + id.toStdString()).empty());
    ctl.setReport(1);
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"ready"_s; }));
    EXPECT_FALSE(ctl.document().value(u"summary"_s).toList().isEmpty());
    ctl.setMonth(QDate(2026, 3, 17));
    ctl.setReport(2);
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"ready"_s; }));
    const auto rolls = server.requestsTo("GET", "/api/hr/reports/muster-roll");
    ASSERT_EQ(rolls.size(), 1u);
    EXPECT_EQ(rolls.back().param("month"), u"3"_s);
    EXPECT_EQ(rolls.back().param("year"), u"2026"_s);
    ctl.setReport(3);
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"ready"_s; }));
    EXPECT_EQ(server.requestsTo("GET", "/api/hr/reports/department-cost").back().param("months"), u"12"_s);
    ctl.setReport(4);
    ctl.setYear(2026);
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"ready"_s; }));
    EXPECT_EQ(ctl.document().value(u"rows"_s).toList().size(), 12);
    // The titles follow the language on every read.
    const QString before = ctl.titles().at(0).toMap().value(u"title"_s).toString();
    const QString was = Localization::instance().language();
    Localization::instance().chooseLanguage(was == u"bn"_s ? u"en"_s : u"bn"_s);
    EXPECT_NE(ctl.titles().at(0).toMap().value(u"title"_s).toString(), before);
    Localization::instance().chooseLanguage(was);
}

} // namespace hr_pay_screens_test
} // namespace brovan
