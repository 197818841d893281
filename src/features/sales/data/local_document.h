#pragma once

#include "core/database/db_connection.h"
#include "core/database/line_writes.h"
#include "core/database/value.h"
#include "core/sync/push/sync_helpers.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

// What the outbox payload of a quotation, a sales order or a purchase order is made of:
// the stored header and lines, read back after their insert.
struct LocalDocumentPayload {
    std::optional<QString> remoteId;
    std::optional<qint64> partyId; // the customer, or a purchase order's supplier
    QString dateKey; // "quoteDate" / "orderDate"
    QDateTime date;
    QString secondDateKey; // "validUntil" / "deliveryDate" / "expectedDeliveryDate"
    std::optional<QDateTime> secondDate;
    std::optional<QString> notes;
    double subTotal = 0;
    double discount = 0;
    double tax = 0;
    double grandTotal = 0;
    QString status;
    struct Line {
        qint64 productId = 0;
        QString name;
        double quantity = 0;
        double unitPrice = 0;
    };
    std::vector<Line> lines;

    // The customer's and each product's server id as stored now; a party or product
    // without one yet is left out here and filled in by the push once it has one.
    QJsonObject toJson(DbConnection& c) const;
};

// The payload of a stored quotation, sales order or purchase order and its lines (rows
// of the generated tables): the header's shared fields, its party, its own date and
// second date.
template <typename Header, typename LineRow>
QJsonObject localDocumentJson(DbConnection& c, const Header& header, std::optional<qint64> partyId,
    const std::vector<LineRow>& lines, const QString& dateKey, const QString& secondDateKey,
    const std::optional<QDateTime>& secondDate)
{
    LocalDocumentPayload p;
    p.remoteId = header.remoteId;
    p.partyId = partyId;
    p.dateKey = dateKey;
    p.date = header.date;
    p.secondDateKey = secondDateKey;
    p.secondDate = secondDate;
    p.notes = header.notes;
    p.subTotal = header.subTotal;
    p.discount = header.discount;
    p.tax = header.tax;
    p.grandTotal = header.grandTotal;
    p.status = header.status;
    for (const LineRow& l : lines)
        p.lines.push_back({l.productId, l.productName, l.quantity, l.unitPrice});
    return p.toJson(c);
}

// The day and the figures a new order's or quotation's header is written with (its
// party and its own fields the caller sets): one place, so no document takes its
// discount for its tax.
template <typename HeaderC>
HeaderC documentFigures(const QDateTime& date, double subTotal, double discount, double tax, double grandTotal)
{
    HeaderC header;
    header.date = date;
    header.subTotal = subTotal;
    header.discount = discount;
    header.tax = tax;
    header.grandTotal = grandTotal;
    return header;
}

// A new document's line rows, one a cart line in the cart's order, their header's id
// left for the write to set: `name` is the cart's member for the product's name, `rest`
// what a kind of document puts on every line beside the product and its figures.
template <typename LineC, typename Item>
std::vector<LineC> newLineRows(const std::vector<Item>& items, QString Item::*name, const LineC& rest = {})
{
    std::vector<LineC> out;
    out.reserve(items.size());
    for (const Item& l : items)
        out.push_back(LineC::insert(0, l.productId, l.*name, l.quantity, l.unitPrice, l.total, rest));
    return out;
}

// The whole write of a local document (a quotation, a sales order, a purchase order)
// inside one transaction on the worker: the header, each line with the new header's id
// and no server id (read back by its own id, in the given order), the header read back,
// and its CREATE with a client request id. Any failure rolls all of it back.
// `setParent(line, headerId)` points a line at its header; `payload(tx, header, lines)`
// builds the outbox payload from the stored rows.
template <typename HeaderC, typename LineC, typename SetParent, typename Payload>
qint64 writeLocalDocument(DbConnection& c, const QString& entityType, const HeaderC& header,
    const std::vector<LineC>& lines, SetParent setParent, Payload payload)
{
    using HeaderTable = typename HeaderC::Table;
    using LineTable = typename LineC::Table;
    return c.transaction([&](DbConnection& tx) {
        const qint64 id = tx.insert(header);
        const std::vector<typename LineC::Row> written = insertLinesReadBack<LineTable>(tx, lines, [&](LineC& line) {
            setParent(line, id);
            line.remoteId = Value<std::optional<QString>>::absent();
        });
        const auto stored = tx.selectOne(HeaderTable(), QStringLiteral("WHERE id = ?"), {id});
        SyncHelpers::enqueueCreate(tx, entityType, id, payload(tx, stored, written));
        return id;
    });
}

} // namespace brovan
