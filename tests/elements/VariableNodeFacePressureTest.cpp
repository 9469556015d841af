// The face forces of a pressure on the variable-node bricks (displacement,
// u-p and u-p-U), which no statement reaches (the bricks take no surface
// loads) and programs ask for through getSurfaceForce: with the nodes of the
// eight-, twenty- and twenty-seven-node sets they are the fixed-node bricks'
// face forces, face by face; on faces of other node sets the shares that the
// face functions integrate to by hand; on the displacement rows alone, the
// pore water taking none; and a load that names no face of the
// element is refused with a message, the run going on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "PorousBrickModel.h"
#include "TwentySevenNodeUpUTestBricks.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/EightNodeBrickUp.h"
#include "elements/bricks/EightNodeBrickUpU.h"
#include "elements/bricks/TwentyNodeBrick.h"
#include "elements/bricks/TwentyNodeBrickUp.h"
#include "elements/bricks/TwentyNodeBrickUpU.h"
#include "elements/bricks/TwentySevenNodeBrick.h"
#include "elements/bricks/TwentySevenNodeBrickUp.h"
#include "elements/bricks/VariableNodeBrick.h"
#include "elements/bricks/VariableNodeBrickUp.h"
#include "elements/bricks/VariableNodeBrickUpU.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

using Point = std::array<double, 3>;
using Map = Point (*)(double r, double s, double t);
using Mask = Hex8to27Shape::Mask;

constexpr Mask kAll = Hex8to27Shape::allPositions;
constexpr Mask kSerendipity = (Mask(1) << 20) - 1;
constexpr Mask kCorners = Hex8to27Shape::cornerPositions;

Point naturalCube(double r, double s, double t) { return {r, s, t}; }
// A distorted hexahedron: an affine map plus quadratic bulges, so that its
// faces are curved and its mid-side positions are not the mid-points.
Point distorted(double r, double s, double t) {
    return {2.0 * r + 0.3 * s + 0.1 * t + 0.15 * r * s + 4.0, 0.2 * r + 1.5 * s - 0.2 * t + 0.1 * s * t - 1.0,
            0.1 * r - 0.15 * s + 1.2 * t + 0.12 * r * t + 0.08 * r * r};
}

using porous_brick::soil;

template <class Brick>
constexpr bool coupled = std::is_same_v<typename Brick::Parameters, PorousMediumConstants>;

// One brick of class Brick whose positions (those of mask for the
// variable-node set, all of a fixed set) hold nodes 101 + position at the map
// of their natural coordinates, in a domain of its own.
template <class Brick>
struct FaceModel {
    explicit FaceModel(Map map, Mask mask = kAll) : material(1, 2.0e7, 0.25, 1800.0) {
        std::array<int, Brick::NEN> tags{};
        for (int a = 0; a < Brick::NEN; ++a) {
            if (!((mask >> a) & 1u)) continue;
            tags[a] = 101 + a;
            const auto& n = Brick::NodeSet::natural[a];
            const Point x = map(n[0], n[1], n[2]);
            domain.addNode(new Node(tags[a], Brick::NDF, x[0], x[1], x[2]));
        }
        if constexpr (coupled<Brick>)
            brick = new Brick(1, tags, &material, soil());
        else
            brick = new Brick(1, tags, &material);
        EXPECT_TRUE(domain.addElement(brick));
    }
    // The face forces, with what the brick prints on the standard output put
    // aside.
    Vector surfaceForce(double factor, const Vector& data) {
        testing::internal::CaptureStdout();
        const Vector F = brick->getSurfaceForce(factor, data);
        printed = testing::internal::GetCapturedStdout();
        return F;
    }
    Domain domain;
    ElasticIsotropic3DLT material;
    Brick* brick = nullptr;
    std::string printed;
};

// A surface load's data: the node tags, then one value per node.
Vector faceData(const std::vector<int>& tags, const std::vector<double>& values) {
    Vector data(static_cast<int>(2 * tags.size()));
    for (size_t k = 0; k < tags.size(); ++k) {
        data(static_cast<int>(k)) = tags[k];
        data(static_cast<int>(tags.size() + k)) = values[k];
    }
    return data;
}

// A pressure that differs from node to node.
double pressureAt(int tag) { return 1.0e3 * (1.0 + 0.3 * (tag % 7) - 0.05 * (tag % 5)); }

template <class Variable, class Eight, class Twenty, class TwentySeven>
struct SameRule {
    using VariableBrick = Variable;
    using EightBrick = Eight;
    using TwentyBrick = Twenty;
    using TwentySevenBrick = TwentySeven;
};

template <class Set>
class VariableNodeFacePressure : public testing::Test {};

class VariableNodeFacePressureNames {
public:
    template <class Set>
    static std::string GetName(int) {
        return Set::VariableBrick::ClassTraits::name;
    }
};

using Sets = testing::Types<
    SameRule<VariableNodeBrickOrderOne, EightNodeBrickOrderOne, TwentyNodeBrickOrderOne, TwentySevenNodeBrickOrderOne>,
    SameRule<VariableNodeBrickLT, EightNodeBrickOrderThree, TwentyNodeBrick, TwentySevenNodeBrick>,
    SameRule<VariableNodeBrickOrderFive, EightNodeBrickOrderFive, TwentyNodeBrickOrderFive,
             TwentySevenNodeBrickOrderFive>,
    SameRule<VariableNodeBrickOrderTwo_up, EightNodeBrickOrderTwo_up, TwentyNodeBrickOrderTwo_up,
             TwentySevenNodeBrickOrderTwo_up>,
    SameRule<VariableNodeBrick_up, EightNodeBrickOrderThree_up, TwentyNodeBrick_up, TwentySevenNodeBrick_up>,
    SameRule<VariableNodeBrick_upU, EightNodeBrickOrderThree_upU, TwentyNodeBrick_upU,
             TestTwentySevenNodeBrickOrderThree_upU>,
    SameRule<VariableNodeBrickOrderSix_upU, EightNodeBrickOrderSix_upU, TwentyNodeBrickOrderSix_upU,
             TestTwentySevenNodeBrickOrderSix_upU>>;
TYPED_TEST_SUITE(VariableNodeFacePressure, Sets, VariableNodeFacePressureNames);

// The variable-node brick on the positions of mask against the brick Fixed
// of the same node set: every face of the distorted (curved) element, the
// nodes listed to the variable-node brick in another order, each with its own
// pressure: the same forces to round-off.
template <class Variable, class Fixed>
void expectSameFaceForces(Mask mask) {
    SCOPED_TRACE(Fixed::ClassTraits::name);
    FaceModel<Variable> variable(distorted, mask);
    FaceModel<Fixed> fixed(distorted);
    using Shape = typename Fixed::NodeSet;
    constexpr int FN = Shape::faceNodes;
    for (int face = 0; face < Shape::faces; ++face) {
        std::vector<int> tags, shuffled;
        std::vector<double> values, shuffledValues;
        for (int k = 0; k < FN; ++k) {
            tags.push_back(101 + Shape::faceNode[face][k]);
            values.push_back(pressureAt(tags.back()));
        }
        for (int k = 0; k < FN; ++k) {
            const int j = (5 * k + 3) % FN;  // a permutation for 4, 8 and 9
            shuffled.push_back(tags[j]);
            shuffledValues.push_back(values[j]);
        }
        const Vector expected = fixed.surfaceForce(0.7, faceData(tags, values));
        const Vector F = variable.surfaceForce(0.7, faceData(shuffled, shuffledValues));
        ASSERT_EQ(F.size(), Fixed::NDOF);
        const double scale = expected.Norm();
        ASSERT_GT(scale, 0.0);
        for (int i = 0; i < F.size(); ++i) EXPECT_NEAR(F(i), expected(i), 1e-13 * scale) << "face " << face << " " << i;
    }
}

}  // namespace

TYPED_TEST(VariableNodeFacePressure, WithTheNodesOfAFixedSetItGivesThatSetsFaceForces) {
    using Set = TypeParam;
    using Variable = typename Set::VariableBrick;
    expectSameFaceForces<Variable, typename Set::TwentySevenBrick>(kAll);
    expectSameFaceForces<Variable, typename Set::TwentyBrick>(kSerendipity);
    expectSameFaceForces<Variable, typename Set::EightBrick>(kCorners);
}

namespace {

// The top face (t = +1) of the natural cube holds its corners and the
// mid-sides of the edges at its face positions 4 and 5 (brick positions 9
// and 10): a six-node face of area 4 with the outward normal +z.
constexpr int kTop[6] = {1, 2, 3, 0, 9, 10};
constexpr Mask kSixNodeTop = kCorners | (Mask(1) << 9) | (Mask(1) << 10);

// The z forces of the six face nodes of kTop for the values p, and the
// largest force anywhere else.
template <class Brick>
std::array<double, 6> sixNodeTopForces(FaceModel<Brick>& m, const std::array<double, 6>& p, double& elsewhere) {
    // Listed in another order than the face's, each value with its node, in
    // a load of eight entries, the last two empty.
    const int order[6] = {4, 0, 5, 2, 1, 3};
    std::vector<int> tags(8, 0);
    std::vector<double> values(8, 0.0);
    for (int k = 0; k < 6; ++k) {
        tags[k] = 101 + kTop[order[k]];
        values[k] = p[order[k]];
    }
    const Vector F = m.surfaceForce(1.0, faceData(tags, values));
    EXPECT_EQ(F.size(), Brick::NDF * 10);
    std::array<double, 6> fz{};
    elsewhere = 0.0;
    const ID& nodes = m.brick->getExternalNodes();
    for (int j = 0; j < nodes.size(); ++j) {
        const int position = nodes(j) - 101;
        const int k = static_cast<int>(std::find(kTop, kTop + 6, position) - kTop);
        for (int c = 0; c < 3; ++c) {
            const double f = F(Brick::dof(j, BrickField::Displacement, c));
            if (k < 6 && c == 2)
                fz[k] = f;
            else
                elsewhere = std::max(elsewhere, std::fabs(f));
        }
    }
    return fz;
}

template <class Brick>
void expectSixNodeFaceShares() {
    SCOPED_TRACE(Brick::ClassTraits::name);
    FaceModel<Brick> m(naturalCube, kSixNodeTop);
    double elsewhere = 0.0;
    // A unit pressure: the integrals of the face functions over the face of
    // area 4. A mid-side takes its serendipity share A/3; a corner the
    // bilinear A/4 less half of A/3 for each of its mid-sides that holds a
    // node: A/12 with one, -A/12 with two, A/4 with none.
    const std::array<double, 6> uniform = sixNodeTopForces(m, {1, 1, 1, 1, 1, 1}, elsewhere);
    const double expected[6] = {1.0 / 3, -1.0 / 3, 1.0 / 3, 1.0, 4.0 / 3, 4.0 / 3};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(uniform[k], expected[k], 1e-14) << k;
    EXPECT_NEAR(elsewhere, 0.0, 1e-14);
    // p = 1 + 0.5 x - 0.25 y at the nodes, which the face reproduces: the
    // forces add up to the integral of p over [-1, 1]^2, 4, and their first
    // moments to those of p, 0.5 * 4/3 about x and -0.25 * 4/3 about y.
    std::array<double, 6> p{};
    for (int k = 0; k < 6; ++k) {
        const double* n = Hex8to27Shape::natural[kTop[k]];
        p[k] = 1.0 + 0.5 * n[0] - 0.25 * n[1];
    }
    const std::array<double, 6> linear = sixNodeTopForces(m, p, elsewhere);
    double total = 0.0, mx = 0.0, my = 0.0;
    for (int k = 0; k < 6; ++k) {
        total += linear[k];
        mx += linear[k] * Hex8to27Shape::natural[kTop[k]][0];
        my += linear[k] * Hex8to27Shape::natural[kTop[k]][1];
    }
    EXPECT_NEAR(total, 4.0, 1e-14);
    EXPECT_NEAR(mx, 2.0 / 3, 1e-14);
    EXPECT_NEAR(my, -1.0 / 3, 1e-14);
    EXPECT_NEAR(elsewhere, 0.0, 1e-14);
}

}  // namespace

// A face of the variable-node brick whose positions are none of the fixed
// sets' faces: the shares of its six functions, exact from two face points
// per direction on.
TEST(VariableNodeFacePressureShares, SixNodeFaceGivesTheIntegralsOfItsFunctions) {
    expectSixNodeFaceShares<VariableNodeBrickOrderTwo>();
    expectSixNodeFaceShares<VariableNodeBrickLT>();
    expectSixNodeFaceShares<VariableNodeBrickOrderSix>();
}

namespace {

// A uniform pressure p on the nine-node top face of a whole 27-position
// brick on the natural cube (area 4): each phase's rows of the face nodes
// take its share of p A along +z, a corner 1/36, a mid-side 4/36 and the
// centre 16/36 of it; the pore pressures and every other node take nothing.
template <class Brick>
void expectPhaseShares(double solidShare, double fluidShare) {
    SCOPED_TRACE(Brick::ClassTraits::name);
    FaceModel<Brick> m(naturalCube);
    const double p = 2.5e4;
    std::vector<int> tags;
    for (int k = 0; k < 9; ++k) tags.push_back(101 + Hex8to27Shape::faceNode[4][k]);
    const Vector F = m.surfaceForce(1.0, faceData(tags, std::vector<double>(9, p)));
    ASSERT_EQ(F.size(), Brick::NDF * 27);
    for (int a = 0; a < 27; ++a) {
        const int* face = Hex8to27Shape::faceNode[4];
        const int k = static_cast<int>(std::find(face, face + 9, a) - face);
        const double weight = k == 9 ? 0.0 : k < 4 ? 1.0 / 36 : k < 8 ? 4.0 / 36 : 16.0 / 36;
        for (int c = 0; c < 3; ++c) {
            const double along = c == 2 ? weight * p * 4.0 : 0.0;
            EXPECT_NEAR(F(Brick::dof(a, BrickField::Displacement, c)), solidShare * along, 1e-10 * p) << a;
            if constexpr (Brick::fluidDisplacements) {
                EXPECT_NEAR(F(Brick::dof(a, BrickField::FluidDisplacement, c)), fluidShare * along, 1e-10 * p) << a;
            }
        }
        if constexpr (coupled<Brick>) {
            EXPECT_EQ(F(Brick::dof(a, BrickField::PorePressure, 0)), 0.0) << a;
        }
    }
}

}  // namespace

// The displacement brick, the u-p brick (whose displacement rows balance
// the whole mixture) and the u-p-U brick's skeleton (the water of a drained
// face taking none) take the whole pressure.
TEST(VariableNodeFacePressureShares, EachPhaseTakesItsShare) {
    expectPhaseShares<VariableNodeBrickLT>(1.0, 0.0);
    expectPhaseShares<VariableNodeBrickOrderThree_up>(1.0, 0.0);
    expectPhaseShares<VariableNodeBrick_upU>(1.0, 0.0);
    expectPhaseShares<VariableNodeBrickOrderTwo_upU>(1.0, 0.0);
}

// A load whose entries leave some empty (tag 0) names its face by the others:
// the same forces as without the empty entries, whichever entry is empty.
TEST(VariableNodeFacePressureShares, EmptyEntriesListNoNode) {
    FaceModel<VariableNodeBrick_up> m(distorted, kSerendipity);
    std::vector<int> tags;
    std::vector<double> values;
    for (int k = 0; k < 4; ++k) {
        tags.push_back(101 + Hex8to27Shape::faceNode[2][k]);
        values.push_back(pressureAt(tags.back()));
    }
    const Vector expected = m.surfaceForce(1.0, faceData(tags, values));
    ASSERT_GT(expected.Norm(), 0.0);
    for (const std::vector<int>& at : {std::vector<int>{0, 5, 6, 7, 8}, std::vector<int>{4, 1, 8, 2, 3}}) {
        std::vector<int> spread(9, 0);
        std::vector<double> spreadValues(9, 99.0);
        for (int k = 0; k < 4; ++k) {
            spread[at[k]] = tags[k];
            spreadValues[at[k]] = values[k];
        }
        const Vector F = m.surfaceForce(1.0, faceData(spread, spreadValues));
        for (int i = 0; i < F.size(); ++i) EXPECT_NEAR(F(i), expected(i), 1e-13 * expected.Norm()) << i;
    }
}

// Loads that name no face of the element: the message (with the class name),
// zero forces of the element's size, and the run goes on.
TEST(VariableNodeFacePressureShares, ALoadThatNamesNoFaceIsRefusedWithoutEndingTheRun) {
    FaceModel<VariableNodeBrickLT> m(naturalCube);
    const std::string noFace =
        "8_27_NodeBrick::getSurfaceForce  Nodes  defined for the BrickSurfaceLoad does not belong to elements "
        "surface";
    const int* top = Hex8to27Shape::faceNode[4];
    struct Case {
        std::vector<int> positions;  // -1 for a node of no element
        std::string message;
    } const cases[] = {
        {{top[0], top[1], top[2], -1}, "8_27_NodeBrick::getSurfaceForce  Node 999 defined for the "
                                       "BrickSurfaceLoad does not belong to element"},
        {{top[0], top[1], top[2]}, noFace},                                   // three nodes
        {{top[0], top[1], top[2], top[3], top[8]}, noFace},                   // the centre without the mid-sides
        {{top[0], top[1], top[2], top[3], top[5], top[4], top[5], top[7]}, noFace},  // a node twice
        {{top[0], top[1], top[2], Hex8to27Shape::faceNode[5][0]}, noFace},  // corners of two faces
        {{20, top[0], top[1], top[2], top[3]}, noFace},                       // the element's centre first
    };
    for (const Case& c : cases) {
        std::vector<int> tags;
        for (int position : c.positions) tags.push_back(position < 0 ? 999 : 101 + position);
        tags.resize(tags.size() <= 4 ? 4 : tags.size() <= 8 ? 8 : 9, 0);
        testing::internal::CaptureStderr();
        const Vector F = m.surfaceForce(1.0, faceData(tags, std::vector<double>(tags.size(), 1.0)));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(F.size(), 81);
        EXPECT_EQ(F.Norm(), 0.0);
        EXPECT_EQ(m.printed, "");
    }
    // A load of another length than a face load's.
    Vector data(6);
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.surfaceForce(1.0, data).Norm(), 0.0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the BrickSurfaceLoad gives 6 values; a face of this "
                                                          "element takes 8, 16 or 18"),
              std::string::npos);
}

// The displacement brick lists each face-force computation on the standard
// output: the positions the entries name, the entry at each face position,
// the positions those entries name, which face positions hold a node, and
// the forces by position; the coupled bricks list nothing.
TEST(VariableNodeFacePressureShares, DisplacementBrickListsItsFaceForces) {
    FaceModel<VariableNodeBrickLT> m(naturalCube);
    const int* top = Hex8to27Shape::faceNode[4];
    std::vector<int> tags{101 + top[3], 101 + top[0], 101 + top[1], 101 + top[2]};
    m.surfaceForce(1.0, faceData(tags, std::vector<double>(4, 1.0)));
    // The corners of t = +1 are positions 1, 2, 3, 0 in face order; a unit
    // pressure puts (0, 0, 1) on each.
    EXPECT_NE(m.printed.find("\nlocal_nodes[i] 0 1 2 3 -1 -1 -1 -1 -1 \n"), std::string::npos) << m.printed;
    EXPECT_NE(m.printed.find("\nsurface_nodes_order(i) 1 2 3 0 0 0 0 0 0 \n"), std::string::npos);
    EXPECT_NE(m.printed.find("\nlocal_nodes[surface_nodes_order[i]] 1 2 3 0 0 0 0 0 0 \n"), std::string::npos);
    EXPECT_NE(m.printed.find("\nSurface_nodeExistence 1 1 1 1 0 0 0 0 0 \n"), std::string::npos);
    const size_t listed = m.printed.find("Surface_nodeExistence");
    ASSERT_NE(listed, std::string::npos);
    std::istringstream forces(m.printed.substr(m.printed.find('\n', listed)));
    for (int i = 0; i < 81; ++i) {
        double f = NAN;
        forces >> f;
        EXPECT_NEAR(f, i < 12 && i % 3 == 2 ? 1.0 : 0.0, 1e-14) << i;
    }

    FaceModel<VariableNodeBrick_up> coupledBrick(naturalCube);
    coupledBrick.surfaceForce(1.0, faceData(tags, std::vector<double>(4, 1.0)));
    EXPECT_EQ(coupledBrick.printed, "");
}

// The face operations of the variable-node bricks, with flags that switch
// positions on and off: the functions are 1 at their own position and 0 at
// the other present ones; without the centre they are the serendipity
// functions (-1/4 at the corners and 1/2 at the mid-sides at the centre of
// the face), with the corners alone the bilinear ones; equal values
// interpolate to themselves; a flat square face of side 2 (4) has the area
// vector (0, 0, 1) ((0, 0, 4)) everywhere, whatever an absent position's
// coordinates are.
TEST(VariableNodeFaceOperations, FunctionsInterpolationAndAreaVectorFollowTheFlags) {
    FaceModel<VariableNodeBrick_up> m(naturalCube);
    VariableNodeBrick_up& brick = *m.brick;
    auto flagsOf = [](unsigned present) {
        ID flags(9);
        for (int k = 0; k < 9; ++k) flags(k) = (present >> k) & 1u;
        return flags;
    };
    const double natural[9][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}, {0, 0}};
    for (const unsigned present : {0x1FFu, 0x0FFu, 0x00Fu, 0x13Fu}) {
        const ID flags = flagsOf(present);
        for (int k = 0; k < 9; ++k) {
            if (!((present >> k) & 1u)) continue;
            for (int j = 0; j < 9; ++j) {
                const double N = brick.SurfaceShapeFunctionValues(natural[k][0], natural[k][1], j, flags);
                EXPECT_NEAR(N, j == k ? 1.0 : 0.0, 1e-15) << present << " " << k << " " << j;
            }
        }
        Vector p(9);
        for (int k = 0; k < 9; ++k) p(k) = 7.5;
        EXPECT_NEAR(brick.SurfaceLoadValues(0.3, -0.6, p, flags), 7.5, 1e-14) << present;
    }
    for (int k = 0; k < 8; ++k)
        EXPECT_DOUBLE_EQ(brick.SurfaceShapeFunctionValues(0.0, 0.0, k, flagsOf(0x0FFu)), k < 4 ? -0.25 : 0.5);
    EXPECT_DOUBLE_EQ(brick.SurfaceShapeFunctionValues(0.5, -0.5, 0, flagsOf(0x00Fu)), 3.0 / 16);

    std::vector<Vector> x(9, Vector(3));
    for (int k = 0; k < 9; ++k) {
        x[k](0) = natural[k][0];
        x[k](1) = natural[k][1];
    }
    auto area = [&](double scale, unsigned present) {
        std::vector<Vector> at = x;
        for (Vector& v : at) v *= scale;
        const Vector& J = brick.Direction_Weight(0.4, -0.2, at[0], at[1], at[2], at[3], at[4], at[5], at[6], at[7],
                                                 at[8], flagsOf(present));
        return std::array<double, 3>{J(0), J(1), J(2)};
    };
    for (const unsigned present : {0x1FFu, 0x03Fu}) {
        const std::array<double, 3> unit = area(1.0, present), doubled = area(2.0, present);
        EXPECT_NEAR(unit[0], 0.0, 1e-15);
        EXPECT_NEAR(unit[1], 0.0, 1e-15);
        EXPECT_NEAR(unit[2], 1.0, 1e-15);
        EXPECT_NEAR(doubled[2], 4.0, 1e-14);
    }
    // The centre and a mid-side absent: where their coordinates lie does not
    // matter.
    x[8](2) = 5.0;
    x[7](0) = -3.0;
    const std::array<double, 3> moved = area(1.0, 0x07Fu);
    EXPECT_NEAR(moved[0], 0.0, 1e-15);
    EXPECT_NEAR(moved[1], 0.0, 1e-15);
    EXPECT_NEAR(moved[2], 1.0, 1e-15);
}
