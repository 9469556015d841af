// The four beam integration rules: exactness on polynomials, the tabulated
// values as mapped to [0, 1], unsupported counts, copies, the registry and
// the object broker.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "domain/FEM_ObjectBroker.h"
#include "transformations/BeamIntegrationRules.h"

namespace {

// Everything run writes to standard error between the two capture calls comes back as one string.
// gtest allows a single capture at a time, so run must not call errorsOf itself.
std::string errorsOf(const std::function<void()>& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

// One row of the table that drives these tests. make returns a fresh object from new on each call,
// and the caller owns it; the tests wrap it in a unique_ptr at once.
struct Rule {
    const char* name;
    std::function<BeamIntegration*()> make;
    // Must match what getClassTag answers, and is also the key by which the broker creates the
    // rule.
    int classTag;
    // Loops over counts start here. Lobatto and Newton-Cotes place a point at both ends, so they
    // need at least two.
    int minPoints;
    // Highest degree integrated exactly by n points.
    int (*exactDegree)(int n);
    // Absolute bound on the error of an integrated monomial, set for each rule because the
    // tabulated constants differ in precision.
    double tolerance;
};

const std::vector<Rule>& rules() {
    // Built on the first call and shared afterwards. For three points the degrees are 5 for
    // Legendre, 3 for Lobatto, 4 for Radau and 3 for Newton-Cotes; with four points Newton-Cotes
    // stays at 3, since only an odd count gains the extra degree.
    static const std::vector<Rule> all = {
        {"Legendre", [] { return new LegendreBeamIntegration(); }, 2, 1, [](int n) { return 2 * n - 1; }, 1e-13},
        {"Lobatto", [] { return new LobattoBeamIntegration(); }, 1, 2, [](int n) { return 2 * n - 3; }, 1e-8},
        {"Radau", [] { return new RadauBeamIntegration(); }, 3, 1, [](int n) { return 2 * n - 2; }, 1e-8},
        {"NewtonCotes", [] { return new NewtonCotesBeamIntegration(); }, 4, 2,
         [](int n) { return n % 2 == 1 ? n : n - 1; }, 1e-8},
    };
    return all;
}

// sum_i w_i xi_i^k over the rule's mapped points; the exact value on
// [0, 1] is 1 / (k + 1).
double integrateMonomial(BeamIntegration& rule, int n, int k) {
    // Ten is the largest count the rules take, so n must lie between the rule's minimum and 10.
    double xi[10];
    double w[10];
    rule.getSectionLocations(n, 1.0, xi);
    rule.getSectionWeights(n, 1.0, w);
    double sum = 0.0;
    // For k = 0 a point at 0 still counts with its full weight, because pow(0, 0) is 1.
    // Three-point Lobatto with k = 2 gives 1/6 * 0 + 2/3 * 0.25 + 1/6 * 1 = 1/3.
    for (int i = 0; i < n; ++i) sum += w[i] * std::pow(xi[i], k);
    return sum;
}

// The printed text serves as the identity of a rule when copies and broker objects are compared.
std::string printed(BeamIntegration& rule) {
    std::ostringstream out;
    rule.Print(out, 3);
    return out.str();
}

}  // namespace

TEST(BeamIntegrationRules, IntegrateMonomialsExactlyUpToTheirDegreeAndNoFurther) {
    for (const Rule& r : rules()) {
        std::unique_ptr<BeamIntegration> rule(r.make());
        for (int n = r.minPoints; n <= 10; ++n) {
            const int degree = r.exactDegree(n);
            for (int k = 0; k <= degree; ++k)
                EXPECT_NEAR(integrateMonomial(*rule, n, k), 1.0 / (k + 1), r.tolerance)
                    << r.name << " n=" << n << " k=" << k;
            // One degree more is not integrated exactly: the points are those
            // of the rule the class names, not of a more accurate one (beyond
            // five points the error at that degree is below the tables'
            // precision).
            if (n > 5) continue;
            // Two-point Lobatto is exact to degree 1; for k = 2 it gives 0.5 instead of 1/3, an
            // error of 0.17. The tightest case is five-point Legendre, which misses the integral
            // of x^10 by about 1.4e-6, just above the bound.
            const double beyond = integrateMonomial(*rule, n, degree + 1) - 1.0 / (degree + 2);
            EXPECT_GT(std::abs(beyond), 1e-6) << r.name << " n=" << n << " exact beyond degree " << degree;
        }
    }
}

TEST(BeamIntegrationRules, LocationsAscendAndIncludeTheEndsEachRuleNames) {
    for (const Rule& r : rules()) {
        std::unique_ptr<BeamIntegration> rule(r.make());
        for (int n = r.minPoints; n <= 10; ++n) {
            double xi[10];
            // The length is 2 here, yet the last point is expected at 1.0 below: locations are
            // fractions of the length, not distances.
            rule->getSectionLocations(n, 2.0, xi);
            for (int i = 1; i < n; ++i) EXPECT_LT(xi[i - 1], xi[i]) << r.name << " n=" << n;
            const std::string name = r.name;
            // Radau has a point at the start only, Lobatto and Newton-Cotes at both ends, Legendre
            // at neither.
            const bool startsAtI = name != "Legendre";
            const bool endsAtJ = name == "Lobatto" || name == "NewtonCotes";
            // Compared without a tolerance, so an end point has to come out of the mapping as
            // exactly 0 or 1.
            EXPECT_EQ(xi[0] == 0.0, startsAtI) << r.name << " n=" << n;
            EXPECT_EQ(xi[n - 1] == 1.0, endsAtJ) << r.name << " n=" << n;
            if (name == "NewtonCotes") {
                // Equal spacing: five points lie at 0, 0.25, 0.5, 0.75 and 1.
                for (int i = 0; i < n; ++i) EXPECT_NEAR(xi[i], double(i) / (n - 1), 1e-10) << "n=" << n;
            }
        }
    }
}

// Each row pins one point of one rule. Negative weights are right for nine-point Newton-Cotes: on
// [0, 1] they are -928/28350 at points 2 and 6, and -4540/28350 at point 4.
TEST(BeamIntegrationRules, MappedValuesOfTheTabulatedConstants) {
    struct Value {
        const char* rule;
        int n;
        int index;
        double location;
        double weight;
    };
    // The halves of the tabulated decimals, exactly as a double holds them.
    const Value values[] = {
        {"Lobatto", 2, 0, 0.0, 0.5},
        {"Lobatto", 2, 1, 1.0, 0.5},
        {"Lobatto", 3, 0, 0.0, 0.1666666666666665},
        {"Lobatto", 3, 1, 0.5, 0.6666666666666665},
        {"Lobatto", 3, 2, 1.0, 0.1666666666666665},
        {"Lobatto", 4, 0, 0.0, 0.0833333333333335},
        {"Lobatto", 4, 1, 0.2763932, 0.4166666666666665},
        {"Lobatto", 4, 2, 0.7236068, 0.4166666666666665},
        {"Lobatto", 4, 3, 1.0, 0.0833333333333335},
        {"Legendre", 1, 0, 0.5, 1.0},
        {"Legendre", 3, 1, 0.5, 0.4444444444444445},
        {"Radau", 1, 0, 0.0, 1.0},
        {"Radau", 2, 0, 0.0, 0.25},
        {"Radau", 2, 1, 0.66666666665, 0.75},
        {"NewtonCotes", 9, 2, 0.25, -0.032733686065},
        {"NewtonCotes", 9, 4, 0.5, -0.16014109345},
        {"NewtonCotes", 9, 6, 0.75, -0.032733686065},
    };
    for (const Value& v : values) {
        for (const Rule& r : rules()) {
            // Rows are joined to the rule table by name, so a name in values must be spelled as in
            // rules().
            if (std::string(r.name) != v.rule) continue;
            std::unique_ptr<BeamIntegration> rule(r.make());
            double xi[10];
            double w[10];
            rule->getSectionLocations(v.n, 1.0, xi);
            rule->getSectionWeights(v.n, 1.0, w);
            // A bound of 1e-15 leaves room for rounding in the last digits only; a table entry
            // with more or fewer digits would fail.
            EXPECT_NEAR(xi[v.index], v.location, 1e-15) << v.rule << " n=" << v.n << " point " << v.index;
            EXPECT_NEAR(w[v.index], v.weight, 1e-15) << v.rule << " n=" << v.n << " point " << v.index;
        }
    }
    // The 5-point Lobatto rule keeps its eight-digit interior point.
    LobattoBeamIntegration lobatto;
    double xi[5];
    lobatto.getSectionLocations(5, 1.0, xi);
    EXPECT_EQ(xi[1], (1.0 - 0.65465367) / 2.0);
    // The exact abscissa sqrt(3/7) is 0.6546536707..., so the eight-digit constant shifts the
    // mapped point by about 3.5e-10. This check fails if the constant is replaced by a more
    // precise one.
    EXPECT_GT(std::abs(xi[1] - (1.0 - std::sqrt(3.0 / 7.0)) / 2.0), 1e-10);
}

TEST(BeamIntegrationRules, TheLengthHasNoEffect) {
    for (const Rule& r : rules()) {
        std::unique_ptr<BeamIntegration> rule(r.make());
        double base[10];
        double other[10];
        rule->getSectionLocations(5, 1.0, base);
        // Zero and negative lengths are included because a division by the length, or a scaling
        // with it, would show up there first. Five points are within the range of every rule.
        for (double length : {0.0, -3.0, 250.0}) {
            rule->getSectionLocations(5, length, other);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(other[i], base[i]) << r.name;
        }
        rule->getSectionWeights(5, 1.0, base);
        rule->getSectionWeights(5, -3.0, other);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(other[i], base[i]) << r.name;
    }
}

TEST(BeamIntegrationRules, AnUnsupportedCountLeavesTheArrayAsItWas) {
    struct Case {
        const char* rule;
        int n;
    };
    const Case cases[] = {{"Lobatto", 1},     {"Lobatto", 0},     {"Lobatto", -2},     {"Lobatto", 11},
                          {"Legendre", 0},    {"Legendre", -1},   {"Legendre", 11},    {"Radau", 0},
                          {"Radau", 12},      {"NewtonCotes", 1}, {"NewtonCotes", 0},  {"NewtonCotes", 11}};
    for (const Case& c : cases)
        for (const Rule& r : rules()) {
            if (std::string(r.name) != c.rule) continue;
            std::unique_ptr<BeamIntegration> rule(r.make());
            // 7.0 marks an untouched entry. Twelve entries cover the largest count asked for
            // below, so even a rule that wrote all of them would stay inside the array.
            std::vector<double> xi(12, 7.0);
            std::vector<double> w(12, 7.0);
            // Both getters run inside one capture, which is why Lobatto's line is expected twice.
            const std::string errors = errorsOf([&] {
                rule->getSectionLocations(c.n, 1.0, xi.data());
                rule->getSectionWeights(c.n, 1.0, w.data());
            });
            for (int i = 0; i < 12; ++i) {
                EXPECT_EQ(xi[i], 7.0) << c.rule << " n=" << c.n;
                EXPECT_EQ(w[i], 7.0) << c.rule << " n=" << c.n;
            }
            // Lobatto says so on every call; the other rules are silent.
            const std::string line = "LobattoBeamIntegration -- max # integration points is 10\n";
            EXPECT_EQ(errors, std::string(c.rule) == std::string("Lobatto") ? line + line : "") << c.rule << " n=" << c.n;
        }
}

TEST(BeamIntegrationRules, EachRuleAnswersItsRangeAndRefusesOtherCountsWithItsName) {
    for (const Rule& r : rules()) {
        std::unique_ptr<BeamIntegration> rule(r.make());
        EXPECT_EQ(rule->getMinSections(), r.minPoints) << r.name;
        EXPECT_EQ(rule->getMaxSections(), 10) << r.name;
        std::ostringstream err;
        EXPECT_TRUE(rule->acceptsSectionCount(r.minPoints, err));
        EXPECT_TRUE(rule->acceptsSectionCount(10, err));
        // Accepted counts must write nothing. The same stream is used for the refusal, so the next
        // text check sees that message alone.
        EXPECT_EQ(err.str(), "");
        EXPECT_FALSE(rule->acceptsSectionCount(11, err));
        // For Lobatto the line reads: LobattoBeamIntegration -- # integration points must be 2 to
        // 10, not 11.
        EXPECT_EQ(err.str(), std::string(r.name) + "BeamIntegration -- # integration points must be " +
                                 std::to_string(r.minPoints) + " to 10, not 11\n");
    }
}

TEST(BeamIntegrationRules, CopiesAndBrokerObjectsAreRulesOfTheSameClass) {
    FEM_ObjectBroker broker;
    for (const Rule& r : rules()) {
        const int classTag = r.classTag;
        std::unique_ptr<BeamIntegration> rule(r.make());
        EXPECT_EQ(rule->getClassTag(), classTag) << r.name;
        EXPECT_EQ(printed(*rule), std::string(r.name) + "\n");
        // A nonzero database tag on the source shows that getCopy does not carry it over: the copy
        // answers 0.
        rule->setDbTag(9);
        std::unique_ptr<BeamIntegration> copy(rule->getCopy());
        EXPECT_EQ(copy->getClassTag(), classTag);
        EXPECT_EQ(copy->getDbTag(), 0);
        EXPECT_EQ(printed(*copy), printed(*rule));

        // The broker creates the object from the class tag alone, and the caller owns it.
        std::unique_ptr<BeamIntegration> restored(broker.getNewBeamIntegration(classTag));
        ASSERT_NE(restored, nullptr) << r.name;
        EXPECT_EQ(printed(*restored), printed(*rule));
        EXPECT_EQ(restored->getClassTag(), classTag);
    }
    BeamIntegration* none = nullptr;
    // The rules use tags 1 to 4, so 5 is the first one without a type.
    EXPECT_EQ(errorsOf([&] { none = broker.getNewBeamIntegration(5); }),
              "FEM_ObjectBroker::getBeamIntegration -  - no BeamIntegration type exists for class tag 5\n");
    EXPECT_EQ(none, nullptr);
}

TEST(BeamIntegrationRules, RegistryKeepsTheFirstOfATagAndForgetsAllWhenCleared) {
    // first is handed to the registry and not deleted in this test. second is a local with the
    // same tag, so the registry must refuse it rather than keep a pointer that dies with the test.
    auto* first = new BeamIntegrationRule(3);
    BeamIntegrationRule second(3);
    EXPECT_TRUE(OPS_addBeamIntegrationRule(first));
    // Starts as true so that the refusal has to come from the call.
    bool added = true;
    errorsOf([&] { added = OPS_addBeamIntegrationRule(&second); });
    EXPECT_FALSE(added);
    EXPECT_EQ(OPS_getBeamIntegrationRule(3), first);

    // Starts as a valid pointer, so the null below can only be the lookup's answer.
    BeamIntegrationRule* missing = first;
    EXPECT_EQ(errorsOf([&] { missing = OPS_getBeamIntegrationRule(4); }),
              "BeamIntegrationRule - none found with tag: 4\n");
    EXPECT_EQ(missing, nullptr);

    // Also leaves the registry empty for tests that run later in the same process.
    OPS_clearAllBeamIntegrationRule();
    errorsOf([&] { missing = OPS_getBeamIntegrationRule(3); });
    EXPECT_EQ(missing, nullptr);
}
