#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/generated/documents.g.h"

#include <QString>
#include <vector>

namespace brovan {

// The collection round of one weekday, from the local rows alone. Its due is its own
// figure: the opening balance plus every invoice of the customer (whatever its status)
// less what was paid on those invoices, in the base currency; recorded customer
// payments are not subtracted. It is not the resolved due of the party pages.
struct CollectionRow {
    Customer customer;
    double due = 0;
};

struct CollectionSchedule {
    std::vector<CollectionRow> rows; // largest due first
    double total = 0;                // the dues above 0 only
    int noDayCount = 0;              // customers whose collection day is absent
};

double collectionDueOf(const Customer& customer, const std::vector<Invoice>& invoices);

// The customers (and "both" contacts) whose stored collection day is exactly `day`;
// without `includePaid` only those owing more than 0.01.
CollectionSchedule collectionSchedule(
    const std::vector<Customer>& contacts, const std::vector<Invoice>& invoices, const QString& day, bool includePaid);

} // namespace brovan
