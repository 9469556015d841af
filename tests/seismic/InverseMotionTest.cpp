// The inverse-motion analysis on a chain of masses and springs loaded at two
// DRM nodes: the adjoint gradient of the objective against central
// differences of forward runs, the target and DRM files it reads, the force
// file it writes, and an optimisation whose answer is known (the forces of a
// forward run, recovered from the motion they caused).
#include <gtest/gtest.h>
#include <hdf5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../analysis/ConsoleCapture.h"
#include "../analysis/MassChain.h"
#include "../analysis/TransientRig.h"
#include "DRMGeometryFile.h"
#include "ScratchFolder.h"
#include "analysis/AdjointNewmark.h"
#include "analysis/AnalysisModel.h"
#include "analysis/DOF_Group.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/RCM.h"
#include "analysis/TransientIntegrators.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/UmfpackGenLinSolver.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/EarthquakePattern.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/ImposedMotionSP.h"
#include "domain/patterns/PathSeries.h"
#include "domain/patterns/Domain_Reduction_Method_Force_HDF5_input.h"
#include "seismic/InverseMotion.h"

namespace {

const double dt = 0.05;

// The pieces of a transient stage on the chain and the inverse analysis on
// them; targets and DRM nodes from files written in the test's folder.
struct Inverse {
    // motions: the text of each target motion file, all listed in the target
    // motions file.
    Inverse(Domain& domain, const std::string& folder, const std::string& targets,
            const std::vector<std::string>& motions, const std::vector<int>& drmNodes, double tolerance = 1e-6,
            int iterations = 1) {
        std::ofstream(folder + "/nodes.txt") << targets;
        std::ofstream list(folder + "/motions.txt");
        for (std::size_t i = 0; i < motions.size(); ++i) {
            const std::string name = folder + "/motion" + std::to_string(i) + ".txt";
            list << name << "\n";
            std::ofstream(name) << motions[i];
        }
        list.close();
        h5 = folder + "/drm.h5";
        writeDRMGeometry(h5, {1}, drmNodes, std::vector<int>(drmNodes.size(), 0));
        analysis = std::make_unique<InverseMotion>(domain, handler, numberer, *model, *algorithm, *soe, *integrator,
                                                   adjoint, nullptr, folder + "/nodes.txt", folder + "/motions.txt",
                                                   dt, tolerance, iterations);
    }
    // The pieces are the analysis's to delete (it deletes those it replaces
    // as it goes), as the program's session deletes its own.
    ~Inverse() { analysis->clearAll(); }
    Inverse(const Inverse&) = delete;
    Inverse& operator=(const Inverse&) = delete;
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

std::string text(const std::vector<double>& values) {
    std::ostringstream s;
    s << std::setprecision(17);
    for (const double v : values) s << v << "\n";
    return s.str();
}

std::string wave(int steps, double amplitude, double phase) {
    std::vector<double> v(steps);
    for (int j = 0; j < steps; ++j) v[j] = amplitude * std::sin(0.9 * (j + 1) + phase);
    return text(v);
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

class InverseMotionFiles : public ScratchFolder {};

// ---- sweeps against the Newmark recursion by hand ---------------------------

// One mass m on a spring k from rest, forces f0, f1 on it. Average
// acceleration gives (k + 4 m / dt^2) u1 = f0 and, with v1 = 2 u1 / dt and
// a1 = 4 u1 / dt^2, (k + 4 m / dt^2) u2 = f1 + 16 m u1 / dt^2. With b the
// misfit, J = dt/2 (b1^2 + b2^2): dJ/df1 = dt b2 / keff, dJ/df0 = dt (b1 /
// keff + b2 16 m / (dt^2 keff^2)).
class InverseMotionSweep : public ScratchFolder, public ::testing::WithParamInterface<int> {};

TEST_P(InverseMotionSweep, GradientOfOneMassIsTheHandRecursion) {
    const int steps = GetParam();
    const MassChainSpec spec{1, 400.0, 2.0, 0.0, true};
    MassChain chain(spec);
    const double m = spec.mass * 1.2, k = spec.k * 1.25, keff = k + 4.0 * m / (dt * dt);
    const std::vector<double> target = {0.004, -0.003};
    Inverse inv(chain.domain, dir.string(), "2 ux\n", {text({target.begin(), target.begin() + steps})}, {2});
    ASSERT_TRUE(inv.read());
    InverseMotion& im = *inv.analysis;
    RowTable F = im.getDRMForces();
    const double f[2] = {30.0, -45.0};
    for (int j = 0; j < steps; ++j) {
        F(0, j) = f[j];
        F(1, j) = 100.0;  // on constrained DOFs: no effect, no gradient
        F(2, j) = -70.0;
    }
    inv.objective(F);
    ASSERT_EQ(quietly([&] { return im.solveAdjointProblem(steps, dt); }), 0);

    const double u1 = f[0] / keff, u2 = (f[1] + 16.0 * m * u1 / (dt * dt)) / keff;
    const double b1 = u1 - target[0], b2 = u2 - target[1];
    EXPECT_NEAR(im.getTrialDisp()(0, 0), u1, 1e-12 * std::fabs(u1));
    const RowTable& g = im.getGradient();
    if (steps == 1) {
        EXPECT_NEAR(g(0, 0), dt * b1 / keff, 1e-9 * std::fabs(dt * b1 / keff));
    } else {
        EXPECT_NEAR(im.getTrialDisp()(0, 1), u2, 1e-12 * std::fabs(u2));
        const double g1 = dt * b2 / keff, g0 = dt * (b1 / keff + b2 * 16.0 * m / (dt * dt * keff * keff));
        EXPECT_NEAR(g(0, 1), g1, 1e-9 * std::fabs(g1));
        EXPECT_NEAR(g(0, 0), g0, 1e-9 * std::fabs(g0));
    }
    for (int j = 0; j < steps; ++j) {
        EXPECT_EQ(g(1, j), 0.0);
        EXPECT_EQ(g(2, j), 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, InverseMotionSweep, ::testing::Values(1, 2));

// Every forward run of the search starts from rest, and so does the count of
// the input energy of its DRM node: after any number of runs with the same
// forces the node holds the work of one run, the sum of (f_{n-1} + f_n) / 2
// (u_n - u_{n-1}) over the average-acceleration recursion by hand, not the
// sum over the runs (which made the state a search left depend on how many
// runs it took). Three steps: over two, the jump from where the previous run
// ended happens to cancel the second run's own work.
TEST_F(InverseMotionFiles, EachForwardRunCountsItsOwnInputEnergyFromRest) {
    const MassChainSpec spec{1, 400.0, 2.0, 0.0, true};
    MassChain chain(spec);
    const double m = spec.mass * 1.2, k = spec.k * 1.25, keff = k + 4.0 * m / (dt * dt);
    Inverse inv(chain.domain, dir.string(), "2 ux\n", {text({0.004, -0.003, 0.002})}, {2});
    ASSERT_TRUE(inv.read());
    InverseMotion& im = *inv.analysis;
    RowTable F = im.getDRMForces();
    const double f[3] = {30.0, -45.0, 20.0};
    for (int j = 0; j < 3; ++j) F(0, j) = f[j];
    double u = 0.0, v = 0.0, a = 0.0, fOld = 0.0, work = 0.0;
    for (const double fj : f) {
        const double uNew = (fj + m * (4.0 * u / (dt * dt) + 4.0 * v / dt + a)) / keff;
        const double vNew = 2.0 * (uNew - u) / dt - v;
        a = 4.0 * (uNew - u) / (dt * dt) - 4.0 * v / dt - a;
        work += 0.5 * (fOld + fj) * (uNew - u);
        u = uNew;
        v = vNew;
        fOld = fj;
    }
    Node* node = chain.domain.getNode(2);
    ASSERT_NE(node, nullptr);
    for (int run = 1; run <= 3; ++run) {
        inv.objective(F);
        SCOPED_TRACE("run " + std::to_string(run));
        EXPECT_NEAR(node->getTrialDisp()(0), u, 1e-12 * std::fabs(u));
        EXPECT_NEAR(node->getNodalInputEnergy()(0), work, 1e-9 * std::fabs(work));
    }
}

// ---- the adjoint integrator's own state --------------------------------------

TEST_F(InverseMotionFiles, AdjointIntegratorKeepsItsSizingAndPlacesLoadsOnFreeEquationsOnly) {
    MassChain chain(MassChainSpec{5, 400.0, 2.0, 0.3, true});
    Inverse inv(chain.domain, dir.string(), "6 ux\n5 ux\n6 uy\n",
                {wave(4, 0.01, 0.0), wave(4, 0.02, 1.0), wave(4, 0.03, 2.0)}, {2, 4});
    ASSERT_TRUE(inv.read());
    InverseMotion& im = *inv.analysis;
    RowTable F = im.getDRMForces();
    for (double& v : F.values) v = 25.0;
    inv.objective(F);
    ASSERT_EQ(quietly([&] { return im.solveAdjointProblem(4, dt); }), 0);
    AdjointNewmark& adjoint = inv.adjoint;
    const Vector lambda = adjoint.getLambda(), bd = adjoint.getBdVector();
    ASSERT_GT(lambda.Norm(), 0.0);

    // Renumbering to as many equations keeps the adjoint state.
    ASSERT_EQ(quietly([&] { return adjoint.domainChanged(); }), 0);
    for (int i = 0; i < lambda.size(); ++i) {
        EXPECT_EQ(adjoint.getLambda()(i), lambda(i));
        EXPECT_EQ(adjoint.getBdVector()(i), bd(i));
    }

    // The misfit of target entry k goes to the equation of its node and DOF;
    // the constrained uy of node 6 takes none, and an entry not written again
    // keeps its value.
    DOF_Group* six = chain.domain.getNode(6)->getDOF_GroupPtr();
    DOF_Group* five = chain.domain.getNode(5)->getDOF_GroupPtr();
    ASSERT_NE(six, nullptr);
    ASSERT_NE(five, nullptr);
    ASSERT_LT(six->getID()(1), 0);
    adjoint.setBdVector({1.5, -2.5, 7.0});
    EXPECT_EQ(adjoint.getBdVector()(six->getID()(0)), 1.5);
    EXPECT_EQ(adjoint.getBdVector()(five->getID()(0)), -2.5);
    double sum = 0.0;
    for (int i = 0; i < adjoint.getBdVector().size(); ++i) sum += std::fabs(adjoint.getBdVector()(i));
    EXPECT_EQ(sum, 4.0);
    adjoint.setBdVector({3.0});
    EXPECT_EQ(adjoint.getBdVector()(six->getID()(0)), 3.0);
    EXPECT_EQ(adjoint.getBdVector()(five->getID()(0)), -2.5);

    // Read-out: constrained components and positions outside the group give 0.
    EXPECT_EQ(adjoint.getDOFLambda(six, 0), adjoint.getLambda()(six->getID()(0)));
    for (int d : {1, 2, 3, -1}) {
        EXPECT_EQ(adjoint.getDOFLambda(six, d), 0.0) << d;
        EXPECT_EQ(adjoint.getDOFLambdaDotDot(six, d), 0.0) << d;
    }
}

// Replacing the algorithm, the system and the adjoint integrator keeps the
// adjoint sweep linked: the gradient is the same as before.
TEST_F(InverseMotionFiles, ReplacedPiecesGiveTheSameGradient) {
    const int steps = 6;
    MassChain chain(MassChainSpec{4, 400.0, 2.0, 0.4, true});
    Inverse inv(chain.domain, dir.string(), "5 ux\n3 ux\n", {wave(steps, 0.01, 0.0), wave(steps, 0.02, 1.0)},
                {2, 4});
    ASSERT_TRUE(inv.read());
    InverseMotion& im = *inv.analysis;
    RowTable F = im.getDRMForces();
    for (int r = 0; r < F.rows; ++r)
        for (int j = 0; j < F.cols; ++j) F(r, j) = 15.0 * std::cos(0.8 * r + 0.3 * j);
    auto gradient = [&] {
        inv.objective(F);
        EXPECT_EQ(quietly([&] { return im.solveAdjointProblem(steps, dt); }), 0);
        return im.getGradient();
    };
    const RowTable before = gradient();
    ASSERT_GT(before.largestMagnitude(), 0.0);

    AdjointNewmark other(0.5, 0.25, true);
    const std::vector<std::pair<const char*, std::function<int()>>> replacements = {
        {"algorithm", [&] { return im.setAlgorithm(*new Linear()); }},
        {"system", [&] { return im.setLinearSOE(*new UmfpackGenLinSOE(*new UmfpackGenLinSolver())); }},
        {"integrator", [&] { return im.setIntegrator(*new Newmark(0.5, 0.25)); }},
        {"adjoint integrator", [&] { return im.setAdjointIntegrator(other); }},
    };
    for (const auto& [piece, replace] : replacements) {
        ASSERT_EQ(quietly(replace), 0) << piece;
        const RowTable after = gradient();
        for (std::size_t i = 0; i < before.values.size(); ++i)
            ASSERT_NEAR(after.values[i], before.values[i], 1e-10 * before.largestMagnitude()) << piece << " " << i;
    }
    im.setAdjointIntegrator(inv.adjoint);  // before `other` goes
}

// ---- target files -------------------------------------------------------------

struct TargetCase {
    const char* name;
    const char* nodes;                 // nullptr: no target nodes file
    std::vector<std::string> motions;  // the target motion files
    int result;
    std::vector<int> tags, dofs;
    int steps;
    const char* message;  // in the console output, "" for none
};

class InverseMotionTargets : public ScratchFolder, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(InverseMotionTargets, ReadsPairsAndMotionFiles) {
    const TargetCase& c = GetParam();
    MassChain chain(MassChainSpec{});
    Inverse inv(chain.domain, dir.string(), c.nodes ? c.nodes : "", c.motions, {2});
    if (!c.nodes) std::filesystem::remove(path("nodes.txt"));
    ConsoleCapture console;
    const int result = inv.analysis->setTargetNodesMotions();
    console.finish();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(inv.analysis->getTargetNodes(), c.tags);
    EXPECT_EQ(inv.analysis->getTargetDOFs(), c.dofs);
    if (c.result == 0) {
        EXPECT_EQ(inv.analysis->getNumTimeSteps(), c.steps);
        EXPECT_EQ(inv.analysis->getTargetDisp().rows, static_cast<int>(c.tags.size()));
        EXPECT_EQ(inv.analysis->getTargetDisp().cols, c.steps);
    }
    EXPECT_NE((console.out + console.err).find(c.message), std::string::npos) << console.out << console.err;
}

const std::string four = "0.1\n0.2\n0.3\n0.4\n";

// Targets of DOF names that are none of ux, uy and uz, on many lines: each
// pair is dropped with its own line, the file is warned of once (a warning,
// not an error), naming it, its first such lines and how many, and the
// targets kept are read.
class InverseMotionTargetNames : public ScratchFolder {};

TEST_F(InverseMotionTargetNames, UnknownTargetDOFsAreWarnedOfOnceForTheFile) {
    std::string nodes = "7 uz\n";
    for (int k = 0; k < 2000; ++k) nodes += std::to_string(100 + k) + " uw\n";
    nodes += "8 ux\n";
    MassChain chain(MassChainSpec{});
    Inverse inv(chain.domain, dir.string(), nodes, {four, four}, {2});
    ConsoleCapture console;
    const int result = inv.analysis->setTargetNodesMotions();
    console.finish();
    const std::string said = console.out + console.err;
    EXPECT_EQ(result, 0) << said;
    EXPECT_EQ(inv.analysis->getTargetNodes(), (std::vector<int>{7, 8}));
    EXPECT_EQ(inv.analysis->getTargetDOFs(), (std::vector<int>{2, 0}));
    auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("unrecognized!!!"), 2000u);
    EXPECT_EQ(count("DOF of target node # 100 unrecognized!!!\n"), 1u);
    EXPECT_EQ(count("WARNING: (generate domain reduction method motion file from inversed motion) the target nodes "
                    "file \"" + path("nodes.txt") + "\" gives 2000 targets a DOF that is none of ux, uy and "
                    "uz (line 2: node 100 \"uw\", line 3: node 101 \"uw\", line 4: node 102 \"uw\", and 1997 more): "
                    "they are left out, and the search runs without them."),
              1u)
        << said;
    EXPECT_EQ(count("WARNING"), 1u);
    EXPECT_EQ(said.find("Error"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Files, InverseMotionTargets,
    ::testing::Values(
        TargetCase{"OneLine", "101 ux 101 uz 205 uy", {four, four, four}, 0, {101, 101, 205}, {0, 2, 1}, 4, ""},
        TargetCase{"OnePerLine", "101\nux\n101\nuz\n205\nuy\n", {four, four, four}, 0, {101, 101, 205},
                   {0, 2, 1}, 4, ""},
        TargetCase{"UnknownName", "101 ux 101 Ux 205 uy", {four, four}, 0, {101, 205}, {0, 1}, 4,
                   "a DOF that is none of ux, uy and uz (line 1: node 101 \"Ux\"): it is left out, and the search "
                   "runs without it. Write ux, uy or uz (in lower case) after each node tag of a target.\n"},
        // A tag without its DOF, or a word in a tag's place, ends nothing
        // silently: the targets after it would be dropped.
        TargetCase{"LoneTag", "101 ux 205", {four}, -1, {101}, {0}, 0,
                   "nodes.txt\", line 1: node 205 has no DOF after it"},
        TargetCase{"WordForATag", "101 ux x 205 uy", {four}, -1, {101}, {0}, 0,
                   "line 1: \"x\" is not a node tag (a whole number), where each line holds a node tag and its DOF"},
        TargetCase{"ByteOrderMarkInside", "41 ux\n\xEF\xBB\xBF" "42 ux\n", {four, four}, -1, {}, {}, 0,
                   "nodes.txt\", line 2, column 1: a byte-order mark (the bytes EF BB BF), which only the start of a file "
                   "may hold"},
        TargetCase{"Empty", "", {four}, -1, {}, {}, 0, "nodes.txt\" holds no target"},
        TargetCase{"CommentsAlone", "// node dof\n", {four}, -1, {}, {}, 0, "\"//\" is not a node tag"},
        // A word is named with its line, not taken for the end of the targets.
        TargetCase{"RefusesAWord", "101 ux", {"0.1 0.2\nx 0.3"}, -1, {101}, {0}, 0, "line 2: \"x\" is not a number"},
        TargetCase{"FewerFilesThanEntries", "101 ux 101 uz 205 uy", {four, four}, -1, {101, 101, 205}, {0, 2, 1}, 0,
                   "nodes.txt\" names 3 DOFs and the target motions file \""},
        TargetCase{"FilesOfOtherLengths", "101 ux 205 uy", {four, "1 2 3"}, -1, {101, 205}, {0, 1}, 0,
                   "motion1.txt holds 3 values where"},
        TargetCase{"NoNodesFile", nullptr, {four}, -1, {}, {}, 0, "could not open the target nodes file"}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

// ---- targets the search cannot move ------------------------------------------------

struct HeldCase {
    const char* name;
    const char* targets;                  // the target nodes file
    std::function<void(Domain&)> change;  // made to the chain before the check
    std::vector<std::string> says;        // in the refusal, in order; none: accepted
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class InverseMotionHeldTargets : public ScratchFolder, public ::testing::WithParamInterface<HeldCase> {};

// An equal-DOF tie of ux, as add constraint equal_dof makes it.
void tie(Domain& domain, int retained, int constrained) {
    ID dof(1);
    dof(0) = 0;
    Matrix identity(1, 1);
    identity(0, 0) = 1.0;
    ASSERT_TRUE(domain.addMP_Constraint(
        new MP_Constraint(domain.getNumMPs() + 1, retained, constrained, identity, dof, dof)));
}

// On the chain of three springs (node 1 fixed, every node held in y and z),
// every way the model has to hold or prescribe a DOF refuses a target on
// it, as do a node the model lacks and a DOF the node lacks, naming the
// file, the line, the node and the DOF, before anything runs; a DOF tied to
// a free one is a free DOF.
TEST_P(InverseMotionHeldTargets, RefusesTargetsNoForceMoves) {
    const HeldCase& c = GetParam();
    MassChain chain(MassChainSpec{3, 400.0, 2.0, 0.0, true});
    if (c.change) c.change(chain.domain);
    const std::string targets = c.targets;
    const auto entries = static_cast<std::size_t>(std::count(targets.begin(), targets.end(), 'u'));
    Inverse inv(chain.domain, dir.string(), targets, std::vector<std::string>(entries, "0.001 0.002 0.001"), {2, 3});
    ASSERT_TRUE(inv.read());
    ASSERT_EQ(inv.analysis->getNumTargetDOFs(), static_cast<int>(entries));
    ConsoleCapture console;
    const int result = inv.analysis->checkTargetDOFs();
    console.finish();
    EXPECT_EQ(console.out, "");
    if (c.says.empty()) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(console.err, "");
        return;
    }
    EXPECT_EQ(result, -1);
    EXPECT_NE(console.err.find(" of the target nodes file " + path("nodes.txt") + " targets "), std::string::npos)
        << console.err;
    std::size_t at = 0;
    for (const std::string& text : c.says) {
        at = console.err.find(text, at == std::string::npos ? 0 : at);
        EXPECT_NE(at, std::string::npos) << text << "\n" << console.err;
    }
    // One message, for the first offender.
    EXPECT_EQ(std::count(console.err.begin(), console.err.end(), '\n'), 1) << console.err;
}

const std::string heldTail = "so that no DRM force moves it and the search cannot bring it to its target motion";

INSTANTIATE_TEST_SUITE_P(
    Holds, InverseMotionHeldTargets,
    ::testing::Values(
        HeldCase{"FreeDOFs", "4 ux\n3 ux\n2 ux\n", nullptr, {}},
        HeldCase{"FixedNode", "4 ux\n1 ux\n", nullptr,
                 {" line 2 of", "targets ux of node 1, a held DOF: a support (fix) holds it", heldTail}},
        HeldCase{"HeldDirectionAfterABlankLine", "4 ux\n\n3 ux  3 uz\n", nullptr,
                 {" line 3 of", "targets uz of node 3, a held DOF: a support (fix) holds it"}},
        HeldCase{"SinglePointConstraint", "3 ux\n4 ux\n",
                 [](Domain& d) { ASSERT_TRUE(d.addSP_Constraint(new SP_Constraint(0, 4, 0, 0.002, true, true))); },
                 {" line 2 of", "targets ux of node 4, a held DOF: a single point constraint holds it", heldTail}},
        HeldCase{"ImposedMotion", "4 ux\n",
                 [](Domain& d) {
                     auto* pattern = new MultiSupportPattern(6);
                     auto series = [] {
                         Vector values(2);
                         values(1) = 0.01;
                         return new PathSeries(values, 0.05, 1.0);
                     };
                     auto* motion = new GroundMotion(series(), series(), series());
                     ASSERT_EQ(pattern->addMotion(*motion, 6), 0);
                     ASSERT_TRUE(pattern->addSP_Constraint(new ImposedMotionSP(0, 4, 0, *motion, 6, false)));
                     ASSERT_TRUE(d.addLoadPattern(pattern));
                 },
                 {" line 1 of", "targets ux of node 4, a held DOF: an imposed motion prescribes it", heldTail}},
        HeldCase{"TiedToTheFixedNode", "4 ux\n", [](Domain& d) { tie(d, 1, 4); },
                 {"targets ux of node 4, a held DOF: it is tied (add constraint equal_dof) to ux of node 1, which a "
                  "support (fix) holds",
                  heldTail}},
        // The target is the master of a tie whose slave is tied to node 1.
        HeldCase{"TiedThroughAChain", "4 ux\n", [](Domain& d) { tie(d, 4, 3); tie(d, 1, 3); },
                 {"targets ux of node 4, a held DOF: it is tied (add constraint equal_dof) to ux of node 1"}},
        HeldCase{"TiedToAFreeDOF", "4 ux\n", [](Domain& d) { tie(d, 3, 4); }, {}},
        HeldCase{"NotANode", "4 ux 9 ux\n", nullptr,
                 {" line 1 of", "targets ux of node 9: node 9 is not a node of the model"}},
        HeldCase{"DOFTheNodeLacks", "4 ux\n9 uz\n",
                 [](Domain& d) { ASSERT_TRUE(d.addNode(new Node(9, 2, 5.0, 0.0, 0.0))); },
                 {" line 2 of", "targets uz of node 9: node 9 has 2 DOFs, none of them uz"}}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// ---- the DRM file ---------------------------------------------------------------

TEST_F(InverseMotionFiles, ForceFileHoldsRowsPerNodeAndDirectionWithTheTimesTheColumnsActAt) {
    MassChain chain(MassChainSpec{});
    Inverse inv(chain.domain, dir.string(), "3 ux", {"1 2 3"}, {4, 2});
    ASSERT_TRUE(inv.read());
    InverseMotion& im = *inv.analysis;
    EXPECT_EQ(im.getDRMNodes(), (std::vector<int>{4, 2}));
    ASSERT_EQ(im.getDRMForces().rows, 6);
    ASSERT_EQ(im.getDRMForces().cols, 3);
    RowTable& F = im.forces();
    for (int r = 0; r < 6; ++r)
        for (int j = 0; j < 3; ++j) F(r, j) = 10.0 * r + j + 1.0;
    // Magnitudes below 1e-15 are written as 0.
    F(4, 0) = 5e-16;
    F(4, 1) = -9e-16;
    F(4, 2) = 1e-15;
    F(0, 0) = -2e-15;
    ASSERT_EQ(quietly([&] { return im.writeOutputtoHDF5(inv.h5); }), 0);
    const Table written = readTable(inv.h5, "DRM Forces");
    ASSERT_EQ(written.rows, 6u);
    ASSERT_EQ(written.columns, 3u);
    for (int r = 0; r < 6; ++r)
        for (int j = 0; j < 3; ++j) {
            const double expected = r == 4 && j < 2 ? 0.0 : F(r, j);
            EXPECT_EQ(written(r, j), expected) << r << " " << j;
        }
    // Column j acts during step j, which ends at (j + 1) dt.
    const Table time = readTable(inv.h5, "Time");
    ASSERT_EQ(time.rows, 3u);
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(time(j, 0), (j + 1) * dt);

    // A second write finds the datasets there and changes nothing.
    F(1, 1) = -1.0;
    EXPECT_EQ(quietly([&] { return im.writeOutputtoHDF5(inv.h5); }), -1);
    EXPECT_EQ(readTable(inv.h5, "DRM Forces").values, written.values);
}

TEST_F(InverseMotionFiles, DRMFileWithoutItsNodeListLeavesTheAnalysisUnsized) {
    MassChain chain(MassChainSpec{});
    Inverse inv(chain.domain, dir.string(), "3 ux", {"1 2 3"}, {4, 2});
    const std::string empty = path("empty.h5");
    H5Fclose(H5Fcreate(empty.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT));
    ASSERT_EQ(quietly([&] { return inv.analysis->setTargetNodesMotions(); }), 0);
    ConsoleCapture console;
    EXPECT_EQ(inv.analysis->getDRMNodesfromHDF5(empty), -1);
    EXPECT_EQ(inv.analysis->getDRMNodesfromHDF5(path("missing.h5")), -1);
    console.finish();
    EXPECT_NE(console.err.find("\"DRM Nodes\""), std::string::npos) << console.err;
    EXPECT_EQ(inv.analysis->getNumDRMNodes(), 0);
    EXPECT_EQ(inv.analysis->getDRMForces().rows, 0);
}

// ---- optimisation with a known answer ----------------------------------------

// Targets made by a forward run under known forces at every free node (all
// negative, so that the largest force by value is not the largest by size):
// the optimisation finds forces that reproduce them, and with a target at
// every loaded DOF the early forces are the known ones.
TEST_F(InverseMotionFiles, OptimisationRecoversTheForcesOfAForwardRun) {
    const int steps = 12;
    MassChain chain(MassChainSpec{3, 400.0, 2.0, 0.5, true});
    const std::vector<int> drm = {2, 3, 4};
    RowTable known;
    std::vector<std::string> motions;
    {
        Inverse forward(chain.domain, dir.string(), "2 ux 3 ux 4 ux", {wave(steps, 1, 0), wave(steps, 1, 0),
                                                                       wave(steps, 1, 0)}, drm);
        ASSERT_TRUE(forward.read());
        known = forward.analysis->getDRMForces();
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < steps; ++j) known(3 * k, j) = -(60.0 + 40.0 * std::sin(0.6 * j + 2.0 * k));
        forward.objective(known);
        const RowTable& u = forward.analysis->getTrialDisp();
        for (int k = 0; k < 3; ++k) {
            std::vector<double> v(steps);
            for (int j = 0; j < steps; ++j) v[j] = u(k, j);
            motions.push_back(text(v));
        }
    }
    Inverse inv(chain.domain, dir.string(), "2 ux 3 ux 4 ux", motions, drm, 1e-6, 200);
    ASSERT_TRUE(inv.read());
    ConsoleCapture console;
    const int result = inv.analysis->iterativeOptimization();
    console.finish();
    ASSERT_EQ(result, 0) << console.err;
    EXPECT_NE(console.out.find("SUCCESS!"), std::string::npos) << console.out;
    const RowTable& F = inv.analysis->getDRMForces();
    // The motion under the forces found is the target's (J / J0 below 1e-6
    // allows misfits of a few thousandths of the peak).
    const RowTable found = F;
    inv.objective(found);
    const RowTable& u = inv.analysis->getTrialDisp();
    const RowTable& target = inv.analysis->getTargetDisp();
    const double peak = target.largestMagnitude();
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < steps; ++j) EXPECT_NEAR(u(k, j), target(k, j), 5e-3 * peak) << k << " " << j;
    // The forces of the first half of the steps, which shape most of the
    // motion, are the known ones; the last columns act on the last
    // displacements only and are fixed far more loosely.
    for (int r = 0; r < F.rows; ++r)
        for (int j = 0; j < steps / 2; ++j) EXPECT_NEAR(F(r, j), known(r, j), 0.02 * 100.0) << r << " " << j;
}

// ---- where the search leaves the model -----------------------------------------

// The number printed after the last occurrence of label in text.
double lastPrinted(const std::string& text, const std::string& label) {
    const std::size_t at = text.rfind(label);
    return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + label.size()));
}

struct SearchEnd {
    const char* name;
    const char* targets;  // the target nodes file
    double tolerance;
    int iterations;       // 0: the iteration at which a search of 30 meets the tolerance
    const char* end;      // the line that names the end, or the refusal
    bool moves;           // the search updates the forces
    bool refused = false; // refused before any run
};

void PrintTo(const SearchEnd& c, std::ostream* os) { *os << c.name; }

class InverseMotionEnd : public ScratchFolder, public ::testing::WithParamInterface<SearchEnd> {};

// However the search ends, the model stands where a run of the forces it
// wrote brings it from rest: where a second chain, built alike and at rest,
// goes when an ordinary transient analysis replays the written file through
// the DRM force pattern, with displacements, velocities, accelerations and
// input energy (counted from rest) at every node. The targets the search
// keeps are the second chain's motion, and the objective and the misfit it
// printed last are those of that motion. The damped chain of three springs
// is loaded at nodes 2 and 3 and its end node 4 is to follow a pulse.
TEST_P(InverseMotionEnd, LeavesTheModelWhereTheForcesWrittenBringIt) {
    const SearchEnd& c = GetParam();
    const int steps = 10;
    const MassChainSpec spec{3, 40000.0, 200.0, 0.3, true};
    std::vector<double> pulse(steps);
    for (int j = 0; j < steps; ++j) pulse[j] = 0.01 * std::pow(std::sin(std::acos(-1.0) * (j + 1) / steps), 2);
    // The layer is spring 2: node 2 outside it, node 3 on its boundary.
    auto search = [&](MassChain& chain, const std::string& folder, int iterations) {
        auto inverse = std::make_unique<Inverse>(chain.domain, folder, c.targets, std::vector<std::string>{text(pulse)},
                                                 std::vector<int>{2, 3}, c.tolerance, iterations);
        writeDRMGeometry(inverse->h5, {2}, {2, 3}, {0, 1});
        return inverse;
    };
    int iterations = c.iterations;
    if (iterations == 0) {
        // A search allowed more iterations than it needs counts those it takes.
        MassChain wider(spec);
        const std::filesystem::path folder = dir / "wider";
        std::filesystem::create_directories(folder);
        auto first = search(wider, folder.string(), 30);
        ASSERT_TRUE(first->read());
        ConsoleCapture console;
        const int result = first->analysis->iterativeOptimization();
        console.finish();
        ASSERT_EQ(result, 0) << console.err;
        ASSERT_NE(console.out.find("Tolerance of the Objective Functional is reached."), std::string::npos)
            << console.out;
        const std::string label = "Optimization Iteration: ";
        for (std::size_t at = console.out.find(label); at != std::string::npos; at = console.out.find(label, at + 1))
            ++iterations;
        ASSERT_GT(iterations, 1) << console.out;
        ASSERT_LT(iterations, 30) << console.out;
    }
    MassChain searched(spec);
    auto made = search(searched, dir.string(), iterations);
    Inverse& inv = *made;
    ASSERT_TRUE(inv.read());
    InverseMotion& im = *inv.analysis;
    ConsoleCapture console;
    const int result = im.iterativeOptimization();
    const int written = result == 0 ? im.writeOutputtoHDF5(inv.h5) : -1;
    console.finish();
    if (c.refused) {
        // Nothing ran: no force found, the chain at rest, no iteration told.
        EXPECT_EQ(result, -1);
        EXPECT_NE(console.err.find(c.end), std::string::npos) << console.err;
        EXPECT_EQ(console.out.find("Optimization Iteration"), std::string::npos) << console.out;
        EXPECT_EQ(im.getDRMForces().largestMagnitude(), 0.0);
        for (int n = 1; n <= 4; ++n)
            for (int d = 0; d < 3; ++d) {
                EXPECT_EQ(searched.domain.getNode(n)->getTrialDisp()(d), 0.0) << n << " " << d;
                EXPECT_EQ(searched.domain.getNode(n)->getDisp()(d), 0.0) << n << " " << d;
            }
        return;
    }
    ASSERT_EQ(result, 0) << console.err;
    ASSERT_EQ(written, 0) << console.err;
    EXPECT_NE(console.out.find(c.end), std::string::npos) << console.out;
    EXPECT_EQ(im.getDRMForces().largestMagnitude() > 0.0, c.moves);

    MassChain replayed(spec);
    replayed.domain.addLoadPattern(new Domain_Reduction_Method_Force_HDF5_input(1, inv.h5, 1.0));
    TransientRig<> rig(replayed.domain, new Linear(), new Newmark(0.5, 0.25), nullptr, true);
    std::vector<double> motion(steps);
    const int target = std::atoi(c.targets), dof = std::string(c.targets).find("uy") == std::string::npos ? 0 : 1;
    for (int j = 0; j < steps; ++j) {
        ASSERT_EQ(quietly([&] { return rig.analysis.analyze(1, dt); }), 0) << "step " << j + 1;
        motion[j] = replayed.domain.getNode(target)->getDisp()(dof);
    }

    double peak = 0.0, work = 0.0;
    for (int n = 2; n <= 4; ++n) {
        Node& r = *replayed.domain.getNode(n);
        peak = std::max({peak, std::fabs(r.getDisp()(0)), std::fabs(r.getVel()(0)) * dt,
                         std::fabs(r.getAccel()(0)) * dt * dt});
        work = std::max(work, std::fabs(r.getNodalInputEnergy()(0)));
    }
    if (c.moves) {
        ASSERT_GT(peak, 1e-4);
        ASSERT_GT(work, 0.0);
    }
    // Both chains solve the same linear steps; the writer drops forces below
    // 1e-15 N, which move nothing that shows against round-off.
    const double near = 1e-9 * peak + 1e-15;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("node " + std::to_string(n));
        Node& s = *searched.domain.getNode(n);
        Node& r = *replayed.domain.getNode(n);
        for (int d = 0; d < 3; ++d) {
            EXPECT_NEAR(s.getDisp()(d), r.getDisp()(d), near) << "u" << d;
            EXPECT_NEAR(s.getTrialDisp()(d), r.getDisp()(d), near) << "trial u" << d;
            EXPECT_NEAR(s.getVel()(d) * dt, r.getVel()(d) * dt, near) << "v" << d;
            EXPECT_NEAR(s.getAccel()(d) * dt * dt, r.getAccel()(d) * dt * dt, near) << "a" << d;
        }
        EXPECT_NEAR(s.getNodalInputEnergy()(0), r.getNodalInputEnergy()(0), 1e-9 * work + 1e-15);
    }

    // The objective and the misfit by hand from the replayed motion.
    double misfit = 0.0, norm = 0.0;
    for (int j = 0; j < steps; ++j) {
        EXPECT_NEAR(im.getTrialDisp()(0, j), motion[j], near) << "step " << j + 1;
        misfit += (pulse[j] - motion[j]) * (pulse[j] - motion[j]);
        norm += pulse[j] * pulse[j];
    }
    const double J = 0.5 * dt * misfit;
    EXPECT_NEAR(im.getObjectiveFunctional(), J, 1e-9 * J);
    EXPECT_NEAR(lastPrinted(console.out, "Objective Functional = "), J, 1e-6 * J) << console.out;
    EXPECT_NEAR(lastPrinted(console.out, "Displacement Error at Targets = "), 100.0 * misfit / norm, 0.0051)
        << console.out;
}

// A search stopped on its iteration count has tried forces of a line search
// after its last update; one stopped on its tolerance ends on the run of the
// forces it updated last, also when that is its last allowed iteration
// (which tells the iteration count). The others never update the forces (the
// first objective is that of a chain at rest): one iteration and a tolerance
// of 1 (met by the first objective). A target on a held DOF, whose motion no
// force changes, is refused before any run.
INSTANTIATE_TEST_SUITE_P(
    Ends, InverseMotionEnd,
    ::testing::Values(SearchEnd{"IterationCount", "4 ux", 1e-12, 7, "Maximum number of iterations is reached.", true},
                      SearchEnd{"Tolerance", "4 ux", 0.05, 30, "Tolerance of the Objective Functional is reached.", true},
                      SearchEnd{"ToleranceOnTheLastIteration", "4 ux", 0.05, 0,
                                "Maximum number of iterations is reached.", true},
                      SearchEnd{"OneIteration", "4 ux", 1e-12, 1, "Maximum number of iterations is reached.", false},
                      SearchEnd{"ToleranceOfOne", "4 ux", 1.0, 5, "Tolerance of the Objective Functional is reached.",
                                false},
                      SearchEnd{"TargetOnAHeldDOF", "4 uy", 1e-12, 5,
                                "targets uy of node 4, a held DOF: a support (fix) holds it", false, true}),
    [](const ::testing::TestParamInfo<SearchEnd>& info) { return std::string(info.param.name); });

}  // namespace
