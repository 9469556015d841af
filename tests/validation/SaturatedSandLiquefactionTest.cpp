// The saturated sand column of examples/saturated_sand_liquefaction.zuv, run
// as a user runs it: eight u-p bricks of the liquefaction sand, each preset
// to gamma' times the depth of its mid-height, a gravity stage, then 2 s of
// base shaking with the surface drained. Checked against what holds
// independently of the model: the hydrostatic pore pressure and the
// unchanged skeleton after gravity; an excess pore pressure ratio that
// climbs towards 1 and never passes it by more than the shaking's inertia
// allows; the settlement equal to the water that Darcy's law lets flow out
// under the drained surface; and Newton's iterations on the liquefying sand
// converge in a few steps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double g = 9.81, rhoF = 1000.0, rhoSat = 0.6 * 2650.0 + 0.4 * 1000.0;
constexpr double H = 4.0, dz = 0.5, k = 1e-7;  // the example's column and permeability (m^3 s/kg)
constexpr int layers = 8;
const double gammaB = (rhoSat - rhoF) * g;

std::string sourceFile(const std::string& name) {
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/examples/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The example, reading its motion from beside it.
std::string example() {
    std::string s = sourceFile("saturated_sand_liquefaction.zuv");
    const std::string from = "\"examples/cyclic_shaking.txt\"";
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), "\"cyclic_shaking.txt\"");
    return s;
}

// Pore pressure of the first node of level j (z = j dz).
double porePressure(const StageResults& r, int j, int step) { return r.displacement(4 * j + 1, 3, step); }
double excess(const StageResults& r, int j, int step) { return porePressure(r, j, step) - rhoF * g * (H - j * dz); }

}  // namespace

TEST(SaturatedSandLiquefaction, GravityIsHydrostaticThenShakingRaisesThePorePressureAndDrainsAsDarcySays) {
    const VeskRun run = runVesk("saturated_sand_liquefaction", example(),
                                {{"cyclic_shaking.txt", sourceFile("cyclic_shaking.txt")}});
    ASSERT_EQ(run.status, 0) << run.output;

    // Gravity: the water hydrostatic; the skeleton, preset to gamma' z, in
    // balance already (it hardly moves, and its stress stays the preset).
    const StageResults gravity(run.resultFile("saturated_sand", "gravity"));
    ASSERT_TRUE(gravity.ok()) << run.output;
    for (int j = 0; j <= layers; ++j)
        EXPECT_NEAR(porePressure(gravity, j, -1), rhoF * g * (H - j * dz), 1e-6 * rhoF * g * H) << "level " << j;
    EXPECT_LT(std::fabs(gravity.displacement(4 * layers + 1, 2)), 1e-6);
    for (int e = 1; e <= layers; ++e)
        EXPECT_NEAR(-gravity.stress(e, 0, 2), gammaB * (H - (e - 0.5) * dz), 1e-3 * gammaB * H) << "brick " << e;

    const StageResults r(run.resultFile("saturated_sand", "shaking"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), 201);
    const std::vector<float>& t = r.times();
    ASSERT_NEAR(t.back(), 2.0, 1e-6);

    // The excess pore pressure ratio r_u = excess / (gamma' depth): the
    // effective vertical stress cannot turn tensile, so r_u stays at 1 or
    // below but for the vertical inertia of the shaking (a few per cent);
    // the loose sand liquefies from mid-depth up.
    double ruMaxMid = 0.0, ruMaxAll = 0.0;
    for (int step = 0; step < r.steps(); ++step)
        for (int j = 0; j < layers; ++j) {
            const double ru = excess(r, j, step) / (gammaB * (H - j * dz));
            ruMaxAll = std::max(ruMaxAll, ru);
            if (j == layers / 2) ruMaxMid = std::max(ruMaxMid, ru);
        }
    EXPECT_LT(ruMaxAll, 1.05);
    EXPECT_GT(ruMaxMid, 0.85);
    // The impervious base keeps more of its effective stress than the middle.
    double ruMaxBase = 0.0;
    for (int step = 0; step < r.steps(); ++step)
        ruMaxBase = std::max(ruMaxBase, excess(r, 0, step) / (gammaB * H));
    EXPECT_LT(ruMaxBase, ruMaxMid);

    // Outflow: with incompressible grains the column below a level loses the
    // volume of the water that flows up through it (the water's own
    // compression, n dp / K_f, is 1e-4 of it). Through the mid-plane of the
    // top brick, where the pressure gradient is the brick's own, Darcy's law
    // gives the flow k (-d excess / dz); that plane settles by the mean of
    // the two levels around it.
    double outflow = 0.0, gradientBefore = 0.0;
    for (int step = 0; step < r.steps(); ++step) {
        const double gradient = (excess(r, layers, step) - excess(r, layers - 1, step)) / dz;
        if (step > 0) outflow += 0.5 * (gradient + gradientBefore) * -k * (t[step] - t[step - 1]);
        gradientBefore = gradient;
    }
    auto planeSettlement = [&](const StageResults& s) {
        return -0.5 * (s.displacement(4 * layers + 1, 2) + s.displacement(4 * layers - 3, 2));
    };
    const double settlement = planeSettlement(r) - planeSettlement(gravity);
    EXPECT_GT(outflow, 2e-4);  // the water does leave: a fraction of a millimetre
    EXPECT_NEAR(settlement, outflow, 0.05 * outflow);

    // Newton's iterations converge in a few steps on the liquefying sand, as
    // with a tangent that is the derivative of its update (its elastic
    // tangent needed up to 22 in the first second and stalled at 0.94 s
    // with at most 6).
    const std::vector<int> iterations = iterationsPerStep(run.output);
    ASSERT_FALSE(iterations.empty());
    EXPECT_LE(*std::max_element(iterations.begin(), iterations.end()), 6);
}
