#include "core/ui/radius_scale.h"

#include "core/utils/qml_singleton.h"

#include <QJSEngine>

namespace brovan {

AppRadius& AppRadius::instance()
{
    static AppRadius* r = new AppRadius;
    return *r;
}

AppRadius* AppRadius::create(QQmlEngine*, QJSEngine*)
{
    return keptByCpp(instance());
}

} // namespace brovan
