/*
 * Dereferences its argument at once, so object must not be null.
 */
#include "core/utils/cpp_owned_singleton.h"

#include "core/utils/qml_singleton.h"

namespace brovan {

void keepOwnedByCpp(QObject* object)
{
    keptByCpp(*object);
}

} // namespace brovan
