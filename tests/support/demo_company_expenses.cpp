// The demo company's chart for expenses (the cash and bank accounts and a few expense
// heads, with their server ids) and two recurring bills for customers: a shop's rent
// and a monthly service, one of them switched off.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedExpenses(SyncStandIn& sync, QDate today)
{
    struct DemoAccount {
        const char* id;
        const char* code;
        const char16_t* name;
        const char* type;
        const char* subType;
    };
    static const DemoAccount accounts[] = {
        {"acc-1110", "1110", u"নগদ টাকা", "asset", "cash"},
        {"acc-1120", "1120", u"ব্যাংক হিসাব", "asset", "bank"},
        {"acc-1130", "1130", u"খুচরা নগদ", "asset", "cash"},
        {"acc-6100", "6100", u"দোকান ভাড়া", "expense", nullptr},
        {"acc-6200", "6200", u"বিদ্যুৎ বিল", "expense", nullptr},
        {"acc-6300", "6300", u"কর্মচারীর বেতন", "expense", nullptr},
        {"acc-6400", "6400", u"পরিবহন খরচ", "expense", nullptr},
        {"acc-6500", "6500", u"Tea and snacks", "expense", nullptr},
    };
    for (const DemoAccount& a : accounts) {
        QJsonObject row{{u"code"_s, QString::fromLatin1(a.code)}, {u"name"_s, QString::fromUtf16(a.name)},
            {u"account_type"_s, QString::fromLatin1(a.type)}, {u"is_active"_s, true}};
        if (a.subType)
            row.insert(u"sub_type"_s, QString::fromLatin1(a.subType));
        sync.putRow("accounts", a.id, row);
    }

    const QString start = QDate(today.year(), today.month(), 1).addMonths(-2).toString(Qt::ISODate);
    sync.seedWrite("/accounting/recurring-invoices", "rec-1",
        QJsonObject{{u"name"_s, u"দোকান ভাড়া — রহমান স্টোর"_s}, {u"contactId"_s, u"cus-1"_s}, {u"frequency"_s, u"monthly"_s},
            {u"dayOfMonth"_s, 5}, {u"dueDays"_s, 7}, {u"startDate"_s, start},
            {u"items"_s, QJsonArray{QJsonObject{{u"description"_s, u"মাসিক ভাড়া"_s}, {u"quantity"_s, 1}, {u"unitPrice"_s, 15000}}}},
            {u"totalAmount"_s, 15000}, {u"autoSend"_s, true}, {u"isActive"_s, true}});
    sync.seedWrite("/accounting/recurring-invoices", "rec-2",
        QJsonObject{{u"name"_s, u"Weekly delivery service"_s}, {u"contactId"_s, u"cus-2"_s}, {u"frequency"_s, u"weekly"_s},
            {u"dayOfMonth"_s, 1}, {u"dueDays"_s, 3}, {u"startDate"_s, start},
            {u"items"_s, QJsonArray{QJsonObject{{u"description"_s, u"Delivery"_s}, {u"quantity"_s, 1}, {u"unitPrice"_s, 1200}}}},
            {u"totalAmount"_s, 1200}, {u"autoSend"_s, false}, {u"isActive"_s, false}});
}

} // namespace brovan::test
