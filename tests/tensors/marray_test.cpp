// Storage, construction, copying, assignment and printing of the index-notation arrays.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

#include "tensors/ltensor/LTensor.h"
#include "test_support.h"

namespace {

// Tells inline storage from a heap buffer by asking whether the data pointer falls within the
// bytes of the object itself.
template <class A>
bool stored_inside(const A& a) {
  const char* p = reinterpret_cast<const char*>(a.data());
  const char* self = reinterpret_cast<const char*>(&a);
  return p >= self && p < self + sizeof(a);
}

TEST(MarrayConstruction, FillsEveryElementRowMajor) {
  DTensor1 v(4, 2.5);
  // Without a fill value the elements must still be zero, as checked below.
  DTensor2 z(2, 3);
  DTensor2 m(2, 3, -1.0);
  DTensor3 t(2, 3, 4, 7.0);
  DTensor4 q(2, 3, 4, 5, 0.5);
  EXPECT_EQ(v.get_size(), 4);
  EXPECT_EQ(z.get_size(), 6);
  EXPECT_EQ(t.get_size(), 24);
  EXPECT_EQ(q.get_size(), 120);
  for (int n = 0; n < 4; ++n) EXPECT_EQ(v.data()[n], 2.5);
  for (int n = 0; n < 6; ++n) EXPECT_EQ(z.data()[n], 0.0);
  for (int n = 0; n < 6; ++n) EXPECT_EQ(m.data()[n], -1.0);
  for (int n = 0; n < 24; ++n) EXPECT_EQ(t.data()[n], 7.0);
  for (int n = 0; n < 120; ++n) EXPECT_EQ(q.data()[n], 0.5);
  EXPECT_EQ(q.get_dim1(), 2);
  EXPECT_EQ(q.get_dim2(), 3);
  EXPECT_EQ(q.get_dim3(), 4);
  EXPECT_EQ(q.get_dim4(), 5);
}

TEST(MarrayConstruction, ElementsLiveAtRowMajorPositions) {
  DTensor2 m(2, 3, 0.0);
  DTensor3 t(2, 3, 4, 0.0);
  DTensor4 q(2, 3, 4, 5, 0.0);
  m(1, 2) = 1.0;
  t(1, 2, 3) = 2.0;
  q(1, 2, 3, 4) = 3.0;
  q(0, 1, 0, 2) = 4.0;
  EXPECT_EQ(m.data()[1 * 3 + 2], 1.0);
  EXPECT_EQ(t.data()[1 * 12 + 2 * 4 + 3], 2.0);
  // For 2x3x4x5 the strides are 60, 20, 5 and 1, each the product of the dimensions after it. Here
  // 60 + 40 + 15 + 4 = 119, the last of 120 elements.
  EXPECT_EQ(q.data()[1 * 60 + 2 * 20 + 3 * 5 + 4], 3.0);
  EXPECT_EQ(q.data()[0 * 60 + 1 * 20 + 0 * 5 + 2], 4.0);
  EXPECT_EQ(q.get_stride(0), 60);
  EXPECT_EQ(q.get_stride(1), 20);
  EXPECT_EQ(q.get_stride(2), 5);
  EXPECT_EQ(q.get_stride(3), 1);
}

// Ones stand only where both indices agree, so a 2x3 array gets (0,0) and (1,1) and its third
// column stays zero.
TEST(MarrayConstruction, IdentityTextGivesLeadingDiagonalEvenWhenRectangular) {
  DTensor2 r(2, 3, "identity");
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(r(i, j), i == j ? 1.0 : 0.0) << i << "," << j;
}

TEST(MarrayConstruction, UnknownTextIsReportedAndGivesZeros) {
  testing::internal::CaptureStderr();
  DTensor2 r(3, 3, "Identity");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Marray (rank 2) -- Unknown type Identity. Defaulting to zero!!\n\n");
  for (int n = 0; n < 9; ++n) EXPECT_EQ(r.data()[n], 0.0);
}

// The dimensions are kept as given although there is nothing to store; a zero count goes with a
// null data pointer.
TEST(MarrayConstruction, ZeroDimensionGivesArrayWithoutBuffer) {
  DTensor2 e(0, 3, 1.0);
  EXPECT_EQ(e.get_size(), 0);
  EXPECT_EQ(e.data(), nullptr);
  EXPECT_EQ(e.get_dim1(), 0);
  EXPECT_EQ(e.get_dim2(), 3);
}

TEST(MarrayConstruction, NegativeOrOverflowingCountFailsLikeAnInvalidAllocation) {
  EXPECT_THROW(DTensor2(-1, 3), std::bad_array_new_length);
  // The product is 1.6e13, far beyond a 32-bit int. It must be caught as too large, since a
  // wrapped product could pass for a small valid count.
  EXPECT_THROW(DTensor4(2000, 2000, 2000, 2000, 0.0), std::bad_array_new_length);
}

TEST(MarrayCopy, CopyIsDeepAndKeepsShape) {
  DTensor2 a(4, 5, 1.0);  // larger than the inline capacity: a heap buffer
  a(3, 4) = 9.0;
  DTensor2 b(a);
  b(0, 0) = -1.0;
  EXPECT_EQ(a(0, 0), 1.0);
  EXPECT_EQ(b(3, 4), 9.0);
  EXPECT_EQ(b.get_dim1(), 4);
  EXPECT_EQ(b.get_dim2(), 5);
  EXPECT_NE(a.data(), b.data());
  DTensor2 empty;
  DTensor2 c(empty);
  EXPECT_EQ(c.get_size(), 0);
  EXPECT_EQ(c.data(), nullptr);
}

// The element count alone decides whether the buffer stays: 6 * 6 and 4 * 9 are both 36, so the
// pointer is unchanged while shape and strides are replaced.
TEST(MarrayAssign, TakesOverShapeAndReusesBufferOfEqualCount) {
  DTensor2 big(6, 6, 0.0);
  const double* before = big.data();
  DTensor2 other(4, 9, 3.0);  // same count, other shape
  big = other;
  EXPECT_EQ(big.data(), before);
  EXPECT_EQ(big.get_dim1(), 4);
  EXPECT_EQ(big.get_dim2(), 9);
  EXPECT_EQ(big(3, 8), 3.0);

  DTensor2 m(3, 3, 1.0);
  DTensor2 column(9, 1, 2.0);
  m = column;
  EXPECT_EQ(m.get_dim1(), 9);
  EXPECT_EQ(m.get_dim2(), 1);
  EXPECT_EQ(m(8, 0), 2.0);
  // The stride must follow the new shape. With the 3 left from the 3x3 array, m(8,0) would read
  // position 24 of a 9-element buffer.
  EXPECT_EQ(m.get_stride(0), 1);
}

TEST(MarrayAssign, DifferentCountTakesNewBufferAndEmptySourceEmpties) {
  DTensor1 v(3, 1.0);
  DTensor1 w(20, 4.0);
  v = w;
  EXPECT_EQ(v.get_size(), 20);
  EXPECT_EQ(v(19), 4.0);
  v = DTensor1();
  EXPECT_EQ(v.get_size(), 0);
  EXPECT_EQ(v.get_dim1(), 0);
  EXPECT_EQ(v.data(), nullptr);
  v = w;  // an empty array takes a buffer again
  EXPECT_EQ(v(7), 4.0);
  // Assigning an array to itself must leave its values intact, so the buffer can't be given up
  // before the source has been read.
  DTensor1& self = v;
  v = self;
  EXPECT_EQ(v.get_size(), 20);
  EXPECT_EQ(v(19), 4.0);
}

// The 25 elements of big sit on the heap, so a move hands over the block and the pointer stays the
// same. Nine elements live inside the object and can't be handed over; their values go into the
// target's own storage, and target stops using its 49-element buffer.
TEST(MarrayAssign, MovedFromArrayIsEmptyAndTargetOwnsTheValues) {
  DTensor2 big(5, 5, 2.0);
  const double* block = big.data();
  DTensor2 moved(std::move(big));
  EXPECT_EQ(moved.data(), block);
  EXPECT_EQ(big.get_size(), 0);
  DTensor2 small(3, 3, 1.0);
  DTensor2 target(7, 7, 0.0);
  target = std::move(small);
  EXPECT_TRUE(stored_inside(target));
  EXPECT_EQ(target.get_dim1(), 3);
  EXPECT_EQ(target(2, 2), 1.0);
}

TEST(MarrayArithmetic, ScaleAndAddInPlace) {
  // 1.5 * 2 + 0.25 = 3.25 is exact in binary, so plain equality is right here.
  DTensor4 a(2, 2, 2, 2, 1.5);
  DTensor4 b(2, 2, 2, 2, 0.25);
  a *= 2.0;
  a += b;
  for (int n = 0; n < 16; ++n) EXPECT_EQ(a.data()[n], 3.25);
  a *= 0.0;
  for (int n = 0; n < 16; ++n) EXPECT_EQ(a.data()[n], 0.0);
}

TEST(MarrayStorage, ThreeSizedTensorsNeverTouchTheHeap) {
  Index<'i'> i; Index<'j'> j; Index<'k'> k; Index<'l'> l;
  // Anything that allocates between this reading and the next fails the test, so code added to the
  // block must stay off the heap too.
  const long before = tensors_test::allocations();
  {
    DTensor1 v(3, 1.0);
    DTensor2 s(3, 3, 1.0);
    DTensor3 t(3, 3, 3, 1.0);
    DTensor4 e(3, 3, 3, 3, 1.0);
    DTensor4 f(e);
    DTensor2 d(s);
    f = e;
    d = s;
    DTensor4 g(std::move(f));
    // With all ones on the right, the double contraction gives 9 and the second term 0.5 * 3, so
    // each element of s becomes 10.5.
    s(i, j) = e(i, j, k, l) * d(k, l) + 0.5 * (d(i, k) * d(j, k));
    g(i, j, k, l) = e(i, j, k, l) - d(i, k) * d(j, l) / 3.0;
    const double w = s(i, j) * d(i, j);
    EXPECT_GT(w, 0.0);
    DTensor2 jacobian(3, 3, "identity");
    // A unit diagonal with one entry above it gives determinant 1 and an inverse with -0.5 in that
    // place. The last equation is simply x2 = 1.
    jacobian(0, 1) = 0.5;
    const DTensor2 inverse = jacobian.Inv();
    EXPECT_EQ(jacobian.compute_Determinant(), 1.0);
    EXPECT_EQ(inverse(0, 1), -0.5);
    EXPECT_EQ(jacobian.SolvebyGaussElim(v)(2), 1.0);
    EXPECT_TRUE(stored_inside(v) && stored_inside(s) && stored_inside(t) && stored_inside(e) && stored_inside(g));
  }
  EXPECT_EQ(tensors_test::allocations(), before);
  { DTensor2 big(4, 4, 0.0); }  // the counter does see allocations
  // Exactly one more: a 16-element array takes a single buffer and nothing else from the heap.
  EXPECT_EQ(tensors_test::allocations(), before + 1);
}

// Printing ------------------------------------------------------------------

// The columns are written in digits of their own; the stream is given back
// with the precision it had (a print after it keeps its own digits).
TEST(MarrayPrint, RankTwoFormatAndPrecisionGivenBack) {
  DTensor2 m(2, 2, 0.0);
  m(0, 0) = 1.0;
  m(0, 1) = 2.5;
  m(1, 0) = -3.0;
  m(1, 1) = 1.0 / 3.0;
  std::ostringstream os;
  os << m;
  EXPECT_EQ(os.str(),
            "MArray2[2,2] = \n\t[ \n"
            "         1        2.5 \n"
            "        -3    0.33333 \n"
            "\t]\n");
  // Clearing the text leaves the stream's format settings alone, so the next print shows whether
  // the precision is back at the default six digits.
  os.str("");
  os << 3.14159265;
  EXPECT_EQ(os.str(), "3.14159");
  os.str("");
  // The matrix must still print 0.33333 under this setting, and the number after it must use all
  // nine digits.
  os.precision(9);
  os << m << 3.14159265;
  EXPECT_NE(os.str().find("0.33333 "), std::string::npos);
  EXPECT_NE(os.str().find("\t]\n3.14159265"), std::string::npos);
}

// The heading and the closing bracket are written even when there are no rows between them.
TEST(MarrayPrint, RankTwoWithNoRows) {
  std::ostringstream os;
  os << DTensor2(0, 3, 0.0);
  EXPECT_EQ(os.str(), "MArray2[0,3] = \n\t[ \n\t]\n");
}

TEST(MarrayPrint, RankOneBreaksLinesAfterEveryTenthValue) {
  // The break after each tenth value comes on top of the newline that ends the list. Ten values
  // therefore leave an empty line, and no values leave just the newline.
  struct Case {
    int size;
    std::string body;
  };
  const std::string ten = "       1        1        1        1        1        1        1        1        1        1 \n";
  const Case cases[] = {
      {0, "\n"},
      {3, "       1        1        1 \n"},
      {10, ten + "\n"},
      {25, ten + ten + "       1        1        1        1        1 \n"},
  };
  for (const Case& c : cases) {
    std::ostringstream os;
    os << DTensor1(c.size, 1.0);
    EXPECT_EQ(os.str(), "MArray1[" + std::to_string(c.size) + "] = \n\t[ \n" + c.body + "\t]\n") << c.size;
  }
}

TEST(MarrayPrint, RankOneOfIntegers) {
  Marray<int, 1> v(2, 7);
  std::ostringstream os;
  os << v;
  EXPECT_EQ(os.str(), "MArray1[2] = \n\t[ \n       7        7 \n\t]\n");
}

// Each pair of leading indices opens its own block, and the bracket opened in the heading stays
// open at the end.
TEST(MarrayPrint, RankFourBlocksPerLeadingPairWithoutClosingLine) {
  DTensor4 q(1, 2, 2, 2, 0.0);
  // Adding 0.125 keeps the values exact and distinct, so the text shows the order: block (0,1)
  // starts at flat element 4.
  for (int n = 0; n < 8; ++n) q.data()[n] = n + 0.125;
  std::ostringstream os;
  os << q;
  EXPECT_EQ(os.str(),
            "MArray4[1,2,2,2] = \n\t[ \n"
            "index(0,0)\n\t[\n"
            "   0.125    1.125 \n"
            "   2.125    3.125 \n"
            "\t]\n"
            "index(0,1)\n\t[\n"
            "   4.125    5.125 \n"
            "   6.125    7.125 \n"
            "\t]\n");
}

}  // namespace
