/*
 * Forwards each timing call to its own hook, checked for null separately, so one may be missing
 * while the others work.
 */
#include "numerics/StepTimers.h"

namespace step_timers {

namespace {
// Plain pointers without a lock: install must not overlap timing calls on other threads.
Hook startHook = nullptr;
Hook stopHook = nullptr;
AddHook addHook = nullptr;
}  // namespace

// Replaces all three hooks; a call without add clears an earlier one.
void install(Hook start, Hook stop, AddHook add) {
    startHook = start;
    stopHook = stop;
    addHook = add;
}

void start(const char* name) {
    if (startHook != nullptr) startHook(name);
}

void stop(const char* name) {
    if (stopHook != nullptr) stopHook(name);
}

void add(const char* name, double seconds) {
    if (addHook != nullptr) addHook(name, seconds);
}

}  // namespace step_timers
