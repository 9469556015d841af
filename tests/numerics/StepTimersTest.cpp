#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "numerics/StepTimers.h"

namespace {

int stops = 0;
void noStart(const char*) {}
// A stop that runs out of memory, as the shell's may under a memory limit.
void stopOutOfMemory(const char*) {
    ++stops;
    throw std::bad_alloc();
}

}  // namespace

// A timer that cannot be stopped neither ends the program nor takes the
// place of the phase's own error: the phase's error, or its result, comes
// out as it would with no timer.
TEST(StepTimers, ATimerThatCannotBeStoppedLeavesThePhasesOutcome) {
    step_timers::install(&noStart, &stopOutOfMemory);
    stops = 0;
    EXPECT_THROW(step_timers::timed("Domain_Step", []() -> int { throw std::runtime_error("phase failed"); }),
                 std::runtime_error);
    EXPECT_EQ(step_timers::timed("Domain_Step", [] { return 7; }), 7);
    EXPECT_EQ(stops, 2);
    step_timers::install(nullptr, nullptr);
}
