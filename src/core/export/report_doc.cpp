#include "core/export/report_doc.h"
#include "core/utils/fmt.h"

#include <QLocale>
#include <QRegularExpression>
#include <QVariant>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString shapedRunKey(const QString& text, bool bold, double size)
{
    QString sizeText = QString::number(size, 'g', QLocale::FloatingPointShortest);
    if (!sizeText.contains(u'.') && !sizeText.contains(u'e'))
        sizeText += u".0"_s;
    return text + u'|' + sizeText + u'|' + (bold ? u"true"_s : u"false"_s);
}

QString pdfSafeText(const QString& text)
{
    QString t = text;
    t.replace(QChar(0x2014), u'-').replace(QChar(0x2013), u'-').replace(QChar(0x00B7), u'*');
    return t;
}

QString reportFileStem(const QString& title)
{
    QString t = title;
    for (auto& c : t)
        if (QStringView(u"\\/:*?\"<>|").contains(c))
            c = u'-';
    t = t.trimmed();
    return t.isEmpty() ? u"report"_s : t;
}

std::optional<double> reportFigure(const QString& cell)
{
    // What Fmt::money and Fmt::amount print: a sign, the taka sign, digits of either
    // script in Indian groups (12,34,567), decimals. A bare run of more than three digits
    // is a code or a phone number, and stays text.
    static const QRegularExpression figure(
        uR"(^(-)?(৳)?((?:[0-9০-৯]{1,2}(?:,[0-9০-৯]{2})*,[0-9০-৯]{3})|[0-9০-৯]{1,3})(\.[0-9০-৯]+)?$)"_s);
    const QRegularExpressionMatch m = figure.match(cell);
    if (!m.hasMatch())
        return std::nullopt;
    // Latin digits alone ("1,000", "042", "12") are as likely a code or a number typed
    // by someone as a figure: only the taka sign, decimals or a minus sign make them an
    // amount. A minus sign is a figure's (days past due, "-12"): a code carries none, and
    // as text the formula guard would write it "'-12" where the Bengali page's file holds
    // the number. Bengali digits come from the program's own formatting. A leading zero
    // is never a figure's.
    const QString whole = m.captured(3);
    const bool bengaliDigits = whole.front().unicode() >= 0x09E6;
    if (m.captured(1).isEmpty() && m.captured(2).isEmpty() && m.captured(4).isEmpty() && !bengaliDigits)
        return std::nullopt;
    if (whole.size() > 1 && (whole.front() == u'0' || whole.front() == u'০'))
        return std::nullopt;
    QString digits = whole + m.captured(4);
    digits.remove(u',');
    for (QChar& c : digits)
        if (c.unicode() >= 0x09E6 && c.unicode() <= 0x09EF)
            c = QChar(u'0' + (c.unicode() - 0x09E6));
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return m.captured(1).isEmpty() || value == 0 ? value : -value; // never "-0.0"
}

// An account named by its code ("১১১০ — নগদ", or the code alone): the screen shows the
// code in the page's digits, the data keeps the stored Latin code ("1110 — নগদ").
static QString storedCode(const QString& cell)
{
    qsizetype digits = 0;
    while (digits < cell.size() && cell[digits].unicode() >= 0x09E6 && cell[digits].unicode() <= 0x09EF)
        ++digits;
    if (digits == 0 || (digits < cell.size() && !QStringView(cell).mid(digits).startsWith(u" \u2014 ")))
        return cell;
    return Fmt::latinDigits(cell.left(digits)) + cell.mid(digits);
}

QList<QVariantList> reportCsvRows(const ReportDoc& doc)
{
    QList<QVariantList> rows;
    // Amounts as plain numbers a spreadsheet can sum, as the list CSVs write them.
    auto toList = [](const QStringList& l) {
        QVariantList v;
        for (const auto& s : l) {
            if (const auto f = reportFigure(s))
                v << *f;
            else
                v << storedCode(s);
        }
        return v;
    };
    rows << toList(doc.columns);
    for (const auto& r : doc.rows)
        rows << toList(r);
    if (!doc.summary.isEmpty()) {
        rows << QVariantList{};
        for (const auto& [label, value] : doc.summary)
            rows << toList({label, value});
    }
    return rows;
}

QVariantMap reportDocVariant(const ReportDoc& doc)
{
    QVariantList rows;
    for (const QStringList& r : doc.rows)
        rows << QVariant(r);
    QVariantList summary;
    for (const auto& [label, value] : doc.summary)
        summary << QVariantMap{{u"label"_s, label}, {u"value"_s, value}};
    QVariantMap m{{u"title"_s, doc.title}, {u"columns"_s, QVariant(doc.columns)}, {u"rows"_s, rows}, {u"summary"_s, summary}};
    if (doc.subtitle)
        m.insert(u"subtitle"_s, *doc.subtitle);
    return m;
}

} // namespace brovan
