#pragma once

#include <QString>
#include <optional>

namespace brovan {

// A text a form gives for a column, as it is to be stored: a present text is stored as
// text even when it is empty, since the database binds Qt's null text as NULL and the
// field would read back as never given; no text stays none.
inline std::optional<QString> storedText(const std::optional<QString>& s)
{
    using namespace Qt::Literals::StringLiterals;
    if (s && s->isNull())
        return u""_s;
    return s;
}

} // namespace brovan
