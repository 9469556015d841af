// Product commands: what each stores in the model under its tag, the
// refusals (absent fields, taken tags, bases that cannot be used), and that
// clearing the model frees every product tag.
#include <hdf5.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "Hdf5Dataset.h"
#include "commands/stochastic.h"
#include "domain/Domain.h"
#include "stochastic/RandomField.h"

namespace {

// Random fields are set up through the command functions, a product command runs on their tags,
// and the result is read back from the global theDomain or from an HDF5 file in the working
// directory. What a command prints is caught by quiet, which returns it as a string, so a test can
// look for a message or demand silence. Triple and double products live in separate stores, so one
// tag can serve both. The file tests write a product, read it in under another tag and compare it
// with the computed table. Expected values come from the Hermite rule E[He_n He_n] = n!, and order
// matters within a test, since later steps use the tags and files of earlier ones.
class ProductCommands : public CommandTest {
protected:
    // Fields of (dimension, order) on the identity mapping of dimensions.
    void field(int tag, int dimension, int order) {
        // A failing ASSERT leaves only the function it stands in: the inner one ends the lambda,
        // the outer one ends field(), and the calling test goes on. The comparison with "" also
        // fails on a field that is added with a warning.
        ASSERT_EQ(quiet([&] { ASSERT_EQ(add_random_field_with_dimension_order(tag, dimension, order), 0); }), "");
    }
};

// Writes int datasets (name, extents, values) into a new file.
struct Set {
    std::string name;
    // The product of the extents must equal values.size() unless values is empty, because the
    // write takes that many ints from the buffer.
    std::vector<hsize_t> dims;
    // Left empty, the dataset is declared with its extents but no data is written to it.
    std::vector<int> values;
};
// An existing file of that name is replaced. The handles are closed before returning, so that the
// command under test opens a finished file and not one still held by this process.
void writeFile(const std::string& path, const std::vector<Set>& sets) {
    const hid_t f = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    for (const Set& s : sets) {
        const hid_t space = H5Screate_simple(static_cast<int>(s.dims.size()), s.dims.data(), nullptr);
        const hid_t d = H5Dcreate2(f, s.name.c_str(), H5T_NATIVE_INT, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        // H5S_ALL for both spaces writes the whole dataset from the buffer in row-major order, the
        // last extent running fastest.
        if (!s.values.empty()) H5Dwrite(d, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, s.values.data());
        H5Dclose(d);
        H5Sclose(space);
    }
    H5Fclose(f);
}

// With dims given, the extents of the dataset come back too, which is how tests tell the shape of
// an array from its mere number of values.
std::vector<int> readInts(const std::string& file, const char* name, std::vector<hsize_t>* dims = nullptr) {
    return readDataset<int>(file, name, dims);
}

// Value (i, j, k) of a stored table, 0 when absent.
int at(Domain::ProductTable& t, int i, int j, int k) {
    const auto& row = t.at(i);
    // A row is a flat list of triples (j, k, value), hence the step of 3: {0, 0, 1, 1, 1, 1} holds
    // the value 1 at (0, 0) and 1 at (1, 1).
    for (std::size_t n = 0; n < row.size(); n += 3)
        if (row[n] == j && row[n + 1] == k) return row[n + 2];
    // Products that vanish are not stored, so an entry missing from the row means the value zero.
    return 0;
}

TEST_F(ProductCommands, TripleProductStoresTableVarianceAndSizes) {
    field(1, 1, 2);  // He_0, He_1, He_2
    // Both fields stand on global dimension 1, so their polynomials are in the same Gaussian
    // variable x and their products do not separate.
    field(2, 1, 1);
    // The product tag comes first, then the fields of bases 1, 2 and 3; here bases 1 and 2 are the
    // same field.
    ASSERT_EQ(add_triple_product_Hermite_polynomial_chaos(5, 1, 1, 2), 0);
    Domain::ProductTable* t = theDomain.getTripleProduct(5);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->size(), 3u);  // a key for every term of basis 1
    // With He_2 = x^2 - 1 this is E[x^4] - E[x^2] = 3 - 1 = 2. Swapping the first two indices, as
    // the next check does, leaves the value unchanged because both bases are the same.
    EXPECT_EQ(at(*t, 2, 1, 1), 2);  // E[He_2 He_1 He_1]
    EXPECT_EQ(at(*t, 1, 2, 1), 2);
    EXPECT_EQ(at(*t, 0, 1, 1), 1);
    // E[x^3] = 0: a product of odd total order vanishes.
    EXPECT_EQ(at(*t, 1, 1, 1), 0);
    // For i = 0 the value is E[He_j He_k], nonzero only where j = k. Basis 3 ends at He_1, so He_2
    // of basis 2 finds no partner and two triples remain.
    EXPECT_EQ((*t)[0], (std::vector<int>{0, 0, 1, 1, 1, 1}));  // j, k ascending
    // The variances are k! except for the constant term, which does not vary and is held as 0, not
    // 0! = 1.
    EXPECT_EQ(theDomain.getTripleProduct_PC1Variance(5), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(theDomain.getTripleProduct_basesize(5), (std::vector<int>{3, 3, 2}));
}

// A basis of order 13 has a variance beyond the int range (13!) that the
// model's variance store cannot hold: the command refuses it with the
// overflow message instead of storing a wrapped value, order 12 (12! fits)
// is stored whole. The sparse file holds the variances as doubles, and its
// reader refuses what the store cannot hold.
TEST_F(ProductCommands, VariancesBeyondTheIntRangeAreRefusedNotWrapped) {
    // One dimension at order 13 gives 14 terms, the last of variance 13! = 6227020800, above the
    // largest 32-bit int, 2147483647.
    field(1, 1, 13);
    field(2, 1, 1);
    field(3, 1, 1);
    field(4, 1, 12);
    ASSERT_EQ(quiet([] {
                  // The arguments are the field, its local dimension and the global dimension.
                  // Fields 2 and 3 move to dimensions 2 and 3, so the three bases share no
                  // dimension.
                  ASSERT_EQ(define_random_field_Karhunen_Loeve_dimension_as_global_dimension(2, 1, 2), 0);
                  ASSERT_EQ(define_random_field_Karhunen_Loeve_dimension_as_global_dimension(3, 1, 3), 0);
              }),
              "");
    std::string said = quiet([] { EXPECT_EQ(add_triple_product_Hermite_polynomial_chaos(5, 1, 2, 3), -1); });
    EXPECT_NE(said.find("Integer overflow happened since the order of PC is too high!!"), std::string::npos) << said;
    quiet([] { EXPECT_EQ(theDomain.getTripleProduct(5), nullptr); });

    ASSERT_EQ(add_triple_product_Hermite_polynomial_chaos(6, 4, 2, 3), 0);
    EXPECT_EQ(theDomain.getTripleProduct_PC1Variance(6).back(), 479001600);  // 12!

    // Writing a file reports its completion even on success, so the check is for the absence of
    // "Error" and not for empty output.
    ASSERT_EQ(quiet([] {
                  ASSERT_EQ(generate_triple_product_Hermite_polynomial_chaos_hdf5_sparse_representation(1, 2, 3, "s.h5"),
                            0);
              }).find("Error"),
              std::string::npos);
    // The type is chosen for each variance list by itself: basis 1 reaches 13! and needs doubles,
    // while basis 2 stops at order 1 and stays integer.
    EXPECT_EQ(datasetClass("s.h5", "PC1 Variance"), H5T_FLOAT);
    EXPECT_EQ(datasetClass("s.h5", "PC2 Variance"), H5T_INTEGER);
    const std::vector<double> v1 = readDataset<double>("s.h5", "PC1 Variance");
    ASSERT_EQ(v1.size(), 14u);
    EXPECT_EQ(v1[12], 479001600.0);
    // A double holds 13! exactly, being far below 2^53, so plain equality is right here.
    EXPECT_EQ(v1[13], 6227020800.0);
    said = quiet([] { EXPECT_EQ(add_triple_product_from_hdf5_file_sparse_representation(7, "s.h5"), -1); });
    EXPECT_NE(said.find("Integer overflow happened since the order of PC is too high!!"), std::string::npos) << said;
    quiet([] { EXPECT_EQ(theDomain.getTripleProduct(7), nullptr); });
}

TEST_F(ProductCommands, TruncatedFieldKeepsItsFirstTerms) {
    // Two dimensions up to order 2 give (2 + 2)! / (2! 2!) = 6 terms.
    field(1, 2, 2);  // six terms, truncated to four
    ASSERT_EQ(quiet([] { ASSERT_EQ(set_random_field_polynomial_chaos_terms(1, 4), 0); }), "");
    field(2, 2, 2);
    // The two products differ only in basis 1, truncated in the first and whole in the second.
    // Product tags 1 and 2 do not clash with fields 1 and 2, which are numbered apart.
    ASSERT_EQ(add_triple_product_Hermite_polynomial_chaos(1, 1, 2, 2), 0);
    ASSERT_EQ(add_triple_product_Hermite_polynomial_chaos(2, 2, 2, 2), 0);
    EXPECT_EQ(theDomain.getTripleProduct_basesize(1), (std::vector<int>{4, 6, 6}));
    Domain::ProductTable &cut = *theDomain.getTripleProduct(1), &whole = *theDomain.getTripleProduct(2);
    EXPECT_EQ(cut.size(), 4u);
    // Truncation drops the rows from i = 4 on and must leave the kept rows unchanged, since bases
    // 2 and 3 are whole in both products.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cut[i], whole[i]) << i;
}

TEST_F(ProductCommands, RefusalsLeaveTheStoresAsTheyWere) {
    field(1, 1, 1);
    ASSERT_EQ(add_triple_product_Hermite_polynomial_chaos(1, 1, 1, 1), 0);
    // This must be a copy: a reference would follow the stored table, and the comparison after the
    // refusal would hold whatever the command did to it.
    const Domain::ProductTable first = *theDomain.getTripleProduct(1);

    std::string said = quiet([] { EXPECT_EQ(add_triple_product_Hermite_polynomial_chaos(1, 1, 1, 1), -1); });
    EXPECT_NE(said.find("Error: add triple product # 1: a triple product 1 exists already: give the triple product a "
                        "number of its own; it is not added."),
              std::string::npos)
        << said;
    EXPECT_EQ(*theDomain.getTripleProduct(1), first);

    // Fields 8 and 9 are both absent. The command names the first one and stops, so the message
    // must not mention 9.
    said = quiet([] { EXPECT_EQ(add_triple_product_Hermite_polynomial_chaos(2, 1, 8, 9), -1); });
    EXPECT_EQ(said.find("failed to get RandomField"), std::string::npos) << said;
    EXPECT_NE(said.find("Error: (add triple product) random field No 8 does not exist: define it first with add "
                        "random field No 8."),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("random field No 9 does not exist"), std::string::npos) << said;

    said = quiet([] { EXPECT_EQ(add_double_product_Hermite_polynomial_chaos(2, 1, 7), -1); });
    EXPECT_NE(said.find("Error: (add double product) random field No 7 does not exist"), std::string::npos) << said;
    quiet([] { EXPECT_EQ(theDomain.getTripleProduct(2), nullptr); EXPECT_EQ(theDomain.getDoubleProduct(2), nullptr); });

    // A field never given a dimension has no basis.
    ASSERT_EQ(quiet([] { ASSERT_EQ(add_random_field_uncorrelated(3), 0); }).find("Error"), std::string::npos);
    said = quiet([] { EXPECT_EQ(add_triple_product_Hermite_polynomial_chaos(3, 3, 1, 1), -1); });
    EXPECT_NE(said.find("random field # 3 has no polynomial-chaos basis"), std::string::npos) << said;
    // The field without a basis is now the second operand, so that both positions are covered
    // between this call and the one before.
    said = quiet([] { EXPECT_EQ(add_double_product_Hermite_polynomial_chaos(3, 1, 3), -1); });
    EXPECT_NE(said.find("random field # 3 has no polynomial-chaos basis"), std::string::npos) << said;
}

TEST_F(ProductCommands, DoubleProductMatchesInputTermsOnResponseTerms) {
    field(1, 2, 2);  // response: dimensions 1, 2, order 2
    field(2, 1, 2);  // input on dimension 2, order 2
    // On global dimension 2 the input's terms can match only those response terms that contain the
    // second dimension alone, besides the constant.
    ASSERT_EQ(quiet([] { ASSERT_EQ(define_random_field_Karhunen_Loeve_dimension_as_global_dimension(2, 1, 2), 0); }),
              "");
    // The order is the product tag, the response field, then the input field; the stored table is
    // keyed by the response's term.
    ASSERT_EQ(add_double_product_Hermite_polynomial_chaos(4, 1, 2), 0);
    Domain::ProductTable& t = *theDomain.getDoubleProduct(4);
    ASSERT_EQ(t.size(), 3u);
    RandomField& response = *theDomain.getRandomField(1);
    // The exponents lie flat, two per response term: the one of dimension 1 at 2 * j and the one
    // of dimension 2 at 2 * j + 1.
    const std::vector<int>& rows = response.get_PC_info();
    // The key j is the response term, and the pair holds the matching input term and the value of
    // the product.
    for (const auto& [j, pair] : t) {
        ASSERT_EQ(pair.size(), 2u);
        const int i = pair[0];  // input term i has order i on dimension 2
        EXPECT_EQ(rows[static_cast<std::size_t>(2 * j)], 0);
        EXPECT_EQ(rows[static_cast<std::size_t>(2 * j + 1)], i);
        // The value is E[He_i He_i] = i!, that is 1, 1 and 2 for i = 0, 1 and 2.
        EXPECT_EQ(pair[1], i == 2 ? 2 : 1);
    }
    // The two calls must give iterators into one and the same vector, so this needs the getter to
    // return a reference.
    std::vector<int> self(response.get_PC_basis_variance().begin(), response.get_PC_basis_variance().end());
    // The variance of the constant term is 0, but its product with itself is E[1 * 1] = 1, and the
    // model stores the products.
    self[0] = 1;
    EXPECT_EQ(theDomain.getResponsePCSelfDoubleProduct(4), self);

    // The input on a dimension the response lacks is refused.
    ASSERT_EQ(quiet([] { ASSERT_EQ(define_random_field_Karhunen_Loeve_dimension_as_global_dimension(2, 1, 5), 0); }),
              "");
    const std::string said = quiet([] { EXPECT_EQ(add_double_product_Hermite_polynomial_chaos(6, 1, 2), -1); });
    EXPECT_NE(said.find("global dimension 5"), std::string::npos) << said;
    quiet([] { EXPECT_EQ(theDomain.getDoubleProduct(6), nullptr); });
}

TEST_F(ProductCommands, DoubleProductOfATruncatedResponseNamesTheTermsLeftOut) {
    field(1, 1, 3);
    ASSERT_EQ(quiet([] { ASSERT_EQ(set_random_field_polynomial_chaos_terms(1, 2), 0); }), "");
    field(2, 1, 2);
    // A result of 0 is expected: terms without a match are warned about and skipped, and the
    // product is still stored.
    const std::string said = quiet([] { EXPECT_EQ(add_double_product_Hermite_polynomial_chaos(1, 1, 2), 0); });
    EXPECT_NE(said.find("WARNING: (add double product with Hermite polynomial chaos from random field) random field "
                        "No 1, the response, takes 2 of the 4 terms of its basis"),
              std::string::npos)
        << said;
    // Terms are counted from 1 in messages, so term 3 is He_2, while the truncated response keeps
    // only He_0 and He_1.
    EXPECT_NE(said.find("WARNING: (add double product with Hermite polynomial chaos from random field) term 3 of the "
                        "input's basis (PC2) has no term of the response's basis (PC1) to match; it is left out of "
                        "the products."),
              std::string::npos)
        << said;
    EXPECT_EQ(theDomain.getDoubleProduct(1)->size(), 2u);
    // The self products cover the whole response basis, 0! to 3!, and not only the two terms kept.
    EXPECT_EQ(theDomain.getResponsePCSelfDoubleProduct(1), (std::vector<int>{1, 1, 2, 6}));
    // A second product under the same tag is refused; the first stays.
    const std::string again = quiet([] { EXPECT_EQ(add_double_product_Hermite_polynomial_chaos(1, 2, 2), -1); });
    EXPECT_NE(again.find("Error: add double product # 1: a double product 1 exists already"), std::string::npos)
        << again;
    // The refused command took field 2 for both operands, which would have given three entries; a
    // size of 2 shows that the first table is still there.
    EXPECT_EQ(theDomain.getDoubleProduct(1)->size(), 2u);
}

TEST_F(ProductCommands, ClearingTheModelFreesEveryProductTag) {
    field(1, 1, 1);
    ASSERT_EQ(add_triple_product_Hermite_polynomial_chaos(1, 1, 1, 1), 0);
    ASSERT_EQ(add_double_product_Hermite_polynomial_chaos(1, 1, 1), 0);
    wipe_model();
    // Clearing the model removes the fields as well, so the field has to be defined anew before
    // the products.
    field(1, 1, 1);
    // Empty output rules out a leftover tag, which would bring the "exists already" message.
    EXPECT_EQ(quiet([] { EXPECT_EQ(add_triple_product_Hermite_polynomial_chaos(1, 1, 1, 1), 0); }), "");
    EXPECT_EQ(quiet([] { EXPECT_EQ(add_double_product_Hermite_polynomial_chaos(1, 1, 1), 0); }), "");
}

// Fields on partly shared global dimensions: 1 on (1, 2) order 2, 2 on (2)
// order 3, 3 on (3, 1) order 1.
class ProductFiles : public ProductCommands {
protected:
    void SetUp() override {
        // The base set-up runs first, so that the fields are added to the model it prepares.
        ProductCommands::SetUp();
        field(1, 2, 2);
        field(2, 1, 3);
        field(3, 2, 1);
        quiet([] {
            define_random_field_Karhunen_Loeve_dimension_as_global_dimension(2, 1, 2);
            // Field 3 has its dimensions in the order (3, 1), so dimension 1 is its second one but
            // the first of field 1. Bases matched by local position instead of global dimension
            // would give wrong tables.
            define_random_field_Karhunen_Loeve_dimension_as_global_dimension(3, 1, 3);
            define_random_field_Karhunen_Loeve_dimension_as_global_dimension(3, 2, 1);
        });
    }
};

TEST_F(ProductFiles, DenseAndSparseFilesReadBackToTheComputedTable) {
    ASSERT_EQ(add_triple_product_Hermite_polynomial_chaos(1, 1, 2, 3), 0);
    std::string said;
    // The commands run in this order because the two readers need the files that the two writers
    // make.
    said = quiet([] {
        EXPECT_EQ(generate_triple_product_Hermite_polynomial_chaos_hdf5(1, 2, 3, "full.h5"), 0);
        EXPECT_EQ(generate_triple_product_Hermite_polynomial_chaos_hdf5_sparse_representation(1, 2, 3, "sparse.h5"), 0);
        EXPECT_EQ(add_triple_product_from_hdf5_file(2, "full.h5"), 0);
        EXPECT_EQ(add_triple_product_from_hdf5_file_sparse_representation(3, "sparse.h5"), 0);
    });
    // Both writers end with the same line; finding it followed directly by a second one shows that
    // each of them finished.
    EXPECT_NE(said.find("Finish writing triple product of Hermite polynomial chaos bases.\nFinish writing"),
              std::string::npos)
        << said;
    Domain::ProductTable &direct = *theDomain.getTripleProduct(1), &dense = *theDomain.getTripleProduct(2),
                         &sparse = *theDomain.getTripleProduct(3);
    // The dense array covers every i, so its table keeps the empty rows too and equals the
    // computed one key for key.
    EXPECT_EQ(dense, direct);
    ASSERT_EQ(direct.size(), 6u);
    std::size_t withEntries = 0;
    for (const auto& [i, row] : direct) {
        // A sparse file lists nonzero entries only, so a row without any cannot be restored. Such
        // rows are left out of the comparison, and the sparse table must have exactly as many keys
        // as there are filled rows.
        if (row.empty()) continue;
        ++withEntries;
        EXPECT_EQ(sparse.at(i), row) << i;
    }
    EXPECT_EQ(sparse.size(), withEntries);
    EXPECT_EQ(theDomain.getTripleProduct_PC1Variance(3), theDomain.getTripleProduct_PC1Variance(1));
    // The sizes are 6 terms for two dimensions at order 2, 4 for one at order 3, and 3 for two at
    // order 1.
    EXPECT_EQ(theDomain.getTripleProduct_basesize(3), (std::vector<int>{6, 4, 3}));
    // The dense reader stores the table without basis sizes, unlike the sparse reader.
    quiet([] { EXPECT_TRUE(theDomain.getTripleProduct_basesize(2).empty()); });

    // Computing under the tag of the dense file's table is refused before
    // anything is stored: no variance or sizes join the file's table.
    said = quiet([] { EXPECT_EQ(add_triple_product_Hermite_polynomial_chaos(2, 1, 2, 3), -1); });
    EXPECT_NE(said.find("Error: add triple product # 2: a triple product 2 exists already"), std::string::npos)
        << said;
    quiet([] { EXPECT_TRUE(theDomain.getTripleProduct_PC1Variance(2).empty()); });
    quiet([] { EXPECT_TRUE(theDomain.getTripleProduct_basesize(2).empty()); });
    EXPECT_EQ(*theDomain.getTripleProduct(2), direct);

    // A file only read needs no write permission.
    std::filesystem::permissions("full.h5", std::filesystem::perms::owner_read, std::filesystem::perm_options::replace);
    EXPECT_EQ(add_triple_product_from_hdf5_file(4, "full.h5"), 0);
    EXPECT_EQ(*theDomain.getTripleProduct(4), direct);

    std::vector<hsize_t> dims;
    readInts("full.h5", "PC Triple Product", &dims);
    // The dense array is laid out as (basis 2, basis 3, basis 1), so the sizes 6, 4 and 3 appear
    // as 4, 3, 6.
    EXPECT_EQ(dims, (std::vector<hsize_t>{4, 3, 6}));
    EXPECT_EQ(readInts("full.h5", "PC3 Index to Global Dimension"), (std::vector<int>{3, 1}));
    EXPECT_EQ(readInts("sparse.h5", "PC2 Variance"), (std::vector<int>{0, 1, 2, 6}));
}

// One dimension, order 1 thrice: the nonzero entries (0,0,0), (0,1,1),
// (1,0,1), (1,1,0), each 1, in that order.
TEST_F(ProductCommands, SparseFileListsEntriesByIThenJThenK) {
    field(1, 1, 1);
    // The entry (1, 1, 1) is E[x^3] = 0 and is not listed, which leaves four of the eight
    // combinations.
    quiet([] { ASSERT_EQ(generate_triple_product_Hermite_polynomial_chaos_hdf5_sparse_representation(1, 1, 1, "s.h5"), 0); });
    EXPECT_EQ(readInts("s.h5", "Triple Product PC1 Index"), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(readInts("s.h5", "Triple Product PC2 Index"), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(readInts("s.h5", "Triple Product PC3 Index"), (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(readInts("s.h5", "Triple Product"), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(readInts("s.h5", "PC1 Variance"), (std::vector<int>{0, 1}));
    // Bases of 1, 3 and 2 terms: the dense array has the shape (3, 2, 1).
    field(2, 1, 0);
    field(3, 1, 2);
    quiet([] { ASSERT_EQ(generate_triple_product_Hermite_polynomial_chaos_hdf5(2, 3, 1, "d.h5"), 0); });
    std::vector<hsize_t> dims;
    // The value for (j, k) stands at 2 * j + k, since basis 1 has one term. Ones at positions 0
    // and 3 are (0, 0) and (1, 1); He_2 of basis 2 has no partner in basis 3.
    EXPECT_EQ(readInts("d.h5", "PC Triple Product", &dims), (std::vector<int>{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(dims, (std::vector<hsize_t>{3, 2, 1}));
}

TEST_F(ProductCommands, BrokenProductFilesAreRefusedAndNothingIsStored) {
    // Each basis table has one row per term and one column per dimension: two terms, orders 0 and
    // 1, in one dimension. Three such bases call for a dense array of 2 x 2 x 2.
    const Set pc1{"PC1", {2, 1}, {0, 1}}, pc{"PC2", {2, 1}, {0, 1}}, pc3{"PC3", {2, 1}, {0, 1}};
    writeFile("short_dense.h5", {pc1, pc, pc3, {"PC Triple Product", {2, 2, 1}, {1, 0, 0, 1}}});
    // As many values as the bases need, in a shape that is not theirs.
    writeFile("misshaped_dense.h5", {pc1, pc, pc3, {"PC Triple Product", {4, 2, 1}, {1, 0, 0, 1, 0, 0, 0, 0}}});
    // Twelve values where eight are due: an array that is too large is refused as well as one too
    // small.
    writeFile("long_dense.h5", {pc1, pc, pc3, {"PC Triple Product", {2, 2, 3}, std::vector<int>(12, 1)}});
    // A basis declared with 2^31 - 1 terms and never written: refused without
    // taking memory for it.
    writeFile("unwritten_dense.h5", {{"PC1", {2147483647, 1}, {}}, pc, pc3});
    // In a sparse file the length of a variance list gives the size of its basis, so valid term
    // indices here are 0 and 1.
    const Set v1{"PC1 Variance", {2}, {0, 1}}, v2{"PC2 Variance", {2}, {0, 1}}, v3{"PC3 Variance", {2}, {0, 1}};
    writeFile("unequal.h5", {v1, v2, v3, {"Triple Product", {2}, {1, 1}}, {"Triple Product PC1 Index", {2}, {0, 1}},
                             {"Triple Product PC2 Index", {1}, {0}}, {"Triple Product PC3 Index", {2}, {0, 1}}});
    writeFile("outside.h5", {v1, v2, v3, {"Triple Product", {1}, {1}}, {"Triple Product PC1 Index", {1}, {0}},
                             {"Triple Product PC2 Index", {1}, {2}}, {"Triple Product PC3 Index", {1}, {0}}});
    writeFile("double_unequal.h5", {v1, {"Double Product", {2}, {1, 1}}, {"Double Product PC1 Index", {2}, {0, 1}},
                                    {"Double Product PC2 Index", {1}, {0}}});
    // Response index 2 lies outside the two terms of the variance list. The file carries no size
    // for the input basis, so only the response index has a bound to break.
    writeFile("double_outside.h5", {v1, {"Double Product", {1}, {1}}, {"Double Product PC1 Index", {1}, {2}},
                                    {"Double Product PC2 Index", {1}, {0}}});
    struct Case {
        std::function<int()> command;
        // A part of the expected output, looked for anywhere in what the command prints.
        const char* message;
    };
    const std::vector<Case> cases = {
        {[] { return add_triple_product_from_hdf5_file(1, "short_dense.h5"); },
         "\"PC Triple Product\" of short_dense.h5 does not have the shape of a triple-product file (expected 2 2 2, found "
         "2 2 1)"},
        {[] { return add_triple_product_from_hdf5_file(1, "misshaped_dense.h5"); }, "(expected 2 2 2, found 4 2 1)"},
        {[] { return add_triple_product_from_hdf5_file(1, "long_dense.h5"); }, "(expected 2 2 2, found 2 2 3)"},
        {[] { return add_triple_product_from_hdf5_file(1, "unwritten_dense.h5"); },
         "\"PC1\" of unwritten_dense.h5 declares more values than the file holds (it was never written in full)"},
        {[] { return add_triple_product_from_hdf5_file(1, "missing.h5"); }, "missing.h5"},
        {[] { return add_triple_product_from_hdf5_file_sparse_representation(1, "unequal.h5"); },
         "Triple product PC1 index, triple product PC2 index, triple product PC3 index and triple product dimensions "
         "not match!!"},
        {[] { return add_triple_product_from_hdf5_file_sparse_representation(1, "outside.h5"); },
         "names the terms (0, 2, 0), outside bases of 2, 2 and 2 terms"},
        {[] { return add_double_product_from_hdf5_file(1, "double_unequal.h5"); },
         "double_unequal.h5: the three double-product lists hold 2, 1 and 2 entries"},
        {[] { return add_double_product_from_hdf5_file(1, "double_unequal.h5"); },
         "Double product PC1 index, double product PC2 index and double product dimensions not match!!\n"},
        {[] { return add_double_product_from_hdf5_file(1, "double_outside.h5"); }, "outside a response basis of 2"},
        {[] { return add_double_product_from_hdf5_file(1, "unequal.h5"); }, "Double Product"},
    };
    // The cases share tag 1, and the stores are checked once after the loop, so an entry left by
    // any of them would show there.
    for (const Case& c : cases) {
        // Starting from 0, the success value, makes the check fail if the command's result is
        // never assigned.
        int result = 0;
        const std::string said = quiet([&] { result = c.command(); });
        EXPECT_EQ(result, -1) << c.message;
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
    }
    quiet([] {
        EXPECT_EQ(theDomain.getTripleProduct(1), nullptr);
        EXPECT_EQ(theDomain.getDoubleProduct(1), nullptr);
        EXPECT_TRUE(theDomain.getTripleProduct_PC1Variance(1).empty());
    });

    // The field is added only now: reading a file needs no field, while the writers below compute
    // from one.
    field(1, 1, 1);
    const std::string said = quiet([] {
        EXPECT_EQ(generate_triple_product_Hermite_polynomial_chaos_hdf5(1, 1, 1, "no/such/dir/t.h5"), -1);
        EXPECT_EQ(generate_double_product_Hermite_polynomial_chaos_hdf5(1, 1, "no/such/dir/d.h5"), -1);
    });
    EXPECT_NE(said.find("the triple products of random fields No 1, 1 and 1 are not written into \"no/such/dir/t.h5\" "
                        "(the line above says why)"),
              std::string::npos)
        << said;
    // A writer that cannot create its file must not report completion.
    EXPECT_EQ(said.find("Finish writing"), std::string::npos) << said;
}

TEST_F(ProductFiles, DoubleProductFileReadsBackToTheComputedTable) {
    const std::string said = quiet([] {
        EXPECT_EQ(add_double_product_Hermite_polynomial_chaos(1, 1, 2), 0);
        // The writer takes the two fields and not the product's tag, so it computes the products
        // afresh and repeats the unmatched-term warning under its own command name.
        EXPECT_EQ(generate_double_product_Hermite_polynomial_chaos_hdf5(1, 2, "double.h5"), 0);
        EXPECT_EQ(add_double_product_from_hdf5_file(2, "double.h5"), 0);
    });
    // Input term of order 3 on dimension 2 exceeds the response's order 2.
    EXPECT_NE(said.find("WARNING: (add double product with Hermite polynomial chaos from random field) term 4 of the "
                        "input's basis (PC2) has no term of the response's basis (PC1) to match"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("WARNING: (generate double product of Hermite polynomial chaos from random field) term 4 of "
                        "the input's basis (PC2) has no term of the response's basis (PC1) to match"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Finish writing double product of Hermite polynomial chaos bases."), std::string::npos);
    EXPECT_EQ(*theDomain.getDoubleProduct(2), *theDomain.getDoubleProduct(1));
    EXPECT_EQ(theDomain.getResponsePCSelfDoubleProduct(2), theDomain.getResponsePCSelfDoubleProduct(1));
    // The file keeps the variance 0 of the constant term; the reader turns it into the self
    // product 1, which makes the two self-product lists equal.
    EXPECT_EQ(readInts("double.h5", "PC1 Variance")[0], 0);
    // Input terms 0, 1 and 2 have a match. The fourth, of order 3, is left out of the file as it
    // is of the table.
    EXPECT_EQ(readInts("double.h5", "Double Product PC2 Index"), (std::vector<int>{0, 1, 2}));

    // A repeated response index keeps the last entry.
    writeFile("repeat.h5", {{"PC1 Variance", {2}, {0, 1}}, {"Double Product", {2}, {1, 5}},
                            {"Double Product PC1 Index", {2}, {1, 1}}, {"Double Product PC2 Index", {2}, {0, 3}}});
    ASSERT_EQ(add_double_product_from_hdf5_file(3, "repeat.h5"), 0);
    // Both entries name response term 1, first with input 0 and value 1, then with input 3 and
    // value 5. One key holds one pair, so {3, 5} remains.
    EXPECT_EQ(*theDomain.getDoubleProduct(3), (Domain::ProductTable{{1, {3, 5}}}));
    EXPECT_EQ(theDomain.getResponsePCSelfDoubleProduct(3), (std::vector<int>{1, 1}));
}

}  // namespace
