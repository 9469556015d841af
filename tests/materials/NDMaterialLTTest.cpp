#include <gtest/gtest.h>

#include <string>

#include "materials/nd/NDMaterialLT.h"

namespace {

// The least a model must provide: the tangent tensor.
class BareModel : public NDMaterialLT {
public:
    BareModel() : NDMaterialLT(3, 999) {}
    const DTensor4& getTangentTensor() override { return E; }
    DTensor4 E{3, 3, 3, 3, 0.0};
};

class TangentModel : public BareModel {
public:
    const DTensor2& getTangent() override { return D; }
    DTensor2 D{6, 6, 5.0};
};

struct Settings {
    int method;
    double f_tol, stress_tol;
    int max_iter;
    double subincrement;
    int ls_iter;
    double ls_beta, ls_eta;
};

Settings current() {
    return {NDMaterialLT::constitutive_integration_method, NDMaterialLT::f_relative_tol,
            NDMaterialLT::stress_relative_tol, NDMaterialLT::n_max_iterations,
            NDMaterialLT::allowed_subincrement, NDMaterialLT::line_search_max_iter,
            NDMaterialLT::line_search_beta, NDMaterialLT::line_search_eta};
}

void expectSettings(const Settings& a, const Settings& b) {
    EXPECT_EQ(a.method, b.method);
    EXPECT_EQ(a.f_tol, b.f_tol);
    EXPECT_EQ(a.stress_tol, b.stress_tol);
    EXPECT_EQ(a.max_iter, b.max_iter);
    EXPECT_EQ(a.subincrement, b.subincrement);
    EXPECT_EQ(a.ls_iter, b.ls_iter);
    EXPECT_EQ(a.ls_beta, b.ls_beta);
    EXPECT_EQ(a.ls_eta, b.ls_eta);
}

bool set(const Settings& s) {
    return NDMaterialLT::set_constitutive_integration_method(s.method, s.f_tol, s.stress_tol, s.max_iter,
                                                             s.subincrement, s.ls_iter, s.ls_beta, s.ls_eta);
}

}  // namespace

TEST(NDMaterialLT, IntegrationSettingsStartValuesAcceptedAndRefusedMethods) {
    const Settings start = current();
    expectSettings(start, {0, -1.0, -1.0, 0, 0.01, 0, 0.0, 0.0});

    const Settings chosen{5, 1e-6, 1e-5, 30, 0.1, 12, 0.5, 0.25};
    testing::internal::CaptureStdout();
    EXPECT_TRUE(set(chosen));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Setting set_constitutive_integration_method = 5\n");
    expectSettings(current(), chosen);

    for (int bad : {6, -1}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(set({bad, 9.0, 9.0, 9, 9.0, 9, 9.0, 9.0}));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Unknown constitutive_integration_method"),
                  std::string::npos);
        expectSettings(current(), chosen);
    }

    testing::internal::CaptureStdout();
    EXPECT_TRUE(set(start));  // method 0 is accepted: "not set"
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Setting set_constitutive_integration_method = 0\n");
    expectSettings(current(), start);
}

TEST(NDMaterialLT, DefaultsReportAndReturnNeutralValues) {
    BareModel m;
    testing::internal::CaptureStderr();
    const DTensor1& committed = m.getCommittedStress();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("getCommittedStress should never be called"), std::string::npos);
    EXPECT_NE(messages.find("NDMaterialLT::getStress -- subclass responsibility"), std::string::npos);
    ASSERT_EQ(committed.get_size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(committed(i), 0.0);

    struct Query {
        double (NDMaterialLT::*op)() const;
        const char* name;
    } queries[] = {{&NDMaterialLT::getLinearH_k, "getLinearH_k"},
                   {&NDMaterialLT::getLinearH_alpha, "getLinearH_alpha"},
                   {&NDMaterialLT::getAF_ha, "getAF_ha"}};
    for (const Query& q : queries) {
        testing::internal::CaptureStderr();
        EXPECT_EQ((m.*q.op)(), 0.0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(std::string("NDMaterialLT::") + q.name),
                  std::string::npos);
    }

    testing::internal::CaptureStderr();
    EXPECT_EQ(m.setTrialStrainIncr(DTensor2(3, 3, 0.0)), -1);
    EXPECT_EQ(m.commitState(), -1);
    EXPECT_EQ(m.getCopy(), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m.getOrder(), 1);
    EXPECT_EQ(m.getOutputSize(), 0);
}

TEST(NDMaterialLT, InitialTangentAsksTheModelsTangent) {
    TangentModel m;
    testing::internal::CaptureStderr();
    const DTensor2& D = m.getInitialTangent();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(&D, &m.D);
}
