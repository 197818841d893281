// The staff register's search and the employee picker's filter over 5,000 employees:
// one keystroke (the match and the rows the list redraws from) well inside a frame (16 ms).
#include "features/hr/providers/hr_people_controllers.h"
#include "bench_main.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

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

const QStringList kTyped{u"r"_s, u"ri"_s, u"rin"_s, u"rina"_s, u"rina "_s, u"ক"_s, u"কা"_s, u"emp-1"_s, u"0171"_s, u""_s};

void BM_EmployeeListKeystroke(benchmark::State& state)
{
    EmployeeSearchIndex index;
    index.reset(staff(5000));
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(EmployeeListController::rowsFor(index, kTyped.at(i++ % kTyped.size()), 17).size());
}
BENCHMARK(BM_EmployeeListKeystroke)->Unit(benchmark::kMillisecond);

void BM_EmployeePickerKeystroke(benchmark::State& state)
{
    EmployeeSearchIndex index;
    index.reset(staff(5000));
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(EmployeePickerController::rowsFor(index, kTyped.at(i++ % kTyped.size())).size());
}
BENCHMARK(BM_EmployeePickerKeystroke)->Unit(benchmark::kMillisecond);

// Once per delivered list, not per keystroke.
void BM_EmployeeIndexReset(benchmark::State& state)
{
    const auto rows = staff(5000);
    for (auto _ : state) {
        EmployeeSearchIndex index;
        index.reset(rows);
        benchmark::DoNotOptimize(index.rows().size());
    }
}
BENCHMARK(BM_EmployeeIndexReset)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QApplication>(argc, argv);
}
