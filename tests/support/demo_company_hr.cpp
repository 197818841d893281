// The demo company's staff: two departments, four employees (one on probation, one who
// left), this week's attendance, leave asked for and decided, salary advances, wage
// entries and statutory deposits, and the appraisal, recruitment and training lists.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

// Stores the staff and what hangs on them: departments, employees, attendance, leave, money
// entries, and the review, hiring and training records. Everything is tied together by plain ids
// such as emp-1 and dep-1, so a changed id must be changed in each later record that uses it.
// Records with a server path go through seedWrite; the others go through putRow into named tables.
// The last rows are all for emp-1 and hold ready-made answers whose figures must agree with her
// salary and advance.
void DemoCompany::seedHr(SyncStandIn& sync, QDate today)
{
    // Counts backwards: day(12) is twelve days ago, and a negative number such as day(-3) lies
    // ahead.
    const auto day = [today](int back) { return today.addDays(-back).toString(Qt::ISODate); };
    sync.seedWrite("/hr/departments", "dep-1", QJsonObject{{u"name"_s, u"Sales"_s}, {u"nameBn"_s, u"বিক্রয়"_s}, {u"isActive"_s, true}});
    sync.seedWrite("/hr/departments", "dep-2", QJsonObject{{u"name"_s, u"Store"_s}, {u"nameBn"_s, u"গুদাম"_s}, {u"isActive"_s, true}});
    struct Person {
        const char* id;
        const char16_t* number;
        const char16_t* name;
        const char16_t* nameBn;
        const char16_t* designation;
        double basic;
        const char16_t* status;
        // The id of one of the two departments stored above.
        const char* department;
    };
    // emp-4 has left: the record stays, but the attendance loop below does not name this employee.
    const Person people[] = {
        {"emp-1", u"EMP-101", u"Rina Akter", u"রিনা আক্তার", u"Cashier", 14000, u"active", "dep-1"},
        {"emp-2", u"EMP-102", u"Kamal Uddin", u"কামাল উদ্দিন", u"Store keeper", 12500, u"active", "dep-2"},
        {"emp-3", u"EMP-103", u"Shila Das", u"শিলা দাস", u"Sales assistant", 10000, u"active", "dep-1"},
        {"emp-4", u"EMP-090", u"Habib Rahman", u"হাবিব রহমান", u"Driver", 11000, u"terminated", "dep-2"},
    };
    // House rent is 40 percent of the basic salary: 14000 gives 5600 for emp-1, a gross of 19600.
    // The last character of the id completes the mobile number, so the numbers differ only while
    // the ids end in different digits.
    for (const Person& p : people)
        sync.seedWrite("/hr/employees", p.id,
            QJsonObject{{u"employeeNumber"_s, QString::fromUtf16(p.number)}, {u"fullName"_s, QString::fromUtf16(p.name)},
                {u"fullNameBn"_s, QString::fromUtf16(p.nameBn)}, {u"designation"_s, QString::fromUtf16(p.designation)},
                {u"departmentId"_s, QString::fromLatin1(p.department)}, {u"basicSalary"_s, p.basic},
                {u"houseRentAllowance"_s, p.basic * 0.4}, {u"mobile"_s, u"01711-2003"_s + QString::fromLatin1(p.id).right(1)},
                {u"joinDate"_s, day(400)}, {u"employmentType"_s, u"permanent"_s}, {u"payType"_s, u"monthly"_s},
                {u"status"_s, QString::fromUtf16(p.status)}});
    int n = 0;
    // Seven marks, matching the % 7 that picks from them below; change both together.
    const char16_t* marks[] = {u"present", u"present", u"half_day", u"present", u"absent", u"present", u"on_leave"};
    // Five days, today included, for three employees gives 15 rows.
    for (int back = 0; back < 5; ++back)
        for (const char* e : {"emp-1", "emp-2", "emp-3"}) {
            // Raised before use, so ids start at att-1. The mark is taken at (n + back) % 7: the
            // first row (n = 1, back = 0) gets marks[1], present, and the fifth (n = 5, back = 1)
            // gets marks[6], on_leave. The check-in time ends in n % 10, so it stays between 09:10
            // and 09:19.
            ++n;
            sync.seedWrite("/hr/attendance", "att-" + std::to_string(n),
                QJsonObject{{u"employeeId"_s, QString::fromLatin1(e)}, {u"date"_s, day(back)},
                    {u"status"_s, QString::fromUtf16(marks[(n + back) % 7])}, {u"checkIn"_s, u"09:1"_s + QString::number(n % 10)}});
        }
    // Both end dates count: from twelve to eleven days ago is 2 days.
    sync.seedWrite("/hr/leaves", "lv-1",
        QJsonObject{{u"employeeId"_s, u"emp-2"_s}, {u"leaveType"_s, u"sick"_s}, {u"startDate"_s, day(12)}, {u"endDate"_s, day(11)},
            {u"totalDays"_s, 2}, {u"reason"_s, u"জ্বর"_s}, {u"status"_s, u"approved"_s}});
    // Still to be decided, so it lies three days ahead; the same start and end date make 1 day.
    sync.seedWrite("/hr/leaves", "lv-2",
        QJsonObject{{u"employeeId"_s, u"emp-3"_s}, {u"leaveType"_s, u"casual"_s}, {u"startDate"_s, day(-3)}, {u"endDate"_s, day(-3)},
            {u"totalDays"_s, 1}, {u"reason"_s, u"Family visit"_s}, {u"status"_s, u"pending"_s}});
    // 5000 given less 2000 recovered leaves 3000, the advance deduction in the settlement at the
    // end. At 1000 an instalment, three remain.
    sync.putRow("employee_advances", "adv-1",
        QJsonObject{{u"employee_id"_s, u"emp-1"_s}, {u"advance_date"_s, day(20)}, {u"amount"_s, 5000}, {u"recovered_amount"_s, 2000},
            {u"instalment_amount"_s, 1000}, {u"status"_s, u"active"_s}, {u"payment_method"_s, u"bkash"_s}});
    // The amount is stored beside its parts and must equal them: 3 units at 600 make 1800.
    sync.putRow("employee_ledger_entries", "wl-1",
        QJsonObject{{u"employee_id"_s, u"emp-3"_s}, {u"type"_s, u"earning"_s}, {u"entry_date"_s, day(2)}, {u"amount"_s, 1800},
            {u"units"_s, 3}, {u"rate"_s, 600}, {u"notes"_s, u"৩ দিনের মজুরি"_s}});
    sync.putRow("statutory_payments", "st-1",
        QJsonObject{{u"type"_s, u"tds"_s}, {u"payment_date"_s, day(15)}, {u"amount"_s, 3250}, {u"challan_number"_s, u"CH-2291"_s},
            {u"period_label"_s, u"Nov"_s}});
    // The name is stored beside the id as a copy of the employee's Bangla name, so a change in the
    // staff table has to be repeated here and in the training record.
    sync.seedWrite("/hr-advanced/reviews", "rev-1",
        QJsonObject{{u"employeeId"_s, u"emp-1"_s}, {u"employeeName"_s, u"রিনা আক্তার"_s}, {u"period"_s, u"2026-Q3"_s},
            {u"kpiScore"_s, 86}, {u"rating"_s, 4}, {u"reviewerName"_s, u"Anwar Hossain"_s}, {u"status"_s, u"submitted"_s}});
    // An applicant is not yet staff, so this record has no employee id.
    sync.seedWrite("/hr-advanced/applicants", "app-1",
        QJsonObject{{u"name"_s, u"Sumon Mia"_s}, {u"position"_s, u"Cashier"_s}, {u"phone"_s, u"01812-000222"_s},
            {u"expectedSalary"_s, 13000}, {u"status"_s, u"interview"_s}});
    sync.seedWrite("/hr-advanced/training", "trn-1",
        QJsonObject{{u"employeeId"_s, u"emp-2"_s}, {u"employeeName"_s, u"কামাল উদ্দিন"_s}, {u"title"_s, u"Fire safety"_s},
            {u"trainingDate"_s, day(30)}, {u"durationHours"_s, 4}, {u"cost"_s, 1500}, {u"status"_s, u"completed"_s}});
    sync.seedHrConfig(today.year());
    // What the employee profile reads from the server for Rina: this year's leave
    // balances, her salary history, her app login and what she would be paid on leaving.
    sync.putRow("hr_leave_balance", "emp-1|" + std::to_string(today.year()),
        QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"leaveType"_s, u"annual"_s}, {u"entitled"_s, 14}, {u"remaining"_s, 9}, {u"accrued"_s, true}},
                                 QJsonObject{{u"leaveType"_s, u"sick"_s}, {u"entitled"_s, 10}, {u"remaining"_s, 0}},
                                 QJsonObject{{u"leaveType"_s, u"casual"_s}, {u"entitled"_s, 10}, {u"remaining"_s, 7.5}}}}});
    // Newest first, and the steps join up: sr-1 ends at 18000, where sr-2 begins. The latest
    // gross, 19600, is the basic salary plus house rent of emp-1.
    sync.putRow("hr_salary_history", "emp-1",
        QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"id"_s, u"sr-2"_s}, {u"effectiveDate"_s, day(60)}, {u"previousGross"_s, 18000},
                                                {u"newGross"_s, 19600}, {u"reason"_s, u"বার্ষিক বৃদ্ধি"_s}},
                                 QJsonObject{{u"id"_s, u"sr-1"_s}, {u"effectiveDate"_s, day(390)}, {u"previousGross"_s, 16000}, {u"newGross"_s, 18000}}}}});
    sync.putRow("hr_linked_user", "emp-1",
        QJsonObject{{u"id"_s, u"usr-3"_s}, {u"email"_s, u"rina@demo.shop"_s}, {u"fullName"_s, u"Rina Akter"_s}, {u"isActive"_s, true}});
    // The totals are stored, not calculated: 14000 + 4200 + 9800 = 28000, less the 3000 still owed
    // on the advance, leaves 25000. Change a part and the totals must follow.
    sync.putRow("hr_settlement", "emp-1",
        QJsonObject{{u"gratuity"_s, 14000}, {u"leaveEncashment"_s, 4200}, {u"unpaidSalary"_s, 9800}, {u"advanceDeduction"_s, 3000},
            {u"totalEarnings"_s, 28000}, {u"totalDeductions"_s, 3000}, {u"netPayable"_s, 25000}});
}

} // namespace brovan::test
