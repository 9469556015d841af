#include "materials/elastoplastic/ExplicitStepNotes.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <set>
#include <string>

namespace explicit_step_notes {

namespace {
std::set<int>& warnedTags() {
    static std::set<int> tags;
    return tags;
}
}  // namespace

void newStage() { warnedTags().clear(); }

double stableSize(double m, double p, double G) {
    if (!(m > 0.0 && p > 0.0 && G > 0.0)) return std::numeric_limits<double>::infinity();
    return m * p / (6.0 * G);
}

bool warned(int tag) { return warnedTags().count(tag) != 0; }

bool warn(int tag, double size, double limit, const std::string& remedy, const char* type) {
    if (!(size > limit) || !warnedTags().insert(tag).second) return false;
    std::cerr << "WARNING: " << (type != nullptr ? std::string(type) + " material " : std::string("material ")) << tag << ": an explicit step of " << size
              << " of strain exceeds m p / (6 G) = " << limit
              << ", the size below which the SANISAND yield cone keeps an explicit step stable (beyond it the step "
                 "overshoots the cone and the stresses drift); "
              << remedy << ". Said once for this material in this stage." << std::endl;
    return true;
}

}  // namespace explicit_step_notes
