/*
 * Lays text out with Qt's text engine, paints it on a transparent image at three pixels per point
 * and reports its size in points. Both shape() and shapeForPdf() go through raster(): the first
 * keeps the whole image and adds PNG bytes, the second cuts the image to its ink and records where
 * the cut piece belongs. PdfFonts stands apart from that path: it reads two font files into a
 * cache for the whole process, guarded by a mutex.
 */
#include "core/export/bengali_pdf_text.h"

#include "core/ui/fonts.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <atomic>
#include <cmath>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

bool BengaliPdfText::isBengali(const QString& text)
{
    // A surrogate pair is joined and stepped over as one code point, and the first hit inside
    // U+0980 to U+09FF ends the search, so one Bengali character in a Latin text is enough.
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (cp >= 0x0980 && cp <= 0x09FF)
            return true;
    }
    return false;
}

QImage BengaliPdfText::raster(const QString& textIn, bool bold, double fontSize, const QColor& colour,
    std::optional<double> maxWidth, double* outWidth, double* outHeight, double* outBaseline)
{
    QString text = textIn;
    if (!maxWidth) {
        // One line of unbounded width: only a line break cuts it, and the cut ends in "…".
        const qsizetype br = text.indexOf(QRegularExpression(u"[\\n\\r\\x{2028}\\x{2029}]"_s));
        if (br >= 0)
            text = text.left(br) + u"\u2026"_s;
    }
    // A size of 10 points becomes 30 pixels. The floor of 1 is there because Qt accepts only pixel
    // sizes above zero.
    QFont font = Fonts::applicationFont();
    // Drawn at three pixels per point: the logical size in points is the size / 3.
    font.setPixelSize(std::max(1, int(std::lround(fontSize * scale))));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);

    // In pixels and not rounded: size 10 gives 37.5, so rounding errors don't add up over many
    // lines.
    const double lineHeight = 1.25 * fontSize * scale;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(maxWidth ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0, widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Without a maximum width the line is offered as many columns as the text has characters,
        // so the whole text fits on it.
        if (maxWidth)
            line.setLineWidth(*maxWidth * scale);
        else
            line.setNumColumns(int(text.size()));
        // Lines stand 1.25 x the size apart, the glyphs centred in that height.
        const double lead = (lineHeight - line.height()) / 2;
        line.setPosition(QPointF(0, y + lead));
        // y is 0 only on the first line, so later lines leave the baseline alone.
        if (outBaseline && y == 0)
            *outBaseline = (lead + line.ascent()) / scale;
        widest = std::max(widest, line.naturalTextWidth());
        y += lineHeight;
    }
    layout.endLayout();
    if (text.isEmpty())
        widest = 0;

    // The size handed back comes from the unrounded layout, not from the image, whose sides are
    // rounded up and clamped below.
    const double width = widest / scale;
    const double height = y / scale;
    if (outWidth)
        *outWidth = width;
    if (outHeight)
        *outHeight = height;
    // Rounding up keeps a partly covered last pixel. The lower bound of 1 gives an empty text a
    // real image, since a zero side would make a null one.
    const int pw = std::clamp(int(std::ceil(widest)), 1, 65536);
    const int ph = std::clamp(int(std::ceil(y)), 1, 65536);
    QImage image(pw, ph, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. inkRect() also counts on untouched pixels having alpha
    // 0.
    image.fill(Qt::transparent);
    if (!text.isEmpty()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(colour);
        layout.draw(&p, QPointF(0, 0));
    }
    return image;
}

ShapedRun BengaliPdfText::shape(const QString& text, bool bold, double fontSize, const QColor& colour, std::optional<double> maxWidth)
{
    // No baseline is asked for and nothing is cut, so `baseline`, `inkX` and `inkY` stay 0 in this
    // run.
    ShapedRun run;
    const QImage image = raster(text, bold, fontSize, colour, maxWidth, &run.width, &run.height);
    QBuffer buffer(&run.png);
    buffer.open(QIODevice::WriteOnly);
    // No PNG compression: the PDF writer deflates the pixels once more anyway, and
    // this encoding runs once per distinct text of a document.
    image.save(&buffer, "PNG", 100);
    run.image = image;
    return run;
}

namespace {
// The rows and columns of an image that hold any ink (alpha above 0).
QRect inkRect(const QImage& image)
{
    const int w = image.width(), h = image.height();
    // These start values lie outside the image, so the first inked row replaces them all; a
    // `bottom` still at -1 means that no ink was found.
    int top = h, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            if (qAlpha(line[x])) {
                first = x;
                break;
            }
        if (first < 0)
            continue;
        // Stops at `first` at the latest, which is known to hold ink, so `last` is always set.
        for (int x = w - 1; x >= first; --x)
            if (qAlpha(line[x])) {
                last = x;
                break;
            }
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    // Both corners are inclusive: left 2 and right 5 make a width of 4.
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}
} // namespace

ShapedRun BengaliPdfText::shapeForPdf(const QString& text, bool bold, double fontSize, const QColor& colour,
    std::optional<double> maxWidth)
{
    ShapedRun run;
    const QImage image = raster(text, bold, fontSize, colour, maxWidth, &run.width, &run.height, &run.baseline);
    const QRect ink = inkRect(image);
    // Without ink the run keeps its size and baseline but has neither image nor PNG, so isNull()
    // is true for it.
    if (ink.isEmpty())
        return run;
    // Straight alpha, the form the PDF writer turns into colour and soft mask.
    run.image = image.copy(ink).convertToFormat(QImage::Format_ARGB32);
    // The offset goes from pixels back to points: ink that starts at pixel 6 lies 2 points into
    // the box.
    run.inkX = double(ink.x()) / scale;
    run.inkY = double(ink.y()) / scale;
    return run;
}

namespace {
// Guards g_fonts. The counter is atomic because loadCount() reads it without this lock.
std::mutex g_fontMutex;
std::optional<PdfFonts> g_fonts;
std::atomic<int> g_loads{0};
} // namespace

PdfFonts PdfFonts::load()
{
    std::lock_guard lock(g_fontMutex);
    // A failed read throws before the cache is set, so the next call reads the files again. The
    // counter has gone up by then, so it counts failed attempts too.
    if (!g_fonts) {
        auto read = [](const char* name) {
            QFile f(Fonts::resourcePath(QString::fromLatin1(name)));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        PdfFonts fonts{read("NotoSansBengali-Regular.ttf"), read("NotoSansBengali-Bold.ttf")};
        ++g_loads;
        if (fonts.regular.isEmpty() || fonts.bold.isEmpty())
            throw std::runtime_error("the bundled Bengali fonts cannot be read");
        g_fonts = fonts;
    }
    return *g_fonts;
}

int PdfFonts::loadCount()
{
    return g_loads.load();
}

} // namespace brovan
