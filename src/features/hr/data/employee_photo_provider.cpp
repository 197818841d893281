#include "features/hr/data/employee_photo_provider.h"

#include "core/attachments/attachment_image_provider.h"

#include <QUrl>

namespace brovan {

QQuickImageResponse* EmployeePhotoProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    // The id is the photo's address as the server gave it, percent-encoded.
    const QString path = QUrl::fromPercentEncoding(id.toLatin1());
    return apiImageResponse([path] { return path; }, requestedSize);
}

} // namespace brovan
