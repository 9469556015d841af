// Determinant, inverse and linear solve of a square two-index array, each by its own
// Gaussian elimination with scaled partial pivoting on a working copy. Rows of the
// working copy are addressed through a permutation and never moved.

#include <cassert>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>

#include "tensors/ltensor/Marray/Marray.h"

namespace ltensor::rank2 {

namespace {

// Working vector of one call: on the stack for the usual small sizes.
template <class T>
class Work {
 public:
  explicit Work(int n) : p_(small_) {
    if (n > kSmall) {
      big_ = std::make_unique<T[]>(n);
      p_ = big_.get();
    }
  }
  T& operator[](int i) { return p_[i]; }

 private:
  static constexpr int kSmall = 32;
  T small_[kSmall];
  std::unique_ptr<T[]> big_;
  T* p_;
};

// Scaled partial pivoting: the position among k..N-1 whose row has the largest
// |W(p(r),k)| / s(p(r)), the earliest on ties; that ratio is left in `largest`.
int choose_pivot(const DTensor2& W, Work<double>& s, Work<int>& p, int k, double& largest) {
  const int N = W.get_dim1();
  int chosen = k;
  largest = std::fabs(W(p[k], k)) / s[p[k]];
  for (int r = k + 1; r < N; ++r) {
    const double ratio = std::fabs(W(p[r], k)) / s[p[r]];
    if (ratio > largest) {
      largest = ratio;
      chosen = r;
    }
  }
  return chosen;
}

// Forward elimination shared by the determinant and the inverse. Fills the row
// scales s and the permutation p, reduces W to its upper triangle in pivot order
// (the multipliers take the place of the eliminated entries) and applies the same
// row operations to E when given. Returns false, without finishing, on a row of
// zeros or a zero pivot.
bool eliminate(DTensor2& W, Work<double>& s, Work<int>& p, double& sign, DTensor2* E) {
  const int N = W.get_dim1();
  for (int i = 0; i < N; ++i) {
    s[i] = 0.0;
    for (int j = 0; j < N; ++j)
      if (std::fabs(W(i, j)) > s[i]) s[i] = std::fabs(W(i, j));
    if (!(s[i] > 0)) return false;
  }
  for (int i = 0; i < N; ++i) p[i] = i;
  sign = 1.0;
  for (int k = 0; k + 1 < N; ++k) {
    double largest = 0.0;
    const int chosen = choose_pivot(W, s, p, k, largest);
    if (chosen != k) {
      std::swap(p[k], p[chosen]);
      sign = -sign;
    }
    const double v = W(p[k], k);
    if (!(std::fabs(v) > 0)) return false;
    for (int r = k + 1; r < N; ++r) {
      const double f = W(p[r], k) / v;
      for (int j = k + 1; j < N; ++j) W(p[r], j) = W(p[r], j) - f * W(p[k], j);
      W(p[r], k) = f;
      if (E != nullptr)
        for (int j = 0; j < N; ++j) (*E)(p[r], j) = (*E)(p[r], j) - f * (*E)(p[k], j);
    }
  }
  return true;
}

double pivot_product(const DTensor2& W, Work<int>& p, double sign) {
  double det = sign;
  for (int k = 0; k < W.get_dim1(); ++k) det = det * W(p[k], k);
  return det;
}

void warn_not_invertible(double det) {
  std::cout << "WARNING: matrix is not invertible, determinant = " << det << std::endl;
}

// True when some pivot is negligible against the scale of the matrix around it: its
// row's largest magnitude times the largest magnitude of its column among the
// row-scaled rows. The test does not change when rows or columns are scaled, so a
// well-conditioned matrix of tiny or huge entries is inverted, while a matrix that
// is singular up to rounding is not.
bool has_negligible_pivot(const DTensor2& A, const DTensor2& W, Work<double>& s, Work<int>& p) {
  const int N = A.get_dim1();
  const double tolerance = N * std::numeric_limits<double>::epsilon();
  for (int k = 0; k < N; ++k) {
    double column = 0.0;
    for (int i = 0; i < N; ++i) {
      const double x = std::fabs(A(i, k)) / s[i];
      if (x > column) column = x;
    }
    if (!(std::fabs(W(p[k], k)) > tolerance * s[p[k]] * column)) return true;
  }
  return false;
}

}  // namespace

double determinant(const DTensor2& a) {
  const int N = a.get_dim1();
  assert(N == (a).get_dim2());
  DTensor2 W(a);
  Work<double> s(N);
  Work<int> p(N);
  double sign = 1.0;
  if (!eliminate(W, s, p, sign, nullptr)) return 0.0;
  return pivot_product(W, p, sign);
}

DTensor2 inverse(const DTensor2& a, double* det, bool* singular) {
  const int N = a.get_dim1();
  assert(N == (a).get_dim2());
  DTensor2 X(N, N, 0.0);
  DTensor2 W(a);
  DTensor2 E(N, N, 0.0);
  for (int i = 0; i < N; ++i) E(i, i) = 1.0;
  Work<double> s(N);
  Work<int> p(N);
  double sign = 1.0;
  if (!eliminate(W, s, p, sign, &E)) {
    if (det != nullptr) *det = 0.0;
    if (singular != nullptr) *singular = true;
    warn_not_invertible(0.0);
    return X;
  }
  const double d = pivot_product(W, p, sign);
  if (det != nullptr) *det = d;
  if (has_negligible_pivot(a, W, s, p)) {
    if (singular != nullptr) *singular = true;
    warn_not_invertible(d);
    return X;
  }
  // Back substitution U X = E column by column, subtracting each product in turn.
  for (int c = 0; c < N; ++c) {
    X(N - 1, c) = E(p[N - 1], c) / W(p[N - 1], N - 1);
    for (int i = N - 2; i >= 0; --i) {
      double t = E(p[i], c);
      for (int m = i + 1; m < N; ++m) t = t - W(p[i], m) * X(m, c);
      X(i, c) = t / W(p[i], i);
    }
  }
  return X;
}

DTensor1 solve(const DTensor2& a, const DTensor1& rhs, bool* singular) {
  const int N = a.get_dim1();
  assert(N == (a).get_dim2());
  DTensor1 x(N, 0.0);
  DTensor2 W(a);
  Work<double> b(N);
  Work<double> s(N);
  Work<int> p(N);
  for (int i = 0; i < N; ++i) {
    b[i] = rhs.data()[i];
    p[i] = i;
  }
  auto fail = [&] {
    std::cout << "WARNING: matrix is not invertible linear system can not be solved" << std::endl;
    if (singular != nullptr) *singular = true;
    return x;
  };
  for (int i = 0; i < N; ++i) {
    s[i] = std::fabs(W(i, 0));
    for (int j = 1; j < N; ++j)
      if (std::fabs(W(i, j)) > s[i]) s[i] = std::fabs(W(i, j));
    if (s[i] == 0.0) return fail();
  }
  for (int k = 0; k < N; ++k) {
    if (k < N - 1) {
      double largest = 0.0;
      const int chosen = choose_pivot(W, s, p, k, largest);
      if (largest == 0.0) return fail();
      std::swap(p[k], p[chosen]);
    } else if (std::fabs(W(p[k], k)) / s[p[k]] == 0.0) {
      return fail();
    }
    for (int r = k + 1; r < N; ++r) {
      const double f = W(p[r], k) / W(p[k], k);
      for (int j = k; j < N; ++j) W(p[r], j) = W(p[r], j) - f * W(p[k], j);
      b[p[r]] = b[p[r]] - f * b[p[k]];
    }
  }
  // Back substitution: the products are summed first, then subtracted once.
  for (int i = N - 1; i >= 0; --i) {
    double t = 0.0;
    for (int m = i + 1; m < N; ++m) t = t + b[p[m]] * W(p[i], m);
    b[p[i]] = (b[p[i]] - t) / W(p[i], i);
  }
  for (int i = 0; i < N; ++i) x(i) = b[p[i]];
  return x;
}

}  // namespace ltensor::rank2
