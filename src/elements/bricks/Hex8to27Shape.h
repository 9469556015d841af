#ifndef VESK_ELEMENTS_BRICKS_HEX8TO27SHAPE_H
#define VESK_ELEMENTS_BRICKS_HEX8TO27SHAPE_H

#include <cstdint>

#include "elements/bricks/Hex27Shape.h"

// Node set of the variable-node brick: the 27 positions of Hex27Positions,
// each holding a node or not, as the bits of a mask say (bit k for position
// k). Every position has a base function: the trilinear function at a corner,
// the twenty-node mid-side function at an edge, the triquadratic Lagrange
// function at the centre and the face centres. A present position's function
// is its base function less fixed shares of the functions of the present
// positions around it: an edge loses half of each of its two face centres and
// a quarter of the centre, a corner half of each of its three edges, a quarter
// of each of its three face centres and an eighth of the centre. An absent
// position's function is zero.
//
// With all 27 positions present these are the triquadratic Lagrange
// functions; with the 8 corners alone the trilinear functions; with the 8
// corners and the 12 edges the twenty-node serendipity functions. The
// functions of the present positions add up to 1 only when all 8 corners are
// present, which the brick therefore requires.
struct Hex8to27Shape : Hex27Positions {
    static constexpr bool variableNodes = true;
    using Mask = std::uint32_t;
    static constexpr Mask allPositions = (Mask(1) << nodes) - 1;
    static constexpr Mask cornerPositions = (Mask(1) << corners) - 1;

    // The three edges and the three face centres that correct a corner, and
    // the two face centres that correct an edge.
    static constexpr int cornerEdges[corners][3] = {{8, 11, 16},  {8, 9, 17},   {9, 10, 18},  {10, 11, 19},
                                                    {12, 15, 16}, {12, 13, 17}, {13, 14, 18}, {14, 15, 19}};
    static constexpr int cornerFaces[corners][3] = {{21, 24, 25}, {21, 22, 25}, {22, 23, 25}, {23, 24, 25},
                                                    {21, 24, 26}, {21, 22, 26}, {22, 23, 26}, {23, 24, 26}};
    static constexpr int edgeFaces[12][2] = {{21, 25}, {22, 25}, {23, 25}, {24, 25}, {21, 26}, {22, 26},
                                             {23, 26}, {24, 26}, {21, 24}, {21, 22}, {22, 23}, {23, 24}};
    static constexpr int centre = 20;

    static constexpr bool present(Mask mask, int k) { return (mask >> k) & 1u; }

    // The functions of the positions at (r, s, t): v[k][0] the value, v[k][1..3]
    // its derivatives by r, s and t.
    static void evaluate(double r, double s, double t, Mask mask, double (*v)[4]) {
        using quad_face_detail::lagrange;
        using quad_face_detail::lagrangeDerivative;
        const double x[3] = {r, s, t};
        // Base functions: products of one factor per direction.
        for (int k = 0; k < nodes; ++k) {
            double f[3], df[3];
            const double scale = k < corners ? 0.125 : (k < centre ? 0.25 : 1.0);
            for (int q = 0; q < 3; ++q) {
                const double c = natural[k][q];
                if (k >= centre) {
                    f[q] = lagrange(c, x[q]);
                    df[q] = lagrangeDerivative(c, x[q]);
                } else {
                    f[q] = c == 0 ? 1 - x[q] * x[q] : 1 + c * x[q];
                    df[q] = c == 0 ? -2 * x[q] : c;
                }
            }
            const double e = present(mask, k) ? scale : 0.0;
            v[k][0] = e * f[0] * f[1] * f[2];
            v[k][1] = e * df[0] * f[1] * f[2];
            v[k][2] = e * f[0] * df[1] * f[2];
            v[k][3] = e * f[0] * f[1] * df[2];
        }
        // Edges, from the final face and centre functions.
        for (int k = corners; k < centre; ++k) {
            if (!present(mask, k)) continue;
            const int* f = edgeFaces[k - corners];
            for (int c = 0; c < 4; ++c) v[k][c] -= 0.5 * (v[f[0]][c] + v[f[1]][c]) + 0.25 * v[centre][c];
        }
        // Corners, from the final edge, face and centre functions.
        for (int k = 0; k < corners; ++k) {
            const int* a = cornerEdges[k];
            const int* f = cornerFaces[k];
            for (int c = 0; c < 4; ++c)
                v[k][c] -= 0.5 * (v[a[0]][c] + v[a[1]][c] + v[a[2]][c]) + 0.25 * (v[f[0]][c] + v[f[1]][c] + v[f[2]][c]) +
                           0.125 * v[centre][c];
        }
    }

    static void values(double r, double s, double t, Mask mask, double* N) {
        double v[nodes][4];
        evaluate(r, s, t, mask, v);
        for (int k = 0; k < nodes; ++k) N[k] = v[k][0];
    }
    static void derivatives(double r, double s, double t, Mask mask, double (*dN)[3]) {
        double v[nodes][4];
        evaluate(r, s, t, mask, v);
        for (int k = 0; k < nodes; ++k)
            for (int q = 0; q < 3; ++q) dN[k][q] = v[k][q + 1];
    }
};

#endif
