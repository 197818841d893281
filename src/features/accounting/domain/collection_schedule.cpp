/*
 * Works out what customers owe from their invoices and lists those due on one collection day.
 * Candidates are picked first, then invoices are summed per customer id, and the two are joined
 * into sorted rows. The single-customer function adds up the same parts.
 */
#include "features/accounting/domain/collection_schedule.h"

#include "core/utils/fx.h"
#include "features/contacts/presentation/party_filter.h"

#include <QHash>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// Negative when more was paid than billed, which lowers the customer's due on other invoices.
double invoiceOwed(const Invoice& inv)
{
    return InvoiceFx::grandTotalBase(inv) - InvoiceFx::paidAmountBase(inv);
}
} // namespace

double collectionDueOf(const Customer& customer, const std::vector<Invoice>& invoices)
{
    double due = customer.openingBalance;
    for (const Invoice& inv : invoices)
        if (inv.customerId && *inv.customerId == customer.id)
            due += invoiceOwed(inv);
    return due;
}

CollectionSchedule collectionSchedule(
    const std::vector<Customer>& contacts, const std::vector<Invoice>& invoices, const QString& day, bool includePaid)
{
    CollectionSchedule out;
    std::vector<const Customer*> candidates;
    for (const Customer& c : contacts) {
        if (!isPartyOfType(c, u"customer"_s))
            continue;
        // Counted before the day is compared, so the count is the same whichever day is asked for.
        if (!c.collectionDay)
            ++out.noDayCount;
        else if (*c.collectionDay == day)
            candidates.push_back(&c);
    }
    if (candidates.empty())
        return out;
    // One pass over the invoices, however many candidates there are.
    QHash<qint64, double> owed;
    for (const Invoice& inv : invoices)
        if (inv.customerId)
            owed[*inv.customerId] += invoiceOwed(inv);
    for (const Customer* c : candidates) {
        // A customer without invoices reads 0 here, leaving the opening balance.
        const double due = c->openingBalance + owed.value(c->id);
        if (!includePaid && !(due > 0.01))
            continue;
        out.rows.push_back({*c, due});
        // With paid customers included, dues of 300 and -50 total 300.
        if (due > 0)
            out.total += due;
    }
    // Stable, so equal dues keep the order of the contacts.
    std::stable_sort(out.rows.begin(), out.rows.end(),
        [](const CollectionRow& a, const CollectionRow& b) { return a.due > b.due; });
    return out;
}

} // namespace brovan
