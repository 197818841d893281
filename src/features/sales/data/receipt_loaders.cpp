#include "features/sales/data/receipt_loaders.h"

#include "core/database/app_database.h"
#include "features/purchases/data/purchase_receipt.h"
#include "features/sales/data/receipt_builder.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// One document's own rows, read in one call on the database worker.
template <class Header, class Line> struct ReceiptRows {
    std::optional<Header> header;
    std::vector<Line> lines;
};

template <class HeaderTable, class LineTable>
QCoro::Task<ReceiptRows<typename HeaderTable::Row, typename LineTable::Row>> readReceiptRows(
    AppDatabase* db, qint64 localId, QString lineKey)
{
    using Rows = ReceiptRows<typename HeaderTable::Row, typename LineTable::Row>;
    Rows rows = co_await db->run([localId, lineKey](DbConnection& c) {
        Rows out;
        out.header = c.selectOneOrNull(HeaderTable(), u"WHERE id = ?"_s, {localId});
        if (out.header)
            out.lines = c.select(LineTable(), u"WHERE "_s + lineKey + u" = ? ORDER BY id"_s, {localId});
        return out;
    });
    if (!rows.header)
        throw std::runtime_error(receiptGoneText().toStdString());
    co_return rows;
}
} // namespace

QString receiptGoneText()
{
    return ReceiptTexts::tr(u"ui_sales.receipt_document_gone"_s);
}

QCoro::Task<ReceiptSource> InvoiceReceiptLoader::load(qint64 localId)
{
    const auto r = co_await readReceiptRows<InvoicesTable, InvoiceItemsTable>(m_db, localId, u"invoice_id"_s);
    ReceiptSource source;
    source.headerTable = u"invoices"_s;
    source.localId = localId;
    source.compose = [invoice = *r.header, items = r.lines](const ReceiptLive& live) {
        const std::optional<Customer> customer = live.contactOf(invoice.customerId);
        ReceiptDocument doc;
        // The VAT form and the payment link go by the row the view was opened with.
        doc.data = invoiceReceiptData(invoice, items, live.settings, customer);
        doc.attachmentsEntityId = live.remoteId ? live.remoteId : doc.data.mushakInvoiceId;
        std::optional<QString> address, name, phone;
        if (customer) {
            address = customer->address;
            name = customer->name;
            phone = customer->phone;
        }
        doc.pdfBuilder = [address, name, phone, invoice, items, settings = live.settings]() {
            return buildInvoicePdf(address, name, phone, invoice, items, settings);
        };
        return doc;
    };
    co_return source;
}

QCoro::Task<ReceiptSource> QuotationReceiptLoader::load(qint64 localId)
{
    const auto r = co_await readReceiptRows<QuotationsTable, QuotationItemsTable>(m_db, localId, u"quotation_id"_s);
    ReceiptSource source;
    source.localId = localId;
    source.compose = [quotation = *r.header, items = r.lines](const ReceiptLive& live) {
        ReceiptDocument doc;
        doc.data = quotationReceiptData(quotation, items, live.settings, live.contactOf(quotation.customerId));
        return doc;
    };
    co_return source;
}

std::unique_ptr<ReceiptLoader> makeReceiptLoader(const QString& kind, AppDatabase& db)
{
    if (kind == u"quotation"_s)
        return std::make_unique<QuotationReceiptLoader>(db);
    if (kind == u"invoice"_s)
        return std::make_unique<InvoiceReceiptLoader>(db);
    if (kind == u"purchase"_s)
        return std::make_unique<PurchaseReceiptLoader>(db);
    return {};
}

} // namespace brovan
