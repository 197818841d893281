#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace brovan {

// The two CSV writers of the program. Both write UTF-8 with a byte-order mark, ","
// between fields, CR LF between records and '"' as the quote, so a spreadsheet opens
// the file with its Bengali text intact.
//
// CsvBuilder writes the list exports (parties, products, invoices). A text cell that
// starts with "=", "+", "-", "@", TAB or CR gets a leading apostrophe, so that a name
// typed by someone else cannot run as a formula in the spreadsheet; numbers stay
// numbers and are never guarded or quoted.
class CsvBuilder {
public:
    using Row = QVariantList;
    static QString escape(const QVariant& value);
    static QString build(const QStringList& header, const QList<Row>& rows);
    static QByteArray encode(const QStringList& header, const QList<Row>& rows);
};

// Csv writes the CSV of a local report: the same formula guard and the same quoting for
// comma, quote and line breaks, a record end only between rows, and no other rule
// (a text with outer blanks stays as it is).
class Csv {
public:
    static QString field(const QVariant& value);
    static QString row(const QVariantList& values);
    static QString document(const QList<QVariantList>& rows);
    static QByteArray toBytes(const QString& text);
};

// Text form of a number as the server and the spreadsheets read it: integers in
// decimal, real numbers in the shortest form that reads back to the same value and
// always with a decimal point or an exponent (1500.0, 12.5, 1e+21).
QString numberText(const QVariant& number);
bool isNumber(const QVariant& value);

} // namespace brovan
