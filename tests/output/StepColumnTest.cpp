/*
 * Checks that a StepColumn, once reset to a row count, takes blocks at given rows, reads zero
 * where nothing was put, and counts values that found no place.
 */
#include <gtest/gtest.h>

#include "numerics/Vector.h"
#include "output/StepColumn.h"

namespace {

TEST(StepColumn, BlocksLandAtTheirRowsAsNearestFloats) {
    StepColumn column;
    column.reset(6);
    Vector v(3);
    v(0) = 0.1;
    v(1) = -2.0;
    v(2) = 1e-3;
    column.put(2, v, 3);
    column.put(0, std::vector<float>{7.0f}, 1);
    column.put(5, 9.0f);
    // Row 1 gets no put, so it keeps the zero from reset.
    const std::vector<float> expected{7.0f, 0.0f, 0.1f, -2.0f, 1e-3f, 9.0f};
    EXPECT_EQ(column.values(), expected);
    EXPECT_EQ(column.dropped(), 0);
}

TEST(StepColumn, ValuesThatDoNotFitAreDroppedAndCounted) {
    const struct {
        int row, n, source;
        long dropped;
    } cases[] = {
        {3, 3, 3, 1},    // runs past the last row
        {0, 5, 2, 3},    // asks for more values than the source has
        {-1, 2, 2, 2},   // negative row
        {4, 1, 1, 0},    // exactly the last row
        {9, 1, 1, 1},    // beyond the column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        StepColumn column;
        column.reset(5);
        column.put(c.row, std::vector<float>(static_cast<size_t>(c.source), 1.0f), c.n);
        // The count is per value, not per call: three values at row 3 of 5 lose one, while two at
        // row -1 lose both, though the second would reach row 0.
        EXPECT_EQ(column.dropped(), c.dropped);
        EXPECT_EQ(column.size(), 5);
    }
}

TEST(StepColumn, ResetClearsValuesAndKeepsNoStaleEntries) {
    StepColumn column;
    column.reset(3);
    column.put(0, std::vector<float>{1, 2, 3}, 3);
    // No put follows, so a leftover 1, 2 or 3 would show.
    column.reset(4);
    EXPECT_EQ(column.values(), std::vector<float>(4, 0.0f));
}

}  // namespace
