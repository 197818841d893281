// The stand-in's HR side: the staff lists the device pushes to, mapped to the tables the
// change log carries, with attendance kept as the server keeps it (one row per employee
// and day: a second mark of the day is the same record).
#include "support/stand_in_clock.h"
#include "support/sync_stand_in.h"

#include "core/utils/rounding.h"

#include <algorithm>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void SyncStandIn::mapHr()
{
    // Records carry the path given here as their collection, so the checks below compare with
    // "/hr/leaves" and not with the table name "leave_requests".
    mapCollection("/hr/employees", "employees");
    mapCollection("/hr/departments", "departments");
    mapCollection("/hr/attendance", "attendance");
    mapCollection("/hr/leaves", "leave_requests");
    mapCollection("/hr-advanced/reviews", "performance_reviews");
    mapCollection("/hr-advanced/applicants", "job_applicants");
    mapCollection("/hr-advanced/training", "training_records");
    mapCollection("/hr/advances", "employee_advances");
    mapCollection("/hr/statutory", "statutory_payments");
}

// Hiring an applicant: the server makes the employee (logged like a push) and marks the
// applicant hired; a repeated request id gets the first answer.
std::optional<ScriptedResponse> SyncStandIn::convertApplicant(const RecordedRequest& request, const std::string& applicantId)
{
    const QJsonObject body = request.json().object();
    const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
    // The repeat check comes before the lookup, so a repeat is answered even if the applicant has
    // changed since. Only the 201 is remembered: a request refused with 404 can be sent again
    // under the same id and still succeed.
    if (!requestId.empty()) {
        const auto seen = m_byRequestId.find(requestId);
        if (seen != m_byRequestId.end())
            return seen->second;
    }
    // The id must belong to an applicant; the id of a record in another collection gets the same
    // 404 as an unknown one.
    const auto applicant = m_records.find(applicantId);
    if (applicant == m_records.end() || applicant->second.collection != "/hr-advanced/applicants")
        return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"no such applicant"_s}});
    // Counted only once the request is going to create something, so repeats and refusals leave
    // the counter as it was.
    ++m_createAttempts;
    // The counter moves on here and the employee number reads it afterwards: with m_nextId at 7
    // the id is "srv-7" and the number "EMP-8".
    const std::string id = "srv-" + std::to_string(m_nextId++);
    QJsonObject employee{{u"id"_s, QString::fromStdString(id)}, {u"fullName"_s, applicant->second.body.value(u"name"_s)},
        {u"employeeNumber"_s, QStringLiteral("EMP-%1").arg(m_nextId)}, {u"status"_s, u"active"_s},
        {u"basicSalary"_s, body.value(u"basicSalary"_s)}, {u"joinDate"_s, body.value(u"joinDate"_s)}};
    if (body.contains(u"designation"_s))
        employee.insert(u"designation"_s, body.value(u"designation"_s));
    // The applicant iterator is used again after this insertion, so the code relies on m_records
    // keeping its iterators valid while it grows, as a std::map does.
    m_records[id] = Record{id, "/hr/employees", employee};
    recordWrite("/hr/employees", id, employee, false);
    // Set before the write is logged and the answer built, so that both carry the applicant as
    // hired.
    applicant->second.body.insert(u"status"_s, u"hired"_s);
    recordWrite(applicant->second.collection, applicantId, applicant->second.body, false);
    ScriptedResponse r = ScriptedResponse::json(
        201, QJsonObject{{u"data"_s, QJsonObject{{u"applicant"_s, applicant->second.body}, {u"employee"_s, employee}}}});
    if (!requestId.empty())
        m_byRequestId[requestId] = r;
    return r;
}

// The wage ledger: entries kept as the change log's "employee_ledger_entries" rows; a
// payout is one "withdrawal" entry, and its request id answers a repeat with the first
// answer (nothing paid twice).
std::optional<ScriptedResponse> SyncStandIn::handleWages(const RecordedRequest& request, const std::string& path)
{
    if (path.rfind("/hr/wages", 0) != 0)
        return std::nullopt;
    // Indexing creates the table when it is absent, so an empty ledger gives an empty list and a
    // balance of 0 rather than an error.
    auto& entries = m_rows["employee_ledger_entries"];
    // To the paisa, as the server keeps money: a binary sum a hair below what was earned
    // would make a payout of all of it part advance.
    const auto balanceOf = [&entries](const QString& employee) {
        // The balance is summed afresh from the rows on each call and stored nowhere. Withdrawals
        // count as negative and other types as positive: entries of 0.1 and 0.7 add up to
        // 0.7999999999999999 in binary and are rounded to 0.8, so a payout of 0.8 has no advance
        // part.
        double sum = 0;
        for (const auto& [id, row] : entries)
            if (row.value(u"employee_id"_s).toString() == employee)
                sum += row.value(u"type"_s).toString() == u"withdrawal"_s ? -row.value(u"amount"_s).toDouble()
                                                                           : row.value(u"amount"_s).toDouble();
        return Rounding::halfUp(sum, 2);
    };
    if (request.method == "POST" && path == "/hr/wages/withdraw") {
        const QJsonObject body = request.json().object();
        const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
        if (!requestId.empty()) {
            const auto seen = m_byRequestId.find(requestId);
            if (seen != m_byRequestId.end())
                return seen->second;
        }
        const QString employee = body.value(u"employeeId"_s).toString();
        // A missing or non-numeric amount reads as 0 and is refused below together with negative
        // ones.
        const double amount = body.value(u"amount"_s).toDouble();
        if (employee.isEmpty() || amount <= 0)
            return ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"employeeId and a positive amount are required"_s}});
        ++m_createAttempts;
        // Must be read before the new row goes into the ledger, or the payout would be subtracted
        // twice in balanceAfter.
        const double before = balanceOf(employee);
        // The part covered by earnings never goes below zero, and the rest is an advance. With a
        // balance of 500, a payout of 800 takes 500 from earnings and 300 as advance, leaving
        // -300. A further 200 is then wholly advance, leaving -500.
        const double fromEarnings = std::min(amount, std::max(0.0, before));
        const double asAdvance = Rounding::halfUp(amount - fromEarnings, 2);
        const std::string id = "srv-" + std::to_string(m_nextId++);
        // Ledger rows use the snake_case keys of the change log; the entry list below passes them
        // through camelRow before answering.
        QJsonObject row{{u"id"_s, QString::fromStdString(id)}, {u"employee_id"_s, employee}, {u"type"_s, u"withdrawal"_s},
            {u"entry_date"_s, companyToday(companyZone(m_settings)).toString(Qt::ISODate)}, {u"amount"_s, amount},
            {u"advance_portion"_s, asAdvance}, {u"payment_method"_s, body.value(u"paymentMethod"_s)},
            {u"notes"_s, body.value(u"notes"_s)}, {u"client_request_id"_s, QString::fromStdString(requestId)}};
        entries[id] = row;
        append("employee_ledger_entries", "U", id, row);
        ScriptedResponse r = ScriptedResponse::json(201, QJsonObject{{u"data"_s,
            QJsonObject{{u"amount"_s, amount}, {u"asAdvance"_s, asAdvance}, {u"againstEarnings"_s, fromEarnings},
                {u"balanceAfter"_s, Rounding::halfUp(before - amount, 2)}}}});
        if (!requestId.empty())
            m_byRequestId[requestId] = r;
        return r;
    }
    // Accruing adds no entries here: the answer reports zero created and the ledger stays as it
    // is.
    if (request.method == "POST" && path == "/hr/wages/accrue")
        return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"created"_s, 0}, {u"total"_s, 0}}}});
    if (request.method != "GET")
        return std::nullopt;
    // Has to be tested before the route for one employee, which would otherwise take "balances"
    // for an employee id.
    if (path == "/hr/wages/balances") {
        // The set reduces the ledger to one item per worker, so somebody with five entries is
        // listed once. A worker without entries is not listed.
        std::set<QString> workers;
        for (const auto& [id, row] : entries)
            workers.insert(row.value(u"employee_id"_s).toString());
        QJsonArray out;
        for (const QString& w : workers)
            out.append(QJsonObject{{u"employeeId"_s, w}, {u"balance"_s, balanceOf(w)}});
        return ScriptedResponse::json(QJsonObject{{u"data"_s, out}});
    }
    // What follows the prefix is the employee id, as "srv-7" in "/hr/wages/srv-7". An id without
    // entries gets an empty list and a balance of 0, not a 404.
    const QString employee = QString::fromStdString(path.substr(std::string("/hr/wages/").size()));
    QJsonArray list;
    for (const auto& [id, row] : entries)
        if (row.value(u"employee_id"_s).toString() == employee) {
            list.append(camelRow(row));
        }
    return ScriptedResponse::json(
        QJsonObject{{u"data"_s, QJsonObject{{u"entries"_s, list}, {u"balance"_s, balanceOf(employee)}}}});
}

// The employee operations and the self-service reads. The signed-in user's own record is
// the "hr_me" row "me" (none: 404, the user is linked to no employee); an employee's
// salary history, settlement and linked login are the rows of that employee's server id
// in "hr_salary_history" (its "items"), "hr_settlement" and "hr_linked_user"; leave
// balances are "hr_leave_balance" rows "<employee>|<year>" (their "items"); attendance
// counts are counted from the attendance the device pushed.
std::optional<ScriptedResponse> SyncStandIn::handleHrPeople(const RecordedRequest& request, const std::string& path)
{
    const auto query = [&request](const std::string& key) {
        const auto it = request.query.find(key);
        return it == request.query.end() ? std::string() : it->second;
    };
    // Looks up with find and not with indexing, which would create the missing table. For "hr_me"
    // that matters, because handleHrConfig steps aside as soon as that table exists, even when it
    // is empty.
    const auto rowOf = [this](const std::string& table, const std::string& id) -> std::optional<QJsonObject> {
        const auto t = m_rows.find(table);
        if (t == m_rows.end())
            return std::nullopt;
        const auto r = t->second.find(id);
        return r == t->second.end() ? std::nullopt : std::optional<QJsonObject>(r->second);
    };
    // Reached only when handleHrConfig, which is asked first, had no seeded record to give or left
    // the request to the test's own rows.
    if (request.method == "GET" && path == "/hr/me") {
        const auto me = rowOf("hr_me", "me");
        if (!me)
            return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"no employee is linked to this user"_s}});
        return ScriptedResponse::json(QJsonObject{{u"data"_s, *me}});
    }
    if (request.method == "GET" && path == "/hr/leaves/balance") {
        // The key must be built as in refuseLeaveBeyondBalance, for example "srv-7|2025", or the
        // balance shown and the one enforced would come from different rows. No row gives an empty
        // list.
        const auto row = rowOf("hr_leave_balance", query("employeeId") + "|" + query("year"));
        return ScriptedResponse::json(QJsonObject{{u"data"_s, row ? row->value(u"items"_s) : QJsonValue(QJsonArray())}});
    }
    if (request.method == "GET" && path == "/hr/attendance/summary") {
        const QString employee = QString::fromStdString(query("employeeId"));
        // Builds a date prefix: year 2025 and month 3 give "2025-03-". The zero padding is needed
        // because dates are matched as text, and the match also holds for a date followed by a
        // time.
        const QString month = QStringLiteral("%1-%2-").arg(QString::fromStdString(query("year")),
            QString::fromStdString(query("month")).rightJustified(2, u'0'));
        QJsonObject summary;
        int total = 0;
        for (const auto& [id, rec] : m_records) {
            // Going through a variant lets an employee id stored as a number match the text from
            // the query: 5 is found by "5".
            if (rec.collection != "/hr/attendance" || rec.body.value(u"employeeId"_s).toVariant().toString() != employee
                || !rec.body.value(u"date"_s).toString().startsWith(month))
                continue;
            const QString status = rec.body.value(u"status"_s).toString();
            // Each status becomes its own key, and a key not there yet reads as 0. Two "present"
            // marks and one "absent" give present 2, absent 1 and total 3; statuses without a mark
            // are left out.
            summary.insert(status, summary.value(status).toInt() + 1);
            ++total;
        }
        summary.insert(u"total"_s, total);
        return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"summary"_s, summary}}}});
    }
    static const std::string employees = "/hr/employees/";
    if (path.rfind(employees, 0) != 0)
        return std::nullopt;
    const std::string rest = path.substr(employees.size());
    const auto slash = rest.find('/');
    if (slash == std::string::npos)
        return std::nullopt; // the employee itself: the collection's own routes
    // For "srv-7/terminate" the id is "srv-7" and the action "terminate". Everything after the
    // first slash is the action, so a deeper path matches none of those below.
    const std::string id = rest.substr(0, slash);
    const std::string action = rest.substr(slash + 1);
    if (request.method == "GET" && action == "salary-history") {
        const auto row = rowOf("hr_salary_history", id);
        return ScriptedResponse::json(QJsonObject{{u"data"_s, row ? row->value(u"items"_s) : QJsonValue(QJsonArray())}});
    }
    if (request.method == "GET" && action == "final-settlement") {
        const auto row = rowOf("hr_settlement", id);
        if (!row)
            return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"no settlement for this employee"_s}});
        return ScriptedResponse::json(QJsonObject{{u"data"_s, *row}});
    }
    // An employee without a login is a normal state, so the answer is 200 with null data, unlike
    // the 404 for a missing settlement.
    if (request.method == "GET" && action == "linked-user") {
        const auto row = rowOf("hr_linked_user", id);
        return ScriptedResponse::json(QJsonObject{{u"data"_s, row ? QJsonValue(*row) : QJsonValue()}});
    }
    if (request.method == "POST" && action == "link-user") {
        m_rows["hr_linked_user"].erase(id);
        return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"ok"_s, true}}}});
    }
    if (request.method == "POST" && action == "terminate") {
        // The date is checked before the employee is looked up, so a request lacking it gets 422
        // even for an unknown id.
        const QString date = request.json().object().value(u"terminateDate"_s).toString();
        if (date.isEmpty())
            return ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"terminateDate is required"_s}});
        const auto record = m_records.find(id);
        if (record == m_records.end())
            return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"no such employee"_s}});
        // The stored record is changed in place first, so the logged write and the answer show the
        // same state.
        record->second.body.insert(u"status"_s, u"terminated"_s);
        record->second.body.insert(u"terminateDate"_s, date);
        recordWrite(record->second.collection, id, record->second.body, false);
        return ScriptedResponse::json(QJsonObject{{u"data"_s, record->second.body}});
    }
    return std::nullopt;
}

// With the rule "enforceLeaveBalance" on (as it is when the settings do not name it, the
// same default the program reads), a leave of a kind the employee is entitled to
// is refused when its days (start to end, both counted) are more than are left of the
// year's balance: the remaining days of the employee's balance row when the server has
// one, else the entitlement less the days of the year's other leaves of that kind that
// were not rejected. A kind with no entitlement (unpaid leave) has no limit.
std::optional<ScriptedResponse> SyncStandIn::refuseLeaveBeyondBalance(const QJsonObject& leave) const
{
    QJsonObject rules;
    // The count guards the at() below, which throws on a missing key. With no settings row the
    // rules stay empty and the defaults of the reads apply.
    if (const auto settings = m_hrConfig.find("hr_settings"); settings != m_hrConfig.end() && settings->second.count("settings"))
        rules = settings->second.at("settings");
    if (!rules.value(u"enforceLeaveBalance"_s).toBool(true))
        return std::nullopt;
    const QString type = leave.value(u"leaveType"_s).toString();
    const QString employee = leave.value(u"employeeId"_s).toVariant().toString();
    // Only the first ten characters are parsed, so "2025-03-10T00:00:00" and "2025-03-10" are the
    // same day.
    const QDate start = QDate::fromString(leave.value(u"startDate"_s).toString().left(10), Qt::ISODate);
    const QDate end = QDate::fromString(leave.value(u"endDate"_s).toString().left(10), Qt::ISODate);
    // A leave with no range of days takes nothing from a balance: it is stored as sent.
    if (!start.isValid() || !end.isValid() || end < start)
        return std::nullopt;
    // daysTo leaves out the first day: from 10 to 12 March it gives 2, and the leave takes 3 days.
    const double days = double(start.daysTo(end) + 1);
    // Stays empty when there is no balance row for the year, and also when the row has no item of
    // this kind; both cases fall back to the entitlement.
    std::optional<double> left;
    if (const auto rows = m_rows.find("hr_leave_balance"); rows != m_rows.end()) {
        // The start date decides the year for the whole leave: 30 December to 2 January counts as
        // 4 days against the old year.
        const auto row = rows->second.find(employee.toStdString() + "|" + std::to_string(start.year()));
        if (row != rows->second.end())
            for (const QJsonValue& v : row->second.value(u"items"_s).toArray())
                if (v.toObject().value(u"leaveType"_s).toString() == type)
                    left = v.toObject().value(u"remaining"_s).toDouble();
    }
    if (!left) {
        // Only a number is a limit. An entitlement of 0 therefore refuses any dated leave of that
        // kind, while a missing one lets it through.
        const QJsonValue entitled = rules.value(u"leaveEntitlements"_s).toObject().value(type);
        if (!entitled.isDouble())
            return std::nullopt;
        // Leaves still waiting for a decision count as taken too. With 10 days entitled and leaves
        // of 3 and 4 days stored, 3 are left: a leave of 3 days passes and one of 4 is refused.
        double taken = 0;
        for (const auto& [id, rec] : m_records) {
            const QJsonObject& b = rec.body;
            if (rec.collection != "/hr/leaves" || b.value(u"employeeId"_s).toVariant().toString() != employee
                || b.value(u"leaveType"_s).toString() != type || b.value(u"status"_s).toString() == u"rejected"_s)
                continue;
            const QDate s = QDate::fromString(b.value(u"startDate"_s).toString().left(10), Qt::ISODate);
            const QDate e = QDate::fromString(b.value(u"endDate"_s).toString().left(10), Qt::ISODate);
            if (s.isValid() && e.isValid() && s.year() == start.year())
                taken += double(s.daysTo(e) + 1);
        }
        left = entitled.toDouble() - taken;
    }
    // The small tolerance keeps binary fractions from refusing an exact fit, such as 3 days
    // against 2.9999999999999996 left. What is left can be negative, so the message below shows it
    // as at least 0.
    if (days <= *left + 1e-9)
        return std::nullopt;
    return ScriptedResponse::json(422, QJsonObject{{u"message"_s,
        u"Not enough %1 leave: %2 days asked, %3 left"_s.arg(type).arg(days).arg(std::max(0.0, *left))}});
}

// The order of the handlers matters where routes overlap: handleHrConfig and handleHrPeople both
// answer GET "/hr/me", and the seeded record has to get its chance first.
std::optional<ScriptedResponse> SyncStandIn::handleHr(const RecordedRequest& request, const std::string& path)
{
    static const std::string applicants = "/hr-advanced/applicants/";
    // The 8 is the length of "/convert", and the size test demands at least one character of id
    // between prefix and suffix. "/hr-advanced/applicants/srv-7/convert" yields "srv-7".
    if (request.method == "POST" && path.rfind(applicants, 0) == 0 && path.size() > applicants.size() + 8
        && path.compare(path.size() - 8, 8, "/convert") == 0)
        return convertApplicant(request, path.substr(applicants.size(), path.size() - applicants.size() - 8));
    if (request.method == "GET" && path == "/hr-advanced/summary") {
        int hired = 0, open = 0, reviews = 0, training = 0;
        double ratings = 0;
        for (const auto& [id, rec] : m_records) {
            if (rec.collection == "/hr-advanced/applicants") {
                // An applicant stored without a status counts as applied, and so as open; open
                // means neither hired nor rejected.
                const QString st = rec.body.value(u"status"_s).toString(u"applied"_s);
                hired += st == u"hired"_s ? 1 : 0;
                open += st != u"hired"_s && st != u"rejected"_s ? 1 : 0;
            } else if (rec.collection == "/hr-advanced/reviews") {
                ++reviews;
                // Summed here and divided once at the end: ratings of 4 and 5 average 4.5. Without
                // reviews the average is given as 0, which avoids dividing zero by zero.
                ratings += rec.body.value(u"rating"_s).toDouble();
            } else if (rec.collection == "/hr-advanced/training") {
                ++training;
            }
        }
        return ScriptedResponse::json(QJsonObject{{u"data"_s,
            QJsonObject{{u"avgRating"_s, reviews ? ratings / reviews : 0.0}, {u"hired"_s, hired},
                {u"trainingSessions"_s, training}, {u"reviews"_s, reviews}, {u"openApplicants"_s, open}}}});
    }
    if (auto media = handleHrMedia(request, path))
        return media;
    if (auto wage = handleWages(request, path))
        return wage;
    if (auto config = handleHrConfig(request, path))
        return config;
    if (auto people = handleHrPeople(request, path))
        return people;
    // An empty result means the leave is not refused, and the request goes back to the caller like
    // one this method does not handle.
    if (request.method == "POST" && path == "/hr/leaves")
        return refuseLeaveBeyondBalance(request.json().object());
    if (request.method != "POST" || path != "/hr/attendance")
        return std::nullopt;
    const QJsonObject body = request.json().object();
    const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
    if (!requestId.empty()) {
        const auto seen = m_byRequestId.find(requestId);
        if (seen != m_byRequestId.end())
            return seen->second;
    }
    const QJsonValue employee = body.value(u"employeeId"_s);
    // Cut to the date, so marks made at different times of one day compare equal.
    const QString day = body.value(u"date"_s).toString().left(10);
    if (employee.isUndefined() || employee.isNull())
        return ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"employeeId is required"_s}});
    for (auto& [id, rec] : m_records) {
        if (rec.collection != "/hr/attendance" || rec.body.value(u"employeeId"_s) != employee
            || rec.body.value(u"date"_s).toString().left(10) != day)
            continue;
        // A merged mark counts as a create attempt too, although no new record comes of it.
        ++m_createAttempts;
        // Fields sent now replace the stored ones, and fields not sent keep their earlier value,
        // so a second mark can complete the first.
        for (auto it = body.begin(); it != body.end(); ++it)
            rec.body.insert(it.key(), it.value());
        // The body may have brought an id of its own in the merge; the record must keep the one it
        // is stored under.
        rec.body.insert(u"id"_s, QString::fromStdString(id));
        recordWrite(rec.collection, id, rec.body, false);
        // Answers 200 and not 201, since the day's record already existed.
        ScriptedResponse r = ScriptedResponse::json(200, QJsonObject{{u"data"_s, rec.body}});
        if (!requestId.empty())
            m_byRequestId[requestId] = r;
        return r;
    }
    return std::nullopt; // the day's first mark: created as any record is
}

} // namespace brovan::test
