// Polynomials: construction, trimming, evaluation, arithmetic and division
// against hand values; roots of polynomials built from known roots, found by
// the Jenkins-Traub finder and compared with the eigenvalues of the
// companion matrix (LAPACK), an independent method.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <stdexcept>
#include <vector>

#include "stochastic/Polynomial.h"

// LAPACK's eigenvalue routine for a general real matrix, called by the Fortran convention:
// arguments go by address and matrices are stored column by column.
extern "C" void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr,
                       double* wi, double* vl, const int* ldvl, double* vr, const int* ldvr, double* work,
                       const int* lwork, int* info);

namespace {

using Root = std::complex<double>;

// Lists the coefficients from the constant term upwards, the order that the array constructor and
// the finder take too. The constructors with two or three numbers start from the highest power, so
// Polynomial(2.0, 3.0) comes out as {3, 2}.
std::vector<double> coefficients(const Polynomial& p) {
    std::vector<double> c;
    for (int i = 0; i <= p.Degree(); ++i) c.push_back(p[i]);
    return c;
}

// The eigenvalues of the companion matrix of p.
std::vector<Root> companionRoots(const Polynomial& p) {
    // The polynomial must have degree 1 or more and a nonzero leading coefficient, by which the
    // first row is divided.
    const int n = p.Degree();
    std::vector<double> A(static_cast<std::size_t>(n) * n, 0.0), wr(n), wi(n), work(8 * n);
    // Element (row, column) lies at column * n + row. For x^2 - 3x + 2 the matrix is (3, -2) over
    // (1, 0), whose eigenvalues are 1 and 2.
    for (int j = 0; j < n; ++j) A[static_cast<std::size_t>(j) * n] = -p[n - 1 - j] / p[n];  // first row
    for (int i = 1; i < n; ++i) A[static_cast<std::size_t>(i - 1) * n + i] = 1.0;          // subdiagonal
    int info = 0, one = 1, lwork = 8 * n;
    // "N" twice asks for no eigenvectors, so the null pointers are not used, though their leading
    // dimensions must still be at least 1. The call overwrites A.
    dgeev_("N", "N", &n, A.data(), &n, wr.data(), wi.data(), nullptr, &one, nullptr, &one, work.data(), &lwork, &info);
    // A nonfatal check, because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(info, 0);
    std::vector<Root> r;
    for (int i = 0; i < n; ++i) r.emplace_back(wr[i], wi[i]);
    return r;
}

// Each expected root is matched with the nearest unmatched found one.
void expectSameRoots(std::vector<Root> found, const std::vector<Root>& expected, double simple, double multiple,
                     const char* what) {
    // Equal sizes guarantee that an unmatched root is left for each expected one, so nearest below
    // can be dereferenced. A failure returns from this helper, not from the calling test.
    ASSERT_EQ(found.size(), expected.size()) << what;
    for (const Root& e : expected) {
        // Roots are paired by distance because the finder and LAPACK may deliver them in different
        // orders.
        auto nearest = std::min_element(found.begin(), found.end(),
                                        [&](const Root& a, const Root& b) { return std::abs(a - e) < std::abs(b - e); });
        // A repeated root is far more sensitive than a simple one: an error of 1e-16 in the
        // coefficients can move a double root by about 1e-8, its square root. Copies are counted
        // by exact equality, so they must be written identically in the case table.
        const int copies = static_cast<int>(std::count(expected.begin(), expected.end(), e));
        // Relative for roots of modulus above 1 and absolute below: with 1e-5, the root 20 may be
        // off by 2e-4, but the root 0.01 still by 1e-5.
        const double tolerance = (copies > 1 ? multiple : simple) * std::max(1.0, std::abs(e));
        EXPECT_LE(std::abs(*nearest - e), tolerance) << what << ": root " << e << " found as " << *nearest;
        // Taking the match out forces the second copy of a double root to find a partner of its
        // own.
        found.erase(nearest);
    }
}

}  // namespace

TEST(PolynomialRoots, PolynomialsOfKnownRootsGiveThemBack) {
    struct Case {
        const char* name;
        std::vector<Root> roots;
    };
    // A complex root has to be listed together with its conjugate, since the polynomials are built
    // with real coefficients.
    const std::vector<Case> cases = {
        {"one real root", {{-0.5, 0}}},
        {"two real roots", {{1, 0}, {2, 0}}},
        {"a complex pair", {{0, 1}, {0, -1}}},
        {"three real roots", {{-3, 0}, {0.5, 0}, {7, 0}}},
        {"a double root and a simple one", {{2, 0}, {2, 0}, {-1, 0}}},
        {"a root at the origin", {{0, 0}, {1.5, 0}, {-2.5, 0}, {4, 0}}},
        {"two complex pairs", {{1, 2}, {1, -2}, {-0.5, 0.25}, {-0.5, -0.25}}},
        {"pairs and reals of degree 7", {{3, 1}, {3, -1}, {-2, 4}, {-2, -4}, {0.1, 0}, {-0.7, 0}, {5, 0}}},
        {"degree 10", {{1, 0}, {-1, 0}, {2, 0}, {-2, 0}, {3, 0}, {0.25, 0.5}, {0.25, -0.5}, {-4, 1}, {-4, -1}, {6, 0}}},
        {"degree 12, spread moduli",
         {{0.01, 0}, {0.1, 0}, {1, 0}, {10, 0}, {-0.3, 0.3}, {-0.3, -0.3}, {2, 5}, {2, -5}, {-7, 0}, {0.5, 0}, {-0.05, 0}, {20, 0}}},
        {"degree 12, double root", {{1, 1}, {1, -1}, {-3, 0}, {-3, 0}, {2, 0}, {4, 0}, {-1, 0}, {0.5, 2}, {0.5, -2}, {6, 0}, {-5, 0}, {0.2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Polynomial p;
        for (std::size_t i = 0; i < c.roots.size(); ++i) {
            const Root& r = c.roots[i];
            // The exact comparison works because real roots are written with a literal 0. A root
            // with a negative imaginary part is passed over: its partner has already brought in
            // the pair.
            if (r.imag() == 0.0) {
                p.IncludeRealRoot(r.real());
            } else if (r.imag() > 0.0) {
                p.IncludeComplexConjugateRootPair(r.real(), r.imag());
            }
        }
        // Catches a case that lists a complex root without its conjugate, and a leading
        // coefficient lost to trimming.
        ASSERT_EQ(p.Degree(), static_cast<int>(c.roots.size()));
        // The filler 99 is not a root of any case, so a place the finder leaves unwritten shows up
        // as a wrong root.
        std::vector<double> re(c.roots.size(), 99.0), im(c.roots.size(), 99.0);
        int count = 0;
        ASSERT_EQ(p.FindRoots(re.data(), im.data(), &count), PolynomialRootFinder::ROOTS_FOUND);
        ASSERT_EQ(count, p.Degree());
        std::vector<Root> found;
        for (std::size_t i = 0; i < re.size(); ++i) found.emplace_back(re[i], im[i]);
        expectSameRoots(found, c.roots, 1e-5, 1e-3, "Jenkins-Traub against the known roots");
        // Checks the polynomial itself by a second method: if this fails as well, the coefficients
        // are suspect rather than the finder.
        expectSameRoots(companionRoots(p), c.roots, 1e-7, 1e-3, "companion matrix against the known roots");
        // A complex pair stands together, the positive imaginary part first.
        for (std::size_t i = 0; i + 1 < re.size(); ++i)
            if (im[i] > 1e-8) {
                EXPECT_NEAR(re[i + 1], re[i], 1e-6 * std::max(1.0, std::fabs(re[i])));
                EXPECT_NEAR(im[i + 1], -im[i], 1e-6 * std::max(1.0, std::fabs(im[i])));
                // Steps over the conjugate just checked, so that the next pass begins after the
                // pair.
                ++i;
            }
    }
}

TEST(PolynomialRoots, TheFinderReportsWhatItCannotSolveAndOrdersItsRoots) {
    PolynomialRootFinder finder;
    // Four places for degrees up to 3, so that the one just past the last root can be read and
    // still be found holding its filler 7.
    double re[4] = {7, 7, 7, 7}, im[4] = {7, 7, 7, 7};
    int count = -9;
    struct Case {
        std::vector<double> c;
        int degree;
        PolynomialRootFinder::RootStatus_T status;
        std::vector<Root> roots;  // in the finder's order
    };
    // Coefficients run from the constant term up: {2, 4} is 4x + 2 with root -0.5, and {0, 0, -1,
    // 1} is x^3 - x^2 with roots 0, 0 and 1. A zero on top is refused, not trimmed, so {1, 2, 0}
    // is not solved as a line.
    const std::vector<Case> cases = {
        {{5}, 0, PolynomialRootFinder::CONSTANT_POLYNOMIAL, {}},
        {{1, 2, 0}, 2, PolynomialRootFinder::ZERO_LEADING_COEFFICIENT, {}},
        {{0, 0, 0}, 2, PolynomialRootFinder::ZERO_LEADING_COEFFICIENT, {}},
        {{2, 4}, 1, PolynomialRootFinder::ROOTS_FOUND, {{-0.5, 0}}},
        {{2, -3, 1}, 2, PolynomialRootFinder::ROOTS_FOUND, {{1, 0}, {2, 0}}},
        {{1, 0, 1}, 2, PolynomialRootFinder::ROOTS_FOUND, {{0, 1}, {0, -1}}},
        {{0, 0, 0, 1}, 3, PolynomialRootFinder::ROOTS_FOUND, {{0, 0}, {0, 0}, {0, 0}}},
        {{0, 0, -1, 1}, 3, PolynomialRootFinder::ROOTS_FOUND, {{0, 0}, {0, 0}, {1, 0}}},
        {{0, -2, 1}, 2, PolynomialRootFinder::ROOTS_FOUND, {{0, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degree);
        // Refilled for each case, or roots written by an earlier one would hide a stray write or
        // pass for a result.
        std::fill(re, re + 4, 7.0);
        std::fill(im, im + 4, 7.0);
        count = -9;
        EXPECT_EQ(finder.FindRoots(c.c.data(), c.degree, re, im, &count), c.status);
        if (c.status != PolynomialRootFinder::ROOTS_FOUND) {
            // When the finder refuses, neither the count nor the root arrays may be touched.
            EXPECT_EQ(count, -9);
            EXPECT_EQ(re[0], 7.0);
            continue;
        }
        EXPECT_EQ(count, c.degree);
        // Compared place by place, unlike the matching by distance above, so this also fixes the
        // order: roots at the origin come first, and 1 comes before 2.
        for (std::size_t i = 0; i < c.roots.size(); ++i) {
            EXPECT_NEAR(re[i], c.roots[i].real(), 1e-12) << i;
            EXPECT_NEAR(im[i], c.roots[i].imag(), 1e-12) << i;
        }
        EXPECT_EQ(re[c.degree], 7.0);  // nothing written past the degree
    }
    // No count asked for: the roots are still written.
    const double quadratic[3] = {2, -3, 1};
    EXPECT_EQ(finder.FindRoots(quadratic, 2, re, im, nullptr), PolynomialRootFinder::ROOTS_FOUND);
    EXPECT_DOUBLE_EQ(re[1], 2.0);
}

TEST(PolynomialRoots, ScaledCoefficientsAndReusedFindersGiveTheSameRoots) {
    // (x - 1)(x - 2)(x + 3)(x^2 + 1) with all coefficients times 1e-40 or
    // 1e40: the same roots (a power-of-two scaling brings tiny ones into
    // range); one finder used for degrees 6 and 3 in turn answers as fresh ones.
    Polynomial p;
    for (double r : {1.0, 2.0, -3.0}) p.IncludeRealRoot(r);
    p.IncludeComplexConjugateRootPair(0.0, 1.0);
    const std::vector<Root> roots = {{1, 0}, {2, 0}, {-3, 0}, {0, 1}, {0, -1}};
    for (double factor : {1.0, 1e-40, 1e20}) {
        SCOPED_TRACE(factor);
        // The factor is applied to plain numbers because Polynomial's own *= trims tiny leading
        // coefficients, and at 1e-40 the degree would be lost.
        std::vector<double> c = coefficients(p);
        for (double& v : c) v *= factor;
        PolynomialRootFinder finder;
        double re[5], im[5];
        ASSERT_EQ(finder.FindRoots(c.data(), 5, re, im, nullptr), PolynomialRootFinder::ROOTS_FOUND);
        std::vector<Root> found;
        for (int i = 0; i < 5; ++i) found.emplace_back(re[i], im[i]);
        expectSameRoots(found, roots, 1e-5, 1e-3, "scaled");
    }
    PolynomialRootFinder shared;
    Polynomial q;
    for (double r : {0.5, -1.5, 2.5, 4.0, -6.0, 8.0}) q.IncludeRealRoot(r);
    // c3 is x^3 - 6x^2 + 11x - 6, with the roots 1, 2 and 3.
    const std::vector<double> c6 = coefficients(q), c3 = {-6, 11, -6, 1};
    double a[6], b[6], fa[6], fb[6];
    // Round 0 solves degree 6 and then 3, round 1 the reverse, so anything the shared finder keeps
    // from a longer or a shorter polynomial would show in the second answer.
    for (int round = 0; round < 2; ++round) {
        const std::vector<double>& first = round == 0 ? c6 : c3;
        const std::vector<double>& second = round == 0 ? c3 : c6;
        const int d1 = static_cast<int>(first.size()) - 1, d2 = static_cast<int>(second.size()) - 1;
        // The result is deliberately overwritten by the next call; this run just leaves its traces
        // in the finder.
        shared.FindRoots(first.data(), d1, a, b, nullptr);
        shared.FindRoots(second.data(), d2, a, b, nullptr);
        PolynomialRootFinder fresh;
        fresh.FindRoots(second.data(), d2, fa, fb, nullptr);
        // Stops at d2, since places beyond the degree are not written in fa and fb. Equality is
        // exact because the same steps on the same input must give the same bits.
        for (int i = 0; i < d2; ++i) {
            EXPECT_EQ(a[i], fa[i]);
            EXPECT_EQ(b[i], fb[i]);
        }
    }
}

TEST(Polynomials, TrimmingEvaluationArithmeticAndDivision) {
    // Trimming of small top coefficients; NaN stops it.
    const double c1[4] = {1, 2, 0, 1e-17};
    // Trimming goes on past the first coefficient: 1e-17 goes, then the 0 beneath it, and 1 + 2x
    // remains.
    EXPECT_EQ(Polynomial(c1, 3).Degree(), 1);
    const double zero[1] = {0.0};
    // The zero polynomial keeps its constant term and has degree 0.
    EXPECT_EQ(Polynomial(zero, 0).Degree(), 0);
    const double nan[3] = {1, 2, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(Polynomial(nan, 2).Degree(), 2);
    EXPECT_EQ(Polynomial(1e-17, 3.0).Degree(), 0);
    // A negative degree is refused, the polynomial unchanged.
    Polynomial keep(2.0, 3.0);
    EXPECT_FALSE(keep.SetCoefficients(c1, -1));
    EXPECT_EQ(keep.Degree(), 1);
    // A constructor has no result to return, so it throws where SetCoefficients answers false.
    EXPECT_THROW(Polynomial(c1, -2), std::invalid_argument);

    // Evaluations by hand.
    const Polynomial line(2.0, 3.0);  // 2x + 3
    double d = 0;
    EXPECT_EQ(line.EvaluateReal(1.0), 5.0);
    EXPECT_EQ(line.EvaluateReal(1.0, d), 5.0);
    EXPECT_EQ(d, 2.0);
    const Polynomial five(5.0);
    EXPECT_EQ(five.EvaluateReal(7.0, d), 5.0);
    // The derivative of a constant must be written as 0, not left at the 2 from the line above.
    EXPECT_EQ(d, 0.0);
    double r, i, dr, di;
    five.EvaluateComplex(1.0, 1.0, r, i, dr, di);
    EXPECT_EQ(std::vector<double>({r, i, dr, di}), std::vector<double>({5, 0, 0, 0}));
    const Polynomial x2p1(1.0, 0.0, 1.0);  // x^2 + 1
    x2p1.EvaluateImaginary(2.0, r, i);
    // At 2i the square is -4, and adding 1 gives -3.
    EXPECT_EQ(r, -3.0);
    EXPECT_EQ(i, 0.0);
    x2p1.EvaluateComplex(0.0, 1.0, r, i);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(i, 0.0);
    const Polynomial x2(1.0, 0.0, 0.0);  // z^2 at 1 + i: 2i, derivative 2 + 2i
    x2.EvaluateComplex(1.0, 1.0, r, i, dr, di);
    EXPECT_EQ(std::vector<double>({r, i, dr, di}), std::vector<double>({0, 2, 2, 2}));
    // A quartic against direct evaluation: value and derivative at 1.5 - 0.5i.
    const double q4[5] = {1, -2, 0.5, 3, -1};
    const Polynomial quartic(q4, 4);
    const std::complex<double> z(1.5, -0.5);
    std::complex<double> value = 0, slope = 0;
    // Horner's rule from the highest coefficient down. The next loop does the same for the
    // derivative, whose coefficient of z^(k-1) is k * q4[k], and so stops at k = 1.
    for (int k = 4; k >= 0; --k) value = value * z + q4[k];
    for (int k = 4; k >= 1; --k) slope = slope * z + double(k) * q4[k];
    quartic.EvaluateComplex(z.real(), z.imag(), r, i, dr, di);
    EXPECT_NEAR(r, value.real(), 1e-12);
    EXPECT_NEAR(i, value.imag(), 1e-12);
    EXPECT_NEAR(dr, slope.real(), 1e-12);
    EXPECT_NEAR(di, slope.imag(), 1e-12);

    // Derivative and integral.
    EXPECT_EQ(coefficients(five.Derivative()), std::vector<double>({0}));
    EXPECT_EQ(coefficients(five.Integral()), std::vector<double>({0, 5}));
    const Polynomial p32(3.0, 0.0, 2.0);  // 3x^2 + 2
    // The integral of 3x^2 + 2 is x^3 + 2x, with 0 as the constant of integration.
    EXPECT_EQ(coefficients(p32.Integral()), std::vector<double>({0, 2, 0, 1}));
    EXPECT_EQ(coefficients(p32.Derivative()), std::vector<double>({0, 6}));

    // Division.
    Polynomial quotient, remainder;
    EXPECT_TRUE(Polynomial(1.0, -3.0, 2.0).Divide(Polynomial(1.0, -1.0), quotient, remainder));
    // x^2 - 3x + 2 divided by x - 1 is x - 2 exactly.
    EXPECT_EQ(coefficients(quotient), std::vector<double>({-2, 1}));
    EXPECT_EQ(coefficients(remainder), std::vector<double>({0}));
    const double cubic[4] = {0, 0, 0, 1};
    // With a divisor of higher degree the division succeeds: the quotient is zero and the dividend
    // x^2 becomes the remainder.
    EXPECT_TRUE(x2.Divide(Polynomial(cubic, 3), quotient, remainder));
    EXPECT_EQ(coefficients(quotient), std::vector<double>({0}));
    EXPECT_EQ(coefficients(remainder), std::vector<double>({0, 0, 1}));
    // Division by the zero polynomial returns false but still fills both results: the largest
    // double as quotient and 0 as remainder.
    EXPECT_FALSE(quartic.Divide(Polynomial(0.0), quotient, remainder));
    EXPECT_EQ(quotient[0], std::numeric_limits<double>::max());
    EXPECT_EQ(coefficients(remainder), std::vector<double>({0}));
    // Dividing and multiplying back gives the dividend.
    const double divisor3[4] = {1, 0.5, -1, 2};
    ASSERT_TRUE(quartic.Divide(Polynomial(divisor3, 3), quotient, remainder));
    const std::vector<double> back = coefficients(quotient * Polynomial(divisor3, 3) + remainder);
    ASSERT_EQ(back.size(), 5u);
    for (int k = 0; k <= 4; ++k) EXPECT_NEAR(back[static_cast<std::size_t>(k)], q4[k], 1e-14) << k;

    // Roots into a polynomial.
    Polynomial roots;
    roots.IncludeRealRoot(2.0);
    roots.IncludeRealRoot(3.0);
    EXPECT_EQ(coefficients(roots), std::vector<double>({6, -5, 1}));
    Polynomial pair;
    pair.IncludeComplexConjugateRootPair(1.0, 2.0);
    // The pair 1 + 2i and 1 - 2i gives (x - 1)^2 + 4 = x^2 - 2x + 5.
    EXPECT_EQ(coefficients(pair), std::vector<double>({5, -2, 1}));

    // Indexing.
    EXPECT_THROW(line[-1], std::runtime_error);
    // Valid indices run from 0 to the degree, which is 1 for this line; an index beyond it throws
    // instead of reading as 0.
    EXPECT_THROW(line[2], std::runtime_error);

    // Scalar arithmetic: *= trims, /= does not.
    Polynomial small(1e-5, 1.0);
    // The leading coefficient falls to 1e-25 and is trimmed. The division below reaches the same
    // 1e-25 and keeps it, so the degree can depend on which operator did the scaling.
    small *= 1e-20;
    EXPECT_EQ(small.Degree(), 0);
    Polynomial kept(1e-5, 1.0);
    kept /= 1e20;
    EXPECT_EQ(kept.Degree(), 1);
    EXPECT_DOUBLE_EQ(kept[1], 1e-25);
    // Negation changes the operand itself.
    Polynomial p(1.0, 2.0);
    // Code that still needs the old value must copy it before negating: 2 + x has become -2 - x in
    // p as well as in q.
    const Polynomial q = -p;
    EXPECT_EQ(coefficients(p), std::vector<double>({-2, -1}));
    EXPECT_EQ(coefficients(q), coefficients(p));
    // Sums grow to the larger degree; p - p is the zero polynomial.
    Polynomial s(1.0, 1.0);
    s += Polynomial(cubic, 3);
    EXPECT_EQ(coefficients(s), std::vector<double>({1, 1, 0, 1}));
    // Both sides are the same object, so the subtraction must read its operand correctly while
    // changing it; the cancelled terms are then trimmed down to degree 0.
    s -= s;
    EXPECT_EQ(coefficients(s), std::vector<double>({0}));
    EXPECT_EQ(coefficients(2.0 - Polynomial(1.0, 1.0)), std::vector<double>({1, -1}));
}
