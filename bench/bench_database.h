#pragma once

// A database file of its own for each measurement: a new scope names a new file.

#include "core/database/app_database.h"
#include "core/database/db_scope.h"
#include "platform/platform.h"
#include "bench_ratio.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

namespace brovan::bench {

inline std::unique_ptr<AppDatabase> openFreshDatabase(int serial)
{
    using namespace Qt::Literals::StringLiterals;
    const QString tenant = u"bench-"_s + QString::number(serial);
    setDbScopeInputsSource([tenant] { return DbScopeInputs{u"https://bench.test/api"_s, tenant}; });
    auto db = std::make_unique<AppDatabase>();
    QCoro::waitFor(db->ensureOpen());
    return db;
}

// A folder removed when the process ends, for a measurement's environment that is never
// destroyed (the database it installs lives to the end of the process): an open file
// goes with it all the same, and no run leaves its files behind.
inline void removeAtExit(const QString& folder)
{
    static std::vector<QString> folders;
    static const struct Remover {
        ~Remover()
        {
            for (const QString& f : folders)
                QDir(f).removeRecursively();
        }
    } remover;
    folders.push_back(folder);
}

// Platform services of a measurement: folders under dir, secrets and preferences in
// memory.
inline void prepareBenchPlatform(const QString& dir)
{
    Platform::setDirectories(Directories::under(dir));
    Platform::directories().ensureExist();
    Platform::setSecureStorage(std::make_shared<MemorySecureStorage>());
    Platform::setPreferences(std::make_shared<MemoryPreferences>());
}

// A write through a repository against the same rows written raw, in turns in the same
// run: writeThrough(serial) and writeRaw(serial) each do one write and wait for it. The
// counters give both medians and 95th percentiles in milliseconds and their ratios; the
// benchmark fails when the ratio of the medians is above `goal`.
template <class Through, class Raw>
void measureAgainstRaw(benchmark::State& state, const std::string& what, double goal, Through writeThrough, Raw writeRaw)
{
    std::vector<double> throughMs, rawMs;
    int serial = 0;
    for (auto _ : state) {
        ++serial;
        QElapsedTimer t;
        t.start();
        writeThrough(serial);
        throughMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        writeRaw(serial);
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = medianOf(throughMs);
    state.counters["raw_median_ms"] = medianOf(rawMs);
    state.counters["p95_ms"] = p95Of(throughMs);
    state.counters["raw_p95_ms"] = p95Of(rawMs);
    state.counters["ratio_median"] = medianOf(throughMs) / std::max(1e-9, medianOf(rawMs));
    state.counters["ratio_p95"] = p95Of(throughMs) / std::max(1e-9, p95Of(rawMs));
    checkRatio(state, what, medianOf(throughMs), "the same rows written raw", medianOf(rawMs), goal);
}

} // namespace brovan::bench
