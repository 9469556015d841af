#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

#include "DampingQuotient.h"
#include "ConsoleCapture.h"
#include "FormedInTurn.h"
#include "../domain/record_checks.h"
#include "RestartChannels.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/Node.h"
#include "fluid/EightNodeBrick_fluid_incompressible_up.h"
#include "fluid/FluidInterfaceLoads.h"

namespace {

using Brick = EightNodeBrick_fluid_incompressible_up;
using Point = std::array<double, 3>;
using Map = std::function<Point(double, double, double)>;

// A cube of edge h, sides parallel to the axes, its smallest corner at c.
Map cube(double h, Point c = {0.3, -1.2, 2.0}) {
    return [=](double r, double s, double t) {
        return Point{c[0] + h * (1 + r) / 2, c[1] + h * (1 + s) / 2, c[2] + h * (1 + t) / 2};
    };
}
Point natural(double r, double s, double t) { return {r, s, t}; }
// A sheared square frustum: every face is flat, det J varies over the brick.
Point frustum(double r, double s, double t) {
    const double half = 1.5 - 0.5 * t;
    return {r * half + 0.3 * t + 5.0, s * half - 0.2 * t - 1.0, t + 2.0};
}

// One fluid brick on nodes 101 to 108 in a domain of its own.
struct OneBrick {
    explicit OneBrick(const Map& map, double rho_w = 1000.0, double rho_a = 1.2, double alpha = 0.7) {
        for (int a = 0; a < 8; ++a) {
            const auto& n = Hex8Shape::natural[a];
            x[a] = map(n[0], n[1], n[2]);
            domain.addNode(new Node(101 + a, 4, x[a][0], x[a][1], x[a][2]));
        }
        brick = new Brick(1, 101, 102, 103, 104, 105, 106, 107, 108, rho_w, rho_a, alpha);
        domain.addElement(brick);
    }
    // The mean of the corners: a point inside the brick.
    Point centre() const {
        Point c{0, 0, 0};
        for (const Point& p : x)
            for (int k = 0; k < 3; ++k) c[k] += p[k] / 8;
        return c;
    }
    Domain domain;
    std::array<Point, 8> x{};
    Brick* brick = nullptr;
};

// Number of natural coordinates in which nodes a and b differ.
int apart(int a, int b) {
    int n = 0;
    for (int i = 0; i < 3; ++i) n += Hex8Shape::natural[a][i] != Hex8Shape::natural[b][i];
    return n;
}

TEST(FluidBrick, BiUnitCubeVolumeMassTensorAndGaussPoints) {
    OneBrick m(natural);
    EXPECT_NEAR(m.brick->ComputeVolume(), 8.0, 1e-13);
    // int N_a N_b over [-1, 1]^3: per direction 2/3 for the same sign, 1/3 for
    // opposite signs.
    const double expected[4] = {8.0 / 27, 4.0 / 27, 2.0 / 27, 1.0 / 27};
    const DTensor2& Ms = m.brick->getMassTensorMs();
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) EXPECT_NEAR(Ms(a, b), expected[apart(a, b)], 1e-14) << a << " " << b;
    // The 5-point Gauss-Legendre abscissae, r slowest and t fastest.
    const double c[5] = {-0.906179845938664, -0.538469310105683, 0.0, 0.538469310105683, 0.906179845938664};
    const Matrix& g = m.brick->getGaussCoordinates();
    ASSERT_EQ(g.rowCount(), 125);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            for (int k = 0; k < 5; ++k) {
                const int p = 25 * i + 5 * j + k;
                EXPECT_NEAR(g(p, 0), c[i], 1e-15);
                EXPECT_NEAR(g(p, 1), c[j], 1e-15);
                EXPECT_NEAR(g(p, 2), c[k], 1e-15);
            }
}

TEST(FluidBrick, MassIsTheMixtureDensityOnTheDisplacementsOnly) {
    struct Case {
        double alpha, rho;
    };
    for (const Case& c : {Case{1.0, 1000.0}, Case{0.0, 1.2}, Case{0.5, 500.6}}) {
        SCOPED_TRACE(c.alpha);
        OneBrick m(frustum, 1000.0, 1.2, c.alpha);
        ConsoleCapture quiet;
        const Matrix M = m.brick->getMass();
        const double V = m.brick->ComputeVolume();
        // Frustum: height 2, square sides 4 (bottom) and 2 (top).
        EXPECT_NEAR(V, 2.0 / 3.0 * (16 + 4 + 8), 1e-12);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double sum = 0.0;
                for (int a = 0; a < 8; ++a)
                    for (int b = 0; b < 8; ++b) sum += M(4 * a + i, 4 * b + j);
                EXPECT_NEAR(sum, i == j && i < 3 ? c.rho * V : 0.0, 1e-10 * c.rho * V) << i << " " << j;
            }
        for (int r = 0; r < 32; ++r)
            for (int k = 0; k < 32; ++k)
                if (r % 4 == 3 || k % 4 == 3 || r % 4 != k % 4) {
                    EXPECT_EQ(M(r, k), 0.0);
                }
        quiet.finish();
        EXPECT_EQ(quiet.out, "");
    }
}

// The trace lines come only at a verbose level of 1 or more: the mass and
// the tangent as they are formed, every load taken, face force and
// resisting force with inertia.
TEST(FluidBrick, TracesItsMatricesAndForcesOnlyAtAVerboseLevel) {
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        OneBrick m(cube(1.0));
        m.brick->setVerboseLevel(level);
        ID element(1);
        element(0) = 1;
        Vector g(3);
        g(2) = -9.81;
        ElementSelfWeight weight(5, element, g);
        BrickSurfaceLoadImplicitSolidFluidInterface implicit(6, element, 101, 102, 103, 104);
        implicit.setDomain(&m.domain);
        ConsoleCapture capture;
        m.brick->getMass();
        m.brick->getTangentStiff();
        m.brick->addLoad(&weight, 1.0);
        implicit.applyLoad(1.0);
        m.brick->getResistingForceIncInertia();
        capture.finish();
        for (const char* line : {"I am verifying tensor M", "I am verifying tensor K", "I am verifying vector Q",
                                 "I am verifying the equivalent nodal force corresponding to Node ID 101",
                                 "I am verify resisting force: "})
            EXPECT_EQ(capture.out.find(line) != std::string::npos, level > 0) << line;
        if (level == 0) {
            EXPECT_EQ(capture.out + capture.err, "");
        }
    }
}

TEST(FluidBrick, CubeOfEdgeHCouplingPressureTensorsAndSelfWeight) {
    const double h = 0.7, rho = 0.7 * 1000.0 + 0.3 * 1.2;
    OneBrick m(cube(h));
    const DTensor2& H = m.brick->getStiffnessTensorH();
    for (int K = 0; K < 8; ++K) {
        EXPECT_NEAR(H(K, K), h / 3, 1e-13);
        double row = 0.0;
        for (int L = 0; L < 8; ++L) row += H(K, L);
        EXPECT_NEAR(row, 0.0, 1e-13);
    }
    const DTensor3& Qt = m.brick->getStiffnessTensorQ();
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 8; ++b) {
            double overA = 0.0;
            for (int a = 0; a < 8; ++a) overA += Qt(a, i, b);
            EXPECT_NEAR(overA, 0.0, 1e-14);
        }
    for (int a = 0; a < 8; ++a)
        for (int i = 0; i < 3; ++i) {
            double overB = 0.0;
            for (int b = 0; b < 8; ++b) overB += Qt(a, i, b);
            EXPECT_NEAR(overB, Hex8Shape::natural[a][i] * h * h / 4, 1e-14) << a << " " << i;
        }
    Vector g(3);
    g(0) = 0.5, g(1) = -2.0, g(2) = -9.81;
    const Vector& f = m.brick->getBodyForce(1.0, g);
    double pressures = 0.0;
    for (int a = 0; a < 8; ++a) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(f(4 * a + i), rho * g(i) * h * h * h / 8, 1e-10);
        pressures += f(4 * a + 3);
    }
    EXPECT_NEAR(pressures, 0.0, 1e-10);
}

TEST(FluidBrick, StiffnessHasTheCouplingAndPressureBlocksOnlyAndIsKeptOnceFormed) {
    OneBrick m(frustum);
    OneBrick other(cube(3.0));
    ConsoleCapture quiet;
    const Matrix K = m.brick->getTangentStiff();
    const DTensor3& Qt = m.brick->getStiffnessTensorQ();
    const DTensor2& H = m.brick->getStiffnessTensorH();
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(K(4 * a + i, 4 * b + 3), -Qt(a, i, b), 1e-14);
                EXPECT_EQ(K(4 * a + 3, 4 * b + i), 0.0);
                for (int j = 0; j < 3; ++j) EXPECT_EQ(K(4 * a + i, 4 * b + j), 0.0);
            }
            EXPECT_NEAR(K(4 * a + 3, 4 * b + 3), H(a, b), 1e-14);
            EXPECT_EQ(K(4 * a + 3, 4 * b + 3), K(4 * b + 3, 4 * a + 3));
        }
    EXPECT_FALSE(m.brick->hasSymmetricTangent());
    // Trial displacements and another element's tensors change nothing.
    Vector u(4);
    u(0) = 0.3, u(2) = -0.1, u(3) = 5.0;
    m.domain.getNode(101)->setTrialDisp(u);
    other.brick->getTangentStiff();
    const Matrix& again = m.brick->getTangentStiff();
    for (int r = 0; r < 32; ++r)
        for (int k = 0; k < 32; ++k) EXPECT_EQ(again(r, k), K(r, k));
}

// The planar face through the corners x[0..3] (in order around it): area
// vector, oriented away from the point inside, and area centroid.
struct FlatFace {
    Point areaVector, centroid;
};
FlatFace flatFace(const std::array<Point, 4>& x, const Point& inside) {
    auto sub = [](const Point& p, const Point& q) { return Point{p[0] - q[0], p[1] - q[1], p[2] - q[2]}; };
    auto cross = [](const Point& p, const Point& q) {
        return Point{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
    };
    auto norm = [](const Point& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); };
    FlatFace f{};
    // Two triangles (0, 1, 2) and (0, 2, 3).
    const Point A1 = cross(sub(x[1], x[0]), sub(x[2], x[0])), A2 = cross(sub(x[2], x[0]), sub(x[3], x[0]));
    const double a1 = norm(A1) / 2, a2 = norm(A2) / 2;
    for (int k = 0; k < 3; ++k) {
        f.areaVector[k] = (A1[k] + A2[k]) / 2;
        f.centroid[k] = (a1 * (x[0][k] + x[1][k] + x[2][k]) / 3 + a2 * (x[0][k] + x[2][k] + x[3][k]) / 3) / (a1 + a2);
    }
    const Point out = sub(f.centroid, inside);
    if (out[0] * f.areaVector[0] + out[1] * f.areaVector[1] + out[2] * f.areaVector[2] < 0)
        for (double& v : f.areaVector) v = -v;
    return f;
}

TEST(FluidBrick, FaceForceIsTheDensityTimesTheFluxOfTheMotionThroughEveryFaceInEveryNodeOrder) {
    const double rho_w = 1000.0, rho_a = 1.2, alpha = 0.8, rho = alpha * rho_w + (1 - alpha) * rho_a;
    OneBrick m(frustum, rho_w, rho_a, alpha);
    const Point inside = m.centre();
    // Motion fields: uniform, and linear in the position (which a face's
    // bilinear interpolation reproduces, so the flux is m(centroid) . A).
    struct Field {
        const char* name;
        Point m0;
        double G[3][3];
    };
    const Field fields[] = {{"uniform", {0.4, -1.1, 2.5}, {}},
                            {"linear", {0.4, -1.1, 2.5}, {{0.3, -0.2, 0.5}, {1.0, 0.1, -0.4}, {-0.6, 0.7, 0.2}}}};
    const int orders[4][4] = {{0, 1, 2, 3}, {2, 3, 0, 1}, {3, 2, 1, 0}, {1, 3, 0, 2}};
    const double factor = 1.5;
    ConsoleCapture quiet;
    for (const Field& field : fields)
        for (int f = 0; f < 6; ++f)
            for (const auto& order : orders) {
                SCOPED_TRACE(std::string(field.name) + " face " + std::to_string(f) + " order " +
                             std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]) +
                             std::to_string(order[3]));
                std::array<Point, 4> corners;
                for (int k = 0; k < 4; ++k) corners[k] = m.x[Hex8Shape::faceNode[f][k]];
                const FlatFace face = flatFace(corners, inside);
                Vector data(16);
                for (int p = 0; p < 4; ++p) {
                    const int local = Hex8Shape::faceNode[f][order[p]];
                    data(p) = 101 + local;
                    for (int c = 0; c < 3; ++c) {
                        double v = field.m0[c];
                        for (int d = 0; d < 3; ++d) v += field.G[c][d] * m.x[local][d];
                        data(4 + 3 * p + c) = v;
                    }
                }
                double expected = 0.0;
                for (int c = 0; c < 3; ++c) {
                    double mc = field.m0[c];
                    for (int d = 0; d < 3; ++d) mc += field.G[c][d] * face.centroid[d];
                    expected += rho * factor * mc * face.areaVector[c];
                }
                const Vector& F = m.brick->getSurfaceForceDeformingMotion(factor, data);
                double sum = 0.0;
                for (int r = 0; r < 32; ++r) {
                    const int node = r / 4;
                    bool onFace = false;
                    for (int k = 0; k < 4; ++k) onFace = onFace || Hex8Shape::faceNode[f][k] == node;
                    if (r % 4 != 3 || !onFace) {
                        EXPECT_EQ(F(r), 0.0) << r;
                    }
                    if (r % 4 == 3) sum += F(r);
                }
                EXPECT_NEAR(sum, expected, 1e-11 * std::fabs(expected) + 1e-12);
            }
    EXPECT_EQ(m.brick->update(), 0);
}

TEST(FluidBrick, FaceDataThatAreNotOneFaceOfTheElementFailTheStepWithoutEndingTheRun) {
    OneBrick m(cube(1.0));
    struct Case {
        const char* name;
        std::array<int, 4> nodes;
        const char* message;
    };
    const Case cases[] = {{"a node of another element", {101, 102, 103, 999}, "does not belong to element"},
                          {"four nodes across the brick", {101, 102, 107, 108}, "does not belong to elements surface"},
                          {"a node given twice", {101, 104, 104, 105}, "does not belong to elements surface"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.brick->zeroLoad();
        Vector data(16);
        for (int p = 0; p < 4; ++p) data(p) = c.nodes[p];
        ConsoleCapture capture;
        const Vector& F = m.brick->getSurfaceForceDeformingMotion(1.0, data);
        const int update = m.brick->update();
        capture.finish();
        double size = 0.0;
        for (int r = 0; r < 32; ++r) size += std::fabs(F(r));
        EXPECT_EQ(size, 0.0);
        EXPECT_EQ(update, -1);
        EXPECT_NE(capture.err.find(c.message), std::string::npos) << capture.err;
        EXPECT_EQ(m.brick->faceOf(c.nodes), -1);
    }
    // A new load application starts clean.
    m.brick->zeroLoad();
    EXPECT_EQ(m.brick->update(), 0);
    EXPECT_EQ(m.brick->faceOf({104, 108, 105, 101}), 0);
}

TEST(FluidBrick, MissingNodesAndNodesWithoutFourDofsAreRefusedWithoutEndingTheRun) {
    struct Case {
        const char* name;
        int dofs;
        bool missing;
        const char* message;
    };
    for (const Case& c : {Case{"missing node", 4, true, "node 6 does not exist: add the node before the element; the element is not made."},
                          Case{"three-DOF nodes", 3, false, "node 1 has 3 DOFs, where the element needs 4 at each node"}}) {
        SCOPED_TRACE(c.name);
        Domain domain;
        for (int a = 0; a < 8; ++a)
            if (!(c.missing && a == 5)) {
                const auto& n = Hex8Shape::natural[a];
                domain.addNode(new Node(1 + a, c.dofs, n[0], n[1], n[2]));
            }
        Brick brick(7, 1, 2, 3, 4, 5, 6, 7, 8, 1000.0, 1.2, 1.0);
        ConsoleCapture capture;
        const int result = brick.attachNodes(&domain);
        capture.finish();
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(brick.isAttached());
        EXPECT_NE(capture.err.find(c.message), std::string::npos) << capture.err;
    }
}

// Water at or below the air's density is refused naming both: 1*kg/m^3 (1
// g/cm^3 typed as kg/m^3) made every pressure 1000 times too small.
TEST(FluidBrick, NegativeDensitiesWaterNotHeavierThanAirAndAlphaOutsideZeroToOneAreRefusedNamingTheValue) {
    struct Case {
        double rho_w, rho_a, alpha;
        bool valid;
        const char* named;
    };
    const Case cases[] = {{1000, 1.2, 1.0, true, ""},     {1000, 1.2, 0.0, true, ""},
                          {-1000, 1.2, 1.0, false, "rho_w = -1000"}, {1000, -1.2, 0.5, false, "rho_a = -1.2"},
                          {1000, 1.2, 1.5, false, "alpha = 1.5"},   {1000, 1.2, -0.1, false, "alpha = -0.1"},
                          {1, 1.2, 1.0, false, "rho_w must be above the air density rho_a (1.2 kg/m^3) (rho_w = 1 kg/m^3): water is about 1000"},
                          {1.2, 1.2, 0.5, false, "rho_w must be above the air density rho_a (1.2 kg/m^3) (rho_w = 1.2 kg/m^3)"},
                          {0, 0, 1.0, false, "rho_w must be above the air density rho_a (0 kg/m^3) (rho_w = 0 kg/m^3)"},
                          {1.3, 1.2, 1.0, true, ""}};
    for (const Case& c : cases) {
        ConsoleCapture capture;
        const bool valid = Brick::parametersValid(c.rho_w, c.rho_a, c.alpha, "test", 9);
        capture.finish();
        EXPECT_EQ(valid, c.valid) << c.named;
        EXPECT_NE(capture.err.find(c.named), std::string::npos) << capture.err;
        // A refusal names the element, gives why after the value, and ends saying the element is not made.
        if (!c.valid) {
            for (const char* part : {"Error: (test) Element 9: ", "): ", "; the element is not made."})
                EXPECT_NE(capture.err.find(part), std::string::npos) << part << "\n" << capture.err;
        }
    }
}

TEST(FluidBrick, RecordRebuildsTheElementAndItsMatrices) {
    OneBrick m(frustum, 998.0, 1.25, 0.35);
    auto back = quietly([&] { return restoredThroughFile(*m.brick, "fluid_brick_record"); });
    ASSERT_NE(back, nullptr);
    auto* restored = dynamic_cast<Brick*>(back.get());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->getTag(), 1);
    EXPECT_EQ(restored->getRhoW(), 998.0);
    EXPECT_EQ(restored->getRhoA(), 1.25);
    EXPECT_EQ(restored->getAlpha(), 0.35);
    for (int a = 0; a < 8; ++a) EXPECT_EQ(back->getExternalNodes()(a), 101 + a);
    ASSERT_EQ(restored->attachNodes(&m.domain), 0);
    ConsoleCapture quiet;
    const Matrix K = m.brick->getTangentStiff();
    const Matrix& K2 = restored->getTangentStiff();
    const Matrix M = m.brick->getMass();
    const Matrix& M2 = restored->getMass();
    for (int r = 0; r < 32; ++r)
        for (int k = 0; k < 32; ++k) {
            EXPECT_EQ(K2(r, k), K(r, k));
            EXPECT_EQ(M2(r, k), M(r, k));
        }
}

// A record read into an empty brick writes the same bytes again; cut short,
// or holding densities that make no brick, it is refused by a brick of other
// densities, which keeps what it had.
TEST(FluidBrick, RecordReadWholeWritesTheSameBytesAndCutShortChangesNothing) {
    OneBrick writer(frustum, 998.0, 1.25, 0.35), reader(natural), refused(natural, -1.0, 1.25, 0.35);
    Brick fresh;
    record_checks::expectRecordHolds<Element>(*writer.brick, fresh, *reader.brick, "FluidBrick");
    const std::string file = record_checks::scratch("fluid_brick_refused");
    const std::string negative = record_checks::recordOf(*refused.brick, file);
    const std::string before = record_checks::recordOf(*reader.brick, file);
    std::ofstream(file, std::ios::binary) << negative;
    const std::string said = capturedOutput([&] {
        Serialization_input_Channel in(file);
        EXPECT_LT(reader.brick->receiveSelf(3, in, the_serialize_broker), 0);
    });
    EXPECT_NE(said.find("rho_w must not be negative (rho_w = -1 kg/m^3): "), std::string::npos) << said;
    EXPECT_EQ(record_checks::recordOf(*reader.brick, file), before);
}

TEST(FluidBrick, LoadTypesItDoesNotTakeAreRefusedAndAnInterfaceLoadActsUntilRemoved) {
    OneBrick m(cube(1.0));
    ID element(1);
    element(0) = 1;
    // A self weight gives Q; the resisting force at rest is -Q.
    Vector g(3);
    g(2) = -9.81;
    ElementSelfWeight weight(5, element, g);
    ConsoleCapture quiet;
    ASSERT_EQ(m.brick->addLoad(&weight, 1.0), 0);
    const Vector minusQ = m.brick->getResistingForce();
    const Vector& body = m.brick->getBodyForce(1.0, g);
    for (int r = 0; r < 32; ++r) EXPECT_NEAR(minusQ(r), -body(r), 1e-12);
    // An interface load on the top face, its nodes accelerating upward: the
    // face force joins every resisting force, once, however often it is
    // registered, and not after the load is gone.
    auto* implicit = new BrickSurfaceLoadImplicitSolidFluidInterface(6, element, 101, 102, 103, 104);
    implicit->setDomain(&m.domain);
    Vector a(4);
    a(2) = 2.0;
    for (int n = 101; n <= 104; ++n) m.domain.getNode(n)->setTrialAccel(a);
    implicit->applyLoad(1.0);
    implicit->applyLoad(1.0);
    const Vector P = m.brick->getResistingForce();
    const double rho = 0.7 * 1000.0 + 0.3 * 1.2;
    double top = 0.0;
    for (int n = 0; n < 4; ++n) top += P(4 * n + 3) - minusQ(4 * n + 3);
    EXPECT_NEAR(top, rho * 2.0 * 1.0, 1e-10);
    m.brick->zeroLoad();
    const Vector stillThere = m.brick->getResistingForce();
    EXPECT_NEAR(stillThere(3) + stillThere(7) + stillThere(11) + stillThere(15), rho * 2.0, 1e-10);
    delete implicit;
    const Vector& gone = m.brick->getResistingForce();
    for (int r = 0; r < 32; ++r) EXPECT_EQ(gone(r), 0.0);
    quiet.finish();
    for (int unknown : {50000, 60000, 90000}) {
        struct Other : ElementalLoad {
            explicit Other(int type) : ElementalLoad(9, type) {}
            const Vector& getData(int& type, double) override {
                type = getClassTag();
                return data;
            }
            void Print(std::ostream&, int) override {}
            Vector data{16};
        } other(unknown);
        ConsoleCapture capture;
        EXPECT_EQ(m.brick->addLoad(&other, 1.0), -1);
        capture.finish();
        EXPECT_NE(capture.err.find("load type " + std::to_string(unknown)), std::string::npos);
    }
}

// An interface load on a face adds to the mass, on that face's pressure rows
// and displacement columns, the derivative of its face force with respect to
// the nodes' accelerations: the mass times any accelerations gives the face
// force those accelerations give, a uniform motion m the flux rho m . A
// through the face; the displacement rows keep rho Ms but for the face's
// nodes, whose inertia the solid takes through the pressure (none of the
// brick's own), and a removed load takes its part away.
TEST(FluidBrick, InterfaceLoadAddsTheDerivativeOfItsFaceForceToTheMass) {
    const double rho = 0.7 * 1000.0 + 0.3 * 1.2;
    OneBrick m(frustum);
    const Point inside = m.centre();
    ID element(1);
    element(0) = 1;
    const Matrix plain = m.brick->getMass();
    const Point uniform{0.4, -1.1, 2.5};
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        const int* nodes = Hex8Shape::faceNode[f];
        auto* implicit = new BrickSurfaceLoadImplicitSolidFluidInterface(6, element, 101 + nodes[2], 101 + nodes[3],
                                                                         101 + nodes[0], 101 + nodes[1]);
        implicit->setDomain(&m.domain);
        for (int linear = 0; linear < 2; ++linear) {
            // Accelerations at every node, uniform or varying node by node.
            Vector a(32);
            for (int n = 0; n < 8; ++n) {
                Vector node(4);
                for (int c = 0; c < 3; ++c) node(c) = uniform[c] + linear * (0.3 * n - 0.2 * c + 0.1 * n * c);
                node(3) = 7.0;  // a pressure's acceleration moves nothing
                m.domain.getNode(101 + n)->setTrialAccel(node);
                for (int d = 0; d < 4; ++d) a(4 * n + d) = node(d);
            }
            implicit->applyLoad(1.0);
            const Matrix M = m.brick->getMass();
            const Vector P = m.brick->getResistingForce();
            Vector Ma(32);
            Ma.addMatrixVector(0.0, M, a, 1.0);
            double sum = 0.0;
            for (int r = 0; r < 32; ++r) {
                if (r % 4 == 3) {
                    EXPECT_NEAR(Ma(r), P(r), 1e-11 * rho) << r;
                    sum += Ma(r);
                } else {
                    const bool onFace = std::count(nodes, nodes + 4, r / 4) > 0;
                    for (int k = 0; k < 32; ++k) EXPECT_EQ(M(r, k), onFace ? 0.0 : plain(r, k)) << r << " " << k;
                }
            }
            if (linear == 0) {
                std::array<Point, 4> corners;
                for (int k = 0; k < 4; ++k) corners[k] = m.x[nodes[k]];
                const FlatFace face = flatFace(corners, inside);
                double flux = 0.0;
                for (int c = 0; c < 3; ++c) flux += rho * uniform[c] * face.areaVector[c];
                EXPECT_NEAR(sum, flux, 1e-11 * rho * 10);
            }
        }
        delete implicit;
        const Matrix gone = m.brick->getMass();
        for (int r = 0; r < 32; ++r)
            for (int k = 0; k < 32; ++k) EXPECT_EQ(gone(r, k), plain(r, k));
    }
}

// The nodes of a face with an interface load move with a solid, which takes
// the water's pressure on the face: their displacement rows carry the face's
// force -int p n dA, for a pressure linear in the position -p(centroid) A
// (the face's bilinear interpolation reproduces it), where the brick's own
// rows -Q p add the pressure's gradient over the brick (for p = p0 + g . x,
// the force on the face nodes was short of that by the brick's share of the
// water beside it). The other nodes keep the brick's rows; the tangent gives
// the same force, and the inertia force the mass's displacement rows, none
// on the face's nodes.
TEST(FluidBrick, InterfaceFaceNodesTakeTheFacePressureForceAlone) {
    OneBrick m(frustum);
    const Point inside = m.centre();
    ID element(1);
    element(0) = 1;
    const double p0 = 4.0e4;
    const Point g{-900.0, 350.0, -9810.0};
    auto pressure = [&](const Point& x) { return p0 + g[0] * x[0] + g[1] * x[1] + g[2] * x[2]; };
    Vector U(32), a(32);
    for (int n = 0; n < 8; ++n) {
        Vector u(4), acc(4);
        for (int c = 0; c < 3; ++c) {
            u(c) = 1e-3 * (n + 1) * (c - 1);
            acc(c) = 0.2 * n - 0.5 * c + 0.1;
        }
        u(3) = pressure(m.x[n]);
        m.domain.getNode(101 + n)->setTrialDisp(u);
        m.domain.getNode(101 + n)->setTrialAccel(acc);
        for (int d = 0; d < 4; ++d) {
            U(4 * n + d) = u(d);
            a(4 * n + d) = acc(d);
        }
    }
    const Vector plain = m.brick->getResistingForce();
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        const int* nodes = Hex8Shape::faceNode[f];
        auto* implicit = new BrickSurfaceLoadImplicitSolidFluidInterface(6, element, 101 + nodes[1], 101 + nodes[2],
                                                                         101 + nodes[3], 101 + nodes[0]);
        implicit->setDomain(&m.domain);
        implicit->applyLoad(1.0);
        std::array<Point, 4> corners;
        for (int k = 0; k < 4; ++k) corners[k] = m.x[nodes[k]];
        const FlatFace face = flatFace(corners, inside);
        const Vector P = m.brick->getResistingForce();
        const Matrix K = m.brick->getTangentStiff();
        const Matrix Mass = m.brick->getMass();
        const Vector Pa = m.brick->getResistingForceIncInertia();
        Vector KU(32), Ma(32);
        KU.addMatrixVector(0.0, K, U, 1.0);
        Ma.addMatrixVector(0.0, Mass, a, 1.0);
        const double scale = std::abs(p0) * 10.0;
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += P(4 * nodes[k] + c);
            EXPECT_NEAR(sum, -pressure(face.centroid) * face.areaVector[c], 1e-10 * scale) << "direction " << c;
        }
        for (int r = 0; r < 32; ++r) {
            const bool onFace = std::count(nodes, nodes + 4, r / 4) > 0;
            if (r % 4 == 3) continue;
            if (onFace) {
                EXPECT_EQ(Pa(r), P(r)) << r;
            } else {
                EXPECT_NEAR(P(r), plain(r), 1e-12 * scale) << r;
            }
            EXPECT_NEAR(KU(r), P(r), 1e-12 * scale) << r;
            EXPECT_NEAR(Pa(r) - P(r), Ma(r), 1e-12 * scale) << r;
        }
        delete implicit;
        const Vector gone = m.brick->getResistingForce();
        for (int r = 0; r < 32; ++r) EXPECT_NEAR(gone(r), plain(r), 1e-12 * scale) << r;
    }
}

// Two fluid bricks of different size and trial state formed in turn with one
// work give what each gives alone; each mass is its own rho V on each
// displacement direction and, with no load, each force is its K u.
// The fluid brick's damping, none, is the derivative of its force with
// inertia in the velocities, whatever damping factors it is given (it says
// it leaves them out).
TEST(FluidBrick, DampingIsTheDerivativeOfTheForceInTheVelocities) {
    for (bool factors : {false, true}) {
        SCOPED_TRACE(factors ? "Rayleigh factors given" : "no damping factors");
        OneBrick one(cube(1.5));
        for (int a = 0; a < 8; ++a) {
            Vector u(4), v(4), acc(4);
            for (int d = 0; d < 4; ++d) {
                u(d) = 1e-3 * std::sin(1.0 + a + d) + (d == 3 ? 10.0 * a : 0.0);
                v(d) = 0.1 * std::cos(2.0 * a - d);
                acc(d) = std::sin(0.5 * a + 3.0 * d);
            }
            Node& node = *one.domain.getNode(101 + a);
            node.setTrialDisp(u);
            node.setTrialVel(v);
            node.setTrialAccel(acc);
        }
        if (factors) {
            ASSERT_EQ(one.brick->setDampingFactors(0.7, 2e-3, 0.0, 0.0, "Initial_Stiffness", "Rayleigh"), 0);
            EXPECT_NE(one.brick->dampingInPlaceOfFactors(), nullptr);
        }
        ConsoleCapture quiet;
        damping_quotient::expectDampingIsTheVelocityDerivative(*one.brick);
        quiet.finish();
    }
}

TEST(FluidBrick, TwoBricksFormedInTurnGiveWhatEachGivesAlone) {
    const double edges[2] = {1.0, 2.5};
    OneBrick small(cube(edges[0])), large(cube(edges[1], {4.0, 0.0, -1.0}));
    OneBrick* bricks[2] = {&small, &large};
    for (int e = 0; e < 2; ++e)
        for (int a = 0; a < 8; ++a) {
            Vector u(4);
            for (int d = 0; d < 4; ++d) u(d) = 1e-3 * (e + 1) * (a + 1) * (d % 2 == 0 ? 1.0 : -0.5) + (d == 3 ? 10.0 * a : 0.0);
            bricks[e]->domain.getNode(101 + a)->setTrialDisp(u);
        }
    ConsoleCapture quiet;
    const auto [first, second] = formed_in_turn::expectFormedInTurnAsAlone(*small.brick, *large.brick);
    quiet.finish();
    const double rho = 0.7 * 1000.0 + 0.3 * 1.2;
    const formed_in_turn::Formed* formed[2] = {&first, &second};
    for (int e = 0; e < 2; ++e) {
        const Matrix& M = formed[e]->M;
        const double V = edges[e] * edges[e] * edges[e];
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int a = 0; a < 8; ++a)
                for (int b = 0; b < 8; ++b) sum += M(4 * a + c, 4 * b + c);
            EXPECT_NEAR(sum, rho * V, 1e-9 * rho * V) << "brick " << e << ", direction " << c;
        }
        Vector u(32);
        for (int a = 0; a < 8; ++a) {
            const Vector& d = bricks[e]->domain.getNode(101 + a)->getTrialDisp();
            for (int k = 0; k < 4; ++k) u(4 * a + k) = d(k);
        }
        Vector Ku(32);
        Ku.addMatrixVector(0.0, formed[e]->K, u, 1.0);
        for (int r = 0; r < 32; ++r) EXPECT_NEAR(formed[e]->F(r), Ku(r), 1e-9 * (1.0 + std::fabs(Ku(r)))) << r;
    }
}

// Each face-motion load hands over its own data: a second load's getData
// leaves what the first handed over as it was.
TEST(FluidFaceLoads, EachLoadHandsOverDataOfItsOwn) {
    ID elements(1);
    elements(0) = 1;
    BrickSurfaceLoadFluidDeformingMotion first(1, elements, 101, 102, 103, 104);
    BrickSurfaceLoadFluidDeformingMotion second(2, elements, 105, 106, 107, 108);
    BrickSurfaceLoadImplicitSolidFluidInterface third(3, elements, 104, 103, 107, 108);
    int type = 0;
    const Vector& a = first.getData(type, 1.0);
    second.getData(type, 1.0);
    third.getData(type, 1.0);
    ASSERT_EQ(a.size(), 16);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a(i), 101 + i);
}

}  // namespace
