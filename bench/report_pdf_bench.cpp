// Time to turn a report of Bengali rows into a PDF: shaping on the calling thread,
// then the PDF assembled on a worker. Run: ./bench/report_pdf_bench
#include "core/export/report_pdf.h"
#include "core/ui/fonts.h"

#include "bench_main.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

static ReportDoc report(int rows)
{
    ReportDoc doc;
    doc.title = u"দৈনিক বিক্রয় প্রতিবেদন"_s;
    doc.columns = {u"তারিখ"_s, u"ইনভয়েস"_s, u"গ্রাহক"_s, u"পণ্য"_s, u"মোট"_s};
    for (int i = 0; i < rows; ++i)
        doc.rows.append({u"০৫-০৩-২০২৫"_s, u"INV-K7-%1"_s.arg(10000000 + i), u"গ্রাহক নং %1"_s.arg(i),
            u"মিনিকেট চাল %1 কেজি"_s.arg(i % 50), u"৳%1.00"_s.arg(100 + i)});
    doc.summary = {{u"মোট বিক্রয়"_s, u"৳১২,৩৪,৫৬৭.৫০"_s}};
    return doc;
}

static void BM_BengaliReportPdf(benchmark::State& state)
{
    const ReportDoc doc = report(int(state.range(0)));
    for (auto _ : state) {
        const QByteArray pdf = QCoro::waitFor(reportPdfBytes(doc));
        benchmark::DoNotOptimize(pdf.size());
        state.counters["pdf_kb"] = double(pdf.size()) / 1024;
    }
}
BENCHMARK(BM_BengaliReportPdf)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

static void BM_ShapeOnly(benchmark::State& state)
{
    const ReportDoc doc = report(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(shapeReportTexts(doc).size());
}
BENCHMARK(BM_ShapeOnly)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

static void BM_LayoutOnly(benchmark::State& state)
{
    const ReportDoc base = report(int(state.range(0)));
    const ReportDoc doc = base.withShaped(shapeReportTexts(base));
    for (auto _ : state)
        benchmark::DoNotOptimize(renderReportPdf(doc).size());
}
BENCHMARK(BM_LayoutOnly)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return brovan::bench::runBenchmarks<QApplication>(argc, argv, [] { Fonts::registerBundled(); });
}
