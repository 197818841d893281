#include "platform/directories.h"

#include "platform/platform.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

#include <filesystem>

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

namespace PrivateFiles {

QString folder(const QString& name)
{
    const QString scratch = QDir(Platform::directories().documents()).filePath(u"scratch"_s);
    const QString path = QDir(scratch).filePath(name);
    if (!QDir().mkpath(path))
        return {};
    Directories::keepFolderPrivate(scratch);
    Directories::keepFolderPrivate(path);
    return path;
}

bool write(const QString& path, const QByteArray& bytes, QString* error)
{
    QFile f(path);
    // The mode is given when the file is made, so its bytes are never open to others;
    // a file that was there already is narrowed as well.
    const bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate, QFile::ReadOwner | QFile::WriteOwner)
        && Directories::keepFilePrivate(path) && f.write(bytes) == bytes.size() && f.flush();
    if (!ok && error)
        *error = f.errorString();
    return ok;
}

bool moveOver(const QString& from, const QString& to, QString* error)
{
    namespace fs = std::filesystem;
    // From UTF-16, not UTF-8: a narrow path is read in the ANSI code page on Windows.
    const auto native = [](const QString& p) { return fs::path(p.toStdU16String()); };
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // First beside the target under a name of its own, then renamed over the target
    // within its folder: only that last step, which replaces a file in one go on every
    // system, touches the file already there. A move straight over it would, from
    // another drive on Windows, copy onto the old file itself and lose it when the copy
    // fails.
    const QString part = u"%1.%2.part"_s.arg(to, QUuid::createUuid().toString(QUuid::Id128).left(6));
    std::error_code ec;
    fs::rename(native(from), native(part), ec);
    if (ec == std::errc::cross_device_link) {
        // Copied whole (its last bytes checked, the owner's mode kept) before the source
        // goes; a copy cut short by a full disk fails here and leaves nothing behind.
        QFile source(from);
        if (!source.copy(part)) {
            QFile::remove(part);
            return fail(source.errorString());
        }
        QFile::remove(from);
    } else if (ec) {
        QFile::remove(part);
        return fail(QString::fromStdString(ec.message()));
    }
    fs::rename(native(part), native(to), ec);
    if (ec) {
        QFile::remove(part);
        return fail(QString::fromStdString(ec.message()));
    }
    return true;
}

} // namespace PrivateFiles

} // namespace brovan
