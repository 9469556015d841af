// A von Mises brick pulled into plasticity under load control and unloaded.
// Newton's first iteration of the unloading step starts from the
// elastoplastic tangent the pull left: for the uniaxial unloading d it takes
// the elastic strain of d plus the plastic strain d / H' (axially; -d / 2H'
// laterally), which the elasticity turns into 2G d / H' more of deviatoric
// stress, so that the point's von Mises stress moves by (3G + H') / H' times
// d (29.8 times: G = E / 2(1 + nu) = 38.46 MPa, H' = 4 MPa), past the
// reverse yield, and plain Newton then swings between the plastic branches
// without end. What carries the step: the bisection line search, which
// halves the increment down to the fraction it needs, and a first unloading
// step below 2 sigma_y H' / (3G + H') = 13.4 kPa, whose first iteration stays
// within the elastic range (2 sigma_y wide under kinematic hardening, wider
// under isotropic) and whose second, from the elastic stiffness there, is
// exact.
//
// One brick on rollers, a uniform traction on its top: 150 kPa (elastic),
// 300 kPa, then the unloading to the traction q. By hand, uniaxial stress:
// yield at 200 kPa, then H' = H_iso + 3/2 H_kin = 4 MPa takes the plastic
// strain to ep = 100 kPa / H' = 0.025 at 300 kPa; the unloading is elastic
// where q lies within the elastic range the hardening left (isotropic: down
// to -300 kPa; kinematic, back stress 100 kPa: down to -100 kPa; mixed, back
// stress 75 kPa and radius 225 kPa: down to -150 kPa), so that the plastic
// strain stays (ep axially, -ep/2 laterally), the axial stress is q and the
// axial strain ep + q / E.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"
#include "VonMisesStatements.h"

using namespace vonmises_statements;

namespace {

constexpr Hardening kinds[] = {{"isotropic", 4e6, 0.0}, {"kinematic", 0.0, 8e6 / 3.0}, {"mixed", 1e6, 2e6}};
constexpr double Hp = 4e6;                    // H' of every kind
constexpr double ep = 100e3 / Hp;             // plastic strain at 300 kPa
constexpr double G = E / (2.0 * (1.0 + 0.3));
constexpr double largestFirstUnloading = 2.0 * sy * Hp / (3.0 * G + Hp);  // 13.4 kPa

// The brick's run: the traction of each step (Pa) after the start at 0,
// under the algorithm, with at most the given iterations a step.
VeskRun runBrick(const std::string& name, const Model& model, const Hardening& h, const std::vector<double>& tractions,
                 const char* algorithm, int iterations) {
    const BrickBlock brick(1, 1, 1, 1.0, 1.0, 1.0);
    std::ostringstream s;
    s << "model name \"unload\";\n"
         "define NDMaterial constitutive integration algorithm Backward_Euler "
         "yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 "
         "maximum_iterations = 50;\n"
      << model.statement(h);
    brick.writeNodes(s);
    brick.writeBricks(s, 1);
    writeRollers(s, brick);
    s << "new loading stage \"pull\";\n";
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 1; ++i)
            s << "add load No " << 1 + i + 2 * j << " to node No " << brick.node(i, j, 1)
              << " type path_time_series Fz = 75*kN series_file = \"path.txt\";\n";
    s << "define load factor increment 1;\n"
         "define convergence test Norm_Unbalance tolerance = 1e-4 maximum_iterations = "
      << iterations << " verbose_level = 0;\ndefine algorithm " << algorithm
      << ";\ndefine solver UMFPack;\n"
         "simulate "
      << tractions.size() << " steps using static algorithm;\nbye;\n";
    std::string path = "0 0\n";
    for (size_t i = 0; i < tractions.size(); ++i) path += std::to_string(i + 1) + " " + exact(tractions[i] / 300e3) + "\n";
    return runVesk("plastic_unloading_" + name, s.str(), {{"path.txt", path}});
}

// The pulled state at step 2 and the unloaded one at the last step.
void expectUnloaded(const VeskRun& run, const std::string& name, double q, int last) {
    const BrickBlock brick(1, 1, 1, 1.0, 1.0, 1.0);
    const StageResults pulled(run.resultFile("unload", "pull"));
    ASSERT_TRUE(pulled.ok()) << name;
    for (int g = 0; g < 8; ++g) {
        EXPECT_NEAR(pulled.stress(1, g, 2, 2), 300e3, 1e-6 * 300e3) << name << " point " << g;
        EXPECT_NEAR(pulled.plasticStrain(1, g, 2, 2), ep, 1e-6 * ep) << name << " point " << g;
        EXPECT_NEAR(pulled.stress(1, g, 2, last), q, 1e-6 * 300e3) << name << " point " << g;
        EXPECT_NEAR(pulled.stress(1, g, 0, last), 0.0, 1e-6 * 300e3) << name << " point " << g;
        EXPECT_NEAR(pulled.plasticStrain(1, g, 2, last), ep, 1e-6 * ep) << name << " point " << g;
        EXPECT_NEAR(pulled.plasticStrain(1, g, 0, last), -0.5 * ep, 1e-6 * ep) << name << " point " << g;
        EXPECT_NEAR(pulled.strain(1, g, 2, last), ep + q / E, 1e-6 * ep) << name << " point " << g;
    }
    EXPECT_NEAR(pulled.displacement(brick.node(1, 1, 1), 2, last), ep + q / E, 1e-6 * ep) << name;
}

}  // namespace

// Unloaded in one step: the bisection line search carries it.
TEST(PlasticUnloading, TheBisectionLineSearchUnloadsAYieldedBrickInOneStep) {
    for (const Model& model : models)
        for (const Hardening& h : kinds)
            for (const double q : {0.0, -50e3}) {
                const std::string name =
                    std::string(model.name) + "_" + h.kind + (q == 0.0 ? "_to_zero" : "_reversed") + "_bisection";
                const VeskRun run = runBrick(name, model, h, {150e3, 300e3, q}, "NewtonBisectionLineSearch", 30);
                ASSERT_EQ(run.status, 0) << name << "\n" << run.output;
                expectUnloaded(run, name, q, 3);
            }
}

// Newton carries the unloading where its first step lowers the stress by
// less than 2 sigma_y H' / (3G + H'): two iterations a step (the first
// unloading step's first iteration lands in the elastic range, its second is
// exact; the rest of the unloading starts from the elastic stiffness). Under
// kinematic hardening, whose elastic range is 2 sigma_y wide, a first step
// a twentieth above the bound lands past the reverse yield and fails.
TEST(PlasticUnloading, NewtonUnloadsAYieldedBrickWhoseFirstUnloadingStepIsSmall) {
    for (const Model& model : models)
        for (const Hardening& h : kinds)
            for (const double q : {0.0, -50e3}) {
                const std::string name =
                    std::string(model.name) + "_" + h.kind + (q == 0.0 ? "_to_zero" : "_reversed") + "_newton";
                const VeskRun run =
                    runBrick(name, model, h, {150e3, 300e3, 300e3 - 0.9 * largestFirstUnloading, q}, "Newton", 2);
                ASSERT_EQ(run.status, 0) << name << "\n" << run.output;
                expectUnloaded(run, name, q, 4);
            }
    const VeskRun above = runBrick("VonMises_kinematic_above_the_bound", models[0], kinds[1],
                                   {150e3, 300e3, 300e3 - 1.05 * largestFirstUnloading, 0.0}, "Newton", 30);
    EXPECT_NE(above.status, 0) << above.output;
    EXPECT_NE(above.output.find("The Algorithm failed at load factor 3"), std::string::npos) << above.output;
}

// Unloaded in one step by plain Newton, the step fails; the message names
// what carries it. The interpolated line search, which takes no less than a
// tenth of an increment, fails there too, and its message names the
// bisection search (before, it said only that its convergence test failed).
TEST(PlasticUnloading, NewtonsStallInAOneStepUnloadingNamesWhatCarriesIt) {
    const VeskRun run = runBrick("VonMises_isotropic_newton_one_step", models[0], kinds[0], {150e3, 300e3, 0.0},
                                 "Newton", 30);
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Newton's iterations stalled"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("define algorithm NewtonBisectionLineSearch;"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("less than 2 sigma_y H' / (3 G + H')"), std::string::npos) << run.output;
    const VeskRun interpolated = runBrick("VonMises_isotropic_interpolated_one_step", models[0], kinds[0],
                                          {150e3, 300e3, 0.0}, "NewtonLineSearch", 30);
    EXPECT_NE(interpolated.status, 0) << interpolated.output;
    EXPECT_NE(interpolated.output.find("NewtonLineSearch's iterations stalled"), std::string::npos)
        << interpolated.output;
    EXPECT_NE(interpolated.output.find("define algorithm NewtonBisectionLineSearch; in place of define algorithm "
                                       "NewtonLineSearch;"),
              std::string::npos)
        << interpolated.output;
    EXPECT_NE(interpolated.output.find("the initial one raised by its isotropic hardening"), std::string::npos)
        << interpolated.output;
}
