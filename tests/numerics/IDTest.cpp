/*
 * Checks the integer vector ID through its public calls: construction, growth through operator[],
 * range-tested operator(), setData, search and removal. Refused calls are judged by their exact
 * stderr text, so a capture opens before the calls it covers and is read once they are done.
 * Entries and size are then compared to show what a refused call left behind.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "numerics/ID.h"

namespace {
// The size is asserted first and a mismatch leaves this helper, so the loop cannot run past the
// end; the calling test still goes on.
void expectID(const ID& id, std::initializer_list<int> expected) {
    ASSERT_EQ(id.size(), static_cast<int>(expected.size()));
    int i = 0;
    for (int x : expected) EXPECT_EQ(id(i++), x);
}
}  // namespace

TEST(ID, Construction) {
    expectID(ID(3), {0, 0, 0});
    EXPECT_THROW(ID(-1), std::length_error);
    EXPECT_THROW(ID(-1, 4, 0), std::length_error);

    testing::internal::CaptureStderr();
    const ID small(2, 1, 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ID::ID(size, capacity_,fillValue) - capacity_ 1 specified < 2\n");
    expectID(small, {7, 7});

    ID roomy(2, 10, 7);
    const int* before = roomy.getData();
    // Index i equals the current size at each step, so each write appends one entry, up to the
    // reserved 10.
    for (int i = 2; i < 10; i++) roomy[i] = i;
    EXPECT_EQ(roomy.getData(), before);  // grown within the reserved room

    int buffer[3] = {4, 5, 6};
    const ID copied(buffer, 3, true);
    buffer[0] = 0;
    expectID(copied, {4, 5, 6});
}

TEST(ID, BracketGrowsAndRefusesNegative) {
    ID id;
    // Writing at 5 in an empty ID makes the size 6, with zeros in entries 0 to 4.
    id[5] = 9;
    expectID(id, {0, 0, 0, 0, 0, 9});
    testing::internal::CaptureStderr();
    id[-1] = 3;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ID::[] - location -1 < 0\n");
    EXPECT_EQ(id.size(), 6);
}

TEST(ID, RangeTestedAccess) {
    ID id(3);
    const ID& cid = id;
    testing::internal::CaptureStderr();
    EXPECT_EQ(cid(3), 0);
    id(7) = 42;             // lands in the stand-by entry
    const int read = id(-2);  // which is reset at every hand-out
    const ID empty;
    empty(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ID::(loc) - loc 3 outside range 0 - 2\n"
              "ID::(loc) - loc 7 outside range 0 - 2\n"
              "ID::(loc) - loc -2 outside range 0 - 2\n"
              "ID::(loc) - loc 0 outside range 0 - 18446744073709551615\n");
    EXPECT_EQ(read, 0);
    expectID(id, {0, 0, 0});
}

TEST(ID, SetDataLocationRemoveAndPrint) {
    int buffer[2] = {1, 2};
    ID id(5);
    testing::internal::CaptureStderr();
    EXPECT_EQ(id.setData(buffer, -2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ID::ID(int *, size) - size -2 specified < 0\n");
    EXPECT_EQ(id.size(), 0);
    id.resize(5);
    id.setData(buffer, 2);
    expectID(id, {1, 2});

    int values[3] = {4, 7, 4};
    const ID found(values, 3);
    // 4 stands at 0 and 2; the first position is reported.
    EXPECT_EQ(found.getLocation(4), 0);
    EXPECT_EQ(found.getLocation(9), -1);

    int others[4] = {7, 5, 5, 8};
    ID removing(others, 4);
    // Both 5s go, while the returned 1 is where the first stood.
    EXPECT_EQ(removing.removeValue(5), 1);
    expectID(removing, {7, 8});
    EXPECT_EQ(removing.removeValue(9), -1);
    EXPECT_EQ(ID().removeValue(7), -1);

    std::ostringstream s;
    s << id;
    EXPECT_EQ(s.str(), "1 2 \n");
}
