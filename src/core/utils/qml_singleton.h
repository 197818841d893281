#pragma once

#include <QJSEngine>

namespace brovan {

// A process-wide object handed to QML as a singleton (from its `create`): the engine
// must never take it over, or it would delete it with itself while C++ still holds it.
template <class T>
T* keptByCpp(T& object)
{
    QJSEngine::setObjectOwnership(&object, QJSEngine::CppOwnership);
    return &object;
}

} // namespace brovan
