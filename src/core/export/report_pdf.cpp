#include "core/export/report_pdf.h"

#include "core/export/pdf_table_columns.h"
#include "core/export/pdf_text.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
constexpr double titleSize = 15, subtitleSize = 9, headSize = 9, cellSize = 8.5, summarySize = 10, footerSize = 8;
constexpr double padX = 6, padY = 4;
const QColor ink(0x1F, 0x2A, 0x44);
const QColor slate(0x47, 0x55, 0x69);
const QColor rule(0xCB, 0xD5, 0xE1);
const QColor stripe(0xF8, 0xFA, 0xFC);

// The report's texts go through the shared PDF text path as the screen shows them: the
// embedded fonts hold the dashes and middle dots, so "1010 — নগদ" reads back as it stands.
class Texts {
public:
    // Natural size of a text on one line.
    QSizeF natural(const QString& text, bool bold, double size)
    {
        return m_text.measure(text, PdfTextStyle::of(size, bold));
    }

    // Height the text takes in a box of the given width (wrapped at it).
    double heightIn(const QString& text, bool bold, double size, double width)
    {
        return m_text.measure(text, PdfTextStyle::of(size, bold, Qt::black, std::max(1.0, width))).height();
    }

    // The part of a wrapped text that ends within maxHeight, and the rest.
    std::pair<QString, QString> split(const QString& text, bool bold, double size, double width, double maxHeight)
    {
        return m_text.splitAtHeight(text, PdfTextStyle::of(size, bold, Qt::black, std::max(1.0, width)), maxHeight);
    }

    void draw(QPainter& p, const QString& text, bool bold, double size, const QColor& colour, const QRectF& box,
        Qt::Alignment align = Qt::AlignLeft, bool wrap = true)
    {
        m_text.draw(p, text, PdfTextStyle::of(size, bold, colour, wrap ? std::optional(std::max(1.0, box.width())) : std::nullopt),
            box, align);
    }

    void flush(QPainter& p) { m_text.flush(p); }

private:
    PdfText m_text;
};

} // namespace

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
    Texts texts;
    const QRectF page = QRectF(QPointF(0, 0), device.pageLayout().paintRect(QPageLayout::Point).size());
    const double footerHeight = 14;
    const double bodyBottom = page.height() - footerHeight;
    const int columnCount = int(doc.columns.size());

    // Column widths from the content, spread over the page width; a table too wide for
    // the page narrows its long texts and keeps its figures whole.
    const QList<double> widths = pdfColumnWidths(doc.columns, doc.rows,
        [&](const QString& text, bool head) { return texts.natural(text, head, head ? headSize : cellSize).width(); }, padX,
        page.width(), page.width() * 0.45);

    auto cellText = [&](const QStringList& row, int c) { return c < row.size() ? row.at(c) : QString(); };
    auto rowHeight = [&](const QStringList& row, bool head) {
        double h = 0;
        for (int c = 0; c < columnCount; ++c)
            h = std::max(h, texts.heightIn(cellText(row, c), head, head ? headSize : cellSize, widths[c] - 2 * padX));
        return h + 2 * padY;
    };

    // Title block of the first page. The title and subtitle wrap at the page's width, so
    // their heights are those of the wrapped texts: a long title pushes the subtitle and
    // the table down instead of running over them.
    const double titleH = texts.heightIn(doc.title, true, titleSize, page.width());
    const bool hasSubtitle = doc.subtitle && !doc.subtitle->isEmpty();
    const double subtitleH = hasSubtitle ? texts.heightIn(*doc.subtitle, false, subtitleSize, page.width()) : 0;
    double titleBlock = titleH;
    if (hasSubtitle)
        titleBlock += 2 + subtitleH;
    titleBlock += 10;

    // Paginate first, so that every footer can name the page count.
    struct Placed {
        int page;
        int row; // -1: the header row
        double y, height;
        QStringList cells; // a row's, or the part of it on this page
    };
    QList<Placed> placed;
    int pageNo = 0;
    double y = titleBlock;
    constexpr double pageTop = 8;
    // A row taller than a page (a narration of some thousand letters) is cut after the
    // last of its lines that fits where it stands and goes on at the top of the next
    // page; whole, it ran off the page's foot.
    auto splitRow = [&](const QStringList& row, double room) {
        std::optional<std::pair<QStringList, QStringList>> none;
        if (room - 2 * padY < texts.heightIn(u"Ag"_s, false, cellSize, 1000))
            return none;
        QStringList cells;
        for (int c = 0; c < columnCount; ++c)
            cells.append(cellText(row, c));
        return splitPdfRow(cells, [&](qsizetype c, const QString& text) {
            return texts.split(text, false, cellSize, widths[c] - 2 * padX, room - 2 * padY);
        });
    };
    if (columnCount > 0) {
        const double headH = rowHeight(doc.columns, true);
        placed.append({0, -1, y, headH, doc.columns});
        y += headH;
        for (int r = 0; r < doc.rows.size(); ++r) {
            QStringList cells = doc.rows.at(r);
            for (;;) {
                const double h = rowHeight(cells, false);
                const bool pageHasRows = y > pageTop + 0.01;
                if (y + h > bodyBottom && h <= bodyBottom - pageTop && pageHasRows) {
                    ++pageNo; // whole at the top of the next page
                    y = pageTop;
                    continue;
                }
                if (y + h > bodyBottom) {
                    if (const auto parts = splitRow(cells, bodyBottom - y)) {
                        const double partH = rowHeight(parts->first, false);
                        placed.append({pageNo, r, y, partH, parts->first});
                        cells = parts->second;
                        ++pageNo;
                        y = pageTop;
                        continue;
                    }
                    if (pageHasRows) {
                        ++pageNo;
                        y = pageTop;
                        continue;
                    }
                }
                placed.append({pageNo, r, y, h, cells});
                y += h;
                break;
            }
        }
    }
    QList<double> summaryHeights;
    double summaryTotal = 0;
    for (const auto& [label, value] : doc.summary) {
        const double h = texts.heightIn(label + u":  "_s + value, true, summarySize, page.width()) + 3;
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
    auto footer = [&](int index) {
        texts.draw(p, reportPageFooter(doc, index + 1, pageCount), false, footerSize, slate,
            QRectF(0, page.height() - footerHeight + 4, page.width(), footerHeight), Qt::AlignRight);
    };
    int current = 0;
    {
        double ty = 0;
        texts.draw(p, doc.title, true, titleSize, ink, QRectF(0, ty, page.width(), titleH));
        ty += titleH + 2;
        if (hasSubtitle)
            texts.draw(p, *doc.subtitle, false, subtitleSize, slate, QRectF(0, ty, page.width(), subtitleH));
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    // The table's rules go out once per page as one set of lines (each row's top and
    // bottom, each column's sides over the page's part of the table): the same grid as
    // a rectangle per cell, in a fraction of the drawing operations.
    QList<QLineF> grid;
    double segmentTop = -1, segmentBottom = -1;
    auto flushGrid = [&]() {
        if (segmentTop < 0)
            return;
        double x = 0;
        for (int c = 0; c <= columnCount; ++c) {
            grid.append(QLineF(x, segmentTop, x, segmentBottom));
            if (c < columnCount)
                x += widths[c];
        }
        p.setPen(QPen(rule, 0.4));
        p.drawLines(grid);
        grid.clear();
        segmentTop = segmentBottom = -1;
    };
    for (const auto& row : placed) {
        while (row.page > current) {
            flushGrid();
            footer(current);
            texts.flush(p);
            device.newPage();
            ++current;
        }
        const bool head = row.row < 0;
        const QStringList& cells = row.cells;
        const QRectF band(0, row.y, page.width(), row.height);
        if (head)
            p.fillRect(band, ink);
        else if (row.row % 2 == 0)
            p.fillRect(band, stripe);
        if (segmentTop < 0) {
            segmentTop = row.y;
            grid.append(QLineF(0, row.y, page.width(), row.y));
        }
        segmentBottom = row.y + row.height;
        grid.append(QLineF(0, segmentBottom, page.width(), segmentBottom));
        double x = 0;
        for (int c = 0; c < columnCount; ++c) {
            const QRectF cell(x, row.y, widths[c], row.height);
            texts.draw(p, cellText(cells, c), head, head ? headSize : cellSize, head ? Qt::white : Qt::black,
                cell.adjusted(padX, padY, -padX, -padY));
            x += widths[c];
        }
    }
    flushGrid();
    if (!doc.summary.isEmpty()) {
        while (summaryPage > current) {
            footer(current);
            texts.flush(p);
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
    texts.flush(p);
    p.end();
}

QString reportPageFooter(const ReportDoc& doc, int page, int pageCount)
{
    const QString text = u"%1 / %2"_s.arg(page).arg(pageCount);
    return doc.language.section(u'_', 0, 0) == u"bn"_s ? Fmt::toBengaliDigits(text) : text;
}

ReportDoc prepareReport(const ReportDoc& doc)
{
    ReportDoc ready = doc.withFonts(PdfFonts::load());
    if (ready.language.isEmpty())
        ready.language = Localization::instance().language();
    return ready;
}

QCoro::Task<QByteArray> reportPdfBytes(ReportDoc doc)
{
    const ReportDoc ready = prepareReport(doc);
    co_return co_await buildPdfOnWorker([](const ReportDoc& d) { return renderReportPdf(d); }, ready);
}

} // namespace brovan
