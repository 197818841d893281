/*
 * Hands out the repository of recurring invoice templates and one live list of them shared by its
 * readers, with a way to refresh that list.
 */
#include "features/accounting/providers/recurring_invoice_providers.h"

#include "core/database/database_provider.h"
#include "core/database/shared_watch.h"
#include "features/sales/providers/shared_repository_watch.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::RecurringInvoiceProviders {

namespace {
// Watch and refresh must name the same key, or a refresh would miss the shared query.
const QString kTemplates = u"recurringInvoices"_s;
} // namespace

RecurringInvoiceRepository recurringInvoiceRepositoryProvider()
{
    return RecurringInvoiceRepository(databaseProvider());
}

LiveQuery<std::vector<RecurringInvoice>>* recurringInvoicesStreamProvider()
{
    return sharedRepositoryWatch(kTemplates, &RecurringInvoiceRepository::watchAll);
}

void invalidateRecurringInvoicesStream()
{
    refreshSharedQuery(databaseProvider(), kTemplates);
}

} // namespace brovan::RecurringInvoiceProviders
