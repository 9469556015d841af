// The triple-product files (dense and sparse) and the double-product file:
// their writers and readers, and the two random-field writers of full bases.
#include <hdf5.h>

#include <cstdint>
#include <iostream>

#include "stochastic/Hdf5Datasets.h"
#include "stochastic/PolynomialChaosProducts.h"
#include "stochastic/RandomField.h"

namespace {

using namespace stochastic_hdf5;

hsize_t size(std::size_t n) { return static_cast<hsize_t>(n); }

// Writes the datasets of the bases of one file: the multi-index tables, the
// variances, then the dimension lists, each group in basis order.
template <std::size_t N>
bool writeBases(hid_t file, const PCBasis (&bases)[N], const std::vector<double> (&variances)[N]) {
    // N is deduced from the arrays passed in, 3 for triple products and 2 for double ones, so a
    // double-product file gets no PC3 datasets. The readers ask for these names literally.
    const std::string names[3] = {"PC1", "PC2", "PC3"};
    bool ok = true;
    // One row per term, one column per dimension of the basis. Each loop tests ok, so the first
    // failed write also skips the groups after it.
    for (std::size_t f = 0; ok && f < N; ++f)
        ok = writeSet(file, names[f].c_str(),
                      {size(static_cast<std::size_t>(bases[f].terms())), size(bases[f].dimensions.size())},
                      bases[f].multiIndex.data());
    for (std::size_t f = 0; ok && f < N; ++f)
        ok = writeVarianceSet(file, (names[f] + " Variance").c_str(), variances[f], variances[f].size());
    // Has as many entries as the multi-index table has columns.
    for (std::size_t f = 0; ok && f < N; ++f)
        ok = writeSet(file, (names[f] + " Index to Global Dimension").c_str(), {size(bases[f].dimensions.size())},
                      bases[f].dimensions.data());
    return ok;
}

// Creates the file, lets `body` write its datasets, closes it; a file that
// cannot be written whole is removed after its message.
template <class Body>
bool writeFile(const std::string& path, const char* statement, Body body) {
    return writeWholeFile(path, statement, 0.0, body);
}

// The first extent of a dataset of any rank, read whole.
bool firstExtent(InputFile& in, const char* name, int rank, long long& extent) {
    // The values are read only to get at dims and are then dropped. For a "PCn" table the first
    // extent is the number of terms, for a variance list its length. extent stays unset when the
    // read fails.
    std::vector<int> values;
    std::vector<hsize_t> dims;
    if (!in.read(name, std::vector<long long>(static_cast<std::size_t>(rank), -1), values, &dims)) return false;
    extent = static_cast<long long>(dims[0]);
    return true;
}

// Guards the casts of the term counts to int. It returns true after refusing, so that it fits into
// the || chains of the readers, where true ends the reading.
bool tooLarge(InputFile& in, long long P1, long long P2, long long P3) {
    if (P1 <= INT32_MAX && P2 <= INT32_MAX && P3 <= INT32_MAX) return false;
    in.refuse("a basis of more terms than an int counts");
    return true;
}

}  // namespace

bool writeTripleProductFile(const std::string& path, const PCBasis (&bases)[3],
                            const std::vector<double> (&variances)[3], const TripleProducts& t, bool dense) {
    std::vector<int> array;
    // The dense array is built before the file is created, so a failure here leaves nothing on
    // disk.
    if (dense && !denseTripleProducts(t, array)) return false;
    const char* statement = dense ? "generate triple product of Hermite polynomial chaos using full representation"
                                  : "generate triple product of Hermite polynomial chaos";
    const bool ok = writeFile(path, statement, [&](hid_t file) {
        if (!writeBases(file, bases, variances)) return false;
        // HDF5 stores the last extent fastest, so the order (P2, P3, P1) puts the PC1 terms of one
        // (j, k) pair side by side. The dense reader requires this very shape.
        if (dense)
            return writeSet(file, "PC Triple Product",
                            {size(static_cast<std::size_t>(t.P2)), size(static_cast<std::size_t>(t.P3)),
                             size(static_cast<std::size_t>(t.P1))},
                            array.data());
        std::vector<int> value, i1, i2, i3;
        // A row i is a flat run of (j, k, value) triples. rows[1] = {0, 2, 6, 3, 1, 4} becomes the
        // entries (1, 0, 2) = 6 and (1, 3, 1) = 4, spread over four parallel lists. The bound n +
        // 2 keeps the reads inside the row.
        for (std::size_t i = 0; i < t.rows.size(); ++i)
            for (std::size_t n = 0; n + 2 < t.rows[i].size(); n += 3) {
                i1.push_back(static_cast<int>(i));
                i2.push_back(t.rows[i][n]);
                i3.push_back(t.rows[i][n + 1]);
                value.push_back(t.rows[i][n + 2]);
            }
        // All four lists share this length; the sparse reader refuses a file where they differ.
        const std::vector<hsize_t> N{size(value.size())};
        return writeSet(file, "Triple Product", N, value.data()) &&
               writeSet(file, "Triple Product PC1 Index", N, i1.data()) &&
               writeSet(file, "Triple Product PC2 Index", N, i2.data()) &&
               writeSet(file, "Triple Product PC3 Index", N, i3.data());
    });
    if (ok) std::cout << "Finish writing triple product of Hermite polynomial chaos bases." << std::endl;
    return ok;
}

// Turns the dense array back into the sparse rows, so callers get the same structure as from the
// sparse file. out is emptied first and filled only after every read has succeeded, so a false
// return leaves it empty.
bool readDenseTripleProductFile(const std::string& path, TripleProducts& out) {
    out = TripleProducts{};
    QuietLibrary quiet;
    InputFile in(path, "add triple product using full representation from hdf5_file", "triple-product file",
                 {"PC1", "PC2", "PC3", "PC Triple Product"});
    // Set one by one in the || chain below, whose order matters: the extents must be known before
    // they are checked and used as the required shape of the array.
    long long P[3];
    std::vector<int> array;
    // The array is read by the terms of the three bases, (P2, P3, P1): one of
    // another shape belongs to other bases. Its shape is checked before any
    // memory is taken for it.
    if (!in.open() || !firstExtent(in, "PC1", 2, P[0]) || !firstExtent(in, "PC2", 2, P[1]) ||
        !firstExtent(in, "PC3", 2, P[2]) || tooLarge(in, P[0], P[1], P[2]) ||
        !in.read("PC Triple Product", {P[1], P[2], P[0]}, array))
        return false;
    const std::size_t P1 = static_cast<std::size_t>(P[0]), P2 = static_cast<std::size_t>(P[1]),
                      P3 = static_cast<std::size_t>(P[2]);
    out.P1 = static_cast<int>(P1);
    out.P2 = static_cast<int>(P2);
    out.P3 = static_cast<int>(P3);
    // One row for each PC1 term, including those that end up without any product.
    out.rows.assign(P1, {});
    for (std::size_t i = 0; i < P1; ++i)
        for (std::size_t j = 0; j < P2; ++j)
            for (std::size_t k = 0; k < P3; ++k) {
                // Position of (j, k, i) in the (P2, P3, P1) layout. With P1 = 2, P2 = 3, P3 = 4
                // the entry j = 2, k = 3, i = 1 lies at 2*2*4 + 3*2 + 1 = 23, the last of 24.
                const int v = array[j * P1 * P3 + k * P1 + i];
                // Zeros are dropped here; the loops leave each row sorted by j, then k.
                if (v != 0) out.rows[i].insert(out.rows[i].end(), {static_cast<int>(j), static_cast<int>(k), v});
            }
    return true;
}

// pc1Variance may already be filled when a later check returns false; sizes is set only on
// success.
bool readSparseTripleProductFile(const std::string& path, TripleProducts& out, std::vector<int>& pc1Variance,
                                 std::vector<int>& sizes) {
    out = TripleProducts{};
    QuietLibrary quiet;
    InputFile in(path, "add triple product from hdf5_file", "triple-product file",
                 {"Triple Product PC1 Index", "Triple Product PC2 Index", "Triple Product PC3 Index", "Triple Product",
                  "PC1 Variance", "PC2 Variance", "PC3 Variance"});
    std::vector<int> i1, i2, i3, value;
    std::vector<double> variance;
    long long P2 = 0, P3 = 0;
    if (!in.open() || !in.read("Triple Product PC1 Index", {-1}, i1) || !in.read("Triple Product PC2 Index", {-1}, i2) ||
        !in.read("Triple Product PC3 Index", {-1}, i3) || !in.read("Triple Product", {-1}, value) ||
        !in.read("PC1 Variance", {-1}, variance) || !varianceInts(variance, pc1Variance) ||
        !firstExtent(in, "PC2 Variance", 1, P2) || !firstExtent(in, "PC3 Variance", 1, P3) || tooLarge(in, 0, P2, P3))
        return false;
    // The loop below walks all four lists with one index, so their lengths must agree first.
    if (i2.size() != i1.size() || i3.size() != i1.size() || value.size() != i1.size()) {
        std::cerr << "Triple product PC1 index, triple product PC2 index, triple product PC3 index and triple product "
                     "dimensions not match!!"
                  << std::endl;
        return in.refuse("the four coordinate lists hold " + std::to_string(i1.size()) + ", " +
                         std::to_string(i2.size()) + ", " + std::to_string(i3.size()) + " and " +
                         std::to_string(value.size()) + " entries");
    }
    // The term counts come from the lengths of the variance lists; the multi-index tables are not
    // read.
    out.P1 = static_cast<int>(pc1Variance.size());
    out.P2 = static_cast<int>(P2);
    out.P3 = static_cast<int>(P3);
    out.rows.assign(pc1Variance.size(), {});
    for (std::size_t m = 0; m < value.size(); ++m) {
        // Checked before i1[m] picks a row. In bases of 4, 6 and 6 terms the entry (3, 5, 6) is
        // refused, since the indices of the third basis end at 5.
        if (i1[m] < 0 || i1[m] >= out.P1 || i2[m] < 0 || i2[m] >= out.P2 || i3[m] < 0 || i3[m] >= out.P3) {
            // Drops the rows gathered so far, so that a refused file leaves no partial products
            // behind.
            out.rows.clear();
            return in.refuse("entry " + std::to_string(m) + " names the terms (" + std::to_string(i1[m]) + ", " +
                             std::to_string(i2[m]) + ", " + std::to_string(i3[m]) + "), outside bases of " +
                             std::to_string(out.P1) + ", " + std::to_string(out.P2) + " and " +
                             std::to_string(out.P3) + " terms");
        }
        // Entries keep the order of the file within their row. Two entries with the same indices
        // are both kept, not summed, and a value of 0 is kept too, unlike in the dense reader.
        out.rows[static_cast<std::size_t>(i1[m])].insert(out.rows[static_cast<std::size_t>(i1[m])].end(),
                                                         {i2[m], i3[m], value[m]});
    }
    sizes = {out.P1, out.P2, out.P3};
    return true;
}

bool writeDoubleProductFile(const std::string& path, const PCBasis& pc1, const PCBasis& pc2,
                            const std::vector<double>& variance1, const std::vector<double>& variance2,
                            const std::vector<DoubleProduct>& matches) {
    // Gathered into arrays because writeBases takes its bases and variances as arrays of one
    // common length.
    const PCBasis bases[2] = {pc1, pc2};
    const std::vector<double> variances[2] = {variance1, variance2};
    std::vector<int> value, j1, i2;
    // Splits the matches into parallel lists: j is the term in PC1, i the term in PC2.
    // readDoubleProductFile puts them together again in the order PC1 index, PC2 index, value.
    for (const DoubleProduct& m : matches) {
        value.push_back(m.value);
        j1.push_back(m.j);
        i2.push_back(m.i);
    }
    const std::vector<hsize_t> M{size(matches.size())};
    const bool ok = writeFile(path, "generate double product of Hermite polynomial chaos", [&](hid_t file) {
        return writeBases(file, bases, variances) && writeSet(file, "Double Product", M, value.data()) &&
               writeSet(file, "Double Product PC1 Index", M, j1.data()) &&
               writeSet(file, "Double Product PC2 Index", M, i2.data());
    });
    if (ok) std::cout << "Finish writing double product of Hermite polynomial chaos bases." << std::endl;
    return ok;
}

// matches holds entries only after a true return; pc1Variance may be filled even when the lists
// are refused afterwards.
bool readDoubleProductFile(const std::string& path, std::vector<DoubleProduct>& matches,
                           std::vector<int>& pc1Variance) {
    matches.clear();
    QuietLibrary quiet;
    InputFile in(path, "add double product from hdf5_file", "double-product file",
                 {"Double Product PC1 Index", "Double Product PC2 Index", "Double Product", "PC1 Variance",
                  "PC2 Variance"});
    std::vector<int> j1, i2, value;
    std::vector<double> variance;
    if (!in.open() || !in.read("Double Product PC1 Index", {-1}, j1) || !in.read("Double Product PC2 Index", {-1}, i2) ||
        !in.read("Double Product", {-1}, value) || !in.read("PC1 Variance", {-1}, variance) ||
        !varianceInts(variance, pc1Variance))
        return false;
    // Tested before the loop, which reads all three lists at the same position.
    if (i2.size() != j1.size() || value.size() != j1.size()) {
        std::cerr << "Double product PC1 index, double product PC2 index and double product dimensions not match!!"
                  << std::endl;
        return in.refuse("the three double-product lists hold " + std::to_string(j1.size()) + ", " +
                         std::to_string(i2.size()) + " and " + std::to_string(value.size()) + " entries");
    }
    // Without this, a file with empty product lists and no PC1 terms would pass as a valid result,
    // since the loop below would have nothing to check.
    if (pc1Variance.empty()) return in.refuse("\"PC1 Variance\" is empty");
    for (std::size_t a = 0; a < value.size(); ++a) {
        // The number of PC1 terms is the length of its variance list: with 4 variances, a PC1
        // index of 4 is refused and 3 is the last one taken.
        if (j1[a] < 0 || j1[a] >= static_cast<int>(pc1Variance.size()) || i2[a] < 0) {
            matches.clear();
            return in.refuse("entry " + std::to_string(a) + " names the terms " + std::to_string(j1[a]) + " and " +
                             std::to_string(i2[a]) + ", outside a response basis of " +
                             std::to_string(pc1Variance.size()) + " terms");
        }
        matches.push_back({j1[a], i2[a], value[a]});
    }
    return true;
}

namespace {

// Computes everything in memory first and writes last. Returns 1 on success and -1 on any failure,
// so callers must compare with 1 rather than test for non-zero.
int writeFullBases(const std::vector<int>& d1, const std::vector<int>& d2, const std::vector<int>& d3, int order1,
                   int order2, int order3, const std::string& path, bool dense) {
    const std::vector<int>* dims[3] = {&d1, &d2, &d3};
    const int orders[3] = {order1, order2, order3};
    PCBasis bases[3];
    std::vector<double> variances[3];
    for (int f = 0; f < 3; ++f) {
        // The basis and its variances must come from the same dimension count and order: the
        // readers take the length of a variance list as the number of terms.
        bases[f] = PCBasis::full(*dims[f], orders[f]);
        variances[f] = RandomField::compute_PC_variance(static_cast<int>(dims[f]->size()), orders[f]);
    }
    TripleProducts products;
    // Runs before the file is created, so a failed computation writes nothing.
    if (!computeTripleProducts(bases[0], bases[1], bases[2], products)) return -1;
    return writeTripleProductFile(path, bases, variances, products, dense) ? 1 : -1;
}

}  // namespace

// Dense form: an integer for each (i, j, k), zeros included, so three bases of 10 terms take 1000
// values. Read it back with readDenseTripleProductFile; the sparse reader asks for datasets that
// this form does not hold.
int RandomField::generate_hdf5_triple_product(const std::vector<int>& d1, const std::vector<int>& d2,
                                              const std::vector<int>& d3, int order1, int order2, int order3,
                                              const std::string& path) {
    return writeFullBases(d1, d2, d3, order1, order2, order3, path, true);
}

// Sparse form: four integers for each stored product, value and three indices, instead of the full
// array. Its counterpart is readSparseTripleProductFile.
int RandomField::generate_hdf5_triple_product_sparse_representation(const std::vector<int>& d1,
                                                                    const std::vector<int>& d2,
                                                                    const std::vector<int>& d3, int order1,
                                                                    int order2, int order3, const std::string& path) {
    return writeFullBases(d1, d2, d3, order1, order2, order3, path, false);
}
