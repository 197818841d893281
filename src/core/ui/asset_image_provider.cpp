#include "core/ui/asset_image_provider.h"

#include <QColor>
#include <QFileInfo>
#include <QImageReader>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QImage AssetImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    // Only the assets: no way out of the folder.
    if (id.contains(u".."_s))
        return {};
    const QString path = u":/assets/"_s + id;
    // Read as the format its name says, without asking every image-format plugin whether
    // it knows the file: that loads them all (tiff, webp, svg, … with their libraries),
    // though a bundled picture is a PNG the built-in reader reads. A format without a
    // built-in reader still gets the plugin of that name.
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QSize original = reader.size();
    if (size)
        *size = original;
    // As Qt Quick reads a file at a source size: only ever made smaller, and a side
    // left at 0 follows the other, the shape kept.
    if (original.isValid() && !original.isEmpty()) {
        qreal ratio = 0;
        if (requestedSize.width() > 0 && requestedSize.width() < original.width())
            ratio = qreal(requestedSize.width()) / original.width();
        if (requestedSize.height() > 0 && requestedSize.height() < original.height()) {
            const qreal byHeight = qreal(requestedSize.height()) / original.height();
            if (ratio == 0 || byHeight < ratio)
                ratio = byHeight;
        }
        if (ratio > 0)
            reader.setScaledSize(QSize(qRound(original.width() * ratio), qRound(original.height() * ratio)));
    }
    return reader.read();
}

QImage FillImageProvider::requestImage(const QString& id, QSize* size, const QSize&)
{
    const QColor color(u'#' + id);
    if (!color.isValid())
        return {};
    // Premultiplied ARGB even for an opaque colour: Qt Quick draws a picture with an alpha
    // channel blended, as it draws the logo, so the fill takes the logo's GPU state; an
    // opaque picture would take one of its own.
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(color);
    if (size)
        *size = pixel.size();
    return pixel;
}

} // namespace brovan
