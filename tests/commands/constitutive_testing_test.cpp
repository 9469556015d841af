// The material-point test commands on linear elastic isotropic materials:
// their records against Hooke's law, the number of records each path gives,
// and what a missing material, a bad argument, an unreadable input or result
// file and a material that fails do to the result, the files and the material.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../constitutive_testing/ProbeMaterial.h"
#include "CommandFixture.h"
#include "MaterialPointFiles.h"
#include "commands/analysis.h"
#include "commands/constitutive_testing.h"
#include "commands/materials.h"
#include "commands/shell_materials.h"
#include "commands/uniaxial_materials.h"
#include "materials/elastoplastic/CamClayLT.h"

namespace {

constexpr double E = 2.6e6;
constexpr double nu = 0.3;
constexpr double G = E / (2.0 * (1.0 + nu));  // 1e6
constexpr double K = E / (3.0 * (1.0 - 2.0 * nu));
constexpr double c = 0.707106781186548;

std::vector<double> readColumn(const std::string& file) {
    std::vector<double> values;
    for (const auto& row : readRows(file)) values.push_back(row.at(0));
    return values;
}

void writeFile(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

struct PathCase {
    const char* name;
    std::function<int()> run;
    const char* file;  // whose first line is the state the test starts from, column 0
    double imposed;    // for the paths that impose sigma0: the axial strain of their first step; else 0
};

// Every material-point test of the index-notation interface but the drained
// triaxial one, on material 1, with the input files it reads (written here).
std::vector<PathCase> everyPathTest() {
    writeFile("steps.txt", "1\n2\n");
    writeFile("strains.txt", "1e-4 0 0 0 0 0\n");
    return {
        {"simulate constitutive testing strain control pure shear monotonic loading",
         [] { return simulate_constitutive_testing_for_pure_shear_monotonic_with_strain_control(1, 0.0, 1e-4, 3); },
         "stress.zuvoutput", 0.0},
        {"simulate constitutive testing strain control pure shear",
         [] { return simulate_constitutive_testing_for_pure_shear_with_strain_control(1, 0.0, 1e-4, 2e-4, 100); },
         "stress.zuvoutput", 0.0},
        {"simulate constitutive testing stress control pure shear",
         [] { return simulate_constitutive_testing_for_pure_shear_with_stress_control(1, 0.0, 100, 200, 100); },
         "stress.zuvoutput", 0.0},
        {"simulate constitutive testing strain control uniaxial monotonic loading",
         [] { return simulate_constitutive_testing_for_uniaxial_monotonic_strain(1, 0.0, 1e-4, 3); },
         "stress.zuvoutput", 0.0},
        {"simulate constitutive testing strain control uniaxial cyclic loading",
         [] { return simulate_constitutive_testing_for_uniaxial_cyclic_strain(1, 0.0, 1e-4, 3e-4, 1); },
         "stress.zuvoutput", 0.0},
        {"simulate constitutive testing strain control triaxial confinement loading",
         [] { return simulate_constitutive_testing_for_triaxial_uniform_loading_with_strain_control(1, 1e-4, 3e-4, 2); },
         "stress.zuvoutput", 0.0},
        {"simulate constitutive testing undrained simple shear strain control",
         [] { return simulate_constitutive_testing_for_undrained_simple_shear(1e-4, 2.5e-4, 1, 1); },
         "Stress.zuvoutput", 0.0},
        {"simulate constitutive testing with series_file",
         [] { return simulate_constitutive_testing_BardetLT_path(1, 2, 1e-5, "steps.txt", -1e5, -1e5, -1e5, 0, 0, 0, 0); },
         "Stress.zuvoutput", 1e-5},
        {"simulate constitutive testing DIRECT_STRAIN",
         [] { return simulate_constitutive_testing_DirectStrain_path(1, 1.0, "strains.txt", -1e5, -1e5, -1e5, 0, 0, 0, 0); },
         "Stress.zuvoutput", 1e-4},
    };
}

class MaterialPointTest : public CommandTest {
protected:
    ProbeMaterial* addProbe(int tag, double e = E) {
        auto* m = new ProbeMaterial(tag, e, nu);
        theDomain.addNDMaterialLT(*m);
        return m;
    }
    OlderProbeMaterial* addOlderProbe(int tag, double e = E) {
        auto* m = new OlderProbeMaterial(tag, e, nu);
        theDomain.addNDMaterial(*m);
        return m;
    }
    // An empty model with a fresh elastic material of either interface, and
    // no result file of the back-and-forth tests.
    void freshBackAndForthMaterial(bool indexNotation, int tag) {
        wipe_model();
        for (const char* f : {"Results.zuvoutput", "Strain.zuvoutput", "Stress.zuvoutput"}) std::filesystem::remove(f);
        if (indexNotation)
            addProbe(tag);
        else
            addOlderProbe(tag);
    }
    // Runs a test quietly on a fresh elastic material 1 of an empty model.
    int runOnFreshMaterial(const std::function<int()>& run) {
        wipe_model();
        addProbe(1);
        int result = 1;
        quiet([&] { result = run(); });
        return result;
    }
};

// ----------------------------------------------------------- strain paths

// The worked example: pure shear of E = 2.6e6, nu = 0.3 (G = 1e6) to 0.001 in
// one increment per branch.
TEST_F(MaterialPointTest, PureShearWorkedExample) {
    addProbe(1);
    int result = 1;
    quiet([&] { result = simulate_constitutive_testing_for_pure_shear_with_strain_control(1, 0.0, 0.001, 0.001, 100); });
    EXPECT_EQ(result, 0);
    const std::vector<double> strain{0, 0.001, 0, -0.001, 0, 0.001, 0, -0.001, 0, 0.001};
    const std::vector<double> stress{0, 2000, 0, -2000, 0, 2000, 0, -2000, 0, 2000};
    const auto e = readColumn("strain.zuvoutput"), s = readColumn("stress.zuvoutput");
    ASSERT_EQ(e.size(), strain.size());
    ASSERT_EQ(s.size(), stress.size());
    for (std::size_t k = 0; k < strain.size(); ++k) {
        EXPECT_NEAR(e[k], strain[k], 1e-15) << "line " << k;
        EXPECT_NEAR(s[k], stress[k], 1e-9) << "line " << k;
    }
}

// Every record of a path obeys the elastic relation between the recorded
// quantities, confinement included; the strain path reaches its extremes.
TEST_F(MaterialPointTest, StrainPathsFollowHookesLaw) {
    struct Case {
        const char* name;
        std::function<int()> run;
        double modulus;  // recorded stress over recorded strain
        double extreme;  // the largest recorded strain magnitude
    };
    const std::vector<Case> cases = {
        {"uniaxial", [] { return simulate_constitutive_testing_for_uniaxial_strain(1, 0.001, 1e-4, 1e-3, 1000); },
         2 * G, 1e-3},
        {"uniaxial cyclic",
         [] { return simulate_constitutive_testing_for_uniaxial_cyclic_strain(1, 0.001, 1e-4, 1e-3, 2); }, 2 * G, 1e-3},
        {"uniaxial monotonic",
         [] { return simulate_constitutive_testing_for_uniaxial_monotonic_strain(1, 0.001, 1e-4, 7); }, 2 * G, 7e-4},
        {"shear cyclic",
         [] { return simulate_constitutive_testing_for_pure_shear_cyclic_with_strain_control(1, 0.002, 1e-4, 5e-4, 1); },
         2 * G, 5e-4},
        {"shear monotonic",
         [] { return simulate_constitutive_testing_for_pure_shear_monotonic_with_strain_control(1, 0.002, 1e-4, 5); },
         2 * G, 5e-4},
        {"triaxial from rest",
         [] { return simulate_constitutive_testing_for_triaxial_uniform_loading_with_strain_control(1, 1e-4, 1e-3, 1e9); },
         3 * K, 1e-3},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(runOnFreshMaterial(t.run), 0) << t.name;
        const auto e = readColumn("strain.zuvoutput"), s = readColumn("stress.zuvoutput");
        ASSERT_EQ(e.size(), s.size()) << t.name;
        ASSERT_GT(e.size(), 2u) << t.name;
        EXPECT_EQ(e[0], 0.0) << t.name << ": isotropic confinement moves no recorded quantity";
        double largest = 0.0;
        for (std::size_t k = 0; k < e.size(); ++k) {
            EXPECT_NEAR(s[k], t.modulus * e[k], 1e-9 * t.modulus * t.extreme) << t.name << " line " << k;
            largest = std::max(largest, std::fabs(e[k]));
        }
        EXPECT_NEAR(largest, t.extreme, 1e-12) << t.name;
    }
}

// The number of records (one per applied increment plus the first) for each
// rule that bounds the number of increments.
TEST_F(MaterialPointTest, RecordCounts) {
    struct Case {
        const char* name;
        std::function<int()> run;
        std::size_t lines;
    };
    // N = 4 with strain_incr 0.25e-3 and max 1e-3; N = 3 with 0.003 and 0.01.
    const std::vector<Case> cases = {
        {"triaxial N=4 n=10", [] { return simulate_constitutive_testing_for_triaxial_uniform_loading_with_strain_control(1, 0.25e-3, 1e-3, 10); }, 12},
        {"triaxial N=4 n=100", [] { return simulate_constitutive_testing_for_triaxial_uniform_loading_with_strain_control(1, 0.25e-3, 1e-3, 100); }, 21},
        {"pure shear n=4.5", [] { return simulate_constitutive_testing_for_pure_shear_with_strain_control(1, 0, 1e-4, 1e-3, 4.5); }, 6},
        {"pure shear N=3", [] { return simulate_constitutive_testing_for_pure_shear_with_strain_control(1, 0, 0.003, 0.01, 1e6); }, 28},
        {"monotonic n=2.5", [] { return simulate_constitutive_testing_for_pure_shear_monotonic_with_strain_control(1, 0, 1e-4, 2.5); }, 4},
        {"cyclic c=1.5", [] { return simulate_constitutive_testing_for_uniaxial_cyclic_strain(1, 0, 0.25e-3, 1e-3, 1.5); }, 37},
        // a path that starts the other way: both of one sign below 0, N = 4
        {"cyclic both below 0", [] { return simulate_constitutive_testing_for_uniaxial_cyclic_strain(1, 0, -0.25e-3, -1e-3, 1); }, 21},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(runOnFreshMaterial(t.run), 0) << t.name;
        EXPECT_EQ(readColumn("stress.zuvoutput").size(), t.lines) << t.name;
        EXPECT_EQ(readColumn("strain.zuvoutput").size(), t.lines) << t.name;
    }
}

// Triaxial with N = 3: d = 0.01 / 3, the normal strains fall by 0.01 in the
// first branch, and the console names N.
TEST_F(MaterialPointTest, TriaxialBranchSizeDividesTheMaximum) {
    addProbe(1);
    const std::string out = quiet([] { simulate_constitutive_testing_for_triaxial_uniform_loading_with_strain_control(1, 0.003, 0.01, 2); });
    EXPECT_NE(out.find(" Nstep 3\n"), std::string::npos);
    const auto e = readColumn("strain.zuvoutput");
    ASSERT_EQ(e.size(), 4u);
    EXPECT_NEAR(e[1], -0.01 / 3, 1e-12);  // ten digits in the file
    EXPECT_NEAR(e[3], -0.01, 1e-12);
}

// A branch size or a count that is a whole number up to rounding is that
// number: max_strain 3e-4 in steps of 1e-4 (3e-4 / 1e-4 = 2.9999999999999996)
// is three steps of 1e-4, where it was two of 1.5e-4; a count of 1e-5 / 1e-6
// (10.000000000000002) bounds a monotonic branch at 10 increments, not 11,
// and one of 3e-4 / 1e-4 lets the triaxial test apply 3 + 1 increments, not
// 2 + 1. The strain lines are the steps the user gave.
TEST_F(MaterialPointTest, BranchSizesAndCountsThatAreWholeNumbersUpToRounding) {
    struct Case {
        const char* name;
        std::function<int()> run;
        std::size_t lines;
        double step;  // the strain of line 1
    };
    const std::vector<Case> cases = {
        {"triaxial, N = 3e-4 / 1e-4",
         [] { return simulate_constitutive_testing_for_triaxial_uniform_loading_with_strain_control(1, 1e-4, 3e-4, 1e9); },
         16, -1e-4},
        {"pure shear, N = 3e-4 / 1e-4",
         [] { return simulate_constitutive_testing_for_pure_shear_with_strain_control(1, 0, 1e-4, 3e-4, 1e6); }, 28, 1e-4},
        {"uniaxial cyclic, N = 3e-4 / 1e-4",
         [] { return simulate_constitutive_testing_for_uniaxial_cyclic_strain(1, 0, 1e-4, 3e-4, 1); }, 16, 1e-4},
        {"shear monotonic, n = 1e-5 / 1e-6",
         [] { return simulate_constitutive_testing_for_pure_shear_monotonic_with_strain_control(1, 0, 1e-6, 1e-5 / 1e-6); },
         11, 1e-6},
        {"triaxial, n = 3e-4 / 1e-4",
         [] { return simulate_constitutive_testing_for_triaxial_uniform_loading_with_strain_control(1, 1e-4, 1e-3, 3e-4 / 1e-4); },
         5, -1e-4},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(runOnFreshMaterial(t.run), 0) << t.name;
        const auto e = readColumn("strain.zuvoutput");
        ASSERT_EQ(e.size(), t.lines) << t.name;
        for (std::size_t k = 1; k < e.size(); ++k)
            EXPECT_NEAR(std::fabs(std::remainder(e[k], t.step)), 0.0, 1e-9 * std::fabs(t.step))
                << t.name << ": line " << k << " holds " << e[k] << ", no multiple of the step " << t.step;
        EXPECT_NEAR(e[1], t.step, 1e-12 * std::fabs(t.step)) << t.name;
    }
}

// Under stress control an elastic material meets each target in one pass,
// except the first increment of each cyclic branch, which starts from the
// material's start state; the records follow the targets and strain =
// stress / 2G.
TEST_F(MaterialPointTest, StressControlledPureShear) {
    ProbeMaterial* m = addProbe(1);
    const double ds = 1000.0;
    const int N = 3;
    int result = 1;
    quiet([&] { result = simulate_constitutive_testing_for_pure_shear_with_stress_control(1, 0.001, ds, N * ds, 1e6); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m->calls, 1000 + N + 4 * (2 * N + 1));
    const auto s = readColumn("stress.zuvoutput"), e = readColumn("strain.zuvoutput");
    ASSERT_EQ(s.size(), 1u + 9 * N);
    std::vector<double> expected{0};
    for (int k = 1; k <= N; ++k) expected.push_back(k * ds);
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (int k = 1; k <= 2 * N; ++k) expected.push_back((N - k) * ds);
        for (int k = 1; k <= 2 * N; ++k) expected.push_back((-N + k) * ds);
    }
    for (std::size_t k = 0; k < s.size(); ++k) {
        EXPECT_NEAR(s[k], expected[k], 1e-6 * ds) << "line " << k;
        EXPECT_NEAR(e[k], s[k] / (2 * G), 1e-15) << "line " << k;
    }
}

// A material that cannot integrate increment k stops the test with its code;
// the files hold the records before it and the material keeps the committed
// state of the increment before.
TEST_F(MaterialPointTest, FailingIncrementStopsThePath) {
    ProbeMaterial* m = addProbe(1);
    m->failAt = 4;
    int result = 0;
    const std::string out =
        quiet([&] { result = simulate_constitutive_testing_for_triaxial_uniform_loading_with_strain_control(1, 1e-4, 1e-3, 100); });
    EXPECT_EQ(result, -3);
    // One line in the statement's words, no internal call or code.
    EXPECT_NE(out.find("Error: (simulate constitutive testing strain control triaxial confinement loading) material 1 "
                       "(type "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("): an increment of the path is not taken: the material could not integrate it (the line above "
                       "says why); the test stops, its files hold the steps before it."),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("applyIncrement()"), std::string::npos) << out;
    EXPECT_EQ(readColumn("stress.zuvoutput").size(), 4u);
    EXPECT_NEAR(m->getStrainTensor()(0, 0), -3e-4, 1e-16);
    EXPECT_NEAR(m->getStressTensor()(0, 0), -3e-4 * 3 * K, 1e-6);

    // During confinement: nothing recorded, confinement stopped where it failed.
    wipe_model();
    m = addProbe(1);
    m->failAt = 500;
    quiet([&] { result = simulate_constitutive_testing_for_pure_shear_with_stress_control(1, 0.001, 1000, 3000, 10); });
    EXPECT_EQ(result, -3);
    EXPECT_EQ(readColumn("stress.zuvoutput").size(), 0u);
    EXPECT_NEAR(m->getStrainTensor()(0, 0), -0.001 * 499 / 1000, 1e-15);
}

// Refusals: each returns -1 with its message; those found before the path
// leave the material untouched and create no file.
// Every count a test takes runs as its rule says, a fraction or a count
// below one too, with the lines per file that the rule gives (N = 4:
// max_strain 1e-3 in increments of 0.25e-3): under the running count of the
// pure shear, uniaxial, stress-controlled and triaxial tests the first
// floor(n) + 1 increments of the path (9N = 36, 5N = 20 for the triaxial
// one), none for a negative n; the monotonic tests ceil(n) increments, none
// for n <= 0; the cyclic tests their first branch of N and ceil(c) cycles of
// 4N, none for c <= 0; the back-and-forth tests one step for a count of 0 or
// less, the count being checked after each step, and a fraction taken as the
// whole count below it (10 steps of 1e-4 reach 1e-3, the first turn; 20 more
// the second). A branch of N = max / increment below one increment applies
// none: the file holds the start alone. Only those that leave the path less
// than its count says are warned of, once, saying what the test applies.
TEST_F(MaterialPointTest, CountsBelowOneAndFractionsRunAsTheirRuleSays) {
    constexpr double d = 0.25e-3, max = 1e-3;
    constexpr int N = 4;
    const char* const negative = " is negative: the test ";
    const char* const none = "gives none, so the test applies no increment and its files hold ";
    struct Case {
        const char* name;
        std::function<int()> run;
        std::size_t lines;
        const char* warned;  // a text of the one warning, or none
        const char* file = "stress.zuvoutput";
    };
    const std::vector<Case> cases = {
        {"pure shear, -3", [] { return simulate_constitutive_testing_for_pure_shear_with_strain_control(1, 0, d, max, -3); },
         1, negative},
        {"pure shear, 0", [] { return simulate_constitutive_testing_for_pure_shear_with_strain_control(1, 0, d, max, 0); },
         2, nullptr},
        {"pure shear, 0.5", [] { return simulate_constitutive_testing_for_pure_shear_with_strain_control(1, 0, d, max, 0.5); },
         2, nullptr},
        {"pure shear, 4.5", [] { return simulate_constitutive_testing_for_pure_shear_with_strain_control(1, 0, d, max, 4.5); },
         6, nullptr},
        {"pure shear, 100", [] { return simulate_constitutive_testing_for_pure_shear_with_strain_control(1, 0, d, max, 100); },
         1 + 9 * N, nullptr},
        {"uniaxial, 0", [] { return simulate_constitutive_testing_for_uniaxial_strain(1, 0.001, d, max, 0); }, 2, nullptr},
        {"uniaxial, -0.5", [] { return simulate_constitutive_testing_for_uniaxial_strain(1, 0.001, d, max, -0.5); }, 1,
         negative},
        {"stress control, -1",
         [] { return simulate_constitutive_testing_for_pure_shear_with_stress_control(1, 0.001, 1e3, 4e3, -1); }, 1, negative},
        {"stress control, 0",
         [] { return simulate_constitutive_testing_for_pure_shear_with_stress_control(1, 0.001, 1e3, 4e3, 0); }, 2, nullptr},
        {"triaxial, -1",
         [] { return simulate_constitutive_testing_for_triaxial_uniform_loading_with_strain_control(1, d, max, -1); }, 1,
         negative},
        {"triaxial, 0",
         [] { return simulate_constitutive_testing_for_triaxial_uniform_loading_with_strain_control(1, d, max, 0); }, 2,
         nullptr},
        {"triaxial, 10",
         [] { return simulate_constitutive_testing_for_triaxial_uniform_loading_with_strain_control(1, d, max, 10); }, 12,
         nullptr},
        {"triaxial, 100",
         [] { return simulate_constitutive_testing_for_triaxial_uniform_loading_with_strain_control(1, d, max, 100); },
         1 + 5 * N, nullptr},
        {"pure shear monotonic, -5",
         [] { return simulate_constitutive_testing_for_pure_shear_monotonic_with_strain_control(1, 0, d, -5); }, 1, negative},
        {"pure shear monotonic, 0",
         [] { return simulate_constitutive_testing_for_pure_shear_monotonic_with_strain_control(1, 0, d, 0); }, 1, nullptr},
        {"uniaxial monotonic, 0.5",
         [] { return simulate_constitutive_testing_for_uniaxial_monotonic_strain(1, 0, d, 0.5); }, 2, nullptr},
        {"uniaxial monotonic, 2.5",
         [] { return simulate_constitutive_testing_for_uniaxial_monotonic_strain(1, 0, d, 2.5); }, 4, nullptr},
        {"pure shear cyclic, -1",
         [] { return simulate_constitutive_testing_for_pure_shear_cyclic_with_strain_control(1, 0, d, max, -1); }, 1 + N,
         negative},
        {"pure shear cyclic, 0",
         [] { return simulate_constitutive_testing_for_pure_shear_cyclic_with_strain_control(1, 0, d, max, 0); }, 1 + N,
         nullptr},
        {"uniaxial cyclic, 0.5",
         [] { return simulate_constitutive_testing_for_uniaxial_cyclic_strain(1, 0, d, max, 0.5); }, 1 + N + 4 * N, nullptr},
        {"uniaxial cyclic, 1.5",
         [] { return simulate_constitutive_testing_for_uniaxial_cyclic_strain(1, 0, d, max, 1.5); }, 1 + 9 * N, nullptr},
        {"back and forth, 0", [] { return simulate_constitutive_testing_for_drained_triaxial(1e-4, 1e-3, 0, 3); }, 2,
         nullptr, "Strain.zuvoutput"},
        {"back and forth, -1", [] { return simulate_constitutive_testing_for_undrained_simple_shear(1e-4, 1e-3, -1, 3); },
         2, negative, "Strain.zuvoutput"},
        // One stress step of 1e-4 Pa, however far the limit lies.
        {"back and forth under stress control, 0",
         [] { return simulate_constitutive_testing_for_undrained_triaxial_stress_control(1e-4, 1e-3, 0, 3); }, 2,
         nullptr, "Strain.zuvoutput"},
        {"back and forth, 0.5", [] { return simulate_constitutive_testing_for_drained_triaxial(1e-4, 1e-3, 0.5, 3); },
         2, "number_of_times_reaching_maximum_strain = 0.5 is taken as 0", "Strain.zuvoutput"},
        {"back and forth, 1", [] { return simulate_constitutive_testing_for_drained_triaxial(1e-4, 1e-3, 1, 3); }, 11,
         nullptr, "Strain.zuvoutput"},
        {"back and forth, 1.5",
         [] { return simulate_constitutive_testing_for_undrained_triaxial(1e-4, 1e-3, 1.5, 3); }, 11,
         "number_of_times_reaching_maximum_strain = 1.5 is taken as 1", "Strain.zuvoutput"},
        {"back and forth, 2.999", [] { return simulate_constitutive_testing_for_constant_p_triaxial(1e-4, 1e-3, 2.999, 3); },
         31, "number_of_times_reaching_maximum_strain = 2.999 is taken as 2", "Strain.zuvoutput"},
        // Branches below one increment.
        {"branch below one increment",
         [] { return simulate_constitutive_testing_for_uniaxial_strain(1, 0.001, 2e-3, 1e-3, 100); }, 1,
         "WARNING: (simulate constitutive testing strain control uniaxial loading) maximum_strain = 0.001 and "
         "strain_increment_size = 0.002: each branch of the path takes maximum_strain / strain_increment_size "
         "increments, truncated to a whole number, and 0.5 gives none, so the test applies no increment and its "
         "files hold the confined state alone."},
        {"cyclic, zero maximum",
         [] { return simulate_constitutive_testing_for_pure_shear_cyclic_with_strain_control(1, 0, 1e-4, 0, 2); }, 1,
         none},
        {"cyclic, zero increment",
         [] { return simulate_constitutive_testing_for_pure_shear_cyclic_with_strain_control(1, 0, 0, 1e-3, 2); }, 1,
         "and strain_increment_size = 0: each branch"},
        {"cyclic, increment above the maximum",
         [] { return simulate_constitutive_testing_for_uniaxial_cyclic_strain(1, 0, 2e-3, 1e-3, 3); }, 1,
         "and 0.5 gives none"},
        {"opposite signs",
         [] { return simulate_constitutive_testing_for_pure_shear_with_strain_control(1, 0, -1e-4, 1e-3, 10); }, 1,
         "and -10 gives none"},
        {"triaxial, maximum not a number",
         [] {
             return simulate_constitutive_testing_for_triaxial_uniform_loading_with_strain_control(1, 1e-4,
                                                                                                  std::nan(""), 10);
         },
         1, "gives none, so the test applies no increment and its files hold the state before the path alone."},
        {"stress control, zero increment",
         [] { return simulate_constitutive_testing_for_pure_shear_with_stress_control(1, 0.001, 0, 1e4, 5); }, 1,
         "maximum_stress = 10000 Pa and stress_increment_size = 0 Pa: each branch"},
        {"stress control, zero maximum",
         [] { return simulate_constitutive_testing_for_pure_shear_with_stress_control(1, 0.001, 1e3, 0, 5); }, 1,
         "maximum_stress = 0 Pa and stress_increment_size = 1000 Pa: each branch"},
        {"monotonic, zero increment",
         [] { return simulate_constitutive_testing_for_pure_shear_monotonic_with_strain_control(1, 0.001, 0, 5); }, 6,
         "strain_increment_size = 0: each increment of the path moves the material by it, so every line of the "
         "test's files holds the confined state."},
    };
    for (const Case& t : cases) {
        wipe_model();
        for (const char* f : {"strain.zuvoutput", "stress.zuvoutput", "Results.zuvoutput", "Strain.zuvoutput",
                              "Stress.zuvoutput"})
            std::filesystem::remove(f);
        addProbe(1);
        addOlderProbe(3);
        int result = 1;
        const std::string out = quiet([&] { result = t.run(); });
        EXPECT_EQ(result, 0) << t.name << ":\n" << out;
        EXPECT_EQ(readRows(t.file).size(), t.lines) << t.name;
        if (std::string(t.file) == "stress.zuvoutput")
            EXPECT_EQ(readRows("strain.zuvoutput").size(), t.lines) << t.name;
        const std::size_t warning = out.find("WARNING: (simulate constitutive testing");
        EXPECT_EQ(warning != std::string::npos, t.warned != nullptr) << t.name << ":\n" << out;
        if (t.warned) {
            EXPECT_NE(out.find(t.warned, warning), std::string::npos) << t.name << ":\n" << out;
            EXPECT_EQ(out.find("WARNING", warning + 1), std::string::npos) << t.name << ": once\n" << out;
        }
        EXPECT_EQ(out.find("Error"), std::string::npos) << t.name << ":\n" << out;
        EXPECT_EQ(out.find("must be at least 1"), std::string::npos) << t.name << ":\n" << out;
    }
}

TEST_F(MaterialPointTest, StrainPathRefusals) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<int()> run;
        const char* message;
        int calls;  // increments given to material 1
        bool files;
    };
    ProbeMaterial* m = nullptr;
    const std::vector<Case> cases = {
        {"missing material", [] {},
         [] { return simulate_constitutive_testing_for_pure_shear_monotonic_with_strain_control(9, 0.001, 1e-4, 5); },
         "Error: (simulate constitutive testing strain control pure shear monotonic loading) material No 9 does "
         "not exist",
         0, false},
        {"the stress-controlled test names its own statement", [] {},
         [] { return simulate_constitutive_testing_for_pure_shear_with_stress_control(9, 0.001, 1e3, 1e4, 5); },
         "Error: (simulate constitutive testing stress control pure shear) material No 9 does not exist", 0,
         false},
        {"2N beyond 32 bits", [] {},
         [] { return simulate_constitutive_testing_for_uniaxial_cyclic_strain(1, 0.001, 1.0, 1073741824.0, 1); },
         "is beyond 2147483647", 0, false},
        {"monotonic count beyond 32 bits", [] {},
         [] { return simulate_constitutive_testing_for_uniaxial_monotonic_strain(1, 0.001, 1e-4, 3e9); },
         "is beyond 2147483647", 0, false},
        // An increment that is no number moves the material to no state.
        {"increment not a number", [] {},
         [] { return simulate_constitutive_testing_for_uniaxial_strain(1, 0.001, std::nan(""), 1e-3, 100); },
         "Error: (simulate constitutive testing strain control uniaxial loading) strain_increment_size = nan: each "
         "increment of the path moves the material by it, so it must be a number; the test is not run.",
         0, false},
        {"result file", [] { std::filesystem::create_directory("stress.zuvoutput"); },
         [] { return simulate_constitutive_testing_for_uniaxial_strain(1, 0.001, 1e-4, 1e-3, 10); },
         "cannot open the result file \"stress.zuvoutput\"", 0, false},
        {"no shear stiffness", [&] { m->failAt = -1; },
         [] { return simulate_constitutive_testing_for_pure_shear_with_stress_control(2, 0.0, 1e3, 1e4, 5); },
         "Error: (simulate constitutive testing stress control pure shear) step 1 is not taken: it asks for the "
         "shear stress 1000 Pa, and the material carries 0 Pa with no shear stiffness left",
         0, true},
        {"target never reached", [&] { m->frozen = true; },
         [] { return simulate_constitutive_testing_for_pure_shear_with_stress_control(1, 0.0, 1e3, 1e4, 5); },
         "Error: (simulate constitutive testing stress control pure shear) step 1 did not reach its shear stress "
         "1000 Pa within 100 passes",
         1000 + 100, true},
    };
    for (const Case& t : cases) {
        wipe_model();
        std::filesystem::remove_all("strain.zuvoutput");
        std::filesystem::remove_all("stress.zuvoutput");
        m = addProbe(1);
        addProbe(2, 0.0);
        t.prepare();
        int result = 0;
        const std::string out = quiet([&] { result = t.run(); });
        EXPECT_EQ(result, -1) << t.name;
        EXPECT_NE(out.find(t.message), std::string::npos) << t.name << ":\n" << out;
        EXPECT_EQ(m->calls, t.calls) << t.name;
        EXPECT_EQ(std::filesystem::is_regular_file("stress.zuvoutput"), t.files) << t.name;
        EXPECT_EQ(std::filesystem::is_regular_file("strain.zuvoutput"), t.files) << t.name;
    }
}

// The argument lines and closing lines go straight to standard output, not
// through the console stream that the run log copies.
TEST_F(MaterialPointTest, DirectOutputBypassesTheConsoleStream) {
    addProbe(1);
    std::ostringstream console;
    std::streambuf* saved = std::cout.rdbuf(console.rdbuf());
    testing::internal::CaptureStdout();
    simulate_constitutive_testing_for_uniaxial_monotonic_strain(1, 0.0, 1e-4, 1);
    const std::string stdoutText = testing::internal::GetCapturedStdout();
    std::cout.rdbuf(saved);
    EXPECT_NE(console.str().find("Test condition: Uniaxial Strain"), std::string::npos);
    EXPECT_EQ(console.str().find("strain_incr"), std::string::npos);
    EXPECT_EQ(console.str().find("Constitutive Testing Done"), std::string::npos);
    EXPECT_NE(stdoutText.find("strain_incr    = 0.000100 \n"), std::string::npos);
    EXPECT_NE(stdoutText.find("***  Constitutive Testing Done!  *** \n"), std::string::npos);
}

// ------------------------------------------------------ path-following tests

// Drained triaxial under strain control from an initial stress: stress, strain
// and the running strain energy of each step against Hooke's law.
TEST_F(MaterialPointTest, BardetPathRecordsEachStep) {
    addProbe(1);
    writeFile("steps.txt", "1\n2 3\n");
    const double f = 1e-5;
    int result = 1;
    VESKGLOBAL_SIMULATE_RETURN_FLAG = -1;
    quiet([&] {
        result = simulate_constitutive_testing_BardetLT_path(1, 2, f, "steps.txt", -100e3, -80e3, -80e3, 0, 0, 0, 0);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(VESKGLOBAL_SIMULATE_RETURN_FLAG, 0);
    const auto s = readRows("Stress.zuvoutput"), e = readRows("Strain.zuvoutput"), w = readRows("Energy.zuvoutput");
    ASSERT_EQ(s.size(), 4u);
    ASSERT_EQ(e.size(), 4u);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(s[0], (std::vector<double>{-100e3, -80e3, -80e3, 0, 0, 0}));
    EXPECT_EQ(e[0], std::vector<double>(6, 0.0));
    EXPECT_EQ(w[0], std::vector<double>(6, 0.0));
    double e00 = 0.0;
    for (int k = 1; k <= 3; ++k) {
        e00 += f * k;
        EXPECT_NEAR(e[k][0], e00, 1e-12);
        EXPECT_NEAR(e[k][1], -nu * e00, 1e-12);
        EXPECT_NEAR(s[k][0], -100e3 + E * e00, 1e-3);  // six digits in the file
        EXPECT_NEAR(s[k][1], -80e3, 1e-3);
        // Work of the stress: sigma0 : eps + E eps00^2 / 2.
        const double work = -100e3 * e00 - 2 * 80e3 * (-nu * e00) + 0.5 * E * e00 * e00;
        ASSERT_EQ(w[k].size(), 3u);
        EXPECT_NEAR(w[k][0], work, 1e-5 * std::fabs(work));
        EXPECT_EQ(w[k][1], 0.0);
        EXPECT_EQ(w[k][2], 0.0);
    }
}

// A word that is no number after numbers ends the path there, as the file's
// end does: the steps of the numbers before it run, against Hooke's law, the
// test completes (lifting a stop before it) and a warning names the word, its
// line and the steps run. (A word that begins as a number, and a comment
// of // or #, are refused: PathRefusals.)
TEST_F(MaterialPointTest, BardetPathEndsAtAWordAfterItsNumbers) {
    struct Case {
        const char* text;
        std::vector<double> steps;  // the numbers before the word
        const char* said;
    };
    const Case cases[] = {
        {"1 1 abc 1\n", {1, 1}, "line 1: \"abc\" is not a number: the path ends there"},
        {"1 2 3\nthe end\n", {1, 2, 3}, "line 2: \"the\" is not a number"},
        {"1\n2\nend\n", {1, 2}, "line 3: \"end\" is not a number"},
    };
    const double f = -1e-5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        wipe_model();
        addProbe(1);
        writeFile("steps.txt", c.text);
        int result = 1;
        VESKGLOBAL_SIMULATE_RETURN_FLAG = -1;
        const std::string out = quiet([&] {
            result = simulate_constitutive_testing_BardetLT_path(1, 2, f, "steps.txt", -100e3, -80e3, -80e3, 0, 0, 0, 0);
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(VESKGLOBAL_SIMULATE_RETURN_FLAG, 0);
        const std::string count = std::to_string(c.steps.size()) + (c.steps.size() == 1 ? " step " : " steps ");
        EXPECT_NE(out.find("WARNING: (simulate constitutive testing with series_file) file \"steps.txt\", " +
                           std::string(c.said)),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("the test runs the " + count + "of the numbers before it; what follows the word is not read"),
                  std::string::npos)
            << out;
        const auto e = readRows("Strain.zuvoutput"), st = readRows("Stress.zuvoutput");
        ASSERT_EQ(e.size(), c.steps.size() + 1);
        ASSERT_EQ(st.size(), c.steps.size() + 1);
        double e00 = 0.0;
        for (std::size_t k = 1; k <= c.steps.size(); ++k) {
            e00 += f * c.steps[k - 1];
            EXPECT_NEAR(e[k][0], e00, 1e-12) << k;
            EXPECT_NEAR(st[k][0], -100e3 + E * e00, 1e-3) << k;
        }
    }
}

TEST_F(MaterialPointTest, BardetPathStopsAtAFailingStep) {
    ProbeMaterial* m = addProbe(1);
    m->failAt = 3;
    writeFile("steps.txt", "1 1 1 1 1");
    int result = 0;
    const std::string out = quiet([&] {
        result = simulate_constitutive_testing_BardetLT_path(1, 2, 1e-4, "steps.txt", 0, 0, 0, 0, 0, 0, 1);
    });
    EXPECT_EQ(result, -3);
    EXPECT_EQ(VESKGLOBAL_SIMULATE_RETURN_FLAG, -3);
    // Once, in the test's words: the step, the material, no internal call.
    EXPECT_NE(out.find("Error: (simulate constitutive testing with series_file) material 1 (type "), std::string::npos)
        << out;
    EXPECT_NE(out.find("): step 3 (increment 0.0001) is not taken: "), std::string::npos) << out;
    EXPECT_EQ(out.find("applyIncrement()"), std::string::npos) << out;
    EXPECT_EQ(readRows("Stress.zuvoutput").size(), 3u);
    EXPECT_EQ(readRows("Energy.zuvoutput").size(), 3u);
    EXPECT_NEAR(m->getStrainTensor()(0, 0), 2e-4, 1e-16);
    std::ifstream printout("Material_Output.zuvoutput");
    const std::string text((std::istreambuf_iterator<char>(printout)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Step = 2\n"), std::string::npos);
}

// Six strains a line are applied step by step; a file that does not hold six
// strains on every line runs no step (a line of another count would shift
// every strain after it) and writes no file. Such a file stops the later
// stages and runs as a failed step does, but for one of no strain at all,
// whose path would end before its first step, with none failed.
TEST_F(MaterialPointTest, DirectStrainPathAppliesGroupsAndRefusesABadOne) {
    struct Case {
        const char* name;
        const char* text;
        std::size_t lines;    // in "Strain.zuvoutput", 0: refused
        const char* message;  // of a refusal
    };
    const std::vector<Case> cases = {
        {"complete", "1 0 0 0.5 0 0\n0 1 0 0 0 0\n", 3, ""},
        {"strains separated by commas", "1, 0, 0, 0.5, 0, 0\n0, 1, 0, 0, 0, 0\n", 3, ""},
        {"short last group", "1 0 0 0.5 0 0\n0 1 0\n", 0,
         "file \"strain history.txt\", line 2 holds 3 numbers, where 6 are read from each line: the six strain "
         "increments of a step"},
        {"a step number before the strains", "1 1 0 0 0.5 0 0\n2 0 1 0 0 0 0\n", 0, "line 1 holds 7 numbers"},
        {"six strains over two lines", "1 0 0\n0.5 0 0\n", 0, "line 1 holds 3 numbers"},
        {"not a number", "1 0 0 0.5 0 0\nnan 0 0 0 0 0\n", 0, "line 2: \"nan\" is not a number"},
        {"empty", "", 0, "file \"strain history.txt\" holds no numbers; the test is not run."},
        {"blanks only", " \n\t\n", 0, "file \"strain history.txt\" holds no numbers; the test is not run."},
    };
    for (const Case& t : cases) {
        wipe_model();
        ProbeMaterial* m = addProbe(1);
        writeFile("strain history.txt", t.text);
        std::filesystem::remove("Strain.zuvoutput");
        int result = 1;
        const std::string out = quiet([&] {
            result = simulate_constitutive_testing_DirectStrain_path(1, 1e-4, "strain history.txt", -1e3, -1e3, -1e3,
                                                                     0, 0, 0, 0);
        });
        const int expected = t.lines > 0 ? 0 : -1;
        const bool noStrain = std::string(t.message).find("holds no numbers") != std::string::npos;
        EXPECT_EQ(result, expected) << t.name;
        EXPECT_EQ(VESKGLOBAL_SIMULATE_RETURN_FLAG, noStrain ? 0 : expected) << t.name;
        if (t.lines == 0) {
            EXPECT_FALSE(std::filesystem::exists("Strain.zuvoutput")) << t.name;
            EXPECT_NE(out.find(t.message), std::string::npos) << t.name << ":\n" << out;
            continue;
        }
        const auto e = readRows("Strain.zuvoutput");
        ASSERT_EQ(e.size(), t.lines) << t.name << ":\n" << out;
        EXPECT_NEAR(e[1][0], 1e-4, 1e-18) << t.name;
        EXPECT_NEAR(e[1][3], 0.5e-4, 1e-18) << t.name;
        EXPECT_NEAR(m->getStressTensor()(0, 1), 2 * G * 0.5e-4, 1e-6) << t.name;
    }
}

// Refusals of the path-following commands: -1 in the result, the material
// without its initial stress, and no result file; -1 in the flag (the later
// stages and runs stopped) but for a series file whose path would end before
// its first step (no number before its first word that is no number), with
// no step failed, and a strain history of no strain: the flag stays as it
// was.
TEST_F(MaterialPointTest, PathRefusals) {
    struct Case {
        const char* name;
        std::function<int()> run;
        const char* message;
        bool stops = true;
    };
    const std::vector<Case> cases = {
        // each test names itself
        {"missing material",
         [] { return simulate_constitutive_testing_DirectStrain_path(9, 1, "steps.txt", -1, -1, -1, 0, 0, 0, 0); },
         "Error: (simulate constitutive testing DIRECT_STRAIN) material No 9 does not exist"},
        {"missing material of a path",
         [] { return simulate_constitutive_testing_BardetLT_path(9, 2, 1, "steps.txt", -1, -1, -1, 0, 0, 0, 0); },
         "Error: (simulate constitutive testing with series_file) material No 9 does not exist"},
        {"a material of the older interface",
         [] {
             theDomain.addNDMaterial(*new OlderProbeMaterial(4, E, nu));
             return simulate_constitutive_testing_BardetLT_path(4, 2, 1, "steps.txt", -1, -1, -1, 0, 0, 0, 0);
         },
         "material No 4 is a material of the older interface; this test drives a material of the index-notation "
         "interface"},
        {"unknown type",
         [] { return simulate_constitutive_testing_BardetLT_path(1, -1, 1, "steps.txt", -1, -1, -1, 0, 0, 0, 0); },
         "unknown test type -1"},
        {"missing series file",
         [] { return simulate_constitutive_testing_BardetLT_path(1, 0, 1, "none.txt", -1, -1, -1, 0, 0, 0, 0); },
         "cannot read the series file \"none.txt\"", false},
        {"missing strain history",
         [] { return simulate_constitutive_testing_DirectStrain_path(1, 1, "none.txt", -1, -1, -1, 0, 0, 0, 0); },
         "cannot read the series file \"none.txt\""},
        {"series without a number",
         [] {
             writeFile("garbage.txt", "abc\nnan\n");
             return simulate_constitutive_testing_BardetLT_path(1, 2, -1e-4, "garbage.txt", -1, -1, -1, 0, 0, 0, 0);
         },
         "file \"garbage.txt\", line 1: \"abc\" is not a number", false},
        // A word after numbers that begins as a number is one the file
        // cannot be read rightly with, and a comment one the user meant the
        // numbers after it read past: run to it, the test would take 1 or 2
        // of the file's 3 steps (status 0, a warning). Refused, naming the
        // file and the line.
        {"series of a number in Fortran's exponent after numbers",
         [] {
             writeFile("fortran.txt", "1\n1.0000000000000000d+00\n1\n");
             return simulate_constitutive_testing_BardetLT_path(1, 2, -1e-4, "fortran.txt", -1, -1, -1, 0, 0, 0, 0);
         },
         "file \"fortran.txt\", line 2: \"1.0000000000000000d+00\" is not a number (an exponent written with d, as "
         "Fortran writes it: write it with e, \"1.0000000000000000e+00\"); the test is not run.",
         false},
        {"series of a decimal comma after numbers",
         [] {
             writeFile("comma.txt", "1\n2\n1,5\n3\n");
             return simulate_constitutive_testing_BardetLT_path(1, 2, -1e-4, "comma.txt", -1, -1, -1, 0, 0, 0, 0);
         },
         "file \"comma.txt\", line 3: \"1,5\" is not a number (write decimals with a point", false},
        {"series of a number beyond the doubles after numbers",
         [] {
             writeFile("huge.txt", "2\n-1e400\n");
             return simulate_constitutive_testing_BardetLT_path(1, 2, -1e-4, "huge.txt", -1, -1, -1, 0, 0, 0, 0);
         },
         "file \"huge.txt\", line 2: \"-1e400\" is out of the range of numbers", false},
        {"series of a comment after each line's number",
         [] {
             writeFile("noted.txt", "1 // first\n1 // second\n1\n");
             return simulate_constitutive_testing_BardetLT_path(1, 2, -1e-4, "noted.txt", -1, -1, -1, 0, 0, 0, 0);
         },
         "file \"noted.txt\", line 1: \"//\" begins a comment, which a series file does not hold", false},
        // A comment of '#' after each line's number, and a minus typed as
        // the sign U+2212, ran 1 of 4 steps, and the steps before the minus,
        // with a warning only.
        {"series of a # comment after each line's number",
         [] {
             writeFile("hashed.txt", "1 # step 1\n1 # step 2\n1 # step 3\n1 # step 4\n");
             return simulate_constitutive_testing_BardetLT_path(1, 2, -1e-4, "hashed.txt", -1, -1, -1, 0, 0, 0, 0);
         },
         "file \"hashed.txt\", line 1: \"#\" begins a comment, which a series file does not hold", false},
        {"series of a comment of # glued to its word",
         [] {
             writeFile("hashed.txt", "1\n#steps\n1\n");
             return simulate_constitutive_testing_BardetLT_path(1, 2, -1e-4, "hashed.txt", -1, -1, -1, 0, 0, 0, 0);
         },
         "file \"hashed.txt\", line 2: \"#steps\" begins a comment", false},
        {"series of a minus sign U+2212 after numbers",
         [] {
             writeFile("minus.txt", "1\n\xE2\x88\x92" "1\n1\n");
             return simulate_constitutive_testing_BardetLT_path(1, 2, -1e-4, "minus.txt", -1, -1, -1, 0, 0, 0, 0);
         },
         "file \"minus.txt\", line 2: \"\xE2\x88\x92" "1\" is not a number (its minus is the sign U+2212", false},
        {"series of a minus sign U+2212 before a point",
         [] {
             writeFile("minus.txt", "1\n\xE2\x88\x92.5\n");
             return simulate_constitutive_testing_BardetLT_path(1, 2, -1e-4, "minus.txt", -1, -1, -1, 0, 0, 0, 0);
         },
         "file \"minus.txt\", line 2: \"\xE2\x88\x92.5\" is not a number (its minus", false},
        {"empty series",
         [] {
             writeFile("empty.txt", "\n");
             return simulate_constitutive_testing_BardetLT_path(1, 2, -1e-4, "empty.txt", -1, -1, -1, 0, 0, 0, 0);
         },
         "file \"empty.txt\" holds no numbers; the test is not run.", false},
        {"empty strain history",
         [] {
             writeFile("empty.txt", "");
             return simulate_constitutive_testing_DirectStrain_path(1, 1, "empty.txt", -1, -1, -1, 0, 0, 0, 0);
         },
         "file \"empty.txt\" holds no numbers; the test is not run.", false},
        {"result file",
         [] {
             std::filesystem::create_directory("Stress.zuvoutput");
             return simulate_constitutive_testing_BardetLT_path(1, 0, 1, "steps.txt", -1, -1, -1, 0, 0, 0, 0);
         },
         "cannot create the result file \"Stress.zuvoutput\""},
    };
    for (const Case& t : cases) {
        wipe_model();
        for (const char* f : {"Stress.zuvoutput", "Strain.zuvoutput", "Energy.zuvoutput", "Material_Output.zuvoutput"})
            std::filesystem::remove_all(f);
        writeFile("steps.txt", "1\n");
        ProbeMaterial* m = addProbe(1);
        VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;
        int result = 0;
        const std::string out = quiet([&] { result = t.run(); });
        EXPECT_EQ(result, -1) << t.name;
        EXPECT_EQ(VESKGLOBAL_SIMULATE_RETURN_FLAG, t.stops ? -1 : 0) << t.name;
        EXPECT_NE(out.find(t.message), std::string::npos) << t.name << ":\n" << out;
        EXPECT_EQ(m->getStressTensor()(0, 0), 0.0) << t.name;
        EXPECT_FALSE(std::filesystem::is_regular_file("Stress.zuvoutput")) << t.name;
        EXPECT_FALSE(std::filesystem::exists("Strain.zuvoutput")) << t.name;
    }
}

// ------------------------------------------------- older-interface tests

// The first step of each older test against Hooke's law: the Strain and
// Stress lines (negated components, p, s11 - s00, q) after one step that
// already reaches the limit, on an elastic material of the older interface
// and on one of the index-notation interface alike.
TEST_F(MaterialPointTest, OlderTestsFirstStep) {
    using Test = int (*)(double, double, double, int);
    struct Case {
        const char* name;
        Test run;
        double x;
        double e[4];  // e00, e01, e11, e22
        double s[4];  // s00, s01, s11, s22
    };
    const double x = 1e-4, sx = 1000.0;
    const std::vector<Case> cases = {
        {"constant p", simulate_constitutive_testing_for_constant_p_triaxial, x, {x, 0, -x / 2, -x / 2}, {2 * G * x, 0, -G * x, -G * x}},
        {"drained", simulate_constitutive_testing_for_drained_triaxial, x, {x, 0, -nu * x, -nu * x}, {E * x, 0, 0, 0}},
        {"undrained", simulate_constitutive_testing_for_undrained_triaxial, x, {x, 0, -x / 2, -x / 2}, {2 * G * x, 0, -G * x, -G * x}},
        {"undrained stress", simulate_constitutive_testing_for_undrained_triaxial_stress_control, sx,
         {sx / (3 * G), 0, -sx / (6 * G), -sx / (6 * G)}, {2 * sx / 3, 0, -sx / 3, -sx / 3}},
        {"simple shear", simulate_constitutive_testing_for_undrained_simple_shear, x, {0, c * x, 0, 0}, {0, 2 * G * c * x, 0, 0}},
    };
    for (bool indexNotation : {false, true}) {
        for (const Case& t : cases) {
            SCOPED_TRACE(indexNotation ? "index-notation interface" : "older interface");
            freshBackAndForthMaterial(indexNotation, 3);
            int result = 1;
            quiet([&] { result = t.run(t.x, 1e-12, 1, 3); });
            EXPECT_EQ(result, 0) << t.name;
            const auto e = readRows("Strain.zuvoutput"), s = readRows("Stress.zuvoutput"), r = readRows("Results.zuvoutput");
            ASSERT_EQ(e.size(), 2u) << t.name;
            ASSERT_EQ(s.size(), 2u) << t.name;
            ASSERT_EQ(r.size(), 2u) << t.name;
            EXPECT_EQ(e[0], std::vector<double>(6, 0.0)) << t.name;
            const double ev = t.e[0] + t.e[2] + t.e[3];
            const double ed = 0.666 * (t.e[0] - t.e[2]);
            const std::vector<double> strain{-t.e[0], -t.e[1], -t.e[2], -t.e[3], -ev, -ed};
            const double p = -(t.s[0] + t.s[2] + t.s[3]) / 3;
            const double q = std::fabs(t.s[0] - t.s[2]) + std::sqrt(3.0) * std::fabs(t.s[1]);  // one of the two is zero
            const std::vector<double> stress{-t.s[0], -t.s[1], -t.s[2], -t.s[3], p, t.s[2] - t.s[0], q};
            const double escale = std::max(std::fabs(t.e[0]), std::fabs(t.e[1]));
            const double sscale = std::max(std::fabs(t.s[0]), std::fabs(t.s[1]));
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(e[1][k], strain[k], 1e-5 * escale) << t.name << " strain " << k;
            for (int k = 0; k < 7; ++k) EXPECT_NEAR(s[1][k], stress[k], 1e-5 * sscale) << t.name << " stress " << k;
            EXPECT_EQ(r[1].size(), 9u) << t.name;
        }
    }
}

// Back and forth twice between plus and minus the limit, then a second run
// appends to the same files.
TEST_F(MaterialPointTest, OlderTestsReverseAtTheLimitAndAccumulate) {
    addOlderProbe(3);
    const double x = 1e-4;
    quiet([&] { EXPECT_EQ(simulate_constitutive_testing_for_drained_triaxial(x, 2.5 * x, 2, 3), 0); });
    auto e = readRows("Strain.zuvoutput");
    const std::vector<double> path{0, 1, 2, 3, 2, 1, 0, -1, -2, -3};
    ASSERT_EQ(e.size(), path.size());
    for (std::size_t k = 0; k < path.size(); ++k) EXPECT_NEAR(-e[k][0], path[k] * x, 1e-12) << "line " << k;
    quiet([&] { EXPECT_EQ(simulate_constitutive_testing_for_drained_triaxial(x, 2.5 * x, 1, 3), 0); });
    EXPECT_EQ(readRows("Strain.zuvoutput").size(), path.size() + 1 + 6);  // from -3x up to +3x
    EXPECT_EQ(readRows("Stress.zuvoutput").size(), path.size() + 7);
    EXPECT_EQ(readRows("Results.zuvoutput").size(), path.size() + 7);
}

TEST_F(MaterialPointTest, OlderTestRefusals) {
    struct Case {
        const char* name;
        int tag;
        int failAt;
        double increment;
        const char* message;
        double maximum = 0.001;
        double times = 2;
    };
    const char* const notRun = "; the test is not run.";
    const std::vector<Case> cases = {
        {"missing material", 9, -1, 1e-4,
         "Error: (simulate constitutive testing undrained triaxial strain control) material No 9 does not exist"},
        {"failing material", 3, 2, 1e-4,
         "simulate constitutive testing undrained triaxial strain control - step 2 (increment 0.0001) of material 3 is not taken: "
         "the material could not integrate it"},
        {"zero increment", 3, -1, 0.0,
         "Material 3: strain_increment_size must be a number other than 0 (each step moves the material by it) "
         "(strain_increment_size = 0)"},
        {"increment not a number", 3, -1, std::nan(""), "Material 3: strain_increment_size must be a number other than 0"},
        // Limits that would end the test after one step, as if it had run
        // its path.
        {"negative limit", 3, -1, -1e-4, "Material 3: maximum_strain must be a positive number", -0.001},
        {"zero limit", 3, -1, 1e-4, "Material 3: maximum_strain must be a positive number", 0.0},
        {"limit not a number", 3, -1, 1e-4, "Material 3: maximum_strain must be a positive number", std::nan("")},
        // A count of reversals that no whole count stands for.
        {"count not a number", 3, -1, 1e-4,
         "Material 3: number_of_times_reaching_maximum_strain must be a number from -2147483648 to 2147483647",
         0.001, std::nan("")},
        {"count beyond 32 bits", 3, -1, 1e-4, "(number_of_times_reaching_maximum_strain = 3e+09)", 0.001, 3e9},
        {"singular conditions", 4, -1, 1e-4, "the matrix S C + E is singular"},
    };
    for (const Case& t : cases) {
        wipe_model();
        for (const char* f : {"Results.zuvoutput", "Strain.zuvoutput", "Stress.zuvoutput"}) std::filesystem::remove(f);
        addOlderProbe(3)->failAt = t.failAt;
        addOlderProbe(4, 0.0);
        int result = 0;
        const std::string out =
            quiet([&] { result = simulate_constitutive_testing_for_undrained_triaxial(t.increment, t.maximum, t.times, t.tag); });
        EXPECT_EQ(result, -1) << t.name;
        EXPECT_NE(out.find(t.message), std::string::npos) << t.name << ":\n" << out;
        if (t.maximum <= 0.0 || std::isnan(t.maximum) || t.increment == 0.0 ||
            std::isnan(t.increment) || !(std::fabs(t.times) < 3e9)) {
            EXPECT_NE(out.find(notRun), std::string::npos) << t.name << ":\n" << out;
            EXPECT_FALSE(std::filesystem::exists("Strain.zuvoutput")) << t.name << ": nothing is written";
        }
    }
    EXPECT_EQ(readRows("Strain.zuvoutput").size(), 1u);  // the singular case: the state before the test

    // Stress steps that move the strain too little to reach the limit: each
    // 1e-4 Pa of deviator moves the axial strain by 1e-4 / 3G = 3.3e-11, so
    // that 0.001 lies 3e7 steps away, beyond the million a test takes: the
    // test stops after its first step, naming the 0.001 x 3G / 100 = 30 Pa
    // that reaches it in 100 steps.
    wipe_model();
    for (const char* f : {"Results.zuvoutput", "Strain.zuvoutput", "Stress.zuvoutput"}) std::filesystem::remove(f);
    addOlderProbe(3);
    int result = 0;
    const std::string out = quiet(
        [&] { result = simulate_constitutive_testing_for_undrained_triaxial_stress_control(1e-4, 0.001, 2, 3); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find("step 1 moved the axial strain by 3.33333e-11, so reaching the strain 0.001 would take some "
                       "3e+07 steps, more than the 1e+06 a test takes to a limit; the test stops. The increment is a "
                       "stress in Pa: 30 gives some 100 steps there."),
              std::string::npos)
        << out;
    EXPECT_EQ(readRows("Strain.zuvoutput").size(), 2u);
}

// Under stress control each step raises the deviator s(0,0) - s(1,1) by the
// increment at constant volume, and an elastic material reaches the axial
// strain e at the deviator 3 G e: a stiff one (G = 100 MPa) in steps of
// 100 Pa turns at 300 kPa after 3000 steps, and a path of two turns, up to
// +0.001 and down to -0.001, writes 1 + 3000 + 6000 lines (it once stopped
// after 1010 steps, its bound on the steps to a limit reckoned as if the
// increment were a strain). Both interfaces.
TEST_F(MaterialPointTest, StressControlledBackAndForthOnAStiffMaterialRunsItsPath) {
    constexpr double stiff = 100.0 * E, Gs = 100.0 * G, dq = 100.0, limit = 1e-3;
    for (const bool indexNotation : {false, true}) {
        wipe_model();
        for (const char* f : {"Results.zuvoutput", "Strain.zuvoutput", "Stress.zuvoutput"}) std::filesystem::remove(f);
        if (indexNotation)
            addProbe(3, stiff);
        else
            addOlderProbe(3, stiff);
        int result = 1;
        const std::string out = quiet(
            [&] { result = simulate_constitutive_testing_for_undrained_triaxial_stress_control(dq, limit, 2, 3); });
        EXPECT_EQ(result, 0) << indexNotation << ":\n" << out;
        const auto strains = readRows("Strain.zuvoutput");
        const auto stresses = readRows("Stress.zuvoutput");
        ASSERT_EQ(strains.size(), 9001u) << indexNotation;
        ASSERT_EQ(stresses.size(), 9001u) << indexNotation;
        // Columns: -e(0,0) of the strain; s(1,1) - s(0,0) of the stress.
        EXPECT_NEAR(-strains[3000].at(0), limit, 1e-12) << indexNotation;
        EXPECT_NEAR(-stresses[3000].at(5), 3.0 * Gs * limit, 1e-6 * 3.0 * Gs * limit) << indexNotation;
        EXPECT_NEAR(-strains[9000].at(0), -limit, 1e-12) << indexNotation;
        EXPECT_NEAR(-stresses[9000].at(5), -3.0 * Gs * limit, 1e-6 * 3.0 * Gs * limit) << indexNotation;
    }
}

// The driven strain is a sum of increments: thirty steps of 1e-4 end at
// 0.0029999999999999988, which has reached maximum_strain = 0.003 (it used to
// take one more step, to 0.0031, before turning, and the same at every limit
// after). Each of the strain-driven tests of both interfaces runs 0 .. +30x
// .. -30x: 91 lines, every axial strain a multiple of x within 3x.
TEST_F(MaterialPointTest, OlderTestsTurnAtALimitReachedUpToRounding) {
    using Test = int (*)(double, double, double, int);
    const std::pair<const char*, Test> tests[] = {
        {"constant p", simulate_constitutive_testing_for_constant_p_triaxial},
        {"drained", simulate_constitutive_testing_for_drained_triaxial},
        {"undrained", simulate_constitutive_testing_for_undrained_triaxial},
    };
    const double x = 1e-4;
    for (bool indexNotation : {false, true}) {
        SCOPED_TRACE(indexNotation ? "index-notation interface" : "older interface");
        for (const auto& [name, run] : tests) {
            freshBackAndForthMaterial(indexNotation, 3);
            quiet([&] { EXPECT_EQ(run(x, 30 * x, 2, 3), 0) << name; });
            const auto e = readRows("Strain.zuvoutput");
            ASSERT_EQ(e.size(), 91u) << name;
            for (std::size_t k = 0; k < e.size(); ++k) {
                const double steps = k <= 30 ? double(k) : 60.0 - double(k);
                EXPECT_NEAR(-e[k][0], steps * x, 1e-12) << name << " line " << k;
            }
        }
    }
}

// A material of a kind the tests cannot drive is refused with what it is and
// the materials the tests take; a tag that names no material keeps its
// message. Nothing is written.
TEST_F(MaterialPointTest, OlderTestsRefuseMaterialsTheyCannotDrive) {
    quiet([] {
        add_constitutive_model_NDMaterial_PlasticDamageConcretePlaneStress(1, 3e10, 0.2, 3e6, 3e7, 0.4, 0.5, 2, 0.75);
        add_constitutive_model_NDMaterial_Cosserat_linear_elastic_isotropic_3d(2, 2000, 1e8, 5e7, 1e7, 1, 1, 1);
        add_constitutive_model_uniaxial_elastic(3, 2e11, 0);
    });
    struct Case {
        int tag;
        const char* message;
    };
    const Case cases[] = {
        {1, "Error: (simulate constitutive testing drained triaxial strain control) material 1 is a plane-stress material; this "
            "test drives a three-dimensional material: sanisand2004_legacy, sanisand2008 or one of the index-notation "
            "types (linear_elastic_isotropic_3d,"},
        {2, "material 2 is a Cosserat material; this test drives a three-dimensional material"},
        {3, "material 3 is a uniaxial material; this test drives a three-dimensional material"},
        {4, "Error: (simulate constitutive testing drained triaxial strain control) material No 4 does not exist"},
    };
    for (const Case& c : cases) {
        int result = 0;
        const std::string out =
            quiet([&] { result = simulate_constitutive_testing_for_drained_triaxial(1e-4, 1e-3, 1, c.tag); });
        EXPECT_EQ(result, -1) << c.tag;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(out.find("subclass responsibility"), std::string::npos) << out;
    }
    EXPECT_FALSE(std::filesystem::exists("Stress.zuvoutput"));
}

}  // namespace

// ------------------------------------------------------ a test after a test

// The tests drive the model's own material, which keeps the state a test
// leaves. The same back-and-forth test run twice: the second starts where
// the first ended, at +3x (beyond the limit 2.5x) with an increment that
// points further out; it says so, naming the stress E 3x it starts from,
// goes back first and runs its whole path down to -3x (before, it turned at
// its first step and stopped there, silently). Hooke's law holds along it:
// the drained test's axial stress is E e00.
TEST_F(MaterialPointTest, BackAndForthTestAfterATestGoesOnFromItsStateAndRunsItsWholePath) {
    const double x = 1e-4;
    for (bool indexNotation : {false, true}) {
        SCOPED_TRACE(indexNotation ? "index-notation interface" : "older interface");
        freshBackAndForthMaterial(indexNotation, 3);
        std::string out = quiet([&] { EXPECT_EQ(simulate_constitutive_testing_for_drained_triaxial(x, 2.5 * x, 1, 3), 0); });
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
        out = quiet([&] { EXPECT_EQ(simulate_constitutive_testing_for_drained_triaxial(x, 2.5 * x, 1, 3), 0); });
        EXPECT_NE(out.find("WARNING: (simulate constitutive testing drained triaxial strain control) material 3 was driven by an "
                           "earlier material-point test of this model and keeps the state it left: this test starts "
                           "from stress (xx, yy, zz, xy, xz, yz) = (780"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("which starts at 0.0003, at or beyond maximum_strain: its first increments go back"),
                  std::string::npos)
            << out;
        const auto e = readRows("Strain.zuvoutput"), s = readRows("Stress.zuvoutput");
        // First test 0 .. 3x (4 lines), second 3x .. -3x (7 lines).
        const std::vector<double> path{0, 1, 2, 3, 3, 2, 1, 0, -1, -2, -3};
        ASSERT_EQ(e.size(), path.size());
        ASSERT_EQ(s.size(), path.size());
        for (std::size_t k = 0; k < path.size(); ++k) {
            EXPECT_NEAR(-e[k][0], path[k] * x, 1e-12) << "line " << k;
            EXPECT_NEAR(-s[k][0], E * path[k] * x, 1e-6 * E * x) << "line " << k;
        }
    }
    // The material of a model cleared since is another one: no warning.
    wipe_model();
    addProbe(3);
    EXPECT_EQ(quiet([&] { simulate_constitutive_testing_for_drained_triaxial(x, 2.5 * x, 1, 3); }).find("WARNING"),
              std::string::npos);
}

// Every other material-point test of a material that a test drove before
// starts from the state that test left and says so, naming its stress; its
// first record is that state (the paths add to it), and a first test of a
// fresh material says nothing.
TEST_F(MaterialPointTest, EveryTestAfterATestSaysItStartsFromTheStateLeft) {
    const std::vector<PathCase> cases = everyPathTest();
    for (const PathCase& t : cases) {
        SCOPED_TRACE(t.name);
        wipe_model();
        addProbe(1);
        std::string out = quiet([&] { EXPECT_EQ(t.run(), 0); });
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
        const std::vector<double> last = readRows(t.file).back();
        const double lastStrain = t.imposed != 0.0 ? readRows("Strain.zuvoutput").back().at(0) : 0.0;
        out = quiet([&] { EXPECT_EQ(t.run(), 0); });
        EXPECT_NE(out.find(std::string("WARNING: (") + t.name +
                           ") material 1 was driven by an earlier material-point test of this model and keeps the "
                           "state it left: this test starts from stress (xx, yy, zz, xy, xz, yz) = ("),
                  std::string::npos)
            << out;
        // The state it starts from is the one the first test ended at (the
        // path tests impose sigma0 on it, and their strain goes on).
        const auto first = readRows(t.file).front();
        if (t.imposed != 0.0) {
            // The start line holds the strain the path starts from (it was
            // written as zeros), the next the first step's on top of it.
            EXPECT_NEAR(readRows("Strain.zuvoutput").at(0).at(0), lastStrain, 1e-12) << "start line";
            EXPECT_NEAR(readRows("Strain.zuvoutput").at(1).at(0), lastStrain + t.imposed, 1e-12);
        } else {
            EXPECT_NEAR(first.at(0), last.at(0), 1e-9 * std::max(1.0, std::fabs(last.at(0)))) << "first record";
        }
    }
}

// A new elastic loading case sets back every material point of the model,
// also the materials that only material-point tests drive: a test after it
// starts from the material's start, as on a fresh material (its records are
// those of the test before the case, which started there, and it warns of
// no earlier test), on either interface.
TEST_F(MaterialPointTest, ANewElasticLoadingCaseSetsBackTheMaterialsTestsDrove) {
    struct Case {
        const char* name;
        std::function<int()> run;
        const char* file;
        bool indexNotation = true;
    };
    const double x = 1e-4;
    std::vector<Case> cases;
    for (const PathCase& t : everyPathTest()) cases.push_back({t.name, t.run, t.file});
    cases.push_back({"drained triaxial, index-notation interface",
                     [x] { return simulate_constitutive_testing_for_drained_triaxial(x, 2.5 * x, 1, 1); }, "Stress.zuvoutput"});
    cases.push_back({"drained triaxial, older interface",
                     [x] { return simulate_constitutive_testing_for_drained_triaxial(x, 2.5 * x, 1, 1); }, "Stress.zuvoutput",
                     false});
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        freshBackAndForthMaterial(t.indexNotation, 1);
        for (const char* f : {"stress.zuvoutput", "Stress.zuvoutput", "Strain.zuvoutput"}) std::filesystem::remove(f);
        quiet([&] { EXPECT_EQ(new_elastic_load_case("first"), 0); });
        std::string out = quiet([&] { EXPECT_EQ(t.run(), 0); });
        const std::vector<std::vector<double>> first = readRows(t.file);
        ASSERT_FALSE(first.empty());
        for (const char* f : {"stress.zuvoutput", "Stress.zuvoutput", "Strain.zuvoutput", "Results.zuvoutput"})
            std::filesystem::remove(f);
        quiet([&] { EXPECT_EQ(new_elastic_load_case("second"), 0); });
        out = quiet([&] { EXPECT_EQ(t.run(), 0); });
        EXPECT_EQ(out.find("driven by an earlier material-point test"), std::string::npos) << out;
        const std::vector<std::vector<double>> second = readRows(t.file);
        ASSERT_EQ(second.size(), first.size());
        for (std::size_t k = 0; k < first.size(); ++k) {
            ASSERT_EQ(second[k].size(), first[k].size());
            for (std::size_t c = 0; c < first[k].size(); ++c)
                EXPECT_NEAR(second[k][c], first[k][c], 1e-9 * std::max(1.0, std::fabs(first[k][c])))
                    << "line " << k << ", column " << c;
        }
    }
    // The drained triaxial path by hand: 0 .. 3x, sigma = E epsilon.
    const auto s = readRows("Stress.zuvoutput");
    ASSERT_EQ(s.size(), 4u);
    for (std::size_t k = 0; k < s.size(); ++k) EXPECT_NEAR(-s[k][0], E * k * x, 1e-6 * E * x) << "line " << k;
}

// The printout a path test writes into "Material_Output.zuvoutput" begins with
// the statement's type and the material's number, as the materials' messages
// name them; the class's own name (ElasticIsotropic3D::) is not written.
TEST_F(MaterialPointTest, MaterialPrintoutBeginsWithTheStatementsType) {
    struct Case {
        const char* name;
        std::function<int()> path;
    } cases[] = {
        {"BardetLT path",
         [] { return simulate_constitutive_testing_BardetLT_path(4, 2, 1e-5, "steps.txt", -1e5, -1e5, -1e5, 0, 0, 0, 1); }},
        {"DirectStrain path",
         [] { return simulate_constitutive_testing_DirectStrain_path(4, 1e-5, "strains.txt", -1e5, -1e5, -1e5, 0, 0, 0, 1); }},
    };
    // Both statements make the one class: the printout names the one given.
    const struct {
        const char* type;
        int (*make)(int, double, double, double);
    } statements[] = {
        {"linear_elastic_isotropic_3d", add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d},
        {"linear_elastic_isotropic_3d_LT", add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d_LT},
    };
    for (const auto& statement : statements)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + statement.type);
            wipe_model();
            writeFile("steps.txt", "1\n1\n");
            writeFile("strains.txt", "1 0 0 0 0 0\n1 0 0 0 0 0\n");
            ASSERT_EQ(statement.make(4, 1e8, 0.25, 0.0), 0);
            quiet([&] { EXPECT_EQ(c.path(), 0); });
            std::ifstream printout("Material_Output.zuvoutput");
            std::string first;
            std::getline(printout, first);
            EXPECT_EQ(first, std::string(statement.type) + " material 4");
            const std::string rest((std::istreambuf_iterator<char>(printout)), std::istreambuf_iterator<char>());
            EXPECT_EQ(rest.find("ElasticIsotropic3D::"), std::string::npos) << rest;
            EXPECT_NE(rest.find("\tTag: 4\n"), std::string::npos) << rest;
        }
}

// A clay whose lambda is barely above kappa hardens so steeply that just past
// the critical state the closest-point equations have, beside the plastic
// return, a root with a negative multiplier, in which p0 grows as the clay
// dilates and the stress runs on elastically far past q = M p. The drained
// path from p0 = p_c, q = 3 (p - p_c), meets q = M p at p = 3 p_c / (3 - M):
// with M = 1 and p_c = 200 kPa at p = q = 300 kPa, where it must stay.
TEST_F(MaterialPointTest, CamClayOfSteepHardeningStopsAtTheCriticalState) {
    const double cell = 2e5, M = 1.0, pCritical = 3 * cell / (3 - M);
    for (int method : {2}) {
        IntegrationSettings s;
        s.method = method;
        s.f_relative_tol = s.stress_relative_tol = 1e-9;
        s.n_max_iterations = 50;
        s.allowed_subincrement = 1e-4;
        s.line_search_max_iter = 5;
        s.line_search_beta = 1e-4;
        s.line_search_eta = 0.25;
        wipe_model();
        for (const char* f : {"Results.zuvoutput", "Strain.zuvoutput", "Stress.zuvoutput"}) std::filesystem::remove(f);
        theDomain.addNDMaterialLT(*new CamClayLT(7, M, 0.040001, 0.04, 1.2, cell, 0.3, cell, 1800, s));
        int result = 1;
        quiet([&] { result = simulate_constitutive_testing_for_drained_triaxial(-1e-4, 0.06, 1, 7); });
        ASSERT_EQ(result, 0) << IntegrationSettings::methodName(method);
        const auto rows = readRows("Results.zuvoutput");
        ASSERT_GT(rows.size(), 500u);
        const double p = rows.back().at(6), q = rows.back().at(8);
        EXPECT_NEAR(p, pCritical, 1e-6 * pCritical) << IntegrationSettings::methodName(method);
        EXPECT_NEAR(q, M * pCritical, 1e-6 * pCritical) << IntegrationSettings::methodName(method);
    }
}
