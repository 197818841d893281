#pragma once

#include "features/accounting/data/recurring_invoice_repository.h"

namespace brovan {

// The recurring invoice templates of the process-wide database: one shared live query
// for the life of that database; a retry runs it again.
namespace RecurringInvoiceProviders {

RecurringInvoiceRepository recurringInvoiceRepositoryProvider();
LiveQuery<std::vector<RecurringInvoice>>* recurringInvoicesStreamProvider();
void invalidateRecurringInvoicesStream();

} // namespace RecurringInvoiceProviders

} // namespace brovan
