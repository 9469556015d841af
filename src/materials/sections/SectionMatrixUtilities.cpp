#include "materials/sections/SectionMatrixUtilities.h"

#include <cmath>
#include <iostream>

double invert2by2Matrix(const Matrix& a, Matrix& b) { return a.Invert(b); }
double invert3by3Matrix(const Matrix& a, Matrix& b) { return a.Invert(b); }
int invertMatrix(int, const Matrix& a, Matrix& b) { return a.Invert(b); }

namespace {
// G(i,j) = xi_i^j and H(i,j) = (xi_i^(j+2) - xi_i) / ((j+1)(j+2)): the
// polynomial basis at the points and the displacement of each basis
// curvature, zero at both ends. ls = L^2 H G^-1.
template <class Point>
void influence(int n, Point xi, double L, Matrix& ls) {
    Matrix G(n, n), Ginv(n, n), H(n, n), I(n, n);
    for (int i = 0; i < n; ++i) {
        const double x = xi(i);
        for (int j = 0; j < n; ++j) {
            G(i, j) = std::pow(x, j);
            H(i, j) = (std::pow(x, j + 2) - x) / static_cast<double>((j + 1) * (j + 2));
        }
    }
    I.Zero();
    for (int i = 0; i < n; ++i) I(i, i) = 1.0;
    if (G.Solve(I, Ginv) != 0) std::cerr << "LargeDispBeamCol3d::getCBDIinfluenceMatrix() - could not invert G\n";
    ls.addMatrixProduct(0.0, H, Ginv, L * L);
}
}  // namespace

void getCBDIinfluenceMatrix(int n, const Matrix& xi, double L, Matrix& ls) {
    influence(n, [&xi](int i) { return xi(i, 0); }, L, ls);
}

void getCBDIinfluenceMatrix(int n, const double* xi, double L, Matrix& ls) {
    influence(n, [xi](int i) { return xi[i]; }, L, ls);
}
