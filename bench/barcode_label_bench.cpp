// Time to build shop labels as a PDF: 100 A4 labels (five pages) and 100 roll labels,
// from a fresh shape cache (the first print of a screen) and from a warm one (every
// print after it). Run: ./bench/barcode_label_bench
#include "core/ui/fonts.h"
#include "features/inventory/domain/barcode_label_pdf.h"

#include "bench_main.h"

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
} // namespace

static void BM_LabelsColdCache(benchmark::State& state)
{
    const LabelPaper paper = state.range(1) ? LabelPaper::Roll : LabelPaper::A4;
    for (auto _ : state) {
        const QByteArray pdf = BarcodeLabelPdf::build(benchLabel, int(state.range(0)), paper, benchShapes());
        benchmark::DoNotOptimize(pdf.size());
        state.counters["pdf_kb"] = double(pdf.size()) / 1024;
    }
}
BENCHMARK(BM_LabelsColdCache)->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

static void BM_LabelsWarmCache(benchmark::State& state)
{
    const LabelShapes shapes = benchShapes();
    for (auto _ : state)
        benchmark::DoNotOptimize(BarcodeLabelPdf::build(benchLabel, int(state.range(0)), LabelPaper::A4, shapes).size());
}
BENCHMARK(BM_LabelsWarmCache)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return brovan::bench::runBenchmarks<QApplication>(argc, argv, [] { Fonts::registerBundled(); });
}
