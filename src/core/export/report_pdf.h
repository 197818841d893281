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

// Shapes every Bengali text of the document on this (the UI) thread, each distinct
// text, size and weight once: the title (15, bold), subtitle (9), column titles
// (9, bold, white), cells (8.5) and summary lines (10, bold).
QHash<QString, ShapedRun> shapeReportTexts(const ReportDoc& doc);

// Lays the document out as an A4 landscape PDF (title block on the first page, one
// table flowing over the pages, summary at the right, page numbers on every page).
// Runs on any thread; Bengali texts come from the shaped runs, the rest is PDF text.
QByteArray renderReportPdf(const ReportDoc& doc);
// The same pages on any paged device (a printer); the device's page layout is used.
void paintReport(QPagedPaintDevice& device, const ReportDoc& doc);
// A4 landscape, margins 24 / 24 / 24 / 32 points.
QPageLayout reportPageLayout();

// The document with its fonts and its Bengali texts shaped, ready to lay out.
ReportDoc prepareReport(const ReportDoc& doc);

// Fonts, shaping, then the PDF assembled on a worker.
QCoro::Task<QByteArray> reportPdfBytes(ReportDoc doc);

} // namespace brovan
