#pragma once

#include <QCoroTask>

#include "features/sales/data/receipt_loaders.h"

namespace brovan {

// The purchase as printed: the stored tax as VAT (not a difference of the other
// figures), the supplier as the party, due = grand total − paid (zero or below for a
// purchase paid in full or over), its own currency and rate. No party phone and no
// invoice ids: the view offers neither the VAT form nor the payment link.
ReceiptData purchaseReceiptData(const Purchase& purchase, const std::vector<PurchaseItem>& items,
    const std::optional<AppSetting>& settings, const std::optional<Customer>& supplier);

// A local purchase with its lines; no PDF builder of its own (print and share write its card's data on A4),
// its attachments on the purchase's current server id.
class PurchaseReceiptLoader final : public LocalReceiptLoader {
public:
    using LocalReceiptLoader::LocalReceiptLoader;
    QCoro::Task<ReceiptSource> load(qint64 localId) override;
};

} // namespace brovan
