#pragma once

// An index letter of an index-notation formula. It carries no value: it only names
// a letter, so that A(i,k) * B(k,j) sums over k and leaves i and j free. N is 1 for
// every index of the system.
template <char L, int N = 1>
struct Index {
  static constexpr char letter = L;
};
