/*
 * Gives beam integration rules neutral defaults for the optional hooks (no elastic contribution,
 * zero drifts and derivatives), checks section counts against a rule's own limits, and keeps one
 * process-wide registry of tagged rules behind three free functions.
 */
#include "transformations/BeamIntegration.h"

#include <iostream>

#include "numerics/TaggedRegistry.h"

void BeamIntegration::addElasticDeformations(ElementalLoad*, double, double, double*) {}

int BeamIntegration::addElasticFlexibility(double, Matrix&) { return 0; }

double BeamIntegration::getTangentDriftI(double, double, double, double, bool) { return 0.0; }

double BeamIntegration::getTangentDriftJ(double, double, double, double, bool) { return 0.0; }

void BeamIntegration::getLocationsDeriv(int numSections, double, double, double* dptsdh) {
    for (int i = 0; i < numSections; ++i) dptsdh[i] = 0.0;
}

void BeamIntegration::getWeightsDeriv(int numSections, double length, double dLdh, double* dwtsdh) {
    // The qualified call bypasses overrides: a subclass that redefines only getLocationsDeriv
    // still gets zeros for its weights here.
    BeamIntegration::getLocationsDeriv(numSections, length, dLdh, dwtsdh);
}

int BeamIntegration::addElasticFlexDeriv(double, Matrix&, double) { return 0; }

bool BeamIntegration::acceptsSectionCount(int numSections, std::ostream& err) const {
    // Both limits are inclusive: with 2 and 10, counts 2 and 10 pass, 1 and 11 are refused.
    if (numSections >= getMinSections() && numSections <= getMaxSections()) return true;
    printUnsupportedCount(err, numSections);
    return false;
}

// ---------------------------------------------------------------- registry

void BeamIntegrationRule::Print(std::ostream& s, int) { s << "BeamIntegrationRule: " << getTag() << "\n"; }

namespace {
TaggedRegistry<BeamIntegrationRule>& theBeamIntegrationRuleObjects() {
    // Built on first use, so static initialisers elsewhere can already register rules.
    static TaggedRegistry<BeamIntegrationRule> registry("BeamIntegrationRule - none found with tag: ");
    return registry;
}
}  // namespace

bool OPS_addBeamIntegrationRule(BeamIntegrationRule* rule) { return theBeamIntegrationRuleObjects().add(rule); }
BeamIntegrationRule* OPS_getBeamIntegrationRule(int tag) { return theBeamIntegrationRuleObjects().get(tag); }
// Pointers obtained earlier from OPS_getBeamIntegrationRule dangle after this call.
void OPS_clearAllBeamIntegrationRule() { theBeamIntegrationRuleObjects().clearAll(); }
