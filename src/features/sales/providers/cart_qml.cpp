#include "features/sales/providers/cart_qml.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace brovan {

CartNotifier* CartQml::create(QQmlEngine*, QJSEngine*)
{
    CartNotifier* cart = &cartProvider();
    QJSEngine::setObjectOwnership(cart, QJSEngine::CppOwnership);
    return cart;
}

} // namespace brovan
