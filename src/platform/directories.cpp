#include "platform/directories.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

Directories::Directories()
    : m_documents(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
    , m_temporary(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
    , m_config(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
{
    // AppDataLocation is the per-user documents folder of this application; the
    // user's own Documents folder is left to what the user keeps there.
}

Directories Directories::under(const QString& root)
{
    Directories d;
    d.m_documents = root + u"/documents"_s;
    d.m_temporary = root + u"/tmp"_s;
    d.m_config = root + u"/config"_s;
    return d;
}

bool Directories::ensureExist() const
{
    QDir dir;
    const bool made = dir.mkpath(m_documents) && dir.mkpath(m_temporary) && dir.mkpath(m_config);
    keepFolderPrivate(m_documents);
    keepFolderPrivate(m_config);
    return made;
}

bool Directories::keepFolderPrivate(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return true;
#else
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
}

bool Directories::keepFilePrivate(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return true;
#else
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
#endif
}

} // namespace brovan
