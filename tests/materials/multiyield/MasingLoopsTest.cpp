// A von Mises nest made from a G/Gmax curve under strain-controlled cyclic
// pure shear at one material point: the first loading follows the
// piecewise-linear backbone that the surfaces' radii and plastic moduli imply
// (built here from the Mroz relation for the slope on a surface, G K / (2 G + K)),
// every unloading and reloading branch is that backbone scaled by two about
// the reversal point (Masing's rule), and the damping ratio from the loop's
// area is the one the backbone gives in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MultiYieldPoint.h"

namespace {

using namespace testing_mys;

// The backbone of shear stress against engineering shear strain that
// surfaces of radii R_k (reached at tau = R_k / sqrt(3)) and plastic moduli
// K_k give with the elastic shear modulus G.
struct Backbone {
    std::vector<double> gamma, tau, slope;  // knots and the slope after each
    Backbone(double G, const std::vector<double>& radii, const std::vector<double>& moduli) {
        gamma.push_back(0.0);
        tau.push_back(0.0);
        slope.push_back(G);
        for (std::size_t k = 0; k < radii.size(); ++k) {
            const double t = radii[k] / std::sqrt(3.0);
            gamma.push_back(gamma.back() + (t - tau.back()) / slope.back());
            tau.push_back(t);
            slope.push_back(G * moduli[k] / (2.0 * G + moduli[k]));
        }
    }
    double operator()(double g) const {
        std::size_t k = gamma.size() - 1;
        while (k > 0 && g < gamma[k]) --k;
        return tau[k] + slope[k] * (g - gamma[k]);
    }
    // The integral of the backbone from 0 to g.
    double area(double g) const {
        double a = 0.0;
        for (std::size_t k = 0; k + 1 < gamma.size() && gamma[k] < g; ++k) {
            const double end = std::min(g, gamma[k + 1]);
            a += 0.5 * ((*this)(gamma[k]) + (*this)(end)) * (end - gamma[k]);
        }
        if (g > gamma.back()) a += 0.5 * (tau.back() + (*this)(g)) * (g - gamma.back());
        return a;
    }
};

}  // namespace

TEST(MasingLoops, CyclicPureShearFollowsTheBackboneAndItsMasingBranches) {
    const Curve curve;
    const multiyield::CurveSurfaces surfaces = surfacesOf(curve);
    const Backbone backbone(curve.Gmax, surfaces.radii, surfaces.plasticModuli);
    // The backbone's slopes on the surfaces are the curve's tangents H_k / 2
    // and its stress levels the curve's.
    for (std::size_t k = 0; k < surfaces.tangents.size(); ++k) {
        EXPECT_NEAR(backbone.slope[k + 1], 0.5 * surfaces.tangents[k], 1e-9 * curve.Gmax) << "surface " << k + 1;
        EXPECT_NEAR(backbone.tau[k + 1], curve.Gmax * curve.ratios[k + 1] * curve.strains[k + 1], 1e-6)
            << "knot " << k + 1;
    }

    auto material = vonMisesFromCurve(curve, tolerance(1e-10));
    // The backbone's knots lie at 9e-5, 2.9e-4, 9.9e-4 and 2.99e-3: every knot
    // of every branch falls on a step.
    const double amplitude = 6e-3, step = 1e-5;
    const int quarter = static_cast<int>(std::lround(amplitude / step));
    const double tauA = backbone(amplitude);
    double gamma = 0.0;
    std::vector<double> loopGamma, loopTau;  // one closed cycle after the first loading
    auto go = [&](int steps, double direction, auto expected, bool record) {
        for (int i = 0; i < steps; ++i) {
            gamma += direction * step;
            ASSERT_EQ(testing_ep::step(*material, shear(0.5 * direction * step)), 0) << "gamma " << gamma;
            const double tau = material->getStressTensor()(0, 1);
            EXPECT_NEAR(tau, expected(gamma), 1e-6 * tauA) << "gamma " << gamma;
            if (record) {
                loopGamma.push_back(gamma);
                loopTau.push_back(tau);
            }
        }
    };
    go(quarter, 1.0, [&](double g) { return backbone(g); }, false);
    EXPECT_NEAR(material->getNumActiveYS(), material->getTNYS(), 0.0);
    for (int cycle = 0; cycle < 2; ++cycle) {
        go(2 * quarter, -1.0, [&](double g) { return tauA - 2.0 * backbone((amplitude - g) / 2.0); }, cycle == 1);
        go(2 * quarter, 1.0, [&](double g) { return -tauA + 2.0 * backbone((g + amplitude) / 2.0); }, cycle == 1);
    }
    // Loop area (shoelace; exact, every kink lies on a step) against Masing's
    // 8 * integral of the backbone - 4 gamma_a tau_a, and the damping ratio
    // area / (2 pi gamma_a tau_a).
    double area = 0.0;
    for (std::size_t i = 0; i < loopGamma.size(); ++i) {
        const std::size_t j = (i + 1) % loopGamma.size();
        area += loopGamma[i] * loopTau[j] - loopGamma[j] * loopTau[i];
    }
    area = std::fabs(area) / 2.0;
    const double masingArea = 8.0 * backbone.area(amplitude) - 4.0 * amplitude * tauA;
    const double damping = area / (2.0 * M_PI * amplitude * tauA);
    const double expectedDamping = masingArea / (2.0 * M_PI * amplitude * tauA);
    EXPECT_GT(expectedDamping, 0.1);
    EXPECT_NEAR(damping, expectedDamping, 1e-6 * expectedDamping);
}

// Pure shear stays pure shear: no normal stress, and the plastic strain is
// what the stress leaves of the strain, strain - stress / (2 G) in the shear
// component (every correction's multiplier counted once).
TEST(MasingLoops, PlasticStrainIsTheStrainTheStressDoesNotExplain) {
    const Curve curve;
    auto material = vonMisesFromCurve(curve, tolerance(1e-10));
    double e01 = 0.0;
    for (double increment : {4e-4, 8e-4, -1.5e-3, 3e-4}) {  // large steps crossing several surfaces
        ASSERT_EQ(testing_ep::step(*material, shear(increment)), 0);
        e01 += increment;
        const double tau = material->getStressTensor()(0, 1);
        EXPECT_NEAR(material->getPlasticStrainTensor()(0, 1), e01 - tau / (2.0 * curve.Gmax), 1e-12);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(material->getStressTensor()(i, i), 0.0, 1e-9);
    }
}
