// The third-order Caughey damping is formed element by element, as its page
// says: each element given it takes a2 K_e M_e^-1 K_e of its own stiffness
// and mass, and the model's damping is their sum, not the model's series a2
// K M^-1 K. A bar of two trusses of k = 1000 N/m and 1 kg each (lumped: 1 kg
// at its middle node, 0.5 kg at its end), fixed at one end, with a2 = 1e-5
// s^3 alone, under a force of 1 N at its end from t = 0: its end follows
// Newmark's rule (1/2, 1/4) for the summed damping, written out here, and not
// for the series. A truss's K_e M_e^-1 K_e is (4 k / m) K_e, so the sum is
// 0.04 K and the modes (24.20 and 58.43 rad/s) take 0.02 w of critical
// damping, 0.4841 and 1.1686, where the series gives a2 w^3 / 2, 0.0709 and
// 0.9975: the figures of the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

using Mat2 = std::array<std::array<double, 2>, 2>;
using Vec2 = std::array<double, 2>;

constexpr double k = 1000.0, a2 = 1e-5, dt = 2e-3;
constexpr int steps = 400;
const Mat2 K{{{2.0 * k, -k}, {-k, k}}};
constexpr Vec2 M{1.0, 0.5};  // diagonal
constexpr Vec2 F{0.0, 1.0};

Vec2 solve(const Mat2& A, const Vec2& b) {
    const double det = A[0][0] * A[1][1] - A[0][1] * A[1][0];
    return {(A[1][1] * b[0] - A[0][1] * b[1]) / det, (A[0][0] * b[1] - A[1][0] * b[0]) / det};
}
Vec2 times(const Mat2& A, const Vec2& x) { return {A[0][0] * x[0] + A[0][1] * x[1], A[1][0] * x[0] + A[1][1] * x[1]}; }

// The end's displacement at every step of Newmark's average acceleration
// rule from rest, a0 = M^-1 F.
std::vector<double> newmark(const Mat2& C) {
    Vec2 u{}, v{}, a{F[0] / M[0], F[1] / M[1]};
    Mat2 Keff{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            Keff[i][j] = K[i][j] + 2.0 / dt * C[i][j] + (i == j ? 4.0 / (dt * dt) * M[i] : 0.0);
    std::vector<double> end{0.0};
    for (int n = 0; n < steps; ++n) {
        const Vec2 cv = times(C, {2.0 / dt * u[0] + v[0], 2.0 / dt * u[1] + v[1]});
        Vec2 r{};
        for (int i = 0; i < 2; ++i) r[i] = F[i] + M[i] * (4.0 / (dt * dt) * u[i] + 4.0 / dt * v[i] + a[i]) + cv[i];
        const Vec2 next = solve(Keff, r);
        for (int i = 0; i < 2; ++i) {
            const double aNext = 4.0 / (dt * dt) * (next[i] - u[i]) - 4.0 / dt * v[i] - a[i];
            v[i] += dt / 2.0 * (a[i] + aNext);
            a[i] = aNext;
            u[i] = next[i];
        }
        end.push_back(u[1]);
    }
    return end;
}

// The modes of K x = w^2 M x, and the share of critical damping C gives each.
void modalRatios(const Mat2& C, double (&w)[2], double (&ratio)[2]) {
    // 0.5 w^4 - (K11 M2 + K22 M1) w^2 + det K = 0, M = diag(1, 0.5).
    const double b = K[0][0] * M[1] + K[1][1] * M[0], detK = K[0][0] * K[1][1] - K[0][1] * K[1][0];
    const double disc = std::sqrt(b * b - 4.0 * M[0] * M[1] * detK);
    const double w2[2] = {(b - disc) / (2.0 * M[0] * M[1]), (b + disc) / (2.0 * M[0] * M[1])};
    for (int m = 0; m < 2; ++m) {
        w[m] = std::sqrt(w2[m]);
        const Vec2 x{1.0, (K[0][0] - w2[m] * M[0]) / -K[0][1]};
        const Vec2 cx = times(C, x);
        ratio[m] = (x[0] * cx[0] + x[1] * cx[1]) / (2.0 * w[m] * (M[0] * x[0] * x[0] + M[1] * x[1] * x[1]));
    }
}

TEST(CaugheyDamping, TheThirdOrderTermIsFormedElementByElement) {
    // Element by element: K_e M_e^-1 K_e = (4 k / m) K_e with m = 1 kg, summed.
    Mat2 summed{}, series{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            summed[i][j] = a2 * 4.0 * k / 1.0 * K[i][j];
            series[i][j] = a2 * (K[i][0] * K[0][j] / M[0] + K[i][1] * K[1][j] / M[1]);
        }
    double w[2], ratio[2], seriesRatio[2];
    modalRatios(summed, w, ratio);
    modalRatios(series, w, seriesRatio);
    EXPECT_NEAR(w[0], 24.20, 0.005);
    EXPECT_NEAR(w[1], 58.43, 0.005);
    EXPECT_NEAR(ratio[0], 0.4841, 5e-5);
    EXPECT_NEAR(ratio[1], 1.1686, 5e-5);
    EXPECT_NEAR(seriesRatio[0], 0.0709, 5e-5);
    EXPECT_NEAR(seriesRatio[1], 0.9975, 5e-5);
    for (int m = 0; m < 2; ++m) EXPECT_NEAR(seriesRatio[m], a2 * w[m] * w[m] * w[m] / 2.0, 1e-12);

    const std::string script = R"(model name "bar";
new loading stage "s";
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;
fix node No 1 dofs ux uy uz;
fix node No 2 dofs uy uz;
fix node No 3 dofs uy uz;
add material No 1 type uniaxial_elastic elastic_modulus = 1000*Pa viscoelastic_modulus = 0*Pa*s;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = 1*kg/m^3;
add element No 2 type truss with nodes (2, 3) use material No 1 cross_section = 1*m^2 mass_density = 1*kg/m^3;
add damping No 1 type Caughey3rd with a0 = 0/s a1 = 0*s a2 = 1e-5*s^3 stiffness_to_use = Initial_Stiffness;
add damping No 1 to element No 1;
add damping No 1 to element No 2;
add load No 1 to node No 3 type path_time_series Fx = 1*N series_file = "one.txt";
define algorithm With_no_convergence_check;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
define solver UMFPack;
simulate 400 steps using transient algorithm time_step = 0.002*s;
bye;
)";
    const VeskRun run = runVesk("caughey_element_by_element", script, {{"one.txt", "0 1\n100 1\n"}});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults results(run.resultFile("bar", "s"));
    ASSERT_TRUE(results.ok());
    ASSERT_EQ(results.steps(), steps + 1);
    const std::vector<double> own = newmark(summed), other = newmark(series);
    const double peak = *std::max_element(own.begin(), own.end());
    double off = 0.0, offSeries = 0.0;
    for (int n = 0; n <= steps; ++n) {
        off = std::max(off, std::fabs(results.displacement(3, 0, n) - own[n]));
        offSeries = std::max(offSeries, std::fabs(results.displacement(3, 0, n) - other[n]));
    }
    // The result file keeps single precision.
    EXPECT_LT(off, 1e-6 * peak);
    EXPECT_GT(offSeries, 0.1 * peak) << "the run follows the model's series";
}

}  // namespace
