#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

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

// One cell's text cut at the room a row has left on its page: the part that ends within
// it and the rest (empty when the whole text fits).
using PdfCellSplit = std::function<std::pair<QString, QString>(qsizetype column, const QString& text)>;

// A row too tall for the room left on its page, each cell cut by `split`: the part that
// stands on this page and the rest for the next, whose cells are empty where the whole
// cell fitted (a row's figures stand with its first part). None when no cell was cut.
std::optional<std::pair<QStringList, QStringList>> splitPdfRow(const QStringList& cells, const PdfCellSplit& split);

} // namespace brovan
