// Sensitivity dimension groups and the Sobol analysis of one node's
// polynomial-chaos response in a result file.
#include <hdf5.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "commands/helpers.h"
#include "commands/session.h"
#include "commands/stochastic.h"
#include "domain/Domain.h"
#include "language/list_utilities.h"
#include "seismic/HDF5Block.h"
#include "stochastic/PolynomialChaosProducts.h"
#include "stochastic/NumberLines.h"
#include "stochastic/RandomField.h"
#include "domain/HDF5Handle.h"

namespace {

// The random field of a number, or null after the refusal of `statement`.
RandomField* fieldOf(const char* statement, int tag) {
    const auto& fields = *theDomain.getRandomFields();
    const auto found = fields.find(tag);
    // An entry stored with a null pointer counts as missing, so a caller needs to test only the
    // returned pointer. The field stays in the domain's table and the caller merely borrows it.
    if (found != fields.end() && found->second != nullptr) return found->second;
    std::cerr << "Error: Could not find random field # " << tag << " in the domain!" << std::endl;
    std::cerr << "Error: (" << statement << ") random field No " << tag
              << " does not exist: define it first with add random field No " << tag << "; nothing is done."
              << std::endl;
    return nullptr;
}

// The model holds a group under each number once: a number taken is refused,
// naming the statement and keeping the group defined before.
bool storeGroup(int group, std::vector<int> dimensions) {
    // The count is taken first, so a number already in use never reaches the add call. Any result
    // of that call other than 1 is reported with the same message and gives false.
    if (theDomain.getSobolSensitivityDimensionGroups()->count(group) == 0 &&
        theDomain.addSobolSensitivityDimensionGroup(group, dimensions) == 1)
        return true;
    std::cerr << "Error: (define sobol sensitivity dimension group) group No " << group
              << " is defined already: give this group a number of its own; the group defined before is kept."
              << std::endl;
    return false;
}

}  // namespace

// Copies the field's global dimension numbers into a new group. The warning about shared global
// dimensions does not stop the definition; -1 comes back only for a missing field or a group
// number that is taken.
int define_sensitivity_dimension_group_from_random_field(int group, int field_tag) {
    RandomField* field = fieldOf("define sobol sensitivity dimension group from random field", field_tag);
    if (field == nullptr) return -1;
    field->warnOfSharedGlobalDimensions("define sobol sensitivity dimension group from random field");
    return storeGroup(group, field->get_KL_dimension_global_index()) ? 0 : -1;
}

// Reads the whole file before the model is touched, so a file that cannot be read or parsed leaves
// no group behind. A file without numbers still defines an empty group, after a warning.
int define_sensitivity_dimension_group_from_file(int group, std::string file) {
    std::vector<int> dimensions;
    // The reader looks at what the path is before it opens it (a FIFO would
    // hold the open), and names a folder, a device, a file the user may not
    // read and one of no text.
    std::vector<WholeNumberLine> lines;
    std::string problem;
    if (!readWholeNumberLines(file, 1, "one dimension number (lines starting with // are comments)", lines, problem)) {
        // An empty problem text means the file could not be opened. Otherwise the text already
        // says what is wrong in the file, and only the group's fate is added to it.
        if (problem.empty())
            std::cerr << "Error: (define sobol sensitivity dimension group) cannot open the dimension file \"" << file
                      << "\" (not found, or not readable): give a file of one dimension number a line (lines "
                         "starting with // are comments); group No "
                      << group << " is not defined." << std::endl;
        else
            std::cerr << "Error: (define sobol sensitivity dimension group) " << problem << "; group No " << group
                      << " is not defined." << std::endl;
        return -1;
    }
    // A group of no dimension is a valid group, but a file
    // of comments or blank lines alone is most often not the file meant.
    if (lines.empty())
        std::cout << "Warning: (define sobol sensitivity dimension group) the dimension file \"" << file
                  << "\" holds no line of a dimension number: group No " << group
                  << " is defined with no dimension. Give a line with a global dimension number for each dimension "
                     "of the group."
                  << std::endl;
    // front() relies on the reader having been asked for one number a line. Order and repeats are
    // kept as the file gives them.
    for (const WholeNumberLine& line : lines) dimensions.push_back(line.numbers.front());
    return storeGroup(group, dimensions) ? 0 : -1;
}

namespace {

// The dataset argument is the full path from the file's root, not a name relative to the group;
// the group argument only makes sure that this one group exists. The type must match T, 0 for int
// and 1 for double, because it picks the type in memory as well as the one in the file.
template <class T>
int writeFlattened(const std::string& file, const std::string& group, const std::string& dataset, const T* data,
                   int rank, const hsize_t* dims, int type) {
    const hid_t id = openHdf5File(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    if (id < 0) return -1;
    int result = 0;
    // The root exists in every HDF5 file, so it is not created. With default link properties
    // H5Gcreate2 makes no intermediate groups: for a group "a/b", "a" has to be there already.
    if (group != "/" && !pathExists(id, group)) {
        const hid_t g = H5Gcreate2(id, group.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        if (g < 0) result = -1;
        else H5Gclose(g);
    }
    if (type != 0 && type != 1) {
        std::cout << "writing unsupported data type into hdf5 file!!" << std::endl;
    } else if (result == 0) {
        const hid_t fileType = type == 0 ? H5T_NATIVE_INT32 : H5T_NATIVE_DOUBLE;
        const hid_t space = H5Screate_simple(rank, dims, nullptr);
        const hid_t set = H5Dcreate2(id, dataset.c_str(), fileType, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        // The element count is the product of the extents, for example 10 x 3 gives 30. With an
        // extent of 0 the dataset is still created, with its shape, but nothing is written, so the
        // data pointer of an empty vector is not used.
        hsize_t count = 1;
        for (int r = 0; r < rank; ++r) count *= dims[r];
        if (set < 0 || (count > 0 && H5Dwrite(set, fileType, H5S_ALL, H5S_ALL, H5P_DEFAULT, data) < 0)) result = -1;
        if (set >= 0) H5Dclose(set);
        H5Sclose(space);
    }
    // Closing can fail too, when buffered data cannot be flushed, so its result counts as part of
    // the write.
    if (H5Fclose(id) < 0) result = -1;
    return result;
}

}  // namespace

int write_flattened_data_into_hdf5(std::string file, std::string group, std::string dataset, const double* data,
                                   int rank, const hsize_t* dims, int type) {
    return writeFlattened(file, group, dataset, data, rank, dims, type);
}
int write_flattened_data_into_hdf5(std::string file, std::string group, std::string dataset, const int* data,
                                   int rank, const hsize_t* dims, int type) {
    return writeFlattened(file, group, dataset, data, rank, dims, type);
}

namespace {

// What the analysis finds for one quantity (displacement or acceleration).
struct Decomposition {
    // Stays 0 with empty vectors when the node has no terms; the output then holds empty datasets
    // for the quantity.
    double total = 0.0;
    std::vector<double> coefficients, componentVariance, index, sortedIndex;
    std::vector<int> sortedRows;  // the multi-indices in the order of sortedIndex
};

// Works on its own copies of the field's variances, multi-indices and global dimensions, so
// nothing done here changes the field. The caller must have checked that the field holds at least
// P rows and P variances, since the methods index up to P without a test.
class Sobol {
public:
    Sobol(RandomField& field, int P) : P(P) {
        variance = field.get_PC_basis_variance();
        // Term 0 is the mean of the expansion and adds nothing to the variance. With its entry at
        // 0 its component variance and its share come out as 0 whatever the size of its
        // coefficient. The entry must exist, which the caller's check for at least one term
        // ensures.
        variance[0] = 0;
        table = field.get_PC_info();
        d = static_cast<std::size_t>(field.get_dimension_num());
        globals = field.get_KL_dimension_global_index();
        for (std::size_t q = 0; q < globals.size(); ++q) local[globals[q]] = static_cast<int>(q);
    }

    // D(k, t) = block[k T + t]: the coefficients at the first step of the
    // largest variance, and their decomposition.
    Decomposition decompose(const std::vector<double>& block, std::size_t T) const {
        Decomposition out;
        // One step is chosen for the whole decomposition, so that all shares refer to the same
        // instant. T must be at least 1, or the reads after the loop would run past the block; the
        // caller refuses a file with no step.
        std::size_t best = 0;
        double largest = 0.0;
        std::vector<double> c(static_cast<std::size_t>(P));
        for (std::size_t t = 0; t < T; ++t) {
            for (std::size_t k = 0; k < c.size(); ++k) c[k] = block[k * T + t];
            const double v = variance_computation(variance, c);
            // The first step always sets the start value. The strict comparison keeps the earliest
            // of several steps with equal variance.
            if (t == 0 || v > largest) {
                largest = v;
                best = t;
            }
        }
        for (std::size_t k = 0; k < c.size(); ++k) out.coefficients.push_back(block[k * T + best]);
        out.total = variance_computation(variance, out.coefficients);
        // Each term's share is its squared coefficient times its basis variance, over the total.
        // With coefficients 5, 3, 4 and variances 0, 1, 1 the component variances are 0, 9 and 16;
        // over a total of 25 the shares are 0, 0.36 and 0.64, stored sorted as 0.64, 0.36, 0.
        for (std::size_t k = 0; k < c.size(); ++k) {
            const double ck = out.coefficients[k];
            out.componentVariance.push_back(ck * ck * variance[k]);
            out.index.push_back(ck * ck * variance[k] / out.total);  // NaN for a response without random part
        }
        sorted(out.index, nullptr, out.sortedIndex, out.sortedRows);
        return out;
    }

    // The terms with a nonzero order in a dimension of the group (dimensions
    // the field lacks select nothing), ascending.
    std::vector<std::size_t> select(const std::vector<int>& group) const {
        // Group members are global dimension numbers, while the columns of the table are local
        // ones, hence the translation first.
        std::vector<int> locals;
        for (int g : group) {
            const auto it = local.find(g);
            if (it != local.end()) locals.push_back(it->second);
        }
        std::vector<std::size_t> terms;
        // With global dimensions 5 and 7 and the rows (0,0), (1,0), (0,1), (1,1), the group {7}
        // becomes column 1 and selects terms 2 and 3. A dimension listed twice only doubles the
        // sum and selects the same terms; a group with no known dimension has sum 0 everywhere and
        // selects none.
        for (std::size_t k = 0; k < static_cast<std::size_t>(P); ++k) {
            double sum = 0.0;
            for (int q : locals) sum += table[k * d + static_cast<std::size_t>(q)];
            if (sum > 0) terms.push_back(k);
        }
        return terms;
    }

    // Values by descending size (stable) and the rows of their terms
    // (terms[i] is the term of values[i]; the identity when null).
    void sorted(const std::vector<double>& values, const std::vector<std::size_t>* terms, std::vector<double>& out,
                std::vector<int>& rows) const {
        out.clear();
        rows.clear();
        for (std::size_t position : sort_indexes(values)) {
            out.push_back(values[position]);
            // A position counts within values, which may be a subset of the terms. It has to be
            // turned into the term's own number before its row is looked up.
            const std::size_t k = terms == nullptr ? position : (*terms)[position];
            // Appends the d orders of term k, so rows grows as a flat matrix with one line per
            // sorted value. With d = 2, term 3 copies entries 6 and 7 of the table.
            rows.insert(rows.end(), table.begin() + static_cast<std::ptrdiff_t>(k * d),
                        table.begin() + static_cast<std::ptrdiff_t>((k + 1) * d));
        }
    }

    // Terms per DOF at the analysed node, which may differ from the number of terms the field is
    // set to.
    int P;
    std::vector<double> variance;
    // The table is stored row by row: the order of term k in local dimension q is table[k * d +
    // q].
    std::vector<int> table, globals;
    std::size_t d = 0;
    std::map<int, int> local;  // global dimension -> local one (the later wins)
};

// Returns -1 so that a caller can report and leave in one statement.
int refuse(const std::string& what) {
    std::cerr << "Error: (sobol sensitivity analysis) " << what << std::endl;
    return -1;
}

// Writes the file under the name FILE.part, and gives it its name once it is
// whole (finish): a run killed while it writes leaves no file cut short
// under the name. False when the library fails.
class Output {
public:
    explicit Output(const std::string& name) : name(name), path(name + ".part") {}
    bool create() {
        const hid_t id = createHdf5File(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
        if (id < 0) return false;
        return H5Fclose(id) >= 0;
    }
    // The file whole takes its name; one that is not is removed, with any
    // earlier file of the name.
    bool finish() {
        // The rename is tried only if every step before it succeeded. A failed rename clears ok as
        // well and so leads to the same removal.
        ok = ok && std::rename(path.c_str(), name.c_str()) == 0;
        if (!ok) {
            // The error_code overload keeps remove from throwing, for instance when one of the two
            // files does not exist.
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            std::filesystem::remove(name, ignored);
        }
        return ok;
    }
    // An empty group at the root (or below an existing one).
    void group(const std::string& name) {
        const hid_t id = openHdf5File(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
        // A file that did not open yields an invalid group id, so both failures clear ok through
        // the same test and the closes below are skipped for ids that were never obtained.
        const hid_t g = id < 0 ? -1 : H5Gcreate2(id, name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        ok = ok && g >= 0;
        if (g >= 0) H5Gclose(g);
        if (id >= 0 && H5Fclose(id) < 0) ok = false;
    }
    template <class T>
    void write(const std::string& group, const std::string& name, const std::vector<T>& data,
               std::vector<hsize_t> dims) {
        const int type = std::is_same_v<T, double> ? 1 : 0;
        // Once ok is false the short circuit skips all later writes, so callers need not test each
        // one; finish reports the outcome.
        ok = ok && write_flattened_data_into_hdf5(path, group, name, data.data(), static_cast<int>(dims.size()),
                                                  dims.data(), type) == 0;
    }
    // Only ever goes from true to false.
    bool ok = true;

private:
    std::string name, path;
};

}  // namespace

// Runs in two phases. Everything is checked, read and decomposed first, so a refusal there leaves
// any earlier output file as it was; only then is the output created and filled. The field
// supplies the basis and the result file supplies the node's coefficients.
int sobol_sensitivity_analysis(int node, int dof, int field_tag, std::string result, std::string output) {
    RandomField* field = fieldOf("sobol sensitivity analysis", field_tag);
    if (field == nullptr) return -1;
    // Rows actually present in the multi-index table, its size over the number of dimensions; the
    // test avoids a division by zero. This can exceed the field's current number of terms.
    const int rowsHeld = field->get_dimension_num() > 0
                             ? static_cast<int>(field->get_PC_info().size()) / field->get_dimension_num()
                             : 0;
    const int terms = field->get_num_PCterms();
    // These bounds are what allow the first `terms` variances and table rows to be sliced further
    // down without another check.
    if (field->get_dimension_num() < 1 || terms > rowsHeld ||
        static_cast<int>(field->get_PC_basis_variance().size()) < rowsHeld || terms < 1)
        return refuse("random field # " + std::to_string(field_tag) + " has no polynomial-chaos basis yet!");
    if (dof < 1 || dof > 3) {
        const char* name = dof_number_name(dof);
        return refuse("dof " + (name != nullptr ? std::string(name) : std::to_string(dof)) + " is not ux, uy or uz!");
    }
    {
        hid_t id = -1;
        // The try block silences the HDF5 library's own error print, so that a file that will not
        // open gives only the message below. The file is closed again at once, as this is just a
        // probe and the readers take the file's name.
        H5E_BEGIN_TRY { id = openHdf5File(result.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT); }
        H5E_END_TRY;
        if (id < 0)
            return refuse("cannot open the result file " + result +
                          "! (A stage's result file can be read once the next stage has begun or the run has ended.)");
        H5Fclose(id);
    }
    const std::vector<int> counts = read_1Darrayint_from_hdf5(result, "Model/Nodes/Number_of_DOFs");
    const std::vector<int> firsts = read_1Darrayint_from_hdf5(result, "Model/Nodes/Index_to_Generalized_Displacements");
    // Node numbers index both arrays directly. A negative entry in either array is treated as a
    // node that is not in the file.
    if (node < 0 || node >= static_cast<int>(counts.size()) || node >= static_cast<int>(firsts.size()) ||
        counts[static_cast<std::size_t>(node)] < 0 || firsts[static_cast<std::size_t>(node)] < 0)
        return refuse("node # " + std::to_string(node) + " is not in the result file " + result + "!");
    // The node's DOFs are split evenly over three directions, so 30 DOFs mean 10 terms for each.
    const int P = counts[static_cast<std::size_t>(node)] / 3;
    // Compared with the rows held, not with the field's current number of terms, because the
    // decomposition looks up a variance and a row for each of the node's P terms.
    if (P > rowsHeld)
        return refuse("node # " + std::to_string(node) + " has " + std::to_string(P) +
                      " polynomial-chaos terms per DOF, more than the " + std::to_string(rowsHeld) +
                      " of random field # " + std::to_string(field_tag) + "!");
    field->warnOfSharedGlobalDimensions("sobol sensitivity analysis");
    Sobol sobol(*field, P);
    Decomposition quantities[2];  // acceleration, displacement
    if (P > 0) {
        // The terms of one direction lie in consecutive rows. With a first index of 120, P = 10
        // and dof 2, row0 is 130 and rows 130 to 139 are read.
        const int row0 = firsts[static_cast<std::size_t>(node)] + (dof - 1) * P;
        // The order here, accelerations then displacements, must match that of `quantities` and
        // `blocks`, since the same q indexes all three.
        const char* sets[2] = {"Model/Nodes/Generalized_Accelerations", "Model/Nodes/Generalized_Displacements"};
        for (int q = 0; q < 2; ++q) {
            std::vector<double> block;
            try {
                block = read_partial_2Darraydouble_from_hdf5(result, sets[q], row0, 0, P, -1);
            } catch (const HDF5BlockError& e) {
                return refuse(std::string(e.what()));
            }
            // The number of steps is not read from the file but follows from the block's size: 500
            // values for 10 terms are 50 steps.
            const std::size_t T = block.size() / static_cast<std::size_t>(P);
            if (T == 0) return refuse("the result file " + result + " holds no output step!");
            quantities[q] = sobol.decompose(block, T);
        }
    }

    Output out(output);
    if (!out.create()) {
        H5Eprint2(H5E_DEFAULT, stderr);
        return refuse("cannot create " + output + "!");
    }
    // Two row counts are in use: n, the field's terms, shapes the basis datasets at the root,
    // while p, the node's terms, shapes the results of each quantity.
    const hsize_t n = static_cast<hsize_t>(terms), d = static_cast<hsize_t>(sobol.d), p = static_cast<hsize_t>(P);
    const std::string blocks[2] = {"Generalized_Accelerations_Sensitivity", "Generalized_Displacements_Sensitivity"};
    // The variances as 32-bit ints while they fit them, as doubles beyond.
    const std::vector<double> variance(sobol.variance.begin(), sobol.variance.begin() + terms);
    std::vector<int> table(sobol.table.begin(), sobol.table.begin() + static_cast<std::ptrdiff_t>(n * d));
    // Groups have to be created before the datasets and subgroups below them. The one for
    // accelerations is made here, the one for displacements in the loop.
    out.group(blocks[0]);
    if (variancesFitInt(variance))
        out.write("/", "PC_Variance", std::vector<int>(variance.begin(), variance.end()), {n});
    else
        out.write("/", "PC_Variance", variance, {n});
    out.write("/", "PC", table, {n, d});
    out.write("/", "Index_to_Global_Dimension", sobol.globals, {d});
    for (int q = 0; q < 2; ++q) {
        const Decomposition& s = quantities[q];
        const std::string& b = blocks[q];
        if (q == 1) out.group(b);
        out.write(b, b + "/Total_Variance", std::vector<double>{s.total}, {1});
        out.write(b, b + "/Component_Variance_PC_Bases", s.componentVariance, {p});
        out.write(b, b + "/Component_Sobol_Indexes", s.index, {p});
        out.write(b, b + "/Component_Sobol_Indexes_Sort", s.sortedIndex, {p});
        out.write(b, b + "/PC_Coefficients", s.coefficients, {p});
        // One row of d orders for each sorted index, so row i tells which term entry i of
        // Component_Sobol_Indexes_Sort belongs to.
        out.write(b, b + "/PC_Sort", s.sortedRows, {p, d});
    }
    // Every group of the model, by ascending tag.
    std::map<int, std::vector<int>> groups(theDomain.getSobolSensitivityDimensionGroups()->begin(),
                                           theDomain.getSobolSensitivityDimensionGroups()->end());
    out.group("Sensitivity_Dimension_Groups");
    for (const auto& [tag, dimensions] : groups) {
        const std::string name = "Sensitivity_Group#" + std::to_string(tag);
        // The group's own dimension list is stored once, here; its indexes go below each quantity.
        // Group 3 thus appears as Group#3 here and as Sensitivity_Group#3 there.
        out.write("Sensitivity_Dimension_Groups", "Sensitivity_Dimension_Groups/Group#" + std::to_string(tag),
                  dimensions, {dimensions.size()});
        const std::vector<std::size_t> selected = sobol.select(dimensions);
        for (int q = 0; q < 2; ++q) {
            std::vector<double> indices, sortedIndex;
            std::vector<int> rows;
            // The total adds the shares of all terms that involve the group, mixed terms included.
            // With shares 0, 0.5, 0.3, 0.2 for the rows (0,0), (1,0), (0,1), (1,1), a group of the
            // first dimension gets 0.7 and one of the second 0.5. The mixed term counts in both,
            // so totals over groups can exceed 1.
            double total = 0.0;
            for (std::size_t k : selected)
                if (k < quantities[q].index.size()) {
                    indices.push_back(quantities[q].index[k]);
                    total += quantities[q].index[k];
                }
            // Entry i of `indices` must belong to entry i of `selected`. This holds because select
            // returns only terms below P, and each quantity has P shares.
            sobol.sorted(indices, &selected, sortedIndex, rows);
            const std::string g = blocks[q] + "/" + name;
            out.group(g);
            out.write(g, g + "/Total_Sobol_Index", std::vector<double>{total}, {1});
            out.write(g, g + "/Component_Sobol_Indexes_Sort", sortedIndex, {sortedIndex.size()});
            out.write(g, g + "/PC_Sort", rows, {sortedIndex.size(), d});
        }
    }
    // Write errors surface only here, since the calls above merely clear the flag.
    if (!out.finish()) return refuse("writing " + output + " failed!");
    return 0;
}
