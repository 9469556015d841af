// Trusses built and solved through the commands, held to hand solutions: a
// statically indeterminate three-bar truss and a bilinear steel bar pulled
// past yield.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CommandFixture.h"
#include "commands/line_elements.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "commands/uniaxial_materials.h"
#include "domain/Element.h"
#include "domain/Node.h"

namespace {

int solveStatic(int steps) {
    define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-6, 20);
    define_algorithm_newton_for_analysis();
    define_solver_umfpack_for_analysis();
    testing::internal::CaptureStdout();
    const int result = simulate_using_static_multistep(steps);
    testing::internal::GetCapturedStdout();
    return result;
}

}  // namespace

// Three bars in the x-z plane from supports at (-1, 0, 1), (0, 0, 1) and
// (1.5, 0, 2) to a free node at the origin, each of its own area, under a
// load (Fx, 0, Fz). The hand solution: K d = F with K = sum (E A / L) e eᵀ
// over the bars (e the unit vector along a bar), a 2 x 2 system solved by
// Cramer's rule; each bar's force is (E A / L) e · d.
TEST_F(CommandTest, ThreeBarTrussMatchesItsHandSolution) {
    const double E = 2.0e11, Fx = 1.0e4, Fz = -5.0e4;
    const double support[3][2] = {{-1.0, 1.0}, {0.0, 1.0}, {1.5, 2.0}};
    const double area[3] = {1.0e-3, 2.0e-3, 1.5e-3};
    ASSERT_EQ(start_new_stage("load"), 0);
    ASSERT_EQ(add_constitutive_model_uniaxial_elastic(1, E, 0.0), 0);
    ASSERT_EQ(add_node(4, 3, 0.0, 0.0, 0.0), 0);
    double K[2][2] = {{0.0, 0.0}, {0.0, 0.0}}, e[3][2], k[3];
    for (int b = 0; b < 3; ++b) {
        ASSERT_EQ(add_node(b + 1, 3, support[b][0], 0.0, support[b][1]), 0);
        add_support_to_all_dofs_of_node(b + 1);
        ASSERT_EQ(add_element_truss(b + 1, 4, b + 1, 1, area[b], 0.0), 0);
        const double L = std::hypot(support[b][0], support[b][1]);
        e[b][0] = support[b][0] / L;
        e[b][1] = support[b][1] / L;
        k[b] = E * area[b] / L;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) K[i][j] += k[b] * e[b][i] * e[b][j];
    }
    add_support_to_node(4, 2);
    ASSERT_EQ(add_load(1, 4, Fx, 0.0, Fz), 0);
    define_static_solution_advancement_integrator_load_control(1.0);
    ASSERT_EQ(solveStatic(1), 0);

    const double det = K[0][0] * K[1][1] - K[0][1] * K[1][0];
    const double u = (Fx * K[1][1] - K[0][1] * Fz) / det, w = (K[0][0] * Fz - K[1][0] * Fx) / det;
    const Vector& d = theDomain.getNode(4)->getDisp();
    EXPECT_NEAR(d(0), u, 1e-12 * std::fabs(u));
    EXPECT_NEAR(d(2), w, 1e-12 * std::fabs(w));
    // Bar forces: a bar from the node towards its support that the node
    // moves away from is in tension: N = -k e · d (e points to the support).
    double sumX = 0.0, sumZ = 0.0;
    for (int b = 0; b < 3; ++b) {
        const double N = -k[b] * (e[b][0] * u + e[b][1] * w);
        const std::vector<float>& out = theDomain.getElement(b + 1)->getElementOutput();
        EXPECT_NEAR(out[1], N, 1e-6 * std::fabs(N)) << b;
        sumX += N * e[b][0];
        sumZ += N * e[b][1];
    }
    // The bars' forces hold the load.
    EXPECT_NEAR(sumX + Fx, 0.0, 1e-9 * std::fabs(Fz));
    EXPECT_NEAR(sumZ + Fz, 0.0, 1e-9 * std::fabs(Fz));
}

// A bar of elastic-perfectly plastic steel (no hardening) pulled at its end
// by displacement control, beside a soft elastic spring that keeps the
// tangent positive: the bar's force grows as E A u / L up to sigma_y A and
// stays there while the bar keeps stretching.
TEST_F(CommandTest, BilinearSteelBarReachesTheYieldForceAndHoldsIt) {
    const double E = 2.0e11, fy = 4.0e8, A = 1.0e-3, L = 2.0;
    const double uy = fy * L / E;
    ASSERT_EQ(start_new_stage("pull"), 0);
    ASSERT_EQ(add_constitutive_model_uniaxial_steel01(1, fy, E, 0.0, 0.0, 1.0, 0.0, 1.0), 0);
    ASSERT_EQ(add_node(1, 3, 0.0, 0.0, 0.0), 0);
    ASSERT_EQ(add_node(2, 3, L, 0.0, 0.0), 0);
    add_support_to_all_dofs_of_node(1);
    add_support_to_node(2, 2);
    add_support_to_node(2, 3);
    ASSERT_EQ(add_element_truss(1, 1, 2, 1, A, 0.0), 0);
    ASSERT_EQ(add_element_dashpot_kelvin_voigt(2, 1, 2, 0.01 * E * A / L, 0.0), 0);
    ASSERT_EQ(add_load(1, 2, 1.0, 0.0, 0.0), 0);
    const int steps = 10;
    define_static_solution_advancement_integrator_displacement_control(2, 1, 0.4 * uy);
    define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-6, 20);
    define_algorithm_newton_for_analysis();
    define_solver_umfpack_for_analysis();
    Element* bar = theDomain.getElement(1);
    for (int step = 1; step <= steps; ++step) {
        testing::internal::CaptureStdout();
        const int result = simulate_using_static_multistep(1);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(result, 0) << step;
        const double u = theDomain.getNode(2)->getDisp()(0);
        EXPECT_NEAR(u, 0.4 * uy * step, 1e-9 * uy);
        const double expected = std::min(E * A * u / L, fy * A);
        EXPECT_NEAR(bar->getElementOutput()[1], expected, 1e-6 * fy * A) << step;
        EXPECT_NEAR(bar->getElementOutput()[0], u, 1e-6 * uy) << step;
    }
}
