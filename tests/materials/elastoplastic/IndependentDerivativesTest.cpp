// What the implicit integration of each hand-derived model is built from,
// against central differences of the quantities they are derivatives of:
// the yield function's gradient in stress and in the internal values, the
// flow direction's derivatives, and the total derivatives of the hardening
// rates h(m(sigma, q), sigma, q) that fill the Jacobian of the return. Each
// model at a few states off its axes, inside and outside its surface.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "IndependentModels.h"
#include "ModelDerivatives.h"

using namespace testing_ep;

namespace {

Q10 scales(double k, double alpha) {
    Q10 s;
    s[0] = k;
    for (int i = 1; i < 10; ++i) s[i] = alpha;
    return s;
}

// A symmetric deviatoric back stress of magnitude about `size`.
Tensor2 backStress(double size) { return symmetric(0.6 * size, -0.25 * size, -0.35 * size, 0.3 * size, -0.2 * size, 0.1 * size); }

}  // namespace

TEST(IndependentDerivatives, VonMisesModels) {
    const Tensor2 sigma = symmetric(3e5, -1e5, 4e4, 5e4, 2e4, -3e4);
    const Q10 q = internalValues(1.2e5, backStress(2e4));
    VonMisesLinearHardeningIndependent linear(1, 0.0, 1e8, 0.25, 1e5, 2e6, 3e6);
    expectDerivativesMatchDifferences(linear, sigma, q, 1e5, scales(1e5, 1e4), "von Mises, linear hardening");
    VonMisesArmstrongFrederickIndependent af(1, 0.0, 1e8, 0.25, 1e5, 2e6, 10.0, 3e6);
    expectDerivativesMatchDifferences(af, sigma, q, 1e5, scales(1e5, 1e4), "von Mises, Armstrong-Frederick");
}

TEST(IndependentDerivatives, DruckerPragerModels) {
    // Compressed, inside and outside the cone.
    const std::vector<Tensor2> stresses = {symmetric(-1.3e5, -9e4, -8e4, 2e4, -5e3, 1e4),
                                           symmetric(-2e5, -6e4, -5e4, 3e4, 1e4, -2e4)};
    const Q10 q = internalValues(0.6, backStress(0.05));
    const Q10 s = scales(0.5, 0.05);
    DruckerPragerAssociateLinearHardeningIndependent assocLinear(1, 0.0, 1e8, 0.3, 0.5, 2e5, 1000.0, 1e5);
    DruckerPragerAssociateArmstrongFrederickIndependent assocAF(1, 0.0, 1e8, 0.3, 0.5, 1e6, 10.0, 1000.0, 1e5);
    DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent assocAFDC(1, 0.0, 1000.0, 1e5, 0.5, -1e4, 0.3, 0.5,
                                                                              1e6, 10.0, 1000.0, 1e5);
    DruckerPragerNonAssociateLinearHardeningIndependent nonLinear(1, 0.0, 1e8, 0.3, 0.5, 2e5, 1000.0, 1e5, 0.8, 0.6);
    DruckerPragerNonAssociateArmstrongFrederickIndependent nonAF(1, 0.0, 1e8, 0.3, 0.5, 1e6, 10.0, 1000.0, 1e5, 0.8,
                                                                 0.6);
    for (const Tensor2& sigma : stresses) {
        expectDerivativesMatchDifferences(assocLinear, sigma, q, 1e5, s, "associative, linear");
        expectDerivativesMatchDifferences(assocAF, sigma, q, 1e5, s, "associative, Armstrong-Frederick");
        expectDerivativesMatchDifferences(assocAFDC, sigma, q, 1e5, s, "associative, Duncan-Chang");
        expectDerivativesMatchDifferences(nonLinear, sigma, q, 1e5, s, "non-associative, linear");
        expectDerivativesMatchDifferences(nonAF, sigma, q, 1e5, s, "non-associative, Armstrong-Frederick");
    }
}

TEST(IndependentDerivatives, HyperbolicDruckerPrager) {
    HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent m(1, 0.0, 1e8, 0.3, 0.5, 1e4, 5e3, 1e6, 10.0,
                                                                        2000.0, 1e5, 0.8, 0.6);
    const Q10 s = scales(1.0, 0.05);
    // Far from the apex, and near it (the rounding dominates D).
    expectDerivativesMatchDifferences(m, symmetric(-1.3e5, -9e4, -8e4, 2e4, -5e3, 1e4),
                                      internalValues(1.1, backStress(0.05)), 1e5, s, "hyperbolic, far");
    expectDerivativesMatchDifferences(m, symmetric(-2.1e3, -1.9e3, -2e3, 50.0, 0.0, 20.0),
                                      internalValues(0.9, backStress(0.01)), 2e3, s, "hyperbolic, near the apex");
}

TEST(IndependentDerivatives, RoundedMohrCoulombAtEveryLodeAngle) {
    RoundedMohrCoulombIndependent m(1, 0.0, 1e8, 0.3, 0.3, 1e5, -1e4, 0.7, 1.2, 0.0, 1e5);
    const Q10 q = internalValues(1.2, backStress(2e3));
    const Q10 s = scales(1.0, 1e3);
    const struct {
        const char* name;
        Tensor2 sigma;
    } cases[] = {
        {"general", symmetric(-1.3e5, -9e4, -6e4, 2e4, -5e3, 1e4)},
        {"compression meridian", diag(-8e4, -8e4, -1.6e5)},
        {"extension meridian", diag(-6e4, -1.2e5, -1.2e5)},
        {"near the compression meridian", diag(-8e4, -8.0001e4, -1.6e5)},
        {"near the extension meridian", diag(-6e4, -1.2e5, -1.20001e5)},
        {"tension side", symmetric(2e4, -1e4, -5e4, 1e4, 0.0, 0.0)},
    };
    for (const auto& c : cases) expectDerivativesMatchDifferences(m, c.sigma, q, 1e5, s, c.name);
}
