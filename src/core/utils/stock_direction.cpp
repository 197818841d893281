/*
 * Matches movement types against a fixed list by exact, case-sensitive text; whatever is absent
 * counts as not inbound.
 */
#include "core/utils/stock_direction.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

bool isInboundMovement(const QString& movementType)
{
    static const QStringList inbound{u"purchase"_s, u"opening"_s, u"transfer_in"_s, u"production"_s, u"adjustment"_s};
    return inbound.contains(movementType);
}

} // namespace brovan
