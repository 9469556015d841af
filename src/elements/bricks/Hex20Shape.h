#ifndef VESK_ELEMENTS_BRICKS_HEX20SHAPE_H
#define VESK_ELEMENTS_BRICKS_HEX20SHAPE_H

#include "elements/bricks/QuadFaces.h"

// Node set of the twenty-node serendipity brick: natural coordinates of the
// nodes, the quadratic serendipity shape functions and their derivatives, and
// the six eight-node faces.
//
// Local nodes 0 to 7 are the corners, numbered as in the eight-node brick
// (0 to 3 the face t = +1 counter-clockwise seen from +t, starting at
// (+1, +1), 4 to 7 below them). Nodes 8 to 11 are the mid-sides of the top
// edges 0-1, 1-2, 2-3, 3-0, nodes 12 to 15 those of the bottom edges 4-5,
// 5-6, 6-7, 7-4, and nodes 16 to 19 those of the vertical edges 0-4, 1-5,
// 2-6, 3-7.
struct Hex20Shape {
    using Face = QuadFace8;
    static constexpr int nodes = 20;
    static constexpr int corners = 8;
    static constexpr int faces = 6;
    static constexpr int faceNodes = Face::nodes;
    // The most faces a node lies on.
    static constexpr int maxFacesPerNode = 3;

    // How a user lists the nodes, for messages.
    static constexpr const char* nodeOrder =
        "the eight corners as for the eight-node brick, then the mid-sides of the four top edges, of the four "
        "bottom edges and of the four vertical edges, each set following the corners";

    static constexpr double natural[nodes][3] = {
        {+1, +1, +1}, {-1, +1, +1}, {-1, -1, +1}, {+1, -1, +1}, {+1, +1, -1}, {-1, +1, -1}, {-1, -1, -1},
        {+1, -1, -1}, {0, +1, +1},  {-1, 0, +1},  {0, -1, +1},  {+1, 0, +1},  {0, +1, -1},  {-1, 0, -1},
        {0, -1, -1},  {+1, 0, -1},  {+1, +1, 0},  {-1, +1, 0},  {-1, -1, 0},  {+1, -1, 0}};

    // The three mid-side nodes on the edges that meet at each corner.
    static constexpr int cornerEdges[corners][3] = {{8, 11, 16},  {8, 9, 17},   {9, 10, 18},  {10, 11, 19},
                                                    {12, 15, 16}, {12, 13, 17}, {13, 14, 18}, {14, 15, 19}};

    // Face f: the four corners, then the four mid-sides, the mid-side k + 4
    // between corners k and k + 1 (the last between corners 3 and 0). With a
    // positive Jacobian the corners run counter-clockwise seen from outside
    // (faces r = +1, r = -1, s = +1, s = -1, t = +1, t = -1).
    static constexpr int faceNode[faces][faceNodes] = {
        {0, 3, 7, 4, 11, 19, 15, 16}, {1, 5, 6, 2, 17, 13, 18, 9},  {5, 1, 0, 4, 17, 8, 16, 12},
        {2, 6, 7, 3, 18, 14, 19, 10}, {1, 2, 3, 0, 9, 10, 11, 8},   {5, 4, 7, 6, 12, 15, 14, 13}};
    // For each node: the number of faces holding it, then those faces.
    static constexpr int nodeFaces[nodes][maxFacesPerNode + 1] = {
        {3, 0, 2, 4}, {3, 1, 2, 4}, {3, 1, 3, 4}, {3, 0, 3, 4}, {3, 0, 2, 5}, {3, 1, 2, 5}, {3, 1, 3, 5},
        {3, 0, 3, 5}, {2, 2, 4, 0}, {2, 1, 4, 0}, {2, 3, 4, 0}, {2, 0, 4, 0}, {2, 2, 5, 0}, {2, 1, 5, 0},
        {2, 3, 5, 0}, {2, 0, 5, 0}, {2, 0, 2, 0}, {2, 1, 2, 0}, {2, 1, 3, 0}, {2, 0, 3, 0}};

    // A mid-side node is quadratic along its edge and linear across:
    // N = (1 - x_q^2) times (1 + x_c x) over the two other directions, / 4,
    // with q its direction of natural coordinate 0. A corner is the trilinear
    // function, / 8, less half the mid-side functions of its three edges; that
    // is (1 + r_a r)(1 + s_a s)(1 + t_a t)(r_a r + s_a s + t_a t - 2) / 8.
    static void values(double r, double s, double t, double* N) {
        const double x[3] = {r, s, t};
        for (int a = corners; a < nodes; ++a) {
            double v = 0.25;
            for (int q = 0; q < 3; ++q) v *= natural[a][q] == 0 ? 1 - x[q] * x[q] : 1 + natural[a][q] * x[q];
            N[a] = v;
        }
        for (int a = 0; a < corners; ++a) {
            const int* e = cornerEdges[a];
            N[a] = (1 + natural[a][0] * r) * (1 + natural[a][1] * s) * (1 + natural[a][2] * t) / 8.0 -
                   0.5 * (N[e[0]] + N[e[1]] + N[e[2]]);
        }
    }

    // dN[a][q]: derivative of N[a] by r, s, t.
    static void derivatives(double r, double s, double t, double (*dN)[3]) {
        const double x[3] = {r, s, t};
        for (int a = 0; a < nodes; ++a) {
            const bool corner = a < corners;
            // The factor of direction q and its derivative.
            double f[3], df[3];
            for (int q = 0; q < 3; ++q) {
                const double c = natural[a][q];
                f[q] = c == 0 ? 1 - x[q] * x[q] : 1 + c * x[q];
                df[q] = c == 0 ? -2 * x[q] : c;
            }
            const double scale = corner ? 0.125 : 0.25;
            dN[a][0] = scale * df[0] * f[1] * f[2];
            dN[a][1] = scale * f[0] * df[1] * f[2];
            dN[a][2] = scale * f[0] * f[1] * df[2];
        }
        for (int a = 0; a < corners; ++a)
            for (int q = 0; q < 3; ++q) {
                const int* e = cornerEdges[a];
                dN[a][q] -= 0.5 * (dN[e[0]][q] + dN[e[1]][q] + dN[e[2]][q]);
            }
    }
};

#endif
