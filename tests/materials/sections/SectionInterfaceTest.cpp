// The section interface's defaults, its registry and the matrix helpers
// that the default flexibility uses.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "materials/sections/ElasticSection3d.h"
#include "materials/sections/SectionMatrixUtilities.h"
#include "TangentSection.h"

namespace {

// GoogleTest allows one capture of stderr at a time, so run must not start another, and errorsOf
// must not be called while one is open.
std::string errorsOf(const std::function<void()>& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(SectionInterface, FlexibilityInvertsTheTangentOfEveryOrder) {
    for (int n : {2, 3, 4, 6}) {
        TangentSection section(1, n);
        // The diagonal, 4 or more, outweighs the rest of its row (0.435 in the first row at order
        // 6), so the tangent can be inverted at each order tried.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) section.k(i, j) = (i == j ? 4.0 + i : 0.0) + 0.3 / (1 + i + j);
        const Matrix& f = section.getSectionFlexibility();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // The product of tangent and flexibility is compared with the identity, so no
                // inverse has to be written out by hand.
                double product = 0.0;
                for (int m = 0; m < n; ++m) product += section.k(i, m) * f(m, j);
                EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-13) << "order " << n;
            }
    }
}

TEST(SectionInterface, OrderOneKeepsItsLastFlexibilityForAZeroTangent) {
    TangentSection section(1, 1);
    section.k(0, 0) = 4.0;
    // This call leaves 1 / 4 in the section's flexibility. The zero tangent set next has no
    // inverse, and the second call must return that earlier value, so the order of the two calls
    // matters.
    EXPECT_DOUBLE_EQ(section.getSectionFlexibility()(0, 0), 0.25);
    section.k(0, 0) = 0.0;
    EXPECT_DOUBLE_EQ(section.getSectionFlexibility()(0, 0), 0.25);
}

TEST(SectionInterface, BothFlexibilitiesShareOneMatrix) {
    TangentSection section(1, 2);
    section.k(0, 0) = 2.0;
    section.k(1, 1) = 5.0;
    const Matrix& first = section.getSectionFlexibility();
    section.k(0, 0) = 8.0;
    // The second call writes over what the first returned: first(0, 0) was 1 / 2 and now reads 1 /
    // 8. A caller who needs both flexibilities at once has to copy one.
    const Matrix& second = section.getInitialFlexibility();
    EXPECT_EQ(&first, &second);
    EXPECT_DOUBLE_EQ(first(0, 0), 0.125);
}

TEST(SectionInterface, OptionalQueriesReportAndAnswerNeutralValues) {
    TangentSection section(1, 2);
    struct Query {
        const char* name;
        std::function<void()> ask;
    };
    // Each name must be spelt as in the printed message, since it is searched for after the class
    // prefix. The answers are checked inside the lambdas, while stderr is captured.
    const Query queries[] = {
        {"getNumFibers", [&] { EXPECT_EQ(section.getNumFibers(), 0); }},
        {"getNumOutput", [&] { EXPECT_EQ(section.getNumOutput(), 0); }},
        {"getFiberOutput", [&] { EXPECT_TRUE(section.getFiberOutput().empty()); }},
        {"getFibersLocation", [&] { EXPECT_TRUE(section.getFibersLocation().empty()); }},
        {"getFibersCrossSectionArea", [&] { EXPECT_TRUE(section.getFibersCrossSectionArea().empty()); }},
        {"getCrossSectionArea", [&] { EXPECT_EQ(section.getCrossSectionArea(), 0.0); }},
        {"getSectionMomentOfInertia",
         [&] {
             const Vector& I = section.getSectionMomentOfInertia();
             // A failed ASSERT leaves only this lambda; the loop goes on to the message check and
             // the remaining queries.
             ASSERT_EQ(I.size(), 3);
             EXPECT_EQ(I.Norm(), 0.0);
         }},
        {"getSectionArea", [&] { EXPECT_EQ(section.getSectionArea(), 0.0); }},
        {"getSectionEnergyDensity_SE_Incr", [&] { EXPECT_EQ(section.getSectionEnergyDensity_SE_Incr(), 0.0); }},
        {"getSectionEnergyDensity_IW_Incr", [&] { EXPECT_EQ(section.getSectionEnergyDensity_IW_Incr(), 0.0); }},
    };
    for (const Query& q : queries) {
        const std::string printed = errorsOf(q.ask);
        EXPECT_NE(printed.find(std::string("SectionForceDeformation::") + q.name), std::string::npos) << printed;
    }
    const std::string fibre = errorsOf([&] { section.getNumOutput(); });
    EXPECT_NE(fibre.find("Please use the Section which has NumOutput. e.g. FiberSectionGJ"), std::string::npos);

    Vector temperature(2);
    const Vector* stress = nullptr;
    // The address is kept through a pointer because the call is made inside the lambda. The answer
    // is the section's own stress resultant and not a new vector.
    const std::string printed = errorsOf([&] { stress = &section.getTemperatureStress(temperature); });
    EXPECT_EQ(stress, &section.getStressResultant());
    EXPECT_NE(printed.find("getTemperatureStress"), std::string::npos);
    const std::string trial = errorsOf([&] { EXPECT_EQ(section.setTrialSectionDeformation(temperature), -1); });
    EXPECT_NE(trial.find("SectionForceDeformation::setTrialSectionDeformation(strain) - should not be called"),
              std::string::npos);
}

TEST(SectionInterface, RegistryKeepsTheFirstSectionOfATag) {
    // The registry is global to the process, so a section 5 left by another test would make the
    // first addition fail. It is emptied again at the end for the same reason.
    OPS_clearAllSectionForceDeformation();
    // The registry takes over this section, so the test never deletes it. The refused one stays
    // with its caller, which is why second is held by a unique_ptr.
    auto* first = new ElasticSection3d(5, 1, 1, 1, 1, 1, 1);
    ASSERT_TRUE(OPS_addSectionForceDeformation(first));
    auto second = std::make_unique<ElasticSection3d>(5, 2, 2, 2, 2, 2, 2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OPS_addSectionForceDeformation(second.get()));
    EXPECT_EQ(OPS_getSectionForceDeformation(5), first);
    EXPECT_EQ(OPS_getSectionForceDeformation(6), nullptr);
    const std::string printed = testing::internal::GetCapturedStderr();
    // The text is searched and not compared whole, as the capture also spans the refused addition.
    EXPECT_NE(printed.find("none found with tag: 6"), std::string::npos) << printed;
    OPS_clearAllSectionForceDeformation();
    // Looking up a missing tag prints a message, which errorsOf keeps out of the test's output.
    errorsOf([] { EXPECT_EQ(OPS_getSectionForceDeformation(5), nullptr); });
}

// ---------------------------------------------------------------- matrix helpers

TEST(SectionMatrixUtilities, InversesIgnoreTheCountAndReportSingularity) {
    Matrix a(2, 2), b(2, 2);
    a(0, 0) = 4.0;
    a(0, 1) = 1.0;
    a(1, 0) = 2.0;
    a(1, 1) = 3.0;
    // The count 5 is wrong on purpose: the size comes from the matrix. The determinant is 4 * 3 -
    // 1 * 2 = 10, so the inverse is {3, -1; -2, 4} / 10, and 0 means success.
    EXPECT_EQ(invertMatrix(5, a, b), 0);
    EXPECT_NEAR(b(0, 0), 0.3, 1e-15);
    EXPECT_NEAR(b(0, 1), -0.1, 1e-15);
    EXPECT_NEAR(b(1, 0), -0.2, 1e-15);
    EXPECT_NEAR(b(1, 1), 0.4, 1e-15);

    Matrix singular(2, 2);
    singular(0, 0) = 1.0;
    singular(0, 1) = 2.0;
    singular(1, 0) = 2.0;
    singular(1, 1) = 4.0;
    // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0, which is
    // reported by a positive result.
    EXPECT_GT(invert2by2Matrix(singular, b), 0.0);
    EXPECT_GT(invert3by3Matrix(Matrix(3, 3), b), 0.0);
}

// The influence matrix maps the curvatures of w'' = c (a polynomial) at
// the points to w at the points, w vanishing at both ends: for w'' = 1,
// w = (x^2 - x) L^2 / 2; for w'' = x, w = (x^3 - x) L^2 / 6.
TEST(SectionMatrixUtilities, InfluenceMatrixIntegratesCurvatureTwice) {
    {
        Matrix ls(1, 1);
        const double xi[] = {0.5};
        getCBDIinfluenceMatrix(1, xi, 2.0, ls);
        // With one point the curvature is constant: (0.25 - 0.5) / 2 = -0.125, times L^2 = 4,
        // gives -0.5.
        EXPECT_NEAR(ls(0, 0), -0.125 * 4.0, 1e-15);
    }
    const int n = 3;
    const double L = 2.5;
    Matrix points(n, 1);
    const double x[] = {0.1, 0.5, 0.8};
    for (int i = 0; i < n; ++i) points(i, 0) = x[i];
    Matrix ls(n, n);
    getCBDIinfluenceMatrix(n, points, L, ls);
    for (int i = 0; i < n; ++i) {
        double constant = 0.0, linear = 0.0;
        for (int j = 0; j < n; ++j) {
            // A row's plain sum is its answer to curvature 1, and its sum weighted by x the answer
            // to curvature x. Three points carry polynomials up to the second degree, so both are
            // exact up to rounding. At x = 0.1 the first is (0.01 - 0.1) * 6.25 / 2 = -0.28125.
            constant += ls(i, j);
            linear += ls(i, j) * x[j];
        }
        EXPECT_NEAR(constant, (x[i] * x[i] - x[i]) * L * L / 2.0, 1e-13);
        EXPECT_NEAR(linear, (x[i] * x[i] * x[i] - x[i]) * L * L / 6.0, 1e-13);
    }
}

TEST(SectionMatrixUtilities, CoincidingPointsAreReported) {
    Matrix ls(2, 2);
    const double xi[] = {0.5, 0.5};
    // No line can be fitted through two values at the same point, so G has no inverse.
    const std::string printed = errorsOf([&] { getCBDIinfluenceMatrix(2, xi, 1.0, ls); });
    EXPECT_NE(printed.find("could not invert G"), std::string::npos);
    // ls = L^2 H, the solve having left the identity.
    EXPECT_NEAR(ls(0, 0), (0.25 - 0.5) / 2.0, 1e-15);
    // The second column belongs to curvature x, whose double integral is (x^3 - x) / 6, here
    // -0.0625.
    EXPECT_NEAR(ls(0, 1), (0.125 - 0.5) / 6.0, 1e-15);
}
