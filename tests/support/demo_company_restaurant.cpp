// The demo's restaurant floor as the server holds it: six tables in two sections, two
// of them occupied by running orders with dishes at each kitchen stage, and the
// tenant's service-charge rate. The rows are there for every business type; the floor's
// menu entry shows only when the demo runs as a restaurant (`useBusinessType`).
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedRestaurant(SyncStandIn& sync)
{
    // The whole object is read first because setSettings takes a whole object; passing just the
    // new key would not carry the other settings along.
    QJsonObject settings = sync.settings();
    settings.insert(u"restaurantServiceChargeRate"_s, 10);
    sync.setSettings(settings);
    struct Table {
        const char* id;
        QString name;
        QString section;
        int seats;
        const char* status;
    };
    // The occupied tables, rt-1 and rt-4, are the ones the two open orders below name. Keep status
    // and orders in step when changing either.
    const std::vector<Table> tables = {
        {"rt-1", u"টেবিল ১"_s, u"নিচতলা"_s, 4, "occupied"}, {"rt-2", u"টেবিল ২"_s, u"নিচতলা"_s, 4, "free"},
        {"rt-3", u"টেবিল ৩"_s, u"নিচতলা"_s, 2, "free"}, {"rt-4", u"ছাদ ১"_s, u"ছাদ"_s, 6, "occupied"},
        {"rt-5", u"ছাদ ২"_s, u"ছাদ"_s, 6, "free"}, {"rt-6", u"কেবিন"_s, QString(), 8, "free"},
    };
    for (const Table& t : tables) {
        QJsonObject body{{u"name"_s, t.name}, {u"capacity"_s, t.seats}, {u"status"_s, QString::fromLatin1(t.status)},
            {u"isActive"_s, true}};
        // A table without a section gets no section key at all, rather than an empty text; rt-6 is
        // that case.
        if (!t.section.isEmpty())
            body.insert(u"section"_s, t.section);
        sync.seedWrite("/restaurant/tables", t.id, body);
    }
    struct Item {
        const char* id;
        const char* order;
        QString name;
        double quantity;
        double price;
        const char* kot;
    };
    // The totals are typed in and have to match the dishes below: 2 * 320 + 2 * 80 + 220 = 1020
    // here, and 2 * 260 + 4 * 60 = 760 for ro-2. The service charge is not part of them.
    sync.seedWrite("/restaurant/orders", "ro-1",
        QJsonObject{{u"orderNumber"_s, u"R-1001"_s}, {u"tableId"_s, u"rt-1"_s}, {u"orderType"_s, u"dine_in"_s},
            {u"status"_s, u"open"_s}, {u"subtotal"_s, 1020}, {u"discount"_s, 0}, {u"deliveryCharge"_s, 0}, {u"totalAmount"_s, 1020}});
    sync.seedWrite("/restaurant/orders", "ro-2",
        QJsonObject{{u"orderNumber"_s, u"R-1002"_s}, {u"tableId"_s, u"rt-4"_s}, {u"orderType"_s, u"dine_in"_s},
            {u"status"_s, u"open"_s}, {u"subtotal"_s, 760}, {u"discount"_s, 0}, {u"deliveryCharge"_s, 0}, {u"totalAmount"_s, 760}});
    const std::vector<Item> items = {
        {"ri-1", "ro-1", u"কাচ্চি বিরিয়ানি"_s, 2, 320, "preparing"}, {"ri-2", "ro-1", u"বোরহানি"_s, 2, 80, "served"},
        {"ri-3", "ro-1", u"চিকেন রোস্ট"_s, 1, 220, "pending"}, {"ri-4", "ro-2", u"বিফ ভুনা খিচুড়ি"_s, 2, 260, "pending"},
        {"ri-5", "ro-2", u"লেবু চা"_s, 4, 60, "pending"},
    };
    // The dish name is stored under both name and productName, and the line total is worked out
    // here, so a changed price or quantity also calls for a new order total above.
    for (const Item& i : items)
        sync.seedWrite("/restaurant/order-items", i.id,
            QJsonObject{{u"orderId"_s, QString::fromLatin1(i.order)}, {u"name"_s, i.name}, {u"productName"_s, i.name}, {u"quantity"_s, i.quantity},
                {u"unitPrice"_s, i.price}, {u"lineTotal"_s, i.quantity * i.price}, {u"kotStatus"_s, QString::fromLatin1(i.kot)}});

    // The server-only books: dish facts for the first products, two modifier groups and
    // the week's bookings.
    sync.withRestaurant([](SyncStandIn::RestaurantBook& b) {
        // Stores one dish's facts under its product id. The preparation time is a JSON value so
        // that it can be a number, a text or absent: 15 for prd-1, "20" for prd-2 and no key for
        // prd-3.
        const auto meta = [&b](const char* id, bool veg, bool available, const QJsonValue& prep) {
            QJsonObject row{{u"productId"_s, QString::fromLatin1(id)}, {u"isVeg"_s, veg}, {u"available"_s, available}};
            if (!prep.isNull())
                row.insert(u"prepTime"_s, prep);
            b.menuMeta.insert(QString::fromLatin1(id), row);
        };
        meta("prd-1", true, true, 15);
        meta("prd-2", false, false, u"20"_s);
        meta("prd-3", true, true, QJsonValue());
        // The groups are assigned as a whole, while bookings and bills further down are appended,
        // so a second run on the same book would repeat those but not the groups. The last group
        // has an empty option list.
        b.modifierGroups = QJsonArray{
            QJsonObject{{u"id"_s, u"mg-spice"_s}, {u"name"_s, u"ঝালের মাত্রা"_s}, {u"selectionType"_s, u"single"_s},
                {u"required"_s, true}, {u"productIds"_s, QJsonArray{u"prd-1"_s, u"prd-3"_s}},
                {u"options"_s, QJsonArray{QJsonObject{{u"id"_s, u"mo-1"_s}, {u"name"_s, u"কম ঝাল"_s}, {u"price"_s, 0}},
                                   QJsonObject{{u"id"_s, u"mo-2"_s}, {u"name"_s, u"মাঝারি"_s}, {u"price"_s, 0}},
                                   QJsonObject{{u"id"_s, u"mo-3"_s}, {u"name"_s, u"বেশি ঝাল"_s}, {u"price"_s, 10}}}}},
            QJsonObject{{u"id"_s, u"mg-extra"_s}, {u"name"_s, u"বাড়তি"_s}, {u"selectionType"_s, u"multiple"_s},
                {u"required"_s, false}, {u"productIds"_s, QJsonArray{u"prd-1"_s}},
                {u"options"_s, QJsonArray{QJsonObject{{u"id"_s, u"mo-4"_s}, {u"name"_s, u"ডিম"_s}, {u"price"_s, 25}},
                                   QJsonObject{{u"id"_s, u"mo-5"_s}, {u"name"_s, u"চিজ"_s}, {u"price"_s, 12.5}}}}},
            QJsonObject{{u"id"_s, u"mg-side"_s}, {u"name"_s, u"সাইড"_s}, {u"selectionType"_s, u"single"_s},
                {u"required"_s, false}, {u"productIds"_s, QJsonArray{u"prd-2"_s}}, {u"options"_s, QJsonArray()}},
        };
        // The callback captures nothing, so the day is asked for here.
        const QDate today = DemoCompany::today();
        // Adds one booking; day counts from today, so -1 is yesterday and 1 tomorrow. The date is
        // the calendar day with a midnight UTC suffix joined on as text, with no zone conversion
        // that could shift it, and the time stays a separate text. Without a phone the key is left
        // out.
        const auto booking = [&b, today](const char* id, const QString& name, const QJsonValue& phone, int size, int day,
                                         const char* time, const char* status) {
            QJsonObject r{{u"id"_s, QString::fromLatin1(id)}, {u"customerName"_s, name}, {u"partySize"_s, size},
                {u"reservationDate"_s, today.addDays(day).toString(Qt::ISODate) + u"T00:00:00.000Z"_s},
                {u"reservationTime"_s, QString::fromLatin1(time)}, {u"status"_s, QString::fromLatin1(status)}};
            if (!phone.isNull())
                r.insert(u"customerPhone"_s, phone);
            b.reservations.append(r);
        };
        booking("res-1", u"রহিম উদ্দিন"_s, u"01711000111"_s, 4, 0, "19:30", "pending");
        booking("res-2", u"সাবরিনা হক"_s, u"01822000222"_s, 2, 0, "20:00", "confirmed");
        booking("res-3", u"করিম শেখ"_s, QJsonValue(), 6, -1, "13:00", "arrived");
        booking("res-4", u"নাসরিন আক্তার"_s, u"01933000333"_s, 3, 1, "21:00", "cancelled");
        booking("res-5", u"তানভীর আহমেদ"_s, u"01544000444"_s, 8, -2, "19:00", "no_show");
        // Ten days of settled bills by three waiters (one bill names nobody), for the reports.
        struct Dish {
            QString name;
            double price;
        };
        const std::vector<Dish> dishes = {{u"কাচ্চি বিরিয়ানি"_s, 320}, {u"বোরহানি"_s, 80}, {u"চিকেন রোস্ট"_s, 220},
            {u"বিফ ভুনা খিচুড়ি"_s, 260}, {u"লেবু চা"_s, 60}};
        const char* const types[] = {"dine_in", "dine_in", "takeaway", "dine_in", "delivery"};
        const std::vector<std::pair<const char*, QString>> waiters = {
            {"w-1", u"সুমন মিয়া"_s}, {"w-2", u"রাকিব হাসান"_s}, {"w-3", u"জসিম উদ্দিন"_s}};
        // Each day gets 3, 4 or 5 bills in turn, 39 over the ten days, and the same ones on every
        // run apart from the dates.
        for (int day = 0; day < 10; ++day)
            for (int n = 0; n < 3 + day % 3; ++n) {
                // With at most five bills a day, steps of 7 keep k different for every bill, and k
                // alone picks dishes, quantities, order type and waiter.
                const int k = day * 7 + n;
                QJsonArray items;
                double total = 0;
                for (int d = 0; d < 2; ++d) {
                    // The second dish sits two places after the first in a list of five, so a bill
                    // never has the same dish twice. For k = 9 these are the fifth and second
                    // dishes, 1 * 60 + 2 * 80 = 220.
                    const Dish& dish = dishes[size_t((k + d * 2) % int(dishes.size()))];
                    const int qty = 1 + (k + d) % 3;
                    items.append(QJsonObject{{u"name"_s, dish.name}, {u"qty"_s, qty}, {u"total"_s, qty * dish.price}});
                    total += qty * dish.price;
                }
                const auto& waiter = waiters[size_t(k % 3)];
                QJsonObject bill{{u"date"_s, today.addDays(-day).toString(Qt::ISODate)},
                    {u"orderType"_s, QString::fromLatin1(types[k % 5])}, {u"total"_s, total}, {u"items"_s, items}};
                // k is 9 only for day 1, n 2, so exactly one bill lacks both waiter keys. Changing
                // the step or the daily counts can move or lose that case.
                if (k != 9) {
                    bill.insert(u"waiterId"_s, QString::fromLatin1(waiter.first));
                    bill.insert(u"waiterName"_s, waiter.second);
                }
                b.bills.append(bill);
            }
        b.nextId = 100;
    });
}

// Changes the one setting and seeds no rows; the text is stored as given, without a check against
// known types.
void DemoCompany::useBusinessType(SyncStandIn& sync, const QString& businessType)
{
    QJsonObject settings = sync.settings();
    settings.insert(u"businessType"_s, businessType);
    sync.setSettings(settings);
}

} // namespace brovan::test
