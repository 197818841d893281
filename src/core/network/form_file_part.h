#pragma once

#include <QByteArray>
#include <QHttpPart>
#include <QString>

namespace brovan {

// The headers of a multipart form's file under the field "file": named `fileName` (a quote
// or a line break in it becomes '_', so the header stays whole) and typed `contentType`.
// The caller gives it its body (the bytes, or a device read as the upload goes).
QHttpPart formFilePart(const QString& fileName, const QByteArray& contentType);

} // namespace brovan
