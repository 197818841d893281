#include "features/sales/providers/invoice_providers.h"

#include "core/database/database_provider.h"
#include "core/database/shared_watch.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::InvoiceProviders {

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
    return sharedWatch<std::vector<Invoice>>(databaseProvider(), u"invoices"_s,
        [](DbConnection& c) { return c.select(InvoicesTable(), u"ORDER BY created_at DESC, id DESC"_s); });
}

LiveQuery<std::vector<Invoice>>* invoicesOnDayProvider(const QDateTime& day)
{
    const auto [start, end] = InvoiceRepository::dayWindow(day);
    return sharedWatch<std::vector<Invoice>>(databaseProvider(), u"invoicesOnDay:"_s + start.date().toString(Qt::ISODate),
        [start, end](DbConnection& c) { return InvoiceRepository::readBetween(c, start, end); });
}

} // namespace brovan::InvoiceProviders
