// A box of water, 1 m x 1 m in plan and H = 2 m deep in two fluid bricks,
// its walls held, the pressure 0 at its top, under its weight: the base
// pressure is rho g H = 19,620 Pa. Gravity turned up makes it -19,620 Pa,
// water in tension, which the run warns of once; a water density typed in
// the wrong unit (1*kg/m^3 for 1 g/cm^3, below the air's) is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double kG = 9.81, kH = 2.0;
const char* const kTension = "the fluid pressures end this stage below zero";

int tag(int i, int j, int k) { return 1 + i + 2 * j + 4 * k; }

// The box in one stage "gravity" of `runs` static steps; `rho` the water
// density as typed, `gravity` the vertical acceleration as typed.
std::string waterBox(const std::string& rho, const std::string& gravity, int runs = 1)
{
    std::ostringstream s;
    s << "model name \"box\";\nnew loading stage \"gravity\";\n";
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                s << "add node No " << tag(i, j, k) << " at (" << i << "*m, " << j << "*m, " << k
                  << "*m) with 4 dofs;\n";
    for (int k = 0; k < 2; ++k)
        s << "add element No " << k + 1 << " type 8NodeBrick_fluid_incompressible_up with nodes ("
          << tag(1, 1, k + 1) << ", " << tag(0, 1, k + 1) << ", " << tag(0, 0, k + 1) << ", " << tag(1, 0, k + 1)
          << ", " << tag(1, 1, k) << ", " << tag(0, 1, k) << ", " << tag(0, 0, k) << ", " << tag(1, 0, k)
          << ") rho_w = " << rho << " rho_a = 1.2*kg/m^3 alpha = 1;\n";
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                s << "fix node No " << tag(i, j, k) << " dofs " << (k == 2 ? "ux uy uz p" : "ux uy uz") << ";\n";
    s << "add acceleration field No 1 ax = 0*g ay = 0*g az = " << gravity << ";\n"
      << "add load No 1 to all elements type self_weight use acceleration field No 1;\n"
      << "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;\n"
      << "define algorithm Newton;\ndefine solver UMFPack;\ndefine load factor increment 1;\n";
    for (int r = 0; r < runs; ++r) s << "simulate 1 steps using static algorithm;\n";
    s << "bye;\n";
    return s.str();
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(WaterBox, BasePressureIsRhoGHAndTensionIsWarnedOnce)
{
    struct Case {
        const char* name;
        const char* gravity;
        double sign;  // of the base pressure
        int runs;
    };
    const Case cases[] = {
        {"gravity_down", "-1*g", 1.0, 1},
        {"gravity_up", "1*g", -1.0, 1},
        {"gravity_up_twice", "1*g", -1.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk(std::string("water_box_") + c.name, waterBox("1000*kg/m^3", c.gravity, c.runs));
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults results(run.resultFile("box", "gravity"));
        ASSERT_TRUE(results.ok());
        // Each run raises the weight's load factor by 1.
        const double base = c.sign * 1000.0 * kG * kH * c.runs;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                EXPECT_NEAR(results.displacement(tag(i, j, 0), 3), base, 1e-6 * std::fabs(base));
                EXPECT_NEAR(results.displacement(tag(i, j, 1), 3), base / 2, 1e-6 * std::fabs(base));
            }
        if (c.sign > 0) {
            EXPECT_EQ(count(run.output, kTension), 0u) << run.output;
            continue;
        }
        // Once a stage, however many runs end in tension, at the first: the
        // largest tension at the lowest-numbered base node, the eight nodes
        // below the top in tension.
        EXPECT_EQ(count(run.output, kTension), 1u) << run.output;
        EXPECT_NE(run.output.find(std::string(kTension) + " at 8 nodes, the largest tension 19620 Pa (p = -19620 Pa) "
                                                          "at node 1. A fluid brick carries no tension"),
                  std::string::npos)
            << run.output;
    }
}

TEST(WaterBox, WaterNoHeavierThanAirIsRefusedNamingBothDensities)
{
    for (const char* rho : {"1*kg/m^3", "1.2*kg/m^3"}) {
        SCOPED_TRACE(rho);
        const VeskRun run = runVesk("water_box_light", waterBox(rho, "-1*g"));
        EXPECT_NE(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("Error: (add element type 8NodeBrick_fluid_incompressible_up) Element 1: rho_w must be "
                                  "above the air density rho_a (1.2 kg/m^3) (rho_w = "),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("water is about 1000 kg/m^3"), std::string::npos) << run.output;
        EXPECT_EQ(count(run.output, "Error: (add element type 8NodeBrick_fluid_incompressible_up)"), 2u) << run.output;
    }
}
