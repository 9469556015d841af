// When plain Newton's iterations run out, the failure names Newton's method
// with a line search only where the iterations stalled: their measure swung
// or stood still over the last half of them, no lower than the first half
// reached, without growing away. A steady decrease (a tangent that is not the
// derivative of the forces), a divergence, and an algorithm that is no plain
// Newton get no such line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "SpentTest.h"
#include "analysis/EquiSolnAlgo.h"

namespace {

std::vector<double> history(int n, double (*measure)(int))
{
    std::vector<double> h;
    for (int i = 0; i < n; ++i) h.push_back(measure(i));
    return h;
}

}  // namespace

TEST(StalledNewton, OnlyAStallOfPlainNewtonNamesTheLineSearch)
{
    struct Case {
        const char* name;
        std::vector<double> norms;
        bool newton;
        bool named;
    };
    const Case cases[] = {
        // Two states in turn, as the c-phi footing's iterations at 0.6 c N_c.
        {"a swing between two states", history(50, [](int i) { return i < 4 ? 4000.0 / (i + 1) : (i % 2 ? 3694.9 : 3806.4); }),
         true, true},
        {"a standstill", history(20, [](int i) { return 7e-4 + 1e-8 * i; }), true, true},
        {"a steady decrease of 0.89 an iteration", history(50, [](int i) { return std::pow(0.89, i); }), true, false},
        {"a divergence", history(20, [](int i) { return std::pow(2.0, i); }), true, false},
        {"too few iterations to tell", history(4, [](int) { return 1.0; }), true, false},
        {"a stall of modified Newton", history(20, [](int i) { return i % 2 ? 1.0 : 1.1; }), false, false},
    };
    // Modified Newton converging steadily but slowly (a plastic tangent a
    // twentieth of the elastic one it keeps: a ratio near 0.95) names Newton;
    // a swing or a divergence of it names nothing.
    const Case modifiedCases[] = {
        {"a slow steady decrease of modified Newton", history(20, [](int i) { return std::pow(0.95, i); }), false, true},
        {"a divergence of modified Newton", history(20, [](int i) { return std::pow(1.5, i); }), false, false},
        {"a swing of modified Newton", history(20, [](int i) { return i % 2 ? 1.0 : 1.1; }), false, false},
        {"a decrease of plain Newton", history(20, [](int i) { return std::pow(0.95, i); }), true, false},
    };
    // What the report says of a test that ran out with the case's history.
    const auto report = [](const Case& c) {
        SpentTest test(c.norms);
        NewtonRaphson newton(test);
        ModifiedNewton modified(test);
        return capturedOutput([&] {
            StallReport::reportStalledNewton(c.newton ? static_cast<EquiSolnAlgo&>(newton) : modified, test);
        });
    };
    for (const Case& c : cases) {
        const std::string err = report(c);
        EXPECT_EQ(err.find("define algorithm NewtonLineSearch;") != std::string::npos, c.named) << c.name << "\n" << err;
    }
    for (const Case& c : modifiedCases) {
        const std::string err = report(c);
        EXPECT_EQ(err.find("define algorithm Newton; in place of define algorithm Modified_Newton;") != std::string::npos,
                  c.named)
            << c.name << "\n" << err;
    }
}
