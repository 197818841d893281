#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <optional>

namespace brovan {

// One rendered text for a PDF: PNG bytes holding three pixels per point in each
// direction, and the text's logical size in points. Plain data, so it can be handed
// to the worker that assembles a PDF.
struct ShapedRun {
    QByteArray png;
    double width = 0;
    double height = 0;
    // The raster the PDF writer takes (QImage is shared by reference count and safe to
    // hand to another thread). For a PDF it is cut to the pixels that hold ink and
    // placed at `inkX`, `inkY` (points) inside the text's box: the page looks the same,
    // and the writer deflates far fewer pixels.
    QImage image;
    double inkX = 0;
    double inkY = 0;
    // From the top of the box to the first line's baseline (points), so the image can
    // stand on the same baseline as Latin text drawn beside it.
    double baseline = 0;
    bool isNull() const { return png.isEmpty() && image.isNull(); }
};

// No PDF of the program draws Bengali with the PDF writer's own text path: each
// Bengali text is laid out and shaped by Qt's text engine (HarfBuzz, the same that
// draws it on screen), rasterised at 3x and placed as an image where the text stands.
class BengaliPdfText {
public:
    static constexpr int scale = 3;
    static bool isBengali(const QString& text);
    // Style: Noto Sans Bengali (Noto Sans for Latin), weight 700 or 400, line height
    // 1.25 x size. Without a maximum width the text stays on one line ending in "…"
    // when it held a line break; with one it wraps at that width.
    static ShapedRun shape(const QString& text, bool bold, double fontSize, const QColor& colour = Qt::black,
        std::optional<double> maxWidth = std::nullopt);
    // The same text for a PDF page: the raster cut to its ink, without the PNG step
    // (the PDF writer embeds the raster itself and would only decode the PNG again).
    static ShapedRun shapeForPdf(const QString& text, bool bold, double fontSize, const QColor& colour = Qt::black,
        std::optional<double> maxWidth = std::nullopt);
    // The raster before PNG encoding (same size rules as `shape`).
    static QImage raster(const QString& text, bool bold, double fontSize, const QColor& colour, std::optional<double> maxWidth,
        double* width, double* height, double* baseline = nullptr);
};

// The regular and bold Noto Sans Bengali font data, loaded once per process.
struct PdfFonts {
    QByteArray regular;
    QByteArray bold;
    static PdfFonts load();
    static int loadCount(); // how many times the assets were read (tests)
};

} // namespace brovan
