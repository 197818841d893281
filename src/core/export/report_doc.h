#pragma once

#include "core/export/bengali_pdf_text.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace brovan {

// What a report screen shows at one moment, for printing, PDF and CSV: title,
// subtitle, table and summary. The fonts are filled in when the PDF is made.
struct ReportDoc {
    QString title;
    std::optional<QString> subtitle;
    QStringList columns;
    QList<QStringList> rows;
    QList<QPair<QString, QString>> summary;
    std::optional<PdfFonts> fonts;
    // The interface language the texts above were written in ("bn", "en"): what the PDF
    // writes of its own (the page numbers) follows it. The writer runs on a worker, where
    // the interface's language is no one's to read, so it comes with the document; none
    // is filled in by prepareReport, on the thread that asked for the report.
    QString language;

    ReportDoc withFonts(PdfFonts f) const
    {
        ReportDoc d = *this;
        d.fonts = std::move(f);
        return d;
    }
};

// Text, size and weight: "text|8.5|false".
QString shapedRunKey(const QString& text, bool bold, double size);
// The dashes and the middle dot that the PDF fonts lack become "-" and "*".
QString pdfSafeText(const QString& text);
// Title → file stem: reserved characters become "-", trimmed, "report" when empty.
QString reportFileStem(const QString& title);
// The CSV rows of a report: columns, rows, then (only with a summary) an empty row
// and one (label, value) row per pair. A cell that is an amount as Fmt prints it
// ("৳5,73,666.89", "৳৫,৭৩,৬৬৬.৮৯", "-1,000.00") is written as the plain number.
QList<QVariantList> reportCsvRows(const ReportDoc& doc);
// The number of a cell that is an amount as Fmt prints it, in either language's digits.
std::optional<double> reportFigure(const QString& cell);
// The document as a report screen hands it to `ReportActions` ({title, subtitle,
// columns, rows, summary of {label, value}}), the form docFromVariant reads back.
QVariantMap reportDocVariant(const ReportDoc& doc);

} // namespace brovan
