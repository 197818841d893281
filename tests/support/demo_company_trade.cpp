// The demo company's trade verticals as the server holds them: two bike sales (one on
// instalments with two paid, one for cash) whose schedules this device rebuilds, four
// pharmacy batches around their expiry, and the online job cards, LPG trips and
// production orders. Which of them a user sees follows the business type; the demo
// runs as another type with `--business-type`.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedTradeVerticals(SyncStandIn& sync, QDate today)
{
    const auto at = [&](int daysAgo) { return today.addDays(-daysAgo).toString(Qt::ISODate) + u"T10:30:00Z"_s; };
    sync.seedWrite("/showroom/sales", "srs-1",
        QJsonObject{{u"saleNumber"_s, u"SR-NB-41027"_s}, {u"contactId"_s, u"cus-2"_s}, {u"bikeName"_s, u"Bajaj Pulsar 150"_s},
            {u"bikeColor"_s, u"কালো"_s}, {u"engineNumber"_s, u"DHZWFK41027"_s}, {u"chassisNumber"_s, u"MD2A11CZ4KWF41027"_s},
            {u"saleDate"_s, at(75)}, {u"bikePrice"_s, 215000}, {u"downPayment"_s, 65000}, {u"principal"_s, 150000},
            {u"paymentType"_s, u"installment"_s}, {u"durationMonths"_s, 12}, {u"interestRateMonthly"_s, 1.5},
            {u"totalInterest"_s, 24750}, {u"totalPayable"_s, 174750}, {u"emiAmount"_s, 15886.37},
            {u"totalCollected"_s, 31772.74}, {u"totalDue"_s, 142977.26}, {u"status"_s, u"active"_s}});
    sync.seedWrite("/showroom/sales", "srs-2",
        QJsonObject{{u"saleNumber"_s, u"SR-NB-40210"_s}, {u"contactId"_s, u"cus-7"_s}, {u"bikeName"_s, u"Honda Shine 125"_s},
            {u"bikeColor"_s, u"লাল"_s}, {u"saleDate"_s, at(20)}, {u"bikePrice"_s, 152000}, {u"downPayment"_s, 152000},
            {u"paymentType"_s, u"cash"_s}, {u"durationMonths"_s, 12}, {u"totalPayable"_s, 152000},
            {u"totalCollected"_s, 152000}, {u"totalDue"_s, 0}, {u"status"_s, u"completed"_s}});
    const auto batch = [&](const char* id, const char* product, const char16_t* name, const char* number, int expiresIn,
                           double qty, double mrp, double cost) {
        sync.seedWrite("/pharmacy/batches", id,
            QJsonObject{{u"productId"_s, QString::fromLatin1(product)}, {u"productName"_s, QString::fromUtf16(name)},
                {u"batchNumber"_s, QString::fromLatin1(number)},
                {u"expiryDate"_s, today.addDays(expiresIn).toString(Qt::ISODate) + u"T00:00:00Z"_s},
                {u"quantity"_s, qty}, {u"receivedQuantity"_s, qty}, {u"mrp"_s, mrp}, {u"costPrice"_s, cost}});
    };
    batch("phb-1", "prd-1", u"Napa 500mg", "NP-2412", -3, 40, 12, 9.5);
    batch("phb-2", "prd-2", u"Seclo 20mg", "SC-2501", 20, 120, 7, 5.2);
    batch("phb-3", "prd-3", u"Ace Plus", "AP-2503", 45, 200, 2.5, 1.8);
    batch("phb-4", "prd-1", u"Napa 500mg", "NP-2506", 300, 500, 12, 9.5);
    sync.seedTradeDemo(today);
}

} // namespace brovan::test
