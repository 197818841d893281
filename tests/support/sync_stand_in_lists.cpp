// The lists the server program takes creates on, with or without demo rows: the mapped
// collections (products, contacts, invoices, payments, leads, …) and these, the other
// lists the sync engine pushes new records to, and the lists the screens read and write
// online (categories, exchange rates). A record's own sub-collections
// ("…/orders/<id>/items") need no entry.
#include "support/sync_stand_in.h"

namespace brovan::test {

void SyncStandIn::takeServerLists()
{
    static const char* const pushLists[] = {"/accounting/contacts/areas", "/inventory/batches",
        "/inventory/batches/consume", "/purchasing/purchases", "/purchasing/purchase-orders", "/sales/quotations",
        "/accounting/expenses", "/accounting/journal-entries/transfer", "/accounting/journal-entries", "/hr/employees",
        "/hr/attendance", "/hr/departments", "/hr/leaves", "/banking/accounts", "/banking/transactions", "/fixed-assets",
        "/budget", "/purchasing/grn", "/restaurant/tables", "/restaurant/orders", "/pharmacy/batches", "/showroom/bikes",
        "/showroom/sales", "/banking/cheques", "/accounting/recurring-invoices", "/loans", "/delivery", "/projects",
        "/sales/price-lists", "/sales/promotions", "/sales/targets", "/samity/branches", "/samity/centers",
        "/samity/members", "/samity/savings/schemes", "/samity/savings/accounts", "/samity/savings/transactions",
        "/samity/loans/schemes", "/samity/loans/apply", "/samity/loans/collect", "/hr-advanced/reviews",
        "/hr-advanced/applicants", "/hr-advanced/training", "/ecommerce/marketing/coupons", "/ecommerce/store",
        "/ecommerce/marketing/reviews", "/ecommerce/affiliate/withdrawals", "/ecommerce/brands"};
    // Lists no sync maps, which the screens read and write online: a new company has
    // them too, empty.
    static const char* const onlineLists[] = {"/inventory/categories", "/accounting/exchange-rates"};
    setStrictCreates(true);
    for (const char* list : pushLists)
        declareList(list);
    for (const char* list : onlineLists)
        declareList(list);
}

} // namespace brovan::test
