// The time limits of stock control, enforced (bench/stock_bench and
// bench/barcode_label_bench give the figures; these fail when a limit is broken):
// - a 100-line adjustment through the store within 2x the same rows written raw in one
//   transaction, in the same run;
// - a keystroke of the movement filter over 200,000 movements within 16 ms, and a new
//   delivery of them on the interface thread within the same frame, both counted as the
//   processor time of the thread that runs them (the interface thread's own work; its
//   wall time on a busy machine with few cores is the other programs' turns);
// - 100 A4 labels built in under 1 s.
//
// Slack for a shared, loaded machine: each figure is the best of a few runs (the run
// the machine disturbed least; the filter's is the median keystroke of a typed word),
// and it may exceed the limit by half (kLoadSlack) before the test fails. A figure
// that far over is a fault of the code, not of the load: on a lightly loaded machine
// the figures are about 1.2x, 4 ms, 7 ms and 10 ms.
// The raw writes the store is measured against, shared with the benchmark.
#include "../../../../bench/stock_raw_writes.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/inventory/domain/barcode_label_pdf.h"
#include "features/inventory/providers/stock_provider.h"
#include "support/timing_slack.h"

#include <QElapsedTimer>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace stock_limits_test {

using test::wait;

constexpr double kLoadSlack = test::kTimingSlack;

double bestOf(int runs, const std::function<void()>& run)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// The processor time one run takes on this thread, in ms.
double threadMsOf(const std::function<void()>& run)
{
    const double start = test::processorMs(CLOCK_THREAD_CPUTIME_ID);
    run();
    return test::processorMs(CLOCK_THREAD_CPUTIME_ID) - start;
}

class StockLimitsTest : public test::CatalogueTest { };

TEST_F(StockLimitsTest, AHundredLineAdjustmentWithinTwiceTheRawWrites)
{
    wait(database->transaction([](DbConnection& c) {
        for (int i = 1; i <= 100; ++i)
            c.execute(u"INSERT INTO products (id, name, current_stock, remote_id) VALUES (?, ?, 50, ?)"_s,
                {i, u"পণ্য Product "_s + QString::number(i), u"p-"_s + QString::number(i)});
    }));
    std::vector<StockAdjustmentItemsCompanion> lines;
    for (int i = 1; i <= 100; ++i)
        lines.push_back(StockAdjustmentItemsCompanion::insert(0, i, u"পণ্য Product "_s + QString::number(i), 50, 1,
            i % 2 ? u"increase"_s : u"decrease"_s));
    int n = 0;
    const auto store = [&] {
        const QString number = u"ADJ-S-"_s + QString::number(++n);
        wait(database->run([&](DbConnection& c) {
            return StockRepository::createAdjustmentWithItems(c, StockAdjustmentsCompanion::insert(number, u"correction"_s), lines);
        }));
    };
    const auto raw = [&] {
        const QString number = u"ADJ-R-"_s + QString::number(++n);
        wait(database->transaction([&](DbConnection& c) { bench::rawAdjustmentWrites(c, number, 100); }));
    };
    // Taken in turns, so that a burst of load falls on both alike.
    double bestStore = 1e18, bestRaw = 1e18;
    for (int round = 0; round < 8; ++round) {
        bestStore = std::min(bestStore, bestOf(1, store));
        bestRaw = std::min(bestRaw, bestOf(1, raw));
    }
    RecordProperty("store_ms", QString::number(bestStore, 'f', 2).toStdString());
    RecordProperty("raw_ms", QString::number(bestRaw, 'f', 2).toStdString());
    EXPECT_LT(bestStore, 2 * bestRaw * kLoadSlack) << "store " << bestStore << " ms, raw " << bestRaw << " ms";
}

TEST_F(StockLimitsTest, TheMovementFilterKeepsUpWithTypingOver200000Rows)
{
    // Built in memory: what is measured is the controller's side, not the read.
    FoldedMovements delivery;
    for (int i = 0; i < 200000; ++i) {
        StockMovement m;
        m.id = i + 1;
        m.productName = u"পণ্য Product "_s + QString::number(1 + i % 100);
        m.movementType = i % 3 ? u"out"_s : u"in"_s;
        m.referenceType = i % 3 ? u"invoice"_s : u"grn"_s;
        m.referenceNo = (i % 3 ? u"INV-"_s : u"GRN-"_s) + QString::number(100000 + i);
        m.quantity = 1 + i % 5;
        m.stockBefore = 10;
        m.stockAfter = 9;
        delivery.append(std::move(m));
    }

    StockMovementListController ctl;
    ctl.search(u"inv-12"_s);
    // A delivery as the worker hands it over: rows and texts folded there.
    double deliveryMs = 1e18;
    for (int i = 0; i < 3; ++i) {
        FoldedMovements copy = delivery;
        deliveryMs = std::min(deliveryMs, threadMsOf([&] { ctl.setFolded(std::move(copy)); }));
    }
    ASSERT_EQ(ctl.total(), 200000);
    ASSERT_EQ(ctl.count(), 6667) << "INV-12xxxx: 10,000 numbers, a third of them GRN";

    ctl.search(QString());
    const QString typed = u"inv-1234"_s;
    std::vector<double> keystrokes;
    for (int round = 0; round < 4; ++round)
        for (qsizetype k = 1; k <= typed.size(); ++k)
            keystrokes.push_back(threadMsOf([&] { ctl.search(typed.left(k)); }));
    std::nth_element(keystrokes.begin(), keystrokes.begin() + qsizetype(keystrokes.size() / 2), keystrokes.end());
    const double median = keystrokes[keystrokes.size() / 2];
    RecordProperty("keystroke_median_ms", QString::number(median, 'f', 2).toStdString());
    RecordProperty("delivery_ms", QString::number(deliveryMs, 'f', 2).toStdString());
    EXPECT_LT(median, 16 * kLoadSlack) << "median keystroke " << median << " ms";
    EXPECT_LT(deliveryMs, 16 * kLoadSlack) << "delivery on the interface thread " << deliveryMs << " ms";
}

TEST_F(StockLimitsTest, AHundredA4LabelsBuildInUnderASecond)
{
    const BarcodeLabel label{u"সয়াবিন তেল ৫ লিটার"_s, u"2010007919007"_s, u"৳870"_s};
    QByteArray pdf;
    // From a fresh shape cache each time: the first print of a screen.
    const double ms = bestOf(3, [&] {
        LabelShapes shapes;
        BarcodeLabelPdf::preShape(shapes, label.name, BarcodeLabelPdf::nameSize);
        BarcodeLabelPdf::preShape(shapes, label.price, BarcodeLabelPdf::priceSize, true);
        pdf = BarcodeLabelPdf::build(label, 100, LabelPaper::A4, shapes);
    });
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    RecordProperty("labels_ms", QString::number(ms, 'f', 1).toStdString());
    EXPECT_LT(ms, 1000 * kLoadSlack) << "100 A4 labels in " << ms << " ms";
}

} } // namespace brovan::stock_limits_test
