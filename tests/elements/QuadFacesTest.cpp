#include <gtest/gtest.h>

#include <cmath>

#include "elements/bricks/GaussRules.h"
#include "elements/bricks/QuadFaces.h"

namespace {

// Checks a face type against what every Lagrange-type face must satisfy:
// each function is 1 at its own node and 0 at the others, the functions sum
// to 1 and their derivatives to 0 anywhere, the derivatives match central
// differences of the values, and the face rule integrates the bilinear
// map of a parallelogram to its area and x^2 over the unit square exactly.
template <class Face>
void checkFace() {
    SCOPED_TRACE(Face::nodes);
    double N[Face::nodes], dN[Face::nodes][2];
    for (int k = 0; k < Face::nodes; ++k) {
        Face::values(quad_face_detail::natural[k][0], quad_face_detail::natural[k][1], N);
        for (int j = 0; j < Face::nodes; ++j) EXPECT_NEAR(N[j], j == k ? 1.0 : 0.0, 1e-15) << k << " " << j;
    }
    const double points[3][2] = {{0.3, -0.7}, {-0.55, 0.2}, {0.9, 0.95}};
    const double h = 1e-6;
    for (const auto& p : points) {
        Face::values(p[0], p[1], N);
        Face::derivatives(p[0], p[1], dN);
        double sum = 0.0, dsum[2] = {0.0, 0.0};
        for (int k = 0; k < Face::nodes; ++k) {
            sum += N[k];
            dsum[0] += dN[k][0];
            dsum[1] += dN[k][1];
        }
        EXPECT_NEAR(sum, 1.0, 1e-14);
        EXPECT_NEAR(dsum[0], 0.0, 1e-14);
        EXPECT_NEAR(dsum[1], 0.0, 1e-14);
        double plus[Face::nodes], minus[Face::nodes];
        for (int q = 0; q < 2; ++q) {
            Face::values(p[0] + (q == 0 ? h : 0), p[1] + (q == 1 ? h : 0), plus);
            Face::values(p[0] - (q == 0 ? h : 0), p[1] - (q == 1 ? h : 0), minus);
            for (int k = 0; k < Face::nodes; ++k) EXPECT_NEAR(dN[k][q], (plus[k] - minus[k]) / (2 * h), 1e-8);
        }
    }
    // Face nodes placed on the map x = 2 xi + 0.5 eta, y = 1.5 eta (a
    // parallelogram of area 4 * 2 * 1.5 = 12): the face Jacobian integrates
    // to the area; x^2 over it integrates exactly.
    using Rule = FaceGaussRule<Face::gaussOrder>;
    double area = 0.0, x2 = 0.0;
    for (int g = 0; g < Rule::points; ++g) {
        const double xi = Rule::coordinate(g, 0), eta = Rule::coordinate(g, 1);
        Face::values(xi, eta, N);
        Face::derivatives(xi, eta, dN);
        double x = 0.0, dx[2] = {0, 0}, dy[2] = {0, 0};
        for (int k = 0; k < Face::nodes; ++k) {
            const double X = 2 * quad_face_detail::natural[k][0] + 0.5 * quad_face_detail::natural[k][1];
            const double Y = 1.5 * quad_face_detail::natural[k][1];
            x += N[k] * X;
            for (int q = 0; q < 2; ++q) {
                dx[q] += dN[k][q] * X;
                dy[q] += dN[k][q] * Y;
            }
        }
        const double J = dx[0] * dy[1] - dx[1] * dy[0];
        area += Rule::weight(g) * J;
        x2 += Rule::weight(g) * J * x * x;
    }
    EXPECT_NEAR(area, 12.0, 1e-13);
    // x^2 over the parallelogram: J = 3 times the integral over [-1,1]^2 of
    // (2 xi + 0.5 eta)^2 = 4 (2/3)(2) + 0.25 (2)(2/3) = 17/3, so 17.
    EXPECT_NEAR(x2, 17.0, 1e-12);
}

}  // namespace

TEST(QuadFaces, EachFaceTypeInterpolatesAndIntegrates) {
    checkFace<QuadFace4>();
    checkFace<QuadFace8>();
    checkFace<QuadFace9>();
}

// The face of the variable-node brick: with all nine positions, with the
// corners and mid-sides and with the corners alone it is the nine-, eight-
// and four-node face; with any other set of present positions holding the
// corners, each function is 1 at its own position and 0 at the other present
// ones, the functions add up to 1, an absent position's function is 0, and
// the derivatives are those of the values (central differences).
TEST(QuadFaces, VariableFaceIsTheFixedFacesAndInterpolatesOnAnySetOfPositions) {
    const double points[3][2] = {{0.3, -0.7}, {-0.55, 0.2}, {0.9, 0.95}};
    auto expectSame = [&](unsigned present, auto fixed) {
        using Fixed = decltype(fixed);
        const QuadFace4to9 face{present};
        for (const auto& p : points) {
            double N[9], dN[9][2], M[Fixed::nodes], dM[Fixed::nodes][2];
            face.values(p[0], p[1], N);
            face.derivatives(p[0], p[1], dN);
            Fixed::values(p[0], p[1], M);
            Fixed::derivatives(p[0], p[1], dM);
            for (int k = 0; k < 9; ++k) {
                const bool there = k < Fixed::nodes;
                EXPECT_NEAR(N[k], there ? M[k] : 0.0, 1e-15) << present << " " << k;
                EXPECT_NEAR(dN[k][0], there ? dM[k][0] : 0.0, 1e-14) << present << " " << k;
                EXPECT_NEAR(dN[k][1], there ? dM[k][1] : 0.0, 1e-14) << present << " " << k;
            }
        }
    };
    expectSame(0x1FFu, QuadFace9{});
    expectSame(0x0FFu, QuadFace8{});
    expectSame(0x00Fu, QuadFace4{});

    const unsigned partial[] = {0x01Fu, 0x03Fu, 0x07Fu, 0x11Fu, 0x15Fu, 0x1AFu};
    const double h = 1e-6;
    for (const unsigned present : partial) {
        SCOPED_TRACE(present);
        const QuadFace4to9 face{present};
        double N[9], dN[9][2], plus[9], minus[9];
        for (int k = 0; k < 9; ++k) {
            if (!face.has(k)) continue;
            face.values(quad_face_detail::natural[k][0], quad_face_detail::natural[k][1], N);
            for (int j = 0; j < 9; ++j)
                if (face.has(j)) {
                    EXPECT_NEAR(N[j], j == k ? 1.0 : 0.0, 1e-15) << k << " " << j;
                }
        }
        for (const auto& p : points) {
            face.values(p[0], p[1], N);
            face.derivatives(p[0], p[1], dN);
            double sum = 0.0;
            for (int k = 0; k < 9; ++k) {
                sum += N[k];
                if (!face.has(k)) {
                    EXPECT_EQ(N[k], 0.0);
                    EXPECT_EQ(dN[k][0], 0.0);
                    EXPECT_EQ(dN[k][1], 0.0);
                }
            }
            EXPECT_NEAR(sum, 1.0, 1e-14);
            for (int q = 0; q < 2; ++q) {
                face.values(p[0] + (q == 0 ? h : 0), p[1] + (q == 1 ? h : 0), plus);
                face.values(p[0] - (q == 0 ? h : 0), p[1] - (q == 1 ? h : 0), minus);
                for (int k = 0; k < 9; ++k) EXPECT_NEAR(dN[k][q], (plus[k] - minus[k]) / (2 * h), 1e-8);
            }
        }
    }
}
