// The plastic energy rows of a Gauss point (5: the plastic free energy, 7:
// the plastic dissipation) on one brick of a von Mises metal pulled in
// uniaxial tension to the axial strain 0.03 on rollers (its top moved by
// imposed motions), for each von Mises statement and each kind of
// hardening, in fine and in coarse steps.
//
// Hand values, from the uniaxial closed form of linear hardening: yield at
// sigma_y = 200 kPa, then sigma = sigma_y + E H' / (E + H') (e - sigma_y / E)
// with H' = H_iso + 3/2 H_kin, and the plastic strain ep = e - sigma / E.
// What the hardening stores is 1/2 H_iso ep^2 + 1/2 (3/2 H_kin) ep^2 (the
// Armstrong-Frederick back stress without recall hardens linearly with
// H_kin = 2/3 armstrong_frederick_ha); the plastic work along the path is
// the integral of sigma d ep, (sigma_y + sigma) / 2 ep, and the dissipation
// the plastic work less what is stored, sigma_y ep, in any number of steps
// (a step's plastic work is the trapezoid of the stress where its elastic
// path leaves the yield surface and its end stress, exact on a line of
// linear hardening). The strain energy (row 3) is sigma^2 / (2 E), and the
// three rows together the work put in along the path, the integral of
// sigma de.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"
#include "VonMisesStatements.h"

namespace {

using namespace vonmises_statements;

constexpr double strainEnd = 0.03;

constexpr Hardening kinds[] = {
    {"none", 0.0, 0.0}, {"isotropic", 4e6, 0.0}, {"kinematic", 0.0, 8e6 / 3.0}, {"both", 1e6, 2e6}};

// The uniaxial stress at the axial strain e.
double stressAt(double e, const Hardening& h) {
    const double H = h.iso + 1.5 * h.kin;
    return e <= sy / E ? E * e : sy + E * H / (E + H) * (e - sy / E);
}

// One brick on rollers whose top the imposed motions move to the axial
// strain strains[n] at the end of step n + 1, one static step a unit of
// time; the result file is that of the stage "pull".
VeskRun runUniaxial(const std::string& name, const std::string& statement, const std::vector<double>& strains) {
    const BrickBlock brick(1, 1, 1, 1.0, 1.0, 1.0);
    const int steps = static_cast<int>(strains.size());
    std::ostringstream s;
    s << "model name \"energy\";\n"
         "define NDMaterial constitutive integration algorithm Backward_Euler "
         "yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 "
         "maximum_iterations = 50;\n"
      << statement;
    brick.writeNodes(s);
    brick.writeBricks(s, 1);
    writeRollers(s, brick);
    // The top moved by imposed motions (a perfectly plastic brick has no
    // axial stiffness to take a load by).
    s << "new loading stage \"pull\";\n";
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 1; ++i)
            s << "add imposed motion No " << 1 + i + 2 * j << " to node No " << brick.node(i, j, 1)
              << " dof uz time_step = 1*s displacement_scale_unit = 1*m displacement_file = \"u.txt\" "
                 "velocity_scale_unit = 1*m/s velocity_file = \"zero.txt\" acceleration_scale_unit = 1*m/s^2 "
                 "acceleration_file = \"zero.txt\";\n";
    s << "define load factor increment 1;\n"
      << "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-13 "
         "maximum_iterations = 50;\n"
         "define algorithm Newton;\ndefine solver UMFPack;\n"
      << "simulate " << steps << " steps using static algorithm;\nbye;\n";
    std::string u = "0\n", zero = "0\n";
    for (const double e : strains) {
        u += exact(e) + "\n";
        zero += "0\n";
    }
    return runVesk(name, s.str(), {{"u.txt", u}, {"zero.txt", zero}});
}

// The axial strains of a monotone pull to strainEnd in equal steps.
std::vector<double> strainsOf(int steps) {
    std::vector<double> e;
    for (int n = 1; n <= steps; ++n) e.push_back(strainEnd * n / steps);
    return e;
}

}  // namespace

TEST(PlasticEnergyRows, StoredEnergyIsTheHardeningsAndTheRestOfThePlasticWorkIsDissipated) {
    for (const Model& model : models)
        for (const Hardening& h : kinds)
            for (const int steps : {60, 7, 2}) {
                const std::string name = std::string(model.name) + "_" + h.kind + "_" + std::to_string(steps);
                const VeskRun run = runUniaxial("plastic_energy_" + name, model.statement(h), strainsOf(steps));
                ASSERT_EQ(run.status, 0) << name << "\n" << run.output;
                const StageResults pulled(run.resultFile("energy", "pull"));
                ASSERT_TRUE(pulled.ok()) << name;

                const double e = strainEnd, ey = sy / E, sigma = stressAt(e, h), ep = e - sigma / E;
                const double stored = 0.5 * h.iso * ep * ep + 0.75 * h.kin * ep * ep;
                const double dissipated = sy * ep;
                const double input = 0.5 * sy * ey + 0.5 * (sy + sigma) * (e - ey);
                EXPECT_NEAR(pulled.plasticStrain(1, 0, 2), ep, 1e-6 * ep) << name;

                const std::string rows = "Energy/Energy_Density_GP";
                const auto shape = pulled.file.shape(rows);
                ASSERT_EQ(shape.size(), 2u) << name;
                for (int g = 0; g < 8; ++g) {
                    auto row = [&](int r) { return pulled.file.at(rows, 12 * g + r, shape[1] - 1); };
                    const double scale = 1e-6 * input;
                    EXPECT_NEAR(row(3), sigma * sigma / (2.0 * E), scale) << name << " point " << g;
                    EXPECT_NEAR(row(5), stored, scale) << name << " point " << g;
                    EXPECT_NEAR(row(7), dissipated, scale) << name << " point " << g;
                    EXPECT_NEAR(row(3) + row(5) + row(7), input, scale) << name << " point " << g;
                }
            }
}

// Steps that reverse the flow: a step's plastic work is the trapezoid of the
// stress where its elastic path meets the yield surface on the other side
// and its end stress, both on the flow's side, so that no step dissipates
// less than 0 and, with linear hardening, every leg dissipates sigma_y times
// its plastic strain in one step as in fifty. By hand, uniaxial (H' =
// H_iso + 3/2 H_kin = 4 MPa here): each leg's end strain is that of the
// stress named; the dissipation at a leg's end is sigma_y times the plastic
// strain accumulated; what is stored at the end is 1/2 H_iso e^2 +
// 3/4 H_kin ep^2 (e accumulated, ep the plastic strain).
TEST(PlasticEnergyRows, AStepThatReversesTheFlowDissipatesTheYieldStressTimesItsPlasticStrain) {
    struct Leg {
        double strain;  // axial strain at the leg's end
        double limit;   // sigma_y x accumulated plastic strain
    };
    struct Case {
        const char* name;
        Hardening h;
        std::vector<Leg> legs;
        double stored;  // at the end
    };
    const Case cases[] = {
        // 300 kPa (ep 0.025, k 300 kPa), then -350 kPa: yields again at -300, de = 50 kPa / 4 MPa = 0.0125.
        {"isotropic", {"isotropic", 4e6, 0.0}, {{0.028, 5000.0}, {0.009, 7500.0}}, 2812.5},
        // 300 kPa (back stress 100 kPa), -300 kPa (yields at -100, de = 0.05), 300 kPa again (de = 0.05).
        {"kinematic", {"kinematic", 0.0, 8e6 / 3.0}, {{0.028, 5000.0}, {-0.028, 15000.0}, {0.028, 25000.0}}, 1250.0},
        // 300 kPa (k 225 kPa, back stress 75 kPa), then -350 kPa: yields at -150, de = 0.05.
        {"mixed", {"both", 1e6, 2e6}, {{0.028, 5000.0}, {-0.0285, 15000.0}}, 3750.0},
    };
    for (const Model& model : models)
        for (const Case& c : cases)
            for (const int perLeg : {1, 50}) {
                const std::string name = std::string(model.name) + "_reversal_" + c.name + "_" + std::to_string(perLeg);
                std::vector<double> strains;
                double from = 0.0;
                for (const Leg& leg : c.legs) {
                    for (int n = 1; n <= perLeg; ++n) strains.push_back(from + (leg.strain - from) * n / perLeg);
                    from = leg.strain;
                }
                const VeskRun run = runUniaxial("plastic_energy_" + name, model.statement(c.h), strains);
                ASSERT_EQ(run.status, 0) << name << "\n" << run.output;
                const StageResults pulled(run.resultFile("energy", "pull"));
                ASSERT_TRUE(pulled.ok()) << name;
                const std::string rows = "Energy/Energy_Density_GP";
                const auto shape = pulled.file.shape(rows);
                ASSERT_EQ(shape.size(), 2u) << name;
                ASSERT_EQ(shape[1], strains.size() + 1) << name;  // column 0: the start
                for (int g = 0; g < 8; ++g) {
                    auto row = [&](int r, size_t step) { return pulled.file.at(rows, 12 * g + r, step); };
                    for (size_t n = 0; n < strains.size(); ++n)
                        EXPECT_GE(row(6, n + 1), -1e-9 * c.legs.back().limit)
                            << name << " point " << g << " step " << n + 1;
                    for (size_t l = 0; l < c.legs.size(); ++l) {
                        const Leg& leg = c.legs[l];
                        EXPECT_NEAR(row(7, (l + 1) * perLeg), leg.limit, 1e-6 * leg.limit)
                            << name << " point " << g << " leg " << l;
                    }
                    EXPECT_NEAR(row(5, strains.size()), c.stored, 1e-6 * c.stored) << name << " point " << g;
                }
            }
}
