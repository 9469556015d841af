// The restart records of the analysis classes (integrators, convergence
// tests, algorithms, the numberer, the constraint handlers): an object of
// each class writes a record that an empty object of its class, as the broker
// makes it, reads whole and writes back byte for byte, and a record cut short
// after any item (one of a part's included) is refused by an object of the
// class with other settings, which keeps what it had.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../domain/record_checks.h"
#include "analysis/AdjointNewmark.h"
#include "analysis/ConstraintElementHandlers.h"
#include "analysis/ConvergenceTests.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/NewtonLineSearch.h"
#include "analysis/RCM.h"
#include "analysis/StaticIntegrators.h"
#include "analysis/TransientIntegrators.h"
#include "domain/FEM_ObjectBroker.h"

namespace {

// The writer (k = 0) or the reader (k = 1) of a class, and the empty object
// the broker makes of it.
struct AnalysisCase {
    const char* name;
    std::function<MovableObject*(int k)> make;
    std::function<MovableObject*()> fresh;
};

template <class T>
std::function<MovableObject*()> integrator() {
    return [] { return the_serialize_broker.getNewIncrementalIntegrator(T::classTag); };
}
template <class T>
std::function<MovableObject*()> transientIntegrator() {
    return [] { return the_serialize_broker.getNewTransientIntegrator(T::classTag); };
}
template <class T>
std::function<MovableObject*()> convergenceTest() {
    return [] { return the_serialize_broker.getNewConvergenceTest(T::classTag); };
}
template <class T>
std::function<MovableObject*()> algorithm() {
    return [] { return the_serialize_broker.getNewEquiSolnAlgo(T::classTag); };
}
template <class T>
std::function<MovableObject*()> handler() {
    return [] { return the_serialize_broker.getNewConstraintHandler(T::classTag); };
}

// A test of each family and kind: its tolerance, iteration limit (which
// sizes the history the absolute tests record) and, for the relative norm
// tests, its absolute tolerance.
template <class T>
AnalysisCase normTest(const char* name) {
    return {name,
            [](int k) -> MovableObject* { return new T(k == 0 ? 1e-7 : 1e-3, 12 - 7 * k, 2 * k, k == 0 ? 1e-9 : 0.0); },
            convergenceTest<T>()};
}
template <class T>
AnalysisCase energyTest(const char* name) {
    return {name, [](int k) -> MovableObject* { return new T(k == 0 ? 1e-11 : 1e-4, 9 - 4 * k, 4 - 4 * k); },
            convergenceTest<T>()};
}

// The convergence test a line-search algorithm copies.
CTestNormUnbalance& lineSearchTest() {
    static CTestNormUnbalance test(1e-8, 10, 0);
    return test;
}

const AnalysisCase kAnalysis[] = {
    {"LoadControl",
     [](int k) -> MovableObject* { return new LoadControl(0.25 + k, 3 + k, 0.1, 0.5 + k); }, integrator<LoadControl>()},
    {"ArcLength", [](int k) -> MovableObject* { return new ArcLength(2.0 - k, 0.5 + 0.5 * k); },
     integrator<ArcLength>()},
    {"Newmark", [](int k) -> MovableObject* { return new Newmark(0.6 - 0.1 * k, 0.3025 - 0.0525 * k, k == 0); },
     transientIntegrator<Newmark>()},
    {"HHT_alpha_method",
     [](int k) -> MovableObject* { return new HHT_alpha_method(0.9 + 0.05 * k, 0.3, 0.6 - 0.1 * k); },
     transientIntegrator<HHT_alpha_method>()},
    {"HHT", [](int k) -> MovableObject* { return new HHT(-0.1 + 0.05 * k, 0.3, 0.6 - 0.1 * k); }, transientIntegrator<HHT>()},
    {"AdjointNewmark",
     [](int k) -> MovableObject* { return new AdjointNewmark(0.6 - 0.1 * k, 0.3025 - 0.0525 * k, k == 1); },
     transientIntegrator<AdjointNewmark>()},
    normTest<CTestNormUnbalance>("CTestNormUnbalance"),
    normTest<CTestNormDispIncr>("CTestNormDispIncr"),
    normTest<CTestRelativeNormUnbalance>("CTestRelativeNormUnbalance"),
    normTest<CTestRelativeNormDispIncr>("CTestRelativeNormDispIncr"),
    normTest<CTestAverageNormUnbalance>("CTestAverageNormUnbalance"),
    normTest<CTestAverageNormDispIncr>("CTestAverageNormDispIncr"),
    energyTest<CTestEnergyIncr>("CTestEnergyIncr"),
    energyTest<CTestRelativeEnergyIncr>("CTestRelativeEnergyIncr"),
    {"NewtonRaphson", [](int k) -> MovableObject* { return new NewtonRaphson(1 - k); }, algorithm<NewtonRaphson>()},
    {"ModifiedNewton", [](int k) -> MovableObject* { return new ModifiedNewton(2 * k); },
     algorithm<ModifiedNewton>()},
    {"NewtonLineSearch",
     [](int k) -> MovableObject* {
         if (k == 1) return new NewtonLineSearch();
         return new NewtonLineSearch(lineSearchTest(), new SecantLineSearch(0.8, 10, 0.1, 10.0, 0));
     },
     algorithm<NewtonLineSearch>()},
    {"DOF_Numberer",
     [](int k) -> MovableObject* {
         return k == 0 ? new DOF_Numberer(*new MyRCM(-1, false)) : new DOF_Numberer(DOF_Numberer::classTag);
     },
     [] { return the_serialize_broker.getNewNumberer(DOF_Numberer::classTag); }},
    {"LagrangeConstraintHandler",
     [](int k) -> MovableObject* { return new LagrangeConstraintHandler(1.0 + k, 2.0 - 3 * k); },
     handler<LagrangeConstraintHandler>()},
    {"PenaltyConstraintHandler",
     [](int k) -> MovableObject* { return new PenaltyConstraintHandler(1e8 * (1 + k), 1e9 / (1 + k)); },
     handler<PenaltyConstraintHandler>()},
};

void PrintTo(const AnalysisCase& c, std::ostream* os) { *os << c.name; }

class AnalysisRecords : public testing::TestWithParam<AnalysisCase> {};

TEST_P(AnalysisRecords, ReadWholeTheSameBytesAndCutShortChangesNothing) {
    const AnalysisCase& c = GetParam();
    std::unique_ptr<MovableObject> writer(c.make(0)), reader(c.make(1)), fresh(c.fresh());
    ASSERT_NE(fresh, nullptr);
    record_checks::expectRecordHolds<MovableObject>(*writer, *fresh, *reader, c.name);
}

INSTANTIATE_TEST_SUITE_P(Classes, AnalysisRecords, testing::ValuesIn(kAnalysis),
                         [](const testing::TestParamInfo<AnalysisCase>& info) { return std::string(info.param.name); });

}  // namespace
