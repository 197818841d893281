/*
 * Prints a list of parties as a sheet 800 logical pixels wide, split into pages of up to 32 rows.
 * A single routine paints a page in those units on whatever painter it is given; the callers set
 * the scale and supply either an image or a paged device. The image path must know a page's height
 * before painting, so the height sum repeats the painter's vertical steps and the two have to
 * change together. Amounts are rounded by one function for the rows and the total alike, so the
 * printed column adds up.
 */
#include "features/contacts/presentation/party_print.h"

#include "core/constants/app_colors.h"
#include "core/l10n/localization.h"
#include "core/export/pdf_text.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

constexpr double kSheetMargin = 24;
// Applied both above and below a row's text.
constexpr double kRowPad = 3;
const QColor kPrintGrey(0x6B, 0x72, 0x80);
const QColor kPrintInk(0x11, 0x18, 0x27);
const QColor kPrintRule(0xE5, 0xE7, 0xEB);

QString printTr(const char* key, const QVariantMap& args = {})
{
    return Localization::instance().t(QString::fromLatin1(key), args);
}

struct PrintColumns {
    double x[4];
    double w[4];
};

// Splits the width 3:2:2:2 between name, phone, area and amount. For the sheet's 752 usable pixels
// a share is about 83.6, so the name gets about 250.7 and the others about 167.1 each.
PrintColumns printColumns(double left, double width)
{
    const double flex[4] = {3, 2, 2, 2};
    // 9 is the sum of the shares; a change to one of them must change it too.
    const double unit = width / 9.0;
    PrintColumns c{};
    double x = left;
    for (int i = 0; i < 4; ++i) {
        c.x[i] = x;
        c.w[i] = flex[i] * unit;
        x += c.w[i];
    }
    return c;
}

// Declared ahead for the height sum below, which leaves out the colour because it has no bearing
// on a line's height.
PdfTextStyle sheetStyle(double pixelSize, bool bold, const QColor& colour = Qt::black);

// Adds up the same gaps, lines and rules that paintPartySheet steps through. A gap changed in only
// one of the two would cut off the bottom of the page image or leave a blank strip there.
double pageHeightFor(PdfText& text, int rowCount, bool withTotal)
{
    // Padding, text, padding, then the 1-pixel rule under the row.
    const double rowH = text.lineHeight(sheetStyle(11, false)) + 2 * kRowPad + 1;
    const double header = text.lineHeight(sheetStyle(20, true)) + 4 + text.lineHeight(sheetStyle(11, false));
    // After the header come a gap of 12, the 2-pixel bar and a gap of 8, then the column heads and
    // the 12 that hold their rule. The page number adds nothing, since it shares the title's line.
    double h = kSheetMargin + header + 12 + 2 + 8 + text.lineHeight(sheetStyle(11, true)) + 12 + rowCount * rowH;
    if (withTotal)
        h += 8 + text.lineHeight(sheetStyle(14, true));
    return h + kSheetMargin;
}

PdfTextStyle sheetStyle(double pixelSize, bool bold, const QColor& colour)
{
    return PdfTextStyle::of(pixelSize, bold, colour);
}

// One text of the sheet, centred in its row's height; one too wide for its cell is
// narrowed to it, so the whole name stays on the page and in the PDF's text.
void drawSheetText(QPainter& p, PdfText& text, const QRectF& r, const QString& t, const PdfTextStyle& style,
    Qt::Alignment align)
{
    const double h = text.lineHeight(style);
    // The 4 taken off the width keeps neighbouring columns apart. The centring shows where a small
    // text sits in a taller line, as the page number does beside the title.
    text.draw(p, t, style, QRectF(r.left(), r.top() + (r.height() - h) / 2, r.width() - 4, h), align);
}

} // namespace

int partyPageCount(int rows)
{
    // Rounds up: 32 rows make 1 page and 33 make 2, as (33 + 31) / 32. An empty list still gets
    // one page, with its header and total.
    return rows <= 0 ? 1 : (rows + kPartyRowsPerPage - 1) / kPartyRowsPerPage;
}

double partyPrintFigure(double due)
{
    // As the money formatter rounds it: half up on the magnitude, the sign kept.
    const double v = Rounding::finiteOr0(due);
    // Rounding the magnitude treats both signs alike: with no decimals 12.5 gives 13 and -12.5
    // gives -13.
    const double magnitude = Rounding::halfUp(std::abs(v), Fmt::moneyDecimals() != 0 ? 2 : 0);
    return v < 0 ? -magnitude : magnitude;
}

QString partyPrintAmount(double figure)
{
    // Tests the rounded figure, so a tiny credit isn't called an advance: with no decimals -0.3
    // rounds to a zero, which is not below 0.
    if (partyPrintFigure(figure) < 0)
        return printTr("auto.party_advance", {{u"amount"_s, Fmt::moneyAbs(figure)}});
    return Fmt::money(figure);
}

double partyPrintTotal(const PartyPrintJob& job)
{
    // The rows as printed, so that the column adds up to the total under it.
    double total = 0;
    // With no decimals, three dues of 10.4 print as 10 each and total 30; summing them first would
    // print 31.
    for (const Customer& r : job.rows)
        total += partyPrintFigure(dueFigure(r, &job.dues));
    // Rounded once more because adding decimal fractions in binary can leave a stray tail.
    return partyPrintFigure(total);
}

namespace {

// One page of the sheet in its own units (logical pixels, 800 wide), on any painter.
void paintPartySheet(QPainter& p, PdfText& text, const PartyPrintJob& job, int pageIndex, QStringList* drawnTexts)
{
    const int pageCount = partyPageCount(int(job.rows.size()));
    const int from = pageIndex * kPartyRowsPerPage;
    // The last page may be short: of 40 rows, page index 1 takes rows 32 to 39.
    const int to = std::min<int>(from + kPartyRowsPerPage, int(job.rows.size()));
    const bool last = pageIndex == pageCount - 1;
    // The page's own lines (title, date, page number, total) go through here, so a
    // caller can read what a page says.
    const auto pageText = [&](const QRectF& r, Qt::Alignment align, const QString& t, const PdfTextStyle& style) {
        drawSheetText(p, text, r, t, style, align);
        if (drawnTexts)
            drawnTexts->append(t);
    };
    const AppColors& colors = AppColors::instance();
    const double left = kSheetMargin;
    const double width = kPartySheetWidth - 2 * kSheetMargin;
    double y = kSheetMargin;

    // Header: title and date on the left, the page number on the right.
    const PdfTextStyle titleStyle = sheetStyle(20, true, kPrintInk);
    const double titleH = text.lineHeight(titleStyle);
    pageText(QRectF(left, y, width, titleH), Qt::AlignLeft, job.title, titleStyle);
    y += titleH + 4;
    const PdfTextStyle smallStyle = sheetStyle(11, false, kPrintGrey);
    const double smallH = text.lineHeight(smallStyle);
    const QString date = Fmt::localiseDigits(u"%1/%2/%3"_s.arg(job.today.day()).arg(job.today.month()).arg(job.today.year()));
    pageText(QRectF(left, y, width, smallH), Qt::AlignLeft, date, smallStyle);
    // Placed from kSheetMargin and not from y, which has already moved down past the title and
    // would put the number on the date's line.
    if (pageCount > 1)
        pageText(QRectF(left, kSheetMargin, width, titleH), Qt::AlignRight,
            printTr("auto.page_number", {{u"pageNo"_s, pageIndex + 1}, {u"pageCount"_s, pageCount}}), smallStyle);
    y += smallH + 12;
    p.fillRect(QRectF(left, y, width, 2), colors.primary());
    y += 2 + 8;

    const PrintColumns cols = printColumns(left, width);
    const PdfTextStyle headStyle = sheetStyle(11, true, kPrintInk);
    const double headH = text.lineHeight(headStyle);
    drawSheetText(p, text, QRectF(cols.x[0], y, cols.w[0], headH), printTr("ui_contacts.name_col"), headStyle, Qt::AlignLeft);
    drawSheetText(p, text, QRectF(cols.x[1], y, cols.w[1], headH), printTr("auto.phone"), headStyle, Qt::AlignLeft);
    drawSheetText(p, text, QRectF(cols.x[2], y, cols.w[2], headH), printTr("auto.area"), headStyle, Qt::AlignLeft);
    drawSheetText(p, text, QRectF(cols.x[3], y, cols.w[3], headH), printTr(job.isCustomer ? "auto.receivable" : "auto.payable"),
        headStyle, Qt::AlignRight);
    y += headH;
    // 5.5 above, the 1-pixel rule and 5.5 below fill the 12 that y moves on by.
    p.fillRect(QRectF(left, y + 5.5, width, 1), kPrintRule);
    y += 12;

    const PdfTextStyle rowStyle = sheetStyle(11, false, kPrintInk);
    const double lineH = text.lineHeight(rowStyle);
    // Stands for a phone or area that is not set; one stored as empty text prints as empty.
    const QString dash = QString::fromUtf16(Fmt::emptyMark);
    for (int i = from; i < to; ++i) {
        const Customer& r = job.rows[size_t(i)];
        y += kRowPad;
        drawSheetText(p, text, QRectF(cols.x[0], y, cols.w[0], lineH), r.name, rowStyle, Qt::AlignLeft);
        drawSheetText(p, text, QRectF(cols.x[1], y, cols.w[1], lineH), r.phone ? *r.phone : dash, rowStyle, Qt::AlignLeft);
        drawSheetText(p, text, QRectF(cols.x[2], y, cols.w[2], lineH), r.areaZone ? *r.areaZone : dash, rowStyle, Qt::AlignLeft);
        const QString amount = partyPrintAmount(dueFigure(r, &job.dues));
        drawSheetText(p, text, QRectF(cols.x[3], y, cols.w[3], lineH), amount, rowStyle, Qt::AlignRight);
        if (drawnTexts)
            drawnTexts->append(amount);
        y += lineH + kRowPad;
        p.fillRect(QRectF(left, y, width, 1), kPrintRule);
        y += 1;
    }

    if (last) {
        y += 8;
        // Sums the whole job, not just this page's rows. A total above 0 takes the destructive
        // colour; zero or a net advance takes the success colour.
        const double total = partyPrintTotal(job);
        const PdfTextStyle totalStyle = sheetStyle(14, true, total > 0 ? colors.destructive() : colors.success());
        const double totalH = text.lineHeight(totalStyle);
        pageText(QRectF(left, y, width / 2, totalH), Qt::AlignLeft,
            printTr(job.isCustomer ? "auto.total_due" : "auto.total_payable"), sheetStyle(13, true, kPrintInk));
        pageText(QRectF(left + width / 2, y, width / 2, totalH), Qt::AlignRight, partyPrintAmount(total), totalStyle);
    }
    // Must come before the caller restores its transform, turns the page or ends the painter, so
    // that text still held is drawn in the right place.
    text.flush(p);
}

} // namespace

QImage paintPartyPage(const PartyPrintJob& job, int pageIndex, QStringList* drawnTexts)
{
    const int from = pageIndex * kPartyRowsPerPage;
    const int to = std::min<int>(from + kPartyRowsPerPage, int(job.rows.size()));
    const bool last = pageIndex == partyPageCount(int(job.rows.size())) - 1;
    PdfText text;
    // The clamp covers a page index past the end, where the row count would come out negative.
    const double height = pageHeightFor(text, std::max(0, to - from), last);
    QImage image(QSize(int(kPartySheetWidth * kPartyPrintScale), int(height * kPartyPrintScale)), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the white has to be laid down before anything is
    // drawn.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on the sheet's logical units apply: 800 wide becomes 2000 image pixels.
    p.scale(kPartyPrintScale, kPartyPrintScale);
    paintPartySheet(p, text, job, pageIndex, drawnTexts);
    p.end();
    return image;
}

void paintPartyList(QPagedPaintDevice& device, const PartyPrintJob& job)
{
    const int pages = partyPageCount(int(job.rows.size()));
    PdfText text;
    QPainter p(&device);
    // Measured on the whole paper, not the printable part, since the margins are added below.
    const QRectF full = device.pageLayout().fullRectPoints();
    // Device units per point: 1 at 72 dpi, about 4.17 at 300 dpi.
    const double toDevice = device.logicalDpiX() / 72.0;
    const double margin = 20;
    // The sheet scaled to the width between the margins and centred, drawn as text and
    // rules of its own (no picture of the page).
    const double k = (full.width() - 2 * margin) / kPartySheetWidth;
    for (int i = 0; i < pages; ++i) {
        // The painter begins on the first page, so a new page is asked for only before the later
        // ones.
        if (i > 0)
            device.newPage();
        p.save();
        // The order matters: points first, then the margin, then the sheet's own scale. Moving by
        // the margin after the last scale would shrink it. Save and restore keep one page's
        // scaling from multiplying into the next.
        p.scale(toDevice, toDevice);
        p.translate(margin, margin);
        p.scale(k, k);
        paintPartySheet(p, text, job, i, nullptr);
        p.restore();
    }
    p.end();
}

QByteArray partyListPdf(const PartyPrintJob& job)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // One device unit is then one point, so paintPartyList scales by 1 for the device.
    writer.setResolution(72);
    writer.setTitle(job.title);
    writer.setCreator(u"Brovan Business"_s);
    // No page margins here, because paintPartyList sets its own 20 points from the paper's edge.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    // Ends its painter before returning, which completes the document; the buffer can be closed
    // only after that.
    paintPartyList(writer, job);
    buffer.close();
    return bytes;
}

} // namespace brovan
