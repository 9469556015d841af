// The modes of a brick cantilever whose top carries no mass: 1 x 1 x 10 m
// in 2 x 2 x 20 eight-node bricks, E = 50 MPa, nu = 0.3, rho = 2000 kg/m^3,
// its base fixed, its top four bricks of mass_density 0, so that the nine
// nodes of its top (27 of its 540 free DOFs) carry no mass: the model has
// 513 modes of finite frequency, of which the eigen solver finds up to 512.
// Every count of modes asked for gives them, against CalculiX (C3D8, the
// top bricks of density 1e-9, 80 modes: modes 1 and 2 at 0.3017298 Hz, 3
// at 1.813178, 55 and 56 at 70.70247, 80 at 80.91986) and, for mode 512,
// against an own dense model of the same bricks (2 x 2 x 2 Gauss points,
// consistent mass) with the DOFs without mass condensed out exactly:
// 334.0901857 Hz. The same block with every brick of density 2000 and no
// support has six modes of frequency 0 (period inf) and its first elastic
// mode, the seventh, at CalculiX's 1.680592 Hz.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ModeSignRule.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr int nx = 2, nz = 20;
int node(int i, int j, int k) { return 1 + i + (nx + 1) * j + (nx + 1) * (nx + 1) * k; }

std::string cantilever(int modes, bool masslessTop, bool supported)
{
    std::ostringstream s;
    s << "model name \"eig\";\nnew loading stage \"modes\";\n";
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= nx; ++j)
            for (int i = 0; i <= nx; ++i)
                s << "add node No " << node(i, j, k) << " at (" << 0.5 * i << "*m, " << 0.5 * j << "*m, " << 0.5 * k
                  << "*m) with 3 dofs;\n";
    s << "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 50*MPa "
         "poisson_ratio = 0.3;\n"
         "add material No 2 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 elastic_modulus = 50*MPa "
         "poisson_ratio = 0.3;\n";
    int e = 0;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < nx; ++j)
            for (int i = 0; i < nx; ++i) {
                ++e;
                s << "add element No " << e << " type 8NodeBrick with nodes (" << node(i + 1, j + 1, k + 1) << ", "
                  << node(i, j + 1, k + 1) << ", " << node(i, j, k + 1) << ", " << node(i + 1, j, k + 1) << ", "
                  << node(i + 1, j + 1, k) << ", " << node(i, j + 1, k) << ", " << node(i, j, k) << ", "
                  << node(i + 1, j, k) << ") use material No " << (masslessTop && k == nz - 1 ? 2 : 1) << ";\n";
            }
    if (supported)
        for (int j = 0; j <= nx; ++j)
            for (int i = 0; i <= nx; ++i) s << "fix node No " << node(i, j, 0) << " dofs ux uy uz;\n";
    s << "simulate using eigen algorithm number_of_modes = " << modes << ";\nbye;\n";
    return s.str();
}

std::vector<float> frequencies(const VeskRun& run, const char* entry = "Eigen_Mode_Analysis/Eigen_Frequencies")
{
    const StageResults r(run.resultFile("eig", "modes"));
    if (!r.ok() || !r.file.exists(entry)) return {};
    return r.file.floats(entry);
}

}  // namespace

TEST(MasslessDofModes, EveryCountOfModesIsFoundWithTheDofsWithoutMassCondensed)
{
    const std::vector<std::pair<int, double>> calculix = {
        {1, 0.3017298}, {2, 0.3017298}, {3, 1.813178}, {55, 70.70247}, {56, 70.70247}, {80, 80.91986}};
    for (const int modes : {100, 150, 200, 512}) {
        SCOPED_TRACE(modes);
        const VeskRun run = runVesk("massless_top_" + std::to_string(modes), cantilever(modes, true, true));
        ASSERT_EQ(run.status, 0) << run.output;
        const std::vector<float> f = frequencies(run);
        ASSERT_EQ(f.size(), static_cast<std::size_t>(modes) + 1);
        for (const auto& [mode, expected] : calculix) EXPECT_NEAR(f[mode], expected, 2e-6 * expected) << "mode " << mode;
        for (int mode = 2; mode <= modes; ++mode) EXPECT_GE(f[mode], f[mode - 1]) << "mode " << mode;
        if (modes == 512) {
            EXPECT_NEAR(f[512], 334.0901857, 2e-6 * 334.0901857);
            // The sign rule of the results page on every written mode, the
            // entries of the DOFs without mass among the rows.
            mode_sign_rule::checkModeSignRule(mode_sign_rule::readModes(run.resultFile("eig", "modes")));
        }
    }
}

TEST(MasslessDofModes, ABlockHeldByNoSupportHasSixModesOfFrequencyZeroBeforeItsFirstElasticOne)
{
    const VeskRun run = runVesk("free_block_modes", cantilever(10, false, false));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<float> f = frequencies(run), T = frequencies(run, "Eigen_Mode_Analysis/Eigen_Periods");
    ASSERT_EQ(f.size(), 11u);
    ASSERT_EQ(T.size(), 11u);
    for (int mode = 1; mode <= 6; ++mode) {
        EXPECT_EQ(f[mode], 0.0f) << "mode " << mode;
        EXPECT_TRUE(std::isinf(T[mode])) << "mode " << mode;
    }
    EXPECT_NEAR(f[7], 1.680592, 2e-6 * 1.680592);
}

// The cantilever's section is square, so its modes come in pairs of one
// eigenvalue (modes 1 and 2 sway it, 3 and 4 bend it twice, ...), each pair
// an eigenspace in which any two orthogonal directions of sway are modes,
// and the search gave other ones on other thread counts. The shapes written
// are the same on 1, 2 and 8 threads, and each pair is the sway along the
// section's axes: one mode is symmetric about the plane y = 0.5 m (ux and uz
// even in y, uy odd), the other its mirror image through the diagonal plane
// x = y. Asked for 3 modes (the pair 3 and 4 cut by the count), mode 3 is
// still the same on every thread count and one of the two sways.
TEST(MasslessDofModes, TheModesOfARepeatedEigenvalueAreTheSameOnEveryThreadCountAndTheSwaysAlongTheAxes)
{
    struct Threads {
        std::string kept;
        bool had = false;
        Threads() {
            if (const char* v = std::getenv("OMP_NUM_THREADS")) had = true, kept = v;
        }
        ~Threads() {
            if (had) setenv("OMP_NUM_THREADS", kept.c_str(), 1);
            else unsetenv("OMP_NUM_THREADS");
        }
    } restore;
    for (const int modes : {3, 20}) {
        SCOPED_TRACE(modes);
        std::vector<float> first;
        for (const char* threads : {"1", "2", "8"}) {
            SCOPED_TRACE(threads);
            setenv("OMP_NUM_THREADS", threads, 1);
            const VeskRun run = runVesk("square_pairs_" + std::to_string(modes) + "_" + threads, cantilever(modes, true, true));
            ASSERT_EQ(run.status, 0) << run.output;
            const StageResults r(run.resultFile("eig", "modes"));
            ASSERT_TRUE(r.ok());
            const std::vector<float> shapes = r.file.floats("Eigen_Mode_Analysis/Eigen_Modes");
            const std::vector<int> index = r.file.ints("Model/Nodes/Index_to_Generalized_Displacements");
            const std::size_t columns = static_cast<std::size_t>(modes) + 1;
            ASSERT_EQ(shapes.size(), static_cast<std::size_t>(3 * (nx + 1) * (nx + 1) * (nz + 1)) * columns);
            auto at = [&](int mode, int i, int j, int k, int dof) {
                return static_cast<double>(shapes[(index.at(node(i, j, k)) + dof) * columns + mode]);
            };
            if (first.empty()) {
                first = shapes;
            } else {
                double largest = 0.0, apart = 0.0;
                for (std::size_t e = 0; e < shapes.size(); ++e) {
                    largest = std::max(largest, std::fabs(static_cast<double>(first[e])));
                    apart = std::max(apart, std::fabs(static_cast<double>(shapes[e]) - first[e]));
                }
                EXPECT_LT(apart, 1e-5 * largest);
            }
            // How far a mode is from even about the plane through the
            // section's middle across the axis (0: x, 1: y): the sway along
            // the other axis is even about it, its own DOF along the axis odd.
            auto unevenness = [&](int mode, int axis) {
                double apart = 0.0, largest = 0.0;
                for (int k = 0; k <= nz; ++k)
                    for (int j = 0; j <= nx; ++j)
                        for (int i = 0; i <= nx; ++i)
                            for (int dof = 0; dof < 3; ++dof) {
                                const double sign = dof == axis ? -1.0 : 1.0;
                                const double here = at(mode, i, j, k, dof);
                                const double there = axis == 0 ? at(mode, nx - i, j, k, dof) : at(mode, i, nx - j, k, dof);
                                largest = std::max(largest, std::fabs(here));
                                apart = std::max(apart, std::fabs(there - sign * here));
                            }
                return apart / largest;
            };
            // The pairs found whole: (1, 2) and (3, 4) of 20 modes, (1, 2) of 3.
            for (int a = 1; a + 1 <= (modes == 3 ? 2 : 4); a += 2) {
                SCOPED_TRACE(a);
                const int alongX = unevenness(a, 1) < 1e-5 ? a : a + 1, alongY = alongX == a ? a + 1 : a;
                EXPECT_LT(unevenness(alongX, 1), 1e-5) << "neither mode of the pair sways along x alone";
                EXPECT_LT(unevenness(alongY, 0), 1e-5) << "neither mode of the pair sways along y alone";
                // Through the plane x = y the one is the other: ux and uy
                // change places.
                double apart = 0.0, largest = 0.0;
                for (int k = 0; k <= nz; ++k)
                    for (int j = 0; j <= nx; ++j)
                        for (int i = 0; i <= nx; ++i)
                            for (const auto& [from, to] : {std::pair{0, 1}, {1, 0}, {2, 2}}) {
                                largest = std::max(largest, std::fabs(at(alongX, i, j, k, from)));
                                apart = std::max(apart, std::fabs(std::fabs(at(alongY, j, i, k, to)) -
                                                                  std::fabs(at(alongX, i, j, k, from))));
                            }
                EXPECT_LT(apart, 1e-5 * largest);
            }
            if (modes == 3) {
                EXPECT_LT(std::min(unevenness(3, 0), unevenness(3, 1)), 1e-5) << "mode 3 is no sway along an axis";
            }
        }
    }
}
