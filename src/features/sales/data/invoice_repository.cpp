#include "features/sales/data/invoice_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_error.h"
#include "core/database/line_writes.h"
#include "core/database/stock_ledger.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/doc_number.h"
#include "core/utils/rounding.h"
#include "features/inventory/data/batch_repository.h"
#include "features/sales/data/local_document.h"
#include "features/sales/data/pricing_rules.h"
#include "core/utils/business_day.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
const QString kInvoiceType = u"Invoice"_s;
} // namespace

QString InvoiceRepository::invoiceDateText(const QDateTime& at)
{
    // Written field by field: Qt's ISO form with milliseconds may carry an offset.
    // The server reads a time without an offset as the company's wall time.
    return BusinessDay::wallTime(at).toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s);
}

std::pair<QDateTime, QDateTime> InvoiceRepository::dayWindow(const QDateTime& day)
{
    const QDate date = BusinessDay::dayOf(day);
    return {BusinessDay::startOf(date), BusinessDay::endOf(date)};
}

QJsonObject InvoiceRepository::payload(DbConnection& c, const Invoice& header, const std::vector<InvoiceItem>& lines)
{
    std::vector<ProductFacts> products;
    products.reserve(lines.size());
    for (const InvoiceItem& l : lines) {
        // The product's server id and rate in one read (a missing product gives neither).
        const auto product = c.query(u"SELECT remote_id, vat_rate FROM products WHERE id = ?"_s, {l.productId});
        products.push_back(product.empty() ? ProductFacts{}
                                           : ProductFacts{product.front().at(0).toString(), product.front().at(1).toDouble()});
    }
    return payload(header, lines, c, products);
}

QJsonObject InvoiceRepository::payload(
    const Invoice& header, const std::vector<InvoiceItem>& lines, DbConnection& c, const std::vector<ProductFacts>& products)
{
    QJsonObject p = SyncHelpers::documentPayloadHead(c, header.remoteId, header.customerId);
    p.insert(u"invoiceDate"_s, invoiceDateText(header.createdAt));
    if (header.currency)
        p.insert(u"currency"_s, *header.currency);
    std::vector<PromotionLine> gross;
    gross.reserve(lines.size());
    for (const InvoiceItem& l : lines)
        gross.push_back({l.productId, l.quantity, l.unitPrice});
    const std::vector<double> discountPct = spreadDiscountPercents(gross, header.discount);
    QJsonArray items;
    for (size_t i = 0; i < lines.size(); ++i) {
        const InvoiceItem& l = lines[i];
        QJsonObject item;
        const QString& remoteId = products[i].remoteId;
        if (!remoteId.isEmpty())
            item.insert(u"productId"_s, remoteId);
        item.insert(u"description"_s, l.productName);
        item.insert(u"quantity"_s, l.quantity);
        item.insert(u"unitPrice"_s, l.unitPrice);
        item.insert(u"discountPct"_s, discountPct[i]);
        item.insert(u"vatRate"_s, products[i].vatRate);
        items.append(item);
    }
    p.insert(u"items"_s, items);
    p.insert(u"status"_s, header.status);
    p.insert(u"paidAmount"_s, header.paidAmount);
    // The number and the figures the sale was recorded with, so the server stores the
    // invoice as this device did (its stock movements and receipt name that number).
    p.insert(u"invoiceNumber"_s, header.invoiceNumber);
    p.insert(u"subtotal"_s, header.subTotal);
    p.insert(u"discountAmount"_s, header.discount);
    p.insert(u"taxAmount"_s, header.tax);
    p.insert(u"totalAmount"_s, header.grandTotal);
    return p;
}

qint64 InvoiceRepository::writeInvoice(
    DbConnection& c, const InvoicesCompanion& header, const std::vector<InvoiceItemsCompanion>& lines)
{
    return c.transaction([&](DbConnection& tx) {
        const qint64 id = tx.insert(header);
        const std::vector<InvoiceItem> written = insertLinesReadBack<InvoiceItemsTable>(tx, lines, [id](InvoiceItemsCompanion& l) {
            l.invoiceId = id;
            l.remoteId = Value<std::optional<QString>>::absent();
        });
        const Invoice stored = tx.selectOne(InvoicesTable(), u"WHERE id = ?"_s, {id});
        std::vector<InvoiceItem> drawn;
        std::vector<ProductFacts> facts;
        facts.reserve(written.size());
        for (const InvoiceItem& line : written) {
            // The columns the stock and the payload need, not the whole product row; the
            // stock's changes leave the server id and the rate as they were.
            const auto product = tx.query(
                u"SELECT name, track_inventory, remote_id, vat_rate FROM products WHERE id = ?"_s, {line.productId});
            if (product.empty())
                throw DatabaseError(DatabaseError::Kind::NoRow,
                    u"the invoice's product #"_s + QString::number(line.productId) + u" does not exist"_s);
            facts.push_back(ProductFacts{product.front().at(2).toString(), product.front().at(3).toDouble()});
            if (!product.front().at(1).toBool())
                continue;
            StockLedger::apply(tx, u"out"_s, line.productId, product.front().at(0).toString(), stored.invoiceNumber,
                u"invoice"_s, -line.quantity);
            drawn.push_back(line);
        }
        SyncHelpers::enqueueCreate(tx, kInvoiceType, id, payload(stored, written, tx, facts));
        // The batch draws are queued after the sale and go after it: a sale that never
        // reaches the server (its CREATE discarded) takes its draws with it.
        // No savepoint per draw: a refused or failing draw rolls back the whole sale.
        for (const InvoiceItem& line : drawn)
            BatchRepository::drawInTransaction(tx, line.productId, line.quantity, false, id);
        return id;
    });
}

QCoro::Task<qint64> InvoiceRepository::createInvoiceWithItems(
    InvoicesCompanion header, std::vector<InvoiceItemsCompanion> lines) const
{
    // writeInvoice is its own transaction: one opened around it would only add a savepoint.
    return m_db->run([header, lines](DbConnection& c) { return writeInvoice(c, header, lines); });
}

QCoro::Task<int> InvoiceRepository::deleteInvoice(qint64 invoiceId) const
{
    return m_db->transaction([invoiceId](DbConnection& c) {
        const auto invoice = c.selectOneOrNull(InvoicesTable(), u"WHERE id = ?"_s, {invoiceId});
        if (!invoice)
            return 0;
        for (const InvoiceItem& line : c.select(InvoiceItemsTable(), u"WHERE invoice_id = ? ORDER BY id"_s, {invoiceId})) {
            const auto product = c.selectOneOrNull(ProductsTable(), u"WHERE id = ?"_s, {line.productId});
            if (product && product->trackInventory)
                StockLedger::apply(c, u"in"_s, line.productId, product->name, invoice->invoiceNumber, u"invoice_delete"_s,
                    line.quantity);
        }
        c.execute(u"DELETE FROM invoice_items WHERE invoice_id = ?"_s, {invoiceId});
        const int deleted = c.execute(u"DELETE FROM invoices WHERE id = ?"_s, {invoiceId});
        // The server copy is gone already, so nothing is queued; a CREATE that never
        // left would bring back what was deleted here.
        SyncHelpers::cancelUnsentCreate(c, kInvoiceType, invoiceId);
        return deleted;
    });
}

QCoro::Task<std::vector<InvoiceItem>> InvoiceRepository::getInvoiceItems(qint64 invoiceId) const
{
    return m_db->select(InvoiceItemsTable(), u"WHERE invoice_id = ? ORDER BY id"_s, {invoiceId});
}

LiveQuery<std::vector<Invoice>>* InvoiceRepository::watchInvoices(QObject* parent) const
{
    return m_db->watch(InvoicesTable(), u"ORDER BY created_at DESC, id DESC"_s, {}, parent);
}

std::vector<Invoice> InvoiceRepository::readBetween(DbConnection& c, const QDateTime& start, const QDateTime& end)
{
    return c.select(InvoicesTable(), u"WHERE created_at >= ? AND created_at < ? ORDER BY created_at DESC, id DESC"_s,
        {start.toSecsSinceEpoch(), end.toSecsSinceEpoch()});
}

LiveQuery<std::vector<Invoice>>* InvoiceRepository::watchInvoicesBetween(QDateTime start, QDateTime end, QObject* parent) const
{
    return m_db->watchQuery<std::vector<Invoice>>(
        [start, end](DbConnection& c) { return readBetween(c, start, end); }, parent);
}

QString InvoiceService::paymentStatus(double paidAmount, double total)
{
    if (paidAmount >= total)
        return u"Paid"_s;
    return paidAmount > 0 ? u"Partial"_s : u"Pending"_s;
}

InvoicesCompanion InvoiceService::header(
    const QString& invoiceNumber, std::optional<qint64> customerId, double total, double paidAmount, double subTotal)
{
    InvoicesCompanion rest;
    rest.customerId = customerId;
    rest.discount = 0.0;
    // With no discount, what the total adds to the lines is the VAT the caller priced.
    rest.tax = std::max(0.0, Rounding::halfUp(total - subTotal, 2));
    rest.paidAmount = paidAmount;
    rest.status = paymentStatus(paidAmount, total);
    return InvoicesCompanion::insert(invoiceNumber, subTotal, total, rest);
}

std::vector<InvoiceItemsCompanion> InvoiceService::lines(const std::vector<InvoiceItemData>& items)
{
    return newLineRows<InvoiceItemsCompanion>(items, &InvoiceItemData::name);
}

QCoro::Task<qint64> InvoiceService::createInvoice(std::optional<qint64> customerId, std::vector<InvoiceItemData> lines,
    double total, double paidAmount, double subTotal) const
{
    return m_repository.createInvoiceWithItems(
        header(DocNumber::next(u"INV"_s), customerId, total, paidAmount, subTotal), InvoiceService::lines(lines));
}

} // namespace brovan
