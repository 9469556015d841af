#ifndef VESK_ELEMENTS_BEAMS_BEAMENDS_H
#define VESK_ELEMENTS_BEAMS_BEAMENDS_H

#include "transformations/Fixed3.h"

class Matrix;

// The local axes of a straight beam and the rigid joint offsets of its two
// ends: the element transformation T from the nodes' global DOFs to the
// ends' local ones. An end translation is R (t + theta x o) and an end
// rotation R theta, for the node's translation t, rotation theta and the
// offset o from node to end (global components).
//
// The DOFs are laid out in blocks of three, each the translations or the
// rotations of one node (node I first). T is block diagonal but for the
// offset blocks R W(o), W(o) theta = theta x o, which tie a node's rotations
// to the local translations of its end; the operations below run over the
// non-zero 3 x 3 blocks only.
struct BeamEnds {
    struct Block {
        int node;       // 0 node I, 1 node J
        bool rotation;  // rotations (else translations)
    };

    // Rows 0, 1, 2: the local x, y, z axes in global components. Before the
    // axes are formed, row 2 holds the vector in the local x-z plane.
    fixed3::Mat3 R{};
    fixed3::Vec3 offset[2]{};
    bool hasOffset[2] = {false, false};

    // Keeps an offset of non-zero length (a zero one is none).
    void setOffset(int end, const fixed3::Vec3& o);
    // The vector from end I to end J: node J's position less node I's, with
    // the offsets.
    fixed3::Vec3 chord(const fixed3::Vec3& xI, const fixed3::Vec3& xJ) const;
    // Row 0 of R from the chord of length L (not 0); rows 1 and 2 from the
    // vector now in row 2: y = v x x normalised, z = x x y. False, R rows 1
    // and 2 unchanged, when v is parallel to x (or zero).
    void setAxisX(const fixed3::Vec3& chord, double L);
    bool formAxesYZ();

    // Block (row p, column c) of T, null when it is zero; `store` holds a
    // block formed on the way.
    template <int B>
    const fixed3::Mat3* blockOfT(const Block (&layout)[B], int p, int c, fixed3::Mat3& store) const {
        if (p == c) return &R;
        if (p + 1 == c && layout[c].rotation && !layout[p].rotation && layout[p].node == layout[c].node &&
            hasOffset[layout[c].node]) {
            // (R W(o)) row k = o x (R row k).
            const fixed3::Vec3& o = offset[layout[c].node];
            for (int k = 0; k < 3; ++k) store.setRow(k, fixed3::cross(o, R.row(k)));
            return &store;
        }
        return nullptr;
    }

    // global = T^T local T for a local matrix of 3B x 3B entries (row-major).
    template <int B>
    void toGlobal(const Block (&layout)[B], const double (&local)[3 * B][3 * B], Matrix& global) const;

    // out = T in: the ends' local values of the nodes' global ones.
    template <int B>
    void toLocal(const Block (&layout)[B], const double (&in)[3 * B], double (&out)[3 * B]) const;

    // out = T^-T in: the forces and moments at the beam ends in local axes
    // that the nodal forces in of the global system stand for (an end
    // moment is the nodal moment less the offset's lever arm on the force).
    // Without offsets T^-T = T.
    template <int B>
    void forcesToLocal(const Block (&layout)[B], const double (&in)[3 * B], double (&out)[3 * B]) const;
};

// The DOF blocks of the beams with six DOFs at both nodes (four blocks) and
// of those with three translations at node I and six DOFs at node J (three).
template <int B>
struct BeamLayout;
template <>
struct BeamLayout<4> {
    static constexpr BeamEnds::Block blocks[4] = {{0, false}, {0, true}, {1, false}, {1, true}};
};
template <>
struct BeamLayout<3> {
    static constexpr BeamEnds::Block blocks[3] = {{0, false}, {1, false}, {1, true}};
};

#endif
