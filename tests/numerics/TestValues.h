/*
 * Inline helpers that build vectors, matrices and ID objects from literal lists, and compare two
 * vectors within a tolerance.
 */
#ifndef VESK_TESTS_NUMERICS_TESTVALUES_H
#define VESK_TESTS_NUMERICS_TESTVALUES_H

#include <initializer_list>

#include <gtest/gtest.h>

#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// Small literal builders for the numerics tests.
inline Vector vec(std::initializer_list<double> values) {
    Vector v(static_cast<int>(values.size()));
    int i = 0;
    for (double x : values) v[i++] = x;
    return v;
}

// Entries given row by row.
inline Matrix mat(int rows, int cols, std::initializer_list<double> rowMajor) {
    Matrix m(rows, cols);
    int k = 0;
    for (double x : rowMajor) {
        // With 3 columns, entry k = 4 lands in row 1, column 1. The list must not hold more than
        // rows * cols values.
        m(k / cols, k % cols) = x;
        k++;
    }
    return m;
}

inline ID ids(std::initializer_list<int> values) {
    ID id(static_cast<int>(values.size()));
    int i = 0;
    for (int v : values) id(i++) = v;
    return id;
}

// Entry-wise comparison of two vectors within tol.
inline void expectSolution(const Vector& x, const Vector& expected, double tol) {
    // Stops before the loop could read past the shorter vector, but returns only from this helper;
    // the calling test goes on.
    ASSERT_EQ(x.size(), expected.size());
    for (int i = 0; i < x.size(); i++) EXPECT_NEAR(x(i), expected(i), tol) << "entry " << i;
}

#endif
