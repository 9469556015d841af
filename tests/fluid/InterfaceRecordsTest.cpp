// The interface records, the reading of the four interface files, the solid
// node motion from the domain and the local coordinates on a solid face.
#include <gtest/gtest.h>

#include "FluidCase.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "fluid/SSFI.h"

using namespace fluidtest;
using Doubles = std::vector<double>;
using Strings = std::vector<std::string>;

// Checks the chain that joins a solid mesh to a fluid mesh, from single records built out of text
// tokens up to the distance between the two surfaces. SSFI reads the named files when their
// records are first asked for, links faces to nodes by number, and takes node motion from a
// Domain. The later tests use those records to recover local coordinates on a face and to measure
// how far fluid points lie from the solid. Order matters: file names come before reading, and an
// initial motion step before any later one.
TEST(InterfaceRecords, NodesAndFacesFromFileTokens)
{
    // A node takes its number and three coordinates from the first four tokens; the fifth is
    // ignored. Three tokens are too few and throw out_of_range, while a number that cannot be
    // parsed throws invalid_argument.
    const VESKNode node(Strings{"7", "1.5", "-2", "0.25", "9"});
    EXPECT_EQ(node.getNodeId(), 7);
    EXPECT_EQ(node.getNodeCoord(), (Doubles{1.5, -2, 0.25}));
    EXPECT_EQ(node.getNodePressure(), 0.0);
    EXPECT_THROW(VESKNode(Strings{"7", "1", "2"}), std::out_of_range);
    EXPECT_THROW(FoamNode(Strings{"x", "1", "2", "3"}), std::invalid_argument);

    // The map holds plain pointers to nodes on this stack frame, so the nodes have to outlive the
    // map's use.
    std::map<int, VESKNode*> nodes;
    VESKNode n5(Strings{"5", "0", "0", "0"}), n6(Strings{"6", "1", "0", "0"}), n8(Strings{"8", "1", "1", "0"}),
        n7(Strings{"7", "0", "1", "0"});
    for (VESKNode* n : {&n5, &n6, &n8, &n7}) nodes[n->getNodeId()] = n;
    // The tokens are the face number, the element number and then the node numbers. Only the first
    // four nodes are in the map: 20 to 23 are accepted without a record and still count towards
    // the eight nodes, but they are not among the corner numbers.
    const VESKSurface face(Strings{"12", "301", "5", "6", "8", "7", "20", "21", "22", "23"}, nodes);
    EXPECT_EQ(face.getSurfaceId(), 12);
    EXPECT_EQ(face.getElementID(), 301);
    EXPECT_EQ(face.getNumSurfaceNode(), 8);
    EXPECT_EQ(face.getSurfaceVerticeId(), (std::vector<int>{5, 6, 8, 7}));
    // The limits run axis by axis with the maximum before the minimum: x is 1 then 0, y is 1 then
    // 0, and the flat z is 0 twice.
    EXPECT_EQ(face.getLimit(), (Doubles{1, 0, 1, 0, 0, 0}));
    // The box is widened by a margin between 0.0009 and 0.0011 on every side, which gives this
    // flat face some thickness in z. A NaN coordinate has to count as outside, so the check must
    // require each comparison to hold instead of looking for one that rejects the point.
    const struct {
        Doubles p;
        bool inside;
    } points[] = {
        {{1.0009, 0.5, -0.0009}, true},  {{-0.0009, 1.0, 0.0009}, true}, {{1.0011, 0.5, 0.0}, false},
        {{0.5, -0.0011, 0.0}, false},    {{0.5, 0.5, 0.0011}, false},     {{NAN, 0.5, 0.0}, false},
    };
    for (const auto& c : points) EXPECT_EQ(face.Is_foam_node_inside(c.p), c.inside) << c.p[0] << " " << c.p[1];

    std::map<int, FoamNode*> points2;
    FoamNode p10(Strings{"10", "0", "0", "0"}), p11(Strings{"11", "2", "0", "0"}), p12(Strings{"12", "2", "2", "0"}),
        p13(Strings{"13", "0", "2", "0"});
    for (FoamNode* p : {&p10, &p11, &p12, &p13}) points2[p->getNodeId()] = p;
    const FoamSurface fluid(Strings{"4", "10", "11", "12", "13"}, points2);
    // The centre is the mean of the corners: x is (0 + 2 + 2 + 0) / 4 = 1, and y likewise.
    EXPECT_EQ(fluid.getSurfaceCenterCoord(), (Doubles{1, 1, 0}));
    EXPECT_TRUE(fluid.IsFoamNodeContained(12));
    EXPECT_FALSE(fluid.IsFoamNodeContained(14));

    FoamSurface pressed = fluid;
    pressed.setSurfacePressure(2.5);
    // The corner moves before the face is printed, yet the printed centre stays at (1, 1, 0).
    // Following the displaced corner would give x = (0 + 2.1 + 2 + 0) / 4 = 1.025.
    p11.setNodeDisp(Doubles{0.1, 0, 0});
    testing::internal::CaptureStdout();
    node.printNode();
    p11.printNode();
    face.printSurface();
    pressed.printSurface();
    // The match is exact, down to the missing space after "element No:" and the space before that
    // line's end. The solid face lists all eight node numbers here, not just its corners.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "VESK node No: 7 at (1.5, -2, 0.25), nodal pressure is 0 Pa\n"
              "Foam node No: 11 at (2, 0, 0) with displacement (0.1m, 0m, 0m)\n"
              "VESK surface No: 12 belongs to element No:301 with nodes (5, 6, 8, 7, 20, 21, 22, 23) \n"
              "Foam surface No: 4 with nodes (10, 11, 12, 13) surface center at (1, 1, 0). Surface pressure is 2.5 Pa\n");
}

TEST(InterfaceRecords, CellKeepsItsWaterWhenItsVolumeChanges)
{
    FoamCell cell(3);
    cell.setV(2.0);
    // updateV replaces the volume but the water is still reckoned from the one set before: 0.8 *
    // 2.0 = 1.6. Spread over the new volume, this gives a fraction of 1.6 / 2.5 = 0.64.
    cell.updateV(2.5);
    cell.setAlpha0(0.8);
    cell.updateAlpha();
    EXPECT_DOUBLE_EQ(cell.getAlpha(), 0.64);
    EXPECT_DOUBLE_EQ(cell.getFluidVolume(), 1.6);

    VESKNode node(1);
    // A solid node may carry more than three degrees of freedom. Only the first three components
    // are kept as velocity, so the fourth must appear in neither form of the result.
    Vector four(4);
    for (int i = 0; i < 4; ++i) four(i) = i + 1;
    node.setNodeVel(four);
    EXPECT_EQ(node.getNodeVel(), (Doubles{1, 2, 3}));
    const Vector view = node.getNodeVelinVec();
    EXPECT_EQ(view.size(), 3);
    EXPECT_EQ(view(2), 3.0);
}

using InterfaceFiles = ScratchCase;

TEST_F(InterfaceFiles, StartsEmptyAndReadsEachFileOnFirstNeed)
{
    SSFI ssfi;
    EXPECT_FALSE(ssfi.veskNodesRead() || ssfi.veskSurfacesRead() || ssfi.foamNodesRead() || ssfi.foamSurfacesRead());
    EXPECT_EQ(ssfi.getTime(), 0.0);
    EXPECT_EQ(ssfi.getTolerance(), 0.5);
    EXPECT_EQ(ssfi.getModelName(), "");
    EXPECT_EQ(ssfi.getUpperDirectory(), root.string());

    spit(work / "nodes.txt", "// header\n7 1.5 -2 0.25\n/ single slash\nx/ second character\n"
                             "8   0  1    2  \n7 0 0 0\n9 1 2\n\n   \n10 1 1 1\r\n");
    // Face 1 uses node 7 twice and is accepted. Face 2 names an undefined node and face 3 has too
    // few values, so both are refused.
    spit(work / "faces.txt", "1 100 7 8 10 7\n2 100 7 8 99 10\n3 100 7 8\n");
    ssfi.setVESKNodesFile("nodes.txt");
    ssfi.setVESKSurfacesFile("faces.txt");
    // Asking for one face is enough to read both files, the nodes being needed to resolve the
    // face's corners. The answer is null because face 2 was refused, not because reading stopped.
    std::string out = quietly([&] { EXPECT_EQ(ssfi.getVESKSurface(2), nullptr); });
    EXPECT_NE(out.find("SSFI::setVESKNodes()-Finish initializing VESKNodes"), std::string::npos);
    EXPECT_NE(out.find("SSFI::setVESKSurfaces()-Finish initializing VESKSurfaces"), std::string::npos);
    EXPECT_NE(out.find("file \"nodes.txt\", line 7: 3 values where a solid node's line has 4"), std::string::npos)
        << out;
    EXPECT_NE(out.find("file \"faces.txt\", line 2: solid face 2 names node 99, which the solid nodes' file "
                       "\"nodes.txt\" does not define: that file defines 3 nodes, from 7 to 10"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("file \"faces.txt\", line 3: 4 values where a solid face's line has"), std::string::npos)
        << out;
    // A number given twice names two nodes: the later line is refused, the
    // earlier one kept.
    EXPECT_NE(out.find("file \"nodes.txt\", line 6: solid node 7 is given twice, on line 2 and on this line: "
                       "each number names one solid node"),
              std::string::npos)
        << out;
    // Two node lines and two face lines are refused, and the good lines around them are still
    // read.
    EXPECT_EQ(ssfi.refusedLines().size(), 4u);
    const auto nodes = ssfi.getVESKNodes();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes.at(7)->getNodeCoord(), (Doubles{1.5, -2, 0.25}));
    EXPECT_EQ(nodes.at(8)->getNodeCoord(), (Doubles{0, 1, 2}));
    EXPECT_EQ(nodes.at(10)->getNodeCoord(), (Doubles{1, 1, 1}));
    EXPECT_EQ(ssfi.getVESKSurfaces().size(), 1u);
    // Looking up an unknown number must not insert an empty entry in the map, so the size is
    // checked again afterwards.
    EXPECT_EQ(ssfi.getVESKNode(42), nullptr);
    EXPECT_EQ(ssfi.getVESKNodes().size(), 3u);

    // A file that does not open: its name, the flag stays off; an empty one
    // reads as no records.
    ssfi.setFoamNodesFile("missing.txt");
    out = quietly([&] { EXPECT_TRUE(ssfi.getFoamNodes().empty()); });
    EXPECT_NE(out.find("SSFI:: setFoamNodes()-Cannot open file"
                       "missing.txt\n"),
              std::string::npos);
    // With the flag still off, another file name can be set and read by the same object, as
    // happens next.
    EXPECT_FALSE(ssfi.foamNodesRead());
    spit(work / "empty.txt", "");
    ssfi.setFoamNodesFile("empty.txt");
    out = quietly([&] { ssfi.setFoamNodes(); });
    EXPECT_TRUE(ssfi.foamNodesRead());
    EXPECT_NE(out.find("Finish initializing FoamNodes"), std::string::npos);

    testing::internal::CaptureStdout();
    SSFI::vectorPrint({3, 1, 2});
    SSFI::vectorPrint({});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(3,1,2)()");
}

TEST_F(InterfaceFiles, SolidNodeMotionIsMeasuredFromTheInitialStep)
{
    spit(work / "nodes.txt", "1 0 0 0\n2 1 0 0\n3 2 0 0\n");
    SSFI ssfi;
    ssfi.setVESKNodesFile("nodes.txt");
    Domain domain;
    domain.addNode(new Node(1, 3, 0, 0, 0));
    // Node 2 has four degrees of freedom and node 1 three, so the motion has to be cut to three
    // components whatever the node's size.
    domain.addNode(new Node(2, 4, 1, 0, 0));  // node 3 is not in the domain
    auto move = [&](double dx, double vx) {
        for (int tag : {1, 2}) {
            Node* n = domain.getNode(tag);
            Vector d(n->getNumberDOF()), v(n->getNumberDOF());
            d(0) = dx * tag;
            // This component is the same in every step, so it cancels when the initial
            // displacement is subtracted. A result of 7 in y would mean that the total
            // displacement was passed on.
            d(1) = 7.0;
            v(0) = vx * tag;
            n->setTrialDisp(d);
            n->setTrialVel(v);
            n->commitState();
        }
    };
    quietly([&] { ssfi.setVESKNodes(); });
    move(0.5, 2.0);
    // Without an initial step there is no reference to subtract, and the call reports that for the
    // node.
    std::string out = quietly([&] { ssfi.setVESKNodeDisp(&domain, false); });
    EXPECT_NE(out.find("VESK node 1 has no displacement of the initial exchange step"), std::string::npos) << out;
    out = quietly([&] {
        // The true flag stores the current displacement as the reference. This step then reports
        // zero motion although the domain's nodes are already displaced and moving.
        ssfi.setVESKNodeDisp(&domain, true);
        ssfi.setVESKNodeVel(&domain, true);
    });
    EXPECT_NE(out.find("VESK node 3 is not in the domain"), std::string::npos) << out;
    for (int tag : {1, 2}) {
        EXPECT_EQ(ssfi.getVESKNode(tag)->getNodeDisp(), (Doubles{0, 0, 0}));
        EXPECT_EQ(ssfi.getVESKNode(tag)->getNodeVel(), (Doubles{0, 0, 0}));
    }
    move(1.5, 3.0);
    quietly([&] {
        ssfi.setVESKNodeDisp(&domain, false);
        ssfi.setVESKNodeVel(&domain, false);
    });
    for (int tag : {1, 2}) {
        // Displacement is the difference from the reference, 1.5 - 0.5 = 1.0 times the tag.
        // Velocity is the full current value, 3.0 times the tag, not the difference of 1.0.
        EXPECT_EQ(ssfi.getVESKNode(tag)->getNodeDisp(), (Doubles{1.0 * tag, 0, 0})) << tag;
        EXPECT_EQ(ssfi.getVESKNode(tag)->getNodeVel(), (Doubles{3.0 * tag, 0, 0})) << tag;
    }
    // A node absent from the domain keeps an empty displacement, which sets it apart from a node
    // that has not moved.
    EXPECT_TRUE(ssfi.getVESKNode(3)->getNodeDisp().empty());
}

namespace {
// The bilinear map of the corners: the point of (xi, eta).
std::vector<double> pointAt(const std::vector<Doubles>& N, double xi, double eta)
{
    // Corners run (-1, -1), (1, -1), (1, 1), (-1, 1), and the weights sum to 1. At (0.3, -0.4)
    // they are 0.245, 0.455, 0.195 and 0.105.
    const double W[4] = {(1 - xi) * (1 - eta) / 4, (1 + xi) * (1 - eta) / 4, (1 + xi) * (1 + eta) / 4,
                         (1 - xi) * (1 + eta) / 4};
    Doubles p(3, 0.0);
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a) p[a] += W[k] * N[k][a];
    return p;
}
} // namespace

TEST(LocalCoordinates, RecoverThePointOfEveryFaceShape)
{
    // Each of the three rectangles is flat in a different axis, so no fixed pair of coordinates
    // could serve for all of them.
    const struct {
        const char* shape;
        std::vector<Doubles> corners;
    } faces[] = {
        {"rectangle in x = 3", {{3, 0, 0}, {3, 2, 0}, {3, 2, 1}, {3, 0, 1}}},
        {"rectangle in y = -1", {{0, -1, 0}, {2, -1, 0}, {2, -1, 1}, {0, -1, 1}}},
        {"rectangle in z = 5", {{0, 0, 5}, {2, 0, 5}, {2, 1, 5}, {0, 1, 5}}},
        {"parallelogram", {{0, 0, 0}, {0, 2, 0.5}, {0, 2.5, 1.5}, {0, 0.5, 1}}},
        {"general quadrilateral", {{0, 0, 0}, {0, 2, 0.2}, {0, 2.4, 1.9}, {0, -0.3, 1.1}}},
        // One side's coordinate is eta alone, the other's is not bilinear:
        // P = 0 where the formula divides by it.
        {"trapezoid with P = 0", {{0, 0, 0}, {0, 2, 0}, {0, 1.5, 1}, {0, 0, 1}}},
    };
    const double samples[][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, 0}, {0.3, -0.4}, {-0.7, 0.9}};
    for (const auto& f : faces)
        for (const auto& s : samples) {
            // Starting outside [-1, 1] makes an output that was never written fail the comparison.
            double xi = 9, eta = 9;
            EXPECT_TRUE(SSFI::localCoordinates(pointAt(f.corners, s[0], s[1]), f.corners, xi, eta));
            EXPECT_NEAR(xi, s[0], 1e-12) << f.shape << " at " << s[0] << ", " << s[1];
            EXPECT_NEAR(eta, s[1], 1e-12) << f.shape << " at " << s[0] << ", " << s[1];
        }
    // A point beyond the face: no eta in [-1, 1].
    double xi = 9, eta = 9;
    // The point lies in the face's plane but far above its highest corner at z = 1.9. On failure
    // eta is set to 0 and does not keep the 9 it came in with.
    EXPECT_FALSE(SSFI::localCoordinates({0, 1, 7}, faces[4].corners, xi, eta));
    EXPECT_EQ(eta, 0.0);
}

// The fluid points must lie on the solid faces, within a tenth of a face's
// longest edge: two unit faces, one in the plane x = 0 and one turned about
// z (along (0.6, 0.8, 0), normal (0.8, -0.6, 0)), and one fluid point at a
// time, off by distances known from the geometry.
TEST_F(InterfaceFiles, FluidPointsMustLieOnTheSolidFaces)
{
    // The faces share the edge between nodes 2 and 3. The turned one runs from (0, 1) to (0.6,
    // 1.8), a length of 1, so both allow a gap of 0.1.
    spit(work / "solid_nodes.txt", "1 0 0 0\n2 0 1 0\n3 0 1 1\n4 0 0 1\n5 0.6 1.8 0\n6 0.6 1.8 1\n");
    spit(work / "solid_faces.txt", "1 11 1 2 3 4\n2 12 2 5 6 3\n");
    // Points near the turned face start from its centre (0.3, 1.4, 0.5) and move along the normal:
    // 0.08 gives (0.364, 1.352, 0.5). Distance counts on both sides of a face and also past its
    // edges within the plane.
    const struct {
        const char* where;
        Doubles point;
        double distance;  // to the nearest face
        int face;
        bool meets;
    } cases[] = {
        {"on the plane face", {0, 0.5, 0.5}, 0.0, 1, true},
        {"0.09 off its plane", {0.09, 0.5, 0.5}, 0.09, 1, true},
        {"0.11 off its plane", {-0.11, 0.5, 0.5}, 0.11, 1, false},
        {"0.05 beyond its lower edge", {0, -0.05, 0.5}, 0.05, 1, true},
        {"0.2 beyond its upper edge", {0, 0.5, 1.2}, 0.2, 1, false},
        {"0.08 off the turned face", {0.3 + 0.8 * 0.08, 1.4 - 0.6 * 0.08, 0.5}, 0.08, 2, true},
        {"0.15 off the turned face", {0.3 - 0.8 * 0.15, 1.4 + 0.6 * 0.15, 0.5}, 0.15, 2, false},
        {"100 m away", {-100, 0.5, 0.5}, 100.0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        std::ostringstream line;
        // Seventeen significant digits bring a double back unchanged from text, which the exact
        // comparison of coordinates below relies on.
        line.precision(17);
        line << "7 " << c.point[0] << " " << c.point[1] << " " << c.point[2] << "\n";
        spit(work / "fluid_points.txt", line.str());
        // Records are read once and kept, so each rewritten point file needs a new object.
        SSFI ssfi;
        ssfi.setVESKNodesFile("solid_nodes.txt");
        ssfi.setVESKSurfacesFile("solid_faces.txt");
        ssfi.setFoamNodesFile("fluid_points.txt");
        SSFI::InterfaceGap gap;
        quietly([&] { gap = ssfi.interfaceGap(); });
        ASSERT_TRUE(gap.checked);
        EXPECT_EQ(gap.points, 1);
        EXPECT_EQ(gap.apart, c.meets ? 0 : 1);
        if (c.meets) continue;
        EXPECT_EQ(gap.point, 7);
        for (int a = 0; a < 3; ++a) EXPECT_EQ(gap.at[a], c.point[a]);
        EXPECT_NEAR(gap.distance, c.distance, 1e-12);
        EXPECT_EQ(gap.face, c.face);
        // The faces file pairs face 1 with element 11 and face 2 with element 12.
        EXPECT_EQ(gap.element, 10 + c.face);
        EXPECT_NEAR(gap.allowed, 0.1, 1e-15);
    }

    // A whole fluid mesh 100 m off: every point apart, the first named; a
    // side without records is not judged.
    spit(work / "fluid_points.txt", "1 -100 0 0\n2 -100 1 0\n3 -100 0 1\n4 -100 1 1\n");
    // All four points project onto face 1 and are equally far from it, so the distance cannot
    // decide which is named.
    SSFI apart;
    apart.setVESKNodesFile("solid_nodes.txt");
    apart.setVESKSurfacesFile("solid_faces.txt");
    apart.setFoamNodesFile("fluid_points.txt");
    SSFI::InterfaceGap gap;
    quietly([&] { gap = apart.interfaceGap(); });
    EXPECT_EQ(gap.points, 4);
    EXPECT_EQ(gap.apart, 4);
    EXPECT_EQ(gap.point, 1);
    EXPECT_NEAR(gap.distance, 100.0, 1e-12);
    SSFI noFluid;
    noFluid.setVESKNodesFile("solid_nodes.txt");
    noFluid.setVESKSurfacesFile("solid_faces.txt");
    noFluid.setFoamNodesFile("missing.txt");
    // The result variable still holds the previous measurement, so checked has to come back false
    // from this call.
    quietly([&] { gap = noFluid.interfaceGap(); });
    EXPECT_FALSE(gap.checked);
}
