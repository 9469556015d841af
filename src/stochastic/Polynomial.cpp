/*
 * Arithmetic for real polynomials held in one vector, lowest power first: Horner evaluation,
 * calculus, long division, building from roots, and the operators. m_degree, not the vector's
 * size, says how many entries count, since trimming lowers the degree without shortening the
 * storage. The constructors end in SetCoefficients or Copy, which leave a degree of at least 0, so
 * the evaluators read the top coefficient unchecked. Polynomial sums and products, scaling by a
 * factor and SetCoefficients finish with AdjustPolynomialDegree. The free operators at the end
 * apply the compound ones to a copy.
 */
#include "stochastic/Polynomial.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

Polynomial::Polynomial() { SetToScalar(0.0); }
Polynomial::Polynomial(double scalar) { SetToScalar(scalar); }
Polynomial::Polynomial(double a, double b) { SetToFirstOrderPolynomial(a, b); }
Polynomial::Polynomial(double a, double b, double c) { SetToQuadraticPolynomial(a, b, c); }

Polynomial::Polynomial(const double* coefficients, int degree) {
    if (!SetCoefficients(coefficients, degree))
        throw std::invalid_argument("Polynomial: a polynomial cannot have a negative degree");
}

Polynomial::Polynomial(const Polynomial& other) { Copy(other); }

Polynomial Polynomial::operator=(const Polynomial& other) {
    if (this != &other) Copy(other);
    return *this;
}

Polynomial Polynomial::operator=(double scalar) {
    SetToScalar(scalar);
    return *this;
}

void Polynomial::SetToScalar(double scalar) {
    const double c[1] = {scalar};
    SetCoefficients(c, 0);
}

// Arguments run from the highest power down, storage from the lowest up, hence the reversal. An a
// below the trimming threshold leaves a constant: (0, 5) gives degree 0.
void Polynomial::SetToFirstOrderPolynomial(double a, double b) {
    const double c[2] = {b, a};
    SetCoefficients(c, 1);
}

void Polynomial::SetToQuadraticPolynomial(double a, double b, double c) {
    const double v[3] = {c, b, a};
    SetCoefficients(v, 2);
}

// The source must not lie in this object's own vector: SetLength zeroes that vector before the
// copy reads from it.
bool Polynomial::SetCoefficients(const double* coefficients, int degree) {
    if (degree < 0) return false;
    m_degree = degree;
    SetLength(static_cast<unsigned>(degree) + 1, false);
    std::copy(coefficients, coefficients + degree + 1, m_coefficients.begin());
    AdjustPolynomialDegree();
    return true;
}

// With keep, the entries up to the current m_degree survive, so callers must resize before they
// change m_degree. A degree still at its initial -1 means there is nothing to keep.
void Polynomial::SetLength(unsigned count, bool keep) {
    if (!keep || m_degree < 0) {
        m_coefficients.assign(count, 0.0);
        return;
    }
    const std::size_t kept = std::min<std::size_t>(count, static_cast<std::size_t>(m_degree) + 1);
    m_coefficients.resize(count, 0.0);
    // resize zeroes only the entries it adds; those that already stood past the old degree are
    // cleared here.
    std::fill(m_coefficients.begin() + static_cast<std::ptrdiff_t>(kept), m_coefficients.end(), 0.0);
}

// Walks down from the top and stops at the first coefficient that counts: {1, 0, 1e-17} ends at
// degree 0. Index 0 is not tested, so a tiny constant keeps its value. The threshold is absolute,
// not relative to the other coefficients.
void Polynomial::AdjustPolynomialDegree() {
    for (int i = m_degree; i > 0; --i) {
        // A NaN compares false and stops the trimming.
        if (!(std::fabs(m_coefficients[static_cast<std::size_t>(i)]) < trimThreshold)) break;
        m_coefficients[static_cast<std::size_t>(i)] = 0.0;
        m_degree = i - 1;
    }
}

void Polynomial::Copy(const Polynomial& other) {
    SetLength(static_cast<unsigned>(other.m_degree) + 1, true);
    m_degree = other.m_degree;
    std::copy(other.m_coefficients.begin(), other.m_coefficients.begin() + other.m_degree + 1,
              m_coefficients.begin());
}

double Polynomial::operator[](int i) const {
    if (i < 0 || i > m_degree) throw std::runtime_error("Polynomial index out of range");
    return m_coefficients[static_cast<std::size_t>(i)];
}

// Writing through the reference does not trim: setting the top coefficient to 0 leaves the degree
// as it was.
double& Polynomial::operator[](int i) {
    if (i < 0 || i > m_degree) throw std::runtime_error("Polynomial index out of range");
    return m_coefficients[static_cast<std::size_t>(i)];
}

// Horner's scheme. For 2x^2 + 3x + 1 at x = 2, v goes 2, then 2*2 + 3 = 7, then 7*2 + 1 = 15.
double Polynomial::EvaluateReal(double x) const {
    double v = m_coefficients[static_cast<std::size_t>(m_degree)];
    for (int i = m_degree - 1; i >= 0; --i) v = v * x + m_coefficients[static_cast<std::size_t>(i)];
    return v;
}

double Polynomial::EvaluateReal(double x, double& derivative) const {
    if (m_degree == 0) {
        derivative = 0.0;
        return m_coefficients[0];
    }
    double v = m_coefficients[static_cast<std::size_t>(m_degree)];
    double d = v;
    // d must use the v just updated, and the loop stops at 1 because c_0 adds nothing to the
    // derivative. With 2x^2 + 3x + 1 at x = 2: v = 7, d = 2*2 + 7 = 11, and the return adds the
    // last step, 15.
    for (int i = m_degree - 1; i >= 1; --i) {
        v = v * x + m_coefficients[static_cast<std::size_t>(i)];
        d = d * x + v;
    }
    derivative = d;
    return v * x + m_coefficients[0];
}

// Value at the purely imaginary point i*x. Multiplying re + i*im by i*x gives -im*x + i*re*x, so a
// step needs two products instead of four.
void Polynomial::EvaluateImaginary(double x, double& real, double& imaginary) const {
    double re = m_coefficients[static_cast<std::size_t>(m_degree)], im = 0.0;
    for (int k = m_degree - 1; k >= 0; --k) {
        // The new real part waits in r because the next line still needs the old re. For x^2 + 1
        // at x = 1 the pair (re, im) goes (1, 0), (0, 1), (0, 0): i is a root.
        const double r = m_coefficients[static_cast<std::size_t>(k)] - im * x;
        im = re * x;
        re = r;
    }
    real = re;
    imaginary = im;
}

void Polynomial::EvaluateComplex(double xr, double xi, double& real, double& imaginary) const {
    double re = m_coefficients[static_cast<std::size_t>(m_degree)], im = 0.0;
    for (int k = m_degree - 1; k >= 0; --k) {
        const double r = re * xr - im * xi + m_coefficients[static_cast<std::size_t>(k)];
        im = re * xi + im * xr;
        re = r;
    }
    real = re;
    imaginary = im;
}

void Polynomial::EvaluateComplex(double xr, double xi, double& real, double& imaginary, double& derivative_real,
                                 double& derivative_imaginary) const {
    // Without this branch the derivative would come out as c_0, the value dre starts from.
    if (m_degree == 0) {
        real = m_coefficients[0];
        imaginary = derivative_real = derivative_imaginary = 0.0;
        return;
    }
    double re = m_coefficients[static_cast<std::size_t>(m_degree)], im = 0.0;
    double dre = re, dim = 0.0;
    // One Horner step of the value; it changes re and im in place, so the derivative lines after
    // each call see the updated value.
    auto step = [&](double c) {
        const double r = re * xr - im * xi + c;
        im = re * xi + im * xr;
        re = r;
    };
    for (int k = m_degree - 1; k >= 1; --k) {
        step(m_coefficients[static_cast<std::size_t>(k)]);
        const double r = dre * xr - dim * xi + re;
        dim = dre * xi + dim * xr + im;
        dre = r;
    }
    step(m_coefficients[0]);
    real = re;
    imaginary = im;
    derivative_real = dre;
    derivative_imaginary = dim;
}

// The result is not trimmed; its degree is exactly one lower. {1, 2, 3} becomes {2, 6}. A constant
// gives the zero constant.
Polynomial Polynomial::Derivative() const {
    Polynomial d;
    if (m_degree == 0) return d;
    d.SetLength(static_cast<unsigned>(m_degree), false);
    d.m_degree = m_degree - 1;
    for (int i = 1; i <= m_degree; ++i)
        d.m_coefficients[static_cast<std::size_t>(i - 1)] = i * m_coefficients[static_cast<std::size_t>(i)];
    return d;
}

// The integration constant is 0 and the degree rises by exactly one, without trimming: {2, 6}
// becomes {0, 2, 3}.
Polynomial Polynomial::Integral() const {
    Polynomial p;
    p.SetLength(static_cast<unsigned>(m_degree) + 2, false);
    p.m_degree = m_degree + 1;
    p.m_coefficients[0] = 0.0;
    for (int i = 0; i <= m_degree; ++i)
        p.m_coefficients[static_cast<std::size_t>(i + 1)] = m_coefficients[static_cast<std::size_t>(i)] / (i + 1);
    return p;
}

bool Polynomial::Divide(const Polynomial& divisor, Polynomial& quotient, Polynomial& remainder) const {
    const int n = m_degree, m = divisor.m_degree;
    if (m == 0 && divisor.m_coefficients[0] == 0.0) {
        quotient.SetToScalar(std::numeric_limits<double>::max());
        remainder.SetToScalar(0.0);
        return false;
    }
    if (m > n) {
        quotient.SetToScalar(0.0);
        remainder = *this;
        return true;
    }
    // Copies first: the dividend may be one of the results.
    const Polynomial dividend(*this);
    // The divisor may be one of the results too, so it is copied before remainder is overwritten.
    const Polynomial d(divisor);
    remainder = dividend;
    std::vector<double> q(static_cast<std::size_t>(n - m) + 1, 0.0);
    std::vector<double>& r = remainder.m_coefficients;
    const double leading = d.m_coefficients[static_cast<std::size_t>(m)];
    // Long division from the top power down, in place in r. For x^2 + 3x + 5 by x + 1: t = 1 turns
    // r from {5, 3, 1} into {5, 2, 0}, then t = 2 leaves {3, 0, 0}; the quotient is x + 2, the
    // remainder 3.
    for (int i = n; i >= m; --i) {
        const double t = r[static_cast<std::size_t>(i)] / leading;
        q[static_cast<std::size_t>(i - m)] = t;
        for (int j = m; j >= 0; --j) r[static_cast<std::size_t>(i - m + j)] -= d.m_coefficients[static_cast<std::size_t>(j)] * t;
    }
    // The loop leaves the remainder's degree at n; trimming brings it down past the cancelled top
    // entries.
    remainder.AdjustPolynomialDegree();
    quotient.SetCoefficients(q.data(), n - m);
    return true;
}

PolynomialRootFinder::RootStatus_T Polynomial::FindRoots(double* real, double* imaginary, int* count) const {
    PolynomialRootFinder finder;
    return finder.FindRoots(m_coefficients.data(), m_degree, real, imaginary, count);
}

// Multiplies by (x - r). The zero constant stands for "no roots yet" and first becomes 1, as a
// product with 0 would stay 0. From a default polynomial, roots 2 and 3 give x^2 - 5x + 6.
void Polynomial::IncludeRealRoot(double r) {
    if (m_degree == 0 && m_coefficients[0] == 0.0) SetToScalar(1.0);
    const double c[2] = {-r, 1.0};
    *this *= Polynomial(c, 1);
}

// The pair multiplies out to a real quadratic, x^2 - 2*re*x + re^2 + im^2, so the coefficients
// stay real: 1 ± 2i gives x^2 - 2x + 5.
void Polynomial::IncludeComplexConjugateRootPair(double re, double im) {
    if (m_degree == 0 && m_coefficients[0] == 0.0) SetToScalar(1.0);
    const double c[3] = {re * re + im * im, -(re + re), 1.0};
    *this *= Polynomial(c, 2);
}

// Only c_0 changes, so the degree cannot.
Polynomial Polynomial::operator+=(double x) {
    m_coefficients[0] += x;
    return *this;
}

Polynomial Polynomial::operator-=(double x) {
    m_coefficients[0] -= x;
    return *this;
}

// A small factor can lower the degree; a factor of 0 leaves the constant 0 when the coefficients
// are finite.
Polynomial Polynomial::operator*=(double x) {
    for (int i = 0; i <= m_degree; ++i) m_coefficients[static_cast<std::size_t>(i)] *= x;
    AdjustPolynomialDegree();
    return *this;
}

Polynomial Polynomial::operator/=(double x) {
    for (int i = 0; i <= m_degree; ++i) m_coefficients[static_cast<std::size_t>(i)] /= x;
    return *this;
}

// Negates this polynomial itself, not a copy; operator-(double, const Polynomial&) relies on that.
Polynomial Polynomial::operator-() {
    for (int i = 0; i <= m_degree; ++i) m_coefficients[static_cast<std::size_t>(i)] = -m_coefficients[static_cast<std::size_t>(i)];
    return *this;
}

// The shorter operand counts as padded with zeros. Equal leading terms may cancel, so the result
// is trimmed: (x^2 + x) - x^2 has degree 1.
template <class Combine>
Polynomial Polynomial::addOrSubtract(const Polynomial& q, Combine combine) {
    const int m = q.m_degree;
    // A copy of q: it may be this polynomial itself.
    const std::vector<double> other(q.m_coefficients.begin(), q.m_coefficients.begin() + m + 1);
    if (m_degree < m) {
        SetLength(static_cast<unsigned>(m) + 1, true);
        for (int i = 0; i <= m; ++i) {
            double& c = m_coefficients[static_cast<std::size_t>(i)];
            c = i <= m_degree ? combine(c, other[static_cast<std::size_t>(i)]) : combine(0.0, other[static_cast<std::size_t>(i)]);
        }
        // Raised only after the loop, which uses the old degree to tell its own coefficients from
        // the padding.
        m_degree = m;
    } else {
        for (int i = 0; i <= m; ++i) {
            double& c = m_coefficients[static_cast<std::size_t>(i)];
            c = combine(c, other[static_cast<std::size_t>(i)]);
        }
    }
    AdjustPolynomialDegree();
    return *this;
}

Polynomial Polynomial::operator+=(const Polynomial& q) {
    return addOrSubtract(q, [](double a, double b) { return a + b; });
}

Polynomial Polynomial::operator-=(const Polynomial& q) {
    return addOrSubtract(q, [](double a, double b) { return a - b; });
}

Polynomial Polynomial::operator*=(const Polynomial& q) {
    const int n = m_degree, m = q.m_degree;
    // The products gather in a separate array because SetLength below clears the coefficients, and
    // q may be this same object.
    std::vector<double> scratch(static_cast<std::size_t>(n + m) + 2, 0.0);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j)
            scratch[static_cast<std::size_t>(i + j)] +=
                m_coefficients[static_cast<std::size_t>(i)] * q.m_coefficients[static_cast<std::size_t>(j)];
    SetLength(static_cast<unsigned>(n + m) + 1, false);
    m_degree = n + m;
    std::copy(scratch.begin(), scratch.begin() + m_degree + 1, m_coefficients.begin());
    AdjustPolynomialDegree();
    return *this;
}

Polynomial operator+(const Polynomial& p, double x) { Polynomial r(p); r += x; return r; }
Polynomial operator+(double x, const Polynomial& p) { Polynomial r(p); r += x; return r; }
Polynomial operator-(const Polynomial& p, double x) { Polynomial r(p); r -= x; return r; }
// Negate the copy, then add x: 5 - (x + 2) goes through -x - 2 to -x + 3.
Polynomial operator-(double x, const Polynomial& p) { Polynomial r(p); -r; r += x; return r; }
Polynomial operator*(const Polynomial& p, double x) { Polynomial r(p); r *= x; return r; }
Polynomial operator*(double x, const Polynomial& p) { Polynomial r(p); r *= x; return r; }
Polynomial operator/(const Polynomial& p, double x) { Polynomial r(p); r /= x; return r; }
Polynomial operator+(const Polynomial& p, const Polynomial& q) { Polynomial r(p); r += q; return r; }
Polynomial operator-(const Polynomial& p, const Polynomial& q) { Polynomial r(p); r -= q; return r; }
Polynomial operator*(const Polynomial& p, const Polynomial& q) { Polynomial r(p); r *= q; return r; }
