// Frame time of the bank transactions screen while it scrolls through one account with
// 20,000 movements on a real encrypted file: each iteration moves the list by a wheel
// notch, a page or a far jump and times it to the frame that shows it (rows read from
// the live list, delegates built, rendered), against a repaint of the same screen. Run
// under a display for GL:
//   xvfb-run -a ./bench/banking_scroll_bench
#include "core/database/database_provider.h"
#include "features/banking/providers/banking_hub_controller.h"
#include "main.h"
#include "bench_database.h"
#include "bench_ratio.h"
#include "bench_view.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

constexpr int kMovements = 20000;

const QByteArray screen = R"(
import QtQuick
import Brovan
Window {
    width: 1280; height: 760; visible: true
    property alias account: s.account
    BankTransactionsScreen { id: s; anchors.fill: parent }
}
)";

struct Scene {
    QTemporaryDir dir;
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
    QObject* body = nullptr;
};

Scene& scene()
{
    static Scene* s = [] {
        auto* s = new Scene; // never destroyed: its window and database live to the end
        bench::removeAtExit(s->dir.path());
        bench::prepareBenchPlatform(s->dir.path());
        auto owned = bench::openFreshDatabase(int(QCoreApplication::applicationPid()));
        AppDatabase* db = owned.get();
        setDatabaseForTests(std::move(owned));
        const qint64 account = QCoro::waitFor(BankingService::forCurrentDatabase().createBankAccount(
            u"Current"_s, u"Sonali Bank"_s, std::nullopt, u"0112"_s, u"current"_s, 100000, std::nullopt));
        QCoro::waitFor(db->transaction([account](DbConnection& c) {
            double balance = 100000;
            const QDateTime start(QDate(2024, 1, 1), QTime(10, 0));
            for (int i = 0; i < kMovements; ++i) {
                const double credit = i % 3 ? 0 : 1250.5;
                const double debit = i % 3 ? 310.25 : 0;
                balance += credit - debit;
                c.execute(u"INSERT INTO bank_transactions (remote_id, bank_account_id, transaction_date, description, "
                          u"reference, debit_amount, credit_amount, running_balance, is_reconciled, is_synced) "
                          u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"_s,
                    {u"srv-t"_s + QString::number(i), account, start.addSecs(qint64(i) * 3600).toSecsSinceEpoch(),
                        u"Movement "_s + QString::number(i), u"REF-"_s + QString::number(i), debit, credit, balance,
                        i % 5 == 0});
            }
            c.execute(u"UPDATE bank_accounts SET current_balance = ? WHERE id = ?"_s, {balance, account});
        }));
        const BankAccount row = QCoro::waitFor(db->selectOne(BankAccountsTable(), u"WHERE id = ?"_s, {account}));

        prepareEngine(s->engine);
        QQmlComponent component(&s->engine);
        component.setData(screen, QUrl(u"qrc:/bench/BankScrollBench.qml"_s));
        s->root.reset(component.createWithInitialProperties({{u"account"_s, BankingHubController::rowOf(row)}}));
        if (!s->root)
            qFatal("%s", qPrintable(component.errorString()));
        s->window = qobject_cast<QQuickWindow*>(s->root.get());
        QObject* table = nullptr;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            table = s->root->findChild<QObject*>(u"transactionsTable"_s);
            if (table && table->property("rowCount").toInt() == kMovements)
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (!table || table->property("rowCount").toInt() != kMovements)
            qFatal("the transactions table did not list every movement");
        s->body = table->property("body").value<QObject*>();
        return s;
    }();
    return *s;
}

void BM_BankTransactionsScroll(benchmark::State& state)
{
    Scene& s = scene();
    for (int i = 0; i < 5; ++i)
        bench::nextFrame(s.window);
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
        bench::settle(s.window);
        const double frame = bench::timeToFrame(s.window, [&] { s.body->setProperty("contentY", y); });
        // The baseline: a repaint of the same screen with nothing changed.
        bench::settle(s.window);
        const double repaint = bench::timeToFrame(s.window, [&] { s.window->update(); });
        if (frame < 0 || repaint < 0) {
            state.SkipWithError("no frame");
            break;
        }
        frames.push_back(frame);
        repaints.push_back(repaint);
    }
    state.counters["median_ms"] = bench::medianOf(frames);
    state.counters["p95_ms"] = bench::p95Of(frames);
    state.counters["max_ms"] = *std::max_element(frames.begin(), frames.end());
    std::printf("%s by %d px, 95th percentile: %.2f ms (a frame at 60 Hz: 16.7 ms)\n", "bank movements table scroll",
        int(step), bench::p95Of(frames));
    bench::checkRatio(state, "bank movements table scroll by " + std::to_string(int(step)) + " px", bench::medianOf(frames),
        "a repaint of the same screen", bench::medianOf(repaints), 1.5);
}
// A wheel notch (about three rows), a page (about twenty rows), and a jump far away.
BENCHMARK(BM_BankTransactionsScroll)->Arg(120)->Arg(720)->Arg(360000)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    bench::prepareFrameTiming();
    prepareProcess();
    QApplication app(argc, argv);
    prepareApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    resetDatabaseForTests();
    return 0;
}
