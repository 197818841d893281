// The statement import's preview of 20,000 rows on screen: one tick of a row's box, from
// the call to the frame that shows it, against a repaint of the same screen with nothing
// changed, in turns in the same run. The preview comes from the loopback server. Run
// under a display for GL:
//   xvfb-run -a scripts/test-session build/bench/bank_import_bench
#include "bench_database.h"
#include "bench_view.h"
#include "core/access/session_profile.h"
#include "core/access/session_profile_store.h"
#include "core/auth/token_store.h"
#include "core/database/database_provider.h"
#include "core/network/api_config.h"
#include "features/banking/providers/statement_import_controller.h"
#include "main.h"
#include "support/test_server.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

// The canned preview holds this many rows, and scene() refuses to go on unless the controller
// reports the same total.
constexpr int kRows = 20000;

// The alias puts the screen's accountId on the root window, where createWithInitialProperties can
// set it as the object is created.
const QByteArray screen = R"(
import QtQuick
import Brovan
Window {
    width: 1280; height: 800; visible: true
    property alias accountId: s.accountId
    BankStatementImportScreen { id: s; anchors.fill: parent }
}
)";

struct Scene {
    QTemporaryDir dir;
    test::TestServer server;
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
    StatementImportController* ctl = nullptr;
};

// The lambda initialises a static, so the server, database, window and loaded preview are set up
// once, on the first call. The order matters: the server address, session and account must be in
// place before the QML is created, and the screen must exist before its controller can be found.
Scene& scene()
{
    static Scene* s = [] {
        auto* s = new Scene; // never destroyed: its window and database live to the end
        // The Scene is never deleted, so QTemporaryDir's own destructor never removes the
        // directory; it has to be registered for removal here.
        bench::removeAtExit(s->dir.path());
        bench::prepareBenchPlatform(s->dir.path());
        ApiConfig::setServerUrl(s->server.baseUrl());
        QCoro::waitFor(TokenStore::save(u"acc-1"_s, u"a@b.co"_s, u"Bench"_s, u"ref-1"_s, u"shop"_s));
        // The profile carries the one permission to create bank transactions, and it is saved
        // before the screen is created.
        const auto profile = SessionProfile::fromAuthBody(QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, 7}}},
            {u"permissions"_s, QJsonArray{u"banking.transaction.create"_s}}});
        QCoro::waitFor(SessionProfileStore::save(*profile));
        QJsonArray rows;
        // The day stays between 01 and 28, so each date is valid in November: row 27 gives
        // 2026-11-28 and row 28 starts again at 2026-11-01. Every third row is a credit and the
        // others are debits; every fiftieth is flagged as a duplicate, 400 in all.
        for (int i = 0; i < kRows; ++i)
            rows.append(QJsonObject{{u"date"_s, u"2026-11-%1"_s.arg(1 + i % 28, 2, 10, QChar(u'0'))},
                {u"description"_s, u"Movement "_s + QString::number(i)}, {u"debitAmount"_s, i % 3 ? 310.25 : 0.0},
                {u"creditAmount"_s, i % 3 ? 0.0 : 1250.5}, {u"runningBalance"_s, 100000.0 + i},
                {u"reference"_s, u"R-"_s + QString::number(i)}, {u"isDuplicate"_s, i % 50 == 0}});
        // The ba-1 in this path is the remote_id of the account inserted below; the two must
        // change together.
        s->server.on("POST", "/api/banking/accounts/ba-1/import/preview",
            test::ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"rows"_s, rows}}}}));

        auto owned = bench::openFreshDatabase(int(QCoreApplication::applicationPid()));
        AppDatabase* db = owned.get();
        setDatabaseForTests(std::move(owned));
        // The screen is given the local row id, not the remote one, so the insert hands it back.
        const qint64 account = QCoro::waitFor(db->run([](DbConnection& c) {
            c.execute(u"INSERT INTO bank_accounts (remote_id, name, bank_name, account_number, is_synced) "
                      u"VALUES ('ba-1', 'Current', 'Sonali Bank', '0112', 1)"_s);
            return c.lastInsertRowId();
        }));
        const QString file = s->dir.filePath(u"statement.csv"_s);
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        // A single line is enough, because the rows of the preview come from the scripted response
        // and not from this file. Closing it writes the buffered text out before readFile opens
        // it.
        f.write("date,description,debit,credit\n2026-11-01,x,,1\n");
        f.close();

        prepareEngine(s->engine);
        QQmlComponent component(&s->engine);
        component.setData(screen, QUrl(u"qrc:/bench/BankImportBench.qml"_s));
        s->root.reset(component.createWithInitialProperties({{u"accountId"_s, account}}));
        if (!s->root)
            qFatal("%s", qPrintable(component.errorString()));
        s->window = qobject_cast<QQuickWindow*>(s->root.get());
        s->ctl = s->root->findChild<StatementImportController*>();
        QElapsedTimer t;
        t.start();
        // Events are handled in slices of up to 5 ms until the controller is ready to take a file.
        // After 20 seconds the loop simply ends, and the check of the total below decides whether
        // the run can go on.
        while (s->ctl->state() != u"pick"_s && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoro::waitFor(s->ctl->readFile(file));
        if (s->ctl->total() != kRows)
            qFatal("the preview did not hold every row: %s", qPrintable(s->ctl->errorText()));
        // A few frames are drawn first, so that the first measured tick doesn't pay for showing
        // the preview.
        for (int i = 0; i < 5; ++i)
            bench::nextFrame(s->window);
        return s;
    }();
    return *s;
}

void BM_StatementPreviewTick(benchmark::State& state)
{
    Scene& s = scene();
    std::vector<double> ticks, repaints;
    int row = 0;
    // Each iteration holds a tick and a repaint, so the library's own time per iteration covers
    // both. The separate figures come from the two vectors, in milliseconds.
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The box is read and then inverted, so each call is a real change. Over 200 iterations
        // each of the ten rows is ticked or unticked 20 times.
        const bool chosen = s.ctl->rowAt(row).value(u"chosen"_s).toBool();
        s.ctl->setChosen(row, !chosen);
        if (!bench::nextFrame(s.window))
            state.SkipWithError("no frame");
        ticks.push_back(double(t.nsecsElapsed()) / 1e6);
        row = (row + 1) % 10; // the rows on screen
        t.restart();
        if (!bench::nextFrame(s.window))
            state.SkipWithError("no frame");
        repaints.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["p95_ms"] = bench::p95Of(ticks);
    bench::checkRatio(state, "statement preview tick at 20,000 rows", bench::medianOf(ticks),
        "a repaint of the same screen", bench::medianOf(repaints), 1.5);
    // The repaint itself may take longer than a frame (a software renderer on a busy
    // machine): what the tick adds to it is what the goal is about.
    std::printf("statement preview tick, 95th percentile: %.2f ms (a frame at 60 Hz: 16.7 ms)\n", bench::p95Of(ticks));
}
// Much of the time may go in waiting for a frame, which CPU time would leave out, hence real time.
BENCHMARK(BM_StatementPreviewTick)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    bench::prepareFrameTiming();
    prepareProcess();
    QApplication app(argc, argv);
    prepareApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The database is let go while the local QApplication still exists; it is destroyed when main
    // returns.
    resetDatabaseForTests();
    return 0;
}
