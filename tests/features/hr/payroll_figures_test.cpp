// A month's payroll as the server works it out, read through the payroll API as the
// pay screens read it and checked line by line against a hand computation: one
// employee with unpaid leave, one who joined mid-month, one with overtime and the last
// instalment of an advance. February 2026: 28 days; Fridays 6, 13, 20, 27 and the
// holiday of the 21st off, so 23 working days.
#include "features/hr/data/hr_reports_api.h"
#include "features/hr/data/payroll_api.h"
#include "hr_test_env.h"
#include "support/stand_in_clock.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace payroll_figures_test {

using test::wait;

class PayrollFigures : public test::HrTest {
protected:
    void SetUp() override
    {
        HrTest::SetUp();
        standIn.seedHrConfig(2026); // Friday off, PF 5 %, overtime ×2 over 8 hours, the 21 February holiday
        const auto employee = [&](const char* id, const char* name, const char* joined, double basic, double house,
                                  double medical, double transport) {
            standIn.seedWrite("/hr/employees", id,
                QJsonObject{{u"fullName"_s, QString::fromLatin1(name)}, {u"employeeNumber"_s, QString::fromLatin1(id)},
                    {u"joinDate"_s, QString::fromLatin1(joined)}, {u"basicSalary"_s, basic},
                    {u"houseRentAllowance"_s, house}, {u"medicalAllowance"_s, medical},
                    {u"transportAllowance"_s, transport}, {u"payType"_s, u"monthly"_s}, {u"status"_s, u"active"_s}});
        };
        employee("emp-a", "Rina", "2024-03-01", 20000, 8000, 1500, 500);
        employee("emp-b", "Kamal", "2026-02-15", 14000, 5600, 1000, 400);
        employee("emp-c", "Jamal", "2023-07-01", 15600, 6240, 0, 1000);
        // Rina: three days of approved unpaid leave (and a rejected one that counts for nothing).
        const auto leave = [&](const char* id, const char* employee, const char* type, const char* from, const char* to,
                               const char* status) {
            standIn.seedWrite("/hr/leaves", id,
                QJsonObject{{u"employeeId"_s, QString::fromLatin1(employee)}, {u"leaveType"_s, QString::fromLatin1(type)},
                    {u"startDate"_s, QString::fromLatin1(from)}, {u"endDate"_s, QString::fromLatin1(to)},
                    {u"status"_s, QString::fromLatin1(status)}});
        };
        leave("lv-1", "emp-a", "unpaid", "2026-02-10", "2026-02-12", "approved");
        leave("lv-2", "emp-a", "unpaid", "2026-02-17", "2026-02-18", "rejected");
        leave("lv-3", "emp-c", "casual", "2026-02-24", "2026-02-24", "approved"); // paid leave
        leave("lv-4", "emp-c", "sick", "2026-02-26", "2026-02-28", "approved"); // over Friday the 27th
        const auto mark = [&](const char* id, const char* employee, const char* day, const char* status, double hours) {
            standIn.seedWrite("/hr/attendance", id,
                QJsonObject{{u"employeeId"_s, QString::fromLatin1(employee)}, {u"date"_s, QString::fromLatin1(day)},
                    {u"status"_s, QString::fromLatin1(status)}, {u"workingHours"_s, hours}});
        };
        mark("at-1", "emp-a", "2026-02-02", "present", 8);
        mark("at-2", "emp-a", "2026-02-03", "present", 7.5);
        mark("at-3", "emp-a", "2026-02-04", "absent", 0);
        mark("at-4", "emp-c", "2026-02-02", "present", 10);
        mark("at-5", "emp-c", "2026-02-03", "present", 10);
        mark("at-6", "emp-c", "2026-02-04", "present", 10);
        mark("at-7", "emp-c", "2026-01-31", "present", 12); // another month's hours
        mark("at-8", "emp-a", "2026-02-11", "absent", 0); // a day of her approved leave
        // Jamal's advance: 5,000 at 1,500 a month, 4,000 recovered already.
        standIn.seedWrite("/hr/advances", "adv-1",
            QJsonObject{{u"employeeId"_s, u"emp-c"_s}, {u"amount"_s, 5000}, {u"recoveredAmount"_s, 4000},
                {u"instalmentAmount"_s, 1500}, {u"status"_s, u"active"_s}});
    }
};

TEST_F(PayrollFigures, EachLineAgreesWithTheHandComputation)
{
    struct Line {
        const char* employee;
        double basic, house, medical, transport, overtime, gross, pf, other, net, payableDays;
        std::vector<std::pair<QString, qint64>> attendance;
    };
    // Rina: 28 − 3 unpaid = 25 days of 28.
    // Kamal: 15 to 28 February = 14 days of 28, half of each part.
    // Jamal: the full month; 3 × 2 hours beyond 8 at 15,600 / (23 × 8) an hour, × 2;
    //        the advance's last 1,000 (not the 1,500 instalment).
    // On leave: Rina the 10th to 12th (the absence marked on the 11th is one of them);
    //        Jamal the 24th, 26th and 28th (paid leave: all his 28 days are paid).
    const double otC = 6 * 15600.0 / (23 * 8) * 2; // 1,017.391…
    const Line lines[] = {
        {"emp-a", 17857.14, 7142.86, 1339.29, 446.43, 0, 17857.14 + 7142.86 + 1339.29 + 446.43, 892.86, 0,
            17857.14 + 7142.86 + 1339.29 + 446.43 - 892.86, 25, {{u"present"_s, 2}, {u"absent"_s, 1}, {u"on_leave"_s, 3}}},
        {"emp-b", 7000, 2800, 500, 200, 0, 10500, 350, 0, 10150, 14, {}},
        {"emp-c", 15600, 6240, 0, 1000, 1017.39, 15600 + 6240 + 1000 + 1017.39, 780, 1000,
            15600 + 6240 + 1000 + 1017.39 - 780 - 1000, 28, {{u"present"_s, 3}, {u"on_leave"_s, 3}}},
    };
    EXPECT_NEAR(otC, 1017.39, 0.005);
    const PayrollPeriodDto period = wait(PayrollApi().generate(2026, 2));
    double totalNet = 0;
    for (const Line& l : lines) {
        SCOPED_TRACE(l.employee);
        const PayslipDto slip = wait(PayrollApi().payslip(period.id, QString::fromLatin1(l.employee)));
        std::vector<double> earnings, deductions;
        for (const PayslipLine& e : slip.earnings)
            earnings.push_back(e.amount);
        for (const PayslipLine& d : slip.deductions)
            deductions.push_back(d.amount);
        // In the fixed order, lines of nothing left out (gross and total deductions stay).
        std::vector<double> wantEarnings;
        for (double v : {l.basic, l.house, l.medical, l.transport, l.overtime})
            if (v != 0)
                wantEarnings.push_back(v);
        wantEarnings.push_back(l.gross);
        std::vector<double> wantDeductions{l.pf};
        if (l.other != 0)
            wantDeductions.push_back(l.other);
        wantDeductions.push_back(l.pf + l.other);
        ASSERT_EQ(earnings.size(), wantEarnings.size());
        for (size_t i = 0; i < earnings.size(); ++i)
            EXPECT_NEAR(earnings[i], wantEarnings[i], 0.001) << "earnings line " << i;
        ASSERT_EQ(deductions.size(), wantDeductions.size());
        for (size_t i = 0; i < deductions.size(); ++i)
            EXPECT_NEAR(deductions[i], wantDeductions[i], 0.001) << "deductions line " << i;
        EXPECT_NEAR(slip.netSalary, l.net, 0.001);
        EXPECT_DOUBLE_EQ(slip.workingDays, 23);
        EXPECT_DOUBLE_EQ(slip.payableDays, l.payableDays);
        std::vector<std::pair<QString, qint64>> attendance(slip.attendance.begin(), slip.attendance.end());
        std::sort(attendance.begin(), attendance.end());
        auto want = l.attendance;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(attendance, want);
        totalNet += l.net;
    }
    const PayrollPeriodDetailDto detail = wait(PayrollApi().getPeriod(period.id));
    EXPECT_EQ(detail.items.size(), 3u);
    EXPECT_NEAR(detail.period.totalNet, totalNet, 0.005);
    // The instalment is recorded as recovered: the advance is paid off.
    const QJsonObject advance = standIn.rows("employee_advances").at("adv-1");
    EXPECT_DOUBLE_EQ(advance.value(u"recovered_amount"_s).toDouble(), 5000);
    EXPECT_EQ(advance.value(u"status"_s).toString(), u"settled"_s) << "the statuses a device knows: active, settled, cancelled";

    // The run deleted gives the instalment back; made again, it takes it once.
    wait(PayrollApi().deletePeriod(period.id));
    const QJsonObject givenBack = standIn.rows("employee_advances").at("adv-1");
    EXPECT_DOUBLE_EQ(givenBack.value(u"recovered_amount"_s).toDouble(), 4000);
    EXPECT_EQ(givenBack.value(u"status"_s).toString(), u"active"_s);
    const PayrollPeriodDto again = wait(PayrollApi().generate(2026, 2));
    EXPECT_NEAR(wait(PayrollApi().getPeriod(again.id)).period.totalNet, totalNet, 0.005);
    EXPECT_DOUBLE_EQ(standIn.rows("employee_advances").at("adv-1").value(u"recovered_amount"_s).toDouble(), 5000);

    // Before Kamal joined he is on no payroll; Jamal's advance takes nothing more.
    const PayrollPeriodDetailDto january = wait(PayrollApi().getPeriod(wait(PayrollApi().generate(2026, 1)).id));
    EXPECT_EQ(january.items.size(), 2u);
    for (const PayrollItemDto& i : january.items)
        EXPECT_DOUBLE_EQ(i.otherDeductions, 0) << i.employeeId.toStdString();
}

// Two approved unpaid leaves over some of the same days (the 10th to 12th, and the 11th
// to 13th asked again to add a day) take each day once: Rina is paid for 28 − 4 days, not
// 28 − 6, and the 13th, a Friday, is no day on leave.
TEST_F(PayrollFigures, UnpaidLeaveOverTheSameDaysTakesEachDayOnce)
{
    standIn.seedWrite("/hr/leaves", "lv-5",
        QJsonObject{{u"employeeId"_s, u"emp-a"_s}, {u"leaveType"_s, u"unpaid"_s}, {u"startDate"_s, u"2026-02-11"_s},
            {u"endDate"_s, u"2026-02-13"_s}, {u"status"_s, u"approved"_s}});
    const PayrollPeriodDto period = wait(PayrollApi().generate(2026, 2));
    const PayslipDto slip = wait(PayrollApi().payslip(period.id, u"emp-a"_s));
    EXPECT_DOUBLE_EQ(slip.payableDays, 24);
    ASSERT_FALSE(slip.earnings.empty());
    EXPECT_NEAR(slip.earnings.front().amount, 17142.86, 0.001) << "the basic of 24 days of 28";
    const auto onLeave = std::find_if(slip.attendance.begin(), slip.attendance.end(),
        [](const QPair<QString, qint64>& a) { return a.first == u"on_leave"_s; });
    ASSERT_NE(onLeave, slip.attendance.end());
    EXPECT_EQ(onLeave->second, 3);
}

// A line corrected to deduct less than the run recovered of an advance recovers only what
// it deducts now: Jamal's last 1,000 of his advance, corrected to 600 and then to nothing,
// goes back to the advance in two steps, and the run deleted afterwards gives back nothing
// more. What the line says it recovered is what the books take off the staff advances.
TEST_F(PayrollFigures, ACorrectionThatDeductsLessRecoversLessOfTheAdvance)
{
    const PayrollPeriodDto period = wait(PayrollApi().generate(2026, 2));
    const auto jamal = [&] {
        for (const PayrollItemDto& i : wait(PayrollApi().getPeriod(period.id)).items)
            if (i.employeeId == u"emp-c"_s)
                return i;
        return PayrollItemDto{};
    };
    const auto advance = [&] { return standIn.rows("employee_advances").at("adv-1"); };
    const auto recoveredOnLine = [&] {
        return standIn.rows("hr_payroll_items").at(jamal().id.toStdString()).value(u"advanceRecovery"_s).toDouble();
    };
    ASSERT_FALSE(jamal().id.isEmpty());
    ASSERT_DOUBLE_EQ(advance().value(u"recovered_amount"_s).toDouble(), 5000);
    const double netBefore = jamal().netSalary;

    struct Step {
        double deducted, recovered;
        const char* status;
    };
    for (const Step& step : {Step{600, 4600, "active"}, Step{1200, 4600, "active"}, Step{0, 4000, "active"}}) {
        SCOPED_TRACE(step.deducted);
        PayrollItemChange change;
        change.otherDeductions = step.deducted;
        wait(PayrollApi().updateItem(jamal().id, change));
        EXPECT_DOUBLE_EQ(advance().value(u"recovered_amount"_s).toDouble(), step.recovered);
        EXPECT_EQ(advance().value(u"status"_s).toString(), QString::fromLatin1(step.status));
        EXPECT_DOUBLE_EQ(recoveredOnLine(), step.recovered - 4000);
        EXPECT_NEAR(jamal().netSalary, netBefore + 1000 - step.deducted, 0.001);
    }
    wait(PayrollApi().deletePeriod(period.id));
    EXPECT_DOUBLE_EQ(advance().value(u"recovered_amount"_s).toDouble(), 4000) << "nothing given back twice";

    // A run reversed has given its recoveries back already: a correction of one of its
    // lines gives back nothing more.
    const PayrollPeriodDto again = wait(PayrollApi().generate(2026, 2));
    ASSERT_DOUBLE_EQ(advance().value(u"recovered_amount"_s).toDouble(), 5000);
    wait(PayrollApi().approve(again.id));
    wait(PayrollApi().reverse(again.id, u"wrong month"_s));
    ASSERT_DOUBLE_EQ(advance().value(u"recovered_amount"_s).toDouble(), 4000);
    PayrollItemChange none;
    none.otherDeductions = 0;
    for (const PayrollItemDto& i : wait(PayrollApi().getPeriod(again.id)).items)
        if (i.employeeId == u"emp-c"_s)
            wait(PayrollApi().updateItem(i.id, none));
    EXPECT_DOUBLE_EQ(advance().value(u"recovered_amount"_s).toDouble(), 4000) << "a reversed run's correction gave back again";
}

// A bonus run with a minimum service pays only those who have served that long by the
// month's end: through the end of February 2026 Rina (from 1 March 2024) has served 24
// whole months, Jamal 32 and Kamal, who joined on the 15th, none. With no minimum every one of them is paid, and
// each line is the share of the full basic.
TEST_F(PayrollFigures, ABonusRunPaysOnlyThoseWhoServedTheMinimum)
{
    struct Run {
        std::optional<double> minMonths;
        std::vector<std::pair<QString, double>> lines; // employee, net
    };
    const Run runs[] = {
        {6, {{u"emp-a"_s, 10000}, {u"emp-c"_s, 7800}}},
        {24, {{u"emp-a"_s, 10000}, {u"emp-c"_s, 7800}}},
        {25, {{u"emp-c"_s, 7800}}},
        {std::nullopt, {{u"emp-a"_s, 10000}, {u"emp-b"_s, 7000}, {u"emp-c"_s, 7800}}},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.minMonths.value_or(-1));
        const PayrollPeriodDto period = wait(PayrollApi().bonus(2026, 2, 50, r.minMonths, {}));
        std::vector<std::pair<QString, double>> lines;
        for (const PayrollItemDto& i : wait(PayrollApi().getPeriod(period.id)).items)
            lines.emplace_back(i.employeeId, i.netSalary);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, r.lines);
    }
}

// The muster roll counts the month's working days as the payslips do: February as above;
// April 2026, 30 days less the Fridays 3, 10, 17 and 24 and the holiday of the 14th.
TEST_F(PayrollFigures, TheMusterRollCountsTheWorkingDaysOfItsMonth)
{
    struct Month {
        int month;
        qint64 working;
    };
    for (const Month& m : {Month{2, 28 - 4 - 1}, Month{4, 30 - 4 - 1}}) {
        const MusterRollDto roll = wait(HrReportsApi().musterRoll(m.month, 2026));
        EXPECT_EQ(roll.workingDays, m.working) << "month " << m.month;
    }
}

// The muster roll counts approved leave as the payslip does: each working day of it once,
// as on leave, whatever was marked for it. Rina: present the 2nd and 3rd, absent the 4th,
// her unpaid leave of the 10th to 12th three days on leave (the absent mark of the 11th
// inside it). Kamal: nothing marked. Jamal: present the 2nd to 4th (his January mark
// does not count); casual leave the 24th and sick leave the 26th and 28th (the 27th is a
// Friday): three days on leave.
TEST_F(PayrollFigures, TheMusterRollCountsApprovedLeaveAsThePayslipDoes)
{
    struct Row {
        const char* name;
        double present, absent, onLeave;
    };
    const Row rows[] = {{"Rina", 2, 1, 3}, {"Kamal", 0, 0, 0}, {"Jamal", 3, 0, 3}};
    const MusterRollDto roll = wait(HrReportsApi().musterRoll(2, 2026));
    ASSERT_EQ(roll.employees.size(), std::size(rows));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const MusterRollEmployee* e = nullptr;
        for (const MusterRollEmployee& m : roll.employees)
            if (m.name == QString::fromLatin1(r.name))
                e = &m;
        ASSERT_TRUE(e);
        EXPECT_DOUBLE_EQ(e->present, r.present);
        EXPECT_DOUBLE_EQ(e->absent, r.absent);
        EXPECT_DOUBLE_EQ(e->onLeave, r.onLeave);
    }
}

// A month's muster roll lists the staff of that month, whom its payroll pays: Nasima,
// who left on 20 February, is on January's and February's rolls but not on March's;
// Kamal, who joined on 15 February, is on neither January's roll nor its payroll.
TEST_F(PayrollFigures, TheMusterRollListsTheMonthsStaffAsItsPayrollDoes)
{
    standIn.seedWrite("/hr/employees", "emp-d",
        QJsonObject{{u"fullName"_s, u"Nasima"_s}, {u"employeeNumber"_s, u"emp-d"_s}, {u"joinDate"_s, u"2025-01-01"_s},
            {u"terminateDate"_s, u"2026-02-20"_s}, {u"basicSalary"_s, 9000}, {u"payType"_s, u"monthly"_s},
            {u"status"_s, u"terminated"_s}});
    struct Month {
        int month;
        QStringList staff;
    };
    const Month months[] = {{1, {u"Jamal"_s, u"Nasima"_s, u"Rina"_s}}, {2, {u"Jamal"_s, u"Kamal"_s, u"Nasima"_s, u"Rina"_s}},
        {3, {u"Jamal"_s, u"Kamal"_s, u"Rina"_s}}};
    for (const Month& m : months) {
        SCOPED_TRACE(m.month);
        QStringList onRoll, paid;
        for (const MusterRollEmployee& e : wait(HrReportsApi().musterRoll(m.month, 2026)).employees)
            onRoll << e.name;
        for (const PayrollItemDto& i : wait(PayrollApi().getPeriod(wait(PayrollApi().generate(2026, m.month)).id)).items)
            paid << i.employeeName;
        onRoll.sort();
        paid.sort();
        EXPECT_EQ(paid, m.staff);
        EXPECT_EQ(onRoll, m.staff);
    }
}

// The salary register's department column and the payslip's department are the
// employee's department (its Bengali name first, as the department cost names it), the
// designation staying the payslip's own line: Rina is the store's cashier.
TEST_F(PayrollFigures, TheRegisterAndThePayslipNameTheDepartmentNotTheDesignation)
{
    standIn.seedWrite("/hr/departments", "dep-store", QJsonObject{{u"name"_s, u"Store"_s}, {u"nameBn"_s, u"স্টোর"_s}});
    QJsonObject rina = standIn.record("emp-a")->body;
    rina.insert(u"departmentId"_s, u"dep-store"_s);
    rina.insert(u"designation"_s, u"Cashier"_s);
    standIn.seedWrite("/hr/employees", "emp-a", rina);
    const PayrollPeriodDto period = wait(PayrollApi().generate(2026, 2));
    QString department;
    for (const SalaryRegisterRow& r : wait(HrReportsApi().salaryRegister(period.id)).rows)
        if (r.name == u"Rina"_s)
            department = r.department;
    EXPECT_EQ(department, u"স্টোর"_s);
    const PayslipDto slip = wait(PayrollApi().payslip(period.id, u"emp-a"_s));
    EXPECT_EQ(slip.department, u"স্টোর"_s);
    EXPECT_EQ(slip.designation, u"Cashier"_s);
}

// The department cost is the pay of the months asked for, read from their payroll lines:
// Rina and Kamal in the store, Jamal in sales, their February lines as worked out above,
// the employer's provident fund 5 % of each basic earned. On 10 March the last two
// months are February and March (January's run, made after February's, falls outside); the last month alone is
// March, which has no run.
TEST_F(PayrollFigures, TheDepartmentCostIsTheMonthsPayrollLines)
{
    standIn.seedWrite("/hr/departments", "dep-store", QJsonObject{{u"name"_s, u"Store"_s}, {u"nameBn"_s, u"স্টোর"_s}});
    standIn.seedWrite("/hr/departments", "dep-sales", QJsonObject{{u"name"_s, u"Sales"_s}, {u"nameBn"_s, u"বিক্রয়"_s}});
    for (const auto& [id, dep] : {std::pair{"emp-a", u"dep-store"_s}, {"emp-b", u"dep-store"_s}, {"emp-c", u"dep-sales"_s}}) {
        QJsonObject e = standIn.record(id)->body;
        e.insert(u"departmentId"_s, dep);
        standIn.seedWrite("/hr/employees", id, e);
    }
    struct ClockBack {
        ~ClockBack() { test::setStandInClock(QDateTime()); }
    } back;
    test::setStandInClock(QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone("Asia/Dhaka")));
    wait(PayrollApi().generate(2026, 2)); // first, so that it takes the advance's last 1,000
    wait(PayrollApi().generate(2026, 1));
    const double rina = 17857.14 + 7142.86 + 1339.29 + 446.43, kamal = 10500, jamal = 15600 + 6240 + 1000 + 1017.39;
    const DepartmentCostDto cost = wait(HrReportsApi().departmentCost(2));
    struct Row {
        QString department;
        double gross, employerPf;
    };
    const Row rows[] = {{u"স্টোর"_s, rina + kamal, 892.86 + 350}, {u"বিক্রয়"_s, jamal, 780}};
    ASSERT_EQ(cost.rows.size(), std::size(rows));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.department.toStdString());
        const DepartmentCostRow* row = nullptr;
        for (const DepartmentCostRow& c : cost.rows)
            if (c.department == r.department)
                row = &c;
        ASSERT_TRUE(row);
        EXPECT_NEAR(row->gross, r.gross, 0.005);
        EXPECT_NEAR(row->employerPf, r.employerPf, 0.005);
    }
    EXPECT_NEAR(cost.gross, rina + kamal + jamal, 0.005);
    EXPECT_NEAR(cost.net, rina - 892.86 + kamal - 350 + jamal - 780 - 1000, 0.005);
    const DepartmentCostDto march = wait(HrReportsApi().departmentCost(1));
    EXPECT_TRUE(march.rows.empty());
    EXPECT_DOUBLE_EQ(march.gross, 0);
    EXPECT_DOUBLE_EQ(march.net, 0);
}

// With income tax deducted (here 10 % of the month's gross), each line's tax is its own
// share to the paisa, deducted from its net, and the salary register's tax column is
// their sum: Rina 26,785.72 → 2,678.57; Kamal 10,500 → 1,050; Jamal 23,857.39 → 2,385.74.
TEST_F(PayrollFigures, TheSalaryRegisterTotalsTheIncomeTaxOfItsLines)
{
    standIn.setHrRule(u"tax"_s, QJsonObject{{u"enabled"_s, true}, {u"rate"_s, 0.1}});
    struct Row {
        const char* name;
        double gross, tax, net; // net before tax
    };
    const Row rows[] = {{"Rina", 17857.14 + 7142.86 + 1339.29 + 446.43, 2678.57, 17857.14 + 7142.86 + 1339.29 + 446.43 - 892.86},
        {"Kamal", 10500, 1050, 10150}, {"Jamal", 15600 + 6240 + 1000 + 1017.39, 2385.74, 15600 + 6240 + 1000 + 1017.39 - 780 - 1000}};
    const PayrollPeriodDto period = wait(PayrollApi().generate(2026, 2));
    const SalaryRegisterDto reg = wait(HrReportsApi().salaryRegister(period.id));
    ASSERT_EQ(reg.rows.size(), std::size(rows));
    double gross = 0, tax = 0, net = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const SalaryRegisterRow* row = nullptr;
        for (const SalaryRegisterRow& g : reg.rows)
            if (g.name == QString::fromLatin1(r.name))
                row = &g;
        ASSERT_TRUE(row);
        EXPECT_NEAR(row->gross, r.gross, 0.005);
        EXPECT_NEAR(row->netSalary, r.net - r.tax, 0.005);
        gross += r.gross;
        tax += r.tax;
        net += r.net - r.tax;
    }
    EXPECT_NEAR(reg.gross, gross, 0.005);
    EXPECT_NEAR(reg.incomeTax, 6114.31, 0.005);
    EXPECT_NEAR(reg.incomeTax, tax, 0.005);
    EXPECT_NEAR(reg.netSalary, net, 0.005);
    EXPECT_NEAR(reg.providentFund, 892.86 + 350 + 780, 0.005);
}

// What a paid run withheld is owed to the authorities until deposited: its income tax
// adds to the TDS balance and its provident fund to the PF one (the salary register's
// totals), and the run reversed takes both out again, as the books take the run back.
TEST_F(PayrollFigures, APaidRunOwesItsTaxAndProvidentFundUntilReversed)
{
    standIn.setHrRule(u"tax"_s, QJsonObject{{u"enabled"_s, true}, {u"rate"_s, 0.1}});
    standIn.setHrStatutoryBalances(QJsonObject{{u"tds"_s, 100}, {u"pf"_s, 50}});
    const auto owed = [&](const char16_t* type) {
        return standIn.rows("hr_statutory_balances").at("current").value(QString::fromUtf16(type)).toDouble();
    };
    const PayrollPeriodDto period = wait(PayrollApi().generate(2026, 2));
    const SalaryRegisterDto reg = wait(HrReportsApi().salaryRegister(period.id));
    wait(PayrollApi().approve(period.id));
    EXPECT_DOUBLE_EQ(owed(u"tds"), 100) << "owed once paid";
    wait(PayrollApi().pay(period.id, u"bank_transfer"_s));
    EXPECT_NEAR(owed(u"tds"), 100 + 6114.31, 0.001);
    EXPECT_NEAR(owed(u"tds"), 100 + reg.incomeTax, 0.001);
    EXPECT_NEAR(owed(u"pf"), 50 + reg.providentFund, 0.001);
    wait(PayrollApi().reverse(period.id, u"wrong month"_s));
    EXPECT_NEAR(owed(u"tds"), 100, 0.001);
    EXPECT_NEAR(owed(u"pf"), 50, 0.001);
}

// The disbursement sheet pays each employee as the record says: Rina to her bank
// account, Kamal to his mobile-banking number, Jamal (neither) in cash; each group's
// total is its net salaries as worked out above.
TEST_F(PayrollFigures, TheDisbursementGroupsByHowEachIsPaid)
{
    const auto payTo = [&](const char* id, const char16_t* key, const char* number) {
        QJsonObject e = standIn.record(id)->body;
        e.insert(QString::fromUtf16(key), QString::fromLatin1(number));
        standIn.seedWrite("/hr/employees", id, e);
    };
    payTo("emp-a", u"bankAccountNumber", "0012-3456789");
    payTo("emp-b", u"mobileBankingNumber", "01711-000111");
    const PayrollPeriodDto period = wait(PayrollApi().generate(2026, 2));
    const DisbursementDto sheet = wait(HrReportsApi().disbursement(period.id));
    struct Paid {
        QString name, account;
        double net;
    };
    const Paid paid[] = {{u"Rina"_s, u"0012-3456789"_s, 17857.14 + 7142.86 + 1339.29 + 446.43 - 892.86},
        {u"Kamal"_s, u"01711-000111"_s, 10150}, {u"Jamal"_s, QString(), 15600 + 6240 + 1000 + 1017.39 - 780 - 1000}};
    ASSERT_EQ(sheet.groups.size(), 3u) << "bank, mobile banking and cash";
    double all = 0;
    for (const Paid& p : paid) {
        SCOPED_TRACE(p.name.toStdString());
        const DisbursementGroup* group = nullptr;
        for (const DisbursementGroup& g : sheet.groups)
            if (g.rows.size() == 1 && g.rows[0].name == p.name)
                group = &g;
        ASSERT_TRUE(group) << "alone in a group of its own";
        EXPECT_EQ(group->rows[0].account, p.account);
        EXPECT_NEAR(group->total, p.net, 0.005);
        all += p.net;
    }
    EXPECT_NEAR(sheet.grandTotal, all, 0.005);
}

} // namespace payroll_figures_test
} // namespace brovan
