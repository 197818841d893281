// The attendance roster with 1,000 active employees on a real encrypted file: a tapped
// mark is shown by the roster's list model (its one row changed) and then stored (the
// row and its outbox entry committed, and the day's query delivering it again); a
// keystroke in the roster's search filters the loaded list. Goals: a tap shows within
// 50 ms; a keystroke answers inside one frame (16 ms).
#include "core/access/session_profile.h"
#include "core/access/session_profile_store.h"
#include "core/database/database_provider.h"
#include "core/database/live_query.h"
#include "core/database/statement.h"
#include "features/hr/data/hr_repository.h"
#include "features/hr/providers/attendance_roster_controller.h"
#include "features/hr/providers/hr_provider.h"
#include "main.h"
#include "bench_database.h"
#include "bench_main.h"
#include "bench_wait.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

constexpr int kEmployees = 1000;

template <class T>
T waitRoster(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

struct RosterEnv {
    QTemporaryDir dir;
    AppDatabase* db = nullptr;
    RosterEnv()
    {
        bench::prepareBenchPlatform(dir.path());
        auto owned = bench::openFreshDatabase(int(QCoreApplication::applicationPid()));
        db = owned.get();
        setDatabaseForTests(std::move(owned));
        waitRoster(db->transaction([](DbConnection& c) {
            static const char* const given[] = {"Rahim", "Karim", "Salma", "Nasrin", "Jamal", "Rupa", "Habib", "Mitu"};
            for (int i = 0; i < kEmployees; ++i) {
                EmployeesCompanion rest;
                rest.employmentType = u"permanent"_s;
                rest.basicSalary = 12000.0 + i;
                rest.designation = std::optional<QString>(i % 3 ? u"Sales assistant"_s : u"Cashier"_s);
                HrRepository::writeEmployee(c,
                    EmployeesCompanion::insert(u"EMP-%1"_s.arg(i, 4, 10, QChar(u'0')),
                        QString::fromLatin1(given[i % 8]) + u' ' + QString::number(i), rest));
            }
        }));
        const auto profile = SessionProfile::fromAuthBody(QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, 1}}},
            {u"permissions"_s, QJsonArray{u"hr.attendance.manage"_s}}});
        waitRoster(SessionProfileStore::save(*profile));
    }
    ~RosterEnv() { resetDatabaseForTests(); }
};

RosterEnv& rosterEnv()
{
    static RosterEnv env;
    return env;
}

void settleRoster(AttendanceRosterController& roster)
{
    bench::turnUntil([&] { return !roster.loading() && roster.model()->rowCount() >= kEmployees && roster.canMark(); });
}

QString rosterStatus(int serial)
{
    static const QStringList statuses{u"present"_s, u"absent"_s, u"half_day"_s, u"on_leave"_s, u"holiday"_s};
    return statuses.at(serial % statuses.size());
}

// The baseline of a tap: the day's row of the employee looked up, updated or inserted,
// an outbox row, then the day's marks read back, raw, in an unwatched copy of the
// marks so the roster's own re-read does not queue in front of it.
void rawMark(DbConnection& c, qint64 employee, qint64 from, qint64 to, const QString& status)
{
    c.execute(u"BEGIN"_s);
    const QVariant id = c.scalar(u"SELECT id FROM bench_attendances WHERE employee_id = ? AND date >= ? AND date < ?"_s,
        {employee, from, to});
    qint64 row = id.toLongLong();
    if (id.isNull()) {
        c.execute(u"INSERT INTO bench_attendances (employee_id, date, status) VALUES (?, ?, ?)"_s, {employee, from, status});
        row = c.lastInsertRowId();
    } else {
        c.execute(u"UPDATE bench_attendances SET status = ? WHERE id = ?"_s, {status, row});
    }
    c.execute(u"INSERT INTO sync_queues (operation, entity_type, local_id, payload) VALUES ('UPDATE', 'Attendance', ?, '{}')"_s,
        {row});
    c.execute(u"COMMIT"_s);
    Statement st = c.prepare(u"SELECT id, employee_id, status FROM bench_attendances WHERE date >= ? AND date < ? ORDER BY id"_s);
    st.bind(1, from);
    st.bind(2, to);
    qsizetype n = 0;
    while (st.step())
        n += st.value(2).toString().size();
    benchmark::DoNotOptimize(n);
}

// From the tap to the model's change of that row (what the list view redraws), and on
// to the stored mark coming back through the day's query.
void BM_RosterTapShowsAndIsStored(benchmark::State& state)
{
    rosterEnv();
    AttendanceRosterController roster;
    settleRoster(roster);
    auto* day = static_cast<LiveQuery<std::vector<Attendance>>*>(
        HrProviders::attendanceForDateProvider(roster.selectedDate()));
    QAbstractItemModel* model = roster.model();
    const int statusRole = model->roleNames().key("status");
    const int idRole = model->roleNames().key("rowId");
    std::vector<double> shownMs, storedMs, rawMs;
    const qint64 from = roster.selectedDate().date().startOfDay().toSecsSinceEpoch();
    const qint64 to = from + 86400;
    waitRoster(rosterEnv().db->run([](DbConnection& c) {
        c.execute(u"CREATE TABLE IF NOT EXISTS bench_attendances AS SELECT * FROM attendances"_s);
        return 0;
    }));
    int serial = 0;
    for (auto _ : state) {
        ++serial;
        const int row = (serial * 37) % kEmployees; // spread over the list, top to bottom
        const qint64 id = model->data(model->index(row, 0), idRole).toLongLong();
        const QString status = rosterStatus(serial + row);
        bool shown = false;
        QElapsedTimer t;
        t.start();
        const auto seen = QObject::connect(model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from) {
            if (!shown && from.row() == row && model->data(from, statusRole).toString() == status) {
                shown = true;
                shownMs.push_back(double(t.nsecsElapsed()) / 1e6);
            }
        });
        roster.mark(id, status);
        const auto stored = [&] {
            if (!day->isReady())
                return false;
            for (const Attendance& a : day->value())
                if (a.employeeId == id)
                    return a.status == status;
            return false;
        };
        bench::turnUntil([&] { return stored() && shown; });
        storedMs.push_back(double(t.nsecsElapsed()) / 1e6);
        QObject::disconnect(seen);
        t.restart();
        waitRoster(rosterEnv().db->run([&](DbConnection& c) {
            rawMark(c, id, from, to, status);
            return 0;
        }));
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["rows"] = kEmployees;
    state.counters["shown_median_ms"] = bench::medianOf(shownMs);
    state.counters["shown_p95_ms"] = bench::p95Of(shownMs);
    state.counters["stored_median_ms"] = bench::medianOf(storedMs);
    state.counters["stored_p95_ms"] = bench::p95Of(storedMs);
    std::printf("roster tap shown: %.2f ms median, %.2f ms 95th percentile\n", bench::medianOf(shownMs),
        bench::p95Of(shownMs));
    bench::checkRatio(state, "roster tap stored and back in the day's marks", bench::medianOf(storedMs),
        "the same mark written and the day read back raw", bench::medianOf(rawMs), 2.0);
}
BENCHMARK(BM_RosterTapShowsAndIsStored)->Iterations(100)->Unit(benchmark::kMillisecond);

// One keystroke of the roster's search: the model's rows rebuilt from the folded texts.
void BM_RosterSearchKeystroke(benchmark::State& state)
{
    rosterEnv();
    AttendanceRosterController roster;
    settleRoster(roster);
    const QStringList typed{u"r"_s, u"ra"_s, u"rah"_s, u"rahim"_s, u"rahim 9"_s, u"cash"_s, u"emp-07"_s, u""_s};
    qsizetype i = 0, j = 0;
    bench::inTurns(state, "roster search keystroke, 1,000", "the raw filter query over the employees", 2.0,
        [&] {
            roster.setSearch(typed.at(i++ % typed.size()));
            benchmark::DoNotOptimize(roster.model()->rowCount());
        },
        [&] {
            const QString like = u"%"_s + typed.at(j++ % typed.size()) + u"%"_s;
            benchmark::DoNotOptimize(waitRoster(rosterEnv().db->run([like](DbConnection& c) {
                Statement st = c.prepare(u"SELECT id FROM employees WHERE full_name LIKE ?1 OR employee_number LIKE ?1 "
                                         u"OR designation LIKE ?1 ORDER BY full_name, id"_s);
                st.bind(1, like);
                qsizetype n = 0;
                while (st.step())
                    ++n;
                return n;
            })));
        });
    state.counters["rows"] = kEmployees;
}
BENCHMARK(BM_RosterSearchKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(5000);

} // namespace

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
