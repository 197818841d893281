#include "features/accounting/data/vat_form_pdf.h"

#include "core/export/report_doc.h"
#include "core/ui/fonts.h"

#include "core/export/bengali_pdf_text.h"
#include "core/export/pdf_table_columns.h"
#include "core/export/pdf_text.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <optional>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

constexpr double kVatFormMargin = 56.69; // 2 cm in points

struct VatTableStyle {
    // A hairline. Given as a width of its own: the PDF writer keeps the width of a pen
    // set equal to the last one it saw, so a pen of 1 was a hairline or a full point by
    // what the page had drawn before (the Bengali text layer changes pens).
    double rule = 0.1;
    QColor ruleColour = Qt::black;
    std::optional<QColor> headerFill;
    double padding = 5;
    double headerSize = 9;
    double bodySize = 8;
    bool repeatHeader = true;
    bool centreHeader = true;
};

// Lays texts, spaces and tables out top to bottom over as many pages as they need.
class VatFormPainter {
public:
    VatFormPainter(QPdfWriter& writer, bool bengaliFirst) : m_writer(writer), m_bengaliFirst(bengaliFirst)
    {
        m_painter.begin(&writer);
        const QRect r = writer.pageLayout().paintRect(QPageLayout::Point).toRect();
        m_width = r.width();
        m_height = r.height();
    }
    ~VatFormPainter()
    {
        m_text.flush(m_painter);
        m_painter.end();
    }

    double width() const { return m_width; }

    QFont font(bool bold, double size) const
    {
        QFont f;
        const QString bn = QString::fromLatin1(Fonts::bengaliFamily), latin = QString::fromLatin1(Fonts::latinFamily);
        // Bengali written as text takes its shaping tables from the first family.
        f.setFamilies(m_bengaliFirst ? QStringList{bn, latin} : QStringList{latin, bn});
        f.setPointSizeF(size);
        f.setWeight(bold ? QFont::Bold : QFont::Normal);
        return f;
    }

    QSizeF natural(const QString& text, bool bold, double size)
    {
        return m_text.measure(mushakPdfSafe(text), PdfTextStyle::of(size, bold));
    }

    double heightIn(const QString& text, bool bold, double size, double w)
    {
        return m_text.measure(mushakPdfSafe(text), PdfTextStyle::of(size, bold, Qt::black, std::max(1.0, w))).height();
    }

    // Every text through the shared PDF text path: shaped as on screen, and text that
    // reads back as the letters it shows.
    void draw(const QString& text, bool bold, double size, const QRectF& box, Qt::Alignment align)
    {
        m_text.draw(m_painter, mushakPdfSafe(text), PdfTextStyle::of(size, bold, Qt::black, std::max(1.0, box.width())), box, align);
    }

    void newPage()
    {
        m_text.flush(m_painter);
        m_writer.newPage();
    }

    void ensure(double h)
    {
        if (m_y + h > m_height && m_y > 0) {
            newPage();
            m_y = 0;
        }
    }
    void space(double h) { m_y += h; }

    void text(const QString& t, double size, bool bold, Qt::Alignment align = Qt::AlignLeft)
    {
        const double h = heightIn(t, bold, size, m_width);
        ensure(h);
        draw(t, bold, size, QRectF(0, m_y, m_width, h), align);
        m_y += h;
    }

    // Label at the left, value at the right.
    void pair(const QString& label, const QString& value, double size)
    {
        const double h = std::max(heightIn(label, false, size, m_width / 2), heightIn(value, true, size, m_width / 2)) + 4;
        ensure(h);
        draw(label, false, size, QRectF(0, m_y + 2, m_width / 2, h - 4), Qt::AlignLeft);
        draw(value, true, size, QRectF(m_width / 2, m_y + 2, m_width / 2, h - 4), Qt::AlignRight);
        m_y += h;
    }

    // Side by side, equal width, tops aligned; each line (text, size, bold).
    void columns(const QList<QList<std::tuple<QString, double, bool>>>& cols)
    {
        const double w = m_width / cols.size();
        double tallest = 0;
        for (const auto& c : cols) {
            double h = 0;
            for (const auto& [t, size, bold] : c)
                h += std::max(heightIn(t, bold, size, w - 8), QFontMetricsF(font(bold, size), &m_writer).height());
            tallest = std::max(tallest, h);
        }
        ensure(tallest);
        for (int i = 0; i < cols.size(); ++i) {
            double y = m_y;
            for (const auto& [t, size, bold] : cols[i]) {
                const double h = std::max(heightIn(t, bold, size, w - 8), QFontMetricsF(font(bold, size), &m_writer).height());
                draw(t, bold, size, QRectF(i * w, y, w - 8, h), Qt::AlignLeft);
                y += h;
            }
        }
        m_y += tallest;
    }

    // Columns take the natural width of their content, stretched to the full width
    // between the margins; a table too wide for it narrows its long texts (a party's
    // name, a description) and keeps its figures, dates and numbers whole.
    void table(const QStringList& headers, const QList<QStringList>& rows, const VatTableStyle& st)
    {
        const int n = int(headers.size());
        if (n == 0)
            return;
        const QList<double> w = pdfColumnWidths(headers, rows,
            [&](const QString& text, bool header) { return natural(text, header, header ? st.headerSize : st.bodySize).width(); },
            st.padding, m_width, m_width);

        auto rowHeight = [&](const QStringList& cells, bool bold, double size) {
            double h = QFontMetricsF(font(bold, size), &m_writer).height();
            for (int c = 0; c < n && c < cells.size(); ++c)
                h = std::max(h, heightIn(cells[c], bold, size, w[c] - 2 * st.padding));
            return h + 2 * st.padding;
        };
        const double headerH = rowHeight(headers, true, st.headerSize);
        auto drawRow = [&](const QStringList& cells, bool header, double h) {
            const double size = header ? st.headerSize : st.bodySize;
            double x = 0;
            if (header && st.headerFill)
                m_painter.fillRect(QRectF(0, m_y, m_width, h), *st.headerFill);
            m_painter.setPen(QPen(st.ruleColour, st.rule));
            for (int c = 0; c < n; ++c) {
                m_painter.setPen(QPen(st.ruleColour, st.rule));
                m_painter.setBrush(Qt::NoBrush);
                m_painter.drawRect(QRectF(x, m_y, w[c], h));
                if (c < cells.size())
                    draw(cells[c], header, size,
                        QRectF(x + st.padding, m_y + st.padding, w[c] - 2 * st.padding, h - 2 * st.padding),
                        header && st.centreHeader ? Qt::AlignHCenter : Qt::AlignLeft);
                x += w[c];
            }
            m_y += h;
        };
        ensure(headerH * 2);
        drawRow(headers, true, headerH);
        const double freshTop = st.repeatHeader ? headerH : 0;
        auto breakPage = [&]() {
            newPage();
            m_y = 0;
            if (st.repeatHeader)
                drawRow(headers, true, headerH);
        };
        // A row taller than a page (a description of some thousand letters) is cut
        // after the last of its lines that fits where it stands and goes on at the top
        // of the next page; whole, it ran off the page's foot.
        auto splitRow = [&](const QStringList& cells) {
            std::optional<std::pair<QStringList, QStringList>> none;
            const double room = m_height - m_y - 2 * st.padding;
            if (room < QFontMetricsF(font(false, st.bodySize), &m_writer).height())
                return none;
            return splitPdfRow(cells.mid(0, n), [&](qsizetype c, const QString& text) {
                return m_text.splitAtHeight(mushakPdfSafe(text),
                    PdfTextStyle::of(st.bodySize, false, Qt::black, std::max(1.0, w[c] - 2 * st.padding)), room);
            });
        };
        for (const QStringList& r : rows) {
            QStringList cells = r;
            for (;;) {
                const double h = rowHeight(cells, false, st.bodySize);
                if (m_y + h <= m_height) {
                    drawRow(cells, false, h);
                    break;
                }
                const bool fresh = m_y <= freshTop + 0.01;
                if (!fresh && h <= m_height - freshTop) {
                    breakPage(); // whole at the top of the next page
                    continue;
                }
                if (const auto parts = splitRow(cells)) {
                    drawRow(parts->first, false, rowHeight(parts->first, false, st.bodySize));
                    cells = parts->second;
                    breakPage();
                    continue;
                }
                if (!fresh) {
                    breakPage();
                    continue;
                }
                drawRow(cells, false, h);
                break;
            }
        }
    }

private:
    QPdfWriter& m_writer;
    QPainter m_painter;
    PdfText m_text;
    bool m_bengaliFirst;
    double m_width = 0;
    double m_height = 0;
    double m_y = 0;
};

template <class Paint> QByteArray vatFormBytes(const QString& title, QPageLayout::Orientation o, Paint paint)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setTitle(title);
    writer.setCreator(u"Brovan Business"_s);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), o, QMarginsF(kVatFormMargin, kVatFormMargin, kVatFormMargin, kVatFormMargin),
        QPageLayout::Point));
    paint(writer);
    buffer.close();
    return bytes;
}

} // namespace

QString mushakPdfSafe(const QString& text)
{
    QString t = text;
    t.replace(u'\u2014', u'-');
    t.replace(u'\u2013', u'-');
    t.replace(u'\u00B7', u'*');
    return t;
}

void shapeMushakRuns(MushakPdfSpec& spec)
{
    auto shape = [&](const QString& text, double size, bool bold) {
        const QString key = shapedRunKey(text, bold, size);
        if (text.isEmpty() || spec.runs.contains(key) || !BengaliPdfText::isBengali(text))
            return;
        // Marked, not rasterised: the glyphs are laid out as the page is written; the
        // marks choose the register's Bengali table style.
        spec.runs.insert(key, ShapedRun{});
    };
    shape(spec.title, 16, true);
    shape(spec.subtitle, 10, false);
    shape(spec.totalsLine, 10, true);
    for (const QString& h : spec.headers)
        shape(h, 9, true);
    for (const QStringList& r : spec.rows)
        for (const QString& c : r)
            shape(c, 8, false);
}

QByteArray buildMushakPdf(const MushakPdfSpec& spec)
{
    return vatFormBytes(spec.title, QPageLayout::Landscape, [&](QPdfWriter& writer) {
        VatFormPainter p(writer, false);
        p.text(spec.title, 16, true);
        p.text(spec.subtitle, 10, false);
        p.space(10);
        VatTableStyle st;
        if (!spec.runs.isEmpty()) {
            st.rule = 0.5;
            st.ruleColour = QColor(0x75, 0x75, 0x75);
            st.headerFill = QColor(0xE0, 0xE0, 0xE0);
            st.padding = 4;
            st.repeatHeader = false;
            st.centreHeader = false;
        }
        p.table(spec.headers, spec.rows, st);
        p.space(8);
        p.text(spec.totalsLine, 10, true);
    });
}

QByteArray buildVatReturnPdf(const VatReturnPdfSpec& spec)
{
    return vatFormBytes(spec.title, QPageLayout::Landscape, [&](QPdfWriter& writer) {
        VatFormPainter p(writer, true);
        p.text(spec.title, 16, true);
        p.text(spec.period, 10, false);
        p.space(10);
        for (const auto& [label, value] : spec.summary)
            p.pair(label, value, 10);
        VatTableStyle st;
        st.centreHeader = false;
        p.space(12);
        p.text(spec.salesHeading, 12, true);
        p.space(4);
        p.table(spec.salesHeaders, spec.salesRows, st);
        p.space(12);
        p.text(spec.purchaseHeading, 12, true);
        p.space(4);
        p.table(spec.purchaseHeaders, spec.purchaseRows, st);
    });
}

QByteArray buildMushak63Pdf(const Mushak63PdfSpec& spec)
{
    return vatFormBytes(spec.title, QPageLayout::Portrait, [&](QPdfWriter& writer) {
        VatFormPainter p(writer, true);
        p.text(spec.title, 16, true, Qt::AlignHCenter);
        p.space(8);
        auto party = [](const QStringList& lines) {
            QList<std::tuple<QString, double, bool>> out;
            for (int i = 0; i < lines.size(); ++i)
                out.append(std::make_tuple(lines[i], i == 2 ? 9.0 : 10.0, false));
            return out;
        };
        p.columns({party(spec.seller), party(spec.buyer)});
        p.space(6);
        p.text(spec.invoiceLine, 10, false);
        p.space(8);
        p.table(spec.headers, spec.rows, VatTableStyle{});
        p.space(8);
        for (int i = 0; i < spec.totals.size(); ++i)
            p.text(spec.totals[i], 10, i == spec.totals.size() - 1);
    });
}

} // namespace brovan
