#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace brovan {

// A label and its figure on one line (a memo number, a subtotal, what is due).
struct A4Pair {
    QString label;
    QString value;
};

// One column of a document's table. A column is either a fixed number of points wide
// or takes its share of what the fixed ones leave.
struct A4Column {
    enum class Kind {
        Serial, // small grey figures (the line's number)
        Text,   // wraps within the column (a product's or an entry's name)
        Figure, // one line, slate (a rate, a quantity, a date)
        Strong, // one line, bold (a line's total, a balance)
    };
    QString header;
    Kind kind = Kind::Figure;
    Qt::Alignment align = Qt::AlignLeft;
    double fixedWidth = 0; // points; 0: a share of the rest
    double share = 1;
    QColor colour; // none: the kind's own
};

// A business document on A4 in the house style: the navy band with the shop's monogram,
// name and lines, the party on the left and the heading with its figures on the right,
// the table, then the notes beside the summary, the grand total in its box and the rows
// under it, the signature line and the navy footer band. Every text is ready to print,
// already translated and in the document's digits: the writer only lays out and paints,
// on any thread.
struct A4Document {
    QString fileTitle;
    QString shopName, monogram;
    // Right of the band; each wraps at 190 points.
    QStringList shopLines;
    // Right of the footer band.
    QString footerLine;
    // The party block: a gold caption, the name, and the lines under it.
    QString partyCaption, partyName;
    QStringList partyLines;
    QString heading;
    QList<A4Pair> meta;
    QList<A4Column> columns;
    QList<QStringList> rows;
    // Left under the table; an empty one takes no room.
    QString thanks, terms, policy;
    QList<A4Pair> summary;
    A4Pair grand;
    QList<A4Pair> after;
    QString signature, authority, computerGenerated;
};

struct A4DocumentPdf {
    QByteArray bytes;
    int pages = 0;

    // Rows flow over as many pages as they need under the table's header row (one
    // taller than a page is cut after its last line that fits and goes on at the top of
    // the next, its figures with its first part); the
    // padding of the rows is 11 points when the whole document fits one page with it,
    // else 6, else 3. The notes, totals, signatures and footer stand on the last page
    // (on one of their own when the last rows leave no room). Throws when the bundled
    // fonts are missing.
    static A4DocumentPdf write(const A4Document& doc);
};

} // namespace brovan
