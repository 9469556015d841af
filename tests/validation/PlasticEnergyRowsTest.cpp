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
// H_kin = 2/3 armstrong_frederick_ha); the plastic work of a step is its
// end stress times its plastic strain increment, and the dissipation is the
// plastic work less what is stored: sigma_y de + H' de^2 / 2 a step of
// plastic strain de, which tends to sigma_y ep as the steps shrink (in 60
// steps the yield point is a step's end; in 2 steps the first step passes
// it). The strain energy (row 3) is sigma^2 / (2 E) either way.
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
            for (const int steps : {60, 2}) {
                const std::string name = std::string(model.name) + "_" + h.kind + "_" + std::to_string(steps);
                const VeskRun run = runUniaxial("plastic_energy_" + name, model.statement(h), strainsOf(steps));
                ASSERT_EQ(run.status, 0) << name << "\n" << run.output;
                const StageResults pulled(run.resultFile("energy", "pull"));
                ASSERT_TRUE(pulled.ok()) << name;

                double work = 0.0, before = 0.0, epBefore = 0.0, squares = 0.0;
                for (int n = 1; n <= steps; ++n) {
                    const double sigma = stressAt(strainEnd * n / steps, h);
                    const double ep = strainEnd * n / steps - sigma / E;
                    work += sigma * (ep - epBefore);
                    squares += (ep - epBefore) * (ep - epBefore);
                    before = sigma;
                    epBefore = ep;
                }
                const double ep = epBefore;
                const double stored = 0.5 * h.iso * ep * ep + 0.75 * h.kin * ep * ep;
                const double dissipated = work - stored;
                // The step sum sigma_y de + H' de^2 / 2 agrees (in 60 steps no step straddles the yield point).
                if (steps == 60)
                    EXPECT_NEAR(dissipated, sy * ep + 0.5 * (h.iso + 1.5 * h.kin) * squares, 1e-9 * sy * ep) << name;
                EXPECT_NEAR(pulled.plasticStrain(1, 0, 2), ep, 1e-6 * ep) << name;

                const std::string rows = "Energy/Energy_Density_GP";
                const auto shape = pulled.file.shape(rows);
                ASSERT_EQ(shape.size(), 2u) << name;
                for (int g = 0; g < 8; ++g) {
                    auto row = [&](int r) { return pulled.file.at(rows, 12 * g + r, shape[1] - 1); };
                    const double scale = 1e-5 * work;
                    EXPECT_NEAR(row(3), before * before / (2.0 * E), scale) << name << " point " << g;
                    EXPECT_NEAR(row(5), stored, scale) << name << " point " << g;
                    EXPECT_NEAR(row(7), dissipated, scale) << name << " point " << g;
                    EXPECT_GT(row(7), 0.0) << name << " point " << g;
                }
            }
}

// A step that reverses the flow: the plastic work is the end stress times the
// plastic strain increment, so that each step dissipates sigma_y de + H' de^2 / 2
// of its plastic strain de (H' = H_iso + 3/2 H_kin = 4 MPa here), never less
// than sigma_y de, and the dissipation tends to sigma_y times the accumulated
// plastic strain as the steps shrink. By hand, uniaxial: each leg's end strain
// is that of the stress named; one step a leg dissipates the step sums below,
// 50 steps a leg lie above the limit by at most H'/2 x (the largest strain
// step) x (the accumulated plastic strain). What is stored at the end is
// 1/2 H_iso e^2 + 3/4 H_kin ep^2 (e accumulated, ep the plastic strain).
TEST(PlasticEnergyRows, AStepThatReversesTheFlowDissipatesTheWorkOfItsEndStress) {
    struct Leg {
        double strain;   // axial strain at the leg's end
        double oneStep;  // dissipation at the leg's end, one step a leg
        double limit;    // sigma_y x accumulated plastic strain
    };
    struct Case {
        const char* name;
        Hardening h;
        std::vector<Leg> legs;
        double stored;  // at the end
    };
    const Case cases[] = {
        // 300 kPa (ep 0.025, k 300 kPa), then -350 kPa: yields again at -300, de = 50 kPa / 4 MPa = 0.0125.
        // One step: 5000 + 2e6 x 0.025^2 = 6250, then 2500 + 2e6 x 0.0125^2 = 2812.5 more.
        {"isotropic", {"isotropic", 4e6, 0.0}, {{0.028, 6250.0, 5000.0}, {0.009, 9062.5, 7500.0}}, 2812.5},
        // 300 kPa (back stress 100 kPa), -300 kPa (yields at -100, de = 0.05), 300 kPa again (de = 0.05).
        // One step: 6250, then 10000 + 2e6 x 0.05^2 = 15000 a leg.
        {"kinematic",
         {"kinematic", 0.0, 8e6 / 3.0},
         {{0.028, 6250.0, 5000.0}, {-0.028, 21250.0, 15000.0}, {0.028, 36250.0, 25000.0}},
         1250.0},
        // 300 kPa (k 225 kPa, back stress 75 kPa), then -350 kPa: yields at -150, de = 0.05.
        {"mixed", {"both", 1e6, 2e6}, {{0.028, 6250.0, 5000.0}, {-0.0285, 21250.0, 15000.0}}, 3750.0},
    };
    const double Hp = 4e6;
    for (const Model& model : models)
        for (const Case& c : cases)
            for (const int perLeg : {1, 50}) {
                const std::string name = std::string(model.name) + "_reversal_" + c.name + "_" + std::to_string(perLeg);
                std::vector<double> strains;
                double from = 0.0, largest = 0.0;
                for (const Leg& leg : c.legs) {
                    for (int n = 1; n <= perLeg; ++n) strains.push_back(from + (leg.strain - from) * n / perLeg);
                    largest = std::max(largest, std::fabs(leg.strain - from) / perLeg);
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
                        const double D = row(7, (l + 1) * perLeg);
                        if (perLeg == 1) {
                            EXPECT_NEAR(D, leg.oneStep, 1e-6 * leg.oneStep) << name << " point " << g << " leg " << l;
                        } else {
                            const double accumulated = leg.limit / sy;
                            EXPECT_GE(D, leg.limit * (1 - 1e-6)) << name << " point " << g << " leg " << l;
                            EXPECT_LE(D, leg.limit + 0.5 * Hp * largest * accumulated)
                                << name << " point " << g << " leg " << l;
                        }
                    }
                    EXPECT_NEAR(row(5, strains.size()), c.stored, 1e-6 * c.stored) << name << " point " << g;
                }
            }
}
