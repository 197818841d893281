/*
 * Reads a stored document's rows once per opening and returns a ReceiptSource whose compose
 * function builds the ReceiptDocument from those rows and the current live parts.
 * makeReceiptLoader chooses the loader: the two built-in kinds first, then those added through
 * registerReceiptLoader. A missing header makes load fail before any compose function exists.
 */
#include "features/sales/data/receipt_loaders.h"

#include "core/database/app_database.h"
#include "features/sales/data/receipt_builder.h"
#include "features/sales/data/receipt_rows.h"

#include <QHash>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// The kinds other feature areas add (a purchase, say), so this file needs none of them.
QHash<QString, ReceiptLoaderFactory>& receiptLoaderFactories()
{
    // Built on the first call, so a registration run from another file's static initialiser finds
    // it ready whatever the initialisation order.
    static QHash<QString, ReceiptLoaderFactory> factories;
    return factories;
}
} // namespace

bool registerReceiptLoader(const QString& kind, ReceiptLoaderFactory make)
{
    // A second registration of the same kind replaces the first.
    receiptLoaderFactories().insert(kind, std::move(make));
    return true;
}

KeyedFailure receiptGone()
{
    return keyedText<KeyedFailure>(u"ui_sales.receipt_document_gone"_s);
}

QCoro::Task<ReceiptSource> InvoiceReceiptLoader::load(qint64 localId)
{
    // Throws when the header is gone, so the dereference of r.header below needs no test.
    const auto r = co_await readReceiptRows<InvoicesTable, InvoiceItemsTable>(m_db, localId, u"invoice_id"_s);
    ReceiptSource source;
    source.headerTable = u"invoices"_s;
    source.localId = localId;
    // The rows are captured by copy because compose runs after this coroutine and its locals have
    // ended.
    source.compose = [invoice = *r.header, items = r.lines](const ReceiptLive& live) {
        const std::optional<Customer> customer = live.contactOf(invoice.customerId);
        ReceiptDocument doc;
        // The VAT form and the payment link go by the row the view was opened with.
        doc.data = invoiceReceiptData(invoice, items, live.settings, customer);
        // The live id wins, so an invoice that syncs while the view is open gets its attachments;
        // until then the id read at opening is used.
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
    // pdfBuilder and attachmentsEntityId stay empty for a quotation.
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
    const auto it = receiptLoaderFactories().constFind(kind);
    // An unknown kind or an empty factory gives nullptr, which the caller must check.
    return it != receiptLoaderFactories().cend() && *it ? (*it)(db) : nullptr;
}

} // namespace brovan
