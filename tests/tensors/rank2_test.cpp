// Determinant, inverse and linear solve of square two-index arrays.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "tensors/ltensor/LTensor.h"

namespace {

// Fills the array through data() in row-major order. The list must hold no more than rows * cols
// numbers; a shorter one leaves the remaining entries at zero.
DTensor2 matrix(int rows, int cols, std::initializer_list<double> entries) {
  DTensor2 m(rows, cols, 0.0);
  int t = 0;
  for (double x : entries) m.data()[t++] = x;
  return m;
}

DTensor2 diagonal(int n, double x) {
  DTensor2 m(n, n, 0.0);
  for (int i = 0; i < n; ++i) m(i, i) = x;
  return m;
}

// A well-conditioned n x n matrix: diagonally dominant with mixed entries.
DTensor2 dominant(int n) {
  // The diagonal is 2n, while the other n - 1 entries of a row are sines of size at most 1, so the
  // diagonal outweighs them at every n and the matrix is invertible.
  DTensor2 m(n, n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) m(i, j) = i == j ? 2.0 * n : std::sin(1.0 + i * n + j);
  return m;
}

// Largest |(A X - I)(i,j)|.
double identity_defect(const DTensor2& A, const DTensor2& X) {
  double worst = 0.0;
  for (int i = 0; i < A.get_dim1(); ++i)
    for (int j = 0; j < A.get_dim1(); ++j) {
      // One entry of the product A X, compared below with 1 on the diagonal and 0 elsewhere.
      double s = 0.0;
      for (int k = 0; k < A.get_dim1(); ++k) s += A(i, k) * X(k, j);
      worst = std::fmax(worst, std::fabs(s - (i == j ? 1.0 : 0.0)));
    }
  return worst;
}

TEST(Determinant, KnownValues) {
  // In the pivoting case the rows are judged relative to their largest entry: 1/1000 against 2/2,
  // so the second row leads. Elimination leaves 1000 - 0.5 * 1 = 999.5, and the one swap turns the
  // sign: -(2 * 999.5) = -1999. The reversed identity needs two swaps, so its determinant stays
  // +1.
  const struct {
    const char* name;
    DTensor2 a;
    double det;
  } cases[] = {
      {"exchange", matrix(2, 2, {0, 1, 1, 0}), -1.0},
      {"diagonal", matrix(2, 2, {2, 0, 0, 3}), 6.0},
      {"scaled pivoting picks the second row", matrix(2, 2, {1, 1000, 2, 1}), -1999.0},
      {"tridiagonal", matrix(3, 3, {2, -1, 0, -1, 2, -1, 0, -1, 2}), 4.0},
      {"reversed rows of the 4x4 identity", matrix(4, 4, {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}), 1.0},
      {"row of zeros", matrix(3, 3, {1, 2, 3, 0, 0, 0, 4, 5, 6}), 0.0},
      {"zero pivot in the second step", matrix(3, 3, {1, 2, 3, 2, 4, 7, 1, 2, 5}), 0.0},
      {"tiny diagonal", diagonal(3, 1e-10), 1e-30},
      {"empty", DTensor2(0, 0), 1.0},
  };
  for (const auto& c : cases) {
    // Taken before the call, so that the loop below can show that computing the determinant leaves
    // the matrix unchanged.
    const DTensor2 before = c.a;
    // The bound is purely relative. An expected 0 must be met exactly, and the 1e-30 of the tiny
    // diagonal cannot be passed off as 0. The empty matrix has determinant 1, the empty product.
    EXPECT_NEAR(c.a.compute_Determinant(), c.det, 1e-14 * std::fabs(c.det)) << c.name;
    for (int t = 0; t < c.a.get_size(); ++t) EXPECT_EQ(c.a.data()[t], before.data()[t]) << c.name;
  }
}

TEST(Inverse, KnownInverses) {
  const struct {
    const char* name;
    DTensor2 a;
    DTensor2 inverse;
  } cases[] = {
      {"2x2", matrix(2, 2, {4, 7, 2, 6}), matrix(2, 2, {0.6, -0.7, -0.2, 0.4})},
      {"tridiagonal", matrix(3, 3, {2, -1, 0, -1, 2, -1, 0, -1, 2}),
       matrix(3, 3, {0.75, 0.5, 0.25, 0.5, 1.0, 0.5, 0.25, 0.5, 0.75})},
      {"needs pivoting", matrix(3, 3, {0, 2, 0, 0, 0, 4, 5, 0, 0}),
       matrix(3, 3, {0, 0, 0.2, 0.5, 0, 0, 0, 0.25, 0})},
      // Well-conditioned matrices of tiny entries, or with rows or columns of very
      // different scales, are invertible whatever the size of their determinant.
      {"tiny diagonal", diagonal(3, 1e-10), diagonal(3, 1e10)},
      {"rows of different scales", matrix(2, 2, {1e-20, 1e-20, 1, 2}), matrix(2, 2, {2e20, -1, -1e20, 1})},
      {"columns of different scales", matrix(2, 2, {1, 1e-20, 1, 2e-20}), matrix(2, 2, {2, -1, -1e20, 1e20})},
  };
  for (const auto& c : cases) {
    // Output is captured to show that an invertible matrix prints no warning.
    testing::internal::CaptureStdout();
    bool singular = false;
    double det = 0.0;
    const DTensor2 x = c.a.Inv(&det, &singular);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
    EXPECT_FALSE(singular) << c.name;
    // The determinant handed back by Inv() must agree with compute_Determinant() to a few units in
    // the last place.
    EXPECT_NEAR(det, c.a.compute_Determinant(), 1e-15 * std::fabs(det)) << c.name;
    ASSERT_EQ(x.get_dim1(), c.a.get_dim1());
    ASSERT_EQ(x.get_dim2(), c.a.get_dim1());
    // Each entry is held to its own size, as entries of one inverse range from 1 to 2e20. The
    // added 1e-300 leaves expected zeros practically no room.
    for (int t = 0; t < x.get_size(); ++t)
      EXPECT_NEAR(x.data()[t], c.inverse.data()[t], 1e-14 * std::fabs(c.inverse.data()[t]) + 1e-300)
          << c.name << " entry " << t;
  }
}

TEST(Inverse, LargerMatricesAndScaling) {
  for (int n : {6, 19, 40}) {  // 40 goes past the on-stack working storage
    const DTensor2 a = dominant(n);
    // Called without arguments: the determinant and the flag are optional outputs.
    EXPECT_LT(identity_defect(a, a.Inv()), 1e-13) << n;
  }
  // Scaling the matrix by c scales the inverse by 1/c, also for tiny c.
  const DTensor2 a = dominant(5);
  const DTensor2 x = a.Inv();
  DTensor2 small = a;
  // For a 5x5 matrix this multiplies the determinant by 1e-60, so a singularity test based on the
  // determinant's absolute size would wrongly reject it.
  small *= 1e-12;
  const DTensor2 y = small.Inv();
  for (int t = 0; t < 25; ++t) EXPECT_NEAR(y.data()[t] * 1e-12, x.data()[t], 1e-14) << t;
}

// On a singular matrix Inv() still returns an array of the usual size, filled with zeros, so a
// caller has to look at the flag to tell failure from a result.
TEST(Inverse, SingularMatricesGiveZerosTheWarningAndTheFlag) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    DTensor2 a;
    // True where elimination meets an exact zero. With rows such as 1..9 rounding may leave a tiny
    // nonzero determinant, so only the start of the warning is compared there.
    bool exact_zero_determinant;
  } cases[] = {
      {"row of zeros", matrix(3, 3, {1, 2, 3, 0, 0, 0, 4, 5, 6}), true},
      {"all zeros", DTensor2(2, 2, 0.0), true},
      {"zero pivot in the second step", matrix(3, 3, {1, 2, 3, 2, 4, 7, 1, 2, 5}), true},
      {"dependent rows up to rounding", matrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), false},
      {"dependent rows of tiny entries", matrix(2, 2, {1e-40, 3e-40, 2e-40, 6e-40}), false},
      {"not a number", matrix(2, 2, {1, nan, 0, 1}), false},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    bool singular = false;
    // Starts at 1 so that a determinant of 0 below must have been written by the call.
    double det = 1.0;
    const DTensor2 x = c.a.Inv(&det, &singular);
    const std::string out = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // output begins with the warning.
    EXPECT_EQ(out.rfind("WARNING: matrix is not invertible, determinant = ", 0), 0u) << c.name << ": " << out;
    EXPECT_EQ(out.back(), '\n') << c.name;
    EXPECT_TRUE(singular) << c.name;
    if (c.exact_zero_determinant) {
      EXPECT_EQ(det, 0.0) << c.name;
      EXPECT_EQ(out, "WARNING: matrix is not invertible, determinant = 0\n") << c.name;
    }
    ASSERT_EQ(x.get_dim1(), c.a.get_dim1());
    // Holds for the matrix with a NaN too: none of it may reach the result, since NaN equals
    // nothing.
    for (int t = 0; t < x.get_size(); ++t) EXPECT_EQ(x.data()[t], 0.0) << c.name;
  }
}

TEST(Inverse, EmptyMatrix) {
  // Starts at 0, so the 1 expected below must come from the call.
  double det = 0.0;
  const DTensor2 x = DTensor2(0, 0).Inv(&det);
  EXPECT_EQ(x.get_size(), 0);
  EXPECT_EQ(det, 1.0);
}

TEST(Solve, KnownSolutions) {
  const struct {
    const char* name;
    DTensor2 a;
    std::initializer_list<double> x;
  } cases[] = {
      {"tridiagonal", matrix(3, 3, {2, -1, 0, -1, 2, -1, 0, -1, 2}), {1, -2, 3}},
      {"needs pivoting", matrix(3, 3, {0, 2, 1, 1, 0, 4, 5, 1, 0}), {0.5, 4, -1}},
      {"tiny diagonal", diagonal(3, 1e-10), {1, 2, 3}},
      {"scaled pivoting", matrix(2, 2, {1, 1000, 2, 1}), {-3, 7}},
  };
  for (const auto& c : cases) {
    const int n = c.a.get_dim1();
    // The right-hand side is two longer than the system, and its 99s would upset the result if
    // they were read.
    DTensor1 want(n), rhs(n + 2, 99.0);  // values past the first n are not used
    int t = 0;
    for (double v : c.x) want(t++) = v;
    // The right-hand side is computed from the chosen solution, so the exact answer is known in
    // advance.
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += c.a(i, k) * want(k);
      rhs(i) = s;
    }
    // As success does not clear the flag, a caller must set it to false before the call.
    bool singular = true;  // left as it is on success
    testing::internal::CaptureStdout();
    const DTensor1 x = c.a.SolvebyGaussElim(rhs, &singular);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
    EXPECT_TRUE(singular) << c.name;
    ASSERT_EQ(x.get_dim1(), n);
    // A purely relative bound works because no wanted value is zero.
    for (int i = 0; i < n; ++i) EXPECT_NEAR(x(i), want(i), 1e-13 * std::fabs(want(i))) << c.name << " " << i;
  }
}

TEST(Solve, SingularSystemsGiveZerosTheWarningAndTheFlag) {
  for (const DTensor2& a : {matrix(3, 3, {1, 2, 3, 0, 0, 0, 4, 5, 6}), matrix(3, 3, {1, 2, 3, 2, 4, 7, 1, 2, 5}),
                            matrix(2, 2, {1, 2, 0, 0})}) {
    bool singular = false;
    testing::internal::CaptureStdout();
    const DTensor1 x = a.SolvebyGaussElim(DTensor1(a.get_dim1(), 1.0), &singular);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: matrix is not invertible linear system can not be solved\n");
    EXPECT_TRUE(singular);
    for (int i = 0; i < x.get_dim1(); ++i) EXPECT_EQ(x(i), 0.0);
  }
  // An empty system is no error: it gives an empty solution.
  EXPECT_EQ(DTensor2(0, 0).SolvebyGaussElim(DTensor1()).get_size(), 0);
}

}  // namespace
