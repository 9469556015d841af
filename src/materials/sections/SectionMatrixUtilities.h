#ifndef VESK_MATERIALS_SECTIONS_SECTIONMATRIXUTILITIES_H
#define VESK_MATERIALS_SECTIONS_SECTIONMATRIXUTILITIES_H

#include "numerics/Matrix.h"

// Inverses of square matrices of any size through the general LAPACK
// inverse: b = inverse of a. The answer is its status: 0 on success, the
// 1-based index of an exactly zero pivot when a is singular (b then holds
// the triangular factors), negative for an illegal argument. n is not used.
double invert2by2Matrix(const Matrix& a, Matrix& b);
double invert3by3Matrix(const Matrix& a, Matrix& b);
int invertMatrix(int n, const Matrix& a, Matrix& b);

// The n x n influence matrix that maps curvatures at the n points xi
// (natural coordinates 0 to 1 along a member of length L) to the transverse
// displacements at the same points, exact for curvatures varying as a
// polynomial of degree n-1 with zero displacement at both ends. ls must be
// n x n; the points are the first column of xi, or the array.
void getCBDIinfluenceMatrix(int n, const Matrix& xi, double L, Matrix& ls);
void getCBDIinfluenceMatrix(int n, const double* xi, double L, Matrix& ls);

#endif
