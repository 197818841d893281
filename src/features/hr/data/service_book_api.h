#pragma once

#include "features/hr/data/hr_errors.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace brovan {

// A refusal of the service book's photo with its ready, translated text: a wrong type,
// a file too large, an answer without the photo's address.
class ServiceBookException : public HrFailure {
public:
    using HrFailure::HrFailure;
};

// The employee's photo on the server. Documents are attachments of entity type
// "employee" (AttachmentsApi and AttachmentsController: their safe ids and names, their
// type and size check). The photo and its picture travel through ApiClient alone, so the
// bearer token goes to the company server only.
class ServiceBookApi {
public:
    static constexpr qint64 maxPhotoBytes = 5242880; // 5 MiB, inclusive
    static constexpr int photoMaxWidth = 1280;
    static constexpr int photoQuality = 85;

    // Type and size checked before any byte is sent; the answer's "photoUrl".
    QCoro::Task<QString> uploadEmployeePhoto(QString filePath) const;

    // The checks of the upload alone (throws ServiceBookException).
    static void checkPhoto(const QString& filePath, qint64 size);
    // The picked image as the gallery picker gives it: at most 1280 wide (never widened),
    // JPEG at quality 85, in a folder of its own under the temporary directory (the
    // caller removes it). None when the file is no image that can be read.
    static std::optional<QString> scaledPhotoCopy(const QString& filePath);
    // "image://employeephoto/<address, percent-encoded>" for a stored photo address;
    // empty for none.
    static QString photoSource(const std::optional<QString>& photoUrl);
};

} // namespace brovan
