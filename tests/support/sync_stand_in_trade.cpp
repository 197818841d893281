// The online trade areas as their server keeps them: service-centre job cards
// ("/service-jobs"), LPG deliveries with the cylinder stock ("/lpg/…") and production
// orders with their bills of materials ("/manufacturing/…"). Nothing of it syncs: the
// screens read and write it online. A record path names its record by one
// percent-encoded segment; a status filter comes as "?status=".
#include "support/sync_stand_in.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace sync_stand_in_trade {
// Decodes each step only after the split, so a record id with an encoded slash in it still counts
// as one step and the size checks below hold.
std::vector<QString> tradeSteps(const std::string& path)
{
    std::vector<QString> out;
    for (const QString& s : QString::fromStdString(path).split(u'/', Qt::SkipEmptyParts))
        out.push_back(QUrl::fromPercentEncoding(s.toUtf8()));
    return out;
}

ScriptedResponse tradeOk(const QJsonValue& data = QJsonObject{{u"ok"_s, true}})
{
    return ScriptedResponse::json(QJsonObject{{u"data"_s, data}});
}

ScriptedResponse tradeRefusal(int status, const QString& message)
{
    return ScriptedResponse::json(status, QJsonObject{{u"message"_s, message}, {u"statusCode"_s, status}});
}

// Without "status" in the query this gives an empty string, which tradeFiltered takes as no
// filter.
QString tradeStatusFilter(const RecordedRequest& r)
{
    const auto it = r.query.find("status");
    return it == r.query.end() ? QString() : QString::fromStdString(it->second);
}

// Compares the status exactly. An empty filter returns the whole list; with a filter set, entries
// that have no status drop out.
QJsonArray tradeFiltered(const QJsonArray& list, const QString& status)
{
    if (status.isEmpty())
        return list;
    QJsonArray out;
    for (const QJsonValue& v : list)
        if (v.toObject().value(u"status"_s).toString() == status)
            out.append(v);
    return out;
}

// Position of the first entry with this id, or -1. The id is compared as text, so a numeric one
// matches as well.
int tradeIndexOf(const QJsonArray& list, const QString& id)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).toObject().value(u"id"_s).toVariant().toString() == id)
            return i;
    return -1;
}
} // namespace sync_stand_in_trade

using namespace sync_stand_in_trade;

// Gives a test the trade book under the lock. The reference should not outlive fn, since the lock
// ends with it.
void SyncStandIn::withTrade(const std::function<void(TradeBook&)>& fn)
{
    std::lock_guard lock(m_mutex);
    fn(*m_trade);
}

// Takes over any path that begins with one of the three areas: there an unknown route ends in a
// 404, and nullopt is returned only for paths of other areas. Writes pass the request-id check
// before any routing, so a repeated one cannot change the book.
std::optional<ScriptedResponse> SyncStandIn::handleTrade(const RecordedRequest& request, const std::string& path)
{
    const auto steps = tradeSteps(path);
    if (steps.empty() || (steps[0] != u"service-jobs"_s && steps[0] != u"lpg"_s && steps[0] != u"manufacturing"_s))
        return std::nullopt;
    // Called from handle(), which holds the stand-in's lock already.
    TradeBook& t = *m_trade;
    const std::string& m = request.method;
    const QJsonObject body = request.json().object();
    // A write sent again with its request id (its answer was lost) is answered as it was
    // the first time, and does nothing more.
    const QString requestId = body.value(u"clientRequestId"_s).toString();
    // Reads are left out, as they change nothing and should show the current state. A write
    // without a request id is carried out each time it comes.
    if (m != "GET" && !requestId.isEmpty()) {
        const auto seen = t.byRequestId.find(requestId);
        if (seen != t.byRequestId.end())
            return tradeOk(seen->second);
    }
    // Keeps a successful answer under its request id and sends it. The bare record is stored,
    // without the "data" around it, because the check above wraps it again. Refusals do not come
    // through here, so a refused write may be sent again with the same id and is judged afresh.
    const auto remembered = [&](const QJsonObject& answer, int status = 200) {
        if (!requestId.isEmpty())
            t.byRequestId[requestId] = answer;
        return status == 200 ? tradeOk(answer) : ScriptedResponse::json(status, QJsonObject{{u"data"_s, answer}});
    };

    if (steps[0] == u"service-jobs"_s) {
        if (steps.size() == 1 && m == "GET")
            return tradeOk(tradeFiltered(t.serviceJobs, tradeStatusFilter(request)));
        if (steps.size() == 2 && steps[1] == u"dashboard"_s && m == "GET") {
            // A dashboard set by the test wins over the counted one, so it can show figures that
            // the job list does not back.
            if (!t.serviceDashboard.isNull())
                return tradeOk(t.serviceDashboard);
            int active = 0, ready = 0;
            for (const QJsonValue& v : t.serviceJobs) {
                const QString s = v.toObject().value(u"status"_s).toString();
                // Each comparison adds 0 or 1. A ready job is still active, since it has not been
                // handed over: received, ready, delivered and cancelled together give 2 active and
                // 1 ready.
                active += s != u"delivered"_s && s != u"cancelled"_s;
                ready += s == u"ready"_s;
            }
            return tradeOk(QJsonObject{{u"activeCount"_s, active}, {u"readyCount"_s, ready}, {u"todayDelivered"_s, 0}});
        }
        if (steps.size() == 1 && m == "POST") {
            QJsonObject job = body;
            // The request id belongs to the sending, not to the job, so it must not turn up in the
            // stored record or in later lists.
            job.remove(u"clientRequestId"_s);
            // One number serves both names: 7 gives "job-7" and "JOB-1007". Id, job number and
            // status are set after copying the body and so override anything sent under those
            // keys.
            const int n = t.nextId++;
            job.insert(u"id"_s, u"job-%1"_s.arg(n));
            job.insert(u"jobNumber"_s, u"JOB-%1"_s.arg(1000 + n));
            job.insert(u"status"_s, u"received"_s);
            t.serviceJobs.append(job);
            return remembered(job, 201);
        }
        if (steps.size() == 3 && steps[2] == u"status"_s && m == "PATCH") {
            const int i = tradeIndexOf(t.serviceJobs, steps[1]);
            if (i < 0)
                return tradeRefusal(404, u"Job not found"_s);
            QJsonObject job = t.serviceJobs.at(i).toObject();
            // Takes over everything that was sent, not just the status, so an amount or a note can
            // come with the change. Any status is accepted, in any order.
            for (auto it = body.begin(); it != body.end(); ++it)
                if (it.key() != u"clientRequestId"_s)
                    job.insert(it.key(), it.value());
            t.serviceJobs.replace(i, job);
            return remembered(job);
        }
        return tradeRefusal(404, u"not found"_s);
    }

    if (steps[0] == u"lpg"_s) {
        if (steps.size() == 2 && steps[1] == u"deliveries"_s && m == "GET")
            return tradeOk(tradeFiltered(t.lpgDeliveries, tradeStatusFilter(request)));
        // With no summary set, the client still gets an object with an empty "rows" list and not a
        // null.
        if (steps.size() == 3 && steps[1] == u"stock"_s && steps[2] == u"summary"_s && m == "GET")
            return tradeOk(t.lpgSummary.isNull() ? QJsonValue(QJsonObject{{u"rows"_s, QJsonArray{}}}) : t.lpgSummary);
        if (steps.size() == 2 && steps[1] == u"cylinder-types"_s && m == "GET")
            return tradeOk(t.cylinderTypes);
        if (steps.size() == 4 && steps[1] == u"deliveries"_s && steps[3] == u"status"_s && m == "PATCH") {
            const int i = tradeIndexOf(t.lpgDeliveries, steps[2]);
            if (i < 0)
                return tradeRefusal(404, u"Delivery not found"_s);
            QJsonObject d = t.lpgDeliveries.at(i).toObject();
            // Only an open trip is delivered: a second "delivered" of it is refused.
            if (d.value(u"status"_s).toString() != u"pending"_s)
                return tradeRefusal(409, u"Delivery is not pending"_s);
            // Only the status is taken from the body; other members sent with it are ignored.
            d.insert(u"status"_s, body.value(u"status"_s));
            t.lpgDeliveries.replace(i, d);
            return remembered(d);
        }
        return tradeRefusal(404, u"not found"_s);
    }

    // The other two areas have returned by now, so the first step is "manufacturing" from here on
    // and need not be tested.
    if (steps.size() == 2 && steps[1] == u"boms"_s && m == "GET")
        return tradeOk(t.boms);
    if (steps.size() == 2 && steps[1] == u"orders"_s && m == "GET")
        return tradeOk(tradeFiltered(t.mfgOrders, tradeStatusFilter(request)));
    if (steps.size() == 4 && steps[1] == u"orders"_s && steps[3] == u"complete"_s && m == "POST") {
        const int i = tradeIndexOf(t.mfgOrders, steps[2]);
        if (i < 0)
            return tradeRefusal(404, u"Order not found"_s);
        QJsonObject o = t.mfgOrders.at(i).toObject();
        const QString status = o.value(u"status"_s).toString();
        // Only a draft or a running order can be completed; a completed or cancelled one is
        // refused and stays as it is.
        if (status != u"draft"_s && status != u"in_progress"_s)
            return tradeRefusal(409, u"Order is not open"_s);
        o.insert(u"status"_s, u"completed"_s);
        t.mfgOrders.replace(i, o);
        return tradeOk(o);
    }
    return tradeRefusal(404, u"not found"_s);
}

// Fills the book with sample data for the trade screens, dated relative to the given day so that a
// fixed day gives the same picture each time. Jobs, trips and orders are appended, so a second
// call doubles them, while cylinder types, summary and bills of materials are replaced.
void SyncStandIn::seedTradeDemo(QDate today)
{
    std::lock_guard lock(m_mutex);
    TradeBook& t = *m_trade;
    // Midnight of the day that lies offset days from today, marked as UTC: day(-1) is yesterday,
    // day(3) is in three days.
    const auto day = [&](int offset) { return today.addDays(offset).toString(Qt::ISODate) + u"T00:00:00.000Z"_s; };
    // Texts that may be Bengali come as UTF-16, plain ASCII ones as Latin-1. A null phone, brand
    // or technician leaves its key out of the job altogether, so the screens also meet jobs
    // without it.
    const auto job = [&](const char* id, const char* number, const char16_t* customer, const char* phone, const char16_t* item,
                         const char16_t* brand, const char16_t* problem, const char* status, double quoted, double advance,
                         int receivedAgo, int promisedIn, const char16_t* technician) {
        QJsonObject j{{u"id"_s, QString::fromLatin1(id)}, {u"jobNumber"_s, QString::fromLatin1(number)},
            {u"customerName"_s, QString::fromUtf16(customer)}, {u"itemType"_s, QString::fromUtf16(item)},
            {u"problemDescription"_s, QString::fromUtf16(problem)}, {u"status"_s, QString::fromLatin1(status)},
            {u"quotedAmount"_s, quoted}, {u"advancePaid"_s, advance}, {u"finalAmount"_s, 0},
            {u"receivedDate"_s, day(-receivedAgo)}};
        if (phone)
            j.insert(u"customerPhone"_s, QString::fromLatin1(phone));
        if (brand)
            j.insert(u"itemBrand"_s, QString::fromUtf16(brand));
        // A negative value means that no date was promised; 0 would promise today.
        if (promisedIn >= 0)
            j.insert(u"promisedDate"_s, day(promisedIn));
        if (technician)
            j.insert(u"technicianName"_s, QString::fromUtf16(technician));
        t.serviceJobs.append(j);
    };
    // Quoted 1500 with 500 paid in advance, received today and promised in three days, with no
    // technician yet. The five jobs each have a different status; counted by the dashboard above,
    // they make 4 active and 1 ready.
    job("job-d1", "JOB-2041", u"রহিম উদ্দিন", "01711-223344", u"ফ্রিজ", u"Walton", u"ঠান্ডা হচ্ছে না, কম্প্রেসর শব্দ করে", "received",
        1500, 500, 0, 3, nullptr);
    job("job-d2", "JOB-2038", u"সালমা খাতুন", "01819-556677", u"টিভি", u"Samsung", u"ছবি আসে, শব্দ নেই", "in_progress", 1200, 0,
        2, 1, u"কামাল");
    job("job-d3", "JOB-2035", u"Arif Hossain", nullptr, u"AC", u"Gree", u"Gas refill and servicing", "waiting_parts", 3500,
        1000, 4, 2, u"Jamal");
    // The quote of 1499.5 is there to bring a fraction into the amounts. This job also has no
    // brand and no promised date.
    job("job-d4", "JOB-2030", u"নাসির আহমেদ", "01911-889900", u"ওয়াশিং মেশিন", nullptr, u"ড্রাম ঘোরে না", "ready", 1499.5, 0, 6,
        -1, u"কামাল");
    job("job-d5", "JOB-2022", u"Mitu Akter", "01612-334455", u"Microwave", u"LG", u"Not heating", "delivered", 900, 900, 9, -1,
        nullptr);
    const auto trip = [&](const char* id, int dayOffset, const char16_t* driver, const char* status, QJsonArray items) {
        QJsonObject d{{u"id"_s, QString::fromLatin1(id)}, {u"deliveryDate"_s, day(dayOffset)},
            {u"status"_s, QString::fromLatin1(status)}, {u"items"_s, items}};
        if (driver)
            d.insert(u"driverName"_s, QString::fromUtf16(driver));
        t.lpgDeliveries.append(d);
    };
    // One customer stop of a trip: the full cylinders handed over and the money for them.
    const auto stop = [](int full, double amount) { return QJsonObject{{u"fullDelivered"_s, full}, {u"amount"_s, amount}}; };
    // Three stops with 4, 2 and 3 cylinders at 1400 each, so the trip comes to 9 cylinders and
    // 12600. Another trip for today follows, then a delivered one from yesterday.
    trip("dlv-1", 0, u"মোঃ হাসান", "pending", {stop(4, 5600), stop(2, 2800), stop(3, 4200)});
    trip("dlv-2", 0, u"জসিম", "pending", {stop(6, 8400)});
    trip("dlv-3", -1, u"মোঃ হাসান", "delivered", {stop(5, 7000), stop(1, 1400)});
    // The bare case: no driver, so the key is missing, and an empty list of stops.
    trip("dlv-4", -2, nullptr, "cancelled", {});
    // The id is only a label: "cyl-5" weighs 5.5 kg, so the weight has to be read from "weightKg".
    t.cylinderTypes = QJsonArray{QJsonObject{{u"id"_s, u"cyl-12"_s}, {u"name"_s, u"Bashundhara"_s}, {u"weightKg"_s, 12}},
        QJsonObject{{u"id"_s, u"cyl-35"_s}, {u"name"_s, u"Omera"_s}, {u"weightKg"_s, 35}},
        QJsonObject{{u"id"_s, u"cyl-5"_s}, {u"name"_s, u"Jamuna"_s}, {u"weightKg"_s, 5.5}}};
    // The type must be one of the cylinder ids above, as a row carries no name of its own.
    const auto row = [](const char* type, int full, int empty, int out) {
        return QJsonObject{{u"cylinderTypeId"_s, QString::fromLatin1(type)}, {u"fullQty"_s, full}, {u"emptyQty"_s, empty},
            {u"atCustomerQty"_s, out}};
    };
    // The totals are written out by hand and must match the rows: 96 + 18 + 28 = 142 full, 40 + 6
    // + 12 = 58 empty, 250 + 35 + 25 = 310 with customers. Change a row and its total together.
    t.lpgSummary = QJsonObject{{u"totalFull"_s, 142}, {u"totalEmpty"_s, 58}, {u"totalAtCustomer"_s, 310},
        {u"rows"_s, QJsonArray{row("cyl-12", 96, 40, 250), row("cyl-35", 18, 6, 35), row("cyl-5", 28, 12, 25)}}};
    t.boms = QJsonArray{QJsonObject{{u"id"_s, u"bom-1"_s}, {u"name"_s, u"পোলো শার্ট"_s}},
        QJsonObject{{u"id"_s, u"bom-2"_s}, {u"name"_s, u"জিন্স প্যান্ট"_s}},
        QJsonObject{{u"id"_s, u"bom-3"_s}, {u"name"_s, u"Kids T-shirt"_s}}};
    // The quantity is a double because an order need not be a whole number, as 12.4 below shows.
    const auto order = [&](const char* id, const char* number, const char16_t* product, double qty, const char* status, int ago) {
        t.mfgOrders.append(QJsonObject{{u"id"_s, QString::fromLatin1(id)}, {u"orderNumber"_s, QString::fromLatin1(number)},
            {u"finishedProductName"_s, QString::fromUtf16(product)}, {u"quantity"_s, qty},
            {u"status"_s, QString::fromLatin1(status)}, {u"orderDate"_s, day(-ago)}});
    };
    // One order for each status. Only this one and the next can be completed; the other two get
    // the 409.
    order("mo-1", "MO-0107", u"পোলো শার্ট", 250, "draft", 0);
    order("mo-2", "MO-0105", u"জিন্স প্যান্ট", 120, "in_progress", 2);
    order("mo-3", "MO-0101", u"Kids T-shirt", 12.4, "completed", 7);
    order("mo-4", "MO-0099", u"পোলো শার্ট", 40, "cancelled", 12);
}

} // namespace brovan::test
