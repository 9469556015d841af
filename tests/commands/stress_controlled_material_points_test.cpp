// The material-point tests whose conditions hold stresses, on the sand models
// of both interfaces: an undrained cyclic test under stress control reaches
// every deviator stress it is given (the sum of its steps), an elastic
// material to round-off; the drained tests keep the cell pressure they start
// at; a stress that the material cannot carry stops the test, naming the step
// and the miss.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "MaterialPointFiles.h"
#include "commands/analysis.h"
#include "commands/constitutive_testing.h"
#include "commands/materials.h"
#include "commands/new_template.h"
#include "constitutive_testing/BardetConstraintLT.h"

namespace {

constexpr double p0 = 100e3;  // the isotropic start, compression positive
constexpr double amplitude = 20e3, dq = 250.0;
constexpr int quarter = static_cast<int>(amplitude / dq);

// One cycle of the deviator s(0,0) - s(1,1) (tension positive): to
// -amplitude (compression), to +amplitude and back to 0.
std::vector<double> oneCycle() {
    std::vector<double> steps;
    for (int k = 0; k < 4 * quarter; ++k) steps.push_back(k < quarter || k >= 3 * quarter ? -dq : dq);
    return steps;
}

void writeSeries(const std::string& name, const std::vector<double>& values) {
    std::ofstream out(name);
    out.precision(17);
    for (double v : values) out << v << "\n";
}

// A sand of the index-notation interface, with the integration algorithm it
// takes chosen first.
struct IndexNotationSand {
    const char* name;
    std::function<int()> make;  // material 1
    double tolerance;           // of the targets, a fraction of the amplitude
};

const double toyoura[] = {125, 101e3, 0.05, 7.05, 0.968, 0.712, 1.25, 0.934, 0.019, 0.7, 1.1, 0.704, 600, 4, 3.5, 0.01};

int sanisand(double e0) {
    const double* t = toyoura;
    return add_constitutive_model_NDMaterialLT_sanisand_2004(1, 1900, p0, t[0], t[1], t[2], t[3], t[4], t[5], t[6],
                                                             t[7], t[8], t[9], t[10], t[11], t[12], t[13], t[14],
                                                             t[15], e0, 100.0);
}

int tsinghua(bool circle) {
    const auto make = circle ? add_constitutive_model_NDMaterialLT_TsinghuaLiquefactionModelCirclePiPlane
                             : add_constitutive_model_NDMaterialLT_TsinghuaLiquefactionModelNonCirclePiPlane;
    return make(1, 2000, 0.3, p0, 200, 0.5, 2, 1.35, 1.1, 1, 30, 0.3, 0.02, 0.05, 101000, 100);
}

std::vector<IndexNotationSand> indexNotationSands() {
    return {
        {"linear elastic", [] { return add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, 5e7, 0.3, 2000); },
         1e-9},
        {"sanisand2004, Backward_Euler",
         [] {
             define_NDMaterialLT_constitutive_integration_algorithm_Backward(2, 1e-8, 1e-8, 30);
             return sanisand(0.833);
         },
         1e-4},
        {"sanisand2004, Forward_Euler_Subincrement",
         [] {
             define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler_Subincrement(4, 20);
             return sanisand(0.833);
         },
         1e-4},
        {"TsinghuaLiquefactionModel", [] { return tsinghua(true); }, 1e-4},
        {"TsinghuaLiquefactionModelNonCirclePiPlane", [] { return tsinghua(false); }, 1e-4},
    };
}

using StressControlledPaths = CommandTest;

}  // namespace

// Each line of the stress-controlled undrained cycle holds the deviator that
// the steps before it add up to; the lateral stresses stay equal and the
// volume constant. (The single solve of each step from its start tangent
// reached -39.0 kPa of -50 kPa asked on the Tsinghua sand, and put the first
// step of 0.25 kPa on SANISAND at 6.59 kPa.)
TEST_F(StressControlledPaths, UndrainedCycleReachesEveryDeviatorAsked) {
    const std::vector<double> steps = oneCycle();
    writeSeries("cycle.txt", steps);
    for (const IndexNotationSand& sand : indexNotationSands()) {
        SCOPED_TRACE(sand.name);
        wipe_model();
        IntegrationSettings::processDefault() = IntegrationSettings{};
        int result = -1;
        quiet([&] {
            ASSERT_EQ(sand.make(), 0);
            result = simulate_constitutive_testing_BardetLT_path(1, UNDRAINED_TRIAXIAL_LOADING_STRESS_CONTROL, 1.0,
                                                                 "cycle.txt", -p0, -p0, -p0, 0, 0, 0, 0);
        });
        ASSERT_EQ(result, 0);
        const auto s = readRows("Stress.zuvoutput"), e = readRows("Strain.zuvoutput");
        ASSERT_EQ(s.size(), steps.size() + 1);
        double target = 0.0, worst = 0.0;
        for (std::size_t k = 1; k < s.size(); ++k) {
            target += steps[k - 1];
            worst = std::max(worst, std::fabs(s[k][0] - s[k][1] - target));
            EXPECT_NEAR(s[k][1], s[k][2], 1e-6 * p0) << "line " << k;
            EXPECT_NEAR(e[k][0] + e[k][1] + e[k][2], 0.0, 1e-12) << "line " << k;
        }
        EXPECT_LE(worst, sand.tolerance * amplitude);
    }
}

// A drained test, strain-driven or stress-driven, holds the cell pressure it
// starts at on the lateral faces, and the stress-driven one reaches the axial
// stress asked.
TEST_F(StressControlledPaths, DrainedTestsKeepTheirCellPressure) {
    writeSeries("axial.txt", std::vector<double>(30, -1e-4));
    writeSeries("load.txt", std::vector<double>(30, -2e3));
    for (const IndexNotationSand& sand : indexNotationSands()) {
        for (auto [type, file] : {std::pair{DRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL, "axial.txt"},
                                  std::pair{DRAINED_TRIAXIAL_LOADING_STRESS_CONTROL, "load.txt"}}) {
            SCOPED_TRACE(std::string(sand.name) + ", " + file);
            wipe_model();
            IntegrationSettings::processDefault() = IntegrationSettings{};
            int result = -1;
            quiet([&] {
                ASSERT_EQ(sand.make(), 0);
                result = simulate_constitutive_testing_BardetLT_path(1, type, 1.0, file, -p0, -p0, -p0, 0, 0, 0, 0);
            });
            ASSERT_EQ(result, 0);
            const auto s = readRows("Stress.zuvoutput");
            ASSERT_EQ(s.size(), 31u);
            for (std::size_t k = 1; k < s.size(); ++k) {
                EXPECT_NEAR(s[k][1], -p0, 1e-6 * p0) << "line " << k;
                EXPECT_NEAR(s[k][2], -p0, 1e-6 * p0) << "line " << k;
                for (int c = 3; c < 6; ++c) EXPECT_NEAR(s[k][c], 0.0, 1e-6 * p0) << "line " << k;
                if (type == DRAINED_TRIAXIAL_LOADING_STRESS_CONTROL) {
                    EXPECT_NEAR(s[k][0], -p0 - 2e3 * static_cast<double>(k), 1e-6 * p0) << "line " << k;
                }
            }
        }
    }
}

// The older interface's sands take the same iteration: the undrained test
// under stress control reaches its deviator at every step (reversing where
// the axial strain reaches its limit), the drained one keeps its lateral
// stresses.
TEST_F(StressControlledPaths, OlderInterfaceSandsReachTheirStresses) {
    struct Sand {
        const char* name;
        std::function<int()> make;
    };
    const std::vector<Sand> sands = {
        {"sanisand2004_legacy",
         [] {
             return add_constitutive_model_NDMaterial_sanisand_2004(1, 0, 2000, 0.8, 125, 0.05, 101.325e3, 0.01, 1.25,
                                                                    0.712, 0.019, 0.7, 0.934, 0.01, 7.05, 0.968, 1.1,
                                                                    0.704, 3.5, 4, 600, p0, 20, 40, 1e-7, 1e-7);
         }},
        {"sanisand2008",
         [] {
             return add_constitutive_model_NDMaterial_sanisand_2008(
                 1, 0, 2000, 0.8, 125, 150, 101.325e3, 0.01, 1.24, 0.712, 0.7, 0.019, 0.934, 0.01, 7.05, 0.968, 1.1,
                 0.704, 3.5, 5.5e6, 0.5, 0.1, 2, 4, 600, 10e6, p0, 50, 40, 1e-7, 1e-7);
         }},
    };
    const double x = -dq, limit = 2e-4;
    for (const Sand& sand : sands) {
        SCOPED_TRACE(sand.name);
        for (bool drained : {false, true}) {
            wipe_model();
            for (const char* f : {"Results.zuvoutput", "Strain.zuvoutput", "Stress.zuvoutput"}) std::remove(f);
            int result = -1;
            quiet([&] {
                ASSERT_EQ(sand.make(), 0);
                result = drained ? simulate_constitutive_testing_for_drained_triaxial(-1e-4, 2e-3, 1, 1)
                                 : simulate_constitutive_testing_for_undrained_triaxial_stress_control(x, limit, 3, 1);
            });
            ASSERT_EQ(result, 0) << (drained ? "drained" : "undrained");
            // Lines: -s00, -s01, -s11, -s22, p, s11 - s00, q; strains -e00 first.
            const auto s = readRows("Stress.zuvoutput"), e = readRows("Strain.zuvoutput");
            ASSERT_GT(s.size(), 3u);
            double increment = x, target = 0.0, worst = 0.0;
            for (std::size_t k = 1; k < s.size(); ++k) {
                EXPECT_NEAR(s[k][2], s[k][3], 1e-6 * p0) << "line " << k;
                if (drained) {
                    EXPECT_NEAR(s[k][2], p0, 1e-6 * p0) << "line " << k;
                    continue;
                }
                target += increment;
                worst = std::max(worst, std::fabs(s[0][5] - s[k][5] - target));
                // The path turns where the strain (0,0) (written negated)
                // reaches the limit moving out.
                if (std::fabs(e[k][0]) >= limit && -e[k][0] * increment > 0.0) increment = -increment;
            }
            EXPECT_LE(worst, 1e-4 * amplitude);
        }
    }
}
