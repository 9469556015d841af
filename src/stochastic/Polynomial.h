#ifndef VESK_STOCHASTIC_POLYNOMIAL_H
#define VESK_STOCHASTIC_POLYNOMIAL_H

#include <vector>

#include "stochastic/PolynomialRootFinder.h"

// A polynomial c_0 + c_1 x + ... + c_n x^n of degree n with real
// coefficients (lowest power first). Small top coefficients (below the
// double epsilon in magnitude) are trimmed after the operations that say so,
// so the degree reflects the leading coefficient really there; the degree
// never falls below 0. Roots through the Jenkins-Traub root finder.
class Polynomial {
public:
    Polynomial();
    explicit Polynomial(double scalar);
    Polynomial(double a, double b);            // a x + b
    Polynomial(double a, double b, double c);  // a x^2 + b x + c
    // degree + 1 values, lowest power first; a negative degree is refused
    // (std::invalid_argument), the storage untouched.
    Polynomial(const double* coefficients, int degree);
    Polynomial(const Polynomial& other);
    virtual ~Polynomial() = default;

    Polynomial operator=(const Polynomial& other);
    Polynomial operator=(double scalar);

    void SetToScalar(double scalar);
    void SetToFirstOrderPolynomial(double a, double b);
    void SetToQuadraticPolynomial(double a, double b, double c);
    // As the array constructor; false for a negative degree, nothing changed.
    bool SetCoefficients(const double* coefficients, int degree);

    int Degree() const { return m_degree; }
    // c_i for 0 <= i <= n; otherwise std::runtime_error "Polynomial index out of range".
    double operator[](int i) const;
    double& operator[](int i);

    double EvaluateReal(double x) const;
    double EvaluateReal(double x, double& derivative) const;
    void EvaluateImaginary(double x, double& real, double& imaginary) const;
    void EvaluateComplex(double xr, double xi, double& real, double& imaginary) const;
    void EvaluateComplex(double xr, double xi, double& real, double& imaginary, double& derivative_real,
                         double& derivative_imaginary) const;

    Polynomial Derivative() const;
    Polynomial Integral() const;
    // Quotient and remainder; false (quotient the largest double, remainder 0)
    // for the zero constant as divisor.
    bool Divide(const Polynomial& divisor, Polynomial& quotient, Polynomial& remainder) const;
    // The roots into real and imaginary (n values each) and their count.
    PolynomialRootFinder::RootStatus_T FindRoots(double* real, double* imaginary, int* count = nullptr) const;

    void IncludeRealRoot(double r);
    void IncludeComplexConjugateRootPair(double re, double im);

    Polynomial operator+=(double x);
    Polynomial operator-=(double x);
    Polynomial operator*=(double x);
    Polynomial operator/=(double x);
    Polynomial operator+() const { return *this; }
    Polynomial operator-();
    Polynomial operator+=(const Polynomial& q);
    Polynomial operator-=(const Polynomial& q);
    Polynomial operator*=(const Polynomial& q);

    // The trimming threshold: the double-precision machine epsilon.
    static constexpr double trimThreshold = 2.220446049250313e-16;

private:
    void Copy(const Polynomial& other);
    void SetLength(unsigned count, bool keep);
    void AdjustPolynomialDegree();
    template <class Combine>
    Polynomial addOrSubtract(const Polynomial& q, Combine combine);

    int m_degree = -1;
    std::vector<double> m_coefficients;
};

Polynomial operator+(const Polynomial& p, double x);
Polynomial operator+(double x, const Polynomial& p);
Polynomial operator-(const Polynomial& p, double x);
Polynomial operator-(double x, const Polynomial& p);
Polynomial operator*(const Polynomial& p, double x);
Polynomial operator*(double x, const Polynomial& p);
Polynomial operator/(const Polynomial& p, double x);
Polynomial operator+(const Polynomial& p, const Polynomial& q);
Polynomial operator-(const Polynomial& p, const Polynomial& q);
Polynomial operator*(const Polynomial& p, const Polynomial& q);

#endif
