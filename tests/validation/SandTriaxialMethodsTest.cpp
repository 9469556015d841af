// The drained triaxial example of the SANISAND 2004 sand assembled from
// components (examples/sanisand_triaxial.zuv), run as a user runs it with
// each of its integration algorithms: 0 explicit, 1 implicit, 2 implicit with
// halved steps, 3 explicit with each sub-increment tested and crossed on its
// own and pulled back onto the yield surface. The cell pressure is 100 kPa
// and the two lateral stresses are equal by symmetry; the material-point
// test iterates each step until they hold it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VeskRun.h"

namespace {

// The example's own explicit sub-increments: 50 of each 0.02 % step, each
// below the stable size of the yield cone, m p / (6 G) = 5.06e-6 at 100 kPa.
constexpr int exampleSubincrements = 50;

// The example with another algorithm, sub-increment count and strain step.
std::string example(int algorithm, int subincrements, double step) {
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/examples/sanisand_triaxial.zuv");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    auto replace = [&](const std::string& from, const std::string& to) {
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
    };
    replace("algorithm = 0 number_of_subincrements = " + std::to_string(exampleSubincrements),
            "algorithm = " + std::to_string(algorithm) + " number_of_subincrements = " + std::to_string(subincrements));
    std::ostringstream increment;
    increment << "strain_increment_size = -" << step;
    replace("strain_increment_size = -2e-4", increment.str());
    return s;
}

// The last line of Stress.zuvoutput: sigma11, sigma12, sigma22, sigma33, p,
// sigma22 - sigma11 and q, compression positive.
struct End {
    double lateral2 = NAN, lateral3 = NAN, p = NAN, q = NAN;
    double ratio() const { return q / p; }
};

End run(const std::string& name, int algorithm, int subincrements, double step) {
    const VeskRun r = runVesk(name, example(algorithm, subincrements, step));
    EXPECT_EQ(r.status, 0) << r.output;
    // Every explicit run here keeps its sub-increments within the size the
    // yield cone keeps stable, which the program would warn of.
    EXPECT_EQ(r.output.find("exceeds m p / (6 G)"), std::string::npos) << name << "\n" << r.output;
    std::ifstream in(r.folder / "Stress.zuvoutput");
    std::string line, last;
    int lines = 0;
    while (std::getline(in, line))
        if (!line.empty()) {
            last = line;
            ++lines;
        }
    // One line for the start and one for each step to 10 % axial strain (one
    // more when the sum of the steps falls short of it by round-off).
    const int steps = static_cast<int>(std::lround(0.1 / step));
    EXPECT_GE(lines, 1 + steps) << name;
    EXPECT_LE(lines, 2 + steps) << name;
    std::istringstream words(last);
    double s11, s12, s23;
    End e;
    words >> s11 >> s12 >> e.lateral2 >> e.lateral3 >> e.p >> s23 >> e.q;
    return e;
}

}  // namespace

// At the example's step (0.02 % of axial strain) the scaled explicit method
// with sub-increments small against the yield cone (100, 2e-6 of strain each)
// keeps the lateral stresses equal, at the cell pressure, and ends at the
// stress ratio of the explicit method within 1 %.
// (The method used to cross the surface once for the whole increment and
// average its sub-steps' tangents; each sub-increment is now a step of its
// own, ending with the last one's tangent.)
TEST(SandTriaxialMethods, ScaledExplicitKeepsTheLateralStressesEqual) {
    const End explicitMethod = run("sand_triaxial_0", 0, exampleSubincrements, 2e-4);
    const End scaled = run("sand_triaxial_3", 3, 100, 2e-4);
    EXPECT_NEAR(scaled.lateral2, scaled.lateral3, 1e-5 * scaled.lateral2);
    EXPECT_NEAR(scaled.lateral2, explicitMethod.lateral2, 0.04 * explicitMethod.lateral2);
    EXPECT_NEAR(scaled.lateral2, 100e3, 0.05 * 100e3);
    EXPECT_NEAR(scaled.ratio(), explicitMethod.ratio(), 0.01 * explicitMethod.ratio());
}

// Each step of the drained test holds the cell pressure on the lateral faces
// (the test iterates a step until its conditions on stresses hold; solved once
// from the step's start tangent they drifted by up to 6 % at the example's
// step), and as the strain step shrinks eightfold the four algorithms' stress
// ratios agree within 0.05 %.
TEST(SandTriaxialMethods, TheAlgorithmsAgreeAsTheStepShrinks) {
    struct Method {
        int algorithm, subincrements;
    } const methods[] = {{0, exampleSubincrements}, {1, 1}, {2, 1}, {3, 100}};
    std::vector<double> fineRatios;
    for (const Method& m : methods) {
        const std::string name = "sand_triaxial_methods_" + std::to_string(m.algorithm);
        for (double step : {2e-4, 2.5e-5}) {
            const End end = run(name + (step > 1e-4 ? "_coarse" : "_fine"), m.algorithm, m.subincrements, step);
            EXPECT_NEAR(end.lateral2, 100e3, 1e-6 * 100e3) << m.algorithm << " at " << step;
            EXPECT_NEAR(end.lateral3, 100e3, 1e-6 * 100e3) << m.algorithm << " at " << step;
            if (step < 1e-4) fineRatios.push_back(end.ratio());
        }
    }
    for (double r : fineRatios) EXPECT_NEAR(r, fineRatios[1], 5e-4 * fineRatios[1]);
}
