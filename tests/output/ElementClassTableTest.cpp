// The element class table the registrations fill: codes from descriptions,
// the first code of a tag stays, the fixed rows of tags 0 and 1, and the
// result file's 137 rows.
#include <gtest/gtest.h>

#include "output/ElementClassTable.h"

TEST(ElementClassTable, DescriptionsGiveTheNineDigitCodes) {
    // Examples of fixed codes: the eight-node brick, the truss, a 27-node
    // brick of order six with u-p-U, the Cosserat brick.
    struct Case {
        ElementDescription description;
        int code;
    };
    const Case cases[] = {
        {{3, 8, 3, 8, 0}, 308300800},
        {{1, 2, 3, 0, 2}, 102300002},
        {{3, 27, 7, 216, 0}, 327721600},
        {{4, 8, 6, 8, 0}, 408600800},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.description.fits());
        EXPECT_EQ(c.description.code(), c.code);
        EXPECT_EQ(decodeElementClassCode(c.code).nodes, c.description.nodes);
    }
    EXPECT_FALSE((ElementDescription{1, 100, 3, 0, 0}.fits()));
    EXPECT_FALSE((ElementDescription{1, 2, 3, 1000, 0}.fits()));
    EXPECT_FALSE((ElementDescription{1, 2, 3, 0, -1}.fits()));
}

TEST(ElementClassTable, FirstCodeOfATagStaysAndFixedRowsCannotBeTaken) {
    // Tags no class of the output library's tests uses. The table lives as
    // long as the process: a second pass of this test finds its own rows and
    // may not take them again.
    const bool firstPass = element_class_table::codeOf(120) == 0;
    EXPECT_EQ(element_class_table::add(120, {2, 2, 3, 0, 9}), firstPass);
    EXPECT_FALSE(element_class_table::add(120, {1, 2, 3, 0, 2}));
    EXPECT_EQ(element_class_table::codeOf(120), 202300009);
    EXPECT_EQ(element_class_table::add(7001, {1, 4, 6, 0, 0}), firstPass);
    EXPECT_FALSE(element_class_table::add(7001, {2, 4, 6, 0, 0}));
    EXPECT_EQ(element_class_table::codeOf(7001), 104600000);
    EXPECT_FALSE(element_class_table::add(7002, {1, 2, 3, 0, 100}));
    EXPECT_EQ(element_class_table::codeOf(7002), 0);
    EXPECT_FALSE(element_class_table::add(0, {1, 2, 3, 0, 0}));
    EXPECT_FALSE(element_class_table::add(1, {1, 2, 3, 0, 0}));

    const auto rows = element_class_table::fileTable();
    EXPECT_EQ(rows[0], 235789180);
    EXPECT_EQ(rows[1], 100000000);
    EXPECT_EQ(rows[120], 202300009);
    EXPECT_EQ(element_class_table::codeOf(0), 235789180);
    EXPECT_EQ(element_class_table::codeOf(1), 100000000);
    EXPECT_EQ(element_class_table::codeOf(7003), 0);
}
