// The demo company's server sales orders in every state, their delivery notes (one of
// them reversed, with its reversal) and two past sales to try the sales return on: a
// walk-in sale and a customer's sale that is partly unpaid.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

#include <QDateTime>
#include <QJsonArray>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

struct DemoOrderLine {
    int product;
    double quantity;
    // Part of the quantity already sent out, so it stays between 0 and quantity; 8 of 20 leaves 12
    // to deliver.
    double delivered;
};

// Looks the product up by its "prd-" id. A missing one gives an empty object, so callers fall back
// to their own default price and the line carries no product id or name.
QJsonObject demoOrderProduct(SyncStandIn& sync, int n)
{
    const auto rec = sync.record("prd-" + std::to_string(n));
    return rec ? rec->body : QJsonObject{};
}

} // namespace

void DemoCompany::seedOrders(SyncStandIn& sync, QDate today)
{
    struct DemoOrder {
        const char* status;
        int customer;
        int daysBack;
        std::vector<DemoOrderLine> lines;
    };
    // Position decides identity: the third entry becomes so-3 with number SO-2026-103. The notes
    // below and the invoice id rely on these positions, so add new orders at the end.
    const std::vector<DemoOrder> orders = {
        {"draft", 3, 0, {{1, 10, 0}, {5, 4, 0}}},
        {"confirmed", 7, 1, {{2, 12, 0}, {9, 2.5, 0}}},
        {"confirmed", 12, 3, {{3, 20, 8}, {11, 6, 6}, {14, 5, 0.5}}},
        {"invoiced", 5, 6, {{4, 30, 10}, {6, 10, 0}}},
        {"fulfilled", 9, 9, {{7, 8, 8}, {8, 3, 3}}},
        {"cancelled", 15, 12, {{10, 6, 0}}},
        {"on_hold", 18, 14, {{12, 2, 0}}},
        // A wholesale order longer than the delivery dialog shows at once.
        {"confirmed", 4, 2, {{1, 20, 0}, {2, 15, 0}, {3, 12, 2}, {4, 30, 0}, {5, 8, 0}, {6, 10, 4}, {7, 6, 0},
            {8, 25, 0}, {9, 4.5, 0}, {10, 12, 0}, {11, 9, 0}, {12, 5, 0}, {13, 18, 0}, {14, 7.5, 0}}},
    };
    int n = 0;
    for (const DemoOrder& o : orders) {
        ++n;
        const std::string id = "so-" + std::to_string(n);
        QJsonArray items;
        double total = 0;
        int ln = 0;
        for (const DemoOrderLine& l : o.lines) {
            const QJsonObject p = demoOrderProduct(sync, l.product);
            // 120 stands in when the product is missing or its price is not a number.
            const double price = p.value(u"salePrice"_s).toDouble(120);
            items.append(QJsonObject{{u"id"_s, QString::fromStdString("sol-" + id + "-" + std::to_string(++ln))},
                {u"productId"_s, p.value(u"id"_s)}, {u"description"_s, p.value(u"name"_s)}, {u"quantity"_s, l.quantity},
                {u"deliveredQuantity"_s, l.delivered}, {u"unitPrice"_s, price}, {u"total"_s, price * l.quantity}});
            total += price * l.quantity;
        }
        // 10:15 is local time and is stored as UTC, so the text can show another hour, and in far
        // zones another day.
        const QString date = QDateTime(today.addDays(-o.daysBack), QTime(10, 15)).toUTC().toString(Qt::ISODateWithMs);
        QJsonObject body{{u"orderNumber"_s, u"SO-2026-"_s + QString::number(100 + n)},
            {u"contactId"_s, u"cus-"_s + QString::number(o.customer)}, {u"orderDate"_s, date},
            {u"status"_s, QString::fromLatin1(o.status)}, {u"subtotal"_s, total}, {u"totalAmount"_s, total}, {u"items"_s, items}};
        // The id is fixed text ending in 4 because the invoiced order is fourth in the list;
        // moving that order means changing this too.
        if (QString::fromLatin1(o.status) == u"invoiced"_s)
            body.insert(u"invoiceId"_s, u"inv-so-4"_s);
        sync.seedWrite("/sales/orders", id, body);
    }

    // Delivery notes: the partly delivered orders' notes, and one delivery of the
    // invoiced order that was reversed and delivered again.
    const auto customerName = [&sync](int c) {
        const auto rec = sync.record("cus-" + std::to_string(c));
        return rec ? rec->body.value(u"name"_s) : QJsonValue();
    };
    // Builds one note. The keys for the reversed note's id and the reversal time are written even
    // when they don't apply, as JSON null. A reversal time falls at 16:00 local, one day after the
    // note's own date.
    const auto note = [&](const char* noteId, const char* number, int order, int customer, int daysBack, int itemCount,
                          double qty, const char* reversalOf, bool reversed) {
        const QString day = today.addDays(-daysBack).toString(Qt::ISODate);
        sync.seedRecord("/sales/deliveries", noteId,
            QJsonObject{{u"deliveryNumber"_s, QString::fromLatin1(number)},
                {u"salesOrderId"_s, QString::fromStdString("so-" + std::to_string(order))},
                {u"orderNumber"_s, u"SO-2026-"_s + QString::number(100 + order)}, {u"contactName"_s, customerName(customer)},
                {u"deliveryDate"_s, day}, {u"itemCount"_s, itemCount}, {u"totalQty"_s, qty},
                {u"reversalOfId"_s, reversalOf ? QJsonValue(QString::fromLatin1(reversalOf)) : QJsonValue()},
                {u"reversedAt"_s, reversed ? QJsonValue(QDateTime(today.addDays(-daysBack + 1), QTime(16, 0)).toUTC().toString(Qt::ISODateWithMs)) : QJsonValue()}});
    };
    note("dn-1", "DN-0001", 5, 9, 8, 2, 11, nullptr, false);
    // Delivered five days back and reversed four days back, the date dn-3 carries. dn-4 then
    // delivers the 10 again, so order 4 nets 10 - 10 + 10 = 10, its delivered figure.
    note("dn-2", "DN-0002", 4, 5, 5, 1, 10, nullptr, true);
    note("dn-3", "DN-0002-R", 4, 5, 4, 1, 10, "dn-2", false);
    note("dn-4", "DN-0003", 4, 5, 3, 1, 10, nullptr, false);
    // Together with dn-6 this makes up order 3's deliveries: 8 + 6 = 14 here, then the 0.5 of its
    // third line.
    note("dn-5", "DN-0004", 3, 12, 2, 2, 14, nullptr, false);
    note("dn-6", "DN-0005", 3, 12, 1, 1, 0.5, nullptr, false);

    // Two past sales for the return screen.
    const auto saleLine = [&sync](int product, double qty, double vat) {
        const QJsonObject p = demoOrderProduct(sync, product);
        const double price = p.value(u"salePrice"_s).toDouble(80);
        // The line total includes VAT while unitPrice does not: 2.5 at 80 with 15 % gives 200 *
        // 1.15 = 230.
        return QJsonObject{{u"productId"_s, p.value(u"id"_s)}, {u"productName"_s, p.value(u"name"_s)},
            {u"quantity"_s, qty}, {u"unitPrice"_s, price}, {u"vatRate"_s, vat}, {u"total"_s, price * qty * (1 + vat / 100)}};
    };
    const auto sale = [&](const char* id, const char* number, QJsonValue contact, QJsonArray lines, double paidShare) {
        // The lines before VAT, their VAT, and the two as the total.
        double net = 0, vat = 0;
        // Works from quantity and unit price, not from the line's total, which already holds the
        // VAT.
        for (const QJsonValue& l : lines) {
            const QJsonObject o = l.toObject();
            const double lineNet = o.value(u"quantity"_s).toDouble() * o.value(u"unitPrice"_s).toDouble();
            net += lineNet;
            vat += lineNet * o.value(u"vatRate"_s).toDouble() / 100;
        }
        // Net and VAT are rounded to two decimals before they are added, so the stored subtotal
        // and tax add up to the stored total.
        net = std::round(net * 100) / 100;
        vat = std::round(vat * 100) / 100;
        const double total = net + vat;
        sync.seedWrite("/accounting/invoices", id,
            QJsonObject{{u"invoiceNumber"_s, QString::fromLatin1(number)}, {u"contactId"_s, contact}, {u"items"_s, lines},
                {u"subtotal"_s, net}, {u"taxAmount"_s, vat}, {u"totalAmount"_s, total}, {u"paidAmount"_s, std::round(total * paidShare * 100) / 100},
                {u"status"_s, paidShare >= 1 ? u"paid"_s : u"partial"_s},
                {u"invoiceDate"_s, QDateTime(today.addDays(-2), QTime(17, 40)).toUTC().toString(Qt::ISODateWithMs)}});
    };
    // Ids of their own: "rinv-" is the receipt sale's (seedReceiptSale).
    sale("rsale-1", "INV-R001", QJsonValue(), QJsonArray{saleLine(1, 3, 0), saleLine(16, 2.5, 15), saleLine(20, 1, 0)}, 1);
    // At the fallback price of 80 the net is 320 + 160 = 480 and the VAT 24, so the total is 504
    // and 0.4 of it, 201.6, counts as paid.
    sale("rsale-2", "INV-R002", u"cus-4"_s, QJsonArray{saleLine(2, 4, 0), saleLine(13, 2, 15)}, 0.4);
}

} // namespace brovan::test
