#pragma once

// The index-notation tensors: DTensor1 to DTensor4 (arrays of doubles of rank 1 to
// 4), index letters and formulas over them, and the rank-2 determinant, inverse and
// solve.
//
//   Index<'i'> i; Index<'j'> j; Index<'k'> k; Index<'l'> l;
//   DTensor2 S(3, 3, 0.0), D(3, 3, 0.0);
//   DTensor4 E(3, 3, 3, 3, 0.0);
//   S(i, j) = E(i, j, k, l) * D(k, l);     // sum over k and l
//   double w = S(i, j) * D(i, j);          // full contraction

#include "tensors/ltensor/Expr/Expr.h"
#include "tensors/ltensor/Expr/Index.h"
#include "tensors/ltensor/Marray/Marray.h"
