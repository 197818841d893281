// Time to build shop labels as a PDF: 100 A4 labels (five pages) and 100 roll labels,
// from a fresh shape cache (the first print of a screen) and from a warm one (every
// print after it). Run: ./bench/barcode_label_bench
#include "core/ui/fonts.h"
#include "features/inventory/domain/barcode_label_pdf.h"

#include "bench_main.h"
#include "bench_pdf.h"
#include "bench_ratio.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {
const BarcodeLabel benchLabel{u"সয়াবিন তেল ৫ লিটার"_s, u"2010007919007"_s, u"৳870"_s};

LabelShapes benchShapes()
{
    LabelShapes shapes;
    BarcodeLabelPdf::preShape(shapes, benchLabel.name, BarcodeLabelPdf::nameSize);
    BarcodeLabelPdf::preShape(shapes, benchLabel.price, BarcodeLabelPdf::priceSize, true);
    return shapes;
}
// The baseline: each label's name, digits and price drawn as plain QPainter text (no
// bars), twenty labels an A4 page or one a roll page.
QByteArray plainLabels(int count, LabelPaper paper)
{
    const QList<QStringList> rows(count, QStringList{benchLabel.name, benchLabel.value, benchLabel.price});
    return bench::plainPdf(rows, QString::fromLatin1(Fonts::bengaliFamily), paper == LabelPaper::Roll ? 1 : 20);
}
} // namespace

static void BM_LabelsColdCache(benchmark::State& state)
{
    const LabelPaper paper = state.range(1) ? LabelPaper::Roll : LabelPaper::A4;
    QByteArray pdf;
    bench::inTurns(state, paper == LabelPaper::Roll ? "100 roll labels, cold shapes" : "100 A4 labels, cold shapes",
        "the same texts as plain QPainter text", 2.0,
        [&] { pdf = BarcodeLabelPdf::build(benchLabel, int(state.range(0)), paper, benchShapes()); },
        [&] { benchmark::DoNotOptimize(plainLabels(int(state.range(0)), paper).size()); });
    state.counters["pdf_kb"] = double(pdf.size()) / 1024;
}
BENCHMARK(BM_LabelsColdCache)->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

static void BM_LabelsWarmCache(benchmark::State& state)
{
    const LabelShapes shapes = benchShapes();
    bench::inTurns(state, "100 A4 labels, warm shapes", "the same texts as plain QPainter text", 2.0,
        [&] { benchmark::DoNotOptimize(BarcodeLabelPdf::build(benchLabel, int(state.range(0)), LabelPaper::A4, shapes).size()); },
        [&] { benchmark::DoNotOptimize(plainLabels(int(state.range(0)), LabelPaper::A4).size()); });
}
BENCHMARK(BM_LabelsWarmCache)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return brovan::bench::runBenchmarks<QApplication>(argc, argv, [] { Fonts::registerBundled(); });
}
