#pragma once

#include <initializer_list>
#include <iosfwd>
#include <string>

#include "tensors/ltensor/Expr/Expr.h"
#include "tensors/ltensor/Expr/Index.h"
#include "tensors/ltensor/Marray/TinyArray_base.h"

// A dense array of rank R (1 to 4), row-major (the last index runs fastest), with
// 0-based element access without checks. Called with integers it gives an element;
// called with index letters it gives an index-notation expression (see Expr.h).
template <class T, int R, class Base = TinyArray_base<T, R>>
class Marray;

namespace ltensor::rank2 {
// Square two-index operations, by Gaussian elimination with scaled partial pivoting
// on a working copy (Marray_rank2.cpp).
double determinant(const Marray<double, 2>& a);
Marray<double, 2> inverse(const Marray<double, 2>& a, double* det, bool* singular);
Marray<double, 1> solve(const Marray<double, 2>& a, const Marray<double, 1>& rhs, bool* singular);
}  // namespace ltensor::rank2

namespace ltensor {
// The message of the (rows, columns, text) constructor for a text other than "identity".
void report_unknown_kind(const std::string& kind);
}  // namespace ltensor

template <class T, int R, class Base>
class Marray : public Base {
 public:
  Marray() = default;

  explicit Marray(long d, T value = T()) requires(R == 1) { build({d}, value); }
  Marray(long d1, long d2) requires(R == 2) { build({d1, d2}, T(0.0)); }
  Marray(long d1, long d2, T value) requires(R == 2) { build({d1, d2}, value); }
  // "identity" gives ones on the leading diagonal and zeros elsewhere (the array may
  // be rectangular); any other text is reported and gives a zero array.
  Marray(long d1, long d2, const std::string& kind) requires(R == 2);
  Marray(long d1, long d2, long d3, T value = T()) requires(R == 3) { build({d1, d2, d3}, value); }
  Marray(long d1, long d2, long d3, long d4, T value = T()) requires(R == 4) {
    build({d1, d2, d3, d4}, value);
  }

  LTENSOR_INLINE T& operator()(int i) requires(R == 1) { return this->data_[i * this->stride_[0]]; }
  LTENSOR_INLINE const T& operator()(int i) const requires(R == 1) { return this->data_[i * this->stride_[0]]; }
  LTENSOR_INLINE T& operator()(int i, int j) requires(R == 2) { return this->data_[at(i, j)]; }
  LTENSOR_INLINE const T& operator()(int i, int j) const requires(R == 2) { return this->data_[at(i, j)]; }
  LTENSOR_INLINE T& operator()(int i, int j, int k) requires(R == 3) { return this->data_[at(i, j, k)]; }
  LTENSOR_INLINE const T& operator()(int i, int j, int k) const requires(R == 3) { return this->data_[at(i, j, k)]; }
  LTENSOR_INLINE T& operator()(int i, int j, int k, int l) requires(R == 4) { return this->data_[at(i, j, k, l)]; }
  LTENSOR_INLINE const T& operator()(int i, int j, int k, int l) const requires(R == 4) {
    return this->data_[at(i, j, k, l)];
  }

  // Index-notation bindings. The array is referred to, not copied: the expression
  // must be used within the statement that builds it.
  template <char A, int NA>
  auto operator()(Index<A, NA>) requires(R == 1) {
    return ltensor::bind<Marray, A>(*this);
  }
  template <char A, int NA>
  auto operator()(Index<A, NA>) const requires(R == 1) {
    return ltensor::bind<const Marray, A>(*this);
  }
  // A(i,j); with the same letter twice, A(i,i) is the trace: a double summed from
  // 0.0 over the first dimension.
  template <char A, int NA, char B, int NB>
  auto operator()(Index<A, NA>, Index<B, NB>) requires(R == 2) {
    if constexpr (A == B) return trace();
    else return ltensor::bind<Marray, A, B>(*this);
  }
  template <char A, int NA, char B, int NB>
  auto operator()(Index<A, NA>, Index<B, NB>) const requires(R == 2) {
    if constexpr (A == B) return trace();
    else return ltensor::bind<const Marray, A, B>(*this);
  }
  template <char A, int NA, char B, int NB, char C, int NC>
  auto operator()(Index<A, NA>, Index<B, NB>, Index<C, NC>) requires(R == 3) {
    return ltensor::bind<Marray, A, B, C>(*this);
  }
  template <char A, int NA, char B, int NB, char C, int NC>
  auto operator()(Index<A, NA>, Index<B, NB>, Index<C, NC>) const requires(R == 3) {
    return ltensor::bind<const Marray, A, B, C>(*this);
  }
  template <char A, int NA, char B, int NB, char C, int NC, char D, int ND>
  auto operator()(Index<A, NA>, Index<B, NB>, Index<C, NC>, Index<D, ND>) requires(R == 4) {
    return ltensor::bind<Marray, A, B, C, D>(*this);
  }
  template <char A, int NA, char B, int NB, char C, int NC, char D, int ND>
  auto operator()(Index<A, NA>, Index<B, NB>, Index<C, NC>, Index<D, ND>) const requires(R == 4) {
    return ltensor::bind<const Marray, A, B, C, D>(*this);
  }

  // Every element times u (u = 0 clears the array).
  Marray& operator*=(T u) {
    for (int n = 0; n < this->size_; ++n) this->data_[n] *= u;
    return *this;
  }
  // Element by element addition of an array of the same dimensions.
  Marray& operator+=(const Marray& o) {
    for (int n = 0; n < this->size_; ++n) this->data_[n] += o.data_[n];
    return *this;
  }

  // Determinant of a square array. The array is not changed.
  double compute_Determinant() const requires(R == 2) { return ltensor::rank2::determinant(*this); }
  // Inverse of a square array. A singular matrix (a zero row, a zero pivot, or a
  // pivot negligible against its row's scale) gives a warning on standard output, a
  // zero array and *singular = true. The determinant is stored in *det when given.
  Marray Inv(double* det = nullptr, bool* singular = nullptr) const requires(R == 2) {
    return ltensor::rank2::inverse(*this, det, singular);
  }
  // Solution x of A x = rhs (the first N values of rhs). A singular system gives a
  // warning on standard output, a zero solution and *singular = true.
  Marray<T, 1> SolvebyGaussElim(const Marray<T, 1>& rhs, bool* singular = nullptr) const requires(R == 2) {
    return ltensor::rank2::solve(*this, rhs, singular);
  }

 private:
  void build(std::initializer_list<long> dims, T value) {
    this->shape_row_major(dims.begin());
    for (int n = 0; n < this->size_; ++n) this->data_[n] = value;
  }
  LTENSOR_INLINE int at(int i, int j) const requires(R == 2) { return i * this->stride_[1] + j * this->stride_[0]; }
  LTENSOR_INLINE int at(int i, int j, int k) const requires(R == 3) {
    return i * this->stride_[2] + j * this->stride_[1] + k * this->stride_[0];
  }
  LTENSOR_INLINE int at(int i, int j, int k, int l) const requires(R == 4) {
    return i * this->stride_[3] + j * this->stride_[2] + k * this->stride_[1] + l * this->stride_[0];
  }
  double trace() const requires(R == 2) {
    double sum = 0.0;
    for (int i = 0; i < this->get_dim(0); ++i) sum += (*this)(i, i);
    return sum;
  }
};

template <class T, int R, class Base>
Marray<T, R, Base>::Marray(long d1, long d2, const std::string& kind) requires(R == 2) {
  build({d1, d2}, T(0.0));
  if (kind == "identity") {
    for (int i = 0; i < this->dim_[0]; ++i)
      for (int j = 0; j < this->dim_[1]; ++j) (*this)(i, j) = i == j ? T(1.0) : T(0.0);
  } else {
    ltensor::report_unknown_kind(kind);
  }
}

// Writes ranks 1, 2 and 4 in the system's listing format (Marray_print.cpp). The
// element precision (4 for ranks 1 and 4, 5 for rank 2) stays set on the stream.
template <class T, int R, class Base>
std::ostream& operator<<(std::ostream& os, const Marray<T, R, Base>& a) requires(R == 1 || R == 2 || R == 4);

// The arrays of the system are instantiated once, in Marray.cpp.
extern template class TinyArray_base<double, 1>;
extern template class TinyArray_base<double, 2>;
extern template class TinyArray_base<double, 3>;
extern template class TinyArray_base<double, 4>;
extern template class TinyArray_base<int, 1>;
extern template class Marray<double, 1>;
extern template class Marray<double, 2>;
extern template class Marray<double, 3>;
extern template class Marray<double, 4>;
extern template class Marray<int, 1>;

using DTensor1 = Marray<double, 1>;
using DTensor2 = Marray<double, 2>;
using DTensor3 = Marray<double, 3>;
using DTensor4 = Marray<double, 4>;
