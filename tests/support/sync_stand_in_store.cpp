// The stand-in's online store: orders with their lines, coupons, brands, reviews, store
// customers, affiliate commissions and withdrawals are server tables fed by the change
// log. A product's variants are records under the product and rows of
// "product_variants" (their product named by "product_id"); a variant's stock command
// moves its "currentStock". A coupon's toggle flips its flag, a withdrawal's decision
// becomes its status, the affiliate terms and every save of the store profile land on
// the one store record, which has an id (the device keeps it as the store's server id).
#include "support/sync_stand_in.h"

#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace sync_stand_in_store {

// A string shorter than the prefix is compared by what it has, so it simply does not match; no
// length check is needed first.
bool startsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The size test comes first because the subtraction is unsigned: with a string shorter than the
// suffix it would wrap round to a huge position and compare() would throw.
bool endsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Splits a path at its slashes and leaves each step as it was sent, with no percent-decoding.
// "/ecommerce/orders/o1/dispatch" gives four steps with the id at index 2. A trailing slash yields
// an empty last step, so such a path has one step more and fails the exact step counts in
// handleStore.
std::vector<std::string> storePathSteps(const std::string& path)
{
    std::vector<std::string> out;
    // Starts behind the leading slash, which would otherwise give an empty first step. An empty
    // path skips the loop and gives no steps.
    size_t at = 1;
    while (at <= path.size()) {
        const size_t next = path.find('/', at);
        out.push_back(path.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    return out;
}

ScriptedResponse answer(const QJsonObject& data, int status = 200)
{
    return ScriptedResponse::json(status, QJsonObject{{u"data"_s, data}});
}

} // namespace sync_stand_in_store

using namespace sync_stand_in_store;

void SyncStandIn::mapStore()
{
    mapCollection("/ecommerce/orders", "ecommerce_orders", "ecommerce_order_items", "order_id");
    mapCollection("/ecommerce/marketing/coupons", "ecommerce_coupons");
    mapCollection("/ecommerce/brands", "store_brands");
    mapCollection("/ecommerce/marketing/reviews", "product_reviews");
    mapCollection("/ecommerce/customers", "store_customers");
    mapCollection("/ecommerce/affiliate/commissions", "affiliate_commissions");
    mapCollection("/ecommerce/affiliate/withdrawals", "affiliate_withdrawals");
}

// Brings the variant's table row and the change log in line with its record. The row is built from
// the record as it stands now, so call this after the record was changed. Unless removed is set,
// the record must exist: operator[] would otherwise create an empty one.
void SyncStandIn::logVariantRow(const std::string& id, bool removed)
{
    // A removal needs only the id: the record itself may be gone by now, so it is not read here.
    if (removed) {
        m_rows["product_variants"].erase(id);
        append("product_variants", "D", id, {});
        return;
    }
    const QJsonObject& body = m_records[id].body;
    QJsonObject row;
    for (auto it = body.begin(); it != body.end(); ++it)
        row.insert(snakeKey(it.key()), it.value());
    m_rows["product_variants"][id] = row;
    append("product_variants", "U", id, row);
}

// Publishes the store record as its table row and logs it as an update. A store without an id gets
// "store-1", and that is written back to m_store, so later saves keep the same row.
void SyncStandIn::logStoreRow()
{
    QJsonObject store = m_store.toObject();
    if (!store.contains(u"id"_s))
        store.insert(u"id"_s, u"store-1"_s);
    m_store = store;
    QJsonObject row;
    for (auto it = store.begin(); it != store.end(); ++it)
        row.insert(snakeKey(it.key()), it.value());
    const std::string id = store.value(u"id"_s).toString().toStdString();
    m_rows["ecommerce_stores"][id] = row;
    append("ecommerce_stores", "U", id, row);
}

// Answers the store writes that need more than plain record keeping and returns nullopt for the
// rest, GET requests included. It takes no lock itself, unlike storeAsRows, and passes the variant
// writes on to handleLocked.
std::optional<ScriptedResponse> SyncStandIn::handleStore(const RecordedRequest& request, const std::string& path)
{
    const std::string& method = request.method;
    if (method == "GET")
        return std::nullopt;
    const QJsonObject body = request.json().object();

    if (path == "/ecommerce/store" && method == "POST") {
        QJsonObject store = m_store.toObject();
        // Merges the sent members into the store: one left out keeps its value. The request id
        // belongs to the command and must not become a column of the store row.
        for (auto it = body.begin(); it != body.end(); ++it)
            if (it.key() != u"clientRequestId"_s)
                store.insert(it.key(), it.value());
        m_store = store;
        logStoreRow();
        // Answers from m_store and not from the local copy, because logStoreRow may just have
        // added the id.
        return answer(m_store.toObject());
    }
    if (path == "/ecommerce/affiliate/settings" && (method == "PUT" || method == "PATCH")) {
        QJsonObject store = m_store.toObject();
        // Only these three terms are taken over; other members of the body are ignored, so this
        // path cannot change the rest of the profile.
        for (const char* key : {"affiliateEnabled", "affiliateRate", "affiliateMinWithdrawal"})
            if (body.contains(QLatin1String(key)))
                store.insert(QLatin1String(key), body.value(QLatin1String(key)));
        m_store = store;
        logStoreRow();
        return answer(m_store.toObject());
    }

    const std::vector<std::string> steps = storePathSteps(path);
    // /ecommerce/marketing/coupons/{id}/toggle
    if (method == "PATCH" && steps.size() == 5 && startsWith(path, "/ecommerce/marketing/coupons/") && steps[4] == "toggle") {
        const auto rec = m_records.find(steps[3]);
        if (rec == m_records.end())
            return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"no such coupon"_s}});
        // A coupon without the flag counts as active, so its first toggle switches it off and the
        // second switches it on again.
        rec->second.body.insert(u"isActive"_s, !rec->second.body.value(u"isActive"_s).toBool(true));
        recordWrite(rec->second.collection, rec->first, rec->second.body, false);
        return answer(rec->second.body);
    }
    // /ecommerce/affiliate/withdrawals/{id}: the decision is the request's status.
    if ((method == "PATCH" || method == "PUT") && steps.size() == 4 && startsWith(path, "/ecommerce/affiliate/withdrawals/")) {
        const auto rec = m_records.find(steps[3]);
        if (rec == m_records.end())
            return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"no such request"_s}});
        QJsonObject& w = rec->second.body;
        // A request is decided once: after the first decision its status is no longer "pending",
        // and a second one gets 409 with the record unchanged.
        if (w.value(u"status"_s).toString() != u"pending"_s)
            return ScriptedResponse::json(409, QJsonObject{{u"message"_s, u"request already processed"_s}});
        // The decision arrives as "action" but is kept as "status", word for word.
        w.insert(u"status"_s, body.value(u"action"_s));
        if (body.contains(u"note"_s))
            w.insert(u"note"_s, body.value(u"note"_s));
        w.insert(u"processedAt"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        recordWrite(rec->second.collection, rec->first, w, false);
        return answer(w);
    }
    // /ecommerce/orders/{id}/dispatch: the courier takes it; the order is marked, as the
    // server notes the hand-over on the order.
    if (method == "POST" && steps.size() == 4 && startsWith(path, "/ecommerce/orders/") && steps[3] == "dispatch") {
        const auto rec = m_records.find(steps[2]);
        if (rec == m_records.end())
            return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"no such order"_s}});
        if (rec->second.body.value(u"status"_s).toString() == u"cancelled"_s)
            return ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"a cancelled order cannot be dispatched"_s}});
        // A missing count reads as 0, so the first dispatch makes it 1 and a repeated one 2. A
        // test can tell from it how often the courier was called.
        const int times = rec->second.body.value(u"dispatchCount"_s).toInt() + 1;
        rec->second.body.insert(u"dispatchCount"_s, times);
        return answer(QJsonObject{{u"orderId"_s, QString::fromStdString(steps[2])}, {u"dispatched"_s, true}});
    }
    // /inventory/products/{pid}/variants[/{vid}[/stock]]
    if (steps.size() >= 4 && steps[0] == "inventory" && steps[1] == "products" && steps[3] == "variants") {
        const std::string productId = steps[2];
        if (steps.size() == 6 && steps[5] == "stock" && method == "POST") {
            const auto rec = m_records.find(steps[4]);
            if (rec == m_records.end())
                return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"no such variant"_s}});
            QJsonObject& v = rec->second.body;
            const double q = body.value(u"quantity"_s).toDouble();
            // "set" states the stock, "subtract" takes the quantity off, "add" puts it on.
            const QString mode = body.value(u"mode"_s).toString();
            const double held = v.value(u"currentStock"_s).toDouble();
            // With 10 held and a quantity of 4, "set" gives 4, "subtract" gives 6, and "add" gives
            // 14. A missing or unknown mode adds as well.
            const double now = mode == u"set"_s ? q : mode == u"subtract"_s ? held - q : held + q;
            v.insert(u"currentStock"_s, now);
            logVariantRow(rec->first, false);
            return answer(v);
        }
        if (method == "POST" && steps.size() == 4) {
            QJsonObject sent = body;
            // The product comes from the path and replaces whatever the body says. It is stored on
            // the record because the variant's row needs it to name its product.
            sent.insert(u"productId"_s, QString::fromStdString(productId));
            ScriptedResponse r = handleLocked(method, path, sent);
            // The new variant's id is known only from the answer of handleLocked, so it is read
            // back out of the JSON under "data".
            const std::string id
                = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object().value(u"data"_s).toObject().value(u"id"_s).toString().toStdString();
            // A refused create has no id or no record; logging it would put an empty variant into
            // the table.
            if (!id.empty() && m_records.count(id))
                logVariantRow(id, false);
            return r;
        }
        if (steps.size() == 5 && (method == "PATCH" || method == "PUT" || method == "DELETE")) {
            const std::string id = steps[4];
            // Checked before the write is passed on, since a delete may take the record away. The
            // row is logged afterwards, so an edit is logged with its new values.
            if (!m_records.count(id))
                return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"no such variant"_s}});
            ScriptedResponse r = handleLocked(method, path, body);
            logVariantRow(id, method == "DELETE");
            return r;
        }
    }
    return std::nullopt;
}

// Puts the store and the variants already held into their tables and the change log, for data that
// was set up without going through the requests above. It takes the lock itself, so it must not be
// called with the lock held.
void SyncStandIn::storeAsRows()
{
    std::lock_guard lock(m_mutex);
    // Without this test logStoreRow would invent a store that has nothing but an id.
    if (m_store.isObject())
        logStoreRow();
    // The product id sits in the middle of a variant's collection path, so it is recognised by its
    // start and its end. logVariantRow looks up an id that exists, so it adds nothing to the
    // records during the loop.
    for (const auto& [id, rec] : m_records)
        if (startsWith(rec.collection, "/inventory/products/") && endsWith(rec.collection, "/variants"))
            logVariantRow(id, false);
}

} // namespace brovan::test
