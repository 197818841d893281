#pragma once

#include "features/sales/providers/cart_notifier.h"

#include <QtQml/qqml.h>

class QQmlEngine;
class QJSEngine;

namespace brovan {

// The process-wide sales cart for the views, as the singleton `SalesCart`: every engine
// gets the one cartProvider() holds (never a second cart of its own), and no engine
// deletes it.
struct CartQml {
    Q_GADGET
    QML_FOREIGN(brovan::CartNotifier)
    QML_NAMED_ELEMENT(SalesCart)
    QML_SINGLETON
public:
    static CartNotifier* create(QQmlEngine*, QJSEngine*);
};

} // namespace brovan
