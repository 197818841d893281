// The stand-in's point-of-sale counter: a sale in one request ("/sales/fast-billing")
// and the day-end report ("/sales/pos/z-report?date="); the look-up of a past sale and
// the return against it are the sales returns' (sync_stand_in_orders.cpp). A sale is an
// invoice of the server: it lands in the invoices list and its change log, so devices
// pull it home. The sale honours client request ids: a repeat gets the first answer and
// records nothing (also after a fault dropped the first answer once it was committed).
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

double posRound2(double v)
{
    return Rounding::halfUp(v, 2);
}

double posRound4(double v)
{
    return Rounding::halfUp(v, 4);
}

// A sale's lines as the server keeps them (what the look-up and the pull give back),
// and its figures. A line's own discount (its product's promotion) lowers that line
// alone; the request's "discount" is a bill discount, spread over what each line has
// left after its own discount, in proportion, so no line is discounted below nothing.
// VAT is charged on what is left of each line, in four-decimal steps, as a document's
// lines carry their share of its discount. So a cart that spreads its discount the same
// way is stored at its total.
QJsonArray posStoredLines(const QJsonArray& items, double discount, double* gross, double* vat, double* total)
{
    const auto ownOf = [](const QJsonObject& i) {
        const double g = i.value(u"quantity"_s).toDouble() * i.value(u"unitPrice"_s).toDouble();
        return std::pair{g, std::clamp(i.value(u"discount"_s).toDouble(), 0.0, std::max(g, 0.0))};
    };
    double leftAll = 0;
    for (const QJsonValue& v : items) {
        const auto [g, own] = ownOf(v.toObject());
        leftAll += g - own;
    }
    QJsonArray out;
    for (const QJsonValue& v : items) {
        const QJsonObject i = v.toObject();
        const double q = i.value(u"quantity"_s).toDouble();
        const double price = i.value(u"unitPrice"_s).toDouble();
        const double rate = i.value(u"vatRate"_s).toDouble();
        const auto [g, own] = ownOf(i);
        const double share = std::min(g, (leftAll > 0 ? posRound4(discount * (g - own) / leftAll) : 0) + own);
        const double pct = g > 0 ? share / g * 100 : 0;
        const double lineGross = posRound4(g);
        const double net = posRound4(lineGross - posRound4(lineGross * pct / 100));
        const double lineVat = rate > 0 ? posRound4(net * rate / 100) : 0;
        *gross += lineGross;
        *vat += lineVat;
        *total += posRound4(net + lineVat);
        QJsonObject line{{u"description"_s, i.value(u"description"_s)}, {u"quantity"_s, q}, {u"unitPrice"_s, price},
            {u"vatRate"_s, rate}, {u"total"_s, posRound2(q * price)}, {u"discountAmount"_s, posRound4(lineGross - net)}};
        if (i.contains(u"productId"_s))
            line.insert(u"productId"_s, i.value(u"productId"_s));
        out.append(line);
    }
    return out;
}

} // namespace

std::optional<ScriptedResponse> SyncStandIn::handlePos(const RecordedRequest& request, const std::string& path)
{
    const QJsonObject body = request.json().object();
    const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
    const auto replay = [&](const char* route) -> std::optional<ScriptedResponse> {
        if (requestId.empty())
            return std::nullopt;
        const auto seen = m_byRequestId.find(std::string(route) + requestId);
        if (seen == m_byRequestId.end())
            return std::nullopt;
        return seen->second;
    };
    if (request.method == "POST" && path == "/sales/fast-billing") {
        if (requestId.empty())
            return ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"clientRequestId is required"_s}});
        if (auto first = replay("pos-sale:"))
            return first;
        ++m_createAttempts;
        double net = 0, vat = 0, lineTotals = 0;
        const double discount = std::max(0.0, body.value(u"discount"_s).toDouble());
        const QJsonArray lines = posStoredLines(body.value(u"items"_s).toArray(), discount, &net, &vat, &lineTotals);
        const double total = posRound2(lineTotals);
        double tendered = 0;
        QJsonObject methods;
        for (const QJsonValue& v : body.value(u"payments"_s).toArray()) {
            const QJsonObject leg = v.toObject();
            tendered += leg.value(u"amount"_s).toDouble();
            const QString method = leg.value(u"method"_s).toString();
            methods.insert(method, methods.value(method).toDouble() + leg.value(u"amount"_s).toDouble());
        }
        const double excess = std::max(0.0, tendered - total);
        const bool keep = body.value(u"keepExcessAsAdvance"_s).toBool() && body.contains(u"customerId"_s);
        const double paid = std::min(tendered, total);
        // The change goes back out of the cash drawer (out of the last tenders when no
        // cash was handed over): each method keeps what it brought in less its change.
        double change = keep ? 0.0 : excess;
        QStringList order;
        for (const QJsonValue& v : body.value(u"payments"_s).toArray())
            if (const QString m = v.toObject().value(u"method"_s).toString(); !order.contains(m))
                order.append(m);
        if (order.removeAll(u"cash"_s) > 0)
            order.prepend(u"cash"_s);
        else
            std::reverse(order.begin(), order.end());
        for (const QString& m : order) {
            const double back = std::min(change, methods.value(m).toDouble());
            methods.insert(m, posRound2(methods.value(m).toDouble() - back));
            change -= back;
        }
        const std::string id = "srv-" + std::to_string(m_nextId++);
        int number = 1;
        for (const auto& [rid, rec] : m_records)
            number += rec.body.value(u"source"_s).toString() == u"pos"_s;
        const QString invoiceNumber = u"POS-%1"_s.arg(QString::number(number).rightJustified(5, u'0'));
        QJsonObject stored{{u"id"_s, QString::fromStdString(id)}, {u"invoiceNumber"_s, invoiceNumber},
            {u"subtotal"_s, posRound2(net)}, {u"discountAmount"_s, discount}, {u"vatAmount"_s, posRound2(vat)},
            {u"totalAmount"_s, total}, {u"paidAmount"_s, posRound2(paid)},
            {u"status"_s, paid + 0.005 >= total ? u"paid"_s : paid > 0 ? u"partial"_s : u"pending"_s},
            {u"invoiceDate"_s, standInNowUtc().toString(Qt::ISODateWithMs)}, {u"items"_s, lines},
            {u"payments"_s, methods}, {u"source"_s, u"pos"_s}, {u"clientRequestId"_s, QString::fromStdString(requestId)}};
        if (body.contains(u"customerId"_s))
            stored.insert(u"contactId"_s, body.value(u"customerId"_s));
        m_records[id] = Record{id, "/accounting/invoices", stored};
        m_lists.insert("/accounting/invoices");
        recordWrite("/accounting/invoices", id, stored, false);
        bookInvoiceStock(stored);
        // What each method brought in is a payment of the sale (what is kept beyond the
        // total is the customer's advance, not the sale's).
        double toBook = paid;
        for (auto it = methods.begin(); it != methods.end() && toBook > 0.005; ++it) {
            const double amount = std::min(toBook, it.value().toDouble());
            if (amount > 0.005)
                addInvoicePaymentLocked(id, amount, it.key(), stored.value(u"invoiceDate"_s).toString());
            toBook -= amount;
        }
        // What the customer left beyond the total is their advance: a receipt on their
        // account that settles nothing yet, so their due falls by it.
        if (keep && excess > 0.005) {
            const std::string pid = "srv-" + std::to_string(m_nextId++);
            const QJsonObject advance{{u"id"_s, QString::fromStdString(pid)}, {u"contactId"_s, body.value(u"customerId"_s)},
                {u"paymentType"_s, u"receipt"_s}, {u"amount"_s, posRound2(excess)},
                {u"paymentMethod"_s, order.isEmpty() ? u"cash"_s : order.first()},
                {u"paymentDate"_s, stored.value(u"invoiceDate"_s)}, {u"status"_s, u"confirmed"_s},
                {u"paymentNumber"_s, u"PAY-"_s + QString::fromStdString(pid).mid(4).rightJustified(5, u'0')},
                {u"allocations"_s, QJsonArray{}}, {u"unallocatedAmount"_s, posRound2(excess)}};
            m_records[pid] = Record{pid, "/accounting/payments", advance};
            m_lists.insert("/accounting/payments");
            recordWrite("/accounting/payments", pid, advance, false);
        }
        const QJsonObject answer{{u"id"_s, QString::fromStdString(id)}, {u"invoiceNumber"_s, invoiceNumber},
            {u"totalAmount"_s, total},
            {u"payment"_s, QJsonObject{{u"tendered"_s, tendered}, {u"applied"_s, paid},
                               {u"change"_s, keep ? 0.0 : excess}, {u"advance"_s, keep ? excess : 0.0}}},
            {u"loyalty"_s, QJsonObject{{u"earned"_s, body.contains(u"customerId"_s) ? std::floor(total / 100) : 0.0},
                               {u"redeemed"_s, 0}}}};
        ScriptedResponse r = ScriptedResponse::json(201, QJsonObject{{u"data"_s, answer}});
        m_byRequestId["pos-sale:" + requestId] = r;
        return r;
    }
    if (request.method == "GET" && path == "/sales/pos/z-report") {
        // The day's live invoices of this server, whatever recorded them: those whose
        // time falls on that day in the company's zone. What the day's returns gave back
        // comes off the day's figures: a refund off the sales, its VAT off the VAT, the
        // money paid out off what was received and off the method it went back by, so
        // the cash figure is what the drawer holds. A credit note moves no money: it is
        // not received.
        const QString date = request.param("date");
        const QDate day = QDate::fromString(date, Qt::ISODate);
        const QTimeZone zone = companyZone(m_settings);
        const auto onTheDay = [&](const QString& at) {
            return day.isValid() ? companyDayOf(at, zone) == day : at.startsWith(date);
        };
        // What the day's returns took back of each sale: a sale returned whole is no sale
        // of the day only when its return fell on the day too (the day it was made keeps
        // it, with the money it took).
        std::map<QString, double> returnedOnTheDay;
        for (const auto& [id, rec] : m_records)
            if (rec.collection == "/pos/return" && onTheDay(rec.body.value(u"returnedAt"_s).toString()))
                returnedOnTheDay[rec.body.value(u"originalInvoiceNumber"_s).toString()] += rec.body.value(u"refund"_s).toDouble();
        // Payments recorded against an invoice (a sale on the new-sale form, a payment
        // taken later) or on account, spread over the party's invoices: what they
        // brought each invoice goes under their own method, as a counter sale's tender
        // does, so the methods add up to what the invoices received.
        std::map<QString, QJsonObject> paymentsOf;
        for (const auto& [id, rec] : m_records) {
            const QJsonObject& p = rec.body;
            if (rec.collection != "/accounting/payments" || p.value(u"status"_s).toString().toLower() == u"voided"_s)
                continue;
            const QString method = p.value(u"paymentMethod"_s).toString(u"cash"_s);
            const auto add = [&](const QString& invoiceId, double amount) {
                QJsonObject& methods = paymentsOf[invoiceId];
                methods.insert(method, methods.value(method).toDouble() + amount);
            };
            const QString invoiceId = p.value(u"invoiceId"_s).toString();
            if (!invoiceId.isEmpty()) {
                add(invoiceId, p.value(u"amount"_s).toDouble());
                continue;
            }
            for (const QJsonValue& a : p.value(u"allocations"_s).toArray())
                add(a.toObject().value(u"invoiceId"_s).toString(), a.toObject().value(u"amount"_s).toDouble());
        }
        qint64 count = 0;
        double sales = 0, paidSum = 0, vatSum = 0, discountSum = 0;
        QJsonObject breakdown;
        QJsonArray rows;
        for (const auto& [id, rec] : m_records) {
            const QJsonObject& b = rec.body;
            const QString status = b.value(u"status"_s).toString().toLower();
            if (rec.collection != "/accounting/invoices" || status == u"draft"_s || status == u"voided"_s
                || b.value(u"invoiceType"_s).toString() == u"purchase"_s || !onTheDay(b.value(u"invoiceDate"_s).toString()))
                continue;
            const auto back = returnedOnTheDay.find(b.value(u"invoiceNumber"_s).toString());
            count += status != u"returned"_s || back == returnedOnTheDay.end()
                || back->second < b.value(u"totalAmount"_s).toDouble() - 0.005;
            // The day's figures are in taka: a sale in a foreign currency, and what was paid
            // on it (in its currency too), count at its rate.
            const double fx = takaRate(b);
            sales += b.value(u"totalAmount"_s).toDouble() * fx;
            const double received = (b.value(u"paidAmount"_s).toDouble() - b.value(u"creditedAmount"_s).toDouble()) * fx;
            paidSum += received;
            // The sale's VAT as it was stored, under either name the routes write it.
            vatSum += (b.contains(u"taxAmount"_s) ? b.value(u"taxAmount"_s) : b.value(u"vatAmount"_s)).toDouble() * fx;
            discountSum += b.value(u"discountAmount"_s).toDouble() * fx;
            const QJsonObject methods = b.contains(u"payments"_s) ? b.value(u"payments"_s).toObject()
                                                                  : paymentsOf[QString::fromStdString(id)];
            for (auto it = methods.begin(); it != methods.end(); ++it)
                breakdown.insert(it.key(), posRound2(breakdown.value(it.key()).toDouble() + it.value().toDouble() * fx));
            QJsonValue customer;
            if (const auto c = m_records.find(b.value(u"contactId"_s).toString().toStdString()); c != m_records.end())
                customer = c->second.body.value(u"name"_s);
            rows.append(QJsonObject{{u"invoiceNumber"_s, b.value(u"invoiceNumber"_s)},
                {u"totalAmount"_s, fx == 1 ? b.value(u"totalAmount"_s) : QJsonValue(posRound2(b.value(u"totalAmount"_s).toDouble() * fx))},
                {u"paidAmount"_s, posRound2(received - b.value(u"refundedAmount"_s).toDouble() * fx)},
                {u"returnedAmount"_s, posRound2(b.value(u"returnedAmount"_s).toDouble() * fx)},
                {u"customerName"_s, customer}, {u"status"_s, b.value(u"status"_s)},
                {u"createdAt"_s, b.value(u"invoiceDate"_s)}});
        }
        double refunds = 0;
        for (const auto& [id, rec] : m_records) {
            if (rec.collection != "/pos/return" || !onTheDay(rec.body.value(u"returnedAt"_s).toString()))
                continue;
            // In taka at the rate of the sale it took back.
            const double fx = takaRate(rec.body);
            const double cash = rec.body.value(u"cashRefund"_s).toDouble() * fx;
            sales -= rec.body.value(u"refund"_s).toDouble() * fx;
            // The VAT the returned lines bore comes off the day's VAT, as it comes off the
            // books' VAT account: the day's VAT is that of what stayed sold.
            double vatBack = 0;
            for (const QJsonValue& v : rec.body.value(u"items"_s).toArray()) {
                const QJsonObject l = v.toObject();
                vatBack += l.value(u"quantity"_s).toDouble() * l.value(u"unitPrice"_s).toDouble()
                    * l.value(u"vatRate"_s).toDouble() / 100;
            }
            vatSum -= posRound2(vatBack * fx);
            paidSum -= cash;
            refunds += cash;
            if (cash > 0.005) {
                const QString method = rec.body.value(u"paymentMethod"_s).toString(u"cash"_s);
                breakdown.insert(method, posRound2(breakdown.value(method).toDouble() - cash));
            }
        }
        return ScriptedResponse::json(QJsonObject{{u"data"_s,
            QJsonObject{{u"date"_s, date}, {u"invoiceCount"_s, count}, {u"totalSales"_s, posRound2(sales)},
                {u"totalPaid"_s, posRound2(paidSum)}, {u"totalRefunded"_s, posRound2(refunds)},
                {u"totalVat"_s, posRound2(vatSum)}, {u"totalDiscount"_s, posRound2(discountSum)},
                {u"paymentBreakdown"_s, breakdown}, {u"rows"_s, rows}}}});
    }
    return std::nullopt;
}

} // namespace brovan::test
