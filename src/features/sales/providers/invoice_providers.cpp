/*
 * Hands out the invoice repository and service, built anew by value per call over the process-wide
 * database, and the shared live queries of invoices. A query is found by its name, so a reader and
 * the matching invalidate call must build the same name to reach the same query.
 */
#include "features/sales/providers/invoice_providers.h"

#include "core/database/database_provider.h"
#include "core/database/shared_watch.h"
#include "features/sales/providers/shared_repository_watch.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::InvoiceProviders {

namespace {
const QString kInvoices = u"invoices"_s;

// Named by the start of the day's window, not by the time given: 09:00 and 17:30 on 3 May 2024
// both give invoicesOnDay:2024-05-03 and so share one query.
QString invoicesOnDayName(const QDateTime& day)
{
    return u"invoicesOnDay:"_s + InvoiceRepository::dayWindow(day).first.date().toString(Qt::ISODate);
}
} // namespace

InvoiceRepository invoiceRepositoryProvider()
{
    return InvoiceRepository(databaseProvider());
}

InvoiceService invoiceServiceProvider()
{
    return InvoiceService(invoiceRepositoryProvider());
}

LiveQuery<std::vector<Invoice>>* invoicesStreamProvider()
{
    return sharedRepositoryWatch(kInvoices, &InvoiceRepository::watchInvoices);
}

LiveQuery<std::vector<Invoice>>* invoicesOnDayProvider(const QDateTime& day)
{
    const auto [start, end] = InvoiceRepository::dayWindow(day);
    return sharedQuery(databaseProvider(), invoicesOnDayName(day), [start = start, end = end](QObject* parent) {
        return invoiceRepositoryProvider().watchInvoicesBetween(start, end, parent);
    });
}

void invalidateInvoicesStream()
{
    refreshSharedQuery(databaseProvider(), kInvoices);
}

void invalidateInvoicesOnDay(const QDateTime& day)
{
    refreshSharedQuery(databaseProvider(), invoicesOnDayName(day));
}

} // namespace brovan::InvoiceProviders
