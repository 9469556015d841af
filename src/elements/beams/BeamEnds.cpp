/*
 * Forms the local axes of a beam with rigid end offsets and applies T, its inverse transpose and
 * the product T^T K T block by block. Offsets come first, then the chord, row 0 of R and the other
 * two rows. The three products read the finished R and the offsets and change no member.
 */
#include "elements/beams/BeamEnds.h"

#include "numerics/Matrix.h"

using fixed3::Mat3;
using fixed3::Vec3;

void BeamEnds::setOffset(int end, const Vec3& o) {
    hasOffset[end] = fixed3::norm(o) > 0.0;
    // A zero offset is stored as exact zeros, so chord() can add both offsets without a test,
    // while the products use the flag to skip the offset block.
    offset[end] = hasOffset[end] ? o : Vec3{};
}

Vec3 BeamEnds::chord(const Vec3& xI, const Vec3& xJ) const { return (xJ + offset[1]) - (xI + offset[0]); }

void BeamEnds::setAxisX(const Vec3& chord, double L) { R.setRow(0, chord / L); }

bool BeamEnds::formAxesYZ() {
    const Vec3 x = R.row(0);
    // Row 2 is read here before it is overwritten below. With x = (1,0,0) and (0,0,1) in row 2, y
    // is (0,1,0) and z is (0,0,1).
    Vec3 y = fixed3::cross(R.row(2), x);
    const double length = fixed3::norm(y);
    if (length == 0.0) return false;
    y = y / length;
    R.setRow(1, y);
    R.setRow(2, fixed3::cross(x, y));
    return true;
}

namespace {
template <int B>
Mat3 blockOf(const double (&m)[3 * B][3 * B], int p, int q) {
    Mat3 b;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) b(i, j) = m[3 * p + i][3 * q + j];
    return b;
}
}  // namespace

template <int B>
void BeamEnds::toGlobal(const Block (&layout)[B], const double (&local)[3 * B][3 * B], Matrix& global) const {
    // Both factors can be offset blocks at once, so each needs its own storage.
    Mat3 storeP, storeQ;
    for (int c = 0; c < B; ++c)
        for (int d = 0; d < B; ++d) {
            // Block (c, d) of T^T local T: the sum over the non-zero blocks
            // T(p, c) and T(q, d), p in {c - 1, c} and q in {d - 1, d}.
            Mat3 sum{};
            for (int p = c - 1; p <= c; ++p) {
                const Mat3* Tp = p >= 0 ? blockOfT(layout, p, c, storeP) : nullptr;
                if (Tp == nullptr) continue;
                for (int q = d - 1; q <= d; ++q) {
                    const Mat3* Tq = q >= 0 ? blockOfT(layout, q, d, storeQ) : nullptr;
                    if (Tq == nullptr) continue;
                    sum += fixed3::transpose(*Tp) * (blockOf<B>(local, p, q) * *Tq);
                }
            }
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) global(3 * c + i, 3 * d + j) = sum(i, j);
        }
}

template <int B>
void BeamEnds::toLocal(const Block (&layout)[B], const double (&in)[3 * B], double (&out)[3 * B]) const {
    Mat3 store;
    for (int p = 0; p < B; ++p) {
        Vec3 v{};
        for (int c = p; c <= p + 1 && c < B; ++c)
            if (const Mat3* T = blockOfT(layout, p, c, store))
                v += *T * Vec3{{in[3 * c], in[3 * c + 1], in[3 * c + 2]}};
        for (int i = 0; i < 3; ++i) out[3 * p + i] = v[i];
    }
}

template <int B>
void BeamEnds::forcesToLocal(const Block (&layout)[B], const double (&in)[3 * B], double (&out)[3 * B]) const {
    for (int c = 0; c < B; ++c) {
        Vec3 v{{in[3 * c], in[3 * c + 1], in[3 * c + 2]}};
        const int p = c - 1;
        // The moment is shifted in global components, before R turns it: o = (0,0,1) and force
        // (2,0,0) take (0,2,0) off the moment.
        if (p >= 0 && layout[c].rotation && !layout[p].rotation && layout[p].node == layout[c].node &&
            hasOffset[layout[c].node])
            v -= fixed3::cross(offset[layout[c].node], Vec3{{in[3 * p], in[3 * p + 1], in[3 * p + 2]}});
        const Vec3 local = R * v;
        for (int i = 0; i < 3; ++i) out[3 * c + i] = local[i];
    }
}

// The two layouts of the beams: six DOFs at both nodes (12) and three
// translations at node I with six DOFs at node J (9).
template void BeamEnds::toGlobal<4>(const Block (&)[4], const double (&)[12][12], Matrix&) const;
// The templates are defined in this source file, so a layout with another number of blocks needs
// its own instantiations here.
template void BeamEnds::toGlobal<3>(const Block (&)[3], const double (&)[9][9], Matrix&) const;
template void BeamEnds::toLocal<4>(const Block (&)[4], const double (&)[12], double (&)[12]) const;
template void BeamEnds::toLocal<3>(const Block (&)[3], const double (&)[9], double (&)[9]) const;
template void BeamEnds::forcesToLocal<4>(const Block (&)[4], const double (&)[12], double (&)[12]) const;
template void BeamEnds::forcesToLocal<3>(const Block (&)[3], const double (&)[9], double (&)[9]) const;
