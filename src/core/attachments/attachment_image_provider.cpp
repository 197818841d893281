/*
 * Answers QML's picture requests without blocking: each request gets its own response object,
 * which moves to the main thread, fetches the bytes through the API client there, decodes them and
 * emits finished(). The image and the error text are both set before that signal, because Qt reads
 * them once it has come.
 */
#include "core/attachments/attachment_image_provider.h"

#include "core/attachments/attachments_api.h"
#include "core/network/api_client.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroTask>
#include <QImageReader>
#include <QPointer>
#include <QQuickTextureFactory>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
class ApiImageResponse final : public QQuickImageResponse {
public:
    ApiImageResponse(std::function<QString()> path, QSize requested)
    {
        // Asked on the image loader's thread; the API client lives on the main one.
        moveToThread(QCoreApplication::instance()->thread());
        QMetaObject::invokeMethod(
            this, [this, path, requested] { fetch(QPointer(this), path(), requested); }, Qt::QueuedConnection);
    }
    QQuickTextureFactory* textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(m_image); }
    QString errorString() const override { return m_error; }

private:
    static QCoro::Task<> fetch(QPointer<ApiImageResponse> self, QString path, QSize requested)
    {
        QImage image;
        QString error;
        try {
            ApiRequest request;
            request.path = path;
            request.decodeJson = false;
            request.headers.append({QByteArray("Accept"), QByteArray("image/*")});
            const ApiResponse response = co_await ApiClient::instance().send(std::move(request));
            QBuffer buffer;
            buffer.setData(response.raw);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            // Only ever shrinks, keeping the proportions: a 4000x3000 picture asked at width 120
            // is read at 120x90. The height stays at least 1, so a very wide strip does not scale
            // to nothing. A requested width of 0 or less reads the full size.
            if (requested.width() > 0 && size.isValid() && size.width() > requested.width())
                reader.setScaledSize(QSize(requested.width(), std::max(1, size.height() * requested.width() / size.width())));
            image = reader.read();
            if (image.isNull())
                error = reader.errorString();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // The response may be destroyed while the server is still answering; the result is then
        // dropped.
        if (!self)
            co_return;
        self->m_image = image;
        // Qt takes an empty error string for success, so a null image must carry some text.
        self->m_error = image.isNull() ? (error.isEmpty() ? u"no image"_s : error) : QString();
        emit self->finished();
    }

    QImage m_image;
    QString m_error;
};
} // namespace

QQuickImageResponse* apiImageResponse(std::function<QString()> pathOnMainThread, QSize requested)
{
    return new ApiImageResponse(std::move(pathOnMainThread), requested);
}

QQuickImageResponse* AttachmentImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    // The id arrives percent-encoded from the image URL; it is decoded here because downloadUrl()
    // encodes it again.
    return apiImageResponse([id] { return AttachmentsApi::downloadUrl(QUrl::fromPercentEncoding(id.toLatin1())); },
        requestedSize);
}

} // namespace brovan
