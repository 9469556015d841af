// The SANISAND 2004 sand model: its elasticity, yield cone and surfaces
// against their formulas, the derivatives of its flow and rates against
// finite differences, its integrations against each other, and its life
// cycle and restart record.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../RestartRoundTrip.h"
#include "MaterialPoint.h"
#include "materials/elastoplastic/ExplicitStepNotes.h"
#include "materials/elastoplastic/SANISAND2004Independent.h"

using namespace testing_ep;
namespace ss = elastoplastic::sanisand2004;

namespace {

// Toyoura sand constants of the model's authors, in SI units.
constexpr double Pat = 101e3, G0 = 125, nu = 0.05, Mc = 1.25, cc = 0.712, lambda_c = 0.019, ec_ref = 0.934,
                 xi = 0.7, m = 0.01, h0 = 7.05, ch = 0.968, nb = 1.1, A0 = 0.704, nd = 3.5, z_max = 4, cz = 600,
                 p_cut = 100.0;
constexpr double s23 = 0.816496580927726;

std::unique_ptr<SANISAND2004Independent> sand(double e0, double p0, const IntegrationSettings& s) {
    return std::make_unique<SANISAND2004Independent>(1, 2000.0, p0, G0, Pat, nu, h0, ch, cc * Mc, Mc, ec_ref,
                                                     lambda_c, xi, nb, A0, cz, z_max, nd, m, e0, p_cut, s);
}

Tensor2 triaxial(double p, double q) {  // sigma_00 the most compressive (tension positive)
    Tensor2 s;
    s[0] = -p - 2.0 * q / 3.0;
    s[4] = s[8] = -p + q / 3.0;
    return s;
}

double criticalVoidRatio(double p) { return ec_ref - lambda_c * std::pow(p / Pat, xi); }

// One drained triaxial step: axial strain d00 with the lateral stresses held
// at -p0. The lateral strain is found by Newton's method with the material's
// tangent and, where an explicit integration's stress is not smooth in the
// strain, by bisection; the material is committed at the end.
bool triaxialStep(NDMaterialLT& m, double d00, double p0) {
    auto residual = [&](double lateral) {
        Tensor2 d;
        d[0] = d00;
        d[4] = d[8] = lateral;
        if (m.setTrialStrainIncr(asDTensor(d)) != 0) return std::nan("");
        return stressOf(m)[4] + p0;
    };
    const double tol = 1e-9 * p0;
    double x = 0.0;
    for (int iter = 0; iter < 25; ++iter) {
        const double r = residual(x);
        if (std::isnan(r)) return false;
        if (std::fabs(r) < tol) return m.commitState() == 0;
        const Tensor4 D = elastoplastic::toTensor4(m.getTangentTensor());
        x -= r / (D(4, 4) + D(4, 8));
    }
    // Bisection between a lateral strain of 0 and one that overshoots.
    double lo = 0.0, hi = -d00;
    double rlo = residual(lo), rhi = residual(hi);
    for (int grow = 0; grow < 20 && rlo * rhi > 0; ++grow) rhi = residual(hi *= 2.0);
    if (!(rlo * rhi <= 0)) return false;
    for (int iter = 0; iter < 200 && std::fabs(hi - lo) > 1e-16; ++iter) {
        const double mid = 0.5 * (lo + hi);
        const double r = residual(mid);
        if (std::isnan(r)) return false;
        if (std::fabs(r) < tol) break;
        (r * rlo > 0 ? lo : hi) = mid;
        if (r * rlo > 0) rlo = r;
    }
    return std::fabs(residual(0.5 * (lo + hi))) < 1e-4 * p0 && m.commitState() == 0;
}

}  // namespace

// G = G0 Pat (2.97 - e)^2 / (1 + e) sqrt(p / Pat), floored at p_cut; the
// stiffness is isotropic with Poisson's ratio nu.
TEST(Sanisand2004, ElasticityFollowsPressureAndVoidRatio) {
    auto mat = sand(0.97, 100e3, settingsFor(1));
    const ss::Constants& c = mat->constants();
    struct Case {
        double p, G;
    } cases[] = {{Pat, G0 * Pat * 4.0 / 1.97},
                 {4.0 * Pat, 2.0 * G0 * Pat * 4.0 / 1.97},
                 {-50e3, G0 * Pat * 4.0 / 1.97 * std::sqrt(p_cut / Pat)},
                 {0.0, G0 * Pat * 4.0 / 1.97 * std::sqrt(p_cut / Pat)}};
    for (const Case& k : cases) {
        Tensor4 E;
        mat->et(triaxial(k.p, 0.3 * std::fabs(k.p)), E);
        const double K = 2.0 * k.G * (1 + nu) / (3.0 * (1 - 2 * nu));
        EXPECT_NEAR(E(1, 1), k.G, 1e-9 * k.G) << "p = " << k.p;      // (0,1,0,1)
        EXPECT_NEAR(E(0, 0), K + 4.0 / 3.0 * k.G, 1e-9 * k.G);      // (0,0,0,0)
        EXPECT_NEAR(E(0, 4), K - 2.0 / 3.0 * k.G, 1e-9 * k.G);      // (0,0,1,1)
        EXPECT_NEAR(ss::shearModulus(c, 0.97, triaxial(k.p, 0.0)), k.G, 1e-9 * k.G);
    }
}

// The yield cone f = |s - p alpha| - sqrt(2/3) m p, the critical void ratio,
// the Lode factor in compression (1) and extension (c), and the bounding and
// dilatancy ratios sqrt(2/3) (g Mc exp(-+ nb/nd psi) - m).
TEST(Sanisand2004, SurfacesFollowTheirFormulas) {
    const double e = 0.8;
    auto mat = sand(e, 100e3, settingsFor(1));
    for (double sign : {1.0, -1.0}) {
        const double p = 150e3, q = sign * 60e3;
        const ss::Point pt = mat->evaluate(triaxial(p, q));
        const double g = sign > 0 ? 1.0 : cc;
        const double psi = e - criticalVoidRatio(p);
        EXPECT_NEAR(pt.f, std::sqrt(2.0 / 3.0) * std::fabs(q) - s23 * m * p, 1e-6);
        EXPECT_NEAR(pt.cos3theta, sign, 1e-12);
        EXPECT_NEAR(pt.g, g, 1e-12);
        EXPECT_NEAR(pt.ec, criticalVoidRatio(p), 1e-14);
        EXPECT_NEAR(pt.psi, psi, 1e-14);
        EXPECT_NEAR(pt.alphaB, s23 * (g * Mc * std::exp(-nb * psi) - m), 1e-12);
        EXPECT_NEAR(pt.alphaD, s23 * (g * Mc * std::exp(nd * psi) - m), 1e-12);
        // alpha = 0, z = 0: D = A0 alpha_d; the flow's trace is -D.
        EXPECT_NEAR(pt.D, A0 * pt.alphaD, 1e-12);
        EXPECT_NEAR(elastoplastic::trace(pt.flow), -pt.D, 1e-12);
        // alpha = alpha_in: the reversal distance is 0 and the modulus is 1e10.
        EXPECT_EQ(pt.h, 1e10);
        EXPECT_NEAR(pt.b0, G0 * h0 * (1 - ch * e) / std::sqrt(p / Pat), 1e-9);
    }
    // Hydrostatic stress on the back-stress axis: f = -sqrt(2/3) m p, no
    // direction, zero gradients and rates.
    const ss::Point iso = mat->evaluate(triaxial(100e3, 0.0));
    EXPECT_NEAR(iso.f, -s23 * m * 100e3, 1e-9);
    EXPECT_FALSE(iso.hasDirection);
    EXPECT_EQ(elastoplastic::norm(iso.flow) + elastoplastic::norm(iso.alphaRate) + elastoplastic::norm(iso.df_dsigma),
              0.0);
    // Tension: e_c = ec_ref, g = 1 whatever the Lode angle, b0 = 0.
    const ss::Point pulled = mat->evaluate(triaxial(-10e3, -20e3));
    EXPECT_EQ(pulled.ec, ec_ref);
    EXPECT_EQ(pulled.g, 1.0);
    EXPECT_EQ(pulled.b0, 0.0);
    // The void ratio follows the volumetric strain: (1 + e) tr(d).
    Tensor2 d;
    d[0] = d[4] = d[8] = -0.001;
    EXPECT_NEAR(mat->e_getIncrement(d), -0.0054, 1e-15);
    EXPECT_EQ(mat->e_getIncrement(symmetricShear(0.01)), 0.0);
}

// At a general state (dense, dilating, fabric along n, past a reversal
// point), the gradients of the yield function and the Jacobians of the flow,
// the back-stress rate and the fabric rate equal central differences over
// each of the 27 unknowns (stress, z, alpha).
TEST(Sanisand2004, DerivativesAreTheFiniteDifferences) {
    auto mat = sand(0.62, 100e3, settingsFor(1));
    ss::State st;
    st.e = 0.62;
    const double p = 180e3;
    Tensor2 a;  // a deviatoric direction with shear
    a[0] = -0.55;
    a[4] = 0.2;
    a[8] = 0.35;
    a[1] = a[3] = 0.12;
    a[2] = a[6] = -0.07;
    a[5] = a[7] = 0.05;
    st.alpha = 0.55 * a;
    st.alphaIn = 0.1 * a;
    st.z = 1.5 * a;
    Tensor2 t;
    t[0] = -0.2;
    t[8] = 0.2;
    t[5] = t[7] = 0.15;
    Tensor2 sigma = p * (st.alpha + 0.02 * a + 0.03 * t);
    for (int k : {0, 4, 8}) sigma[k] -= p;
    mat->setTrialState(st);
    const ss::Point pt = mat->evaluate(sigma, true);
    ASSERT_TRUE(pt.hasDirection);
    ASSERT_LT(pt.D, -0.01);
    ASSERT_GT(elastoplastic::dot(st.z, pt.n), 0.01);
    ASSERT_GT(pt.reversalDistance, 0.01);

    auto perturbed = [&](int col, double h) {
        ss::State s = st;
        Tensor2 sg = sigma;
        if (col < 9)
            sg[col] += h;
        else if (col < 18)
            s.z[col - 9] += h;
        else
            s.alpha[col - 18] += h;
        ss::Point q;
        ss::evaluate(mat->constants(), s, sg, false, q);
        return q;
    };
    for (int col = 0; col < 27; ++col) {
        const double h = col < 9 ? 1e-3 : 1e-7;
        const ss::Point plus = perturbed(col, h), minus = perturbed(col, -h);
        auto check = [&](const Tensor2& fp, const Tensor2& fm, const ss::Jacobian& J, const char* what) {
            double scale = 0.0;
            for (int i = 0; i < 9; ++i) scale = std::fmax(scale, std::fabs(fp[i] - fm[i]) / (2 * h));
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(J(i, col), (fp[i] - fm[i]) / (2 * h), 1e-5 * scale + 1e-12)
                    << what << " row " << i << " column " << col;
        };
        check(plus.flow, minus.flow, pt.dFlow, "flow");
        check(plus.alphaRate, minus.alphaRate, pt.dAlphaRate, "alpha rate");
        check(plus.zRate, minus.zRate, pt.dZRate, "z rate");
        const double df = (plus.f - minus.f) / (2 * h);
        const double analytic = col < 9 ? pt.df_dsigma[col] : col < 18 ? 0.0 : pt.df_dalpha[col - 18];
        EXPECT_NEAR(analytic, df, 1e-6 * std::fabs(df) + 1e-9) << "yield gradient column " << col;
    }
}

// A drained triaxial compression of a dense sand with each method: backward
// Euler reaches the critical state (q/p = Mc, e = e_c(p)); the explicit
// methods, which do not return to the yield surface, stay within a few per
// cent of it (forward Euler's stress ratio drifts to about 1.37); the
// consistent tangent of backward Euler is the derivative of its integrated
// stress.
TEST(Sanisand2004, MethodsOnADrainedTriaxialPath) {
    const double p0 = 100e3;
    IntegrationSettings s4 = settingsFor(4);
    s4.n_max_iterations = 5;
    const IntegrationSettings settings[] = {settingsFor(2), settingsFor(1), s4};
    const double qTolerance[] = {0.01, 0.15, 0.08};
    for (int k = 0; k < 3; ++k) {
        auto mat = sand(0.80, p0, settings[k]);
        for (int i = 0; i < 4000; ++i) ASSERT_TRUE(triaxialStep(*mat, -1e-4, p0)) << "method " << k << " step " << i;
        const Tensor2 sg = stressOf(*mat);
        const double p = elastoplastic::pressure(sg);
        EXPECT_NEAR((sg[4] - sg[0]) / p, Mc, qTolerance[k]) << "method " << k;
        EXPECT_NEAR(mat->findInternalVariable("e").values[0], criticalVoidRatio(p), 0.007) << "method " << k;
    }

    // The consistent tangent, early on the stress-strain curve: the derivative
    // of the integrated stress (the Jacobian includes the moduli's growth with
    // the pressure).
    auto mat = sand(0.80, p0, settingsFor(2));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(triaxialStep(*mat, -1e-4, p0));
    Tensor2 d;
    d[0] = -1e-4;
    d[4] = d[8] = 2e-5;
    d[1] = d[3] = 1e-5;
    expectTangentIsTheDerivative(*mat, d, 1e-9, 1e-5 * mat->getTangentTensor()(0, 0, 0, 0), "backward Euler");
}

// Unknown methods and a missing method are refused with the committed state
// kept; a zero increment gives back the committed state.
TEST(Sanisand2004, RefusesMethodsItDoesNotHave) {
    for (int method : {0, 3, 5}) {
        IntegrationSettings s = settingsFor(method);
        s.method = method;
        auto mat = sand(0.8, 100e3, s);
        testing::internal::CaptureStderr();
        EXPECT_EQ(mat->setTrialStrainIncr(asDTensor(symmetricShear(1e-3))), -1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(method == 0 ? "sanisand2004 material 1: Integration method not set: "
                                       : "sanisand2004 material 1: Integration method not available: "),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find("takes Forward_Euler, Backward_Euler and Forward_Euler_Subincrement"), std::string::npos)
            << err;
        EXPECT_NE(err.find("define NDMaterial constitutive integration algorithm Forward_Euler;"), std::string::npos)
            << err;
        EXPECT_EQ(stressOf(*mat)[1], 0.0);
    }
    IntegrationSettings s = settingsFor(4);
    s.n_max_iterations = 0;
    auto mat = sand(0.8, 100e3, s);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mat->setTrialStrainIncr(asDTensor(symmetricShear(1e-3))), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Forward_Euler_Subincrement needs at least one sub-increment (it has 0); give the statement "
                       "define NDMaterial constitutive integration algorithm Forward_Euler_Subincrement "
                       "number_of_subincrements = ...;"),
              std::string::npos)
        << err;
    auto ok = sand(0.8, 100e3, settingsFor(1));
    ASSERT_EQ(ok->setTrialStrainIncr(asDTensor(symmetricShear(1e-3))), 0);
    EXPECT_NE(stressOf(*ok)[1], 0.0);
    ASSERT_EQ(ok->setTrialStrainIncr(asDTensor(symmetricShear(1e-13))), 0);
    EXPECT_EQ(stressOf(*ok)[1], 0.0);
    EXPECT_EQ(stressOf(*ok)[0], -100e3);
}

// A predictor below the cut-off pressure (a large volumetric extension)
// resets the point to 10 p_cut without back-stress ratio or fabric.
TEST(Sanisand2004, SubIncrementsResetBelowTheCutOffPressure) {
    IntegrationSettings s = settingsFor(4);
    s.n_max_iterations = 1;
    auto mat = sand(0.8, 100e3, s);
    Tensor2 d;
    d[0] = d[4] = d[8] = 0.03;
    ASSERT_EQ(mat->setTrialStrainIncr(asDTensor(d)), 0);
    const Tensor2 sg = stressOf(*mat);
    for (int k : {0, 4, 8}) EXPECT_EQ(sg[k], -10 * p_cut);
    EXPECT_EQ(mat->findInternalVariable("alpha").values[0], 0.0);
    EXPECT_NEAR(mat->findInternalVariable("e").values[0], 0.8 + 1.8 * 0.09, 1e-12);
}

// A step whose volume change takes the void ratio to 1/ch (1.033 here) or
// beyond fails with every method, saying so, and leaves the material as it
// was; the step short of it goes through.
TEST(Sanisand2004, AStepPastTheLoosestVoidRatioFails) {
    for (int method : {1, 2, 4}) {
        SCOPED_TRACE(method);
        auto mat = sand(1.03, 100e3, settingsFor(method));
        Tensor2 d;
        d[0] = d[4] = d[8] = 1e-3;  // e = 1.03 + 2.03 * 0.003 = 1.0361
        testing::internal::CaptureStderr();
        EXPECT_EQ(mat->setTrialStrainIncr(asDTensor(d)), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("the void ratio that this step reaches, e = 1.0360"), std::string::npos) << said;
        EXPECT_NE(said.find("1/sanisand2004_ch = 1.03306"), std::string::npos) << said;
        EXPECT_EQ(stressOf(*mat)[0], -100e3);
        EXPECT_EQ(mat->findInternalVariable("e").values[0], 1.03);
        d[0] = d[4] = d[8] = 2e-4;  // e = 1.0312
        EXPECT_EQ(mat->setTrialStrainIncr(asDTensor(d)), 0);
    }
}

// A step of the explicit or the implicit method into tension (a large
// volumetric extension from 100 kPa) is not taken: the material names the
// mean stress it starts from and keeps its state.
TEST(Sanisand2004, AStepIntoTensionFailsNamingItsMeanStress) {
    for (int method : {1, 2}) {
        SCOPED_TRACE(method);
        auto mat = sand(0.8, 100e3, settingsFor(method));
        Tensor2 d;
        d[0] = d[4] = d[8] = 3e-3;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(mat->setTrialStrainIncr(asDTensor(d)), -1);
        testing::internal::GetCapturedStdout();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("sanisand2004 material 1: the step from the mean effective stress p' = 100000 Pa"),
                  std::string::npos)
            << said;
        EXPECT_EQ(stressOf(*mat)[0], -100e3);
    }
}

// An explicit plastic step larger than m p / (6 G) (5.02e-6 of strain here:
// m = 0.01, p = 100 kPa, G = G0 Pat (2.97 - e)^2 / (1 + e) sqrt(p / Pat)) is
// warned of once per material and stage, naming the size, the stable size
// and the sub-increments that keep it stable; smaller steps are not.
TEST(Sanisand2004, ExplicitStepBeyondTheConeIsWarnedOncePerStage) {
    const double e0 = 0.8, G = G0 * Pat * (2.97 - e0) * (2.97 - e0) / (1 + e0) * std::sqrt(100e3 / Pat);
    const double limit = m * 100e3 / (6 * G);
    auto countWarnings = [](const std::string& said) {
        std::size_t n = 0;
        for (std::size_t at = said.find("WARNING: sanisand2004 material 1"); at != std::string::npos;
             at = said.find("WARNING: sanisand2004 material 1", at + 1))
            ++n;
        return n;
    };
    for (int method : {1, 4}) {
        SCOPED_TRACE(method);
        explicit_step_notes::newStage();
        auto mat = sand(e0, 100e3, settingsFor(method));  // method 4: five sub-steps
        testing::internal::CaptureStderr();
        for (int k = 0; k < 3; ++k) ASSERT_EQ(step(*mat, symmetricShear(1e-4)), 0);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(countWarnings(said), 1u) << said;
        const std::size_t at = said.find("exceeds m p / (6 G) = ");
        ASSERT_NE(at, std::string::npos) << said;
        // At the state the first plastic step starts from, where shear at
        // constant volume has moved p a little.
        EXPECT_NEAR(std::stod(said.substr(at + 22)), limit, 0.01 * limit);
        const long needed = static_cast<long>(std::ceil(1e-4 / limit));
        EXPECT_NE(said.find("number_of_subincrements = " + std::to_string(needed) + " or more"), std::string::npos)
            << said;
        // A new stage warns again.
        explicit_step_notes::newStage();
        testing::internal::CaptureStderr();
        ASSERT_EQ(step(*mat, symmetricShear(1e-4)), 0);
        EXPECT_EQ(countWarnings(testing::internal::GetCapturedStderr()), 1u);
    }
    explicit_step_notes::newStage();
    auto fine = sand(e0, 100e3, settingsFor(1));
    testing::internal::CaptureStderr();
    for (int k = 0; k < 20; ++k) ASSERT_EQ(step(*fine, symmetricShear(0.5 * limit)), 0);
    EXPECT_EQ(countWarnings(testing::internal::GetCapturedStderr()), 0u);
    EXPECT_GT(elastoplastic::norm(elastoplastic::toTensor2(fine->getPlasticStrainTensor())), 0.0);
}

// commit, revert, revert to start, copy and the restart record: the copy
// starts at the initial state; the record carries the committed state with
// the void ratio and the reversal point, so a restored material continues
// exactly as the original does.
TEST(Sanisand2004, LifeCycleAndRestartRecord) {
    auto mat = sand(0.75, 100e3, settingsFor(2));
    for (int i = 0; i < 30; ++i) ASSERT_EQ(step(*mat, symmetricShear(2e-5)), 0);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(step(*mat, symmetricShear(-2e-5)), 0);  // a reversal
    const InternalVariableView alphaIn = mat->findInternalVariable("alpha_in");
    EXPECT_NE(alphaIn.values[1], 0.0);

    std::unique_ptr<NDMaterialLT> copy(mat->getCopy());
    EXPECT_EQ(stressOf(*copy)[1], 0.0);
    EXPECT_EQ(copy->findInternalVariable("e").values[0], 0.75);

    std::unique_ptr<NDMaterialLT> back = restartRoundTrip(*mat);
    ASSERT_NE(back, nullptr);
    auto* restored = dynamic_cast<SANISAND2004Independent*>(back.get());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->getTag(), 1);
    EXPECT_EQ(restored->committedState().e, mat->committedState().e);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(restored->committedState().alphaIn[i], mat->committedState().alphaIn[i]);
    // The restored material follows the process settings; give both the same.
    IntegrationSettings& processSettings = IntegrationSettings::processDefault();
    const IntegrationSettings saved = processSettings;
    processSettings = settingsFor(2);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(step(*mat, symmetricShear(-2e-5)), 0);
        ASSERT_EQ(step(*restored, symmetricShear(-2e-5)), 0);
        expectSameTrialState(*mat, *restored);
    }
    processSettings = saved;

    ASSERT_EQ(mat->setTrialStrainIncr(asDTensor(symmetricShear(2e-5))), 0);
    EXPECT_EQ(mat->revertToLastCommit(), 0);
    expectTensorNear(stressOf(*mat), stressOf(*restored), 0.0, "stress after revert");
    EXPECT_EQ(mat->revertToStart(), 0);
    EXPECT_EQ(stressOf(*mat)[1], 0.0);
    EXPECT_EQ(stressOf(*mat)[0], -100e3);
    EXPECT_EQ(mat->findInternalVariable("e").values[0], 0.75);
}

// The record carries the committed tangent, the stiffness of the yielded
// point (bit for bit; before, it came back elastic at the committed stress),
// which Newton's first iteration and a damping on the current stiffness use;
// written while a trial state is pending, whose tangent is the trial's, it
// leaves the tangent out, and the material comes back with the elastic one
// at the committed state, as from a record written before the tangent was
// kept.
TEST(Sanisand2004, TheRecordCarriesTheCommittedTangent) {
    auto mat = sand(0.75, 100e3, settingsFor(2));
    for (int i = 0; i < 30; ++i) ASSERT_EQ(step(*mat, symmetricShear(2e-5)), 0);
    const Tensor4 committed = elastoplastic::toTensor4(mat->getTangentTensor());
    const Tensor2 stress = elastoplastic::toTensor2(mat->getStressTensor());
    Tensor4 elastic;
    mat->et(stress, elastic);
    double apart = 0.0;
    for (int i = 0; i < 81; ++i) apart = std::max(apart, std::fabs(committed.a[i] - elastic.a[i]));
    ASSERT_GT(apart, 0.05 * std::fabs(elastic.a[0]));

    std::unique_ptr<NDMaterialLT> back = restartRoundTrip(*mat);
    ASSERT_NE(back, nullptr);
    const Tensor4 read = elastoplastic::toTensor4(back->getTangentTensor());
    for (int i = 0; i < 81; ++i) EXPECT_EQ(read.a[i], committed.a[i]) << "tangent " << i;

    ASSERT_EQ(mat->setTrialStrainIncr(asDTensor(symmetricShear(2e-5))), 0);
    std::unique_ptr<NDMaterialLT> pending = restartRoundTrip(*mat);
    ASSERT_NE(pending, nullptr);
    auto* restored = dynamic_cast<SANISAND2004Independent*>(pending.get());
    ASSERT_NE(restored, nullptr);
    const Tensor2 restoredStress = elastoplastic::toTensor2(restored->getStressTensor());
    for (int i = 0; i < 9; ++i) EXPECT_EQ(restoredStress[i], stress[i]);
    const Tensor4 fromPending = elastoplastic::toTensor4(pending->getTangentTensor());
    for (int i = 0; i < 81; ++i) EXPECT_EQ(fromPending.a[i], elastic.a[i]) << "tangent " << i;
}
