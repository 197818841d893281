// The demo company's purchases as the server holds them: invoices of type purchase with
// their lines, one bill in each status the bills screen shows (one of them in dollars),
// so the purchase list, the purchase view and the bills screen all have rows.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedPurchaseBills(SyncStandIn& sync, QDate today)
{
    struct Line {
        int product;
        double qty;
        double cost;
    };
    struct Bill {
        const char* id;
        const char* number;
        int supplier;
        int daysAgo;
        const char* status;
        double paidShare;
        const char* currency; // nullptr: taka
        double rate;
        double tax;
        std::vector<Line> lines;
    };
    const std::vector<Bill> bills = {
        {"pbill-1", "PUR-NB-7001", 1, 18, "paid", 1.0, nullptr, 0, 0, {{1, 50, 95}, {2, 20, 210}}},
        {"pbill-2", "PUR-NB-7002", 2, 11, "partial", 0.4, nullptr, 0, 120, {{3, 30, 80}}},
        {"pbill-3", "PUR-NB-7003", 3, 7, "sent", 0.0, nullptr, 0, 0, {{4, 12, 365}, {5, 6, 140}}},
        {"pbill-4", "PUR-NB-7004", 1, 35, "overdue", 0.0, nullptr, 0, 0, {{6, 40, 52.5}}},
        {"pbill-5", "PUR-NB-7005", 4, 2, "draft", 0.0, nullptr, 0, 0, {{7, 24, 118}}},
        {"pbill-6", "PUR-NB-7006", 2, 1, "draft", 0.0, "USD", 118.5, 0, {{8, 10, 12.5}}},
        {"pbill-7", "PUR-NB-7007", 3, 25, "voided", 0.0, nullptr, 0, 0, {{2, 5, 210}}},
    };
    for (const Bill& b : bills) {
        QJsonArray items;
        double sub = 0;
        for (const Line& l : b.lines) {
            const auto product = sync.record("prd-" + std::to_string(l.product));
            const QJsonValue name = product ? product->body.value(u"name"_s) : QJsonValue(u"Item"_s);
            // A taka bill buys at the product's cost price, so the goods it brings are worth
            // on the books what the stock report values them at.
            const double cost = product && !b.currency ? product->body.value(u"costPrice"_s).toDouble(l.cost) : l.cost;
            items.append(QJsonObject{{u"productId"_s, u"prd-%1"_s.arg(l.product)}, {u"description"_s, name},
                {u"quantity"_s, l.qty}, {u"unitPrice"_s, cost}, {u"total"_s, l.qty * cost}});
            sub += l.qty * cost;
        }
        const double total = sub + b.tax;
        const double paid = total * b.paidShare;
        QJsonObject body{{u"invoiceType"_s, u"purchase"_s}, {u"invoiceNumber"_s, QString::fromLatin1(b.number)},
            {u"invoiceDate"_s, today.addDays(-b.daysAgo).toString(Qt::ISODate) + u"T10:00:00Z"_s},
            {u"contactId"_s, u"sup-%1"_s.arg(b.supplier)}, {u"items"_s, items}, {u"subtotal"_s, sub},
            {u"discountAmount"_s, 0}, {u"taxAmount"_s, b.tax}, {u"totalAmount"_s, total}, {u"paidAmount"_s, paid},
            {u"balanceDue"_s, total - paid}, {u"status"_s, QString::fromLatin1(b.status)}};
        if (b.currency) {
            body.insert(u"currency"_s, QString::fromLatin1(b.currency));
            body.insert(u"exchangeRate"_s, b.rate);
        }
        sync.seedWrite("/accounting/invoices", b.id, body);
    }
}

} // namespace brovan::test
