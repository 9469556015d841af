// The four-node shells with a section per Gauss point (both MITC4 shells and
// the nonlinear DKGQ shell) and the plane quadrilateral as elements: rigid
// body modes (on flat and warped quadrilaterals) and no other mode without
// energy (the four-node ANDES shell's too), the drilling penalty's energy,
// symmetry, mass, the
// membrane patch test with its constant strain, the plate-bending patch test
// of every four-node shell (the ANDES one too) with its constant curvature,
// both MITC4 shells alike on a parallelogram, the quadrilateral in two
// planes, its edge pressure, and the geometries every class refuses.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RestartChannels.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/shells/FourNodeAndesShell.h"
#include "elements/shells/FourNodeQuad.h"
#include "elements/shells/NewShellMITC4.h"
#include "elements/shells/QuadShape.h"
#include "elements/shells/R3vectors.h"
#include "elements/shells/ShellMITC4.h"
#include "elements/shells/ShellNLDKGQ.h"
#include "elements/shells/ShellVectors.h"
#include "materials/nd/ElasticIsotropic3D.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/planestress/PlasticDamageConcretePlaneStress.h"
#include "materials/sections/ElasticMembranePlateSection.h"

namespace {

using shell::Vec3;

const double E = 2.0e11, nu = 0.25, h = 0.01, rho = 7850.0;

enum class Kind { newMITC4, MITC4, NLDKGQ, quad, andes };
const char* kindName(Kind k) {
    return k == Kind::newMITC4 ? "NewShellMITC4"
           : k == Kind::MITC4  ? "ShellMITC4"
           : k == Kind::NLDKGQ ? "ShellNLDKGQ"
           : k == Kind::andes  ? "FourNodeAndesShell"
                               : "FourNodeQuad";
}
const Kind shells[] = {Kind::newMITC4, Kind::MITC4, Kind::NLDKGQ};

// The material of the ANDES shell, of the same constants.
ElasticIsotropic3DLT& andesMaterial() {
    static ElasticIsotropic3DLT m(1, E, nu, rho);
    return m;
}

// A material that stays elastic (strengths far beyond any stress here).
PlasticDamageConcretePlaneStress& planeMaterial() {
    static PlasticDamageConcretePlaneStress m(1, E, nu, 1e30, 1e30, 0.4, 0.5, 2.0, 0.75);
    return m;
}

// Nodes (tags from 1) and elements on them, in a domain of their own.
struct Model {
    Domain domain;
    std::vector<Element*> elements;
    ElasticMembranePlateSection section{1, E, nu, h, rho};
    int ndf;
    Kind kind;
    std::string said;

    Model(Kind k, const std::vector<Vec3>& points) : ndf(k == Kind::quad ? 3 : 6), kind(k) {
        for (size_t i = 0; i < points.size(); ++i)
            domain.addNode(new Node(static_cast<int>(i + 1), ndf, points[i][0], points[i][1], points[i][2]));
    }
    // Adds an element on the four node tags; the result of attachNodes, its
    // messages in `said`.
    int add(const std::array<int, 4>& n) {
        const int tag = static_cast<int>(elements.size()) + 1;
        Element* e = nullptr;
        switch (kind) {
            case Kind::newMITC4: e = new NewShellMITC4(tag, n[0], n[1], n[2], n[3], section); break;
            case Kind::MITC4: e = new ShellMITC4(tag, n[0], n[1], n[2], n[3], section); break;
            case Kind::NLDKGQ: e = new ShellNLDKGQ(tag, n[0], n[1], n[2], n[3], section); break;
            case Kind::quad:
                e = new FourNodeQuad(tag, n[0], n[1], n[2], n[3], planeMaterial(), "PlaneStress2D", h, 0.0, rho, 0.0,
                                     0.0);
                break;
            case Kind::andes: e = new FourNodeAndesShell(tag, n[0], n[1], n[2], n[3], h, &andesMaterial()); break;
        }
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int result = kind == Kind::quad    ? static_cast<FourNodeQuad*>(e)->attachNodes(&domain)
                           : kind == Kind::andes ? static_cast<FourNodeAndesShell*>(e)->attachNodes(&domain)
                                                 : static_cast<FourNodeShellFrame*>(e)->attachNodes(&domain);
        said = testing::internal::GetCapturedStderr();
        said = testing::internal::GetCapturedStdout() + said;
        if (result == 0) {
            domain.addElement(e);
            elements.push_back(e);
        } else {
            delete e;
        }
        return result;
    }
    Node& node(int tag) { return *domain.getNode(tag); }
    void setDisplacements(int nodes, const std::function<double(int node, int dof)>& u) {
        for (int n = 1; n <= nodes; ++n) {
            Vector U(ndf);
            for (int d = 0; d < ndf; ++d) U(d) = u(n, d);
            node(n).setTrialDisp(U);
        }
    }
};

double largest(const Matrix& K) {
    double m = 0.0;
    for (int i = 0; i < K.rowCount(); ++i)
        for (int j = 0; j < K.columnCount(); ++j) m = std::max(m, std::fabs(K(i, j)));
    return m;
}

// Single quadrilaterals of the checks: flat, in general positions.
struct Shape {
    const char* name;
    std::vector<Vec3> points;
};
const Shape shapes[] = {
    {"unit square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
    {"distorted horizontal", {{0, 0, 0}, {2.0, 0.2, 0}, {2.3, 1.7, 0}, {-0.1, 1.5, 0}}},
    {"inclined", {{0, 0, 0}, {2.0, 0.0, 1.0}, {2.0, 1.5, 1.3}, {0.0, 1.5, 0.3}}},
    // Corners 0.1 above and below the mean plane z = 0, 5.5 % of the
    // element's size: a flat element joined rigidly to the nodes off its
    // plane. Without the links a rigid turn of 1e-3 rad about x gave node
    // forces of 7e5 N (E 2e11 Pa, t 0.05 m) on the MITC4 shells, 2e6 N on
    // the ANDES shell, its triangles on one frame.
    {"warped", {{0, 0, 0.1}, {2.0, 0.2, -0.1}, {2.3, 1.7, 0.1}, {-0.1, 1.5, -0.1}}},
};

double quadArea(const std::vector<Vec3>& p) {
    const Vec3 d1 = shell::minus(p[2], p[0]), d2 = shell::minus(p[3], p[1]);
    return 0.5 * shell::length(shell::cross(d1, d2));
}

// The displacement of rigid-body mode m (three translations, three small
// rotations about a point off the element) at X, for DOF d of six.
double rigidMode(int mode, const Vec3& X, int d) {
    if (mode < 3) return d == mode ? 1.0 : 0.0;
    const int axis = mode - 3;
    if (d >= 3) return d - 3 == axis ? 1.0 : 0.0;
    Vec3 theta = {0, 0, 0};
    theta[axis] = 1.0;
    return shell::cross(theta, shell::minus(X, Vec3{0.3, -0.7, 0.5}))[d];
}

}  // namespace

TEST(FourNodeShells, RigidBodyModesSymmetryAndMass) {
    for (Kind kind : shells)
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(kindName(kind)) + ", " + shape.name);
            Model model(kind, shape.points);
            ASSERT_EQ(model.add({1, 2, 3, 4}), 0) << model.said;
            Element& e = *model.elements[0];
            const Matrix K = e.getTangentStiff();
            const double scale = largest(K);
            ASSERT_GT(scale, 0.0);
            // The six rigid-body modes lie in the tangent's null space.
            for (int mode = 0; mode < 6; ++mode)
                for (int i = 0; i < 24; ++i) {
                    double f = 0.0;
                    for (int j = 0; j < 24; ++j) f += K(i, j) * rigidMode(mode, shape.points[j / 6], j % 6);
                    EXPECT_NEAR(f, 0.0, 1e-9 * scale) << "mode " << mode << " row " << i;
                }
            // The MITC4 tangents are symmetric; so is the nonlinear shell's at rest.
            for (int i = 0; i < 24; ++i)
                for (int j = 0; j < i; ++j) EXPECT_NEAR(K(i, j), K(j, i), 1e-12 * scale);
            // rho h A per translation.
            const Matrix& M = e.getMass();
            const double total = rho * h * quadArea(shape.points);
            for (int d = 0; d < 3; ++d) {
                double sum = 0.0;
                for (int i = d; i < 24; i += 6)
                    for (int j = d; j < 24; j += 6) sum += M(i, j);
                EXPECT_NEAR(sum, total, 1e-10 * total) << "direction " << d;
            }
        }
}

namespace {
extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
                       double* work, const int* lwork, int* info);

// The eigenvalues of the symmetric matrix K, in ascending order.
std::vector<double> eigenvalues(const Matrix& K) {
    const int n = K.rowCount();
    std::vector<double> a(static_cast<std::size_t>(n) * n), w(n), work(16 * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[static_cast<std::size_t>(j) * n + i] = 0.5 * (K(i, j) + K(j, i));
    const int lwork = 16 * n;
    int info = 0;
    dsyev_("N", "U", &n, a.data(), &n, w.data(), work.data(), &lwork, &info);
    EXPECT_EQ(info, 0);
    return w;
}
}  // namespace

TEST(FourNodeShells, OnlyTheRigidBodyModesCostNoEnergy) {
    // Each shell's stiffness at rest has six eigenvalues of zero, those of
    // the rigid-body modes, and no other mode without strain energy. The
    // rotation about the normal alone, equal at the four nodes with no
    // translation, moves the drilling functions of the nonlinear shell
    // nowhere (they sum to zero at every point): its only stiffness is
    // the drilling penalty's, as the MITC4 shells', G h (v,x - u,y)/2 -
    // theta_z squared over the area: u^T K u = G h A theta^2 (the mean
    // plane's area, the rigid links of the warped shape carrying no
    // translation for a turn about the normal). Without the penalty the
    // nonlinear shell had a seventh zero eigenvalue, and a twisted surface
    // of its elements turned along it. The four-node ANDES shell, whose
    // triangles take their drilling stiffness from their own membrane, has
    // its six alone as well.
    const double G = E / (2.0 * (1.0 + nu));
    for (Kind kind : {Kind::newMITC4, Kind::MITC4, Kind::NLDKGQ, Kind::andes})
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(kindName(kind)) + ", " + shape.name);
            Model model(kind, shape.points);
            ASSERT_EQ(model.add({1, 2, 3, 4}), 0) << model.said;
            const Matrix K = model.elements[0]->getTangentStiff();
            const std::vector<double> eig = eigenvalues(K);
            const double scale = eig.back();
            for (int i = 0; i < 6; ++i) EXPECT_LT(std::fabs(eig[i]), 1e-11 * scale) << "eigenvalue " << i;
            // The nonlinear shell on a parallelogram keeps one more mode of a
            // lone element: the drilling rotations in an hourglass (+, -, +,
            // -) with a pure shear of the membrane, whose strains cancel at
            // the four Gauss points; neighbours hold it (the patch below).
            const bool parallelogram = shape.name == shapes[0].name || shape.name == shapes[2].name;
            if (!(kind == Kind::NLDKGQ && parallelogram)) {
                EXPECT_GT(eig[6], 1e-8 * scale) << "a seventh mode without energy";
            }
            if (kind == Kind::andes) continue;
            const double* normal = static_cast<FourNodeShellFrame*>(model.elements[0])->axis(2);
            const double theta = 1e-3;
            double energy = 0.0;
            for (int i = 0; i < 24; ++i)
                for (int j = 0; j < 24; ++j) {
                    const double ui = i % 6 >= 3 ? theta * normal[i % 6 - 3] : 0.0;
                    const double uj = j % 6 >= 3 ? theta * normal[j % 6 - 3] : 0.0;
                    energy += ui * K(i, j) * uj;
                }
            const double expected = G * h * quadArea(shape.points) * theta * theta;
            EXPECT_NEAR(energy, expected, 1e-10 * expected);
        }
    // Four squares of the nonlinear shell, 2 x 2 on nine nodes: six modes
    // without energy, those of the rigid body.
    std::vector<Vec3> points;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) points.push_back({0.5 * i, 0.5 * j, 0.0});
    Model patch(Kind::NLDKGQ, points);
    Matrix K(54, 54);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const std::array<int, 4> cell = {3 * j + i + 1, 3 * j + i + 2, 3 * j + i + 5, 3 * j + i + 4};
            ASSERT_EQ(patch.add(cell), 0) << patch.said;
            const Matrix& k = patch.elements.back()->getTangentStiff();
            for (int a = 0; a < 24; ++a)
                for (int b = 0; b < 24; ++b) K(6 * (cell[a / 6] - 1) + a % 6, 6 * (cell[b / 6] - 1) + b % 6) += k(a, b);
        }
    const std::vector<double> eig = eigenvalues(K);
    for (int i = 0; i < 6; ++i) EXPECT_LT(std::fabs(eig[i]), 1e-11 * eig.back()) << "patch eigenvalue " << i;
    EXPECT_GT(eig[6], 1e-8 * eig.back()) << "a seventh mode of the patch without energy";
}

TEST(FourNodeShells, WarpIsTheCornersMeanOffsetAgainstTheSquareRootOfTheArea) {
    // Hand values. The warped shape: mid-lines (2.2, 0.2, 0) and (0.1, 1.5,
    // 0), normal z, area 3.28. One corner lifted 0.2 off the unit square:
    // mid-lines (1, 0, 0.1) and (0, 1, 0.1), normal (-0.1, -0.1, 1) /
    // sqrt(1.02), each corner 0.05 / sqrt(1.02) off the plane through the
    // centroid (0.5, 0.5, 0.05), corners 1 and 3 on one side.
    struct Case {
        std::vector<Vec3> points;
        double offset, size;
    };
    const Case cases[] = {
        {shapes[0].points, 0.0, 1.0},
        {shapes[2].points, 0.0, std::sqrt(quadArea(shapes[2].points))},
        {shapes[3].points, 0.1, std::sqrt(3.28)},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0.2}, {0, 1, 0}}, 0.05 / std::sqrt(1.02), std::pow(1.02, 0.25)},
    };
    for (const Case& c : cases) {
        double X[4][3];
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k) X[i][k] = c.points[i][k];
        const quad4::Warp w = quad4::warpOf(X);
        EXPECT_NEAR(w.offset, c.offset, 1e-14);
        EXPECT_NEAR(w.size, c.size, 1e-14);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(w.offsets[i], (i % 2 ? -1.0 : 1.0) * w.offsets[0], 1e-14) << i;
        EXPECT_NEAR(std::fabs(w.offsets[0]), c.offset, 1e-14);
        // Each shell class measures its nodes so.
        for (Kind kind : {Kind::MITC4, Kind::NLDKGQ, Kind::andes}) {
            Model model(kind, c.points);
            ASSERT_EQ(model.add({1, 2, 3, 4}), 0) << model.said;
            const quad4::Warp own = kind == Kind::andes
                                        ? dynamic_cast<FourNodeAndesShell&>(*model.elements[0]).warp()
                                        : dynamic_cast<FourNodeShellFrame&>(*model.elements[0]).warp();
            EXPECT_NEAR(own.ratio(), c.offset / c.size, 1e-14) << kindName(kind);
            if (kind == Kind::andes) continue;
            // The rigid links are as long as the offsets.
            const auto& frame = dynamic_cast<FourNodeShellFrame&>(*model.elements[0]);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(std::fabs(frame.meanPlaneOffset(i)), c.offset, 1e-14) << kindName(kind) << " " << i;
        }
    }
}

// The corners of a case as the quadrilateral checks take them.
static void cornersOf(const std::array<std::array<double, 3>, 4>& points, double (&X)[4][3]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) X[i][j] = points[i][j];
}

TEST(FourNodeShells, CornerOrderFaultsNameTheCrossingAndTheOrderToGive) {
    // Corners of a unit square in every order, turned out of the xy-plane
    // and warped, and corners that are no quadrilateral. Of the six orders
    // of four corners that keep the first one first, two go around the
    // square one way or the other, and four cross; a non-convex
    // quadrilateral goes around (the Jacobian check is the elements' own).
    struct Case {
        const char* name;
        std::array<std::array<double, 3>, 4> points;
        const char* fault;  // the text's start; "" for corners in order
    };
    const double c = std::cos(0.3), s = std::sin(0.3);
    // The square tilted about x by 0.3 rad, its corner (1, 1) lifted 0.02 off its plane.
    const auto tilted = [&](double x, double y, double lift) {
        return std::array<double, 3>{x, c * y - s * lift, s * y + c * lift};
    };
    const std::vector<Case> cases = {
        {"in order", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, ""},
        {"clockwise", {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}}, ""},
        {"not convex", {{{0, 0, 0}, {1, 0, 0}, {0.3, 0.3, 0}, {0, 1, 0}}}, ""},
        {"crossed 1 2 4 3", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}},
         "nodes 1, 2, 3, 4 do not go around a quadrilateral: its side from node 2 to node 3 crosses the side "
         "from node 4 to node 1 (a crossed, bow-tie order); give the nodes in order around it, as (1, 2, 4, 3)"},
        {"crossed 1 3 2 4", {{{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}},
         "nodes 1, 2, 3, 4 do not go around a quadrilateral: its side from node 1 to node 2 crosses the side "
         "from node 3 to node 4 (a crossed, bow-tie order); give the nodes in order around it, as (1, 3, 2, 4)"},
        {"crossed 1 4 2 3 clockwise", {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}},
         "nodes 1, 2, 3, 4 do not go around a quadrilateral: its side from node 2 to node 3 crosses the side "
         "from node 4 to node 1 (a crossed, bow-tie order); give the nodes in order around it, as (1, 2, 4, 3)"},
        {"crossed, tilted and warped", {{tilted(0, 0, 0), tilted(1, 0, 0), tilted(0, 1, 0), tilted(1, 1, 0.02)}},
         "nodes 1, 2, 3, 4 do not go around a quadrilateral: its side from node 2 to node 3 crosses"},
        {"in order, tilted and warped", {{tilted(0, 0, 0), tilted(1, 0, 0), tilted(1, 1, 0.02), tilted(0, 1, 0)}}, ""},
        {"two coincide", {{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}}}, "nodes 1 and 3 coincide"},
        {"on one line", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}, "nodes 1, 2, 3, 4 lie on one line"},
    };
    const int tags[4] = {1, 2, 3, 4};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        double X[4][3];
        cornersOf(k.points, X);
        const std::string fault = quad4::cornerOrderFault(X, tags);
        if (*k.fault == '\0')
            EXPECT_EQ(fault, "");
        else
            EXPECT_EQ(fault.rfind(k.fault, 0), 0u) << fault;
        // The order named goes around the quadrilateral.
        const auto named = fault.find("as (");
        if (named == std::string::npos) continue;
        int order[4];
        ASSERT_EQ(std::sscanf(fault.c_str() + named, "as (%d, %d, %d, %d)", &order[0], &order[1], &order[2],
                              &order[3]),
                  4);
        double Y[4][3];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) Y[i][j] = X[order[i] - 1][j];
        EXPECT_EQ(quad4::cornerOrderFault(Y, tags), "");
    }
}

// A corner that points inward is named, whichever way the corners go round
// and however the plane lies; a convex quadrilateral, a warped one and one
// with a straight angle (three corners on a line, refused otherwise) have
// none.
TEST(FourNodeShells, AReentrantCornerIsNamedWithTheDiagonalThroughIt) {
    // The determinant at the corner named, by hand: a quarter of the cross
    // product of the sides into and out of it, along the quadrilateral's own
    // normal (a turn of the plane or the other order around changes
    // nothing): (-0.7, 0.3) x (-0.3, 0.7) / 4 = (-0.49 + 0.09) / 4 = -0.1 at
    // node 3, (0.7, -0.3) x (0.3, -0.7) / 4 = -0.1 at node 1 and (0.4, 0.6) x
    // (0.6, 0.4) / 4 = (0.16 - 0.36) / 4 = -0.05 at node 2.
    struct Case {
        const char* name;
        std::array<std::array<double, 3>, 4> points;
        int corner;  // the node named; 0: none
        double det;  // the Jacobian determinant there
    };
    const double c = std::cos(0.7), s = std::sin(0.7);
    const auto turned = [&](double x, double y, double z) { return std::array<double, 3>{x, c * y - s * z, s * y + c * z}; };
    const std::vector<Case> cases = {
        {"convex", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, 0, 0.0},
        {"convex, clockwise", {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}}, 0, 0.0},
        {"inward at node 3", {{{0, 0, 0}, {1, 0, 0}, {0.3, 0.3, 0}, {0, 1, 0}}}, 3, -0.1},
        {"inward at node 3, clockwise", {{{0, 0, 0}, {0, 1, 0}, {0.3, 0.3, 0}, {1, 0, 0}}}, 3, -0.1},
        {"inward at node 1, turned", {{turned(0.7, 0.7, 0), turned(1, 0, 0), turned(1, 1, 0), turned(0, 1, 0)}}, 1,
         -0.1},
        {"inward at node 2, turned", {{turned(0, 0, 0), turned(0.4, 0.6, 0), turned(1, 1, 0), turned(0, 1, 0)}}, 2,
         -0.05},
        {"warped, convex", {{{0, 0, 0}, {1, 0, 0.05}, {1, 1, 0}, {0, 1, 0.05}}}, 0, 0.0},
    };
    const int tags[4] = {1, 2, 3, 4};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        double X[4][3];
        cornersOf(k.points, X);
        const std::string fault = quad4::reentrantCornerFault(X, tags, "3NodeShell_ANDES");
        if (k.corner == 0) {
            EXPECT_EQ(fault, "");
            continue;
        }
        const int opposite = (k.corner + 1) % 4 + 1;
        const std::string lead = "nodes 1, 2, 3, 4 make a quadrilateral that is not convex: its corner at node " +
                                 std::to_string(k.corner) +
                                 " points inward (an angle above 180 degrees, the Jacobian determinant ";
        ASSERT_EQ(fault.rfind(lead, 0), 0u) << fault;
        double det = 0.0;
        int consumed = 0;
        ASSERT_EQ(std::sscanf(fault.c_str() + lead.size(), "%lf there)%n", &det, &consumed), 1) << fault;
        EXPECT_NEAR(det, k.det, 1e-12);
        EXPECT_EQ(fault.substr(lead.size() + consumed),
                  "; move node " + std::to_string(k.corner) +
                      " out until the quadrilateral is convex, or give it as two 3NodeShell_ANDES elements "
                      "split along its diagonal from node " +
                      std::to_string(k.corner) + " to node " + std::to_string(opposite));
        // Without a triangle to give, the way on is a mesh of convex
        // quadrilaterals.
        const std::string plain = quad4::reentrantCornerFault(X, tags, nullptr);
        EXPECT_EQ(plain.substr(plain.find("; move node")),
                  "; move node " + std::to_string(k.corner) +
                      " out until the quadrilateral is convex, or mesh the region with quadrilaterals that are all "
                      "convex");
    }
}

TEST(FourNodeShells, TangentIsSymmetricAndGivesTheResidual) {
    // The MITC4 shells are linear: at any displacement the tangent is
    // symmetric and the resisting force is the tangent times the
    // displacements (the two are formed by separate loops). The nonlinear
    // shell does the same for displacements small enough that its frame
    // and its membrane forces hardly change.
    for (Kind kind : shells)
        for (const Shape* shape : {&shapes[2], &shapes[3]}) {
            SCOPED_TRACE(std::string(kindName(kind)) + ", " + shape->name);
            Model model(kind, shape->points);
            ASSERT_EQ(model.add({1, 2, 3, 4}), 0) << model.said;
            const double a = kind == Kind::NLDKGQ ? 1e-9 : 1e-3;
            auto u = [a](int n, int d) { return a * std::sin(1.0 + n * 6 + d); };
            model.setDisplacements(4, u);
            const Matrix K = model.elements[0]->getTangentStiff();
            const Vector& R = model.elements[0]->getResistingForce();
            const double scale = largest(K);
            for (int i = 0; i < 24; ++i) {
                double Ku = 0.0;
                for (int j = 0; j < 24; ++j) Ku += K(i, j) * u(j / 6 + 1, j % 6);
                // The nonlinear shell takes its deformation as the difference
                // of its nodes' positions in its frames of the step, which
                // resolves it to round-off of the element's size: 1e-16
                // against displacements of 1e-9 of it.
                EXPECT_NEAR(R(i), Ku, (kind == Kind::NLDKGQ ? 1e-6 : 1e-8) * a * scale) << i;
                if (kind != Kind::NLDKGQ) {
                    for (int j = 0; j < i; ++j) EXPECT_NEAR(K(i, j), K(j, i), 1e-12 * scale);
                }
            }
        }
}

namespace {

// The membrane patch of five distorted quadrilaterals in a rectangle 0.24 x
// 0.12: the boundary nodes 1 to 4 take the displacements of a linear field,
// the inner nodes 5 to 8 follow from the stiffness alone. The patch lies in
// the plane through `origin` spanned by e1, e2.
struct Patch {
    Vec3 origin, e1, e2;
    Vec3 at(double x, double y) const {
        return {origin[0] + x * e1[0] + y * e2[0], origin[1] + x * e1[1] + y * e2[1], origin[2] + x * e1[2] + y * e2[2]};
    }
};
const double patchX[8] = {0.0, 0.24, 0.24, 0.0, 0.04, 0.18, 0.16, 0.08};
const double patchY[8] = {0.0, 0.0, 0.12, 0.12, 0.02, 0.03, 0.08, 0.08};
const std::array<int, 4> patchCells[5] = {{1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}, {5, 6, 7, 8}};

// Solves a x = b in place (Gaussian elimination with partial pivoting).
void solveDense(std::vector<double>& a, std::vector<double>& b, int n) {
    for (int k = 0; k < n; ++k) {
        int p = k;
        for (int r = k + 1; r < n; ++r)
            if (std::fabs(a[r * n + k]) > std::fabs(a[p * n + k])) p = r;
        for (int c = 0; c < n; ++c) std::swap(a[k * n + c], a[p * n + c]);
        std::swap(b[k], b[p]);
        for (int r = k + 1; r < n; ++r) {
            const double f = a[r * n + k] / a[k * n + k];
            for (int c = k; c < n; ++c) a[r * n + c] -= f * a[k * n + c];
            b[r] -= f * b[k];
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        for (int c = k + 1; c < n; ++c) b[k] -= a[k * n + c] * b[c];
        b[k] /= a[k * n + k];
    }
}

// The displacements of the patch's inner nodes 5 to 8 (ndf per node) that
// the elements' tangents give with the boundary nodes 1 to 4 at field(i, d)
// (i from 0): K_ii x = -K_ib u_b.
std::vector<double> innerSolution(Model& model, const std::function<double(int, int)>& field) {
    const int ndf = model.ndf, free = 4 * ndf;
    std::vector<double> Kii(free * free, 0.0), rhs(free, 0.0);
    for (Element* e : model.elements) {
        const Matrix& K = e->getTangentStiff();
        const ID& nodes = e->getExternalNodes();
        for (int a1 = 0; a1 < 4; ++a1) {
            const int n1 = nodes(a1) - 1;
            if (n1 < 4) continue;
            for (int d1 = 0; d1 < ndf; ++d1)
                for (int a2 = 0; a2 < 4; ++a2)
                    for (int d2 = 0; d2 < ndf; ++d2) {
                        const int n2 = nodes(a2) - 1;
                        const double k = K(a1 * ndf + d1, a2 * ndf + d2);
                        const int row = (n1 - 4) * ndf + d1;
                        if (n2 >= 4)
                            Kii[row * free + (n2 - 4) * ndf + d2] += k;
                        else
                            rhs[row] -= k * field(n2, d2);
                    }
        }
    }
    // The quadrilateral's DOFs normal to its plane have no stiffness.
    if (model.kind == Kind::quad)
        for (int row = 2; row < free; row += 3) Kii[row * free + row] = 1.0;
    solveDense(Kii, rhs, free);
    return rhs;
}

}  // namespace

TEST(FourNodeShells, MembranePatchGivesTheLinearFieldAndConstantStrain) {
    // u = 1e-3 (x + y/2), v = 1e-3 (y + x/2) in the patch's axes: strains
    // eps11 = eps22 = gamma12 = 1e-3 (the nonlinear shell gets a field a
    // thousand times smaller, where its quadratic terms vanish).
    const Patch flat{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const double c = std::cos(0.4), s = std::sin(0.4);
    const Patch inclined{{1.0, 2.0, 3.0}, {c, 0.0, s}, shell::normalised(Vec3{-0.3 * s, 1.0, 0.3 * c})};
    for (Kind kind : {Kind::newMITC4, Kind::MITC4, Kind::NLDKGQ, Kind::quad})
        for (const Patch* patch : {&flat, &inclined}) {
            if (kind == Kind::quad && patch == &inclined) continue;
            SCOPED_TRACE(std::string(kindName(kind)) + (patch == &flat ? ", flat" : ", inclined"));
            std::vector<Vec3> points;
            for (int i = 0; i < 8; ++i) points.push_back(patch->at(patchX[i], patchY[i]));
            Model model(kind, points);
            for (const auto& cell : patchCells) ASSERT_EQ(model.add(cell), 0) << model.said;
            const double a = kind == Kind::NLDKGQ ? 1e-6 : 1e-3;
            // Global displacement of the linear field at point i; no rotation
            // (the field's rotation (v,x - u,y)/2 is zero).
            auto field = [&](int i, int d) {
                if (d >= 3) return 0.0;
                const double u = a * (patchX[i] + 0.5 * patchY[i]), v = a * (patchY[i] + 0.5 * patchX[i]);
                return u * patch->e1[d] + v * patch->e2[d];
            };
            const int ndf = model.ndf;
            const std::vector<double> rhs = innerSolution(model, field);
            for (int i = 4; i < 8; ++i)
                for (int d = 0; d < ndf; ++d)
                    EXPECT_NEAR(rhs[(i - 4) * ndf + d], field(i, d), 1e-9 * a) << "node " << i + 1 << " dof " << d;
            // The strain of every Gauss point is the field's, in the element's axes.
            model.setDisplacements(8, [&](int n, int d) { return field(n - 1, d); });
            for (Element* e : model.elements) {
                e->update();
                e->getResistingForce();
                if (kind == Kind::quad) {
                    auto* q = static_cast<FourNodeQuad*>(e);
                    for (int g = 0; g < 4; ++g) {
                        const Vector& strain = q->getMaterial(g)->getStrain();
                        for (int k = 0; k < 3; ++k) EXPECT_NEAR(strain(k), a, 1e-9 * a) << "point " << g;
                    }
                    continue;
                }
                auto* f = static_cast<FourNodeShellFrame*>(e);
                // The field's strain tensor in global axes, seen in the element's axes.
                auto tensor = [&](const double* p, const double* q) {
                    const double p1 = shell::dot(Vec3{p[0], p[1], p[2]}, patch->e1),
                                 p2 = shell::dot(Vec3{p[0], p[1], p[2]}, patch->e2),
                                 q1 = shell::dot(Vec3{q[0], q[1], q[2]}, patch->e1),
                                 q2 = shell::dot(Vec3{q[0], q[1], q[2]}, patch->e2);
                    return a * (p1 * q1 + p2 * q2 + 0.5 * (p1 * q2 + p2 * q1));
                };
                const double expected[3] = {tensor(f->axis(0), f->axis(0)), tensor(f->axis(1), f->axis(1)),
                                            2.0 * tensor(f->axis(0), f->axis(1))};
                // The nonlinear shell's strains are those of the field less
                // the element's rigid turn: of second order in the field
                // (a^2), 1e-6 of them.
                const double tolerance = kind == Kind::NLDKGQ ? 1e-6 * a : 1e-8 * a;
                for (int g = 0; g < 4; ++g) {
                    const Vector& strain = f->getSection(g)->getSectionDeformation();
                    for (int k = 0; k < 3; ++k) EXPECT_NEAR(strain(k), expected[k], tolerance) << "point " << g;
                    for (int k = 3; k < strain.size(); ++k) EXPECT_NEAR(strain(k), 0.0, tolerance) << "point " << g;
                }
            }
        }
}

TEST(FourNodeShells, BendingPatchGivesTheQuadraticDeflectionAndConstantCurvature) {
    // The plate-bending patch test on the five distorted quadrilaterals:
    // the boundary nodes take w = a (1 + x + y + x^2/2 + xy/2 + y^2/2) / 2
    // with its rotations (theta1 = w,y about e1, theta2 = -w,x about e2),
    // the inner nodes must follow it exactly, every Gauss point must carry
    // its constant curvature (w,xx = w,yy = a/2, w,xy = a/4) and no
    // transverse shear. An assumed shear that locks on a quadrilateral
    // other than a parallelogram misses both.
    const Patch flat{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const double c = std::cos(0.4), s = std::sin(0.4);
    const Patch inclined{{1.0, 2.0, 3.0}, {c, 0.0, s}, shell::normalised(Vec3{-0.3 * s, 1.0, 0.3 * c})};
    for (Kind kind : {Kind::newMITC4, Kind::MITC4, Kind::NLDKGQ, Kind::andes})
        for (const Patch* patch : {&flat, &inclined}) {
            SCOPED_TRACE(std::string(kindName(kind)) + (patch == &flat ? ", flat" : ", inclined"));
            std::vector<Vec3> points;
            for (int i = 0; i < 8; ++i) points.push_back(patch->at(patchX[i], patchY[i]));
            Model model(kind, points);
            for (const auto& cell : patchCells) ASSERT_EQ(model.add(cell), 0) << model.said;
            // The nonlinear shell's strains are read from a field a thousand
            // times smaller, where its frame hardly turns.
            const double a = kind == Kind::NLDKGQ ? 1e-6 : 1e-3;
            const Vec3 normal = shell::cross(patch->e1, patch->e2);
            auto field = [&](int i, int d) {
                const double x = patchX[i], y = patchY[i];
                if (d < 3) return a * 0.5 * (1 + x + y + 0.5 * x * x + 0.5 * x * y + 0.5 * y * y) * normal[d];
                const double wx = a * 0.5 * (1 + x + 0.5 * y), wy = a * 0.5 * (1 + 0.5 * x + y);
                return wy * patch->e1[d - 3] - wx * patch->e2[d - 3];
            };
            const std::vector<double> inner = innerSolution(model, field);
            for (int i = 4; i < 8; ++i)
                for (int d = 0; d < 6; ++d)
                    EXPECT_NEAR(inner[(i - 4) * 6 + d], field(i, d), 1e-8 * a) << "node " << i + 1 << " dof " << d;
            if (kind == Kind::andes) continue;
            model.setDisplacements(8, [&](int n, int d) { return field(n - 1, d); });
            for (Element* e : model.elements) {
                e->update();
                e->getResistingForce();
                auto* f = static_cast<FourNodeShellFrame*>(e);
                // The curvature tensor in the element's axes (the twist
                // doubled, as the section takes it).
                auto curvature = [&](const double* p, const double* q) {
                    const double p1 = shell::dot(Vec3{p[0], p[1], p[2]}, patch->e1),
                                 p2 = shell::dot(Vec3{p[0], p[1], p[2]}, patch->e2),
                                 q1 = shell::dot(Vec3{q[0], q[1], q[2]}, patch->e1),
                                 q2 = shell::dot(Vec3{q[0], q[1], q[2]}, patch->e2);
                    return a * (0.5 * p1 * q1 + 0.5 * p2 * q2 + 0.25 * (p1 * q2 + p2 * q1));
                };
                const double expected[8] = {0.0, 0.0, 0.0, curvature(f->axis(0), f->axis(0)),
                                            curvature(f->axis(1), f->axis(1)),
                                            2.0 * curvature(f->axis(0), f->axis(1)), 0.0, 0.0};
                // The nonlinear shell's frame follows the deflection: its
                // membrane strains, and its curvatures' share beyond the
                // field's, are of second order in it (a^2).
                for (int g = 0; g < 4; ++g) {
                    const Vector& strain = f->getSection(g)->getSectionDeformation();
                    for (int k = 0; k < 8; ++k) {
                        const double tolerance = kind == Kind::NLDKGQ ? (k < 3 ? 1e-6 : 1e-7) * a : 1e-8 * a;
                        EXPECT_NEAR(strain(k), expected[k], tolerance) << "point " << g << " strain " << k;
                    }
                }
            }
        }
}

TEST(FourNodeShells, BothMitc4ShellsHaveOneStiffnessOnAParallelogram) {
    // Their shear fields are written apart (the covariant strains tied at
    // the mid-sides and turned by the inverse Jacobian, and the edge strains
    // in closed form turned by the mean directions' angles); on a
    // parallelogram, whose Jacobian is one constant, they are one field.
    const std::vector<Vec3> parallelogram = {{0, 0, 0}, {2.0, 0.0, 1.0}, {2.6, 1.5, 1.3}, {0.6, 1.5, 0.3}};
    Model a(Kind::MITC4, parallelogram), b(Kind::newMITC4, parallelogram);
    ASSERT_EQ(a.add({1, 2, 3, 4}), 0) << a.said;
    ASSERT_EQ(b.add({1, 2, 3, 4}), 0) << b.said;
    const Matrix Ka = a.elements[0]->getTangentStiff();
    const Matrix& Kb = b.elements[0]->getTangentStiff();
    const double scale = largest(Ka);
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j) EXPECT_NEAR(Ka(i, j), Kb(i, j), 1e-12 * scale) << i << ", " << j;
}

TEST(FourNodeQuad, PlanesNormalToZAndXGiveTheSameNumbersOnTheMovedDofs) {
    // The same quadrilateral at z = 0 (in-plane axes x, y) and at x = 5 (its
    // x, y become y, z): stiffness, mass and forces agree DOF for DOF, and
    // the DOF along the constant axis gets nothing.
    const std::vector<Vec3> inZ = {{0, 0, 0}, {2.0, 0.2, 0}, {2.3, 1.7, 0}, {-0.1, 1.5, 0}};
    std::vector<Vec3> inX;
    for (const Vec3& p : inZ) inX.push_back({5.0, p[0], p[1]});
    Model a(Kind::quad, inZ), b(Kind::quad, inX);
    ASSERT_EQ(a.add({1, 2, 3, 4}), 0) << a.said;
    ASSERT_EQ(b.add({1, 2, 3, 4}), 0) << b.said;
    EXPECT_EQ(static_cast<FourNodeQuad*>(a.elements[0])->getConstantAxis(), 2);
    EXPECT_EQ(static_cast<FourNodeQuad*>(b.elements[0])->getConstantAxis(), 0);
    auto moved = [](int dof) { return 3 * (dof / 3) + (dof % 3 + 1); };  // x -> y, y -> z
    auto u = [](int n, int d) { return d == 2 ? 0.0 : 1e-5 * std::sin(1.0 + 3 * n + d); };
    a.setDisplacements(4, u);
    b.setDisplacements(4, [&](int n, int d) { return d == 0 ? 0.0 : u(n, d - 1); });
    const Matrix Ka = a.elements[0]->getTangentStiff(), Kb = b.elements[0]->getTangentStiff();
    const Matrix Ma = a.elements[0]->getMass(), Mb = b.elements[0]->getMass();
    a.elements[0]->update();
    b.elements[0]->update();
    const Vector Fa = a.elements[0]->getResistingForce(), Fb = b.elements[0]->getResistingForce();
    const double k = largest(Ka), m = largest(Ma);
    ASSERT_GT(k, 0.0);
    ASSERT_GT(m, 0.0);
    double f = 0.0;
    for (int i = 0; i < 12; ++i) f = std::max(f, std::fabs(Fa(i)));
    ASSERT_GT(f, 0.0);
    for (int i = 0; i < 12; ++i) {
        if (i % 3 == 2) {
            EXPECT_EQ(Fa(i), 0.0);
            EXPECT_EQ(Fb(3 * (i / 3)), 0.0);
            continue;
        }
        EXPECT_NEAR(Fb(moved(i)), Fa(i), 1e-12 * f) << i;
        for (int j = 0; j < 12; ++j) {
            if (j % 3 == 2) continue;
            EXPECT_NEAR(Kb(moved(i), moved(j)), Ka(i, j), 1e-12 * k) << i << ", " << j;
            EXPECT_NEAR(Mb(moved(i), moved(j)), Ma(i, j), 1e-12 * m) << i << ", " << j;
        }
    }
    // Lumped mass: rho h A per in-plane direction, none along the constant axis.
    const double total = rho * h * quadArea(inZ);
    for (int d = 0; d < 3; ++d) {
        double sum = 0.0;
        for (int i = d; i < 12; i += 3)
            for (int j = d; j < 12; j += 3) sum += Ma(i, j);
        EXPECT_NEAR(sum, d == 2 ? 0.0 : total, 1e-10 * total) << "direction " << d;
    }
}

TEST(FourNodeQuad, EdgePressureGivesTheEdgeResultants) {
    // A pressure p (force per unit length of edge, outward positive) on a
    // quadrilateral: on each edge the nodal forces sum to p times the edge
    // length along its outward normal, half at each end, so that they
    // cancel over a closed outline.
    const std::vector<Vec3> p = {{0, 0, 0}, {2.0, 0.2, 0}, {2.3, 1.7, 0}, {-0.1, 1.5, 0}};
    Model model(Kind::quad, p);
    const double pressure = 250.0;
    auto* q = new FourNodeQuad(1, 1, 2, 3, 4, planeMaterial(), "PlaneStress2D", h, pressure, rho, 0.0, 0.0);
    ASSERT_EQ(q->attachNodes(&model.domain), 0);
    model.domain.addElement(q);
    double expected[8] = {};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        // Outward normal times length of edge i-j (nodes counter-clockwise).
        const double nx = p[j][1] - p[i][1], ny = -(p[j][0] - p[i][0]);
        for (int end : {i, j}) {
            expected[2 * end] += 0.5 * pressure * nx;
            expected[2 * end + 1] += 0.5 * pressure * ny;
        }
    }
    // The nodal loads, and the resisting force at rest, which resists them.
    const double* load = q->getPressureLoad();
    const Vector& resisting = q->getResistingForce();
    double sum[2] = {0.0, 0.0};
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(load[k], expected[k], 1e-9 * pressure) << k;
        EXPECT_NEAR(resisting(3 * (k / 2) + k % 2), -expected[k], 1e-9 * pressure) << k;
        sum[k % 2] += load[k];
    }
    EXPECT_NEAR(sum[0], 0.0, 1e-9 * pressure);
    EXPECT_NEAR(sum[1], 0.0, 1e-9 * pressure);
}

TEST(FourNodeQuad, ItsWrittenForcesLeaveTheGroundAccelerationsLoadOut) {
    // A unit square of density rho and thickness h at rest, shaken along x
    // at a_g = 2 m/s^2: the ground puts -m a_g on its mass m = rho h (1 m^2),
    // which its equations take (its resisting force, +m a_g in all, and its
    // loads, -m a_g) but the forces it writes, those of its stresses, do not:
    // zeros at rest.
    Model model(Kind::quad, shapes[0].points);
    ASSERT_EQ(model.add({1, 2, 3, 4}), 0) << model.said;
    for (int n = 1; n <= 4; ++n) {
        model.node(n).setNumColR(1);
        model.node(n).setR(0, 0, 1.0);
    }
    Element& quad = *model.elements[0];
    quad.zeroLoad();
    Vector ag(1);
    ag(0) = 2.0;
    ASSERT_EQ(quad.addInertiaLoadToUnbalance(ag), 0);
    const double m = rho * h * 1.0;
    double resisting = 0.0, loads = 0.0;
    const Vector& P = quad.getResistingForce();
    const Vector& q = quad.getAppliedLoads();
    for (int n = 0; n < 4; ++n) {
        resisting += P(3 * n);
        loads += q(3 * n);
    }
    EXPECT_NEAR(resisting, m * 2.0, 1e-9 * m);
    EXPECT_NEAR(loads, -m * 2.0, 1e-9 * m);
    const std::vector<float>& written = quad.getElementOutput();
    ASSERT_EQ(written.size(), 12u);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(written[k], 0.0f) << k;
}

TEST(FourNodeShells, EveryClassRefusesABadGeometry) {
    struct Refusal {
        const char* name;
        std::vector<Vec3> points;
        std::array<int, 4> nodes;
        int ndf;
    };
    const std::vector<Vec3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Refusal refusals[] = {
        {"a missing node", square, {1, 2, 3, 9}, 0},
        {"crossed (bow tie)", square, {1, 3, 2, 4}, 0},
        {"two nodes at one point", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {1, 2, 3, 4}, 0},
        {"all on a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {1, 2, 3, 4}, 0},
        {"not convex", {{0, 0, 0}, {2, 0, 0}, {0.4, 0.4, 0}, {0, 2, 0}}, {1, 2, 3, 4}, 0},
        {"nodes of another DOF count", square, {1, 2, 3, 4}, 1},
    };
    for (Kind kind : {Kind::newMITC4, Kind::MITC4, Kind::NLDKGQ, Kind::quad})
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(std::string(kindName(kind)) + ", " + r.name);
            Model model(kind, {});
            const int ndf = r.ndf == 0 ? model.ndf : (model.ndf == 6 ? 3 : 6);
            for (size_t i = 0; i < r.points.size(); ++i)
                model.domain.addNode(
                    new Node(static_cast<int>(i + 1), ndf, r.points[i][0], r.points[i][1], r.points[i][2]));
            EXPECT_EQ(model.add(r.nodes), -1);
            EXPECT_FALSE(model.said.empty());
        }
    // The quadrilateral also needs its nodes counter-clockwise in its plane
    // (a shell numbered the other way round only turns its normal), and its
    // four nodes in one plane normal to an axis.
    Model clockwise(Kind::quad, square);
    EXPECT_EQ(clockwise.add({1, 4, 3, 2}), -1);
    EXPECT_FALSE(clockwise.said.empty());
    Model tilted(Kind::quad, {{0, 0, 0}, {1, 0, 0.1}, {1, 1, 0.1}, {0, 1, 0}});
    EXPECT_EQ(tilted.add({1, 2, 3, 4}), -1);
    EXPECT_FALSE(tilted.said.empty());
}

TEST(FourNodeQuad, RefusesAMaterialWithoutAPlanePointOfThreeStrains) {
    // The older elastic material answers a three-dimensional copy (six
    // strains) whatever kind is asked: the quadrilateral keeps no copy.
    ElasticIsotropic3D solid(2, E, nu, rho);
    testing::internal::CaptureStderr();
    FourNodeQuad q(1, 1, 2, 3, 4, solid, "PlaneStress2D", h, 0.0, 0.0, 0.0, 0.0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(q.isComplete());
    EXPECT_NE(said.find("a plane-stress material is needed"), std::string::npos) << said;
    for (int g = 0; g < 4; ++g) EXPECT_EQ(q.getMaterial(g), nullptr);
}

TEST(FourNodeShells, RestartRecordsKeepTheCommittedState) {
    // Each class's record, read into an element the broker makes, gives an
    // element that (once on the same nodes) answers the same resisting force
    // and mass; the nonlinear shell's committed strains come back with it.
    for (Kind kind : {Kind::newMITC4, Kind::MITC4, Kind::NLDKGQ, Kind::quad}) {
        SCOPED_TRACE(kindName(kind));
        const Shape& shape = shapes[kind == Kind::quad ? 1 : 2];
        Model model(kind, shape.points);
        ASSERT_EQ(model.add({1, 2, 3, 4}), 0) << model.said;
        Element& e = *model.elements[0];
        model.setDisplacements(4, [&](int n, int d) { return kind == Kind::quad && d == 2 ? 0.0 : 1e-4 * std::cos(n + 2.0 * d); });
        e.update();
        e.getResistingForce();
        ASSERT_EQ(e.commitState(), 0);
        for (int n = 1; n <= 4; ++n) model.node(n).commitState();
        const Vector force = e.getResistingForce();
        const Matrix mass = e.getMass();
        std::unique_ptr<Element> back = restoredThroughFile(e, std::string("four_node_record_") + kindName(kind));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getTag(), e.getTag());
        EXPECT_EQ(back->getExternalNodes(), e.getExternalNodes());
        if (kind == Kind::NLDKGQ) {
            auto* a = static_cast<ShellNLDKGQ*>(&e);
            auto* b = static_cast<ShellNLDKGQ*>(back.get());
            double largestStrain = 0.0;
            for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 8; ++c) {
                    EXPECT_EQ(b->committedStrains(k)[c], a->committedStrains(k)[c]) << k << ", " << c;
                    largestStrain = std::max(largestStrain, std::fabs(a->committedStrains(k)[c]));
                }
            EXPECT_GT(largestStrain, 0.0);
        }
        // The restored element on the model's nodes, in place of the original.
        Element* restored = back.release();
        delete model.domain.removeElement(e.getTag());
        model.elements[0] = restored;
        if (kind == Kind::quad)
            ASSERT_EQ(static_cast<FourNodeQuad*>(restored)->attachNodes(&model.domain), 0);
        else
            ASSERT_EQ(static_cast<FourNodeShellFrame*>(restored)->attachNodes(&model.domain), 0);
        model.domain.addElement(restored);
        restored->update();
        const Vector& again = restored->getResistingForce();
        const Matrix& massAgain = restored->getMass();
        double scale = 0.0, mscale = largest(mass);
        for (int i = 0; i < force.size(); ++i) scale = std::max(scale, std::fabs(force(i)));
        ASSERT_GT(scale, 0.0);
        ASSERT_GT(mscale, 0.0);
        for (int i = 0; i < force.size(); ++i) {
            EXPECT_NEAR(again(i), force(i), 1e-12 * scale) << i;
            for (int j = 0; j < force.size(); ++j) EXPECT_NEAR(massAgain(i, j), mass(i, j), 1e-12 * mscale);
        }
    }
}

TEST(FourNodeQuad, EnergiesAndDamageRowsAreEachElementsOwn) {
    // Two quadrilaterals side by side, strained differently and the step
    // committed: each keeps its own running totals, which count the step
    // once (asking for the outputs again, its own or the other's, adds
    // nothing to them: before, every call added the step again), the rows
    // are 12 per Gauss point and per element with 10 and 11 zero, and the
    // concrete's two damage indices fill the first two of the six damage
    // rows of a Gauss point, the other four zero.
    Model model(Kind::quad, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}});
    ASSERT_EQ(model.add({1, 2, 3, 4}), 0) << model.said;
    ASSERT_EQ(model.add({2, 5, 6, 3}), 0) << model.said;
    model.setDisplacements(6, [](int n, int d) { return d == 0 ? 1e-5 * (n == 2 || n == 3) + 3e-5 * (n >= 5) : 0.0; });
    Element& a = *model.elements[0];
    Element& b = *model.elements[1];
    a.update();
    b.update();
    a.commitState();
    b.commitState();
    const std::vector<float> first = a.getEnergyDensityGPOutput();
    ASSERT_EQ(first.size(), 48u);
    const float increment = first[2];
    ASSERT_GT(increment, 0.0f);
    EXPECT_FLOAT_EQ(first[3], increment);
    b.getEnergyDensityGPOutput();
    const float other = b.getEnergyDensityGPOutput()[2];
    EXPECT_GT(other, increment);
    const std::vector<float> second = a.getEnergyDensityGPOutput();
    EXPECT_FLOAT_EQ(second[2], increment);
    EXPECT_FLOAT_EQ(second[3], increment);
    for (int g = 0; g < 4; ++g) EXPECT_EQ(second[12 * g + 10], 0.0f) << g;

    const std::vector<float> elementA = a.getEnergyDensityElementOutput();
    ASSERT_EQ(elementA.size(), 12u);
    b.getEnergyDensityElementOutput();
    const std::vector<float> elementA2 = a.getEnergyDensityElementOutput();
    EXPECT_GT(elementA[2], 0.0f);
    EXPECT_FLOAT_EQ(elementA[3], elementA[2]);
    EXPECT_FLOAT_EQ(elementA2[3], elementA[2]);
    EXPECT_EQ(elementA2[10], 0.0f);
    EXPECT_EQ(elementA2[11], 0.0f);
    EXPECT_EQ(a.getEnergyElementOutput().size(), 12u);

    const std::vector<float> gauss = a.getGaussOutput();
    ASSERT_EQ(gauss.size(), 72u);
    for (int g = 0; g < 4; ++g)
        for (int d = 8; d < 12; ++d) EXPECT_EQ(gauss[18 * g + d], 0.0f) << g << ", " << d;
    EXPECT_GT(gauss[0], 0.0f);  // eps_xx
}

TEST(FourNodeQuad, EnergyRowsHoldTheKineticEnergyOfTheNodesVelocitiesBeforeAnyStep) {
    // A distorted quadrilateral in the plane z = 0 whose nodes all move at
    // (0.3, 0.4, 2) m/s, no step taken (the velocities a transient stage
    // starts with): its mass rho h A moves as one body in its plane, the
    // velocity normal to the plane meets no mass, so the rows hold
    // 1/2 rho h A (0.3^2 + 0.4^2) (its density over h A); asked again, the
    // same energy and no increment.
    const std::vector<Vec3> corners = {{0, 0, 0}, {2.0, 0.2, 0}, {2.3, 1.7, 0}, {-0.1, 1.5, 0}};
    Model model(Kind::quad, corners);
    ASSERT_EQ(model.add({1, 2, 3, 4}), 0) << model.said;
    for (int n = 1; n <= 4; ++n) {
        Vector v(3);
        v(0) = 0.3, v(1) = 0.4, v(2) = 2.0;
        model.node(n).setTrialVel(v);
    }
    Element& quad = *model.elements[0];
    const double volume = quadArea(corners) * h;
    const double kinetic = 0.5 * rho * volume * (0.3 * 0.3 + 0.4 * 0.4);
    for (int ask = 0; ask < 2; ++ask) {
        const std::vector<float> density = quad.getEnergyDensityElementOutput();
        const std::vector<float> energy = quad.getEnergyElementOutput();
        EXPECT_NEAR(density[1], kinetic / volume, 1e-6 * kinetic / volume) << ask;
        EXPECT_NEAR(energy[1], kinetic, 1e-6 * kinetic) << ask;
        EXPECT_NEAR(energy[0], ask == 0 ? kinetic : 0.0, 1e-6 * kinetic) << ask;
        EXPECT_NEAR(quad.getEnergyTotalOutput()[0], kinetic, 1e-6 * kinetic) << ask;
    }
}

TEST(FourNodeShells, MitcDrillingModulusIsTheSmallestMembraneEigenvalue) {
    // The elastic section's membrane stiffness E h / (1 - nu^2) [[1, nu, 0],
    // [nu, 1, 0], [0, 0, (1 - nu) / 2]] has the eigenvalues E h / (1 - nu),
    // E h / (1 + nu) and G h = E h / (2 (1 + nu)), the smallest.
    const double c = E * h / (1.0 - nu * nu);
    Matrix M(3, 3);
    M(0, 0) = M(1, 1) = c;
    M(0, 1) = M(1, 0) = c * nu;
    M(2, 2) = c * (1.0 - nu) / 2.0;
    const Vector eig = LovelyEig(M);
    const double expected[3] = {E * h / (2.0 * (1.0 + nu)), E * h / (1.0 + nu), E * h / (1.0 - nu)};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(eig(i), expected[i], 1e-12 * c) << i;
    for (Kind kind : {Kind::newMITC4, Kind::MITC4}) {
        SCOPED_TRACE(kindName(kind));
        Model model(kind, shapes[1].points);
        ASSERT_EQ(model.add({1, 2, 3, 4}), 0) << model.said;
        const double drill = kind == Kind::MITC4 ? static_cast<ShellMITC4*>(model.elements[0])->getDrillStiffness()
                                                 : static_cast<NewShellMITC4*>(model.elements[0])->getDrillStiffness();
        EXPECT_NEAR(drill, expected[0], 1e-12 * c);
    }
}

TEST(FourNodeShells, ThreeByThreeEigenvaluesReadTheUpperEntriesOnly) {
    // The eigenvalues of a symmetric 3 x 3 matrix, by hand: a diagonal one
    // has its diagonal; [[2, 1, 0], [1, 2, 0], [0, 0, 5]] has 2 -+ 1 and 5;
    // [[4, 3, 0], [3, 4, 0], [0, 0, 1]] (equal diagonal entries coupled)
    // 4 -+ 3 and 1; [[2, 0, 1], [0, 3, 0], [1, 0, 2]] (the coupling M(2,0))
    // 2 -+ 1 and 3. Of the entries off the diagonal only M(0,1), M(1,2) and
    // M(2,0) are read: their mirrors set to 99 change nothing. The order is
    // ascending (the drilling modulus, the one caller, takes the smallest).
    const struct {
        double m[3][3];
        double eigenvalues[3];
    } cases[] = {{{{3, 0, 0}, {0, 1, 0}, {0, 0, 2}}, {1, 2, 3}},
                 {{{2, 1, 0}, {1, 2, 0}, {0, 0, 5}}, {1, 3, 5}},
                 {{{4, 3, 0}, {3, 4, 0}, {0, 0, 1}}, {1, 1, 7}},
                 {{{2, 0, 1}, {0, 3, 0}, {1, 0, 2}}, {1, 3, 3}}};
    for (const auto& c : cases) {
        for (bool mirrorsSpoilt : {false, true}) {
            Matrix M(3, 3);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) M(i, j) = c.m[i][j];
            if (mirrorsSpoilt) M(1, 0) = M(2, 1) = M(0, 2) = 99.0;
            const Vector eig = LovelyEig(M);
            ASSERT_EQ(eig.size(), 3);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(eig(i), c.eigenvalues[i], 1e-12) << "case " << &c - cases << ", " << i
                                                              << (mirrorsSpoilt ? ", mirrors 99" : "");
        }
    }
}

namespace {
// An input channel that reads every ID of 13 entries (a four-node shell's
// record) with its first entry, the first section's class tag, replaced by
// a class the broker does not know.
class UnknownSectionChannel : public Serialization_input_Channel {
public:
    using Serialization_input_Channel::Serialization_input_Channel;
    int receiveID(int dbTag, int commitTag, ID& id, ChannelAddress* address = nullptr) override {
        const int result = Serialization_input_Channel::receiveID(dbTag, commitTag, id, address);
        if (id.size() == 13) id(0) = 987654;
        return result;
    }
};
}  // namespace

TEST(FourNodeShells, RecordNamingASectionClassTheBrokerLacksFailsTheRead) {
    // The read fails with -1 and a message; the program goes on.
    for (Kind kind : shells) {
        SCOPED_TRACE(kindName(kind));
        Model model(kind, shapes[0].points);
        ASSERT_EQ(model.add({1, 2, 3, 4}), 0) << model.said;
        const std::string file = scratchFile((std::string("four_node_unknown_section_") + kindName(kind)).c_str());
        {
            Serialization_output_Channel out(file);
            ASSERT_EQ(model.elements[0]->sendSelf(3, out), 0);
            out.close();
        }
        FEM_ObjectBroker broker;
        std::unique_ptr<Element> back(broker.getNewElement(model.elements[0]->getClassTag()));
        ASSERT_NE(back, nullptr);
        UnknownSectionChannel in(file);
        testing::internal::CaptureStderr();
        const int result = back->receiveSelf(3, in, broker);
        const std::string said = testing::internal::GetCapturedStderr();
        in.close();
        std::filesystem::remove(file);
        EXPECT_EQ(result, -1);
        EXPECT_NE(said.find("987654"), std::string::npos) << said;
    }
}

