#pragma once

#include <QString>

namespace brovan {

// The application's directories: documents (database files, exports), temporary
// (scratch files, SQLite temp store) and configuration (the preference file).
// Tests point all three under one root of their own.
class Directories {
public:
    Directories();

    QString documents() const { return m_documents; }
    QString temporary() const { return m_temporary; }
    QString config() const { return m_config; }

    // Every directory below root: root/documents, root/tmp, root/config.
    static Directories under(const QString& root);

    // Creates the directories that do not exist yet; false when one cannot be made.
    bool ensureExist() const;

private:
    QString m_documents;
    QString m_temporary;
    QString m_config;
};

} // namespace brovan
