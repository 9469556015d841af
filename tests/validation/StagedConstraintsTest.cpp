// Constraints given in a later stage, on a 10 m column of 1 m bricks held
// laterally (one-dimensional strain) that settled under gravity in a first
// stage. A single point constraint prescribes the DOF's total value, 0
// included, wherever the DOF has moved; a support (fix) holds the DOF where
// it is and says so when that is not 0; a DOF held already takes no second
// value before it is freed.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double rhoDry = 1800.0, g = 9.81, E = 6e7, nu = 0.3;
// The u-p bricks: porosity 0.4, grains of 2650 kg/m^3, water of 1000 kg/m^3.
constexpr double rhoWater = 1000.0, rhoSaturated = 0.6 * 2650.0 + 0.4 * 1000.0;
constexpr int layers = 10;

const BrickBlock column(1, 1, layers, 1.0, 1.0, layers);

// A node of level k (0 at the base), corner c (0 to 3).
int nodeAt(int k, int c) { return column.node(c % 2, c / 2, k); }

const char* oneStaticStep =
    "define load factor increment 1;\n"
    "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-4 maximum_iterations = 20;\n"
    "define algorithm Newton;\n"
    "define solver UMFPack;\n"
    "simulate 1 steps using static algorithm;\n";

// The column, its supports and its gravity stage; u-p bricks with their top
// drained (p fixed at 0) when `up`.
std::string settledColumn(bool up) {
    std::ostringstream s;
    s << "model name \"column\";\n";
    if (up)
        s << "add material No 1 type linear_elastic_isotropic_3d mass_density = " << exact(rhoSaturated)
          << "*kg/m^3 elastic_modulus = " << exact(E) << "*Pa poisson_ratio = " << exact(nu) << ";\n";
    else
        writeElasticMaterial(s, 1, E, nu, rhoDry);
    column.writeNodes(s, up ? 4 : 3);
    column.writeBricks(s, 1, up ? "_up" : "",
                       up ? " porosity = 0.4 alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-9*m^3*s/kg "
                            "k_y = 1e-9*m^3*s/kg k_z = 1e-9*m^3*s/kg K_s = 1e20*Pa K_f = 2.2e9*Pa"
                          : "");
    for (int k = 0; k <= layers; ++k)
        for (int c = 0; c < 4; ++c)
            s << "fix node No " << nodeAt(k, c) << " dofs ux uy" << (k == 0 ? " uz" : "")
              << (up && k == layers ? " p" : "") << ";\n";
    s << "new loading stage \"gravity\";\n"
         "add acceleration field No 1 ax = 0*g ay = 0*g az = -1*g;\n"
         "add load No 1 to all elements type self_weight use acceleration field No 1;\n"
      << oneStaticStep;
    return s.str();
}

}  // namespace

// The top, settled rho g H^2 / (2 M), is given uz = 0 or uz = -5 mm in a
// second stage: it goes there.
TEST(StagedConstraints, ValueGivenInALaterStageIsTheTotalValueZeroIncluded) {
    const double M = E * (1 - nu) / ((1 + nu) * (1 - 2 * nu));
    const double settled = -rhoDry * g * layers * layers / (2 * M);
    for (double value : {0.0, -5e-3}) {
        std::ostringstream s;
        s << settledColumn(false);
        for (int c = 0; c < 4; ++c)
            s << "add single point constraint to node No " << nodeAt(layers, c)
              << " dof to constrain uz constraint value of " << exact(value) << "*m;\n";
        s << "new loading stage \"held\";\n" << oneStaticStep << "bye;\n";
        const VeskRun run = runVesk("staged_constraint_value", s.str());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
        const StageResults first(run.resultFile("column", "gravity"));
        const StageResults second(run.resultFile("column", "held"));
        ASSERT_TRUE(first.ok() && second.ok()) << run.output;
        EXPECT_NEAR(first.displacement(nodeAt(layers, 0), 2), settled, 1e-6 * std::fabs(settled));
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(second.displacement(nodeAt(layers, c), 2), value, 1e-9) << "value " << value;
    }
}

// The top 2 m of the u-p column are dug away and the new surface is drained:
// given p = 0 by a single point constraint, the water pressure becomes
// hydrostatic from the new surface, rho_w g (8 m - z), and the effective
// stress of the lowest brick (rho_sat - rho_w) g 7.5 m. Given by fix, the
// surface keeps the 19.62 kPa it had, and the run says so once, naming the
// statement that prescribes a value.
TEST(StagedConstraints, DrainedExcavationTakesTheNewSurfacePressureFromASinglePointConstraint) {
    for (bool byFix : {false, true}) {
        std::ostringstream s;
        s << settledColumn(true);
        s << "remove element No 10;\nremove element No 9;\n";
        for (int k : {10, 9})
            for (int c = 0; c < 4; ++c)
                s << "free node No " << nodeAt(k, c) << " dofs ux uy" << (k == 10 ? " p" : "") << ";\nremove node No "
                  << nodeAt(k, c) << ";\n";
        for (int c = 0; c < 4; ++c)
            s << (byFix ? "fix node No " + std::to_string(nodeAt(8, c)) + " dofs p;\n"
                        : "add single point constraint to node No " + std::to_string(nodeAt(8, c)) +
                              " dof to constrain p constraint value of 0*Pa;\n");
        s << "new loading stage \"dig\";\n" << oneStaticStep << "bye;\n";
        const VeskRun run = runVesk("staged_constraint_drained_dig", s.str());
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("column", "dig"));
        ASSERT_TRUE(r.ok()) << run.output;
        const double surface = rhoWater * g * 2.0;  // the pressure at z = 8 m before the excavation
        const std::string warning = "WARNING: fix holds a DOF at the value it has when the analysis starts, not at 0";
        if (byFix) {
            EXPECT_NEAR(r.displacement(nodeAt(8, 0), 3), surface, 1e-6 * surface);
            const std::size_t at = run.output.find(warning);
            ASSERT_NE(at, std::string::npos) << run.output;
            EXPECT_EQ(run.output.find(warning, at + 1), std::string::npos) << "told once: " << run.output;
            EXPECT_NE(run.output.find("node 33 DOF p is held at 19620 Pa, and 3 more DOFs are held away from 0"),
                      std::string::npos)
                << run.output;
            EXPECT_NE(run.output.find("add single point constraint to node No 33 dof to constrain p constraint "
                                      "value of 0*Pa;"),
                      std::string::npos)
                << run.output;
            continue;
        }
        EXPECT_EQ(run.output.find(warning), std::string::npos) << run.output;
        for (int k = 0; k <= 8; ++k)
            EXPECT_NEAR(r.displacement(nodeAt(k, 0), 3), rhoWater * g * (8.0 - k), 1e-6 * surface) << "level " << k;
        const double effective = -(rhoSaturated - rhoWater) * g * 7.5;
        for (int gp = 0; gp < 8; ++gp) EXPECT_NEAR(r.stress(1, gp, 2), effective, 1e-6 * std::fabs(effective));
    }
}

// A DOF held by fix takes no value before it is freed: the statement is
// refused, naming the node, the DOF and the way to give the value; freed
// first, the value holds.
TEST(StagedConstraints, HeldDofTakesANewValueOnlyOnceFreed) {
    for (bool freed : {false, true}) {
        std::ostringstream s;
        s << settledColumn(true);
        for (int c = 0; c < 4; ++c) {
            if (freed) s << "free node No " << nodeAt(layers, c) << " dofs p;\n";
            s << "add single point constraint to node No " << nodeAt(layers, c)
              << " dof to constrain p constraint value of 10*kPa;\n";
        }
        s << "new loading stage \"raised\";\n" << oneStaticStep << "bye;\n";
        const VeskRun run = runVesk("staged_constraint_held", s.str());
        const StageResults r(run.resultFile("column", "raised"));
        ASSERT_TRUE(r.ok()) << run.output;
        if (!freed) {
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_NE(run.output.find("Error: (add single point constraint to node) node 41 DOF p is already held by "
                                      "fix; the new value 10000 Pa is not taken. Free it first (free node No 41 dofs "
                                      "p;), then give its value."),
                      std::string::npos)
                << run.output;
            EXPECT_NEAR(r.displacement(nodeAt(0, 0), 3), rhoWater * g * 10.0, 1e-3);
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.output;
        // The whole column 10 kPa above hydrostatic.
        for (int k = 0; k <= layers; ++k)
            EXPECT_NEAR(r.displacement(nodeAt(k, 0), 3), 1e4 + rhoWater * g * (layers - k), 1e-3) << "level " << k;
    }
}
