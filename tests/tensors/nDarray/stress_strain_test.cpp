/*
 * Holds the stress and strain tensors to three kinds of reference: numbers worked by hand, the
 * eigenvalues of the same tensor, and central finite differences. Two small builders turn nine
 * row-major numbers into a tensor, and the tests call the tensors' methods on the result. Element
 * access counts from 1. The finite-difference helpers depend on deep copies, because a plain copy
 * shares its elements with the original. The report tests capture standard output and compare its
 * text, so a change in the printed format shows up here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "OldTensorValues.h"
#include "tensors/nDarray/straint.h"
#include "tensors/nDarray/stresst.h"

using namespace oldtensors_test;

namespace {

const double pi = 3.141592653589793;

stresstensor stress(std::initializer_list<double> rowMajor) { return stresstensor(tensor3x3(rowMajor)); }
straintensor strain(std::initializer_list<double> rowMajor) { return straintensor(tensor3x3(rowMajor)); }

// The eigenvalues of a symmetric 3x3 tensor, largest first.
void expectPrincipalMatchesEigenvalues(const nDarray& principal, const nDarray& t, double tol) {
    const nDarray eig = t.eigenvalues();
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(principal.cval(k, k), eig.cval(k), tol) << "principal " << k;
    // The comparison is exact because a principal tensor is expected to have a true zero off its
    // diagonal, not a rounded one.
    EXPECT_EQ(principal.cval(1, 2), 0.0);
}

}  // namespace

// ------------------------------------------------------------ stress

TEST(stresstensor, InvariantsAgainstHandValues) {
    // The expected values follow one set of formulas: J2 = (I1^2 - 3 I2)/3, J3 = (2 I1^3 - 9 I1 I2
    // + 27 I3)/27, p = -I1/3 and q = sqrt(3 J2). Pressure is therefore positive in compression:
    // -100 on the whole diagonal gives I1 = -300 and p = +100.
    struct Case {
        const char* what;
        stresstensor s;
        double I1, I2, I3, J2, J3, p, q;
    } cases[] = {
        {"hydrostatic", stress({-100, 0, 0, 0, -100, 0, 0, 0, -100}), -300, 30000, -1e6, 0, 0, 100, 0},
        {"uniaxial", stress({10, 0, 0, 0, 0, 0, 0, 0, 0}), 10, 0, 0, 100 * 0.3333333333333, 2000.0 / 27.0,
         -10 * 0.3333333333333, std::sqrt(300 * 0.3333333333333)},
        {"pure shear", stress({0, 5, 0, 5, 0, 0, 0, 0, 0}), 0, -25, 0, 25 * 3 * 0.3333333333333, 0, 0,
         std::sqrt(3 * 25 * 3 * 0.3333333333333)},
        // (1,2,3; 2,4,5; 3,5,6): I2 = (24-25) + (6-9) + (4-4), I3 = 1(24-25) - 2(12-15) + 3(10-12).
        {"general", stress({1, 2, 3, 2, 4, 5, 3, 5, 6}), 11, -4, -1, (121 + 12) * 0.3333333333333,
         (2 * 1331 - 9 * 11 * -4 + 27 * -1) / 27.0, -11 * 0.3333333333333,
         std::sqrt(3 * (121 + 12) * 0.3333333333333)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bound grows with I3 because cubic terms carry larger rounding errors: the
        // hydrostatic case, with I3 = -1e6, gets about 1e-6, while a case with I3 = 0 keeps 1e-12.
        const double tol = 1e-12 * (1.0 + std::fabs(c.I3));
        EXPECT_NEAR(c.s.Iinvariant1(), c.I1, tol);
        EXPECT_NEAR(c.s.Iinvariant2(), c.I2, tol);
        EXPECT_NEAR(c.s.Iinvariant3(), c.I3, tol);
        EXPECT_NEAR(c.s.Jinvariant2(), c.J2, 1e-10);
        EXPECT_NEAR(c.s.Jinvariant3(), c.J3, tol);
        EXPECT_NEAR(c.s.p_hydrostatic(), c.p, 1e-10);
        EXPECT_NEAR(c.s.q_deviatoric(), c.q, 1e-10);
        // These four measures have no column in the table, since each follows from J2 or I1 alone.
        EXPECT_NEAR(c.s.ro(), std::sqrt(2 * c.J2), 1e-10);
        EXPECT_NEAR(c.s.tau_octahedral(), std::sqrt(c.J2 * 0.6666666666667), 1e-10);
        EXPECT_NEAR(c.s.ksi(), c.I1 / std::sqrt(3.0), 1e-12);
        EXPECT_NEAR(c.s.sigma_octahedral(), c.I1 * 0.3333333333333, 1e-12);
    }
}

// At the ends of its range theta() returns fixed numbers instead of the exact angle: 1e-6/3 where
// the angle would be 0, and 3.14159/3 where it would be pi/3. Without a deviator the angle is
// undefined and 1e-06 comes back. The comparisons are exact, so changing one of these constants
// fails the test.
TEST(stresstensor, LodeAngleAndItsFixedValues) {
    EXPECT_EQ(stress({-100, 0, 0, 0, -100, 0, 0, 0, -100}).theta(), 1e-06) << "no deviator";
    EXPECT_EQ(stress({10, 0, 0, 0, 0, 0, 0, 0, 0}).theta(), 3.333333333333333e-7) << "cos 3 theta = 1";
    EXPECT_EQ(stress({-10, 0, 0, 0, 0, 0, 0, 0, 0}).theta(), 1.0471966666666666) << "cos 3 theta = -1";
    // Pure shear has J3 = 0, so cos 3 theta = 0 and the angle is a third of pi/2, taken with the
    // same thirteen-decimal third to agree to the last digits.
    EXPECT_DOUBLE_EQ(stress({0, 5, 0, 5, 0, 0, 0, 0, 0}).theta(), std::acos(0.0) * 0.3333333333333);
    // diag(-100, -200, -300): cos 3 theta = 0 as well.
    EXPECT_NEAR(stress({-100, 0, 0, 0, -200, 0, 0, 0, -300}).thetaPI(), 1.0 / 6.0, 1e-12);
}

TEST(stresstensor, PrincipalStressesAreTheEigenvalues) {
    for (const stresstensor& s : {stress({-100, 30, 0, 30, -60, -10, 0, -10, -150}), stress({-50, 10, 0, 10, -80, 20, 0, 20, -120}),
                                  stress({0, 5, 0, 5, 0, 0, 0, 0, 0})})
        expectPrincipalMatchesEigenvalues(s.principal(), s, 1e-9);
    // The fixed angle of a uniaxial state leaves a small trace of itself.
    const stresstensor p = stress({0, 0, 0, 0, 10, 0, 0, 0, 0}).principal();
    // For a uniaxial 10 the deviatoric radius is 2*10/3 = 6.67. The angle 3.33e-7 in place of 0
    // moves the two lower values by 6.67 * sin(120 degrees) * 3.33e-7 = 1.9e-6, one up and one
    // down. The largest value changes only to second order.
    EXPECT_NEAR(p.cval(1, 1), 10.0, 1e-9);
    EXPECT_NEAR(p.cval(2, 2), 1.9e-6, 1e-7);
    EXPECT_NEAR(p.cval(3, 3), -1.9e-6, 1e-7);
    const stresstensor d = stress({3, 1, 0, 1, 3, 0, 0, 0, 3}).deviator();
    // The mean is 9 * 0.333333333 = 2.999999997, so each diagonal entry keeps about 3e-9 and the
    // trace about 9e-9, just inside the bound of 1e-8.
    EXPECT_NEAR(d.trace(), 0.0, 1e-8);
    EXPECT_NE(d.cval(1, 1), 0.0) << "the nine-decimal third leaves a trace";
    EXPECT_EQ(d.cval(1, 2), 1.0);
}

namespace {

// Central finite difference of f along the symmetric direction (k, l).
double symmetricDerivative(const std::function<double(const stresstensor&)>& f, const stresstensor& s, int k, int l,
                           double h) {
    // Deep copies are needed here: plain copies would share elements with s, and the two steps
    // would cancel each other in one tensor.
    stresstensor plus = s.deep_copy();
    stresstensor minus = s.deep_copy();
    // An off-diagonal step is split in halves over (k, l) and (l, k), which keeps the tensor
    // symmetric. The quotient then equals 0.5 * (D(k,l) + D(l,k)), the same quantity that
    // alongSymmetric() forms.
    const double step = k == l ? h : 0.5 * h;
    plus.val(k, l) += step;
    minus.val(k, l) -= step;
    if (k != l) {
        plus.val(l, k) += step;
        minus.val(l, k) -= step;
    }
    return (f(plus) - f(minus)) / (2.0 * h);
}

// A derivative tensor D(i, j) contracted with the symmetric direction (k, l).
double alongSymmetric(const nDarray& D, int k, int l) { return k == l ? D.cval(k, l) : 0.5 * (D.cval(k, l) + D.cval(l, k)); }

}  // namespace

TEST(stresstensor, DerivativesOfPQThetaMatchFiniteDifferences) {
    // A stress well away from the angle windows and from zero deviator.
    const stresstensor s = stress({-50, 12, 5, 12, -80, 20, 5, 20, -130});
    // The central difference has an error of order h^2, while a smaller h would let rounding in
    // f(plus) - f(minus) grow, as it is divided by 2h.
    const double h = 1e-4;
    // Pairs an analytic derivative, evaluated once at s, with the scalar function that is
    // differenced to check it.
    struct First {
        const char* name;
        stresstensor D;
        std::function<double(const stresstensor&)> f;
    } firsts[] = {
        {"p", s.dpoverds(), [](const stresstensor& x) { return x.p_hydrostatic(); }},
        {"q", s.dqoverds(), [](const stresstensor& x) { return x.q_deviatoric(); }},
        {"theta", s.dthetaoverds(), [](const stresstensor& x) { return x.theta(); }},
    };
    for (const First& c : firsts)
        for (int k = 1; k <= 3; ++k)
            for (int l = k; l <= 3; ++l) {
                const double fd = symmetricDerivative(c.f, s, k, l, h);
                // The bound is relative for large derivatives and falls back to 1e-6 where the
                // derivative is near zero.
                EXPECT_NEAR(alongSymmetric(c.D, k, l), fd, 1e-6 * (1.0 + std::fabs(fd))) << c.name << " " << k << l;
            }

    // The second derivatives are checked by differencing the analytic first derivatives, so a
    // failure in the loop above should be looked at before one here.
    struct Second {
        const char* name;
        ZQtensor D;
        std::function<stresstensor(const stresstensor&)> first;
    } seconds[] = {
        {"p", s.d2poverds2(), [](const stresstensor& x) { return x.dpoverds(); }},
        {"q", s.d2qoverds2(), [](const stresstensor& x) { return x.dqoverds(); }},
        {"theta", s.d2thetaoverds2(), [](const stresstensor& x) { return x.dthetaoverds(); }},
    };
    for (const Second& c : seconds)
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
                for (int k = 1; k <= 3; ++k)
                    for (int l = k; l <= 3; ++l) {
                        // Picks a single component of the first derivative, so that the scalar
                        // difference helper serves here too. It captures i and j by reference and
                        // is used only within this pass of the loop.
                        auto component = [&](const stresstensor& x) { return c.first(x).cval(i, j); };
                        const double fd = symmetricDerivative(component, s, k, l, h);
                        // A symmetric step cannot tell (i,j,k,l) from (i,j,l,k), so only their
                        // mean can be compared.
                        const double analytic =
                            k == l ? c.D.cval(i, j, k, l) : 0.5 * (c.D.cval(i, j, k, l) + c.D.cval(i, j, l, k));
                        // The floor is 1e-3 here instead of 1, because a bound of 1e-6 could hide
                        // errors in small second derivatives. Where the difference is zero, as for
                        // p, the bound is 1e-9.
                        EXPECT_NEAR(analytic, fd, 1e-6 * (1e-3 + std::fabs(fd)))
                            << c.name << " (" << i << j << k << l << ")";
                    }
}

TEST(stresstensor, SharesLikeEveryTensorAndReports) {
    stresstensor a = stress({1, 0, 0, 0, 2, 0, 0, 0, 3});
    stresstensor b(a);
    // The write through b must be seen in a, because the copy constructor shares elements. Only
    // deep_copy() below separates them.
    b.val(1, 1) = 9.0;
    EXPECT_EQ(a.cval(1, 1), 9.0);
    stresstensor c = a.deep_copy();
    c.val(2, 2) = -1.0;
    EXPECT_EQ(a.cval(2, 2), 2.0);
    // With q = 0 the angle has no effect, and p = 100 gives -100 on the diagonal, whatever a
    // itself holds.
    expectElements(a.pqtheta2stress(100, 0, 0.3), {-100, 0, 0, 0, -100, 0, 0, 0, -100}, 1e-12);

    testing::internal::CaptureStdout();
    stress({-100, 0, 0, 0, -200, 0, 0, 0, -300}).reportshortpqtheta("s:");
    // Here J2 = (100^2 + 100^2 + 200^2)/6 = 10000, so q = sqrt(30000) = 173.2051, p = 600/3 = 200
    // and theta = pi/6.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "s: p= +2.000000e+02 q= +1.732051e+02 theta= +5.235988e-01 \n");
    testing::internal::CaptureStdout();
    stress({1, 2, 3, 2, 4, 5, 3, 5, 6}).reportTensor(nullptr);
    // The six numbers are the upper triangle row by row: 11, 12, 13, 22, 23, 33.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " +1.000000e+00 +2.000000e+00 +3.000000e+00 +4.000000e+00 +5.000000e+00 +6.000000e+00 \n");
    testing::internal::CaptureStdout();
    stress({1, 2, 3, 2, 4, 5, 3, 5, 6}).report("T");
    const std::string report = testing::internal::GetCapturedStdout();
    // A position of 0 means that the report begins with this text, label included. The later
    // checks accept any position.
    EXPECT_EQ(report.find("****************  stress tensor report ****************\nT"), 0u);
    EXPECT_NE(report.find("I1 = 1.10000000e+01 ; I2 = -4.00000000e+00 ; I3 = -1.00000000e+00 ;\n"), std::string::npos);
    EXPECT_NE(report.find("############  end of stress tensor report ############\n"), std::string::npos);
}

// ------------------------------------------------------------ strain

TEST(straintensor, InvariantsAndMeasuresAgainstHandValues) {
    const straintensor zero(0.0);
    EXPECT_EQ(zero.Iinvariant1(), 0.0);
    EXPECT_EQ(zero.Jinvariant2(), 0.0);
    EXPECT_EQ(zero.equivalent(), 0.0);
    EXPECT_EQ(zero.q_deviatoric(), 0.0);
    EXPECT_EQ(zero.theta(), 1e-06);

    const straintensor e = strain({0.001, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_NEAR(e.Jinvariant2(), 1e-6 / 3.0, 1e-20);
    EXPECT_EQ(e.theta(), 3.333333333333333e-7);
    // The equivalent strain takes the whole tensor, sqrt(2/3 * 1e-6), whereas q_deviatoric() below
    // takes the deviator only and comes out smaller.
    EXPECT_NEAR(e.equivalent(), std::sqrt(2.0 / 3.0) * 0.001, 1e-18);
    // The deviator diag(2, -1, -1) * 0.001/3: sqrt(2/3 * 6) * 0.001/3.
    EXPECT_NEAR(e.q_deviatoric(), 2.0 * 0.001 / 3.0, 1e-18);
    // A tolerance of 0.0 demands equality, as nothing is rounded when two zeros are added.
    EXPECT_NEAR(e.volumetric_strain(), 0.001, 0.0);
    EXPECT_NEAR(e.p_hydrostatic(), -0.001 * 0.3333333333333, 1e-18);
    EXPECT_NEAR(e.ro(), std::sqrt(2e-6 / 3.0), 1e-15);

    // J2 would be about 3.3e-19 here and is cut to zero, which takes ro() to zero as well. The
    // strain of 0.001 above has J2 = 3.3e-7 and is kept.
    const straintensor tiny = strain({1e-9, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(tiny.Jinvariant2(), 0.0) << "J2 below sqrt(eps) counts as zero";
    EXPECT_EQ(tiny.ro(), 0.0);

    // This is the general stress case times 0.01, so I1, I2 and I3 shrink by 1e-2, 1e-4 and 1e-6:
    // 11 becomes 0.11, -4 becomes -4e-4 and -1 becomes -1e-6.
    const straintensor g = strain({0.01, 0.02, 0.03, 0.02, 0.04, 0.05, 0.03, 0.05, 0.06});
    EXPECT_NEAR(g.Iinvariant1(), 0.11, 1e-15);
    EXPECT_NEAR(g.Iinvariant2(), -4e-4, 1e-15);
    EXPECT_NEAR(g.Iinvariant3(), -1e-6, 1e-18);
    EXPECT_NEAR(g.Jinvariant3(), (2 * 1.331e-3 - 9 * 0.11 * -4e-4 + 27 * -1e-6) / 27.0, 1e-18);
}

TEST(straintensor, PrincipalStrainsAreTheEigenvalues) {
    for (const straintensor& e : {strain({0.001, 0, 0, 0, 0, 0, 0, 0, 0}),
                                  strain({0.01, 0.02, 0.03, 0.02, 0.04, 0.05, 0.03, 0.05, 0.06}),
                                  strain({-0.002, 0.0005, 0, 0.0005, 0.001, 0.0003, 0, 0.0003, 0.0004})})
        expectPrincipalMatchesEigenvalues(e.principal(), e, 1e-9);
}

TEST(straintensor, StrainStatesFromScalarMeasures) {
    const straintensor any;
    // The trace is 0.003, and the deviator diag(0.001, 0.001, -0.002) gives sqrt(2/3 * 6e-6) =
    // 0.002, so both arguments can be read back from the result.
    expectElements(any.evoleq2strain(0.003, 0.002), {0.002, 0, 0, 0, 0.002, 0, 0, 0, -0.001}, 1e-18);
    const double third = 2.0943951023931953;
    // The angle passed in and the one the result must correspond to. Angles past pi/3 are folded
    // back: 1.5 becomes 2.0944 - 1.5 = 0.5944, and 2.5 becomes 0.4056. Folding keeps the same
    // three principal values but puts the largest first. A full turn is dropped, and -0.3 stays as
    // it is.
    struct Case {
        double theta, used;
    } cases[] = {{1.0471975511965976, 1.0471975511965976}, {1.5, third - 1.5}, {2.5, 2.5 - third},
                 {0.2 + 6.283185307179586, 0.2}, {-0.3, -0.3}};
    for (const Case& c : cases) {
        const straintensor e = any.pqtheta2strain(0.1, 3.0, c.theta);
        EXPECT_NEAR(e.cval(1, 1), 2.0 * std::cos(c.used) + 0.1, 1e-12) << c.theta;
        EXPECT_NEAR(e.cval(2, 2), 2.0 * std::cos(c.used - third) + 0.1, 1e-12) << c.theta;
        EXPECT_NEAR(e.cval(3, 3), 2.0 * std::cos(c.used + third) + 0.1, 1e-12) << c.theta;
    }
}

TEST(straintensor, ReportsItself) {
    testing::internal::CaptureStdout();
    strain({0.001, 0, 0, 0, 0, 0, 0, 0, 0}).report("E");
    const std::string report = testing::internal::GetCapturedStdout();
    // Unlike the stress report, this one starts with a line break, and position 0 includes it.
    EXPECT_EQ(report.find("\n****************  strain tensor report ****************\nE"), 0u);
    EXPECT_NE(report.find("st_trace = 1.00000000e-03,  mean pressure p = 3.33333333e-04\n"), std::string::npos);
    EXPECT_NE(report.find("principal strain tensor\n"), std::string::npos);
    EXPECT_NE(report.find("\n############  end of strain tensor report ############\n"), std::string::npos);
}
