// The restart record of every line element class: an element deformed,
// damped where its record keeps damping, loaded by its self weight where it
// takes one, and committed writes a record that an empty element of its class
// reads whole and writes back byte for byte (its materials, sections, rule
// and transformation with it), and a record cut short after any item (one of
// a part's included) is refused by an element of other constants and nodes,
// which keeps what it had.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../domain/record_checks.h"
#include "LineClasses.h"
#include "domain/ElementSelfWeight.h"
#include "domain/FEM_ObjectBroker.h"

namespace {

using namespace line_classes;

class LineRecords : public testing::TestWithParam<LineCase> {};

TEST_P(LineRecords, ReadWholeTheSameBytesAndCutShortChangesNothing) {
    const LineCase& c = GetParam();
    LineModel writer(c, 0), reader(c, 1);
    ASSERT_TRUE(writer.added);
    ASSERT_TRUE(reader.added);
    Element& e = *writer.element;
    if (c.damped) {
        ASSERT_EQ(e.setDampingFactors(0.1, 0.002, 0.0, 0.0, "Initial_Stiffness", "Rayleigh"), 0);
    }
    // Self weight, where the class takes it (the others refuse it).
    ID tags(1);
    tags(0) = e.getTag();
    ElementSelfWeight weight(1, tags, vec({1.0, 0.0, -9.81}));
    testing::internal::CaptureStderr();
    e.addLoad(&weight, 1.0);
    testing::internal::GetCapturedStderr();
    // Node 2 moved (past yield for the materials that yield) and committed.
    Node& tip = *writer.domain.getNode(2);
    Vector u(tip.getNumberDOF());
    u(0) = 2e-3, u(1) = -4e-3, u(2) = 1e-3;
    if (u.size() == 6) u(3) = 1e-3, u(5) = -2e-3;
    tip.setTrialDisp(u);
    ASSERT_EQ(e.update(), 0);
    e.getResistingForce();
    ASSERT_EQ(e.commitState(), 0);
    std::unique_ptr<Element> fresh(the_serialize_broker.getNewElement(e.getClassTag()));
    ASSERT_NE(fresh, nullptr);
    record_checks::expectRecordHolds<Element>(e, *fresh, *reader.element, c.name);
}

INSTANTIATE_TEST_SUITE_P(Classes, LineRecords, testing::ValuesIn(kLines), caseName);

}  // namespace
