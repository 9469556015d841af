#ifndef VESK_ELEMENTS_BRICKS_HEX8SHAPE_H
#define VESK_ELEMENTS_BRICKS_HEX8SHAPE_H

#include "elements/bricks/QuadFaces.h"

// Node set of the trilinear eight-node brick: natural coordinates of the
// nodes, shape functions and their derivatives, and the six four-node faces.
//
// Local node a (0 to 7) sits at (r, s, t) = (+1,+1,+1), (-1,+1,+1),
// (-1,-1,+1), (+1,-1,+1), (+1,+1,-1), (-1,+1,-1), (-1,-1,-1), (+1,-1,-1):
// nodes 0 to 3 form the face t = +1 counter-clockwise seen from +t, nodes 4
// to 7 lie below them.
struct Hex8Shape {
    using Face = QuadFace4;
    static constexpr int nodes = 8;
    static constexpr int faces = 6;
    static constexpr int faceNodes = Face::nodes;
    // The most faces a node lies on.
    static constexpr int maxFacesPerNode = 3;

    // How a user lists the nodes, for messages.
    static constexpr const char* nodeOrder =
        "the four top nodes counter-clockwise seen from above, then the four bottom nodes in the same order";

    static constexpr double natural[nodes][3] = {{+1, +1, +1}, {-1, +1, +1}, {-1, -1, +1}, {+1, -1, +1},
                                                 {+1, +1, -1}, {-1, +1, -1}, {-1, -1, -1}, {+1, -1, -1}};

    // Face f: its local nodes in face order; with a positive Jacobian the order
    // runs counter-clockwise seen from outside (r = +1, r = -1, s = +1,
    // s = -1, t = +1, t = -1).
    static constexpr int faceNode[faces][faceNodes] = {{0, 3, 7, 4}, {1, 5, 6, 2}, {5, 1, 0, 4},
                                                       {2, 6, 7, 3}, {1, 2, 3, 0}, {5, 4, 7, 6}};
    // For each node: the number of faces holding it, then those faces.
    static constexpr int nodeFaces[nodes][maxFacesPerNode + 1] = {
        {3, 0, 2, 4}, {3, 1, 2, 4}, {3, 1, 3, 4}, {3, 0, 3, 4}, {3, 0, 2, 5}, {3, 1, 2, 5}, {3, 1, 3, 5}, {3, 0, 3, 5}};

    // N[a] = (1 + r_a r)(1 + s_a s)(1 + t_a t) / 8.
    static void values(double r, double s, double t, double* N) {
        for (int a = 0; a < nodes; ++a)
            N[a] = (1 + natural[a][0] * r) * (1 + natural[a][1] * s) * (1 + natural[a][2] * t) / 8.0;
    }

    // dN[a][q]: derivative of N[a] by r, s, t.
    static void derivatives(double r, double s, double t, double (*dN)[3]) {
        for (int a = 0; a < nodes; ++a) {
            const double ra = natural[a][0], sa = natural[a][1], ta = natural[a][2];
            dN[a][0] = ra * (1 + sa * s) * (1 + ta * t) / 8.0;
            dN[a][1] = sa * (1 + ra * r) * (1 + ta * t) / 8.0;
            dN[a][2] = ta * (1 + ra * r) * (1 + sa * s) / 8.0;
        }
    }
};

#endif
