// The stand-in's restaurant: tables, orders and their items (each item logged as a row
// of "restaurant_order_items" under its order's id, so the change log brings it home),
// the kitchen-status PATCH with its two refusals (409 "KOT_STATUS_CONFLICT" for a ticket
// moved backwards, 400 for an order that is no longer running), item voids, and the
// settlement: idempotent by its client request id, it bills the order, frees its table
// and answers with the invoice id, the total, change and due.
#include "support/stand_in_clock.h"
#include "support/sync_stand_in.h"

#include <QDate>
#include <QJsonArray>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace sync_stand_in_restaurant {

// Orders the kitchen statuses so a PATCH can tell forward from backward. "pending", an empty
// string and any unknown word all rank 0, so from "preparing" (1) or "served" (2) none of them is
// accepted.
int kotRank(const QString& s)
{
    if (s == u"preparing"_s)
        return 1;
    if (s == u"served"_s)
        return 2;
    return 0;
}

// Says that only a running order can be changed. Settling, adding an item, voiding and the kitchen
// PATCH all send it with their 400 once the order's status is no longer "open".
const QString notRunning = u"শুধু চলমান অর্ডারে পরিবর্তন করা যায়"_s;

ScriptedResponse refusal(int status, const QJsonObject& body)
{
    return ScriptedResponse::json(status, body);
}

} // namespace sync_stand_in_restaurant

using namespace sync_stand_in_restaurant;

void SyncStandIn::mapRestaurant()
{
    mapCollection("/restaurant/tables", "restaurant_tables");
    mapCollection("/restaurant/orders", "restaurant_orders");
    mapCollection("/restaurant/order-items", "restaurant_order_items");
}

// Takes the lock itself and returns a copy, so a test can walk the ids, in the order they were
// voided, while requests go on being answered.
std::vector<std::string> SyncStandIn::restaurantVoids() const
{
    std::lock_guard lock(m_mutex);
    return m_restaurantVoids;
}

// Counts only settlements that went through: a refusal or a replay by client request id returns
// before the counter is raised.
int SyncStandIn::restaurantSettlements() const
{
    std::lock_guard lock(m_mutex);
    return m_restaurantSettlements;
}

// The order's figures from its items, as the server keeps them.
void SyncStandIn::repriceRestaurantOrder(const std::string& orderId)
{
    const auto order = m_records.find(orderId);
    if (order == m_records.end())
        return;
    // Summed afresh from the stored items, so callers must add or erase the item's record before
    // calling. With 2 × 150 and 1 × 80, a discount of 30 and a delivery charge of 50, the subtotal
    // is 380 and the total 400.
    double subtotal = 0;
    for (const auto& [id, r] : m_records)
        if (r.collection == "/restaurant/order-items" && r.body.value(u"orderId"_s).toString().toStdString() == orderId)
            subtotal += r.body.value(u"quantity"_s).toDouble() * r.body.value(u"unitPrice"_s).toDouble();
    // A reference into the stored record: the inserts change the order itself, and the write
    // logged afterwards carries the new figures. A missing discount or delivery charge reads as 0.
    QJsonObject& o = order->second.body;
    o.insert(u"subtotal"_s, subtotal);
    o.insert(u"totalAmount"_s,
        subtotal - o.value(u"discount"_s).toDouble() + o.value(u"deliveryCharge"_s).toDouble());
    recordWrite("/restaurant/orders", orderId, o, false);
}

// Expects the caller to hold the lock, as it reads and changes the records without taking it. An
// empty optional means that no branch here answers this path and method.
std::optional<ScriptedResponse> SyncStandIn::handleRestaurant(const RecordedRequest& request, const std::string& path)
{
    if (path.rfind("/restaurant/", 0) != 0)
        return std::nullopt;
    // Captures the order id, the item id and "/void". "/restaurant/orders/srv-4/items/srv-9/void"
    // gives "srv-4", "srv-9" and "/void"; on the bare items path the last two are empty, which is
    // how adding an item is told from changing one.
    static const QRegularExpression itemsPath(uR"(^/restaurant/orders/([^/]+)/items(?:/([^/]+)(/void)?)?$)"_s);
    static const QRegularExpression settlePath(uR"(^/restaurant/orders/([^/]+)/settle$)"_s);
    if (auto admin = handleRestaurantAdmin(request, path))
        return admin;
    const QString p = QString::fromStdString(path);
    QJsonObject body = request.json().object();

    if (request.method == "POST" && (path == "/restaurant/orders" || path == "/restaurant/tables")) {
        // A new order is running; a table is free and in use.
        if (path == "/restaurant/orders") {
            // Set whatever the client sent, since items and settlement are accepted only while the
            // status is "open". The order number reads the id counter without advancing it: at 12
            // the order becomes "R-12".
            body.insert(u"status"_s, u"open"_s);
            body.insert(u"orderNumber"_s, u"R-"_s + QString::number(m_nextId));
            // Gives a new order all four figures before it has any item. Values the client sent
            // are kept, though the first item added recomputes the subtotal and the total.
            for (const char16_t* key : {u"subtotal", u"discount", u"deliveryCharge", u"totalAmount"})
                if (!body.contains(QString::fromUtf16(key)))
                    body.insert(QString::fromUtf16(key), 0);
        } else {
            if (!body.contains(u"status"_s))
                body.insert(u"status"_s, u"free"_s);
            body.insert(u"isActive"_s, true);
        }
        return handleLocked(request.method, path, body);
    }

    if (const auto m = settlePath.match(p); m.hasMatch() && request.method == "POST") {
        const std::string orderId = m.captured(1).toStdString();
        const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
        // Looked up before the status check: after the first settlement the order is "billed", so
        // a retry would otherwise get a 400 instead of its answer. Added items use the same map,
        // so a request id must be unique across both kinds of request.
        if (!requestId.empty())
            if (const auto seen = m_byRequestId.find(requestId); seen != m_byRequestId.end())
                return seen->second; // the same settlement again: nothing billed twice
        const auto order = m_records.find(orderId);
        // Records of every collection share one map keyed by id, so finding the id is not enough:
        // it could belong to a table or an item.
        if (order == m_records.end() || order->second.collection != "/restaurant/orders")
            return refusal(404, {{u"message"_s, u"order not found"_s}});
        QJsonObject& o = order->second.body;
        if (o.value(u"status"_s).toString() != u"open"_s)
            return refusal(400, {{u"message"_s, notRunning}});
        double subtotal = 0;
        for (const auto& [id, r] : m_records)
            if (r.collection == "/restaurant/order-items" && r.body.value(u"orderId"_s).toString().toStdString() == orderId)
                subtotal += r.body.value(u"quantity"_s).toDouble() * r.body.value(u"unitPrice"_s).toDouble();
        // A negative discount becomes 0 and one above the subtotal is cut to it. The figure comes
        // from the settlement's body alone, so leaving it out means 0 even if the order carried a
        // discount before.
        const double discount = std::clamp(body.value(u"discount"_s).toDouble(), 0.0, subtotal);
        const double rate = m_settings.value(u"restaurantServiceChargeRate"_s).toDouble();
        const double after = subtotal - discount;
        // The rate is a percentage, so the rounded product is already in hundredths. With 475
        // after discount and a rate of 7.5, 3562.5 rounds to 3563, giving a charge of 35.63. Order
        // types other than "dine_in" pay none.
        const double service = o.value(u"orderType"_s).toString() == u"dine_in"_s && rate > 0
            ? std::round(after * rate) / 100.0
            : 0.0;
        const double total = std::round((after + service + o.value(u"deliveryCharge"_s).toDouble()) * 100) / 100;
        double tendered = 0;
        for (const QJsonValue& v : body.value(u"payments"_s).toArray())
            tendered += v.toObject().value(u"amount"_s).toDouble();
        // What is applied never exceeds the total; the rest is change. For a total of 530.63,
        // paying 600 applies 530.63 and gives 69.37 back, while paying 500 applies 500 and leaves
        // 30.63 due.
        const double applied = std::min(tendered, total);
        const double due = std::max(0.0, std::round((total - tendered) * 100) / 100);
        // The last refusal, placed before the first write: a refused settlement leaves the order
        // open, uses up no id and is not remembered, so the same request id can be sent again with
        // a contact or more money.
        if (due > 0 && body.value(u"contactId"_s).toString().isEmpty())
            return refusal(400, {{u"message"_s, QJsonArray{u"contactId is required for a due"_s, u"payments are short"_s}}});
        const QString invoiceId = u"srv-"_s + QString::number(m_nextId++);
        // These inserts change the stored order. The total now includes the service charge, which
        // repriceRestaurantOrder does not add; leaving "open" keeps it in place, because item
        // changes that would reprice the order are refused from here on.
        o.insert(u"status"_s, u"billed"_s);
        o.insert(u"discount"_s, discount);
        o.insert(u"totalAmount"_s, total);
        o.insert(u"invoiceId"_s, invoiceId);
        recordWrite("/restaurant/orders", orderId, o, false);
        const std::string tableId = o.value(u"tableId"_s).toString().toStdString();
        // An order without a table, or whose table has no record, is billed all the same and this
        // step is skipped.
        if (const auto table = m_records.find(tableId); !tableId.empty() && table != m_records.end()) {
            table->second.body.insert(u"status"_s, u"free"_s);
            recordWrite("/restaurant/tables", tableId, table->second.body, false);
        }
        ++m_restaurantSettlements;
        // The lines are copied into the bill because the reports read the bills alone, not the
        // order or its items. Each line's total is quantity times unit price, before discount,
        // service and delivery.
        QJsonArray billItems;
        for (const auto& [id, r] : m_records)
            if (r.collection == "/restaurant/order-items" && r.body.value(u"orderId"_s).toString().toStdString() == orderId)
                billItems.append(QJsonObject{{u"name"_s, r.body.value(u"name"_s)}, {u"qty"_s, r.body.value(u"quantity"_s)},
                    {u"total"_s, r.body.value(u"quantity"_s).toDouble() * r.body.value(u"unitPrice"_s).toDouble()}});
        // Dated by the company's own day in its time zone, as ISO text, which the reports parse
        // for their range and sort as plain strings.
        m_restaurantBook->bills.append(QJsonObject{{u"date"_s, companyToday(companyZone(m_settings)).toString(Qt::ISODate)},
            {u"orderType"_s, o.value(u"orderType"_s)}, {u"total"_s, total}, {u"waiterId"_s, o.value(u"waiterId"_s)},
            {u"waiterName"_s, o.value(u"waiterName"_s)}, {u"items"_s, billItems}});
        QJsonObject answer{{u"invoiceId"_s, invoiceId}, {u"total"_s, total}, {u"tendered"_s, tendered},
            {u"appliedAmount"_s, applied}, {u"changeAmount"_s, std::max(0.0, std::round((tendered - total) * 100) / 100)},
            {u"dueAmount"_s, due}, {u"order"_s, o}};
        ScriptedResponse r = ScriptedResponse::json(200, QJsonObject{{u"data"_s, answer}});
        // The whole response is kept, so a retry gets the same invoice id and figures. A request
        // without an id is not remembered.
        if (!requestId.empty())
            m_byRequestId[requestId] = r;
        return r;
    }

    const auto m = itemsPath.match(p);
    if (!m.hasMatch())
        return std::nullopt;
    const std::string orderId = m.captured(1).toStdString();
    const auto order = m_records.find(orderId);
    if (order == m_records.end() || order->second.collection != "/restaurant/orders")
        return refusal(404, {{u"message"_s, u"order not found"_s}});
    // Only worked out here and checked later in each branch, because a repeated add or a repeated
    // void must still get its earlier answer after the order has been billed.
    const bool running = order->second.body.value(u"status"_s).toString() == u"open"_s;
    const std::string itemId = m.captured(2).toStdString();

    if (itemId.empty() && request.method == "POST") {
        const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
        if (!requestId.empty())
            if (const auto seen = m_byRequestId.find(requestId); seen != m_byRequestId.end())
                return seen->second;
        if (!running)
            return refusal(400, {{u"message"_s, notRunning}});
        // Drawn from the same counter as the invoice ids, so an item and an invoice cannot end up
        // with the same "srv-" id.
        const std::string id = "srv-" + std::to_string(m_nextId++);
        QJsonObject item = body;
        // The request id serves only to recognise a retry, so it stays out of the stored row and
        // goes back in the answer alone.
        item.remove(u"clientRequestId"_s);
        item.insert(u"id"_s, QString::fromStdString(id));
        item.insert(u"orderId"_s, QString::fromStdString(orderId));
        // The server keeps a line's name as its product name, as every line's row has it.
        item.insert(u"productName"_s, item.value(u"name"_s));
        if (!item.contains(u"kotStatus"_s))
            item.insert(u"kotStatus"_s, u"pending"_s);
        // Rounded to two decimals for the line: 0.25 × 99.5 is 24.875 and is kept as 24.88. The
        // order's subtotal multiplies quantity and price again instead of adding up these rounded
        // figures.
        item.insert(u"lineTotal"_s, std::round(item.value(u"quantity"_s).toDouble() * item.value(u"unitPrice"_s).toDouble() * 100) / 100);
        m_records[id] = Record{id, "/restaurant/order-items", item};
        ++m_createAttempts;
        recordWrite("/restaurant/order-items", id, item, false);
        repriceRestaurantOrder(orderId);
        // The outer id is the order's. The new item's id sits under "items" beside the request id,
        // so the client can match it to the line it sent.
        ScriptedResponse r = ScriptedResponse::json(201,
            QJsonObject{{u"data"_s, QJsonObject{{u"id"_s, QString::fromStdString(orderId)},
                                        {u"items"_s, QJsonArray{QJsonObject{{u"id"_s, QString::fromStdString(id)},
                                                         {u"clientRequestId"_s, QString::fromStdString(requestId)}}}}}}});
        if (!requestId.empty())
            m_byRequestId[requestId] = r;
        return r;
    }
    const auto item = m_records.find(itemId);
    // A void erases the item's record, so this list is the only trace that the id once existed. It
    // is consulted before the lookup, which would otherwise turn a repeated void into a 404.
    const bool voided = std::find(m_restaurantVoids.begin(), m_restaurantVoids.end(), itemId) != m_restaurantVoids.end();
    if (!m.captured(3).isEmpty() && request.method == "POST") {
        if (voided) // voided already: the same answer, no second void
            return ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"ok"_s, true}}}});
        if (item == m_records.end() || item->second.collection != "/restaurant/order-items")
            return refusal(404, {{u"message"_s, u"item not found"_s}});
        if (!running)
            return refusal(400, {{u"message"_s, notRunning}});
        m_restaurantVoids.push_back(itemId);
        // Logged as a removal, with an empty body. The record must be erased before repricing, or
        // the voided item would still count in the subtotal; the iterator is not used after the
        // erase.
        recordWrite("/restaurant/order-items", itemId, {}, true);
        m_records.erase(item);
        repriceRestaurantOrder(orderId);
        return ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"ok"_s, true}}}});
    }
    if (request.method == "PATCH" && !itemId.empty()) {
        if (item == m_records.end() || item->second.collection != "/restaurant/order-items")
            return refusal(404, {{u"message"_s, u"item not found"_s}});
        if (!running)
            return refusal(400, {{u"message"_s, notRunning}});
        QJsonObject& it = item->second.body;
        const QString current = it.value(u"kotStatus"_s).toString();
        if (body.contains(u"kotStatus"_s)) {
            const QString wanted = body.value(u"kotStatus"_s).toString();
            // Checked before anything is merged, so a refused PATCH leaves the item as it was. An
            // equal rank passes, which lets the same status be sent twice, and the refusal tells
            // the client where the ticket stands.
            if (kotRank(wanted) < kotRank(current))
                return refusal(409, {{u"code"_s, u"KOT_STATUS_CONFLICT"_s},
                                        {u"message"_s, u"the ticket has moved on"_s}, {u"currentKotStatus"_s, current}});
        }
        // Only the keys sent are overwritten; the item's other fields stay.
        for (auto k = body.begin(); k != body.end(); ++k)
            it.insert(k.key(), k.value());
        recordWrite("/restaurant/order-items", itemId, it, false);
        return ScriptedResponse::json(200, QJsonObject{{u"data"_s, it}});
    }
    return std::nullopt;
}

// Runs the function under the lock, so it can seed or inspect the book between requests. The
// reference must not be kept after the call, and the function should not call the locking
// accessors above.
void SyncStandIn::withRestaurant(const std::function<void(RestaurantBook&)>& fn)
{
    std::lock_guard lock(m_mutex);
    fn(*m_restaurantBook);
}

// The menu's facts, the modifier catalogue and the bookings: server-only, answered from
// the book (the caller holds the lock).
std::optional<ScriptedResponse> SyncStandIn::handleRestaurantAdmin(const RecordedRequest& request, const std::string& path)
{
    RestaurantBook& b = *m_restaurantBook;
    const QString p = QString::fromStdString(path);
    const QJsonObject body = request.json().object();
    const auto ok = [](const QJsonValue& v) { return ScriptedResponse::json(200, QJsonObject{{u"data"_s, v}}); };
    const auto missing = [] { return refusal(404, {{u"message"_s, u"not found"_s}}); };
    // One counter in the book serves every prefix: at 5, a new group is "mg-5" and an option added
    // next is "mo-6".
    const auto newId = [&b](const char* prefix) { return QString::fromLatin1(prefix) + QString::number(b.nextId++); };

    if (path == "/restaurant/menu-meta" && request.method == "GET") {
        QJsonArray rows;
        for (auto it = b.menuMeta.begin(); it != b.menuMeta.end(); ++it)
            rows.append(it.value());
        return ok(rows);
    }
    if (p.startsWith(u"/restaurant/menu-meta/"_s) && request.method == "PUT") {
        // 22 is the length of "/restaurant/menu-meta/", so the rest is the product id. A product
        // without a row starts from an empty object, so the PUT creates as well as updates; keys
        // not sent are kept.
        const QString productId = p.mid(22);
        QJsonObject row = b.menuMeta.value(productId).toObject();
        row.insert(u"productId"_s, productId);
        for (auto k = body.begin(); k != body.end(); ++k)
            row.insert(k.key(), k.value());
        b.menuMeta.insert(productId, row);
        return ok(row);
    }
    if (path == "/restaurant/modifiers" && request.method == "GET")
        return ok(QJsonObject{{u"groups"_s, b.modifierGroups}});

    static const QRegularExpression groupPath(uR"(^/restaurant/modifier-groups(?:/([^/]+)(/options)?)?$)"_s);
    static const QRegularExpression optionPath(uR"(^/restaurant/modifier-options/([^/]+)$)"_s);
    if (const auto m = groupPath.match(p); m.hasMatch()) {
        const QString groupId = m.captured(1);
        // The array hands out copies, so the branches below edit a copy of the group and put it
        // back at this index; without the replace, a change would be lost.
        int at = -1;
        for (int i = 0; i < b.modifierGroups.size(); ++i)
            if (b.modifierGroups.at(i).toObject().value(u"id"_s).toString() == groupId)
                at = i;
        if (groupId.isEmpty() && request.method == "POST") {
            QJsonObject g = body;
            g.insert(u"id"_s, newId("mg-"));
            // A new group starts with no options, even if the body lists some; they are added one
            // by one through its "/options" path.
            g.insert(u"options"_s, QJsonArray());
            b.modifierGroups.append(g);
            return ScriptedResponse::json(201, QJsonObject{{u"data"_s, g}});
        }
        if (at < 0)
            return missing();
        QJsonObject g = b.modifierGroups.at(at).toObject();
        if (!m.captured(2).isEmpty() && request.method == "POST") {
            QJsonObject o = body;
            o.insert(u"id"_s, newId("mo-"));
            QJsonArray options = g.value(u"options"_s).toArray();
            options.append(o);
            g.insert(u"options"_s, options);
            b.modifierGroups.replace(at, g);
            return ScriptedResponse::json(201, QJsonObject{{u"data"_s, o}});
        }
        if (request.method == "PATCH") {
            for (auto k = body.begin(); k != body.end(); ++k)
                g.insert(k.key(), k.value());
            b.modifierGroups.replace(at, g);
            return ok(g);
        }
        if (request.method == "DELETE") {
            b.modifierGroups.removeAt(at);
            return ok(QJsonObject{{u"ok"_s, true}});
        }
        return std::nullopt;
    }
    if (const auto m = optionPath.match(p); m.hasMatch()) {
        // The path names the option but not its group, so all groups are searched. A change is
        // written back through two levels of copies, options into group and group into book.
        // Removing inside the loop is fine because the method returns at once.
        for (int gi = 0; gi < b.modifierGroups.size(); ++gi) {
            QJsonObject g = b.modifierGroups.at(gi).toObject();
            QJsonArray options = g.value(u"options"_s).toArray();
            for (int oi = 0; oi < options.size(); ++oi) {
                QJsonObject o = options.at(oi).toObject();
                if (o.value(u"id"_s).toString() != m.captured(1))
                    continue;
                if (request.method == "DELETE") {
                    options.removeAt(oi);
                } else {
                    for (auto k = body.begin(); k != body.end(); ++k)
                        o.insert(k.key(), k.value());
                    options.replace(oi, o);
                }
                g.insert(u"options"_s, options);
                b.modifierGroups.replace(gi, g);
                return ok(o);
            }
        }
        return missing();
    }

    // The reports sum the settled bills of the days asked for, both ends included.
    if ((path == "/restaurant/reports" || path == "/restaurant/reports/waiter") && request.method == "GET") {
        const QDate from = QDate::fromString(request.param("from"), Qt::ISODate);
        const QDate to = QDate::fromString(request.param("to"), Qt::ISODate);
        if (!from.isValid() || !to.isValid())
            return refusal(400, {{u"message"_s, u"from and to are required"_s}});
        std::vector<QJsonObject> bills;
        for (const QJsonValue& v : b.bills) {
            const QDate day = QDate::fromString(v.toObject().value(u"date"_s).toString(), Qt::ISODate);
            if (day >= from && day <= to)
                bills.push_back(v.toObject());
        }
        if (path == "/restaurant/reports/waiter") {
            // The map sorts by waiter id, so this list keeps the order in which waiters first
            // appear. The stable sort by sales then leaves equal waiters in that order. Bills
            // without a waiter share one row under the empty key.
            QStringList order;
            QMap<QString, QJsonObject> byWaiter;
            for (const QJsonObject& bill : bills) {
                const QString key = bill.value(u"waiterId"_s).toString();
                if (!byWaiter.contains(key)) {
                    order << key;
                    byWaiter.insert(key, QJsonObject{{u"waiterId"_s, bill.value(u"waiterId"_s)},
                        {u"waiterName"_s, bill.value(u"waiterName"_s)}, {u"orderCount"_s, 0}, {u"totalSales"_s, 0}});
                }
                QJsonObject& w = byWaiter[key];
                w.insert(u"orderCount"_s, w.value(u"orderCount"_s).toInt() + 1);
                w.insert(u"totalSales"_s, w.value(u"totalSales"_s).toDouble() + bill.value(u"total"_s).toDouble());
            }
            std::vector<QJsonObject> sorted;
            for (const QString& key : order)
                sorted.push_back(byWaiter.value(key));
            std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject& a, const QJsonObject& c) {
                return a.value(u"totalSales"_s).toDouble() > c.value(u"totalSales"_s).toDouble();
            });
            QJsonArray rows;
            for (const QJsonObject& w : sorted)
                rows.append(w);
            return ok(QJsonObject{{u"rows"_s, rows}});
        }
        double total = 0;
        QStringList types, days, dishes;
        QMap<QString, QJsonObject> byType, byDay, byDish;
        // One tally for all three groupings: the first sight of a key records its place and makes
        // a zero row, later ones add to it. Types and days count 1 per bill, dishes count the
        // quantity sold.
        const auto add = [](QStringList& order, QMap<QString, QJsonObject>& map, const QString& key, const char* keyName,
                             const char* countName, double count, double amount) {
            if (!map.contains(key)) {
                order << key;
                map.insert(key, QJsonObject{{QString::fromLatin1(keyName), key}, {QString::fromLatin1(countName), 0}, {u"total"_s, 0}});
            }
            QJsonObject& row = map[key];
            row.insert(QString::fromLatin1(countName), row.value(QString::fromLatin1(countName)).toDouble() + count);
            row.insert(u"total"_s, row.value(u"total"_s).toDouble() + amount);
        };
        for (const QJsonObject& bill : bills) {
            const double amount = bill.value(u"total"_s).toDouble();
            total += amount;
            add(types, byType, bill.value(u"orderType"_s).toString(), "orderType", "count", 1, amount);
            add(days, byDay, bill.value(u"date"_s).toString(), "date", "count", 1, amount);
            // Dishes are grouped by name. Their amounts are the bill's line totals, so they need
            // not add up to the sales total, which has discount, service and delivery in it.
            for (const QJsonValue& item : bill.value(u"items"_s).toArray())
                add(dishes, byDish, item.toObject().value(u"name"_s).toString(), "name", "qty",
                    item.toObject().value(u"qty"_s).toDouble(), item.toObject().value(u"total"_s).toDouble());
        }
        std::sort(days.begin(), days.end());
        const auto rowsOf = [](const QStringList& order, const QMap<QString, QJsonObject>& map) {
            QJsonArray rows;
            for (const QString& key : order)
                rows.append(map.value(key));
            return rows;
        };
        // Ranked by quantity, not by money, with ties left in the order first sold. The cut to ten
        // must come after this sort, or it would keep the earliest dishes instead of the best
        // sellers.
        std::stable_sort(dishes.begin(), dishes.end(), [&byDish](const QString& a, const QString& c) {
            return byDish.value(a).value(u"qty"_s).toDouble() > byDish.value(c).value(u"qty"_s).toDouble();
        });
        while (dishes.size() > 10)
            dishes.removeLast();
        const QJsonArray topItems = rowsOf(dishes, byDish);
        const int count = int(bills.size());
        // With no bills the average is 0 instead of a division by zero. Three bills totalling 1000
        // give 333.33.
        return ok(QJsonObject{{u"salesTotal"_s, total}, {u"orderCount"_s, count},
            {u"avgOrder"_s, count == 0 ? 0.0 : std::round(total / count * 100) / 100}, {u"byType"_s, rowsOf(types, byType)},
            {u"byDay"_s, rowsOf(days, byDay)}, {u"topItems"_s, topItems}});
    }

    if (path == "/restaurant/reservations") {
        if (request.method == "GET")
            return ok(b.reservations);
        if (request.method == "POST") {
            if (body.value(u"customerName"_s).toString().trimmed().isEmpty())
                return refusal(400, {{u"message"_s, u"customerName is required"_s}});
            // A booking starts as "pending" whatever status the body carries; the PATCH below is
            // what moves it on.
            QJsonObject r = body;
            r.insert(u"id"_s, newId("res-"));
            r.insert(u"status"_s, u"pending"_s);
            b.reservations.append(r);
            return ScriptedResponse::json(201, QJsonObject{{u"data"_s, r}});
        }
    }
    if (p.startsWith(u"/restaurant/reservations/"_s) && request.method == "PATCH") {
        const QString id = p.mid(25);
        for (int i = 0; i < b.reservations.size(); ++i) {
            QJsonObject r = b.reservations.at(i).toObject();
            if (r.value(u"id"_s).toString() != id)
                continue;
            // Only the status is taken from the body; other keys sent with it are ignored, unlike
            // in the PATCH of a modifier group.
            r.insert(u"status"_s, body.value(u"status"_s));
            b.reservations.replace(i, r);
            return ok(r);
        }
        return missing();
    }
    // Order and table paths end up here, and handleRestaurant then goes on to its own branches.
    return std::nullopt;
}

} // namespace brovan::test
