#ifndef VESK_TRANSFORMATIONS_COROTROTATIONS_H
#define VESK_TRANSFORMATIONS_COROTROTATIONS_H

#include <cmath>

#include "transformations/Fixed3.h"

// Quaternion and rotation operations of the corotational beam
// transformation. They read no state and return their results by value.
// Rotation matrices act on column vectors; a triad is stored as the three
// columns of its rotation matrix.
namespace corot {

using fixed3::Mat3;
using fixed3::Vec3;

// Entries 0, 1, 2 are the vector part, entry 3 the scalar part. A rotation
// by the angle t about the unit axis n is (sin(t/2) n, cos(t/2)).
struct Quaternion {
    double q[4];
    double& operator[](int i) { return q[i]; }
    double operator[](int i) const { return q[i]; }
    Vec3 vectorPart() const { return {{q[0], q[1], q[2]}}; }
    double scalarPart() const { return q[3]; }
};

// The rotation by the angle |theta| about the direction of theta; the
// identity (0, 0, 0, 1) for a theta of exactly zero length.
inline Quaternion getQuaternionFromPseudoRotVector(const Vec3& theta) {
    const double t = fixed3::norm(theta);
    const double factor = t != 0.0 ? std::sin(0.5 * t) / t : 0.0;
    return {{factor * theta[0], factor * theta[1], factor * theta[2], std::cos(0.5 * t)}};
}

// The rotation q1 followed by the rotation q2 (the Hamilton product q2 q1):
// its matrix is R(q2) R(q1).
inline Quaternion quaternionProduct(const Quaternion& q1, const Quaternion& q2) {
    const Vec3 a = q1.vectorPart();
    const Vec3 b = q2.vectorPart();
    const double s = q1.scalarPart();
    const double t = q2.scalarPart();
    const Vec3 v = t * a + s * b - fixed3::cross(a, b);
    return {{v[0], v[1], v[2], s * t - fixed3::dot(a, b)}};
}

// R = (s^2 - a.a) I + 2 a a^T + 2 s S(a); no normalisation is applied.
inline Mat3 getRotationMatrixFromQuaternion(const Quaternion& q) {
    const Vec3 a = q.vectorPart();
    const double s = q.scalarPart();
    const Mat3 R = (s * s - fixed3::dot(a, a)) * Mat3::identity() + 2.0 * fixed3::outer(a, a) +
                   (2.0 * s) * fixed3::skew(a);
    return R;
}

// The quaternion of a rotation matrix by the largest-component method: from
// the trace when it is the largest of the trace and the diagonal, else from
// the largest diagonal entry (on a tie the later entry wins).
inline Quaternion getQuaternionFromRotMatrix(const Mat3& R) {
    const double tr = R(0, 0) + R(1, 1) + R(2, 2);
    double m = tr;
    for (int i = 0; i < 3; ++i)
        if (R(i, i) > m) m = R(i, i);
    Quaternion q = {{0.0, 0.0, 0.0, 0.0}};
    if (tr == m) {
        q[3] = std::sqrt(1.0 + m) / 2.0;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            const int k = (i + 2) % 3;
            q[i] = (R(k, j) - R(j, k)) / (4.0 * q[3]);
        }
        return q;
    }
    for (int i = 0; i < 3; ++i) {
        if (R(i, i) != m) continue;
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        q[i] = std::sqrt(m / 2.0 + (1.0 - tr) / 4.0);
        q[3] = (R(k, j) - R(j, k)) / (4.0 * q[i]);
        q[j] = (R(j, i) + R(i, j)) / (4.0 * q[i]);
        q[k] = (R(k, i) + R(i, k)) / (4.0 * q[i]);
    }
    return q;
}

// The tangent-scaled pseudo-vector 2 tan(t/2) n = 2 a / s. The caller makes
// sure that s is not zero (a rotation of 180 degrees has none).
inline Vec3 getTangScaledPseudoVectorFromQuaternion(const Quaternion& q) {
    return (2.0 / q.scalarPart()) * q.vectorPart();
}

// R = I + (S + S S / 2) / (1 + w.w / 4) with S = S(w).
inline Mat3 getRotMatrixFromTangScaledPseudoVector(const Vec3& w) {
    const Mat3 S = fixed3::skew(w);
    return Mat3::identity() + (1.0 / (1.0 + fixed3::dot(w, w) / 4.0)) * (S + 0.5 * (S * S));
}

inline Mat3 getSkewSymMatrix(const Vec3& w) { return fixed3::skew(w); }

}  // namespace corot

#endif
