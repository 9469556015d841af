// The damping energy of a shaken column that starts with an initial
// velocity: two 1 m bricks on a held base (E = 40 MPa, 1900 kg/m^3, Rayleigh
// damping a0 = 2/s, a1 = 0.002 s on the initial stiffness), given 0.5 m/s
// along x by a uniform acceleration whose record is zero. The motion is
// relative to the ground: the held base stays at rest, whether its supports
// come before the uniform acceleration or after it, so that the kinetic
// energy the column starts with is 1/2 rho v0^2 (1/3 + 1) V = 316.667 J (the
// lower brick's velocity grows linearly from 0 at the base to v0), which the
// start's column of the energy rows shows. Under
// Newmark with gamma 1/2 and beta 1/4 a linear model keeps the sum of its
// kinetic and strain energies and the work its damping did, step by step:
// that sum stays 316.667 J, and no step's damping work is negative (it is
// dt/4 (v_n + v_n+1)' C (v_n + v_n+1)). Under Hilber-Hughes-Taylor, which
// takes energy out of the high modes, the sum stays below what the column
// started with, and no step's damping work is negative either.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

// The supports given before the uniform acceleration, or after it: either
// way the base is held at rest.
std::string column(const std::string& integrator, bool supportsAfter) {
    std::ostringstream s;
    s << "model name \"column\";\n"
         "add material No 1 type linear_elastic_isotropic_3d mass_density = 1900*kg/m^3 elastic_modulus = 40*MPa "
         "poisson_ratio = 0.25;\n";
    for (int k = 0; k < 3; ++k) {
        s << "add node No " << 1 + 4 * k << " at (0*m, 0*m, " << k << "*m) with 3 dofs;\n"
          << "add node No " << 2 + 4 * k << " at (1*m, 0*m, " << k << "*m) with 3 dofs;\n"
          << "add node No " << 3 + 4 * k << " at (0*m, 1*m, " << k << "*m) with 3 dofs;\n"
          << "add node No " << 4 + 4 * k << " at (1*m, 1*m, " << k << "*m) with 3 dofs;\n";
    }
    s << "add damping No 1 type Rayleigh with a0 = 2/s a1 = 0.002*s stiffness_to_use = Initial_Stiffness;\n";
    for (int k = 0; k < 2; ++k) {
        const int n = 4 * k;
        s << "add element No " << k + 1 << " type 8NodeBrick with nodes (" << n + 8 << ", " << n + 7 << ", " << n + 5
          << ", " << n + 6 << ", " << n + 4 << ", " << n + 3 << ", " << n + 1 << ", " << n + 2
          << ") use material No 1;\nadd damping No 1 to element No " << k + 1 << ";\n";
    }
    std::ostringstream supports;
    for (int n = 1; n <= 4; ++n) supports << "fix node No " << n << " dofs all;\n";
    if (!supportsAfter) s << supports.str();
    s << "new loading stage \"shake\";\n"
         "add uniform acceleration No 1 to all nodes dof ux time_step = 0.01*s scale_factor = 1*m/s^2 "
         "initial_velocity = 0.5*m/s acceleration_file = \"zero.txt\";\n";
    if (supportsAfter) s << supports.str();
    s << "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
      << integrator << "\nsimulate 40 steps using transient algorithm time_step = 0.01*s;\nbye;\n";
    return s.str();
}

struct Scheme {
    const char* name;
    const char* statement;
    bool keepsEnergy;
};

}  // namespace

TEST(DampingEnergy, InitialVelocityRelativeToTheGroundIsDampedWithoutNegativeWork) {
    const double kinetic0 = 0.5 * 1900.0 * 0.25 * (1.0 / 3.0 + 1.0);
    std::string zeros;
    for (int i = 0; i < 41; ++i) zeros += "0\n";
    for (const bool supportsAfter : {false, true})
    for (const Scheme& scheme : {Scheme{"newmark", "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;", true},
                                 Scheme{"hht", "define dynamic integrator Hilber_Hughes_Taylor with alpha = -0.1;", false}}) {
        const std::string name = std::string(scheme.name) + (supportsAfter ? "_supports_after" : "");
        const VeskRun run = runVesk("damping_energy_" + name, column(scheme.statement, supportsAfter),
                                    {{"zero.txt", zeros}});
        ASSERT_EQ(run.status, 0) << name << "\n" << run.output;
        const StageResults shaken(run.resultFile("column", "shake"));
        ASSERT_TRUE(shaken.ok()) << name;
        const std::string rows = "Energy/Energy_Element";
        const auto shape = shaken.file.shape(rows);
        ASSERT_EQ(shape.size(), 2u);
        ASSERT_EQ(shape[0], 24u);
        ASSERT_EQ(shape[1], 41u);
        const std::vector<float> e = shaken.file.floats(rows);
        auto at = [&](int element, int row, int step) { return double(e[(12 * element + row) * shape[1] + step]); };
        // The start's column holds the kinetic energy of the initial
        // velocity, no increment yet; each step's kinetic increment is the
        // change from the column before.
        double kineticStart = 0.0;
        for (int element = 0; element < 2; ++element) {
            kineticStart += at(element, 1, 0);
            for (int row : {0, 2, 3, 8, 9}) EXPECT_EQ(at(element, row, 0), 0.0) << name << " row " << row;
            for (int step = 1; step <= 40; ++step)
                EXPECT_NEAR(at(element, 0, step), at(element, 1, step) - at(element, 1, step - 1), 1e-5 * kinetic0)
                    << name << " step " << step << " element " << element;
        }
        EXPECT_NEAR(kineticStart, kinetic0, 1e-6 * kinetic0) << name;
        double damped = 0.0;
        for (int step = 1; step <= 40; ++step) {
            double sum = 0.0;
            for (int element = 0; element < 2; ++element) {
                EXPECT_GE(at(element, 8, step), 0.0) << name << " step " << step << " element " << element;
                sum += at(element, 1, step) + at(element, 3, step) + at(element, 9, step);
                if (step == 40) damped += at(element, 9, step);
            }
            if (scheme.keepsEnergy)
                EXPECT_NEAR(sum, kinetic0, 1e-5 * kinetic0) << name << " step " << step;
            else
                EXPECT_LE(sum, kinetic0 * (1.0 + 1e-5)) << name << " step " << step;
        }
        EXPECT_GT(damped, 0.1 * kinetic0) << name;  // the damping did take energy out
        // The base stays where it is held, and the column moved.
        EXPECT_EQ(shaken.displacement(1, 0), 0.0) << name;
        EXPECT_NE(shaken.displacement(9, 0), 0.0) << name;
    }
}

// Written every fourth step, the shaking column's energies are those of the
// run written at every step: each total that of the step written, each
// increment (kinetic, strain, damping) the sum of the four steps' since the
// column before, the change of its total (before, the bricks wrote the last
// step's increments alone).
TEST(DampingEnergy, AnOutputEveryFourthStepWritesTheIncrementsOfTheFourSteps) {
    std::string zeros;
    for (int i = 0; i < 41; ++i) zeros += "0\n";
    const std::string script = column("define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;", false);
    std::string sparse = script;
    sparse.insert(sparse.find("simulate 40 steps"), "output every 4 steps;\n");
    const VeskRun every = runVesk("damping_energy_every_step", script, {{"zero.txt", zeros}});
    const VeskRun fourth = runVesk("damping_energy_every_fourth_step", sparse, {{"zero.txt", zeros}});
    ASSERT_EQ(every.status, 0) << every.output;
    ASSERT_EQ(fourth.status, 0) << fourth.output;
    const StageResults a(every.resultFile("column", "shake")), b(fourth.resultFile("column", "shake"));
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a.steps(), 41);
    ASSERT_EQ(b.steps(), 11);
    const std::vector<float> ea = a.file.floats("Energy/Energy_Element"), eb = b.file.floats("Energy/Energy_Element");
    ASSERT_EQ(ea.size(), 24u * 41);
    ASSERT_EQ(eb.size(), 24u * 11);
    for (int element = 0; element < 2; ++element)
        for (int row : {0, 2, 8}) {
            SCOPED_TRACE("element " + std::to_string(element + 1) + ", row " + std::to_string(row));
            auto at = [](const std::vector<float>& e, int columns, int r, int col) {
                return double(e[static_cast<std::size_t>(r * columns + col)]);
            };
            const int inc = 12 * element + row, total = inc + 1;
            double scale = 0.0;
            for (int col = 0; col < 41; ++col) scale = std::max(scale, std::fabs(at(ea, 41, total, col)));
            ASSERT_GT(scale, 0.0);
            const double tol = 1e-5 * scale;
            for (int col = 1; col < 11; ++col) {
                double sum = 0.0;
                for (int step = 4 * col - 3; step <= 4 * col; ++step) sum += at(ea, 41, inc, step);
                EXPECT_NEAR(at(eb, 11, total, col), at(ea, 41, total, 4 * col), tol) << "total, column " << col;
                EXPECT_NEAR(at(eb, 11, inc, col), sum, tol) << "increment, column " << col;
                EXPECT_NEAR(at(eb, 11, inc, col), at(eb, 11, total, col) - at(eb, 11, total, col - 1), tol)
                    << "increment, column " << col;
            }
        }
}
