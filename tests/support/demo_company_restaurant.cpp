// The demo's restaurant floor as the server holds it: six tables in two sections, two
// of them occupied by running orders with dishes at each kitchen stage, and the
// tenant's service-charge rate. The rows are there for every business type; the floor's
// menu entry shows only when the demo runs as a restaurant (`useBusinessType`).
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedRestaurant(SyncStandIn& sync)
{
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
    const std::vector<Table> tables = {
        {"rt-1", u"টেবিল ১"_s, u"নিচতলা"_s, 4, "occupied"}, {"rt-2", u"টেবিল ২"_s, u"নিচতলা"_s, 4, "free"},
        {"rt-3", u"টেবিল ৩"_s, u"নিচতলা"_s, 2, "free"}, {"rt-4", u"ছাদ ১"_s, u"ছাদ"_s, 6, "occupied"},
        {"rt-5", u"ছাদ ২"_s, u"ছাদ"_s, 6, "free"}, {"rt-6", u"কেবিন"_s, QString(), 8, "free"},
    };
    for (const Table& t : tables) {
        QJsonObject body{{u"name"_s, t.name}, {u"capacity"_s, t.seats}, {u"status"_s, QString::fromLatin1(t.status)},
            {u"isActive"_s, true}};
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
    for (const Item& i : items)
        sync.seedWrite("/restaurant/order-items", i.id,
            QJsonObject{{u"orderId"_s, QString::fromLatin1(i.order)}, {u"name"_s, i.name}, {u"productName"_s, i.name}, {u"quantity"_s, i.quantity},
                {u"unitPrice"_s, i.price}, {u"lineTotal"_s, i.quantity * i.price}, {u"kotStatus"_s, QString::fromLatin1(i.kot)}});
}

void DemoCompany::useBusinessType(SyncStandIn& sync, const QString& businessType)
{
    QJsonObject settings = sync.settings();
    settings.insert(u"businessType"_s, businessType);
    sync.setSettings(settings);
}

} // namespace brovan::test
