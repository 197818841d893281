#pragma once

// The main() of a benchmark program: the Qt application object the measured code needs
// (QCoreApplication, or QApplication for views and fonts), then every benchmark.

#include <benchmark/benchmark.h>

namespace brovan::bench {

// `prepare` runs once the application object stands (fonts, for one).
template <class Application, class Prepare = void (*)()>
int runBenchmarks(int argc, char** argv, Prepare prepare = [] {})
{
    Application app(argc, argv);
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace brovan::bench
