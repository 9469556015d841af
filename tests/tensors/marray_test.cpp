#include <gtest/gtest.h>

#include "tensors/ltensor/LTensor.h"

TEST(Smoke, Builds) {
  Index<'i'> i; Index<'j'> j; Index<'k'> k; Index<'l'> l;
  DTensor2 A(3, 3, 1.0), B(3, 3, 2.0), C(3, 3, 0.0);
  DTensor4 E(3, 3, 3, 3, 1.0);
  C(i, j) = A(i, k) * B(k, j);
  EXPECT_DOUBLE_EQ(C(0, 0), 6.0);
  C(i, j) = E(i, j, k, l) * A(k, l) * 0.5;
  EXPECT_DOUBLE_EQ(C(1, 2), 4.5);
  double s = A(i, j) * B(i, j);
  EXPECT_DOUBLE_EQ(s, 18.0);
  C(i, j) = A(j, i) + B(i, j);
  C(i, j) += 2.0 * A(i, j);
  EXPECT_DOUBLE_EQ(C(0, 1), 5.0);
}
