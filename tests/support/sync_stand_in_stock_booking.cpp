// The stand-in's stock booking: every stock-moving document it stores (counter and quick
// sales, invoices pushed by devices, purchases, goods received notes, returns both ways)
// moves the stock of the products its lines name, once, as the server does. The
// product's record and its table row carry the new figure, and the row goes into the
// change log, so the stock levels and the next pull give every device the same number.
// Each move is also a row of the product's stock ledger ("stock_movements": the type,
// the quantity, the stock after it and the document's type and number), so a device
// that pulls a sale it did not make lists it in the product's ledger; a device that
// made the document itself finds its own row by the same type and number.
#include "support/stand_in_clock.h"
#include "support/sync_stand_in.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

bool tracksStock(const QJsonObject& row)
{
    // The server keeps no stock of a product that does not track it.
    const QJsonValue tracked = row.value(u"track_inventory"_s);
    return !((tracked.isBool() && !tracked.toBool()) || (tracked.isDouble() && tracked.toDouble() == 0));
}

} // namespace

void SyncStandIn::bookStock(const std::string& productId, double delta, const StockRef& ref)
{
    auto& products = m_rows["products"];
    const auto it = products.find(productId);
    if (it == products.end() || delta == 0 || !tracksStock(it->second))
        return;
    QJsonObject row = it->second;
    const double before = row.contains(u"current_stock"_s) ? row.value(u"current_stock"_s).toDouble()
                                                             : row.value(u"opening_stock"_s).toDouble();
    const double after = before + delta;
    row.insert(u"current_stock"_s, after);
    it->second = row;
    // The record answers reads and is the base of later edits: it keeps the figure too,
    // or an edit of the product would write the old stock back.
    if (const auto rec = m_records.find(productId); rec != m_records.end())
        rec->second.body.insert(u"currentStock"_s, after);
    append("products", "U", productId, row);
    if (ref.type.isEmpty())
        return;
    const std::string id = "mv-srv-" + std::to_string(m_nextId++);
    QJsonObject movement{{u"id"_s, QString::fromStdString(id)}, {u"productId"_s, QString::fromStdString(productId)},
        {u"productName"_s, row.value(u"name"_s)}, {u"movementType"_s, ref.movementType}, {u"quantity"_s, std::abs(delta)},
        {u"unitCost"_s, row.value(u"cost_price"_s)}, {u"stockBefore"_s, before}, {u"runningBalance"_s, after},
        {u"movementDate"_s, ref.date}, {u"referenceType"_s, ref.type}, {u"referenceNo"_s, ref.number},
        {u"refNumber"_s, ref.number}};
    m_records[id] = Record{id, "/inventory/stock-movements", movement};
    recordWrite("/inventory/stock-movements", id, movement, false);
}

void SyncStandIn::bookLines(const QJsonArray& lines, double sign, const QString& quantityKey, const StockRef& ref)
{
    for (const QJsonValue& v : lines) {
        const QJsonObject line = v.toObject();
        const QString product = line.value(u"productId"_s).toString();
        if (!product.isEmpty())
            bookStock(product.toStdString(), sign * line.value(quantityKey).toDouble(), ref);
    }
}

void SyncStandIn::bookOpeningMovement(QJsonObject& movement)
{
    if (movement.value(u"movementType"_s).toString() != u"opening"_s)
        return;
    const std::string productId = movement.value(u"productId"_s).toString().toStdString();
    const auto& products = m_rows["products"];
    const auto it = products.find(productId);
    if (it == products.end() || !tracksStock(it->second))
        return;
    const QJsonValue q = movement.value(u"quantity"_s);
    const double quantity = q.isString() ? q.toString().toDouble() : q.toDouble();
    const double before = it->second.contains(u"current_stock"_s) ? it->second.value(u"current_stock"_s).toDouble()
                                                                  : it->second.value(u"opening_stock"_s).toDouble();
    bookStock(productId, quantity);
    movement.insert(u"stockBefore"_s, before);
    movement.insert(u"runningBalance"_s, before + quantity);
    if (!movement.contains(u"unitCost"_s))
        movement.insert(u"unitCost"_s, it->second.value(u"cost_price"_s));
    if (!movement.contains(u"productName"_s))
        movement.insert(u"productName"_s, it->second.value(u"name"_s));
}

void SyncStandIn::bookProductOpening(const std::string& productId, const QString& requestId)
{
    const auto& products = m_rows["products"];
    const auto it = products.find(productId);
    if (it == products.end() || !tracksStock(it->second))
        return;
    const QJsonObject& row = it->second;
    const double quantity = row.value(u"opening_stock"_s).toDouble();
    if (!(quantity > 0))
        return;
    const std::string id = "mv-srv-" + std::to_string(m_nextId++);
    QJsonObject movement{{u"id"_s, QString::fromStdString(id)}, {u"productId"_s, QString::fromStdString(productId)},
        {u"productName"_s, row.value(u"name"_s)}, {u"movementType"_s, u"opening"_s}, {u"quantity"_s, quantity},
        {u"unitCost"_s, row.value(u"cost_price"_s)}, {u"stockBefore"_s, 0.0}, {u"runningBalance"_s, quantity},
        {u"movementDate"_s, standInNowUtc().toString(Qt::ISODateWithMs)}, {u"referenceType"_s, u"opening"_s},
        {u"referenceNo"_s, u"OPENING"_s}, {u"referenceId"_s, QString::fromStdString(productId)}};
    if (!requestId.isEmpty())
        movement.insert(u"clientRequestId"_s, requestId);
    m_records[id] = Record{id, "/inventory/stock-movements", movement};
    recordWrite("/inventory/stock-movements", id, movement, false);
}

void SyncStandIn::bookInvoiceStock(const QJsonObject& invoice)
{
    const bool purchase = invoice.value(u"invoiceType"_s).toString() == u"purchase"_s;
    // Named as the program names its own movement of an invoice ("invoice" and the number).
    const StockRef ref{purchase ? u"purchase"_s : u"sale"_s, u"invoice"_s, invoice.value(u"invoiceNumber"_s).toString(),
        invoice.value(u"invoiceDate"_s).toString()};
    bookLines(invoice.value(u"items"_s).toArray(), purchase ? +1 : -1, u"quantity"_s, ref);
}

int SyncStandIn::moveSeededStock()
{
    std::lock_guard lock(m_mutex);
    struct Move {
        QString day;
        std::string productId;
        double delta;
        StockRef ref;
    };
    std::vector<Move> moves;
    const auto take = [&](const QJsonObject& doc, const QString& quantityKey, double sign, const StockRef& ref) {
        for (const QJsonValue& v : doc.value(u"items"_s).toArray()) {
            const QJsonObject line = v.toObject();
            const QString product = line.value(u"productId"_s).toString();
            const double q = line.value(quantityKey).toDouble();
            if (!product.isEmpty() && q != 0)
                moves.push_back(Move{ref.date, product.toStdString(), sign * q, ref});
        }
    };
    for (const auto& [id, rec] : m_records) {
        const QJsonObject& d = rec.body;
        const QString status = d.value(u"status"_s).toString();
        // A draft moves nothing yet; a cancelled or voided document gave its goods back.
        if (status == u"draft"_s || status == u"cancelled"_s || status == u"voided"_s)
            continue;
        if (rec.collection == "/accounting/invoices") {
            const bool purchase = d.value(u"invoiceType"_s).toString() == u"purchase"_s;
            take(d, u"quantity"_s, purchase ? +1 : -1,
                StockRef{purchase ? u"purchase"_s : u"sale"_s, u"invoice"_s, d.value(u"invoiceNumber"_s).toString(),
                    d.value(u"invoiceDate"_s).toString()});
        } else if (rec.collection == "/purchasing/grn") {
            take(d, u"quantityReceived"_s, +1,
                StockRef{u"in"_s, u"grn"_s, d.value(u"grnNumber"_s).toString(), d.value(u"receivedDate"_s).toString()});
        } else if (rec.collection == "/purchasing/returns") {
            take(d, u"quantity"_s, -1,
                StockRef{u"purchase_return"_s, u"purchase_return"_s, d.value(u"grnNumber"_s).toString(),
                    d.value(u"receivedDate"_s).toString()});
        } else if (rec.collection == "/accounting/journal-entries" && status == u"posted"_s
            && d.value(u"referenceType"_s).toString() == u"invoice"_s) {
            // A sale booked by hand names the goods it took with it.
            const QString number = d.value(u"description"_s).toString().section(u' ', -1);
            take(d, u"quantity"_s, -1, StockRef{u"sale"_s, u"invoice"_s, number, d.value(u"entryDate"_s).toString()});
        } else if (rec.collection == "/ecommerce/orders" && status == u"delivered"_s) {
            QString when = d.value(u"deliveredAt"_s).toString();
            if (when.isEmpty())
                when = d.value(u"updatedAt"_s).toString().isEmpty() ? d.value(u"createdAt"_s).toString() : d.value(u"updatedAt"_s).toString();
            take(d, u"quantity"_s, -1, StockRef{u"sale"_s, u"online_order"_s, d.value(u"orderNumber"_s).toString(), when});
        }
    }
    // The day as a time to sort by: a time in its offset, a bare date from the start of
    // its day (not of this machine's day, which may be another).
    const auto instant = [](const QString& day) {
        const QDateTime t = day.size() > 10 ? QDateTime::fromString(day, Qt::ISODateWithMs) : QDateTime();
        return t.isValid() ? t.toUTC() : QDateTime(QDate::fromString(day.left(10), Qt::ISODate), QTime(0, 0), Qt::UTC);
    };
    std::stable_sort(moves.begin(), moves.end(), [&](const Move& a, const Move& b) { return instant(a.day) < instant(b.day); });
    std::map<std::string, double> net;
    for (const Move& m : moves)
        net[m.productId] += m.delta;
    // What each product held before the documents: its opening row and its stock then.
    // (A product the documents brought more than it holds opened with none, and ends on
    // what they leave it.)
    for (const auto& [productId, delta] : net) {
        const auto product = m_rows["products"].find(productId);
        if (product == m_rows["products"].end() || !tracksStock(product->second))
            continue;
        const QJsonObject& row = product->second;
        const double stock = (row.contains(u"current_stock"_s) ? row.value(u"current_stock"_s) : row.value(u"opening_stock"_s)).toDouble();
        const double opening = std::max(0.0, stock - delta);
        for (auto& [id, rec] : m_records) {
            if (rec.collection != "/inventory/stock-movements" || rec.body.value(u"productId"_s).toString().toStdString() != productId
                || rec.body.value(u"movementType"_s).toString() != u"opening"_s)
                continue;
            rec.body.insert(u"quantity"_s, opening);
            rec.body.insert(u"runningBalance"_s, opening);
            recordWrite(rec.collection, id, rec.body, false);
            break;
        }
        bookStock(productId, opening - stock);
    }
    int rows = 0;
    for (const Move& m : moves) {
        const auto product = m_rows["products"].find(m.productId);
        if (product == m_rows["products"].end() || !tracksStock(product->second))
            continue;
        bookStock(m.productId, m.delta, m.ref);
        ++rows;
    }
    postJournalLocked();
    return rows;
}

} // namespace brovan::test
