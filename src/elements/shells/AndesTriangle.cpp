/*
 * Forms the stiffness, mass and bending moments of a flat triangular shell with six DOFs per
 * corner. setGeometry must succeed first; it sets the centroid and a frame in the triangle's
 * plane, which useThisCoordinateSystem may then replace. The membrane and bending parts are formed
 * as separate 9 x 9 matrices, scattered into one 18 x 18 matrix, brought back to the axes the
 * caller gave and, in formStiffness and formMass, turned to global axes. momentField depends on
 * the rigidity that the last stiffness formation left behind.
 */
#include "elements/shells/AndesTriangle.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "elements/shells/ThreeNodeAndesBending.h"
#include "elements/shells/ThreeNodeAndesMembrane.h"
#include "materials/nd/NDMaterialLT.h"
#include "numerics/Vector.h"

Vector calculate_cross_product(const Vector& a, const Vector& b) {
    if (a.size() != 3 || b.size() != 3) {
        std::cerr << "Error: calculate_cross_product only defined for 3x1 vectors.\n";
        std::exit(-1);
    }
    const shell::Vec3 c = shell::cross({a(0), a(1), a(2)}, {b(0), b(1), b(2)});
    Vector result(3);
    for (int i = 0; i < 3; ++i) result(i) = c[i];
    return result;
}

// Static condensation: with the stresses in q held at zero, the in-plane matrix is Cpp - Cpq
// Cqq^-1 Cqp. For an isotropic material with Young's modulus 1 and Poisson's ratio 0.25, C(xx,xx)
// is 1.2 and C(xx,zz) is 0.4, so E.e[0][0] = 1.2 - 0.4 * 0.4 / 1.2 = 1.0667, which is 1 / (1 -
// 0.25^2). E is left untouched when the inversion fails.
bool planeStressOf(const NDMaterialLT& material, PlaneStress& E) {
    DTensor4 T(3, 3, 3, 3, 0.0);
    material.initialTangentTensor(T);
    // Voigt pairs: xx, yy, zz, xy, xz, yz; in-plane p = (xx, yy, xy), condensed q = (zz, xz, yz).
    static constexpr int pair[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    static constexpr int p[3] = {0, 1, 3}, q[3] = {2, 4, 5};
    // Reads one of the two equal shear entries (xy, not yx) without a factor of 2, which is what
    // engineering shear strains need.
    auto C = [&](int a, int b) { return T(pair[a][0], pair[a][1], pair[b][0], pair[b][1]); };
    double Cqq[3][3], inverse[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) Cqq[i][j] = C(q[i], q[j]);
    if (!shell::invert3(Cqq, inverse)) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double v = C(p[i], p[j]);
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) v -= C(p[i], q[a]) * inverse[a][b] * C(q[b], p[j]);
            E.e[i][j] = v;
        }
    return true;
}

AndesTriangle::AndesTriangle(double thickness, std::shared_ptr<NDMaterialLT> material)
    : thickness(thickness), material(std::move(material)) {}

bool AndesTriangle::gotMass() const { return material && material->getRho() > 0.0; }

bool AndesTriangle::setGeometry(const Vector& X1, const Vector& X2, const Vector& X3) {
    const Vector* X[3] = {&X1, &X2, &X3};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) corners[i][k] = k < X[i]->size() ? (*X[i])(k) : 0.0;
    const shell::Vec3 a{corners[0][0], corners[0][1], corners[0][2]};
    const shell::Vec3 b{corners[1][0], corners[1][1], corners[1][2]};
    const shell::Vec3 c{corners[2][0], corners[2][1], corners[2][2]};
    const shell::Vec3 d21 = shell::minus(b, a), d31 = shell::minus(c, a), d32 = shell::minus(c, b);
    const shell::Vec3 n = shell::cross(d21, d31);
    const double twiceArea = shell::length(n);
    const double longest = std::max({shell::length(d21), shell::length(d31), shell::length(d32)});
    // The limit scales with the triangle: a longest side of 2 needs twice the area above 4e-10.
    // The negated comparisons also refuse NaN coordinates.
    if (!(longest > 0.0) || !(twiceArea > flatness * longest * longest)) return false;
    // The origin must be set before useThisCoordinateSystem, which measures the corners from it.
    for (int k = 0; k < 3; ++k) origin[k] = (a[k] + b[k] + c[k]) / 3.0;
    frame.area = 0.5 * twiceArea;
    const shell::Vec3 e1 = shell::normalised(d21);
    const shell::Vec3 e3 = shell::normalised(n);
    useThisCoordinateSystem(e1, shell::cross(e3, e1), e3);
    return true;
}

void AndesTriangle::useThisCoordinateSystem(const shell::Vec3& e1, const shell::Vec3& e2, const shell::Vec3& e3) {
    double xs[3] = {0.0, 0.0, 0.0}, ys[3] = {0.0, 0.0, 0.0};
    auto place = [&](const shell::Vec3& a1, const shell::Vec3& a2, const shell::Vec3& a3) {
        const shell::Vec3* e[3] = {&a1, &a2, &a3};
        double F[3][3];  // columns e1, e2, e3
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                F[r][c] = (*e[c])[r];
                axes[c][r] = (*e[c])[r];
            }
        if (!shell::invert3(F, toLocal)) return;
        for (int i = 0; i < 3; ++i) {
            const double d[3] = {corners[i][0] - origin[0], corners[i][1] - origin[1], corners[i][2] - origin[2]};
            xs[i] = toLocal[0][0] * d[0] + toLocal[0][1] * d[1] + toLocal[0][2] * d[2];
            ys[i] = toLocal[1][0] * d[0] + toLocal[1][1] * d[1] + toLocal[1][2] * d[2];
        }
    };
    place(e1, e2, e3);
    // Copied before a possible turn-over, because the second place() overwrites toLocal and axes
    // while callers still expect matrices in the axes they gave.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) givenToLocal[r][c] = toLocal[r][c];
    // Negative when the corners run clockwise: local corners (0,0), (0,1), (1,0) give 0 * 0 - 1 *
    // 1 = -1, and negating y makes it +1.
    const double signedTwiceArea = (xs[1] - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (ys[1] - ys[0]);
    turnedOver = signedTwiceArea < 0.0;
    if (turnedOver) place(e1, shell::scaled(e2, -1.0), shell::scaled(e3, -1.0));
    frame.setCorners(xs, ys);
}

void AndesTriangle::toGivenAxes(Matrix18& local) const {
    if (!turnedOver) return;
    // The turned axes are (e1, -e2, -e3): the second and third component of
    // every translation and rotation change sign.
    auto sign = [](int k) { return k % 3 == 0 ? 1.0 : -1.0; };
    for (int i = 0; i < 18; ++i)
        for (int j = 0; j < 18; ++j) local[i][j] *= sign(i) * sign(j);
}

void AndesTriangle::formLocalStiffness(const PlaneStress& E, Matrix18& local) {
    // Both buffers start uninitialised and are reused for bending, so the formulation calls must
    // write all 81 entries.
    double part[9][9], sum[9][9];
    for (auto& row : local) std::fill(std::begin(row), std::end(row), 0.0);
    ThreeNodeAndesMembrane::basicStiffness(frame, thickness, E, sum);
    ThreeNodeAndesMembrane::highOrderStiffness(frame, thickness, E, ThreeNodeAndesMembrane::beta0(E), part);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            local[ThreeNodeAndesMembrane::map[i]][ThreeNodeAndesMembrane::map[j]] = sum[i][j] + part[i][j];
    // Kept in the member, not a local, because momentField reads it later.
    ThreeNodeAndesBending::rigidity(E, thickness, bendingRigidity);
    ThreeNodeAndesBending::basicStiffness(frame, bendingRigidity, sum);
    ThreeNodeAndesBending::highOrderStiffness(frame, bendingRigidity, part);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            local[ThreeNodeAndesBending::map[i]][ThreeNodeAndesBending::map[j]] = sum[i][j] + part[i][j];
    toGivenAxes(local);
}

bool AndesTriangle::formLocalMass(Matrix18& local) {
    const double rho = material ? material->getRho() : 0.0;
    double part[9][9];
    for (auto& row : local) std::fill(std::begin(row), std::end(row), 0.0);
    ThreeNodeAndesMembrane::mass(frame, rho, thickness, part);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) local[ThreeNodeAndesMembrane::map[i]][ThreeNodeAndesMembrane::map[j]] = part[i][j];
    // On failure local holds just the membrane part, not yet turned to the given axes, so the
    // caller must discard it.
    if (!ThreeNodeAndesBending::mass(frame, rho, thickness, part)) return false;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) local[ThreeNodeAndesBending::map[i]][ThreeNodeAndesBending::map[j]] = part[i][j];
    toGivenAxes(local);
    return true;
}

bool AndesTriangle::formStiffness(Matrix18& K) {
    PlaneStress E;
    if (!material || !planeStressOf(*material, E)) return false;
    Matrix18 local;
    formLocalStiffness(E, local);
    // Uses givenToLocal, not toLocal, because formLocalStiffness has already undone any turn-over.
    toGlobal<18>(givenToLocal, local, &K[0][0]);
    return true;
}

bool AndesTriangle::formMass(Matrix18& M) {
    Matrix18 local;
    if (!formLocalMass(local)) return false;
    toGlobal<18>(givenToLocal, local, &M[0][0]);
    return true;
}

void AndesTriangle::momentField(const double u[18], double m[3]) const {
    double v[9];
    for (int n = 0; n < 3; ++n) {
        const double* t = u + 6 * n;
        const double* r = u + 6 * n + 3;
        // Here toLocal is the right matrix: the frame's corners and the rigidity belong to the
        // triangle's own, possibly turned, axes. Bending needs just the normal translation and the
        // two in-plane rotations of each corner.
        const double uz = toLocal[2][0] * t[0] + toLocal[2][1] * t[1] + toLocal[2][2] * t[2];
        const double rx = toLocal[0][0] * r[0] + toLocal[0][1] * r[1] + toLocal[0][2] * r[2];
        const double ry = toLocal[1][0] * r[0] + toLocal[1][1] * r[1] + toLocal[1][2] * r[2];
        v[3 * n] = uz, v[3 * n + 1] = rx, v[3 * n + 2] = ry;
    }
    ThreeNodeAndesBending::momentField(frame, bendingRigidity, v, m);
}
