// Index formulas against hand-written loops.
//
// The order of evaluation is part of the contract (each formula rounds exactly as it
// is written and parenthesised), so each loop below spells out that order and the
// two results must agree bit for bit: the comparisons are exact on purpose.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tensors/ltensor/LTensor.h"

namespace {

// The letter is a template argument, so which indices match is settled by type at compile time. A
// local variable of the same name hides the letter: tabulate has its own d and q, and one loops
// lambda its own a. That is harmless only where no formula is written in that scope, which is why
// the tests below name their loop counters x, y, z and e.
Index<'a'> a; Index<'b'> b; Index<'c'> c; Index<'d'> d;
Index<'i'> i; Index<'j'> j; Index<'k'> k; Index<'l'> l;
Index<'m'> m; Index<'n'> n; Index<'p'> p; Index<'q'> q;
Index<'r'> r; Index<'s'> s;

// Values of mixed signs and magnitudes, so that a change in the order of the
// arithmetic shows in the last bits.
template <class Array>
Array filled(Array x, unsigned seed) {
  // Unsigned arithmetic wraps around by definition, so overflow here is harmless, and a given seed
  // and shape yield the same values on each call.
  unsigned state = seed * 2654435761u + 12345u;
  for (int t = 0; t < x.get_size(); ++t) {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2^24 lie in [0, 1); taking off 0.5 gives both signs.
    const double unit = (state >> 8) / double(1u << 24) - 0.5;
    // The remainder 0 to 6 becomes an exponent from -3 to 3, so factors run from 0.001 to 1000.
    // Adding terms of such different size rounds differently when the order changes, which
    // equal-sized values might hide.
    x.data()[t] = unit * std::pow(10.0, double(int(state % 7u)) - 3.0);
  }
  return x;
}

// Flattens an array in storage order, which is row-major and so lines up element by element with
// what tabulate returns.
template <class Array>
std::vector<double> values(const Array& x) {
  return std::vector<double>(x.data(), x.data() + x.get_size());
}

// Digits in a name give the shape: A23 is 2x3. Each operand has its own seed, so reading the wrong
// one changes the result. The cases receive this struct as const and share it; a formula that
// updates in place has to copy its operand first.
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
  // 1/3 has no exact binary form, so multiplying or dividing by w rounds, and moving the factor
  // elsewhere in a formula can be seen.
  double u = 0.7310585786300049, w = 1.0 / 3.0;
};

// Oracles: every element of a d1 x ... array from f(indices), in row-major order,
// and a running sum from 0.0 over t = 0 .. n-1.
template <class F>
std::vector<double> tabulate(std::initializer_list<int> dims, F f) {
  // Dimensions are known only at run time here, so one flat counter replaces nested loops and is
  // split into indices for each element.
  const std::vector<int> d(dims);
  std::vector<double> out;
  std::vector<int> x(d.size(), 0);
  int count = 1;
  for (int e : d) count *= e;
  for (int t = 0; t < count; ++t) {
    int rest = t;
    // Peels indices off from the last dimension, which therefore runs fastest. With dims {2, 3}
    // and t = 4: 4 % 3 = 1 is the column, 4 / 3 = 1 is left over, and 1 % 2 = 1 is the row, giving
    // (1,1), whose row-major position is again 1 * 3 + 1 = 4.
    for (int q = int(d.size()) - 1; q >= 0; --q) {
      x[q] = rest % d[q];
      rest /= d[q];
    }
    // f gets a pointer into the one index buffer that the next turn overwrites, so it must read
    // the indices during the call and not keep the pointer.
    out.push_back(f(x.data()));
  }
  return out;
}

template <class F>
double running_sum(int n, F f) {
  // Terms join a single accumulator from left to right. Adding them in pairs or from the other end
  // would give the same sum on paper but other last bits.
  double sum = 0.0;
  for (int t = 0; t < n; ++t) sum += f(t);
  return sum;
}

// One running sum over two letters, the first outermost.
template <class F>
double running_sum(int n1, int n2, F f) {
  // Both loops feed the same accumulator. Summing each row by itself and then adding the row
  // totals would round differently; cases that need such a nested sum call the one-letter version
  // twice instead.
  double sum = 0.0;
  for (int t = 0; t < n1; ++t)
    for (int u = 0; u < n2; ++u) sum += f(t, u);
  return sum;
}

// Lets one case check several arrays. The element number in a failure message then counts through
// the joined list: in the case with a 3-vector followed by a 4x3 array, element 3 is the first one
// of the 4x3 array.
std::vector<double> concat(std::initializer_list<std::vector<double>> parts) {
  std::vector<double> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Both functions receive the same operands and must return their values in the same flat order,
// since the results are compared position by position.
struct Case {
  std::string name;
  std::function<std::vector<double>(const Operands&)> formula;
  std::function<std::vector<double>(const Operands&)> loops;
};

// To add a formula, push a name, the formula and its loops. The outer lambdas capture nothing: the
// letters live at namespace scope and the operands come in as the argument, so both sides start
// from identical data.
std::vector<Case> cases() {
  using O = const Operands&;
  std::vector<Case> t;
  // Assignment, transposition and reordering -------------------------------
  t.push_back({"copy",
               [](O o) { DTensor2 X(2, 3); X(i, j) = o.A23(i, j); return values(X); },
               [](O o) { return values(o.A23); }});
  t.push_back({"transpose",
               [](O o) { DTensor2 X(3, 2); X(i, j) = o.A23(j, i); return values(X); },
               [](O o) { return tabulate({3, 2}, [&](const int* x) { return o.A23(x[1], x[0]); }); }});
  // The left side decides which dimension a letter runs over: j is bound to the 3 rows of X and i
  // to its 2 columns. The loops are therefore the same as for the plain transpose.
  t.push_back({"left side letters reordered",
               [](O o) { DTensor2 X(3, 2); X(j, i) = o.A23(i, j); return values(X); },
               [](O o) { return tabulate({3, 2}, [&](const int* x) { return o.A23(x[1], x[0]); }); }});
  // All four extents differ, so each letter has to find its own dimension: R is 4x5x2x3, and k, l,
  // i, j take 4, 5, 2 and 3 from it. The loops see x as (i, j, k, l), hence x[2], x[3], x[0],
  // x[1].
  t.push_back({"rank-4 reordering klij",
               [](O o) { DTensor4 T(2, 3, 4, 5); T(i, j, k, l) = o.R(k, l, i, j); return values(T); },
               [](O o) {
                 return tabulate({2, 3, 4, 5}, [&](const int* x) { return o.R(x[2], x[3], x[0], x[1]); });
               }});
  // Three different permutations meet in one expression, so each operand must keep its own mapping
  // from letters to positions. The sum of the first two is formed before the third is taken off.
  t.push_back({"rank-4 reorderings ikjl, kilj, ljki summed",
               [](O o) {
                 DTensor4 T(3, 3, 3, 3);
                 T(i, j, k, l) = o.E(i, k, j, l) + o.E(k, i, l, j) - o.F(l, j, k, i);
                 return values(T);
               },
               [](O o) {
                 return tabulate({3, 3, 3, 3}, [&](const int* x) {
                   return (o.E(x[0], x[2], x[1], x[3]) + o.E(x[2], x[0], x[3], x[1])) - o.F(x[3], x[1], x[2], x[0]);
                 });
               }});
  // Sums, differences, scalar factors ---------------------------------------
  t.push_back({"sum and difference with a reordered operand",
               [](O o) {
                 DTensor2 X(2, 3);
                 X(i, j) = o.A23(i, j) + o.C23(i, j) - o.B32(j, i);
                 return values(X);
               },
               [](O o) {
                 return tabulate({2, 3}, [&](const int* x) {
                   return (o.A23(x[0], x[1]) + o.C23(x[0], x[1])) - o.B32(x[1], x[0]);
                 });
               }});
  // Multiplying by u and then by w is two roundings, not one multiplication by u * w, and the
  // negation applies to the element before the division by w.
  t.push_back({"scalar factors, division and negation in written order",
               [](O o) {
                 DTensor2 X(2, 3);
                 X(i, j) = (o.A23(i, j) * o.u) * o.w + o.u * o.C23(i, j) - (-o.A23(i, j)) / o.w;
                 return values(X);
               },
               [](O o) {
                 return tabulate({2, 3}, [&](const int* x) {
                   const double a = o.A23(x[0], x[1]);
                   return ((a * o.u) * o.w + o.u * o.C23(x[0], x[1])) - (-a) / o.w;
                 });
               }});
  t.push_back({"nested differences with a scaled contraction",
               [](O o) {
                 DTensor2 X(3, 3);
                 // The brackets hold: D - sum is formed first and then taken from S, rather than S
                 // - D + sum. The factor u multiplies each E element inside the sum and isn't
                 // pulled out in front of it.
                 X(i, j) = o.S(i, j) - (o.D(i, j) - (o.u * o.E(i, j, k, l)) * o.S(k, l));
                 return values(X);
               },
               [](O o) {
                 return tabulate({3, 3}, [&](const int* x) {
                   const double sum =
                       running_sum(3, 3, [&](int z, int e) { return (o.u * o.E(x[0], x[1], z, e)) * o.S(z, e); });
                   return o.S(x[0], x[1]) - (o.D(x[0], x[1]) - sum);
                 });
               }});
  // Contractions --------------------------------------------------------------
  t.push_back({"one summed letter over 3",
               [](O o) { DTensor2 X(2, 4); X(i, j) = o.A23(i, k) * o.B34(k, j); return values(X); },
               [](O o) {
                 return tabulate({2, 4}, [&](const int* x) {
                   return running_sum(3, [&](int z) { return o.A23(x[0], z) * o.B34(z, x[1]); });
                 });
               }});
  // P52 is a transposed copy of P25, made so that k is the first index of both factors. The loops
  // read P25 directly with its indices swapped, which yields the same products in the same order.
  t.push_back({"one summed letter over 5, leading in both operands",
               [](O o) {
                 DTensor2 X(2, 4);
                 DTensor2 P52(5, 2);
                 P52(i, j) = o.P25(j, i);
                 X(i, j) = P52(k, i) * o.Q54(k, j);
                 return values(X);
               },
               [](O o) {
                 return tabulate({2, 4}, [&](const int* x) {
                   return running_sum(5, [&](int z) { return o.P25(x[0], z) * o.Q54(z, x[1]); });
                 });
               }});
  t.push_back({"symmetric part of a product, scalar first",
               [](O o) {
                 DTensor2 X(3, 3);
                 // Each contraction finishes its own sum before the two are added, and 0.5 scales
                 // the total once. Merging both into one loop over a, or halving each term, would
                 // change the rounding.
                 X(i, j) = 0.5 * (o.D(a, i) * o.S(a, j) + o.D(a, j) * o.S(a, i));
                 return values(X);
               },
               [](O o) {
                 return tabulate({3, 3}, [&](const int* x) {
                   const double s1 = running_sum(3, [&](int z) { return o.D(z, x[0]) * o.S(z, x[1]); });
                   const double s2 = running_sum(3, [&](int z) { return o.D(z, x[1]) * o.S(z, x[0]); });
                   return 0.5 * (s1 + s2);
                 });
               }});
  t.push_back({"rank 4 with rank 2 over two letters",
               [](O o) { DTensor2 X(3, 3); X(i, j) = o.E(i, j, k, l) * o.D(k, l); return values(X); },
               [](O o) {
                 return tabulate({3, 3}, [&](const int* x) {
                   return running_sum(3, 3, [&](int z, int e) { return o.E(x[0], x[1], z, e) * o.D(z, e); });
                 });
               }});
  // D lists the summed letters the other way round, but the first operand alone sets the nesting:
  // k outer, l inner. Following D's order would add the same nine products in another sequence.
  t.push_back({"two summed letters in other positions and orders",
               [](O o) { DTensor2 X(3, 3); X(i, j) = o.E(k, i, l, j) * o.D(l, k); return values(X); },
               [](O o) {
                 return tabulate({3, 3}, [&](const int* x) {  // k comes first in the first operand: outer
                   return running_sum(3, 3, [&](int z, int e) { return o.E(z, x[0], e, x[1]) * o.D(e, z); });
                 });
               }});
  // Here the free letters come from the second operand and the first is used up entirely, the
  // mirror image of the rank 4 with rank 2 case.
  t.push_back({"rank 2 with rank 4 over two letters",
               [](O o) { DTensor2 X(3, 3); X(k, l) = o.D(p, q) * o.E(p, q, k, l); return values(X); },
               [](O o) {
                 return tabulate({3, 3}, [&](const int* x) {
                   return running_sum(3, 3, [&](int z, int e) { return o.D(z, e) * o.E(z, e, x[0], x[1]); });
                 });
               }});
  // Only l is summed, so the result keeps i, j, k from the first operand and takes m from the
  // second: 81 elements, each a sum of three products.
  t.push_back({"rank 4 with rank 2 over one letter",
               [](O o) {
                 DTensor4 T(3, 3, 3, 3);
                 T(i, j, k, m) = o.E(i, j, k, l) * o.D(l, m);
                 return values(T);
               },
               [](O o) {
                 return tabulate({3, 3, 3, 3}, [&](const int* x) {
                   return running_sum(3, [&](int f) { return o.E(x[0], x[1], x[2], f) * o.D(f, x[3]); });
                 });
               }});
  t.push_back({"rank 4 with rank 4 over two letters",
               [](O o) {
                 DTensor4 T(3, 3, 3, 3);
                 T(i, j, m, n) = o.E(i, j, k, l) * o.F(k, l, m, n);
                 return values(T);
               },
               [](O o) {
                 return tabulate({3, 3, 3, 3}, [&](const int* x) {
                   return running_sum(3, 3, [&](int f, int g) { return o.E(x[0], x[1], f, g) * o.F(f, g, x[2], x[3]); });
                 });
               }});
  t.push_back({"element stiffness: written order, inner sum over b, factor last",
               [](O o) {
                 DTensor4 K(8, 3, 3, 8);
                 // The product groups from the left. E * G(i,b) sums over b and leaves a, c, d and
                 // i; that result times G(j,d) sums over d; u then multiplies the finished total.
                 // The loops mirror this with one complete inner sum per d. A flat double loop
                 // over b and d would multiply each term by both G factors and round differently.
                 K(i, a, c, j) = o.E(a, b, c, d) * o.G(i, b) * o.G(j, d) * o.u;
                 return values(K);
               },
               [](O o) {
                 return tabulate({8, 3, 3, 8}, [&](const int* x) {
                   const double outer = running_sum(3, [&](int dd) {
                     const double inner = running_sum(3, [&](int bb) { return o.E(x[1], bb, x[2], dd) * o.G(x[0], bb); });
                     return inner * o.G(x[3], dd);
                   });
                   return outer * o.u;
                 });
               }});
  // Same left-to-right grouping, with the summed letters in the second and fourth place of E and
  // the free letters i, j between them. The k sum is complete before its result is multiplied by
  // G(b,l).
  t.push_back({"two contractions over interleaved letters",
               [](O o) {
                 DTensor4 T(3, 3, 8, 8);
                 T(i, j, a, b) = o.E(i, k, j, l) * o.G(a, k) * o.G(b, l);
                 return values(T);
               },
               [](O o) {
                 return tabulate({3, 3, 8, 8}, [&](const int* x) {
                   return running_sum(3, [&](int ll) {
                     const double inner = running_sum(3, [&](int kk) { return o.E(x[0], kk, x[1], ll) * o.G(x[2], kk); });
                     return inner * o.G(x[3], ll);
                   });
                 });
               }});
  t.push_back({"tangent correction: product of two contractions over a scalar",
               [](O o) {
                 DTensor4 T(3, 3, 3, 3);
                 // The two bracketed contractions keep (i,j) and (k,l), share no letter and so
                 // multiply as an outer product. Division comes after that product and before the
                 // subtraction: E - ((s1 * s2) / u). Dividing s1 or s2 first would round
                 // differently.
                 T(i, j, k, l) = o.E(i, j, k, l) - (o.E(i, j, p, q) * o.D(p, q)) * (o.S(r, s) * o.F(r, s, k, l)) / o.u;
                 return values(T);
               },
               [](O o) {
                 return tabulate({3, 3, 3, 3}, [&](const int* x) {
                   const double s1 = running_sum(3, 3, [&](int f, int g) { return o.E(x[0], x[1], f, g) * o.D(f, g); });
                   const double s2 = running_sum(3, 3, [&](int f, int g) { return o.S(f, g) * o.F(f, g, x[2], x[3]); });
                   return o.E(x[0], x[1], x[2], x[3]) - (s1 * s2) / o.u;
                 });
               }});
  // Outer products --------------------------------------------------------------
  t.push_back({"outer product of rank 2 and rank 2",
               [](O o) { DTensor4 T(2, 3, 2, 3); T(i, j, k, l) = o.A23(i, j) * o.C23(k, l); return values(T); },
               [](O o) {
                 return tabulate({2, 3, 2, 3}, [&](const int* x) { return o.A23(x[0], x[1]) * o.C23(x[2], x[3]); });
               }});
  t.push_back({"isotropic stiffness with interleaved outer products",
               [](O o) {
                 DTensor4 T(3, 3, 3, 3);
                 const DTensor2& I = o.D;
                 T(i, j, k, l) = ((I(i, k) * I(j, l) + I(i, l) * I(j, k)) * o.u + (I(i, j) * o.w) * I(k, l)) * 1.7;
                 return values(T);
               },
               [](O o) {
                 const DTensor2& I = o.D;
                 return tabulate({3, 3, 3, 3}, [&](const int* x) {
                   const double pairs = I(x[0], x[2]) * I(x[1], x[3]) + I(x[0], x[3]) * I(x[1], x[2]);
                   return (pairs * o.u + (I(x[0], x[1]) * o.w) * I(x[2], x[3])) * 1.7;
                 });
               }});
  // A shared letter is summed and unshared ones stay free: j disappears from S(i,j) * v(j), while
  // h(a) * v(b) becomes a 4x3 array whose elements are scaled by w afterwards.
  t.push_back({"vectors: rank 2 times rank 1, and an outer product of two",
               [](O o) {
                 DTensor1 y(3);
                 DTensor2 X(4, 3);
                 y(i) = o.S(i, j) * o.v(j);
                 X(a, b) = o.h(a) * o.v(b) * o.w;
                 return concat({values(y), values(X)});
               },
               [](O o) {
                 return concat({tabulate({3}, [&](const int* x) {
                                  return running_sum(3, [&](int z) { return o.S(x[0], z) * o.v(z); });
                                }),
                                tabulate({4, 3}, [&](const int* x) { return (o.h(x[0]) * o.v(x[1])) * o.w; })});
               }});
  // Compound assignment ---------------------------------------------------------
  t.push_back({"+= and -= on ranks 1 to 4",
               [](O o) {
                 // The operands are const, so the targets start as copies. T isn't an operand;
                 // both lambdas build it from seed 20 and so begin with equal values.
                 DTensor1 y = o.h;
                 DTensor2 X = o.S;
                 DTensor3 T = filled(DTensor3(3, 3, 4), 20);
                 DTensor4 Q = o.F;
                 y(a) += o.w * o.h(a);
                 // The right side is summed completely before it is added to X. Adding each
                 // product straight to X would start the sum from S instead of 0.0 and change the
                 // last bits.
                 X(a, i) += o.w * o.D(a, j) * o.S(i, j);
                 // Works on the X left by the line above, so the loops compute (S + sum) - D
                 // transposed, in that order.
                 X(i, j) -= o.D(j, i);
                 T(i, k, m) += o.D(i, k) * o.h(m) * o.w;
                 Q(i, a, c, j) -= o.E(i, a, c, j);
                 return concat({values(y), values(X), values(T), values(Q)});
               },
               [](O o) {
                 const DTensor3 T = filled(DTensor3(3, 3, 4), 20);
                 return concat({
                     tabulate({4}, [&](const int* x) { return o.h(x[0]) + o.w * o.h(x[0]); }),
                     tabulate({3, 3},
                              [&](const int* x) {
                                // w * D(a,j) binds first: each term is (w * D) * S
                                const double sum =
                                    running_sum(3, [&](int e) { return (o.w * o.D(x[0], e)) * o.S(x[1], e); });
                                return (o.S(x[0], x[1]) + sum) - o.D(x[1], x[0]);
                              }),
                     tabulate({3, 3, 4},
                              [&](const int* x) {
                                return T(x[0], x[1], x[2]) + (o.D(x[0], x[1]) * o.h(x[2])) * o.w;
                              }),
                     tabulate({3, 3, 3, 3},
                              [&](const int* x) { return o.F(x[0], x[1], x[2], x[3]) - o.E(x[0], x[1], x[2], x[3]); }),
                 });
               }});
  t.push_back({"right side reading the element being written",
               [](O o) {
                 DTensor2 X = o.S;
                 // Reading X on the right is sound here because element (i,j) depends on no other
                 // element of X, and its old value is read before the new one is stored. The next
                 // formula then starts from these results.
                 X(i, j) = X(i, j) - (o.E(i, j, k, l) * o.u) * o.D(k, l);
                 X(i, j) = X(i, j) * o.w;
                 return values(X);
               },
               [](O o) {
                 return tabulate({3, 3}, [&](const int* x) {
                   const double sum =
                       running_sum(3, 3, [&](int z, int e) { return (o.E(x[0], x[1], z, e) * o.u) * o.D(z, e); });
                   return (o.S(x[0], x[1]) - sum) * o.w;
                 });
               }});
  return t;
}

// Runs both functions of every case on one shared set of operands. The ASSERT macros leave the
// test at the first mismatch, so cases after a failing one aren't run.
TEST(IndexFormulas, AgreeWithHandWrittenLoopsBitForBit) {
  const Operands o;
  for (const Case& c : cases()) {
    const std::vector<double> got = c.formula(o);
    const std::vector<double> want = c.loops(o);
    // Equal sizes must be settled first, since the loop below indexes both vectors by the length
    // of one.
    ASSERT_EQ(got.size(), want.size()) << c.name;
    // ASSERT_EQ compares doubles with ==, so one differing last bit fails, and so does a NaN.
    for (std::size_t x = 0; x < got.size(); ++x) ASSERT_EQ(got[x], want[x]) << c.name << ", element " << x;
  }
}

TEST(IndexFormulas, FullContractionsAndTraceAreDoublesInRowMajorOrder) {
  const Operands o;
  double want = 0.0;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) want += o.D(x, y) * o.S(x, y);
  // No letter is left free, so the expression gives a plain double that can be compared directly.
  EXPECT_EQ(o.D(i, j) * o.S(i, j), want);
  EXPECT_EQ(o.D(j, i) * o.S(j, i), want);  // letters, not positions, are matched

  double mixed = 0.0;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) mixed += o.D(x, y) * o.S(y, x);
  // S is read transposed, so the products differ from those above; the first operand still sets
  // the order, i outer and j inner.
  EXPECT_EQ(o.D(i, j) * o.S(j, i), mixed);

  double energy = 0.0;
  for (int z = 0; z < 3; ++z)
    for (int e = 0; e < 3; ++e) {
      // D * E is contracted first and leaves a value for each (k,l), so the inner sum restarts at
      // 0.0 for every pair and is multiplied by S only when complete.
      double inner = 0.0;
      for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) inner += o.D(x, y) * o.E(x, y, z, e);
      energy += inner * o.S(z, e);
    }
  EXPECT_EQ(o.D(i, j) * o.E(i, j, k, l) * o.S(k, l), energy);

  // A letter repeated within one array sums its diagonal, starting from 0.0 and going down.
  EXPECT_EQ(o.S(i, i), ((0.0 + o.S(0, 0)) + o.S(1, 1)) + o.S(2, 2));
  // With no elements the loops make no turn and the sum keeps its starting value.
  EXPECT_EQ(DTensor2(0, 0)(i, j) * DTensor2(0, 0)(i, j), 0.0);
}

TEST(IndexFormulas, ScalarFactorsAreNotFolded) {
  // (x * u) * v and x * (u * v) differ in the last bit for these numbers.
  const double x = 0.1, u = 7.0, v = 1.0 / 3.0;
  // Guards the test itself: if the two groupings gave the same double for these numbers, the
  // checks below would pass even with folded factors.
  ASSERT_NE((x * u) * v, x * (u * v));
  DTensor2 A(1, 1, x), X(1, 1);
  X(i, j) = A(i, j) * u * v;
  EXPECT_EQ(X(0, 0), (x * u) * v);
  // Division must stay a division; multiplying by a rounded 1/3 isn't the same operation.
  X(i, j) = A(i, j) / 3.0;
  EXPECT_EQ(X(0, 0), x / 3.0);
  X(i, j) = u * A(i, j) * v;  // a leading factor binds to the first operand
  EXPECT_EQ(X(0, 0), (u * x) * v);
}

TEST(IndexFormulas, LoopsFollowTheLeftArrayAndTheFirstOperand) {
  // The left array bounds the free letters: a 2x2 target reads only the matching
  // corner of larger operands.
  DTensor2 big = filled(DTensor2(4, 4), 30);
  // i and j stop at 2 because X is 2x2, though big has 4 rows and columns. Elements beyond the
  // corner are left out without an error.
  DTensor2 X(2, 2, 0.0);
  X(i, j) = big(i, j) + big(j, i);
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 2; ++y) EXPECT_EQ(X(x, y), big(x, y) + big(y, x));

  // A summed letter runs over the first operand's dimension.
  DTensor2 first(2, 2, 1.0), second(3, 2, 5.0);
  // Marks a row that must stay unread. k runs over the 2 columns of first, so X(0,0) = 1 * 5 + 1 *
  // 5 = 10; a k that also reached row 2 of second would pull in the 1000.
  second(2, 0) = 1000.0;
  X(i, j) = first(i, k) * second(k, j);
  EXPECT_EQ(X(0, 0), 10.0);
  EXPECT_EQ(X(1, 1), 10.0);
}

TEST(IndexFormulas, ReorderingPlacesEachValueByLetter) {
  DTensor4 A(3, 3, 3, 3, 0.0);
  // Every element holds its own flat position, 27, 9, 3 and 1 times the four indices, so a value
  // names the place it came from. A(2,0,0,1) is 2 * 27 + 1 = 55, and T(0,1,2,0) must show that
  // number.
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
  // Elements are visited row by row. X(0,1) takes 3 from X(1,0); when X(1,0) is reached it reads
  // X(0,1), which is already 3, so the 2 is lost. A real transpose needs a separate target array.
  X(i, j) = X(j, i);
  EXPECT_EQ(X(0, 0), 1.0);
  EXPECT_EQ(X(0, 1), 3.0);
  EXPECT_EQ(X(1, 0), 3.0);
  EXPECT_EQ(X(1, 1), 4.0);
}

}  // namespace
