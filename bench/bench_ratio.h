#pragma once

// A measurement against a baseline taken in the same run on the same data: the raw
// SQLCipher statements a hand-written program would run for the same answer, another
// tool doing the same work, or a plainer window. On a shared machine the milliseconds
// follow the neighbours' load; the ratio much less, so a benchmark fails on its ratio.

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <string>

namespace brovan::bench {

// Prints one line "what: X ms, baseline (how) Y ms, ratio R (goal <= G)", sets the
// counters and fails the benchmark when the ratio is above the goal (the measured path
// may take at most `goal` times the baseline). Gives whether it was met.
inline bool checkRatio(benchmark::State& state, const std::string& what, double ms, const std::string& baseline,
    double baselineMs, double goal)
{
    const double ratio = ms / std::max(1e-9, baselineMs);
    const bool met = ratio <= goal;
    std::printf("%s: %.2f ms, baseline (%s) %.2f ms, ratio %.2f (goal <= %.2f)%s\n", what.c_str(), ms, baseline.c_str(),
        baselineMs, ratio, goal, met ? "" : " MISSED");
    std::fflush(stdout);
    state.counters["ms"] = ms;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["ratio"] = ratio;
    state.counters["goal"] = goal;
    if (!met)
        state.SkipWithError((what + ": the ratio to the baseline missed its goal").c_str());
    return met;
}

} // namespace brovan::bench
