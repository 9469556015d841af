/*
 * Forwards named start and stop calls to two file-wide hooks that install sets as a pair; a null
 * hook is skipped.
 */
#include "analysis/StepTimers.h"

namespace step_timers {

namespace {
Hook startHook = nullptr;
Hook stopHook = nullptr;
}  // namespace

void install(Hook start, Hook stop) {
    startHook = start;
    stopHook = stop;
}

void start(const char* name) {
    if (startHook != nullptr) startHook(name);
}

void stop(const char* name) {
    if (stopHook != nullptr) stopHook(name);
}

}  // namespace step_timers
