#include "support/sync_stand_in_electronics.h"

#include "support/sync_stand_in.h"

#include <QUrl>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

// A local static is built on first use, and safely so when threads race for it, so the mutex is
// ready however early a caller arrives.
std::mutex& eleBooksMutex()
{
    static std::mutex m;
    return m;
}

// The key is just the owner's address and is not followed. A new owner at a reused address would
// find the old book, unless electronicsStandInForget was called in between. Touch the map with
// eleBooksMutex held.
std::map<const void*, std::shared_ptr<ElectronicsBook>>& eleBooks()
{
    static std::map<const void*, std::shared_ptr<ElectronicsBook>> books;
    return books;
}

// Takes and releases the mutex itself, so call it before locking: the mutex is not recursive. The
// shared pointer keeps the book alive if the owner is forgotten between this call and the caller's
// own lock.
std::shared_ptr<ElectronicsBook> eleBookOf(const void* owner)
{
    std::lock_guard lock(eleBooksMutex());
    auto& b = eleBooks()[owner];
    if (!b)
        b = std::make_shared<ElectronicsBook>();
    return b;
}

// Decoding comes after the split, so an encoded slash stays inside its part:
// "/electronics/serials/a%2Fb" gives "electronics", "serials" and "a/b". Empty parts are dropped,
// which makes "/emi/" the same as "/emi".
std::vector<QString> elePathParts(const std::string& path)
{
    std::vector<QString> out;
    for (const QString& s : QString::fromStdString(path).split(u'/', Qt::SkipEmptyParts))
        out.push_back(QUrl::fromPercentEncoding(s.toUtf8()));
    return out;
}

ScriptedResponse eleData(const QJsonValue& v)
{
    return ScriptedResponse::json(QJsonObject{{u"data"_s, v}});
}

ScriptedResponse eleRefusal(int status, const QString& message)
{
    return ScriptedResponse::json(status, QJsonObject{{u"message"_s, message}});
}

QJsonArray eleArray(const std::vector<QJsonObject>& rows)
{
    QJsonArray a;
    for (const QJsonObject& o : rows)
        a.append(o);
    return a;
}

// The pointer leads into the vector itself, so callers can change the row in place, but adding or
// erasing rows may leave it dangling. The first row with the id wins, and nullptr means there is
// none.
QJsonObject* eleFind(std::vector<QJsonObject>& rows, const QString& id)
{
    for (QJsonObject& o : rows)
        if (o.value(u"id"_s).toString() == id)
            return &o;
    return nullptr;
}

// Rounds to two decimals, halves away from zero: 833.3333 becomes 833.33. It keeps small binary
// errors from building up in stored amounts.
double eleMoney(double v)
{
    return std::round(v * 100) / 100;
}

QString eleDigitsOnly(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit())
            out.append(c);
    return out;
}

// A sale or contract as the server answers it: its totals worked out from its schedule.
QJsonObject eleWithTotals(QJsonObject o, bool snake)
{
    // The down payment counts as both owed and received, so it cancels out of the due. Sale es-1
    // of the demo has 5000 down and 12 instalments of 2500, with 2 paid and 1200 on the third:
    // payable 35000, collected 11200, due 23800.
    double payable = o.value(u"downPayment"_s).toDouble(), collected = payable;
    for (const QJsonValue& v : o.value(u"schedules"_s).toArray()) {
        payable += v.toObject().value(u"amount"_s).toDouble();
        collected += v.toObject().value(u"paidAmount"_s).toDouble();
    }
    // A cash sale takes both figures from its price, whatever the sums above gave, so its due is
    // 0.
    if (o.value(u"paymentType"_s).toString() == u"cash")
        collected = payable = o.value(u"cashPrice"_s).toDouble();
    const double due = eleMoney(payable - collected);
    o.insert(u"totalCollected"_s, eleMoney(collected));
    o.insert(u"totalDue"_s, due);
    // The single-sale answer asks for these second spellings; lists and dashboards do not. The
    // object came in by value, so nothing added here reaches the stored row.
    if (snake) {
        o.insert(u"total_payable"_s, QString::number(eleMoney(payable))); // the server sends these as texts
        o.insert(u"total_collected"_s, QString::number(eleMoney(collected)));
        o.insert(u"total_due"_s, QString::number(due));
        o.insert(u"sale_number"_s, o.value(u"saleNumber"_s));
        o.insert(u"sale_date"_s, o.value(u"saleDate"_s));
        o.insert(u"customer_id"_s, o.value(u"customerId"_s));
    }
    return o;
}

// An instalment due today is not overdue yet, a grace month never is, and a gap of under half a
// hundredth counts as paid. 1200 paid of 2500 is overdue from the day after its due date.
bool eleOverdueOn(const QJsonObject& s, QDate today)
{
    return QDate::fromString(s.value(u"dueDate"_s).toString().left(10), Qt::ISODate) < today
        && s.value(u"paidAmount"_s).toDouble() + 0.005 < s.value(u"amount"_s).toDouble() && !s.value(u"isGracePeriod"_s).toBool();
}

// The 0.005 absorbs rounding, so an instalment short by less than half a hundredth is paid. An
// amount of 0 is paid at once. 1200 of 2500 is partial, and nothing of 2500 is pending.
void eleSettleStatus(QJsonObject& s)
{
    const double paid = s.value(u"paidAmount"_s).toDouble(), amount = s.value(u"amount"_s).toDouble();
    s.insert(u"status"_s, paid + 0.005 >= amount ? u"paid"_s : paid > 0 ? u"partial"_s : u"pending"_s);
}

// Takes the amount onto one instalment (given) or onto the oldest open ones.
void eleApplyPayment(QJsonObject& owner, const QString& scheduleId, double amount)
{
    QJsonArray schedules = owner.value(u"schedules"_s).toArray();
    double left = amount;
    for (qsizetype i = 0; i < schedules.size() && left > 0.0001; ++i) {
        QJsonObject s = schedules.at(i).toObject();
        if (!scheduleId.isEmpty() && s.value(u"id"_s).toString() != scheduleId)
            continue;
        const double open = s.value(u"amount"_s).toDouble() - s.value(u"paidAmount"_s).toDouble();
        // Settled rows are passed over just when the money is being spread; a named instalment is
        // taken even if nothing is open on it.
        if (open <= 0.0001 && scheduleId.isEmpty())
            continue;
        // A named instalment takes the whole amount, even beyond what is open on it. With 2500
        // open on each row, 3000 for a named one sets its paid amount to 3000, while 3000 with no
        // name puts 2500 on the first and 500 on the next.
        const double take = scheduleId.isEmpty() ? std::min(open, left) : left;
        s.insert(u"paidAmount"_s, eleMoney(s.value(u"paidAmount"_s).toDouble() + take));
        eleSettleStatus(s);
        // s is a copy, so the row must be put back, and the array goes back into the owner after
        // the loop for the same reason.
        schedules.replace(i, s);
        left -= take;
    }
    owner.insert(u"schedules"_s, schedules);
    // Starts true, so an owner without instalments becomes completed as well. Once completed,
    // eleCollect refuses further payments.
    bool allPaid = true;
    for (const QJsonValue& v : schedules)
        allPaid = allPaid && v.toObject().value(u"status"_s).toString() == u"paid";
    if (allPaid)
        owner.insert(u"status"_s, u"completed"_s);
}

// eleCollect asks this before it books anything: eleApplyPayment would pass over an unknown id
// without a sign, and the payment would still be recorded.
bool eleHasSchedule(const QJsonObject& owner, const QString& scheduleId)
{
    for (const QJsonValue& v : owner.value(u"schedules"_s).toArray())
        if (v.toObject().value(u"id"_s).toString() == scheduleId)
            return true;
    return false;
}

// Gives back the recorded answer of an earlier request with this id. An empty id never matches, so
// two posts without one are two payments.
std::optional<ScriptedResponse> eleAnsweredBefore(ElectronicsBook& b, const QString& requestId)
{
    if (requestId.isEmpty())
        return std::nullopt;
    for (const auto& [id, answer] : b.answered)
        if (id == requestId.toStdString())
            return eleData(answer);
    return std::nullopt;
}

// Sales and contracts share one list of collections; eleCollect files the owner's id under
// "saleId" or "contractId", and that key tells them apart here. The starting sum is added for
// either key: 18500 from the demo and 2500 collected on a sale this month give 21000.
double eleMonthCollected(const ElectronicsBook& b, const char* key)
{
    double sum = b.monthCollectedBefore;
    for (const QJsonObject& c : b.collections) {
        // A missing or unreadable date gives an invalid QDate, whose year is 0, so that collection
        // stays out of the month.
        const QDate d = QDate::fromString(c.value(u"paymentDate"_s).toString().left(10), Qt::ISODate);
        if (c.contains(QString::fromLatin1(key)) && d.year() == b.today.year() && d.month() == b.today.month())
            sum += c.value(u"amount"_s).toDouble();
    }
    return eleMoney(sum);
}

// Books one payment on a sale or contract. The owner is a reference into the book's own rows; this
// function appends to other vectors, so it stays valid throughout. All refusals come before the
// first change, so a refused payment leaves the book as it was.
ScriptedResponse eleCollect(ElectronicsBook& b, QJsonObject& owner, const QJsonObject& body, const char* ownerKey)
{
    const QString requestId = body.value(u"clientRequestId"_s).toString();
    // This must come before the status test: the payment that settles the last instalment also
    // completes the account, and its repeat would otherwise get a 409 in place of its first
    // answer.
    if (auto again = eleAnsweredBefore(b, requestId))
        return *again;
    const QString scheduleId = body.value(u"scheduleId"_s).toString();
    const double amount = body.value(u"amount"_s).toDouble();
    // The negated test also refuses NaN, and a missing amount reads as 0.
    if (!(amount > 0))
        return eleRefusal(422, u"amount must be positive"_s);
    if (owner.value(u"status"_s).toString() != u"active")
        return eleRefusal(409, u"this account is not active"_s);
    if (!scheduleId.isEmpty() && !eleHasSchedule(owner, scheduleId))
        return eleRefusal(404, u"instalment not found"_s);
    eleApplyPayment(owner, scheduleId, amount);
    const QJsonObject recorded{{QString::fromLatin1(ownerKey), owner.value(u"id"_s)}, {u"scheduleId"_s, scheduleId},
        {u"amount"_s, amount}, {u"paymentDate"_s, body.value(u"paymentDate"_s)},
        {u"paymentMethod"_s, body.value(u"paymentMethod"_s)}, {u"id"_s, u"col-%1"_s.arg(b.nextId++)}};
    b.collections.push_back(recorded);
    // Filed after the booking has succeeded, so a refused request can be sent again with the same
    // id.
    if (!requestId.isEmpty())
        b.answered.emplace_back(requestId.toStdString(), recorded);
    return eleData(recorded);
}

// p holds the decoded path parts, with "electronics" at p[0] and the area at p[1]. An unmatched
// path or method gives nullopt rather than a 404, so the caller decides what to answer.
std::optional<ScriptedResponse> eleElectronics(ElectronicsBook& b, const RecordedRequest& req, const std::vector<QString>& p)
{
    const std::string& m = req.method;
    const QJsonObject body = req.json().object();
    const QString what = p.size() > 1 ? p[1] : QString();
    if (what == u"products" && p.size() == 2 && m == "GET")
        return eleData(eleArray(b.products));
    if (what == u"serials") {
        if (p.size() == 2 && m == "GET") {
            const QString status = req.param("status"), q = req.param("q").toLower();
            QJsonArray out;
            for (const QJsonObject& s : b.serials) {
                if (!status.isEmpty() && s.value(u"status"_s).toString() != status)
                    continue;
                // The IMEI goes in as bare digits because it may be stored with dashes. The digits
                // of the query are tried as well, so "35-693803" finds a number that starts with
                // 35693803.
                const QString hay = (s.value(u"serialNumber"_s).toString() + u' ' + eleDigitsOnly(s.value(u"imei"_s).toString()) + u' '
                    + s.value(u"brand"_s).toString() + u' ' + s.value(u"model"_s).toString())
                                        .toLower();
                if (!q.isEmpty() && !hay.contains(q) && !hay.contains(eleDigitsOnly(q)))
                    continue;
                out.append(s);
            }
            return eleData(out);
        }
        if (p.size() == 2 && m == "POST") {
            const QJsonObject* product = eleFind(b.products, body.value(u"productId"_s).toString());
            if (!product)
                return eleRefusal(404, u"product not found"_s);
            QJsonArray created;
            // New rows wait here until the whole batch has passed; b.serials is not touched before
            // that, so a clash on the last serial leaves no earlier one behind.
            std::vector<QJsonObject> add;
            for (const QJsonValue& v : body.value(u"serials"_s).toArray()) {
                const QJsonObject in = v.toObject();
                const QString sn = in.value(u"serialNumber"_s).toString();
                const QString imei = eleDigitsOnly(in.value(u"imei"_s).toString());
                // A serial (any case) or an IMEI (its digits: "35-693803-…" is "35693803…")
                // held already, or repeated within the batch, is refused, and the batch
                // with it.
                const auto clash = [&](const QJsonObject& s) {
                    // A blank serial or IMEI is not compared, or two units that both lack an IMEI
                    // would clash with each other.
                    return (!sn.isEmpty() && s.value(u"serialNumber"_s).toString().compare(sn, Qt::CaseInsensitive) == 0)
                        || (!imei.isEmpty() && eleDigitsOnly(s.value(u"imei"_s).toString()) == imei);
                };
                // Rows of every status are compared, so the number of a sold or returned unit is
                // taken too. A clash with the book is 409, one inside the batch 422.
                for (const QJsonObject& s : b.serials)
                    if (clash(s))
                        return eleRefusal(409, u"serial %1 is already in stock"_s.arg(sn.isEmpty() ? imei : sn));
                for (const QJsonObject& s : add)
                    if (clash(s))
                        return eleRefusal(422, u"serial %1 is in the batch twice"_s.arg(sn.isEmpty() ? imei : sn));
                // The IMEI is kept as it was sent, which is why each comparison strips it again.
                // Purchase reference and cost come from the request as a whole and are the same
                // for the batch. Ids handed out before a refusal are not given back, so the
                // numbers can have gaps.
                QJsonObject row{{u"id"_s, u"se-%1"_s.arg(b.nextId++)}, {u"serialNumber"_s, sn}, {u"imei"_s, in.value(u"imei"_s)},
                    {u"status"_s, u"in_stock"_s}, {u"productId"_s, product->value(u"id"_s)},
                    {u"brand"_s, product->value(u"brand"_s)}, {u"model"_s, product->value(u"model"_s)},
                    {u"variant"_s, product->value(u"variant"_s)}, {u"purchaseRef"_s, body.value(u"purchaseRef"_s)},
                    {u"costPrice"_s, body.value(u"costPrice"_s)}};
                add.push_back(row);
                created.append(row);
            }
            b.serials.insert(b.serials.end(), add.begin(), add.end());
            return ScriptedResponse::json(201, QJsonObject{{u"data"_s, created}});
        }
        if (p.size() >= 3) {
            QJsonObject* s = eleFind(b.serials, p[2]);
            if (!s)
                return eleRefusal(404, u"serial not found"_s);
            if (p.size() == 3 && m == "PATCH") {
                // Other keys in the body are ignored, so a patch cannot change the status or the
                // link to a sale.
                for (const QString& k : {u"serialNumber"_s, u"imei"_s, u"notes"_s})
                    if (body.contains(k))
                        s->insert(k, body.value(k));
                return eleData(*s);
            }
            if (p.size() == 3 && m == "DELETE") {
                if (s->value(u"status"_s).toString() == u"sold")
                    return eleRefusal(409, u"a sold unit cannot be deleted"_s);
                // Erasing leaves s dangling, so the id for the answer comes from the path and not
                // from the row.
                const QString id = p[2];
                std::erase_if(b.serials, [&](const QJsonObject& o) { return o.value(u"id"_s).toString() == id; });
                return eleData(QJsonObject{{u"id"_s, id}});
            }
            if (p.size() == 4 && p[3] == u"return" && m == "POST") {
                // The warranty report and the dashboard's warranty count look for sold units, so a
                // returned one leaves both, though its sale and warranty dates stay on it.
                s->insert(u"status"_s, u"returned"_s);
                return eleData(*s);
            }
        }
        return std::nullopt;
    }
    if (what == u"service") {
        if (p.size() == 2 && m == "GET") {
            const QString status = req.param("status");
            QJsonArray out;
            for (const QJsonObject& j : b.jobs)
                if (status.isEmpty() || j.value(u"status"_s).toString() == status)
                    out.append(j);
            return eleData(out);
        }
        if (p.size() == 2 && m == "POST") {
            if (body.value(u"issue"_s).toString().trimmed().isEmpty())
                return eleRefusal(422, u"issue is required"_s);
            // The job starts as a copy of the request. Id, number and status are set afterwards
            // and so replace whatever the client sent under those names.
            QJsonObject job = body;
            const int n = b.nextId++;
            job.insert(u"id"_s, u"job-%1"_s.arg(n));
            // With the counter at 100, as the demo leaves it, the first new job is job-100 with
            // number SVC-2100, clear of the seeded SVC-1901 to SVC-1905.
            job.insert(u"jobNumber"_s, u"SVC-%1"_s.arg(2000 + n));
            job.insert(u"status"_s, u"open"_s);
            // A known sale overrules the customer given in the request. If the sale has no phone,
            // the inserted value is undefined, which in Qt removes the key from the job.
            if (const QJsonObject* sale = eleFind(b.sales, body.value(u"saleId"_s).toString())) {
                job.insert(u"customerName"_s, sale->value(u"customerName"_s));
                job.insert(u"customerPhone"_s, sale->value(u"customerPhone"_s));
            }
            // New jobs go to the front, so the list reads newest first, the order the demo jobs
            // are seeded in.
            b.jobs.insert(b.jobs.begin(), job);
            return ScriptedResponse::json(201, QJsonObject{{u"data"_s, job}});
        }
        if (p.size() == 3 && m == "PATCH") {
            QJsonObject* j = eleFind(b.jobs, p[2]);
            if (!j)
                return eleRefusal(404, u"job not found"_s);
            // A plain merge: keys that are not sent keep their values, and a status is taken as it
            // comes, with no check of the step from the old one.
            for (auto it = body.begin(); it != body.end(); ++it)
                j->insert(it.key(), it.value());
            return eleData(*j);
        }
        return std::nullopt;
    }
    if (what == u"reports" && p.size() == 3 && p[2] == u"warranty" && m == "GET") {
        // Text that is not a number gives 0, which narrows the report to warranties ending today.
        const int days = req.param("days").toInt();
        QJsonArray out;
        for (const QJsonObject& s : b.serials) {
            const QDate end = QDate::fromString(s.value(u"warrantyEnd"_s).toString().left(10), Qt::ISODate);
            // Both ends of the window count. Of the demo units, 30 days finds the one ending in
            // 25; 60 days adds the one ending in 55. The one that ended 20 days ago is out for any
            // span.
            if (s.value(u"status"_s).toString() != u"sold" || !end.isValid() || end < b.today || end > b.today.addDays(days))
                continue;
            QJsonObject row{{u"id"_s, s.value(u"id"_s)}, {u"serialNumber"_s, s.value(u"serialNumber"_s)},
                {u"warrantyEnd"_s, s.value(u"warrantyEnd"_s)}, {u"saleId"_s, s.value(u"saleId"_s)},
                {u"productBrand"_s, s.value(u"brand"_s)}, {u"productModel"_s, s.value(u"model"_s)}};
            // A unit whose sale is not in the book is still listed, just without sale number and
            // customer.
            if (const QJsonObject* sale = eleFind(b.sales, s.value(u"saleId"_s).toString())) {
                row.insert(u"saleNumber"_s, sale->value(u"saleNumber"_s));
                row.insert(u"customerName"_s, sale->value(u"customerName"_s));
                row.insert(u"customerPhone"_s, sale->value(u"customerPhone"_s));
            }
            out.append(row);
        }
        return eleData(out);
    }
    if (what == u"sales") {
        if (p.size() == 2 && m == "GET") {
            const QString status = req.param("status");
            QJsonArray out;
            for (const QJsonObject& s : b.sales)
                if (status.isEmpty() || s.value(u"status"_s).toString() == status) {
                    // The totals need the schedule, so they are worked out before it is dropped
                    // from the list row.
                    QJsonObject row = eleWithTotals(s, false);
                    row.remove(u"schedules"_s);
                    out.append(row);
                }
            return eleData(out);
        }
        if (p.size() == 3 && m == "GET") {
            const QJsonObject* s = eleFind(b.sales, p[2]);
            return s ? eleData(eleWithTotals(*s, true)) : eleRefusal(404, u"sale not found"_s);
        }
        return std::nullopt;
    }
    if (what == u"installments" && p.size() == 3) {
        if (p[2] == u"overdue" && m == "GET") {
            QJsonArray out;
            for (const QJsonObject& sale : b.sales) {
                if (sale.value(u"status"_s).toString() != u"active")
                    continue;
                for (const QJsonValue& v : sale.value(u"schedules"_s).toArray()) {
                    const QJsonObject s = v.toObject();
                    if (!eleOverdueOn(s, b.today))
                        continue;
                    QJsonObject row{{u"id"_s, s.value(u"id"_s)}, {u"saleId"_s, sale.value(u"id"_s)},
                        {u"installmentNumber"_s, s.value(u"installmentNumber"_s)}, {u"dueDate"_s, s.value(u"dueDate"_s)},
                        {u"amount"_s, s.value(u"amount"_s)}, {u"paidAmount"_s, s.value(u"paidAmount"_s)},
                        {u"customerName"_s, sale.value(u"customerName"_s)}, {u"productBrand"_s, sale.value(u"productBrand"_s)},
                        {u"productModel"_s, sale.value(u"productModel"_s)}};
                    // Copied just when the sale has them, so a missing phone or area is an absent
                    // key.
                    for (const QString& k : {u"customerPhone"_s, u"area"_s})
                        if (sale.contains(k))
                            row.insert(k, sale.value(k));
                    out.append(row);
                }
            }
            return eleData(out);
        }
        if (p[2] == u"collect" && m == "POST") {
            // Asked ahead of the sale lookup and the scheduleId check, so a repeat gets its first
            // answer before either can refuse it.
            if (auto again = eleAnsweredBefore(b, body.value(u"clientRequestId"_s).toString()))
                return *again;
            QJsonObject* sale = eleFind(b.sales, body.value(u"saleId"_s).toString());
            if (!sale)
                return eleRefusal(404, u"sale not found"_s);
            // A sale's payment must name its instalment. For a contract the id may be left out,
            // and eleApplyPayment then settles the oldest open rows.
            if (body.value(u"scheduleId"_s).toString().isEmpty())
                return eleRefusal(422, u"scheduleId is required"_s);
            return eleCollect(b, *sale, body, "saleId");
        }
        return std::nullopt;
    }
    // Cash sales and those not active are left out. The demo book gives 4 active sales and dues of
    // 23800 + 21000 + 19000 + 57200 = 121000.
    if (what == u"dashboard" && p.size() == 2 && m == "GET") {
        int active = 0, overdue = 0, expiring = 0;
        double due = 0;
        for (const QJsonObject& s : b.sales) {
            if (s.value(u"status"_s).toString() != u"active" || s.value(u"paymentType"_s).toString() != u"installment")
                continue;
            ++active;
            due += eleWithTotals(s, false).value(u"totalDue"_s).toDouble();
            for (const QJsonValue& v : s.value(u"schedules"_s).toArray())
                overdue += eleOverdueOn(v.toObject(), b.today) ? 1 : 0;
        }
        // Warranties count from today to the last day of the month, both included. On 10 June a
        // warranty with 25 days left ends on 5 July and is not counted.
        const QDate monthEnd(b.today.year(), b.today.month(), b.today.daysInMonth());
        for (const QJsonObject& s : b.serials) {
            const QDate end = QDate::fromString(s.value(u"warrantyEnd"_s).toString().left(10), Qt::ISODate);
            expiring += s.value(u"status"_s).toString() == u"sold" && end.isValid() && end >= b.today && end <= monthEnd ? 1 : 0;
        }
        // total_due goes out as text while the other figures are numbers, so a reader has to
        // accept both forms.
        return eleData(QJsonObject{{u"active_sales"_s, active}, {u"total_due"_s, QString::number(eleMoney(due))},
            {u"monthCollection"_s, eleMonthCollected(b, "saleId")}, {u"overdueCount"_s, overdue}, {u"warrantyExpiring"_s, expiring}});
    }
    return std::nullopt;
}

// Here the area is p[0], so a path of one part is the contract list and p[1] is either a fixed
// word or a contract id.
std::optional<ScriptedResponse> eleEmi(ElectronicsBook& b, const RecordedRequest& req, const std::vector<QString>& p)
{
    const std::string& m = req.method;
    if (p.size() == 1 && m == "GET") {
        const QString status = req.param("status");
        QJsonArray out;
        for (const QJsonObject& c : b.contracts)
            if (status.isEmpty() || c.value(u"status"_s).toString() == status) {
                QJsonObject row = eleWithTotals(c, false);
                row.remove(u"schedules"_s);
                out.append(row);
            }
        // The paged envelope: {"data": {"data": [...], "total": n}}.
        return eleData(QJsonObject{{u"data"_s, out}, {u"total"_s, out.size()}});
    }
    if (p.size() == 2 && p[1] == u"dashboard" && m == "GET") {
        int active = 0, overdue = 0;
        double outstanding = 0;
        for (const QJsonObject& c : b.contracts) {
            if (c.value(u"status"_s).toString() != u"active")
                continue;
            ++active;
            // Demo contracts carry no down payment, so the due is the schedule alone: emi-1 has 12
            // rows of 3200 with 3 paid, which is 38400 - 9600 = 28800.
            outstanding += eleWithTotals(c, false).value(u"totalDue"_s).toDouble();
            for (const QJsonValue& v : c.value(u"schedules"_s).toArray())
                overdue += eleOverdueOn(v.toObject(), b.today) ? 1 : 0;
        }
        // overdueCount is sent as an explicit null and the number itself goes under cnt.
        return eleData(QJsonObject{{u"activeContracts"_s, active}, {u"totalOutstanding"_s, eleMoney(outstanding)},
            {u"overdueCount"_s, QJsonValue()}, {u"cnt"_s, overdue}, {u"monthCollected"_s, eleMonthCollected(b, "contractId")}});
    }
    if (p.size() == 2 && p[1] == u"overdue" && m == "GET") {
        QJsonArray out;
        for (const QJsonObject& c : b.contracts) {
            if (c.value(u"status"_s).toString() != u"active")
                continue;
            for (const QJsonValue& v : c.value(u"schedules"_s).toArray()) {
                const QJsonObject s = v.toObject();
                if (!eleOverdueOn(s, b.today))
                    continue;
                out.append(QJsonObject{{u"id"_s, s.value(u"id"_s)}, {u"contractId"_s, c.value(u"id"_s)},
                    {u"installmentNumber"_s, s.value(u"installmentNumber"_s)}, {u"dueDate"_s, s.value(u"dueDate"_s)},
                    {u"amount"_s, s.value(u"amount"_s)}, {u"paidAmount"_s, s.value(u"paidAmount"_s)},
                    {u"customerName"_s, c.value(u"customerName"_s)}, {u"customerPhone"_s, c.value(u"customerPhone"_s)},
                    {u"itemDescription"_s, c.value(u"itemDescription"_s)}});
            }
        }
        return eleData(out);
    }
    // The contract id sits in the path, as in "/emi/emi-1/collect", and not in the body as a
    // sale's does.
    if (p.size() == 3 && p[2] == u"collect" && m == "POST") {
        const QJsonObject body = req.json().object();
        if (auto again = eleAnsweredBefore(b, body.value(u"clientRequestId"_s).toString()))
            return *again;
        QJsonObject* c = eleFind(b.contracts, p[1]);
        if (!c)
            return eleRefusal(404, u"contract not found"_s);
        return eleCollect(b, *c, body, "contractId");
    }
    return std::nullopt;
}

// The check digit that makes the 14 digits a valid IMEI.
QString eleImei(const QString& fourteen)
{
    // The Luhn sum. The input must have at least 14 characters, all plain digits, since they are
    // read by position from the right. For 35693803564397 the sum is 67, so the check digit is 3.
    int sum = 0;
    for (int i = 0; i < 14; ++i) {
        int d = fourteen.at(13 - i).unicode() - u'0';
        // The rightmost digit is doubled first, because the check digit will stand to its right.
        // Taking 9 off a two-digit result equals adding its digits: 7 gives 14, then 5.
        if (i % 2 == 0) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return fourteen + QChar(u'0' + (10 - sum % 10) % 10);
}

// The first paidMonths rows are paid in full, the next one gets partial, and the rest stay at 0.
// With 12 months, 2 paid and 1200 partial, rows 1 and 2 are paid, row 3 is partial and rows 4 to
// 12 are pending.
QJsonArray eleSchedule(const QString& prefix, QDate first, int months, double amount, int paidMonths, double partial = 0)
{
    QJsonArray out;
    for (int i = 0; i < months; ++i) {
        // Each date is counted from the first one, not from the row before, so a short month does
        // not shift the later ones: 31 January, 28 or 29 February, then 31 March again.
        QJsonObject s{{u"id"_s, u"%1-%2"_s.arg(prefix).arg(i + 1)}, {u"installmentNumber"_s, i + 1},
            {u"dueDate"_s, first.addMonths(i).toString(Qt::ISODate) + u"T00:00:00.000Z"_s}, {u"amount"_s, amount},
            {u"paidAmount"_s, i < paidMonths ? amount : i == paidMonths ? partial : 0.0}, {u"isGracePeriod"_s, false}};
        eleSettleStatus(s);
        out.append(s);
    }
    return out;
}

} // namespace

std::optional<ScriptedResponse> electronicsStandInAnswer(const void* owner, const RecordedRequest& request, const std::string& path)
{
    const std::vector<QString> parts = elePathParts(path);
    // Tested before the book is looked up, so requests for other paths do not create a book for
    // their owner.
    if (parts.empty() || (parts[0] != u"electronics" && parts[0] != u"emi"))
        return std::nullopt;
    // The lookup locks the mutex for itself and must finish before the next line takes it again.
    const auto book = eleBookOf(owner);
    std::lock_guard lock(eleBooksMutex());
    return parts[0] == u"emi" ? eleEmi(*book, request, parts) : eleElectronics(*book, request, parts);
}

// A request that already holds the book finishes on the old one; the next lookup for this address
// starts an empty book.
void electronicsStandInForget(const void* owner)
{
    std::lock_guard lock(eleBooksMutex());
    eleBooks().erase(owner);
}

// fn runs with the mutex of all books held. It must not call back into functions here that lock
// it, such as electronicsStandInAnswer, or the thread would block on itself.
void withElectronicsBook(const void* owner, const std::function<void(ElectronicsBook&)>& fn)
{
    const auto book = eleBookOf(owner);
    std::lock_guard lock(eleBooksMutex());
    fn(*book);
}

// Rows are appended and nothing is cleared, so seed a book once; a second call would list
// everything twice. Dates are offsets from today, which keeps the mix of overdue, paid and
// expiring rows on whatever day it runs.
void seedElectronicsDemo(const void* owner, QDate today)
{
    withElectronicsBook(owner, [today](ElectronicsBook& b) {
        b.today = today;
        b.monthCollectedBefore = 18500;
        struct P {
            const char* id;
            const char16_t* brand;
            const char16_t* model;
            const char16_t* variant;
            bool active;
        };
        static const P products[] = {{"ep-1", u"Samsung", u"Galaxy A15", u"8/128GB", true},
            {"ep-2", u"Walton", u"Primo NX5", u"4/64GB", true}, {"ep-3", u"Xiaomi", u"Redmi Note 13", u"8/256GB", true},
            {"ep-4", u"Walton", u"WUD-43 LED TV", nullptr, true}, {"ep-5", u"LG", u"GL-B201 Refrigerator", nullptr, true},
            {"ep-6", u"Symphony", u"Z33", nullptr, false}};
        // A product without a variant gets an explicit null, so the key is always there.
        for (const P& p : products)
            b.products.push_back(QJsonObject{{u"id"_s, QString::fromLatin1(p.id)}, {u"brand"_s, QString::fromUtf16(p.brand)},
                {u"model"_s, QString::fromUtf16(p.model)}, {u"variant"_s, p.variant ? QJsonValue(QString::fromUtf16(p.variant)) : QJsonValue()},
                {u"category"_s, u"mobile"_s}, {u"warrantyMonths"_s, 12}, {u"trackSerial"_s, true}, {u"isActive"_s, p.active}});
        struct C {
            const char* id;
            const char16_t* name;
            const char* phone;
            const char16_t* area;
        };
        static const C customers[] = {{"cus-e1", u"রফিকুল ইসলাম", "01711-234567", u"মিরপুর"},
            {"cus-e2", u"নাসরিন আক্তার", "01819-556677", u"উত্তরা"}, {"cus-e3", u"জাহিদ হাসান", "01912-889900", nullptr},
            {"cus-e4", u"সুমাইয়া রহমান", nullptr, u"ধানমন্ডি"}, {"cus-e5", u"কামাল উদ্দিন", "01552-112233", u"সাভার"}};
        // Sales: four on instalments, one for cash, one completed.
        struct S {
            // customer and product are positions in the two tables above, so those rows cannot be
            // reordered without changing the sales. paid counts whole instalments, and partial is
            // what lies on the one after them.
            const char* id;
            int customer;
            int product;
            int monthsAgo;
            int months;
            double emi;
            int paid;
            double partial;
            const char* type;
            const char* status;
        };
        static const S sales[] = {{"es-1", 0, 0, 4, 12, 2500, 2, 1200, "installment", "active"},
            {"es-2", 1, 3, 6, 10, 4200, 5, 0, "installment", "active"}, {"es-3", 2, 2, 2, 6, 3800, 1, 0, "installment", "active"},
            {"es-4", 3, 4, 1, 12, 5200, 0, 0, "installment", "active"}, {"es-5", 4, 1, 0, 0, 0, 0, 0, "cash", "completed"},
            {"es-6", 0, 2, 14, 6, 3000, 6, 0, "installment", "completed"}};
        int n = 0;
        // Kept for the units further down, whose warranty starts on the sale day. A unit naming a
        // sale that is not in the table makes at() throw.
        std::map<std::string, QDate> soldOn;
        for (const S& s : sales) {
            const C& c = customers[s.customer];
            const P& p = products[s.product];
            // The three extra days put the latest instalment just before today. So es-1, sold 4
            // months ago with 2 paid and a third in part, has its third and fourth instalments
            // overdue.
            const QDate saleDate = today.addMonths(-s.monthsAgo).addDays(-3);
            soldOn[s.id] = saleDate;
            QJsonObject sale{{u"id"_s, QString::fromLatin1(s.id)}, {u"saleNumber"_s, u"ES-%1"_s.arg(5101 + n)},
                {u"saleDate"_s, saleDate.toString(Qt::ISODate) + u"T10:30:00.000Z"_s}, {u"paymentType"_s, QString::fromLatin1(s.type)},
                {u"status"_s, QString::fromLatin1(s.status)}, {u"customerId"_s, QString::fromLatin1(c.id)},
                {u"customerName"_s, QString::fromUtf16(c.name)}, {u"productBrand"_s, QString::fromUtf16(p.brand)},
                {u"productModel"_s, QString::fromUtf16(p.model)},
                {u"productVariant"_s, p.variant ? QJsonValue(QString::fromUtf16(p.variant)) : QJsonValue()},
                {u"emiAmount"_s, s.emi}, {u"durationMonths"_s, s.months}, {u"downPayment"_s, s.emi * 2},
                {u"cashPrice"_s, 18500}};
            if (c.phone)
                sale.insert(u"customerPhone"_s, QString::fromLatin1(c.phone));
            if (c.area)
                sale.insert(u"area"_s, QString::fromUtf16(c.area));
            // The cash sale has 0 months and gets an empty schedule; for the others the first
            // instalment falls due one month after the sale.
            sale.insert(u"schedules"_s, s.months ? eleSchedule(QString::fromLatin1(s.id), saleDate.addMonths(1), s.months, s.emi, s.paid, s.partial)
                                                 : QJsonArray{});
            // n is the position in the table, so this is es-4, and a row added above it would move
            // the grace month to another sale.
            if (n == 3) {
                // A grace month first: nothing to pay in it.
                QJsonArray sch = sale.value(u"schedules"_s).toArray();
                // With the first of 12 instalments of 5200 set to 0, the sale's payable falls from
                // 72800 to 67600, the down payment of 10400 included.
                QJsonObject g = sch.at(0).toObject();
                g.insert(u"isGracePeriod"_s, true);
                g.insert(u"amount"_s, 0);
                sch.replace(0, g);
                sale.insert(u"schedules"_s, sch);
            }
            b.sales.push_back(sale);
            ++n;
        }
        // Serials: in stock, sold (linked to the sales, warranties ending at several
        // distances), returned, and one IMEI with a bad check digit.
        struct U {
            // warrantyEndDays counts from today, negative for a warranty that has run out, and is
            // read just for units with a sale.
            const char* sn;
            int product;
            const char* status;
            const char* sale;
            int warrantyEndDays;
        };
        static const U units[] = {{"SN-A15-0001", 0, "in_stock", nullptr, 0}, {"SN-A15-0002", 0, "in_stock", nullptr, 0},
            {"SN-A15-0003", 0, "sold", "es-1", 25}, {"SN-NX5-1001", 1, "sold", "es-5", 300},
            {"SN-NX5-1002", 1, "in_stock", nullptr, 0}, {"SN-RN13-2001", 2, "sold", "es-3", 55},
            {"SN-RN13-2002", 2, "returned", nullptr, 0}, {"SN-RN13-2003", 2, "sold", "es-6", -20},
            {"TV43-778812", 3, "sold", "es-2", 80}, {"TV43-778813", 3, "in_stock", nullptr, 0},
            {"LG-RF-55120", 4, "sold", "es-4", 340}, {"SN-A15-0004", 0, "in_stock", nullptr, 0}};
        int i = 0;
        for (const U& u : units) {
            const P& p = products[u.product];
            QJsonObject row{{u"id"_s, u"se-d%1"_s.arg(++i)}, {u"serialNumber"_s, QString::fromLatin1(u.sn)},
                {u"status"_s, QString::fromLatin1(u.status)}, {u"productId"_s, QString::fromLatin1(p.id)},
                {u"brand"_s, QString::fromUtf16(p.brand)}, {u"model"_s, QString::fromUtf16(p.model)},
                {u"variant"_s, p.variant ? QJsonValue(QString::fromUtf16(p.variant)) : QJsonValue()},
                {u"purchaseRef"_s, u"GRN-%1"_s.arg(300 + u.product)}};
            // The first three products are the phones; the televisions, the refrigerator and the
            // cooler get no IMEI key.
            if (u.product <= 2) {
                // Eight fixed digits and six from the counter, padded with zeros, make the 14 that
                // eleImei needs. The first unit gives 564397, and the step of 17 keeps the numbers
                // distinct.
                QString imei = eleImei(u"35693803%1"_s.arg(564380 + i * 17, 6, 10, QChar(u'0')));
                // The last of the twelve units gets its check digit moved up by one, with 9 going
                // to 0. This goes by position, so a unit added before it would take its place.
                if (i == 12)
                    imei.replace(14, 1, imei.at(14) == u'9' ? u"0"_s : QString(QChar(imei.at(14).unicode() + 1)));
                row.insert(u"imei"_s, imei);
            }
            if (u.sale) {
                row.insert(u"saleId"_s, QString::fromLatin1(u.sale));
                const QDate end = today.addDays(u.warrantyEndDays);
                // The warranty runs from the day the unit was sold, never from before it.
                row.insert(u"warrantyStart"_s, soldOn.at(u.sale).toString(Qt::ISODate));
                row.insert(u"warrantyEnd"_s, end.toString(Qt::ISODate) + u"T00:00:00.000Z"_s);
            }
            b.serials.push_back(row);
        }
        struct J {
            const char* status;
            const char16_t* issue;
            const char16_t* label;
            bool warranty;
            double charge;
            int customer;
            const char16_t* technician;
            int daysAgo;
        };
        static const J jobs[] = {{"open", u"ডিসপ্লে কাজ করছে না", u"Samsung Galaxy A15 · SN-A15-0003", true, 0, 0, nullptr, 1},
            {"in_progress", u"চার্জ হচ্ছে না, পোর্ট ঢিলা", u"Xiaomi Redmi Note 13", false, 850, 2, u"মাসুদ", 3},
            {"done", u"রিমোট কাজ করছে না", u"Walton WUD-43 LED TV", true, 0, 1, u"সাইফুল", 6},
            {"delivered", u"ব্যাটারি বদল", u"Walton Primo NX5", false, 1450, 4, u"মাসুদ", 12},
            {"cancelled", u"কম্প্রেসরে শব্দ", u"LG GL-B201 Refrigerator", false, 0, 3, nullptr, 20}};
        int k = 0;
        for (const J& j : jobs) {
            const C& c = customers[j.customer];
            // The charge is stored as text. The "d" in the id keeps seeded jobs apart from those
            // posted later, whose ids are "job-" and a bare number; the serials do the same.
            QJsonObject job{{u"id"_s, u"job-d%1"_s.arg(++k)}, {u"jobNumber"_s, u"SVC-%1"_s.arg(1900 + k)},
                {u"issue"_s, QString::fromUtf16(j.issue)}, {u"productLabel"_s, QString::fromUtf16(j.label)},
                {u"status"_s, QString::fromLatin1(j.status)}, {u"isWarranty"_s, j.warranty}, {u"charge"_s, QString::number(j.charge)},
                {u"receivedDate"_s, today.addDays(-j.daysAgo).toString(Qt::ISODate) + u"T09:00:00.000Z"_s},
                {u"customerName"_s, QString::fromUtf16(c.name)}};
            if (c.phone)
                job.insert(u"customerPhone"_s, QString::fromLatin1(c.phone));
            if (j.technician)
                job.insert(u"technician"_s, QString::fromUtf16(j.technician));
            // Wrapped in QByteArray so that the text is compared; a bare == on two char pointers
            // would compare addresses. The delivered job came in 12 days ago, so its delivery
            // falls 8 days ago.
            if (QByteArray(j.status) == "delivered")
                job.insert(u"deliveredDate"_s, today.addDays(-j.daysAgo + 4).toString(Qt::ISODate));
            b.jobs.push_back(job);
        }
        struct E {
            const char* id;
            int customer;
            const char16_t* item;
            int monthsAgo;
            int months;
            double emi;
            int paid;
            const char* status;
        };
        static const E contracts[] = {{"emi-1", 1, u"Singer ওয়াশিং মেশিন 7kg", 5, 12, 3200, 3, "active"},
            {"emi-2", 2, u"Vision এয়ার কন্ডিশনার 1.5 টন", 3, 18, 4100, 2, "active"},
            {"emi-3", 4, u"Walton ফ্রিজ 252L", 2, 10, 0, 0, "active"},
            {"emi-4", 0, u"HP ল্যাপটপ", 13, 12, 5500, 12, "completed"}, {"emi-5", 3, u"Sony সাউন্ড সিস্টেম", 4, 6, 2700, 1, "cancelled"}};
        int e = 0;
        for (const E& x : contracts) {
            const C& c = customers[x.customer];
            const QDate start = today.addMonths(-x.monthsAgo);
            // emi-3 has no agreed instalment: its emiAmount stays 0 while its ten rows are built
            // with 2500 each, so the contract still shows 25000 due.
            QJsonObject contract{{u"id"_s, QString::fromLatin1(x.id)}, {u"contractNumber"_s, u"EMI-%1"_s.arg(7001 + e++)},
                {u"customerName"_s, QString::fromUtf16(c.name)}, {u"itemDescription"_s, QString::fromUtf16(x.item)},
                {u"emiAmount"_s, x.emi}, {u"status"_s, QString::fromLatin1(x.status)},
                {u"schedules"_s, eleSchedule(QString::fromLatin1(x.id), start.addMonths(1), x.months, x.emi ? x.emi : 2500, x.paid)}};
            // A contract without a phone carries an explicit null, whereas a sale leaves the key
            // out.
            contract.insert(u"customerPhone"_s, c.phone ? QJsonValue(QString::fromLatin1(c.phone)) : QJsonValue());
            b.contracts.push_back(contract);
        }
        // One counter numbers serials, jobs and collections made after the seed, so a number is
        // not shared between kinds: after se-100 the next collection is col-101.
        b.nextId = 100;
    });
}

// Works on a copy of the settings and hands it back at the end, so keys it does not touch survive.
// An empty businessType leaves the present one alone.
void demoUseBusiness(SyncStandIn& sync, const QString& businessType, const QStringList& addons)
{
    QJsonObject settings = sync.settings();
    if (!businessType.isEmpty())
        settings.insert(u"businessType"_s, businessType);
    QJsonArray list = settings.value(u"addons"_s).toArray();
    // The list grows while it is being checked, so an add-on named twice in one call is added
    // once, like one the settings already had.
    for (const QString& a : addons)
        if (!list.contains(a))
            list.append(a);
    settings.insert(u"addons"_s, list);
    sync.setSettings(settings);
}

} // namespace brovan::test
