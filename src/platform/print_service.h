#pragma once

#include <QByteArray>
#include <QFont>
#include <QCoroTask>
#include <QList>
#include <QPageLayout>
#include <QSize>
#include <QString>
#include <QRectF>
#include <functional>
#include <stdexcept>

class QPdfDocument;
class QPrinter;
class QPainter;
class QPaintDevice;

namespace brovan {

// Printing a finished PDF: the system's print dialog, then the document's pages on the
// printer chosen there. True when the job was sent, false when the user cancelled.
// A document that cannot be read, or a printer that does not start, fails with a
// PrintFailure whose key names the translated text to show.
class PrintFailure : public std::runtime_error {
public:
    explicit PrintFailure(const QString& key) : std::runtime_error(key.toStdString()), key(key) {}
    QString key;
};

class PrintService {
public:
    virtual ~PrintService() = default;
    virtual QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) = 0;

    // A page drawn for the paper the user picks: the print dialog first, then `paint`
    // once with a painter whose units are points and the page's rectangle in points.
    // Qt sizes a font given in points by the device's resolution before the painter's
    // scale, so text is sized with fontInPoints, never with setPointSize alone.
    using PagePainter = std::function<void(QPainter& painter, const QRectF& pagePoints)>;
    virtual QCoro::Task<bool> printPage(QString jobName, PagePainter paint) = 0;

    // Runs `paint` on an active painter of a device of `resolution` dots per inch, in
    // points over the given printable rectangle (points too).
    static void paintInPoints(QPainter& painter, int resolution, const QRectF& paintRectPoints, const PagePainter& paint);
    // `font` at `points` as the point-unit painter of `paintInPoints` on `device` draws it.
    static QFont fontInPoints(QFont font, double points, const QPaintDevice* device);
};

// QPrintDialog and QPrinter; each page is rendered from the PDF by Qt PDF at the
// printer's resolution and laid on the paper, the paper set to the document's page size.
class DialogPrintService final : public PrintService {
public:
    QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override;
    QCoro::Task<bool> printPage(QString jobName, PagePainter paint) override;

    // The paper for a page of the given size in points, margins none. A standard sheet
    // on its side is that sheet in landscape; any other size is its own paper in
    // portrait (the size itself carries the shape, and landscape would swap its sides).
    static QPageLayout paperFor(QSizeF pagePoints);
    // The resolution pages are rendered at: the printer's, at most renderDpiCap (a
    // 1200 dpi A4 page would be an image of over half a gigabyte).
    static constexpr int renderDpiCap = 300;
    static int renderDpi(const QPrinter& printer);
    // The image size a page of the given size is rendered to on that printer.
    static QSize renderSize(QSizeF pagePoints, const QPrinter& printer);
    // Prints pages from..to (0-based) of a loaded document on a set-up printer: each at
    // its own size, shrunk to the paper only when larger, never enlarged.
    static void printPages(QPdfDocument& document, QPrinter& printer, int from, int to);
    // A printer set to write a file (the dialog's "print to file") gets a file only its
    // owner may read, as every document the program saves.
    static void keepOutputPrivate(const QPrinter& printer);
    // Prints pages from..to of the document whose bytes are `pdf`. A printer set to write
    // the whole document to a PDF file gets the document itself, its text still text;
    // anything else is printed page by page (printPages).
    static void printDocument(const QByteArray& pdf, QPdfDocument& document, QPrinter& printer, int from, int to);
};

// Records the documents handed over and answers as told.
class FakePrintService final : public PrintService {
public:
    QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override;
    // Paints on a PDF of `pageLayout` (what the dialog would have chosen) at a printer's
    // `resolution` and keeps it as a job.
    QCoro::Task<bool> printPage(QString jobName, PagePainter paint) override;
    QPageLayout pageLayout{QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Point};
    int resolution = 600;

    struct Job {
        QByteArray pdf;
        QString jobName;
    };
    QList<Job> jobs;
    bool accept = true;
};

} // namespace brovan
