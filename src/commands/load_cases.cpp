// The combination of the result files of elastic load cases.
#include <hdf5.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <iomanip>
#include <optional>
#include <set>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "commands/file_rewrite.h"
#include "commands/helpers.h"
#include "commands/load_case_checks.h"
#include "commands/seismic.h"
#include "commands/session.h"
#include "domain/GuardedFileDriver.h"
#include "domain/HDF5Handle.h"
#include "domain/HDF5Storage.h"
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
    HDF5Handle set(id.valid() ? hdf5_storage::openDataset(id, dataset.c_str()) : H5I_INVALID_HID, H5Dclose);
    HDF5Handle space(set.valid() ? H5Dget_space(set) : H5I_INVALID_HID, H5Sclose);
    return space.valid() && H5Sget_simple_extent_ndims(space) == 2 &&
           H5Sget_simple_extent_dims(space, extent, nullptr) == 2;
}

// What a dataset of a result file holds: the class and width of its values
// and its extents. Numbers are read in the width the reader wants (the
// library converts them), so that numbers of one class agree whatever their
// width (a copy of a case file written in doubles is the same file); the
// width of a text is not compared either: a stage's name is as long as it
// is. (The summed datasets are read as floats from integers as well.)
struct DatasetForm {
    H5T_class_t kind = H5T_NO_CLASS;
    std::size_t width = 0;
    bool readAsFloats = false;  // the library converts its values to native floats
    std::vector<hsize_t> extents;
    haddr_t object = HADDR_UNDEF;  // its header's address: two names of one dataset share it
    bool numbers() const { return kind == H5T_INTEGER || kind == H5T_FLOAT; }
    bool operator==(const DatasetForm& other) const {
        return kind == other.kind && (kind == H5T_STRING || numbers() || width == other.width) &&
               extents == other.extents;
    }
};

std::string formText(const DatasetForm& form)
{
    std::string text;
    for (std::size_t d = 0; d < form.extents.size(); ++d)
        text += (d > 0 ? " x " : "") + std::to_string(form.extents[d]);
    if (form.extents.empty())
        text = "1";
    switch (form.kind) {
    case H5T_INTEGER:
        return text + " integers of " + std::to_string(form.width) + " bytes";
    case H5T_FLOAT:
        return text + " floating-point numbers of " + std::to_string(form.width) + " bytes";
    case H5T_STRING:
        return text + " texts";
    case H5T_COMPOUND:
        return text + " records of several fields (a compound type of " + std::to_string(form.width) + " bytes)";
    case H5T_ENUM:
        return text + " named values (an enumeration type)";
    case H5T_ARRAY:
        return text + " arrays (an array type of " + std::to_string(form.width) + " bytes)";
    case H5T_VLEN:
        return text + " sequences of variable length";
    case H5T_OPAQUE:
        return text + " opaque values of " + std::to_string(form.width) + " bytes";
    case H5T_BITFIELD:
        return text + " bit fields of " + std::to_string(form.width) + " bytes";
    case H5T_REFERENCE:
        return text + " references to objects";
    default:
        return text + " values of another kind (HDF5 class " + std::to_string(static_cast<int>(form.kind)) + ")";
    }
}

// The form of an open dataset, whose header is at `object`.
DatasetForm formOf(hid_t set, haddr_t object)
{
    HDF5Handle type(H5Dget_type(set), H5Tclose);
    HDF5Handle space(H5Dget_space(set), H5Sclose);
    DatasetForm form;
    form.object = object;
    if (type.valid()) {
        form.kind = H5Tget_class(type);
        form.width = H5Tget_size(type);
        H5T_cdata_t* conversion = nullptr;
        form.readAsFloats = form.numbers() && H5Tfind(type, H5T_NATIVE_FLOAT, &conversion) != nullptr;
    }
    const int rank = space.valid() ? H5Sget_simple_extent_ndims(space) : 0;
    form.extents.assign(static_cast<std::size_t>(rank > 0 ? rank : 0), 0);
    if (rank > 0)
        H5Sget_simple_extent_dims(space, form.extents.data(), nullptr);
    return form;
}

// Every dataset of a result file, by its path from the root ("Model/Nodes/
// Coordinates"), with its form: each object under the first name the walk
// of the file's objects meets. The file's datasets have been read whole
// before (hdf5_storage::firstUnreadable): each opens.
std::map<std::string, DatasetForm> datasetsOf(const std::string& file)
{
    std::map<std::string, DatasetForm> forms;
    QuietHDF5 quiet;
    HDF5Handle id(openHdf5File(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    if (!id.valid())
        return forms;
    H5Ovisit2(
        id, H5_INDEX_NAME, H5_ITER_NATIVE,
        [](hid_t location, const char* name, const H5O_info_t* info, void* data) -> herr_t {
            if (info->type != H5O_TYPE_DATASET)
                return 0;
            HDF5Handle set(hdf5_storage::openDataset(location, name), H5Dclose);
            if (set.valid())
                (*static_cast<std::map<std::string, DatasetForm>*>(data))[name] = formOf(set, info->addr);
            return 0;
        },
        &forms, H5O_INFO_BASIC);
    return forms;
}

// The datasets of a case file by their paths. A dataset of more than one
// name (hard links, as a file may hold: another name of the dataset, a
// second name of a group on its path) is listed under one of them, the
// first the walk of the file's objects meets; any other of its names is
// looked up as it is asked for, so that a summed dataset is found at its
// own path whatever name sorts first.
class CaseDatasets {
public:
    explicit CaseDatasets(std::string file) : file(std::move(file)), listed(datasetsOf(this->file)) {}
    // Each dataset once.
    const std::map<std::string, DatasetForm>& named() const { return listed; }
    // The dataset at `path` (from the root, without its slash); null where
    // there is none.
    const DatasetForm* find(const std::string& path)
    {
        if (const auto at = listed.find(path); at != listed.end())
            return &at->second;
        auto at = looked.find(path);
        if (at == looked.end()) {
            std::optional<DatasetForm> form;
            QuietHDF5 quiet;
            HDF5Handle id(openHdf5File(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
            H5O_info_t info{};
            if (id.valid() && linkState(id, path.c_str()) == LinkState::present &&
                H5Oget_info_by_name2(id, path.c_str(), &info, H5O_INFO_BASIC, H5P_DEFAULT) >= 0 &&
                info.type == H5O_TYPE_DATASET) {
                HDF5Handle set(hdf5_storage::openDataset(id, path.c_str()), H5Dclose);
                if (set.valid())
                    form = formOf(set, info.addr);
            }
            at = looked.emplace(path, std::move(form)).first;
        }
        return at->second ? &*at->second : nullptr;
    }

private:
    std::string file;
    std::map<std::string, DatasetForm> listed;
    std::map<std::string, std::optional<DatasetForm>> looked;
};

// The other hard links of the open file to the object at `path` (from the
// root), each by a path from the root: the names a write into the object
// reaches besides `path`. The link `path` ends in, reached through another
// name of a group on its way, is not another.
std::vector<std::string> otherLinks(hid_t file, const std::string& path)
{
    QuietHDF5 quiet;
    H5O_info_t object{}, parent{};
    H5L_info_t own{};
    const std::size_t slash = path.find_last_of('/', path.size() - 1);
    const std::string folder = slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (H5Oget_info_by_name2(file, path.c_str(), &object, H5O_INFO_BASIC, H5P_DEFAULT) < 0 ||
        H5Lget_info(file, path.c_str(), &own, H5P_DEFAULT) < 0 ||
        H5Oget_info_by_name2(file, folder.c_str(), &parent, H5O_INFO_BASIC, H5P_DEFAULT) < 0)
        return {};
    // A hard link alone is the object's one name.
    if (own.type == H5L_TYPE_HARD && object.rc <= 1)
        return {};
    struct Search {
        hid_t file;
        haddr_t object, folder;
        std::string base;
        bool ownIsHard;
        std::vector<std::string> found;
    } search{file, object.addr, parent.addr, base, own.type == H5L_TYPE_HARD, {}};
    H5Lvisit(
        file, H5_INDEX_NAME, H5_ITER_NATIVE,
        [](hid_t, const char* name, const H5L_info_t* link, void* data) -> herr_t {
            Search& search = *static_cast<Search*>(data);
            if (link->type != H5L_TYPE_HARD || link->u.address != search.object)
                return 0;
            const std::string path = name;
            const std::size_t at = path.rfind('/');
            const std::string folder = at == std::string::npos ? "/" : path.substr(0, at);
            const std::string base = at == std::string::npos ? path : path.substr(at + 1);
            H5O_info_t group{};
            const bool same = search.ownIsHard && base == search.base &&
                              H5Oget_info_by_name2(search.file, folder.c_str(), &group, H5O_INFO_BASIC, H5P_DEFAULT) >=
                                  0 &&
                              group.addr == search.folder;
            if (!same)
                search.found.push_back("/" + path);
            return 0;
        },
        &search);
    return search.found;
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

// Whether the model part `part` of a file is the same in every case file: a
// part the model check compares is read as numbers, and held to the forms
// of numbers this program computes with.
bool isMeshPart(const std::string& path)
{
    return std::any_of(std::begin(meshParts), std::end(meshParts), [&](const MeshPart& part) {
        return path == part.dataset || path == part.dataset + 1;
    });
}

// A dataset read whole, its entries in order: "" when read, `absent` set
// where the file has no such dataset, else why it cannot be read (in words
// that follow its name).
std::string readWhole(const std::string& file, const char* dataset, std::vector<double>& values, bool& absent)
{
    QuietHDF5 quiet;
    values.clear();
    absent = false;
    HDF5Handle id(openHdf5File(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    if (!id.valid())
        return "cannot be read: the file does not open";
    const LinkState there = linkState(id, dataset + 1);
    if (there == LinkState::absent) {
        absent = true;
        return "";
    }
    if (there == LinkState::unreadable)
        return "cannot be read: the file's list of names does not read where it would name it";
    std::string why;
    HDF5Handle set(hdf5_storage::openDataset(id, dataset, &why), H5Dclose);
    HDF5Handle space(set.valid() ? H5Dget_space(set) : H5I_INVALID_HID, H5Sclose);
    const hssize_t count = space.valid() ? H5Sget_simple_extent_npoints(space) : -1;
    if (count < 0)
        return "cannot be opened: the file is damaged" + (why.empty() ? std::string() : " (" + why + ")");
    values.resize(static_cast<std::size_t>(count));
    return count == 0 ? std::string() : hdf5_storage::readWhole(set, H5T_NATIVE_DOUBLE, values.data());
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
    // Where a part does not read in one of the files (`said` then follows
    // the part's name): that file.
    std::string unreadableIn;
};
ModelDifference modelDifference(const std::string& first, const std::string& file)
{
    for (const MeshPart& part : meshParts) {
        std::vector<double> mine, theirs;
        bool absentFromFirst = false, absentFromFile = false;
        const std::string name = part.dataset + 1;
        const bool supports = part.kind == PartKind::supports;
        // (A part that does not read is no part the file lacks.)
        if (std::string why = readWhole(first, part.dataset, mine, absentFromFirst); !why.empty())
            return {name + " of " + first + " " + why, supports, first};
        if (std::string why = readWhole(file, part.dataset, theirs, absentFromFile); !why.empty())
            return {name + " of " + file + " " + why, supports, file};
        const bool inFirst = !absentFromFirst, inFile = !absentFromFile;
        if (inFirst != inFile)
            return {inFirst ? "it has no " + name + ", which " + first + " has"
                            : "it has " + name + ", which " + first + " has not",
                    supports, {}};
        if (mine.size() != theirs.size())
            return {"its " + name + " holds " + std::to_string(theirs.size()) + " values where that of " + first +
                        " holds " + std::to_string(mine.size()),
                    supports, {}};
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
                        supports, {}};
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

namespace {

// The words of a dataset's name in a message: without the root's slash.
std::string shown(const std::string& dataset)
{
    return dataset.substr(!dataset.empty() && dataset.front() == '/' ? 1 : 0);
}

// An open two-dimensional dataset of floats read whole (its storage checked,
// each compressed chunk as it expands) into a matrix of its rows; "" or why
// not, in words that follow the dataset's name.
std::string readMatrix(hid_t set, FloatMatrix& matrix)
{
    matrix.clear();
    HDF5Handle space(H5Dget_space(set), H5Sclose);
    hsize_t extent[2] = {0, 0};
    if (!space.valid() || H5Sget_simple_extent_ndims(space) != 2 || H5Sget_simple_extent_dims(space, extent, nullptr) != 2)
        return "is not a two-dimensional dataset";
    std::vector<float> block(extent[0] * extent[1], 0.0f);
    const std::string why =
        block.empty() ? hdf5_storage::fault(set) : hdf5_storage::readWhole(set, H5T_NATIVE_FLOAT, block.data());
    if (!why.empty())
        return why;
    matrix.resize(extent[0]);
    for (hsize_t r = 0; r < extent[0]; ++r)
        matrix[r].assign(block.begin() + static_cast<std::ptrdiff_t>(r * extent[1]),
                         block.begin() + static_cast<std::ptrdiff_t>((r + 1) * extent[1]));
    return "";
}

// Writes the matrix over the whole existing dataset of the open file, whose
// shape it must have; no reason, or why not (and whose failure it was).
LibraryFailure writeMatrix(hid_t file, const std::string& dataset, const FloatMatrix& matrix)
{
    HDF5Handle set(hdf5_storage::openDataset(file, dataset.c_str()), H5Dclose);
    HDF5Handle space(set.valid() ? H5Dget_space(set) : H5I_INVALID_HID, H5Sclose);
    hsize_t extent[2] = {0, 0};
    const hsize_t columns = matrix.empty() ? 0 : matrix.front().size();
    bool shaped = space.valid() && H5Sget_simple_extent_ndims(space) == 2 &&
                  H5Sget_simple_extent_dims(space, extent, nullptr) == 2 && extent[0] == matrix.size() &&
                  extent[1] == columns;
    for (const auto& row : matrix)
        shaped = shaped && row.size() == columns;
    if (!shaped)
        return {"the combined values do not have its shape"};
    std::vector<float> block;
    block.reserve(extent[0] * extent[1]);
    for (const auto& row : matrix)
        block.insert(block.end(), row.begin(), row.end());
    if (!block.empty() && H5Dwrite(set, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, block.data()) < 0)
        return libraryFailure();
    return set.reset() ? LibraryFailure{} : libraryFailure();
}

// Whether a filter gives back exactly the values written through it, and
// this build of the library writes with it.
bool keepsValues(H5Z_filter_t filter)
{
    const H5Z_filter_t exact[] = {H5Z_FILTER_DEFLATE, H5Z_FILTER_SHUFFLE, H5Z_FILTER_FLETCHER32, H5Z_FILTER_SZIP,
                                  H5Z_FILTER_NBIT};
    unsigned config = 0;
    return std::find(std::begin(exact), std::end(exact), filter) != std::end(exact) &&
           H5Zget_filter_info(filter, &config) >= 0 && (config & H5Z_FILTER_CONFIG_ENCODE_ENABLED) != 0;
}

// Each attribute of `from` made on `to` with its type and values.
bool copyAttributes(hid_t from, hid_t to)
{
    return H5Aiterate2(
               from, H5_INDEX_NAME, H5_ITER_NATIVE, nullptr,
               [](hid_t location, const char* name, const H5A_info_t*, void* target) -> herr_t {
                   HDF5Handle attribute(H5Aopen(location, name, H5P_DEFAULT), H5Aclose);
                   HDF5Handle type(attribute.valid() ? H5Aget_type(attribute) : H5I_INVALID_HID, H5Tclose);
                   HDF5Handle space(attribute.valid() ? H5Aget_space(attribute) : H5I_INVALID_HID, H5Sclose);
                   const hssize_t points = space.valid() ? H5Sget_simple_extent_npoints(space) : -1;
                   const std::size_t size = type.valid() ? H5Tget_size(type) : 0;
                   if (points < 0 || size == 0)
                       return -1;
                   std::vector<unsigned char> bytes(static_cast<std::size_t>(points) * size + 1);
                   HDF5Handle made(H5Acreate2(*static_cast<hid_t*>(target), name, type, space, H5P_DEFAULT,
                                              H5P_DEFAULT),
                                   H5Aclose);
                   const bool copied = made.valid() && H5Aread(attribute, type, bytes.data()) >= 0 &&
                                       H5Awrite(made, type, bytes.data()) >= 0;
                   // (Texts and sequences of variable length, strings among them.)
                   if (points > 0 && H5Tdetect_class(type, H5T_VLEN) > 0)
                       H5Dvlen_reclaim(type, space, H5P_DEFAULT, bytes.data());
                   return copied && made.reset() ? 0 : -1;
               },
               &to) >= 0;
}

// Whether a stored type holds every single-precision number exactly: IEEE
// floating-point numbers of 4 bytes or more (integers, or a narrower float,
// would round the sums).
bool holdsFloats(hid_t type)
{
    std::size_t sign = 0, exponent = 0, exponentBits = 0, mantissa = 0, mantissaBits = 0;
    return H5Tget_class(type) == H5T_FLOAT && H5Tget_size(type) >= 4 &&
           H5Tget_fields(type, &sign, &exponent, &exponentBits, &mantissa, &mantissaBits) >= 0 && exponentBits >= 8 &&
           mantissaBits >= 23;
}

// The combined file's dataset made anew, of its extents, chunks and
// attributes, where its storage (taken over from the first case file) would
// not keep the sums exactly: a lossy filter (scale-offset, which stores a
// number to the digits it was given) or one this build cannot write with,
// or a type that does not hold single-precision numbers (integers: the new
// dataset holds them in single precision). The filters that keep the values
// stay, and so does a floating-point type that holds the sums (a case file
// of doubles gives a combined file of doubles). Every other name of the
// dataset (a hard link) names the new one: its names hold the sums alike.
// No reason, or why not (and whose failure it was).
LibraryFailure exactStorage(hid_t file, const std::string& dataset)
{
    HDF5Handle set(hdf5_storage::openDataset(file, dataset.c_str()), H5Dclose);
    HDF5Handle creation(set.valid() ? H5Dget_create_plist(set) : H5I_INVALID_HID, H5Pclose);
    HDF5Handle stored(set.valid() ? H5Dget_type(set) : H5I_INVALID_HID, H5Tclose);
    if (!creation.valid() || !stored.valid())
        return libraryFailure();
    const bool retyped = !holdsFloats(stored);
    std::vector<H5Z_filter_t> dropped;
    const int count = H5Pget_nfilters(creation);
    for (int k = 0; k < count; ++k) {
        unsigned flags = 0, config = 0;
        std::size_t values = 0;
        const H5Z_filter_t filter =
            H5Pget_filter2(creation, static_cast<unsigned>(k), &flags, &values, nullptr, 0, nullptr, &config);
        if (!keepsValues(filter))
            dropped.push_back(filter);
    }
    if (dropped.empty() && !retyped)
        return {};
    for (const H5Z_filter_t filter : dropped)
        if (H5Premove_filter(creation, filter) < 0)
            return libraryFailure();
    // (A fill value of the integer type does not carry over to floats.)
    if (retyped && H5Pset_fill_value(creation, H5T_NATIVE_FLOAT, nullptr) < 0)
        return libraryFailure();
    HDF5Handle type(retyped ? H5Tcopy(H5T_IEEE_F32LE) : H5Tcopy(stored), H5Tclose);
    HDF5Handle space(H5Dget_space(set), H5Sclose);
    const std::vector<std::string> others = otherLinks(file, dataset);
    const std::string fresh = dataset + " (exact sums)";
    HDF5Handle made(type.valid() && space.valid()
                        ? H5Dcreate2(file, fresh.c_str(), type, space, H5P_DEFAULT, creation, H5P_DEFAULT)
                        : H5I_INVALID_HID,
                    H5Dclose);
    if (!made.valid() || !copyAttributes(set, made) || !made.reset() || !set.reset() ||
        H5Ldelete(file, dataset.c_str(), H5P_DEFAULT) < 0 ||
        H5Lmove(file, fresh.c_str(), file, dataset.c_str(), H5P_DEFAULT, H5P_DEFAULT) < 0)
        return libraryFailure();
    for (const std::string& other : others)
        if (H5Ldelete(file, other.c_str(), H5P_DEFAULT) < 0 ||
            H5Lcreate_hard(file, dataset.c_str(), file, other.c_str(), H5P_DEFAULT, H5P_DEFAULT) < 0)
            return libraryFailure();
    return {};
}

}  // namespace

std::vector<std::vector<float>> h5cxx::extract_data(const std::string& file, const std::string& dataset)
{
    hsize_t extent[2] = {0, 0};
    if (!extentsOf(file, dataset, extent)) {
        std::cerr << combineError << file << " has no two-dimensional dataset " << dataset
                  << ": give the result files of stages of one model; nothing is combined." << std::endl;
        return {};
    }
    FloatMatrix matrix;
    QuietHDF5 quiet;
    HDF5Handle id(openHdf5File(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    HDF5Handle set(id.valid() ? hdf5_storage::openDataset(id, dataset.c_str()) : H5I_INVALID_HID, H5Dclose);
    const std::string why = set.valid() ? readMatrix(set, matrix) : std::string("cannot be opened: the file is damaged");
    if (!why.empty()) {
        std::cerr << combineError << "dataset " << shown(dataset) << " of " << file << " " << why
                  << "; nothing is combined." << std::endl;
        return {};
    }
    return matrix;
}

int h5cxx::assign_data(const std::string& file, const std::string& dataset, const std::vector<std::vector<float>>& matrix)
{
    QuietHDF5 quiet;
    HDF5Handle access(guardedFileAccess(), H5Pclose);
    HDF5Handle id(openHdf5File(file.c_str(), H5F_ACC_RDWR, access), H5Fclose);
    std::string why = id.valid() ? writeMatrix(id, dataset, matrix).reason : writeFailureReason();
    if (why.empty() && !id.reset())
        why = writeFailureReason();
    if (!why.empty()) {
        std::cerr << combineError << "cannot write " << dataset << " of " << file << " (" << why
                  << "): give output_filename a file in a folder vesk can write in, on a disk with room; nothing more "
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
    // The combined file is a copy of the first, which takes over its
    // datasets as they are, with the sums written over its summed ones.
    // Before anything is read in bulk, every object of every file opens,
    // each dataset's storage agrees with its shape and type and the values
    // are the file's own (no link to another file, no virtual dataset, no
    // external storage: the sums would be written through them into
    // another file), and the files are of one model with the same outputs.
    auto walk = [](const std::string& file, std::string& name,
                   const std::function<std::string(const std::string&, hid_t)>& read) {
        QuietHDF5 quiet;
        HDF5Handle id(openHdf5File(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        name = "/";
        return id.valid() ? hdf5_storage::firstUnreadable(id, name, read)
                          : std::string("does not open: the file is damaged");
    };
    auto refuseDamaged = [](const std::string& file, const std::string& name, const std::string& why) {
        const bool damage = why.find("the file is damaged") != std::string::npos;
        std::cerr << combineError << (name == "/" ? std::string("the root group") : name) << " of " << file << " "
                  << why
                  << (damage ? "; give the result file of each case as its run wrote it" : "")
                  << "; nothing is combined." << std::endl;
        return -1;
    };
    // (The datasets it neither sums nor compares as the model's parts are
    // copied, or read through: their storage is checked alone, whatever
    // numbers they hold.)
    auto isCombined = [&](const std::string& name) {
        return std::any_of(datasets.begin(), datasets.end(),
                           [&](const std::string& d) { return d == name || d == "/" + name; });
    };
    for (const std::string& file : filenames) {
        std::string name;
        const std::string why = walk(file, name, [&](const std::string& path, hid_t set) {
            return isCombined(path) || isMeshPart(path) ? hdf5_storage::fault(set) : hdf5_storage::storageFault(set);
        });
        if (!why.empty())
            return refuseDamaged(file, name, why);
    }
    // A dataset two files hold is of one form in both (a dataset retyped or
    // reshaped is damage, or of another model); one the first file lacks is
    // left out of the combined file, and one a later file lacks is the first
    // file's there, as every dataset not summed is: both told once the sums
    // are written.
    std::vector<CaseDatasets> forms;
    for (const std::string& file : filenames)
        forms.emplace_back(file);
    // A dataset that one file holds and another holds as an object of
    // another kind (a group, a named datatype), or a summed dataset held so,
    // is that file's damage: it is no dataset the first file lacks, nor one
    // the model does not have.
    {
        std::set<std::string> names;
        for (const CaseDatasets& form : forms)
            for (const auto& entry : form.named())
                names.insert(entry.first);
        for (const std::string& dataset : datasets)
            names.insert(shown(dataset));
        for (std::size_t i = 0; i < filenames.size(); ++i) {
            QuietHDF5 quiet;
            HDF5Handle id(openHdf5File(filenames[i].c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
            for (const std::string& name : names) {
                if (!id.valid() || forms[i].find(name) != nullptr)
                    continue;
                const std::string why = hdf5_storage::notADataset(id, name.c_str());
                if (why.empty())
                    continue;
                std::string holder;
                for (std::size_t j = 0; j < filenames.size() && holder.empty(); ++j)
                    if (j != i && forms[j].find(name) != nullptr)
                        holder = filenames[j];
                std::cerr << combineError << name << " of " << filenames[i] << " " << why << " ("
                          << (holder.empty() ? std::string("a result file holds its outputs there")
                                             : holder + " holds a dataset there")
                          << "); give the result file of each case as its run wrote it; nothing is combined."
                          << std::endl;
                return -1;
            }
        }
    }
    // Each summed dataset is read whole into memory: one that declares more
    // values than its file could hold, and stores fewer, is the file's
    // damage (not another model's), told before its extents are compared
    // with the others' and before memory is sized from it; so is one that
    // stores some of its chunks and lacks others, whose missing places
    // would be summed as the fill value. (A dataset a run made and never
    // wrote, the outputs of elements that have none, is read as its fill
    // values.)
    for (std::size_t i = 0; i < filenames.size(); ++i) {
        QuietHDF5 quiet;
        HDF5Handle id(openHdf5File(filenames[i].c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        std::error_code error;
        const std::uintmax_t fileSize = std::filesystem::file_size(filenames[i], error);
        for (const std::string& dataset : datasets) {
            const DatasetForm* held = forms[i].find(shown(dataset));
            if (held == nullptr)
                continue;
            double declared = static_cast<double>(held->width);
            for (const hsize_t extent : held->extents)
                declared *= static_cast<double>(extent);
            HDF5Handle set(id.valid() ? hdf5_storage::openDataset(id, dataset.c_str()) : H5I_INVALID_HID, H5Dclose);
            if (!error && declared > static_cast<double>(fileSize) && (!set.valid() || !datasetWritten(set))) {
                std::cerr << combineError << shown(dataset) << " of " << filenames[i] << " declares "
                          << formText(*held)
                          << ", more than the file holds (they were never written in full): the file is "
                             "damaged; give the result file of each case as its run wrote it; nothing is combined."
                          << std::endl;
                return -1;
            }
            hsize_t stored = 0, places = 0;
            if (set.valid() && datasetPartlyWritten(set) && chunkCounts(set, stored, places)) {
                std::cerr << combineError << shown(dataset) << " of " << filenames[i] << " stores " << stored
                          << " of the " << places
                          << " chunks of its values (it was never written in full: the places it lacks would be "
                             "summed as 0): the file is damaged; give the result file of each case as its run "
                             "wrote it; nothing is combined."
                          << std::endl;
                return -1;
            }
        }
    }
    // The summed datasets the first file holds, with their extents.
    std::map<std::string, std::array<hsize_t, 2>> summed;
    for (const std::string& dataset : datasets) {
        const DatasetForm* held = forms.front().find(shown(dataset));
        if (held == nullptr)
            continue;
        const DatasetForm& form = *held;
        if (form.extents.size() != 2) {
            std::cerr << combineError << shown(dataset) << " of " << filenames.front() << " holds " << formText(form)
                      << ", where a result file holds a two-dimensional array of numbers: the file is damaged; "
                         "nothing is combined."
                      << std::endl;
            return -1;
        }
        summed[dataset] = {form.extents[0], form.extents[1]};
    }
    // The summed datasets are read as native floats, which the library
    // converts from integers and floating-point numbers of any width: only
    // values of another kind cannot be summed.
    for (std::size_t i = 0; i < filenames.size(); ++i)
        for (const auto& entry : summed) {
            const DatasetForm* held = forms[i].find(shown(entry.first));
            if (held == nullptr || held->readAsFloats)
                continue;
            std::cerr << combineError << shown(entry.first) << " of " << filenames[i] << " holds " << formText(*held)
                      << ", which cannot be read as numbers to sum: a result file holds its outputs as numbers "
                         "(floating-point numbers, or integers); give the result file of each case as a program "
                         "wrote it with numbers there; nothing is combined."
                      << std::endl;
            return -1;
        }
    // The summed datasets of each file by their objects: a dataset of more
    // than one name (hard links) is read once, and summed under each of its
    // names that the sums take. In the first file, whose copy takes the
    // sums, two of them cannot be one dataset: it would hold the sums of one
    // under both names.
    std::vector<std::map<haddr_t, std::vector<std::string>>> summedObjects(filenames.size());
    for (std::size_t i = 0; i < filenames.size(); ++i)
        for (const auto& entry : summed)
            if (const DatasetForm* held = forms[i].find(shown(entry.first)); held != nullptr)
                summedObjects[i][held->object].push_back(entry.first);
    for (const auto& [object, names] : summedObjects.front()) {
        if (names.size() < 2)
            continue;
        std::cerr << combineError << shown(names[0]) << " and " << shown(names[1]) << " of " << filenames.front()
                  << " are two names of one dataset (hard links to one object), where each holds outputs of its "
                     "own to sum: the combined file, a copy of that file, would hold the sums of one of them under "
                     "both; give first a result file that holds them as datasets of their own (as its run wrote "
                     "them); nothing is combined."
                  << std::endl;
        return -1;
    }
    auto summedObject = [&](std::size_t i, const DatasetForm& form) {
        return summedObjects[i].count(form.object) != 0;
    };
    // The sums are taken row by row: a file of another model (another mesh,
    // or the same counts on other nodes) would be added in as if it were of
    // this one.
    for (std::size_t i = 1; i < filenames.size(); ++i) {
        const ModelDifference difference = modelDifference(filenames.front(), filenames[i]);
        if (difference.said.empty())
            continue;
        if (!difference.unreadableIn.empty())
            std::cerr << combineError << difference.said << "; nothing is combined." << std::endl;
        else if (difference.supports)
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
    struct Absent {
        std::string dataset, holder, lacker;
    };
    std::vector<Absent> leftOut, takenFromFirst;
    for (std::size_t i = 1; i < filenames.size(); ++i) {
        // (Another name of a summed dataset is no dataset of its own: its
        // values are in the sums, or are the sums.)
        for (const auto& [name, form] : forms[i].named()) {
            const DatasetForm* first = forms.front().find(name);
            if (first == nullptr) {
                if (!summedObject(i, form) &&
                    std::none_of(leftOut.begin(), leftOut.end(), [&](const Absent& a) { return a.dataset == name; }))
                    leftOut.push_back({name, filenames[i], filenames.front()});
            } else if (!(*first == form) && !(isCombined(name) && first->numbers() && form.numbers())) {
                // (A summed dataset of other extents is told below, with the
                // extents the sums need.)
                std::cerr << combineError << name << " of " << filenames[i] << " holds " << formText(form)
                          << ", where that of " << filenames.front() << " holds " << formText(*first)
                          << ": one of the files is damaged, or they are not of one model with the same outputs and "
                             "steps; give the result files of elastic load cases of one model; nothing is combined."
                          << std::endl;
                return -1;
            }
        }
        for (const auto& entry : forms.front().named())
            if (forms[i].find(entry.first) == nullptr && !summedObject(0, entry.second) &&
                std::none_of(takenFromFirst.begin(), takenFromFirst.end(),
                             [&](const Absent& a) { return a.dataset == entry.first; }))
                takenFromFirst.push_back({entry.first, filenames.front(), filenames[i]});
        for (const auto& [dataset, shape] : summed) {
            const DatasetForm* held = forms[i].find(shown(dataset));
            if (held != nullptr && held->extents.size() == 2 && held->extents[0] == shape[0] &&
                held->extents[1] == shape[1])
                continue;
            std::cerr << combineError;
            if (held == nullptr)
                std::cerr << filenames[i] << " has no " << shown(dataset);
            else
                std::cerr << shown(dataset) << " of " << filenames[i] << " holds " << formText(*held);
            std::cerr << ", where that of the first file " << filenames.front() << " holds " << shape[0] << " x "
                      << shape[1]
                      << ": give the result files of stages of one model, with the same outputs; nothing is "
                         "combined."
                      << std::endl;
            return -1;
        }
    }
    // The combination is made beside the output, a copy of the first file,
    // which takes the output's place once it reads whole: a combination
    // that fails leaves an output file of an earlier run as it was.
    FileRewrite rewrite(output, filenames.front());
    if (const std::string why = rewrite.begin(false); !why.empty()) {
        std::cerr << combineError << "the output file " << output << " " << why
                  << ": give output_filename a file in a folder vesk can write in, on a disk with room; "
                  << "nothing is combined." << std::endl;
        return -1;
    }
    const std::string& partial = rewrite.path();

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

    // Every dataset of every file read whole, once: the copy of the first
    // file for it (its bytes are the first file's), then each later file.
    // The summed ones, known by their objects (the walk may meet one under
    // another of its names, or under each), are added in as they are read,
    // in the order of the files, each product rounded to single precision
    // before it is added.
    std::map<std::string, FloatMatrix> sums;
    std::map<std::string, std::size_t> added;  // the files summed into each
    for (std::size_t i = 0; i < filenames.size(); ++i) {
        std::string name;
        std::set<haddr_t> met;
        const std::string why = walk(
            i == 0 ? partial : filenames[i], name, [&](const std::string&, hid_t set) -> std::string {
                H5O_info_t info{};
                const auto sum = H5Oget_info2(set, &info, H5O_INFO_BASIC) >= 0 ? summedObjects[i].find(info.addr)
                                                                               : summedObjects[i].end();
                if (sum == summedObjects[i].end())
                    return hdf5_storage::readThrough(set);
                if (!met.insert(info.addr).second)
                    return "";
                FloatMatrix values;
                if (std::string failure = readMatrix(set, values); !failure.empty())
                    return failure;
                for (std::size_t k = 0; k < sum->second.size(); ++k) {
                    const std::string& dataset = sum->second[k];
                    look(i, dataset, values);
                    FloatMatrix product =
                        mat_mul_scalar(k + 1 == sum->second.size() ? std::move(values) : values, factors[i]);
                    sums[dataset] = i == 0 ? std::move(product) : mat_add_mat(std::move(sums[dataset]), product);
                    ++added[dataset];
                }
                return "";
            });
        if (!why.empty())
            return refuseDamaged(filenames[i], name, why);
        for (const auto& entry : summed)
            if (added[entry.first] != i + 1) {
                std::cerr << combineError << shown(entry.first) << " of " << filenames[i]
                          << " was not met by the walk of the file's objects: its values could not be summed; "
                             "nothing is combined."
                          << std::endl;
                return -1;
            }
    }

    // The sums written over the copy's, the room they take asked of the
    // disk first.
    {
        QuietHDF5 quiet;
        HDF5Handle access(guardedFileAccess(), H5Pclose);
        HDF5Handle id(openHdf5File(partial.c_str(), H5F_ACC_RDWR, access), H5Fclose);
        double bytes = 64.0 * 1024.0;
        for (const auto& [dataset, shape] : summed)
            bytes += 4.0 * static_cast<double>(shape[0]) * static_cast<double>(shape[1]) * (1.0 + 1.0 / 64.0);
        LibraryFailure failed = id.valid() ? LibraryFailure{} : libraryFailure();
        if (failed.reason.empty() && !reserveFileRoom(id, bytes))
            failed = {"no room for the sums: " + roomShortage(partial, bytes), FailureSource::system};
        // The sums are written exactly: a lossy filter the first case
        // file was stored with is not taken over.
        for (auto sum = sums.begin(); failed.reason.empty() && sum != sums.end(); ++sum)
            if (!sum->second.empty()) {
                failed = exactStorage(id, sum->first);
                if (failed.reason.empty())
                    failed = writeMatrix(id, sum->first, sum->second);
            }
        if (failed.reason.empty() && !id.reset())
            failed = libraryFailure();
        // A write that failed inside the copy's own structures is the first
        // file's damage, which its reads passed over, not the output's.
        if (failed.source == FailureSource::file) {
            std::cerr << combineError << "cannot write the sums into " << output
                      << ", a copy of the first case file: " << structureRefusesWrites(filenames.front(), failed.reason)
                      << "; nothing is combined." << std::endl;
            return -1;
        }
        if (!failed.reason.empty()) {
            std::cerr << combineError << "cannot write the sums into the output file " << output << " ("
                      << failed.reason
                      << "): give output_filename a file in a folder vesk can write in, on a disk with room; nothing "
                         "is combined."
                      << std::endl;
            return -1;
        }
    }
    // What status 0 leaves reads whole: every dataset the first file's copy
    // holds as the first file holds it, the sums as they were written. (The
    // room the sums did not take, written over the copy's values in its
    // room, is given back: the combined file is as large as what it holds.)
    {
        FileRewrite::Changes changes;
        for (const auto& [dataset, sum] : sums)
            if (!sum.empty())
                changes.written.push_back(dataset);
        changes.readBack = [&](const std::string& path, hid_t set) -> std::string {
            const FloatMatrix& sum = sums.at("/" + path);
            FloatMatrix back;
            if (std::string why = readMatrix(set, back); !why.empty())
                return why;
            const bool same = back.size() == sum.size() &&
                              std::equal(back.begin(), back.end(), sum.begin(), [](const auto& a, const auto& b) {
                                  return a.size() == b.size() &&
                                         std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
                              });
            return same ? std::string() : std::string("does not hold the sums written into it: the file is damaged");
        };
        if (const std::string why = rewrite.install(changes); !why.empty()) {
            std::cerr << combineError << why << "; nothing is combined." << std::endl;
            return -1;
        }
    }
    for (const Absent& absent : leftOut)
        std::cerr << "WARNING: combine elastic load cases: " << absent.holder << " holds " << absent.dataset
                  << ", which the first file " << absent.lacker << " lacks: it is left out of " << output
                  << ", which takes its datasets from the first file. Run the case of " << absent.lacker
                  << " again with that output on to have it combined." << std::endl;
    for (const Absent& absent : takenFromFirst)
        std::cerr << "WARNING: combine elastic load cases: " << absent.lacker << " lacks " << absent.dataset
                  << ", which the first file " << absent.holder << " holds: " << output << " holds that of "
                  << absent.holder << ", as it holds the first file's of every dataset it does not sum." << std::endl;
    for (std::size_t i = 0; i < filenames.size(); ++i) {
        const NotFinite& found = notFinite[i];
        if (found.dataset.empty())
            continue;
        std::cerr << "WARNING: combine elastic load cases: " << filenames[i] << " holds values that are not finite "
                  << "numbers in " << shown(found.dataset) << " (the first: row " << found.row << ", column "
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
