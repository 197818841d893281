#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace brovan {

// How wide a text stands on one line, in points: `header` tells a column's title (in
// its own style) from a cell.
using PdfTextWidth = std::function<double(const QString& text, bool header)>;

// The widths of a PDF table's columns that fill `room` points. Each column is as wide
// as its widest text on one line, `padX` on either side included and at most `most`,
// and the columns are stretched alike to the room. A table too wide for the room
// narrows its columns of long text, not its figures: each column keeps room for its
// longest word (a figure, a date and a document number are one word each) and the
// columns with more than that give up the room the table lacks, in proportion to what
// they have over it.
QList<double> pdfColumnWidths(const QStringList& headers, const QList<QStringList>& rows, const PdfTextWidth& width,
    double padX, double room, double most);

} // namespace brovan
