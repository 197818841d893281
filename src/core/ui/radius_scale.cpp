#include "core/ui/radius_scale.h"

#include <QJSEngine>

namespace brovan {

AppRadius& AppRadius::instance()
{
    static AppRadius* r = new AppRadius;
    return *r;
}

AppRadius* AppRadius::create(QQmlEngine*, QJSEngine*)
{
    auto* r = &instance();
    QJSEngine::setObjectOwnership(r, QJSEngine::CppOwnership);
    return r;
}

} // namespace brovan
