// The single-precision elastic material against Hooke's law written from E
// and nu and against its double-precision twin, its life cycle and restart
// record, and the single-precision interface's defaults and integration
// settings.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "RestartRoundTrip.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/nd/ElasticIsotropic3DST.h"
#include "materials/nd/NDMaterialST.h"

namespace {

using Strain = NDMaterialST::Strain;

Strain strainOf(const double (&v)[3][3]) {
    Strain t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t(i, j) = static_cast<float>(v[i][j]);
    return t;
}

// sigma = E/(1+nu) (eps + nu/(1-2nu) tr(eps) I), in double.
double hooke(double E, double nu, const Strain& eps, int i, int j) {
    const double tr = double(eps(0, 0)) + eps(1, 1) + eps(2, 2);
    return E / (1.0 + nu) * (eps(i, j) + (i == j ? nu / (1.0 - 2.0 * nu) * tr : 0.0));
}

const double kGeneralStrain[3][3] = {{1e-3, 2e-4, -3e-4}, {2e-4, -5e-4, 4e-4}, {-3e-4, 4e-4, 7e-4}};
const double kSecondStrain[3][3] = {{-4e-4, 1e-4, 0.0}, {1e-4, 6e-4, -2e-4}, {0.0, -2e-4, 3e-4}};

}  // namespace

// Stress of a general strain from Hooke's law, to single precision, for
// several constants; the same as the double-precision material's.
TEST(ElasticIsotropic3DST, StressFollowsHookesLawToSinglePrecision) {
    struct Case {
        double E, nu;
    } cases[] = {{100.0, 0.25}, {2.1e11, 0.3}, {5e7, 0.0}, {1e6, 0.49}};
    for (const Case& c : cases) {
        ElasticIsotropic3DST m(1, c.E, c.nu, 0.0);
        ElasticIsotropic3DLT twin(1, c.E, c.nu, 0.0);
        const Strain eps = strainOf(kGeneralStrain);
        DTensor2 d(3, 3, 0.0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) d(i, j) = eps(i, j);
        ASSERT_EQ(m.setTrialStrainIncr(eps), 0);
        ASSERT_EQ(twin.setTrialStrainIncr(d), 0);
        // The largest stress is about E times the largest strain (and more for
        // nu near 1/2); float keeps 7 digits of it.
        const double scale = c.E * 1e-3 / (1.0 - 2.0 * c.nu);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(m.getStressTensor()(i, j), hooke(c.E, c.nu, eps, i, j), 1e-6 * scale) << i << j;
                EXPECT_NEAR(m.getStressTensor()(i, j), twin.getStressTensor()(i, j), 1e-6 * scale) << i << j;
                EXPECT_EQ(m.getStrainTensor()(i, j), eps(i, j));
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l)
                        EXPECT_NEAR(m.getTangentTensor()(i, j, k, l), twin.getTangentTensor()(i, j, k, l),
                                    1e-6 * c.E / (1.0 - 2.0 * c.nu));
            }
        EXPECT_EQ(m.getPlasticStrainTensor().v[0], 0.0f);
    }
}

// E = 100, nu = 0.25: lambda = G = 40. A strain of 0.01 along x gives 1.2
// along x and 0.4 across it; a shear strain gamma/2 gives G gamma. The Voigt
// tangent has 2G + lambda, lambda and G (engineering shears).
TEST(ElasticIsotropic3DST, HandExamplesAndVoigtTangent) {
    ElasticIsotropic3DST m(1, 100.0, 0.25, 0.0);
    Strain d;
    d(0, 0) = 0.01f;
    m.setTrialStrainIncr(d);
    EXPECT_NEAR(m.getStressTensor()(0, 0), 1.2, 1e-6);
    EXPECT_NEAR(m.getStressTensor()(1, 1), 0.4, 1e-6);
    EXPECT_NEAR(m.getStressTensor()(2, 2), 0.4, 1e-6);
    EXPECT_EQ(m.getStressTensor()(0, 1), 0.0f);

    Strain shear;
    shear(0, 1) = shear(1, 0) = 0.5f * 0.002f;
    m.setTrialStrainIncr(shear);  // from the committed (zero) state again
    EXPECT_NEAR(m.getStressTensor()(0, 1), 40.0 * 0.002, 1e-7);
    EXPECT_NEAR(m.getStressTensor()(1, 0), 40.0 * 0.002, 1e-7);
    EXPECT_EQ(m.getStressTensor()(0, 0), 0.0f);

    const NDMaterialST::Voigt D = m.getTangent();
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) {
            const double expected = a < 3 && b < 3 ? (a == b ? 120.0 : 40.0) : (a == b ? 40.0 : 0.0);
            EXPECT_NEAR(D(a, b), expected, 1e-5) << a << "," << b;
        }
}

// Increments always start from the committed state; commit forms the step's
// average stress and strain increment; a second commit without a new trial
// strain has a zero increment and the committed stress as its average;
// revert and revert-to-start; zeroStrain keeps the stress; a total strain
// equal to the committed one leaves the stress as committed.
TEST(ElasticIsotropic3DST, LifeCycle) {
    const double E = 2e7, nu = 0.3;
    ElasticIsotropic3DST m(3, E, nu, 1800.0);
    const Strain e1 = strainOf(kGeneralStrain), e2 = strainOf(kSecondStrain);
    m.setTrialStrainIncr(e2);
    m.setTrialStrainIncr(e1);
    for (int n = 0; n < 9; ++n) EXPECT_EQ(m.getStrainTensor().v[n], e1.v[n]);
    ASSERT_EQ(m.commitState(), 0);
    const Strain sigma1 = m.getStressTensor();
    for (int n = 0; n < 9; ++n) {
        EXPECT_FLOAT_EQ(m.getAvgStressTensor().v[n], 0.5f * sigma1.v[n]);
        EXPECT_EQ(m.getIncrStrainTensor().v[n], e1.v[n]);
    }
    ASSERT_EQ(m.commitState(), 0);
    for (int n = 0; n < 9; ++n) {
        EXPECT_EQ(m.getIncrStrainTensor().v[n], 0.0f);
        EXPECT_EQ(m.getAvgStressTensor().v[n], sigma1.v[n]);
    }

    m.setTrialStrainIncr(e2);
    m.revertToLastCommit();
    for (int n = 0; n < 9; ++n) EXPECT_EQ(m.getStressTensor().v[n], sigma1.v[n]);
    m.setTrialStrain(e1);  // the committed strain itself
    for (int n = 0; n < 9; ++n) EXPECT_EQ(m.getStressTensor().v[n], sigma1.v[n]);
    m.setTrialStrain(e1 + e2);  // a total strain: the increment is e2
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m.getStressTensor()(i, j), sigma1(i, j) + hooke(E, nu, e2, i, j), 1e-6 * E * 1e-3);

    m.commitState();
    m.zeroStrain();
    EXPECT_EQ(m.getStrainTensor().v[0], 0.0f);
    EXPECT_NE(m.getStressTensor().v[0], 0.0f);
    m.revertToStart();
    for (int n = 0; n < 9; ++n) EXPECT_EQ(m.getStressTensor().v[n], 0.0f);

    // A copy has the constants and a zero state; it reads its original's
    // tangent instead of holding one of its own.
    m.setTrialStrainIncr(e1);
    std::unique_ptr<NDMaterialST> copy(m.getCopy());
    EXPECT_EQ(copy->getClassTag(), 69991);
    EXPECT_EQ(copy->getTag(), 3);
    EXPECT_EQ(copy->getE(), E);
    EXPECT_EQ(copy->getv(), nu);
    EXPECT_EQ(copy->getRho(), 1800.0);
    for (int n = 0; n < 9; ++n) EXPECT_EQ(copy->getStressTensor().v[n], 0.0f);
    EXPECT_EQ(copy->getOrder(), 1);
    EXPECT_STREQ(copy->getType(), "ThreeDimensional");
    EXPECT_TRUE(copy->isLinearElastic());
    EXPECT_EQ(&copy->getTangentTensor(), &m.getTangentTensor());
}

// The record restores the tag, the constants and the committed state, and
// the trial state equals the committed one.
TEST(ElasticIsotropic3DST, RestartRecordRoundTrips) {
    ElasticIsotropic3DST m(7, 3.5e7, 0.27, 1950.0);
    m.setTrialStrainIncr(strainOf(kGeneralStrain));
    m.commitState();
    m.setTrialStrainIncr(strainOf(kSecondStrain));  // a trial state the record does not carry
    std::unique_ptr<NDMaterialST> back = restartRoundTrip(m);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getTag(), 7);
    EXPECT_EQ(back->getE(), 3.5e7);
    EXPECT_EQ(back->getv(), 0.27);
    EXPECT_EQ(back->getRho(), 1950.0);
    m.revertToLastCommit();
    expectSameTrialState(m, *back);
}

// What the interface answers for an operation a model does not give: a
// neutral result and a line naming the interface and the operation.
TEST(NDMaterialST, OperationsAModelDoesNotGiveAnswerNeutrallyWithTheirMessage) {
    struct Bare : NDMaterialST {
        Bare() : NDMaterialST(1, 5) {}
        const Tangent& getTangentTensor() const override { return tangent; }
        Tangent tangent;
    } bare;
    NDMaterialST& m = bare;
    const Strain zero;
    auto zeroTensor = [](const Strain& t) {
        for (float v : t.v)
            if (v != 0.0f) return false;
        return true;
    };
    const struct {
        std::function<bool()> neutral;
        const char* message;
    } cases[] = {
        {[&] { return zeroTensor(m.getStressTensor()); },
         "NDMaterialST::getStressTensor    -- subclass responsibility\n"},
        {[&] { return zeroTensor(m.getAvgStressTensor()); },
         "NDMaterialST::getAvgStressTensor    -- subclass responsibility\n"},
        {[&] { return zeroTensor(m.getIncrPlasticStrainTensor()); },
         "NDMaterialST::getIncrPlasticStrainTensor    -- subclass responsibility\n"},
        {[&] { return m.passLinearH_k() == 0.0; }, "NDMaterialST::passLinearH_k    -- subclass responsibility\n"},
        {[&] { return m.getIncrYieldRadius() == 0.0; },
         "NDMaterialST::getIncrYieldRadius    -- subclass responsibility\n"},
        {[&] { return m.getTangent().v[0] == 0.0f; }, "NDMaterialST::getTangent -- subclass responsibility\n"},
        {[&] { return m.setTrialStrainIncr(zero) == -1; },
         "NDMaterialST::setTrialStrainIncr(const tensor2<float,3,3>  &v) -- subclass responsibility\n"},
        {[&] { return m.setTrialStrain(zero, zero) == -1; },
         "NDMaterialST::setTrialStrain(const tensor2<float,3,3>  &v, const tensor2<float,3,3>  &r) -- subclass "
         "responsibility\n"},
        {[&] { return m.commitState() == -1; }, "NDMaterialST::commitState -> Subclass responsibility\n"},
        {[&] { return m.getCopy() == nullptr; }, "NDMaterialST::getCopy -> Subclass responsibility\n"},
        {[&] { return m.getType() == nullptr; }, "NDMaterialST::getType -> Subclass responsibility\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(c.neutral()) << c.message;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
    EXPECT_EQ(m.getRho(), 0.0);
    EXPECT_EQ(m.getOrder(), 1);
}

// The interface's own process-wide settings: a method outside 0 to 5 is
// refused and changes nothing; an accepted one is stored whole and leaves
// the index-notation interface's settings alone.
TEST(NDMaterialST, IntegrationSettingsAreTheirOwn) {
    const IntegrationSettings before = NDMaterialST::integrationSettings();
    const IntegrationSettings otherInterface = IntegrationSettings::processDefault();
    for (int bad : {6, -1}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(NDMaterialST::set_constitutive_integration_method(bad, 9, 9, 9, 9, 9, 9, 9));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "NDMaterialST::set_constitutive_integration_method - Unknown constitutive_integration_method\n");
        EXPECT_EQ(NDMaterialST::integrationSettings().method, before.method);
        EXPECT_EQ(NDMaterialST::integrationSettings().f_relative_tol, before.f_relative_tol);
    }
    testing::internal::CaptureStdout();
    EXPECT_TRUE(NDMaterialST::set_constitutive_integration_method(3, 1e-6, 1e-5, 30, 0.1, 12, 0.5, 0.25));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the statement, not the class, says what it set
    const IntegrationSettings& now = NDMaterialST::integrationSettings();
    EXPECT_EQ(now.method, 3);
    EXPECT_EQ(now.f_relative_tol, 1e-6);
    EXPECT_EQ(now.stress_relative_tol, 1e-5);
    EXPECT_EQ(now.n_max_iterations, 30);
    EXPECT_EQ(now.allowed_subincrement, 0.1);
    EXPECT_EQ(now.line_search_max_iter, 12);
    EXPECT_EQ(now.line_search_beta, 0.5);
    EXPECT_EQ(now.line_search_eta, 0.25);
    EXPECT_EQ(IntegrationSettings::processDefault().method, otherInterface.method);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(NDMaterialST::set_constitutive_integration_method(before.method, before.f_relative_tol,
                                                                  before.stress_relative_tol, before.n_max_iterations,
                                                                  before.allowed_subincrement,
                                                                  before.line_search_max_iter, before.line_search_beta,
                                                                  before.line_search_eta));
    testing::internal::GetCapturedStdout();
}

