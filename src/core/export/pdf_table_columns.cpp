#include "core/export/pdf_table_columns.h"

#include <algorithm>

namespace brovan {

namespace {

// The width each column needs so that no word of its title or cells breaks (a word: a
// run without blanks), padding included, and never more than the column's own width.
QList<double> leastWidths(const QStringList& headers, const QList<QStringList>& rows, const PdfTextWidth& width,
    double padX, const QList<double>& most)
{
    QList<double> least(most.size(), 0);
    const auto widestWord = [&](const QString& text, bool header, double atLeast) {
        // A text no wider than the room found so far holds no wider word.
        const double whole = width(text, header);
        if (whole <= atLeast)
            return atLeast;
        double widest = atLeast;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && !text.at(i).isSpace())
                continue;
            if (i > start)
                widest = std::max(widest, i - start == text.size() ? whole : width(text.mid(start, i - start), header));
            start = i + 1;
        }
        return widest;
    };
    for (qsizetype c = 0; c < most.size(); ++c) {
        double w = widestWord(headers.at(c), true, 0);
        for (const auto& row : rows)
            if (c < row.size())
                w = widestWord(row.at(c), false, w);
        least[c] = std::min(w + 2 * padX, most[c]);
    }
    return least;
}

} // namespace

QList<double> pdfColumnWidths(const QStringList& headers, const QList<QStringList>& rows, const PdfTextWidth& width,
    double padX, double room, double most)
{
    const qsizetype columnCount = headers.size();
    QList<double> widths(columnCount, 0);
    for (qsizetype c = 0; c < columnCount; ++c) {
        double w = width(headers.at(c), true);
        for (const auto& row : rows)
            if (c < row.size())
                w = std::max(w, width(row.at(c), false));
        widths[c] = std::min(w + 2 * padX, most);
    }
    double total = 0;
    for (double w : widths)
        total += w;
    if (total > room) {
        // Shrunk alike, the narrow columns would break their figures, dates and numbers
        // ("৳12,34,567." over "50", a minus alone on its line).
        const QList<double> least = leastWidths(headers, rows, width, padX, widths);
        double leastTotal = 0;
        for (double w : least)
            leastTotal += w;
        for (qsizetype c = 0; c < columnCount; ++c)
            widths[c] = leastTotal >= room ? least[c] * room / leastTotal
                                           : least[c] + (widths[c] - least[c]) * (room - leastTotal) / (total - leastTotal);
    } else if (columnCount > 0 && total > 0) {
        for (auto& w : widths)
            w = w * room / total;
    }
    return widths;
}

std::optional<std::pair<QStringList, QStringList>> splitPdfRow(const QStringList& cells, const PdfCellSplit& split)
{
    QStringList head, rest;
    bool cut = false;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        auto [first, more] = split(c, cells.at(c));
        cut = cut || !more.isEmpty();
        head.append(first);
        rest.append(more);
    }
    if (!cut)
        return std::nullopt;
    return std::pair{head, rest};
}

} // namespace brovan
