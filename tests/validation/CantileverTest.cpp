// A cantilever under a shear load at its free end, on three meshes, each with
// twice the bricks of the one before in every direction. Fully integrated
// eight-node bricks are too stiff in bending (parasitic shear), and the excess
// falls with the square of the brick size: the tip deflection must rise
// towards P L^3 / (3 E I) + P L / (kappa G A) from below, its error shrinking
// about fourfold per refinement, and the extrapolated limit must land on the
// beam's deflection.
#include <gtest/gtest.h>

#include <sstream>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

const double L = 8.0, b = 0.6, h = 1.0;  // length along x, width along y, depth along z
const double E = 2.5e10, nu = 0.2, P = 1.0e5;

// Work-conjugate tip deflection: the load-weighted mean of the tip face's
// vertical displacements, for the mesh with nx bricks along the length.
double tipDeflection(int nx)
{
    const int ny = nx / 8, nz = nx / 4;
    const BrickBlock beam(nx, ny, nz, L, b, h);
    std::ostringstream s;
    writeElasticBlock(s, "cantilever", beam, E, nu, 0.0);
    writeClampedEnd(s, beam);
    s << "new loading stage \"tip_load\";\n";
    writeEndLoad(s, beam, "Fz", P);
    writeOneStaticStep(s);
    s << "bye;\n";

    const VeskRun run = runVesk("cantilever_" + std::to_string(nx), s.str());
    EXPECT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("cantilever", "tip_load"));
    EXPECT_TRUE(r.ok()) << run.output;
    if (!r.ok()) return 0.0;
    double deflection = 0.0;
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            deflection += BrickBlock::share(j, ny) * BrickBlock::share(k, nz) * r.displacement(beam.node(nx, j, k), 2);
    return deflection;
}

}  // namespace

TEST(Cantilever, TipDeflectionConvergesFromBelowToBeamTheory)
{
    const double I = b * h * h * h / 12.0, A = b * h, G = E / (2.0 * (1.0 + nu));
    const double kappa = 10.0 * (1.0 + nu) / (12.0 + 11.0 * nu);  // rectangular section
    const double beam = P * L * L * L / (3.0 * E * I) + P * L / (kappa * G * A);

    const double d1 = tipDeflection(8), d2 = tipDeflection(16), d3 = tipDeflection(32);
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
