#include "core/export/report_actions_controller.h"
#include "core/export/report_exporter.h"
#include "core/export/report_exports.h"
#include "core/l10n/localization.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/inventory/domain/stock_report.h"
#include "features/inventory/providers/barcode_scanner_controller.h"
#include "features/inventory/providers/stock_report_controller.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace stock_lookup_report_test {

struct StockRow {
    const char* name;
    const char* sku;
    double stock;
    double reorder;
    double cost;
    bool tracked = true;
};

Product reportProduct(qint64 id, const StockRow& r)
{
    Product p;
    p.id = id;
    p.name = QString::fromUtf8(r.name);
    if (r.sku)
        p.sku = QString::fromUtf8(r.sku);
    p.unit = u"pcs"_s;
    p.currentStock = r.stock;
    p.reorderLevel = r.reorder;
    p.costPrice = r.cost;
    p.salePrice = r.cost * 2;
    p.trackInventory = r.tracked;
    p.isActive = true;
    return p;
}

std::vector<Product> reportShop()
{
    const StockRow rows[] = {
        {"Empty shelf", "ES-1", 0, 0, 10},        // out, not low (no reorder level)
        {"Oversold", "OV-1", -2, 5, 10},          // out and low
        {"At the level", "AL-1", 5, 5, 10},       // low
        {"Just above", "JA-1", 5.5, 5, 100},      // in, one decimal
        {"Untracked", "UN-1", 50, 5, 1000, false}, // nowhere
        {"Plenty", nullptr, 40, 5, 3},            // in, no SKU
    };
    std::vector<Product> out;
    qint64 id = 0;
    for (const StockRow& r : rows)
        out.push_back(reportProduct(++id, r));
    return out;
}

QStringList names(const std::vector<Product>& rows)
{
    QStringList out;
    for (const Product& p : rows)
        out << p.name;
    return out;
}

TEST(StockReportFiguresTest, StatesCountsAndOrder)
{
    const StockReportFigures all = StockReport::compute(reportShop(), QString(), false);
    EXPECT_EQ(all.tracked, 5);
    EXPECT_EQ(all.outCount, 2);
    EXPECT_EQ(all.lowCount, 1); // at the level; the oversold and the empty shelf are out, not low as well
    EXPECT_DOUBLE_EQ(all.valueAtCost, 0 - 20 + 50 + 550 + 120); // negative stock with its sign
    EXPECT_DOUBLE_EQ(all.valueAtSale, 2 * all.valueAtCost);
    // Most valuable first; the untracked product appears nowhere.
    EXPECT_EQ(names(all.rows), (QStringList{u"Just above"_s, u"Plenty"_s, u"At the level"_s, u"Empty shelf"_s, u"Oversold"_s}));

    const StockReportFigures low = StockReport::compute(reportShop(), QString(), true);
    // The chip lists what the low tile counts: the oversold one is out, not low.
    EXPECT_EQ(names(low.rows), QStringList{u"At the level"_s});
    EXPECT_EQ(low.rows.size(), size_t(all.lowCount));
    EXPECT_EQ(low.tracked, 5); // the tiles describe every counted product

    const std::vector<Product> shop = reportShop();
    EXPECT_EQ(StockReport::state(shop[0]), u"out"_s);
    EXPECT_EQ(StockReport::state(shop[1]), u"out"_s);
    EXPECT_EQ(StockReport::state(shop[2]), u"low"_s);
    EXPECT_EQ(StockReport::state(shop[3]), u"in"_s);
}

// The stock column in the page's digits and the unit's name, never the stored key.
TEST(StockReportFiguresTest, StockTextInThePagesDigitsAndUnitNames)
{
    const QString before = Localization::instance().language();
    struct Case {
        const char* language;
        const char* unit;
        double stock;
        const char* text;
    };
    const Case cases[] = {
        {"bn", "pcs", 5.5, "৫.৫ পিস"},
        {"bn", "pcs", -2, "-২ পিস"},
        {"bn", "kg", 12, "১২ কেজি"},
        {"bn", "ltr", 3, "৩ লিটার"},
        {"bn", "কেজি", 2.5, "২.৫ কেজি"},
        {"bn", "crate", 7, "৭ crate"},    // a unit the library does not know keeps its name
        {"en", "pcs", 5.5, "5.5 Piece"},
        {"en", "ltr", 40, "40 Liter"},
        {"en", "কেজি", 1, "1 Kg"},
        // Sums of sold fractions leave binary dust: a whole stock stays whole, a rest of
        // nothing is no "-0.0", and the one decimal is rounded half up as every figure is.
        {"en", "kg", 3 * 1.1 - 0.3, "3 Kg"},
        {"en", "kg", 0.1 + 0.2 - 0.3, "0 Kg"},
        {"en", "kg", 0.3 - 0.1 - 0.2, "0 Kg"},
        {"en", "kg", 1.45, "1.5 Kg"},
        {"en", "kg", 2.25, "2.3 Kg"},
        {"en", "kg", -2.25, "-2.3 Kg"},
        {"bn", "kg", 0.15, "০.২ কেজি"},
    };
    for (const Case& k : cases) {
        Localization::instance().setLanguage(QString::fromUtf8(k.language));
        Product p = reportProduct(1, {"Rice", "R-1", k.stock, 0, 1});
        p.unit = QString::fromUtf8(k.unit);
        EXPECT_EQ(StockReport::stockText(p), QString::fromUtf8(k.text)) << k.language << " " << k.unit;
    }
    Localization::instance().setLanguage(u"bn"_s);
    const ReportDoc doc = StockReport::document(StockReport::compute(reportShop(), QString(), false), QString(), false);
    EXPECT_EQ(doc.summary.at(2).second, u"৫"_s);
    // One low (the out-of-stock one is counted as out only), two out.
    EXPECT_EQ(doc.summary.at(3).second, u"১ / ২"_s);
    Localization::instance().setLanguage(before);
}

TEST(StockReportFiguresTest, SearchIsAsTypedOverNameOrSku)
{
    const auto shop = reportShop();
    EXPECT_EQ(names(StockReport::compute(shop, u"ov-"_s, false).rows), QStringList{u"Oversold"_s});
    EXPECT_EQ(names(StockReport::compute(shop, u"PLEN"_s, false).rows), QStringList{u"Plenty"_s}); // no SKU: name only
    // A leading blank stays part of the text: " shelf" matches "Empty shelf" only.
    EXPECT_EQ(names(StockReport::compute(shop, u" shelf"_s, false).rows), QStringList{u"Empty shelf"_s});
    EXPECT_TRUE(StockReport::compute(shop, u" empty"_s, false).rows.empty());
    // Low only and a search together: the oversold one is out, so not among the low.
    EXPECT_TRUE(StockReport::compute(shop, u"o"_s, true).rows.empty());
    EXPECT_EQ(names(StockReport::compute(shop, u"level"_s, true).rows), QStringList{u"At the level"_s});
}

TEST(StockReportFiguresTest, DocumentTitleSubtitleRowsAndSummary)
{
    const QString before = Localization::instance().language();
    Localization::instance().setLanguage(u"en"_s);
    const StockReportFigures f = StockReport::compute(reportShop(), u"e"_s, true);
    const ReportDoc doc = StockReport::document(f, u"e"_s, true);
    EXPECT_EQ(doc.title, u"Stock Report"_s);
    EXPECT_EQ(doc.subtitle.value_or(QString()), u"Low stock · e"_s);
    EXPECT_EQ(doc.columns, (QStringList{u"Product"_s, u"Stock"_s, u"Status"_s, u"Stock value (cost)"_s}));
    ASSERT_EQ(doc.rows.size(), 1); // the oversold one is out of stock, not low
    EXPECT_EQ(doc.rows.at(0).mid(0, 3), (QStringList{u"At the level"_s, u"5 Piece"_s, u"Low stock"_s}));
    ASSERT_EQ(doc.summary.size(), 4);
    // The report counts the products that keep stock, and says so: not read as the
    // catalogue's count, which holds the untracked ones too.
    EXPECT_EQ(doc.summary.at(2), (std::pair{u"Products with stock kept"_s, u"5"_s}));
    EXPECT_EQ(doc.summary.at(3).second, u"1 / 2"_s);
    EXPECT_FALSE(StockReport::document(f, QString(), false).subtitle.has_value());
    Localization::instance().setLanguage(before);
}

class StockScreensTest : public CatalogueTest {
protected:
    qint64 shopProduct(const QString& name, std::optional<QString> sku, std::optional<QString> barcode, double stock,
        double reorder, double cost = 10, bool tracked = true)
    {
        ProductsCompanion r = ProductsCompanion::insert(name);
        r.sku = sku;
        r.barcode = barcode;
        r.currentStock = stock;
        r.reorderLevel = reorder;
        r.costPrice = cost;
        r.salePrice = cost * 1.5;
        r.trackInventory = tracked;
        r.unit = u"pcs"_s;
        return wait(database->run([r](DbConnection& c) { return c.insert(r); }));
    }
};

// The scanner's stock line is in the page's digits with the unit by its name, and
// follows a switch of the language.
TEST_F(StockScreensTest, TheScannersStockLineIsInThePagesDigitsAndUnitNames)
{
    const QString before = Localization::instance().language();
    BarcodeScannerController ctl;
    shopProduct(u"Soap"_s, u"8901"_s, u"111"_s, 122.6, 0);
    ASSERT_TRUE(spinUntil([&] {
        ctl.searchProduct(u"8901"_s);
        return ctl.found();
    }));
    const struct {
        const char* language;
        const char* shown;
    } cases[] = {{"en", "123 Piece"}, {"bn", "\u09E7\u09E8\u09E9 \u09AA\u09BF\u09B8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        QSignalSpy changes(&ctl, &BarcodeScannerController::resultChanged);
        Localization::instance().setLanguage(QString::fromLatin1(c.language));
        if (before != QString::fromLatin1(c.language))
            EXPECT_GE(changes.count(), 1);
        EXPECT_EQ(ctl.product().value(u"stockShown"_s).toString(), QString::fromUtf8(c.shown));
    }
    Localization::instance().setLanguage(before);
}

TEST_F(StockScreensTest, LookUpFindsTheFirstBarcodeOrSkuAndTrimsTheCode)
{
    BarcodeScannerController ctl;
    // Before the list has arrived a look-up changes nothing.
    ctl.searchProduct(u"X"_s);
    EXPECT_FALSE(ctl.found());
    EXPECT_FALSE(ctl.notFound());

    shopProduct(u"Soap"_s, u"8901"_s, u"111"_s, 2.6, 0);
    shopProduct(u"Tea"_s, u"T-1"_s, u"8901"_s, 3, 5);
    shopProduct(u"Salt"_s, u"S-1"_s, std::nullopt, 0, 0);
    ASSERT_TRUE(spinUntil([&] {
        ctl.searchProduct(u"S-1"_s);
        return ctl.found();
    }));

    ctl.submitManual(u"  8901 "_s);
    EXPECT_EQ(ctl.lastCode(), u"8901"_s);
    ASSERT_TRUE(ctl.found());
    EXPECT_EQ(ctl.product().value(u"name"_s).toString(), u"Soap"_s); // an SKU before a later barcode
    EXPECT_EQ(ctl.product().value(u"stockText"_s).toString(), u"3 pcs"_s);
    EXPECT_FALSE(ctl.product().value(u"lowStock"_s).toBool()); // 2.6 over a level of 0

    ctl.submitManual(u"T-1"_s);
    EXPECT_TRUE(ctl.product().value(u"lowStock"_s).toBool()); // 3 at a level of 5
    ctl.submitManual(u"S-1"_s);
    EXPECT_TRUE(ctl.product().value(u"lowStock"_s).toBool()); // 0 at a level of 0

    ctl.submitManual(u"t-1"_s); // exact, case and all
    EXPECT_FALSE(ctl.found());
    EXPECT_TRUE(ctl.notFound());
    QSignalSpy changes(&ctl, &BarcodeScannerController::resultChanged);
    ctl.submitManual(u"   "_s);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(ctl.lastCode(), u"t-1"_s);

    // A product made with the code is found by the look-up that follows the form, even
    // though the saved row reaches the list only after the form has closed.
    ctl.searchAgain(ctl.lastCode());
    EXPECT_FALSE(ctl.found());
    shopProduct(u"New"_s, std::nullopt, u"t-1"_s, 1, 0);
    ASSERT_TRUE(spinUntil([&] { return ctl.found(); }));
    EXPECT_EQ(ctl.product().value(u"name"_s).toString(), u"New"_s);
}

// The recheck after the product form belongs to the code it was asked for: a look-up
// typed in the meantime cancels it, and it runs at one change of the catalogue only.
TEST_F(StockScreensTest, RecheckAfterTheFormNeverOverwritesANewerLookUp)
{
    BarcodeScannerController ctl;
    BarcodeScannerController witness; // sees each catalogue change the screen sees
    shopProduct(u"Bread"_s, u"B-1"_s, std::nullopt, 4, 0);
    ASSERT_TRUE(spinUntil([&] {
        ctl.searchProduct(u"B-1"_s);
        return ctl.found();
    }));
    const auto settleOn = [&](const QString& code) {
        EXPECT_TRUE(spinUntil([&] {
            witness.searchProduct(code);
            return witness.found();
        }));
        QTest::qWait(100);
    };

    // Closed the form for A, then typed B before A's row arrived.
    ctl.submitManual(u"A-1"_s);
    ctl.searchAgain(ctl.lastCode());
    EXPECT_TRUE(ctl.notFound());
    ctl.submitManual(u"B-1"_s);
    shopProduct(u"Apple"_s, std::nullopt, u"A-1"_s, 1, 0);
    settleOn(u"A-1"_s);
    EXPECT_EQ(ctl.lastCode(), u"B-1"_s);
    EXPECT_EQ(ctl.product().value(u"name"_s).toString(), u"Bread"_s);

    // Once: a change that does not bring the code uses the recheck up.
    ctl.submitManual(u"C-1"_s);
    ctl.searchAgain(ctl.lastCode());
    shopProduct(u"Dates"_s, u"D-1"_s, std::nullopt, 1, 0);
    settleOn(u"D-1"_s);
    EXPECT_TRUE(ctl.notFound());
    shopProduct(u"Cheese"_s, u"C-1"_s, std::nullopt, 1, 0);
    settleOn(u"C-1"_s);
    EXPECT_TRUE(ctl.notFound()); // the catalogue is not followed beyond that one change
}

TEST_F(StockScreensTest, ReportFollowsTheCatalogueAndExportsItsFilters)
{
    StockReportController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    EXPECT_EQ(ctl.trackedCount(), 0);
    shopProduct(u"Rice"_s, u"R-1"_s, std::nullopt, 10, 5, 50);
    shopProduct(u"Oil"_s, u"O-1"_s, std::nullopt, 2, 5, 100);
    shopProduct(u"Bag"_s, u"B-1"_s, std::nullopt, 9, 5, 5, false);
    ASSERT_TRUE(spinUntil([&] { return ctl.trackedCount() == 2; }));
    EXPECT_DOUBLE_EQ(ctl.valueAtCost(), 700);
    EXPECT_EQ(ctl.lowCount(), 1);
    ASSERT_EQ(ctl.rows().size(), 2);
    EXPECT_EQ(ctl.rows().first().toMap().value(u"name"_s).toString(), u"Rice"_s);

    ctl.setLowOnly(true);
    ctl.setSearch(u" oi"_s);
    EXPECT_TRUE(ctl.rows().isEmpty()); // the blank is kept on screen
    const auto spec = ctl.exportSpec().value<ReportExportSpec>();
    ASSERT_TRUE(spec.excel && spec.pdf);
    EXPECT_EQ(spec.excel->path, u"/inventory/products/stock-levels/export"_s);
    EXPECT_EQ(spec.pdf->path, u"/inventory/pdf/stock-report"_s);
    EXPECT_EQ(spec.excel->query.value(u"search"_s), u"oi"_s); // and trimmed for the server
    EXPECT_EQ(spec.excel->query.value(u"stockState"_s), u"low"_s);
    EXPECT_TRUE(spec.stem.startsWith(u"stock-report-"_s));
    ctl.setLowOnly(false);
    EXPECT_FALSE(ctl.exportSpec().value<ReportExportSpec>().excel->query.contains(u"stockState"_s));

    // The report actions read the same document as the screen.
    ctl.setSearch(u"oi"_s);
    const ReportDoc doc = ReportActionsController::docFromVariant(ctl.document());
    EXPECT_EQ(doc.rows.size(), 1);
    EXPECT_EQ(doc.rows.first().first(), u"Oil"_s);
    EXPECT_EQ(doc.summary.size(), 4);
    EXPECT_EQ(doc.subtitle.value_or(QString()), u"oi"_s);
}

TEST_F(StockScreensTest, ServerExportsOfTheStandInFollowTheFilters)
{
    const struct {
        const char* id;
        const char* sku;
        double stock, reorder;
        bool tracked;
    } products[] = {{"prd-1", "RIC-1", 40, 10, true}, {"prd-2", "OIL-2", 3, 10, true}, {"prd-3", "OIL-3", 0, 10, true},
        {"prd-4", "OIL-4", 2, 10, false}};
    for (const auto& p : products)
        standIn.seedWrite("/inventory/products", p.id,
            QJsonObject{{u"name"_s, u"Item %1"_s.arg(QString::fromLatin1(p.sku))}, {u"sku"_s, QString::fromLatin1(p.sku)},
                {u"currentStock"_s, p.stock}, {u"reorderLevel"_s, p.reorder}, {u"costPrice"_s, 10}, {u"trackInventory"_s, p.tracked}});
    const ReportExportSpec spec = ReportExports::stockReport(u" oil "_s, u"low"_s);
    const QString folder = platform->root();
    platform->dialogs->answers = {folder + u"/stock.xlsx"_s, folder + u"/stock.pdf"_s};
    const QString xlsx = wait(ReportExporter::instance().download(*spec.excel, spec.filename(ExportFormat::Excel), ExportFormat::Excel));
    const QString pdf = wait(ReportExporter::instance().download(*spec.pdf, spec.filename(ExportFormat::Pdf), ExportFormat::Pdf));

    // The spreadsheet is a real one: its sheet lists the low oil only.
    QProcess unzip;
    unzip.start(u"python3"_s, {u"-c"_s, u"import sys,zipfile; print(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode())"_s, xlsx});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(sheet.contains(u"OIL-2"_s)) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains(u"OIL-3"_s)); // out, not low
    EXPECT_FALSE(sheet.contains(u"OIL-4"_s)); // not counted
    EXPECT_FALSE(sheet.contains(u"RIC-1"_s));

    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess text;
    text.start(pdftotext, {pdf, u"-"_s});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains(u"OIL-2"_s)) << page.toStdString();
    EXPECT_FALSE(page.contains(u"RIC-1"_s));
}

} // namespace stock_lookup_report_test
} // namespace brovan::test
