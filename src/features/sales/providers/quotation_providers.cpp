/*
 * Builds the quotation and sales order repositories and services over the current database, afresh
 * on each call, and gives access to the one shared live query of quotations.
 */
#include "features/sales/providers/quotation_providers.h"

#include "core/database/database_provider.h"
#include "core/database/shared_watch.h"
#include "features/sales/providers/shared_repository_watch.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::QuotationProviders {

namespace {
// Watching and refreshing must use this same key, or a refresh would miss the query that the
// readers hold.
const QString kQuotations = u"quotations"_s;
} // namespace

QuotationRepository quotationRepositoryProvider()
{
    return QuotationRepository(databaseProvider());
}

QuotationService quotationServiceProvider()
{
    return QuotationService(quotationRepositoryProvider());
}

SalesOrderRepository salesOrderRepositoryProvider()
{
    return SalesOrderRepository(databaseProvider());
}

SalesOrderService salesOrderServiceProvider()
{
    return SalesOrderService(salesOrderRepositoryProvider());
}

LiveQuery<std::vector<Quotation>>* quotationsStreamProvider()
{
    return sharedRepositoryWatch(kQuotations, &QuotationRepository::watchQuotations);
}

void invalidateQuotationsStream()
{
    refreshSharedQuery(databaseProvider(), kQuotations);
}

} // namespace brovan::QuotationProviders
