#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace brovan {

// Puts an optional field of a request body: its value when it is set, nothing when it is
// not, so the key is absent (the server keeps or defaults its own) rather than null.
template <class T>
void insertIfSet(QJsonObject& body, const QString& key, const std::optional<T>& value)
{
    if (value)
        body.insert(key, QJsonValue(*value));
}

// The same for a text a user typed: one that is blank after trimming is left out as well
// (a value that is there goes as it is, untrimmed).
inline void insertIfNotBlank(QJsonObject& body, const QString& key, const std::optional<QString>& value)
{
    if (value && !value->trimmed().isEmpty())
        body.insert(key, *value);
}

} // namespace brovan
