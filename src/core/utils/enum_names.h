#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

namespace brovan {

// One value of an enum and the name it has in JSON, in a view or in a setting. A table
// of them states the names once and serves both ways, so that what is written and what
// is read back cannot drift apart.
template <typename E>
struct EnumName {
    E value;
    QStringView name;
};

template <typename E>
using EnumNames = std::initializer_list<EnumName<E>>;

// The name of `value`; an empty text for a value the table lacks.
template <typename E>
QString enumName(EnumNames<E> names, E value)
{
    for (const EnumName<E>& n : names)
        if (n.value == value)
            return n.name.toString();
    return {};
}

// The value `name` names (compared exactly); `fallback` for any other text.
template <typename E>
E enumNamed(EnumNames<E> names, QStringView name, E fallback)
{
    for (const EnumName<E>& n : names)
        if (n.name == name)
            return n.value;
    return fallback;
}

} // namespace brovan
