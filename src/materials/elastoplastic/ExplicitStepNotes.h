#ifndef VESK_MATERIALS_ELASTOPLASTIC_EXPLICITSTEPNOTES_H
#define VESK_MATERIALS_ELASTOPLASTIC_EXPLICITSTEPNOTES_H

// The warning that an explicit (sub-)step of a SANISAND model is larger than
// its thin yield cone keeps stable: about m p / (6 G) of strain, m the cone's
// opening, G the shear modulus at the mean stress p (5e-6 for Toyoura sand
// at 100 kPa). Beyond it the explicit step overshoots the cone: a drained
// test's lateral stresses part (301 and 198 kPa where 109 kPa is right) and
// an undrained cyclic test runs into tension. Said once per material and
// stage, at the first step that exceeds it.

#include <string>

namespace explicit_step_notes {

// A new stage or material-point test has begun: each material may warn again.
void newStage();

// The stable size m p / (6 G); infinite where it has no meaning (no cone, no
// stiffness or no compression).
double stableSize(double m, double p, double G);

// Warns on the error stream, once for material `tag` in this stage, that one
// explicit (sub-)step of `size` (its largest strain component) exceeds the
// stable size `limit`; `remedy` says what keeps it stable. `type`, where
// given, is the type word of the material's statement, which names it.
// Returns whether it warned.
bool warn(int tag, double size, double limit, const std::string& remedy, const char* type = nullptr);

// The share of the stress an explicit step ends at beyond which its
// own error estimate (ReturnMapping's IntegrationReport::explicitError) is
// told: a step that far from the trapezoidal step over the same strain is
// larger than the hardening it integrates resolves.
inline constexpr double explicitErrorLimit = 0.05;

// Warns on the error stream, once for material `tag` (of statement type
// `type`) in this stage, that an explicit (sub-)step of its integration
// method (1 Forward_Euler, 4 Forward_Euler_Subincrement) estimates its error
// at `error` of the stress it ends at, above explicitErrorLimit.
// Returns whether it warned.
bool warnExplicitError(int tag, const char* type, int method, double error);

// Whether material `tag` has warned in this stage (so a caller need not
// make the remedy's text).
bool warned(int tag);

}  // namespace explicit_step_notes

#endif
