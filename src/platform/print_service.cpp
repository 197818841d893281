#include "platform/print_service.h"

#include "platform/directories.h"
#include "platform/private_files.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

void PrintService::paintInPoints(QPainter& painter, int resolution, const QRectF& paintRectPoints, const PagePainter& paint)
{
    painter.scale(resolution / 72.0, resolution / 72.0);
    paint(painter, QRectF(QPointF(0, 0), paintRectPoints.size()));
}

QFont PrintService::fontInPoints(QFont font, double points, const QPaintDevice* device)
{
    // The device turns points into its own dots, and the painter's scale turns them
    // into dots once more: undo the device's part.
    const int dpi = device ? device->logicalDpiY() : 72;
    font.setPointSizeF(points * 72.0 / (dpi > 0 ? dpi : 72));
    return font;
}

QPageLayout DialogPrintService::paperFor(QSizeF pagePoints)
{
    // A standard sheet on its side (a landscape report, a VAT form) is that sheet in
    // landscape: a custom paper of A4's points in portrait is a size an office printer
    // may scale or refuse. Only a page whose turned size is no standard sheet (a roll
    // label) stays a custom size in portrait, where landscape would swap its sides.
    if (pagePoints.width() > pagePoints.height()) {
        const QPageSize turned(pagePoints.transposed(), QPageSize::Point, QString(), QPageSize::FuzzyMatch);
        if (turned.id() != QPageSize::Custom)
            return QPageLayout(QPageSize(turned.id()), QPageLayout::Landscape, QMarginsF(), QPageLayout::Point);
    }
    return QPageLayout(QPageSize(pagePoints, QPageSize::Point), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
}

int DialogPrintService::renderDpi(const QPrinter& printer)
{
    return std::clamp(printer.resolution(), 72, renderDpiCap);
}

QSize DialogPrintService::renderSize(QSizeF pagePoints, const QPrinter& printer)
{
    return (pagePoints * renderDpi(printer) / 72.0).toSize();
}

void DialogPrintService::keepOutputPrivate(const QPrinter& printer)
{
    // "Print to file" writes business documents like any export: the file is made 0600
    // before the printer's engine opens it (an open keeps the mode of a file that is
    // there), and narrowed again once written.
    const QString path = printer.outputFileName();
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path))
        PrivateFiles::write(path, {});
    Directories::keepFilePrivate(path);
}

void DialogPrintService::printPages(QPdfDocument& document, QPrinter& printer, int from, int to)
{
    keepOutputPrivate(printer);
    QPainter painter(&printer);
    if (!painter.isActive())
        throw PrintFailure(u"auto.printer_not_started"_s);
    const double deviceDpi = printer.resolution();
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        const QSizeF points = document.pagePointSize(i);
        const QImage page = document.render(i, renderSize(points, printer));
        // The page at its own size on the device; only a page larger than the paper the
        // printer chose is shrunk into it, aspect kept.
        QSizeF target = points * deviceDpi / 72.0;
        const QSizeF paper = printer.paperRect(QPrinter::DevicePixel).size();
        if (target.width() > paper.width() + 0.5 || target.height() > paper.height() + 0.5)
            target = target.scaled(paper, Qt::KeepAspectRatio);
        painter.drawImage(QRectF(QPointF(0, 0), target), page);
    }
    painter.end();
    keepOutputPrivate(printer);
}

void DialogPrintService::printDocument(const QByteArray& pdf, QPdfDocument& document, QPrinter& printer, int from, int to)
{
    // Printing renders each page to an image for the printer; a PDF file of those would
    // be pictures of text that no reader can search or copy. The whole document saved
    // to a file is the document as it was written.
    const QString path = printer.outputFileName();
    if (printer.outputFormat() == QPrinter::PdfFormat && !path.isEmpty() && from == 0 && to == document.pageCount() - 1) {
        if (QString error; !PrivateFiles::write(path, pdf, &error))
            throw std::runtime_error(error.toStdString());
        Directories::keepFilePrivate(path);
        return;
    }
    printPages(document, printer, from, to);
}

QCoro::Task<bool> DialogPrintService::printPdf(QByteArray pdf, QString jobName)
{
    QBuffer source(&pdf);
    source.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&source);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        throw PrintFailure(u"auto.print_document_unreadable"_s);

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    // The paper of the document itself (a label roll is no A4 sheet), with no margins:
    // the pages carry their own.
    printer.setPageLayout(paperFor(document.pagePointSize(0)));
    printer.setFullPage(true);
    QPrintDialog dialog(&printer);
    dialog.setMinMax(1, document.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        co_return false;

    int from = 0, to = document.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = std::min(to, printer.toPage() - 1);
    }
    printDocument(pdf, document, printer, from, to);
    co_return true;
}

QCoro::Task<bool> DialogPrintService::printPage(QString jobName, PagePainter paint)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted)
        co_return false;
    keepOutputPrivate(printer);
    QPainter painter(&printer);
    if (!painter.isActive())
        throw PrintFailure(u"auto.printer_not_started"_s);
    // The painter in points over the printable area of the paper chosen in the dialog.
    paintInPoints(painter, printer.resolution(), printer.pageLayout().paintRect(QPageLayout::Point), paint);
    painter.end();
    keepOutputPrivate(printer);
    co_return true;
}

QCoro::Task<bool> FakePrintService::printPage(QString jobName, PagePainter paint)
{
    if (!accept)
        co_return false;
    QByteArray pdf;
    {
        QBuffer out(&pdf);
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        writer.setPageLayout(pageLayout);
        writer.setResolution(resolution);
        QPainter painter(&writer);
        paintInPoints(painter, resolution, pageLayout.paintRect(QPageLayout::Point), paint);
        painter.end();
    }
    jobs.append(Job{pdf, jobName});
    co_return true;
}

QCoro::Task<bool> FakePrintService::printPdf(QByteArray pdf, QString jobName)
{
    jobs.append(Job{pdf, jobName});
    co_return accept;
}

} // namespace brovan
