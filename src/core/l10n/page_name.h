#pragma once

#include <QString>
#include <optional>

namespace brovan {

// A record's name in the page's language: its Bengali name on Bengali pages where it
// has one (or when it has no other name), else its name.
QString pageName(const QString& name, const QString& nameBn);
inline QString pageName(const QString& name, const std::optional<QString>& nameBn)
{
    return pageName(name, nameBn.value_or(QString()));
}

} // namespace brovan
