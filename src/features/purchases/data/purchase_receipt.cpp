/*
 * Turns a stored purchase into the data of its receipt. A loader is registered under "purchase"
 * during static initialisation; its load() reads header and lines in one go and returns a source
 * whose compose function builds the document. The purchase's figures stay as read, while settings,
 * supplier and server id come from the live values passed to each compose call.
 */
#include "features/purchases/data/purchase_receipt.h"

#include "core/database/app_database.h"
#include "features/sales/data/receipt_rows.h"

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// The receipt view opens a purchase through the shared loader list.
[[maybe_unused]] const bool purchaseReceiptLoaderRegistered = registerReceiptLoader(
    u"purchase"_s, [](AppDatabase& db) -> std::unique_ptr<ReceiptLoader> { return std::make_unique<PurchaseReceiptLoader>(db); });
} // namespace

ReceiptData purchaseReceiptData(const Purchase& purchase, const std::vector<PurchaseItem>& items,
    const std::optional<AppSetting>& settings, const std::optional<Customer>& supplier)
{
    ReceiptData d
        = receiptOpening(u"auto.purchase_receipt"_s, settings, purchase.purchaseNo, purchase.date, u"auto.supplier"_s);
    // Without a supplier the party name stays as receiptOpening left it.
    if (supplier)
        d.partyName = supplier->name;
    d.lines = receiptLinesOf(items);
    d.subTotal = purchase.subTotal;
    d.discount = purchase.discount;
    d.vat = purchase.tax;
    d.grandTotal = purchase.grandTotal;
    d.paid = purchase.paidAmount;
    // Not clamped: a grand total of 500 with 600 paid gives -100.
    d.due = purchase.grandTotal - purchase.paidAmount;
    d.currency = purchase.currency;
    d.exchangeRate = purchase.exchangeRate;
    return d;
}

QCoro::Task<ReceiptSource> PurchaseReceiptLoader::load(qint64 localId)
{
    const auto r = co_await readReceiptRows<PurchasesTable, PurchaseItemsTable>(m_db, localId, u"purchase_id"_s);
    const Purchase purchase = *r.header;
    const std::vector<PurchaseItem> items = r.lines;
    ReceiptSource source;
    source.headerTable = u"purchases"_s;
    source.localId = localId;
    // Purchase and items are captured by copy, because the function is called after this
    // coroutine's locals are gone.
    source.compose = [purchase, items](const ReceiptLive& live) {
        ReceiptDocument doc;
        doc.data = purchaseReceiptData(purchase, items, live.settings, live.contactOf(purchase.supplierId));
        // A purchase synced after the view opened has its id in the live row.
        doc.attachmentsEntityId = live.remoteId ? live.remoteId : purchase.remoteId;
        // An id that is there but empty counts as no id.
        if (doc.attachmentsEntityId && doc.attachmentsEntityId->isEmpty())
            doc.attachmentsEntityId.reset();
        return doc;
    };
    co_return source;
}

} // namespace brovan
