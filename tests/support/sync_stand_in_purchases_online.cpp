// The stand-in's new-purchase calls: a purchase sent from the desktop form becomes a
// purchase invoice of "/accounting/invoices" (so devices get it in their purchase
// tables through the change log, and the supplier's summary owes it), repeated with its
// client request id it gets the first answer again; and the last unit cost paid to a
// supplier for each of a set of products, from those purchases, else from the rows
// seeded under "/purchasing/last-costs" (the demo's history from before).
#include "support/sync_stand_in.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

double purchaseMoney2(double v)
{
    return std::round(v * 100) / 100;
}

} // namespace

std::optional<ScriptedResponse> SyncStandIn::handlePurchasesOnline(const RecordedRequest& request, const std::string& path)
{
    if (request.method == "POST" && path == "/purchasing/purchases") {
        const QJsonObject body = request.json().object();
        const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
        if (!requestId.empty())
            if (const auto seen = m_byRequestId.find(requestId); seen != m_byRequestId.end())
                return seen->second;
        ++m_createAttempts;
        const std::string id = "srv-" + std::to_string(m_nextId++);
        const QString contactId = body.value(u"contactId"_s).toString();
        QJsonArray items;
        double sub = 0;
        for (const QJsonValue& v : body.value(u"items"_s).toArray()) {
            const QJsonObject in = v.toObject();
            const QString productId = in.value(u"productId"_s).toString();
            const auto product = m_records.find(productId.toStdString());
            const double qty = in.value(u"quantity"_s).toDouble();
            const double cost = in.value(u"unitCost"_s).toDouble();
            QJsonObject line{{u"quantity"_s, qty}, {u"unitPrice"_s, cost}, {u"total"_s, qty * cost}};
            if (!productId.isEmpty())
                line.insert(u"productId"_s, productId);
            if (product != m_records.end())
                line.insert(u"description"_s, product->second.body.value(u"name"_s));
            items.append(line);
            sub += qty * cost;
        }
        const double total = purchaseMoney2(sub - body.value(u"discount"_s).toDouble());
        const double paid = body.value(u"paidAmount"_s).toDouble();
        QJsonObject inv{{u"id"_s, QString::fromStdString(id)}, {u"invoiceType"_s, u"purchase"_s},
            {u"invoiceNumber"_s, u"PUR-"_s + QString::fromStdString(id).mid(4).rightJustified(5, u'0')},
            {u"invoiceDate"_s, body.value(u"purchaseDate"_s)}, {u"items"_s, items}, {u"subtotal"_s, purchaseMoney2(sub)},
            {u"discountAmount"_s, body.value(u"discount"_s)}, {u"totalAmount"_s, total}, {u"grandTotal"_s, total},
            {u"paidAmount"_s, paid}, {u"paymentMethod"_s, body.value(u"paymentMethod"_s)},
            {u"status"_s, paid >= total - 0.005 ? u"paid"_s : (paid > 0.005 ? u"partial"_s : u"sent"_s)}};
        if (!contactId.isEmpty()) {
            inv.insert(u"contactId"_s, contactId);
            if (const auto c = m_records.find(contactId.toStdString()); c != m_records.end())
                inv.insert(u"contact"_s, QJsonObject{{u"id"_s, contactId}, {u"name"_s, c->second.body.value(u"name"_s)}});
        }
        if (body.contains(u"notes"_s))
            inv.insert(u"notes"_s, body.value(u"notes"_s));
        if (!requestId.empty())
            inv.insert(u"clientRequestId"_s, QString::fromStdString(requestId));
        m_records[id] = Record{id, "/accounting/invoices", inv};
        m_lists.insert("/accounting/invoices");
        recordWrite("/accounting/invoices", id, inv, false);
        bookInvoiceStock(inv);
        // What was paid on it is a payment row of the supplier's, as a sale's tender is
        // the customer's: the payable counts a server purchase's payments only so.
        if (paid > 0.005) {
            addInvoicePaymentLocked(id, paid, body.value(u"paymentMethod"_s).toString(u"cash"_s),
                body.value(u"purchaseDate"_s).toString());
        }
        ScriptedResponse r = ScriptedResponse::json(201, QJsonObject{{u"data"_s, inv}});
        if (!requestId.empty())
            m_byRequestId[requestId] = r;
        return r;
    }
    if (request.method == "PATCH" && path.rfind("/purchasing/purchases/", 0) == 0) {
        // An edit of a stored purchase: the members sent replace the stored ones (its
        // date is the invoice's), the status follows what was paid; lines stay.
        const auto rec = m_records.find(path.substr(std::string("/purchasing/purchases/").size()));
        if (rec == m_records.end() || rec->second.body.value(u"invoiceType"_s) != u"purchase"_s)
            return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"no such purchase"_s}});
        QJsonObject& inv = rec->second.body;
        const QJsonObject body = request.json().object();
        // The paid amount sent is what was paid with the purchase (the form's figure); what
        // the purchase has been paid in all adds the payments made on it since: one that
        // names it, and its share of one made on account.
        const double paidBefore = inv.value(u"paidAmount"_s).toDouble();
        for (auto it = body.begin(); it != body.end(); ++it)
            if (it.key() != u"paidAmount"_s)
                inv.insert(it.key() == u"purchaseDate"_s ? u"invoiceDate"_s : it.key(), it.value());
        const QString invoiceId = QString::fromStdString(rec->first);
        std::string own;
        double later = 0;
        for (const auto& [pid, p] : m_records) {
            if (p.collection != "/accounting/payments" || p.body.value(u"status"_s).toString().toLower() == u"voided"_s
                || p.body.value(u"paymentMethod"_s).toString() == u"credit_note"_s)
                continue;
            if (p.body.value(u"invoiceId"_s).toString() != invoiceId) {
                for (const QJsonValue& a : p.body.value(u"allocations"_s).toArray())
                    if (a.toObject().value(u"invoiceId"_s).toString() == invoiceId)
                        later += a.toObject().value(u"amount"_s).toDouble();
                continue;
            }
            // What was paid with the purchase is the payment row its create made (the first one against it).
            if (own.empty() || p.made < m_records[own].made) {
                if (!own.empty())
                    later += m_records[own].body.value(u"amount"_s).toDouble();
                own = pid;
            } else {
                later += p.body.value(u"amount"_s).toDouble();
            }
        }
        const double ownBefore = own.empty() ? 0.0 : m_records[own].body.value(u"amount"_s).toDouble();
        const double ownAmount = body.contains(u"paidAmount"_s) ? purchaseMoney2(std::max(0.0, body.value(u"paidAmount"_s).toDouble())) : ownBefore;
        const double total = inv.value(u"totalAmount"_s).toDouble();
        const double paid = body.contains(u"paidAmount"_s) ? purchaseMoney2(ownAmount + later) : paidBefore;
        inv.insert(u"paidAmount"_s, paid);
        inv.insert(u"status"_s, paid >= total - 0.005 ? u"paid"_s : (paid > 0.005 ? u"partial"_s : u"sent"_s));
        recordWrite("/accounting/invoices", rec->first, inv, false);
        // A changed paid amount, method or date moves the purchase's own payment row, so
        // the supplier's due, the cash book and the bank follow what the purchase now
        // says; payments made on it later stay as they are.
        if (body.contains(u"paidAmount"_s) || body.contains(u"paymentMethod"_s) || body.contains(u"purchaseDate"_s)) {
            const QString method = inv.value(u"paymentMethod"_s).toString(u"cash"_s);
            const QString day = inv.value(u"invoiceDate"_s).toString();
            if (!own.empty() && ownAmount <= 0.005) {
                m_records.erase(own);
                recordWrite("/accounting/payments", own, {}, true);
            } else if (!own.empty()) {
                QJsonObject& p = m_records[own].body;
                p.insert(u"amount"_s, ownAmount);
                p.insert(u"paymentMethod"_s, method);
                p.insert(u"paymentDate"_s, day);
                recordWrite("/accounting/payments", own, p, false);
            } else if (ownAmount > 0.005) {
                addInvoicePaymentLocked(rec->first, ownAmount, method, day);
            }
        }
        return ScriptedResponse::json(200, QJsonObject{{u"data"_s, inv}});
    }
    if (request.method == "GET" && path == "/purchasing/purchases/last-cost") {
        const QString contactId = request.param("contactId");
        const QStringList wanted = request.param("productIds").split(u',', Qt::SkipEmptyParts);
        // Newest first: purchases made here, then the seeded history.
        std::vector<const Record*> purchases;
        for (const auto& [rid, rec] : m_records)
            if (rec.collection == "/accounting/invoices" && rec.body.value(u"invoiceType"_s) == u"purchase"_s
                && !contactId.isEmpty() && rec.body.value(u"contactId"_s).toString() == contactId)
                purchases.push_back(&rec);
        std::sort(purchases.begin(), purchases.end(),
            [](const Record* a, const Record* b) { return idOrdinal(a->id) > idOrdinal(b->id); });
        QJsonObject out;
        for (const QString& productId : wanted) {
            for (const Record* p : purchases) {
                for (const QJsonValue& v : p->body.value(u"items"_s).toArray())
                    if (v.toObject().value(u"productId"_s).toString() == productId) {
                        out.insert(productId, QJsonObject{{u"unitCost"_s, v.toObject().value(u"unitPrice"_s)},
                                                  {u"date"_s, p->body.value(u"invoiceDate"_s)},
                                                  {u"grnNo"_s, p->body.value(u"invoiceNumber"_s)}});
                        break;
                    }
                if (out.contains(productId))
                    break;
            }
            if (out.contains(productId))
                continue;
            for (const auto& [rid, rec] : m_records)
                if (rec.collection == "/purchasing/last-costs" && rec.body.value(u"contactId"_s).toString() == contactId
                    && rec.body.value(u"productId"_s).toString() == productId) {
                    QJsonObject e = rec.body;
                    e.remove(u"contactId"_s);
                    e.remove(u"productId"_s);
                    out.insert(productId, e);
                }
        }
        return ScriptedResponse::json(200, QJsonObject{{u"data"_s, out}});
    }
    return std::nullopt;
}

} // namespace brovan::test
