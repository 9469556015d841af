// Undrained bearing capacity of a smooth strip footing: a uniform pressure on
// a weightless von Mises clay matched to Tresca's (radius sqrt(3) c, so that
// in plane strain the largest shear stress at yield is c), grown under
// displacement control until the clay flows. Prandtl's mechanism gives the
// limit pressure (2 + pi) c. Newton's method with the backward Euler return
// and its consistent tangent. Also the bearing capacity of a smooth rigid
// footing on a weightless cohesionless Drucker-Prager sand under a
// surcharge, against Prandtl and Reissner's q0 N_q, on the sharp cone and on
// the cone rounded at its apex.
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
    std::string resultFile;                    // the stage "load"'s
};

Curve runFooting(const StripFooting& footing, const std::string& name)
{
    const VeskRun run = runVesk(name, footing.script());
    Curve curve;
    EXPECT_EQ(run.status, 0) << run.output;
    curve.resultFile = run.resultFile("footing", "load");
    const StageResults r(curve.resultFile);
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

// The hyperbolic Drucker-Prager soil with no friction and the cohesion c
// (sqrt(J2) = c) is the von Mises clay of radius sqrt(3) c: on the same
// mesh its footing levels off with the von Mises one. Its elasticity keeps a
// tenth of its stiffness under a tensile mean stress, which the soil beside
// the footing's edge reaches; each step keeps the stiffness of its start.
// Eight-node bricks (20 x 16, 4 mm steps) with Newton's method, and the
// twenty-seven-node bricks of the coarse mesh with the line search (Newton's
// plain iterations there stop at 0.975 of Prandtl's at 4 mm steps; at 2 mm
// steps they go on to the plateau). (Before, Newton's iterations stalled at
// the second step, 0.33 and 0.36 of Prandtl's, with either algorithm.)
TEST(StripFooting, FrictionlessHyperbolicDruckerPragerClayLevelsOffWithTheVonMisesClay)
{
    const std::string hyperbolic =
        "add material No 1 type HyperbolicDruckerPragerLinearHardening mass_density = 0*kg/m^3 elastic_modulus = "
        "100*MPa poisson_ratio = 0.3 friction_angle = 0 cohesion = 100*kPa rounded_distance = 1*Pa "
        "kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa initial_confining_stress = 0*Pa;";
    for (const int nodes : {8, 27}) {
        StripFooting f;
        f.nodesPerBrick = nodes;
        f.nx = nodes == 8 ? 20 : 10;
        f.nz = f.nx * 4 / 5;
        f.steps = 12;
        f.settlementStep = 0.004;
        f.solution = nodes == 8 ? "Newton" : "NewtonLineSearch";
        const Curve clay = runFooting(f, "footing_frictionless_von_mises_" + std::to_string(nodes));
        f.soil = hyperbolic;
        const Curve soil = runFooting(f, "footing_frictionless_hyperbolic_" + std::to_string(nodes));
        ASSERT_EQ(clay.pressure.size(), 13u);
        ASSERT_EQ(soil.pressure.size(), 13u) << nodes << "-node bricks";
        std::printf("%d-node bricks: hyperbolic / von Mises at 48 mm: %.4f (%.4f and %.4f of Prandtl's)\n", nodes,
                    soil.pressure[12] / clay.pressure[12], soil.pressure[12] / f.prandtl(),
                    clay.pressure[12] / f.prandtl());
        EXPECT_NEAR(soil.pressure[12], clay.pressure[12], 0.02 * clay.pressure[12]) << nodes << "-node bricks";
        if (nodes == 27) { EXPECT_LT(soil.pressure[12] - soil.pressure[11], 0.005 * f.prandtl()) << "levels off"; }
    }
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

namespace {

// The sand's friction angle and its Drucker-Prager cone matched to
// Mohr-Coulomb's in plane strain with associated flow:
// sqrt(J2) = 3 tan(phi) / sqrt(9 + 12 tan^2 phi) times 3 p, that is
// |s| = sqrt(2/3) k p with k = 3 sqrt(3) tan(phi) / sqrt(9 + 12 tan^2 phi)
// (0.581174), and 3 tan(phi) / sqrt(9 + 12 tan^2 phi) itself on the J2
// meridian of the hyperbolic cone.
const double phi = 20.0 * M_PI / 180.0;
double matchedK()
{
    return 3.0 * std::sqrt(3.0) * std::tan(phi) / std::sqrt(9.0 + 12.0 * std::tan(phi) * std::tan(phi));
}

// A smooth rigid footing on a weightless cohesionless sand under a surcharge
// of 100 kPa, the soil of the statement `soil`: 27-node bricks, 20 x 10 over
// 8 m x 5 m (Prandtl's mechanism reaches 6.1 m from the middle and 2.3 m
// down), crowded towards the footing's edge; twelve settlement steps of
// 4 mm (2.4% of the footing's width).
StripFooting sandFooting(const std::string& soil)
{
    StripFooting f;
    f.nodesPerBrick = 27;
    f.width = 8.0;
    f.depth = 5.0;
    f.nx = 20;
    f.nz = 10;
    f.edgeCrowding = 0.25;
    f.surcharge = 100e3;
    f.rigid = true;
    f.steps = 12;
    f.settlementStep = 0.004;
    f.soil = soil;
    return f;
}

// The footing's pressure (surcharge included) against q0 N_q at each
// settlement step; every step converges to the displacement tolerance of
// 1e-10 within eight Newton iterations, which takes Newton's quadratic
// convergence (a residual shrinking by a constant factor of 0.24 an
// iteration would need some twenty), and the pressure levels off within 3%
// of Prandtl and Reissner's limit.
Curve expectPlateauAtPrandtlReissner(const StripFooting& f, const std::string& name)
{
    Curve c = runFooting(f, name);
    if (!c.iterations.empty()) c.iterations.erase(c.iterations.begin());  // the surcharge's one step
    EXPECT_EQ(c.pressure.size(), 13u) << name;
    if (c.pressure.size() != 13u) return c;
    const double limit = f.prandtlReissner(phi);
    std::printf("%s: pressure / q0 N_q at settlements of 8 mm to 48 mm:", name.c_str());
    for (size_t s = 2; s < c.pressure.size(); s += 2) std::printf(" %.4f", (f.surcharge + c.pressure[s]) / limit);
    std::printf("\n  Newton iterations per step:");
    for (const int k : c.iterations) std::printf(" %d", k);
    std::printf("\n");
    EXPECT_EQ(c.iterations.size(), 12u) << name;
    for (const int k : c.iterations) EXPECT_LE(k, 8) << name;
    const double last = f.surcharge + c.pressure[12], before = f.surcharge + c.pressure[10];
    EXPECT_NEAR(last, limit, 0.03 * limit) << name;
    EXPECT_LT(last - before, 0.005 * limit) << name;
    return c;
}

}  // namespace

// Bearing capacity of a smooth rigid strip footing on a weightless
// cohesionless associated Drucker-Prager sand under a surcharge q0: the
// pressure levels off at q0 N_q = 6.40 q0 for the friction angle of 20
// degrees (1.5% above it found). A Gauss point beside the footing's edge is
// stretched past the cone's apex within the first steps and returns to it.
// (Before, that point's return failed and the run stopped at its second
// step, at 0.43 q0 N_q.)
TEST(StripFooting, RigidFootingOnDruckerPragerSandLevelsOffAtPrandtlReissner)
{
    expectPlateauAtPrandtlReissner(
        sandFooting("add material No 1 type DruckerPrager mass_density = 0*kg/m^3 elastic_modulus = 100*MPa "
                    "poisson_ratio = 0.3 druckerprager_k = " +
                    exact(matchedK()) +
                    " kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa initial_confining_stress = "
                    "100*kPa;"),
        "footing_drucker_prager");
}

// The same footing on the hyperbolic cone rounded 1 kPa from its apex,
// matched alike: the pressure levels off likewise (1.5% above q0 N_q), with
// Newton's quadratic convergence. (Before, the return of a Gauss point
// stretched far past the vertex did not converge, its iterates jumping from
// one side of the axis to the other, and the run stopped at its second step.)
TEST(StripFooting, RigidFootingOnRoundedDruckerPragerSandLevelsOffAtPrandtlReissner)
{
    const double slope = 3.0 * std::tan(phi) / std::sqrt(9.0 + 12.0 * std::tan(phi) * std::tan(phi));
    ASSERT_NEAR(slope * std::sqrt(3.0), matchedK(), 1e-15);
    expectPlateauAtPrandtlReissner(
        sandFooting("add material No 1 type HyperbolicDruckerPragerLinearHardening mass_density = 0*kg/m^3 "
                    "elastic_modulus = 100*MPa poisson_ratio = 0.3 friction_angle = " +
                    exact(phi) +
                    " cohesion = 0*Pa rounded_distance = 1*kPa kinematic_hardening_rate = 0*Pa "
                    "isotropic_hardening_rate = 0*Pa initial_confining_stress = 100*kPa;"),
        "footing_rounded_drucker_prager");
}

// Twenty-node bricks at 2 x 2 x 2 Gauss points follow the sand's dilatant
// flow: on the footing of the sharp cone the pressure levels off within 3%
// of q0 N_q (0.8% above it found), and every Gauss point of the top layer
// within twice the half-width holds a mean stress that Prandtl and
// Reissner's field allows there: above q0 / 3 (beside the footing the
// surcharge q0 is the vertical stress, the major principal stress at least
// that, the other two not tensile) and below q0 N_q (the major principal
// stress is nowhere larger than the footing's pressure). 118 to 584 kPa
// found. (At their full 3 x 3 x 3 points these bricks lock: in the brick
// beside the footing's edge points at 990 kPa and 1125 kPa stand beside
// one at the cone's apex, and the pressure levels off 1.9% above q0 N_q.)
TEST(StripFooting, TwentyNodeBricksAtTwoPointsEachWayFollowTheSandsFlow)
{
    StripFooting f = sandFooting(
        "add material No 1 type DruckerPrager mass_density = 0*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 "
        "druckerprager_k = " +
        exact(matchedK()) +
        " kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa initial_confining_stress = 100*kPa;");
    f.nodesPerBrick = 20;
    f.gaussRule = " using 2 Gauss points each direction";
    const StageResults r(expectPlateauAtPrandtlReissner(f, "footing_twenty_node_two_points").resultFile);
    ASSERT_TRUE(r.ok());
    // The top layer's bricks over twice the half-width: its first 12 columns
    // (three fifths of 20), tags counted along x, then up.
    const int firstOfTop = 1 + f.nx * (f.nz - 1);
    const double limit = f.prandtlReissner(phi);
    for (int e = firstOfTop; e < firstOfTop + 12; ++e)
        for (int g = 0; g < 8; ++g) {
            const double p = -(r.stress(e, g, 0) + r.stress(e, g, 1) + r.stress(e, g, 2)) / 3.0;
            EXPECT_GT(p, f.surcharge / 3.0) << "brick " << e << ", Gauss point " << g;
            EXPECT_LT(p, limit) << "brick " << e << ", Gauss point " << g;
        }
}
