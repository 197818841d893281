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

    // Creates the directories that do not exist yet; false when one cannot be made. The
    // documents and configuration folders are the user's alone (0700 on Unix, also when
    // an older version made them open to others); the temporary folder may be the
    // system's and keeps its mode.
    bool ensureExist() const;

    // Makes a folder or a file readable and writable by its owner only (0700 / 0600 on
    // Unix; Windows keeps the profile's own access list). false when it could not.
    static bool keepFolderPrivate(const QString& path);
    static bool keepFilePrivate(const QString& path);

private:
    QString m_documents;
    QString m_temporary;
    QString m_config;
};

} // namespace brovan
