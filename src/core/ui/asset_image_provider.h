#pragma once

#include <QQuickImageProvider>

namespace brovan {

// "image://asset/<path>": a picture of the program's own assets (":/assets/<path>"),
// read at the requested size as an Image reads a file at its source size. Through a
// provider, and read as the format its name says, the first picture of a start does not
// load every image-format plugin with its libraries (tiff, webp, svg, mng, jpeg, lcms):
// Qt Quick asks the image reader for every format it could read before the first
// picture it reads from a file, and a reader left to guess asks every plugin.
class AssetImageProvider final : public QQuickImageProvider {
public:
    static constexpr auto providerId = "asset";
    AssetImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

// "image://fill/<rrggbb or aarrggbb>": one pixel of the colour (premultiplied, with an
// alpha channel whatever the colour), which an Image stretches over its size: a plain
// rectangle drawn through the same GPU program and state as the page's pictures (see
// SolidFill.qml), to the pixel what a Rectangle of that colour draws.
class FillImageProvider final : public QQuickImageProvider {
public:
    static constexpr auto providerId = "fill";
    FillImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace brovan
