// Renders assets/branding/app-icon.svg to the PNG sizes that the window, the tray, the
// desktop entry and the sidebar header use, and to the Windows program's icon file
// (assets/windows/brovan_erp.ico: eleven 32-bit images, 16 to 256 pixels, each stored
// as PNG). The program reads only these files (no SVG plug-in needed at run time); run
// this after changing the drawing:
//   g++ -std=c++20 -fPIC tools/render_app_icon.cpp -o /tmp/render_app_icon \
//       $(pkg-config --cflags --libs Qt6Svg Qt6Gui Qt6Core) && /tmp/render_app_icon assets
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>

static QImage renderAt(QSvgRenderer& svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p);
    p.end();
    return image;
}

static void appendLE(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// An icon file: its directory, then each image as a PNG stream (32 bits with alpha).
static QByteArray iconFile(QSvgRenderer& svg, const QList<int>& sizes)
{
    QList<QByteArray> images;
    for (const int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        renderAt(svg, size).convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
        images << png;
    }
    QByteArray out;
    appendLE(out, 0, 2); // reserved
    appendLE(out, 1, 2); // an icon
    appendLE(out, quint32(sizes.size()), 2);
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const int size = sizes[i];
        appendLE(out, size >= 256 ? 0 : quint32(size), 1); // 0 stands for 256
        appendLE(out, size >= 256 ? 0 : quint32(size), 1);
        appendLE(out, 0, 1); // no palette
        appendLE(out, 0, 1);
        appendLE(out, 1, 2); // planes
        appendLE(out, 32, 2); // bits per pixel
        appendLE(out, quint32(images[i].size()), 4);
        appendLE(out, offset, 4);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& image : images)
        out += image;
    return out;
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_app_icon <assets>\n");
        return 2;
    }
    const QDir assets(QString::fromLocal8Bit(argv[1]));
    QSvgRenderer svg(assets.filePath(QStringLiteral("branding/app-icon.svg")));
    if (!svg.isValid())
        return 1;
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512})
        if (!renderAt(svg, size).save(assets.filePath(QStringLiteral("branding/app-icon-%1.png").arg(size))))
            return 1;
    QDir().mkpath(assets.filePath(QStringLiteral("windows")));
    QFile ico(assets.filePath(QStringLiteral("windows/brovan_erp.ico")));
    if (!ico.open(QIODevice::WriteOnly))
        return 1;
    ico.write(iconFile(svg, {16, 20, 24, 32, 40, 48, 64, 72, 96, 128, 256}));
    return 0;
}
