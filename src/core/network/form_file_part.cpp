#include "core/network/form_file_part.h"

#include <QNetworkRequest>

namespace brovan {

QHttpPart formFilePart(const QString& fileName, const QByteArray& contentType)
{
    QString quoted = fileName;
    // A quote would end the name early, a line break the header: either would let the
    // name write headers of its own (a file on disk may be named so).
    for (const QChar c : {QChar(u'"'), QChar(u'\r'), QChar(u'\n')})
        quoted.replace(c, u'_');
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
        QByteArray("form-data; name=\"file\"; filename=\"") + quoted.toUtf8() + '"');
    part.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return part;
}

} // namespace brovan
