/*
 * Copies tensors element by element between zero-based and one-based storage, so each result has
 * its own values. Conversions from nDarray check the rank first, since the argument type does not
 * fix it. The stress and strain conversions check for 3x3, then go through toZQtensor. The Voigt
 * functions work on indices alone, with voigtSize setting the range voigtPair accepts.
 */
#include "tensors/TensorConversions.h"

#include <string>

namespace tensor_conversions {

namespace {

void requireRank(const nDarray& t, int rank, const char* what) {
    if (t.rank() != rank)
        throw TensorError(std::string(what) + ": a rank-" + std::to_string(rank) + " tensor is needed, not rank " +
                          std::to_string(t.rank()));
}

void require3x3(const DTensor2& t, const char* what) {
    if (t.get_dim1() != 3 || t.get_dim2() != 3)
        throw TensorError(std::string(what) + ": a 3x3 tensor is needed, not " + std::to_string(t.get_dim1()) + "x" +
                          std::to_string(t.get_dim2()));
}

}  // namespace

DTensor2 toDTensor2(const nDarray& t) {
    requireRank(t, 2, "toDTensor2");
    DTensor2 result(t.dim(1), t.dim(2), 0.0);
    // dim and cval count from 1, the result from 0: result(0, 2) is read from cval(1, 3).
    for (int i = 0; i < t.dim(1); ++i)
        for (int j = 0; j < t.dim(2); ++j) result(i, j) = t.cval(i + 1, j + 1);
    return result;
}

DTensor4 toDTensor4(const nDarray& t) {
    requireRank(t, 4, "toDTensor4");
    DTensor4 result(t.dim(1), t.dim(2), t.dim(3), t.dim(4), 0.0);
    for (int i = 0; i < t.dim(1); ++i)
        for (int j = 0; j < t.dim(2); ++j)
            for (int k = 0; k < t.dim(3); ++k)
                for (int l = 0; l < t.dim(4); ++l) result(i, j, k, l) = t.cval(i + 1, j + 1, k + 1, l + 1);
    return result;
}

ZQtensor toZQtensor(const DTensor2& t) {
    const int dims[2] = {t.get_dim1(), t.get_dim2()};
    ZQtensor result(2, dims, 0.0);
    for (int i = 0; i < dims[0]; ++i)
        for (int j = 0; j < dims[1]; ++j) result.val(i + 1, j + 1) = t(i, j);
    return result;
}

ZQtensor toZQtensor(const DTensor4& t) {
    const int dims[4] = {t.get_dim1(), t.get_dim2(), t.get_dim3(), t.get_dim4()};
    ZQtensor result(4, dims, 0.0);
    for (int i = 0; i < dims[0]; ++i)
        for (int j = 0; j < dims[1]; ++j)
            for (int k = 0; k < dims[2]; ++k)
                for (int l = 0; l < dims[3]; ++l) result.val(i + 1, j + 1, k + 1, l + 1) = t(i, j, k, l);
    return result;
}

stresstensor toStresstensor(const DTensor2& t) {
    // Checked here because toZQtensor takes any dimensions and would let a 2x2 tensor through.
    require3x3(t, "toStresstensor");
    return stresstensor(toZQtensor(t));
}

straintensor toStraintensor(const DTensor2& t) {
    require3x3(t, "toStraintensor");
    return straintensor(toZQtensor(t));
}

int voigtSize(int dimension) {
    if (dimension == 3) return 6;
    if (dimension == 2) return 3;
    // Size 0 leaves no valid entry, so voigtPair throws for every a in such a dimension.
    return 0;
}

void voigtPair(int dimension, int a, int& i, int& j) {
    static constexpr int pairs3[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    static constexpr int pairs2[3][2] = {{0, 0}, {1, 1}, {0, 1}};
    // Runs before i and j are written, so a throw leaves them unchanged; past it, dimension is 3
    // or 2.
    if (a < 0 || a >= voigtSize(dimension))
        throw TensorError("voigtPair: there is no Voigt entry " + std::to_string(a) + " in dimension " +
                          std::to_string(dimension));
    // Entry 4 in dimension 3 gives (0, 2); entry 2 gives (2, 2) in dimension 3 but (0, 1) in
    // dimension 2.
    i = dimension == 3 ? pairs3[a][0] : pairs2[a][0];
    j = dimension == 3 ? pairs3[a][1] : pairs2[a][1];
}

}  // namespace tensor_conversions
