#pragma once

#include "features/sales/data/quotation_repository.h"
#include "features/sales/data/sales_order_repository.h"

namespace brovan {

// The local quotations and sales orders of the process-wide database. The quotation
// list is the repository's live query, shared by every reader and kept for the life of
// that database.
namespace QuotationProviders {

QuotationRepository quotationRepositoryProvider();
QuotationService quotationServiceProvider();
SalesOrderRepository salesOrderRepositoryProvider();
SalesOrderService salesOrderServiceProvider();
// All quotations, newest first.
LiveQuery<std::vector<Quotation>>* quotationsStreamProvider();
void invalidateQuotationsStream();

} // namespace QuotationProviders

} // namespace brovan
