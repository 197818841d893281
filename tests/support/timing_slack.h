#pragma once

#include <ctime>

// How much slower than its limit a timed case may run here: the suite runs beside other
// work, so every limit gets half again. A build with the address or undefined-behaviour
// sanitizer runs the same code two to four times slower; its timed cases keep their
// limits' shape with room for that, and the speed itself is held by the ordinary build.
namespace brovan::test {

#if defined(__SANITIZE_ADDRESS__)
#define BROVAN_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define BROVAN_TEST_SANITIZED 1
#endif
#endif

#ifdef BROVAN_TEST_SANITIZED
inline constexpr double kTimingSlack = 6.0;
#else
inline constexpr double kTimingSlack = 1.5;
#endif

// Processor time of a clock (CLOCK_THREAD_CPUTIME_ID: the calling thread's own work;
// CLOCK_PROCESS_CPUTIME_ID: every thread's), in ms. A limit on work done on one thread
// is held on its processor time: on a loaded machine with few cores the wall time
// follows the other programs, the processor time hardly.
inline double processorMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace brovan::test
