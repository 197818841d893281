// Renders assets/branding/app-icon.svg to the PNG sizes that the window, the tray, the
// desktop entry and the sidebar header use. The program reads only the PNGs (no SVG
// plug-in needed at run time); run this after changing the drawing:
//   g++ -std=c++20 -fPIC tools/render_app_icon.cpp -o /tmp/render_app_icon \
//       $(pkg-config --cflags --libs Qt6Svg Qt6Gui Qt6Core) && /tmp/render_app_icon assets/branding
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_app_icon <assets/branding>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer svg(dir + QStringLiteral("/app-icon.svg"));
    if (!svg.isValid())
        return 1;
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p);
        p.end();
        if (!image.save(dir + QStringLiteral("/app-icon-%1.png").arg(size)))
            return 1;
    }
    return 0;
}
