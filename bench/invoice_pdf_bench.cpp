// Time to build the A4 invoice of a 30-line sale in Bengali (every line's name and
// quantity shaped, the page laid out and written). Run: ./bench/invoice_pdf_bench
#include "core/l10n/localization.h"
#include "core/export/pdf_text.h"
#include "core/ui/fonts.h"
#include "features/sales/data/receipt_builder.h"

#include "bench_main.h"
#include "bench_pdf.h"
#include "bench_ratio.h"

#include <QApplication>
#include <QCoroTask>
#include <benchmark/benchmark.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

// Builds one made-up sale and its shop settings in memory, then times buildInvoicePdf on them
// against a plain drawing of the texts. The benchmark's argument sets the number of lines, and the
// language is switched to Bengali before anything is built. main supplies the offscreen platform
// and the font registration.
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
    // The baseline: the page's texts (shop, customer, each line's name, quantity, price
    // and total, the totals) drawn as plain QPainter text.
    QList<QStringList> plain{{s.companyName, s.phone.value_or(QString()), s.address.value_or(QString())}, {u"মিরপুর ১০"_s, u"রহিম উদ্দিন"_s, u"01712345678"_s},
        {inv.invoiceNumber, inv.createdAt.toString()}};
    for (const InvoiceItem& it : items)
        plain << QStringList{it.productName, QString::number(it.quantity), QString::number(it.unitPrice),
            QString::number(it.total)};
    plain << QStringList{QString::number(inv.subTotal), QString::number(inv.grandTotal)};
    // Kept outside the timed function so the size of the last PDF can be reported after the turns
    // end.
    QByteArray pdf;
    bench::inTurns(state, "invoice PDF, 30 Bengali lines", "the same texts as plain QPainter text", 3.0,
        [&] { pdf = QCoro::waitFor(buildInvoicePdf(u"মিরপুর ১০"_s, u"রহিম উদ্দিন"_s, u"01712345678"_s, inv, items, s)); },
        [&] { benchmark::DoNotOptimize(bench::plainPdf(plain, QString::fromLatin1(Fonts::bengaliFamily)).size()); });
    state.counters["pdf_kb"] = double(pdf.size()) / 1024;
    state.counters["pages"] = InvoicePdf::lastPageCount();
}
BENCHMARK(BM_InvoicePdfBengali30Lines)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

int main(int argc, char** argv)
{
    // Must be set before the QApplication exists, since Qt picks its platform plugin while
    // constructing it; offscreen lets the run go without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Passed as a callback because no QApplication exists yet at this point, and Qt's font
    // database needs one.
    return brovan::bench::runBenchmarks<QApplication>(argc, argv, [] {
        Fonts::registerBundled();
        PdfText::registerInkFonts();
    });
}
