#pragma once

#include "core/database/generated/catalogue.g.h"

namespace brovan::test {

// An offer in force of a percent off one product's line, without days or a minimum bill.
inline Promotion percentOffer(const QString& name, qint64 productId, double percent)
{
    Promotion p;
    p.name = name;
    p.type = QStringLiteral("percent");
    p.productId = productId;
    p.value = percent;
    p.isActive = true;
    return p;
}

} // namespace brovan::test
