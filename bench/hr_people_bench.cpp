// The staff register's search and the employee picker's filter over 5,000 employees:
// one keystroke (the match and the rows the list redraws from) well inside a frame (16 ms).
#include "features/hr/providers/employee_list_controllers.h"
#include "bench_main.h"
#include "bench_ratio.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

// Times two keystroke searches and the making of their index, each against a plain baseline over
// the same made-up employees. staff() derives those rows from their position, so every run sees
// the same data. The keystroke benchmarks fill an EmployeeSearchIndex once and ask for rows with
// an empty query before the comparison starts; after that both sides step through kTyped. The
// reset benchmark makes a new index on each turn instead. Results go through DoNotOptimize so the
// compiler can't drop the work.
std::vector<Employee> staff(int n)
{
    const QStringList first{u"Rina"_s, u"Kamal"_s, u"Shila"_s, u"Habib"_s, u"Nasima"_s, u"Sumon"_s, u"Anwar"_s, u"Rokeya"_s};
    const QStringList last{u"Akter"_s, u"Uddin"_s, u"Das"_s, u"Rahman"_s, u"Begum"_s, u"Mia"_s, u"Hossain"_s};
    const QStringList bn{u"রিনা আক্তার"_s, u"কামাল উদ্দিন"_s, u"শিলা দাস"_s, u"হাবিব রহমান"_s};
    const QStringList titles{u"Cashier"_s, u"Store keeper"_s, u"Sales assistant"_s, u"Driver"_s};
    std::vector<Employee> out;
    for (int i = 0; i < n; ++i) {
        Employee e;
        e.id = i + 1;
        // The family name moves on once per eight rows, when the first names have all been used,
        // so the pairs don't repeat for 56 rows. Row 9 becomes "Kamal Uddin 9", and the trailing
        // position makes each name unique.
        e.fullName = first[i % first.size()] + u' ' + last[(i / 8) % last.size()] + u' ' + QString::number(i);
        e.fullNameBn = bn[i % bn.size()];
        e.employeeNumber = u"EMP-%1"_s.arg(100000 + i);
        e.designation = i % 5 ? std::optional<QString>(titles[i % titles.size()]) : std::nullopt;
        e.mobile = u"0171%1"_s.arg(1000000 + i);
        e.remoteId = i % 3 ? std::optional<QString>(u"emp-%1"_s.arg(i)) : std::nullopt;
        e.status = u"active"_s;
        out.push_back(std::move(e));
    }
    return out;
}

// The texts range from broad to narrow. "0171" starts every mobile and "emp-1" matches every
// number from EMP-100000 to EMP-104999 without regard to case, so plainSearch keeps all 5,000 rows
// for either; "rin" is found only in Rina, one row in eight, or 625. The empty text keeps
// everything, like a cleared box.
const QStringList kTyped{u"r"_s, u"ri"_s, u"rin"_s, u"rina"_s, u"rina "_s, u"ক"_s, u"কা"_s, u"emp-1"_s, u"0171"_s, u""_s};

// The baseline: the typed query matched with a plain case-insensitive search of each
// employee's names, number and mobile, the matching rows' positions kept.
std::vector<int> plainSearch(const std::vector<Employee>& rows, const QString& typed)
{
    // Trimming makes "rina " the same search as "rina", and a text of spaces alone counts as empty
    // and keeps every row.
    const QString q = typed.trimmed();
    std::vector<int> out;
    for (int i = 0; i < int(rows.size()); ++i) {
        const Employee& e = rows[size_t(i)];
        if (q.isEmpty() || e.fullName.contains(q, Qt::CaseInsensitive) || e.fullNameBn.value_or(QString()).contains(q, Qt::CaseInsensitive)
            || e.employeeNumber.contains(q, Qt::CaseInsensitive) || e.mobile.value_or(QString()).contains(q, Qt::CaseInsensitive))
            out.push_back(i);
    }
    return out;
}

void BM_EmployeeListKeystroke(benchmark::State& state)
{
    const auto rows = staff(5000);
    EmployeeSearchIndex index;
    index.reset(rows);
    // The list as first shown, before anything is typed: its rows are made then.
    benchmark::DoNotOptimize(EmployeeListController::rowsFor(index, QString(), 17).size());
    // Each side has its own position in kTyped, so neither skips a text the other has used and
    // both meet the same texts in the same order.
    qsizetype i = 0, j = 0;
    bench::inTurns(state, "employee list keystroke, 5,000", "a plain case-insensitive search", 1.5,
        [&] { benchmark::DoNotOptimize(EmployeeListController::rowsFor(index, kTyped.at(i++ % kTyped.size()), 17).size()); },
        [&] { benchmark::DoNotOptimize(plainSearch(rows, kTyped.at(j++ % kTyped.size())).size()); });
}
BENCHMARK(BM_EmployeeListKeystroke)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_EmployeePickerKeystroke(benchmark::State& state)
{
    const auto rows = staff(5000);
    EmployeeSearchIndex index;
    index.reset(rows);
    // The picker as first shown, before anything is typed: its rows are made then.
    benchmark::DoNotOptimize(EmployeePickerController::rowsFor(index, QString()).size());
    qsizetype i = 0, j = 0;
    bench::inTurns(state, "employee picker keystroke, 5,000", "a plain case-insensitive search", 1.5,
        [&] { benchmark::DoNotOptimize(EmployeePickerController::rowsFor(index, kTyped.at(i++ % kTyped.size())).size()); },
        [&] { benchmark::DoNotOptimize(plainSearch(rows, kTyped.at(j++ % kTyped.size())).size()); });
}
BENCHMARK(BM_EmployeePickerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(250);

// Once per delivered list, not per keystroke.
void BM_EmployeeIndexReset(benchmark::State& state)
{
    const auto rows = staff(5000);
    bench::inTurns(state, "employee search index made, 5,000", "the same texts folded with a plain toLower", 2.0,
        [&] {
            // Made inside the timed function, so constructing and destroying the index count along
            // with the reset.
            EmployeeSearchIndex index;
            index.reset(rows);
            benchmark::DoNotOptimize(index.rows().size());
        },
        [&] {
            QStringList folded;
            // Room is reserved first so that growing the list isn't part of the baseline's time.
            folded.reserve(qsizetype(rows.size()));
            for (const Employee& e : rows)
                folded << (e.fullName + u' ' + e.fullNameBn.value_or(QString()) + u' ' + e.employeeNumber + u' '
                    + e.mobile.value_or(QString()))
                              .toLower();
            benchmark::DoNotOptimize(folded.size());
        });
}
BENCHMARK(BM_EmployeeIndexReset)->Unit(benchmark::kMillisecond)->Iterations(60);
} // namespace

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QApplication>(argc, argv);
}
