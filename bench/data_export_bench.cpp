// The user's data export over real HTTP from the loopback stand-in: a body of 200 MB
// (BROVAN_EXPORT_BENCH_MB to change it) downloaded through the shared client and saved
// where the save dialog points, beside a bare QNetworkAccessManager download of the same
// bytes straight into a file, in the same run. Reports both times, their ratio and the
// peak resident memory each added (the kernel's high-water mark, reset before each run).
#include "core/auth/token_store.h"
#include "core/network/api_client.h"
#include "core/network/api_config.h"
#include "features/settings/providers/data_pages_controllers.h"
#include "platform/file_dialogs.h"
#include "support/test_platform.h"
#include "support/test_server.h"
#include "bench_main.h"
#include "bench_ratio.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>
#include <fstream>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

// A variable that is unset, not a number, zero or negative falls back to 200, since Qt's reader
// gives 0 for the first two.
qint64 exportBenchMb()
{
    const int mb = qEnvironmentVariableIntValue("BROVAN_EXPORT_BENCH_MB");
    return mb > 0 ? mb : 200;
}

// Resident high-water mark in KiB; resetting it needs Linux's clear_refs.
long peakKib()
{
    // The kernel writes the line as a label, padding, a number and "kB"; stol skips the padding
    // and stops at the unit. Without such a line the result is 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}
// Resident memory at this moment, read just before a download as the base that is subtracted from
// the peak.
long currentKib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}
void resetPeak()
{
    // Writing 5 lowers the high-water mark to the present resident size. Without it, the peak of
    // building the body or of an earlier round would count towards the next download.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One setup serves every round: both downloads fetch the same scripted response and write into the
// same directory.
struct ExportEnv {
    test::TestPlatform platform;
    test::TestServer server;
    QString dir;
    ExportEnv()
    {
        dir = platform.directories().documents();
        QDir().mkpath(dir);
        ApiConfig::setServerUrl(server.baseUrl());
        QCoro::waitFor(TokenStore::save(u"acc-1"_s, u"a@b.co"_s, u"Bench"_s, u"ref-1"_s, u"shop"_s));
        // The shift turns MiB into bytes: 200 becomes 209,715,200. Each 64-byte stretch then
        // starts with a 10-byte row over the spaces, an equal-length replacement that leaves the
        // size unchanged.
        std::string body(size_t(exportBenchMb()) << 20, ' ');
        for (size_t i = 0; i < body.size(); i += 64)
            body.replace(i, 10, "{\"row\":1}\n");
        test::ScriptedResponse r = test::ScriptedResponse::text(200, std::move(body), "application/json; charset=utf-8");
        r.headers.emplace_back("Content-Disposition", "attachment; filename=\"export.json\"");
        server.on("GET", "/api/settings/export", r);
    }
};

double bareSeconds(ExportEnv& env, long& addedKib)
{
    QNetworkAccessManager nam;
    QFile out(env.dir + u"/bare.json"_s);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    resetPeak();
    const long before = currentKib();
    QElapsedTimer t;
    t.start();
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(env.server.baseUrl() + u"/api/settings/export"_s)));
    // Each chunk goes to the file as it arrives, so the baseline need not hold the whole body. The
    // handlers can be connected after get() because the reply signals only once the loop runs.
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { out.write(reply->readAll()); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    out.write(reply->readAll());
    out.close();
    // Taken after close(), so flushing the file's buffer is part of the time.
    const double s = t.nsecsElapsed() / 1e9;
    addedKib = peakKib() - before;
    reply->deleteLater();
    return s;
}

double exportSeconds(ExportEnv& env, long& addedKib, qint64& savedBytes)
{
    const QString target = env.dir + u"/saved.json"_s;
    // The previous round's file must go first, or its size could pass for this round's result.
    QFile::remove(target);
    env.platform.dialogs->answers = {target};
    // Made before the base reading and the clock, so building the controller counts in neither
    // figure.
    ExportDataController page;
    resetPeak();
    const long before = currentKib();
    QElapsedTimer t;
    t.start();
    QCoro::waitFor(page.downloadAsync());
    const double s = t.nsecsElapsed() / 1e9;
    addedKib = peakKib() - before;
    // A missing file has size 0, so an export that saved nothing shows as saved_MiB 0 beside
    // body_MiB.
    savedBytes = QFileInfo(target).size();
    return s;
}

void BM_DataExport(benchmark::State& state)
{
    ExportEnv env;
    std::vector<double> bareMs, oursMs;
    for (auto _ : state) {
        long bareKib = 0, oursKib = 0;
        qint64 saved = 0;
        const double bare = bareSeconds(env, bareKib);
        const double ours = exportSeconds(env, oursKib, saved);
        state.SetIterationTime(ours);
        // Counters are overwritten each round and end up showing the last one; the check after the
        // loop uses the medians of all rounds.
        state.counters["bare_s"] = bare;
        state.counters["export_s"] = ours;
        state.counters["ratio"] = ours / bare;
        state.counters["body_MiB"] = double(exportBenchMb());
        state.counters["saved_MiB"] = double(saved) / (1 << 20);
        state.counters["bare_peak_MiB"] = bareKib / 1024.0;
        state.counters["export_peak_MiB"] = oursKib / 1024.0;
        bareMs.push_back(bare * 1e3);
        oursMs.push_back(ours * 1e3);
    }
    brovan::bench::checkRatio(state, "data export of " + std::to_string(exportBenchMb()) + " MB",
        brovan::bench::medianOf(oursMs), "a bare download of the same bytes into a file", brovan::bench::medianOf(bareMs), 1.5);
}
// Two fixed rounds, as each moves the body twice: 800 MB in all at the default size.
BENCHMARK(BM_DataExport)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
