#include "features/contacts/presentation/party_print.h"

#include "core/constants/app_colors.h"
#include "core/l10n/localization.h"
#include <QGuiApplication>
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"

#include <QBuffer>
#include <QFontMetricsF>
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
constexpr double kRowPad = 3;
const QColor kPrintGrey(0x6B, 0x72, 0x80);
const QColor kPrintInk(0x11, 0x18, 0x27);
const QColor kPrintRule(0xE5, 0xE7, 0xEB);

QFont printFont(double pixelSize, bool bold)
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(int(pixelSize + 0.5));
    f.setBold(bold);
    return f;
}

QString printTr(const char* key, const QVariantMap& args = {})
{
    return Localization::instance().t(QString::fromLatin1(key), args);
}

struct PrintColumns {
    double x[4];
    double w[4];
};

PrintColumns printColumns(double left, double width)
{
    const double flex[4] = {3, 2, 2, 2};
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

double pageHeightFor(int rowCount, bool withTotal)
{
    const double rowH = QFontMetricsF(printFont(11, false)).height() + 2 * kRowPad + 1;
    const double header = QFontMetricsF(printFont(20, true)).height() + 4 + QFontMetricsF(printFont(11, false)).height();
    double h = kSheetMargin + header + 12 + 2 + 8 + QFontMetricsF(printFont(11, true)).height() + 12 + rowCount * rowH;
    if (withTotal)
        h += 8 + QFontMetricsF(printFont(14, true)).height();
    return h + kSheetMargin;
}

void drawCell(QPainter& p, const QRectF& r, const QString& text, Qt::Alignment align)
{
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, int(r.width() - 4));
    p.drawText(r.adjusted(0, 0, -4, 0), int(align | Qt::AlignVCenter), shown);
}

} // namespace

int partyPageCount(int rows)
{
    return rows <= 0 ? 1 : (rows + kPartyRowsPerPage - 1) / kPartyRowsPerPage;
}

double partyPrintFigure(double due)
{
    // As the money formatter rounds it: half up on the magnitude, the sign kept.
    const double v = Rounding::finiteOr0(due);
    const double magnitude = Rounding::halfUp(std::abs(v), Fmt::moneyDecimals() != 0 ? 2 : 0);
    return v < 0 ? -magnitude : magnitude;
}

QString partyPrintAmount(double figure)
{
    if (partyPrintFigure(figure) < 0)
        return printTr("auto.party_advance", {{u"amount"_s, Fmt::moneyAbs(figure)}});
    return Fmt::money(figure);
}

double partyPrintTotal(const PartyPrintJob& job)
{
    // The rows as printed, so that the column adds up to the total under it.
    double total = 0;
    for (const Customer& r : job.rows)
        total += partyPrintFigure(dueFigure(r, &job.dues));
    return partyPrintFigure(total);
}

QImage paintPartyPage(const PartyPrintJob& job, int pageIndex, QStringList* drawnTexts)
{
    const int pageCount = partyPageCount(int(job.rows.size()));
    const int from = pageIndex * kPartyRowsPerPage;
    const int to = std::min<int>(from + kPartyRowsPerPage, int(job.rows.size()));
    const bool last = pageIndex == pageCount - 1;
    const double height = pageHeightFor(std::max(0, to - from), last);

    QImage image(QSize(int(kPartySheetWidth * kPartyPrintScale), int(height * kPartyPrintScale)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(kPartyPrintScale, kPartyPrintScale);
    // The page's own lines (title, date, page number, total) go through here, so a
    // caller can read what a page says: its text is pixels once painted.
    const auto pageText = [&](const QRectF& r, int flags, const QString& text) {
        p.drawText(r, flags, text);
        if (drawnTexts)
            drawnTexts->append(text);
    };
    const AppColors& colors = AppColors::instance();
    const double left = kSheetMargin;
    const double width = kPartySheetWidth - 2 * kSheetMargin;
    double y = kSheetMargin;

    // Header: title and date on the left, the page number on the right.
    p.setPen(kPrintInk);
    p.setFont(printFont(20, true));
    const double titleH = p.fontMetrics().height();
    pageText(QRectF(left, y, width, titleH), Qt::AlignLeft | Qt::AlignVCenter, job.title);
    y += titleH + 4;
    p.setFont(printFont(11, false));
    p.setPen(kPrintGrey);
    const double smallH = p.fontMetrics().height();
    const QString date = u"%1/%2/%3"_s.arg(job.today.day()).arg(job.today.month()).arg(job.today.year());
    pageText(QRectF(left, y, width, smallH), Qt::AlignLeft | Qt::AlignVCenter, date);
    if (pageCount > 1)
        pageText(QRectF(left, kSheetMargin, width, titleH), Qt::AlignRight | Qt::AlignVCenter,
            printTr("auto.page_number", {{u"pageNo"_s, pageIndex + 1}, {u"pageCount"_s, pageCount}}));
    y += smallH + 12;
    p.fillRect(QRectF(left, y, width, 2), colors.primary());
    y += 2 + 8;

    const PrintColumns cols = printColumns(left, width);
    p.setFont(printFont(11, true));
    p.setPen(kPrintInk);
    const double headH = p.fontMetrics().height();
    drawCell(p, QRectF(cols.x[0], y, cols.w[0], headH), printTr("ui_contacts.name_col"), Qt::AlignLeft);
    drawCell(p, QRectF(cols.x[1], y, cols.w[1], headH), printTr("auto.phone"), Qt::AlignLeft);
    drawCell(p, QRectF(cols.x[2], y, cols.w[2], headH), printTr("auto.area"), Qt::AlignLeft);
    drawCell(p, QRectF(cols.x[3], y, cols.w[3], headH), printTr(job.isCustomer ? "auto.receivable" : "auto.payable"),
        Qt::AlignRight);
    y += headH;
    p.fillRect(QRectF(left, y + 5.5, width, 1), kPrintRule);
    y += 12;

    p.setFont(printFont(11, false));
    const double lineH = p.fontMetrics().height();
    const QString dash = QString::fromUtf16(Fmt::emptyMark);
    for (int i = from; i < to; ++i) {
        const Customer& r = job.rows[size_t(i)];
        y += kRowPad;
        p.setPen(kPrintInk);
        drawCell(p, QRectF(cols.x[0], y, cols.w[0], lineH), r.name, Qt::AlignLeft);
        drawCell(p, QRectF(cols.x[1], y, cols.w[1], lineH), r.phone ? *r.phone : dash, Qt::AlignLeft);
        drawCell(p, QRectF(cols.x[2], y, cols.w[2], lineH), r.areaZone ? *r.areaZone : dash, Qt::AlignLeft);
        const QString amount = partyPrintAmount(dueFigure(r, &job.dues));
        drawCell(p, QRectF(cols.x[3], y, cols.w[3], lineH), amount, Qt::AlignRight);
        if (drawnTexts)
            drawnTexts->append(amount);
        y += lineH + kRowPad;
        p.fillRect(QRectF(left, y, width, 1), kPrintRule);
        y += 1;
    }

    if (last) {
        y += 8;
        const double total = partyPrintTotal(job);
        p.setFont(printFont(14, true));
        const double totalH = p.fontMetrics().height();
        p.setFont(printFont(13, true));
        p.setPen(kPrintInk);
        pageText(QRectF(left, y, width / 2, totalH), Qt::AlignLeft | Qt::AlignVCenter,
            printTr(job.isCustomer ? "auto.total_due" : "auto.total_payable"));
        p.setFont(printFont(14, true));
        p.setPen(total > 0 ? colors.destructive() : colors.success());
        pageText(QRectF(left + width / 2, y, width / 2, totalH), Qt::AlignRight | Qt::AlignVCenter, partyPrintAmount(total));
    }
    p.end();
    return image;
}

void paintPartyList(QPagedPaintDevice& device, const PartyPrintJob& job)
{
    const int pages = partyPageCount(int(job.rows.size()));
    QPainter p(&device);
    const QRectF full = device.pageLayout().fullRectPoints();
    const double toDevice = device.logicalDpiX() / 72.0;
    const double margin = 20;
    const double areaW = full.width() - 2 * margin;
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            device.newPage();
        const QImage page = paintPartyPage(job, i);
        const double w = areaW;
        const double h = w * page.height() / page.width();
        // The page's painter starts at the paint rectangle; the margins are zero there.
        const QRectF target((full.width() - w) / 2 * toDevice, margin * toDevice, w * toDevice, h * toDevice);
        p.drawImage(target, page);
    }
    p.end();
}

QByteArray partyListPdf(const PartyPrintJob& job)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setTitle(job.title);
    writer.setCreator(u"Brovan Business"_s);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    paintPartyList(writer, job);
    buffer.close();
    return bytes;
}

} // namespace brovan
