// The restart records of the fluid face loads: a load writes a record that an
// empty load of its class reads whole and writes back byte for byte, and a
// record cut short after any item is refused by a load on other faces, which
// keeps what it had.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "../domain/record_checks.h"
#include "../numerics/TestValues.h"
#include "domain/FEM_ObjectBroker.h"
#include "fluid/FluidInterfaceLoads.h"

namespace {

struct FaceLoadCase {
    const char* name;
    int classTag;
    // The writer (k = 0) or the reader (k = 1), which differ in every value.
    std::function<ElementalLoad*(int k)> make;
};

const FaceLoadCase kFaceLoads[] = {
    {"BrickSurfaceLoadFluidDeformingMotion", BrickSurfaceLoadFluidDeformingMotion::classTag,
     [](int k) -> ElementalLoad* {
         if (k == 0)
             return new BrickSurfaceLoadFluidDeformingMotion(4, ids({7, 8}), 1, 2, 3, 4,
                                                             {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0});
         return new BrickSurfaceLoadFluidDeformingMotion(9, ids({3}), 5, 6, 7, 8);
     }},
    {"BrickSurfaceLoadImplicitSolidFluidInterface", BrickSurfaceLoadImplicitSolidFluidInterface::classTag,
     [](int k) -> ElementalLoad* {
         if (k == 0) return new BrickSurfaceLoadImplicitSolidFluidInterface(2, ids({5}), 1, 2, 3, 4);
         return new BrickSurfaceLoadImplicitSolidFluidInterface(6, ids({1, 2, 3}), 8, 7, 6, 5);
     }},
};

void PrintTo(const FaceLoadCase& c, std::ostream* os) { *os << c.name; }

class FaceLoadRecords : public testing::TestWithParam<FaceLoadCase> {};

TEST_P(FaceLoadRecords, ReadWholeTheSameBytesAndCutShortChangesNothing) {
    const FaceLoadCase& c = GetParam();
    std::unique_ptr<ElementalLoad> writer(c.make(0)), reader(c.make(1));
    std::unique_ptr<ElementalLoad> fresh(the_serialize_broker.getNewElementalLoad(c.classTag));
    ASSERT_NE(fresh, nullptr);
    record_checks::expectRecordHolds<ElementalLoad>(*writer, *fresh, *reader, c.name);
}

INSTANTIATE_TEST_SUITE_P(Classes, FaceLoadRecords, testing::ValuesIn(kFaceLoads),
                         [](const testing::TestParamInfo<FaceLoadCase>& info) { return std::string(info.param.name); });

}  // namespace
