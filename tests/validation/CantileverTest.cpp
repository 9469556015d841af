// A cantilever under a shear load at its free end, on three meshes, each with
// twice the bricks of the one before in every direction. Fully integrated
// eight-node bricks are too stiff in bending (parasitic shear), and the excess
// falls with the square of the brick size: the tip deflection must rise
// towards P L^3 / (3 E I) + P L / (kappa G A) from below, its error shrinking
// about fourfold per refinement, and the extrapolated limit must land on the
// beam's deflection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

const double L = 8.0, b = 0.6, h = 1.0;  // length along x, width along y, depth along z
const double E = 2.5e10, nu = 0.2, P = 1.0e5;

// Work-conjugate tip deflection: the load-weighted mean of the tip face's
// vertical displacements, for the mesh with nx bricks along the length, ny =
// nx / 8 across and nz = nx / 4 deep (at least one), of bricks of the given
// node count. Each test names its runs with a prefix of its own: ctest runs
// the tests at the same time, each run in a folder of its name.
double tipDeflection(const std::string& prefix, int nx, int nodesPerBrick = 8, const std::string& suffix = "")
{
    const int ny = std::max(1, nx / 8), nz = std::max(1, nx / 4);
    const BrickBlock beam(nx, ny, nz, L, b, h, nodesPerBrick);
    std::ostringstream s;
    writeElasticBlock(s, "cantilever", beam, E, nu, 0.0, suffix);
    writeClampedEnd(s, beam);
    s << "new loading stage \"tip_load\";\n";
    writeEndLoad(s, beam, "Fz", P);
    writeOneStaticStep(s);
    s << "bye;\n";

    const VeskRun run = runVesk(prefix + "_" + std::to_string(nx) + "_" + std::to_string(nodesPerBrick), s.str());
    EXPECT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("cantilever", "tip_load"));
    EXPECT_TRUE(r.ok()) << run.output;
    if (!r.ok()) return 0.0;
    double deflection = 0.0;
    for (const auto& [node, share] : beam.endShares()) deflection += share * r.displacement(node, 2);
    return deflection;
}

}  // namespace

TEST(Cantilever, TipDeflectionConvergesFromBelowToBeamTheory)
{
    const double I = b * h * h * h / 12.0, A = b * h, G = E / (2.0 * (1.0 + nu));
    const double kappa = 10.0 * (1.0 + nu) / (12.0 + 11.0 * nu);  // rectangular section
    const double beam = P * L * L * L / (3.0 * E * I) + P * L / (kappa * G * A);

    const double d1 = tipDeflection("cantilever", 8), d2 = tipDeflection("cantilever", 16),
                 d3 = tipDeflection("cantilever", 32);
    std::printf("tip deflection / beam theory on 8, 16, 32 bricks along: %.4f %.4f %.4f\n", d1 / beam, d2 / beam,
                d3 / beam);

    // From below, closer with every refinement.
    EXPECT_LT(d1, d2);
    EXPECT_LT(d2, d3);
    EXPECT_LT(d3, beam);
    // The error falls with the square of the brick size: about fourfold per
    // halving, somewhat less while the coarse meshes are not yet asymptotic.
    const double e1 = beam - d1, e2 = beam - d2, e3 = beam - d3;
    EXPECT_GT(e1 / e2, 2.5);
    EXPECT_LT(e1 / e2, 4.5);
    EXPECT_GT(e2 / e3, 2.5);
    EXPECT_LT(e2 / e3, 4.5);
    // Extrapolated with that order, the finest two meshes remove at least three
    // quarters of the finest mesh's error.
    const double limit = d3 + (d3 - d2) / 3.0;
    EXPECT_NEAR(limit, beam, 0.25 * e3);
}

// The same cantilever and meshes with twenty-node bricks, whose quadratic
// displacements bend without parasitic shear. Measured: 0.9931, 0.9962 and
// 0.9971 of the beam deflection on 8, 16 and 32 bricks along, rising to a
// limit (extrapolated with the measured order) 0.26% below the beam's, the
// difference of the clamped three-dimensional block from the beam; order of
// convergence 1.8 (log2 of the ratio of successive changes; the clamped
// edges' stress singularity keeps it below the smooth-solution order); on
// every mesh an error about 75 times below the eight-node bricks' (0.0043,
// 0.0012, 0.0004 of the beam deflection against 0.31, 0.10 and 0.028).
TEST(Cantilever, TwentyNodeBricksConvergeFarFasterThanEightNodeBricks)
{
    const double I = b * h * h * h / 12.0, A = b * h, G = E / (2.0 * (1.0 + nu));
    const double kappa = 10.0 * (1.0 + nu) / (12.0 + 11.0 * nu);  // rectangular section
    const double beam = P * L * L * L / (3.0 * E * I) + P * L / (kappa * G * A);

    const int meshes[3] = {8, 16, 32};
    double quadratic[3], linear[3];
    for (int m = 0; m < 3; ++m) {
        quadratic[m] = tipDeflection("cantilever_pair", meshes[m], 20);
        linear[m] = tipDeflection("cantilever_pair", meshes[m], 8);
    }
    const double order = std::log2((quadratic[1] - quadratic[0]) / (quadratic[2] - quadratic[1]));
    const double limit = quadratic[2] + (quadratic[2] - quadratic[1]) / (std::pow(2.0, order) - 1.0);
    std::printf("twenty-node tip deflection / beam theory on 8, 16, 32 bricks along: %.4f %.4f %.4f; order %.2f, "
                "limit %.4f\n",
                quadratic[0] / beam, quadratic[1] / beam, quadratic[2] / beam, order, limit / beam);

    // From below, closer with every refinement, to a limit on the beam's.
    EXPECT_LT(quadratic[0], quadratic[1]);
    EXPECT_LT(quadratic[1], quadratic[2]);
    EXPECT_LT(quadratic[2], limit);
    EXPECT_NEAR(limit, beam, 0.005 * beam);
    EXPECT_GT(order, 1.5);
    EXPECT_LT(order, 2.5);
    // Within 1% of the beam already on the coarsest mesh, where the
    // eight-node bricks are 30% short; on every mesh the error to the limit
    // is a small fraction of the eight-node bricks'.
    EXPECT_GT(quadratic[0], 0.99 * beam);
    for (int m = 0; m < 3; ++m) EXPECT_LT(30.0 * (limit - quadratic[m]), limit - linear[m]) << meshes[m];
}

// The same cantilever of twenty-seven-node bricks: quadratic displacements
// again, so the tip deflection must rise from below to a limit on the beam's
// (the clamped block's own difference from the beam, as for the twenty-node
// bricks), at the order of quadratic elements (about 2; the clamped edges'
// stress singularity keeps the measured order a little below it), within 1%
// of the beam already on the coarsest mesh. Measured: 0.9943, 0.9965 and
// 0.9972 of the beam deflection on 8, 16 and 32 bricks along, order 1.62,
// limit 0.9976.
TEST(Cantilever, TwentySevenNodeBricksConvergeAsQuadraticElements)
{
    const double I = b * h * h * h / 12.0, A = b * h, G = E / (2.0 * (1.0 + nu));
    const double kappa = 10.0 * (1.0 + nu) / (12.0 + 11.0 * nu);  // rectangular section
    const double beam = P * L * L * L / (3.0 * E * I) + P * L / (kappa * G * A);

    const int meshes[3] = {8, 16, 32};
    double d[3];
    for (int m = 0; m < 3; ++m) d[m] = tipDeflection("cantilever27", meshes[m], 27);
    const double order = std::log2((d[1] - d[0]) / (d[2] - d[1]));
    const double limit = d[2] + (d[2] - d[1]) / (std::pow(2.0, order) - 1.0);
    std::printf("twenty-seven-node tip deflection / beam theory on 8, 16, 32 bricks along: %.5f %.5f %.5f; order "
                "%.2f, limit %.5f\n",
                d[0] / beam, d[1] / beam, d[2] / beam, order, limit / beam);
    EXPECT_LT(d[0], d[1]);
    EXPECT_LT(d[1], d[2]);
    EXPECT_LT(d[2], limit);
    EXPECT_NEAR(limit, beam, 0.005 * beam);
    EXPECT_GT(order, 1.5);
    EXPECT_LT(order, 2.5);
    EXPECT_GT(d[0], 0.99 * beam);
}

// Eight-node bricks with three Gauss points per direction: on these
// rectangular bricks the stiffness's integrand is a polynomial that two points
// per direction already integrate exactly, so the third point changes nothing:
// the same deflections as the default order to rounding, and so the same
// second-order convergence from below.
TEST(Cantilever, EightNodeBricksOfOrderThreeBendAsThoseOfOrderTwo)
{
    const double I = b * h * h * h / 12.0, A = b * h, G = E / (2.0 * (1.0 + nu));
    const double kappa = 10.0 * (1.0 + nu) / (12.0 + 11.0 * nu);  // rectangular section
    const double beam = P * L * L * L / (3.0 * E * I) + P * L / (kappa * G * A);
    const std::string order3 = " using 3 Gauss points each direction";
    double d[3];
    const int meshes[3] = {8, 16, 32};
    for (int m = 0; m < 3; ++m) {
        d[m] = tipDeflection("cantilever_order3", meshes[m], 8, order3);
        EXPECT_NEAR(d[m], tipDeflection("cantilever_order2", meshes[m]), 1e-9 * beam) << meshes[m];
    }
    const double order = std::log2((beam - d[0]) / (beam - d[1])), finer = std::log2((beam - d[1]) / (beam - d[2]));
    std::printf("eight-node bricks of order 3: tip deflection / beam theory %.4f %.4f %.4f; error order %.2f, %.2f\n",
                d[0] / beam, d[1] / beam, d[2] / beam, order, finer);
    EXPECT_GT(finer, 1.5);
    EXPECT_LT(finer, 2.2);
}
