// The stand-in's HR configuration: work shifts, public holidays and the HR rules, kept
// as the server keeps them ("hr_shifts", "hr_holidays" and the one "hr_settings" row
// "settings"), apart from the tables: none of it is in the export or the change log, the
// device reads it online only.
#include "support/sync_stand_in.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace sync_stand_in_hr_config {

// Keeps the shifts, holidays and HR rules in m_hrConfig, which maps a table name to rows by id,
// and serves them through handleHrConfig. seedHrConfig fills in a demo set for a given year, and
// setHrRule changes a single rule. refuseLeaveBeyondBalance reads the same rules row, so a changed
// rule applies from the next leave request. A request that is not about configuration gets an
// empty optional, and handleHr goes on to its next handler.
ScriptedResponse hrConfigRefusal(int status, const QString& message)
{
    return ScriptedResponse::json(status, QJsonObject{{u"message"_s, message}});
}

// Takes the hour with or without a leading zero, "09:00" as well as "9:00", and refuses times that
// do not exist, such as "25:00". Start and end are checked separately, so a shift may run past
// midnight.
bool isShiftTime(const QString& text)
{
    return QTime::fromString(text, u"HH:mm"_s).isValid() || QTime::fromString(text, u"H:mm"_s).isValid();
}

} // namespace sync_stand_in_hr_config

using namespace sync_stand_in_hr_config;

// Indexing creates the rules row when it is absent, so this works without seeding. Call it after
// seedHrConfig when both are used, because seeding replaces the whole row.
void SyncStandIn::setHrRule(const QString& key, const QJsonValue& value)
{
    m_hrConfig["hr_settings"]["settings"].insert(key, value);
}

// Running it again puts the rows with these fixed ids back to their demo values, while rows
// created under other ids stay.
void SyncStandIn::seedHrConfig(int year)
{
    const auto shift = [](const char16_t* name, const char16_t* nameBn, const char16_t* start, const char16_t* end,
                           int grace, bool isDefault, bool active) {
        return QJsonObject{{u"name"_s, QString::fromUtf16(name)}, {u"nameBn"_s, QString::fromUtf16(nameBn)},
            {u"startTime"_s, QString::fromUtf16(start)}, {u"endTime"_s, QString::fromUtf16(end)}, {u"graceMinutes"_s, grace},
            {u"halfDayAfterMinutes"_s, 240}, {u"isDefault"_s, isDefault}, {u"isActive"_s, active}};
    };
    auto& shifts = m_hrConfig["hr_shifts"];
    shifts["shift-1"] = shift(u"Day", u"দিন", u"09:00", u"17:00", 15, true, true);
    shifts["shift-2"] = shift(u"Evening", u"সন্ধ্যা", u"14:00", u"22:00", 10, false, true);
    // The inactive shift, missing from the plain listing and shown with "includeInactive". It also
    // ends on the following day, so its end time is the smaller one.
    shifts["shift-3"] = shift(u"Night guard", u"রাতের পাহারা", u"22:00", u"06:00", 0, false, false);
    auto& holidays = m_hrConfig["hr_holidays"];
    // The date is stored as ISO text, 21 February 2025 as "2025-02-21", which is the form the
    // listing filters and sorts by.
    const auto holiday = [year](int month, int day, const char16_t* name, const char16_t* nameBn) {
        return QJsonObject{{u"date"_s, QDate(year, month, day).toString(Qt::ISODate)}, {u"name"_s, QString::fromUtf16(name)},
            {u"nameBn"_s, QString::fromUtf16(nameBn)}};
    };
    holidays["hol-1"] = holiday(2, 21, u"Language Martyrs' Day", u"শহীদ দিবস");
    holidays["hol-2"] = holiday(3, 26, u"Independence Day", u"স্বাধীনতা দিবস");
    holidays["hol-3"] = holiday(4, 14, u"Bengali New Year", u"পহেলা বৈশাখ");
    holidays["hol-4"] = holiday(12, 16, u"Victory Day", u"বিজয় দিবস");
    // The keys under leaveEntitlements must equal the leaveType values sent with a leave. With
    // these rules an employee without a balance row or earlier leaves is refused 11 days of casual
    // leave and allowed 10.
    m_hrConfig["hr_settings"]["settings"] = QJsonObject{{u"weekendDays"_s, QJsonArray{5}}, {u"pfEmployeeRate"_s, 0.05},
        {u"pfEmployerRate"_s, 0.05}, {u"pfEmployerEnabled"_s, true}, {u"otMultiplier"_s, 2}, {u"standardHoursPerDay"_s, 8},
        {u"leaveEntitlements"_s, QJsonObject{{u"casual"_s, 10}, {u"sick"_s, 14}, {u"annual"_s, 18}}},
        {u"enforceLeaveBalance"_s, true}, {u"gratuityDaysPerYear"_s, 30}, {u"gratuityMinYears"_s, 5},
        {u"encashUnusedLeave"_s, false}, {u"tax"_s, QJsonObject{{u"enabled"_s, false}}}};
    // The demo user is the cashier: the own HR page and the check-in card have a record.
    m_hrConfig["hr_me"]["me"] = QJsonObject{
        {u"employee"_s, QJsonObject{{u"id"_s, u"emp-1"_s}, {u"fullName"_s, u"Rina Akter"_s}, {u"fullNameBn"_s, u"রিনা আক্তার"_s},
                            {u"designation"_s, u"Cashier"_s}}},
        {u"attendance"_s, QJsonObject{{u"present"_s, 14}, {u"absent"_s, 1}, {u"half_day"_s, 2}, {u"on_leave"_s, 1}, {u"total"_s, 18}}},
        {u"leaveBalance"_s, QJsonArray{QJsonObject{{u"leaveType"_s, u"casual"_s}, {u"entitled"_s, 10}, {u"remaining"_s, 7.5}},
                                QJsonObject{{u"leaveType"_s, u"sick"_s}, {u"entitled"_s, 14}, {u"remaining"_s, 14}},
                                QJsonObject{{u"leaveType"_s, u"annual"_s}, {u"entitled"_s, 18}, {u"remaining"_s, 0}, {u"accrued"_s, true}}}},
        {u"payslips"_s, QJsonArray{QJsonObject{{u"year"_s, year}, {u"month"_s, 11}, {u"status"_s, u"paid"_s}, {u"net"_s, 19850}},
                            QJsonObject{{u"year"_s, year}, {u"month"_s, 10}, {u"status"_s, u"paid"_s}, {u"net"_s, 19600}}}}};
}

// Shifts are listed in id order, the inactive ones only when "includeInactive" is
// "true"; holidays of the asked year by date. A create answers the stored record with
// its new id; a change or delete of an id the server does not hold is a 404.
std::optional<ScriptedResponse> SyncStandIn::handleHrConfig(const RecordedRequest& request, const std::string& path)
{
    const auto query = [&request](const std::string& key) {
        const auto it = request.query.find(key);
        return it == request.query.end() ? std::string() : it->second;
    };
    if (path == "/hr/me" && request.method == "GET") {
        // Only the demo company's user: a test links its user through the "hr_me" row.
        const auto& me = m_hrConfig["hr_me"];
        const auto row = me.find("me");
        // The mere presence of the "hr_me" table in m_rows is enough to step aside; handleHrPeople
        // then answers from that table, or with 404.
        if (row == me.end() || m_rows.count("hr_me"))
            return std::nullopt;
        return ScriptedResponse::json(QJsonObject{{u"data"_s, row->second}});
    }
    if (path == "/hr/settings" && request.method == "GET") {
        const auto& settings = m_hrConfig["hr_settings"];
        const auto row = settings.find("settings");
        // No stored rules is not an error: the answer is an empty object, and the reader falls
        // back on its own defaults.
        return ScriptedResponse::json(QJsonObject{{u"data"_s, row == settings.end() ? QJsonObject() : row->second}});
    }
    // The slash at the end of the prefix keeps a longer name that merely starts with "/hr/shifts"
    // from matching.
    const bool shifts = path == "/hr/shifts" || path.rfind("/hr/shifts/", 0) == 0;
    const bool holidays = path == "/hr/holidays" || path.rfind("/hr/holidays/", 0) == 0;
    if (!shifts && !holidays)
        return std::nullopt;
    auto& rows = m_hrConfig[shifts ? "hr_shifts" : "hr_holidays"];
    const std::string base = shifts ? "/hr/shifts" : "/hr/holidays";
    // "/hr/shifts/shift-2" gives "shift-2". A path ending right after the slash gives an empty id
    // and is treated as the collection.
    const std::string id = path.size() > base.size() ? path.substr(base.size() + 1) : std::string();
    // Stored rows hold no "id" field, since their key is the id. The row is taken by value, so
    // adding the id for an answer does not change the stored one.
    const auto withId = [](const std::string& key, QJsonObject row) {
        row.insert(u"id"_s, QString::fromStdString(key));
        return row;
    };

    if (id.empty() && request.method == "GET") {
        QJsonArray out;
        if (shifts) {
            const bool all = query("includeInactive") == "true";
            // A shift without an "isActive" field counts as active.
            for (const auto& [key, row] : rows)
                if (all || row.value(u"isActive"_s).toBool(true))
                    out.append(withId(key, row));
        } else {
            // Without a year in the query no dated holiday matches, and the list comes out empty.
            const QString year = QString::fromStdString(query("year"));
            std::vector<std::pair<QString, QJsonObject>> listed;
            for (const auto& [key, row] : rows)
                if (row.value(u"date"_s).toString().left(4) == year)
                    listed.emplace_back(row.value(u"date"_s).toString(), withId(key, row));
            // ISO dates sort correctly as text. The sort is stable and compares dates only, so two
            // holidays on one day stay in id order.
            std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [date, row] : listed)
                out.append(row);
        }
        return ScriptedResponse::json(QJsonObject{{u"data"_s, out}});
    }
    if (id.empty() && request.method == "POST") {
        const QJsonObject body = request.json().object();
        QJsonObject row;
        if (shifts) {
            // Trimmed before the check, so a name of spaces only is refused, and the trimmed form
            // is what gets stored.
            const QString name = body.value(u"name"_s).toString().trimmed();
            if (name.isEmpty() || !isShiftTime(body.value(u"startTime"_s).toString())
                || !isShiftTime(body.value(u"endTime"_s).toString()))
                return hrConfigRefusal(422, u"name, startTime and endTime (HH:mm) are required"_s);
            // Only these fields are taken from the body. Minutes that are missing or not a number
            // become 0, a missing default flag becomes false, and a new shift is active whatever
            // was sent.
            row = QJsonObject{{u"name"_s, name}, {u"startTime"_s, body.value(u"startTime"_s)},
                {u"endTime"_s, body.value(u"endTime"_s)}, {u"graceMinutes"_s, body.value(u"graceMinutes"_s).toInt()},
                {u"halfDayAfterMinutes"_s, body.value(u"halfDayAfterMinutes"_s).toInt()},
                {u"isDefault"_s, body.value(u"isDefault"_s).toBool()}, {u"isActive"_s, true}};
        } else {
            const QDate date = QDate::fromString(body.value(u"date"_s).toString(), Qt::ISODate);
            const QString name = body.value(u"name"_s).toString().trimmed();
            if (!date.isValid() || name.isEmpty())
                return hrConfigRefusal(422, u"a date (yyyy-MM-dd) and a name are required"_s);
            // The parsed date is written back in ISO form, which the year filter and the sort of
            // the listing depend on.
            row = QJsonObject{{u"date"_s, date.toString(Qt::ISODate)}, {u"name"_s, name}};
        }
        // After the seeded records in the listing's id order, never over one of them.
        const std::string key = (shifts ? "shift-x" : "hol-x") + QString::number(m_nextId++).rightJustified(6, u'0').toStdString();
        // The padding keeps created rows in the order they were made: "shift-x000009" sorts before
        // "shift-x000010", and both come after "shift-3" because "x" sorts after the digits.
        rows[key] = row;
        return ScriptedResponse::json(201, QJsonObject{{u"data"_s, withId(key, row)}});
    }
    if (id.empty())
        return std::nullopt;
    // The lookup comes before the method is considered, so an unknown id gets 404 whatever was
    // asked of it.
    const auto held = rows.find(id);
    if (held == rows.end())
        return hrConfigRefusal(404, shifts ? u"no such shift"_s : u"no such holiday"_s);
    if (request.method == "DELETE") {
        rows.erase(held);
        return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"ok"_s, true}}}});
    }
    if (shifts && request.method == "PATCH") {
        const QJsonObject fields = request.json().object();
        // A merge: {"isActive": false} takes the shift out of the plain listing and leaves its
        // times alone. A sent "id" is skipped, because the row stays under its key.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (it.key() != u"id"_s)
                held->second.insert(it.key(), it.value());
        return ScriptedResponse::json(QJsonObject{{u"data"_s, withId(id, held->second)}});
    }
    // Reading a single row and changing a holiday have no answer here and pass on to the next
    // handler.
    return std::nullopt;
}

} // namespace brovan::test
