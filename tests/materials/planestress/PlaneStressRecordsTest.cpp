// The restart records of the plane-stress materials: a record written after
// two committed steps past yielding or damage, read into the broker's empty
// material, writes the same bytes again, and a record cut after any of its
// items (the rebar's bar included) is refused by a material of other
// constants and state, which keeps what it had.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../../domain/record_checks.h"
#include "PlaneStressPoints.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/planestress/PlaneStressRebarMaterial.h"
#include "materials/planestress/PlasticDamageConcretePlaneStress.h"
#include "materials/uniaxial/Steel01.h"

namespace {

struct PlaneStressCase {
    const char* name;
    // The material of a tag, its constants scaled by `scale`.
    std::function<NDMaterial*(int tag, double scale)> make;
    // Two steps that yield the writer.
    Vector first, second;
};

void PrintTo(const PlaneStressCase& c, std::ostream* os) { *os << c.name; }

const std::vector<PlaneStressCase>& cases() {
    static const std::vector<PlaneStressCase> all = {
        {"PlaneStressRebarMaterial",
         [](int tag, double s) {
             Steel01 steel(3, s * 400e6, 200e9, 0.01, 0.0, 1.0, 0.0, 1.0);
             return new PlaneStressRebarMaterial(tag, steel, s * 30.0);
         },
         vec({4e-3, 1e-3, 2e-3}), vec({1e-3, 0.0, -1e-3})},
        {"PlasticDamageConcretePlaneStress",
         [](int tag, double s) {
             return new PlasticDamageConcretePlaneStress(tag, s * 3e10, 0.2, 3e6, 3e7, 0.4, 0.5, 2.0, 0.75);
         },
         vec({-2.25e-3, -0.75e-3, 0.45e-3}), vec({-1.0e-3, 2e-4, 1e-3})},
    };
    return all;
}

class PlaneStressRecords : public testing::TestWithParam<PlaneStressCase> {};

}  // namespace

TEST_P(PlaneStressRecords, ReadWholeTheSameBytesAndCutShortChangesNothing) {
    const PlaneStressCase& c = GetParam();
    std::unique_ptr<NDMaterial> writer(c.make(7, 1.0)), reader(c.make(9, 1.25));
    for (const Vector* strain : {&c.first, &c.second}) {
        ASSERT_EQ(writer->setTrialStrain(*strain), 0);
        writer->commitState();
    }
    ASSERT_EQ(reader->setTrialStrain(c.second), 0);
    reader->commitState();
    std::unique_ptr<NDMaterial> fresh(the_serialize_broker.getNewNDMaterial(writer->getClassTag()));
    ASSERT_NE(fresh, nullptr);
    record_checks::expectRecordHolds<NDMaterial>(*writer, *fresh, *reader, c.name);
}

INSTANTIATE_TEST_SUITE_P(Materials, PlaneStressRecords, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<PlaneStressCase>& info) { return std::string(info.param.name); });
