// The demo company's two recurring bills for customers: a shop's rent and a monthly
// service, one of them switched off. The expense heads and the cash and bank accounts
// are the ledger's chart (seedAccounting): one name each, no second copy of a head.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedExpenses(SyncStandIn& sync, QDate today)
{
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
