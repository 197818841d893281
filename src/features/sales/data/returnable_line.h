#pragma once

#include "core/utils/rounding.h"

#include <QString>

#include <optional>

namespace brovan {

// What a line of a document looked up for a return (a sale, a goods received note) says
// of the returns made against it; each kind adds what it had of the product and at what
// terms.
struct ReturnableLine {
    std::optional<QString> productId;
    QString description;
    // What earlier returns took back ("returnedQuantity"; 0 when the server gives none,
    // and then the returns made on this device count: see `returnedGiven`).
    double quantityReturned = 0;
    bool returnedGiven = false; // whether the server's document says what was returned

protected:
    // What can still be returned of the `had` the line sold or received: less what was
    // already returned, never below 0, and none when returns in steps summed to it but
    // for binary dust (0.7 + 0.2 + 0.1).
    double returnableOf(double had) const
    {
        return had > quantityReturned ? Rounding::dropQuantityDust(had - quantityReturned) : 0;
    }
};

} // namespace brovan
