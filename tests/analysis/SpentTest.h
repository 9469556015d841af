#ifndef VESK_TESTS_ANALYSIS_SPENTTEST_H
#define VESK_TESTS_ANALYSIS_SPENTTEST_H

// A convergence test that ran out of iterations with a given history of its
// measure, and the report an analysis gives of such a failure.
#include <cstddef>
#include <vector>

#include "analysis/ConvergenceTest.h"
#include "analysis/StaticAnalysis.h"
#include "numerics/Vector.h"

class SpentTest : public ConvergenceTest {
public:
    explicit SpentTest(const std::vector<double>& history) : ConvergenceTest(0), norms(static_cast<int>(history.size())) {
        for (std::size_t i = 0; i < history.size(); ++i) norms(static_cast<int>(i)) = history[i];
    }
    ConvergenceTest* getCopy(int) override { return nullptr; }
    int setEquiSolnAlgo(EquiSolnAlgo&) override { return 0; }
    int start() override { return 0; }
    int test() override { return -2; }
    int getNumTests() override { return norms.size() + 1; }
    int getMaxNumTests() override { return norms.size(); }
    double getRatioNumToMax() override { return 1.0; }
    const Vector& getNorms() override { return norms; }

private:
    Vector norms;
};

struct StallReport : Analysis {
    using Analysis::reportStalledNewton;
};

#endif
