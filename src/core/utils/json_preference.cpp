/*
 * Keeps one JSON document as text under a preference key; the overloads without a store forward to
 * those that take one, passing the platform's preferences.
 */
#include "core/utils/json_preference.h"

#include "platform/platform.h"

namespace brovan {

JsonPreference::Read JsonPreference::read(const QString& key)
{
    return read(Platform::preferences(), key);
}

void JsonPreference::write(const QString& key, const QJsonDocument& json)
{
    write(Platform::preferences(), key, json);
}

JsonPreference::Read JsonPreference::read(const Preferences& store, const QString& key)
{
    Read r;
    const auto text = store.getString(key);
    // An empty text counts as nothing stored, just like a missing key.
    if (!text || text->isEmpty())
        return r;
    r.stored = true;
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(text->toUtf8(), &err);
    if (err.error == QJsonParseError::NoError)
        r.json = doc;
    return r;
}

void JsonPreference::write(Preferences& store, const QString& key, const QJsonDocument& json)
{
    store.setString(key, QString::fromUtf8(json.toJson(QJsonDocument::Compact)));
}

} // namespace brovan
