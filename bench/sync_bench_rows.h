#pragma once

// Shared by the sync benchmarks: rows as the server sends them (products, contacts,
// sales invoices and leads, snake-case keys and text numbers) beside the final column
// values an applier writes for them, raw inserts of those values, and a watch over the
// UI thread's longest wait.

#include "core/database/db_connection.h"
#include "core/database/table_meta.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QStringList>
#include <QTimer>
#include <ctime>
#include <algorithm>
#include <vector>

namespace brovan::bench {

struct Raw {
    QString table;
    ColumnValues values;
};

struct BenchRow {
    QString table; // the server's table name
    QJsonObject row;
    Raw raw;
};

// Rows with server ids from firstId on; the kind turns with each row.
inline std::vector<BenchRow> benchRows(int count, int firstId)
{
    using namespace Qt::Literals::StringLiterals;
    std::vector<BenchRow> out;
    out.reserve(size_t(count));
    const QDateTime now = QDateTime::currentDateTime();
    for (int n = 0; n < count; ++n) {
        const QString id = QString::number(firstId + n);
        BenchRow b;
        switch (n % 4) {
        case 0:
            b.table = u"products"_s;
            b.row = {{u"id"_s, id}, {u"name"_s, u"Product "_s + id}, {u"sku"_s, u"SKU-"_s + id},
                {u"sale_price"_s, u"120.50"_s}, {u"cost_price"_s, 99.25}, {u"vat_rate"_s, 5}, {u"current_stock"_s, 40},
                {u"track_inventory"_s, true}, {u"unit"_s, u"pcs"_s}};
            b.raw = {b.table, {{u"remote_id"_s, id}, {u"name"_s, u"Product "_s + id}, {u"sku"_s, u"SKU-"_s + id},
                                  {u"sale_price"_s, 120.5}, {u"cost_price"_s, 99.25}, {u"vat_rate"_s, 5.0},
                                  {u"current_stock"_s, 40.0}, {u"track_inventory"_s, true}, {u"unit"_s, u"pcs"_s},
                                  {u"is_synced"_s, true}}};
            break;
        case 1:
            b.table = u"contacts"_s;
            b.row = {{u"id"_s, id}, {u"name"_s, u"Customer "_s + id}, {u"phone"_s, u"01711"_s + id},
                {u"contact_type"_s, u"customer"_s}, {u"opening_balance"_s, u"1500.50"_s}, {u"payment_terms"_s, u"net30"_s},
                {u"area"_s, u"Mirpur"_s}};
            b.raw = {u"customers"_s,
                {{u"remote_id"_s, id}, {u"name"_s, u"Customer "_s + id}, {u"phone"_s, u"01711"_s + id},
                    {u"contact_type"_s, u"customer"_s}, {u"opening_balance"_s, 1500.5},
                    {u"payment_terms"_s, u"Net 30 days"_s}, {u"area_zone"_s, u"Mirpur"_s}, {u"is_synced"_s, true}}};
            break;
        case 2:
            b.table = u"invoices"_s;
            b.row = {{u"id"_s, id}, {u"invoice_number"_s, u"INV-"_s + id}, {u"subtotal"_s, 1000},
                {u"total_amount"_s, u"1050"_s}, {u"paid_amount"_s, 500}, {u"status"_s, u"Partial"_s},
                {u"invoice_date"_s, u"2025-03-05T10:00:00Z"_s}};
            b.raw = {b.table, {{u"remote_id"_s, id}, {u"invoice_number"_s, u"INV-"_s + id}, {u"sub_total"_s, 1000.0},
                                  {u"grand_total"_s, 1050.0}, {u"paid_amount"_s, 500.0}, {u"status"_s, u"Partial"_s},
                                  {u"created_at"_s, now}, {u"is_synced"_s, true}}};
            break;
        default:
            b.table = u"leads"_s;
            b.row = {{u"id"_s, id}, {u"name"_s, u"Lead "_s + id}, {u"phone"_s, u"01811"_s + id},
                {u"estimated_value"_s, u"25000"_s}, {u"stage"_s, u"new"_s}};
            b.raw = {b.table, {{u"remote_id"_s, id}, {u"name"_s, u"Lead "_s + id}, {u"phone"_s, u"01811"_s + id},
                                  {u"estimated_value"_s, 25000.0}, {u"stage"_s, u"new"_s}, {u"is_synced"_s, true}}};
            break;
        }
        out.push_back(std::move(b));
    }
    return out;
}

// The change record of a row, as a change-log page carries it.
inline QJsonObject changeOf(const BenchRow& b)
{
    using namespace Qt::Literals::StringLiterals;
    return {{u"table"_s, b.table}, {u"op"_s, u"U"_s}, {u"rowId"_s, b.row.value(u"id"_s)}, {u"row"_s, b.row}};
}

// Plain INSERTs of the final values (the statements are prepared once and kept).
inline void insertRaw(DbConnection& c, const std::vector<Raw>& rows)
{
    using namespace Qt::Literals::StringLiterals;
    for (const Raw& r : rows) {
        QStringList names, marks;
        QVariantList args;
        for (const auto& [name, value] : r.values) {
            names << name;
            marks << u"?"_s;
            args << value;
        }
        c.execute(u"INSERT INTO "_s + r.table + u" ("_s + names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u')',
            args);
    }
}

// The UI thread's own processor time so far, in nanoseconds.
inline qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The longest stretch the UI thread's event loop went without running its timer, and
// the most processor time the UI thread itself spent inside one stretch. A long stretch
// with little time of its own is the machine handing the thread its core late (a 1 ms
// sleep that returns after 30 ms on a busy virtual machine), not work that held the
// interface.
struct GapWatch {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 lastCpu = 0;
    qint64 worst = 0;
    qint64 worstBusy = 0;
    GapWatch()
    {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 t = clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            worst = std::max(worst, t - last);
            worstBusy = std::max(worstBusy, cpu - lastCpu);
            last = t;
            lastCpu = cpu;
        });
        lastCpu = threadCpuNs();
        clock.start();
        timer.start();
    }
};

// The same watch over an idle second: what the machine's scheduling alone costs.
inline qint64 idleGapNs()
{
    GapWatch idle;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return idle.worst;
}

} // namespace brovan::bench
