// Speed of applying the change log: 100 pages of 500 changes (products, contacts, sales
// invoices and leads, as the server sends them, snake-case keys and text numbers), each
// page in one transaction on the database worker, beside raw inserts of the same rows
// (their final column values, prepared statements, one transaction per page) into a
// fresh file of the same schema in the same run. The UI thread's longest wait between
// two timer ticks is watched meanwhile.
#include "core/database/app_database.h"
#include "core/database/db_scope.h"
#include "core/sync/change_applier_registry.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

constexpr int pages = 100;
constexpr int pageSize = 500;

struct Raw {
    QString table;
    ColumnValues values;
};

struct Page {
    std::vector<QJsonObject> changes;
    std::vector<Raw> raw;
};

std::vector<Page> makePages()
{
    std::vector<Page> out(pages);
    const QDateTime now = QDateTime::currentDateTime();
    for (int p = 0; p < pages; ++p) {
        for (int i = 0; i < pageSize; ++i) {
            const int n = p * pageSize + i;
            const QString id = QString::number(100000 + n);
            QJsonObject row;
            QString table;
            Raw raw;
            switch (n % 4) {
            case 0:
                table = u"products"_s;
                row = {{u"id"_s, id}, {u"name"_s, u"Product "_s + id}, {u"sku"_s, u"SKU-"_s + id},
                    {u"sale_price"_s, u"120.50"_s}, {u"cost_price"_s, 99.25}, {u"vat_rate"_s, 5},
                    {u"current_stock"_s, 40}, {u"track_inventory"_s, true}, {u"unit"_s, u"pcs"_s}};
                raw = {table, {{u"remote_id"_s, id}, {u"name"_s, u"Product "_s + id}, {u"sku"_s, u"SKU-"_s + id},
                                  {u"sale_price"_s, 120.5}, {u"cost_price"_s, 99.25}, {u"vat_rate"_s, 5.0},
                                  {u"current_stock"_s, 40.0}, {u"track_inventory"_s, true}, {u"unit"_s, u"pcs"_s},
                                  {u"is_synced"_s, true}}};
                break;
            case 1:
                table = u"contacts"_s;
                row = {{u"id"_s, id}, {u"name"_s, u"Customer "_s + id}, {u"phone"_s, u"01711"_s + id},
                    {u"contact_type"_s, u"customer"_s}, {u"opening_balance"_s, u"1500.50"_s},
                    {u"payment_terms"_s, u"net30"_s}, {u"area"_s, u"Mirpur"_s}};
                raw = {u"customers"_s,
                    {{u"remote_id"_s, id}, {u"name"_s, u"Customer "_s + id}, {u"phone"_s, u"01711"_s + id},
                        {u"contact_type"_s, u"customer"_s}, {u"opening_balance"_s, 1500.5},
                        {u"payment_terms"_s, u"Net 30 days"_s}, {u"area_zone"_s, u"Mirpur"_s}, {u"is_synced"_s, true}}};
                break;
            case 2:
                table = u"invoices"_s;
                row = {{u"id"_s, id}, {u"invoice_number"_s, u"INV-"_s + id}, {u"subtotal"_s, 1000},
                    {u"total_amount"_s, u"1050"_s}, {u"paid_amount"_s, 500}, {u"status"_s, u"Partial"_s},
                    {u"invoice_date"_s, u"2025-03-05T10:00:00Z"_s}};
                raw = {table, {{u"remote_id"_s, id}, {u"invoice_number"_s, u"INV-"_s + id}, {u"sub_total"_s, 1000.0},
                                  {u"grand_total"_s, 1050.0}, {u"paid_amount"_s, 500.0}, {u"status"_s, u"Partial"_s},
                                  {u"created_at"_s, now}, {u"is_synced"_s, true}}};
                break;
            default:
                table = u"leads"_s;
                row = {{u"id"_s, id}, {u"name"_s, u"Lead "_s + id}, {u"phone"_s, u"01811"_s + id},
                    {u"estimated_value"_s, u"25000"_s}, {u"stage"_s, u"new"_s}};
                raw = {table, {{u"remote_id"_s, id}, {u"name"_s, u"Lead "_s + id}, {u"phone"_s, u"01811"_s + id},
                                  {u"estimated_value"_s, 25000.0}, {u"stage"_s, u"new"_s}, {u"is_synced"_s, true}}};
                break;
            }
            out[size_t(p)].changes.push_back(
                {{u"table"_s, table}, {u"op"_s, u"U"_s}, {u"rowId"_s, id}, {u"row"_s, row}});
            out[size_t(p)].raw.push_back(std::move(raw));
        }
    }
    return out;
}

struct Env {
    QTemporaryDir dir;
    int n = 0;
    std::vector<Page> data = makePages();
    Env()
    {
        Platform::setDirectories(Directories::under(dir.path()));
        Platform::directories().ensureExist();
        Platform::setSecureStorage(std::make_shared<MemorySecureStorage>());
        Platform::setPreferences(std::make_shared<MemoryPreferences>());
    }
    std::unique_ptr<AppDatabase> fresh()
    {
        const QString tenant = u"bench-"_s + QString::number(++n);
        setDbScopeInputsSource([tenant] { return DbScopeInputs{u"https://bench.test/api"_s, tenant}; });
        auto db = std::make_unique<AppDatabase>();
        QCoro::waitFor(db->ensureOpen());
        return db;
    }
};

Env& env()
{
    static Env e;
    return e;
}

// The longest stretch the UI thread's event loop went without running its timer.
struct GapWatch {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    GapWatch()
    {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 t = clock.nsecsElapsed();
            worst = std::max(worst, t - last);
            last = t;
        });
        clock.start();
        timer.start();
    }
};

void BM_ApplyPagesBesideRawInserts(benchmark::State& state)
{
    const ChangeApplierRegistry registry = coreChangeAppliers();
    double applySeconds = 0;
    double rawSeconds = 0;
    qint64 worstGapNs = 0;
    // The same watch over an idle second: what the machine's scheduling alone costs.
    qint64 idleGapNs = 0;
    {
        GapWatch idle;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        idleGapNs = idle.worst;
    }
    for (auto _ : state) {
        auto applied = env().fresh();
        auto raw = env().fresh();
        GapWatch gap;
        QElapsedTimer t;
        t.start();
        size_t failures = 0;
        for (const Page& page : env().data)
            failures += QCoro::waitFor(applied->transaction([&registry, &page](DbConnection& c) {
                return applyChanges(c, registry, page.changes);
            })).size();
        applySeconds += double(t.nsecsElapsed()) / 1e9;
        worstGapNs = std::max(worstGapNs, gap.worst);
        if (failures)
            state.SkipWithError("a change failed");

        t.restart();
        for (const Page& page : env().data)
            QCoro::waitFor(raw->transaction([&page](DbConnection& c) {
                for (const Raw& r : page.raw) {
                    QStringList names, marks;
                    QVariantList args;
                    for (const auto& [name, value] : r.values) {
                        names << name;
                        marks << u"?"_s;
                        args << value;
                    }
                    c.execute(u"INSERT INTO "_s + r.table + u" ("_s + names.join(u", "_s) + u") VALUES ("_s
                            + marks.join(u", "_s) + u')',
                        args);
                }
            }));
        rawSeconds += double(t.nsecsElapsed()) / 1e9;
    }
    const double rows = double(pages * pageSize) * double(state.iterations());
    state.counters["apply_rows/s"] = rows / applySeconds;
    state.counters["raw_rows/s"] = rows / rawSeconds;
    state.counters["apply_vs_raw_%"] = 100.0 * rawSeconds / applySeconds;
    state.counters["ui_max_gap_ms"] = double(worstGapNs) / 1e6;
    state.counters["ui_idle_max_gap_ms"] = double(idleGapNs) / 1e6;
}

} // namespace

BENCHMARK(BM_ApplyPagesBesideRawInserts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
