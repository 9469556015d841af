/*
 * Keeps one process-wide set of material tags that have already warned, and prints a warning only
 * when a tag enters it. Both kinds of warning share that set, so whichever comes first for a tag
 * silences the other until newStage empties it. A caller gets its limit from stableSize, may ask
 * warned before building the remedy text, and then calls warn.
 */
#include "materials/elastoplastic/ExplicitStepNotes.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <mutex>
#include <set>
#include <string>

namespace explicit_step_notes {

namespace {
std::set<int>& warnedTags() {
    static std::set<int> tags;
    return tags;
}
// Materials integrate on the assembly's threads: the set and the warning's
// lines are taken under one lock.
std::mutex& lock() {
    static std::mutex m;
    return m;
}
}  // namespace

void newStage() {
    const std::lock_guard<std::mutex> guard(lock());
    warnedTags().clear();
}

double stableSize(double m, double p, double G) {
    // Written as a negated test so that a NaN argument also gives infinity, a limit that no size
    // exceeds. With m = 0.01, p = 100 and G = 30000 the result is 1 / 180000, about 5.6e-6.
    if (!(m > 0.0 && p > 0.0 && G > 0.0)) return std::numeric_limits<double>::infinity();
    return m * p / (6.0 * G);
}

// The answer can be outdated once the lock is released; the insertion in warn decides which thread
// prints.
bool warned(int tag) {
    const std::lock_guard<std::mutex> guard(lock());
    return warnedTags().count(tag) != 0;
}

bool warn(int tag, double size, double limit, const std::string& remedy, const char* type) {
    const std::lock_guard<std::mutex> guard(lock());
    // The size is tested first, so a step within the limit, or a NaN size, leaves the tag free to
    // warn later.
    if (!(size > limit) || !warnedTags().insert(tag).second) return false;
    std::cerr << "WARNING: " << (type != nullptr ? std::string(type) + " material " : std::string("material ")) << tag << ": an explicit step of " << size
              << " of strain exceeds m p / (6 G) = " << limit
              << ", the size below which the SANISAND yield cone keeps an explicit step stable (beyond it the step "
                 "overshoots the cone and the stresses drift); "
              << remedy << ". Said once for this material in this stage." << std::endl;
    return true;
}

bool warnExplicitError(int tag, const char* type, int method, double error) {
    const std::lock_guard<std::mutex> guard(lock());
    if (!(error > explicitErrorLimit) || !warnedTags().insert(tag).second) return false;
    // Any method other than 4 is worded as Forward_Euler.
    const bool sub = method == 4;
    std::cerr << "WARNING: " << (type != nullptr ? std::string(type) + " material " : std::string("material ")) << tag
              << ": " << (sub ? "a sub-step of Forward_Euler_Subincrement" : "a Forward_Euler step")
              << " integrates its plastic strain in one explicit step whose error is about " << 100.0 * error
              << " % of the stress it ends at (the continuum tangents at the step's start and end give its stress "
                 "that far apart): a step far larger than the material's hardening resolves, whose stress "
                 "and internal variables drift from the model's (beyond a hardening limit, a stress no equilibrium "
                 "of the model holds may be carried). Take smaller steps, "
              << (sub ? "more sub-increments" : "Forward_Euler_Subincrement with enough sub-increments")
              << " or Backward_Euler. Said once for this material in this stage." << std::endl;
    return true;
}

}  // namespace explicit_step_notes
