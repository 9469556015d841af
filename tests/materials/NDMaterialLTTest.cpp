/*
 * Checks how a material on the index-notation tensors gets its integration settings and exposes
 * its internal variables, with CubicElasticMaterial as the concrete law. The settings live in one
 * process-wide object that a static setter overwrites, and a material reads either that object or
 * settings given to its constructor. Because that state is shared by every test in the process,
 * the tests that change it save it first and put it back at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CubicElasticMaterial.h"
#include "materials/nd/NDMaterialLT.h"

namespace {

// Compares exactly, doubles included, because the values are only stored and handed back, never
// computed. The checks are non-fatal, so one run reports every field that differs.
void expectSettings(const IntegrationSettings& a, const IntegrationSettings& b) {
    EXPECT_EQ(a.method, b.method);
    EXPECT_EQ(a.f_relative_tol, b.f_relative_tol);
    EXPECT_EQ(a.stress_relative_tol, b.stress_relative_tol);
    EXPECT_EQ(a.n_max_iterations, b.n_max_iterations);
    EXPECT_EQ(a.allowed_subincrement, b.allowed_subincrement);
    EXPECT_EQ(a.line_search_max_iter, b.line_search_max_iter);
    EXPECT_EQ(a.line_search_beta, b.line_search_beta);
    EXPECT_EQ(a.line_search_eta, b.line_search_eta);
}

// Unpacks a settings object into the setter's positional arguments, whose order must match here;
// the result tells whether the method was accepted.
bool set(const IntegrationSettings& s) {
    return NDMaterialLT::set_constitutive_integration_method(s.method, s.f_relative_tol, s.stress_relative_tol,
                                                             s.n_max_iterations, s.allowed_subincrement,
                                                             s.line_search_max_iter, s.line_search_beta,
                                                             s.line_search_eta);
}

}  // namespace

TEST(NDMaterialLT, IntegrationSettingsStartValuesAcceptedAndRefusedMethods) {
    // A copy by value: processDefault() gives access to the live object, so a reference would
    // follow the changes below and the final restore would restore nothing.
    const IntegrationSettings start = IntegrationSettings::processDefault();
    expectSettings(start, {0, -1.0, -1.0, 0, 0.01, 0, 0.0, 0.0});

    // Each field differs from its start value, so one that the setter dropped or swapped shows up.
    const IntegrationSettings chosen{5, 1e-6, 1e-5, 30, 0.1, 12, 0.5, 0.25};
    testing::internal::CaptureStdout();
    EXPECT_TRUE(set(chosen));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the statement, not the class, says what it set
    expectSettings(IntegrationSettings::processDefault(), chosen);

    // The nearest integers outside the accepted methods tried here: 6 is one above 5, and -1 is
    // one below 0.
    for (int bad : {6, -1}) {
        testing::internal::CaptureStderr();
        // The nines differ from every chosen value, so a refused call that had stored even one of
        // them would fail the comparison below.
        EXPECT_FALSE(set({bad, 9.0, 9.0, 9, 9.0, 9, 9.0, 9.0}));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Unknown constitutive_integration_method"),
                  std::string::npos);
        expectSettings(IntegrationSettings::processDefault(), chosen);
    }

    testing::internal::CaptureStdout();
    EXPECT_TRUE(set(start));  // method 0 is accepted: "not set"
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the statement, not the class, says what it set
    expectSettings(IntegrationSettings::processDefault(), start);
}

// A material made without settings reads the process-wide ones, also when a
// command changes them after it was made; one made with its own keeps them;
// a copy reads what its original reads.
TEST(NDMaterialLT, MaterialsReadTheSettingsTheyWereMadeWith) {
    const IntegrationSettings start = IntegrationSettings::processDefault();
    IntegrationSettings own{2, 1e-9, 1e-8, 40, 0.01, 0, 0.0, 0.0};
    CubicElasticMaterial byDefault(1, 10.0, 5.0, 0.0);
    CubicElasticMaterial withOwn(2, 10.0, 5.0, 0.0, 0.0, own);
    // Both copies are taken before the process-wide change, so a copy that had frozen the values
    // of that moment would not report 7 iterations below.
    std::unique_ptr<NDMaterialLT> copyOfDefault(byDefault.getCopy());
    std::unique_ptr<NDMaterialLT> copyOfOwn(withOwn.getCopy());

    testing::internal::CaptureStdout();
    ASSERT_TRUE(set({3, 1e-4, 1e-4, 7, 0.2, 0, 0.0, 0.0}));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(byDefault.integrationSettings().method, 3);
    EXPECT_EQ(copyOfDefault->integrationSettings().n_max_iterations, 7);
    EXPECT_EQ(withOwn.integrationSettings().method, 2);
    EXPECT_EQ(copyOfOwn->integrationSettings().f_relative_tol, 1e-9);

    // Puts the process-wide settings back for the tests that run later in this process.
    testing::internal::CaptureStdout();
    set(start);
    testing::internal::GetCapturedStdout();
}

// Settings given to a constructor are the material's own: changing or
// freeing the object they came from (a temporary, say) changes nothing.
TEST(NDMaterialLT, OwnSettingsOutliveTheObjectTheyCameFrom) {
    auto given = std::make_unique<IntegrationSettings>(IntegrationSettings{2, 1e-9, 1e-8, 40, 0.01, 0, 0.0, 0.0});
    CubicElasticMaterial withOwn(2, 10.0, 5.0, 0.0, 0.0, *given);
    given->method = 4;
    given->n_max_iterations = 3;
    given.reset();
    // Copied only after the source object is gone, so the copy can draw on nothing but what the
    // material itself holds.
    std::unique_ptr<NDMaterialLT> copy(withOwn.getCopy());
    const NDMaterialLT* const both[] = {&withOwn, copy.get()};
    for (const NDMaterialLT* m : both) {
        EXPECT_EQ(m->integrationSettings().method, 2);
        EXPECT_EQ(m->integrationSettings().n_max_iterations, 40);
    }
}

TEST(NDMaterialLT, InternalVariablesAreFoundByIndexAndByName) {
    CubicElasticMaterial m(1, 10.0, 5.0, 0.0);
    DTensor2 d(3, 3, 0.0);
    d(0, 0) = 0.01;
    d(2, 2) = -0.003;
    // No commit follows, so the variable read below reflects the trial strain.
    m.setTrialStrainIncr(d);
    ASSERT_EQ(m.internalVariableCount(), 1);
    const InternalVariableView byName = m.findInternalVariable("volumetric_strain");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName.size, 1);
    // The trace of the increment: 0.01 + 0 - 0.003 = 0.007, compared with a tolerance of a few
    // units in the last place because the sum is rounded.
    EXPECT_DOUBLE_EQ(byName.values[0], 0.007);
    EXPECT_EQ(m.internalVariable(0).values, byName.values);
    EXPECT_FALSE(m.findInternalVariable("plastic_strain"));
    // With a count of 1 only index 0 is valid; an index on either side yields a view that tests
    // false, as an unknown name does.
    EXPECT_FALSE(m.internalVariable(1));
    EXPECT_FALSE(m.internalVariable(-1));
}
