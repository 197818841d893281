// The demo company's exchange rates: the currencies a Dhaka importer deals in, a dollar
// rate set again this week (the screen shows the latest), no rate for the others.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedExchangeRates(SyncStandIn& sync, QDate today)
{
    struct Rate {
        const char* id;
        const char* currency;
        double rate;
        int daysAgo;
    };
    const Rate rates[] = {
        {"fx-1", "USD", 119.25, 9},
        {"fx-2", "USD", 121.5, 2},
        {"fx-3", "EUR", 131.8, 5},
        {"fx-4", "INR", 1.42, 12},
        {"fx-5", "AED", 33.1, 3},
    };
    for (const Rate& r : rates)
        sync.seedRecord("/accounting/exchange-rates", r.id,
            QJsonObject{{u"currency"_s, QString::fromLatin1(r.currency)}, {u"rateToBdt"_s, r.rate},
                {u"rateDate"_s, today.addDays(-r.daysAgo).toString(Qt::ISODate)}});
}

} // namespace brovan::test
