#pragma once

#include <QByteArray>
#include <QString>

namespace brovan::PrivateFiles {

// Files with business data on their way somewhere (exports, copies of attachments,
// pictures for an upload) go to the program's own folder below the documents folder
// ("scratch", 0700), never to the system's temporary folder, which is everybody's.

// The folder of that name below scratch (both made and kept private, 0700); "" when it
// could not be made.
QString folder(const QString& name);
// Writes the bytes to the file, readable by its owner only from its creation on (0600),
// replacing what was there. false, with the reason, when it could not.
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// Moves the file to `to`, over a file already there, so that the old file stays whole
// until the new one takes its place in one step: it goes beside `to` first (copied there
// from another file system), then is renamed over it. false, with the reason, when it
// could not, and the old file is kept.
bool moveOver(const QString& from, const QString& to, QString* error = nullptr);

} // namespace brovan::PrivateFiles
