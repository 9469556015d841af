// Undrained bearing capacity of a smooth strip footing: a uniform pressure on
// a weightless von Mises clay matched to Tresca's (radius sqrt(3) c, so that
// in plane strain the largest shear stress at yield is c), grown under
// displacement control until the clay flows. Prandtl's mechanism gives the
// limit pressure (2 + pi) c. Newton's method with the backward Euler return
// and its consistent tangent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "StageResults.h"
#include "StripFooting.h"
#include "VeskRun.h"

namespace {

struct Curve {
    std::vector<double> pressure, settlement;  // per output step
    std::vector<int> iterations;               // Newton iterations per step
};

Curve runFooting(const StripFooting& footing, const std::string& name)
{
    const VeskRun run = runVesk(name, footing.script());
    Curve curve;
    EXPECT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("footing", "load"));
    EXPECT_TRUE(r.ok()) << run.output;
    if (!r.ok()) return curve;
    for (int step = 0; step < r.steps(); ++step) {
        curve.pressure.push_back(r.times()[step]);
        curve.settlement.push_back(-r.displacement(footing.middle(), 2, step));
    }
    curve.iterations = iterationsPerStep(run.output);
    return curve;
}

// The curve of each mesh, printed with its iteration counts: nx bricks
// across, 4/5 as many down, twelve settlement steps of 4 mm (2.4% of the
// footing's width in all).
std::vector<Curve> curves(int nodesPerBrick, const std::vector<int>& meshes)
{
    std::vector<Curve> result;
    for (const int nx : meshes) {
        StripFooting f;
        f.nodesPerBrick = nodesPerBrick;
        f.nx = nx;
        f.nz = nx * 4 / 5;
        f.steps = 12;
        f.settlementStep = 0.004;
        result.push_back(runFooting(f, "footing_" + std::to_string(nodesPerBrick) + "_" + std::to_string(nx)));
        const Curve& c = result.back();
        std::printf("%d-node bricks, %d x %d: pressure / (2 + pi) c at settlements of 8 mm to 48 mm:", nodesPerBrick,
                    nx, f.nz);
        for (size_t s = 2; s < c.pressure.size(); s += 2) std::printf(" %.4f", c.pressure[s] / f.prandtl());
        std::printf("\n  Newton iterations per step:");
        for (const int k : c.iterations) std::printf(" %d", k);
        std::printf("\n");
        EXPECT_EQ(c.pressure.size(), 13u);
        EXPECT_EQ(c.iterations.size(), 12u);
        // The consistent tangent keeps Newton's iterations few at every step.
        for (const int k : c.iterations) EXPECT_LE(k, 8) << nodesPerBrick << "-node bricks, " << nx;
    }
    return result;
}

}  // namespace

// Twenty-node bricks: the pressure levels off (less than 0.5% over the last
// two steps) within 5% of Prandtl's on both meshes (2.5% and 1.3% above it
// found), the finer mesh closer, both curves close together all along. The
// twenty-seven-node bricks of the coarse mesh level off likewise (2.5%).
TEST(StripFooting, QuadraticBricksLevelOffAtPrandtlsLimit)
{
    const double limit = StripFooting().prandtl();
    const std::vector<Curve> c = curves(20, {10, 20});
    ASSERT_EQ(c.size(), 2u);
    std::vector<Curve> all = c;
    all.push_back(curves(27, {10}).at(0));
    for (const Curve& curve : all) {
        ASSERT_EQ(curve.pressure.size(), 13u);
        EXPECT_NEAR(curve.pressure[12], limit, 0.05 * limit);
        EXPECT_LT(curve.pressure[12] - curve.pressure[10], 0.005 * limit);
    }
    EXPECT_LT(std::fabs(c[1].pressure[12] - limit), std::fabs(c[0].pressure[12] - limit));
    for (size_t s = 1; s < 13; ++s) EXPECT_NEAR(c[1].pressure[s], c[0].pressure[s], 0.02 * limit) << s;
}

// Fully integrated eight-node bricks resist the clay's volume-preserving
// plastic flow too much (volumetric locking): on a coarse mesh the pressure
// keeps rising past Prandtl's. Refined, the curve falls towards the limit at
// every settlement, the changes shrinking with each halving of the bricks,
// and the finest mesh ends within 5% of it (3.9% above found, still rising
// slowly).
TEST(StripFooting, EightNodeBricksApproachPrandtlsLimitAsTheMeshIsRefined)
{
    const double limit = StripFooting().prandtl();
    const std::vector<Curve> c = curves(8, {10, 20, 40});
    ASSERT_EQ(c.size(), 3u);
    for (const Curve& curve : c) ASSERT_EQ(curve.pressure.size(), 13u);
    for (size_t s = 3; s < 13; ++s) {
        EXPECT_GT(c[0].pressure[s], c[1].pressure[s]) << s;
        EXPECT_GT(c[1].pressure[s], c[2].pressure[s]) << s;
        EXPECT_LT(c[1].pressure[s] - c[2].pressure[s], c[0].pressure[s] - c[1].pressure[s]) << s;
    }
    EXPECT_NEAR(c[2].pressure[12], limit, 0.05 * limit);
}
