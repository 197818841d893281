// The demo company's deliveries (each status once, two with a driver), leads along the
// pipeline, projects with a client and days, and the dealer hub's dealers and orders.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedDeliveries(SyncStandIn& sync, QDate today)
{
    struct D {
        const char* id;
        const char16_t* name;
        const char16_t* phone;
        const char16_t* area;
        double cod;
        const char16_t* status;
        // nullptr when nobody is assigned; only the dispatched and the delivered rows have a
        // driver.
        const char16_t* driver;
    };
    // One row for each status. An empty phone or area, as in del-5, is still written as an empty
    // string, unlike a missing driver, whose key is left out.
    static const D deliveries[] = {
        {"del-1", u"রহিম উদ্দিন", u"01711-223344", u"মিরপুর", 1250, u"pending", nullptr},
        {"del-2", u"সালমা আক্তার", u"01822-334455", u"ধানমন্ডি", 800, u"dispatched", u"করিম"},
        {"del-3", u"Nasir Hossain", u"01933-445566", u"Uttara", 0, u"delivered", u"জসিম"},
        {"del-4", u"ফারুক স্টোর", u"01544-556677", u"মোহাম্মদপুর", 450, u"returned", nullptr},
        {"del-5", u"তানিয়া বেগম", u"", u"", 0, u"cancelled", nullptr},
    };
    for (const D& d : deliveries) {
        // The id plus 4 skips the prefix "del-", and the rest is padded with zeros: del-1 becomes
        // TRK-0001. An id with a shorter prefix would lose part of its number.
        QJsonObject body{{u"trackingCode"_s, u"TRK-"_s + QString::fromLatin1(d.id + 4).rightJustified(4, u'0')},
            {u"recipientName"_s, QString::fromUtf16(d.name)}, {u"recipientPhone"_s, QString::fromUtf16(d.phone)},
            {u"recipientAddress"_s, u"বাড়ি ১২, রোড ৪"_s}, {u"area"_s, QString::fromUtf16(d.area)}, {u"codAmount"_s, d.cod},
            {u"deliveryCharge"_s, 60}, {u"status"_s, QString::fromUtf16(d.status)}};
        // The check keeps the key out of rows without a driver, so they do not carry an empty
        // name.
        if (d.driver)
            body.insert(u"driverName"_s, QString::fromUtf16(d.driver));
        sync.seedWrite("/delivery", d.id, body);
    }
    struct L {
        const char* id;
        const char16_t* name;
        const char16_t* phone;
        const char16_t* interest;
        const char16_t* source;
        const char16_t* stage;
        double value;
    };
    // Each stage of the pipeline appears once, from new to won and lost. lead-3 has no phone and
    // lead-4 no product interest; both are stored as empty strings.
    static const L leads[] = {
        {"lead-1", u"মেসার্স জামান ট্রেডার্স", u"01712-111222", u"চাল ও ডাল", u"referral", u"new", 25000},
        {"lead-2", u"Hotel Sonargaon Kitchen", u"01813-222333", u"Cooking oil", u"phone", u"contacted", 60000},
        {"lead-3", u"বিসমিল্লাহ বেকারি", u"", u"আটা ও চিনি", u"facebook", u"proposal", 18000},
        {"lead-4", u"রূপসা সুপার শপ", u"01914-333444", u"", u"walk_in", u"won", 42000},
        {"lead-5", u"Green Mart", u"01615-444555", u"Spices", u"website", u"lost", 9000},
    };
    for (const L& l : leads)
        sync.seedWrite("/crm/leads", l.id,
            QJsonObject{{u"name"_s, QString::fromUtf16(l.name)}, {u"phone"_s, QString::fromUtf16(l.phone)},
                {u"productInterest"_s, QString::fromUtf16(l.interest)}, {u"source"_s, QString::fromUtf16(l.source)},
                {u"stage"_s, QString::fromUtf16(l.stage)}, {u"estimatedValue"_s, l.value}});
    // startIn is a signed day offset from today, and days is the length counted from that start,
    // not from today.
    struct P {
        const char* id;
        const char16_t* name;
        double budget;
        const char16_t* status;
        int startIn;
        int days;
    };
    // The offsets suit the statuses: the active prj-1 started 20 days ago and ends in 25 (-20 +
    // 45), the planned prj-2 starts in 10, and the completed prj-4 ended 70 days ago (-90 + 20).
    static const P projects[] = {
        {"prj-1", u"দোকান সংস্কার (মিরপুর শাখা)", 150000, u"active", -20, 45},
        {"prj-2", u"নতুন গুদাম ভাড়া ও সাজানো", 320000.75, u"planning", 10, 60},
        {"prj-3", u"Cold storage upgrade", 85000, u"on_hold", -40, 30},
        {"prj-4", u"ঈদ প্রমোশন ক্যাম্পেইন", 40000, u"completed", -90, 20},
    };
    // The code takes what follows "prj-" in the id, without padding: prj-1 becomes PRJ-1.
    for (const P& p : projects)
        sync.seedWrite("/projects", p.id,
            QJsonObject{{u"code"_s, u"PRJ-"_s + QString::fromLatin1(p.id + 4)}, {u"name"_s, QString::fromUtf16(p.name)},
                {u"budget"_s, p.budget}, {u"status"_s, QString::fromUtf16(p.status)},
                {u"startDate"_s, today.addDays(p.startIn).toString(Qt::ISODate)},
                {u"endDate"_s, today.addDays(p.startIn + p.days).toString(Qt::ISODate)}});
    // today is captured by value, so the callback holds its own copy and does not depend on this
    // function's parameter.
    sync.withDistribution([today](SyncStandIn::DistributionBook& b) {
        // The assignment replaces the whole list. The rows differ on purpose in what they hold:
        // dl-1 owes 125430.5 against a limit of 100000, dl-2 is well under its limit, and dl-3 has
        // a limit of 0 and no Bangla name, phone or area.
        b.dealers = QJsonArray{
            QJsonObject{{u"id"_s, u"dl-1"_s}, {u"name"_s, u"Rahman Traders"_s}, {u"nameBn"_s, u"রহমান ট্রেডার্স"_s},
                {u"phone"_s, u"01711-908070"_s}, {u"area"_s, u"বগুড়া"_s}, {u"currentBalance"_s, 125430.5},
                {u"creditLimit"_s, 100000}, {u"totalSales"_s, 845000}},
            QJsonObject{{u"id"_s, u"dl-2"_s}, {u"name"_s, u"Sumi Enterprise"_s}, {u"nameBn"_s, u"সুমি এন্টারপ্রাইজ"_s},
                {u"phone"_s, u"01819-605040"_s}, {u"area"_s, u"রংপুর"_s}, {u"currentBalance"_s, 1234.56},
                {u"creditLimit"_s, 50000}, {u"totalSales"_s, 312000}},
            QJsonObject{{u"id"_s, u"dl-3"_s}, {u"name"_s, u"Padma Distributors"_s}, {u"currentBalance"_s, 48000},
                {u"creditLimit"_s, 0}, {u"totalSales"_s, 198500}}};
        const QString d0 = today.toString(Qt::ISODate);
        const QString d1 = today.addDays(-1).toString(Qt::ISODate);
        const QString d3 = today.addDays(-3).toString(Qt::ISODate);
        // Two shapes of order are mixed here. do-1 has a full UTC timestamp and the dealer's name
        // inside a distributor object; the others have a plain date and a flat distributorName.
        // Code that reads the list has to cope with both. Orders carry no dealer id, only the
        // name.
        b.orders = QJsonArray{
            QJsonObject{{u"id"_s, u"do-1"_s}, {u"orderNumber"_s, u"DO-2401"_s}, {u"orderDate"_s, d0 + u"T09:30:00.000Z"_s},
                {u"status"_s, u"pending"_s}, {u"distributor"_s, QJsonObject{{u"name"_s, u"রহমান ট্রেডার্স"_s}}},
                {u"totalAmount"_s, 56000}},
            QJsonObject{{u"id"_s, u"do-2"_s}, {u"orderNumber"_s, u"DO-2400"_s}, {u"orderDate"_s, d1}, {u"status"_s, u"pending"_s},
                {u"distributorName"_s, u"সুমি এন্টারপ্রাইজ"_s}, {u"totalAmount"_s, 23500}},
            QJsonObject{{u"id"_s, u"do-3"_s}, {u"orderNumber"_s, u"DO-2398"_s}, {u"orderDate"_s, d3}, {u"status"_s, u"delivered"_s},
                {u"distributorName"_s, u"Padma Distributors"_s}, {u"totalAmount"_s, 41250}},
            QJsonObject{{u"id"_s, u"do-4"_s}, {u"orderNumber"_s, u"DO-2397"_s}, {u"orderDate"_s, d3}, {u"status"_s, u"cancelled"_s},
                {u"distributorName"_s, u"রহমান ট্রেডার্স"_s}, {u"totalAmount"_s, 12000}}};
        // A fixed figure, not the sum of the orders above, which come to 132750.
        b.monthSales = 486250;
    });
}

} // namespace brovan::test
