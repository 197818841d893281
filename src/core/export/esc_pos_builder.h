#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace brovan {

// A chaining builder of ESC/POS bytes for one 48-column (80 mm, 576-dot) receipt.
//
// Thermal printers have no Bengali code page, so a line that holds characters outside
// Latin-1 is not sent as "????": `line` shapes it with the bundled Bengali font and
// sends it as one raster image (GS v 0) as wide as the head, in the builder's current
// alignment, size and weight. Pure Latin-1 lines stay text, in the 48-column layout.
class EscPosBuilder {
public:
    static constexpr int columns = 48;
    static constexpr int headDots = 576;
    // ESC t's table for WPC1252, whose 0xA0-0xFF are ISO 8859-1's.
    static constexpr int latin1CodePage = 16;

    // ESC @, then ESC t selecting the code page the text bytes are written in.
    EscPosBuilder& init();
    EscPosBuilder& align(int n);
    EscPosBuilder& bold(bool on);
    EscPosBuilder& size(int w, int h);
    EscPosBuilder& feed(int n);
    EscPosBuilder& cut();
    // Writes the text byte by byte: 0x20..0x7E and 0xA0..0xFF as themselves, every
    // other code point (a surrogate pair is one) as one "?".
    EscPosBuilder& text(const QString& s);
    // One printed line: text and LF, or a raster image when Latin-1 cannot carry it.
    EscPosBuilder& line(const QString& s);
    // A line with the left text at the left and the right text ending in column 48.
    EscPosBuilder& twoColumns(const QString& left, const QString& right);
    EscPosBuilder& raw(const QByteArray& bytes);
    // GS v 0 of a 1-bit image (black pixels printed), width rounded up to whole bytes.
    EscPosBuilder& raster(const QImage& image);
    QByteArray build() const { return m_bytes; }

    static bool latin1Printable(const QString& s);
    static QString twoColumnText(const QString& left, const QString& right);
    // The image a raster line prints (576 dots wide, black on white), for looking at.
    QImage renderLine(const QString& left, const QString& right = {}) const;
    // Decodes every GS v 0 image of a byte stream (for tests and previews).
    static QList<QImage> rasterImages(const QByteArray& bytes);

private:
    QByteArray m_bytes;
    int m_align = 0;
    bool m_bold = false;
    int m_width = 1;
    int m_height = 1;
};

} // namespace brovan
