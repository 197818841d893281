#include "core/export/report_doc.h"

#include <QLocale>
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

QList<QVariantList> reportCsvRows(const ReportDoc& doc)
{
    QList<QVariantList> rows;
    auto toList = [](const QStringList& l) {
        QVariantList v;
        for (const auto& s : l)
            v << s;
        return v;
    };
    rows << toList(doc.columns);
    for (const auto& r : doc.rows)
        rows << toList(r);
    if (!doc.summary.isEmpty()) {
        rows << QVariantList{};
        for (const auto& [label, value] : doc.summary)
            rows << QVariantList{label, value};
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
