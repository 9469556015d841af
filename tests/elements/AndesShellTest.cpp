// The three- and four-node ANDES shells as elements: rigid-body modes, mass,
// symmetric matrices, the first residual, the sign of their element loads,
// their moments, restart records, and every input they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RestartChannels.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/Node.h"
#include "elements/shells/FourNodeAndesShell.h"
#include "elements/shells/ThreeNodeAndesShell.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

using Point = std::array<double, 3>;

// Nodes (tags 1 up, six DOFs unless dofs says otherwise) and one shell on
// them, in a domain of their own.
struct ShellModel {
    // Takes over the nodes given to addNode and the shell given to addElement; the tests never
    // delete either.
    Domain domain;
    // Set by add(), and usable only after add() has returned 0, because a refused shell is deleted
    // there.
    Element* element = nullptr;
    std::string said;

    // With dofs = 3 the nodes lack their rotations, which the refusal tests use to provoke the DOF
    // message. setDisplacements() needs the default of six.
    explicit ShellModel(const std::vector<Point>& points, int dofs = 6) {
        for (size_t i = 0; i < points.size(); ++i)
            domain.addNode(new Node(static_cast<int>(i + 1), dofs, points[i][0], points[i][1], points[i][2]));
    }
    // Attaches and adds the shell; the result of attachNodes, its messages in `said`.
    template <class Shell>
    int add(Shell* shell) {
        element = shell;
        // attachNodes is called directly, ahead of addElement, so that its return value and its
        // messages can be checked. Both streams are captured because the texts looked for may come
        // on either; `said` holds stdout first, then stderr.
        int result = -1;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        result = shell->attachNodes(&domain);
        said = testing::internal::GetCapturedStderr();
        said = testing::internal::GetCapturedStdout() + said;
        // The domain gets the shell only on success. On failure nothing else owns it, so it is
        // deleted here.
        if (result == 0)
            domain.addElement(shell);
        else
            delete shell;
        return result;
    }
    Node& node(int tag) { return *domain.getNode(tag); }
    int nodeCount() { return element->getNumExternalNodes(); }
    // Calls u with the node's tag, counted from 1, and the DOF, counted from 0 (0 to 2
    // translations, 3 to 5 rotations). Only trial displacements are set, and only on as many nodes
    // as the element has, so a shell must have been added first.
    void setDisplacements(const std::function<double(int node, int dof)>& u) {
        for (int n = 1; n <= nodeCount(); ++n) {
            Vector U(6);
            for (int d = 0; d < 6; ++d) U(d) = u(n, d);
            node(n).setTrialDisp(U);
        }
    }
};

// Young's modulus, Poisson's ratio and density; the bending stiffness and the masses expected
// below are worked out from these numbers. Its address goes to the shells of every test, so no
// test may change it.
ElasticIsotropic3DLT concrete(1, 3.0e10, 0.2, 2500.0);
// With the density above this gives 2500 x 0.2 = 500 of mass per unit area.
const double thickness = 0.2;

// Builds the element with tag 7, the tag that the load lists and expected messages below rely on.
// Clockwise changes only the connectivity, to 1, 4, 3, 2; the points keep their tags. It has no
// effect on three points.
std::unique_ptr<ShellModel> makeShell(const std::vector<Point>& points, bool clockwise = false) {
    auto model = std::make_unique<ShellModel>(points);
    int result = -1;
    if (points.size() == 3)
        result = model->add(new ThreeNodeAndesShell(7, 1, 2, 3, thickness, &concrete));
    else if (clockwise)
        result = model->add(new FourNodeAndesShell(7, 1, 4, 3, 2, thickness, &concrete));
    else
        result = model->add(new FourNodeAndesShell(7, 1, 2, 3, 4, thickness, &concrete));
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this function
    // has to return the model.
    EXPECT_EQ(result, 0) << model->said;
    return model;
}

// The shells every check runs over: a triangle and flat quadrilaterals in
// general positions, one numbered clockwise about the vertical, and a warped
// one (its corners 0.1 off its mean plane, 5.5 % of its size), whose
// triangles each lie in the plane of their corners.
struct Case {
    const char* name;
    std::vector<Point> points;
    // When true, the element's second and fourth nodes are tags 4 and 2, so an entry's place in
    // the element's matrices no longer follows the tag order.
    bool clockwise;
};
// Tests below pick cases by position: 0 for the triangle, 1 and 3 for quadrilaterals numbered in
// tag order. Add new cases at the end, or those tests will run on other shapes.
const std::vector<Case> cases = {
    {"triangle in space", {{0.1, 0.2, 0.3}, {2.0, 0.5, 1.1}, {0.4, 1.9, 0.8}}, false},
    {"horizontal quadrilateral", {{0, 0, 0}, {2.0, 0.2, 0}, {2.3, 1.7, 0}, {-0.1, 1.5, 0}}, false},
    {"the same numbered clockwise", {{0, 0, 0}, {2.0, 0.2, 0}, {2.3, 1.7, 0}, {-0.1, 1.5, 0}}, true},
    {"inclined quadrilateral", {{0, 0, 0}, {2.0, 0.0, 1.0}, {2.0, 1.5, 1.3}, {0.0, 1.5, 0.3}}, false},
    {"warped quadrilateral", {{0, 0, 0.1}, {2.0, 0.2, -0.1}, {2.3, 1.7, 0.1}, {-0.1, 1.5, -0.1}}, false},
};

// The two diagonals split a flat quadrilateral into pairs of equal total area, but a warped one
// into pairs that differ, hence the mean. For a unit square all four triangles are 0.5, and 0.5 x
// 2.0 = 1.
double quadArea(const std::vector<Point>& p) {
    // Mean of the two triangulations' areas.
    auto tri = [&](int a, int b, int c) {
        const shell::Vec3 u = shell::minus(p[b], p[a]), v = shell::minus(p[c], p[a]);
        return 0.5 * shell::length(shell::cross(u, v));
    };
    if (p.size() == 3) return tri(0, 1, 2);
    return 0.5 * (tri(0, 1, 2) + tri(0, 2, 3) + tri(0, 1, 3) + tri(1, 2, 3));
}

// A load of another type (a surface pressure's code).
class SurfaceLoad : public ElementalLoad {
public:
    // The second argument, 80000, is the load's class tag; getData reports the same number as its
    // type, and it is the number looked for in the refusal message.
    SurfaceLoad() : ElementalLoad(1, 80000) {}
    const Vector& getData(int& type, double) override {
        type = 80000;
        return data;
    }
    void Print(std::ostream&, int) override {}

private:
    Vector data{3};
};

// The largest absolute entry, used to make tolerances relative to the size of the matrix. An empty
// or zero matrix gives 0.
double largest(const Matrix& K) {
    double m = 0.0;
    for (int i = 0; i < K.rowCount(); ++i)
        for (int j = 0; j < K.columnCount(); ++j) m = std::max(m, std::fabs(K(i, j)));
    return m;
}

}  // namespace

TEST(AndesShell, RigidBodyModesGiveNoForceAndMatricesAreSymmetric) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeShell(c.points, c.clockwise);
        Element& e = *model->element;
        const Matrix& K = e.getTangentStiff();
        const double scale = largest(K);
        // A zero matrix would be symmetric and would give no force in any mode, so the checks that
        // follow mean something only when this holds.
        ASSERT_GT(scale, 0.0);
        for (int i = 0; i < K.rowCount(); ++i)
            for (int j = 0; j < i; ++j) EXPECT_NEAR(K(i, j), K(j, i), 1e-12 * scale);
        // Three translations and three rotations about a point off the element.
        const Point centre = {0.3, -0.7, 0.5};
        // Modes 0 to 2 translate along x, y and z; modes 3 to 5 rotate about them. In a rotation
        // each node also turns by the same 1e-3 about that axis, otherwise the motion would bend
        // or twist the shell.
        for (int mode = 0; mode < 6; ++mode) {
            model->setDisplacements([&](int n, int d) {
                if (mode < 3) return d == mode ? 1e-3 : 0.0;
                const int axis = mode - 3;
                if (d >= 3) return d - 3 == axis ? 1e-3 : 0.0;
                // u = theta x (X - centre)
                shell::Vec3 theta = {0, 0, 0};
                // For mode 5 and a node at the origin, X - centre is (-0.3, 0.7, -0.5), and the
                // product with (0, 0, 1e-3) gives the translation (-7e-4, -3e-4, 0).
                theta[axis] = 1e-3;
                const Point& X = c.points[n - 1];
                return shell::cross(theta, shell::minus(X, centre))[d];
            });
            const Vector& f = e.getResistingForce();
            for (int i = 0; i < f.size(); ++i) EXPECT_NEAR(f(i), 0.0, 1e-12 * scale) << "mode " << mode;
        }
        // The mass of every translation is rho t A.
        const Matrix& M = e.getMass();
        // For the horizontal quadrilateral the area is 3.28, so the total is 500 x 3.28 = 1640.
        const double total = concrete.getRho() * thickness * quadArea(c.points);
        for (int d = 0; d < 3; ++d) {
            // Adds the entries that couple direction d at one node with direction d at another,
            // six rows and columns apart. This is the force needed for a unit acceleration of all
            // nodes along d, however the mass is shared between them.
            double sum = 0.0;
            for (int i = d; i < M.rowCount(); i += 6)
                for (int j = d; j < M.columnCount(); j += 6) sum += M(i, j);
            EXPECT_NEAR(sum, total, 1e-10 * total) << "direction " << d;
        }
        for (int i = 0; i < M.rowCount(); ++i)
            for (int j = 0; j < i; ++j) EXPECT_NEAR(M(i, j), M(j, i), 1e-12 * total);
    }
}

// Only shells numbered in tag order are used, because the product K u below finds a node's
// displacements from the position in the matrix.
TEST(AndesShell, TheFirstResidualFormsTheStiffness) {
    for (const Case& c : {cases[0], cases[1]}) {
        SCOPED_TRACE(c.name);
        auto model = makeShell(c.points);
        Element& e = *model->element;
        // An arbitrary pattern with alternating signs that is no rigid motion: node 1 gets 4e-4 in
        // DOF 0 and -6e-4 in DOF 1. Magnitudes run from 4e-4 to 3.5e-3, which is why the tolerance
        // below carries a factor 1e-3.
        model->setDisplacements([](int n, int d) { return 1e-4 * (n + 1) * (d + 2) * (d % 2 ? -1 : 1); });
        // No stiffness was asked for: the residual still answers K u.
        const Vector f = e.getResistingForce();
        // Asked for only after the residual has been copied into f. The other way round, the
        // stiffness would already be formed and the test would prove nothing about the first
        // residual.
        const Matrix& K = e.getTangentStiff();
        double norm = 0.0;
        for (int i = 0; i < f.size(); ++i) {
            double ku = 0.0;
            // Index j belongs to node j / 6 + 1 and DOF j % 6; j = 8 is DOF 2 of node 2.
            for (int j = 0; j < f.size(); ++j)
                ku += K(i, j) * model->node(j / 6 + 1).getTrialDisp()(j % 6);
            EXPECT_NEAR(f(i), ku, 1e-12 * largest(K) * 1e-3);
            norm += ku * ku;
        }
        // Guards against the comparison above passing as zero against zero.
        EXPECT_GT(norm, 0.0);
    }
}

TEST(AndesShell, SelfWeightAndGroundMotionEnterTheResidualWithTheirSign) {
    // Both classes, whatever sign they keep their loads with internally: at
    // rest, a self weight g gives a residual -M g (the loads are applied,
    // the residual is what resists them), a ground acceleration +M r.
    for (const Case& c : {cases[0], cases[3]}) {
        SCOPED_TRACE(c.name);
        auto model = makeShell(c.points);
        // No displacement is ever set in this test, so the residual consists of the loads alone.
        Element& e = *model->element;
        const int n = e.getNumDOF();
        ID tags(1);
        tags(0) = 7;
        Vector g(3);
        g(2) = -9.81;
        ElementSelfWeight weight(1, tags, g);
        e.zeroLoad();
        // The load factor 2.0 must scale the acceleration: the expected values use 2.0 x -9.81 =
        // -19.62 along z, so a positive mass entry gives a positive residual.
        ASSERT_EQ(e.addLoad(&weight, 2.0), 0);
        const Matrix& M = e.getMass();
        Vector expected(n);
        for (int i = 0; i < n; ++i)
            for (int a = 0; a < n / 6; ++a) expected(i) -= M(i, 6 * a + 2) * 2.0 * -9.81;
        const Vector& f = e.getResistingForce();
        for (int i = 0; i < n; ++i) EXPECT_NEAR(f(i), expected(i), 1e-9 * largest(M) * 20);

        // Every node's ground acceleration is 1 on its vertical translation.
        e.zeroLoad();
        // zeroLoad has just removed the self weight, so the next residual holds the ground motion
        // alone. Each R gets one column, matching the single entry of accel, with 1 in the row of
        // DOF 2.
        for (int a = 1; a <= n / 6; ++a) {
            model->node(a).setNumColR(1);
            model->node(a).setR(2, 0, 1.0);
        }
        Vector accel(1);
        accel(0) = 1.0;
        ASSERT_EQ(e.addInertiaLoadToUnbalance(accel), 0);
        const Vector& r = e.getResistingForce();
        for (int i = 0; i < n; ++i) {
            double mr = 0.0;
            // Sums the row over the vertical DOF of every node, which is M r for an r of ones
            // there and zeros elsewhere. The sign is opposite to that of the self weight.
            for (int a = 0; a < n / 6; ++a) mr += M(i, 6 * a + 2);
            EXPECT_NEAR(r(i), mr, 1e-9 * largest(M));
        }
        // A surface load is refused, the loads unchanged.
        SurfaceLoad surface;
        testing::internal::CaptureStderr();
        EXPECT_EQ(e.addLoad(&surface, 1.0), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        // The search starts after the class name so that one text serves both shells. The missing
        // space before "unknown" belongs to the message and must match.
        EXPECT_NE(said.find("::addLoad() - addLoad 7,load type 80000unknown"), std::string::npos) << said;
        const Vector& same = e.getResistingForce();
        for (int i = 0; i < n; ++i) EXPECT_EQ(same(i), r(i));
    }
}

// The nodal values are taken from the exact curved surface, so the element should return the
// constant moments of that bending.
TEST(AndesShell, TheThreeNodeShellReportsItsMomentsAsElementOutputs) {
    // A horizontal triangle bent by w = k x^2 / 2: m_xx = D k, m_yy = nu D k.
    auto model = makeShell({{0, 0, 0}, {1.0, 0, 0}, {0.3, 0.8, 0}});
    auto& shell = static_cast<ThreeNodeAndesShell&>(*model->element);
    const double k = 1e-3;
    model->setDisplacements([&](int n, int d) {
        // The x coordinates of the three nodes by tag; they repeat the points given to makeShell
        // and must change with them.
        const double x = n == 2 ? 1.0 : n == 3 ? 0.3 : 0.0;
        if (d == 2) return 0.5 * k * x * x;
        if (d == 4) return -k * x;  // rotation about y: -dw/dx
        return 0.0;
    });
    EXPECT_EQ(shell.get_moment_field()(0), 0.0);  // before the stiffness is formed
    // Has to come before the output is read: the moments are still zero at this point although the
    // displacements are set.
    shell.getTangentStiff();
    // 3.0e10 x 0.008 / (12 x 0.96) is about 2.083e7, so with k = 1e-3 the moments are about 20833
    // for m_xx and 4167 for m_yy.
    const double D = 3.0e10 * thickness * thickness * thickness / (12.0 * (1.0 - 0.04));
    const std::vector<float>& out = shell.getElementOutput();
    ASSERT_EQ(out.size(), 6u);
    // The outputs are floats, with about seven significant digits, so the tolerance is far wider
    // than for the double results elsewhere.
    EXPECT_NEAR(out[0], D * k, 1e-5 * D * k);
    EXPECT_NEAR(out[1], 0.2 * D * k, 1e-5 * D * k);
    EXPECT_NEAR(out[2], 0.0, 1e-5 * D * k);
    for (int i = 3; i < 6; ++i) EXPECT_EQ(out[i], 0.0f);
}

TEST(AndesShell, BothClassesComeBackFromTheirRestartRecords) {
    for (const Case& c : {cases[0], cases[3]}) {
        SCOPED_TRACE(c.name);
        auto model = makeShell(c.points);
        Element& e = *model->element;
        // Values other than zero, so that the getters below can tell restored damping from that of
        // a newly made element.
        e.setDampingFactors(0.1, 0.002, 0.0, 0.0, "Initial_Stiffness", "Rayleigh");
        ID tags(1);
        tags(0) = 7;
        Vector g(3);
        // Two different non-zero components; the triangle is checked for the third and the
        // quadrilateral for the first at the end of the test.
        g(0) = 1.0, g(2) = -9.81;
        ElementSelfWeight weight(1, tags, g);
        e.addLoad(&weight, 1.0);
        std::unique_ptr<Element> back = restoredThroughFile(e, std::string("andes_") + e.getElementName());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getTag(), 7);
        EXPECT_EQ(back->getClassTag(), e.getClassTag());
        for (int i = 0; i < e.getNumExternalNodes(); ++i)
            EXPECT_EQ(back->getExternalNodes()(i), e.getExternalNodes()(i));
        EXPECT_EQ(back->getDamping_a0(), 0.1);
        EXPECT_EQ(back->getDamping_a1(), 0.002);
        EXPECT_EQ(back->getDamping_type(), "Rayleigh");
        EXPECT_EQ(back->getDamping_stiffnesstype(), "Initial_Stiffness");
        // The same element once it joins a model on the same nodes.
        ShellModel again(c.points);
        // The restored shell knows its nodes only by tag until the domain joins it to them, so no
        // matrix may be asked for earlier. Ownership passes to the domain, and release() then
        // keeps the unique_ptr from deleting the shell a second time.
        again.domain.addElement(back.get());
        Element* restored = back.release();
        const Matrix &K = e.getTangentStiff(), &K2 = restored->getTangentStiff();
        const Matrix &M = e.getMass(), &M2 = restored->getMass();
        for (int i = 0; i < K.rowCount(); ++i)
            for (int j = 0; j < K.columnCount(); ++j) {
                // Compared without a tolerance: both shells have the same coordinates, thickness
                // and material constants.
                EXPECT_EQ(K2(i, j), K(i, j));
                EXPECT_EQ(M2(i, j), M(i, j));
            }
        if (c.points.size() == 3) {
            auto* shell = static_cast<ThreeNodeAndesShell*>(restored);
            EXPECT_EQ(shell->getThickness(), thickness);
            EXPECT_EQ(shell->getBodyAcceleration()(2), -9.81);
        } else {
            auto* shell = static_cast<FourNodeAndesShell*>(restored);
            EXPECT_EQ(shell->getThickness(), thickness);
            EXPECT_EQ(shell->getBodyAcceleration()(0), 1.0);
        }
    }
}

TEST(AndesShell, RecordsOfAShellWithoutThicknessAreRefusedWithoutEndingTheRun) {
    // An empty shell has nothing to write.
    FourNodeAndesShell empty;
    const std::string file = scratchFile("andes_empty");
    {
        Serialization_output_Channel out(file);
        testing::internal::CaptureStderr();
        // The refusal has to come before anything is written, since the records made by hand below
        // must be the first in the file for the reader.
        EXPECT_EQ(empty.sendSelf(1, out), -1);
        testing::internal::GetCapturedStderr();
        // A record whose thickness is zero, written by hand.
        ID id(8);
        // The first entry is the material's class tag. The ID, the material and the Vector are
        // written in the order receiveSelf takes them, so that reading gets as far as the
        // thickness.
        id(0) = ElasticIsotropic3DLT::classTag, id(1) = 5, id(7) = 5;
        for (int i = 2; i < 6; ++i) id(i) = i;
        out.sendID(0, 1, id);
        concrete.sendSelf(1, out);
        // A new Vector holds zeros, so the thickness is zero wherever it is kept among the five
        // values.
        Vector matProp(5);
        out.sendVector(0, 1, matProp);
        out.close();
    }
    Serialization_input_Channel in(file);
    FEM_ObjectBroker broker;
    FourNodeAndesShell back;
    testing::internal::CaptureStderr();
    // Refusal is a return value of -1 with a message; the process has to survive it for the
    // remaining tests to run.
    EXPECT_EQ(back.receiveSelf(1, in, broker), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Element thickness is zero"), std::string::npos) << said;
    // Closed before the removal, because some platforms do not delete a file that is still open.
    in.close();
    std::filesystem::remove(file);
}

TEST(AndesShell, NodesTheShellsCannotUseAreRefusedWithTheirMessages) {
    struct Refused {
        const char* name;
        std::vector<Point> points;
        int dofs;
        // Three tags make a three-node shell and four a four-node one. Tag 9 is never created,
        // which gives the missing-node cases.
        std::vector<int> nodes;  // the element's node tags
        // Part of the expected text, searched for in the captured output, so what stands before or
        // after it may vary.
        const char* message;
    };
    const std::vector<Refused> refused = {
        {"a missing node", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 6, {1, 2, 9},
         "Error: (add element type 3NodeShell_ANDES) Element 7: node 9 does not exist: add the node before the element; "
         "the element is not made."},
        {"nodes of three DOFs", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 3, {1, 2, 3},
         "Error: (add element type 3NodeShell_ANDES) Element 7: node 1 has 3 DOFs, where the element needs 6 at each "
         "node"},
        {"three nodes on one line", {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}, 6, {1, 2, 3},
         "nodes 1, 2 and 3 lie on one line"},
        {"a missing node", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 6, {1, 2, 3, 9},
         "Error: (add element type 4NodeShell_ANDES) Element 7: node 9 does not exist: add the node before the element; "
         "the element is not made."},
        {"nodes of three DOFs", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 3, {1, 2, 3, 4},
         "Error: (add element type 4NodeShell_ANDES) Element 7: node 1 has 3 DOFs, where the element needs 6 at each "
         "node"},
        {"four nodes on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 6, {1, 2, 3, 4},
         "4NodeShell_ANDES element 7 has no area (area = 0): check the coordinates of its nodes 1, 2, 3, 4"},
        // Node 2 on the side from node 1 to node 3: a straight angle there,
        // refused as by every four-node class (its triangle 1, 2, 3 would
        // have no area).
        {"three of the nodes on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, 6, {1, 2, 3, 4},
         "its corner at node 2 is a straight angle (180 degrees: the node lies on the line from node 1 to node 3"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        ShellModel model(r.points, r.dofs);
        const auto& t = r.nodes;
        const int result = t.size() == 3
                               ? model.add(new ThreeNodeAndesShell(7, t[0], t[1], t[2], thickness, &concrete))
                               : model.add(new FourNodeAndesShell(7, t[0], t[1], t[2], t[3], thickness, &concrete));
        EXPECT_EQ(result, -1);
        EXPECT_NE(model.said.find(r.message), std::string::npos) << model.said;
        // A refused shell must leave no trace in the domain under its tag.
        EXPECT_EQ(model.domain.getElement(7), nullptr);
    }
}

// The shells are never attached to nodes: the refusal happens in the constructor, which reports it
// and leaves the shell without a material.
TEST(AndesShell, ANegativeDensityIsRefusedAtCreation) {
    ElasticIsotropic3DLT negative(2, 3.0e10, 0.2, -1.0);
    testing::internal::CaptureStderr();
    ThreeNodeAndesShell three(1, 1, 2, 3, 0.1, &negative);
    FourNodeAndesShell four(2, 1, 2, 3, 4, 0.1, &negative);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(three.hasMaterial());
    EXPECT_FALSE(four.hasMaterial());
    EXPECT_NE(said.find("3NodeShell_ANDES: the density of its material is negative, rho = -1"), std::string::npos) << said;
    EXPECT_NE(said.find("4NodeShell_ANDES: the density of its material is negative, rho = -1"), std::string::npos) << said;
}

TEST(AndesShell, TheFourNodeShellsFrameAndPrint) {
    struct Frame {
        std::vector<Point> points;
        bool clockwise;
        // The expected first and third local axes, in global components.
        Point e1, e3;
    };
    // In the clockwise square the mid-lines' product points down, yet e3 is expected up, so a
    // horizontal shell's frame does not depend on its numbering. In the x-z square x cross z is
    // -y, hence (0, -1, 0).
    const std::vector<Frame> frames = {
        // A horizontal square either way round: the global axes.
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false, {1, 0, 0}, {0, 0, 1}},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true, {1, 0, 0}, {0, 0, 1}},
        // A square in the x-z plane: e1 along x, e3 along the mid-lines' product.
        {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, false, {1, 0, 0}, {0, -1, 0}},
    };
    for (const Frame& f : frames) {
        auto model = makeShell(f.points, f.clockwise);
        auto& shell = static_cast<FourNodeAndesShell&>(*model->element);
        EXPECT_NEAR(shell.getArea(), 1.0, 1e-14);
        // The axes are the columns: column 0 is e1 and column 2 is e3.
        const Matrix& axes = shell.getLocalAxes();
        for (int r = 0; r < 3; ++r) {
            EXPECT_NEAR(axes(r, 0), f.e1[r], 1e-14);
            EXPECT_NEAR(axes(r, 2), f.e3[r], 1e-14);
        }
    }
    auto model = makeShell(frames[0].points);
    // A precision other than the default 6, so that the later check shows whether Print leaves the
    // stream's setting as it found it.
    std::cout.precision(9);
    testing::internal::CaptureStdout();
    std::ostringstream material;
    // The texts checked below are expected on standard output, not in the stream passed here,
    // which is why stdout is captured as well.
    model->element->Print(material);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Element # 7 Four Node ANDES Shell"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Local axes (e1, e2, e3):"), std::string::npos) << printed;
    EXPECT_EQ(std::cout.precision(), 9);
    // Back to the stream's default, since std::cout is shared with the tests that run afterwards
    // in this process.
    std::cout.precision(6);
}
