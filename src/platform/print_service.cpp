#include "platform/print_service.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QCoro::Task<bool> DialogPrintService::printPdf(QByteArray pdf, QString jobName)
{
    QBuffer source(&pdf);
    source.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&source);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        throw std::runtime_error("the document to print could not be read");

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    // The paper of the document itself (a label roll is no A4 sheet), with no margins:
    // the pages carry their own.
    const QSizeF first = document.pagePointSize(0);
    printer.setPageLayout(QPageLayout(QPageSize(first, QPageSize::Point), first.width() > first.height()
            ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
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
    QPainter painter(&printer);
    if (!painter.isActive())
        throw std::runtime_error("the printer could not be started");
    const double dpi = printer.resolution();
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        const QSizeF points = document.pagePointSize(i);
        const QSize pixels = (points * dpi / 72.0).toSize();
        const QImage page = document.render(i, pixels);
        // Fitted into the paper, aspect kept, should the printer have chosen another.
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        const QSizeF fitted = QSizeF(page.size()).scaled(paper.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(QPointF(0, 0), fitted), page);
    }
    painter.end();
    co_return true;
}

QCoro::Task<bool> FakePrintService::printPdf(QByteArray pdf, QString jobName)
{
    jobs.append(Job{pdf, jobName});
    co_return accept;
}

} // namespace brovan
