#pragma once

#include "core/export/bengali_pdf_text.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace brovan {

// One VAT register (6.1 purchases, 6.2 sales) as a document: plain data, copied to the
// worker that lays it out. `runs` marks every text with Bengali letters, keyed by text,
// size and weight (`shapedRunKey`); any mark chooses the Bengali table style. Every
// text is written through `PdfText`, as text that reads back.
struct MushakPdfSpec {
    QHash<QString, ShapedRun> runs;
    PdfFonts fonts;
    QString title;
    QString subtitle;
    QStringList headers;
    QList<QStringList> rows;
    QString totalsLine;
};

// Marks the Bengali texts of the title (16 bold), subtitle (10), totals line (10 bold),
// headers (9 bold) and cells (8), each distinct text, size and weight once.
void shapeMushakRuns(MushakPdfSpec& spec);
// On any thread: A4 landscape, 2 cm margins. Without marks the plain table (hairline
// black rules, header repeated on every page); with marks the Bengali one (0.5 pt grey
// rules, grey header row once).
QByteArray buildMushakPdf(const MushakPdfSpec& spec);

// "—" and "–" become "-", "·" becomes "*".
QString mushakPdfSafe(const QString& text);

// The monthly VAT return: A4 landscape, 2 cm margins, two tables flowing over the
// pages; Bengali written as text in the bundled Bengali font.
struct VatReturnPdfSpec {
    QString title;
    QString period;
    QList<QPair<QString, QString>> summary;
    QString salesHeading;
    QStringList salesHeaders;
    QList<QStringList> salesRows;
    QString purchaseHeading;
    QStringList purchaseHeaders;
    QList<QStringList> purchaseRows;
};
QByteArray buildVatReturnPdf(const VatReturnPdfSpec& spec);

// The VAT invoice of one sale: A4 portrait, 2 cm margins.
struct Mushak63PdfSpec {
    QString title;
    QStringList seller; // name line, BIN/TIN line, address (9 pt)
    QStringList buyer;
    QString invoiceLine;
    QStringList headers;
    QList<QStringList> rows;
    QStringList totals; // the last one in bold
};
QByteArray buildMushak63Pdf(const Mushak63PdfSpec& spec);

} // namespace brovan
