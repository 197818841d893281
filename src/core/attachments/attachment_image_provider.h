#pragma once

#include <QQuickAsyncImageProvider>

#include <functional>

namespace brovan {

// A picture the company server gives at a path, fetched through the API client (the
// bearer token goes to the company server only) and decoded at the requested width.
// The path is worked out on the main thread, where the API's settings live.
QQuickImageResponse* apiImageResponse(std::function<QString()> pathOnMainThread, QSize requested);

// "image://attachment/<id>": an attachment's picture fetched through the API client,
// so the bearer token goes with it (and to the company server only), which a plain
// QML Image cannot send. Decoded at the requested width (120 for thumbnails).
class AttachmentImageProvider final : public QQuickAsyncImageProvider {
public:
    static constexpr auto providerId = "attachment";
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

} // namespace brovan
