#ifndef VESK_STOCHASTIC_POLYNOMIALROOTFINDER_H
#define VESK_STOCHASTIC_POLYNOMIALROOTFINDER_H

#include <vector>

// All roots (real ones and complex-conjugate pairs) of a polynomial with real
// coefficients by the three-stage Jenkins-Traub method for real polynomials
// (the RPOLY form): a shift polynomial K driven without a shift, with a fixed
// quadratic shift and with a variable shift towards a linear or quadratic
// factor, which is divided out before the search starts again. The stopping
// tests use rounding-error bounds built on the single-precision unit
// roundoff, as the method was published. Pure computation: prints nothing,
// throws nothing of its own, reports through its status.
class PolynomialRootFinder {
public:
    enum RootStatus_T {
        ROOTS_FOUND = 0,
        ZERO_LEADING_COEFFICIENT = 1,
        CONSTANT_POLYNOMIAL = 2,
        NO_CONVERGENCE = 3
    };

    PolynomialRootFinder() = default;
    virtual ~PolynomialRootFinder() = default;

    // coefficients c_0 ... c_degree, lowest power first; real and imaginary
    // parts receive the roots (room for degree values each): the roots at the
    // origin first, then each accepted factor's roots in the order found (a
    // complex pair with the positive imaginary part first), then the last one
    // or two. count (may be null) receives the number stored.
    RootStatus_T FindRoots(const double* coefficients, int degree, double* real, double* imaginary, int* count);

private:
    int Fxshfr(int limit);
    int QuadraticIteration(double u_start, double v_start);
    int RealIteration(double& s, int& cluster);
    int CalcSc();
    void NextK(int type);
    void Newest(int type, double& u_new, double& v_new);
    static void QuadraticSyntheticDivision(int count, double u, double v, const double* x, double* y, double& r1,
                                           double& r2);
    static void SolveQuadraticEquation(double A, double B, double C, double& x1, double& y1, double& x2, double& y2);

    std::vector<double> P, QP, K, QK, savedK;
    double *p = nullptr, *qp = nullptr, *k = nullptr, *qk = nullptr, *svk = nullptr;
    int degree = 0;
    int n = 0;
    int nn = 0;
    double sr = 0.0;
    double u = 0.0, v = 0.0;
    double a = 0.0, b = 0.0;
    double c = 0.0, d = 0.0;
    double a1 = 0.0, a3 = 0.0, a7 = 0.0, e = 0.0, f = 0.0, g = 0.0, h = 0.0;  // alpha, beta, gamma, e, f, g, h
    double szr = 0.0, szi = 0.0;
    double lzr = 0.0, lzi = 0.0;
    double are = 0.0, mre = 0.0;
};

#endif
