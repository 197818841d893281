// Start-up to the first frame: the real program up to its login screen, side by side
// with a bare Qt Quick window in the Material style and with a window that loads what the
// login page loads (the bundled fonts, the translation catalogues, the program's QML
// module and the Qt Quick modules the page imports) and shows one label; each a fresh
// process, so that the figures include loading the libraries, the fonts and the QML.
//
//   xvfb-run -a scripts/test-session build/bench/startup_bench
//
// The bare window says what loading costs at all; the same-modules window is the
// baseline: the program should reach its first frame within 1.25 times it, cold and
// warm, and the run fails when it does not. The last lines print the ratios of the means. "Cold" starts get a fresh cache folder each time
// (no compiled shaders or pipelines from an earlier start, as after installing);
// "warm" starts share one cache folder per program after one start that is not
// counted, as every later start on a user's machine. Beside the wall time each child
// reports the processor time it took to its first frame (all its threads, the loading
// of the libraries included): on a machine shared with other work the wall time follows
// the load, the processor time much less.
#include "main.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reports the first frame of the first Qt Quick window that appears, then ends the
// process at once: tearing down is not part of starting up.
class FirstFrameProbe : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_hooked) {
            if (auto* w = qobject_cast<QQuickWindow*>(watched)) {
                m_hooked = true;
                connect(w, &QQuickWindow::frameSwapped, w, [] {
                    timespec cpu{};
                    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
                    std::printf("frame %.1f\n", double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);
                    std::fflush(stdout);
                    std::_Exit(0);
                }, Qt::DirectConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_hooked = false;
};

int runChild(int argc, char** argv, const std::string& mode)
{
    if (mode == "app")
        brovan::prepareProcess(); // as the host program does before its application object
    QApplication app(argc, argv);
    FirstFrameProbe probe;
    app.installEventFilter(&probe);
    if (mode == "app")
        return brovan::appMain(app);
    QQmlApplicationEngine engine;
    if (mode == "modules") {
        brovan::prepareApplication();
        brovan::prepareEngine(engine);
        engine.loadData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\n"
                                          "import QtQuick.Layouts\nimport QtQuick.Shapes\nimport Brovan\n"
                                          "ApplicationWindow { visible: true; width: 1366; height: 800\n"
                                          "  Label { anchors.centerIn: parent; text: qsTr(\"auto.login_tagline\") } }"));
        return app.exec();
    }
    QQuickStyle::setStyle(QStringLiteral("Material"));
    engine.loadData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\n"
                                      "ApplicationWindow { visible: true; width: 1366; height: 800\n"
                                      "  Label { anchors.centerIn: parent; text: \"Brovan Business\" } }"));
    return app.exec();
}

// The program's first frame against the same-modules window's, cold and warm.
constexpr double kSameModulesGoal = 1.25;

std::string g_self;
std::map<std::string, std::vector<double>> g_seconds;
std::map<std::string, std::vector<double>> g_processorMs;

// The cache folder that warm starts of a mode share.
QString warmCache(const std::string& mode)
{
    static std::map<std::string, std::unique_ptr<QTemporaryDir>> dirs;
    auto& d = dirs[mode];
    if (!d)
        d = std::make_unique<QTemporaryDir>();
    return d->path();
}

// One fresh process of the mode, timed from its start to the line of its first frame.
// Returns the seconds, or a negative value when it drew no frame.
double startProcess(const std::string& mode, bool warm, double* processorMs = nullptr)
{
    // Its own home: no stored session or preferences of a developer's own run.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), warm ? warmCache(mode) : home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("TMPDIR"), home.path());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    child.start(QString::fromStdString(g_self), {QStringLiteral("--child"), QString::fromStdString(mode)});
    bool framed = false;
    QByteArray out;
    while (!framed && child.waitForReadyRead(20000)) {
        out += child.readAll();
        framed = out.contains("frame");
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    child.waitForFinished(5000);
    out += child.readAll();
    if (processorMs) {
        const qsizetype at = out.indexOf("frame ");
        *processorMs = at < 0 ? -1 : out.mid(at + 6).split('\n').first().toDouble();
    }
    return framed ? seconds : -1;
}

void startOnce(benchmark::State& state, const std::string& mode, bool warm)
{
    const std::string key = mode + (warm ? " warm" : " cold");
    if (warm && g_seconds[key].empty())
        startProcess(mode, true); // fills the shared cache; not counted (manual time)
    double processorMs = -1;
    const double seconds = startProcess(mode, warm, &processorMs);
    if (seconds < 0) {
        state.SkipWithError("the child never drew a frame");
        return;
    }
    state.SetIterationTime(seconds);
    g_seconds[key].push_back(seconds);
    if (processorMs > 0) {
        g_processorMs[key].push_back(processorMs);
        state.counters["processor_ms"] = processorMs;
    }
}

void BM_BareMaterialWindow(benchmark::State& state)
{
    for (auto _ : state)
        startOnce(state, "bare", false);
}
void BM_ProgramToLoginScreen(benchmark::State& state)
{
    for (auto _ : state)
        startOnce(state, "app", false);
}
void BM_SameModulesWindow(benchmark::State& state)
{
    for (auto _ : state)
        startOnce(state, "modules", false);
}
void BM_SameModulesWindowWarm(benchmark::State& state)
{
    for (auto _ : state)
        startOnce(state, "modules", true);
}
void BM_BareMaterialWindowWarm(benchmark::State& state)
{
    for (auto _ : state)
        startOnce(state, "bare", true);
}
void BM_ProgramToLoginScreenWarm(benchmark::State& state)
{
    for (auto _ : state)
        startOnce(state, "app", true);
}
BENCHMARK(BM_BareMaterialWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_SameModulesWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_ProgramToLoginScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_BareMaterialWindowWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_SameModulesWindowWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_ProgramToLoginScreenWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

double mean(const std::vector<double>& v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--child")
        return runChild(argc, argv, argv[2]);
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath().toStdString();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bool met = true;
    for (const char* kind : {"cold", "warm"}) {
        const auto meanOf = [kind](std::map<std::string, std::vector<double>>& by, const char* mode) {
            return mean(by[std::string(mode) + " " + kind]);
        };
        const double bare = meanOf(g_seconds, "bare");
        const double modules = meanOf(g_seconds, "modules");
        const double program = meanOf(g_seconds, "app");
        if (bare > 0 && program > 0)
            std::printf("first frame, %s: bare %.0f ms, program %.0f ms, ratio %.2f\n", kind, bare * 1000,
                program * 1000, program / bare);
        if (modules > 0 && program > 0) {
            const double ratio = program / modules;
            std::printf("first frame vs same-modules window, %s: same-modules %.0f ms, program %.0f ms, ratio %.2f "
                        "(goal <= %.2f)%s\n",
                kind, modules * 1000, program * 1000, ratio, kSameModulesGoal, ratio <= kSameModulesGoal ? "" : " MISSED");
            met = met && ratio <= kSameModulesGoal;
        }
        const double bareCpu = meanOf(g_processorMs, "bare");
        const double modulesCpu = meanOf(g_processorMs, "modules");
        const double programCpu = meanOf(g_processorMs, "app");
        if (bareCpu > 0 && programCpu > 0)
            std::printf("processor to the first frame, %s: bare %.0f ms, program %.0f ms, ratio %.2f\n", kind, bareCpu,
                programCpu, programCpu / bareCpu);
        if (modulesCpu > 0 && programCpu > 0)
            std::printf("processor to the first frame vs same-modules window, %s: same-modules %.0f ms, program %.0f ms, "
                        "ratio %.2f\n",
                kind, modulesCpu, programCpu, programCpu / modulesCpu);
    }
    return met ? 0 : 1;
}
