// A customer of the demo company with a long account for the party pages and their
// statement: a Bengali name, an opening balance, fifteen sales over two months (one in
// dollars) and fourteen collections, thirty lines in all.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>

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
    static const char16_t* const goods[] = {u"মিনিকেট চাল ৫০ কেজি", u"সয়াবিন তেল ৫ লিটার", u"মসুর ডাল ২৫ কেজি", u"চিনি ৫০ কেজি",
        u"আটা ২ কেজি (১০ প্যাকেট)"};
    for (int i = 0; i < 15; ++i) {
        const double qty = 2 + i % 4;
        const double price = 850 + 140 * (i % 5);
        const double total = qty * price;
        const bool dollars = i == 6;
        QJsonObject body{{u"invoiceNumber"_s, u"INV-HS-%1"_s.arg(7100 + i)}, {u"contactId"_s, u"cus-hasan"_s},
            {u"subtotal"_s, dollars ? 120.0 : total}, {u"taxAmount"_s, 0}, {u"totalAmount"_s, dollars ? 120.0 : total},
            {u"paidAmount"_s, i % 3 == 0 ? (dollars ? 20.0 : 500.0) : 0.0},
            {u"status"_s, i % 3 == 0 ? u"partial"_s : u"unpaid"_s},
            {u"invoiceDate"_s, QDateTime(today.addDays(-60 + 4 * i), QTime(11, 0)).toUTC().toString(Qt::ISODateWithMs)},
            {u"items"_s, QJsonArray{QJsonObject{{u"productName"_s, QString::fromUtf16(goods[i % 5])},
                             {u"description"_s, QString::fromUtf16(goods[i % 5])}, {u"quantity"_s, qty},
                             {u"unitPrice"_s, dollars ? 60.0 : price}, {u"total"_s, dollars ? 120.0 : total}}}}};
        if (dollars) {
            body.insert(u"currency"_s, u"USD"_s);
            body.insert(u"exchangeRate"_s, 121.5);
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
