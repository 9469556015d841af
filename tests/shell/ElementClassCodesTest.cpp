// The element class codes that the element registrations of the whole program
// give the result writer, checked against the fixed codes of the result
// file's class table.
#include <gtest/gtest.h>

#include "output/ElementClassTable.h"

namespace {

struct Decoded {
    int tag, family, nodes, dofs, gauss, outputs;
};

TEST(ElementClassCodes, DecodeIntoTheFieldsOfTheirClasses) {
    const Decoded cases[] = {
        {2, 3, 8, 3, 8, 0},      // EightNodeBrick
        {3, 3, 8, 4, 8, 0},      // EightNodeBrick_up
        {5, 3, 20, 3, 27, 0},    // TwentyNodeBrick
        {13, 3, 27, 7, 27, 0},   // VariableNodeBrick_upU
        {14, 3, 8, 3, 1, 0},     // EightNodeBrickOrderOne
        {62, 3, 8, 3, 125, 0},   // EightNodeBrickOrderFive
        {85, 3, 27, 7, 216, 0},  // VariableNodeBrickOrderSix_upU
        {86, 2, 2, 3, 0, 9},     // HardContact
        {88, 1, 2, 3, 0, 2},     // Truss
        {89, 1, 2, 6, 0, 24},    // ElasticBeam
        {93, 3, 2, 3, 1, 0},     // ShearBeam
        {126, 1, 4, 3, 4, 12},   // FourNodeQuad
        {127, 3, 8, 4, 125, 0},  // fluid brick
        {136, 2, 2, 3, 0, 6},    // CoupledBondedContact
        {2024, 1, 4, 6, 0, 0},   // ShellMITC4, beyond the file's table
        {2025, 1, 4, 6, 0, 0},   // NewShellMITC4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const ElementClassInfo info = element_class_table::infoOf(c.tag);
        EXPECT_TRUE(info.in_table);
        EXPECT_EQ(info.family, c.family);
        EXPECT_EQ(info.nodes, c.nodes);
        EXPECT_EQ(info.dofs_per_node, c.dofs);
        EXPECT_EQ(info.gauss_points, c.gauss);
        EXPECT_EQ(info.outputs, c.outputs);
    }
}

TEST(ElementClassCodes, TheFileTableHasKnownCodesAndEveryBrickBlock) {
    const auto table = element_class_table::fileTable();
    EXPECT_EQ(table[0], 235789180);
    EXPECT_EQ(table[1], 100000000);
    EXPECT_EQ(table[2], 308300800);
    EXPECT_EQ(table[5], 320302700);
    EXPECT_EQ(table[14], 308300100);
    EXPECT_EQ(table[62], 308312500);
    EXPECT_EQ(table[85], 327721600);
    EXPECT_EQ(table[131], 402300005);
    // Every brick block repeats the same twelve node-set/formulation pairs.
    const int gaussOfBlock[7] = {-1, 1, 8, 27, 64, 125, 216};
    for (int block = 1; block < 7; ++block)
        for (int p = 0; p < 12; ++p) {
            const ElementClassInfo brick = decodeElementClassCode(table[2 + 12 * block + p]);
            const ElementClassInfo base = decodeElementClassCode(table[2 + p]);
            EXPECT_EQ(brick.nodes, base.nodes);
            EXPECT_EQ(brick.dofs_per_node, base.dofs_per_node);
            EXPECT_EQ(brick.gauss_points, gaussOfBlock[block]);
        }
    // Every class tag of the file's table has a registered class.
    for (int tag = 0; tag < ELEMENT_CLASS_DESC_SIZE; ++tag) EXPECT_GE(table[tag], 100000000) << tag;
}

TEST(ElementClassCodes, TagsWithoutAClassHaveNoRows) {
    for (int tag : {-1, 137, 2023, 2026, 2028, 1 << 30}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(element_class_table::codeOf(tag), 0);
        const ElementClassInfo info = element_class_table::infoOf(tag);
        EXPECT_FALSE(info.in_table);
        EXPECT_EQ(info.nodes, 0);
        EXPECT_EQ(info.gauss_points, 0);
        EXPECT_EQ(info.outputs, 0);
    }
}

}  // namespace
