// The stand-in's server sales orders and sales returns: the order list and record with
// their delivery state, confirmation, conversion to an invoice, deliveries and their
// reversal, the look-up of a past sale by its invoice number and the posting of a
// return. Every write that makes a document honours its client request id (a repeat
// gets the first answer and makes nothing), and order changes reach devices through the
// change log like any other write.
#include "core/utils/rounding.h"
#include "support/stand_in_clock.h"
#include "support/stand_in_taka_rate.h"
#include "support/sync_stand_in.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

const std::string standInOrders = "/sales/orders";
const std::string standInDeliveries = "/sales/deliveries";
const std::string standInInvoices = "/accounting/invoices";
const std::string standInReturns = "/pos/return";

std::vector<std::string> orderPathParts(const std::string& path)
{
    std::vector<std::string> out;
    for (const QString& s : QString::fromStdString(path).split(u'/', Qt::SkipEmptyParts))
        out.push_back(QUrl::fromPercentEncoding(s.toUtf8()).toStdString());
    return out;
}

ScriptedResponse orderRefusal(int status, const QString& message)
{
    return ScriptedResponse::json(status, QJsonObject{{u"message"_s, message}});
}

double orderMoney(double v)
{
    return Rounding::halfUp(v, 2);
}

// What `k` units of a sold line are worth back, in four-decimal steps as the sale worked
// the line out: a counter line from its share of the discounts kept as an amount, an
// invoice line from its billed unit (its price less its percent), as the return form
// works it out from the look-up's unit. A return sums its lines and rounds once, as the
// sale's total was, so a whole return gives back what was billed.
double returnedLineValue(const QJsonObject& line, double k)
{
    const double q = line.value(u"quantity"_s).toDouble();
    const double price = line.value(u"unitPrice"_s).toDouble();
    const double rate = std::max(0.0, line.value(u"vatRate"_s).toDouble());
    if (!(q > 0))
        return 0;
    if (line.contains(u"discountAmount"_s) && !line.contains(u"discountPct"_s)) {
        const double lineNet = Rounding::halfUp(q * price, 4) - line.value(u"discountAmount"_s).toDouble();
        const double net = Rounding::halfUp(lineNet * k / q, 4);
        return Rounding::halfUp(net + Rounding::halfUp(net * rate / 100, 4), 4);
    }
    const double net = Rounding::halfUp(k * price * (1 - line.value(u"discountPct"_s).toDouble() / 100), 4);
    return Rounding::halfUp(net + Rounding::halfUp(net * rate / 100, 4), 4);
}

int orderListLimit(const RecordedRequest& request)
{
    bool ok = false;
    const int limit = request.param("limit").toInt(&ok);
    return ok && limit > 0 ? limit : 200;
}

// Keeps the fulfilment in step with the delivered quantities of the lines.
void settleFulfilment(QJsonObject& order)
{
    bool any = false, all = true;
    for (const QJsonValue& v : order.value(u"items"_s).toArray()) {
        const QJsonObject line = v.toObject();
        const double delivered = line.value(u"deliveredQuantity"_s).toDouble();
        any = any || delivered > 0;
        all = all && delivered >= line.value(u"quantity"_s).toDouble();
    }
    order.insert(u"fulfillmentStatus"_s, !any ? u"unfulfilled"_s : all ? u"fulfilled"_s : u"partially_delivered"_s);
}

} // namespace

std::optional<ScriptedResponse> SyncStandIn::handleOrders(const RecordedRequest& request, const std::string& path)
{
    const std::vector<std::string> parts = orderPathParts(path);
    const auto contactOf = [this](const QJsonObject& body) {
        const auto it = m_records.find(body.value(u"contactId"_s).toString().toStdString());
        return it == m_records.end() ? QJsonObject{} : it->second.body;
    };
    // An order as the server answers it: defaults filled in, every line with an id and
    // its delivered quantity, the customer's name and phone.
    const auto orderView = [&](Record& rec) {
        QJsonObject& b = rec.body;
        if (!b.contains(u"status"_s))
            b.insert(u"status"_s, u"draft"_s);
        QJsonArray items;
        int n = 0;
        for (const QJsonValue& v : b.value(u"items"_s).toArray()) {
            QJsonObject line = v.toObject();
            ++n;
            if (!line.value(u"id"_s).isString())
                line.insert(u"id"_s, QString::fromStdString("sol-" + rec.id + "-" + std::to_string(n)));
            if (!line.contains(u"deliveredQuantity"_s))
                line.insert(u"deliveredQuantity"_s, 0);
            if (!line.contains(u"description"_s))
                line.insert(u"description"_s, line.value(u"productName"_s).toString());
            items.append(line);
        }
        b.insert(u"items"_s, items);
        if (!b.contains(u"fulfillmentStatus"_s))
            settleFulfilment(b);
        QJsonObject view = b;
        const QJsonObject contact = contactOf(b);
        if (!contact.isEmpty()) {
            view.insert(u"contactName"_s, contact.value(u"name"_s));
            view.insert(u"contactPhone"_s, contact.value(u"phone"_s));
        }
        return view;
    };
    const auto byNewest = [this](const std::string& collection) {
        std::vector<Record*> out;
        for (auto& [id, rec] : m_records)
            if (rec.collection == collection)
                out.push_back(&rec);
        std::sort(out.begin(), out.end(), [](const Record* a, const Record* b) { return idOrdinal(a->id) > idOrdinal(b->id); });
        return out;
    };
    const auto repeated = [this](const QJsonObject& body) -> std::optional<ScriptedResponse> {
        const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
        const auto seen = m_byRequestId.find(requestId);
        if (!requestId.empty() && seen != m_byRequestId.end())
            return seen->second;
        return std::nullopt;
    };
    const auto remember = [this](const QJsonObject& body, const ScriptedResponse& r) {
        const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
        if (!requestId.empty())
            m_byRequestId[requestId] = r;
        return r;
    };
    const QJsonObject body = request.json().object();

    if (parts.size() >= 2 && parts[0] == "sales" && parts[1] == "orders") {
        if (request.method == "GET" && parts.size() == 2) {
            QJsonArray data;
            for (Record* rec : byNewest(standInOrders))
                if (int(data.size()) < orderListLimit(request))
                    data.append(orderView(*rec));
            return ScriptedResponse::json(QJsonObject{{u"data"_s, data}});
        }
        if (parts.size() < 3)
            return std::nullopt;
        const auto it = m_records.find(parts[2]);
        if (it == m_records.end() || it->second.collection != standInOrders)
            return parts.size() == 3 && request.method != "GET" ? std::nullopt
                                                               : std::optional(orderRefusal(404, u"Sales order not found"_s));
        Record& order = it->second;
        if (request.method == "GET" && parts.size() == 3)
            return ScriptedResponse::json(QJsonObject{{u"data"_s, orderView(order)}});
        if (request.method != "POST" || parts.size() != 4)
            return std::nullopt;
        const std::string action = parts[3];
        if (auto again = repeated(body))
            return *again;
        orderView(order);
        QJsonObject& o = order.body;
        const QString status = o.value(u"status"_s).toString();
        if (action == "confirm") {
            if (status != u"draft"_s)
                return orderRefusal(409, u"Only a draft order can be confirmed"_s);
            o.insert(u"status"_s, u"confirmed"_s);
            recordWrite(standInOrders, order.id, o, false);
            return ScriptedResponse::json(QJsonObject{{u"data"_s, orderView(order)}});
        }
        if (action == "convert-to-invoice") {
            if (o.value(u"invoiceId"_s).isString())
                return orderRefusal(409, u"This order has been invoiced already"_s);
            if (status != u"confirmed"_s && status != u"fulfilled"_s)
                return orderRefusal(409, u"Only a confirmed order can be invoiced"_s);
            const std::string invoiceId = "srv-" + std::to_string(m_nextId++);
            const QString number = u"INV-SO-"_s + QString::number(idOrdinal(invoiceId).second);
            QJsonArray lines;
            for (const QJsonValue& v : o.value(u"items"_s).toArray()) {
                const QJsonObject line = v.toObject();
                const double q = line.value(u"quantity"_s).toDouble(), price = line.value(u"unitPrice"_s).toDouble();
                lines.append(QJsonObject{{u"productId"_s, line.value(u"productId"_s)},
                    {u"productName"_s, line.value(u"description"_s)}, {u"quantity"_s, q}, {u"unitPrice"_s, price},
                    {u"total"_s, orderMoney(q * price)}});
            }
            QJsonObject invoice{{u"id"_s, QString::fromStdString(invoiceId)}, {u"invoiceNumber"_s, number},
                {u"contactId"_s, o.value(u"contactId"_s)}, {u"items"_s, lines},
                {u"subtotal"_s, o.value(u"totalAmount"_s)}, {u"totalAmount"_s, o.value(u"totalAmount"_s)},
                {u"paidAmount"_s, 0}, {u"status"_s, u"sent"_s},
                {u"invoiceDate"_s, standInNowUtc().toString(Qt::ISODateWithMs)},
                {u"salesOrderId"_s, QString::fromStdString(order.id)}};
            m_records[invoiceId] = Record{invoiceId, standInInvoices, invoice};
            recordWrite(standInInvoices, invoiceId, invoice, false);
            o.insert(u"invoiceId"_s, QString::fromStdString(invoiceId));
            if (status == u"confirmed"_s)
                o.insert(u"status"_s, u"invoiced"_s);
            recordWrite(standInOrders, order.id, o, false);
            return remember(body, ScriptedResponse::json(201, QJsonObject{{u"data"_s, QJsonObject{
                {u"invoiceId"_s, QString::fromStdString(invoiceId)}, {u"invoiceNumber"_s, number},
                {u"orderId"_s, QString::fromStdString(order.id)}}}}));
        }
        if (action == "deliveries") {
            if (status != u"confirmed"_s && status != u"invoiced"_s)
                return orderRefusal(409, u"Only a confirmed order can be delivered"_s);
            const QJsonArray wanted = body.value(u"items"_s).toArray();
            if (wanted.isEmpty() || !body.value(u"deliveryDate"_s).isString())
                return orderRefusal(400, u"deliveryDate and items are required"_s);
            QJsonArray lines = o.value(u"items"_s).toArray();
            QJsonArray noteItems;
            double total = 0;
            for (const QJsonValue& w : wanted) {
                const QJsonObject want = w.toObject();
                const double q = want.value(u"quantity"_s).toDouble();
                int at = -1;
                for (int i = 0; i < lines.size(); ++i)
                    if (lines[i].toObject().value(u"id"_s) == want.value(u"salesOrderItemId"_s))
                        at = i;
                if (at < 0 || !(q > 0))
                    return orderRefusal(422, u"Unknown order line or quantity"_s);
                QJsonObject line = lines[at].toObject();
                const double left = line.value(u"quantity"_s).toDouble() - line.value(u"deliveredQuantity"_s).toDouble();
                if (q > left + 1e-9)
                    return orderRefusal(422, u"The quantity is more than is left to deliver"_s);
                line.insert(u"deliveredQuantity"_s, line.value(u"deliveredQuantity"_s).toDouble() + q);
                lines[at] = line;
                noteItems.append(QJsonObject{{u"salesOrderItemId"_s, line.value(u"id"_s)}, {u"quantity"_s, q},
                    {u"description"_s, line.value(u"description"_s)}});
                total += q;
            }
            o.insert(u"items"_s, lines);
            settleFulfilment(o);
            recordWrite(standInOrders, order.id, o, false);
            const std::string noteId = "dn-" + std::to_string(m_nextId++);
            const QJsonObject contact = contactOf(o);
            QJsonObject note{{u"id"_s, QString::fromStdString(noteId)},
                {u"deliveryNumber"_s, u"DN-"_s + QString::number(idOrdinal(noteId).second).rightJustified(4, u'0')},
                {u"salesOrderId"_s, QString::fromStdString(order.id)}, {u"orderNumber"_s, o.value(u"orderNumber"_s)},
                {u"contactName"_s, contact.isEmpty() ? QJsonValue() : contact.value(u"name"_s)},
                {u"deliveryDate"_s, body.value(u"deliveryDate"_s)}, {u"itemCount"_s, noteItems.size()},
                {u"totalQty"_s, total}, {u"items"_s, noteItems}, {u"reversalOfId"_s, QJsonValue()},
                {u"reversedAt"_s, QJsonValue()}};
            m_records[noteId] = Record{noteId, standInDeliveries, note};
            m_lists.insert(standInDeliveries);
            ++m_createAttempts;
            return remember(body, ScriptedResponse::json(201, QJsonObject{{u"data"_s, note}}));
        }
        return orderRefusal(404, u"Unknown order action"_s);
    }

    if (parts.size() >= 2 && parts[0] == "sales" && parts[1] == "deliveries") {
        if (request.method == "GET" && parts.size() == 2) {
            QJsonArray data;
            for (Record* rec : byNewest(standInDeliveries))
                if (int(data.size()) < orderListLimit(request))
                    data.append(rec->body);
            return ScriptedResponse::json(QJsonObject{{u"data"_s, data}});
        }
        if (request.method != "POST" || parts.size() != 4 || parts[3] != "reverse")
            return std::nullopt;
        if (auto again = repeated(body))
            return *again;
        const auto it = m_records.find(parts[2]);
        if (it == m_records.end() || it->second.collection != standInDeliveries)
            return orderRefusal(404, u"Delivery note not found"_s);
        QJsonObject& note = it->second.body;
        if (note.value(u"reversalOfId"_s).isString())
            return orderRefusal(409, u"A reversal cannot be reversed"_s);
        if (note.value(u"reversedAt"_s).isString())
            return orderRefusal(409, u"This delivery has been reversed already"_s);
        if (!body.value(u"reversalDate"_s).isString())
            return orderRefusal(400, u"reversalDate is required"_s);
        // The goods come back: the order's lines lose what this note delivered.
        const auto orderIt = m_records.find(note.value(u"salesOrderId"_s).toString().toStdString());
        if (orderIt != m_records.end()) {
            QJsonObject& o = orderIt->second.body;
            QJsonArray lines = o.value(u"items"_s).toArray();
            for (const QJsonValue& v : note.value(u"items"_s).toArray()) {
                const QJsonObject item = v.toObject();
                for (int i = 0; i < lines.size(); ++i) {
                    QJsonObject line = lines[i].toObject();
                    if (line.value(u"id"_s) == item.value(u"salesOrderItemId"_s)) {
                        line.insert(u"deliveredQuantity"_s,
                            std::max(0.0, line.value(u"deliveredQuantity"_s).toDouble() - item.value(u"quantity"_s).toDouble()));
                        lines[i] = line;
                    }
                }
            }
            o.insert(u"items"_s, lines);
            settleFulfilment(o);
            recordWrite(standInOrders, orderIt->first, o, false);
        }
        note.insert(u"reversedAt"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        const std::string reversalId = "dn-" + std::to_string(m_nextId++);
        QJsonObject reversal = note;
        reversal.insert(u"id"_s, QString::fromStdString(reversalId));
        reversal.insert(u"deliveryNumber"_s, note.value(u"deliveryNumber"_s).toString() + u"-R"_s);
        reversal.insert(u"deliveryDate"_s, body.value(u"reversalDate"_s));
        reversal.insert(u"reversalOfId"_s, QString::fromStdString(it->first));
        reversal.insert(u"reversedAt"_s, QJsonValue());
        reversal.insert(u"reason"_s, body.value(u"reason"_s));
        m_records[reversalId] = Record{reversalId, standInDeliveries, reversal};
        ++m_createAttempts;
        return remember(body, ScriptedResponse::json(200, QJsonObject{{u"data"_s, reversal}}));
    }

    if (parts.size() >= 2 && parts[0] == "pos" && (parts[1] == "sale" || parts[1] == "return")) {
        const auto invoiceByNumber = [this](const QString& number) -> Record* {
            for (auto& [id, rec] : m_records)
                if (rec.collection == standInInvoices && rec.body.value(u"invoiceNumber"_s).toString() == number)
                    return &rec;
            return nullptr;
        };
        // What the returns recorded against an invoice took back of one of its lines (by
        // product id, else by description).
        const auto lineKey = [](const QJsonObject& line) {
            const QString product = line.value(u"productId"_s).toString();
            if (!product.isEmpty())
                return u"p|"_s + product;
            const QJsonValue d = line.value(u"description"_s);
            return u"d|"_s + (d.isString() ? d.toString() : line.value(u"productName"_s).toString());
        };
        const auto returnedOf = [this, lineKey](const QJsonObject& invoice, const QJsonObject& line) {
            const QString number = invoice.value(u"invoiceNumber"_s).toString();
            double returned = 0;
            for (const auto& [rid, rec] : m_records) {
                if (rec.collection != standInReturns || rec.body.value(u"originalInvoiceNumber"_s).toString() != number)
                    continue;
                for (const QJsonValue& v : rec.body.value(u"items"_s).toArray()) {
                    const QJsonObject r = v.toObject();
                    if (lineKey(r) == lineKey(line))
                        returned += r.value(u"quantity"_s).toDouble();
                }
            }
            return returned;
        };
        // What one unit of a sold line was billed before VAT: its price less its share of
        // the sale's discounts (a counter line keeps the amount, an invoice line the percent).
        // Unrounded, so a return's lines worked out from it come to what the sale billed.
        const auto billedUnit = [](const QJsonObject& line) {
            const double q = line.value(u"quantity"_s).toDouble();
            const double price = line.value(u"unitPrice"_s).toDouble();
            if (q > 0 && line.contains(u"discountAmount"_s) && !line.contains(u"discountPct"_s))
                return (Rounding::halfUp(q * price, 4) - line.value(u"discountAmount"_s).toDouble()) / q;
            double unit = price * (1 - line.value(u"discountPct"_s).toDouble() / 100);
            if (q > 0 && line.contains(u"discountAmount"_s))
                unit = price - line.value(u"discountAmount"_s).toDouble() / q;
            return unit;
        };
        if (parts[1] == "sale") {
            if (request.method != "GET" || parts.size() != 3)
                return std::nullopt;
            Record* inv = invoiceByNumber(QString::fromStdString(parts[2]));
            if (!inv)
                return ScriptedResponse::json(404, QJsonObject{{u"error"_s, u"not_found"_s}});
            const QJsonObject& b = inv->body;
            // The return screen states the sale with the taka sign: a sale in a foreign
            // currency is looked up in taka at its rate.
            const double fx = takaRate(b);
            QJsonArray items;
            for (const QJsonValue& v : b.value(u"items"_s).toArray()) {
                const QJsonObject line = v.toObject();
                QJsonValue description = line.value(u"description"_s);
                if (!description.isString())
                    description = line.value(u"productName"_s);
                QJsonObject item{{u"productId"_s, line.value(u"productId"_s)}, {u"description"_s, description},
                    {u"quantitySold"_s, line.value(u"quantity"_s)}, {u"unitPrice"_s, billedUnit(line) * fx},
                    {u"vatRate"_s, line.value(u"vatRate"_s).toDouble()}};
                if (saleLookupGivesReturned)
                    item.insert(u"returnedQuantity"_s, returnedOf(b, line));
                items.append(item);
            }
            const QJsonObject contact = contactOf(b);
            return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"invoiceId"_s, b.value(u"id"_s)},
                {u"invoiceNumber"_s, b.value(u"invoiceNumber"_s)}, {u"invoiceDate"_s, b.value(u"invoiceDate"_s)},
                {u"contactId"_s, b.value(u"contactId"_s).isString() ? b.value(u"contactId"_s) : QJsonValue()},
                {u"contactName"_s, contact.isEmpty() ? QJsonValue() : contact.value(u"name"_s)},
                {u"total"_s, fx == 1 ? b.value(u"totalAmount"_s) : QJsonValue(orderMoney(b.value(u"totalAmount"_s).toDouble() * fx))},
                // What was paid on the sale and not yet given back: no return pays out more.
                {u"paidAmount"_s, orderMoney(std::max(0.0, b.value(u"paidAmount"_s).toDouble()
                    - b.value(u"creditedAmount"_s).toDouble() - b.value(u"refundedAmount"_s).toDouble()) * fx)},
                {u"dueAmount"_s, orderMoney(std::max(0.0, b.value(u"totalAmount"_s).toDouble() - b.value(u"paidAmount"_s).toDouble()) * fx)},
                {u"items"_s, items}}}});
        }
        if (request.method != "POST" || parts.size() != 2)
            return std::nullopt;
        if (auto again = repeated(body))
            return *again;
        Record* inv = invoiceByNumber(body.value(u"originalInvoiceNumber"_s).toString());
        if (!inv)
            return ScriptedResponse::json(404, QJsonObject{{u"error"_s, u"not_found"_s}});
        const QJsonArray items = body.value(u"items"_s).toArray();
        if (items.isEmpty())
            return orderRefusal(400, u"Nothing to return"_s);
        // A server takes back no more than was sold less what earlier returns took.
        for (const QJsonValue& v : items) {
            const QJsonObject want = v.toObject();
            double sold = 0, returned = 0;
            for (const QJsonValue& s : inv->body.value(u"items"_s).toArray()) {
                const QJsonObject line = s.toObject();
                if (lineKey(line) == lineKey(want)) {
                    sold += line.value(u"quantity"_s).toDouble();
                    returned = returnedOf(inv->body, line);
                }
            }
            if (want.value(u"quantity"_s).toDouble() > sold - returned + 1e-9)
                return orderRefusal(422, u"The quantity is more than is left to return"_s);
        }
        // The refund is what the lines were billed (the sale's discount spread over them,
        // and their VAT), from the sale as stored, not from the prices the request names.
        double refund = 0;
        for (const QJsonValue& v : items) {
            const QJsonObject want = v.toObject();
            const double k = want.value(u"quantity"_s).toDouble();
            bool found = false;
            for (const QJsonValue& s : inv->body.value(u"items"_s).toArray())
                if (lineKey(s.toObject()) == lineKey(want)) {
                    refund += returnedLineValue(s.toObject(), k);
                    found = true;
                    break;
                }
            if (!found)
                refund += k * want.value(u"unitPrice"_s).toDouble() * (1 + want.value(u"vatRate"_s).toDouble() / 100);
        }
        refund = orderMoney(refund);
        // Money goes back only as far as it came in: what was paid on the sale, less what
        // earlier returns gave back. A credit note first settles what the customer still
        // owes on the sale and the rest goes back in cash; a cash return gives back at
        // most what was paid, and the rest cancels what is still owed.
        const QJsonObject& was = inv->body;
        const double total = was.value(u"totalAmount"_s).toDouble();
        const double owed = std::max(0.0, total - was.value(u"paidAmount"_s).toDouble());
        const double paidIn = std::max(0.0, was.value(u"paidAmount"_s).toDouble() - was.value(u"creditedAmount"_s).toDouble()
                - was.value(u"refundedAmount"_s).toDouble());
        double credit = 0;
        if (body.value(u"refundMode"_s).toString() == u"credit"_s && body.value(u"contactId"_s).isString())
            credit = orderMoney(std::clamp(owed, 0.0, refund));
        else
            credit = orderMoney(refund - std::min(refund, paidIn));
        const double cash = orderMoney(refund - credit);
        const std::string returnId = "ret-" + std::to_string(m_nextId++);
        QJsonObject stored = body;
        stored.insert(u"id"_s, QString::fromStdString(returnId));
        stored.insert(u"refund"_s, refund);
        stored.insert(u"cashRefund"_s, cash);
        stored.insert(u"creditApplied"_s, credit);
        // Its figures are the sale's, in the sale's currency: the books and the day's close
        // take them in taka at the sale's rate.
        stored.remove(u"currency"_s);
        stored.remove(u"exchangeRate"_s);
        carryCurrency(stored, was);
        // The screens post back the look-up's unit price, which is in taka; each line keeps
        // the sale line's own billed price instead, so a foreign sale's return is not
        // converted twice on its way to the books.
        QJsonArray storedItems;
        for (const QJsonValue& v : items) {
            QJsonObject line = v.toObject();
            for (const QJsonValue& s : was.value(u"items"_s).toArray())
                if (lineKey(s.toObject()) == lineKey(line)) {
                    line.insert(u"unitPrice"_s, billedUnit(s.toObject()));
                    break;
                }
            storedItems.append(line);
        }
        stored.insert(u"items"_s, storedItems);
        stored.insert(u"returnedAt"_s, standInNowUtc().toString(Qt::ISODateWithMs));
        m_records[returnId] = Record{returnId, standInReturns, stored};
        bookLines(items, +1, u"quantity"_s,
            StockRef{u"return"_s, u"sales_return"_s, QString::fromStdString(returnId), stored.value(u"returnedAt"_s).toString()});
        // The credit settles the sale's due: a confirmed row against the invoice (the
        // party's ledger and dues read it), the invoice's settled amount moved with it. The
        // invoice keeps what was credited, given back and returned, and a sale whose every
        // line came back is returned.
        if (credit > 0.005) {
            int notes = 0;
            for (const auto& [rid, rec] : m_records)
                notes += rec.collection == "/accounting/payments"
                    && rec.body.value(u"paymentMethod"_s).toString() == u"credit_note"_s;
            addInvoicePaymentLocked(inv->id, credit, u"credit_note"_s, companyToday(companyZone(m_settings)).toString(Qt::ISODate),
                u"CN-%1"_s.arg(notes + 1, 5, 10, QLatin1Char('0')));
        }
        const double settled = orderMoney(inv->body.value(u"paidAmount"_s).toDouble() + credit);
        inv->body.insert(u"paidAmount"_s, settled);
        inv->body.insert(u"creditedAmount"_s, orderMoney(inv->body.value(u"creditedAmount"_s).toDouble() + credit));
        inv->body.insert(u"refundedAmount"_s, orderMoney(inv->body.value(u"refundedAmount"_s).toDouble() + cash));
        inv->body.insert(u"returnedAmount"_s, orderMoney(inv->body.value(u"returnedAmount"_s).toDouble() + refund));
        bool whole = true;
        for (const QJsonValue& s : inv->body.value(u"items"_s).toArray())
            whole = whole && returnedOf(inv->body, s.toObject()) + 1e-9 >= s.toObject().value(u"quantity"_s).toDouble();
        if (whole)
            inv->body.insert(u"status"_s, u"returned"_s);
        else if (credit > 0.005)
            inv->body.insert(u"status"_s, settled >= total - 0.005 ? u"paid"_s : u"partial"_s);
        rewriteInvoiceLocked(*inv);
        ++m_createAttempts;
        // The answer is in taka, as the return screen states it (the sale's rate).
        const double fx = takaRate(was);
        return remember(body, ScriptedResponse::json(201, QJsonObject{{u"data"_s, QJsonObject{
            {u"id"_s, QString::fromStdString(returnId)}, {u"refund"_s, orderMoney(refund * fx)},
            {u"cashRefund"_s, orderMoney(cash * fx)}, {u"creditApplied"_s, orderMoney(credit * fx)},
            {u"lineCount"_s, int(items.size())}}}}));
    }
    return std::nullopt;
}

} // namespace brovan::test
