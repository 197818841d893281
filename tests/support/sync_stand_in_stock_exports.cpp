/*
 * Turns stock levels and JSON reports into downloadable files held in memory, a one-sheet
 * spreadsheet or a one-page PDF, wrapped in a scripted response. The stock route filters the
 * product rows by the request's parameters, while the general route derives its columns from the
 * report's own members. Both then hand plain rows to the same two writers: the spreadsheet's XML
 * parts go into an uncompressed zip, and the PDF is assembled with its byte offsets recorded along
 * the way. Nothing is kept between calls, and the products are read from the caller's map.
 */
#include "support/sync_stand_in_stock_exports.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QVariant>
#include <QString>
#include <zlib.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

// The cost is that of one unit; callers multiply it by the stock to get a value.
struct StockExportRow {
    QString sku, name;
    double stock = 0, reorder = 0, cost = 0;
};

// Rows come out in the order of the map's keys, not by name or SKU. The spreadsheet and the PDF
// both use this, so the same parameters select the same products in either.
QList<StockExportRow> stockExportRows(const std::map<std::string, QJsonObject>& products, const RecordedRequest& request)
{
    const QString search = request.param("search").toLower();
    const QString state = request.param("stockState");
    QList<StockExportRow> rows;
    for (const auto& [id, p] : products) {
        if (p.contains(u"track_inventory"_s) && !p.value(u"track_inventory"_s).toBool())
            continue;
        StockExportRow r{p.value(u"sku"_s).toString(), p.value(u"name"_s).toString(), p.value(u"current_stock"_s).toDouble(),
            p.value(u"reorder_level"_s).toDouble(), p.value(u"cost_price"_s).toDouble()};
        // The search is already lower case, so a match in either the name or the SKU ignores case;
        // an empty search keeps the row.
        if (!search.isEmpty() && !r.name.toLower().contains(search) && !r.sku.toLower().contains(search))
            continue;
        // Out is tested before low: with a reorder level of 10, a stock of 0 is out, 10 is low and
        // 11 is in. With a reorder level of 0 a product goes straight from in to out.
        const QString s = r.stock <= 0 ? u"out"_s : r.reorder > 0 && r.stock <= r.reorder ? u"low"_s : u"in"_s;
        if (!state.isEmpty() && state != s)
            continue;
        rows << r;
    }
    return rows;
}

// The entities this yields for angle brackets, ampersands and double quotes are also predefined in
// XML, so the result fits element text.
QByteArray xmlEscaped(const QString& s)
{
    return s.toHtmlEscaped().toUtf8();
}

// A zip of stored (uncompressed) entries: what a spreadsheet file is made of.
QByteArray storedZip(const QList<std::pair<QByteArray, QByteArray>>& files)
{
    // Zip numbers are little-endian whatever the machine: 0x0800 is written as the bytes 00 08.
    const auto le16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto le32 = [&](QByteArray& b, quint32 v) {
        le16(b, quint16(v & 0xFFFF));
        le16(b, quint16(v >> 16));
    };
    // The central directory repeats each entry's header and has to follow all the data, so it is
    // gathered separately during the one pass.
    QByteArray out, central;
    for (const auto& [name, data] : files) {
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // Taken before the header is appended, because the directory must point at the start of
        // the entry's local header.
        const quint32 offset = quint32(out.size());
        QByteArray head;
        le32(head, 0x04034b50);
        le16(head, 20);
        le16(head, 0x0800); // names in UTF-8
        le16(head, 0);      // stored
        le16(head, 0);
        // The smallest valid DOS date, month 1 and day 1: (1 << 5) | 1 = 0x21. Being fixed, it
        // lets the same input give the same bytes.
        le16(head, 0x21);
        le32(head, crc);
        // Compressed and plain size are equal because the data is stored as it is; both must agree
        // with the directory's copy below.
        le32(head, quint32(data.size()));
        le32(head, quint32(data.size()));
        le16(head, quint16(name.size()));
        le16(head, 0);
        out += head + name + data;
        le32(central, 0x02014b50);
        le16(central, 20);
        le16(central, 20);
        le16(central, 0x0800);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0x21);
        le32(central, crc);
        le32(central, quint32(data.size()));
        le32(central, quint32(data.size()));
        le16(central, quint16(name.size()));
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le32(central, 0);
        le32(central, offset);
        central += name;
    }
    // Must be read before the directory is appended: the end record gives this position and the
    // directory's size, and readers find the entries through them.
    const quint32 centralAt = quint32(out.size());
    out += central;
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    le16(out, quint16(files.size()));
    le16(out, quint16(files.size()));
    le32(out, quint32(central.size()));
    le32(out, centralAt);
    le16(out, 0);
    return out;
}

// One sheet of text and number cells, the first row the heads.
QByteArray tableSpreadsheet(const QList<QList<QVariant>>& table, const QByteArray& sheetName)
{
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (const QList<QVariant>& row : table) {
        // Rows and cells carry no references, so a cell's column is its place in the row; a blank
        // value still needs a cell or the later ones shift left.
        sheet += "<row>";
        for (const QVariant& cell : row)
            sheet += cell.typeId() == QMetaType::Double || cell.typeId() == QMetaType::Int
                ? "<c><v>" + QByteArray::number(cell.toDouble()) + "</v></c>"
                : "<c t=\"inlineStr\"><is><t>" + xmlEscaped(cell.toString()) + "</t></is></c>";
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    // Readers follow the relationships from the package to the workbook and on to the sheet, so
    // the part names, targets and rId1 must stay in step across these entries.
    return storedZip({
        {"[Content_Types].xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "</Types>"},
        {"_rels/.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
            "</Relationships>"},
        {"xl/workbook.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
            "<sheet name=\"" + sheetName + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "</Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet},
    });
}

// A one-page PDF in the base font, one line of text per entry, as many as fit (the base
// font has no Bengali: a caller leaves names to the spreadsheet).
QByteArray linesPdf(const QByteArray& title, const QList<QByteArray>& lines)
{
    QByteArray content = "BT /F1 14 Tf 40 800 Td (" + title + ") Tj ET\n";
    // PDF heights count up from the bottom of the page, so y falls by 12 a line: from 776 down to
    // 44 makes 62 lines, and further ones are dropped.
    double y = 776;
    for (QByteArray line : lines) {
        if (y < 40)
            break;
        // Backslashes go first; otherwise those added before the parentheses would be doubled
        // themselves.
        line.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        content += "BT /F1 9 Tf 40 " + QByteArray::number(y) + " Td (" + line + ") Tj ET\n";
        y -= 12;
    }
    // An object's number is its place in this list plus one, and the references such as "5 0 R"
    // are written by hand, so reordering the list breaks them.
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The offset is that of the object's number line, which the cross-reference table below
        // has to give exactly.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Entries are 20 bytes each, hence the ten-digit padding and the space before the newline; the
    // first is the free entry for object 0, which is why the count is one more than the objects.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref)
        + "\n%%EOF\n";
    return out;
}

} // namespace

// Gives no answer for another method or path, so the caller can try elsewhere.
std::optional<ScriptedResponse> stockReportExport(
    const std::map<std::string, QJsonObject>& products, const RecordedRequest& request, const std::string& path)
{
    if (request.method != "GET")
        return std::nullopt;
    if (path == "/inventory/products/stock-levels/export") {
        QList<QList<QVariant>> table{{u"SKU"_s, u"Name"_s, u"Stock"_s, u"Reorder level"_s, u"Value at cost"_s}};
        // Stock, reorder level and value are passed as doubles so that they become number cells:
        // 12 in stock at 2.5 gives 30.
        for (const StockExportRow& r : stockExportRows(products, request))
            table.append({r.sku, r.name, r.stock, r.reorder, r.stock * r.cost});
        return ScriptedResponse::text(200, tableSpreadsheet(table, "Stock").toStdString(),
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    }
    if (path == "/inventory/pdf/stock-report") {
        QList<QByteArray> lines;
        for (const StockExportRow& r : stockExportRows(products, request))
            lines << r.sku.toLatin1() + "   " + QByteArray::number(r.stock) + "   " + QByteArray::number(r.stock * r.cost, 'f', 2);
        return ScriptedResponse::text(200, linesPdf("Stock report", lines).toStdString(), "application/pdf");
    }
    return std::nullopt;
}

} // namespace brovan::test

namespace brovan::test {

std::optional<ScriptedResponse> reportDownload(const std::string& kind, bool pdf, const QJsonObject& report)
{
    // The report's rows (its "rows", or its first list), each member a column; a report
    // of figures only is one row of them.
    QJsonArray rows = report.value(u"rows"_s).toArray();
    // Members are visited in key order and empty lists are passed over; the loop ends at the first
    // list with something in it, and does not start if "rows" had any.
    for (auto it = report.begin(); rows.isEmpty() && it != report.end(); ++it)
        if (it.value().isArray())
            rows = it.value().toArray();
    if (rows.isEmpty()) {
        QJsonObject figures;
        for (auto it = report.begin(); it != report.end(); ++it)
            if (!it.value().isArray() && !it.value().isObject())
                figures.insert(it.key(), it.value());
        rows.append(figures);
    }
    // The columns are the union of the rows' plain members in the order first met: rows with a, b
    // and then a, c give a, b, c. Nested lists and objects add no column.
    QStringList heads;
    for (const QJsonValue& v : rows)
        for (const QString& k : v.toObject().keys())
            if (!heads.contains(k) && !v.toObject().value(k).isArray() && !v.toObject().value(k).isObject())
                heads << k;
    QList<QList<QVariant>> table{QList<QVariant>(heads.begin(), heads.end())};
    QList<QByteArray> lines;
    for (const QJsonValue& v : rows) {
        QList<QVariant> cells;
        QByteArrayList words;
        for (const QString& k : heads) {
            const QJsonValue c = v.toObject().value(k);
            // A row without this member still gets an empty text cell, which keeps its later
            // values under their heads.
            cells << (c.isDouble() ? QVariant(c.toDouble()) : QVariant(c.toVariant().toString()));
            words << (c.isDouble() ? QByteArray::number(c.toDouble(), 'f', 2) : c.toString().toLatin1());
        }
        table << cells;
        // Only the values go to the PDF; the heads are in the spreadsheet's table alone.
        lines << words.join("   ");
    }
    const QByteArray title = QByteArray::fromStdString(kind);
    if (pdf)
        return ScriptedResponse::text(200, linesPdf(title, lines).toStdString(), "application/pdf");
    // Spreadsheet programs limit a sheet name to 31 characters, so it is cut here, while the PDF
    // keeps the whole title.
    return ScriptedResponse::text(200, tableSpreadsheet(table, title.left(31)).toStdString(),
        "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}

} // namespace brovan::test
