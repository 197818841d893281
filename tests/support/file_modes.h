#pragma once
// The Unix mode bits of files the program left behind, for tests that require them to
// be the owner's alone (files 0600, folders 0700).
#include <QDirIterator>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace brovan::test {

// The permission bits of the path (0644, say), or -1 when it cannot be read.
inline int unixMode(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Every file and folder below root whose mode is not 0600 (files) or 0700 (folders),
// as "path 0644" lines.
inline QStringList openToOthers(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        if (info.isSymLink())
            continue;
        const int want = info.isDir() ? 0700 : 0600;
        const int mode = unixMode(path);
        if (mode != want)
            out << path + u' ' + QString::number(mode, 8);
    }
    return out;
}

} // namespace brovan::test
