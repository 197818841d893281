// The demo company's purchase history as the new-purchase form reads it: what the first
// five suppliers were paid last for a dozen products each, a little off today's cost
// price, with the note it came on.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

#include <QJsonObject>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedLastCosts(SyncStandIn& sync, QDate today)
{
    int n = 0;
    for (int supplier = 1; supplier <= 5; ++supplier) {
        for (int product = 1; product <= 12; ++product) {
            const auto rec = sync.record("prd-" + std::to_string(product));
            if (!rec)
                continue;
            const double cost = rec->body.value(u"costPrice"_s).toDouble();
            if (!(cost > 0))
                continue;
            // Between 4 % below and 3 % above the cost price, the same on every start.
            const double factor = 0.96 + 0.01 * double((supplier * 7 + product * 3) % 8);
            ++n;
            const QDate day = today.addDays(-(3 + (supplier * 5 + product) % 40));
            sync.seedRecord("/purchasing/last-costs", "lc-" + std::to_string(n),
                QJsonObject{{u"contactId"_s, u"sup-%1"_s.arg(supplier)}, {u"productId"_s, u"prd-%1"_s.arg(product)},
                    {u"unitCost"_s, std::round(cost * factor * 100) / 100}, {u"date"_s, day.toString(Qt::ISODate)},
                    {u"grnNo"_s, u"GRN-NB-%1"_s.arg(7100 + supplier * 40 + product)}});
        }
    }
}

} // namespace brovan::test
