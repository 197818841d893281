// Time to build the A4 invoice of a 30-line sale in Bengali (every line's name and
// quantity shaped, the page laid out and written). Run: ./bench/invoice_pdf_bench
#include "core/l10n/localization.h"
#include "core/ui/fonts.h"
#include "features/sales/data/receipt_builder.h"

#include "bench_main.h"

#include <QApplication>
#include <QCoroTask>
#include <benchmark/benchmark.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

static void BM_InvoicePdfBengali30Lines(benchmark::State& state)
{
    Localization::instance().setLanguage(u"bn"_s);
    Invoice inv;
    inv.invoiceNumber = u"INV-K7-20260416"_s;
    inv.createdAt = QDateTime(QDate(2026, 4, 16), QTime(11, 0));
    std::vector<InvoiceItem> items;
    for (int i = 1; i <= int(state.range(0)); ++i) {
        InvoiceItem it;
        it.productName = u"মিনিকেট চাল %1 কেজি"_s.arg(i);
        it.quantity = i % 4 == 0 ? 2.5 : i;
        it.unitPrice = 60 + i;
        it.total = it.quantity * it.unitPrice;
        inv.subTotal += it.total;
        items.push_back(it);
    }
    inv.grandTotal = inv.subTotal * 1.05;
    AppSetting s;
    s.companyName = u"করিম ট্রেডার্স"_s;
    s.phone = u"01711000000"_s;
    s.address = u"১২ স্টেশন রোড, ঢাকা"_s;
    for (auto _ : state) {
        const QByteArray pdf = QCoro::waitFor(buildInvoicePdf(u"মিরপুর ১০"_s, u"রহিম উদ্দিন"_s, u"01712345678"_s, inv, items, s));
        state.counters["pdf_kb"] = double(pdf.size()) / 1024;
        state.counters["pages"] = InvoicePdf::lastPageCount();
    }
}
BENCHMARK(BM_InvoicePdfBengali30Lines)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return brovan::bench::runBenchmarks<QApplication>(argc, argv, [] { Fonts::registerBundled(); });
}
