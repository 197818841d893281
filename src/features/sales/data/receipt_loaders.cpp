#include "features/sales/data/receipt_loaders.h"

#include "core/database/app_database.h"
#include "features/sales/data/receipt_builder.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
struct InvoiceReadResult {
    std::optional<Invoice> invoice;
    std::vector<InvoiceItem> items;
    std::optional<AppSetting> settings;
    std::optional<Customer> customer;
};
struct QuotationReadResult {
    std::optional<Quotation> quotation;
    std::vector<QuotationItem> items;
    std::optional<AppSetting> settings;
    std::optional<Customer> customer;
};

std::optional<Customer> receiptCustomer(DbConnection& c, const std::optional<qint64>& id)
{
    if (!id)
        return std::nullopt;
    return c.selectOneOrNull(CustomersTable(), u"WHERE id = ?"_s, {*id});
}
} // namespace

QCoro::Task<ReceiptDocument> InvoiceReceiptLoader::load(qint64 localId)
{
    const InvoiceReadResult r = co_await m_db->run([localId](DbConnection& c) {
        InvoiceReadResult out;
        out.invoice = c.selectOneOrNull(InvoicesTable(), u"WHERE id = ?"_s, {localId});
        if (!out.invoice)
            return out;
        out.items = c.select(InvoiceItemsTable(), u"WHERE invoice_id = ? ORDER BY id"_s, {localId});
        out.settings = c.selectOneOrNull(AppSettingsTable(), u"ORDER BY id LIMIT 1"_s);
        out.customer = receiptCustomer(c, out.invoice->customerId);
        return out;
    });
    if (!r.invoice)
        throw std::runtime_error("the invoice is no longer on this device");
    ReceiptDocument doc;
    doc.data = invoiceReceiptData(*r.invoice, r.items, r.settings, r.customer);
    doc.showsAttachments = true;
    doc.attachmentsEntityId = doc.data.mushakInvoiceId;
    std::optional<QString> address, name, phone;
    if (r.customer) {
        address = r.customer->address;
        name = r.customer->name;
        phone = r.customer->phone;
    }
    doc.pdfBuilder = [address, name, phone, invoice = *r.invoice, items = r.items, settings = r.settings]() {
        return buildInvoicePdf(address, name, phone, invoice, items, settings);
    };
    co_return doc;
}

QCoro::Task<ReceiptDocument> QuotationReceiptLoader::load(qint64 localId)
{
    const QuotationReadResult r = co_await m_db->run([localId](DbConnection& c) {
        QuotationReadResult out;
        out.quotation = c.selectOneOrNull(QuotationsTable(), u"WHERE id = ?"_s, {localId});
        if (!out.quotation)
            return out;
        out.items = c.select(QuotationItemsTable(), u"WHERE quotation_id = ? ORDER BY id"_s, {localId});
        out.settings = c.selectOneOrNull(AppSettingsTable(), u"ORDER BY id LIMIT 1"_s);
        out.customer = receiptCustomer(c, out.quotation->customerId);
        return out;
    });
    if (!r.quotation)
        throw std::runtime_error("the quotation is no longer on this device");
    ReceiptDocument doc;
    doc.data = quotationReceiptData(*r.quotation, r.items, r.settings, r.customer);
    co_return doc;
}

std::unique_ptr<ReceiptLoader> makeReceiptLoader(const QString& kind, AppDatabase& db)
{
    if (kind == u"quotation"_s)
        return std::make_unique<QuotationReceiptLoader>(db);
    if (kind == u"invoice"_s)
        return std::make_unique<InvoiceReceiptLoader>(db);
    return {};
}

} // namespace brovan
