// A customer of the demo company with a long account for the party pages and their
// statement: a Bengali name, an opening balance, fifteen sales over two months (one in
// dollars) and fourteen collections, thirty lines in all.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedProfiles(SyncStandIn& sync, QDate today)
{
    static const char* const days[] = {"saturday", "sunday", "monday", "tuesday", "wednesday", "thursday", "friday"};
    sync.seedWrite("/accounting/contacts", "cus-hasan",
        QJsonObject{{u"contactType"_s, u"customer"_s}, {u"name"_s, u"মেসার্স হাসান এন্টারপ্রাইজ"_s},
            {u"phone"_s, u"01819-445566"_s}, {u"area"_s, u"চকবাজার"_s}, {u"address"_s, u"১২ নবাব কাটরা, চকবাজার"_s},
            // Today's code (the week runs from Saturday), so the page is one row of today's round too.
            {u"collectionDay"_s, QString::fromLatin1(days[(today.dayOfWeek() + 1) % 7])},
            {u"openingBalance"_s, 3500}, {u"creditLimit"_s, 50000}});
    // The goods are the catalogue's own packs, so each sale takes its cost out of the
    // books as its revenue comes in: the pack of the kind whose price is nearest below
    // the line's, in as many as keep the sale's total to the paisa.
    static const char16_t* const goods[] = {u"মিনিকেট চাল", u"সয়াবিন তেল", u"মসুর ডাল", u"চিনি", u"আটা"};
    const std::vector<SyncStandIn::Record> catalogue = sync.records("/inventory/products");
    const auto packOf = [&](const QString& kind, double below) {
        const SyncStandIn::Record* best = nullptr;
        for (const SyncStandIn::Record& p : catalogue) {
            const double price = p.body.value(u"salePrice"_s).toDouble();
            if (!p.body.value(u"nameBn"_s).toString().startsWith(kind + u' ') || price > below)
                continue;
            if (!best || price > best->body.value(u"salePrice"_s).toDouble())
                best = &p;
        }
        return best;
    };
    for (int i = 0; i < 15; ++i) {
        const double qty = 2 + i % 4;
        const double price = 850 + 140 * (i % 5);
        const bool dollars = i == 6;
        const double rate = dollars ? 121.5 : 1;
        const double total = dollars ? 120.0 : qty * price;
        const SyncStandIn::Record* pack = packOf(QString::fromUtf16(goods[i % 5]), dollars ? 60 * rate : price);
        const double packPrice = pack ? pack->body.value(u"salePrice"_s).toDouble() / rate : price;
        // The whole number of packs nearest the total at the pack's price that divides it to the paisa.
        const qint64 paisa = qint64(std::llround(total * 100));
        qint64 count = std::max<qint64>(1, std::llround(total / packPrice));
        for (qint64 step = 0; paisa % count != 0; ++step)
            count = std::max<qint64>(1, count + (step % 2 == 0 ? step + 1 : -(step + 1)));
        const QString name = pack ? pack->body.value(u"nameBn"_s).toString() : QString::fromUtf16(goods[i % 5]);
        QJsonObject line{{u"productName"_s, name}, {u"description"_s, name}, {u"quantity"_s, double(count)},
            {u"unitPrice"_s, double(paisa / count) / 100}, {u"total"_s, total}};
        if (pack)
            line.insert(u"productId"_s, QString::fromStdString(pack->id));
        QJsonObject body{{u"invoiceNumber"_s, u"INV-HS-%1"_s.arg(7100 + i)}, {u"contactId"_s, u"cus-hasan"_s},
            {u"subtotal"_s, total}, {u"taxAmount"_s, 0}, {u"totalAmount"_s, total},
            {u"paidAmount"_s, i % 3 == 0 ? (dollars ? 20.0 : 500.0) : 0.0},
            {u"status"_s, i % 3 == 0 ? u"partial"_s : u"unpaid"_s},
            {u"invoiceDate"_s, DemoCompany::at(today.addDays(-60 + 4 * i), QTime(11, 0)).toUTC().toString(Qt::ISODateWithMs)},
            {u"items"_s, QJsonArray{line}}};
        if (dollars) {
            body.insert(u"currency"_s, u"USD"_s);
            body.insert(u"exchangeRate"_s, rate);
        }
        sync.seedWrite("/accounting/invoices", "inv-hs-" + std::to_string(i), body);
    }
    static const char* const methods[] = {"cash", "bkash", "nagad", "bank_transfer"};
    for (int i = 0; i < 14; ++i)
        sync.seedWrite("/accounting/payments", "pay-hs-" + std::to_string(i),
            QJsonObject{{u"paymentNumber"_s, u"RCV-HS-%1"_s.arg(3300 + i)}, {u"paymentType"_s, u"receipt"_s},
                {u"contactId"_s, u"cus-hasan"_s},
                {u"paymentDate"_s, today.addDays(-58 + 4 * i).toString(Qt::ISODate)},
                {u"amount"_s, 1200.0 + 150 * (i % 6)}, {u"paymentMethod"_s, QString::fromLatin1(methods[i % 4])},
                {u"status"_s, u"confirmed"_s}});
}

} // namespace brovan::test
