#ifndef VESK_TESTS_MATERIALS_PLANESTRESS_PLANESTRESSPOINTS_H
#define VESK_TESTS_MATERIALS_PLANESTRESS_PLANESTRESSPOINTS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "materials/nd/NDMaterial.h"

// Small helpers for material points of three (or five) strain components.
inline Vector vec(std::initializer_list<double> values) {
    Vector v(static_cast<int>(values.size()));
    int i = 0;
    for (double x : values) v(i++) = x;
    return v;
}

// The plane-stress elastic stiffness worked out by hand.
inline Matrix planeStressD(double E, double nu) {
    Matrix D(3, 3);
    D(0, 0) = D(1, 1) = E / (1 - nu * nu);
    D(0, 1) = D(1, 0) = nu * E / (1 - nu * nu);
    D(2, 2) = E / (2 * (1 + nu));
    return D;
}

inline double maxAbs(const Matrix& m) {
    double big = 0.0;
    for (int i = 0; i < m.rowCount(); ++i)
        for (int j = 0; j < m.columnCount(); ++j) big = std::max(big, std::fabs(m(i, j)));
    return big;
}

// The central difference of the stress that trial(strain) leaves, column by
// column, with the step h on each strain component.
inline Matrix centralDifference(NDMaterial& m, const Vector& strain, double h) {
    const int n = strain.size();
    Matrix K(n, n);
    for (int j = 0; j < n; ++j) {
        Vector plus(strain), minus(strain);
        plus(j) += h;
        minus(j) -= h;
        m.setTrialStrain(plus);
        const Vector sp(m.getStress());
        m.setTrialStrain(minus);
        const Vector sm(m.getStress());
        for (int i = 0; i < n; ++i) K(i, j) = (sp(i) - sm(i)) / (2 * h);
    }
    m.setTrialStrain(strain);
    return K;
}

#endif
