// The stand-in's pay side: payroll periods with their lines (kept as the server keeps
// them, outside the change log), payslips, the five HR reports computed from what it
// holds, the statutory balances, the advance cancel and the ledger workers' balances.
// Generate, bonus, pay and reverse answer a repeated request id with the first answer.
#include "support/sync_stand_in.h"

#include <algorithm>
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
    const auto makePeriod = [&](int year, int month, double percent, bool isBonus) {
        const std::string pid = "pay-" + std::to_string(m_nextId++);
        const QString periodId = QString::fromStdString(pid);
        periods[pid] = QJsonObject{{u"id"_s, periodId}, {u"year"_s, year}, {u"month"_s, month},
            {u"status"_s, u"processed"_s}, {u"isBonus"_s, isBonus}};
        for (const auto& [eid, e] : employees(true)) {
            if (e.value(u"payType"_s).toString(u"monthly"_s) != u"monthly"_s)
                continue;
            const double basic = e.value(u"basicSalary"_s).toDouble() * percent / 100.0;
            const double house = isBonus ? 0 : e.value(u"houseRentAllowance"_s).toDouble();
            const double gross = basic + house;
            const double pf = isBonus ? 0 : std::round(basic * 0.05);
            const std::string iid = "pi-" + std::to_string(m_nextId++);
            items[iid] = QJsonObject{{u"id"_s, QString::fromStdString(iid)}, {u"periodId"_s, periodId},
                {u"employeeId"_s, QString::fromStdString(eid)},
                {u"employee"_s, QJsonObject{{u"fullName"_s, e.value(u"fullName"_s)}, {u"fullNameBn"_s, e.value(u"fullNameBn"_s)},
                                    {u"employeeNumber"_s, e.value(u"employeeNumber"_s)}, {u"designation"_s, e.value(u"designation"_s)}}},
                {u"basicSalary"_s, basic}, {u"houseRentAllowance"_s, house}, {u"otherAllowances"_s, 0.0},
                {u"grossSalary"_s, gross}, {u"incomeTax"_s, 0.0}, {u"providentFund"_s, pf}, {u"otherDeductions"_s, 0.0},
                {u"totalDeductions"_s, pf}, {u"netSalary"_s, gross - pf}};
        }
        totals(periodId);
        return periods[pid];
    };
    const auto recount = [&](QJsonObject& i) {
        const double gross = i.value(u"basicSalary"_s).toDouble() + i.value(u"houseRentAllowance"_s).toDouble()
            + i.value(u"otherAllowances"_s).toDouble();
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
        // Every active worker paid by the day, week or hour, with the ledger's balance.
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
                {u"payRate"_s, e.value(u"payRate"_s)}, {u"balance"_s, balance[sid]}});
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
            double gross = 0, net = 0, pf = 0;
            std::map<QString, std::pair<QJsonArray, double>> groups;
            for (const QJsonValue& v : itemsOf(pid)) {
                const QJsonObject i = v.toObject();
                const QJsonObject e = i.value(u"employee"_s).toObject();
                gross += i.value(u"grossSalary"_s).toDouble();
                net += i.value(u"netSalary"_s).toDouble();
                pf += i.value(u"providentFund"_s).toDouble();
                rows.append(QJsonObject{{u"employeeNumber"_s, e.value(u"employeeNumber"_s)}, {u"fullName"_s, e.value(u"fullName"_s)},
                    {u"fullNameBn"_s, e.value(u"fullNameBn"_s)}, {u"department"_s, e.value(u"designation"_s)},
                    {u"gross"_s, i.value(u"grossSalary"_s)}, {u"netSalary"_s, i.value(u"netSalary"_s)}});
                const QString key = e.value(u"employeeNumber"_s).toString().endsWith(u'2') ? u"mobile"_s : u"cash"_s;
                groups[key].first.append(QJsonObject{{u"fullName"_s, e.value(u"fullName"_s)}, {u"fullNameBn"_s, e.value(u"fullNameBn"_s)},
                    {u"mobileBankingNumber"_s, key == u"mobile"_s ? u"01711-200302"_s : QString()}, {u"netSalary"_s, i.value(u"netSalary"_s)}});
                groups[key].second += i.value(u"netSalary"_s).toDouble();
            }
            if (register_)
                return wrap(QJsonObject{{u"rows"_s, rows},
                    {u"totals"_s, QJsonObject{{u"gross"_s, gross}, {u"netSalary"_s, net}, {u"incomeTax"_s, 0}, {u"providentFund"_s, pf}}}});
            QJsonArray out;
            for (const auto& [key, g] : groups)
                out.append(QJsonObject{{u"key"_s, key}, {u"rows"_s, g.first}, {u"total"_s, g.second}});
            return wrap(QJsonObject{{u"groups"_s, out}, {u"grandTotal"_s, net}});
        }
        if (rest == "muster-roll") {
            const int year = std::atoi(query("year").c_str());
            const int month = std::atoi(query("month").c_str());
            QJsonArray out;
            for (const auto& [eid, e] : employees(true)) {
                double present = 0, absent = 0, leave = 0;
                for (const auto& [id, rec] : m_records) {
                    if (rec.collection != "/hr/attendance" || rec.body.value(u"employeeId"_s).toString() != QString::fromStdString(eid))
                        continue;
                    const QDate d = QDate::fromString(rec.body.value(u"date"_s).toString().left(10), Qt::ISODate);
                    if (d.year() != year || d.month() != month)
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
            return wrap(QJsonObject{{u"workingDays"_s, 26}, {u"employees"_s, out}});
        }
        if (rest == "department-cost") {
            std::map<QString, std::pair<double, double>> byDept;
            for (const auto& [eid, e] : employees(true)) {
                const auto dep = m_records.find(e.value(u"departmentId"_s).toString().toStdString());
                const QString name = dep == m_records.end() ? QString() : dep->second.body.value(u"nameBn"_s).toString();
                const double basic = e.value(u"basicSalary"_s).toDouble() * 12;
                byDept[name].first += basic + e.value(u"houseRentAllowance"_s).toDouble() * 12;
                byDept[name].second += std::round(basic * 0.05);
            }
            QJsonArray rows;
            double gross = 0;
            for (const auto& [name, v] : byDept) {
                QJsonObject r{{u"gross"_s, v.first}, {u"employerPf"_s, v.second}};
                if (!name.isEmpty())
                    r.insert(u"department"_s, name);
                rows.append(r);
                gross += v.first;
            }
            return wrap(QJsonObject{{u"rows"_s, rows}, {u"totals"_s, QJsonObject{{u"gross"_s, gross}, {u"net"_s, gross * 0.95}}}});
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
            makePeriod(body.value(u"year"_s).toInt(), body.value(u"month"_s).toInt(), hrpayNum(body.value(u"percentOfBasic"_s)), true)}}));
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
            return wrap(QJsonObject{{u"period"_s, QJsonObject{{u"year"_s, p.value(u"year"_s)}, {u"month"_s, p.value(u"month"_s)}, {u"status"_s, status}}},
                {u"employee"_s, i.value(u"employee"_s)},
                {u"earnings"_s, QJsonObject{{u"basicSalary"_s, i.value(u"basicSalary"_s)}, {u"houseRentAllowance"_s, i.value(u"houseRentAllowance"_s)},
                                    {u"otherAllowances"_s, i.value(u"otherAllowances"_s)}, {u"grossSalary"_s, i.value(u"grossSalary"_s)}}},
                {u"deductions"_s, QJsonObject{{u"incomeTax"_s, i.value(u"incomeTax"_s)}, {u"providentFund"_s, i.value(u"providentFund"_s)},
                                      {u"otherDeductions"_s, i.value(u"otherDeductions"_s)}, {u"totalDeductions"_s, i.value(u"totalDeductions"_s)}}},
                {u"netSalary"_s, i.value(u"netSalary"_s)},
                {u"attendance"_s, QJsonObject{{u"present"_s, 24}, {u"absent"_s, 1}, {u"on_leave"_s, 1}}},
                {u"workingDays"_s, 26}, {u"payableDays"_s, 25.5}});
        }
        return ScriptedResponse::json(404, hrpayError(u"no payslip for this employee"_s));
    }
    if (request.method != "POST")
        return std::nullopt;
    const auto move = [&](const QString& from, const QString& to) -> ScriptedResponse {
        if (!from.isEmpty() && !from.split(u'|').contains(status))
            return ScriptedResponse::json(409, hrpayError(u"Not allowed in status "_s + status));
        p.insert(u"status"_s, to);
        if (to == u"paid"_s) {
            p.insert(u"paymentMethod"_s, body.value(u"paymentMethod"_s));
            ++m_createAttempts; // one payment booked
            auto& b = m_rows["hr_statutory_balances"]["current"];
            double pf = 0;
            for (const QJsonValue& v : itemsOf(p.value(u"id"_s).toString()))
                pf += v.toObject().value(u"providentFund"_s).toDouble();
            b.insert(u"pf"_s, b.value(u"pf"_s).toDouble() + pf);
        }
        if (to == u"reversed"_s)
            p.insert(u"reason"_s, body.value(u"reason"_s));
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
