#pragma once

#include "features/sales/data/invoice_repository.h"

namespace brovan {

// The local invoices of the process-wide database. The streams are one live query
// each, shared by every reader and kept for the life of that database.
namespace InvoiceProviders {

InvoiceRepository invoiceRepositoryProvider();
InvoiceService invoiceServiceProvider();
// All invoices, newest first.
LiveQuery<std::vector<Invoice>>* invoicesStreamProvider();
// The invoices from local midnight of the day's date to local midnight of the next.
LiveQuery<std::vector<Invoice>>* invoicesOnDayProvider(const QDateTime& day);

} // namespace InvoiceProviders

} // namespace brovan
