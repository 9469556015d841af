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
    const int count = block.nodesPerBrick == 20 ? 8 : 9;
    for (int k = 0; k < count; ++k)
        face.push_back({block.node(points[k][0], points[k][1], 2), points[k][0], points[k][1]});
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
                     const std::function<double(const FaceNode&)>& pressure, bool varying) {
    std::ostringstream s;
    s << "add load # 1 to element # 1 type surface at nodes (";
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

INSTANTIATE_TEST_SUITE_P(Bricks, FacePressureStatements, testing::Values(20, 27),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Node" + std::to_string(info.param);
                         });
