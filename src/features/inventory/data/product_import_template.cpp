/*
 * Builds the CSV template for the product import and writes CSV text to disk. productTemplateCsv
 * makes the text, and writeProductTemplateFile passes it to writeBomFile, which does the file work
 * for any text given to it.
 */
#include "features/inventory/data/product_import_template.h"

#include <QSaveFile>
#include <QStringList>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan::ProductImportTemplate {

QString quote(const QString& value)
{
    if (!value.contains(u'"') && !value.contains(u'\n') && !value.contains(u','))
        return value;
    // Inner quotes are doubled before the outer pair is added: a,"b" becomes "a,""b""".
    return u'"' + QString(value).replace(u"\""_s, u"\"\""_s) + u'"';
}

QString productTemplateCsv()
{
    // The Bengali samples end in DA + nukta (two code points), written out so that no
    // editor's normalisation can fold them into the precomposed letter.
    const QString fabric = u"\u0995\u09BE\u09AA\u09A1\u09BC"_s;
    // Each column's name stands beside its sample value, so the header and the sample row cannot
    // differ in length or order.
    const QList<QPair<QString, QString>> columns{
        {u"name"_s, u"\u09AA\u09AA\u09B2\u09BF\u09A8 "_s + fabric},
        {u"sku"_s, u"FAB-001"_s},
        {u"category"_s, fabric},
        {u"brand"_s, u"\u09AC\u09CD\u09B0\u09CB\u09AD\u09BE\u09A8"_s},
        {u"unit"_s, u"\u0997\u099C"_s},
        {u"product_type"_s, u"goods"_s},
        {u"cost_price"_s, u"250"_s},
        {u"sale_price"_s, u"400"_s},
        {u"wholesale_price"_s, u"350"_s},
        {u"vat_rate"_s, u"0"_s},
        {u"opening_stock"_s, u"120"_s},
        {u"reorder_level"_s, u"20"_s},
        {u"barcode"_s, u"890001"_s},
    };
    QStringList header, sample;
    for (const auto& [name, value] : columns) {
        // Names go in unquoted, so a new one must hold no comma, quote or line feed.
        header.append(name);
        sample.append(quote(value));
    }
    return header.join(u',') + u'\n' + sample.join(u',') + u'\n';
}

void writeProductTemplateFile(const QString& path)
{
    writeBomFile(path, productTemplateCsv());
}

void writeBomFile(const QString& path, const QString& text)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure leaves
    // an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    file.write("\xEF\xBB\xBF");
    file.write(text.toUtf8());
    // QSaveFile remembers a failed write and makes commit return false, so this check covers both
    // writes above.
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

} // namespace brovan::ProductImportTemplate
