// The table reports that the menu opens: each with its own cache and its own query.
#include "core/l10n/localization.h"
#include "core/navigation/menu_registry.h"
#include "core/navigation/tabular_report_definitions.h"

#include <QDate>
#include <QSet>
#include <gtest/gtest.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

// Checks the definitions behind the menu's table reports. tabularReportFor turns a menu id into a
// definition, whose query maps a date range to request parameters and whose toVariant is what the
// menu entry passes to the screen. The tests pin the parameters of two reports, then go through
// all ids for distinct caches, matching menu entries and translated texts.
TEST(TabularReports, ExpirySendsOneDateAndTheDays)
{
    const auto def = tabularReportFor(u"reports.expiry"_s);
    ASSERT_TRUE(def);
    // Only the start of the range is used: 1 to 31 March gives asOfDate 2026-03-01, and days is a
    // fixed 90.
    const auto q = def->query(QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(q, (QList<QPair<QString, QString>>{{u"asOfDate"_s, u"2026-03-01"_s}, {u"days"_s, u"90"_s}}));
}

TEST(TabularReports, PurchaseBreakdownGroupsBySupplier)
{
    const auto q = tabularReportFor(u"reports.purchase_breakdown"_s)->query(QDate(2026, 1, 1), QDate(2026, 1, 31));
    // The parameters are a list of pairs, so their order is compared too.
    EXPECT_EQ(q, (QList<QPair<QString, QString>>{
                     {u"fromDate"_s, u"2026-01-01"_s}, {u"toDate"_s, u"2026-01-31"_s}, {u"groupBy"_s, u"supplier"_s}}));
}

TEST(TabularReports, EachReportHasItsOwnCacheAndPath)
{
    QSet<QString> keys, paths;
    const auto menu = buildMenu();
    for (const auto& id : tabularReportIds()) {
        const auto def = tabularReportFor(id);
        ASSERT_TRUE(def);
        EXPECT_TRUE(def->cacheKey.startsWith(u"rep_"_s));
        keys << def->cacheKey;
        paths << def->apiPath;
        // The menu entry hands this very definition to the screen.
        const MenuEntry* e = findEntry(menu, id);
        // Both are checked first because the next lines dereference them.
        ASSERT_TRUE(e && e->screen);
        EXPECT_EQ(e->screen->type, u"TabularReportScreen"_s);
        EXPECT_EQ(e->screen->properties.value(u"definition"_s).toMap(), def->toVariant());
    }
    // Sets drop duplicates, so six means that no two reports share a key. Adding a report means
    // raising both counts.
    EXPECT_EQ(keys.size(), 6);
    EXPECT_EQ(paths.size(), 6);
}

TEST(TabularReports, ProfitTotalsIncludeCostWithoutAColumn)
{
    const auto v = tabularReportFor(u"reports.product_profit"_s)->toVariant();
    QStringList totals, columns;
    for (const auto& t : v.value(u"totals"_s).toList())
        totals << t.toMap().value(u"key"_s).toString();
    for (const auto& c : v.value(u"columns"_s).toList())
        columns << c.toMap().value(u"key"_s).toString() + u":"_s + c.toMap().value(u"type"_s).toString();
    // Cost is summed in the totals although no column shows it.
    EXPECT_EQ(totals, (QStringList{u"revenue"_s, u"cost"_s, u"profit"_s}));
    EXPECT_EQ(columns, (QStringList{u"label:text"_s, u"quantity:qty"_s, u"revenue:money"_s, u"profit:money"_s}));
    // This id is in the menu but opens a screen of its own, so it has no table definition.
    EXPECT_FALSE(tabularReportFor(u"reports.pnl"_s));
}

// Every title, column and totals label and empty text of a definition reads in both
// languages: none is a Bengali-only text that the English interface would show as it is.
TEST(TabularReports, EveryTextReadsInBothLanguages)
{
    const Localization& l10n = Localization::instance();
    for (const QString& id : tabularReportIds()) {
        const auto def = tabularReportFor(id);
        QStringList texts{def->title, def->emptyText};
        for (const auto& c : def->columns)
            texts << c.label;
        for (const auto& t : def->totalsLabels)
            texts << t.second;
        // The texts are translation keys, so each is looked up per language rather than compared.
        for (const QString& key : texts) {
            EXPECT_TRUE(l10n.has(key, u"bn"_s)) << id.toStdString() << " " << key.toStdString();
            EXPECT_TRUE(l10n.has(key, u"en"_s)) << id.toStdString() << " " << key.toStdString();
        }
    }
}
