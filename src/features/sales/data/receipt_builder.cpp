#include "features/sales/data/receipt_builder.h"

#include "core/export/bengali_pdf_text.h"
#include "core/export/pdf_text.h"
#include "core/l10n/localization.h"
#include "core/ui/fonts.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/business_day.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <cmath>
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

std::atomic<int> g_invoicePdfPages{0};

struct InvStyle {
    double size = 10;
    bool bold = false;
    QColor colour = ink;
    std::optional<double> maxWidth;
    double letterSpacing = 0;
};

// Every text of the document, translated on the calling thread; the worker only
// shapes, lays out and paints.
struct InvoicePdfInput {
    QString shopName, shopPhone, shopAddress, monogram;
    // The page's own words, in its language: the heading, "bill to" and the shop's phone line.
    QString heading, billTo, shopPhoneLine;
    QString customerTitle, phoneLine, addressLine;
    QString memoLabel, memoNo, dateLabel, dateText;
    QString slNo, description, rate, quantity, total;
    struct Row {
        QString sl, name, rate, qty, total;
    };
    QList<Row> rows;
    QString thanks, terms, policy;
    QString subtotalLabel, subtotalValue, discountLabel, discountValue, vatLabel, vatValue, grandLabel, grandValue;
    bool showVat = false;
    // What was paid and what is still due, as the card and the thermal receipt show.
    QString paidLabel, paidValue, dueLabel, dueValue;
    bool showDue = false;
    QString signature, authority, computerGenerated;
};

// The invoice's texts go through the shared PDF text path: glyphs of the embedded
// fonts, shaped as on screen, that read back as the letters they show.
class InvoiceTextPainter {
public:
    static PdfTextStyle style(const InvStyle& s)
    {
        PdfTextStyle out;
        out.size = s.size;
        out.bold = s.bold;
        out.colour = s.colour;
        out.maxWidth = s.maxWidth;
        out.letterSpacing = s.letterSpacing;
        return out;
    }


    // The size the text takes; wrapped at its maximum width when it has one.
    QSizeF measure(const QString& text, const InvStyle& s) { return m_text.measure(text, style(s)); }

    // Draws the text with its top at box.top(), aligned inside the box's width.
    void draw(QPainter& p, const QString& text, const InvStyle& s, const QRectF& box, Qt::Alignment align = Qt::AlignLeft)
    {
        m_text.draw(p, text, style(s), box, align);
    }
    void flush(QPainter& p) { m_text.flush(p); }

private:
    PdfText m_text;
};

// Styles of the layout, named once so the shaping pass and the painting agree.
const InvStyle shopNameStyle{19, true, Qt::white};
const InvStyle headerPhoneStyle{9, false, lightGrey};
const InvStyle headerAddressStyle{9, false, lightGrey, 190.0};
const InvStyle customerStyle{17, true, ink};
const InvStyle contactStyle{10, false, slate};
const InvStyle metaLabelStyle{10, true, slate};
const InvStyle metaValueStyle{10, true, ink};
const InvStyle headCellStyle{10, true, Qt::white};
const InvStyle slStyle{10, false, grey};
const InvStyle rateStyle{10, false, slateDark};
const InvStyle lineTotalStyle{10, true, ink};
const InvStyle thanksStyle{12, true, ink};
const InvStyle termsStyle{10, true, gold};
const InvStyle policyStyle{9, false, slate, 245.0};
const InvStyle summaryLabelStyle{11, true, slateDark};
const InvStyle summaryValueStyle{11, false, slateDark};
const InvStyle grandLabelStyle{13, true, Qt::white};
const InvStyle grandValueStyle{15, true, gold};
const InvStyle signatureStyle{10, true, ink};
const InvStyle smallGreyStyle{8, false, grey};
const InvStyle footerNameStyle{9, true, Qt::white};
const InvStyle footerPhoneStyle{9, false, lightGrey};

struct InvoiceColumns {
    double x[5];
    double w[5];
};

InvoiceColumns invoiceColumns()
{
    const double inner = pageW - 2 * sidePad;
    const double flex = inner - 42;
    const double ratios[4] = {4, 1.6, 1.4, 1.8};
    const double sum = 4 + 1.6 + 1.4 + 1.8;
    InvoiceColumns c{};
    c.w[0] = 42;
    for (int i = 0; i < 4; ++i)
        c.w[i + 1] = flex * ratios[i] / sum;
    double x = sidePad;
    for (int i = 0; i < 5; ++i) {
        c.x[i] = x;
        x += c.w[i];
    }
    return c;
}

constexpr double cellPadX = 10;

InvStyle nameStyleFor(const InvoiceColumns& c)
{
    return InvStyle{10, false, ink, c.w[1] - 2 * cellPadX};
}

// One unit is one point, the page A4 portrait without margins.
void setUpA4Writer(QPdfWriter& writer, const QString& title)
{
    writer.setResolution(72);
    writer.setCreator(u"Brovan Business"_s);
    writer.setTitle(title);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
}

QByteArray renderInvoicePdf(const InvoicePdfInput& in)
{
    const PdfFonts fonts = PdfFonts::load();
    if (fonts.regular.isEmpty() || fonts.bold.isEmpty())
        throw std::runtime_error("the invoice fonts are missing from the assets");

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    setUpA4Writer(writer, in.memoNo);

    InvoiceTextPainter tx;
    const InvoiceColumns cols = invoiceColumns();
    const InvStyle nameStyle = nameStyleFor(cols);

    // Heights of the fixed blocks.
    const double lineH10 = tx.measure(u"Ag"_s, InvStyle{10}).height();
    const double rightHeader = tx.measure(in.shopPhoneLine, headerPhoneStyle).height() + 2
        + tx.measure(in.shopAddress, headerAddressStyle).height();
    const double leftHeader = std::max(46.0,
        tx.measure(in.shopName, shopNameStyle).height() + tx.measure(u"BROVAN BUSINESS"_s, InvStyle{8, false, gold}).height());
    const double headerBand = 26 + std::max(leftHeader, rightHeader) + 26;
    double billLeft = tx.measure(in.billTo, InvStyle{10, true, gold}).height() + 4 + tx.measure(in.customerTitle, customerStyle).height();
    if (!in.phoneLine.isEmpty())
        billLeft += 4 + tx.measure(in.phoneLine, contactStyle).height();
    if (!in.addressLine.isEmpty())
        billLeft += 2 + tx.measure(in.addressLine, contactStyle).height();
    const double invoiceWordH = tx.measure(in.heading, InvStyle{32, true, navy}).height();
    const double billRight = invoiceWordH + 14 + lineH10 + 14 + lineH10;
    const double billBlock = 28 + std::max(billLeft, billRight);

    const double headRowH = 11 + lineH10 + 11;
    // Rows of 4 points above and below their line: the paid and due rows fit beside ten
    // item lines on one page.
    const double summaryRowH = 4 + tx.measure(u"Ag"_s, summaryLabelStyle).height() + 4;
    const int summaryRows = in.showVat ? 3 : 2;
    const double grandBoxH = 12 + std::max(tx.measure(in.grandLabel, grandLabelStyle).height(), tx.measure(in.grandValue, grandValueStyle).height()) + 12;
    const int paymentRows = in.showDue ? 2 : 1;
    const double totalsRight = summaryRows * summaryRowH + 10 + grandBoxH + 6 + paymentRows * summaryRowH;
    const double totalsLeft = tx.measure(in.thanks, thanksStyle).height() + 6 + tx.measure(in.terms, termsStyle).height() + 4
        + tx.measure(in.policy, policyStyle).height();
    const double totalsBlock = 26 + std::max(totalsLeft, totalsRight);
    const double signatureBlock = 40 + 1 + 6 + tx.measure(in.signature, signatureStyle).height() + 2
        + tx.measure(in.authority, smallGreyStyle).height() + 24;
    const double footerBlock = 4 + 12 + std::max(tx.measure(in.shopName, footerNameStyle).height(), lineH10) + 12;
    // The signature row's 40 points above it are the least free space the page keeps
    // when there is room; on a full page 16 points still part it from the totals.
    const double tailBlock = totalsBlock + signatureBlock - 24 + footerBlock;
    const double firstTableTop = headerBand + 4 + billBlock + 24;
    const double nextTableTop = sidePad;
    const double pageBottom = pageH - sidePad;

    auto rowHeight = [&](const InvoicePdfInput::Row& r, double padY) {
        const double name = tx.measure(r.name, nameStyle).height();
        const double qty = tx.measure(r.qty, rateStyle).height();
        return padY + std::max({lineH10, name, qty}) + padY;
    };
    // The rows' padding is the full 11 points when the document fits one page with it,
    // else 6, else 3, so an invoice of ten lines stays on one page.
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
        double y, h;
    };
    struct PagePlan {
        double tableTop;
        QList<PlacedRow> rows;
        double tableBottom;
    };
    QList<PagePlan> pages;
    pages.append({firstTableTop, {}, firstTableTop + headRowH});
    for (int i = 0; i < in.rows.size(); ++i) {
        const double h = rowHeight(in.rows.at(i), padY);
        PagePlan* page = &pages.last();
        if (!page->rows.isEmpty() && page->tableBottom + h > pageBottom) {
            pages.append({nextTableTop, {}, nextTableTop + headRowH});
            page = &pages.last();
        }
        page->rows.append({i, page->tableBottom, h});
        page->tableBottom += h;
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
        const InvStyle monoStyle{15, true, gold};
        const double monoH = tx.measure(in.monogram, monoStyle).height();
        tx.draw(p, in.monogram, monoStyle, QRectF(box.left(), box.top() + (box.height() - monoH) / 2, box.width(), monoH),
            Qt::AlignHCenter);
        const double nx = sidePad + 46 + 12;
        const double nameH = tx.measure(in.shopName, shopNameStyle).height();
        const double block = nameH + tx.measure(u"BROVAN BUSINESS"_s, InvStyle{8}).height();
        const double ny = 26 + std::max(0.0, (46 - block) / 2);
        tx.draw(p, in.shopName, shopNameStyle, QRectF(nx, ny, pageW / 2 - nx, nameH));
        tx.draw(p, u"BROVAN BUSINESS"_s, InvStyle{8, false, gold, std::nullopt, 2.5}, QRectF(nx, ny + nameH, 260, 14));
        const double rx = pageW - sidePad - 190;
        const QString& phoneLine = in.shopPhoneLine;
        double y = 26;
        tx.draw(p, phoneLine, headerPhoneStyle, QRectF(rx, y, 190, 14), Qt::AlignRight);
        y += tx.measure(phoneLine, headerPhoneStyle).height() + 2;
        tx.draw(p, in.shopAddress, headerAddressStyle, QRectF(rx, y, 190, 60), Qt::AlignRight);
        p.fillRect(QRectF(0, headerBand, pageW, 4), gold);
    };

    auto paintBillTo = [&]() {
        double y = headerBand + 4 + 28;
        tx.draw(p, in.billTo, InvStyle{10, true, gold, std::nullopt, 1.5}, QRectF(sidePad, y, 250, 16));
        y += tx.measure(in.billTo, InvStyle{10, true}).height() + 4;
        const double titleH = tx.measure(in.customerTitle, customerStyle).height();
        tx.draw(p, in.customerTitle, customerStyle, QRectF(sidePad, y, 300, titleH));
        y += titleH;
        if (!in.phoneLine.isEmpty()) {
            y += 4;
            tx.draw(p, in.phoneLine, contactStyle, QRectF(sidePad, y, 300, lineH10 * 2));
            y += tx.measure(in.phoneLine, contactStyle).height();
        }
        if (!in.addressLine.isEmpty()) {
            y += 2;
            tx.draw(p, in.addressLine, contactStyle, QRectF(sidePad, y, 300, lineH10 * 2));
        }
        const double right = pageW - sidePad;
        double ry = headerBand + 4 + 28;
        tx.draw(p, in.heading, InvStyle{32, true, navy}, QRectF(right - 250, ry, 250, invoiceWordH + 4), Qt::AlignRight);
        ry += invoiceWordH + 14;
        const QRectF valueBox(right - 250, ry, 250, lineH10 + 4);
        tx.draw(p, in.memoNo, metaValueStyle, valueBox, Qt::AlignRight);
        const double memoW = tx.measure(in.memoNo, metaValueStyle).width();
        tx.draw(p, in.memoLabel, metaLabelStyle, QRectF(right - 250, ry, 250 - memoW - 8, lineH10 + 4), Qt::AlignRight);
        ry += lineH10 + 14;
        tx.draw(p, in.dateText, metaValueStyle, QRectF(right - 250, ry, 250, lineH10 + 4), Qt::AlignRight);
        const double dateW = tx.measure(in.dateText, metaValueStyle).width();
        tx.draw(p, in.dateLabel, metaLabelStyle, QRectF(right - 250, ry, 250 - dateW - 8, lineH10 + 4), Qt::AlignRight);
    };

    auto cellBox = [&](int c, double y, double h) {
        return QRectF(cols.x[c] + cellPadX, y, cols.w[c] - 2 * cellPadX, h);
    };
    auto paintTableHead = [&](double top) {
        p.fillRect(QRectF(sidePad, top, pageW - 2 * sidePad, headRowH), navy);
        const double y = top + 11;
        tx.draw(p, in.slNo, headCellStyle, cellBox(0, y, lineH10), Qt::AlignHCenter);
        tx.draw(p, in.description, headCellStyle, cellBox(1, y, lineH10), Qt::AlignLeft);
        tx.draw(p, in.rate, headCellStyle, cellBox(2, y, lineH10), Qt::AlignRight);
        tx.draw(p, in.quantity, headCellStyle, cellBox(3, y, lineH10), Qt::AlignHCenter);
        tx.draw(p, in.total, headCellStyle, cellBox(4, y, lineH10), Qt::AlignRight);
    };
    auto paintRow = [&](const PlacedRow& pr) {
        const auto& r = in.rows.at(pr.index);
        if (pr.index % 2 == 1)
            p.fillRect(QRectF(sidePad, pr.y, pageW - 2 * sidePad, pr.h), zebra);
        const double y = pr.y + padY;
        tx.draw(p, r.sl, slStyle, cellBox(0, y, lineH10), Qt::AlignHCenter);
        tx.draw(p, r.name, nameStyle, cellBox(1, y, pr.h), Qt::AlignLeft);
        tx.draw(p, r.rate, rateStyle, cellBox(2, y, lineH10), Qt::AlignRight);
        tx.draw(p, r.qty, rateStyle, cellBox(3, y, lineH10), Qt::AlignHCenter);
        tx.draw(p, r.total, lineTotalStyle, cellBox(4, y, lineH10), Qt::AlignRight);
        p.fillRect(QRectF(sidePad, pr.y + pr.h - 0.5, pageW - 2 * sidePad, 0.5), hairline);
    };

    auto paintTail = [&](double top) {
        // Terms on the left, summary column of 230 on the right.
        const double y0 = top + 26;
        const double colX = pageW - sidePad - 230;
        const double leftW = colX - 40 - sidePad;
        double y = y0;
        tx.draw(p, in.thanks, thanksStyle, QRectF(sidePad, y, leftW, 30));
        y += tx.measure(in.thanks, thanksStyle).height() + 6;
        tx.draw(p, in.terms, termsStyle, QRectF(sidePad, y, leftW, 30));
        y += tx.measure(in.terms, termsStyle).height() + 4;
        tx.draw(p, in.policy, policyStyle, QRectF(sidePad, y, std::min(leftW, 245.0), 200));

        double sy = y0;
        auto summary = [&](const QString& label, const QString& value) {
            const double ty = sy + 4;
            tx.draw(p, label, summaryLabelStyle, QRectF(colX, ty, 140, summaryRowH));
            tx.draw(p, value, summaryValueStyle, QRectF(colX, ty, 230, summaryRowH), Qt::AlignRight);
            p.fillRect(QRectF(colX, sy + summaryRowH - 0.5, 230, 0.5), hairline);
            sy += summaryRowH;
        };
        summary(in.subtotalLabel, in.subtotalValue);
        summary(in.discountLabel, in.discountValue);
        if (in.showVat)
            summary(in.vatLabel, in.vatValue);
        sy += 10;
        QPainterPath box;
        box.addRoundedRect(QRectF(colX, sy, 230, grandBoxH), 6, 6);
        p.fillPath(box, navy);
        const double gl = tx.measure(in.grandLabel, grandLabelStyle).height();
        const double gv = tx.measure(in.grandValue, grandValueStyle).height();
        tx.draw(p, in.grandLabel, grandLabelStyle, QRectF(colX + 14, sy + (grandBoxH - gl) / 2, 130, gl));
        tx.draw(p, in.grandValue, grandValueStyle, QRectF(colX, sy + (grandBoxH - gv) / 2, 230 - 14, gv), Qt::AlignRight);
        sy += grandBoxH + 6;
        summary(in.paidLabel, in.paidValue);
        if (in.showDue)
            summary(in.dueLabel, in.dueValue);

        // Signatures, the gold rule and the footer band stand at the bottom of the page.
        const double footerTop = pageH - footerBlock;
        const double sigBottom = footerTop - 24;
        const double authH = tx.measure(in.authority, smallGreyStyle).height();
        const double sigH = tx.measure(in.signature, signatureStyle).height();
        const double ruleY = sigBottom - authH - 2 - sigH - 6 - 1;
        p.fillRect(QRectF(sidePad, ruleY, 200, 1), grey);
        tx.draw(p, in.signature, signatureStyle, QRectF(sidePad, ruleY + 7, 200, sigH));
        tx.draw(p, in.authority, smallGreyStyle, QRectF(sidePad, ruleY + 7 + sigH + 2, 200, authH));
        const double cgH = tx.measure(in.computerGenerated, smallGreyStyle).height();
        tx.draw(p, in.computerGenerated, smallGreyStyle, QRectF(pageW / 2, sigBottom - cgH, pageW / 2 - sidePad, cgH), Qt::AlignRight);
        p.fillRect(QRectF(0, footerTop, pageW, 4), gold);
        p.fillRect(QRectF(0, footerTop + 4, pageW, footerBlock - 4), navy);
        const double fy = footerTop + 4 + 12;
        tx.draw(p, in.shopName, footerNameStyle, QRectF(sidePad, fy, pageW / 2, 14));
        tx.draw(p, in.shopPhoneLine, footerPhoneStyle, QRectF(pageW / 2, fy, pageW / 2 - sidePad, 14), Qt::AlignRight);
    };

    for (int pi = 0; pi < pages.size(); ++pi) {
        if (pi > 0) {
            tx.flush(p);
            writer.newPage();
        }
        if (pi == 0) {
            paintHeaderBand();
            paintBillTo();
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
    g_invoicePdfPages = pageCount;
    return bytes;
}

QString invTr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

} // namespace

namespace InvoicePdf {

QString memoNumber(const QString& invoiceNumber)
{
    const QString n = invoiceNumber.trimmed();
    if (n.startsWith(u"INV-"_s, Qt::CaseInsensitive))
        return n;
    return u"INV-"_s + n.rightJustified(4, u'0');
}

QString monogram(const QString& shopName)
{
    const QString t = shopName.trimmed();
    if (t.isEmpty())
        return u"QZ"_s;
    return t.left(2);
}

QString money(double amount)
{
    // Rounded as Fmt and the thermal receipt round: -2.675 is -2.68 here too, never "-0.00".
    return Fmt::fixed(amount);
}

QString discount(double amount)
{
    const QString printed = money(amount);
    return printed == u"0.00"_s ? printed : u"-"_s + printed;
}

QString bngNum(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'0' && c <= u'9')
            c = QChar(0x09E6 + (c.unicode() - u'0'));
    return out;
}

QString date(const QDateTime& at)
{
    return Fmt::date(at);
}

QString quantity(double qty)
{
    qty = Rounding::finiteOr0(qty);
    const QString n = qty == std::floor(qty) ? QString::number(qty, 'f', 0) : Fmt::fixed(qty);
    return Fmt::localiseDigits(n);
}

QByteArray pictureOnA4(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    setUpA4Writer(writer, QString());
    QPainter p(&writer);
    const QRectF area(24, 24, pageW - 48, pageH - 48);
    if (!picture.isNull()) {
        const double k = std::min(area.width() / picture.width(), area.height() / picture.height());
        const QSizeF size(picture.width() * k, picture.height() * k);
        const QRectF target(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2,
            size.width(), size.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, picture);
    }
    p.end();
    buffer.close();
    return bytes;
}

int lastPageCount()
{
    return g_invoicePdfPages;
}

} // namespace InvoicePdf

QCoro::Task<QByteArray> buildInvoicePdf(std::optional<QString> customerAddress, std::optional<QString> customerName,
    std::optional<QString> customerPhone, Invoice invoice, std::vector<InvoiceItem> items,
    std::optional<AppSetting> settings)
{
    using namespace InvoicePdf;
    InvoicePdfInput in;
    const QString storedName = settings ? settings->companyName.trimmed() : QString();
    in.shopName = storedName.isEmpty() ? QString::fromUtf16(builtInShopName) : storedName;
    const QString storedPhone = settings && settings->phone ? settings->phone->trimmed() : QString();
    in.shopPhone = storedPhone.isEmpty() ? QString::fromLatin1(builtInShopPhone) : storedPhone;
    const QString storedAddress = settings && settings->address ? settings->address->trimmed() : QString();
    in.shopAddress = storedAddress.isEmpty() ? invTr(u"auto.default_company_address"_s) : storedAddress;
    in.monogram = monogram(in.shopName);
    in.heading = invTr(u"auto.invoice_heading"_s);
    in.billTo = invTr(u"auto.bill_to"_s);
    in.shopPhoneLine = invTr(u"auto.ph_colon"_s, {{u"value"_s, in.shopPhone}});
    const QString name = customerName.value_or(QString()).trimmed();
    in.customerTitle = name.isEmpty() ? invTr(u"auto.customer"_s) : name;
    const QString phone = customerPhone.value_or(QString()).trimmed();
    if (!phone.isEmpty())
        in.phoneLine = invTr(u"auto.phone_colon"_s, {{u"value"_s, phone}});
    const QString address = customerAddress.value_or(QString()).trimmed();
    if (!address.isEmpty())
        in.addressLine = invTr(u"auto.address_colon"_s, {{u"value"_s, address}});
    in.memoLabel = invTr(u"auto.memo_no"_s);
    in.memoNo = memoNumber(invoice.invoiceNumber);
    in.dateLabel = invTr(u"auto.date"_s);
    in.dateText = date(invoice.createdAt);
    in.slNo = invTr(u"auto.sl_no"_s);
    in.description = invTr(u"auto.description"_s);
    in.rate = invTr(u"auto.rate"_s);
    in.quantity = invTr(u"auto.quantity"_s);
    in.total = invTr(u"auto.total"_s);
    int n = 0;
    for (const auto& it : items) {
        ++n;
        in.rows.append({QString::number(n).rightJustified(2, u'0'), it.productName, money(it.unitPrice),
            invTr(u"auto.qty_yards"_s, {{u"qty"_s, quantity(it.quantity)}}), money(it.total)});
    }
    in.thanks = invTr(u"auto.thank_you_for_business"_s);
    in.terms = invTr(u"auto.terms_and_conditions"_s);
    in.policy = invTr(u"auto.return_policy_text"_s);
    // Figures as the card shows them: two decimals in ASCII digits in either language
    // (dates and quantities follow the page's digits, as on the card).
    const auto shown = [](const QString& figure) { return figure; };
    in.subtotalLabel = invTr(u"auto.subtotal"_s);
    in.subtotalValue = shown(money(invoice.subTotal));
    in.discountLabel = invTr(u"auto.discount"_s);
    in.discountValue = shown(discount(invoice.discount));
    const double vat = Rounding::halfUp(invoice.tax, 2); // the sale's own VAT, as on its receipt
    in.showVat = vat > 0;
    in.vatLabel = invTr(u"auto.vat"_s);
    in.vatValue = shown(money(vat));
    in.grandLabel = invTr(u"auto.grand_total"_s);
    in.grandValue = shown(money(invoice.grandTotal));
    // Due of the printed figures, so the lines add up on paper.
    const double due = Rounding::halfUp(invoice.grandTotal, 2) - Rounding::halfUp(invoice.paidAmount, 2);
    in.paidLabel = invTr(u"auto.paid"_s);
    in.paidValue = shown(money(invoice.paidAmount));
    in.showDue = due > 0.005;
    in.dueLabel = invTr(u"auto.due"_s);
    in.dueValue = shown(money(due));
    in.signature = invTr(u"auto.name_and_signature"_s);
    in.authority = invTr(u"auto.authority"_s);
    in.computerGenerated = invTr(u"auto.computer_generated_memo"_s);

    // Shaping, layout and painting on a worker: Qt's text layout and raster painting
    // are safe off the UI thread, and the UI keeps drawing frames meanwhile.
    co_return co_await QtConcurrent::run([in]() { return renderInvoicePdf(in); });
}

} // namespace brovan
