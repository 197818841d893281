#include "features/sales/data/receipt_loaders.h"

#include "core/database/app_database.h"
#include "features/sales/data/receipt_builder.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// One document as the receipt view needs it: header, lines, settings row, customer.
template <class Header, class Line> struct ReceiptRead {
    std::optional<Header> header;
    std::vector<Line> lines;
    std::optional<AppSetting> settings;
    std::optional<Customer> customer;
};

// All of it in one call on the database worker, so the parts agree with each other.
template <class HeaderTable, class LineTable>
QCoro::Task<ReceiptRead<typename HeaderTable::Row, typename LineTable::Row>> readReceiptDocument(
    AppDatabase* db, qint64 localId, QString lineKey)
{
    using Read = ReceiptRead<typename HeaderTable::Row, typename LineTable::Row>;
    co_return co_await db->run([localId, lineKey](DbConnection& c) {
        Read out;
        out.header = c.selectOneOrNull(HeaderTable(), u"WHERE id = ?"_s, {localId});
        if (!out.header)
            return out;
        out.lines = c.select(LineTable(), u"WHERE "_s + lineKey + u" = ? ORDER BY id"_s, {localId});
        out.settings = c.selectOneOrNull(AppSettingsTable(), u"ORDER BY id LIMIT 1"_s);
        if (out.header->customerId)
            out.customer = c.selectOneOrNull(CustomersTable(), u"WHERE id = ?"_s, {*out.header->customerId});
        return out;
    });
}
} // namespace

QCoro::Task<ReceiptDocument> InvoiceReceiptLoader::load(qint64 localId)
{
    const auto r = co_await readReceiptDocument<InvoicesTable, InvoiceItemsTable>(m_db, localId, u"invoice_id"_s);
    if (!r.header)
        throw std::runtime_error("the invoice is no longer on this device");
    ReceiptDocument doc;
    doc.data = invoiceReceiptData(*r.header, r.lines, r.settings, r.customer);
    doc.showsAttachments = true;
    doc.attachmentsEntityId = doc.data.mushakInvoiceId;
    std::optional<QString> address, name, phone;
    if (r.customer) {
        address = r.customer->address;
        name = r.customer->name;
        phone = r.customer->phone;
    }
    doc.pdfBuilder = [address, name, phone, invoice = *r.header, items = r.lines, settings = r.settings]() {
        return buildInvoicePdf(address, name, phone, invoice, items, settings);
    };
    co_return doc;
}

QCoro::Task<ReceiptDocument> QuotationReceiptLoader::load(qint64 localId)
{
    const auto r = co_await readReceiptDocument<QuotationsTable, QuotationItemsTable>(m_db, localId, u"quotation_id"_s);
    if (!r.header)
        throw std::runtime_error("the quotation is no longer on this device");
    ReceiptDocument doc;
    doc.data = quotationReceiptData(*r.header, r.lines, r.settings, r.customer);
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
