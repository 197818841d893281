#pragma once

#include <utility>

namespace brovan {

// A property's setter step: stores the value and says whether it changed, so the setter
// emits its signal only then (a binding that writes back the same value costs nothing).
template <class T, class U>
bool assignIfChanged(T& field, U&& value)
{
    if (field == value)
        return false;
    field = std::forward<U>(value);
    return true;
}

} // namespace brovan
