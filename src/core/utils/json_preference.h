#pragma once

#include <QJsonDocument>
#include <QString>
#include <optional>

namespace brovan {

class Preferences;

// A preference that holds one JSON text (the company list, the session profile): read
// back as a document, telling "nothing stored" apart from "stored but unreadable",
// and written compactly.
class JsonPreference {
public:
    struct Read {
        bool stored = false;               // a non-empty text is there
        std::optional<QJsonDocument> json; // none when it does not parse
    };
    static Read read(const QString& key);
    static void write(const QString& key, const QJsonDocument& json);
    // The same in another store than the preference file.
    static Read read(const Preferences& store, const QString& key);
    static void write(Preferences& store, const QString& key, const QJsonDocument& json);
};

} // namespace brovan
