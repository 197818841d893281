#pragma once

// The main() of a benchmark program: the Qt application object the measured code needs
// (QCoreApplication, or QApplication for views and fonts), then every benchmark.

#include <benchmark/benchmark.h>

namespace brovan::bench {

template <class Application>
int runBenchmarks(int argc, char** argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace brovan::bench
