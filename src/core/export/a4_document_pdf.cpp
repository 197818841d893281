#include "core/export/a4_document_pdf.h"

#include "core/export/bengali_pdf_text.h"
#include "core/export/pdf_table_columns.h"
#include "core/export/pdf_text.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <optional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

constexpr double pageW = 595.28, pageH = 841.89, sidePad = 40;
const QColor navy(0x1F, 0x2A, 0x44);
const QColor gold(0xD4, 0xA2, 0x4E);
const QColor ink(0x0F, 0x17, 0x2A);
const QColor slate(0x64, 0x74, 0x8B);
const QColor slateDark(0x47, 0x55, 0x69);
const QColor grey(0x94, 0xA3, 0xB8);
const QColor lightGrey(0xE0, 0xE0, 0xE0);
const QColor zebra(0xF8, 0xFA, 0xFC);
const QColor hairline(0xE2, 0xE8, 0xF0);

PdfTextStyle styled(double size, bool bold, const QColor& colour, std::optional<double> maxWidth = std::nullopt,
    double letterSpacing = 0)
{
    PdfTextStyle s = PdfTextStyle::of(size, bold, colour, maxWidth);
    s.letterSpacing = letterSpacing;
    return s;
}

// Styles of the layout, named once so the measuring and the painting agree.
const PdfTextStyle plain10 = styled(10, false, ink);
// The shop's name wraps beside the monogram, up to a gap before the shop's lines on the
// right (the band grows with it): a long name on one line was narrowed to a size nobody
// can read, and a name of a few words keeps its one line.
constexpr double shopNameLeft = sidePad + 46 + 12;
constexpr double shopNameRight = pageW - sidePad - 190 - 12;
const PdfTextStyle shopNameStyle = styled(19, true, Qt::white, shopNameRight - shopNameLeft);
const PdfTextStyle brandStyle = styled(8, false, gold, std::nullopt, 2.5);
const PdfTextStyle monoStyle = styled(15, true, gold);
const PdfTextStyle shopLineStyle = styled(9, false, lightGrey, 190.0);
const PdfTextStyle captionStyle = styled(10, true, gold, std::nullopt, 1.5);
// The party's lines (a phone, an address as typed on the card) wrap within the party's
// column, as the shop's lines do in the band: a long address on one line was narrowed
// to a size nobody can read.
const PdfTextStyle contactStyle = styled(10, false, slate, 300.0);
const PdfTextStyle headingStyle = styled(32, true, navy);
const PdfTextStyle metaLabelStyle = styled(10, true, slate);
const PdfTextStyle metaValueStyle = styled(10, true, ink);
const PdfTextStyle headCellStyle = styled(10, true, Qt::white);
// The thanks may be the shop's own terms (a footer from the settings): they wrap within
// the notes' column like the policy.
const PdfTextStyle thanksStyle = styled(12, true, ink, 245.0);
const PdfTextStyle termsStyle = styled(10, true, gold);
const PdfTextStyle policyStyle = styled(9, false, slate, 245.0);
const PdfTextStyle summaryLabelStyle = styled(11, true, slateDark);
const PdfTextStyle summaryValueStyle = styled(11, false, slateDark);
const PdfTextStyle grandLabelStyle = styled(13, true, Qt::white);
const PdfTextStyle grandValueStyle = styled(15, true, gold);
const PdfTextStyle signatureStyle = styled(10, true, ink);
const PdfTextStyle smallGreyStyle = styled(8, false, grey);
const PdfTextStyle footerNameStyle = styled(9, true, Qt::white);
const PdfTextStyle footerLineStyle = styled(9, false, lightGrey);

const auto brand = u"BROVAN BUSINESS"_s;
constexpr double cellPadX = 10;

struct Columns {
    QList<double> x, w;
    QList<PdfTextStyle> style;
};

Columns layColumns(const QList<A4Column>& columns)
{
    const double inner = pageW - 2 * sidePad;
    double fixed = 0, shares = 0;
    for (const A4Column& c : columns) {
        if (c.fixedWidth > 0)
            fixed += c.fixedWidth;
        else
            shares += c.share;
    }
    const double flex = std::max(0.0, inner - fixed);
    Columns out;
    double x = sidePad;
    for (const A4Column& c : columns) {
        const double w = c.fixedWidth > 0 ? c.fixedWidth : shares > 0 ? flex * c.share / shares : 0;
        out.x.append(x);
        out.w.append(w);
        x += w;
        PdfTextStyle s;
        switch (c.kind) {
        case A4Column::Kind::Serial: s = styled(10, false, grey); break;
        case A4Column::Kind::Text: s = styled(10, false, ink, std::max(1.0, w - 2 * cellPadX)); break;
        case A4Column::Kind::Figure: s = styled(10, false, slateDark); break;
        case A4Column::Kind::Strong: s = styled(10, true, ink); break;
        }
        if (c.colour.isValid())
            s.colour = c.colour;
        out.style.append(s);
    }
    return out;
}

// One unit is one point, the page A4 portrait without margins.
void setUpA4Writer(QPdfWriter& writer, const QString& title)
{
    writer.setResolution(72);
    writer.setCreator(u"Brovan Business"_s);
    writer.setTitle(title);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
}

} // namespace

A4DocumentPdf A4DocumentPdf::write(const A4Document& in)
{
    const PdfFonts fonts = PdfFonts::load();
    if (fonts.regular.isEmpty() || fonts.bold.isEmpty())
        throw std::runtime_error("the document fonts are missing from the assets");

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    setUpA4Writer(writer, in.fileTitle);

    PdfText tx;
    const Columns cols = layColumns(in.columns);
    const auto height = [&](const QString& text, const PdfTextStyle& s) { return tx.measure(text, s).height(); };

    // Heights of the fixed blocks.
    const double lineH10 = height(u"Ag"_s, plain10);
    double rightHeader = 0;
    for (qsizetype i = 0; i < in.shopLines.size(); ++i)
        rightHeader += (i > 0 ? 2 : 0) + height(in.shopLines.at(i), shopLineStyle);
    const double leftHeader = std::max(46.0, height(in.shopName, shopNameStyle) + height(brand, brandStyle));
    const double headerBand = 26 + std::max(leftHeader, rightHeader) + 26;
    // The party's name stands beside the heading: a long one wraps at its size short of a
    // long heading ("Supplier statement") instead of running under it or shrinking onto
    // one line nobody can read, and pushes the party's lines and the table down.
    const double headingLeft = pageW - sidePad - std::min(250.0, tx.measure(in.heading, headingStyle).width());
    const double nameW = std::clamp(headingLeft - 16 - sidePad, 1.0, 300.0);
    const PdfTextStyle partyNameStyle = styled(17, true, ink, nameW);
    double billLeft = height(in.partyCaption, captionStyle) + 4 + height(in.partyName, partyNameStyle);
    for (qsizetype i = 0; i < in.partyLines.size(); ++i)
        billLeft += (i == 0 ? 4 : 2) + height(in.partyLines.at(i), contactStyle);
    const double headingH = height(in.heading, headingStyle);
    const double billRight = headingH + in.meta.size() * (14 + lineH10);
    const double billBlock = 28 + std::max(billLeft, billRight);

    const double headRowH = 11 + lineH10 + 11;
    // Rows of 4 points above and below their line: the paid and due rows fit beside ten
    // item lines on one page.
    const double summaryRowH = 4 + height(u"Ag"_s, summaryLabelStyle) + 4;
    const double grandBoxH = 12 + std::max(height(in.grand.label, grandLabelStyle), height(in.grand.value, grandValueStyle)) + 12;
    const double totalsRight = in.summary.size() * summaryRowH + 10 + grandBoxH + 6 + in.after.size() * summaryRowH;
    struct Note {
        const QString* text;
        const PdfTextStyle* style;
        double gapAfter;
    };
    QList<Note> notes;
    for (const Note& n : {Note{&in.thanks, &thanksStyle, 6}, Note{&in.terms, &termsStyle, 4}, Note{&in.policy, &policyStyle, 0}})
        if (!n.text->isEmpty())
            notes.append(n);
    double totalsLeft = 0;
    for (qsizetype i = 0; i < notes.size(); ++i)
        totalsLeft += height(*notes.at(i).text, *notes.at(i).style) + (i + 1 < notes.size() ? notes.at(i).gapAfter : 0);
    const double totalsBlock = 26 + std::max(totalsLeft, totalsRight);
    const double signatureBlock = 40 + 1 + 6 + height(in.signature, signatureStyle) + 2 + height(in.authority, smallGreyStyle) + 24;
    const double footerBlock = 4 + 12 + std::max(height(in.shopName, footerNameStyle), lineH10) + 12;
    // The signature row's 40 points above it are the least free space the page keeps
    // when there is room; on a full page 16 points still part it from the totals.
    const double tailBlock = totalsBlock + signatureBlock - 24 + footerBlock;
    const double firstTableTop = headerBand + 4 + billBlock + 24;
    const double nextTableTop = sidePad;
    const double pageBottom = pageH - sidePad;

    auto rowHeight = [&](const QStringList& r, double padY) {
        double h = lineH10;
        for (qsizetype c = 0; c < r.size() && c < cols.style.size(); ++c)
            h = std::max(h, height(r.at(c), cols.style.at(c)));
        return padY + h + padY;
    };
    auto fitsOnePage = [&](double padY) {
        double y = firstTableTop + headRowH;
        for (const auto& r : in.rows)
            y += rowHeight(r, padY);
        return y + tailBlock <= pageH;
    };
    const double padY = fitsOnePage(11) ? 11 : fitsOnePage(6) ? 6 : 3;

    // Pages: rows flow under a header row on each page; the tail goes under the last
    // row when it fits there, on a page of its own otherwise.
    struct PlacedRow {
        int index;
        QStringList cells;
        double y, h;
    };
    struct PagePlan {
        double tableTop;
        QList<PlacedRow> rows;
        double tableBottom;
    };
    // A row too tall for a page (a note or a description of some thousand letters): its
    // wrapping cells are cut after the last line that fits where it stands, and the rest
    // goes on at the top of the next page, the row's figures with its first part only.
    // Whole, it ran off the bottom of the page.
    auto splitRow = [&](const QStringList& r, double room) -> std::optional<std::pair<QStringList, QStringList>> {
        const double textRoom = room - 2 * padY;
        if (textRoom < lineH10)
            return std::nullopt;
        return splitPdfRow(r, [&](qsizetype c, const QString& text) -> std::pair<QString, QString> {
            if (c >= in.columns.size() || in.columns.at(c).kind != A4Column::Kind::Text)
                return {text, {}};
            return tx.splitAtHeight(text, cols.style.at(c), textRoom);
        });
    };
    QList<PagePlan> pages;
    pages.append({firstTableTop, {}, firstTableTop + headRowH});
    const auto newPage = [&]() { pages.append({nextTableTop, {}, nextTableTop + headRowH}); };
    for (int i = 0; i < in.rows.size(); ++i) {
        QStringList cells = in.rows.at(i);
        for (;;) {
            PagePlan* page = &pages.last();
            const double h = rowHeight(cells, padY);
            const double left = pageBottom - page->tableBottom;
            if (h > left && h <= pageBottom - nextTableTop - headRowH && !page->rows.isEmpty()) {
                newPage(); // whole on the next page, as every row that fits one
                continue;
            }
            if (h > left) {
                if (const auto parts = splitRow(cells, left)) {
                    page->rows.append({i, parts->first, page->tableBottom, rowHeight(parts->first, padY)});
                    page->tableBottom += page->rows.last().h;
                    cells = parts->second;
                    newPage();
                    continue;
                }
                if (!page->rows.isEmpty()) {
                    newPage();
                    continue;
                }
            }
            page->rows.append({i, cells, page->tableBottom, h});
            page->tableBottom += h;
            break;
        }
    }
    const bool tailOnOwnPage = pages.last().tableBottom + tailBlock > pageH;

    QPainter p(&writer);
    p.setRenderHint(QPainter::Antialiasing);

    auto paintHeaderBand = [&]() {
        p.fillRect(QRectF(0, 0, pageW, headerBand), navy);
        const QRectF box(sidePad, 26, 46, 46);
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        p.fillPath(path, QColor(255, 255, 255, 26));
        p.setPen(QPen(QColor(255, 255, 255, 51), 1));
        p.drawPath(path);
        const double monoH = height(in.monogram, monoStyle);
        tx.draw(p, in.monogram, monoStyle, QRectF(box.left(), box.top() + (box.height() - monoH) / 2, box.width(), monoH),
            Qt::AlignHCenter);
        const double nx = shopNameLeft;
        const double nameH = height(in.shopName, shopNameStyle);
        const double block = nameH + height(brand, brandStyle);
        const double ny = 26 + std::max(0.0, (46 - block) / 2);
        tx.draw(p, in.shopName, shopNameStyle, QRectF(nx, ny, shopNameRight - nx, nameH));
        tx.draw(p, brand, brandStyle, QRectF(nx, ny + nameH, 260, 14));
        const double rx = pageW - sidePad - 190;
        double y = 26;
        for (const QString& line : in.shopLines) {
            const double h = height(line, shopLineStyle);
            tx.draw(p, line, shopLineStyle, QRectF(rx, y, 190, h), Qt::AlignRight);
            y += h + 2;
        }
        p.fillRect(QRectF(0, headerBand, pageW, 4), gold);
    };

    auto paintParty = [&]() {
        const double right = pageW - sidePad;
        double y = headerBand + 4 + 28;
        tx.draw(p, in.partyCaption, captionStyle, QRectF(sidePad, y, 250, 16));
        y += height(in.partyCaption, captionStyle) + 4;
        const double titleH = height(in.partyName, partyNameStyle);
        tx.draw(p, in.partyName, partyNameStyle, QRectF(sidePad, y, nameW, titleH));
        y += titleH;
        for (qsizetype i = 0; i < in.partyLines.size(); ++i) {
            y += i == 0 ? 4 : 2;
            tx.draw(p, in.partyLines.at(i), contactStyle, QRectF(sidePad, y, 300, lineH10 * 2));
            y += height(in.partyLines.at(i), contactStyle);
        }
        double ry = headerBand + 4 + 28;
        tx.draw(p, in.heading, headingStyle, QRectF(right - 250, ry, 250, headingH + 4), Qt::AlignRight);
        ry += headingH;
        for (const A4Pair& m : in.meta) {
            ry += 14;
            tx.draw(p, m.value, metaValueStyle, QRectF(right - 250, ry, 250, lineH10 + 4), Qt::AlignRight);
            const double valueW = tx.measure(m.value, metaValueStyle).width();
            tx.draw(p, m.label, metaLabelStyle, QRectF(right - 250, ry, 250 - valueW - 8, lineH10 + 4), Qt::AlignRight);
            ry += lineH10;
        }
    };

    auto cellBox = [&](qsizetype c, double y, double h) {
        return QRectF(cols.x.at(c) + cellPadX, y, cols.w.at(c) - 2 * cellPadX, h);
    };
    auto paintTableHead = [&](double top) {
        p.fillRect(QRectF(sidePad, top, pageW - 2 * sidePad, headRowH), navy);
        const double y = top + 11;
        for (qsizetype c = 0; c < in.columns.size(); ++c)
            tx.draw(p, in.columns.at(c).header, headCellStyle, cellBox(c, y, lineH10), in.columns.at(c).align);
    };
    auto paintRow = [&](const PlacedRow& pr) {
        const QStringList& r = pr.cells;
        if (pr.index % 2 == 1)
            p.fillRect(QRectF(sidePad, pr.y, pageW - 2 * sidePad, pr.h), zebra);
        const double y = pr.y + padY;
        for (qsizetype c = 0; c < r.size() && c < in.columns.size(); ++c) {
            const bool wraps = in.columns.at(c).kind == A4Column::Kind::Text;
            tx.draw(p, r.at(c), cols.style.at(c), cellBox(c, y, wraps ? pr.h : lineH10), in.columns.at(c).align);
        }
        p.fillRect(QRectF(sidePad, pr.y + pr.h - 0.5, pageW - 2 * sidePad, 0.5), hairline);
    };

    auto paintTail = [&](double top) {
        // Notes on the left, the summary column of 230 on the right.
        const double y0 = top + 26;
        const double colX = pageW - sidePad - 230;
        const double leftW = colX - 40 - sidePad;
        double y = y0;
        for (const Note& n : notes) {
            const bool wraps = n.style->maxWidth.has_value();
            tx.draw(p, *n.text, *n.style, QRectF(sidePad, y, wraps ? std::min(leftW, *n.style->maxWidth) : leftW, wraps ? 200 : 30));
            y += height(*n.text, *n.style) + n.gapAfter;
        }

        // A label and its figure between left and right: the label keeps its room where
        // the figure leaves it (and never less than 40 % of the row), the figure takes the
        // rest; a text too wide for its part is narrowed, so a large amount never runs
        // under its label.
        auto labelWidth = [&](double left, double right, double labelMost, const QString& value, const PdfTextStyle& style) {
            const double room = right - left;
            return std::min(labelMost, std::max(room - tx.measure(value, style).width() - 8, room * 0.4));
        };
        double sy = y0;
        auto summary = [&](const A4Pair& row) {
            const double ty = sy + 4;
            const double labelW = labelWidth(colX, colX + 230, 140, row.value, summaryValueStyle);
            tx.draw(p, row.label, summaryLabelStyle, QRectF(colX, ty, labelW, summaryRowH));
            tx.draw(p, row.value, summaryValueStyle, QRectF(colX + labelW + 8, ty, 230 - labelW - 8, summaryRowH), Qt::AlignRight);
            p.fillRect(QRectF(colX, sy + summaryRowH - 0.5, 230, 0.5), hairline);
            sy += summaryRowH;
        };
        for (const A4Pair& row : in.summary)
            summary(row);
        sy += 10;
        QPainterPath box;
        box.addRoundedRect(QRectF(colX, sy, 230, grandBoxH), 6, 6);
        p.fillPath(box, navy);
        const double gl = height(in.grand.label, grandLabelStyle);
        const double gv = height(in.grand.value, grandValueStyle);
        const double grandLabelW = labelWidth(colX + 14, colX + 230 - 14, 130, in.grand.value, grandValueStyle);
        tx.draw(p, in.grand.label, grandLabelStyle, QRectF(colX + 14, sy + (grandBoxH - gl) / 2, grandLabelW, gl));
        const double grandValueX = colX + 14 + grandLabelW + 8;
        tx.draw(p, in.grand.value, grandValueStyle, QRectF(grandValueX, sy + (grandBoxH - gv) / 2, colX + 230 - 14 - grandValueX, gv),
            Qt::AlignRight);
        sy += grandBoxH + 6;
        for (const A4Pair& row : in.after)
            summary(row);

        // Signatures, the gold rule and the footer band stand at the bottom of the page.
        const double footerTop = pageH - footerBlock;
        const double sigBottom = footerTop - 24;
        const double authH = height(in.authority, smallGreyStyle);
        const double sigH = height(in.signature, signatureStyle);
        const double ruleY = sigBottom - authH - 2 - sigH - 6 - 1;
        p.fillRect(QRectF(sidePad, ruleY, 200, 1), grey);
        tx.draw(p, in.signature, signatureStyle, QRectF(sidePad, ruleY + 7, 200, sigH));
        tx.draw(p, in.authority, smallGreyStyle, QRectF(sidePad, ruleY + 7 + sigH + 2, 200, authH));
        const double cgH = height(in.computerGenerated, smallGreyStyle);
        tx.draw(p, in.computerGenerated, smallGreyStyle, QRectF(pageW / 2, sigBottom - cgH, pageW / 2 - sidePad, cgH), Qt::AlignRight);
        p.fillRect(QRectF(0, footerTop, pageW, 4), gold);
        p.fillRect(QRectF(0, footerTop + 4, pageW, footerBlock - 4), navy);
        const double fy = footerTop + 4 + 12;
        // The phones keep the right half (narrowed beyond it); the name takes what they
        // leave, so a long one stops short of them instead of running under them.
        const double lineRoom = pageW / 2 - sidePad;
        const double lineLeft = pageW - sidePad - std::min(tx.measure(in.footerLine, footerLineStyle).width(), lineRoom);
        tx.draw(p, in.shopName, footerNameStyle, QRectF(sidePad, fy, std::min(pageW / 2, lineLeft - 12 - sidePad), 14));
        tx.draw(p, in.footerLine, footerLineStyle, QRectF(pageW / 2, fy, lineRoom, 14), Qt::AlignRight);
    };

    for (int pi = 0; pi < pages.size(); ++pi) {
        if (pi > 0) {
            tx.flush(p);
            writer.newPage();
        }
        if (pi == 0) {
            paintHeaderBand();
            paintParty();
        }
        const PagePlan& page = pages.at(pi);
        paintTableHead(page.tableTop);
        for (const auto& r : page.rows)
            paintRow(r);
        if (pi == pages.size() - 1 && !tailOnOwnPage)
            paintTail(page.tableBottom);
    }
    int pageCount = int(pages.size());
    if (tailOnOwnPage) {
        tx.flush(p);
        writer.newPage();
        paintTail(sidePad - 26);
        ++pageCount;
    }
    tx.flush(p);
    p.end();
    buffer.close();
    return {bytes, pageCount};
}

} // namespace brovan
