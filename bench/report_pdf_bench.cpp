// Time to turn a report of Bengali rows into a PDF: every text laid out, shaped and
// written as text of the embedded fonts, on a worker. Run: ./bench/report_pdf_bench
#include "core/export/report_actions_controller.h"
#include "core/export/report_pdf.h"
#include "features/hr/providers/hr_reports_controller.h"
#include "core/export/pdf_text.h"
#include "core/ui/fonts.h"

#include "bench_main.h"
#include "bench_pdf.h"
#include "bench_ratio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

// Builds report documents, turns them into PDFs and compares the time with plainReport(), which
// draws the title, header and rows through QPainter. Sample rows come from report() for two of the
// benchmarks and from the HR screen's variant data for the third. reportPdfBytes takes a document
// through the whole path, while renderReportPdf is given one that prepareReport has already been
// over. The fonts have to be registered before the drawing starts, which main() arranges through
// the callback it passes on.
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

// The baseline: the title, header and every row drawn as plain QPainter text, 40 rows a
// page.
static QByteArray plainReport(const ReportDoc& doc)
{
    // The title goes in as a row with a single cell, followed by the column names, so the drawing
    // code is handed nothing but rows.
    QList<QStringList> rows{{doc.title}, doc.columns};
    for (const auto& r : doc.rows)
        rows << r;
    return bench::plainPdf(rows, QString::fromLatin1(Fonts::bengaliFamily));
}

static void BM_BengaliReportPdf(benchmark::State& state)
{
    const ReportDoc doc = report(int(state.range(0)));
    // Kept outside the timed callbacks so that the last PDF's size can be reported after the runs.
    QByteArray pdf;
    bench::inTurns(state, "report PDF, 2,000 Bengali rows", "the same texts as plain QPainter text", 2.0,
        [&] { pdf = QCoro::waitFor(reportPdfBytes(doc)); },
        [&] { benchmark::DoNotOptimize(plainReport(doc).size()); });
    state.counters["pdf_kb"] = double(pdf.size()) / 1024;
}
BENCHMARK(BM_BengaliReportPdf)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The HR salary register as its screen hands it over: 2,000 employees with Bengali
// names, built through the screen's own document and then made into a PDF.
static void BM_SalaryRegisterPdf(benchmark::State& state)
{
    QVariantList rows;
    for (int i = 0; i < int(state.range(0)); ++i)
        rows << QVariantMap{{u"employeeNumber"_s, u"EMP-%1"_s.arg(1000 + i)}, {u"name"_s, u"কর্মী নং %1 রহমান"_s.arg(i)},
            {u"department"_s, i % 2 ? u"বিক্রয়"_s : u"গুদাম"_s}, {u"gross"_s, 14000.0 + i}, {u"netSalary"_s, 13300.0 + i}};
    const QVariantMap value{{u"rows"_s, rows}, {u"gross"_s, 2.9e7}, {u"netSalary"_s, 2.75e7}, {u"incomeTax"_s, 0.0},
        {u"providentFund"_s, 1.4e6}};
    // Built once for the baseline alone, so the plain side is timed on drawing and not on making
    // the document.
    const ReportDoc once = ReportActionsController::docFromVariant(HrReportsController::documentOf(0, value, u"১১/২০২৬"_s));
    std::vector<double> ms, plainMs;
    for (auto _ : state) {
        plainMs.push_back(bench::msOf([&] { benchmark::DoNotOptimize(plainReport(once).size()); }));
        QElapsedTimer t;
        t.start();
        // Made again inside the clock: the sample runs from the screen's variant data to the
        // finished bytes.
        const ReportDoc doc = ReportActionsController::docFromVariant(HrReportsController::documentOf(0, value, u"১১/২০২৬"_s));
        const QByteArray pdf = QCoro::waitFor(reportPdfBytes(doc));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(pdf.size());
        // BROVAN_BENCH_PDF_OUT keeps the last file, to look at its pages.
        if (const QString out = qEnvironmentVariable("BROVAN_BENCH_PDF_OUT"); !out.isEmpty()) {
            // The sample is already taken here, so writing the file doesn't count; if the file
            // can't be opened, the run goes on without it.
            QFile f(out);
            if (f.open(QIODevice::WriteOnly))
                f.write(pdf);
        }
        state.counters["pdf_kb"] = double(pdf.size()) / 1024;
    }
    bench::checkRatio(state, "salary register PDF, 2,000 employees", bench::medianOf(ms),
        "the same texts as plain QPainter text", bench::medianOf(plainMs), 2.0);
}
BENCHMARK(BM_SalaryRegisterPdf)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

static void BM_LayoutOnly(benchmark::State& state)
{
    const ReportDoc base = report(int(state.range(0)));
    // Done before the clock starts, so that only layout and writing are measured. The plain side
    // still draws from the unprepared report, and the ratio passed is 1.0 where the other
    // benchmarks pass 2.0.
    const ReportDoc doc = prepareReport(base);
    bench::inTurns(state, "report laid out and written, 2,000 rows", "the whole report as plain QPainter text", 1.0,
        [&] { benchmark::DoNotOptimize(renderReportPdf(doc).size()); },
        [&] { benchmark::DoNotOptimize(plainReport(base).size()); });
}
BENCHMARK(BM_LayoutOnly)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Passed as a callback because no application object exists yet at this point.
    return brovan::bench::runBenchmarks<QApplication>(argc, argv, [] {
        Fonts::registerBundled();
        PdfText::registerInkFonts();
    });
}
