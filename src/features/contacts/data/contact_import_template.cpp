/*
 * Builds the sample CSV that a user fills in for a contact import, and writes it to disk. One list
 * pairs each heading with its sample value; a single pass over it fills both lines, which are then
 * joined with commas. The file writer passes that text to the product import's BOM writer, so both
 * templates share its quoting and file handling.
 */
#include "features/contacts/data/contact_import_template.h"

#include "features/inventory/data/product_import_template.h"

#include <QList>
#include <QPair>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString contactTemplateCsv(const QString& serverType)
{
    // The test is exact: every other type, "supplier" included, gets the customer sample.
    const bool supplier = serverType == u"vendor"_s;
    const QList<QPair<QString, QString>> columns{
        {u"name"_s, supplier ? u"\u09A6\u09CB\u09B0\u09BF\u0995 \u099F\u09C7\u0995\u09CD\u09B8\u099F\u09BE\u0987\u09B2"_s
                             : u"\u09AC\u09CD\u09B0\u09CB\u09AD\u09BE\u09A8 \u09AB\u09C7\u09AC\u09CD\u09B0\u09BF\u0995\u09CD\u09B8"_s},
        {u"type"_s, supplier ? u"vendor"_s : u"customer"_s},
        {u"phone"_s, supplier ? u"01800000000"_s : u"01700000000"_s},
        {u"email"_s, supplier ? QString() : u"customer@example.com"_s},
        // The nukta letters stay written as two code points, as the samples were given.
        {u"address"_s, supplier ? u"\u09A8\u09BE\u09B0\u09BE\u09AF\u09BC\u09A3\u0997\u099E\u09CD\u099C"_s
                                : u"\u09AC\u09BE\u09A8\u09BF\u09AF\u09BC\u09BE\u09AA\u099F\u09CD\u099F\u09BF \u09B0\u09CB\u09A1 \u09AA\u099E\u09CD\u099A\u0997\u09A1\u09BC"_s},
        {u"area"_s, supplier ? QString() : u"\u09AA\u099E\u09CD\u099A\u0997\u09A1\u09BC \u09B8\u09A6\u09B0"_s},
        {u"collection_day"_s, supplier ? QString() : u"saturday"_s},
        {u"opening_balance"_s, supplier ? u"25000"_s : u"15000"_s},
        {u"opening_date"_s, u"2026-07-01"_s},
        {u"credit_limit"_s, supplier ? u"0"_s : u"50000"_s},
        {u"payment_terms"_s, supplier ? u"net15"_s : u"net30"_s},
        {u"customer_tier"_s, supplier ? QString() : u"wholesale"_s},
        {u"tax_id"_s, QString()},
        {u"notes"_s, supplier ? QString() : u"\u09AA\u09C1\u09B0\u09A8\u09CB \u09AC\u0995\u09C7\u09AF\u09BC\u09BE"_s},
    };
    QStringList header, sample;
    for (const auto& [name, value] : columns) {
        header.append(name);
        // Only the values go through the quoting; the headings are fixed words without commas or
        // quotes.
        sample.append(ProductImportTemplate::quote(value));
    }
    // An empty value still takes its place between the commas, so both lines hold fourteen columns
    // and each value stays under its heading.
    return header.join(u',') + u'\n' + sample.join(u',') + u'\n';
}

void writeContactTemplateFile(const QString& path, const QString& serverType)
{
    ProductImportTemplate::writeBomFile(path, contactTemplateCsv(serverType));
}

} // namespace brovan
