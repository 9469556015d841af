// The combination of the result files of elastic load cases.
#include <hdf5.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "commands/helpers.h"
#include "commands/load_case_checks.h"
#include "commands/seismic.h"
#include "commands/session.h"
#include "domain/GuardedFileDriver.h"
#include "domain/HDF5Handle.h"
#include "numerics/TextFile.h"

namespace {

using FloatMatrix = std::vector<std::vector<float>>;

// Every message of the combination opens with its statement.
const char* const combineError = "Error: (combine elastic load cases) ";

// The combination's own lines for lists of unequal lengths, before the line
// that names them in the statement's words.
void tellUnequalCounts(std::size_t files, std::size_t factors) {
    std::cerr << "         The number of files should be equal to the number of factors ! \n"
              << "         The number of files   = " << files << "\n"
              << "         The number of factors = " << factors << std::endl;
}

const std::vector<std::string> combinedDatasets = {
    "/Model/Elements/Gauss_Outputs",          "/Model/Elements/Element_Outputs",
    "/Model/Elements/Fibers/Fiber_Outputs",   "/Model/Nodes/Generalized_Displacements",
    "/Model/Nodes/Generalized_Accelerations", "/Model/Nodes/Support_Reactions"};

// The extents of a two-dimensional dataset; false when it does not open or
// is not of rank 2.
bool extentsOf(const std::string& file, const std::string& dataset, hsize_t extent[2])
{
    QuietHDF5 quiet;
    HDF5Handle id(openHdf5File(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    HDF5Handle set(id.valid() ? H5Dopen2(id, dataset.c_str(), H5P_DEFAULT) : H5I_INVALID_HID, H5Dclose);
    HDF5Handle space(set.valid() ? H5Dget_space(set) : H5I_INVALID_HID, H5Sclose);
    return space.valid() && H5Sget_simple_extent_ndims(space) == 2 &&
           H5Sget_simple_extent_dims(space, extent, nullptr) == 2;
}

// The datasets that make a result file's model: the sums are taken row by
// row, so that every file must be of the first file's model, node for node
// and element for element, on the same supports (the reactions' rows follow
// the constraints, and cases on other supports are no answer of one model).
enum class PartKind { mesh, coordinates, supports };
struct MeshPart {
    const char* dataset;
    PartKind kind;  // coordinates are compared to single precision's round-off; the others exactly
};
const MeshPart meshParts[] = {
    {"/Number_of_Nodes", PartKind::mesh},
    {"/Number_of_Elements", PartKind::mesh},
    {"/Model/Nodes/Number_of_DOFs", PartKind::mesh},
    {"/Model/Nodes/Coordinates", PartKind::coordinates},
    {"/Model/Elements/Class_Tags", PartKind::mesh},
    {"/Model/Elements/Number_of_Nodes", PartKind::mesh},
    {"/Model/Elements/Connectivity", PartKind::mesh},
    {"/Model/Nodes/Constrained_Nodes", PartKind::supports},
    {"/Model/Nodes/Constrained_DOFs", PartKind::supports},
};

// A dataset read whole, its entries in order; false when the file has no
// such dataset or it cannot be read.
bool readWhole(const std::string& file, const char* dataset, std::vector<double>& values)
{
    QuietHDF5 quiet;
    values.clear();
    HDF5Handle id(openHdf5File(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    if (!id.valid() || H5Lexists(id, dataset + 1, H5P_DEFAULT) <= 0)
        return false;
    HDF5Handle set(H5Dopen2(id, dataset, H5P_DEFAULT), H5Dclose);
    HDF5Handle space(set.valid() ? H5Dget_space(set) : H5I_INVALID_HID, H5Sclose);
    const hssize_t count = space.valid() ? H5Sget_simple_extent_npoints(space) : -1;
    if (count < 0)
        return false;
    values.resize(static_cast<std::size_t>(count));
    return count == 0 || H5Dread(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) >= 0;
}

std::string number(double value)
{
    std::ostringstream s;
    s << std::setprecision(9) << value;
    return s.str();
}

// The size of a model's extent: the longest side of the box that holds its
// nodes (x, y, z of each node in turn).
double extentOf(const std::vector<double>& coordinates)
{
    const std::size_t axes = coordinates.size() % 3 == 0 ? 3 : 1;
    double extent = 0.0;
    for (std::size_t axis = 0; axis < axes; ++axis) {
        double low = HUGE_VAL, high = -HUGE_VAL;
        for (std::size_t k = axis; k < coordinates.size(); k += axes) {
            low = std::min(low, coordinates[k]);
            high = std::max(high, coordinates[k]);
        }
        if (high >= low)
            extent = std::max(extent, high - low);
    }
    return extent;
}

// How the model of `file` differs from that of `first`: its first dataset
// that is missing, of another count or with another entry, and whether that
// dataset is of the supports; empty for the same model.
struct ModelDifference {
    std::string said;
    bool supports = false;
};
ModelDifference modelDifference(const std::string& first, const std::string& file)
{
    for (const MeshPart& part : meshParts) {
        std::vector<double> mine, theirs;
        const bool inFirst = readWhole(first, part.dataset, mine);
        const bool inFile = readWhole(file, part.dataset, theirs);
        const std::string name = part.dataset + 1;
        const bool supports = part.kind == PartKind::supports;
        if (inFirst != inFile)
            return {inFirst ? "it has no " + name + ", which " + first + " has"
                            : "it has " + name + ", which " + first + " has not",
                    supports};
        if (mine.size() != theirs.size())
            return {"its " + name + " holds " + std::to_string(theirs.size()) + " values where that of " + first +
                        " holds " + std::to_string(mine.size()),
                    supports};
        // Coordinates are written in single precision: the same node agrees
        // to a few units of the last place of its coordinate (that unit
        // grows with the distance from the origin, not with the model), and
        // to a millionth of the model's extent. The other parts are whole
        // numbers.
        const double extentShare = part.kind == PartKind::coordinates ? 1e-6 * extentOf(mine) : 0.0;
        const double ulps = part.kind == PartKind::coordinates ? 2.0 * FLT_EPSILON : 0.0;
        for (std::size_t k = 0; k < mine.size(); ++k) {
            const double tolerance = extentShare + ulps * std::max(std::fabs(mine[k]), std::fabs(theirs[k]));
            if (!(std::fabs(theirs[k] - mine[k]) <= tolerance))
                return {"its " + name + " differs at entry " + std::to_string(k) + " (counted from 0): " +
                            number(theirs[k]) + " where " + first + " has " + number(mine[k]),
                        supports};
        }
    }
    return {};
}

// The first entry of a matrix that is not a finite number: its row, column
// and value; false when every entry is finite.
bool firstNotFinite(const FloatMatrix& matrix, std::size_t& row, std::size_t& column, float& value)
{
    for (row = 0; row < matrix.size(); ++row)
        for (column = 0; column < matrix[row].size(); ++column)
            if (!std::isfinite(matrix[row][column])) {
                value = matrix[row][column];
                return true;
            }
    return false;
}

bool sameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error))
        return fs::equivalent(a, b, error);
    return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

}  // namespace

bool h5cxx::dataset_exist(const std::string& file, const std::string& dataset)
{
    return check_dataset_exist(file, dataset);
}

std::vector<std::vector<float>> h5cxx::extract_data(const std::string& file, const std::string& dataset)
{
    hsize_t extent[2] = {0, 0};
    if (!extentsOf(file, dataset, extent)) {
        std::cerr << combineError << file << " has no two-dimensional dataset " << dataset
                  << ": give the result files of stages of one model; nothing is combined." << std::endl;
        return {};
    }
    std::vector<float> block(extent[0] * extent[1], 0.0f);
    {
        QuietHDF5 quiet;
        HDF5Handle id(openHdf5File(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        HDF5Handle set(id.valid() ? H5Dopen2(id, dataset.c_str(), H5P_DEFAULT) : H5I_INVALID_HID, H5Dclose);
        if (!block.empty() &&
            (!set.valid() || H5Dread(set, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, block.data()) < 0)) {
            std::cerr << combineError << "cannot read " << dataset << " of " << file
                      << ": the file is damaged or cut short; nothing is combined." << std::endl;
            return {};
        }
    }
    FloatMatrix matrix(extent[0]);
    for (hsize_t r = 0; r < extent[0]; ++r)
        matrix[r].assign(block.begin() + static_cast<std::ptrdiff_t>(r * extent[1]),
                         block.begin() + static_cast<std::ptrdiff_t>((r + 1) * extent[1]));
    return matrix;
}

int h5cxx::assign_data(const std::string& file, const std::string& dataset, const std::vector<std::vector<float>>& matrix)
{
    hsize_t extent[2] = {0, 0};
    const hsize_t columns = matrix.empty() ? 0 : matrix.front().size();
    bool shaped = extentsOf(file, dataset, extent) && extent[0] == matrix.size() && extent[1] == columns;
    for (const auto& row : matrix)
        shaped = shaped && row.size() == columns;
    if (!shaped) {
        std::cerr << combineError << "the combined values do not have the shape of " << dataset << " in " << file
                  << "; nothing more is written." << std::endl;
        return -1;
    }
    std::vector<float> block;
    block.reserve(extent[0] * extent[1]);
    for (const auto& row : matrix)
        block.insert(block.end(), row.begin(), row.end());
    QuietHDF5 quiet;
    HDF5Handle access(guardedFileAccess(), H5Pclose);
    HDF5Handle id(openHdf5File(file.c_str(), H5F_ACC_RDWR, access), H5Fclose);
    HDF5Handle set(id.valid() ? H5Dopen2(id, dataset.c_str(), H5P_DEFAULT) : H5I_INVALID_HID, H5Dclose);
    const bool written = set.valid() && (block.empty() || H5Dwrite(set, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL,
                                                                   H5P_DEFAULT, block.data()) >= 0);
    if (!written || !set.reset() || !id.reset()) {
        std::cerr << combineError << "cannot write " << dataset << " of " << file
                  << ": give output_filename a file in a folder vesk can write in, on a disk with room; nothing more "
                     "is written."
                  << std::endl;
        return -1;
    }
    return 0;
}

int h5cxx::combine_files(const std::vector<std::string>& filenames, const std::vector<float>& factors,
                         const std::vector<std::string>& datasets, const std::string& output)
{
    if (filenames.empty()) {
        std::cerr << combineError << "hdf5_filenames_list names no file: give the result files of the load cases "
                                     "to combine; nothing is combined."
                  << std::endl;
        return -1;
    }
    if (factors.size() != filenames.size()) {
        tellUnequalCounts(filenames.size(), factors.size());
        std::cerr << combineError << "hdf5_filenames_list names " << filenames.size()
                  << " files and load_factors_list " << factors.size()
                  << " factors: give one factor for each file; nothing is combined." << std::endl;
        return -1;
    }
    for (const std::string& file : filenames) {
        // The copy would destroy that input before reading it.
        if (sameFile(file, output)) {
            std::cerr << combineError << "the output file " << output
                      << " is one of the files to combine: give output_filename another file; nothing is combined."
                      << std::endl;
            return -1;
        }
    }
    // The sums are taken row by row: a file of another model (another mesh,
    // or the same counts on other nodes) would be added in as if it were of
    // this one.
    for (std::size_t i = 1; i < filenames.size(); ++i) {
        const ModelDifference difference = modelDifference(filenames.front(), filenames[i]);
        if (difference.said.empty())
            continue;
        if (difference.supports)
            std::cerr << combineError << filenames[i] << " holds the mesh of " << filenames.front()
                      << " on other supports (" << difference.said
                      << "): the sums of cases on different supports are the response of no one model; give the "
                         "result files of elastic load cases of one model, on the same supports; nothing is combined."
                      << std::endl;
        else
            std::cerr << combineError << filenames[i] << " is not a result file of the model of "
                      << filenames.front() << " (" << difference.said
                      << "): give the result files of elastic load cases of one model; nothing is combined."
                      << std::endl;
        return -1;
    }
    if (h5cxx::copy_file(filenames.front(), output) != 1) {
        std::cerr << combineError << "cannot copy " << filenames.front() << " to the output file " << output
                  << ": give output_filename a file in a folder vesk can write in, on a disk with room; nothing is "
                     "combined."
                  << std::endl;
        return -1;
    }
    auto failed = [&]() {
        std::error_code ignored;
        std::filesystem::remove(output, ignored);
        return -1;
    };

    // The first value of each file that is not a finite number, told once
    // the sums are written.
    struct NotFinite {
        std::string dataset;
        std::size_t row = 0, column = 0;
        float value = 0.0f;
    };
    std::vector<NotFinite> notFinite(filenames.size());
    auto look = [&](std::size_t i, const std::string& dataset, const FloatMatrix& values) {
        NotFinite found;
        if (notFinite[i].dataset.empty() && firstNotFinite(values, found.row, found.column, found.value)) {
            found.dataset = dataset;
            notFinite[i] = found;
        }
    };

    for (const std::string& dataset : datasets) {
        if (!dataset_exist(output, dataset))
            continue;
        hsize_t shape[2] = {0, 0};
        if (!extentsOf(filenames.front(), dataset, shape)) {
            std::cerr << combineError << dataset << " of " << filenames.front()
                      << " is not a two-dimensional dataset: give the result files of stages of one model; nothing "
                         "is combined."
                      << std::endl;
            return failed();
        }
        if (shape[0] * shape[1] == 0)
            continue;  // no values to combine
        FloatMatrix first = extract_data(filenames.front(), dataset);
        look(0, dataset, first);
        FloatMatrix sum = mat_mul_scalar(std::move(first), factors.front());
        for (std::size_t i = 1; i < factors.size(); ++i) {
            hsize_t other[2] = {0, 0};
            if (!extentsOf(filenames[i], dataset, other) || other[0] != shape[0] || other[1] != shape[1]) {
                std::cerr << combineError << filenames[i] << " has no " << dataset << " of " << shape[0] << " x "
                          << shape[1]
                          << " values as the first file has: give the result files of stages of one model, with "
                             "the same outputs; nothing is combined."
                          << std::endl;
                return failed();
            }
            const FloatMatrix values = extract_data(filenames[i], dataset);
            if (values.size() != shape[0])
                return failed();
            look(i, dataset, values);
            sum = mat_add_mat(std::move(sum), mat_mul_scalar(values, factors[i]));
        }
        if (sum.size() != shape[0] || assign_data(output, dataset, sum) != 0)
            return failed();
    }
    for (std::size_t i = 0; i < filenames.size(); ++i) {
        const NotFinite& found = notFinite[i];
        if (found.dataset.empty())
            continue;
        std::cerr << "WARNING: combine elastic load cases: " << filenames[i] << " holds values that are not finite "
                  << "numbers in " << found.dataset.substr(1) << " (the first: row " << found.row << ", column "
                  << found.column << ", counted from 0: " << found.value << "), so the sums of " << output
                  << " at those entries are not finite either, whatever its factor. Look at that case's run: a "
                     "step that failed, or an output switched off for some of its steps, whose columns hold NaN."
                  << std::endl;
    }
    return 1;
}

int combine_elastic_load_cases(std::string HDF5_FILENAMES_LIST, std::string LOAD_FACTORS_LIST,
                               std::string OUTPUT_FILENAME)
{
    std::cout << "> Combining Elastic Cases --------------------------------------------------------------------"
              << std::endl;
    const std::vector<std::string> files = h5cxx::splitString2string(HDF5_FILENAMES_LIST);
    const std::vector<float> factors = h5cxx::splitString2float(LOAD_FACTORS_LIST);
    for (const std::string& file : files) {
        std::error_code error;
        const bool there = std::filesystem::exists(file, error);
        if (!opens_as_HDF5(file)) {
            // A file that is there but does not open is damaged, not missing:
            // a run that ended early, a copy that did not finish; unless it
            // is no file (a folder) or one its user may not read.
            if (const std::string why = text_file::whyUnreadable(file); !why.empty())
                std::cerr << combineError << "the result file " << file << " cannot be read: " << why
                          << "; give in hdf5_filenames_list the result file of each load case "
                             "(MODEL_STAGE.h5.zuvoutput, as its stage wrote it); nothing is combined."
                          << std::endl;
            else if (there)
                std::cerr << combineError << file
                          << " is there but is not a readable HDF5 file: it is damaged or cut short (a run that "
                             "ended early, a copy that did not finish); nothing is combined."
                          << std::endl;
            else
                std::cerr << combineError << "the result file " << file
                          << " does not exist: give in hdf5_filenames_list the result file of each load case "
                             "(MODEL_STAGE.h5.zuvoutput, as its stage wrote it); nothing is combined."
                          << std::endl;
            return -1;
        }
    }
    if (files.size() != factors.size()) {
        tellUnequalCounts(files.size(), factors.size());
        std::cerr << combineError << "hdf5_filenames_list names " << files.size() << " files and load_factors_list "
                  << factors.size() << " factors: give one factor for each file; nothing is combined." << std::endl;
        return -1;
    }
    if (h5cxx::combine_files(files, factors, combinedDatasets, OUTPUT_FILENAME) < 0) {
        std::cout << "> Failed Combining Elastic Cases -------------------------------------------------------------"
                  << std::endl;
        return -1;
    }
    // The sums are the response to the cases' loads together only where
    // each case's response is linear.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string departure = nonlinear_response_of_result_file(files[i]);
        if (departure.empty() || factors[i] == 0.0f)
            continue;
        std::cerr << "WARNING: combine elastic load cases: the load case of " << files[i]
                  << " did not respond linearly: the stiffness of an element changed from the one it had at the "
                     "case's start (a material past its elastic range, a contact that slid, opened or closed, or "
                     "large rotations; the first: "
                  << departure << "), so the sums in " << OUTPUT_FILENAME
                  << " are not the response to the cases' loads together. Run those loads together as a case of "
                     "their own."
                  << std::endl;
    }
    std::cout << "> Done Combining Elastic Cases ---------------------------------------------------------------"
              << std::endl;
    return 1;
}

int combine_elastic_load_cases_of_cleared_model(std::string HDF5_FILENAMES_LIST, std::string LOAD_FACTORS_LIST,
                                                std::string OUTPUT_FILENAME)
{
    wipe_model_for("combine elastic load cases");
    return combine_elastic_load_cases(std::move(HDF5_FILENAMES_LIST), std::move(LOAD_FACTORS_LIST),
                                      std::move(OUTPUT_FILENAME));
}
