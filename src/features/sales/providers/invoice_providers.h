#pragma once

#include "features/sales/data/invoice_repository.h"

namespace brovan {

// The local invoices of the process-wide database. The streams are the repository's
// live queries, one each, shared by every reader and kept for the life of that
// database; a list's retry runs one again (invalidate…), making none.
namespace InvoiceProviders {

InvoiceRepository invoiceRepositoryProvider();
InvoiceService invoiceServiceProvider();
// All invoices, newest first.
LiveQuery<std::vector<Invoice>>* invoicesStreamProvider();
// The invoices from local midnight of the day's date to local midnight of the next.
LiveQuery<std::vector<Invoice>>* invoicesOnDayProvider(const QDateTime& day);
void invalidateInvoicesStream();
void invalidateInvoicesOnDay(const QDateTime& day);

} // namespace InvoiceProviders

} // namespace brovan
