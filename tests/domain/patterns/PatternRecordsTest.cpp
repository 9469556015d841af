// The restart records of the series, the ground motion and the load
// patterns: an object of each class writes a record that an empty object of
// its class, as the broker makes it for a restart, reads whole and writes
// back byte for byte (its parts and members with it), and a record cut short
// after any item (one of a part's or a member's included) is refused by an
// object of the class in another state, which keeps what it had.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../numerics/TestValues.h"
#include "../record_checks.h"
#include "domain/ElementSelfWeight.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/LoadPattern.h"
#include "domain/NodalLoad.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/ConstantSeries.h"
#include "domain/patterns/Domain_Reduction_Method_Force_HDF5_input.h"
#include "domain/patterns/Domain_Reduction_Method_HDF5_input.h"
#include "domain/patterns/EarthquakePattern.h"
#include "domain/patterns/ForceTimeHistory.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/ImposedMotionSP.h"
#include "domain/patterns/PathSeries.h"
#include "domain/patterns/PathTimeSeries.h"
#include "domain/patterns/TimeSeriesIntegrator.h"

namespace {

// What a case makes: the writer (k = 0) or the reader (k = 1), which differ
// in every value the record carries, and the empty object a restart makes.
struct PatternCase {
    const char* name;
    std::function<MovableObject*(int k)> make;
    std::function<MovableObject*()> fresh;
};

MovableObject* pattern(int classTag) { return the_serialize_broker.getNewLoadPattern(classTag); }
MovableObject* series(int classTag) { return the_serialize_broker.getNewTimeSeries(classTag); }

// A motion of one step-based series, integrated (the integrals travel with it).
GroundMotion* motion(int k) {
    auto* m = new GroundMotion(nullptr, nullptr, new PathSeries(vec({0.0, 2.0 + k, 0.0, -2.0}), 0.1 + 0.1 * k, 1.0),
                               new TrapezoidalTimeSeriesIntegrator(), 0.05 * (1 + k));
    m->getDisp(0.2);
    return m;
}

// A pattern with a series, a nodal load of each kind, a self weight and a
// constant constraint, frozen after one application.
MovableObject* loadPattern(int k) {
    auto* p = new LoadPattern(4 + k);
    if (k == 1) {
        p->setTimeSeries(new ConstantSeries(3.0));
        p->addNodalLoad(new NodalLoad(9, 3, vec({2.0}), false));
        return p;
    }
    p->setTimeSeries(new LinearSeries(2.0));
    p->addNodalLoad(new NodalLoad(1, 1, vec({1.0, 0.0, 0.0}), false));
    p->addNodalLoad(new NodalLoad(2, 2, vec({0.0, 3.0, 0.0}), true));
    p->addElementalLoad(new ElementSelfWeight(3, ids({1}), vec({0.0, 0.0, -1.0})));
    p->addSP_Constraint(new SP_Constraint(0, 2, 1, 0.5, true));
    testing::internal::CaptureStderr();
    p->applyLoad(0.75);  // no Domain: the loads only report that they find no node
    testing::internal::GetCapturedStderr();
    p->setLoadConstant();
    return p;
}

MovableObject* multiSupport(int k) {
    auto* p = new MultiSupportPattern(12 - 7 * k);
    GroundMotion* m = motion(k);
    p->addMotion(*m, 12 - 7 * k);
    p->addSP_Constraint(new ImposedMotionSP(0, 3 + k, 1 - k, *m, 12 - 7 * k, false));
    if (k == 0) p->setLoadConstant();
    return p;
}

// A file of (time, value) pairs for the path-time history.
std::string pairsFile(int k) {
    const std::string file = record_checks::scratch("pairs" + std::to_string(k));
    std::ofstream(file) << (k == 0 ? "0 0\n1 2\n3 -1\n" : "0 1\n2 4\n");
    return file;
}

MovableObject* pathTimeHistory(int k) {
    const std::string file = pairsFile(k);
    auto* h = new PathTimeSeries_Force_TimeHistory(3 + k, 4 - k, 3 - k, 1.5 + k, file);
    std::filesystem::remove(file);
    h->getFactor(0.6 + k);  // moves the lookup state that travels in the record
    return h;
}

const PatternCase kPatterns[] = {
    {"ConstantSeries", [](int k) -> MovableObject* { return new ConstantSeries(2.5 - k); },
     [] { return series(ConstantSeries::classTag); }},
    {"LinearSeries", [](int k) -> MovableObject* { return new LinearSeries(0.5 + k); },
     [] { return series(LinearSeries::classTag); }},
    {"PathSeries",
     [](int k) -> MovableObject* {
         return k == 0 ? new PathSeries(vec({0.0, 1.0, 4.0, 9.0}), 0.5, 2.0) : new PathSeries(vec({3.0}), 0.2, 1.0);
     },
     [] { return series(PathSeries::classTag); }},
    {"PathTimeSeries",
     [](int k) -> MovableObject* {
         return k == 0 ? new PathTimeSeries(vec({1.0, 3.0, 2.0}), vec({0.0, 0.7, 2.0}), 1.5)
                       : new PathTimeSeries(vec({5.0, 6.0}), vec({0.0, 1.0}), 0.5);
     },
     [] { return series(PathTimeSeries::classTag); }},
    {"GroundMotion", [](int k) -> MovableObject* { return motion(k); },
     [] { return the_serialize_broker.getNewGroundMotion(GroundMotion::classTag); }},
    {"LoadPattern", loadPattern, [] { return pattern(LoadPattern::classTag); }},
    {"UniformExcitation",
     [](int k) -> MovableObject* {
         auto* p = new UniformExcitation(*motion(k), 2 - 2 * k, 8 - 5 * k, 0.5 * k);
         if (k == 0) p->setLoadConstant();
         return p;
     },
     [] { return pattern(UniformExcitation::classTag); }},
    {"MultiSupportPattern", multiSupport, [] { return pattern(MultiSupportPattern::classTag); }},
    {"Linear_Force_TimeHistory",
     [](int k) -> MovableObject* {
         auto* h = new Linear_Force_TimeHistory(1 + 6 * k, 4 - 3 * k, 2 - k, 3.0 - 4 * k);
         h->getFactor(0.5);
         if (k == 0) h->setLoadConstant();
         return h;
     },
     [] { return pattern(Linear_Force_TimeHistory::classTag); }},
    {"PathSeries_Force_TimeHistory",
     [](int k) -> MovableObject* {
         auto* h = new PathSeries_Force_TimeHistory(2 + k, 4 - k, 1 + k, 0.5 + k, 2.0 - k,
                                                    k == 0 ? std::vector<double>{0.0, 1.0, 3.0}
                                                           : std::vector<double>{5.0, 4.0});
         h->getFactor(0.6 + k);
         return h;
     },
     [] { return pattern(PathSeries_Force_TimeHistory::classTag); }},
    {"PathTimeSeries_Force_TimeHistory", pathTimeHistory,
     [] { return pattern(PathTimeSeries_Force_TimeHistory::classTag); }},
    {"Domain_Reduction_Method_HDF5_input",
     [](int k) -> MovableObject* {
         auto* p = new Domain_Reduction_Method_HDF5_input(6 - 4 * k, k == 0 ? "motion.h5drm" : "other.h5drm", 0.5 + k);
         if (k == 0) p->setLoadConstant();
         return p;
     },
     [] { return pattern(Domain_Reduction_Method_HDF5_input::classTag); }},
    {"Domain_Reduction_Method_Force_HDF5_input",
     [](int k) -> MovableObject* {
         auto* p = new Domain_Reduction_Method_Force_HDF5_input(3 + k, k == 0 ? "forces.h5drm" : "f.h5drm", 2.0 - k);
         if (k == 1) p->setLoadConstant();
         return p;
     },
     [] { return pattern(Domain_Reduction_Method_Force_HDF5_input::classTag); }},
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class PatternRecords : public testing::TestWithParam<PatternCase> {};

TEST_P(PatternRecords, ReadWholeTheSameBytesAndCutShortChangesNothing) {
    const PatternCase& c = GetParam();
    std::unique_ptr<MovableObject> writer(c.make(0)), reader(c.make(1)), fresh(c.fresh());
    ASSERT_NE(fresh, nullptr);
    record_checks::expectRecordHolds<MovableObject>(*writer, *fresh, *reader, c.name);
}

INSTANTIATE_TEST_SUITE_P(Classes, PatternRecords, testing::ValuesIn(kPatterns),
                         [](const testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.name); });

}  // namespace
