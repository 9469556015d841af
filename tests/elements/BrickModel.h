#ifndef VESK_TESTS_ELEMENTS_BRICKMODEL_H
#define VESK_TESTS_ELEMENTS_BRICKMODEL_H

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

#include "../domain/record_checks.h"
#include "domain/Domain.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/ElementSelfWeight.h"
#include "domain/Node.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/EightNodeBrickST.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/nd/ElasticIsotropic3DST.h"

using Coords8 = std::array<std::array<double, 3>, 8>;

// The record checks of a brick whose matrices are formed: the writer (whose
// tag is 1) takes its self weight and commits, and its record must hold
// against an empty brick of its class and the reader (record_checks.h).
inline void expectLoadedBrickRecordHolds(Element& writer, Element& reader, const std::string& name) {
    ID elements(1);
    elements(0) = 1;
    Vector g(3);
    g(2) = -9.81;
    ElementSelfWeight weight(1, elements, g);
    ASSERT_EQ(writer.addLoad(&weight, 1.0), 0);
    ASSERT_EQ(writer.commitState(), 0);
    std::unique_ptr<Element> fresh(the_serialize_broker.getNewElement(writer.getClassTag()));
    ASSERT_NE(fresh, nullptr);
    record_checks::expectRecordHolds<Element>(writer, *fresh, reader, name);
}

// The cube [-1, 1]^3 with each node at its natural coordinates.
inline Coords8 naturalCube() {
    Coords8 x{};
    for (int a = 0; a < 8; ++a)
        for (int k = 0; k < 3; ++k) x[a][k] = Hex8Shape::natural[a][k];
    return x;
}

// A square frustum (bottom side 4 at z = -1, top side 2 at z = +1, height
// 2), sheared by x += 0.3 z and y -= 0.2 z and shifted: no two faces are
// parallel except top and bottom, and its volume is still
// h/3 (A1 + A2 + sqrt(A1 A2)) = 2/3 (16 + 4 + 8) = 56/3.
inline Coords8 shearedFrustum() {
    Coords8 x{};
    for (int a = 0; a < 8; ++a) {
        const double r = Hex8Shape::natural[a][0], s = Hex8Shape::natural[a][1], t = Hex8Shape::natural[a][2];
        const double half = t > 0 ? 1.0 : 2.0;
        x[a] = {r * half + 0.3 * t + 5.0, s * half - 0.2 * t - 1.0, t + 2.0};
    }
    return x;
}
inline constexpr double kFrustumVolume = 56.0 / 3.0;

// A linear displacement field u = c + B x with a general (non-symmetric) B,
// its strain sym(B) and Hooke's stress of that strain: the patch test's field.
namespace linear_patch {
inline constexpr double B[3][3] = {{1.0e-3, 4.0e-4, -2.0e-4}, {-1.0e-4, -6.0e-4, 3.0e-4}, {5.0e-4, 2.0e-4, 8.0e-4}};
inline std::array<double, 3> displacement(double x, double y, double z) {
    const double X[3] = {x, y, z};
    std::array<double, 3> u{0.01, -0.02, 0.03};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) u[i] += B[i][j] * X[j];
    return u;
}
inline double strain(int i, int j) { return 0.5 * (B[i][j] + B[j][i]); }
inline double stress(int i, int j, double E, double nu) {
    const double trace = B[0][0] + B[1][1] + B[2][2];
    return E / (1 + nu) * (strain(i, j) + (i == j ? nu / (1 - 2 * nu) * trace : 0.0));
}
}  // namespace linear_patch

// Element vector of a nodal field u(x) (three components) on the nodes 101
// to 108 of a model.
template <class Model, class F>
Vector nodalVector(Model& m, F u) {
    Vector v(24);
    for (int a = 0; a < 8; ++a) {
        const Vector& x = m.domain.getNode(101 + a)->getCrds();
        const std::array<double, 3> value = u(x(0), x(1), x(2));
        for (int k = 0; k < 3; ++k) v(3 * a + k) = value[k];
    }
    return v;
}

// Rigid-body mode `mode` at the point x: a unit translation along axis mode
// (0 to 2), or a small rotation about axis mode - 3 through the point
// (1, -2, 0.5).
inline std::array<double, 3> rigidMode(int mode, const std::array<double, 3>& x) {
    std::array<double, 3> v{};
    if (mode < 3) {
        v[mode] = 1.0;
    } else {
        const int q = mode - 3;
        const double d[3] = {x[0] - 1.0, x[1] + 2.0, x[2] - 0.5};
        v[(q + 1) % 3] = -d[(q + 2) % 3];
        v[(q + 2) % 3] = d[(q + 1) % 3];
    }
    return v;
}

// The largest magnitude of the entries.
inline double maxAbs(const Matrix& A) {
    double m = 0.0;
    for (int i = 0; i < A.rowCount(); ++i)
        for (int j = 0; j < A.columnCount(); ++j) m = std::max(m, std::fabs(A(i, j)));
    return m;
}
inline double maxAbs(const Vector& v) {
    double m = 0.0;
    for (int i = 0; i < v.size(); ++i) m = std::max(m, std::fabs(v(i)));
    return m;
}

// Applies to an element the self-weight of the acceleration (gx, gy, gz)
// with load factor `factor`; the element's addLoad result.
inline int addSelfWeight(Element& element, double gx, double gy, double gz, double factor = 1.0) {
    ID elements(1);
    elements(0) = element.getTag();
    Vector g(3);
    g(0) = gx;
    g(1) = gy;
    g(2) = gz;
    ElementSelfWeight weight(1, elements, g);
    return element.addLoad(&weight, factor);
}

// Adds a brick (read back from a record, say) to domain on nodes at rest at
// x, tags 101 to 108: false when the domain refuses it.
inline bool addOnNodesAtRest(Domain& domain, const Coords8& x, Element* brick) {
    for (int a = 0; a < 8; ++a) domain.addNode(new Node(101 + a, 3, x[a][0], x[a][1], x[a][2]));
    return domain.addElement(brick);
}

// The linear elastic material of a brick's material interface.
template <class Brick>
using ElasticMaterialOf = std::conditional_t<std::is_same_v<typename Brick::Material, NDMaterialST>,
                                             ElasticIsotropic3DST, ElasticIsotropic3DLT>;

// One brick on its own nodes (tags 101 to 108) in a Domain of its own, on
// the linear elastic material of E, nu and the density given, or on a
// material of another class made from the numbers given after made.
template <class Brick = EightNodeBrick, class Material = ElasticMaterialOf<Brick>>
struct BrickModel {
    static constexpr double E = 2.0e7, nu = 0.25, rho = 1800.0;
    struct Made {};
    static constexpr Made made{};

    explicit BrickModel(const Coords8& x, double density = rho, int elementTag = 1)
        : material(1, E, nu, density) {
        place(x, elementTag);
    }
    template <class... Numbers>
    BrickModel(const Coords8& x, Made, Numbers... numbers) : material(1, numbers...) {
        place(x, 1);
    }

    void place(const Coords8& x, int elementTag) {
        std::array<int, 8> tags{};
        for (int a = 0; a < 8; ++a) {
            tags[a] = 101 + a;
            domain.addNode(new Node(tags[a], 3, x[a][0], x[a][1], x[a][2]));
        }
        brick = new Brick(elementTag, tags, &material);
        domain.addElement(brick);
    }

    // Sets every node's trial displacement to u(x) and trial velocity to v.
    template <class Field>
    void impose(Field u) {
        for (int a = 0; a < 8; ++a) {
            Node* node = domain.getNode(101 + a);
            const Vector& x = node->getCrds();
            Vector d(3);
            const std::array<double, 3> value = u(x(0), x(1), x(2));
            for (int k = 0; k < 3; ++k) d(k) = value[k];
            node->setTrialDisp(d);
        }
    }

    // The nodes' trial displacements become their committed ones, from
    // which the next update's increments are measured.
    void commitNodes() {
        for (int a = 0; a < 8; ++a) domain.getNode(101 + a)->commitState();
    }

    Domain domain;
    Material material;
    Brick* brick = nullptr;
};

#endif
