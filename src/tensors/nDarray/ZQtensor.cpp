/*
 * Implements tensor algebra in index notation on top of nDarray storage, together with
 * fourth-order unit tensors, index permutations, and determinants and inverses computed through
 * matrices. operator() leaves letters on a tensor; the next tensor product reads them, clears them
 * on both operands and puts the uncontracted ones on its result, so products can be chained. The
 * letters are mutable, so even a const operand changes when it is multiplied. Determinants of rank
 * 2 and the inverses go through to_matrix into ZQmatrix, and back_from_matrix turns an inverse
 * into a tensor again. Element access with val and cval is one-based, while mval and the stride
 * arithmetic of the product are zero-based.
 */
#include "tensors/nDarray/ZQtensor.h"

#include <cstdio>
#include <cstring>

#include "tensors/nDarray/ZQmatrix.h"

// A namespace-scope const has internal linkage by default. The extern declarations in the header
// give these two arrays external linkage, so that header must stay included above them.
const int def_dim_2[2] = {3, 3};
const int def_dim_4[4] = {3, 3, 3, 3};

namespace {

// The arguments pass through C varargs, so strings must be handed over as c_str(), not as
// std::string. Text beyond 511 characters is cut off.
std::string format(const char* fmt, auto... args) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}

double delta(int i, int j) { return i == j ? 1.0 : 0.0; }

}  // namespace

// ------------------------------------------------------- construction

ZQtensor::ZQtensor(int rank, double initval) : nDarray(rank, initval) {}

ZQtensor::ZQtensor(int rank, const int* dims, const double* values) : nDarray(rank, dims, values) {}

ZQtensor::ZQtensor(int rank, const int* dims, double initval) : nDarray(rank, dims, initval) {}

ZQtensor::ZQtensor(const char* kind, int rank, const int* dims) : nDarray(kind, rank, dims) {}

// Copying carries both letter sets along, unlike assignment and unlike construction from a plain
// nDarray. The sums below rely on this to keep the left operand's letters.
ZQtensor::ZQtensor(const ZQtensor& other)
    : nDarray(other), indices1(other.indices1), indices2(other.indices2), has1(other.has1), has2(other.has2) {}

// Starts without letters. The conversion is implicit, so nDarray results can be used where a
// ZQtensor is expected.
ZQtensor::ZQtensor(const nDarray& other) : nDarray(other) {}

// Only this tensor's letters are cleared; those of the source stay attached until a product uses
// them. Assigning a product to an existing tensor therefore drops the product's letters, whereas
// initializing a new tensor from it keeps them.
ZQtensor& ZQtensor::operator=(const ZQtensor& other) {
    nDarray::operator=(other);
    null_indices();
    return *this;
}

// ----------------------------------------------------------- letters

ZQtensor& ZQtensor::operator()(const char* letters) {
    // The flag, not the string, tells whether a set is taken, so empty or null letters still
    // occupy one. Once both are taken, a further call overwrites the second set.
    if (!has1) {
        indices1 = letters != nullptr ? letters : "";
        has1 = true;
    } else {
        indices2 = letters != nullptr ? letters : "";
        has2 = true;
    }
    return *this;
}

// Const because products clear their operands through const references; the four members are
// mutable for this reason.
void ZQtensor::null_indices() const {
    indices1.clear();
    indices2.clear();
    has1 = false;
    has2 = false;
}

// -------------------------------------------------------- arithmetic

ZQtensor operator+(const ZQtensor& lval, const ZQtensor& rval) { return lval + static_cast<const nDarray&>(rval); }

// The cast selects the overload taking an nDarray on the right. Without it the expression would
// call this same function again without end.
ZQtensor operator-(const ZQtensor& lval, const ZQtensor& rval) { return lval - static_cast<const nDarray&>(rval); }

ZQtensor operator+(const ZQtensor& lval, const nDarray& rval) {
    ZQtensor result(lval);
    result.nDarray::operator+=(rval);
    return result;
}

ZQtensor operator-(const ZQtensor& lval, const nDarray& rval) {
    ZQtensor result(lval);
    result.nDarray::operator-=(rval);
    return result;
}

// The converted left side has no letters, so the result has none either; those of rval are not
// passed on.
ZQtensor operator+(const nDarray& lval, const ZQtensor& rval) { return ZQtensor(lval) + rval; }

ZQtensor operator-(const nDarray& lval, const ZQtensor& rval) { return ZQtensor(lval) - rval; }

// The nDarray product knows no letters, so the scaled tensor has none, while this operand keeps
// its own.
ZQtensor ZQtensor::operator*(double rval) const { return ZQtensor(nDarray::operator*(rval)); }

ZQtensor operator*(double lval, const ZQtensor& rval) { return rval * lval; }

ZQtensor ZQtensor::operator*(const ZQtensor& arg) const {
    // One tensor on both sides holds the left letters in its second set.
    const std::string left = this == &arg ? indices2 : indices1;
    const std::string right = arg.indices1;
    // The letters were copied above because this clears them. Clearing before the checks means
    // that a product that throws still leaves both operands without letters.
    null_indices();
    arg.null_indices();

    const int nl = static_cast<int>(left.size());
    const int nr = static_cast<int>(right.size());
    // Each index needs exactly one letter, so an operand of rank 1 or more without letters is
    // refused, while a rank-0 operand needs none.
    if (nl != rank())
        throw TensorError(format("\n 'this' has more/less indices than expected:\n this_indices_number = %d\n"
                                 " this_indices = %s\n this->rank() = %d\n",
                                 nl, left.c_str(), rank()));
    if (nr != arg.rank())
        throw TensorError(format("\n 'arg' has more/less indices than expected:\n arg_indices_number = %d\n"
                                 " arg_indices = %s\n arg.rank() = %d\n",
                                 nr, right.c_str(), arg.rank()));
    // A repeated letter such as "ii" is refused rather than summed as a trace. With distinct
    // letters on each side, a letter matches at most once, so a rank of at most 4 also keeps the
    // pair arrays within bounds.
    for (int p = 0; p < nl; ++p)
        if (left.find(left[p], p + 1) != std::string::npos)
            throw TensorError(format("\n a letter repeats in the indices \"%s\" of the left operand\n", left.c_str()));
    for (int q = 0; q < nr; ++q)
        if (right.find(right[q], q + 1) != std::string::npos)
            throw TensorError(format("\n a letter repeats in the indices \"%s\" of the right operand\n", right.c_str()));

    // Matching pairs (left position, right position), in order.
    int pairL[4], pairR[4];
    int npairs = 0;
    bool contractedL[4] = {false, false, false, false};
    bool contractedR[4] = {false, false, false, false};
    for (int p = 0; p < nl; ++p)
        for (int q = 0; q < nr; ++q)
            if (left[p] == right[q]) {
                pairL[npairs] = p;
                pairR[npairs] = q;
                contractedL[p] = contractedR[q] = true;
                ++npairs;
            }
    int freeL[4], freeR[4];
    int nfl = 0, nfr = 0;
    for (int p = 0; p < nl; ++p)
        if (!contractedL[p]) freeL[nfl++] = p;
    for (int q = 0; q < nr; ++q)
        if (!contractedR[q]) freeR[nfr++] = q;
    // For "ijkl" times "kl" the pairs are (2, 0) and (3, 1), the free left positions 0 and 1, and
    // the order is 2. With no shared letters the result is an outer product: "ij" times "kl" has
    // order 4, but "ijkl" times "mn" would have order 6 and throws.
    const int order = nfl + nfr;
    if (order > 4) throw TensorError(format("\n\n  OOOPS product of multiplication has order %d\n", order));

    // Unused extents stay 1, here and in pairDims, so the same four nested loops serve every order
    // and number of pairs. A full contraction runs the outer loops once and gives a rank-0 result.
    int resultDims[4] = {1, 1, 1, 1};
    std::string letters;
    for (int u = 0; u < nfl; ++u) {
        resultDims[u] = dim()[freeL[u]];
        letters += left[freeL[u]];
    }
    for (int u = 0; u < nfr; ++u) {
        resultDims[nfl + u] = arg.dim()[freeR[u]];
        letters += right[freeR[u]];
    }
    int pairDims[4] = {1, 1, 1, 1};
    for (int t = 0; t < npairs; ++t) {
        const int p = pairL[t];
        const int q = pairR[t];
        // Contracted indices must have equal extents, because a single counter steps through both
        // operands.
        if (dim()[p] != arg.dim()[q])
            throw TensorError(format("\n t = %d \nthis_contr[t]-1  = %d\nthis->dim()[%d] = %d\narg_contr[t]-1  = %d\n"
                                     "arg.dim()[%d] = %d\n",
                                     t, p, p, dim()[p], q, q, arg.dim()[q]));
        pairDims[t] = dim()[p];
    }

    ZQtensor result(order, resultDims, 0.0);
    // Strides of the operands' positions, so the loops need no index checks.
    const int* dl = dim();
    const int* dr = arg.dim();
    // A 3x3x3x3 operand has strides 27, 9, 3, 1. All four extents are read whatever the rank, so
    // those past the rank must be 1: a 3x3 operand then gets 3, 1, 1, 1.
    const long strideL[4] = {static_cast<long>(dl[1]) * dl[2] * dl[3], static_cast<long>(dl[2]) * dl[3], dl[3], 1};
    const long strideR[4] = {static_cast<long>(dr[1]) * dr[2] * dr[3], static_cast<long>(dr[2]) * dr[3], dr[3], 1};
    const double* a = data();
    const double* b = arg.data();
    double* out = result.values();
    // The result is filled sequentially with its last index fastest, the same layout that the
    // strides assume for the operands.
    long position = 0;
    int res[4];
    int c[4];
    for (res[0] = 0; res[0] < resultDims[0]; ++res[0])
        for (res[1] = 0; res[1] < resultDims[1]; ++res[1])
            for (res[2] = 0; res[2] < resultDims[2]; ++res[2])
                for (res[3] = 0; res[3] < resultDims[3]; ++res[3]) {
                    long baseL = 0;
                    long baseR = 0;
                    // The free indices fix a base offset in each operand, and the pair counters
                    // add to it. For "ijkl" times "kl" with dimension 3, result element (0, 1) has
                    // baseL 9 and baseR 0; counters k = 1 and l = 2 then read a[9 + 3 + 2] = a[14]
                    // and b[3 + 2] = b[5].
                    for (int u = 0; u < nfl; ++u) baseL += res[u] * strideL[freeL[u]];
                    for (int u = 0; u < nfr; ++u) baseR += res[nfl + u] * strideR[freeR[u]];
                    double sum = 0.0;
                    // The first pair's counter runs fastest.
                    for (c[3] = 0; c[3] < pairDims[3]; ++c[3])
                        for (c[2] = 0; c[2] < pairDims[2]; ++c[2])
                            for (c[1] = 0; c[1] < pairDims[1]; ++c[1])
                                for (c[0] = 0; c[0] < pairDims[0]; ++c[0]) {
                                    long pl = baseL;
                                    long pr = baseR;
                                    for (int t = 0; t < npairs; ++t) {
                                        pl += c[t] * strideL[pairL[t]];
                                        pr += c[t] * strideR[pairR[t]];
                                    }
                                    sum += a[pl] * b[pr];
                                }
                    out[position++] = sum;
                }
    // Free letters of the left operand come first, in step with resultDims, so A("ij") * B("jk") *
    // C("kl") contracts the intermediate "ik" with "kl". To give a kept result other letters, call
    // null_indices() first, since operator() would otherwise fill its second set.
    result.indices1 = letters;
    result.has1 = true;
    return result;
}

ZQtensor ZQtensor::operator/(const ZQtensor& rval) const {
    if (rval.rank() != 1)
        std::printf("rval.rank() != 1 for ZQtensor ZQtensor::operator/( ZQtensor & rval)\n");
    const double divisor = rval.trace();
    ZQtensor result(nDarray::operator*(1.0));
    for (long p = 0; p < total_number(); ++p) result.values()[p] = data()[p] / divisor;
    // The quotient takes over the first letter set, so it can stand directly in a product, and
    // this operand's letters are then cleared as after a product.
    result.indices1 = indices1;
    result.has1 = has1;
    null_indices();
    return result;
}

// ----------------------------------------------------- unit tensors

namespace {

// Evaluates the function at all 81 one-based index combinations. It takes a plain function
// pointer, so the lambdas passed in must not capture anything.
ZQtensor unitTensor(double (*value)(int, int, int, int)) {
    ZQtensor result(4, def_dim_4, 0.0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k)
                for (int l = 1; l <= 3; ++l) result.val(i, j, k, l) = value(i, j, k, l);
    return result;
}

}  // namespace

// The digits name the index pairs joined by deltas, here (i, j) and (k, l). Contracted with T over
// k and l, this gives the trace of T times the identity.
ZQtensor ZQtensor::I_1234() const {
    return unitTensor([](int i, int j, int k, int l) { return delta(i, j) * delta(k, l); });
}

// Contracted with T over the last two indices, this returns T itself, so it is the identity for
// the rank-4 inverse.
ZQtensor ZQtensor::I_1324() const {
    return unitTensor([](int i, int j, int k, int l) { return delta(i, k) * delta(j, l); });
}

ZQtensor ZQtensor::I_3142() const { return I_1324(); }

// Contracted with T over k and l, this gives the transpose of T.
ZQtensor ZQtensor::I_1423() const {
    return unitTensor([](int i, int j, int k, int l) { return delta(i, l) * delta(j, k); });
}

// There is no factor of one half: contraction with T gives T plus its transpose, twice the
// symmetric part.
ZQtensor ZQtensor::I_1324plusI_1423() const {
    return unitTensor([](int i, int j, int k, int l) { return delta(i, k) * delta(j, l) + delta(i, l) * delta(j, k); });
}

// -------------------------------------------------------- transposes

ZQtensor ZQtensor::permuted(const int (&from)[4]) const {
    if (rank() != 4) throw TensorError(format("ZQtensor: a rank-4 transpose of a rank-%d tensor", rank()));
    // The result takes the operand's dimensions unpermuted, so axes that trade places must have
    // equal extents.
    ZQtensor result(4, dim(), 0.0);
    const int* d = dim();
    int r[4];
    for (r[0] = 1; r[0] <= d[0]; ++r[0])
        for (r[1] = 1; r[1] <= d[1]; ++r[1])
            for (r[2] = 1; r[2] <= d[2]; ++r[2])
                for (r[3] = 1; r[3] <= d[3]; ++r[3])
                    result.val(r[0], r[1], r[2], r[3]) = cval(r[from[0]], r[from[1]], r[from[2]], r[from[3]]);
    return result;
}

ZQtensor ZQtensor::transpose0110() const { return permuted({0, 2, 1, 3}); }
ZQtensor ZQtensor::transpose0101() const { return permuted({0, 3, 2, 1}); }
// This cycles three indices, so unlike the pair swaps it does not undo itself; three applications
// restore the original.
ZQtensor ZQtensor::transpose0111() const { return permuted({0, 3, 1, 2}); }
ZQtensor ZQtensor::transpose1100() const { return permuted({1, 0, 2, 3}); }
ZQtensor ZQtensor::transpose0011() const { return permuted({0, 1, 3, 2}); }
ZQtensor ZQtensor::transpose1001() const { return permuted({3, 1, 2, 0}); }
// A cycle of all four indices: two applications reverse their order, and four restore the
// original.
ZQtensor ZQtensor::transpose_1234_3142() const { return permuted({2, 0, 3, 1}); }

ZQtensor ZQtensor::transpose11() const {
    if (rank() != 2) throw TensorError(format("ZQtensor::transpose11 of a rank-%d tensor", rank()));
    // The extents are swapped along with the indices, so a 2x3 tensor becomes 3x2.
    const int swapped[2] = {dim()[1], dim()[0]};
    ZQtensor result(2, swapped, 0.0);
    for (int i = 1; i <= dim()[0]; ++i)
        for (int j = 1; j <= dim()[1]; ++j) result.val(j, i) = cval(i, j);
    return result;
}

ZQtensor ZQtensor::symmetrize11() const {
    // transpose11 supplies the rank check. Off-diagonal values 4 and 2 both become 3.
    ZQtensor sum = ZQtensor(static_cast<const nDarray&>(*this)) + transpose11();
    return ZQtensor(sum * 0.5);
}

// -------------------------------------------------------- matrices

ZQmatrix ZQtensor::to_matrix(bool pairsIJ) const {
    if (rank() == 2) return ZQmatrix(dim()[0], dim()[1], data());
    if (rank() != 4) throw TensorError("\n only ZQtensor rank 2 and 4 #\n");
    const int n = dim()[0];
    if (dim()[1] != n || dim()[2] != n || dim()[3] != n)
        throw TensorError("\n only ZQtensor rank 4 with equal dimensions #\n");
    ZQmatrix m(n * n, n * n, 0.0);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            for (int k = 1; k <= n; ++k)
                for (int l = 1; l <= n; ++l) {
                    // For n = 3, element (2, 3, 1, 2) goes to row 5, column 1 when pairsIJ is set,
                    // and otherwise to row 3, column 7. The -1 terms turn the one-based tensor
                    // indices into zero-based matrix positions.
                    const int row = pairsIJ ? (i - 1) * n + j - 1 : (i - 1) * n + k - 1;
                    const int col = pairsIJ ? (k - 1) * n + l - 1 : (j - 1) * n + l - 1;
                    m.mval(row, col) = cval(i, j, k, l);
                }
    return m;
}

ZQmatrix ZQtensor::ZQtensor2ZQmatrix_2() const { return to_matrix(true); }

ZQmatrix ZQtensor::ZQtensor2ZQmatrix_1() const { return to_matrix(false); }

// Ranks 0 and 1 return their single value, so a rank-1 tensor must have length 1.
double ZQtensor::determinant() const {
    switch (rank()) {
    case 0:
        return data()[0];
    case 1:
        if (dim()[0] != 1) throw TensorError("\n ERROR: only for square ZQvector (1) \n");
        return data()[0];
    case 2:
        return ZQtensor2ZQmatrix_2().determinant();
    case 3:
    case 4:
        throw TensorError("\n SORRY: not implemented \n");
    default:
        return 0.0;
    }
}

// This tensor supplies only the rank and, for rank 2, the dimensions; the values all come from m.
ZQtensor ZQtensor::back_from_matrix(const ZQmatrix& m) const {
    if (rank() == 4) return m.ZQmatrix2ZQtensor_2();
    // A rank-2 tensor gets back its own dimensions.
    return ZQtensor(2, dim(), m.data());
}

// The (i, j) by (k, l) layout is essential: in it, contraction over two adjacent indices is an
// ordinary matrix product, so the matrix inverse is also the tensor inverse. A rank-4 tensor
// symmetric in i and j has equal rows for (1, 2) and (2, 1), which makes its matrix singular.
ZQtensor ZQtensor::inverse() const { return back_from_matrix(ZQtensor2ZQmatrix_2().inverse()); }

// Takes the same steps as inverse(), with the intermediates held in named variables for printing.
ZQtensor ZQtensor::inverse_2() const {
    const ZQmatrix converted = ZQtensor2ZQmatrix_2();
    converted.print("c", "\n Converted:\n");
    const ZQmatrix inverted = converted.inverse();
    inverted.print("t", "\n\n converted_inverse \n");
    ZQtensor result = back_from_matrix(inverted);
    result.print("t", "back to ZQtensor result");
    return result;
}
