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

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "tensors/ltensor/Expr/Index.h"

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
  double eval(const int* v) const { return node_.eval(v); }
  // The dimension of the p-th free letter.
  int dim(int p) const { return node_.dim(p); }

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

  const Node& node() const { return node_; }

 private:
  struct Set {
    static void apply(double& x, double v) { x = v; }
  };
  struct Add {
    static void apply(double& x, double v) { x = x + v; }
  };
  struct Subtract {
    static void apply(double& x, double v) { x = x - v; }
  };

  // Loops over the left array's own dimensions in row-major order; each element is
  // computed and stored before the next one is evaluated. The right side's letters
  // are matched to the left side's by name, whatever their order.
  template <class Op, class Rhs>
  void assign(const Rhs& rhs) {
    static_assert(Rhs::rank == rank, "both sides of an index assignment need the same free letters");
    static_assert(detail::distinct(letters), "a letter may stand only once on the left side");
    static constexpr auto map = detail::positions(Rhs::letters, letters);
    static_assert(detail::is_permutation(map), "both sides of an index assignment need the same free letters");
    auto& a = *node_.array();
    int lv[rank];
    int rv[rank];
    auto store = [&](double& x) {
      if constexpr (detail::is_identity(map)) {
        Op::apply(x, rhs.eval(lv));
      } else {
        for (int p = 0; p < rank; ++p) rv[p] = lv[map[p]];
        Op::apply(x, rhs.eval(rv));
      }
    };
    if constexpr (rank == 1) {
      for (lv[0] = 0; lv[0] < a.get_dim(0); ++lv[0]) store(a(lv[0]));
    } else if constexpr (rank == 2) {
      for (lv[0] = 0; lv[0] < a.get_dim(0); ++lv[0])
        for (lv[1] = 0; lv[1] < a.get_dim(1); ++lv[1]) store(a(lv[0], lv[1]));
    } else if constexpr (rank == 3) {
      for (lv[0] = 0; lv[0] < a.get_dim(0); ++lv[0])
        for (lv[1] = 0; lv[1] < a.get_dim(1); ++lv[1])
          for (lv[2] = 0; lv[2] < a.get_dim(2); ++lv[2]) store(a(lv[0], lv[1], lv[2]));
    } else {
      static_assert(rank == 4, "arrays have rank 1 to 4");
      for (lv[0] = 0; lv[0] < a.get_dim(0); ++lv[0])
        for (lv[1] = 0; lv[1] < a.get_dim(1); ++lv[1])
          for (lv[2] = 0; lv[2] < a.get_dim(2); ++lv[2])
            for (lv[3] = 0; lv[3] < a.get_dim(3); ++lv[3]) store(a(lv[0], lv[1], lv[2], lv[3]));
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

// An array bound to letters in call order; it refers to the array without copying it.
template <class Array, int R>
class Encapsulate_to_Expr {
 public:
  static constexpr bool writable = !std::is_const_v<Array>;
  explicit Encapsulate_to_Expr(Array& a) : a_(&a) {}
  double eval(const int* v) const {
    if constexpr (R == 1) return (*a_)(v[0]);
    else if constexpr (R == 2) return (*a_)(v[0], v[1]);
    else if constexpr (R == 3) return (*a_)(v[0], v[1], v[2]);
    else return (*a_)(v[0], v[1], v[2], v[3]);
  }
  int dim(int p) const { return a_->get_dim(p); }
  Array* array() const { return a_; }

 private:
  Array* a_;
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
  double eval(const int* v) const {
    if constexpr (detail::is_identity(map_)) {
      return Op::apply(a_.eval(v), b_.eval(v));
    } else {
      int vb[B::rank];
      for (int p = 0; p < B::rank; ++p) vb[p] = v[map_[p]];
      return Op::apply(a_.eval(v), b_.eval(vb));
    }
  }
  int dim(int p) const { return a_.dim(p); }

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
  double eval(const int* v) const {
    if constexpr (K == ScaleKind::times) return a_.eval(v) * u_;
    else if constexpr (K == ScaleKind::times_left) return u_ * a_.eval(v);
    else if constexpr (K == ScaleKind::divided) return a_.eval(v) / u_;
    else return -a_.eval(v);
  }
  int dim(int p) const { return a_.dim(p); }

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

  double eval(const int* v) const {
    int va[A::rank];
    int vb[B::rank];
    for (int q = 0; q < A::rank; ++q)
      if (P::free_a[q] >= 0) va[q] = v[P::free_a[q]];
    for (int q = 0; q < B::rank; ++q)
      if (P::free_b[q] >= 0) vb[q] = v[P::free_b[q]];
    if constexpr (P::nsum == 0) {
      return a_.eval(va) * b_.eval(vb);
    } else {
      double sum = 0.0;
      accumulate<0>(sum, va, vb);
      return sum;
    }
  }

  int dim(int p) const { return P::from_b[p] ? b_.dim(P::at[p]) : a_.dim(P::at[p]); }

 private:
  // One running sum over all summed letters, the first summed letter outermost.
  template <int s>
  void accumulate(double& sum, int* va, int* vb) const {
    constexpr int qa = P::sum_a[s];
    constexpr int qb = P::sum_b[s];
    const int n = a_.dim(qa);
    for (int t = 0; t < n; ++t) {
      va[qa] = t;
      vb[qb] = t;
      if constexpr (s + 1 == P::nsum) sum += a_.eval(va) * b_.eval(vb);
      else accumulate<s + 1>(sum, va, vb);
    }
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
    return node.eval(nullptr);
  } else {
    return detail::wrap<ProductNode<A, B>, P::free>(node, std::make_index_sequence<P::rank>{});
  }
}

}  // namespace ltensor
