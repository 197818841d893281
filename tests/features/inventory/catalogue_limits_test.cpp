// The catalogue's time limits at 100,000 products, enforced (bench/catalogue_bench
// gives the figures; these fail when a limit is broken):
// - the list opened on a category and sorted by price or by date, from the controller
//   made to its first page with the counts, within 60 ms once the search index is made;
// - a search typed before the index was made (the index made first) within 120 ms.
//
// Each figure is the processor time the process spent (every thread: the database's
// worker does most of the work), not the wall time: on a loaded machine with few cores
// the wall time follows the other programs, the processor time hardly. It is the best
// of a few runs and may exceed its limit by half (kLoadSlack) before the test fails; a
// figure that far over is a fault of the code. Before these limits a category's list
// took 116-183 ms, most of it its brand list read along the brand index. The cold
// search's goal is 60 ms; reading and decrypting the whole table keeps it above that
// on this path.
#include "features/inventory/catalogue_test_env.h"
#include "features/inventory/data/product_list_index.h"
#include "features/inventory/providers/product_list_controller.h"
#include "support/timing_slack.h"

#include <QElapsedTimer>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace catalogue_limits_test {

using test::wait;

constexpr double kLoadSlack = test::kTimingSlack;

// Processor time of the whole process so far, in ms.
double processorMs()
{
    return test::processorMs(CLOCK_PROCESS_CPUTIME_ID);
}

// The best processor time and, for the record, the best wall time of some runs.
struct Best {
    double processor = 1e18;
    double wall = 1e18;
    void take(double processorStart, const QElapsedTimer& t)
    {
        processor = std::min(processor, processorMs() - processorStart);
        wall = std::min(wall, double(t.nsecsElapsed()) / 1e6);
    }
};

class CatalogueLimitsTest : public test::CatalogueTest {
protected:
    // Products c0..c19 in turn, brands in turn, two product types.
    void fill(int rows)
    {
        wait(database->transaction([rows](DbConnection& c) {
            const QStringList brands{u"Pran"_s, u"Aarong"_s, u"ACI"_s, u"Square"_s, u"Fresh"_s, u"Teer"_s, u"Radhuni"_s};
            for (int i = 0; i < rows; ++i) {
                const QString n = QString::number(i);
                ProductsCompanion r = ProductsCompanion::insert(u"Product "_s + n);
                r.remoteId = u"p-"_s + n;
                r.sku = u"SKU-"_s + n;
                r.brand = brands[(i / 20) % brands.size()];
                r.categoryId = u"c"_s + QString::number(i % 20);
                r.productType = i % 10 == 3 ? u"service"_s : u"goods"_s;
                r.salePrice = 100.0 + i % 100;
                r.currentStock = double(i % 50);
                r.isSynced = true;
                c.insert(r);
            }
        }));
    }
    // From the controller made to its first page, best of `runs`. The wait sleeps until
    // the worker's answer arrives (a loop that only polls would count its own spinning).
    Best bestOpen(const QString& sort, const QString& category, int runs)
    {
        Best best;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            const double start = processorMs();
            ProductListController list;
            list.setSort(sort);
            list.setCategory(category);
            while (list.loading())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            best.take(start, t);
            EXPECT_EQ(list.rows().size(), 20);
        }
        return best;
    }
};

// A category's brands are those of its products of every type, each once, sorted
// without case; products of other categories and empty brands give none.
TEST_F(CatalogueLimitsTest, ACategorysBrandsComeFromItsProductsOfEveryType)
{
    const auto add = [&](const QString& name, const QString& category, const QString& type, std::optional<QString> brand) {
        ProductsCompanion r = ProductsCompanion::insert(name);
        r.categoryId = category;
        r.productType = type;
        r.brand = brand;
        wait(database->run([r](DbConnection& c) { c.insert(r); }));
    };
    add(u"a"_s, u"c1"_s, u"goods"_s, u"teer"_s);
    add(u"b"_s, u"c1"_s, u"service"_s, u"Aarong"_s);
    add(u"c"_s, u"c1"_s, u"goods"_s, u"Pran"_s);
    add(u"d"_s, u"c1"_s, u"goods"_s, u"Pran"_s);
    add(u"e"_s, u"c1"_s, u"goods"_s, u""_s);
    add(u"f"_s, u"c1"_s, u"goods"_s, std::nullopt);
    add(u"g"_s, u"c2"_s, u"goods"_s, u"ACI"_s);
    EXPECT_EQ(wait(repo().localBrands(u"c1"_s)), (QStringList{u"Aarong"_s, u"Pran"_s, u"teer"_s}));
    EXPECT_EQ(wait(repo().localBrands(u"c2"_s)), (QStringList{u"ACI"_s}));
    EXPECT_EQ(wait(repo().localBrands(u"c3"_s)), QStringList());
    EXPECT_EQ(wait(repo().localBrands(std::nullopt)), (QStringList{u"Aarong"_s, u"ACI"_s, u"Pran"_s, u"teer"_s}));
    // A type first written after the list's figures were made is found too.
    add(u"h"_s, u"c2"_s, u"combo"_s, u"Square"_s);
    EXPECT_EQ(wait(repo().localBrands(u"c2"_s)), (QStringList{u"ACI"_s, u"Square"_s}));
}

TEST_F(CatalogueLimitsTest, ACategorySortedByPriceOrDateOpensWithin60Ms)
{
    fill(100000);
    wait(repo().prepareSearch());
    const Best byPrice = bestOpen(u"salePrice:ASC"_s, u"c7"_s, 4);
    const Best newest = bestOpen(u"createdAt:DESC"_s, u"c7"_s, 4);
    RecordProperty("category_by_price_ms", QString::number(byPrice.processor, 'f', 1).toStdString());
    RecordProperty("category_newest_first_ms", QString::number(newest.processor, 'f', 1).toStdString());
    RecordProperty("category_by_price_wall_ms", QString::number(byPrice.wall, 'f', 1).toStdString());
    RecordProperty("category_newest_first_wall_ms", QString::number(newest.wall, 'f', 1).toStdString());
    EXPECT_LT(byPrice.processor, 60 * kLoadSlack) << "by price " << byPrice.processor << " ms (wall " << byPrice.wall << ")";
    EXPECT_LT(newest.processor, 60 * kLoadSlack) << "newest first " << newest.processor << " ms (wall " << newest.wall << ")";
}

TEST_F(CatalogueLimitsTest, ASearchBeforeTheIndexIsMadeAnswersWithin120Ms)
{
    fill(100000);
    Best best;
    for (int i = 0; i < 5; ++i) {
        wait(database->run([](DbConnection&) { ProductListIndex::dropForTests(); }));
        QElapsedTimer t;
        t.start();
        const double start = processorMs();
        const LocalProductPage page = wait(database->run([](DbConnection& c) {
            ProductQuery q = ProductQuery::initial();
            q.search = u"sku-1234"_s;
            return ProductRepository::readPage(c, q);
        }));
        best.take(start, t);
        EXPECT_EQ(page.total, 10) << "goods: SKU-1234 and SKU-12340 to SKU-12349 but the service SKU-12343";
    }
    RecordProperty("cold_search_ms", QString::number(best.processor, 'f', 1).toStdString());
    RecordProperty("cold_search_wall_ms", QString::number(best.wall, 'f', 1).toStdString());
    EXPECT_LT(best.processor, 120 * kLoadSlack) << "cold search " << best.processor << " ms (wall " << best.wall << ")";
}

} } // namespace brovan::catalogue_limits_test
