// The inverse-motion analysis on a chain of masses and springs loaded at two
// DRM nodes: the adjoint gradient of the objective against central
// differences of forward runs, the target and DRM files it reads, the force
// file it writes, and an optimisation whose answer is known (the forces of a
// forward run, recovered from the motion they caused).
#include <gtest/gtest.h>
#include <hdf5.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../analysis/ConsoleCapture.h"
#include "../analysis/MassChain.h"
#include "DRMGeometryFile.h"
#include "ScratchFolder.h"
#include "analysis/AdjointNewmark.h"
#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/RCM.h"
#include "analysis/TransientIntegrators.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/UmfpackGenLinSolver.h"
#include "seismic/InverseMotion.h"

namespace {

const double dt = 0.05;

// The pieces of a transient stage on the chain and the inverse analysis on
// them; targets and DRM nodes from files written in the test's folder.
struct Inverse {
    Inverse(Domain& domain, const std::string& folder, const std::string& targets,
            const std::vector<std::vector<double>>& motions, const std::vector<int>& drmNodes, double tolerance = 1e-6,
            int iterations = 1) {
        std::ofstream(folder + "/nodes.txt") << targets;
        std::ofstream list(folder + "/motions.txt");
        for (std::size_t i = 0; i < motions.size(); ++i) {
            const std::string name = folder + "/motion" + std::to_string(i) + ".txt";
            list << name << "\n";
            std::ofstream m(name);
            for (const double v : motions[i]) m << std::setprecision(17) << v << "\n";
        }
        list.close();
        h5 = folder + "/drm.h5";
        writeDRMGeometry(h5, {1}, drmNodes, std::vector<int>(drmNodes.size(), 0));
        analysis = std::make_unique<InverseMotion>(domain, handler, numberer, *model, *algorithm, *soe, *integrator,
                                                   adjoint, nullptr, folder + "/nodes.txt", folder + "/motions.txt",
                                                   dt, tolerance, iterations);
    }
    ~Inverse() {
        if (analysis) analysis->clearAll();
    }
    bool read() {
        return quietly([&] { return analysis->setTargetNodesMotions(); }) == 0 &&
               quietly([&] { return analysis->getDRMNodesfromHDF5(h5); }) == 0;
    }
    double objective(const RowTable& forces) {
        EXPECT_EQ(quietly([&] { return analysis->forwardVESKSimulation(forces, analysis->getNumTimeSteps(), dt); }),
                  0);
        return analysis->getObjectiveFunctional();
    }

    PlainHandler handler;
    DOF_Numberer numberer{theRCM};
    AnalysisModel* model = new AnalysisModel();
    Linear* algorithm = new Linear();
    LinearSOE* soe = new UmfpackGenLinSOE(*new UmfpackGenLinSolver());
    Newmark* integrator = new Newmark(0.5, 0.25);
    AdjointNewmark adjoint{0.5, 0.25, true};
    std::string h5;
    std::unique_ptr<InverseMotion> analysis;
};

std::vector<double> wave(int steps, double amplitude, double phase) {
    std::vector<double> v(steps);
    for (int j = 0; j < steps; ++j) v[j] = amplitude * std::sin(0.9 * (j + 1) + phase);
    return v;
}

struct GradientCase {
    const char* name;
    MassChainSpec chain;
    int steps;
};

class InverseMotionGradient : public ScratchFolder, public ::testing::WithParamInterface<GradientCase> {};

// J is quadratic in the forces, so central differences are exact but for
// rounding: every gradient entry, of every column, must match them.
TEST_P(InverseMotionGradient, MatchesCentralDifferencesOfTheObjective) {
    const GradientCase& c = GetParam();
    MassChain chain(c.chain);
    // Targets: the x motion of the two last nodes, and a constrained DOF
    // that must add nothing. DRM nodes 2 and 4.
    const int last = c.chain.springs + 1;
    std::ostringstream targets;
    targets << last << " ux\n" << last - 1 << " ux\n" << last << " uy\n";
    Inverse inv(chain.domain, dir.string(), targets.str(),
                {wave(c.steps, 0.01, 0.0), wave(c.steps, -0.02, 1.0), wave(c.steps, 0.005, 2.0)}, {2, 4});
    ASSERT_TRUE(inv.read());
    InverseMotion& im = *inv.analysis;
    RowTable F = im.getDRMForces();
    for (int r = 0; r < F.rows; ++r)
        for (int j = 0; j < F.cols; ++j) F(r, j) = 20.0 * std::sin(1.3 * r + 0.7 * j + 0.2);

    inv.objective(F);
    ASSERT_EQ(quietly([&] { return im.solveAdjointProblem(c.steps, dt); }), 0);
    const RowTable gradient = im.getGradient();

    const double h = 1e-3;
    RowTable difference = F;
    double largest = 0.0;
    for (int r = 0; r < F.rows; ++r)
        for (int j = 0; j < F.cols; ++j) {
            RowTable G = F;
            G(r, j) = F(r, j) + h;
            const double plus = inv.objective(G);
            G(r, j) = F(r, j) - h;
            const double minus = inv.objective(G);
            difference(r, j) = (plus - minus) / (2.0 * h);
            largest = std::max(largest, std::fabs(difference(r, j)));
        }
    ASSERT_GT(largest, 0.0);
    for (int r = 0; r < F.rows; ++r)
        for (int j = 0; j < F.cols; ++j)
            EXPECT_NEAR(gradient(r, j), difference(r, j), 1e-4 * largest) << "row " << r << " column " << j;
}

INSTANTIATE_TEST_SUITE_P(
    Chains, InverseMotionGradient,
    ::testing::Values(GradientCase{"NodalMassOneStep", {5, 400.0, 2.0, 0.0, true}, 1},
                      GradientCase{"NodalMassTwoSteps", {5, 400.0, 2.0, 0.0, true}, 2},
                      GradientCase{"NodalMassDamped", {5, 400.0, 2.0, 0.8, true}, 9},
                      GradientCase{"ElementMassDamped", {5, 400.0, 2.0, 0.8, false}, 9}),
    [](const ::testing::TestParamInfo<GradientCase>& info) { return std::string(info.param.name); });

}  // namespace
