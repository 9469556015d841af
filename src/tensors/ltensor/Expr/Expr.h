#pragma once

// Index-notation formulas over arrays, evaluated lazily element by element.
//
// Binding an array to index letters, A(i,j), gives an expression; sums, differences,
// scalings, negations and products of expressions give new expressions whose free
// letters are deduced at compile time. In a product every letter that both operands
// carry is summed over. Assigning an expression to an array bound to letters,
// T(i,a,c,j) = ..., evaluates the whole tree once per element of the left array, in
// row-major order, and stores each value at once. No intermediate array is built and
// nothing is allocated; nodes hold arrays by pointer and operands and scalar factors
// by value.
//
// Evaluation rules (they fix the rounding of every formula):
//  - every node applies its operation exactly as the formula is parenthesised;
//    scalar factors are neither folded nor moved, a / u is a division;
//  - a product with summed letters is one running sum from 0.0, adding one product
//    at a time; the summed letter that comes first in the first operand is the
//    outer loop; each summed letter runs over the first operand's dimension;
//  - free letters of a sum are those of its first operand; of a product, the first
//    operand's unsummed letters in order, then the second operand's;
//  - a product that leaves no free letter is a double, computed at once.
//
// Where the operations have names of their own, they are realised here as follows:
// Lij_equals_Rij and Lijkl_equals_Rijkl (and their rank-1, rank-3 and += / -= forms)
// are Expr::operator= on a binding of a writable array; Aij_plus_Bij, Aij_minus_Bij,
// Aijkl_plus_Bijkl and Aijkl_minus_Bijkl are SumNode; Aij_times_u, Aij_divided_u,
// minus_Aij and their rank-4 forms are ScaleNode; Aij_times_Bkl, Aik_contracts_Bkj,
// Aijkl_contracts_Bkl, Aijkl_contracts_Blm, Aijkl_contracts_Bklmn and
// Aij_contracts_Bij (the double) are ProductNode; the transpose Aji_to_Aij and the
// rank-4 reorderings such as Aklij_to_Aijkl are the matching of letters by name,
// done at compile time wherever two operands or the two sides of an assignment
// carry their letters in different orders.

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "tensors/ltensor/Expr/Index.h"

// The evaluation of a formula is a deep chain of tiny calls; it is only fast when
// the whole chain is inlined into the assignment loop.
#define LTENSOR_INLINE [[gnu::always_inline]] inline
#define LTENSOR_INLINE_LAMBDA __attribute__((always_inline))

namespace ltensor {

namespace detail {

template <std::size_t M>
constexpr int position_of(char c, const std::array<char, M>& in) {
  for (std::size_t j = 0; j < M; ++j)
    if (in[j] == c) return static_cast<int>(j);
  return -1;
}

// For each letter of `of`, its position in `in` (-1 when absent).
template <std::size_t N, std::size_t M>
constexpr std::array<int, N> positions(const std::array<char, N>& of, const std::array<char, M>& in) {
  std::array<int, N> r{};
  for (std::size_t i = 0; i < N; ++i) r[i] = position_of(of[i], in);
  return r;
}

template <std::size_t N>
constexpr bool distinct(const std::array<char, N>& a) {
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = i + 1; j < N; ++j)
      if (a[i] == a[j]) return false;
  return true;
}

// True when `map` sends every position to a valid position exactly once.
template <std::size_t N>
constexpr bool is_permutation(const std::array<int, N>& map) {
  for (std::size_t i = 0; i < N; ++i) {
    if (map[i] < 0 || map[i] >= static_cast<int>(N)) return false;
    for (std::size_t j = i + 1; j < N; ++j)
      if (map[i] == map[j]) return false;
  }
  return true;
}

template <std::size_t N>
constexpr bool is_identity(const std::array<int, N>& map) {
  for (std::size_t i = 0; i < N; ++i)
    if (map[i] != static_cast<int>(i)) return false;
  return true;
}

// Calls f(std::integral_constant<int, Q>) for Q = 0 .. N-1, expanded at compile
// time, so that small index arrays are addressed only with constant positions and
// stay in registers.
template <int N, class F>
LTENSOR_INLINE void static_for(F&& f) {
  [&]<int... Q>(std::integer_sequence<int, Q...>) LTENSOR_INLINE_LAMBDA {
    (f(std::integral_constant<int, Q>{}), ...);
  }(std::make_integer_sequence<int, N>{});
}

// How the sums over repeated letters are run: over the dimension read at run time,
// or over a dimension known to be 3 and expanded at compile time. The order of the
// additions is the same in both.
struct AnyDims {};
struct SumsOver3 {};

struct Plus {
  static double apply(double a, double b) { return a + b; }
};
struct Minus {
  static double apply(double a, double b) { return a - b; }
};

}  // namespace detail

// An expression: a node that evaluates one element given the values of its free
// letters, and the free letters L in order. Bound to a writable array, it is also the
// left side of an assignment (=, +=, -=).
template <class Node, char... L>
class Expr {
 public:
  static constexpr int rank = sizeof...(L);
  static constexpr std::array<char, sizeof...(L)> letters{L...};

  explicit Expr(const Node& n) : node_(n) {}
  Expr(const Expr&) = default;

  // The element at the letter values v (v[p] is the value of the p-th free letter).
  template <class Mode = detail::AnyDims>
  LTENSOR_INLINE double eval(const int* v) const {
    return node_.template eval<Mode>(v);
  }
  // True when the expression reads the array whose elements start at p.
  bool reads(const void* p) const { return node_.reads(p); }
  // True when every repeated letter in the expression runs over 3.
  bool sums_over_3() const { return node_.sums_over_3(); }
  // The dimension of the p-th free letter.
  LTENSOR_INLINE int dim(int p) const { return node_.dim(p); }

  Expr& operator=(const Expr& rhs) requires Node::writable {
    assign<Set>(rhs);
    return *this;
  }
  template <class N2, char... L2>
  Expr& operator=(const Expr<N2, L2...>& rhs) requires Node::writable {
    assign<Set>(rhs);
    return *this;
  }
  template <class N2, char... L2>
  Expr& operator+=(const Expr<N2, L2...>& rhs) requires Node::writable {
    assign<Add>(rhs);
    return *this;
  }
  template <class N2, char... L2>
  Expr& operator-=(const Expr<N2, L2...>& rhs) requires Node::writable {
    assign<Subtract>(rhs);
    return *this;
  }

 private:
  struct Set {
    template <class T>
    static void apply(T& x, double v) { x = v; }
  };
  struct Add {
    template <class T>
    static void apply(T& x, double v) { x = x + v; }
  };
  struct Subtract {
    template <class T>
    static void apply(T& x, double v) { x = x - v; }
  };

  // Loops over the left array's own dimensions in row-major order; each element is
  // computed and stored before the next one is evaluated. The right side's letters
  // are matched to the left side's by name, whatever their order. When the right
  // side does not read the left array, the stores are declared free of aliasing so
  // that the compiler may keep operand values in registers across elements.
  template <class Op, class Rhs>
  void assign(const Rhs& rhs) {
    static_assert(Rhs::rank == rank, "both sides of an index assignment need the same free letters");
    static_assert(detail::distinct(letters), "a letter may stand only once on the left side");
    auto& a = *node_.array();
    using T = std::remove_reference_t<decltype(*a.data())>;
    if (rhs.reads(a.data()))
      fill<Op, detail::AnyDims, Rhs, T*>(a, rhs, a.data());
    else if (rhs.sums_over_3())
      fill<Op, detail::SumsOver3, Rhs, T* __restrict>(a, rhs, a.data());
    else
      fill<Op, detail::AnyDims, Rhs, T* __restrict>(a, rhs, a.data());
  }

  template <class Op, class Mode, class Rhs, class Out, class Array>
  static void fill(const Array& a, const Rhs& rhs, Out out) {
    static constexpr auto map = detail::positions(Rhs::letters, letters);
    static_assert(detail::is_permutation(map), "both sides of an index assignment need the same free letters");
    const Rhs r = rhs;  // a local copy whose pointers and strides stay in registers
    int lv[rank];
    int rv[rank];
    int st[rank];
    detail::static_for<rank>([&](auto q) LTENSOR_INLINE_LAMBDA { st[q] = a.get_stride(q); });
    auto store = [&]() LTENSOR_INLINE_LAMBDA {
      int offset = 0;
      detail::static_for<rank>([&](auto q) LTENSOR_INLINE_LAMBDA { offset += lv[q] * st[q]; });
      if constexpr (detail::is_identity(map)) {
        Op::apply(out[offset], r.template eval<Mode>(lv));
      } else {
        detail::static_for<rank>([&](auto p) LTENSOR_INLINE_LAMBDA { rv[p] = lv[map[p]]; });
        Op::apply(out[offset], r.template eval<Mode>(rv));
      }
    };
    if constexpr (rank == 1) {
      for (lv[0] = 0; lv[0] < a.get_dim(0); ++lv[0]) store();
    } else if constexpr (rank == 2) {
      for (lv[0] = 0; lv[0] < a.get_dim(0); ++lv[0])
        for (lv[1] = 0; lv[1] < a.get_dim(1); ++lv[1]) store();
    } else if constexpr (rank == 3) {
      for (lv[0] = 0; lv[0] < a.get_dim(0); ++lv[0])
        for (lv[1] = 0; lv[1] < a.get_dim(1); ++lv[1])
          for (lv[2] = 0; lv[2] < a.get_dim(2); ++lv[2]) store();
    } else {
      static_assert(rank == 4, "arrays have rank 1 to 4");
      for (lv[0] = 0; lv[0] < a.get_dim(0); ++lv[0])
        for (lv[1] = 0; lv[1] < a.get_dim(1); ++lv[1])
          for (lv[2] = 0; lv[2] < a.get_dim(2); ++lv[2])
            for (lv[3] = 0; lv[3] < a.get_dim(3); ++lv[3]) store();
    }
  }

  Node node_;
};

template <class Node, char A, char B>
using Expr2 = Expr<Node, A, B>;
template <class Node, char A, char B, char C, char D>
using Expr4 = Expr<Node, A, B, C, D>;

template <class X>
struct is_expr : std::false_type {};
template <class Node, char... L>
struct is_expr<Expr<Node, L...>> : std::true_type {};
template <class X>
concept IndexExpr = is_expr<X>::value;

// An array bound to letters in call order; it refers to the array without copying
// it. The element pointer and the strides are read once, when the binding is made,
// so that the evaluation loop keeps them in registers.
template <class Array, int R>
class Encapsulate_to_Expr {
 public:
  static constexpr bool writable = !std::is_const_v<Array>;
  explicit Encapsulate_to_Expr(Array& a) : a_(&a), data_(a.data()) {
    detail::static_for<R>([&](auto q) LTENSOR_INLINE_LAMBDA { stride_[q] = a.get_stride(q); });
  }
  template <class Mode>
  LTENSOR_INLINE double eval(const int* v) const {
    int offset = 0;
    detail::static_for<R>([&](auto q) LTENSOR_INLINE_LAMBDA { offset += v[q] * stride_[q]; });
    return data_[offset];
  }
  LTENSOR_INLINE int dim(int p) const { return a_->get_dim(p); }
  Array* array() const { return a_; }
  bool reads(const void* p) const { return data_ == p; }
  bool sums_over_3() const { return true; }

 private:
  Array* a_;
  const std::remove_cvref_t<decltype(*std::declval<Array&>().data())>* data_;
  int stride_[R];
};

template <class Array>
using Encapsulate_to_Expr2 = Encapsulate_to_Expr<Array, 2>;
template <class Array>
using Encapsulate_to_Expr4 = Encapsulate_to_Expr<Array, 4>;

template <class Array, char... L>
Expr<Encapsulate_to_Expr<Array, sizeof...(L)>, L...> bind(Array& a) {
  static_assert(detail::distinct(std::array<char, sizeof...(L)>{L...}),
                "a letter may stand only once in one array binding");
  return Expr<Encapsulate_to_Expr<Array, sizeof...(L)>, L...>(Encapsulate_to_Expr<Array, sizeof...(L)>(a));
}

// Sum or difference of two expressions over the same set of letters; the second
// operand is read with its letters matched to the first's by name.
template <class A, class B, class Op>
class SumNode {
  static constexpr auto map_ = detail::positions(B::letters, A::letters);
  static_assert(A::rank == B::rank && detail::is_permutation(map_),
                "a sum or difference needs the same free letters on both sides");

 public:
  static constexpr bool writable = false;
  SumNode(const A& a, const B& b) : a_(a), b_(b) {}
  template <class Mode>
  LTENSOR_INLINE double eval(const int* v) const {
    if constexpr (detail::is_identity(map_)) {
      return Op::apply(a_.template eval<Mode>(v), b_.template eval<Mode>(v));
    } else {
      int vb[B::rank];
      detail::static_for<B::rank>([&](auto p) LTENSOR_INLINE_LAMBDA { vb[p] = v[map_[p]]; });
      return Op::apply(a_.template eval<Mode>(v), b_.template eval<Mode>(vb));
    }
  }
  LTENSOR_INLINE int dim(int p) const { return a_.dim(p); }
  bool reads(const void* p) const { return a_.reads(p) || b_.reads(p); }
  bool sums_over_3() const { return a_.sums_over_3() && b_.sums_over_3(); }

 private:
  A a_;
  B b_;
};

enum class ScaleKind { times, times_left, divided, negated };

// An expression times or divided by a factor captured by value, or negated.
template <class A, ScaleKind K>
class ScaleNode {
 public:
  static constexpr bool writable = false;
  ScaleNode(const A& a, double u) : a_(a), u_(u) {}
  template <class Mode>
  LTENSOR_INLINE double eval(const int* v) const {
    if constexpr (K == ScaleKind::times) return a_.template eval<Mode>(v) * u_;
    else if constexpr (K == ScaleKind::times_left) return u_ * a_.template eval<Mode>(v);
    else if constexpr (K == ScaleKind::divided) return a_.template eval<Mode>(v) / u_;
    else return -a_.template eval<Mode>(v);
  }
  LTENSOR_INLINE int dim(int p) const { return a_.dim(p); }
  bool reads(const void* p) const { return a_.reads(p); }
  bool sums_over_3() const { return a_.sums_over_3(); }

 private:
  A a_;
  double u_;
};

// Letter bookkeeping of a product of A and B.
template <class A, class B>
struct ProductLetters {
  static constexpr auto in_b = detail::positions(A::letters, B::letters);  // A's letters in B
  static constexpr auto in_a = detail::positions(B::letters, A::letters);  // B's letters in A

  static constexpr int nsum = [] {
    int n = 0;
    for (int x : in_b) n += x >= 0;
    return n;
  }();
  static constexpr int rank = A::rank + B::rank - 2 * nsum;

  // Free letters of the result: A's unsummed letters, then B's.
  static constexpr std::array<char, rank> free = [] {
    std::array<char, rank> f{};
    int n = 0;
    for (int q = 0; q < A::rank; ++q)
      if (in_b[q] < 0) f[n++] = A::letters[q];
    for (int q = 0; q < B::rank; ++q)
      if (in_a[q] < 0) f[n++] = B::letters[q];
    return f;
  }();
  // Position in A and in B of each summed letter, in A's order (outer loop first).
  static constexpr std::array<int, nsum> sum_a = [] {
    std::array<int, nsum> s{};
    int n = 0;
    for (int q = 0; q < A::rank; ++q)
      if (in_b[q] >= 0) s[n++] = q;
    return s;
  }();
  static constexpr std::array<int, nsum> sum_b = [] {
    std::array<int, nsum> s{};
    for (int n = 0; n < nsum; ++n) s[n] = in_b[sum_a[n]];
    return s;
  }();
  // For each position of A and of B: the position of its letter among the result's
  // free letters, or -1 for a summed letter.
  static constexpr std::array<int, A::rank> free_a = detail::positions(A::letters, free);
  static constexpr std::array<int, B::rank> free_b = detail::positions(B::letters, free);
  // For each free letter of the result: its operand (0 for A, 1 for B) and position.
  static constexpr std::array<int, rank> from_b = [] {
    std::array<int, rank> r{};
    for (int p = 0; p < rank; ++p) r[p] = detail::position_of(free[p], A::letters) < 0;
    return r;
  }();
  static constexpr std::array<int, rank> at = [] {
    std::array<int, rank> r{};
    for (int p = 0; p < rank; ++p) {
      int qa = detail::position_of(free[p], A::letters);
      r[p] = qa >= 0 ? qa : detail::position_of(free[p], B::letters);
    }
    return r;
  }();
};

// Product of two expressions: outer product over distinct letters, summation over
// shared ones.
template <class A, class B>
class ProductNode {
  using P = ProductLetters<A, B>;
  static_assert(A::rank == 0 || detail::distinct(A::letters), "repeated letter in an operand");
  static_assert(B::rank == 0 || detail::distinct(B::letters), "repeated letter in an operand");

 public:
  static constexpr bool writable = false;
  ProductNode(const A& a, const B& b) : a_(a), b_(b) {}

  template <class Mode>
  LTENSOR_INLINE double eval(const int* v) const {
    int va[A::rank];
    int vb[B::rank];
    detail::static_for<A::rank>([&](auto q) LTENSOR_INLINE_LAMBDA {
      if constexpr (P::free_a[q] >= 0) va[q] = v[P::free_a[q]];
    });
    detail::static_for<B::rank>([&](auto q) LTENSOR_INLINE_LAMBDA {
      if constexpr (P::free_b[q] >= 0) vb[q] = v[P::free_b[q]];
    });
    if constexpr (P::nsum == 0) {
      return a_.template eval<Mode>(va) * b_.template eval<Mode>(vb);
    } else {
      double sum = 0.0;
      accumulate<Mode, 0>(sum, va, vb);
      return sum;
    }
  }

  LTENSOR_INLINE int dim(int p) const { return P::from_b[p] ? b_.dim(P::at[p]) : a_.dim(P::at[p]); }
  bool reads(const void* p) const { return a_.reads(p) || b_.reads(p); }
  bool sums_over_3() const {
    bool three = a_.sums_over_3() && b_.sums_over_3();
    detail::static_for<P::nsum>([&](auto s) { three = three && a_.dim(P::sum_a[s]) == 3; });
    return three;
  }

 private:
  // One running sum over all summed letters, the first summed letter outermost,
  // each running over the first operand's dimension.
  template <class Mode, int s>
  LTENSOR_INLINE void accumulate(double& sum, int* va, int* vb) const {
    if constexpr (std::is_same_v<Mode, detail::SumsOver3>) {
      detail::static_for<3>([&](auto t) LTENSOR_INLINE_LAMBDA { add_term<Mode, s>(sum, va, vb, t); });
    } else {
      const int n = a_.dim(P::sum_a[s]);
      for (int t = 0; t < n; ++t) add_term<Mode, s>(sum, va, vb, t);
    }
  }

  template <class Mode, int s>
  LTENSOR_INLINE void add_term(double& sum, int* va, int* vb, int t) const {
    va[P::sum_a[s]] = t;
    vb[P::sum_b[s]] = t;
    if constexpr (s + 1 == P::nsum) sum += a_.template eval<Mode>(va) * b_.template eval<Mode>(vb);
    else accumulate<Mode, s + 1>(sum, va, vb);
  }

  A a_;
  B b_;
};

namespace detail {

template <class Node, auto Letters, std::size_t... I>
Expr<Node, Letters[I]...> wrap(const Node& n, std::index_sequence<I...>) {
  return Expr<Node, Letters[I]...>(n);
}

// An expression with the same free letters as X over the node n.
template <class X, class Node>
auto like(const Node& n) {
  return wrap<Node, X::letters>(n, std::make_index_sequence<X::rank>{});
}

}  // namespace detail

template <IndexExpr A, IndexExpr B>
auto operator+(const A& a, const B& b) {
  return detail::like<A>(SumNode<A, B, detail::Plus>(a, b));
}

template <IndexExpr A, IndexExpr B>
auto operator-(const A& a, const B& b) {
  return detail::like<A>(SumNode<A, B, detail::Minus>(a, b));
}

template <IndexExpr A>
auto operator*(const A& a, double u) {
  return detail::like<A>(ScaleNode<A, ScaleKind::times>(a, u));
}

template <IndexExpr A>
auto operator*(double u, const A& a) {
  return detail::like<A>(ScaleNode<A, ScaleKind::times_left>(a, u));
}

template <IndexExpr A>
auto operator/(const A& a, double u) {
  return detail::like<A>(ScaleNode<A, ScaleKind::divided>(a, u));
}

template <IndexExpr A>
auto operator-(const A& a) {
  return detail::like<A>(ScaleNode<A, ScaleKind::negated>(a, 0.0));
}

// Product of two expressions. When every letter is summed the result is the double,
// computed at once (a full contraction such as A(i,j) * B(i,j)).
template <IndexExpr A, IndexExpr B>
auto operator*(const A& a, const B& b) {
  using P = ProductLetters<A, B>;
  ProductNode<A, B> node(a, b);
  if constexpr (P::rank == 0) {
    return node.template eval<detail::AnyDims>(nullptr);
  } else {
    return detail::wrap<ProductNode<A, B>, P::free>(node, std::make_index_sequence<P::rank>{});
  }
}

}  // namespace ltensor
