// The face-pressure statements of the twenty-node brick (eight nodes of a
// face) and of the twenty-seven-node brick (nine nodes), run as a user runs
// them: one brick clamped at its base, a pressure on its top face, one static
// step. The base reactions carry the whole applied load, so their sums give
// the resultant of the pressure, which closed forms fix: p times the face's
// area on a flat face, p times its vector area (the integral of the outward
// normal) on a curved one, and the integral of the interpolated pressure
// for nodal values that vary over the face.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double lx = 2.0, ly = 1.5, lz = 1.0;

// Top face z = lz + f(x, y) of the curved brick: tilted (alpha, delta) and
// bulged in both directions, so its area is not its projection; the bricks'
// quadratic faces hold it exactly.
constexpr double alpha = 0.2, delta = -0.1, beta = 0.15, gamma_ = 0.1;
double bulge(double x, double y) { return alpha * x + delta * y + beta * x * (lx - x) + gamma_ * y * (ly - y); }

// The nodes of the top face of a one-brick block, each with its grid point
// (i, j), in the face order of the brick: corners, mid-sides, then (27 nodes)
// the centre.
struct FaceNode {
    int tag, i, j;
};
std::vector<FaceNode> topFace(const BrickBlock& block) {
    const int points[9][2] = {{2, 2}, {0, 2}, {0, 0}, {2, 0}, {1, 2}, {0, 1}, {1, 0}, {2, 1}, {1, 1}};
    std::vector<FaceNode> face;
    const int count = block.nodesPerBrick == 8 ? 4 : block.nodesPerBrick == 20 ? 8 : 9;
    const int half = 2 / block.step();  // grid points of a cell: 1 for the eight-node brick, 2 else
    for (int k = 0; k < count; ++k) {
        const int i = points[k][0] / half, j = points[k][1] / half;
        face.push_back({block.node(i, j, block.step()), i, j});
    }
    return face;
}

// Runs one brick of `nodes` nodes under the face-load statement `load` and
// hands back the sums of the base reactions in x, y and z.
std::array<double, 3> baseReactions(const std::string& name, const BrickBlock& block, bool curved,
                                    const std::string& load) {
    std::ostringstream s;
    s << "model name \"face\";\n";
    writeElasticMaterial(s, 1, 3.0e7, 0.25, 2000.0);
    BrickBlock::Map map;
    if (curved)
        map = [](const std::array<double, 3>& p) {
            return std::array<double, 3>{p[0], p[1], p[2] * (1.0 + bulge(p[0], p[1]) / lz)};
        };
    block.writeNodes(s, 3, map);
    block.writeBricks(s, 1);
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i)
            if (block.exists(i, j, 0)) s << "fix node # " << block.node(i, j, 0) << " dofs ux uy uz;\n";
    s << "new loading stage \"press\";\n"
         "output support reactions;\n"
      << load;
    writeOneStaticStep(s);
    s << "bye;\n";
    const VeskRun run = runVesk(name, s.str());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
    const StageResults r(run.resultFile("face", "press"));
    EXPECT_TRUE(r.ok()) << run.output;
    if (!r.ok()) return {NAN, NAN, NAN};
    return {r.reactionSum(0), r.reactionSum(1), r.reactionSum(2)};
}

// "add load # 1 to element # 1 type surface at nodes (...) with magnitude
// p;" or, with one value per node, "... with magnitudes (...)": the nodes in
// the order `order` of the face's list.
std::string faceLoad(const std::vector<FaceNode>& face, const std::vector<int>& order,
                     const std::function<double(const FaceNode&)>& pressure, bool varying, int number = 1) {
    std::ostringstream s;
    s << "add load # " << number << " to element # 1 type surface at nodes (";
    for (size_t k = 0; k < order.size(); ++k) s << (k ? ", " : "") << face[order[k]].tag;
    if (!varying) {
        s << ") with magnitude " << exact(pressure(face[0])) << "*Pa;\n";
        return s.str();
    }
    s << ") with magnitudes (";
    for (size_t k = 0; k < order.size(); ++k) s << (k ? ", " : "") << exact(pressure(face[order[k]])) << "*Pa";
    s << ");\n";
    return s.str();
}

class FacePressureStatements : public testing::TestWithParam<int> {};

}  // namespace

// A uniform pressure on the flat top and on the curved top: the base carries
// minus p times the vector area. A negative pressure pushes the face in.
TEST_P(FacePressureStatements, UniformPressureGivesPTimesTheFacesVectorArea) {
    const int nodes = GetParam();
    const BrickBlock block(1, 1, 1, lx, ly, lz, nodes);
    const std::vector<FaceNode> face = topFace(block);
    std::vector<int> order;
    for (int k = static_cast<int>(face.size()) - 1; k >= 0; --k) order.push_back(k);  // any order names the face
    const double p = -40.0e3;
    const std::string load = faceLoad(face, order, [&](const FaceNode&) { return p; }, false);
    const double tol = 2e-6 * std::fabs(p) * lx * ly;  // single-precision results

    const std::array<double, 3> flat = baseReactions("face_flat_" + std::to_string(nodes), block, false, load);
    EXPECT_NEAR(flat[0], 0.0, tol);
    EXPECT_NEAR(flat[1], 0.0, tol);
    EXPECT_NEAR(flat[2], -p * lx * ly, tol);

    // The integral of the outward normal (-df/dx, -df/dy, 1) over the top:
    // f rises by alpha lx across x and by delta ly across y; the bulges
    // cancel.
    const std::array<double, 3> curved = baseReactions("face_curved_" + std::to_string(nodes), block, true, load);
    EXPECT_NEAR(curved[0], -p * (-alpha * lx * ly), tol);
    EXPECT_NEAR(curved[1], -p * (-delta * lx * ly), tol);
    EXPECT_NEAR(curved[2], -p * lx * ly, tol);
}

// Nodal values of p(x, y) = a + b x + c y + d x^2, which both faces
// interpolate exactly, listed in a shuffled order with each value beside its
// node: the base carries minus the integral of p over the face.
TEST_P(FacePressureStatements, VaryingPressureGivesTheIntegralOfTheInterpolatedPressure) {
    const int nodes = GetParam();
    const BrickBlock block(1, 1, 1, lx, ly, lz, nodes);
    const std::vector<FaceNode> face = topFace(block);
    const double a = -30.0e3, b = 8.0e3, c = -5.0e3, d = 4.0e3;
    auto pressure = [&](const FaceNode& n) {
        const double x = block.x(n.i), y = block.y(n.j);
        return a + b * x + c * y + d * x * x;
    };
    std::vector<int> order;
    for (size_t k = 0; k < face.size(); ++k) order.push_back(static_cast<int>((5 * k + 2) % face.size()));
    const std::string load = faceLoad(face, order, pressure, true);
    const std::array<double, 3> r = baseReactions("face_varying_" + std::to_string(nodes), block, false, load);
    const double integral = a * lx * ly + b * lx * lx * ly / 2 + c * lx * ly * ly / 2 + d * lx * lx * lx * ly / 3;
    const double tol = 2e-6 * std::fabs(a) * lx * ly;
    EXPECT_NEAR(r[0], 0.0, tol);
    EXPECT_NEAR(r[1], 0.0, tol);
    EXPECT_NEAR(r[2], -integral, tol);
}

// A pressure held from an earlier static stage goes on acting at the factor it
// reached; given again in the next stage (the same value at each node, its
// nodes listed in another order) it acts twice: the base of the brick carries
// twice the integral of p over the top, and the stage warns once, naming both
// loads and the one to remove, as it warns of a self weight given again. A
// pressure of another size on the same face, or the same pressure on another
// face, is a load of its own and is not warned of: the base carries the sum.
// Every face-pressure statement: uniform (with magnitude) and varying (with
// magnitudes), on the faces of the 8-, 20- and 27-node bricks.
TEST(FacePressureHeld, GivenAgainInTheNextStageActsTwiceAndIsWarnedOnce) {
    enum class Again { same, otherSize, otherFace };
    struct Case {
        int nodes;
        bool varying;
        Again again;
    };
    const std::vector<Case> cases = {
        {8, false, Again::same},      {8, true, Again::same},       {20, false, Again::same},
        {20, true, Again::same},      {27, false, Again::same},     {27, true, Again::same},
        {8, false, Again::otherSize}, {20, true, Again::otherSize}, {8, false, Again::otherFace},
        {27, true, Again::otherFace},
    };
    const double a = -30.0e3, b = 8.0e3, c = -5.0e3;
    for (const Case& k : cases) {
        const std::string name = std::to_string(k.nodes) + (k.varying ? "_varying" : "_uniform") +
                                 (k.again == Again::same ? "_same" : k.again == Again::otherSize ? "_size" : "_face");
        SCOPED_TRACE(name);
        const BrickBlock block(1, 1, 1, lx, ly, lz, k.nodes);
        const std::vector<FaceNode> face = topFace(block);
        // p = a + b x + c y, which every face interpolates exactly, or a.
        auto pressure = [&](const FaceNode& n) { return k.varying ? a + b * block.x(n.i) + c * block.y(n.j) : a; };
        const double integral = a * lx * ly + (k.varying ? b * lx * lx * ly / 2 + c * lx * ly * ly / 2 : 0.0);
        std::vector<int> order, shuffled;
        for (size_t i = 0; i < face.size(); ++i) {
            order.push_back(static_cast<int>(i));
            shuffled.push_back(static_cast<int>((5 * i + 2) % face.size()));
        }
        std::ostringstream s;
        s << "model name \"held\";\n";
        writeElasticMaterial(s, 1, 3.0e7, 0.25, 2000.0);
        block.writeNodes(s, 3);
        block.writeBricks(s, 1);
        for (int j = 0; j <= block.step(); ++j)
            for (int i = 0; i <= block.step(); ++i)
                if (block.exists(i, j, 0)) s << "fix node # " << block.node(i, j, 0) << " dofs ux uy uz;\n";
        s << "new loading stage \"press\";\noutput support reactions;\n" << faceLoad(face, order, pressure, k.varying);
        writeOneStaticStep(s);
        s << "new loading stage \"again\";\noutput support reactions;\n";
        double fx = 0.0, fz = -2.0 * integral;  // the base's reactions in x and z
        if (k.again == Again::same) {
            s << faceLoad(face, shuffled, pressure, k.varying, 2);
        } else if (k.again == Again::otherSize) {
            s << faceLoad(face, shuffled, [&](const FaceNode& n) { return 0.5 * pressure(n); }, k.varying, 2);
            fz = -1.5 * integral;
        } else {
            // The same value on the end x = lx (its four corners, outward
            // normal +x): the base carries -p ly lz along x.
            s << "add load # 2 to element # 1 type surface at nodes (";
            const int e = block.step();
            const int corners[4][2] = {{0, 0}, {e, 0}, {e, e}, {0, e}};
            std::vector<int> endNodes;
            for (const auto& [j, kk] : corners) endNodes.push_back(block.node(e, j, kk));
            if (k.nodes == 20 || k.nodes == 27)
                for (const auto& [j, kk] : {std::pair{1, 0}, {2, 1}, {1, 2}, {0, 1}}) endNodes.push_back(block.node(e, j, kk));
            if (k.nodes == 27) endNodes.push_back(block.node(e, 1, 1));
            for (size_t i = 0; i < endNodes.size(); ++i) s << (i ? ", " : "") << endNodes[i];
            s << ") with magnitude " << exact(a) << "*Pa;\n";
            fx = -a * ly * lz;
            fz = -integral;
        }
        writeOneStaticStep(s);
        s << "bye;\n";
        const VeskRun run = runVesk("held_face_" + name, s.str());
        ASSERT_EQ(run.status, 0) << run.output;
        const size_t second = run.output.find("Starting new stage: again");
        ASSERT_NE(second, std::string::npos) << run.output;
        const std::string told = run.output.substr(second);
        const std::string warning =
            "WARNING: load No 1 and load No 2 put the same pressure on the same face of element 1 (the face of nodes ";
        size_t times = 0;
        for (size_t at = run.output.find("same pressure"); at != std::string::npos;
             at = run.output.find("same pressure", at + 1))
            ++times;
        if (k.again == Again::same) {
            EXPECT_EQ(times, 1u) << run.output;
            EXPECT_NE(told.find(warning), std::string::npos) << told;
            EXPECT_NE(told.find(") in this stage and before it (load No 1 of an earlier stage, which goes on acting, "
                                "held at the factor it reached), so the face carries it twice: every force and stress "
                                "of it is doubled. Where one pressure is meant, remove the second (remove load No 2;)."),
                      std::string::npos)
                << told;
        } else {
            EXPECT_EQ(times, 0u) << run.output;
        }
        const StageResults r(run.resultFile("held", "again"));
        ASSERT_TRUE(r.ok()) << run.output;
        const double tol = 4e-6 * std::fabs(a) * lx * ly;  // single-precision results
        EXPECT_NEAR(r.reactionSum(0), fx, tol);
        EXPECT_NEAR(r.reactionSum(1), 0.0, tol);
        EXPECT_NEAR(r.reactionSum(2), fz, tol);
    }
}

INSTANTIATE_TEST_SUITE_P(Bricks, FacePressureStatements, testing::Values(20, 27),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Node" + std::to_string(info.param);
                         });
