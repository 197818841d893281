// The stand-in's sales-invoice calls: the quick sale and its edit, an invoice's
// payments and their void, the same customer's invoices of a day and a customer's
// balance. Invoices and payments are ordinary records of "/accounting/invoices" and
// "/accounting/payments", so they reach devices through the change log; a quick sale
// repeated with its client request id gets the first answer again.
#include "core/domain/vat_lines.h"
#include "core/utils/rounding.h"
#include "support/stand_in_clock.h"
#include "support/stand_in_taka_rate.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

std::vector<std::string> invoiceRouteSegments(const std::string& rawPath)
{
    std::vector<std::string> out;
    for (const QString& s : QString::fromStdString(rawPath).split(u'/', Qt::SkipEmptyParts))
        out.push_back(QUrl::fromPercentEncoding(s.toUtf8()).toStdString());
    return out;
}

double money2(double v)
{
    return Rounding::halfUp(v, 2);
}

// Totals of a quick sale's lines: the line discount percent before VAT, in the
// four-decimal steps of a document line (the form works its figures out the same way),
// so the sale is stored at the total the form showed.
void priceQuickSale(QJsonObject& inv)
{
    double sub = 0, disc = 0, vat = 0, total = 0;
    for (const QJsonValue& v : inv.value(u"items"_s).toArray()) {
        const QJsonObject i = v.toObject();
        const VatLineResult r = splitVatLine({i.value(u"quantity"_s).toDouble(), i.value(u"unitPrice"_s).toDouble(),
            i.value(u"discountPct"_s).toDouble(), i.value(u"vatRate"_s).toDouble()});
        sub += r.gross;
        disc += r.discount;
        vat += r.vat;
        total += r.total;
    }
    inv.insert(u"subtotal"_s, money2(sub));
    inv.insert(u"discountAmount"_s, money2(disc));
    inv.insert(u"taxAmount"_s, money2(vat));
    inv.insert(u"totalAmount"_s, money2(total));
    inv.insert(u"grandTotal"_s, money2(total));
}

QString paymentStatusOf(double paid, double total)
{
    if (paid >= total - 0.005)
        return u"paid"_s;
    return paid > 0.005 ? u"partial"_s : u"sent"_s;
}

} // namespace

void SyncStandIn::priceInvoiceFromLines(QJsonObject& invoice)
{
    if (invoice.value(u"invoiceType"_s).toString() == u"purchase"_s || !invoice.value(u"items"_s).isArray())
        return;
    priceQuickSale(invoice);
}

double SyncStandIn::ContactTotals::outstanding() const
{
    return money2(opening + invoiced - paid);
}

SyncStandIn::ContactTotals SyncStandIn::contactTotals(const std::string& contactId) const
{
    const auto all = partyTotals();
    const auto it = all.find(contactId);
    return it == all.end() ? ContactTotals{} : it->second;
}

std::optional<ScriptedResponse> SyncStandIn::handleInvoices(const RecordedRequest& request, const std::string& path)
{
    const std::vector<std::string> seg = invoiceRouteSegments(path);
    const auto ok = [](const QJsonValue& data) { return ScriptedResponse::json(200, QJsonObject{{u"data"_s, data}}); };
    const auto missing = [] { return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"not found"_s}}); };
    const auto livePayments = [this](const std::string& invoiceId) {
        std::vector<Record*> out;
        for (auto& [id, rec] : m_records)
            if (rec.collection == "/accounting/payments"
                && rec.body.value(u"invoiceId"_s).toString().toStdString() == invoiceId
                && rec.body.value(u"status"_s).toString() != u"voided"_s)
                out.push_back(&rec);
        return out;
    };
    const auto addPayment = [this](const std::string& invoiceId, double amount, const QString& method, const QString& day) {
        addInvoicePaymentLocked(invoiceId, amount, method, day);
    };

    if (request.method == "POST" && path == "/accounting/invoices/quick-sale") {
        QJsonObject body = request.json().object();
        const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
        if (!requestId.empty()) {
            if (const auto seen = m_byRequestId.find(requestId); seen != m_byRequestId.end())
                return seen->second;
        }
        ++m_createAttempts;
        const std::string id = "srv-" + std::to_string(m_nextId++);
        QJsonObject inv = body;
        inv.insert(u"id"_s, QString::fromStdString(id));
        inv.insert(u"invoiceNumber"_s, u"INV-Q"_s + QString::fromStdString(id).mid(4).rightJustified(5, u'0'));
        priceQuickSale(inv);
        const double total = inv.value(u"totalAmount"_s).toDouble();
        const double received = body.value(u"paidAmount"_s).toDouble();
        // Money beyond the total is the customer's advance only when asked; otherwise
        // it was change handed back and the invoice records the total.
        const double paid = body.value(u"keepExcessAsAdvance"_s).toBool() ? received : std::min(received, total);
        inv.insert(u"paidAmount"_s, paid);
        inv.insert(u"status"_s, paymentStatusOf(paid, total));
        m_records[id] = Record{id, "/accounting/invoices", inv};
        m_lists.insert("/accounting/invoices");
        recordWrite("/accounting/invoices", id, inv, false);
        bookInvoiceStock(inv);
        if (paid > 0.005)
            addPayment(id, paid, body.value(u"paymentMethod"_s).toString(u"cash"_s), body.value(u"invoiceDate"_s).toString());
        ScriptedResponse r = ScriptedResponse::json(201, QJsonObject{{u"data"_s, inv}});
        if (!requestId.empty())
            m_byRequestId[requestId] = r;
        return r;
    }
    if (request.method == "GET" && path == "/accounting/invoices/same-day") {
        const QString contact = request.param("contactId");
        const QString date = request.param("date");
        // The shop's day, as the form asks for it: a sale's time is read in the company's
        // zone, not by the day its UTC text starts with.
        const QDate day = QDate::fromString(date, Qt::ISODate);
        const QTimeZone zone = companyZone(m_settings);
        QJsonArray list;
        for (const auto& [id, rec] : m_records) {
            const QString at = rec.body.value(u"invoiceDate"_s).toString();
            if (rec.collection != "/accounting/invoices" || contact.isEmpty()
                || rec.body.value(u"contactId"_s).toString() != contact
                || !(day.isValid() ? companyDayOf(at, zone) == day : at.startsWith(date)))
                continue;
            // The form shows the total with the taka sign: a sale in a foreign currency in
            // taka at its rate.
            const double fx = takaRate(rec.body);
            list.append(QJsonObject{{u"id"_s, QString::fromStdString(id)}, {u"invoiceNumber"_s, rec.body.value(u"invoiceNumber"_s)},
                {u"total"_s, fx == 1 ? rec.body.value(u"totalAmount"_s) : QJsonValue(money2(rec.body.value(u"totalAmount"_s).toDouble() * fx))}});
        }
        return ok(list);
    }
    if (seg.size() == 4 && seg[0] == "accounting" && seg[1] == "contacts" && seg[3] == "summary" && request.method == "GET") {
        const auto c = m_records.find(seg[2]);
        if (c == m_records.end())
            return missing();
        const ContactTotals t = contactTotals(seg[2]);
        return ok(QJsonObject{{u"outstandingBalance"_s, t.outstanding()}, {u"openingBalance"_s, t.opening},
            {u"totalInvoiced"_s, t.invoiced}, {u"totalPaid"_s, t.paid}, {u"invoiceCount"_s, t.count}});
    }
    if (seg.size() < 3 || seg[0] != "accounting")
        return std::nullopt;
    if (seg[1] == "payments" && seg.size() == 4 && seg[3] == "void" && request.method == "POST") {
        const auto p = m_records.find(seg[2]);
        if (p == m_records.end() || p->second.collection != "/accounting/payments")
            return missing();
        if (p->second.body.value(u"status"_s).toString() == u"voided"_s)
            return ok(QJsonObject{{u"ok"_s, true}});
        p->second.body.insert(u"status"_s, u"voided"_s);
        recordWrite("/accounting/payments", seg[2], p->second.body, false);
        // What the payment had settled comes off each invoice it settled: the one it names,
        // or those a payment on account was spread over. Other payments of those invoices
        // (a tender, another payment's share) stay.
        std::vector<std::pair<std::string, double>> settled;
        if (const QString named = p->second.body.value(u"invoiceId"_s).toString(); !named.isEmpty())
            settled.emplace_back(named.toStdString(), p->second.body.value(u"amount"_s).toDouble());
        for (const QJsonValue& a : p->second.body.value(u"allocations"_s).toArray())
            settled.emplace_back(a.toObject().value(u"invoiceId"_s).toString().toStdString(), a.toObject().value(u"amount"_s).toDouble());
        for (const auto& [invoiceId, amount] : settled) {
            const auto inv = m_records.find(invoiceId);
            if (inv == m_records.end() || inv->second.collection != "/accounting/invoices")
                continue;
            const double paid = std::max(0.0, money2(inv->second.body.value(u"paidAmount"_s).toDouble() - amount));
            inv->second.body.insert(u"paidAmount"_s, paid);
            inv->second.body.insert(u"status"_s, paymentStatusOf(paid, inv->second.body.value(u"totalAmount"_s).toDouble()));
            rewriteInvoiceLocked(inv->second);
        }
        return ok(QJsonObject{{u"ok"_s, true}});
    }
    if (seg[1] != "invoices")
        return std::nullopt;
    const auto inv = m_records.find(seg[2]);
    if (inv == m_records.end() || inv->second.collection != "/accounting/invoices")
        return std::nullopt;
    if (seg.size() == 4 && seg[3] == "payments" && request.method == "GET") {
        QJsonArray list;
        for (Record* r : livePayments(seg[2]))
            list.append(r->body);
        return ok(list);
    }
    if (seg.size() != 3)
        return std::nullopt;
    if (request.method == "DELETE" && !livePayments(seg[2]).empty())
        return ScriptedResponse::json(409, QJsonObject{{u"message"_s, u"void the invoice's payments first"_s}});
    if (request.method == "PATCH" && inv->second.body.contains(u"items"_s)) {
        // A quick sale's edit: the sent members replace the stored ones (lines not sent
        // stay as they are), the totals follow the lines when they come, and what was
        // received follows "paidAmount".
        const QJsonObject body = request.json().object();
        for (auto it = body.begin(); it != body.end(); ++it)
            inv->second.body.insert(it.key(), it.value());
        if (body.contains(u"items"_s))
            priceQuickSale(inv->second.body);
        const double paid = inv->second.body.value(u"paidAmount"_s).toDouble();
        inv->second.body.insert(u"status"_s, paymentStatusOf(paid, inv->second.body.value(u"totalAmount"_s).toDouble()));
        recordWrite("/accounting/invoices", seg[2], inv->second.body, false);
        return ok(inv->second.body);
    }
    return std::nullopt;
}

} // namespace brovan::test
