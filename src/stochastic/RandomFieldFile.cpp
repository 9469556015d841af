// The random-field file: one field's expansion in twelve datasets at the root
// of an HDF5 file (and, where the field knows them, the eigenvalues of its
// dimensions and the share of each variable's variance they carry), its
// writer and its three readers.
#include <hdf5.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <type_traits>

#include "domain/Domain.h"
#include "stochastic/Hdf5Datasets.h"
#include "stochastic/RandomField.h"
#include "stochastic/RandomVariable.h"

namespace {

using namespace stochastic_hdf5;

// The datasets of a random-field file (the last two kept since they were
// added: files written before lack them).
const std::vector<std::string> randomFieldDatasets = {
    "Random Variables",  "PC Coefficients", "PC",          "Random Field",     "PC Order",
    "PC Dimension",      "Index to Global Dimension",      "Marginal Mean",    "Marginal Variance",
    "Correlation",       "PC Variance",     "Marginal Distributions",          "KL Eigenvalues",
    "Captured Variance"};
// The datasets each of the other readers reads: only those are held to the
// forms of values this program reads (another dataset of the file, which
// the reader never opens, is checked for its storage alone).
const std::vector<std::string> basisDatasets = {"PC", "Random Field", "PC Order", "PC Dimension",
                                                "Index to Global Dimension", "PC Variance"};
// The list for the reader that computes the expansion anew: the correlation and the marginals are
// its input, so the stored coefficients, the "PC" table and its variances are not among them.
const std::vector<std::string> marginalDatasets = {"Random Field",      "PC Order",      "PC Dimension",
                                                   "Index to Global Dimension", "Correlation", "Marginal Mean",
                                                   "Marginal Variance", "Marginal Distributions"};

// Shapes are given to the readers as signed numbers because -1 marks an extent the file decides,
// so a list's size has to be turned into the same type first.
long long extent(std::size_t n) { return static_cast<long long>(n); }

// Cuts a row-major list into n rows of n, the reverse of the flattening correlation[i * n + j] in
// the writer. The list must hold at least n * n values, which both callers establish from the
// dataset's extents before they call. With n = 3, row 1 takes values 3 to 5.
std::vector<std::vector<double>> rows(const std::vector<double>& values, std::size_t n) {
    std::vector<std::vector<double>> matrix(n);
    for (std::size_t i = 0; i < n; ++i)
        matrix[i].assign(values.begin() + static_cast<std::ptrdiff_t>(i * n),
                         values.begin() + static_cast<std::ptrdiff_t>((i + 1) * n));
    return matrix;
}

// The global dimensions are numbered from 1: a map read from a file with an
// entry of 0 or below (a file of an earlier build, which took them) is
// refused, naming the first such entry; true for a map of numbers from 1.
bool globalDimensionsHold(const InputFile& in, const std::vector<int>& mapping) {
    for (std::size_t k = 0; k < mapping.size(); ++k) {
        if (mapping[k] >= 1) continue;
        // Local dimensions are counted from 1 in the message, hence k + 1: a map of 3, 0, 5 stops
        // at k = 1 and is reported as local dimension 2 with global dimension 0.
        return in.refuse("its \"Index to Global Dimension\" gives local dimension " + std::to_string(k + 1) +
                         " the global dimension " + std::to_string(mapping[k]) +
                         ", which names no dimension: the global dimensions are numbered from 1");
    }
    return true;
}

}  // namespace

// Writes the field as it stands and returns 1, or -1 after a message. Every check on the field
// comes before writeWholeFile, so a field that fails one leaves the path untouched. The expansion
// itself is not computed here: it must already be there, as the flags tell.
int RandomField::generate_hdf5_PC_KL_expansion(const std::string& path, Domain* domain) {
    // Marginals are the one missing part this method tries to supply. Whether that worked is read
    // from the flag in the next test, not from a return value.
    if (!Is_marginal_set) set_marginal_mean_var(domain);
    if (!Is_marginal_set || !Is_correlation_set || !Is_distribution_type_set) {
        std::cerr << "Marginal mean, variance, distribution or correlation structure for random field # " << tag
                  << " is not properly set up!" << std::endl;
        return -1;
    }
    // The counts are turned into unsigned sizes below, where a negative one would wrap to a huge
    // extent. This test has to come before those casts.
    if (num_PCterms_in_use < 1 || dimension_num < 1 || marginal_order < 1) {
        std::cerr << "Please specify the order and dimension of Hermite PC-KL expansion and total number of PC terms for "
                     "random field # "
                  << tag << " !" << std::endl;
        return -1;
    }
    if (!Is_PC_info_set || !Is_PC_KL_computed || !Is_PC_basis_variance_set) {
        std::cerr << "Multidimensional Hermite PC basis or PC coefficients are not properly set up!" << std::endl;
        return -1;
    }
    const std::size_t n = random_variable_tags.size();
    const std::size_t P = static_cast<std::size_t>(num_PCterms_in_use);
    const std::size_t d = static_cast<std::size_t>(dimension_num);
    // Each variable's block of coefficients (untruncated after a truncation).
    const std::size_t block = n == 0 ? P : total_PC_coeff.size() / n;
    // The datasets are written from bare pointers with the shapes n, P and d, so a list shorter
    // than its shape would be read past its end. Longer lists pass: after a truncation PC_info
    // still holds the rows of the dropped terms, and just its first P * d entries are written.
    bool complete = block >= P && total_PC_coeff.size() >= n * P && PC_info.size() >= P * d &&
                    PC_basis_variance.size() >= P && KL_dimension_global_index.size() >= d &&
                    marginal_means.size() >= n && marginal_variances.size() >= n &&
                    marginal_distribution_class_tags.size() >= n && correlation_matrix.size() >= n;
    // The rows are looked at only while complete holds, so correlation_matrix[i] is not touched
    // when the matrix has fewer than n rows. The loop ends at the first row that is too short.
    for (std::size_t i = 0; complete && i < n; ++i) complete = correlation_matrix[i].size() >= n;
    if (!complete) {
        std::cerr << "Error: (generate Hermite polynomial chaos karhunen Loeve expansion file from random field) the lists of random field # " << tag
                  << " are shorter than its " << n << " random variables, " << P << " PC terms and " << d
                  << " dimensions need." << std::endl;
        return -1;
    }
    // HDF5 takes one contiguous block for a two-dimensional dataset, so both matrices are packed
    // row by row into flat lists.
    std::vector<double> coefficients(n * P), correlation(n * n);
    for (std::size_t i = 0; i < n; ++i) {
        // The source steps by block and the target by P, which drops the truncated tail of each
        // variable. With 2 variables, 20 stored coefficients and P = 6, block is 10, and entries 0
        // to 5 and 10 to 15 become the 12 values written.
        for (std::size_t j = 0; j < P; ++j) coefficients[i * P + j] = total_PC_coeff[i * block + j];
        for (std::size_t j = 0; j < n; ++j) correlation[i * n + j] = correlation_matrix[i][j];
    }
    // Single numbers are written through a pointer just like the lists, so they are copied to
    // locals of a fixed 32-bit width whose addresses can be passed.
    const std::int32_t fieldTag = tag, order = marginal_order, dimension = dimension_num;

    // The values to write, as the disk will take them.
    const double bytes = 8.0 * (static_cast<double>(n) * static_cast<double>(P + n + 4) + 2.0 * d) +
                         4.0 * static_cast<double>(P * d + P + n + d);
    // The estimate counts 8 bytes for a double and 4 for an integer: n = 2, P = 6 and d = 2 give 8
    // * 28 + 4 * 22 = 312. The lambda captures by reference, so the packed lists above have to
    // live until this call returns.
    const bool ok = writeWholeFile(path, "generate Hermite polynomial chaos karhunen Loeve expansion file from random field", bytes, [&](hid_t file) {
        // The chain stops at the first dataset that cannot be written, and written then keeps the
        // optional ones below from being tried.
        bool written = writeSet(file, "PC Coefficients", {n, P}, coefficients.data()) &&
                       writeSet(file, "PC", {P, d}, PC_info.data()) &&
                       writeSet(file, "Random Field", {1}, &fieldTag) &&
                       writeSet(file, "Random Variables", {n}, random_variable_tags.data()) &&
                       writeSet(file, "PC Order", {1}, &order) && writeSet(file, "PC Dimension", {1}, &dimension) &&
                       writeSet(file, "Index to Global Dimension", {d}, KL_dimension_global_index.data()) &&
                       writeSet(file, "Marginal Mean", {n}, marginal_means.data()) &&
                       writeSet(file, "Marginal Variance", {n}, marginal_variances.data()) &&
                       writeSet(file, "Correlation", {n, n}, correlation.data()) &&
                       writeVarianceSet(file, "PC Variance", PC_basis_variance, P) &&
                       writeSet(file, "Marginal Distributions", {n}, marginal_distribution_class_tags.data());
        // What the expansion retained, where the field knows it.
        if (written && KL_eigenvalues.size() == d)
            written = writeSet(file, "KL Eigenvalues", {d}, KL_eigenvalues.data());
        // A list of any other length is left out without a message. The reader accepts a file that
        // lacks this dataset.
        if (written && captured_variance.size() == n)
            written = writeSet(file, "Captured Variance", {n}, captured_variance.data());
        return written;
    });
    if (!ok) return -1;
    std::cout << "Generate Hermite polynomial chaos Karhunen Loeve expansion coefficients of random field # " << tag
              << "." << std::endl;
    return 1;
}

// Restores a whole field, its variables included. Everything is read into locals inside the inner
// block, and no member changes until that block has ended, so a file refused there leaves the
// field as it was. Each extent is fixed by the first dataset that shows it (n by the variables, P
// by the coefficients, d by "PC") and required of the later ones.
int RandomField::setup_random_field_from_hdf5_input(const std::string& path, Domain* domain) {
    const char* who = "add random field with Hermite polynomial chaos karhunen Loeve expansion hdf5_file";
    std::vector<int> variables, table, fieldTag, order, dimension, mapping, classes;
    std::vector<double> coefficients, means, variances, correlation, variance, eigenvalues, captured;
    std::vector<hsize_t> dims;
    {
        // Declared before the file so that it is destroyed after it: the closing of the file still
        // falls within its lifetime.
        QuietLibrary quiet;
        InputFile in(path, who, "random-field file", randomFieldDatasets);
        if (!in.open() || !in.read("Random Variables", {-1}, variables)) return -1;
        const long long n = extent(variables.size());
        if (!in.read("PC Coefficients", {n, -1}, coefficients, &dims)) return -1;
        // The next read overwrites dims, so P has to be taken out now.
        const long long P = static_cast<long long>(dims[1]);
        if (!in.read("PC", {P, -1}, table, &dims) || !in.read("Random Field", {}, fieldTag)) return -1;
        const long long d = static_cast<long long>(dims[1]);
        if (fieldTag[0] != tag) {
            // The comma discards what refuse returns and gives -1, the failure value of this
            // method.
            return in.refuse("it holds random field No " + std::to_string(fieldTag[0]) + ", not No " +
                             std::to_string(tag) + ": give the file written for random field No " +
                             std::to_string(tag) + ", or the number of the field it holds"),
                   -1;
        }
        if (!in.read("PC Order", {}, order) || !in.read("PC Dimension", {}, dimension)) return -1;
        // The test for a positive dimension also protects the division by dimension_num further
        // down.
        if (dimension[0] < 1 || dimension[0] != d)
            return in.refuse("\"PC Dimension\" is not positive or not the width of \"PC\""), -1;
        // The order matters: the map is checked only once it has been read with exactly d entries,
        // and the first failure ends the chain.
        if (!in.read("Index to Global Dimension", {d}, mapping) || !globalDimensionsHold(in, mapping) ||
            !in.read("Marginal Mean", {n}, means) ||
            !in.read("Marginal Variance", {n}, variances) || !in.read("Correlation", {n, n}, correlation) ||
            !in.read("PC Variance", {P}, variance) || !in.read("Marginal Distributions", {n}, classes))
            return -1;
        // Files written before they were kept have neither.
        const InputFile::Holds eigen = in.holds("KL Eigenvalues");
        // There are three outcomes: a missing dataset leaves the list empty and the reading goes
        // on, a refused one ends it, and a present one must have exactly d values.
        if (eigen == InputFile::Holds::refused || (eigen == InputFile::Holds::yes && !in.read("KL Eigenvalues", {d}, eigenvalues)))
            return -1;
        const InputFile::Holds share = in.holds("Captured Variance");
        if (share == InputFile::Holds::refused || (share == InputFile::Holds::yes && !in.read("Captured Variance", {n}, captured)))
            return -1;
    }
    random_variable_tags = variables;
    total_PC_coeff = coefficients;
    PC_info = table;
    marginal_order = order[0];
    dimension_num = dimension[0];
    KL_dimension_global_index = mapping;
    // One origin text for each local dimension, kept parallel to KL_dimension_global_index.
    KL_dimension_origin.assign(mapping.size(), "from \"Index to Global Dimension\" of \"" + path + "\"");
    Is_KL_dimension_global_index_set = true;
    marginal_means = means;
    marginal_variances = variances;
    correlation_matrix = rows(correlation, variables.size());
    PC_basis_variance = variance;
    marginal_distribution_class_tags = classes;
    // An empty list replaces an earlier one too, so eigenvalues of a previous expansion do not
    // stay with the new basis. The writer then leaves "KL Eigenvalues" out, as 0 differs from a
    // dimension of at least 1.
    KL_eigenvalues = eigenvalues;
    captured_variance = captured;
    // The table has one row per term and one column per dimension, so 30 entries in 3 dimensions
    // give 10 terms. dimension_num must be set by now.
    set_num_PCterms_truncation(static_cast<int>(table.size() / static_cast<std::size_t>(dimension_num)));
    // Taken from the member after the call above, since that is the number in use. A negative
    // value becomes 0 before the cast can wrap it.
    const std::size_t P = static_cast<std::size_t>(std::max(num_PCterms_in_use, 0));
    // Without variables there is nothing to divide by, and the loop below does not run.
    const std::size_t block = variables.empty() ? 0 : coefficients.size() / variables.size();
    for (std::size_t i = 0; i < variables.size(); ++i) {
        // The variable must be in the domain before its coefficients are set, because the pointer
        // looked up below is used without a test.
        if (createVariable(domain, variables[i], classes[i], means[i], variances[i], who) != 1) return -1;
        // Each variable gets the leading terms of its own block: with block 10 and P = 6, variable
        // 1 gets entries 10 to 15. The minimum keeps the slice from running into the next
        // variable's block.
        std::vector<double> own(coefficients.begin() + static_cast<std::ptrdiff_t>(i * block),
                                coefficients.begin() + static_cast<std::ptrdiff_t>(i * block + std::min(P, block)));
        domain->getRandomVariable(variables[i])->set_multidim_PC_coeff(own);
    }
    // Raised only after every variable was created. These are the flags the writer tests, so a
    // field restored here can be written again without a new expansion.
    Is_marginal_set = Is_distribution_type_set = Is_correlation_set = true;
    Is_PC_info_set = Is_PC_KL_computed = Is_PC_basis_variance_set = true;
    std::cout << "Initialize random field # " << tag << " with hdf5 input file." << std::endl;
    warnOfSharedGlobalDimensions(who);
    return 1;
}

// Restores the polynomial basis alone. It creates no variables and leaves marginals, correlation
// and coefficients as they are, which is why the domain is unused.
int RandomField::setup_random_field_PC_info_only_from_hdf5_input(const std::string& path, Domain*) {
    const char* who = "add random field with Hermite polynomial chaos hdf5_file";
    std::vector<int> table, fieldTag, order, dimension, mapping;
    std::vector<double> variance;
    std::vector<hsize_t> dims;
    {
        QuietLibrary quiet;
        InputFile in(path, who, "random-field file", basisDatasets);
        // No variable or coefficient list is read that could fix the number of terms, so both
        // extents are left open and P and d are taken from the table itself.
        if (!in.open() || !in.read("PC", {-1, -1}, table, &dims) || !in.read("Random Field", {}, fieldTag)) return -1;
        const long long P = static_cast<long long>(dims[0]), d = static_cast<long long>(dims[1]);
        if (fieldTag[0] != tag) {
            return in.refuse("it holds random field No " + std::to_string(fieldTag[0]) + ", not No " +
                             std::to_string(tag) + ": give the file written for random field No " +
                             std::to_string(tag) + ", or the number of the field it holds"),
                   -1;
        }
        if (!in.read("PC Order", {}, order) || !in.read("PC Dimension", {}, dimension)) return -1;
        if (dimension[0] < 1 || dimension[0] != d)
            return in.refuse("\"PC Dimension\" is not positive or not the width of \"PC\""), -1;
        if (!in.read("Index to Global Dimension", {d}, mapping) || !globalDimensionsHold(in, mapping) ||
            !in.read("PC Variance", {P}, variance))
            return -1;
    }
    PC_info = table;
    marginal_order = order[0];
    dimension_num = dimension[0];
    KL_dimension_global_index = mapping;
    KL_dimension_origin.assign(mapping.size(), "from \"Index to Global Dimension\" of \"" + path + "\"");
    Is_KL_dimension_global_index_set = true;
    PC_basis_variance = variance;
    set_num_PCterms_truncation(static_cast<int>(table.size() / static_cast<std::size_t>(dimension_num)));
    // Is_PC_KL_computed is not raised, as no coefficients were read: unless it was set elsewhere,
    // the writer still refuses this field.
    Is_PC_info_set = Is_PC_basis_variance_set = true;
    std::cout << "Initialize random field # " << tag << " with hdf5 input file." << std::endl;
    warnOfSharedGlobalDimensions(who);
    return 1;
}

// Takes the correlation, marginals, distributions and dimension map from the file, makes new
// variables for them and runs the expansion again. The field number, order and dimension in the
// file must equal those of the field and the call.
int RandomField::Hermite_PC_Karhunen_Loeve_expansion_hdf5input(int dimension, int order, Domain* domain,
                                                               const std::string& path, int inverse_order,
                                                               int number_of_FE_nodes, double tolerance) {
    const char* who = "Hermite polynomial chaos karhunen Loeve expansion to random field hdf5_file";
    // Decided before the file is opened. Equality passes: with dimension 4, 4 nodes are taken and
    // 5 are refused.
    if (number_of_FE_nodes > dimension) {
        std::cerr << "Error: Hermite_PC_Karhunen_Loeve_expansion_hdf5input has not been implemented for "
                     "number_of_FE_nodes > dimension yet."
                  << std::endl;
        return -1;
    }
    std::vector<int> fieldTag, fileOrder, fileDimension, mapping, classes;
    std::vector<double> correlation, means, variances;
    std::vector<hsize_t> dims;
    {
        QuietLibrary quiet;
        InputFile in(path, who, "random-field file", marginalDatasets);
        if (!in.open() || !in.read("Random Field", {}, fieldTag)) return -1;
        if (fieldTag[0] != tag) {
            std::cerr << "Hermite_PC_Karhunen_Loeve_expansion_hdf5input() - Random field tag is not consistent between "
                         "DSL input and hdf5 input!"
                      << std::endl;
            return -1;
        }
        if (!in.read("PC Order", {}, fileOrder)) return -1;
        if (fileOrder[0] != order) {
            std::cerr << "Hermite_PC_Karhunen_Loeve_expansion_hdf5input() - PC order is not consistent between DSL input "
                         "and hdf5 input!"
                      << std::endl;
            return -1;
        }
        if (!in.read("PC Dimension", {}, fileDimension)) return -1;
        if (fileDimension[0] != dimension) {
            std::cerr << "Hermite_PC_Karhunen_Loeve_expansion_hdf5input() - PC dimension is not consistent between DSL "
                         "input and hdf5 input!"
                      << std::endl;
            return -1;
        }
        // The file's dimension has just been found equal to the argument, so the map must have
        // that many entries. The size of the correlation is not known beforehand and is left open.
        if (!in.read("Index to Global Dimension", {dimension}, mapping) || !globalDimensionsHold(in, mapping) ||
            !in.read("Correlation", {-1, -1}, correlation, &dims))
            return -1;
        // rows cuts n * n values using a single extent, so a 3 by 2 matrix has to be stopped here.
        if (dims[0] != dims[1]) return in.refuse("\"Correlation\" is not square"), -1;
        // dims is not passed to these reads, so it still holds the extents of "Correlation" when n
        // is taken from it below.
        if (!in.read("Marginal Mean", {-1}, means) || !in.read("Marginal Variance", {-1}, variances) ||
            !in.read("Marginal Distributions", {-1}, classes))
            return -1;
    }
    const std::size_t n = static_cast<std::size_t>(dims[0]);
    marginal_order = order;
    dimension_num = dimension;
    KL_dimension_global_index = mapping;
    KL_dimension_origin.assign(mapping.size(), "from \"Index to Global Dimension\" of \"" + path + "\"");
    Is_KL_dimension_global_index_set = true;
    correlation_matrix = rows(correlation, n);
    Is_correlation_set = true;
    marginal_means = means;
    marginal_variances = variances;
    Is_marginal_set = true;
    marginal_distribution_class_tags = classes;
    Is_distribution_type_set = true;
    // The loop below indexes all three lists up to n. A 3 by 3 correlation with 2 means ends here,
    // before any variable is created.
    if (means.size() != n || variances.size() != n || classes.size() != n) {
        std::cerr << "Input dimension is not consistent for marginal mean, variance, distribution type and correlation!"
                  << std::endl;
        return -1;
    }
    // The tags in the file are not used: the variables are numbered consecutively from the next
    // tag, so 3 variables starting at 7 become 7, 8 and 9. The list is rebuilt in that order so
    // that entry i belongs to row i of the correlation matrix.
    int next = nextRandomVariableTag(domain);
    random_variable_tags.clear();
    for (std::size_t i = 0; i < n; ++i, ++next) {
        if (createVariable(domain, next, classes[i], means[i], variances[i], who) != 1) return -1;
        random_variable_tags.push_back(next);
    }
    // Comes last because it works on the variables, marginals and correlation set above.
    if (Hermite_PC_Karhunen_Loeve_expansion(dimension, order, domain, inverse_order, number_of_FE_nodes, tolerance) !=
        1) {
        std::cerr << "Error: (" << who << ") Hermite PC KL expansion is not successfully performed for random field # "
                  << tag << " !" << std::endl;
        return -1;
    }
    std::cout << "Hermite PC-KL expansion for random field # " << tag << " with hdf5 input file." << std::endl;
    warnOfSharedGlobalDimensions(who);
    return 1;
}
