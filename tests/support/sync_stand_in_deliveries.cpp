// The stand-in's deliveries, leads and projects (plain collections whose new records
// take the server's starting state), and the dealer distribution hub: dashboard figures
// computed from the book, the dues list, orders by status, delivering an order and
// taking a dealer's payment, each payment request id booked once.
#include "support/sync_stand_in.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace sync_stand_in_deliveries {
// The status goes into the body as statusCode too, so a reader of the JSON alone sees the same
// number as the HTTP status.
ScriptedResponse refusal(int status, const QString& message)
{
    return ScriptedResponse::json(status, QJsonObject{{u"message"_s, message}, {u"statusCode"_s, status}});
}
} // namespace sync_stand_in_deliveries

void SyncStandIn::mapDeliveries()
{
    mapCollection("/delivery", "deliveries");
    mapCollection("/projects", "projects");
}

// Runs fn while m_mutex is held, so fn can change several parts of the book as one step. The
// reference is meant for use inside fn, because the lock ends with the call.
void SyncStandIn::withDistribution(const std::function<void(DistributionBook&)>& fn)
{
    std::lock_guard lock(m_mutex);
    fn(*m_distribution);
}

// Answers what it recognises and returns nullopt for the rest, leaving those requests to the
// caller. It reads the book without locking, although withDistribution locks m_mutex for the same
// data, so the mutex has to be held on entry.
std::optional<ScriptedResponse> SyncStandIn::handleDeliveries(const RecordedRequest& request, const std::string& path)
{
    using sync_stand_in_deliveries::refusal;
    if (request.method == "POST" && (path == "/delivery" || path == "/projects" || path == "/crm/leads")) {
        QJsonObject body = request.json().object();
        const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
        if (!requestId.empty() && m_byRequestId.count(requestId))
            return std::nullopt; // a repeat: the first answer again
        const QString key = path == "/crm/leads" ? u"stage"_s : u"status"_s;
        // The starting state is filled in just when the key is absent; a key sent as null or as
        // empty text counts as present and stays.
        if (!body.contains(key))
            body.insert(key, path == "/delivery" ? u"pending"_s : path == "/projects" ? u"planning"_s : u"new"_s);
        return handleLocked(request.method, path, body);
    }
    if (path.rfind("/distribution", 0) != 0)
        return std::nullopt;
    DistributionBook& book = *m_distribution;
    if (request.method == "GET" && path == "/distribution/dashboard") {
        double receivable = 0;
        QJsonArray top;
        for (const QJsonValue& d : book.dealers) {
            const QJsonObject o = d.toObject();
            // Negative balances count here, while the receivables list below skips them, so the
            // two totals can differ: balances of 500 and -200 give 300 here and 500 there.
            receivable += o.value(u"currentBalance"_s).toDouble();
            top.append(QJsonObject{{u"name"_s, o.value(u"name"_s)}, {u"area"_s, o.value(u"area"_s)},
                {u"totalSales"_s, o.value(u"totalSales"_s)}, {u"currentBalance"_s, o.value(u"currentBalance"_s)}});
        }
        int pending = 0;
        for (const QJsonValue& o : book.orders)
            pending += o.toObject().value(u"status"_s).toString() == u"pending"_s ? 1 : 0;
        return ScriptedResponse::json(QJsonObject{{u"data"_s,
            QJsonObject{{u"activeDistributors"_s, book.dealers.size()}, {u"pendingOrders"_s, pending},
                {u"totalReceivable"_s, receivable}, {u"monthSales"_s, book.monthSales}, {u"topDealers"_s, top}}}});
    }
    if (request.method == "GET" && path == "/distribution/receivables") {
        QJsonArray owing;
        double total = 0;
        int over = 0;
        for (const QJsonValue& d : book.dealers) {
            const QJsonObject o = d.toObject();
            const double balance = o.value(u"currentBalance"_s).toDouble();
            if (balance <= 0)
                continue;
            owing.append(o);
            total += balance;
            const double limit = o.value(u"creditLimit"_s).toDouble();
            // A limit of 0 or a missing one means no limit. A balance equal to the limit is not
            // over it: 1000 against 1000 adds 0, 1000.01 adds 1.
            over += limit > 0 && balance > limit ? 1 : 0;
        }
        return ScriptedResponse::json(QJsonObject{{u"data"_s,
            QJsonObject{{u"distributors"_s, owing}, {u"overLimitCount"_s, over}, {u"totalReceivable"_s, total}}}});
    }
    if (request.method == "GET" && path == "/distribution/orders") {
        const auto status = request.query.find("status");
        QJsonArray out;
        for (const QJsonValue& o : book.orders)
            if (status == request.query.end()
                || o.toObject().value(u"status"_s).toString().toStdString() == status->second)
                out.append(o);
        // The server's paged envelope inside the envelope.
        return ScriptedResponse::json(QJsonObject{{u"data"_s,
            QJsonObject{{u"data"_s, out}, {u"meta"_s, QJsonObject{{u"total"_s, out.size()}}}}}});
    }
    // The prefix has 21 characters and the suffix 8, so a size above 29 leaves room for an id.
    // Without that test "/distribution/orders/deliver" would pass, as its one slash serves both
    // ends, and the length 28 - 29 would wrap round. "/distribution/orders/o-1/deliver" has 32
    // characters and gives the id "o-1".
    if (request.method == "POST" && path.rfind("/distribution/orders/", 0) == 0 && path.size() > 29
        && path.compare(path.size() - 8, 8, "/deliver") == 0) {
        const QString id = QString::fromStdString(path.substr(21, path.size() - 21 - 8));
        for (qsizetype i = 0; i < book.orders.size(); ++i) {
            QJsonObject o = book.orders[i].toObject();
            if (o.value(u"id"_s).toString() != id)
                continue;
            if (o.value(u"status"_s).toString() != u"pending"_s)
                return refusal(409, u"Only a pending order can be delivered"_s);
            o.insert(u"status"_s, u"delivered"_s);
            // toObject gave a copy, so the changed order has to be put back into the array.
            book.orders[i] = o;
            return ScriptedResponse::json(QJsonObject{{u"data"_s, o}});
        }
        return refusal(404, u"Order not found"_s);
    }
    if (request.method == "POST" && path == "/distribution/payments") {
        const QJsonObject body = request.json().object();
        const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
        if (!requestId.empty()) {
            // The lookup comes before the checks on amount and dealer, and it uses the same map as
            // the collection posts above, so a request id must be unique across both kinds.
            const auto seen = m_byRequestId.find(requestId);
            if (seen != m_byRequestId.end())
                return seen->second; // taken already: the same answer, nothing booked again
        }
        const double amount = body.value(u"amount"_s).toDouble();
        // Written as a negation so that NaN is refused along with zero, negative and missing
        // amounts.
        if (!(amount > 0))
            return refusal(400, u"amount must be above 0"_s);
        for (qsizetype i = 0; i < book.dealers.size(); ++i) {
            QJsonObject d = book.dealers[i].toObject();
            if (d.value(u"id"_s).toString() != body.value(u"distributorId"_s).toString())
                continue;
            // Paying more than is owed takes the balance below zero: 300 owed and 500 paid leaves
            // -200, and the dealer then drops out of the receivables list.
            d.insert(u"currentBalance"_s, d.value(u"currentBalance"_s).toDouble() - amount);
            book.dealers[i] = d;
            book.payments.append(body);
            ScriptedResponse r = ScriptedResponse::json(201, QJsonObject{{u"data"_s, body}});
            // A refusal is not remembered, so a corrected request may use the same id again.
            if (!requestId.empty())
                m_byRequestId[requestId] = r;
            return r;
        }
        return refusal(404, u"Distributor not found"_s);
    }
    return std::nullopt;
}

} // namespace brovan::test
