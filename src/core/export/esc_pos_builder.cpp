/*
 * Collects ESC/POS printer commands in m_bytes, with chained calls that each append to it.
 * Alignment, bold and size are sent to the printer and also remembered, because renderLine() has
 * to imitate them when a line is drawn as an image. line() and twoColumns() choose between plain
 * Latin-1 bytes and that image path. init() belongs first, as it resets both the printer and the
 * remembered style and selects the code page that text() relies on. rasterImages() works the other
 * way and recovers images from a byte stream.
 */
#include "core/export/esc_pos_builder.h"

#include "core/ui/fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
void put(QByteArray& b, std::initializer_list<int> bytes)
{
    // Only the low eight bits of each value are kept, so larger numbers have to be split by the
    // caller, as raster() does.
    for (int v : bytes)
        b.append(char(v & 0xFF));
}
} // namespace

EscPosBuilder& EscPosBuilder::init()
{
    // ESC @ leaves the printer in its default code page, which on most is PC437, where
    // the bytes 0xA0-0xFF are box lines and Greek letters. Text goes out as ISO 8859-1, so
    // the page whose upper half is that (WPC1252, table 16) is chosen at once.
    put(m_bytes, {0x1B, 0x40, 0x1B, 0x74, latin1CodePage});
    // The printer has just dropped its style, so the remembered copy has to go back to the same
    // defaults.
    m_align = 0;
    m_bold = false;
    m_width = m_height = 1;
    return *this;
}

EscPosBuilder& EscPosBuilder::align(int n)
{
    put(m_bytes, {0x1B, 0x61, n});
    m_align = n;
    return *this;
}

EscPosBuilder& EscPosBuilder::bold(bool on)
{
    put(m_bytes, {0x1B, 0x45, on ? 1 : 0});
    m_bold = on;
    return *this;
}

EscPosBuilder& EscPosBuilder::size(int w, int h)
{
    // Each factor less one goes into half a byte, width in the upper half: 2 wide and 3 high give
    // 16 + 2 = 18.
    w = std::clamp(w, 1, 8);
    h = std::clamp(h, 1, 8);
    put(m_bytes, {0x1D, 0x21, (w - 1) * 16 + (h - 1)});
    m_width = w;
    m_height = h;
    return *this;
}

EscPosBuilder& EscPosBuilder::feed(int n)
{
    // `n` has to be 0 to 255, since it is sent as a single byte.
    put(m_bytes, {0x1B, 0x64, n});
    return *this;
}

EscPosBuilder& EscPosBuilder::cut()
{
    // Feeds three lines first (ESC d 3), then makes a full cut (GS V 0); the feed moves the last
    // printed lines onward before the blade falls.
    put(m_bytes, {0x1B, 0x64, 0x03, 0x1D, 0x56, 0x00});
    return *this;
}

EscPosBuilder& EscPosBuilder::text(const QString& s)
{
    // A surrogate pair prints as one "?", not two. A line feed inside the text also becomes "?",
    // so line() appends its own as a raw byte.
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t cp = s.at(i).unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
            ++i;
        }
        if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF))
            m_bytes.append(char(cp));
        else
            m_bytes.append('?');
    }
    return *this;
}

bool EscPosBuilder::latin1Printable(const QString& s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0xFF)))
            return false;
    }
    return true;
}

EscPosBuilder& EscPosBuilder::line(const QString& s)
{
    // Control characters inside a line print as "?" in text mode as they always did;
    // only characters that Latin-1 has no byte for go to the raster path.
    bool needsRaster = false;
    for (const QChar c : s)
        if (c.unicode() > 0xFF) {
            needsRaster = true;
            break;
        }
    if (!needsRaster) {
        text(s);
        m_bytes.append('\n');
        return *this;
    }
    return raster(renderLine(s));
}

QString EscPosBuilder::twoColumnText(const QString& leftIn, const QString& right)
{
    QString left = leftIn;
    const int r = int(right.size());
    // One column is reserved for the gap. With 48 columns and 8 characters on the right, the left
    // part is cut to 39 and the gap is 1. The right part is never cut, so one that fills all the
    // columns by itself makes the result longer than a row.
    if (left.size() + r > columns - 1)
        left = left.left(std::max(0, columns - 1 - r));
    const int gap = std::clamp(columns - int(left.size()) - r, 1, columns);
    return left + QString(gap, u' ') + right;
}

EscPosBuilder& EscPosBuilder::twoColumns(const QString& left, const QString& right)
{
    // Stricter than the test in line(): a control character on either side is enough to send both
    // to the image path.
    if (latin1Printable(left) && latin1Printable(right))
        return line(twoColumnText(left, right));
    return raster(renderLine(left, right));
}

EscPosBuilder& EscPosBuilder::raw(const QByteArray& bytes)
{
    m_bytes.append(bytes);
    return *this;
}

QImage EscPosBuilder::renderLine(const QString& left, const QString& right) const
{
    // Font A is 12 x 24 dots; the text is drawn at that cell height times the size.
    QFont font = Fonts::applicationFont();
    font.setPixelSize(22 * m_height);
    font.setBold(m_bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    // The pixel size already grows with the height, so the stretch only makes up the ratio: 2 wide
    // and 1 high needs 200 percent, 2 by 2 stays at 100.
    if (m_width > 1)
        font.setStretch(std::min(400, 100 * m_width / m_height));

    QTextLayout layout(left, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The left text wraps in what the right one leaves free, with 12 dots kept between them.
    const qreal rightWidth = right.isEmpty() ? 0 : QFontMetricsF(font).horizontalAdvance(right) + 12;
    const qreal width = headDots - rightWidth;
    // Centring applies only to a line without a right part; two columns always start at the left
    // edge.
    option.setAlignment(m_align == 1 && right.isEmpty() ? Qt::AlignHCenter : Qt::AlignLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(width);
        l.setPosition(QPointF(0, y));
        y += l.height();
    }
    layout.endLayout();
    // The two extra dots are a margin: drawing starts at y = 1, which leaves one above and one
    // below. An empty layout still gives a valid image.
    const int height = std::max(1, int(std::ceil(y)) + 2);

    QImage image(headDots, height, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    layout.draw(&p, QPointF(0, 1));
    if (!right.isEmpty()) {
        p.setFont(font);
        // The right text stands beside the first line of the left one, even when the left text
        // wraps onto more.
        const qreal firstLine = layout.lineCount() > 0 ? layout.lineAt(0).height() : QFontMetricsF(font).height();
        p.drawText(QRectF(0, 1, headDots, firstLine), Qt::AlignRight | Qt::AlignVCenter, right);
    }
    p.end();
    return image;
}

EscPosBuilder& EscPosBuilder::raster(const QImage& source)
{
    const QImage gray = source.convertToFormat(QImage::Format_Grayscale8);
    // Rounded up to whole bytes: 20 dots need 3. Width and row count then go out low byte first,
    // so each has to fit in 16 bits.
    const int bytesPerRow = (gray.width() + 7) / 8;
    const int rows = gray.height();
    put(m_bytes, {0x1D, 0x76, 0x30, 0x00, bytesPerRow & 0xFF, bytesPerRow >> 8, rows & 0xFF, rows >> 8});
    for (int y = 0; y < rows; ++y) {
        const uchar* line = gray.constScanLine(y);
        for (int xb = 0; xb < bytesPerRow; ++xb) {
            uchar byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = xb * 8 + bit;
                // The leftmost dot is the highest bit and a set bit prints black. Padding bits
                // past the image's right edge stay 0, so they print nothing.
                if (x < gray.width() && line[x] < 128)
                    byte |= uchar(0x80 >> bit);
            }
            m_bytes.append(char(byte));
        }
    }
    return *this;
}

QList<QImage> EscPosBuilder::rasterImages(const QByteArray& b)
{
    QList<QImage> out;
    for (qsizetype i = 0; i + 8 <= b.size(); ++i) {
        if (uchar(b[i]) != 0x1D || uchar(b[i + 1]) != 0x76 || uchar(b[i + 2]) != 0x30)
            continue;
        // Reads the sizes low byte first, as raster() writes them; the mode byte at i + 3 is not
        // looked at.
        const int bytesPerRow = uchar(b[i + 4]) | (uchar(b[i + 5]) << 8);
        const int rows = uchar(b[i + 6]) | (uchar(b[i + 7]) << 8);
        const qsizetype start = i + 8;
        // The header promises more rows than the stream holds, so the search ends with the images
        // found so far.
        if (start + qsizetype(bytesPerRow) * rows > b.size())
            break;
        // The width comes back in whole bytes, so an image sent 20 dots wide returns as 24 with
        // white padding.
        QImage img(bytesPerRow * 8, rows, QImage::Format_Grayscale8);
        for (int y = 0; y < rows; ++y) {
            uchar* line = img.scanLine(y);
            for (int xb = 0; xb < bytesPerRow; ++xb) {
                const uchar byte = uchar(b[start + qsizetype(y) * bytesPerRow + xb]);
                for (int bit = 0; bit < 8; ++bit)
                    line[xb * 8 + bit] = (byte & (0x80 >> bit)) ? 0 : 255;
            }
        }
        out << img;
        // Jumps over the pixel data so that bytes in it that look like a header aren't taken for
        // one; the -1 makes up for the loop's own ++i.
        i = start + qsizetype(bytesPerRow) * rows - 1;
    }
    return out;
}

} // namespace brovan
