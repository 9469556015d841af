#include "materials/sections/ThroughThickness.h"

namespace through_thickness {

namespace {
// a = w d for a point tangent d of C x C (read straight from its
// column-major storage), of any other shape entry by entry.
template <int C>
void weighted(const Matrix& d, double w, double (&a)[C][C]) {
    if (d.rowCount() == C && d.columnCount() == C) {
        const double* p = d.getData();
        for (int c = 0; c < C; ++c)
            for (int r = 0; r < C; ++r) a[r][c] = p[c * C + r] * w;
    } else {
        for (int c = 0; c < C; ++c)
            for (int r = 0; r < C; ++r) a[r][c] = d(r, c) * w;
    }
}

}  // namespace

template <int C>
void Points<C>::resize(int n) {
    materials.clear();
    materials.resize(n);
    zs.assign(n, 0.0);
    ws.assign(n, 0.0);
}

template <int C>
void Points<C>::add(double z, double w, NDMaterial* copy) {
    materials.emplace_back(copy);
    zs.push_back(z);
    ws.push_back(w);
}

template <int C>
template <class Act>
int Points<C>::sum(Act act) {
    int result = 0;
    for (int i = 0; i < size(); ++i) result += act(*materials[i], i);
    return result;
}

template <int C>
int Points<C>::setTrialSection(const Vector& e, double shearFactor) {
    // The strain handed to a point, on the stack of this call.
    double p[C] = {};
    Vector strain(p, C);
    double d[8];
    for (int k = 0; k < 8; ++k) d[k] = e(k);
    if constexpr (C == 5) {
        p[3] = shearFactor * d[6];
        p[4] = shearFactor * d[7];
    }
    return sum([&](NDMaterial& m, int i) {
        const double z = zs[i];
        p[0] = d[0] - z * d[3];
        p[1] = d[1] - z * d[4];
        p[2] = d[2] - z * d[5];
        return m.setTrialStrain(strain);
    });
}

template <int C>
int Points<C>::setTrialStrain(const Vector& strain) {
    return sum([&](NDMaterial& m, int) { return m.setTrialStrain(strain); });
}

// The sums run in local storage, point after point in order, and are added
// into the caller's storage once.
template <int C>
void Points<C>::addResultants(Vector& s, double shearFactor) const {
    double n[3] = {0.0, 0.0, 0.0}, m[3] = {0.0, 0.0, 0.0}, q[2] = {0.0, 0.0};
    for (int i = 0; i < size(); ++i) {
        const Vector& sigma = materials[i]->getStress();
        const double z = zs[i], w = ws[i];
        for (int r = 0; r < 3; ++r) {
            n[r] += w * sigma(r);
            m[r] += z * sigma(r) * w;
        }
        if constexpr (C == 5) {
            q[0] += w * sigma(3);
            q[1] += w * sigma(4);
        }
    }
    for (int r = 0; r < 3; ++r) {
        s(r) += n[r];
        s(3 + r) += m[r];
    }
    if constexpr (C == 5) {
        s(6) += shearFactor * q[0];
        s(7) += shearFactor * q[1];
    }
}

// Blocks of sum w d: membrane (A), first moment (B = sum z w d), second
// moment (D = sum z^2 w d); for plate-fibre points also the shear columns
// (S = sum w d(0..2, 3..4)), their first moments (T) and the shear rows (the
// transposed pieces: U = sum w d(3..4, 0..2), V its first moment) and the
// shear-shear block (Q).
template <int C>
void Points<C>::addTangent(Matrix& k, double shearFactor, double shearShear) const {
    double A[3][3] = {}, B[3][3] = {}, D[3][3] = {};
    double S[3][2] = {}, T[3][2] = {}, U[2][3] = {}, V[2][3] = {}, Q[2][2] = {};
    double a[C][C];
    for (int i = 0; i < size(); ++i) {
        weighted(materials[i]->getTangent(), ws[i], a);
        const double z = zs[i];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                A[r][c] += a[r][c];
                B[r][c] += z * a[r][c];
                D[r][c] += z * z * a[r][c];
            }
        if constexpr (C == 5) {
            for (int r = 0; r < 3; ++r)
                for (int l = 0; l < 2; ++l) {
                    S[r][l] += shearFactor * a[r][3 + l];
                    T[r][l] += z * shearFactor * a[r][3 + l];
                    U[l][r] += shearFactor * a[3 + l][r];
                    V[l][r] += z * shearFactor * a[3 + l][r];
                }
            for (int m = 0; m < 2; ++m)
                for (int l = 0; l < 2; ++l) Q[m][l] += shearShear * a[3 + m][3 + l];
        }
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            k(r, c) += A[r][c];
            k(r, 3 + c) += -B[r][c];
            k(3 + r, c) += B[r][c];
            k(3 + r, 3 + c) += -D[r][c];
        }
    if constexpr (C == 5) {
        for (int r = 0; r < 3; ++r)
            for (int l = 0; l < 2; ++l) {
                k(r, 6 + l) += S[r][l];
                k(3 + r, 6 + l) += T[r][l];
                k(6 + l, r) += U[l][r];
                k(6 + l, 3 + r) += -V[l][r];
            }
        for (int m = 0; m < 2; ++m)
            for (int l = 0; l < 2; ++l) k(6 + m, 6 + l) += Q[m][l];
    }
}

template <int C>
void Points<C>::addMembraneStress(Vector& s) const {
    for (int i = 0; i < size(); ++i) {
        const Vector& sigma = materials[i]->getStress();
        for (int r = 0; r < 3; ++r) s(r) += ws[i] * sigma(r);
    }
}

template <int C>
void Points<C>::addMembraneTangent(Matrix& k, bool initial) const {
    for (int i = 0; i < size(); ++i) {
        NDMaterial& m = *materials[i];
        const Matrix& d = initial ? m.getInitialTangent() : m.getTangent();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) k(r, c) += ws[i] * d(r, c);
    }
}

template <int C>
double Points<C>::rho() const {
    double sum = 0.0;
    for (int i = 0; i < size(); ++i) sum += ws[i] * materials[i]->getRho();
    return sum;
}

template <int C>
int Points<C>::commit() {
    return sum([](NDMaterial& m, int) { return m.commitState(); });
}
template <int C>
int Points<C>::revert() {
    return sum([](NDMaterial& m, int) { return m.revertToLastCommit(); });
}
template <int C>
int Points<C>::revertToStart() {
    return sum([](NDMaterial& m, int) { return m.revertToStart(); });
}

template class Points<3>;
template class Points<5>;

}  // namespace through_thickness
