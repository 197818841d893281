#pragma once

#include "core/database/row_format.h"

#include <QString>
#include <type_traits>
#include <utility>

namespace brovan {

// One column of an insert or update record: absent (not written: an insert leaves it
// to its default, an update keeps the stored value) or present with a value. For a
// nullable column T is std::optional<...>, so a present value may be NULL.
template <class T>
class Value {
public:
    Value() = default;
    template <class U>
        requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Value>)
    Value(U&& v) : m_present(true), m_value(std::forward<U>(v))
    {
    }

    static Value absent() { return Value(); }

    bool present() const { return m_present; }
    const T& value() const { return m_value; }

    bool operator==(const Value& o) const = default;

    // "Value(<text>)" or "Value.absent()".
    QString toString() const
    {
        if (!m_present)
            return QStringLiteral("Value.absent()");
        return QStringLiteral("Value(") + rowText(m_value) + QLatin1Char(')');
    }

private:
    bool m_present = false;
    T m_value{};
};

} // namespace brovan
