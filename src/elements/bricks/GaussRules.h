#ifndef VESK_ELEMENTS_BRICKS_GAUSSRULES_H
#define VESK_ELEMENTS_BRICKS_GAUSSRULES_H

#include "numerics/Matrix.h"

// Gauss-Legendre rules on [-1, 1] with 1 to 6 points, written to 15
// significant digits. Entry (n, i), i = 1 to n, of the 7x7 tables is the
// i-th abscissa (ascending) of the n-point rule, respectively its weight;
// row 0, column 0 and entries past n are 0.
const Matrix& gaussLegendreAbscissae();
const Matrix& gaussLegendreWeights();

namespace gauss_detail {
// The same values as constants, for the tensor-product rules below.
inline constexpr double abscissa[7][7] = {
    {},
    {0, 0.0},
    {0, -0.577350269189626, 0.577350269189626},
    {0, -0.774596669241483, 0.0, 0.774596669241483},
    {0, -0.861136311594053, -0.339981043584856, 0.339981043584856, 0.861136311594053},
    {0, -0.906179845938664, -0.538469310105683, 0.0, 0.538469310105683, 0.906179845938664},
    {0, -0.932469514203152, -0.661209386466265, -0.238619186083197, 0.238619186083197, 0.661209386466265,
     0.932469514203152}};
inline constexpr double weight[7][7] = {
    {},
    {0, 2.0},
    {0, 1.0, 1.0},
    {0, 0.555555555555556, 0.888888888888889, 0.555555555555556},
    {0, 0.347854845137454, 0.652145154862546, 0.652145154862546, 0.347854845137454},
    {0, 0.236926885056189, 0.478628670499366, 0.568888888888889, 0.478628670499366, 0.236926885056189},
    {0, 0.17132449237917, 0.360761573048139, 0.467913934572691, 0.467913934572691, 0.360761573048139,
     0.17132449237917}};
}  // namespace gauss_detail

// Tensor-product rule of Order points per direction over the cube: point
// g = (i * Order + j) * Order + k takes abscissa i in r, j in s and k in t
// (t varies fastest).
template <int Order>
struct GaussRule {
    static_assert(Order >= 1 && Order <= 6, "Gauss rules have 1 to 6 points per direction");
    static constexpr int order = Order;
    static constexpr int points = Order * Order * Order;

    // Point index along direction q (0 r, 1 s, 2 t) of point g.
    static constexpr int along(int g, int q) {
        return q == 0 ? g / (Order * Order) : (q == 1 ? (g / Order) % Order : g % Order);
    }
    static constexpr double coordinate(int g, int q) { return gauss_detail::abscissa[Order][along(g, q) + 1]; }
    static constexpr double weight(int g, int q) { return gauss_detail::weight[Order][along(g, q) + 1]; }
    static constexpr double weight(int g) { return weight(g, 0) * weight(g, 1) * weight(g, 2); }
};

// Tensor-product rule of Order points per direction over the square, for the
// faces: point g = i * Order + j takes abscissa i in xi and j in eta.
template <int Order>
struct FaceGaussRule {
    static_assert(Order >= 1 && Order <= 6, "Gauss rules have 1 to 6 points per direction");
    static constexpr int points = Order * Order;

    static constexpr int along(int g, int q) { return q == 0 ? g / Order : g % Order; }
    static constexpr double coordinate(int g, int q) { return gauss_detail::abscissa[Order][along(g, q) + 1]; }
    static constexpr double weight(int g) {
        return gauss_detail::weight[Order][along(g, 0) + 1] * gauss_detail::weight[Order][along(g, 1) + 1];
    }
};

#endif
