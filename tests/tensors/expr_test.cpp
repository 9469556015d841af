// Index formulas against hand-written loops.
//
// The order of evaluation is part of the contract (each formula rounds exactly as it
// is written and parenthesised), so each loop below spells out that order and the
// two results must agree bit for bit: the comparisons are exact on purpose.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tensors/ltensor/LTensor.h"

namespace {

Index<'a'> a; Index<'b'> b; Index<'c'> c; Index<'d'> d;
Index<'i'> i; Index<'j'> j; Index<'k'> k; Index<'l'> l;
Index<'m'> m; Index<'n'> n; Index<'p'> p; Index<'q'> q;
Index<'r'> r; Index<'s'> s;

// Values of mixed signs and magnitudes, so that a change in the order of the
// arithmetic shows in the last bits.
template <class Array>
Array filled(Array x, unsigned seed) {
  unsigned state = seed * 2654435761u + 12345u;
  for (int t = 0; t < x.get_size(); ++t) {
    state = state * 1664525u + 1013904223u;
    const double unit = (state >> 8) / double(1u << 24) - 0.5;
    x.data()[t] = unit * std::pow(10.0, double(int(state % 7u)) - 3.0);
  }
  return x;
}

template <class Array>
std::vector<double> values(const Array& x) {
  return std::vector<double>(x.data(), x.data() + x.get_size());
}

struct Operands {
  DTensor2 A23 = filled(DTensor2(2, 3), 1);
  DTensor2 C23 = filled(DTensor2(2, 3), 2);
  DTensor2 B32 = filled(DTensor2(3, 2), 3);
  DTensor2 B34 = filled(DTensor2(3, 4), 4);
  DTensor2 D = filled(DTensor2(3, 3), 5);
  DTensor2 S = filled(DTensor2(3, 3), 6);
  DTensor2 G = filled(DTensor2(8, 3), 7);
  DTensor2 P25 = filled(DTensor2(2, 5), 8);
  DTensor2 Q54 = filled(DTensor2(5, 4), 9);
  DTensor1 v = filled(DTensor1(3), 10);
  DTensor1 h = filled(DTensor1(4), 11);
  DTensor4 E = filled(DTensor4(3, 3, 3, 3), 12);
  DTensor4 F = filled(DTensor4(3, 3, 3, 3), 13);
  DTensor4 R = filled(DTensor4(4, 5, 2, 3), 14);
  double u = 0.7310585786300049, w = 1.0 / 3.0;
};

struct Case {
  std::string name;
  std::function<std::vector<double>(const Operands&)> formula;
  std::function<std::vector<double>(const Operands&)> loops;
};

std::vector<Case> cases() {
  std::vector<Case> t;
  // Assignment, transposition and reordering -------------------------------
  t.push_back({"copy",
               [](const Operands& o) { DTensor2 X(2, 3); X(i, j) = o.A23(i, j); return values(X); },
               [](const Operands& o) { return values(o.A23); }});
  t.push_back({"transpose",
               [](const Operands& o) { DTensor2 X(3, 2); X(i, j) = o.A23(j, i); return values(X); },
               [](const Operands& o) {
                 DTensor2 X(3, 2);
                 for (int x = 0; x < 3; ++x)
                   for (int y = 0; y < 2; ++y) X(x, y) = o.A23(y, x);
                 return values(X);
               }});
  t.push_back({"left side letters reordered",
               [](const Operands& o) { DTensor2 X(3, 2); X(j, i) = o.A23(i, j); return values(X); },
               [](const Operands& o) {
                 DTensor2 X(3, 2);
                 for (int x = 0; x < 3; ++x)
                   for (int y = 0; y < 2; ++y) X(x, y) = o.A23(y, x);
                 return values(X);
               }});
  t.push_back({"rank-4 reordering klij",
               [](const Operands& o) { DTensor4 T(2, 3, 4, 5); T(i, j, k, l) = o.R(k, l, i, j); return values(T); },
               [](const Operands& o) {
                 DTensor4 T(2, 3, 4, 5);
                 for (int x = 0; x < 2; ++x)
                   for (int y = 0; y < 3; ++y)
                     for (int z = 0; z < 4; ++z)
                       for (int e = 0; e < 5; ++e) T(x, y, z, e) = o.R(z, e, x, y);
                 return values(T);
               }});
  t.push_back({"rank-4 reorderings ikjl, kilj, ljki summed",
               [](const Operands& o) {
                 DTensor4 T(3, 3, 3, 3);
                 T(i, j, k, l) = o.E(i, k, j, l) + o.E(k, i, l, j) - o.F(l, j, k, i);
                 return values(T);
               },
               [](const Operands& o) {
                 DTensor4 T(3, 3, 3, 3);
                 for (int x = 0; x < 3; ++x)
                   for (int y = 0; y < 3; ++y)
                     for (int z = 0; z < 3; ++z)
                       for (int e = 0; e < 3; ++e) T(x, y, z, e) = o.E(x, z, y, e) + o.E(z, x, e, y) - o.F(e, y, z, x);
                 return values(T);
               }});
  // Sums, differences, scalar factors ---------------------------------------
  t.push_back({"sum and difference with a reordered operand",
               [](const Operands& o) {
                 DTensor2 X(2, 3);
                 X(i, j) = o.A23(i, j) + o.C23(i, j) - o.B32(j, i);
                 return values(X);
               },
               [](const Operands& o) {
                 DTensor2 X(2, 3);
                 for (int x = 0; x < 2; ++x)
                   for (int y = 0; y < 3; ++y) X(x, y) = (o.A23(x, y) + o.C23(x, y)) - o.B32(y, x);
                 return values(X);
               }});
  t.push_back({"scalar factors, division and negation in written order",
               [](const Operands& o) {
                 DTensor2 X(2, 3);
                 X(i, j) = (o.A23(i, j) * o.u) * o.w + o.u * o.C23(i, j) - (-o.A23(i, j)) / o.w;
                 return values(X);
               },
               [](const Operands& o) {
                 DTensor2 X(2, 3);
                 for (int x = 0; x < 2; ++x)
                   for (int y = 0; y < 3; ++y)
                     X(x, y) = ((o.A23(x, y) * o.u) * o.w + o.u * o.C23(x, y)) - (-o.A23(x, y)) / o.w;
                 return values(X);
               }});
  t.push_back({"nested differences with a scaled contraction",
               [](const Operands& o) {
                 DTensor2 X(3, 3);
                 X(i, j) = o.S(i, j) - (o.D(i, j) - (o.u * o.E(i, j, k, l)) * o.S(k, l));
                 return values(X);
               },
               [](const Operands& o) {
                 DTensor2 X(3, 3);
                 for (int x = 0; x < 3; ++x)
                   for (int y = 0; y < 3; ++y) {
                     double sum = 0.0;
                     for (int z = 0; z < 3; ++z)
                       for (int e = 0; e < 3; ++e) sum += (o.u * o.E(x, y, z, e)) * o.S(z, e);
                     X(x, y) = o.S(x, y) - (o.D(x, y) - sum);
                   }
                 return values(X);
               }});
  // Contractions --------------------------------------------------------------
  t.push_back({"one summed letter over 3",
               [](const Operands& o) { DTensor2 X(2, 4); X(i, j) = o.A23(i, k) * o.B34(k, j); return values(X); },
               [](const Operands& o) {
                 DTensor2 X(2, 4);
                 for (int x = 0; x < 2; ++x)
                   for (int y = 0; y < 4; ++y) {
                     double sum = 0.0;
                     for (int z = 0; z < 3; ++z) sum += o.A23(x, z) * o.B34(z, y);
                     X(x, y) = sum;
                   }
                 return values(X);
               }});
  t.push_back({"one summed letter over 5, leading in both operands",
               [](const Operands& o) {
                 DTensor2 X(2, 4);
                 DTensor2 P52(5, 2);
                 P52(i, j) = o.P25(j, i);
                 X(i, j) = P52(k, i) * o.Q54(k, j);
                 return values(X);
               },
               [](const Operands& o) {
                 DTensor2 X(2, 4);
                 for (int x = 0; x < 2; ++x)
                   for (int y = 0; y < 4; ++y) {
                     double sum = 0.0;
                     for (int z = 0; z < 5; ++z) sum += o.P25(x, z) * o.Q54(z, y);
                     X(x, y) = sum;
                   }
                 return values(X);
               }});
  t.push_back({"symmetric part of a product, scalar first",
               [](const Operands& o) {
                 DTensor2 X(3, 3);
                 X(i, j) = 0.5 * (o.D(a, i) * o.S(a, j) + o.D(a, j) * o.S(a, i));
                 return values(X);
               },
               [](const Operands& o) {
                 DTensor2 X(3, 3);
                 for (int x = 0; x < 3; ++x)
                   for (int y = 0; y < 3; ++y) {
                     double s1 = 0.0, s2 = 0.0;
                     for (int z = 0; z < 3; ++z) s1 += o.D(z, x) * o.S(z, y);
                     for (int z = 0; z < 3; ++z) s2 += o.D(z, y) * o.S(z, x);
                     X(x, y) = 0.5 * (s1 + s2);
                   }
                 return values(X);
               }});
  t.push_back({"rank 4 with rank 2 over two letters",
               [](const Operands& o) { DTensor2 X(3, 3); X(i, j) = o.E(i, j, k, l) * o.D(k, l); return values(X); },
               [](const Operands& o) {
                 DTensor2 X(3, 3);
                 for (int x = 0; x < 3; ++x)
                   for (int y = 0; y < 3; ++y) {
                     double sum = 0.0;
                     for (int z = 0; z < 3; ++z)
                       for (int e = 0; e < 3; ++e) sum += o.E(x, y, z, e) * o.D(z, e);
                     X(x, y) = sum;
                   }
                 return values(X);
               }});
  t.push_back({"two summed letters in other positions and orders",
               [](const Operands& o) { DTensor2 X(3, 3); X(i, j) = o.E(k, i, l, j) * o.D(l, k); return values(X); },
               [](const Operands& o) {
                 DTensor2 X(3, 3);
                 for (int x = 0; x < 3; ++x)
                   for (int y = 0; y < 3; ++y) {
                     double sum = 0.0;
                     for (int z = 0; z < 3; ++z)  // k comes first in the first operand: outer
                       for (int e = 0; e < 3; ++e) sum += o.E(z, x, e, y) * o.D(e, z);
                     X(x, y) = sum;
                   }
                 return values(X);
               }});
  t.push_back({"rank 2 with rank 4 over two letters",
               [](const Operands& o) { DTensor2 X(3, 3); X(k, l) = o.D(p, q) * o.E(p, q, k, l); return values(X); },
               [](const Operands& o) {
                 DTensor2 X(3, 3);
                 for (int x = 0; x < 3; ++x)
                   for (int y = 0; y < 3; ++y) {
                     double sum = 0.0;
                     for (int z = 0; z < 3; ++z)
                       for (int e = 0; e < 3; ++e) sum += o.D(z, e) * o.E(z, e, x, y);
                     X(x, y) = sum;
                   }
                 return values(X);
               }});
  t.push_back({"rank 4 with rank 2 over one letter",
               [](const Operands& o) {
                 DTensor4 T(3, 3, 3, 3);
                 T(i, j, k, m) = o.E(i, j, k, l) * o.D(l, m);
                 return values(T);
               },
               [](const Operands& o) {
                 DTensor4 T(3, 3, 3, 3);
                 for (int x = 0; x < 3; ++x)
                   for (int y = 0; y < 3; ++y)
                     for (int z = 0; z < 3; ++z)
                       for (int e = 0; e < 3; ++e) {
                         double sum = 0.0;
                         for (int f = 0; f < 3; ++f) sum += o.E(x, y, z, f) * o.D(f, e);
                         T(x, y, z, e) = sum;
                       }
                 return values(T);
               }});
  t.push_back({"rank 4 with rank 4 over two letters",
               [](const Operands& o) {
                 DTensor4 T(3, 3, 3, 3);
                 T(i, j, m, n) = o.E(i, j, k, l) * o.F(k, l, m, n);
                 return values(T);
               },
               [](const Operands& o) {
                 DTensor4 T(3, 3, 3, 3);
                 for (int x = 0; x < 3; ++x)
                   for (int y = 0; y < 3; ++y)
                     for (int z = 0; z < 3; ++z)
                       for (int e = 0; e < 3; ++e) {
                         double sum = 0.0;
                         for (int f = 0; f < 3; ++f)
                           for (int g = 0; g < 3; ++g) sum += o.E(x, y, f, g) * o.F(f, g, z, e);
                         T(x, y, z, e) = sum;
                       }
                 return values(T);
               }});
  t.push_back({"element stiffness: written order, inner sum over b, factor last",
               [](const Operands& o) {
                 DTensor4 K(8, 3, 3, 8);
                 K(i, a, c, j) = o.E(a, b, c, d) * o.G(i, b) * o.G(j, d) * o.u;
                 return values(K);
               },
               [](const Operands& o) {
                 DTensor4 K(8, 3, 3, 8);
                 for (int x = 0; x < 8; ++x)
                   for (int y = 0; y < 3; ++y)
                     for (int z = 0; z < 3; ++z)
                       for (int e = 0; e < 8; ++e) {
                         double outer = 0.0;
                         for (int dd = 0; dd < 3; ++dd) {
                           double inner = 0.0;
                           for (int bb = 0; bb < 3; ++bb) inner += o.E(y, bb, z, dd) * o.G(x, bb);
                           outer += inner * o.G(e, dd);
                         }
                         K(x, y, z, e) = outer * o.u;
                       }
                 return values(K);
               }});
  t.push_back({"two contractions over interleaved letters",
               [](const Operands& o) {
                 DTensor4 T(3, 3, 8, 8);
                 T(i, j, a, b) = o.E(i, k, j, l) * o.G(a, k) * o.G(b, l);
                 return values(T);
               },
               [](const Operands& o) {
                 DTensor4 T(3, 3, 8, 8);
                 for (int x = 0; x < 3; ++x)
                   for (int y = 0; y < 3; ++y)
                     for (int z = 0; z < 8; ++z)
                       for (int e = 0; e < 8; ++e) {
                         double outer = 0.0;
                         for (int ll = 0; ll < 3; ++ll) {
                           double inner = 0.0;
                           for (int kk = 0; kk < 3; ++kk) inner += o.E(x, kk, y, ll) * o.G(z, kk);
                           outer += inner * o.G(e, ll);
                         }
                         T(x, y, z, e) = outer;
                       }
                 return values(T);
               }});
  t.push_back({"tangent correction: product of two contractions over a scalar",
               [](const Operands& o) {
                 DTensor4 T(3, 3, 3, 3);
                 T(i, j, k, l) = o.E(i, j, k, l) - (o.E(i, j, p, q) * o.D(p, q)) * (o.S(r, s) * o.F(r, s, k, l)) / o.u;
                 return values(T);
               },
               [](const Operands& o) {
                 DTensor4 T(3, 3, 3, 3);
                 for (int x = 0; x < 3; ++x)
                   for (int y = 0; y < 3; ++y)
                     for (int z = 0; z < 3; ++z)
                       for (int e = 0; e < 3; ++e) {
                         double s1 = 0.0, s2 = 0.0;
                         for (int f = 0; f < 3; ++f)
                           for (int g = 0; g < 3; ++g) s1 += o.E(x, y, f, g) * o.D(f, g);
                         for (int f = 0; f < 3; ++f)
                           for (int g = 0; g < 3; ++g) s2 += o.S(f, g) * o.F(f, g, z, e);
                         T(x, y, z, e) = o.E(x, y, z, e) - (s1 * s2) / o.u;
                       }
                 return values(T);
               }});
  // Outer products --------------------------------------------------------------
  t.push_back({"outer product of rank 2 and rank 2",
               [](const Operands& o) { DTensor4 T(2, 3, 2, 3); T(i, j, k, l) = o.A23(i, j) * o.C23(k, l); return values(T); },
               [](const Operands& o) {
                 DTensor4 T(2, 3, 2, 3);
                 for (int x = 0; x < 2; ++x)
                   for (int y = 0; y < 3; ++y)
                     for (int z = 0; z < 2; ++z)
                       for (int e = 0; e < 3; ++e) T(x, y, z, e) = o.A23(x, y) * o.C23(z, e);
                 return values(T);
               }});
  t.push_back({"isotropic stiffness with interleaved outer products",
               [](const Operands& o) {
                 DTensor4 T(3, 3, 3, 3);
                 const DTensor2& I = o.D;
                 T(i, j, k, l) = ((I(i, k) * I(j, l) + I(i, l) * I(j, k)) * o.u + (I(i, j) * o.w) * I(k, l)) * 1.7;
                 return values(T);
               },
               [](const Operands& o) {
                 DTensor4 T(3, 3, 3, 3);
                 const DTensor2& I = o.D;
                 for (int x = 0; x < 3; ++x)
                   for (int y = 0; y < 3; ++y)
                     for (int z = 0; z < 3; ++z)
                       for (int e = 0; e < 3; ++e)
                         T(x, y, z, e) = ((I(x, z) * I(y, e) + I(x, e) * I(y, z)) * o.u + (I(x, y) * o.w) * I(z, e)) * 1.7;
                 return values(T);
               }});
  t.push_back({"vectors: rank 2 times rank 1, and an outer product of two",
               [](const Operands& o) {
                 DTensor1 y(3);
                 DTensor2 X(4, 3);
                 y(i) = o.S(i, j) * o.v(j);
                 X(a, b) = o.h(a) * o.v(b) * o.w;
                 std::vector<double> all = values(y);
                 for (double x : values(X)) all.push_back(x);
                 return all;
               },
               [](const Operands& o) {
                 std::vector<double> all;
                 for (int x = 0; x < 3; ++x) {
                   double sum = 0.0;
                   for (int z = 0; z < 3; ++z) sum += o.S(x, z) * o.v(z);
                   all.push_back(sum);
                 }
                 for (int x = 0; x < 4; ++x)
                   for (int y = 0; y < 3; ++y) all.push_back((o.h(x) * o.v(y)) * o.w);
                 return all;
               }});
  // Compound assignment ---------------------------------------------------------
  t.push_back({"+= and -= on ranks 1 to 4",
               [](const Operands& o) {
                 DTensor1 y = o.h;
                 DTensor2 X = o.S;
                 DTensor3 T = filled(DTensor3(3, 3, 4), 20);
                 DTensor4 Q = o.F;
                 y(a) += o.w * o.h(a);
                 X(a, i) += o.w * o.D(a, j) * o.S(i, j);
                 X(i, j) -= o.D(j, i);
                 T(i, k, m) += o.D(i, k) * o.h(m) * o.w;
                 Q(i, a, c, j) -= o.E(i, a, c, j);
                 std::vector<double> all = values(y);
                 for (double x : values(X)) all.push_back(x);
                 for (double x : values(T)) all.push_back(x);
                 for (double x : values(Q)) all.push_back(x);
                 return all;
               },
               [](const Operands& o) {
                 DTensor1 y = o.h;
                 DTensor2 X = o.S;
                 DTensor3 T = filled(DTensor3(3, 3, 4), 20);
                 DTensor4 Q = o.F;
                 for (int x = 0; x < 4; ++x) y(x) = y(x) + o.w * o.h(x);
                 for (int x = 0; x < 3; ++x)
                   for (int z = 0; z < 3; ++z) {
                     double sum = 0.0;
                     for (int e = 0; e < 3; ++e) sum += (o.w * o.D(x, e)) * o.S(z, e);  // (w * D) * S
                     X(x, z) = X(x, z) + sum;
                   }
                 for (int x = 0; x < 3; ++x)
                   for (int z = 0; z < 3; ++z) X(x, z) = X(x, z) - o.D(z, x);
                 for (int x = 0; x < 3; ++x)
                   for (int z = 0; z < 3; ++z)
                     for (int e = 0; e < 4; ++e) T(x, z, e) = T(x, z, e) + (o.D(x, z) * o.h(e)) * o.w;
                 for (int x = 0; x < 81; ++x) Q.data()[x] = Q.data()[x] - o.E.data()[x];
                 std::vector<double> all = values(y);
                 for (double x : values(X)) all.push_back(x);
                 for (double x : values(T)) all.push_back(x);
                 for (double x : values(Q)) all.push_back(x);
                 return all;
               }});
  t.push_back({"right side reading the element being written",
               [](const Operands& o) {
                 DTensor2 X = o.S;
                 X(i, j) = X(i, j) - (o.E(i, j, k, l) * o.u) * o.D(k, l);
                 X(i, j) = X(i, j) * o.w;
                 return values(X);
               },
               [](const Operands& o) {
                 DTensor2 X = o.S;
                 for (int x = 0; x < 3; ++x)
                   for (int y = 0; y < 3; ++y) {
                     double sum = 0.0;
                     for (int z = 0; z < 3; ++z)
                       for (int e = 0; e < 3; ++e) sum += (o.E(x, y, z, e) * o.u) * o.D(z, e);
                     X(x, y) = (X(x, y) - sum) * o.w;
                   }
                 return values(X);
               }});
  return t;
}

TEST(IndexFormulas, AgreeWithHandWrittenLoopsBitForBit) {
  const Operands o;
  for (const Case& c : cases()) {
    const std::vector<double> got = c.formula(o);
    const std::vector<double> want = c.loops(o);
    ASSERT_EQ(got.size(), want.size()) << c.name;
    for (std::size_t x = 0; x < got.size(); ++x) ASSERT_EQ(got[x], want[x]) << c.name << ", element " << x;
  }
}

TEST(IndexFormulas, FullContractionsAndTraceAreDoublesInRowMajorOrder) {
  const Operands o;
  double want = 0.0;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) want += o.D(x, y) * o.S(x, y);
  EXPECT_EQ(o.D(i, j) * o.S(i, j), want);
  EXPECT_EQ(o.D(j, i) * o.S(j, i), want);  // letters, not positions, are matched

  double mixed = 0.0;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) mixed += o.D(x, y) * o.S(y, x);
  EXPECT_EQ(o.D(i, j) * o.S(j, i), mixed);

  double energy = 0.0;
  for (int z = 0; z < 3; ++z)
    for (int e = 0; e < 3; ++e) {
      double inner = 0.0;
      for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) inner += o.D(x, y) * o.E(x, y, z, e);
      energy += inner * o.S(z, e);
    }
  EXPECT_EQ(o.D(i, j) * o.E(i, j, k, l) * o.S(k, l), energy);

  EXPECT_EQ(o.S(i, i), ((0.0 + o.S(0, 0)) + o.S(1, 1)) + o.S(2, 2));
  EXPECT_EQ(DTensor2(0, 0)(i, j) * DTensor2(0, 0)(i, j), 0.0);
}

TEST(IndexFormulas, ScalarFactorsAreNotFolded) {
  // (x * u) * v and x * (u * v) differ in the last bit for these numbers.
  const double x = 0.1, u = 7.0, v = 1.0 / 3.0;
  ASSERT_NE((x * u) * v, x * (u * v));
  DTensor2 A(1, 1, x), X(1, 1);
  X(i, j) = A(i, j) * u * v;
  EXPECT_EQ(X(0, 0), (x * u) * v);
  X(i, j) = A(i, j) / 3.0;
  EXPECT_EQ(X(0, 0), x / 3.0);
  X(i, j) = u * A(i, j) * v;  // a leading factor binds to the first operand
  EXPECT_EQ(X(0, 0), (u * x) * v);
}

TEST(IndexFormulas, LoopsFollowTheLeftArrayAndTheFirstOperand) {
  // The left array bounds the free letters: a 2x2 target reads only the matching
  // corner of larger operands.
  DTensor2 big = filled(DTensor2(4, 4), 30);
  DTensor2 X(2, 2, 0.0);
  X(i, j) = big(i, j) + big(j, i);
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 2; ++y) EXPECT_EQ(X(x, y), big(x, y) + big(y, x));

  // A summed letter runs over the first operand's dimension.
  DTensor2 first(2, 2, 1.0), second(3, 2, 5.0);
  second(2, 0) = 1000.0;
  X(i, j) = first(i, k) * second(k, j);
  EXPECT_EQ(X(0, 0), 10.0);
  EXPECT_EQ(X(1, 1), 10.0);
}

TEST(IndexFormulas, ReorderingPlacesEachValueByLetter) {
  DTensor4 A(3, 3, 3, 3, 0.0);
  for (int t = 0; t < 81; ++t) A.data()[t] = t;
  DTensor4 T(3, 3, 3, 3, 0.0);
  T(i, j, k, l) = A(k, l, i, j);
  EXPECT_EQ(T(0, 1, 2, 0), A(2, 0, 0, 1));
}

TEST(IndexFormulas, InPlaceTransposeSeesElementsAlreadyWritten) {
  // Each element is stored as soon as it is computed, so a right side that reads
  // other elements of the left array sees the updated ones.
  DTensor2 X(2, 2, 0.0);
  X(0, 0) = 1.0;
  X(0, 1) = 2.0;
  X(1, 0) = 3.0;
  X(1, 1) = 4.0;
  X(i, j) = X(j, i);
  EXPECT_EQ(X(0, 0), 1.0);
  EXPECT_EQ(X(0, 1), 3.0);
  EXPECT_EQ(X(1, 0), 3.0);
  EXPECT_EQ(X(1, 1), 4.0);
}

}  // namespace
