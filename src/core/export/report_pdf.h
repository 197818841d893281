#pragma once

#include "core/export/report_doc.h"

#include <QByteArray>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

namespace brovan {

// Runs builder(input) on a one-shot worker and gives its bytes; an exception of the
// builder reaches the caller. The input is copied: plain data only.
template <class Input, class Builder> QCoro::Task<QByteArray> buildPdfOnWorker(Builder builder, Input input)
{
    QFuture<QByteArray> future = QtConcurrent::run([builder, input]() { return builder(input); });
    co_return co_await future;
}

// Lays the document out as an A4 landscape PDF (title block on the first page, one
// table flowing over the pages, summary at the right, page numbers on every page).
// Runs on any thread; every text is written as text of the embedded fonts (PdfText).
QByteArray renderReportPdf(const ReportDoc& doc);
// The same pages on any paged device (a printer); the device's page layout is used.
void paintReport(QPagedPaintDevice& device, const ReportDoc& doc);
// A4 landscape, margins 24 / 24 / 24 / 32 points.
QPageLayout reportPageLayout();

// The document with its fonts and its language (the interface's of the moment when the
// document names none), ready to lay out. Runs on the thread that asks for the report.
ReportDoc prepareReport(const ReportDoc& doc);
// A page's footer, "2 / 3", in the digits of the document's language.
QString reportPageFooter(const ReportDoc& doc, int page, int pageCount);

// Fonts, then the PDF laid out and assembled on a worker. Asked for on the GUI thread: the
// document is prepared there (its language read) before the worker takes it.
QCoro::Task<QByteArray> reportPdfBytes(ReportDoc doc);

} // namespace brovan
