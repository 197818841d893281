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

#include <cmath>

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

} // namespace brovan::test
