/*
 * Gives QML the provider's cart through keptByCpp, ignoring which engine asks.
 */
#include "features/sales/providers/cart_qml.h"

#include "core/utils/qml_singleton.h"

#include <QQmlEngine>

namespace brovan {

CartNotifier* CartQml::create(QQmlEngine*, QJSEngine*)
{
    return keptByCpp(cartProvider());
}

} // namespace brovan
