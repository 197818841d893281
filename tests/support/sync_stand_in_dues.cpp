// What a party owes, as the stand-in keeps it: a payment on account settles the party's
// open documents oldest first (a receipt its sales invoices, a payment its purchases) and
// what is left over stays on the party as an advance; a sale's own payments and a credit
// note are payment rows that name their invoice. Every settled invoice is written again,
// so devices pull its new paid amount.
#include "support/stand_in_taka_rate.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>

#include <map>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

double duesMoney(double v)
{
    return std::round(v * 100) / 100;
}

QString duesStatus(double paid, double total)
{
    if (paid >= total - 0.005)
        return u"paid"_s;
    return paid > 0.005 ? u"partial"_s : u"sent"_s;
}

bool duesLive(const QJsonObject& body)
{
    const QString s = body.value(u"status"_s).toString().toLower();
    return s != u"voided"_s && s != u"draft"_s;
}

} // namespace

void SyncStandIn::rewriteInvoiceLocked(Record& inv)
{
    // The lines keep the ids the change log gave them when the invoice was first logged:
    // a device that holds them must not meet them again as new lines.
    const auto logged = m_rows["invoices"].find(inv.id);
    if (logged != m_rows["invoices"].end()) {
        const QJsonArray was = logged->second.value(u"items"_s).toArray();
        QJsonArray items = inv.body.value(u"items"_s).toArray();
        if (was.size() == items.size()) {
            for (qsizetype i = 0; i < items.size(); ++i) {
                QJsonObject line = items[i].toObject();
                if (!line.contains(u"id"_s) && was[i].toObject().contains(u"id"_s))
                    line.insert(u"id"_s, was[i].toObject().value(u"id"_s));
                items[i] = line;
            }
            inv.body.insert(u"items"_s, items);
        }
    }
    recordWrite(inv.collection, inv.id, inv.body, false);
}

void SyncStandIn::settleOnAccountLocked(const std::string& paymentId)
{
    Record& pay = m_records[paymentId];
    if (!pay.body.value(u"invoiceId"_s).toString().isEmpty())
        return;
    const QString contact = pay.body.value(u"contactId"_s).toString();
    const bool purchases = pay.body.value(u"paymentType"_s).toString() == u"payment"_s;
    // The payment is spread in taka, as the books take it: an invoice in a foreign currency
    // is owed its rest at its rate, and its paid amount (and the share the payment names)
    // stays in its own currency.
    const double payRate = takaRate(pay.body);
    double left = duesMoney(pay.body.value(u"amount"_s).toDouble() * payRate);
    std::vector<Record*> open;
    for (auto& [id, rec] : m_records) {
        const QJsonObject& b = rec.body;
        if (rec.collection != "/accounting/invoices" || b.value(u"contactId"_s).toString() != contact || !duesLive(b)
            || (b.value(u"invoiceType"_s).toString() == u"purchase"_s) != purchases)
            continue;
        if (b.value(u"totalAmount"_s).toDouble() - b.value(u"paidAmount"_s).toDouble() > 0.005)
            open.push_back(&rec);
    }
    std::sort(open.begin(), open.end(), [](const Record* a, const Record* b) {
        const QString da = a->body.value(u"invoiceDate"_s).toString().left(10);
        const QString db = b->body.value(u"invoiceDate"_s).toString().left(10);
        return da != db ? da < db : idOrdinal(a->id) < idOrdinal(b->id);
    });
    QJsonArray allocations;
    for (Record* inv : open) {
        if (left <= 0.005)
            break;
        const double total = inv->body.value(u"totalAmount"_s).toDouble();
        const double paid = inv->body.value(u"paidAmount"_s).toDouble();
        const double rate = takaRate(inv->body);
        const double owed = duesMoney((total - paid) * rate);
        const double takeTaka = std::min(left, owed);
        // All that is owed settles the rest exactly, with no rounding of the rate left over.
        const double take = takeTaka >= owed - 0.005 ? duesMoney(total - paid) : duesMoney(takeTaka / rate);
        inv->body.insert(u"paidAmount"_s, duesMoney(paid + take));
        inv->body.insert(u"status"_s, duesStatus(paid + take, total));
        rewriteInvoiceLocked(*inv);
        allocations.append(QJsonObject{{u"invoiceId"_s, QString::fromStdString(inv->id)}, {u"amount"_s, take}});
        left = duesMoney(left - takeTaka);
    }
    pay.body.insert(u"allocations"_s, allocations);
    pay.body.insert(u"unallocatedAmount"_s, std::max(0.0, duesMoney(left / payRate)));
}

void SyncStandIn::addInvoicePaymentLocked(const std::string& invoiceId, double amount, const QString& method,
    const QString& day, const QString& number)
{
    const std::string pid = "srv-" + std::to_string(m_nextId++);
    QJsonObject pay{{u"id"_s, QString::fromStdString(pid)}, {u"invoiceId"_s, QString::fromStdString(invoiceId)},
        {u"paymentType"_s, u"receipt"_s}, {u"amount"_s, duesMoney(amount)}, {u"paymentMethod"_s, method},
        {u"paymentDate"_s, day}, {u"status"_s, u"confirmed"_s},
        {u"paymentNumber"_s,
            number.isEmpty() ? u"PAY-"_s + QString::fromStdString(pid).mid(4).rightJustified(5, u'0') : number}};
    if (const auto inv = m_records.find(invoiceId); inv != m_records.end()) {
        // A purchase's payment is paid out to the supplier.
        if (inv->second.body.value(u"invoiceType"_s).toString() == u"purchase"_s)
            pay.insert(u"paymentType"_s, u"payment"_s);
        carryCurrency(pay, inv->second.body);
        const QJsonValue contact = inv->second.body.value(u"contactId"_s);
        if (contact.isString() && !contact.toString().isEmpty())
            pay.insert(u"contactId"_s, contact);
    }
    m_records[pid] = Record{pid, "/accounting/payments", pay};
    m_lists.insert("/accounting/payments");
    recordWrite("/accounting/payments", pid, pay, false);
}

void SyncStandIn::recordSeededPayments()
{
    std::lock_guard lock(m_mutex);
    std::map<std::string, double> recorded;
    for (const auto& [id, rec] : m_records)
        if (rec.collection == "/accounting/payments" && rec.body.value(u"status"_s).toString() != u"voided"_s)
            recorded[rec.body.value(u"invoiceId"_s).toString().toStdString()] += rec.body.value(u"amount"_s).toDouble();
    std::vector<std::string> ids;
    for (const auto& [id, rec] : m_records)
        if (rec.collection == "/accounting/invoices" && duesLive(rec.body))
            ids.push_back(id);
    for (const std::string& id : ids) {
        const QJsonObject b = m_records[id].body;
        const double missing = duesMoney(b.value(u"paidAmount"_s).toDouble() - recorded[id]);
        if (missing <= 0.005 || b.value(u"contactId"_s).toString().isEmpty())
            continue;
        const QJsonObject methods = b.value(u"payments"_s).toObject();
        const QString method = !methods.isEmpty() ? methods.begin().key() : b.value(u"paymentMethod"_s).toString(u"cash"_s);
        addInvoicePaymentLocked(id, missing, method, b.value(u"invoiceDate"_s).toString());
    }
}

} // namespace brovan::test
