/*
 * Records goods received on the device and raises stock to match. GrnService turns cart lines into
 * unsaved rows under a numbered header. GrnRepository::writeGrn then inserts them, reads them
 * back, moves the stock and queues the payload for the server. The order of these steps matters,
 * because both the stock movements and the payload are made from the rows as stored, not from the
 * rows handed in.
 */
#include "features/purchases/data/grn_repository.h"

#include <cmath>

#include "core/database/app_database.h"
#include "core/database/database_error.h"
#include "core/database/line_writes.h"
#include "core/database/stock_ledger.h"
#include "core/l10n/localization.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/doc_number.h"
#include "features/sales/data/invoice_repository.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
const QString kGrnType = u"GRN"_s;
} // namespace

// Takes stored rows, not companions, because it needs the header's remote id and the values the
// lines really got. The loop adds neither the ordered quantity nor the line total.
QJsonObject GrnRepository::payload(DbConnection& c, const GoodsReceivedNote& header, const std::vector<GrnItem>& lines)
{
    QJsonObject p = SyncHelpers::documentPayloadHead(c, header.remoteId, header.supplierId);
    p.insert(u"receivedDate"_s, InvoiceRepository::invoiceDateText(header.date));
    // A note that is set but empty still goes out as ""; only an unset one is left out.
    if (header.notes)
        p.insert(u"notes"_s, *header.notes);
    QJsonArray items;
    for (const GrnItem& l : lines) {
        QJsonObject item;
        SyncHelpers::putProductRemoteId(c, item, l.productId);
        item.insert(u"productLocalId"_s, l.productId);
        item.insert(u"description"_s, l.productName);
        item.insert(u"quantityReceived"_s, l.receivedQty);
        item.insert(u"unitCost"_s, l.unitCost);
        items.append(item);
    }
    p.insert(u"items"_s, items);
    return p;
}

qint64 GrnRepository::writeGrn(DbConnection& c, const GoodsReceivedNotesCompanion& header, const std::vector<GrnItemsCompanion>& lines)
{
    // A negative quantity would take goods out of stock through a movement "in"; one that
    // is not a finite number would make the stock infinite and be sent as null.
    for (const GrnItemsCompanion& line : lines)
        if (line.receivedQty.present() && !(std::isfinite(line.receivedQty.value()) && line.receivedQty.value() >= 0))
            throw DatabaseError(DatabaseError::Kind::InvalidData,
                Localization::instance().t(u"ui_purchases.received_qty_negative"_s,
                    {{u"name"_s, line.productName.present() ? line.productName.value() : QString()}}));
    // The quantity check above runs before any insert. Callers already hold a transaction, so this
    // one is nested in theirs.
    return c.transaction([&](DbConnection& tx) {
        // The header goes first because the lines need its id.
        const qint64 id = tx.insert(header);
        // Every line's grnId is overwritten here, so the value the caller put there does not
        // matter.
        const std::vector<GrnItem> written
            = insertLinesReadBack<GrnItemsTable>(tx, lines, [id](GrnItemsCompanion& l) { l.grnId = id; });
        // Read back for the note number the ledger refers to and for the fields the payload sends.
        const GoodsReceivedNote stored = tx.selectOne(GoodsReceivedNotesTable(), u"WHERE id = ?"_s, {id});
        for (const GrnItem& line : written) {
            // The two columns the stock-in needs, not the whole product row: a note of
            // hundreds of lines reads one product per line.
            const auto product = tx.query(u"SELECT name, track_inventory FROM products WHERE id = ?"_s, {line.productId});
            if (product.empty())
                throw DatabaseError(DatabaseError::Kind::NoRow,
                    Localization::instance().t(u"ui_purchases.grn_product_missing"_s,
                        {{u"name"_s, line.productName}, {u"id"_s, QString::number(line.productId)}}));
            // An untracked product gets no movement, but its line stays in the note and in the
            // payload.
            if (!product.front().value(u"track_inventory"_s).toBool())
                continue;
            // One movement per line: a product on two lines with 5 and 7 received gets two calls,
            // 5 and then 7. A received quantity of 0 passes the check above and reaches the ledger
            // as 0.
            StockLedger::apply(tx, u"in"_s, line.productId, product.front().value(u"name"_s).toString(), stored.grnNo, u"grn"_s,
                line.receivedQty);
        }
        SyncHelpers::enqueueCreate(tx, kGrnType, id, payload(tx, stored, written));
        return id;
    });
}

QCoro::Task<qint64> GrnRepository::createGrnWithItems(GoodsReceivedNotesCompanion header, std::vector<GrnItemsCompanion> lines) const
{
    // The lambda holds its own copies, since the parameters may be gone by the time the worker
    // runs it.
    return m_db->transaction([header, lines](DbConnection& c) { return writeGrn(c, header, lines); });
}

QCoro::Task<std::vector<GrnItem>> GrnRepository::getItemsForGrn(qint64 grnId) const
{
    return m_db->select(GrnItemsTable(), u"WHERE grn_id = ? ORDER BY id"_s, {grnId});
}

LiveQuery<std::vector<GoodsReceivedNote>>* GrnRepository::watchGrns(QObject* parent) const
{
    // The id settles the order of notes created at the same moment.
    return m_db->watch(GoodsReceivedNotesTable(), u"ORDER BY created_at DESC, id DESC"_s, {}, parent);
}

// Adds up the line totals as they stand, without multiplying again: lines of 30 and 5 give 35, no
// lines give 0.
double GrnService::total(const std::vector<GrnCartItem>& items)
{
    double sum = 0;
    for (const GrnCartItem& l : items)
        sum += l.total;
    return sum;
}

std::vector<GrnItemsCompanion> GrnService::lines(const std::vector<GrnCartItem>& items)
{
    std::vector<GrnItemsCompanion> out;
    out.reserve(items.size());
    // The 0 holds the place of the note id until writeGrn sets it. The 1 is the ordered quantity,
    // so the cart item's own orderedQty is not read.
    for (const GrnCartItem& l : items)
        out.push_back(GrnItemsCompanion::insert(0, l.productId, l.productName, 1, l.receivedQty, l.unitCost, l.total));
    return out;
}

// Header total and rows come from the same items, so the stored total is the sum of the stored
// line totals.
QCoro::Task<qint64> GrnService::createGrn(std::vector<GrnCartItem> items, qint64 supplierId) const
{
    GoodsReceivedNotesCompanion rest;
    rest.totalAmount = total(items);
    return m_repository.createGrnWithItems(
        GoodsReceivedNotesCompanion::insert(DocNumber::next(u"GRN"_s), supplierId, rest), lines(items));
}

} // namespace brovan
