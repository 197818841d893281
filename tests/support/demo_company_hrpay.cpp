// The demo company's pay side: a daily worker with a wage ledger, last month's payroll
// paid and this month's waiting for approval, a second advance and the statutory
// balances still to deposit.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedHrPay(SyncStandIn& sync, QDate today)
{
    const auto day = [today](int back) { return today.addDays(-back).toString(Qt::ISODate); };
    sync.seedWrite("/hr/employees", "emp-5",
        QJsonObject{{u"employeeNumber"_s, u"EMP-120"_s}, {u"fullName"_s, u"Jamal Hossain"_s}, {u"fullNameBn"_s, u"জামাল হোসেন"_s},
            {u"designation"_s, u"Loader"_s}, {u"departmentId"_s, u"dep-2"_s}, {u"basicSalary"_s, 0}, {u"joinDate"_s, day(200)},
            {u"employmentType"_s, u"casual"_s}, {u"payType"_s, u"daily"_s}, {u"payRate"_s, 650}, {u"status"_s, u"active"_s}});
    sync.putRow("employee_ledger_entries", "wl-2",
        QJsonObject{{u"employee_id"_s, u"emp-5"_s}, {u"type"_s, u"earning"_s}, {u"entry_date"_s, day(6)}, {u"amount"_s, 3250},
            {u"units"_s, 5}, {u"rate"_s, 650}});
    sync.putRow("employee_ledger_entries", "wl-3",
        QJsonObject{{u"employee_id"_s, u"emp-5"_s}, {u"type"_s, u"withdrawal"_s}, {u"entry_date"_s, day(3)}, {u"amount"_s, 2000},
            {u"payment_method"_s, u"bkash"_s}, {u"advance_portion"_s, 0}});
    sync.putRow("employee_ledger_entries", "wl-4",
        QJsonObject{{u"employee_id"_s, u"emp-5"_s}, {u"type"_s, u"earning"_s}, {u"entry_date"_s, day(1)}, {u"amount"_s, 1300},
            {u"units"_s, 2}, {u"rate"_s, 650}});
    sync.putRow("employee_advances", "adv-2",
        QJsonObject{{u"employee_id"_s, u"emp-2"_s}, {u"advance_date"_s, day(8)}, {u"amount"_s, 3000}, {u"recovered_amount"_s, 0},
            {u"instalment_amount"_s, 0}, {u"status"_s, u"active"_s}, {u"payment_method"_s, u"cash"_s}, {u"notes"_s, u"চিকিৎসার জন্য"_s}});
    sync.putRow("employee_advances", "adv-3",
        QJsonObject{{u"employee_id"_s, u"emp-3"_s}, {u"advance_date"_s, day(120)}, {u"amount"_s, 4000}, {u"recovered_amount"_s, 4000},
            {u"instalment_amount"_s, 1000}, {u"status"_s, u"settled"_s}, {u"payment_method"_s, u"nagad"_s}});
    // Two months of payroll through the stand-in's own routes would need requests; the
    // periods are written as the server keeps them.
    sync.seedPayrollPeriods(today);
}

} // namespace brovan::test
