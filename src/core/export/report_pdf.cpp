#include "core/export/report_pdf.h"

#include "core/ui/fonts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
constexpr double titleSize = 15, subtitleSize = 9, headSize = 9, cellSize = 8.5, summarySize = 10, footerSize = 8;
constexpr double padX = 6, padY = 4;
const QColor ink(0x1F, 0x2A, 0x44);
const QColor slate(0x47, 0x55, 0x69);
const QColor rule(0xCB, 0xD5, 0xE1);
const QColor stripe(0xF8, 0xFA, 0xFC);

// One text of the page: either a shaped image or PDF text.
class Texts {
public:
    explicit Texts(const ReportDoc& doc) : m_doc(doc) { }

    // Fonts and their metrics are made once per size and weight: a report measures
    // every cell at least twice.
    const QFont& font(bool bold, double size) const
    {
        const QString key = shapedRunKey(QString(), bold, size);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            QFont f;
            // Latin first here: every Bengali text arrives as an image, and Noto Sans has
            // the dashes and digits the PDF text needs.
            f.setFamilies({QString::fromLatin1(Fonts::latinFamily), QString::fromLatin1(Fonts::bengaliFamily)});
            f.setPointSizeF(size);
            f.setWeight(bold ? QFont::Bold : QFont::Normal);
            it = m_fonts.insert(key, f);
            m_metrics.insert(key, QFontMetricsF(f));
        }
        return *it;
    }
    const QFontMetricsF& metrics(bool bold, double size) const
    {
        font(bold, size);
        return *m_metrics.find(shapedRunKey(QString(), bold, size));
    }

    const ShapedRun* run(const QString& text, bool bold, double size) const
    {
        auto it = m_doc.shaped.constFind(shapedRunKey(pdfSafeText(text), bold, size));
        return it == m_doc.shaped.constEnd() ? nullptr : &*it;
    }

    // One image per key and document, so the PDF writer embeds it once however often
    // the text stands on the pages.
    const QImage& image(const QString& key, const ShapedRun& run)
    {
        auto it = m_images.find(key);
        if (it == m_images.end())
            it = m_images.insert(key, run.image.isNull() ? QImage::fromData(run.png, "PNG") : run.image);
        return *it;
    }

    // Natural size of a text on one line.
    QSizeF natural(const QString& text, bool bold, double size) const
    {
        if (const auto* r = run(text, bold, size))
            return {r->width, r->height};
        const QFontMetricsF& fm = metrics(bold, size);
        return {fm.horizontalAdvance(pdfSafeText(text)), fm.height()};
    }

    // Height the text takes in a box of the given width (PDF text wraps; an image
    // wider than the box is scaled down to it).
    double heightIn(const QString& text, bool bold, double size, double width) const
    {
        if (const auto* r = run(text, bold, size))
            return r->width > width && r->width > 0 ? r->height * width / r->width : r->height;
        const QFontMetricsF& fm = metrics(bold, size);
        const QString t = pdfSafeText(text);
        // Most cells fit on their line: no wrapping layout needed for them.
        if (fm.horizontalAdvance(t) <= width && !t.contains(u'\n'))
            return fm.height();
        return fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft, t).height();
    }

    void draw(QPainter& p, const QString& text, bool bold, double size, const QColor& colour, const QRectF& box,
        Qt::Alignment align = Qt::AlignLeft)
    {
        if (text.isEmpty())
            return;
        if (const auto* r = run(text, bold, size)) {
            const QString key = shapedRunKey(pdfSafeText(text), bold, size);
            const QImage& img = image(key, *r);
            if (img.isNull())
                return; // blanks only: nothing to draw
            // An image wider than its box is scaled down to it, aspect kept.
            const double k = r->width > box.width() && r->width > 0 ? box.width() / r->width : 1.0;
            const double x = align & Qt::AlignRight ? box.right() - r->width * k : box.left();
            const double scale = BengaliPdfText::scale;
            // On the baseline the PDF's own text takes in the same box (the Bengali
            // font's line is taller than the Latin one, so its top alone sits high).
            const double dy = r->baseline > 0 ? ascentOn(p, bold, size) - r->baseline * k : 0;
            p.drawImage(QRectF(x + r->inkX * k, box.top() + dy + r->inkY * k, img.width() / scale * k, img.height() / scale * k), img);
            return;
        }
        p.setFont(font(bold, size));
        p.setPen(colour);
        p.drawText(box, int(align) | Qt::AlignTop | Qt::TextWordWrap, pdfSafeText(text));
    }

private:
    // The ascent on the PDF itself (72 units per inch), not on the screen the stored
    // metrics were measured for.
    double ascentOn(QPainter& p, bool bold, double size)
    {
        const QString key = shapedRunKey(QString(), bold, size);
        auto it = m_ascents.find(key);
        if (it == m_ascents.end())
            it = m_ascents.insert(key, QFontMetricsF(font(bold, size), p.device()).ascent());
        return *it;
    }

    const ReportDoc& m_doc;
    QHash<QString, double> m_ascents;
    QHash<QString, QImage> m_images;
    mutable QHash<QString, QFont> m_fonts;
    mutable QHash<QString, QFontMetricsF> m_metrics;
};
} // namespace

QHash<QString, ShapedRun> shapeReportTexts(const ReportDoc& doc)
{
    // Collect each distinct text, size and weight once, then shape them on the pool:
    // Qt's text layout and raster painting on QImage are safe on any thread, and a
    // report of thousands of Bengali cells would otherwise keep one core busy.
    struct Job {
        QString key, text;
        bool bold;
        double size;
        QColor colour;
    };
    QList<Job> jobs;
    QSet<QString> seen;
    auto add = [&](const QString& raw, bool bold, double size, const QColor& colour) {
        const QString t = pdfSafeText(raw);
        if (t.isEmpty() || !BengaliPdfText::isBengali(t))
            return;
        const QString key = shapedRunKey(t, bold, size);
        if (seen.contains(key))
            return;
        seen.insert(key);
        jobs.append({key, t, bold, size, colour});
    };
    add(doc.title, true, titleSize, Qt::black);
    if (doc.subtitle)
        add(*doc.subtitle, false, subtitleSize, Qt::black);
    for (const auto& c : doc.columns)
        add(c, true, headSize, Qt::white);
    for (const auto& row : doc.rows)
        for (const auto& cell : row)
            add(cell, false, cellSize, Qt::black);
    for (const auto& [label, value] : doc.summary)
        add(label + u":  "_s + value, true, summarySize, Qt::black);

    const QList<ShapedRun> shaped = QtConcurrent::blockingMapped(jobs,
        [](const Job& j) { return BengaliPdfText::shapeForPdf(j.text, j.bold, j.size, j.colour); });
    QHash<QString, ShapedRun> runs;
    runs.reserve(jobs.size());
    for (qsizetype i = 0; i < jobs.size(); ++i)
        runs.insert(jobs.at(i).key, shaped.at(i));
    return runs;
}

QByteArray renderReportPdf(const ReportDoc& doc)
{
    QByteArray bytes;
    // Room for a typical report up front: the writer appends in small pieces.
    bytes.reserve(8 << 20);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72); // one unit is one point
    writer.setTitle(doc.title);
    writer.setCreator(u"Brovan Business"_s);
    writer.setPageLayout(reportPageLayout());
    paintReport(writer, doc);
    buffer.close();
    bytes.squeeze();
    return bytes;
}

QPageLayout reportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(24, 24, 24, 32), QPageLayout::Point);
}

void paintReport(QPagedPaintDevice& device, const ReportDoc& doc)
{
    Texts texts(doc);
    const QRectF page = QRectF(QPointF(0, 0), device.pageLayout().paintRect(QPageLayout::Point).size());
    const double footerHeight = 14;
    const double bodyBottom = page.height() - footerHeight;
    const int columnCount = int(doc.columns.size());

    // Column widths from the content, spread over the page width.
    QList<double> widths(columnCount, 0);
    for (int c = 0; c < columnCount; ++c) {
        double w = texts.natural(doc.columns.at(c), true, headSize).width();
        for (const auto& row : doc.rows)
            if (c < row.size())
                w = std::max(w, texts.natural(row.at(c), false, cellSize).width());
        widths[c] = std::min(w + 2 * padX, page.width() * 0.45);
    }
    double total = 0;
    for (double w : widths)
        total += w;
    if (columnCount > 0 && total > 0)
        for (auto& w : widths)
            w = w * page.width() / total;

    auto cellText = [&](const QStringList& row, int c) { return c < row.size() ? row.at(c) : QString(); };
    auto rowHeight = [&](const QStringList& row, bool head) {
        double h = 0;
        for (int c = 0; c < columnCount; ++c)
            h = std::max(h, texts.heightIn(cellText(row, c), head, head ? headSize : cellSize, widths[c] - 2 * padX));
        return h + 2 * padY;
    };

    // Title block of the first page.
    double titleBlock = texts.natural(doc.title, true, titleSize).height();
    const bool hasSubtitle = doc.subtitle && !doc.subtitle->isEmpty();
    if (hasSubtitle)
        titleBlock += 2 + texts.natural(*doc.subtitle, false, subtitleSize).height();
    titleBlock += 10;

    // Paginate first, so that every footer can name the page count.
    struct Placed {
        int page;
        int row; // -1: the header row
        double y, height;
    };
    QList<Placed> placed;
    int pageNo = 0;
    double y = titleBlock;
    if (columnCount > 0) {
        const double headH = rowHeight(doc.columns, true);
        placed.append({0, -1, y, headH});
        y += headH;
        for (int r = 0; r < doc.rows.size(); ++r) {
            const double h = rowHeight(doc.rows.at(r), false);
            if (y + h > bodyBottom && y > 8.01) {
                ++pageNo;
                y = 8;
            }
            placed.append({pageNo, r, y, h});
            y += h;
        }
    }
    QList<double> summaryHeights;
    double summaryTotal = 0;
    for (const auto& [label, value] : doc.summary) {
        const double h = texts.natural(label + u":  "_s + value, true, summarySize).height() + 3;
        summaryHeights << h;
        summaryTotal += h;
    }
    int summaryPage = pageNo;
    double summaryY = y + 12;
    if (!doc.summary.isEmpty() && summaryY + summaryTotal > bodyBottom) {
        summaryPage = ++pageNo;
        summaryY = 8;
    }
    const int pageCount = pageNo + 1;

    QPainter p(&device);
    // Points whatever the device's resolution (a printer draws at 600 or 1200 dpi).
    p.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
    // Text images stay exact pixels, never JPEG.
    p.setRenderHint(QPainter::LosslessImageRendering);
    auto footer = [&](int index) {
        texts.draw(p, u"%1 / %2"_s.arg(index + 1).arg(pageCount), false, footerSize, slate,
            QRectF(0, page.height() - footerHeight + 4, page.width(), footerHeight), Qt::AlignRight);
    };
    int current = 0;
    {
        double ty = 0;
        const QSizeF ts = texts.natural(doc.title, true, titleSize);
        texts.draw(p, doc.title, true, titleSize, ink, QRectF(0, ty, page.width(), ts.height()));
        ty += ts.height() + 2;
        if (hasSubtitle)
            texts.draw(p, *doc.subtitle, false, subtitleSize, slate,
                QRectF(0, ty, page.width(), texts.natural(*doc.subtitle, false, subtitleSize).height()));
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& row : placed) {
        while (row.page > current) {
            footer(current);
            device.newPage();
            ++current;
        }
        const bool head = row.row < 0;
        const QStringList& cells = head ? doc.columns : doc.rows.at(row.row);
        const QRectF band(0, row.y, page.width(), row.height);
        if (head)
            p.fillRect(band, ink);
        else if (row.row % 2 == 0)
            p.fillRect(band, stripe);
        double x = 0;
        p.setPen(QPen(rule, 0.4));
        p.setBrush(Qt::NoBrush);
        for (int c = 0; c < columnCount; ++c) {
            const QRectF cell(x, row.y, widths[c], row.height);
            p.setPen(QPen(rule, 0.4));
            p.drawRect(cell);
            texts.draw(p, cellText(cells, c), head, head ? headSize : cellSize, head ? Qt::white : Qt::black,
                cell.adjusted(padX, padY, -padX, -padY));
            x += widths[c];
        }
    }
    if (!doc.summary.isEmpty()) {
        while (summaryPage > current) {
            footer(current);
            device.newPage();
            ++current;
        }
        double sy = summaryY;
        for (int i = 0; i < doc.summary.size(); ++i) {
            const auto& [label, value] = doc.summary.at(i);
            texts.draw(p, label + u":  "_s + value, true, summarySize, Qt::black, QRectF(0, sy, page.width(), summaryHeights.at(i)),
                Qt::AlignRight);
            sy += summaryHeights.at(i);
        }
    }
    footer(current);
    p.end();
}

ReportDoc prepareReport(const ReportDoc& doc)
{
    return doc.withFonts(PdfFonts::load()).withShaped(shapeReportTexts(doc));
}

QCoro::Task<QByteArray> reportPdfBytes(ReportDoc doc)
{
    const ReportDoc ready = prepareReport(doc);
    co_return co_await buildPdfOnWorker([](const ReportDoc& d) { return renderReportPdf(d); }, ready);
}

} // namespace brovan
