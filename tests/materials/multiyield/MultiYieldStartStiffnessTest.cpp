// A nested von Mises material given a start stress between its surfaces
// (setStressTensor, as a material-point test's sigma0 or an initial stress
// gives it) starts as a loading left it: on surface 1, which it marks
// active, its first step on hardening at the stiffness of surface 1 and its
// first step back elastic. By hand (E = 100 MPa, nu = 0.3: G = E / 2.6 =
// 38.46 MPa; surfaces of q = 10 and 50 kPa, hardening H = 100 and 10 MPa):
// a start at p = 100 kPa and tau_xz = 15 kPa lies between the surfaces,
// reached in shear at tau = q / sqrt(3) = 5.774 and 28.87 kPa; a step of
// eps_xz = 1e-5 on adds dtau = 2 G H / (2 G + H) eps_xz, the stiffness
// 2 G H / (2 G + H) = 43.48 MPa (434.78 Pa; 769.2 Pa elastic), and one back
// takes 2 G eps_xz = 769.2 Pa off.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MultiYieldPoint.h"

namespace {

using namespace testing_mys;

constexpr double E = 100e6, nu = 0.3, G = E / (2.0 * (1.0 + nu)), H = 100e6;
constexpr double p = 100e3, tau = 15e3, de = 1e-5;

// The start: -p on the diagonal, tau on xz.
Tensor2 start() {
    Tensor2 s = testing_ep::diag(-p, -p, -p);
    s[2] = s[6] = tau;
    return s;
}

Tensor2 shearXZ(double e) {
    Tensor2 t;
    t[2] = t[6] = e;
    return t;
}

std::unique_ptr<vonMises_multi_surface> startedBetweenTheSurfaces() {
    auto m = std::make_unique<vonMises_multi_surface>(1, E, nu, 2000.0, 2, std::vector<double>{10e3, 50e3},
                                                      std::vector<double>{H, 10e6}, tolerance());
    m->setStressTensor(testing_ep::asDTensor(start()));
    return m;
}

TEST(MultiYieldStartStiffness, AStartBetweenTheSurfacesIsOnSurfaceOneAndHardensAtItsStiffness) {
    const double stiffness = 2.0 * G * H / (2.0 * G + H);
    EXPECT_NEAR(stiffness, 43.48e6, 0.005e6);
    {
        auto m = startedBetweenTheSurfaces();
        EXPECT_EQ(m->getNumActiveYS(), 1.0) << "the start lies on surface 1, which a loading to it left active";
        ASSERT_EQ(testing_ep::step(*m, shearXZ(de)), 0);
        const Tensor2 s = testing_ep::stressOf(*m);
        EXPECT_NEAR(s[2], tau + stiffness * de, 1e-6 * tau);
        EXPECT_NEAR(s[0], -p, 1e-9 * p);
        EXPECT_EQ(m->getNumActiveYS(), 1.0);
    }
    {
        auto m = startedBetweenTheSurfaces();
        ASSERT_EQ(testing_ep::step(*m, shearXZ(-de)), 0);
        EXPECT_NEAR(testing_ep::stressOf(*m)[2], tau - 2.0 * G * de, 1e-6 * tau);
        EXPECT_EQ(m->getNumActiveYS(), 0.0) << "unloaded inside surface 1";
    }
}

}  // namespace
