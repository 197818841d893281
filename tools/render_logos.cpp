// Renders the program's logos from its icon (assets/branding/app-icon.svg) and its name
// set in Noto Sans: the horizontal logo for dark grounds (the sign-in page) and the
// stacked one for the sidebar header, in a light-ground and a dark-ground version. Drawn
// at twice the size they are shown at, so they stay sharp on 2x screens. Run it after
// changing the icon (as render_app_icon):
//   g++ -std=c++20 -fPIC tools/render_logos.cpp -o /tmp/render_logos \
//       $(pkg-config --cflags --libs Qt6Svg Qt6Gui Qt6Core) && \
//       QT_QPA_PLATFORM=offscreen /tmp/render_logos assets/branding
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

namespace {

const QColor navy(0x0E, 0x1E, 0x33);
const QColor gold(0xC9, 0xA8, 0x4C);
const QColor darkGold(0xA1, 0x62, 0x07);
const QColor white(0xE8, 0xEE, 0xF7);

QFont nameFont(qreal pixels)
{
    QFont f(QStringLiteral("Noto Sans"));
    f.setPixelSize(int(pixels));
    f.setWeight(QFont::ExtraBold);
    return f;
}

// "Brovan" in the first colour, "Business" in gold, drawn from (x, baseline).
void drawName(QPainter& p, qreal x, qreal baseline, qreal pixels, const QColor& first, const QColor& second,
    bool twoLines)
{
    const QFont f = nameFont(pixels);
    const QFontMetricsF m(f);
    p.setFont(f);
    const QString a = QStringLiteral("Brovan");
    const QString b = QStringLiteral("Business");
    p.setPen(first);
    if (!twoLines) {
        p.drawText(QPointF(x, baseline), a + QLatin1Char(' '));
        p.setPen(second);
        p.drawText(QPointF(x + m.horizontalAdvance(a + QLatin1Char(' ')), baseline), b);
        return;
    }
    // Centred on x, one word a line.
    p.drawText(QPointF(x - m.horizontalAdvance(a) / 2, baseline), a);
    p.setPen(second);
    p.drawText(QPointF(x - m.horizontalAdvance(b) / 2, baseline + m.height() * 0.95), b);
}

bool horizontal(QSvgRenderer& icon, const QString& path)
{
    // Shown at a width of 200: as wide as the icon and the name need.
    const int h = 100;
    const int w = int(106 + QFontMetricsF(nameFont(44)).horizontalAdvance(QStringLiteral("Brovan Business")) + 6);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    icon.render(&p, QRectF(0, 4, 92, 92));
    drawName(p, 106, 66, 44, white, gold, false);
    p.end();
    return image.save(path);
}

bool stacked(QSvgRenderer& icon, const QString& path, const QColor& first, const QColor& second)
{
    // Shown at 120 x 120.
    const int s = 240;
    QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    icon.render(&p, QRectF((s - 112) / 2.0, 6, 112, 112));
    drawName(p, s / 2.0, 160, 38, first, second, true);
    p.end();
    return image.save(path);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_logos <assets/branding>\n");
        return 2;
    }
    for (const char* file : {"/usr/share/fonts/truetype/noto/NotoSans-ExtraBold.ttf",
             "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer icon(dir + QStringLiteral("/app-icon.svg"));
    if (!icon.isValid())
        return 1;
    const bool ok = horizontal(icon, dir + QStringLiteral("/logo-horizontal-dark.png"))
        && stacked(icon, dir + QStringLiteral("/logo-stacked.png"), navy, darkGold)
        && stacked(icon, dir + QStringLiteral("/logo-stacked-dark.png"), white, gold);
    return ok ? 0 : 1;
}
