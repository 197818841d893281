#pragma once

#include <gtest/gtest.h>

namespace brovan::test {

// Names the test that has run past its limit (BROVAN_TEST_STALL_SECONDS, 600 by default;
// 0 turns the watch off), prints every thread's stack where gdb is at hand, and aborts.
void watchForStalls(::testing::TestEventListeners& listeners);

} // namespace brovan::test
