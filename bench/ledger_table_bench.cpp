// Frame time of a 10,000-row ledger table while it scrolls: each iteration moves the
// body by a few rows and times it to the frame that shows it (delegates built, scene
// synchronised, rendered), against a repaint of the same screen. Run under a display
// for GL:
//   xvfb-run -a ./bench/ledger_table_bench
#include "bench_ratio.h"
#include "bench_view.h"
#include "main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray table = R"(
import QtQuick
import Brovan
Window {
    width: 1280; height: 760; visible: true
    property alias table: t
    LedgerTable {
        id: t
        anchors.fill: parent
        rowCount: 10000
        sortable: true
        sortKey: "date"
        columns: [
            { label: "তারিখ", flex: 2, sortKey: "date" }, { label: "ইনভয়েস", flex: 2 },
            { label: "গ্রাহক", flex: 4 }, { label: "পণ্য", flex: 4 },
            { label: "পরিমাণ", flex: 1, align: "right" }, { label: "মোট", flex: 2, align: "right" }
        ]
        cellText: function (row, column) {
            switch (column) {
            case 0: return Fmt.date(new Date(2025, 2, 1 + row % 28))
            case 1: return "INV-K7-" + (10000000 + row)
            case 2: return "গ্রাহক নং " + Fmt.count(row)
            case 3: return "মিনিকেট চাল " + (row % 50) + " কেজি"
            case 4: return Fmt.qty(row % 17 + 1)
            default: return Fmt.money(150.5 * (row % 97 + 1))
            }
        }
    }
}
)";

struct Scene {
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
    QObject* body = nullptr;
};

Scene& scene()
{
    static Scene* s = [] {
        auto* s = new Scene;
        brovan::prepareEngine(s->engine);
        QQmlComponent component(&s->engine);
        component.setData(table, QUrl(u"qrc:/bench/LedgerBench.qml"_s));
        s->root.reset(component.create());
        if (!s->root)
            qFatal("%s", qPrintable(component.errorString()));
        s->window = qobject_cast<QQuickWindow*>(s->root.get());
        auto* t = s->root->property("table").value<QObject*>();
        s->body = t->property("body").value<QObject*>();
        return s;
    }();
    return *s;
}

void BM_LedgerTableScroll(benchmark::State& state)
{
    Scene& s = scene();
    for (int i = 0; i < 5; ++i)
        brovan::bench::nextFrame(s.window);
    const double step = double(state.range(0));
    double y = 0;
    std::vector<double> frames, repaints;
    // Both sides start from a settled window (no frame pending, nothing animating)
    // and are timed from the one request that starts them to the swap of the frame it
    // brings: the scroll's contentY assignment, the repaint's window->update(). Both
    // requests take the same path (the window asks the platform for a frame, which
    // comes QT_QPA_UPDATE_IDLE_TIME, 5 ms, later), so both wait the same delay and the
    // ratio is what the scroll costs beyond a repaint of this window asked for now.
    // A repaint timed right after the scroll's frame would not wait at all: its frame
    // was asked for during the scroll's (the hover worked out again under the still
    // pointer), so it measured a bare frame against the scroll's delay plus a frame.
    // Each settle waits 100 ms without a frame, hence 100 iterations rather than 400.
    for (auto _ : state) {
        y += step;
        const double maxY = s.body->property("contentHeight").toDouble() - s.body->property("height").toDouble();
        if (y > maxY)
            y = 0;
        brovan::bench::settle(s.window);
        const double frame = brovan::bench::timeToFrame(s.window, [&] { s.body->setProperty("contentY", y); });
        // The baseline: a repaint of the same screen with nothing changed.
        brovan::bench::settle(s.window);
        const double repaint = brovan::bench::timeToFrame(s.window, [&] { s.window->update(); });
        if (frame < 0 || repaint < 0) {
            state.SkipWithError("no frame");
            break;
        }
        frames.push_back(frame);
        repaints.push_back(repaint);
    }
    std::sort(frames.begin(), frames.end());
    state.counters["p50_ms"] = frames[frames.size() / 2];
    state.counters["p95_ms"] = frames[frames.size() * 95 / 100];
    state.counters["max_ms"] = frames.back();
    std::printf("%s by %d px, 95th percentile: %.2f ms (a frame at 60 Hz: 16.7 ms)\n", "ledger table scroll", int(step),
        frames[frames.size() * 95 / 100]);
    brovan::bench::checkRatio(state, "ledger table scroll by " + std::to_string(int(step)) + " px",
        frames[frames.size() / 2], "a repaint of the same screen", brovan::bench::medianOf(repaints), 1.5);
}
// A wheel notch (about three rows), a page (about twenty rows), and a jump far away.
BENCHMARK(BM_LedgerTableScroll)->Arg(120)->Arg(720)->Arg(36000)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    brovan::bench::prepareFrameTiming();
    QApplication app(argc, argv);
    brovan::prepareApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
