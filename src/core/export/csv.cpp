/*
 * Turns QVariant cells into CSV text through two writers that share the quoting, formula guard and
 * number helpers. CsvBuilder goes from encode() through build() to escape(), puts the byte-order
 * mark in the text itself and ends each record with CR LF. Csv goes from document() through row()
 * to field() and gets its mark only in toBytes(), so text from build() must not be passed there or
 * it would carry two.
 */
#include "core/export/csv.h"

#include <QLocale>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
bool isWhite(QChar c)
{
    // U+FEFF is tested by itself because isSpace() doesn't count it as white space.
    return c.isSpace() || c.unicode() == 0xFEFF;
}

bool hasOuterWhiteSpace(const QString& t)
{
    return !t.isEmpty() && (isWhite(t.front()) || isWhite(t.back()));
}

bool needsQuotes(const QString& t)
{
    for (const QChar c : t)
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    return false;
}

QString quoted(const QString& t)
{
    QString out = t;
    // Inner quotes are doubled before the outer ones go on: a"b becomes "a""b".
    out.replace(u"\""_s, u"\"\""_s);
    return u'"' + out + u'"';
}

QString realText(double v)
{
    if (std::isnan(v))
        return u"NaN"_s;
    if (std::isinf(v))
        return v > 0 ? u"Infinity"_s : u"-Infinity"_s;
    const double a = std::abs(v);
    // Zero is kept out of the exponent form, although it is below 1e-6, and comes out as "0.0".
    if (a != 0 && (a >= 1e21 || a < 1e-6)) {
        // "1e+21", "1.5e-7": the exponent without padding zeros.
        QString t = QString::number(v, 'e', QLocale::FloatingPointShortest);
        // Qt writes a sign and at least two exponent digits, so 1.5e-7 arrives as "1.5e-07". The
        // sign is kept and leading zeros go, but one digit always stays.
        const qsizetype e = t.indexOf(u'e');
        QString mantissa = t.left(e);
        QChar sign = t.at(e + 1);
        QString exp = t.mid(e + 2);
        while (exp.size() > 1 && exp.startsWith(u'0'))
            exp.remove(0, 1);
        return mantissa + u'e' + sign + exp;
    }
    // A whole number gets ".0" to stay recognisable as a real one: 1500 becomes "1500.0".
    if (v == std::trunc(v))
        return QString::number(v, 'f', 0) + u".0"_s;
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}
} // namespace

bool isNumber(const QVariant& value)
{
    // Decided by the stored type and not by the content: the string "12" is text, and so is a
    // bool.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString numberText(const QVariant& number)
{
    const int id = number.metaType().id();
    if (id == QMetaType::Double || id == QMetaType::Float)
        return realText(number.toDouble());
    // Handled apart because the upper half of the unsigned 64-bit range doesn't fit in a signed
    // one.
    if (id == QMetaType::ULongLong || id == QMetaType::ULong)
        return QString::number(number.toULongLong());
    return QString::number(number.toLongLong());
}

namespace {
// A spreadsheet runs a cell that starts with one of these as a formula; the apostrophe
// makes it text. Numbers are never guarded: they are written by the program itself.
QString guarded(QString t)
{
    if (!t.isEmpty()) {
        // The string "-5" becomes "'-5", while a numeric -5 never gets here because callers test
        // isNumber() first.
        const QChar first = t.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            t.prepend(u'\'');
    }
    return t;
}
} // namespace

QString CsvBuilder::escape(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (isNumber(value)) {
        // NaN and infinity become an empty field here, whereas Csv::field() writes them out as
        // words.
        const double d = value.toDouble();
        if ((value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) && !std::isfinite(d))
            return {};
        return numberText(value);
    }
    // Guarding comes before quoting so that the apostrophe ends up inside the quotes: =1,2 becomes
    // "'=1,2".
    const QString t = guarded(value.toString());
    if (needsQuotes(t) || hasOuterWhiteSpace(t))
        return quoted(t);
    return t;
}

QString CsvBuilder::build(const QStringList& header, const QList<Row>& rows)
{
    QString out;
    // Added as a character; toUtf8() in encode() turns it into the three bytes of the mark.
    out += QChar(0xFEFF);
    QStringList fields;
    // Header names take the same path as cells, so they are guarded and quoted too.
    for (const auto& h : header)
        fields << escape(h);
    out += fields.join(u',') + u"\r\n"_s;
    for (const auto& row : rows) {
        fields.clear();
        for (const auto& v : row)
            fields << escape(v);
        out += fields.join(u',') + u"\r\n"_s;
    }
    return out;
}

QByteArray CsvBuilder::encode(const QStringList& header, const QList<Row>& rows)
{
    return build(header, rows).toUtf8();
}

QString Csv::field(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Report cells come from names and notes that others typed, too: the same guard.
    const QString t = isNumber(value) ? numberText(value) : guarded(value.toString());
    return needsQuotes(t) ? quoted(t) : t;
}

QString Csv::row(const QVariantList& values)
{
    QStringList fields;
    for (const auto& v : values)
        fields << field(v);
    return fields.join(u',');
}

QString Csv::document(const QList<QVariantList>& rows)
{
    // Joining leaves no line break after the last row, and an empty list gives an empty text.
    QStringList lines;
    for (const auto& r : rows)
        lines << row(r);
    return lines.join(u"\r\n"_s);
}

QByteArray Csv::toBytes(const QString& text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace brovan
