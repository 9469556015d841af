#ifndef VESK_STOCHASTIC_POLYNOMIALCHAOSPRODUCTS_H
#define VESK_STOCHASTIC_POLYNOMIALCHAOSPRODUCTS_H

// Double and triple products of Hermite polynomial-chaos bases.
//
// A basis spans some global dimensions (independent standard Gaussian
// variables, numbered from 1); each of its terms is the product over its
// local dimensions of He_n(xi_g) for the term's order n in that dimension.
// Since E[He_a] = 0 (a > 0), E[He_a He_b] = a! when a = b (else 0) and
// E[He_a He_b He_c] = a! b! c! / ((s-a)! (s-b)! (s-c)!) for a + b + c = 2s
// with s >= max(a, b, c) (else 0), every product of terms is an integer: the
// product over the global dimensions of these one-dimensional values.
//
// The products are enumerated from the nonzero ones only, in 64-bit
// arithmetic; a value beyond the int range is refused, not wrapped.

#include <cstddef>
#include <string>
#include <vector>

// One Hermite basis: the global dimension of each local dimension, and one
// row of orders (one per local dimension) per term, row after row.
struct PCBasis {
    std::vector<int> dimensions;
    std::vector<int> multiIndex;

    int terms() const {
        return dimensions.empty() ? 0 : static_cast<int>(multiIndex.size() / dimensions.size());
    }
    // The basis of every multi-index of total order at most `order` over the
    // given dimensions, in the usual term numbering.
    static PCBasis full(const std::vector<int>& dimensions, int order);
    // The first `count` terms of this basis.
    PCBasis firstTerms(int count) const;
};

// The nonzero E[Psi1_i Psi2_j Psi3_k] of three bases of P1, P2 and P3 terms:
// rows[i] holds, for every nonzero value of term i of basis 1, the triplet
// j, k, value, ordered by ascending j and, for equal j, ascending k.
struct TripleProducts {
    int P1 = 0, P2 = 0, P3 = 0;
    std::vector<std::vector<int>> rows;

    std::size_t nonzeros() const;
};

// The overflow refusal's message.
extern const char* const tripleProductOverflowMessage;

// Term variances (RandomField::compute_PC_variance) are products of
// factorials, whole numbers held as doubles; from total order 13 on some lie
// beyond the int range that the product tables, and the variance datasets of
// the files up to order 12, hold. Whether every value lies within it; and the
// list as ints, false after the overflow message when one does not.
bool variancesFitInt(const std::vector<double>& variances);
bool varianceInts(const std::vector<double>& variances, std::vector<int>& out);

// Every nonzero triple product of three bases. False after a message on the
// error stream: a basis without dimensions, a multi-index table that is not a
// whole number of rows, a value beyond the int range (the overflow message).
bool computeTripleProducts(const PCBasis& b1, const PCBasis& b2, const PCBasis& b3, TripleProducts& out);

// The whole array of P1 P2 P3 values, value (i, j, k) at j (P1 P3) + k P1 + i
// (zeros included). False after a message when that count exceeds the int
// range.
bool denseTripleProducts(const TripleProducts& products, std::vector<int>& dense);

// One matched term: term j of the response basis (PC1) has the same orders in
// every global dimension as term i of the input basis (PC2); value is
// E[Psi2_i^2].
struct DoubleProduct {
    int j, i, value;
};

// Matches the first n2 terms of pc2 against the first n1 terms of pc1 (each
// count at most the basis's size): every PC2 term in increasing order, its
// orders placed on PC1's dimensions, the first PC1 term with the same row.
// norms2[i] is E[Psi2_i^2] (at least n2 entries). A PC2 term without a match
// gets the line `notIncluded` i+1 " of PC2 is not included in PC1. " on the
// error stream and is left out. False after a message (nothing matched) when
// a global dimension of PC2 is not one of PC1's.
bool matchDoubleProducts(const PCBasis& pc1, int n1, const PCBasis& pc2, int n2, const std::vector<int>& norms2,
                         const char* notIncluded, std::vector<DoubleProduct>& out);

// --- files (PolynomialChaosProductFiles.cpp) ---
// Every dataset at the root of the file, native 32-bit ints (a variance list
// with a value beyond them as doubles); a writer creates its file anew, a
// reader only reads. False after a message or the HDF5 library's error
// stack.

// The triple-product file of three bases with their variances: "PC1" to
// "PC3" (multi-index tables), "PC1 Variance" to "PC3 Variance", "PC1 Index to
// Global Dimension" to "PC3 ...", then the whole array "PC Triple Product"
// of shape (P2, P3, P1) (dense) or the nonzero entries as "Triple Product"
// and "Triple Product PC1 Index" to "... PC3 Index", ordered by i, j, k
// (sparse). Prints the finishing line on standard output.
bool writeTripleProductFile(const std::string& path, const PCBasis (&bases)[3],
                            const std::vector<double> (&variances)[3], const TripleProducts& products, bool dense);
// The nonzero entries of a dense file (sizes from "PC1" to "PC3"); an array
// holding fewer than P1 P2 P3 values is refused.
bool readDenseTripleProductFile(const std::string& path, TripleProducts& out);
// The entries of a sparse file in file order (rows[i] in the order the file
// lists them), its "PC1 Variance" and the sizes [P1, P2, P3] (the lengths of
// the three variance lists); coordinate lists of unequal length and term
// indices outside the bases are refused, and so is a "PC1 Variance" beyond
// the int range (the overflow message).
bool readSparseTripleProductFile(const std::string& path, TripleProducts& out, std::vector<int>& pc1Variance,
                                 std::vector<int>& sizes);

// The double-product file: "PC1", "PC2", "PC1 Variance", "PC2 Variance",
// "PC1 Index to Global Dimension", "PC2 ...", then "Double Product", "Double
// Product PC1 Index" and "Double Product PC2 Index" of the matches.
bool writeDoubleProductFile(const std::string& path, const PCBasis& pc1, const PCBasis& pc2,
                            const std::vector<double>& variance1, const std::vector<double>& variance2,
                            const std::vector<DoubleProduct>& matches);
// The matches and "PC1 Variance" of a double-product file; lists of unequal
// length, an empty "PC1 Variance", one beyond the int range and term indices
// outside the response basis or below 0 are refused.
bool readDoubleProductFile(const std::string& path, std::vector<DoubleProduct>& matches,
                           std::vector<int>& pc1Variance);

#endif
