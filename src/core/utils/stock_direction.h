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

// The same for a movement as this device stores it: "in" (a goods receipt or a deleted
// sale here, and a pulled row that came without a type) adds its quantity; every other
// type goes by the server's rule. The pull works out a stock before with it, and the
// product page and the movement list sign a row without stock figures with it, so the
// three agree on which way a row went.
inline double signedStoredMovementQuantity(const QString& movementType, double quantity)
{
    return movementType == QLatin1String("in") ? quantity : signedMovementQuantity(movementType, quantity);
}

} // namespace brovan
