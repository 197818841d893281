#pragma once

#include <QString>

namespace brovan {

// The server's rule for which way a stock movement goes: a purchase, an opening count, a
// transfer in, production and an adjustment add their quantity (an adjustment that takes
// stock away says so with a negative quantity); every other type, unknown ones too,
// takes it away. Its ledger, the product view's list and a pulled movement's stock
// before all read it from here.
bool isInboundMovement(const QString& movementType);

// The quantity with the sign of what it does to the stock.
inline double signedMovementQuantity(const QString& movementType, double quantity)
{
    return isInboundMovement(movementType) ? quantity : -quantity;
}

} // namespace brovan
