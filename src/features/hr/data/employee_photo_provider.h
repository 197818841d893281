#pragma once

#include <QQuickAsyncImageProvider>

namespace brovan {

// "image://employeephoto/<address, percent-encoded>": an employee's photo fetched through
// the API client, which puts the session's bearer token on requests to the company
// server only (a photo address on another host goes without it). A plain QML Image
// cannot send the token at all.
class EmployeePhotoProvider final : public QQuickAsyncImageProvider {
public:
    static constexpr auto providerId = "employeephoto";
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

} // namespace brovan
