#pragma once

#include <QQuickAsyncImageProvider>

namespace brovan {

// "image://attachment/<id>": an attachment's picture fetched through the API client,
// so the bearer token goes with it (and to the company server only), which a plain
// QML Image cannot send. Decoded at the requested width (120 for thumbnails).
class AttachmentImageProvider final : public QQuickAsyncImageProvider {
public:
    static constexpr auto providerId = "attachment";
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

} // namespace brovan
