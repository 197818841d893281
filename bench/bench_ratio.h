#pragma once

// A measurement against a baseline taken in the same run on the same data: the raw
// SQLCipher statements a hand-written program would run for the same answer, another
// tool doing the same work, or a plainer window. On a shared machine the milliseconds
// follow the neighbours' load; the ratio much less, so a benchmark fails on its ratio.

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <time.h>
#include <utility>
#include <vector>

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

// The 95th percentile and the median of timings (0 for none).
inline double p95Of(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 95 / 100)];
}
inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The milliseconds one call of f takes.
template <class F>
double msOf(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The milliseconds one call of f takes, and in `waitedMs` how much of that the thread
// spent off its core (the wall time less the thread's own CPU time): a time slice given
// to another process, which says nothing of the code.
template <class F>
double msOf(F&& f, double& waitedMs)
{
    timespec a{}, b{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    const double ms = msOf(std::forward<F>(f));
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    waitedMs = std::max(0.0, ms - (double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_nsec - a.tv_nsec) / 1e6));
    return ms;
}

// The measured path and its baseline in turns, once each per iteration and each first in
// every other one, so a burst of load falls on both, and so does the warmth the first
// leaves in the caches for the second (the same pages of a file read twice); the medians
// go to checkRatio, the 95th percentiles to counters.
template <class Measured, class Baseline>
bool inTurns(benchmark::State& state, const std::string& what, const std::string& baseline, double goal,
    Measured measured, Baseline base)
{
    std::vector<double> ms, baseMs;
    bool baseFirst = false;
    for (auto _ : state) {
        if (baseFirst)
            baseMs.push_back(msOf(base));
        ms.push_back(msOf(measured));
        if (!baseFirst)
            baseMs.push_back(msOf(base));
        baseFirst = !baseFirst;
    }
    state.counters["median_ms"] = medianOf(ms);
    state.counters["p95_ms"] = p95Of(ms);
    state.counters["baseline_p95_ms"] = p95Of(baseMs);
    return checkRatio(state, what, medianOf(ms), baseline, medianOf(baseMs), goal);
}

} // namespace brovan::bench
