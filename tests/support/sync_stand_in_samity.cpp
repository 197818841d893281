// The stand-in's samity side: the nine lists the device pushes to, mapped to the tables
// the change log carries, and what the server itself decides: member codes, account and
// loan numbers, the running balance of an account, a loan's totals and schedule, paged
// member lists and the loan decisions. A repeated request id gets the first answer.
#include "support/stand_in_clock.h"
#include "support/sync_stand_in.h"
#include "support/sync_stand_in_samity_reports.h"

#include <QDate>
#include <QJsonArray>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace sync_stand_in_samity {

double samityCents(double x)
{
    return std::floor(x * 100 + 0.5 + 1e-9) / 100;
}

bool samityStartsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace sync_stand_in_samity

using namespace sync_stand_in_samity;

void SyncStandIn::mapSamity()
{
    withSamityReportBook(this, [this](SamityReportBook& b) {
        b.overdueRows = [this](QDate asOf) { return samityOverdueRows(asOf); };
        b.passbookLines = [this](const std::string& member) { return samityPassbookLines(member); };
    });
    mapCollection("/samity/branches", "samity_branches");
    mapCollection("/samity/centers", "samity_centers");
    mapCollection("/samity/members", "samity_members");
    mapCollection("/samity/savings/schemes", "samity_savings_schemes");
    mapCollection("/samity/savings/accounts", "samity_savings_accounts");
    mapCollection("/samity/savings/transactions", "samity_savings_transactions");
    mapCollection("/samity/loans/schemes", "samity_loan_schemes");
    mapCollection("/samity/loans/apply", "samity_loans");
    mapCollection("/samity/loans/collect", "samity_loan_collections");
}

// A loan's schedule from its term, method, rate (in percent a period), grace periods
// and instalment type. The grace periods come first and are due nothing; the paying
// periods p = term − grace then repay the principal:
// - flat: the interest is rate × principal × p, the instalment the total payable over
//   p rounded up to the paisa, the last instalment what is left;
// - reducing: the annuity principal × i / (1 − (1 + i)^−p) at i = rate / 100, to the
//   paisa; each instalment's interest is i on the principal still owed, the last one
//   pays what is left of the principal with its interest.
// Monthly instalments fall due on the same day of each following month (the month's
// last day when it is shorter), weekly ones every seven days.
SyncStandIn::SamitySchedule SyncStandIn::samitySchedule(const QJsonObject& loan, QDate start)
{
    SamitySchedule plan;
    const double principal = loan.value(u"principal"_s).toDouble();
    const int term = std::max(1, loan.value(u"term"_s).toInt(12));
    const int grace = std::clamp(loan.value(u"gracePeriods"_s).toInt(0), 0, term - 1);
    const int paying = term - grace;
    const double rate = loan.value(u"interestRate"_s).toDouble() / 100;
    const bool weekly = loan.value(u"installmentType"_s).toString() == u"weekly"_s;
    const bool reducing = loan.value(u"interestMethod"_s).toString() == u"reducing"_s;
    const auto dueOf = [&](int n) { return weekly ? start.addDays(7 * n) : start.addMonths(n); };
    for (int n = 1; n <= grace; ++n)
        plan.rows.push_back({n, dueOf(n), 0, 0, 0, true});
    if (!reducing) {
        plan.interest = samityCents(rate * principal * paying);
        plan.payable = samityCents(principal + plan.interest);
        plan.instalment = paying > 1 ? std::ceil(plan.payable / paying * 100 - 1e-9) / 100 : plan.payable;
        const double interestEach = samityCents(plan.interest / paying);
        double sum = 0;
        for (int k = 1; k <= paying; ++k) {
            const double amount = k == paying ? samityCents(plan.payable - sum) : plan.instalment;
            const double interest = k == paying ? samityCents(plan.interest - interestEach * (paying - 1)) : interestEach;
            sum = samityCents(sum + amount);
            plan.rows.push_back({grace + k, dueOf(grace + k), amount, samityCents(amount - interest), interest, false});
        }
        return plan;
    }
    plan.instalment = rate > 0 ? samityCents(principal * rate / (1 - std::pow(1 + rate, -paying))) : samityCents(principal / paying);
    double owed = principal;
    for (int k = 1; k <= paying; ++k) {
        const double interest = samityCents(owed * rate);
        const double toPrincipal = k == paying ? owed : samityCents(plan.instalment - interest);
        const double amount = samityCents(toPrincipal + interest);
        owed = samityCents(owed - toPrincipal);
        plan.interest = samityCents(plan.interest + interest);
        plan.rows.push_back({grace + k, dueOf(grace + k), amount, toPrincipal, interest, false});
    }
    plan.payable = samityCents(principal + plan.interest);
    return plan;
}

std::vector<std::pair<std::string, QJsonObject>> SyncStandIn::samityRecordsOf(const std::string& collection) const
{
    std::vector<std::pair<std::string, QJsonObject>> out;
    for (const auto& [id, rec] : m_records)
        if (rec.collection == collection)
            out.emplace_back(id, rec.body);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return idOrdinal(a.first) < idOrdinal(b.first); });
    return out;
}

QJsonArray SyncStandIn::samityOverdueRows(QDate asOf) const
{
    std::vector<std::pair<QDate, QJsonObject>> late;
    const auto installments = m_rows.find("samity_loan_installments");
    if (installments == m_rows.end())
        return {};
    for (const auto& [rid, row] : installments->second) {
        const auto loan = m_records.find(row.value(u"loan_id"_s).toString().toStdString());
        if (loan == m_records.end() || loan->second.collection != "/samity/loans/apply"
            || loan->second.body.value(u"status"_s).toString() != u"disbursed"_s)
            continue;
        const QDate due = QDate::fromString(row.value(u"due_date"_s).toString().left(10), Qt::ISODate);
        const double amount = row.value(u"amount"_s).toDouble(), paid = row.value(u"paid_amount"_s).toDouble();
        if (!due.isValid() || due >= asOf || amount - paid <= 0.005)
            continue;
        const QJsonObject& l = loan->second.body;
        const auto member = m_records.find(l.value(u"memberId"_s).toString().toStdString());
        const QJsonObject m = member == m_records.end() ? QJsonObject() : member->second.body;
        QJsonObject r{{u"loanId"_s, QString::fromStdString(loan->first)}, {u"memberCode"_s, m.value(u"memberCode"_s)},
            {u"memberName"_s, m.value(u"nameBn"_s).toString(m.value(u"name"_s).toString())},
            {u"installmentNo"_s, row.value(u"installment_no"_s)}, {u"dueDate"_s, due.toString(Qt::ISODate)},
            {u"amount"_s, amount}, {u"paidAmount"_s, paid}, {u"outstanding"_s, samityCents(amount - paid)}};
        if (l.contains(u"loanNo"_s))
            r.insert(u"loanNo"_s, l.value(u"loanNo"_s));
        late.emplace_back(due, r);
    }
    std::stable_sort(late.begin(), late.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QJsonArray out;
    for (const auto& [due, r] : late)
        out.append(r);
    return out;
}

QList<QByteArray> SyncStandIn::samityPassbookLines(const std::string& memberId) const
{
    const QString member = QString::fromStdString(memberId);
    std::set<QString> accounts;
    double in = 0, out = 0;
    for (const auto& [id, rec] : m_records)
        if (rec.collection == "/samity/savings/accounts" && rec.body.value(u"memberId"_s).toString() == member) {
            accounts.insert(QString::fromStdString(id));
            in += rec.body.value(u"openingDeposit"_s).toDouble();
        }
    for (const auto& [id, rec] : m_records)
        if (rec.collection == "/samity/savings/transactions" && accounts.count(rec.body.value(u"accountId"_s).toString()))
            (rec.body.value(u"type"_s).toString() == u"withdraw"_s ? out : in) += rec.body.value(u"amount"_s).toDouble();
    const QLocale figures(QLocale::English);
    const auto money = [&](double v) { return figures.toString(samityCents(v), 'f', 2).toLatin1(); };
    return {"Opening balance   0.00", "Deposits   " + money(in), "Withdrawals   " + money(out), "Balance   " + money(in - out)};
}

// A day's top sheet: the savings paid in (accounts opened with a deposit and deposits)
// and drawn, the loan instalments and the fines collected on that day of the company,
// and the cash they bring in all told.
std::optional<ScriptedResponse> SyncStandIn::samityTopsheet(const RecordedRequest& request, const std::string& path)
{
    if (request.method != "GET" || path != "/samity/loans/reports/topsheet")
        return std::nullopt;
    const QString date = request.param("date");
    const QDate day = QDate::fromString(date, Qt::ISODate);
    bool answered = false;
    withSamityReportBook(this, [&](SamityReportBook& b) { answered = b.topsheet.count(date) > 0; });
    if (answered || !day.isValid())
        return std::nullopt; // the test's own answer, or the refusal of a missing date
    const QTimeZone zone = companyZone(m_settings);
    double deposit = 0, withdraw = 0, collected = 0, fines = 0;
    for (const auto& [id, rec] : m_records) {
        const QJsonObject& b = rec.body;
        if (rec.collection == "/samity/savings/accounts" && companyDayOf(b.value(u"openedDate"_s).toString(), zone) == day)
            deposit += b.value(u"openingDeposit"_s).toDouble();
        else if (rec.collection == "/samity/savings/transactions" && companyDayOf(b.value(u"txnDate"_s).toString(), zone) == day)
            (b.value(u"type"_s).toString() == u"withdraw"_s ? withdraw : deposit) += b.value(u"amount"_s).toDouble();
        else if (rec.collection == "/samity/loans/collect" && companyDayOf(b.value(u"txnDate"_s).toString(), zone) == day) {
            collected += b.value(u"amount"_s).toDouble();
            fines += b.value(u"penalty"_s).toDouble();
        }
    }
    return ScriptedResponse::json(QJsonObject{{u"data"_s,
        QJsonObject{{u"savingsDeposit"_s, samityCents(deposit)}, {u"savingsWithdraw"_s, samityCents(withdraw)},
            {u"loanCollected"_s, samityCents(collected)}, {u"penaltyCollected"_s, samityCents(fines)},
            {u"netCashIn"_s, samityCents(deposit - withdraw + collected + fines)}}}});
}

std::optional<ScriptedResponse> SyncStandIn::handleSamity(const RecordedRequest& request, const std::string& path)
{
    if (!samityStartsWith(path, "/samity/"))
        return std::nullopt;
    const QJsonObject body = request.json().object();
    auto list = [this](const std::string& collection) {
        QJsonArray rows;
        for (const auto& [id, row] : samityRecordsOf(collection))
            rows.append(row);
        return ScriptedResponse::json(200, QJsonObject{{u"data"_s, rows}});
    };

    if (request.method == "GET") {
        if (path == "/samity/members") {
            const auto all = samityRecordsOf("/samity/members");
            const int limit = std::max(1, request.param("limit").isEmpty() ? 20 : request.param("limit").toInt());
            const int page = std::max(1, request.param("page").isEmpty() ? 1 : request.param("page").toInt());
            QJsonArray rows;
            for (size_t i = size_t((page - 1) * limit); i < all.size() && i < size_t(page * limit); ++i)
                rows.append(all[i].second);
            const int pages = std::max(1, int((all.size() + size_t(limit) - 1) / size_t(limit)));
            return ScriptedResponse::json(200, QJsonObject{{u"data"_s, rows},
                {u"meta"_s, QJsonObject{{u"total"_s, int(all.size())}, {u"totalPages"_s, pages}, {u"page"_s, page},
                                {u"limit"_s, limit}}}});
        }
        if (path == "/samity/loans")
            return list("/samity/loans/apply");
        const std::string loanPrefix = "/samity/loans/";
        if (samityStartsWith(path, loanPrefix)) {
            const std::string id = path.substr(loanPrefix.size());
            const auto it = m_records.find(id);
            if (it == m_records.end() || it->second.collection != "/samity/loans/apply")
                return std::nullopt;
            QJsonObject loan = it->second.body;
            QJsonArray installments;
            for (const auto& [rid, row] : m_rows["samity_loan_installments"])
                if (row.value(u"loan_id"_s).toString() == QString::fromStdString(id))
                    installments.append(QJsonObject{{u"id"_s, QString::fromStdString(rid)}, {u"loanId"_s, row.value(u"loan_id"_s)},
                        {u"installmentNo"_s, row.value(u"installment_no"_s)}, {u"dueDate"_s, row.value(u"due_date"_s)},
                        {u"amount"_s, row.value(u"amount"_s)}, {u"principalComponent"_s, row.value(u"principal_component"_s)},
                        {u"interestComponent"_s, row.value(u"interest_component"_s)}, {u"paidAmount"_s, row.value(u"paid_amount"_s)},
                        {u"status"_s, row.value(u"status"_s)}, {u"isGracePeriod"_s, row.value(u"is_grace_period"_s)}});
            loan.insert(u"installments"_s, installments);
            return ScriptedResponse::json(200, QJsonObject{{u"data"_s, loan}});
        }
        const std::string accountPrefix = "/samity/savings/accounts/";
        if (samityStartsWith(path, accountPrefix) && path.size() > 7 && path.compare(path.size() - 7, 7, "/ledger") == 0) {
            const QString account = QString::fromStdString(path.substr(accountPrefix.size(), path.size() - accountPrefix.size() - 7));
            QJsonArray rows;
            for (const auto& [id, row] : samityRecordsOf("/samity/savings/transactions"))
                if (row.value(u"accountId"_s).toString() == account)
                    rows.append(row);
            return ScriptedResponse::json(200, QJsonObject{{u"data"_s, rows}});
        }
        return std::nullopt;
    }

    if (request.method != "POST")
        return std::nullopt;

    const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
    if (!requestId.empty()) {
        const auto seen = m_byRequestId.find(requestId);
        if (seen != m_byRequestId.end())
            return seen->second;
    }
    auto answer = [&](int status, const QJsonObject& data) {
        ScriptedResponse r = ScriptedResponse::json(status, QJsonObject{{u"data"_s, data}});
        if (!requestId.empty())
            m_byRequestId[requestId] = r;
        return r;
    };

    // The loan decisions, on a loan the server knows.
    const std::string loanPrefix = "/samity/loans/";
    for (const char* action : {"/approve", "/reject", "/disburse"}) {
        const std::string suffix = action;
        if (!samityStartsWith(path, loanPrefix) || path.size() <= suffix.size()
            || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string id = path.substr(loanPrefix.size(), path.size() - loanPrefix.size() - suffix.size());
        const auto it = m_records.find(id);
        if (it == m_records.end() || it->second.collection != "/samity/loans/apply")
            return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"no such loan"_s}});
        QJsonObject& loan = it->second.body;
        const QString status = loan.value(u"status"_s).toString();
        if (suffix == "/approve" || suffix == "/reject") {
            if (status != u"pending"_s)
                return ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"Only a pending loan can be decided"_s}});
            loan.insert(u"status"_s, suffix == "/approve" ? u"approved"_s : u"rejected"_s);
            if (suffix == "/approve")
                loan.insert(u"approvedDate"_s, companyToday(companyZone(m_settings)).toString(Qt::ISODate));
        } else {
            if (status != u"approved"_s)
                return ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"Only an approved loan can be disbursed"_s}});
            const QDate start = QDate::fromString(body.value(u"disbursedDate"_s).toString().left(10), Qt::ISODate);
            const SamitySchedule plan = samitySchedule(loan, start.isValid() ? start : companyToday(companyZone(m_settings)));
            loan.insert(u"status"_s, u"disbursed"_s);
            loan.insert(u"disbursedDate"_s, body.value(u"disbursedDate"_s));
            loan.insert(u"totalInterest"_s, plan.interest);
            loan.insert(u"totalPayable"_s, plan.payable);
            loan.insert(u"totalCollected"_s, 0.0);
            loan.insert(u"totalDue"_s, plan.payable);
            for (const SamitySchedule::Row& r : plan.rows) {
                const std::string rid = "srv-" + std::to_string(m_nextId++);
                QJsonObject row{{u"id"_s, QString::fromStdString(rid)}, {u"loan_id"_s, QString::fromStdString(id)},
                    {u"installment_no"_s, r.number}, {u"due_date"_s, r.due.toString(Qt::ISODate)}, {u"amount"_s, r.amount},
                    {u"principal_component"_s, r.principal}, {u"interest_component"_s, r.interest}, {u"paid_amount"_s, 0.0},
                    {u"status"_s, r.amount > 0 ? u"pending"_s : u"paid"_s}, {u"is_grace_period"_s, r.grace}};
                m_rows["samity_loan_installments"][rid] = row;
                append("samity_loan_installments", "U", rid, row);
            }
        }
        recordWrite(it->second.collection, id, loan, false);
        return answer(200, loan);
    }

    static const std::vector<std::string> lists{"/samity/branches", "/samity/centers", "/samity/members",
        "/samity/savings/schemes", "/samity/savings/accounts", "/samity/savings/transactions", "/samity/loans/schemes",
        "/samity/loans/apply", "/samity/loans/collect"};
    if (std::find(lists.begin(), lists.end(), path) == lists.end())
        return std::nullopt;
    ++m_createAttempts;
    const std::string id = "srv-" + std::to_string(m_nextId++);
    QJsonObject stored = body;
    stored.insert(u"id"_s, QString::fromStdString(id));
    const int number = int(samityRecordsOf(path).size()) + 1;
    if (path == "/samity/branches" || path == "/samity/centers") {
        stored.insert(u"code"_s, QStringLiteral("%1-%2").arg(path == "/samity/branches" ? u"BR"_s : u"CT"_s).arg(number, 2, 10, QLatin1Char('0')));
        stored.insert(u"isActive"_s, true);
    } else if (path == "/samity/members") {
        stored.insert(u"memberCode"_s, QStringLiteral("M-%1").arg(number, 4, 10, QLatin1Char('0')));
        if (!stored.contains(u"status"_s))
            stored.insert(u"status"_s, u"active"_s);
    } else if (path == "/samity/savings/schemes" || path == "/samity/loans/schemes") {
        stored.insert(u"isActive"_s, true);
    } else if (path == "/samity/savings/accounts") {
        stored.insert(u"accountNo"_s, QStringLiteral("SA-%1").arg(number, 5, 10, QLatin1Char('0')));
        stored.insert(u"balance"_s, samityCents(body.value(u"openingDeposit"_s).toDouble()));
        stored.insert(u"status"_s, u"active"_s);
    } else if (path == "/samity/savings/transactions") {
        // A deposit on an account this server keeps moves its balance; one that names no
        // such account (a bare server in the engine's tests) is stored as it came.
        const auto account = m_records.find(body.value(u"accountId"_s).toString().toStdString());
        if (account != m_records.end() && account->second.collection == "/samity/savings/accounts") {
            QJsonObject& a = account->second.body;
            const double amount = body.value(u"amount"_s).toDouble();
            const bool withdraw = body.value(u"type"_s).toString() == u"withdraw"_s;
            const double balance = a.value(u"balance"_s).toDouble();
            if (withdraw && amount > balance + 1e-9)
                return ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"The withdrawal is more than the balance"_s}});
            const double after = samityCents(withdraw ? balance - amount : balance + amount);
            a.insert(u"balance"_s, after);
            stored.insert(u"balanceAfter"_s, after);
            stored.insert(u"memberId"_s, a.value(u"memberId"_s));
            recordWrite(account->second.collection, account->first, a, false);
        }
    } else if (path == "/samity/loans/apply") {
        stored.insert(u"loanNo"_s, QStringLiteral("LN-%1").arg(number, 5, 10, QLatin1Char('0')));
        stored.insert(u"status"_s, u"pending"_s);
        stored.insert(u"serviceCharge"_s,
            samityCents(body.value(u"principal"_s).toDouble() * body.value(u"serviceChargePct"_s).toDouble() / 100));
        for (const char16_t* k : {u"totalInterest", u"totalPayable", u"totalCollected", u"totalDue"})
            stored.insert(QString::fromUtf16(k), 0.0);
    } else if (path == "/samity/loans/collect") {
        const auto loan = m_records.find(body.value(u"loanId"_s).toString().toStdString());
        if (loan != m_records.end() && loan->second.collection == "/samity/loans/apply") {
            QJsonObject& l = loan->second.body;
            const double amount = body.value(u"amount"_s).toDouble();
            const double due = l.value(u"totalDue"_s).toDouble();
            if (l.value(u"status"_s).toString() != u"disbursed"_s || amount > due + 1e-9)
                return ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"The collection is more than the due"_s}});
            // The money settles the instalments in their order: each takes what it still
            // lacks, and is paid when it has all of it, partly paid while it has some.
            std::vector<std::pair<int, std::string>> order;
            for (const auto& [rid, row] : m_rows["samity_loan_installments"])
                if (row.value(u"loan_id"_s).toString() == body.value(u"loanId"_s).toString())
                    order.emplace_back(row.value(u"installment_no"_s).toInt(), rid);
            std::sort(order.begin(), order.end());
            // Each instalment's part of the money repays its principal and interest in
            // that instalment's own proportion, so the books follow the schedule (a
            // reducing loan's early instalments are mostly interest).
            double left = amount, principalPaid = 0;
            for (const auto& [no, rid] : order) {
                QJsonObject& row = m_rows["samity_loan_installments"][rid];
                const double lacking = samityCents(row.value(u"amount"_s).toDouble() - row.value(u"paid_amount"_s).toDouble());
                if (left <= 0.005)
                    break;
                if (lacking <= 0.005)
                    continue;
                const double take = std::min(left, lacking);
                left = samityCents(left - take);
                const double whole = row.value(u"amount"_s).toDouble();
                const double loanPayable = l.value(u"totalPayable"_s).toDouble();
                const double share = row.contains(u"principal_component"_s) && whole > 0
                    ? row.value(u"principal_component"_s).toDouble() / whole
                    : loanPayable > 0 ? l.value(u"principal"_s).toDouble() / loanPayable : 1;
                principalPaid += samityCents(take * share);
                const double paid = samityCents(row.value(u"paid_amount"_s).toDouble() + take);
                row.insert(u"paid_amount"_s, paid);
                row.insert(u"status"_s, paid >= row.value(u"amount"_s).toDouble() - 0.005 ? u"paid"_s : u"partial"_s);
                append("samity_loan_installments", "U", rid, row);
            }
            l.insert(u"totalCollected"_s, samityCents(l.value(u"totalCollected"_s).toDouble() + amount));
            l.insert(u"totalDue"_s, samityCents(due - amount));
            if (samityCents(due - amount) <= 0.005)
                l.insert(u"status"_s, u"closed"_s);
            stored.insert(u"memberId"_s, l.value(u"memberId"_s));
            stored.insert(u"principalPaid"_s, samityCents(principalPaid));
            stored.insert(u"interestPaid"_s, samityCents(amount - principalPaid));
            recordWrite(loan->second.collection, loan->first, l, false);
        }
    }
    m_records[id] = Record{id, path, stored};
    m_lists.insert(path);
    recordWrite(path, id, stored, false);
    return answer(201, stored);
}

} // namespace brovan::test
