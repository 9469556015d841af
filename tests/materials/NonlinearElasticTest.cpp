#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "RestartRoundTrip.h"
#include "materials/nd/Duncan_Chang_Nonlinear_ElasticIsotropic3DLT.h"
#include "materials/nd/NonlinearIsotropic3DLT.h"
#include "tensors/TensorConversions.h"

namespace {

using DuncanChang = Duncan_Chang_Nonlinear_ElasticIsotropic3DLT;

DTensor2 symmetric(double xx, double yy, double zz, double xy = 0, double xz = 0, double yz = 0) {
    DTensor2 t(3, 3, 0.0);
    t(0, 0) = xx;
    t(1, 1) = yy;
    t(2, 2) = zz;
    t(0, 1) = t(1, 0) = xy;
    t(0, 2) = t(2, 0) = xz;
    t(1, 2) = t(2, 1) = yz;
    return t;
}

// The smallest eigenvalue, by the older library's symmetric eigensolver.
double smallestEigenvalue(const DTensor2& s) {
    const nDarray values = tensor_conversions::toZQtensor(s).eigenvalues();
    return values.cval(3);
}

// The stress increment of an isotropic law with E and nu.
void expectIsotropicIncrement(const DTensor2& before, const DTensor2& after, const DTensor2& d, double E, double nu,
                              double tol) {
    const double G = E / (2 * (1 + nu));
    const double lambda = nu * E / ((1 + nu) * (1 - 2 * nu));
    const double tr = d(0, 0) + d(1, 1) + d(2, 2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(after(i, j) - before(i, j), 2 * G * d(i, j) + (i == j ? lambda * tr : 0.0), tol)
                << i << "," << j;
}

const DTensor2 kIncrement = symmetric(-1e-4, 2e-5, -3e-5, 4e-5, 0, -1e-5);

}  // namespace

// -------------------------------------------------------- Duncan-Chang

TEST(DuncanChang, ModulusFollowsTheMinorPrincipalStress) {
    const double K = 300, pa = 100, n = 0.5;
    const struct {
        const char* what;
        DTensor2 stress;
    } cases[] = {
        {"triaxial", symmetric(-100, -200, -300)},
        {"uniaxial compression", symmetric(0, 0, -250)},
        {"triaxial compression", symmetric(-50, -50, -200)},
        {"with shear", symmetric(-120, -80, -40, 30, -15, 20)},
        {"tension", symmetric(10, 5, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DuncanChang m(1, 0.0, 5000.0, 0.3, K, pa, n);
        const double sigma3 = smallestEigenvalue(c.stress);
        EXPECT_NEAR(DuncanChang::getSigma3(c.stress), sigma3, 1e-9 * (1 + std::fabs(sigma3)));
        m.setStressTensor(c.stress);
        ASSERT_EQ(m.setTrialStrainIncr(kIncrement), 0);
        const double E = K * pa * std::pow(std::fabs(sigma3) / pa, n);
        EXPECT_NEAR(m.getE(), E, 1e-9 * E);
        expectIsotropicIncrement(c.stress, m.getStressTensor(), kIncrement, E, 0.3, 1e-9);
        const DTensor4& T = m.getTangentTensor();
        EXPECT_NEAR(T(0, 0, 0, 0), E * 0.7 / (1.3 * 0.4), 1e-9 * E) << "the tangent of the increment's modulus";
    }
    EXPECT_NEAR(K * pa * std::sqrt(3.0), 30000 * std::sqrt(3.0), 1e-9);
}

TEST(DuncanChang, UniaxialCompressionIsRecognisedDespiteRoundOff) {
    // cos 3 theta of a uniaxial state is -1 exactly, but its invariants are
    // rounded: sigma3 must be the axial stress for every magnitude.
    for (double q = 0.37; q < 3e6; q *= 1.37) {
        EXPECT_NEAR(DuncanChang::getSigma3(symmetric(0, 0, -q)), -q, 1e-9 * q) << q;
        EXPECT_NEAR(DuncanChang::getSigma3(symmetric(-q, 0, 0)), -q, 1e-9 * q) << q;
    }
}

TEST(DuncanChang, ModulusIsKeptWhereSigma3IsUndefinedAndIsNotCommitted) {
    DuncanChang m(4, 1800.0, 5000.0, 0.25, 300, 100, 0.5);
    EXPECT_TRUE(std::isnan(DuncanChang::getSigma3(DTensor2(3, 3, 0.0))));
    ASSERT_EQ(m.setTrialStrainIncr(kIncrement), 0);
    EXPECT_EQ(m.getE(), 5000.0) << "a fresh object starts from the initial modulus";
    expectIsotropicIncrement(DTensor2(3, 3, 0.0), m.getStressTensor(), kIncrement, 5000.0, 0.25, 1e-12);

    m.setStressTensor(symmetric(-100, -100, -100));
    m.setTrialStrainIncr(kIncrement);
    EXPECT_EQ(m.getE(), 5000.0) << "a hydrostatic stress leaves sigma3 undefined";

    m.setStressTensor(symmetric(-100, -200, -400));
    m.commitState();
    m.setTrialStrainIncr(kIncrement);
    const double E = 300 * 100 * 2.0;
    EXPECT_NEAR(m.getE(), E, 1e-9 * E);
    m.revertToLastCommit();
    EXPECT_NEAR(m.getE(), E, 1e-9 * E) << "reverting keeps the modulus of the last trial";
    std::unique_ptr<NDMaterialLT> copy(m.getCopy());
    auto* dc = dynamic_cast<DuncanChang*>(copy.get());
    ASSERT_NE(dc, nullptr);
    EXPECT_NEAR(dc->getE(), E, 1e-9 * E) << "a copy starts from the current modulus";
    EXPECT_EQ(dc->getStressTensor()(2, 2), 0.0);
    EXPECT_FALSE(dc->isLinearElastic());
    ASSERT_TRUE(m.findInternalVariable("elastic_modulus"));
    EXPECT_EQ(m.findInternalVariable("elastic_modulus").values[0], m.getE());
}

TEST(DuncanChang, RestartRecordRestoresModulusAndCommittedState) {
    DuncanChang m(9, 1800.0, 5000.0, 0.25, 300, 100, 0.5);
    m.setStressTensor(symmetric(-100, -200, -400));
    m.setTrialStrainIncr(kIncrement);
    m.commitState();
    std::unique_ptr<NDMaterialLT> back = restartRoundTrip(m);
    auto* dc = dynamic_cast<DuncanChang*>(back.get());
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->getTag(), 9);
    EXPECT_EQ(dc->getRho(), 1800.0);
    EXPECT_EQ(dc->getE(), m.getE());
    EXPECT_EQ(dc->getv(), 0.25);
    EXPECT_EQ(dc->getDCC_K(), 300);
    EXPECT_EQ(dc->getDCC_Pa(), 100);
    EXPECT_EQ(dc->getDCC_n(), 0.5);
    expectSameTrialState(*dc, m);
}

// ------------------------------------------------- nonlinear isotropic

namespace {

// Constants: rho, KE, -, n, lower-bound switch, -, -, -, -, KB, -, pa, ...
NonlinearIsotropic3DLT::Constants nonlinearConstants(double KE, double KB, double n, double lowerBoundSwitch,
                                                     double pa) {
    NonlinearIsotropic3DLT::Constants c{};
    c[0] = 1900.0;
    c[1] = KE;
    c[3] = n;
    c[4] = lowerBoundSwitch;
    c[9] = KB;
    c[11] = pa;
    return c;
}

}  // namespace

TEST(NonlinearIsotropic, PrincipalStressesAreTheEigenvaluesInAscendingOrder) {
    const struct {
        DTensor2 s;
        double lo, mid, hi;
    } cases[] = {
        {symmetric(-100, -200, -300), -300, -200, -100},
        {symmetric(0, 0, 0, 10), -10, 0, 10},
        {symmetric(0, 0, 0), 0, 0, 0},
        {symmetric(-1, -1, -1), -1, -1, -1},
        // Round-off makes I1^2 - 3 I2 slightly negative here; still hydrostatic.
        {symmetric(-50265.4, -50265.4, -50265.4), -50265.4, -50265.4, -50265.4},
    };
    for (const auto& c : cases) {
        double lo, mid, hi;
        getPrincipalStresses(c.s, lo, mid, hi);
        EXPECT_NEAR(lo, c.lo, 1e-12);
        EXPECT_NEAR(mid, c.mid, 1e-12);
        EXPECT_NEAR(hi, c.hi, 1e-12);
    }
    const DTensor2 general = symmetric(-120, -80, -40, 30, -15, 20);
    const nDarray eig = tensor_conversions::toZQtensor(general).eigenvalues();
    double lo, mid, hi;
    getPrincipalStresses(general, lo, mid, hi);
    EXPECT_NEAR(hi, eig.cval(1), 1e-10);
    EXPECT_NEAR(mid, eig.cval(2), 1e-10);
    EXPECT_NEAR(lo, eig.cval(3), 1e-10);
}

TEST(NonlinearIsotropic, ModuliOfAFreshObjectFromItsInitialStress) {
    // The initial stress is -pa/1000 = -1 on the diagonal.
    NonlinearIsotropic3DLT bounded(1, nonlinearConstants(300, 250, 0.5, 0.0, 1000));
    EXPECT_EQ(bounded.getStressTensor()(1, 1), -1.0);
    ASSERT_EQ(bounded.setTrialStrainIncr(kIncrement), 0);
    // -lo = 1 < 0.25 pa: r = 0.25; E = 300 * 1000 * 0.5, B = 250 * 1000 * 0.5.
    expectIsotropicIncrement(symmetric(-1, -1, -1), bounded.getStressTensor(), kIncrement, 150000.0, 0.3, 1e-9);

    NonlinearIsotropic3DLT unbounded(2, nonlinearConstants(300, 250, 0.5, 1.0, 1000));
    unbounded.setTrialStrainIncr(kIncrement);
    const double E = 300 * 1000 * std::sqrt(1.0 / 1000);
    expectIsotropicIncrement(symmetric(-1, -1, -1), unbounded.getStressTensor(), kIncrement, E, 0.3, 1e-9);
    EXPECT_NEAR(unbounded.getv(), 0.3, 1e-14);
    EXPECT_FALSE(unbounded.isLinearElastic());

    unbounded.commitState();
    EXPECT_EQ(unbounded.revertToStart(), 0);
    EXPECT_EQ(unbounded.getStressTensor()(0, 0), -1.0) << "back to the initial state";
    EXPECT_EQ(unbounded.getStrainTensor()(0, 0), 0.0);
}

TEST(NonlinearIsotropic, IsotropicCompressionPathFollowsThePressureLaw) {
    // dp/d(ev) = B(p) = KB pa (p/pa)^n along an isotropic compression; with
    // n = 0.5: sqrt(p) = sqrt(p0) + KB sqrt(pa) ev / 2, ev the volumetric
    // compression. The explicit update approaches it as the steps shrink.
    const double KE = 300, KB = 250, n = 0.5, pa = 1e5, p0 = 5e4;
    NonlinearIsotropic3DLT m(1, nonlinearConstants(KE, KB, n, 1.0, pa));
    m.setStressTensor(symmetric(-p0, -p0, -p0));
    const int steps = 4000;
    const double ev = 0.02;
    const DTensor2 d = symmetric(-ev / 3 / steps, -ev / 3 / steps, -ev / 3 / steps);
    for (int k = 0; k < steps; ++k) {
        ASSERT_EQ(m.setTrialStrainIncr(d), 0);
        m.commitState();
    }
    const double root = std::sqrt(p0) + KB * std::sqrt(pa) * ev / 2.0;
    const double p = root * root;
    EXPECT_NEAR(-m.getStressTensor()(0, 0), p, 1e-3 * p);
    EXPECT_NEAR(m.getStrainTensor()(2, 2), -ev / 3, 1e-15);
    EXPECT_EQ(m.getStressTensor()(0, 1), 0.0);
    // The tangent belongs to the end of the path: E = KE pa (p/pa)^n. The
    // principal stresses come from rounded invariants of a hydrostatic
    // stress, good to about the square root of the machine epsilon.
    const double E = KE * pa * std::sqrt(-m.getStressTensor()(0, 0) / pa);
    EXPECT_NEAR(m.getE(), E, 1e-7 * E);
    EXPECT_NEAR(m.getTangentTensor()(0, 1, 0, 1), E / (2 * 1.3), 1e-7 * E);

    // A shear step at that pressure: 2 G times the tensor shear strain.
    const DTensor2 before = m.getStressTensor();
    m.setTrialStrainIncr(symmetric(0, 0, 0, 1e-5));
    EXPECT_NEAR(m.getStressTensor()(0, 1) - before(0, 1), 2 * E / (2 * 1.3) * 1e-5, 1e-7 * E * 1e-5);
}

// The tangent follows the trial stress back: after a revert it is the
// tangent of the committed stress, E = KE pa (p / pa)^n there, and not that
// of the trial it ends (a compression twice the committed one's, whose
// modulus is sqrt(2) times as large); so too at an imposed stress.
TEST(NonlinearIsotropic, ARevertOrAnImposedStressTakesTheTangentBackToItsStress) {
    const double KE = 300, KB = 250, pa = 1e5, p0 = 5e4;
    NonlinearIsotropic3DLT m(1, nonlinearConstants(KE, KB, 0.5, 1.0, pa));
    m.setStressTensor(symmetric(-p0, -p0, -p0));
    const double E0 = KE * pa * std::sqrt(p0 / pa);
    EXPECT_NEAR(m.getTangentTensor()(0, 1, 0, 1), E0 / (2 * 1.3), 1e-7 * E0);
    m.commitState();
    // Twice the pressure at the end of the trial: B(p0) e_v = p0.
    const double ev = p0 / (KB * pa * std::sqrt(p0 / pa));
    ASSERT_EQ(m.setTrialStrainIncr(symmetric(-ev / 3, -ev / 3, -ev / 3)), 0);
    ASSERT_NEAR(-m.getStressTensor()(0, 0), 2 * p0, 1e-9 * p0);
    ASSERT_NEAR(m.getTangentTensor()(0, 1, 0, 1), std::sqrt(2.0) * E0 / (2 * 1.3), 1e-7 * E0);
    ASSERT_EQ(m.revertToLastCommit(), 0);
    EXPECT_EQ(m.getStressTensor()(0, 0), -p0);
    EXPECT_NEAR(m.getE(), E0, 1e-7 * E0);
    EXPECT_NEAR(m.getTangentTensor()(0, 1, 0, 1), E0 / (2 * 1.3), 1e-7 * E0);
    m.setStressTensor(symmetric(-4 * p0, -4 * p0, -4 * p0));
    EXPECT_NEAR(m.getTangentTensor()(0, 1, 0, 1), 2 * E0 / (2 * 1.3), 1e-7 * E0);
}

TEST(NonlinearIsotropic, RestartRecordHoldsTheSeventeenConstantsAndCommittedState) {
    NonlinearIsotropic3DLT::Constants c = nonlinearConstants(300, 250, 0.5, 1.0, 1e5);
    for (int k = 0; k < 17; ++k)
        if (c[k] == 0.0) c[k] = 0.5 + k;  // the stored-only constants too
    NonlinearIsotropic3DLT m(6, c);
    m.setTrialStrainIncr(kIncrement);
    m.commitState();
    std::unique_ptr<NDMaterialLT> back = restartRoundTrip(m);
    auto* nl = dynamic_cast<NonlinearIsotropic3DLT*>(back.get());
    ASSERT_NE(nl, nullptr);
    EXPECT_EQ(nl->getTag(), 6);
    for (int k = 0; k < 17; ++k) EXPECT_EQ(nl->constants()[k], c[k]) << k;
    expectSameTrialState(*nl, m);
    EXPECT_EQ(nl->getE(), m.getE());
}
