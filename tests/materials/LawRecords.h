#ifndef VESK_TESTS_MATERIALS_LAWRECORDS_H
#define VESK_TESTS_MATERIALS_LAWRECORDS_H

// The record checks of tests/domain/record_checks.h for a 3-D material on
// the index-notation tensors: the writer is strained in three committed
// increments, the reader (another tag, other constants) in one smaller
// increment, and the empty object is the one the broker makes for the
// writer's class tag, as a restart makes it.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "../domain/record_checks.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/nd/NDMaterialLT.h"

struct LawRecordCase {
    const char* name;
    // The material of a tag whose constants are scaled by `scale` (the
    // reader's differ from the writer's).
    std::function<NDMaterialLT*(int tag, double scale)> make;
    // The strain increment of a step, row by row.
    std::array<double, 9> increment;
    // The process's integration settings while the materials are strained.
    IntegrationSettings settings = IntegrationSettings::processDefault();
};

inline void PrintTo(const LawRecordCase& c, std::ostream* os) { *os << c.name; }

// A step of the given increment scaled by `by`, committed.
inline void strainedBy(NDMaterialLT& m, const std::array<double, 9>& increment, double by) {
    DTensor2 d(3, 3, 0.0);
    for (int i = 0; i < 9; ++i) d.data()[i] = by * increment[i];
    ASSERT_EQ(m.setTrialStrainIncr(d), 0) << "a step of " << by;
    ASSERT_EQ(m.commitState(), 0);
}

inline void expectLawRecordHolds(const LawRecordCase& c) {
    struct KeptSettings {
        IntegrationSettings saved = IntegrationSettings::processDefault();
        ~KeptSettings() { IntegrationSettings::processDefault() = saved; }
    } kept;
    IntegrationSettings::processDefault() = c.settings;
    std::unique_ptr<NDMaterialLT> writer(c.make(7, 1.0)), reader(c.make(9, 1.25));
    for (int k = 1; k <= 3; ++k) ASSERT_NO_FATAL_FAILURE(strainedBy(*writer, c.increment, k));
    ASSERT_NO_FATAL_FAILURE(strainedBy(*reader, c.increment, 0.5));
    std::unique_ptr<NDMaterialLT> fresh(the_serialize_broker.getNewNDMaterialLT(writer->getClassTag()));
    ASSERT_NE(fresh, nullptr) << "no broker entry for " << c.name;
    record_checks::expectRecordHolds<NDMaterialLT>(*writer, *fresh, *reader, c.name);
}

#endif
