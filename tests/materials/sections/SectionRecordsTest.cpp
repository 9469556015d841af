// The restart records of the sections: a section bent and stretched in
// three committed steps writes a record that
// the broker's empty section of its class reads whole and writes back byte
// for byte, and a record cut after any item (one of an aggregator's parts
// included) is refused by a section of another tag, other constants and
// another state, which keeps what it had (the bidirectional section keeps
// tag 0 and no stiffness instead, as it always did).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../../domain/record_checks.h"
#include "ElasticPlateFibre.h"
#include "FibreSections.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/sections/Bidirectional.h"
#include "materials/sections/ElasticMembranePlateSection.h"
#include "materials/sections/ElasticPlateSection.h"
#include "materials/sections/ElasticSection3d.h"
#include "materials/sections/ElasticShearSection3d.h"
#include "materials/sections/FiberSectionGJ.h"
#include "materials/sections/GenericSection1d.h"
#include "materials/sections/LayeredShellFiberSection.h"
#include "materials/sections/MembranePlateFiberSection.h"
#include "materials/sections/SectionAggregator.h"
#include "materials/planestress/PlaneStressRebarMaterial.h"
#include "materials/planestress/PlasticDamageConcretePlaneStress.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"

namespace {

struct SectionCase {
    const char* name;
    // The section of a tag, its constants scaled by s.
    std::function<std::unique_ptr<SectionForceDeformation>(int tag, double s)> make;
    // Each case that leaves this out expects a refused read to keep the object; only Bidirectional
    // sets it otherwise.
    record_checks::Refused refused = record_checks::Refused::keepsObject;
};

// GoogleTest finds this by the argument's type and prints the name; without it a failure would
// show the parameter as raw bytes.
void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

ID codes(std::initializer_list<int> values) {
    ID id(static_cast<int>(values.size()));
    int i = 0;
    for (int v : values) id(i++) = v;
    return id;
}

const std::vector<SectionCase>& cases() {
    using P = std::unique_ptr<SectionForceDeformation>;
    // Built on the first call, so the list is ready when the suite is instantiated, whatever the
    // order in which static objects are set up.
    static const std::vector<SectionCase> all = {
        {"ElasticSection3d", [](int t, double s) { return P(new ElasticSection3d(t, s * 200e9, 0.01, 8e-5, 2e-5, 80e9, 3e-5)); }},
        {"ElasticShearSection3d",
         [](int t, double s) { return P(new ElasticShearSection3d(t, s * 200e9, 0.01, 8e-5, 2e-5, 80e9, 3e-5, 0.833)); }},
        {"ElasticPlateSection", [](int t, double s) { return P(new ElasticPlateSection(t, s * 30e9, 0.2, 0.1)); }},
        {"ElasticMembranePlateSection",
         [](int t, double s) { return P(new ElasticMembranePlateSection(t, s * 30e9, 0.2, 0.1, 2400.0)); }},
        {"Bidirectional", [](int t, double s) { return P(new Bidirectional(t, 200e9, s * 250e6, 1e9, 1e9)); },
         record_checks::Refused::clearsObject},
        {"SectionAggregator of a section and a material",
         [](int t, double s) -> P {
             // Both parts end with the lambda while the section lives on, so it has to hold copies
             // of its own. The same goes for the materials and layers in the cases below.
             Bidirectional inner(2, 200e9, s * 250e6, 1e9, 1e9);
             Steel01 steel(3, s * 400e6, 200e9, 0.01, 0.0, 1.0, 0.0, 1.0);
             return SectionAggregator::create(t, inner, steel, SectionCode::MY);
         }},
        {"SectionAggregator of materials",
         [](int t, double s) -> P {
             ElasticMaterial elastic(2, s * 40e9, 0.0);
             Steel01 steel(3, s * 400e6, 200e9, 0.01, 0.0, 1.0, 0.0, 1.0);
             UniaxialMaterial* const both[] = {&elastic, &steel};
             // Materials and codes are paired by position: the elastic one answers P and the steel
             // MZ. The count, the array and the codes must agree in length.
             return SectionAggregator::create(t, 2, both, codes({SectionCode::P, SectionCode::MZ}));
         }},
        {"GenericSection1d",
         [](int t, double s) -> P {
             Steel01 steel(3, s * 400e6, 200e9, 0.01, 0.0, 1.0, 0.0, 1.0);
             return GenericSection1d::create(t, steel, SectionCode::P);
         }},
        {"FiberSectionGJ",
         [](int t, double s) -> P {
             Steel01 steel(3, s * 400e6, 200e9, 0.01, 0.0, 1.0, 0.0, 1.0);
             FibreList list;
             // Scaling the depth changes both the places and the areas of the 3 x 2 fibres. At s =
             // 1 each has 0.2 * 0.4 / 6 = 0.0133 and the outer rows lie at y = -0.133 and 0.133;
             // at s = 1.5 these become 0.02 and 0.2.
             list.rectangle(steel, 0.2, 0.4 * s, 3, 2);
             return P(new FiberSectionGJ(t, list.size(), list.data(), s * 5e6));
         }},
        {"LayeredShellFiberSection",
         [](int t, double s) -> P {
             PlasticDamageConcretePlaneStress concrete(1, s * 3e10, 0.2, 3e6, 30e6, 0.1, 0.5, 2.0, 0.75);
             Steel01 steel(3, s * 400e6, 200e9, 0.01, 0.0, 1.0, 0.0, 1.0);
             PlaneStressRebarMaterial bars(4, steel, 30.0);
             // The same concrete serves both outer layers with the bars between them. Only the
             // first thickness follows s, so the total is 0.205 at s = 1 and 0.255 at s = 1.5.
             NDMaterial* layers[3] = {&concrete, &bars, &concrete};
             const double thickness[3] = {0.1 * s, 0.005, 0.1};
             return P(new LayeredShellFiberSection(t, 3, thickness, 5e9, layers));
         }},
        {"MembranePlateFiberSection",
         [](int t, double s) -> P {
             // This material is defined by the tests, so the broker can make it only while the
             // fixture's entry is in place.
             ElasticPlateFibre plate(4, s * 30e9, 0.2, 2500.0);
             return P(new MembranePlateFiberSection(t, 0.2 * s, plate));
         }},
    };
    return all;
}

// Bent, stretched and twisted as far as its order goes, each step committed.
void strained(SectionForceDeformation& section, int steps, double scale) {
    Vector deformation(section.getOrder());
    for (int step = 1; step <= steps; ++step) {
        // Even components grow by scale * 1e-3 a step and odd ones by half of that with the
        // opposite sign. Three steps at scale 1 reach 0.003, past the steel's yield strain 400e6 /
        // 200e9 = 0.002, so an axially strained steel has a plastic history to record.
        for (int i = 0; i < deformation.size(); ++i) deformation(i) = scale * 1e-3 * step * (i % 2 == 0 ? 1.0 : -0.5);
        // A failed ASSERT returns only from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(section.setTrialSectionDeformation(deformation), 0);
        ASSERT_EQ(section.commitState(), 0);
    }
}

// The broker makes the test's plate-fibre point while a test runs.
class SectionRecords : public testing::TestWithParam<SectionCase> {
protected:
    void SetUp() override {
        // The broker's entries outlast a single test, so TearDown removes this one; GoogleTest
        // runs TearDown even after a failed ASSERT in the test body.
        BrokerEntries<NDMaterial>::add(ElasticPlateFibre::classTag,
                                       []() -> NDMaterial* { return new ElasticPlateFibre(); });
    }
    void TearDown() override { BrokerEntries<NDMaterial>::remove(ElasticPlateFibre::classTag); }
};

}  // namespace

TEST_P(SectionRecords, ReadWholeTheSameBytesAndCutShortIsRefused) {
    const SectionCase& c = GetParam();
    // The reader differs from the writer in tag, constants and, after the shorter and smaller
    // loading below, in state. Were they alike, a refused record that had changed the reader could
    // go unnoticed.
    auto writer = c.make(7, 1.0), reader = c.make(9, 1.5);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    ASSERT_NO_FATAL_FAILURE(strained(*writer, 3, 1.0));
    ASSERT_NO_FATAL_FAILURE(strained(*reader, 1, 0.5));
    // The empty section is made from the class tag alone, so a class the broker does not know
    // stops the test at the check below.
    std::unique_ptr<SectionForceDeformation> fresh(the_serialize_broker.getNewSection(writer->getClassTag()));
    ASSERT_NE(fresh, nullptr);
    record_checks::expectRecordHolds<SectionForceDeformation>(*writer, *fresh, *reader, c.name, c.refused);
}

INSTANTIATE_TEST_SUITE_P(Sections, SectionRecords, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<SectionCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the spaces are replaced. The names must also stay unique
                             // within the suite.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });
