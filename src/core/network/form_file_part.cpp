#include "core/network/form_file_part.h"

#include <QNetworkRequest>

namespace brovan {

QHttpPart formFilePart(const QString& fileName, const QByteArray& contentType)
{
    QString quoted = fileName;
    quoted.replace(u'"', u'_');
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
        QByteArray("form-data; name=\"file\"; filename=\"") + quoted.toUtf8() + '"');
    part.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return part;
}

} // namespace brovan
