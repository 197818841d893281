// The stand-in's pay side: payroll periods with their lines (kept as the server keeps
// them, outside the change log), payslips, the five HR reports computed from what it
// holds, the statutory balances, the advance cancel and the ledger workers' balances.
// Generate, bonus, pay and reverse answer a repeated request id with the first answer.
#include "support/stand_in_clock.h"
#include "support/sync_stand_in.h"

#include "core/utils/rounding.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace hrpay_stand_in {

double hrpayNum(const QJsonValue& v)
{
    return v.isString() ? v.toString().toDouble() : v.toDouble();
}

QJsonObject hrpayError(const QString& text)
{
    return QJsonObject{{u"message"_s, text}};
}

} // namespace hrpay_stand_in

using namespace hrpay_stand_in;

std::optional<ScriptedResponse> SyncStandIn::handleHrPay(const RecordedRequest& request, const std::string& path)
{
    const bool payroll = path.rfind("/hr/payroll", 0) == 0;
    const bool reports = path.rfind("/hr/reports/", 0) == 0;
    const bool advanceCancel = request.method == "POST" && path.rfind("/hr/advances/", 0) == 0
        && path.size() > 20 && path.compare(path.size() - 7, 7, "/cancel") == 0;
    if (!payroll && !reports && !advanceCancel && path != "/hr/statutory/balances" && path != "/hr/wages/balances")
        return std::nullopt;

    auto& periods = m_rows["hr_payroll_periods"];
    auto& items = m_rows["hr_payroll_items"];
    const QJsonObject body = request.json().object();
    const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
    if (!requestId.empty() && request.method != "GET") {
        const auto seen = m_byRequestId.find(requestId);
        if (seen != m_byRequestId.end())
            return seen->second;
    }
    const auto remember = [&](ScriptedResponse r) {
        if (!requestId.empty())
            m_byRequestId[requestId] = r;
        return r;
    };
    const auto employees = [this](bool activeOnly) {
        std::vector<std::pair<std::string, QJsonObject>> out;
        for (const auto& [id, rec] : m_records)
            if (rec.collection == "/hr/employees"
                && (!activeOnly || rec.body.value(u"status"_s).toString(u"active"_s) == u"active"_s))
                out.emplace_back(id, rec.body);
        return out;
    };
    // An employee's department by name (its Bengali name first), none when it names none.
    const auto departmentOf = [this](const QJsonObject& employee) {
        const QString depId = employee.value(u"departmentId"_s).toString();
        const auto dep = depId.isEmpty() ? m_records.end() : m_records.find(depId.toStdString());
        return dep == m_records.end() ? QString()
                                      : dep->second.body.value(u"nameBn"_s).toString(dep->second.body.value(u"name"_s).toString());
    };
    const auto itemsOf = [&items](const QString& periodId) {
        QJsonArray out;
        for (const auto& [id, row] : items)
            if (row.value(u"periodId"_s).toString() == periodId)
                out.append(row);
        return out;
    };
    const auto totals = [&](const QString& periodId) {
        double gross = 0, deductions = 0, net = 0;
        for (const QJsonValue& v : itemsOf(periodId)) {
            const QJsonObject i = v.toObject();
            gross += i.value(u"grossSalary"_s).toDouble();
            deductions += i.value(u"totalDeductions"_s).toDouble();
            net += i.value(u"netSalary"_s).toDouble();
        }
        QJsonObject& p = periods[periodId.toStdString()];
        p.insert(u"totalGross"_s, gross);
        p.insert(u"totalDeductions"_s, deductions);
        p.insert(u"totalNet"_s, net);
    };
    // Gives `amount` back to an advance a run recovered it from (a settled one is owed again).
    const auto giveBack = [&](const std::string& aid, double amount) {
        auto& advances = m_rows["employee_advances"];
        const auto a = advances.find(aid);
        if (a == advances.end())
            return;
        QJsonObject& row = a->second;
        const double recovered = std::round((hrpayNum(row.value(u"recovered_amount"_s)) - amount) * 100) / 100;
        row.insert(u"recovered_amount"_s, std::max(0.0, recovered));
        if (row.value(u"status"_s).toString() == u"settled"_s)
            row.insert(u"status"_s, u"active"_s);
        append("employee_advances", "U", aid, row);
        if (const auto r = m_records.find(aid); r != m_records.end()) {
            r->second.body.insert(u"recoveredAmount"_s, row.value(u"recovered_amount"_s));
            r->second.body.insert(u"status"_s, row.value(u"status"_s));
        }
    };
    // A run deleted or reversed gives back what it recovered of each advance, so the
    // month made again recovers it once, not twice.
    const auto giveBackAdvances = [&](const QString& periodId) {
        for (const QJsonValue& v : itemsOf(periodId)) {
            const QJsonObject taken = v.toObject().value(u"advanceRecoveries"_s).toObject();
            for (auto t = taken.begin(); t != taken.end(); ++t)
                giveBack(t.key().toStdString(), t.value().toDouble());
        }
    };
    // A line corrected to deduct less than it recovered of the advances recovers only what
    // it deducts now: the rest goes back to the advances it came from, and the line says
    // what it still recovered (the books take that off the staff advances).
    const auto recoverAtMost = [&](QJsonObject& line) {
        const double deducted = hrpayNum(line.value(u"otherDeductions"_s));
        double excess = std::round((hrpayNum(line.value(u"advanceRecovery"_s)) - deducted) * 100) / 100;
        if (excess <= 0)
            return;
        QJsonObject taken = line.value(u"advanceRecoveries"_s).toObject();
        const QStringList ids = taken.keys();
        for (auto id = ids.rbegin(); id != ids.rend() && excess > 0; ++id) {
            const double had = taken.value(*id).toDouble();
            const double back = std::min(had, excess);
            giveBack(id->toStdString(), back);
            excess = std::round((excess - back) * 100) / 100;
            if (had - back > 0.005)
                taken.insert(*id, std::round((had - back) * 100) / 100);
            else
                taken.remove(*id);
        }
        line.insert(u"advanceRecoveries"_s, taken);
        line.insert(u"advanceRecovery"_s, std::max(0.0, deducted));
    };
    // On the staff in a month, so on its payroll and its muster roll: one who left is
    // there up to the leaving date, one gone with no date not at all.
    const auto onStaff = [this](const std::string& eid, const QJsonObject& e, int year, int month) {
        if (e.value(u"status"_s).toString(u"active"_s) != u"active"_s && e.value(u"terminateDate"_s).toString().isEmpty())
            return false;
        const HrLeaveDays days = hrApprovedLeave(eid, year, month);
        return days.from <= days.to;
    };
    // The whole months an employee has served by the month's last day (none without a
    // join date: one who has no join date is not held back).
    const auto servedMonths = [](const QJsonObject& e, int year, int month) -> std::optional<int> {
        const QDate joined = QDate::fromString(e.value(u"joinDate"_s).toString().left(10), Qt::ISODate);
        // Served through the month's last day: counted to the first of the next month.
        const QDate end = QDate(year, month, 1).addMonths(1);
        if (!joined.isValid() || !end.isValid())
            return std::nullopt;
        return (end.year() - joined.year()) * 12 + end.month() - joined.month() - (end.day() < joined.day() ? 1 : 0);
    };
    const auto makePeriod = [&](int year, int month, double percent, bool isBonus,
                                std::optional<double> minServiceMonths = std::nullopt) {
        const std::string pid = "pay-" + std::to_string(m_nextId++);
        const QString periodId = QString::fromStdString(pid);
        periods[pid] = QJsonObject{{u"id"_s, periodId}, {u"year"_s, year}, {u"month"_s, month},
            {u"status"_s, u"processed"_s}, {u"isBonus"_s, isBonus}};
        rowMade("hr_payroll_periods/" + pid);
        for (const auto& [eid, e] : employees(false)) {
            if (e.value(u"payType"_s).toString(u"monthly"_s) != u"monthly"_s)
                continue;
            if (!onStaff(eid, e, year, month))
                continue;
            // A bonus run with a minimum service pays only those who have served it.
            if (const auto served = servedMonths(e, year, month); minServiceMonths && served && *served < *minServiceMonths)
                continue;
            const PayslipFigures f = payslipFigures(eid, year, month, isBonus ? percent : -1, !isBonus);
            if (f.employedDays <= 0)
                continue; // not on the staff that month
            const std::string iid = "pi-" + std::to_string(m_nextId++);
            QJsonObject item{{u"id"_s, QString::fromStdString(iid)}, {u"periodId"_s, periodId},
                {u"employeeId"_s, QString::fromStdString(eid)},
                {u"employee"_s, QJsonObject{{u"fullName"_s, e.value(u"fullName"_s)}, {u"fullNameBn"_s, e.value(u"fullNameBn"_s)},
                                    {u"employeeNumber"_s, e.value(u"employeeNumber"_s)}, {u"designation"_s, e.value(u"designation"_s)},
                                    {u"department"_s, departmentOf(e)}}}};
            for (auto it = f.line.begin(); it != f.line.end(); ++it)
                item.insert(it.key(), it.value());
            items[iid] = item;
        }
        totals(periodId);
        return periods[pid];
    };
    const auto recount = [&](QJsonObject& i) {
        double gross = 0;
        for (const QString& k : {u"basicSalary"_s, u"houseRentAllowance"_s, u"medicalAllowance"_s, u"transportAllowance"_s,
                 u"otherAllowances"_s, u"overtimeAmount"_s})
            gross += i.value(k).toDouble();
        const double ded = i.value(u"incomeTax"_s).toDouble() + i.value(u"providentFund"_s).toDouble()
            + i.value(u"otherDeductions"_s).toDouble();
        i.insert(u"grossSalary"_s, gross);
        i.insert(u"totalDeductions"_s, ded);
        i.insert(u"netSalary"_s, gross - ded);
    };
    const auto wrap = [](const QJsonValue& v) { return ScriptedResponse::json(QJsonObject{{u"data"_s, v}}); };

    if (advanceCancel) {
        const std::string id = path.substr(std::string("/hr/advances/").size(), path.size() - 20);
        auto& rows = m_rows["employee_advances"];
        auto row = rows.find(id);
        if (row == rows.end())
            return ScriptedResponse::json(404, hrpayError(u"no such advance"_s));
        if (row->second.value(u"status"_s).toString(u"active"_s) != u"active"_s || row->second.value(u"recovered_amount"_s).toDouble() > 0)
            return ScriptedResponse::json(409, hrpayError(u"only an untouched active advance can be cancelled"_s));
        row->second.insert(u"status"_s, u"cancelled"_s);
        append("employee_advances", "U", id, row->second);
        const auto rec = m_records.find(id);
        if (rec != m_records.end())
            rec->second.body.insert(u"status"_s, u"cancelled"_s);
        return remember(wrap(QJsonObject{{u"ok"_s, true}}));
    }

    if (path == "/hr/statutory/balances") {
        const auto& b = m_rows["hr_statutory_balances"];
        const auto it = b.find("current");
        return wrap(it == b.end() ? QJsonObject{{u"tds"_s, 0}, {u"pf"_s, 0}} : it->second);
    }

    if (path == "/hr/wages/balances") {
        // Every active worker paid by the day, week or hour, with the ledger's balance to the paisa.
        std::map<QString, double> balance;
        for (const auto& [id, row] : m_rows["employee_ledger_entries"]) {
            const double a = row.value(u"amount"_s).toDouble();
            balance[row.value(u"employee_id"_s).toString()] += row.value(u"type"_s).toString() == u"withdrawal"_s ? -a : a;
        }
        QJsonArray out;
        for (const auto& [eid, e] : employees(true)) {
            const QString payType = e.value(u"payType"_s).toString(u"monthly"_s);
            if (payType == u"monthly"_s)
                continue;
            const QString sid = QString::fromStdString(eid);
            out.append(QJsonObject{{u"employeeId"_s, sid}, {u"employeeNumber"_s, e.value(u"employeeNumber"_s)},
                {u"name"_s, e.value(u"fullNameBn"_s).toString(e.value(u"fullName"_s).toString())}, {u"payType"_s, payType},
                {u"payRate"_s, e.value(u"payRate"_s)}, {u"balance"_s, Rounding::halfUp(balance[sid], 2)}});
        }
        return wrap(out);
    }

    if (reports) {
        const std::string rest = path.substr(std::string("/hr/reports/").size());
        const auto query = [&request](const std::string& key) {
            const auto it = request.query.find(key);
            return it == request.query.end() ? std::string() : it->second;
        };
        if (rest.rfind("salary-register/", 0) == 0 || rest.rfind("disbursement/", 0) == 0) {
            const bool register_ = rest.rfind("salary-register/", 0) == 0;
            const QString pid = QString::fromStdString(rest.substr(rest.find('/') + 1));
            if (!periods.count(pid.toStdString()))
                return ScriptedResponse::json(404, hrpayError(u"no such pay period"_s));
            QJsonArray rows;
            double gross = 0, net = 0, pf = 0, tax = 0;
            std::map<QString, std::pair<QJsonArray, double>> groups;
            for (const QJsonValue& v : itemsOf(pid)) {
                const QJsonObject i = v.toObject();
                const QJsonObject e = i.value(u"employee"_s).toObject();
                gross += i.value(u"grossSalary"_s).toDouble();
                net += i.value(u"netSalary"_s).toDouble();
                pf += i.value(u"providentFund"_s).toDouble();
                tax += i.value(u"incomeTax"_s).toDouble();
                rows.append(QJsonObject{{u"employeeNumber"_s, e.value(u"employeeNumber"_s)}, {u"fullName"_s, e.value(u"fullName"_s)},
                    {u"fullNameBn"_s, e.value(u"fullNameBn"_s)}, {u"department"_s, e.value(u"department"_s)},
                    {u"gross"_s, i.value(u"grossSalary"_s)}, {u"netSalary"_s, i.value(u"netSalary"_s)}});
                // Paid as the employee's record says: to the bank account when it names one,
                // else to the mobile-banking number, else in cash.
                const auto staff = m_records.find(i.value(u"employeeId"_s).toString().toStdString());
                const QJsonObject s = staff == m_records.end() ? QJsonObject() : staff->second.body;
                const QString bank = s.value(u"bankAccountNumber"_s).toString(), mobile = s.value(u"mobileBankingNumber"_s).toString();
                const QString key = !bank.isEmpty() ? u"bank"_s : !mobile.isEmpty() ? u"mobile"_s : u"cash"_s;
                QJsonObject paidTo{{u"fullName"_s, e.value(u"fullName"_s)}, {u"fullNameBn"_s, e.value(u"fullNameBn"_s)},
                    {u"netSalary"_s, i.value(u"netSalary"_s)}};
                if (key != u"cash"_s)
                    paidTo.insert(key == u"bank"_s ? u"bankAccountNumber"_s : u"mobileBankingNumber"_s, key == u"bank"_s ? bank : mobile);
                groups[key].first.append(paidTo);
                groups[key].second += i.value(u"netSalary"_s).toDouble();
            }
            if (register_)
                return wrap(QJsonObject{{u"rows"_s, rows},
                    {u"totals"_s, QJsonObject{{u"gross"_s, gross}, {u"netSalary"_s, net}, {u"incomeTax"_s, tax}, {u"providentFund"_s, pf}}}});
            QJsonArray out;
            for (const auto& [key, g] : groups)
                out.append(QJsonObject{{u"key"_s, key}, {u"rows"_s, g.first}, {u"total"_s, g.second}});
            return wrap(QJsonObject{{u"groups"_s, out}, {u"grandTotal"_s, net}});
        }
        if (rest == "muster-roll") {
            const int year = std::atoi(query("year").c_str());
            const int month = std::atoi(query("month").c_str());
            QJsonArray out;
            const bool known = QDate(year, month, 1).isValid();
            // The month's staff, as its payroll pays them (of a month that is none, the
            // active staff with nothing counted).
            for (const auto& [eid, e] : employees(!known)) {
                if (known && !onStaff(eid, e, year, month))
                    continue;
                // A day of approved leave counts once, as on leave, whatever was marked for
                // it: as the payslip counts it.
                const std::set<QDate> onLeave = known ? hrApprovedLeave(eid, year, month).onLeave : std::set<QDate>();
                double present = 0, absent = 0, leave = double(onLeave.size());
                for (const auto& [id, rec] : m_records) {
                    if (rec.collection != "/hr/attendance" || rec.body.value(u"employeeId"_s).toString() != QString::fromStdString(eid))
                        continue;
                    const QDate d = QDate::fromString(rec.body.value(u"date"_s).toString().left(10), Qt::ISODate);
                    if (d.year() != year || d.month() != month || onLeave.count(d))
                        continue;
                    const QString st = rec.body.value(u"status"_s).toString();
                    present += st == u"present"_s ? 1 : st == u"half_day"_s ? 0.5 : 0;
                    absent += st == u"absent"_s ? 1 : st == u"half_day"_s ? 0.5 : 0;
                    leave += st == u"on_leave"_s ? 1 : 0;
                }
                out.append(QJsonObject{{u"fullName"_s, e.value(u"fullName"_s)}, {u"fullNameBn"_s, e.value(u"fullNameBn"_s)},
                    {u"employeeNumber"_s, e.value(u"employeeNumber"_s)},
                    {u"summary"_s, QJsonObject{{u"present"_s, present}, {u"absent"_s, absent}, {u"on_leave"_s, leave}}}});
            }
            const int working = QDate(year, month, 1).isValid() ? int(hrWorkingDays(year, month).size()) : 0;
            return wrap(QJsonObject{{u"workingDays"_s, working}, {u"employees"_s, out}});
        }
        if (rest == "department-cost") {
            // The pay of the last months (this month and the ones before it, in the
            // company's zone), read from the payroll lines of those months (a reversed
            // run pays nothing): each line's gross and net under its employee's
            // department, with the employer's provident fund at the rules' rate of the
            // basic earned (none on a bonus run, none when the employer pays none).
            const int months = std::max(1, std::atoi(query("months").c_str()));
            const QDate now = companyToday(companyZone(m_settings));
            const QDate since = QDate(now.year(), now.month(), 1).addMonths(1 - months);
            QJsonObject rules;
            if (const auto s = m_hrConfig.find("hr_settings"); s != m_hrConfig.end() && s->second.count("settings"))
                rules = s->second.at("settings");
            const double employerRate = rules.value(u"pfEmployerEnabled"_s).toBool() ? rules.value(u"pfEmployerRate"_s).toDouble() : 0;
            std::map<QString, std::pair<double, double>> byDept;
            double gross = 0, net = 0;
            for (const auto& [pid, p] : periods) {
                const QDate month(p.value(u"year"_s).toInt(), p.value(u"month"_s).toInt(), 1);
                if (!month.isValid() || month < since || month > now || p.value(u"status"_s).toString() == u"reversed"_s)
                    continue;
                const bool bonus = p.value(u"isBonus"_s).toBool();
                for (const QJsonValue& v : itemsOf(p.value(u"id"_s).toString())) {
                    const QJsonObject i = v.toObject();
                    const auto staff = m_records.find(i.value(u"employeeId"_s).toString().toStdString());
                    const QString name = staff == m_records.end() ? QString() : departmentOf(staff->second.body);
                    byDept[name].first += i.value(u"grossSalary"_s).toDouble();
                    if (!bonus)
                        byDept[name].second += std::round(i.value(u"basicSalary"_s).toDouble() * employerRate * 100) / 100;
                    gross += i.value(u"grossSalary"_s).toDouble();
                    net += i.value(u"netSalary"_s).toDouble();
                }
            }
            const auto r2 = [](double v) { return std::round(v * 100) / 100; };
            QJsonArray rows;
            for (const auto& [name, v] : byDept) {
                QJsonObject r{{u"gross"_s, r2(v.first)}, {u"employerPf"_s, r2(v.second)}};
                if (!name.isEmpty())
                    r.insert(u"department"_s, name);
                rows.append(r);
            }
            return wrap(QJsonObject{{u"rows"_s, rows}, {u"totals"_s, QJsonObject{{u"gross"_s, r2(gross)}, {u"net"_s, r2(net)}}}});
        }
        if (rest == "headcount") {
            const int year = std::atoi(query("year").c_str());
            QJsonArray rows;
            int joinedTotal = 0, leftTotal = 0, closing = 0;
            const auto all = employees(false);
            for (int m = 1; m <= 12; ++m) {
                const QDate start(year, m, 1), end = start.addMonths(1);
                int opening = 0, joined = 0, left = 0;
                for (const auto& [eid, e] : all) {
                    const QDate join = QDate::fromString(e.value(u"joinDate"_s).toString().left(10), Qt::ISODate);
                    const QDate gone = QDate::fromString(e.value(u"terminateDate"_s).toString().left(10), Qt::ISODate);
                    if (join.isValid() && join < start && (!gone.isValid() || gone >= start))
                        ++opening;
                    if (join.isValid() && join >= start && join < end)
                        ++joined;
                    if (gone.isValid() && gone >= start && gone < end)
                        ++left;
                }
                closing = opening + joined - left;
                joinedTotal += joined;
                leftTotal += left;
                rows.append(QJsonObject{{u"month"_s, m}, {u"opening"_s, opening}, {u"joined"_s, joined}, {u"left"_s, left},
                    {u"closing"_s, closing}});
            }
            return wrap(QJsonObject{{u"rows"_s, rows}, {u"totals"_s, QJsonObject{{u"joined"_s, joinedTotal}, {u"left"_s, leftTotal},
                                                          {u"closing"_s, closing},
                                                          {u"attritionRate"_s, closing ? 100.0 * leftTotal / closing : 0.0}}}});
        }
        return std::nullopt;
    }

    // Payroll.
    const std::string rest = path.size() > 11 ? path.substr(12) : std::string();
    if (path == "/hr/payroll" && request.method == "GET") {
        std::vector<QJsonObject> list;
        for (const auto& [id, p] : periods)
            list.push_back(p);
        std::sort(list.begin(), list.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(u"year"_s).toInt() * 100 + a.value(u"month"_s).toInt()
                > b.value(u"year"_s).toInt() * 100 + b.value(u"month"_s).toInt();
        });
        QJsonArray out;
        for (const QJsonObject& p : list)
            out.append(p);
        return wrap(out);
    }
    if (path == "/hr/payroll" && request.method == "POST") {
        const int year = body.value(u"year"_s).toInt(), month = body.value(u"month"_s).toInt();
        if (year < 2000 || month < 1 || month > 12)
            return ScriptedResponse::json(422, hrpayError(u"year and month are required"_s));
        for (const auto& [id, p] : periods)
            if (p.value(u"year"_s).toInt() == year && p.value(u"month"_s).toInt() == month && !p.value(u"isBonus"_s).toBool()
                && p.value(u"status"_s).toString() != u"reversed"_s)
                return ScriptedResponse::json(409, hrpayError(u"This month's payroll exists already"_s));
        ++m_createAttempts;
        return remember(ScriptedResponse::json(201, QJsonObject{{u"data"_s, makePeriod(year, month, 100, false)}}));
    }
    if (path == "/hr/payroll/bonus" && request.method == "POST") {
        ++m_createAttempts;
        return remember(ScriptedResponse::json(201, QJsonObject{{u"data"_s,
            makePeriod(body.value(u"year"_s).toInt(), body.value(u"month"_s).toInt(), hrpayNum(body.value(u"percentOfBasic"_s)), true,
                body.contains(u"minServiceMonths"_s) ? std::optional<double>(hrpayNum(body.value(u"minServiceMonths"_s)))
                                                     : std::nullopt)}}));
    }
    if (rest.rfind("items/", 0) == 0 && request.method == "PATCH") {
        auto it = items.find(rest.substr(6));
        if (it == items.end())
            return ScriptedResponse::json(404, hrpayError(u"no such line"_s));
        const auto period = periods.find(it->second.value(u"periodId"_s).toString().toStdString());
        const QString st = period == periods.end() ? QString() : period->second.value(u"status"_s).toString();
        if (st == u"approved"_s || st == u"paid"_s)
            return ScriptedResponse::json(409, hrpayError(u"A posted period cannot be corrected"_s));
        for (const QString& k : {u"otherAllowances"_s, u"otherDeductions"_s, u"providentFund"_s})
            if (body.contains(k))
                it->second.insert(k, body.value(k));
        // A reversed run already gave its recoveries back to the advances.
        if (st != u"reversed"_s)
            recoverAtMost(it->second);
        recount(it->second);
        totals(it->second.value(u"periodId"_s).toString());
        return wrap(it->second);
    }
    const auto slash = rest.find('/');
    const std::string pid = rest.substr(0, slash);
    const std::string action = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    auto period = periods.find(pid);
    if (period == periods.end())
        return ScriptedResponse::json(404, hrpayError(u"no such pay period"_s));
    QJsonObject& p = period->second;
    const QString status = p.value(u"status"_s).toString();
    if (action.empty() && request.method == "GET") {
        QJsonObject detail = p;
        detail.insert(u"items"_s, itemsOf(p.value(u"id"_s).toString()));
        return wrap(detail);
    }
    if (action.empty() && request.method == "DELETE") {
        if (status == u"approved"_s || status == u"paid"_s || status == u"reversed"_s)
            return ScriptedResponse::json(409, hrpayError(u"A posted period cannot be deleted"_s));
        giveBackAdvances(p.value(u"id"_s).toString());
        for (auto it = items.begin(); it != items.end();)
            it = it->second.value(u"periodId"_s).toString() == p.value(u"id"_s).toString() ? items.erase(it) : std::next(it);
        periods.erase(period);
        return wrap(QJsonObject{{u"ok"_s, true}});
    }
    if (action.rfind("payslip/", 0) == 0 && request.method == "GET") {
        const QString employee = QString::fromStdString(action.substr(8));
        for (const QJsonValue& v : itemsOf(p.value(u"id"_s).toString())) {
            const QJsonObject i = v.toObject();
            if (i.value(u"employeeId"_s).toString() != employee)
                continue;
            QJsonObject earnings, deductions;
            for (const QString& k : {u"basicSalary"_s, u"houseRentAllowance"_s, u"medicalAllowance"_s, u"transportAllowance"_s,
                     u"otherAllowances"_s, u"overtimeAmount"_s, u"grossSalary"_s})
                earnings.insert(k, i.value(k).toDouble());
            for (const QString& k : {u"incomeTax"_s, u"providentFund"_s, u"otherDeductions"_s, u"totalDeductions"_s})
                deductions.insert(k, i.value(k).toDouble());
            return wrap(QJsonObject{{u"period"_s, QJsonObject{{u"year"_s, p.value(u"year"_s)}, {u"month"_s, p.value(u"month"_s)}, {u"status"_s, status}}},
                {u"employee"_s, i.value(u"employee"_s)}, {u"earnings"_s, earnings}, {u"deductions"_s, deductions},
                {u"netSalary"_s, i.value(u"netSalary"_s)}, {u"attendance"_s, i.value(u"attendance"_s)},
                {u"workingDays"_s, i.value(u"workingDays"_s)}, {u"payableDays"_s, i.value(u"payableDays"_s)}});
        }
        return ScriptedResponse::json(404, hrpayError(u"no payslip for this employee"_s));
    }
    if (request.method != "POST")
        return std::nullopt;
    const auto move = [&](const QString& from, const QString& to) -> ScriptedResponse {
        if (!from.isEmpty() && !from.split(u'|').contains(status))
            return ScriptedResponse::json(409, hrpayError(u"Not allowed in status "_s + status));
        p.insert(u"status"_s, to);
        // The days the books date the run's salaries and their payment by.
        if (to == u"approved"_s)
            p.insert(u"approvedDate"_s, companyToday(companyZone(m_settings)).toString(Qt::ISODate));
        // What a paid run withheld (the provident fund and the income tax of its lines) is
        // owed to the authorities until deposited; the paid run reversed owes none of it.
        const auto owe = [&](double sign) {
            auto& b = m_rows["hr_statutory_balances"]["current"];
            double pf = 0, tax = 0;
            for (const QJsonValue& v : itemsOf(p.value(u"id"_s).toString())) {
                pf += v.toObject().value(u"providentFund"_s).toDouble();
                tax += v.toObject().value(u"incomeTax"_s).toDouble();
            }
            b.insert(u"pf"_s, Rounding::halfUp(hrpayNum(b.value(u"pf"_s)) + sign * pf, 2));
            b.insert(u"tds"_s, Rounding::halfUp(hrpayNum(b.value(u"tds"_s)) + sign * tax, 2));
        };
        if (to == u"paid"_s) {
            p.insert(u"paidDate"_s, standInNowUtc().toString(Qt::ISODateWithMs));
            rowMade("hr_payroll_periods/" + p.value(u"id"_s).toString().toStdString() + "/paid");
            p.insert(u"paymentMethod"_s, body.value(u"paymentMethod"_s));
            ++m_createAttempts; // one payment booked
            owe(1);
        }
        if (to == u"reversed"_s) {
            p.insert(u"reason"_s, body.value(u"reason"_s));
            giveBackAdvances(p.value(u"id"_s).toString());
            if (status == u"paid"_s)
                owe(-1);
        }
        return remember(wrap(p));
    };
    if (action == "approve")
        return move(u"processed"_s, u"approved"_s);
    if (action == "pay")
        return move(u"approved"_s, u"paid"_s);
    if (action == "reverse")
        return move(u"approved|paid"_s, u"reversed"_s);
    return std::nullopt;
}

} // namespace brovan::test

namespace brovan::test {

void SyncStandIn::seedPayrollPeriods(QDate today)
{
    // Made through the routes themselves, so the periods are what the device would get.
    const auto post = [this](const std::string& path, const QJsonObject& body) {
        RecordedRequest r;
        r.method = "POST";
        r.path = r.rawPath = path;
        r.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
        const auto answer = handleHrPay(r, path);
        return answer ? QJsonDocument::fromJson(QByteArray::fromStdString(answer->body)).object().value(u"data"_s).toObject()
                      : QJsonObject{};
    };
    const auto attempts = m_createAttempts; // seeding is not a device's write
    const QDate last = today.addMonths(-1);
    const std::string paid = post("/hr/payroll", {{u"year"_s, last.year()}, {u"month"_s, last.month()}})
                                 .value(u"id"_s)
                                 .toString()
                                 .toStdString();
    post("/hr/payroll/" + paid + "/approve", {});
    post("/hr/payroll/" + paid + "/pay", {{u"paymentMethod"_s, u"bank_transfer"_s}});
    post("/hr/payroll", {{u"year"_s, today.year()}, {u"month"_s, today.month()}});
    m_createAttempts = attempts;
    m_rows["hr_statutory_balances"]["current"] = QJsonObject{{u"tds"_s, 4750}, {u"pf"_s, m_rows["hr_statutory_balances"]["current"].value(u"pf"_s).toDouble() + 1800}};
}

} // namespace brovan::test

namespace brovan::test {

void SyncStandIn::setHrStatutoryBalances(QJsonObject balances)
{
    m_rows["hr_statutory_balances"]["current"] = std::move(balances);
}

} // namespace brovan::test

namespace brovan::test {

// The month's working days: not a weekend day of the rules (numbered from Sunday = 0)
// and not a holiday. The payslips and the muster roll count the same days.
std::set<QDate> SyncStandIn::hrWorkingDays(int year, int month) const
{
    QJsonObject rules;
    if (const auto s = m_hrConfig.find("hr_settings"); s != m_hrConfig.end() && s->second.count("settings"))
        rules = s->second.at("settings");
    std::set<int> weekend;
    for (const QJsonValue& v : rules.value(u"weekendDays"_s).toArray(QJsonArray{5}))
        weekend.insert(v.toInt());
    std::set<QDate> holidays;
    if (const auto h = m_hrConfig.find("hr_holidays"); h != m_hrConfig.end())
        for (const auto& [id, row] : h->second)
            holidays.insert(QDate::fromString(row.value(u"date"_s).toString().left(10), Qt::ISODate));
    std::set<QDate> out;
    const QDate first(year, month, 1);
    for (QDate d = first; d.isValid() && d.month() == first.month(); d = d.addDays(1))
        if (!weekend.count(d.dayOfWeek() % 7) && !holidays.count(d))
            out.insert(d);
    return out;
}

// The days of a month an employee was on the staff (from the join date to the leaving
// date) and the approved leave inside them: unpaid leave is not paid for; every kind
// makes its working days days on leave. The payslips and the muster roll count leave
// from here, so both say the same of a day.
SyncStandIn::HrLeaveDays SyncStandIn::hrApprovedLeave(const std::string& employeeId, int year, int month) const
{
    HrLeaveDays out;
    const QDate first(year, month, 1);
    const QDate last = first.addMonths(1).addDays(-1);
    const auto rec = m_records.find(employeeId);
    const QJsonObject e = rec == m_records.end() ? QJsonObject() : rec->second.body;
    const QDate joined = QDate::fromString(e.value(u"joinDate"_s).toString().left(10), Qt::ISODate);
    const QDate left = QDate::fromString(e.value(u"terminateDate"_s).toString(e.value(u"leaveDate"_s).toString()).left(10), Qt::ISODate);
    out.from = joined.isValid() && joined > first ? joined : first;
    out.to = left.isValid() && left < last ? left : last;
    const std::set<QDate> workingDays = hrWorkingDays(year, month);
    // A day two approved leaves cover (one asked again to add a day) is unpaid once.
    std::set<QDate> unpaidDays;
    for (const auto& [id, r] : m_records) {
        const QJsonObject& l = r.body;
        if (r.collection != "/hr/leaves" || l.value(u"employeeId"_s).toVariant().toString() != QString::fromStdString(employeeId)
            || l.value(u"status"_s).toString() != u"approved"_s)
            continue;
        const QDate s = std::max(out.from, QDate::fromString(l.value(u"startDate"_s).toString().left(10), Qt::ISODate));
        const QDate t = std::min(out.to, QDate::fromString(l.value(u"endDate"_s).toString().left(10), Qt::ISODate));
        if (!s.isValid() || !t.isValid() || s > t)
            continue;
        const bool unpaid = l.value(u"leaveType"_s).toString() == u"unpaid"_s;
        for (QDate d = s; d <= t; d = d.addDays(1)) {
            if (unpaid)
                unpaidDays.insert(d);
            if (workingDays.count(d))
                out.onLeave.insert(d);
        }
    }
    out.unpaid = double(unpaidDays.size());
    return out;
}

// One employee's pay for a month, as the server works it out:
// - the salary structure's basic, house rent, medical and transport allowances, each
//   prorated by the days paid for: the calendar days of the month the employee was on
//   the staff (from the join date to the leaving date) less the days of approved unpaid
//   leave, over the month's calendar days, to the paisa;
// - overtime: the hours worked beyond the standard day, at the basic's hourly rate (the
//   basic over the month's working days and the standard hours) times the multiplier;
// - less the employee's provident fund (the rate of the basic earned) and the instalment
//   of an active advance (no more than is left of it), which is recorded as recovered;
// - the payslip's attendance counted from the month's attendance marks, its working days
//   the month's days less weekends and holidays, its payable days the days paid for;
//   the working days of approved leave (paid or unpaid) are days on leave.
// A bonus run (bonusPercent ≥ 0) pays that share of the full basic and nothing else.
SyncStandIn::PayslipFigures SyncStandIn::payslipFigures(const std::string& employeeId, int year, int month,
    double bonusPercent, bool recoverAdvance)
{
    const auto r2 = [](double v) { return std::round(v * 100) / 100; };
    PayslipFigures f;
    const auto rec = m_records.find(employeeId);
    if (rec == m_records.end())
        return f;
    const QJsonObject& e = rec->second.body;
    QJsonObject rules;
    if (const auto s = m_hrConfig.find("hr_settings"); s != m_hrConfig.end() && s->second.count("settings"))
        rules = s->second.at("settings");
    const QDate first(year, month, 1);
    const QDate last = first.addMonths(1).addDays(-1);
    const HrLeaveDays leave = hrApprovedLeave(employeeId, year, month);
    const QDate from = leave.from, to = leave.to;
    f.employedDays = from <= to ? double(from.daysTo(to) + 1) : 0;
    const double basicFull = hrpayNum(e.value(u"basicSalary"_s));
    if (bonusPercent >= 0) {
        const double bonus = r2(basicFull * bonusPercent / 100.0);
        f.line = QJsonObject{{u"basicSalary"_s, bonus}, {u"houseRentAllowance"_s, 0.0}, {u"medicalAllowance"_s, 0.0},
            {u"transportAllowance"_s, 0.0}, {u"otherAllowances"_s, 0.0}, {u"overtimeAmount"_s, 0.0}, {u"grossSalary"_s, bonus},
            {u"incomeTax"_s, 0.0}, {u"providentFund"_s, 0.0}, {u"otherDeductions"_s, 0.0}, {u"totalDeductions"_s, 0.0},
            {u"netSalary"_s, bonus}};
        return f;
    }
    const int working = int(hrWorkingDays(year, month).size());
    const double unpaid = leave.unpaid;
    const std::set<QDate>& onLeave = leave.onLeave;
    // The month's attendance marks and the hours beyond the standard day. A day of
    // approved leave counts once, as on leave, whatever was marked for it.
    const double hoursPerDay = rules.value(u"standardHoursPerDay"_s).toDouble(8);
    QJsonObject attendance;
    double overtimeHours = 0;
    for (const auto& [id, r] : m_records) {
        const QJsonObject& a = r.body;
        if (r.collection != "/hr/attendance" || a.value(u"employeeId"_s).toVariant().toString() != QString::fromStdString(employeeId))
            continue;
        const QDate d = QDate::fromString(a.value(u"date"_s).toString().left(10), Qt::ISODate);
        if (d < first || d > last)
            continue;
        overtimeHours += std::max(0.0, hrpayNum(a.value(u"workingHours"_s)) - hoursPerDay);
        if (onLeave.count(d))
            continue;
        const QString status = a.value(u"status"_s).toString(u"present"_s);
        attendance.insert(status, attendance.value(status).toInt() + 1);
    }
    if (!onLeave.empty())
        attendance.insert(u"on_leave"_s, attendance.value(u"on_leave"_s).toInt() + int(onLeave.size()));
    const double payable = std::max(0.0, f.employedDays - unpaid);
    const double share = payable / double(first.daysInMonth());
    const auto earned = [&](const char16_t* key) { return r2(hrpayNum(e.value(QString::fromUtf16(key))) * share); };
    const double basic = earned(u"basicSalary");
    const double house = earned(u"houseRentAllowance");
    const double medical = earned(u"medicalAllowance");
    const double transport = earned(u"transportAllowance");
    const double overtime = working > 0
        ? r2(overtimeHours * basicFull / (working * hoursPerDay) * rules.value(u"otMultiplier"_s).toDouble(2))
        : 0.0;
    const double gross = r2(basic + house + medical + transport + overtime);
    const double pf = r2(basic * rules.value(u"pfEmployeeRate"_s).toDouble(0.05));
    double advance = 0;
    QJsonObject taken; // advance id → what this run recovered of it
    for (auto& [id, row] : m_rows["employee_advances"]) {
        if (row.value(u"employee_id"_s).toVariant().toString() != QString::fromStdString(employeeId)
            || row.value(u"status"_s).toString(u"active"_s) != u"active"_s)
            continue;
        const double amount = hrpayNum(row.value(u"amount"_s));
        const double recovered = hrpayNum(row.value(u"recovered_amount"_s));
        const double instalment = hrpayNum(row.value(u"instalment_amount"_s));
        const double take = r2(std::min(instalment > 0 ? instalment : amount, amount - recovered));
        if (take <= 0)
            continue;
        advance += take;
        if (recoverAdvance) {
            taken.insert(QString::fromStdString(id), take);
            row.insert(u"recovered_amount"_s, r2(recovered + take));
            if (recovered + take >= amount - 0.005)
                row.insert(u"status"_s, u"settled"_s);
            append("employee_advances", "U", id, row);
            if (const auto r = m_records.find(id); r != m_records.end()) {
                r->second.body.insert(u"recoveredAmount"_s, r2(recovered + take));
                r->second.body.insert(u"status"_s, row.value(u"status"_s));
            }
        }
    }
    // Income tax, when the rules deduct it: the tax rule's rate of the month's gross.
    const QJsonObject tax = rules.value(u"tax"_s).toObject();
    const double incomeTax = tax.value(u"enabled"_s).toBool() ? r2(gross * tax.value(u"rate"_s).toDouble()) : 0.0;
    const double deductions = r2(incomeTax + pf + advance);
    f.line = QJsonObject{{u"basicSalary"_s, basic}, {u"houseRentAllowance"_s, house}, {u"medicalAllowance"_s, medical},
        {u"transportAllowance"_s, transport}, {u"otherAllowances"_s, 0.0}, {u"overtimeAmount"_s, overtime},
        {u"overtimeHours"_s, overtimeHours}, {u"grossSalary"_s, gross}, {u"incomeTax"_s, incomeTax}, {u"providentFund"_s, pf},
        {u"advanceRecovery"_s, advance}, {u"otherDeductions"_s, advance}, {u"totalDeductions"_s, deductions},
        {u"netSalary"_s, r2(gross - deductions)}, {u"attendance"_s, attendance}, {u"workingDays"_s, working},
        {u"payableDays"_s, payable}};
    if (!taken.isEmpty())
        f.line.insert(u"advanceRecoveries"_s, taken);
    return f;
}

} // namespace brovan::test
