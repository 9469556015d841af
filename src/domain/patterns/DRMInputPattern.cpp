#include "domain/patterns/DRMInputPattern.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <numeric>
#include <sstream>
#include <tuple>
#include <utility>

#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "domain/patterns/PathLookup.h"
#include "domain/Channel.h"
#include "domain/HDF5Digest.h"
#include "domain/GuardedFileDriver.h"
#include "domain/HDF5Handle.h"
#include "domain/HDF5Storage.h"
#include "domain/patterns/DRMLayerCheck.h"
#include "numerics/RoundOff.h"
#include "numerics/TextFile.h"

namespace {

// How the load meets a link to another file's object: a file it opens to
// read (a DRM load) is only read, the link followed as the library follows
// it; one it opens to write into refuses it.
hdf5_storage::OtherFiles otherFiles(hid_t file)
{
    unsigned intent = 0;
    return H5Fget_intent(file, &intent) >= 0 && (intent & H5F_ACC_RDWR) == 0 ? hdf5_storage::OtherFiles::followed
                                                                            : hdf5_storage::OtherFiles::refused;
}

// `access`: the dataset access properties (its chunk cache).
hid_t openDataset(hid_t file, const char* name, hid_t access = H5P_DEFAULT)
{
    QuietHDF5 quiet;
    if (linkState(file, name) != LinkState::present)
        return H5I_INVALID_HID;
    return hdf5_storage::openDataset(file, name, nullptr, access, otherFiles(file));
}

// The rank of a dataset's file dataspace and its extents (rank -1 on failure).
int extents(hid_t dataset, std::vector<hsize_t>& dims)
{
    HDF5Handle space(H5Dget_space(dataset), H5Sclose);
    const int rank = space.valid() ? H5Sget_simple_extent_ndims(space) : -1;
    dims.assign(rank > 0 ? rank : 0, 0);
    if (rank > 0)
        H5Sget_simple_extent_dims(space, dims.data(), nullptr);
    return rank;
}

// The extents of the chunks of a dataset of rank 2 into chunk; false (chunk
// left as it is) where it is not stored in chunks.
bool chunkExtents(hid_t dataset, hsize_t chunk[2])
{
    HDF5Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    hsize_t extent[2] = {0, 0};
    if (!creation.valid() || H5Pget_layout(creation) != H5D_CHUNKED || H5Pget_chunk(creation, 2, extent) != 2 ||
        extent[0] == 0 || extent[1] == 0)
        return false;
    chunk[0] = extent[0];
    chunk[1] = extent[1];
    return true;
}

// Whether a chunked dataset of rank 2 stores every chunk that holds a value
// of its first `rows` rows and `columns` columns: the part of it a DRM load
// reads. A dataset made larger than the values written into it (to be
// extended by later steps) reads where it was written; each chunk found by
// its place, in time of the chunks of that part.
bool storesChunksWithin(hid_t dataset, hsize_t rows, hsize_t columns)
{
    hsize_t chunk[2];
    if (!chunkExtents(dataset, chunk))
        return false;
    for (hsize_t row = 0; row < rows; row += chunk[0])
        for (hsize_t column = 0; column < columns; column += chunk[1]) {
            const hsize_t offset[2] = {row, column};
            unsigned mask = 0;
            haddr_t address = HADDR_UNDEF;
            hsize_t size = 0;
            if (H5Dget_chunk_info_by_coord(dataset, offset, &mask, &address, &size) < 0 || address == HADDR_UNDEF ||
                size == 0)
                return false;
        }
    return true;
}

// A metadata cache of 2 MiB for a file that is only read. The library
// counts its entries by their bytes on disk, and a node of the oldest
// format's chunk index (some 2.6 kB on disk) takes 18 kB in memory: its
// default cache of 32 MiB then holds half a gigabyte of a file of millions
// of small chunks (one of 24 x 1 per step of 5,000 nodes), walked when the
// file is checked, where 2 MiB hold the nodes the walks and the window's
// reads are on.
void boundMetadataCache(hid_t access)
{
    H5AC_cache_config_t config;
    config.version = H5AC__CURR_CACHE_CONFIG_VERSION;
    if (H5Pget_mdc_config(access, &config) < 0)
        return;
    config.max_size = std::size_t{2} << 20;
    config.min_size = std::min(config.min_size, config.max_size);
    config.initial_size = std::min(config.initial_size, config.max_size);
    H5Pset_mdc_config(access, &config);
}

// The least common multiple of two extents, or `limit` where it is larger.
hsize_t commonMultiple(hsize_t a, hsize_t b, hsize_t limit)
{
    const unsigned __int128 multiple = static_cast<unsigned __int128>(a / std::gcd(a, b)) * b;
    return multiple > limit ? limit : static_cast<hsize_t>(multiple);
}

// The least prime at or above n.
std::size_t primeFrom(std::size_t n)
{
    for (;; ++n) {
        bool prime = n > 1;
        for (std::size_t d = 2; prime && d * d <= n; ++d)
            prime = n % d != 0;
        if (prime)
            return n;
    }
}

// The access properties that give a load dataset stored in chunks a chunk
// cache holding every chunk that one window's reads, node after node, take
// (each node's rows over `window` columns, `rows` rows in all): each read
// then finds the chunks the nodes before it expanded, where the library's
// own cache (1 MiB) would read and expand each chunk once per node (50
// chunks of one stored time of 5,000 nodes take 6 MB), and a compressed or
// checksummed chunk that the next window reads again is not expanded or
// checked again. Chunks of the rows of one node at most, stored as they
// are, are read once per window from the file with the library's cache.
// Bounded to 64 MiB: a window that needs more (chunks of whole rows of many
// steps) reads each of its chunks once per window whatever the cache.
// Invalid where the library's cache serves.
HDF5Handle windowAccess(hid_t dataset, hsize_t rows, hsize_t columns, hsize_t window)
{
    constexpr std::size_t libraryBytes = std::size_t{1} << 20, librarySlots = 521;
    constexpr std::size_t bound = std::size_t{64} << 20;
    HDF5Handle none(H5I_INVALID_HID, H5Pclose);
    hsize_t chunk[2];
    HDF5Handle type(H5Dget_type(dataset), H5Tclose);
    HDF5Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    const std::size_t valueBytes = type.valid() ? H5Tget_size(type) : 0;
    if (!chunkExtents(dataset, chunk) || valueBytes == 0 || rows == 0 || !creation.valid() ||
        (chunk[0] <= 3 && H5Pget_nfilters(creation) == 0))
        return none;
    // The window's columns begin anywhere: they cross at most one chunk
    // boundary more than their count needs.
    const hsize_t bands = (rows + chunk[0] - 1) / chunk[0];
    const hsize_t across = std::min((columns + chunk[1] - 1) / chunk[1], (window - 1 + chunk[1] - 1) / chunk[1] + 1);
    const double chunkBytes = static_cast<double>(chunk[0]) * static_cast<double>(chunk[1]) * valueBytes;
    const double chunks = static_cast<double>(bands) * static_cast<double>(across);
    const double bytes = chunks * chunkBytes;
    if (bytes > static_cast<double>(bound) ||
        (bytes <= static_cast<double>(libraryBytes) && 10.0 * chunks <= static_cast<double>(librarySlots)))
        return none;
    const std::size_t cacheBytes = std::max(libraryBytes, static_cast<std::size_t>(bytes));
    // Slots for ten times the chunks it holds, so that few share one.
    const std::size_t slots = primeFrom(std::max<std::size_t>(librarySlots, 10 * static_cast<std::size_t>(chunks)));
    HDF5Handle access(H5Pcreate(H5P_DATASET_ACCESS), H5Pclose);
    if (!access.valid() || H5Pset_chunk_cache(access, slots, cacheBytes, H5D_CHUNK_CACHE_W0_DEFAULT) < 0)
        return none;
    return access;
}

std::string tagList(const std::vector<int>& tags)
{
    std::ostringstream s;
    const std::size_t shown = std::min<std::size_t>(tags.size(), 10);
    for (std::size_t i = 0; i < shown; ++i)
        s << (i ? " " : "") << tags[i];
    if (tags.size() > shown)
        s << " ... (" << tags.size() << " in all)";
    return s.str();
}

}  // namespace

DRMInputPattern::DRMInputPattern(int tag, int classTag, std::string fileName, double factor,
                                 std::vector<std::string> loadNames, int windowed)
    : LoadPattern(tag, classTag), HDF5filename(std::move(fileName)), cFactor(factor), windowedLoad(windowed), load(3)
{
    for (auto& name : loadNames) {
        loadData.emplace_back();
        loadData.back().name = std::move(name);
    }
}

DRMInputPattern::~DRMInputPattern()
{
    clean_all_data();
}

void DRMInputPattern::error(const std::string& text) const
{
    if (keepingReasons) {
        if (reason.empty()) reason = text;
        return;
    }
    std::cerr << messageHead() << " - ERROR: " << text << std::endl;
}

void DRMInputPattern::fail(const char* what)
{
    throw DRMInputError(std::string(className()) + " " + std::to_string(getTag()) + ": " + what +
                        " \"" + HDF5filename + "\" (see the message above)");
}

// ---- initialisation ------------------------------------------------------

bool DRMInputPattern::written(hid_t dataset, const char* name, const hsize_t* read) const
{
    // Its storage agrees with its shape and type before the library reads
    // it: one byte of a chunk's extent changed on disk makes the library
    // read past its buffer.
    if (const std::string why = hdf5_storage::fault(dataset); !why.empty()) {
        error("\"" + std::string(name) + "\" of \"" + HDF5filename + "\" " + why);
        return false;
    }
    if (datasetWritten(dataset) || (read != nullptr && storesChunksWithin(dataset, read[0], read[1])))
        return true;
    error("\"" + std::string(name) + "\" of \"" + HDF5filename +
          "\" declares more entries than the file holds (it was never written in full)");
    return false;
}

bool DRMInputPattern::holdsNumbers(hid_t dataset, const char* name) const
{
    HDF5Handle type(H5Dget_type(dataset), H5Tclose);
    const H5T_class_t kind = type.valid() ? H5Tget_class(type) : H5T_NO_CLASS;
    if (kind == H5T_INTEGER || kind == H5T_FLOAT)
        return true;
    error("\"" + std::string(name) + "\" of \"" + HDF5filename + "\" holds " +
          (kind == H5T_STRING ? "text (strings)" : "values of another kind") + ", not numbers");
    return false;
}

int DRMInputPattern::intitialize()
{
    return openAndRead(false);
}

int DRMInputPattern::openAndRead(bool writable, const std::string& path)
{
    if (openLayer(writable, path) < 0)
        return -1;
    if (!readTimes() || !openLoadDatasets() || !checkLoads() || !cacheWindows()) {
        clean_all_data();
        return -1;
    }

    const hsize_t memDims[2] = {3, windowLength};
    id_one_node_memspace = H5Screate_simple(2, memDims, memDims);
    id_xfer_plist = H5Pcreate(H5P_DATASET_XFER);
    is_initialized = true;
    std::cout << messageHead() << " : " << "DRM initialization done!" << std::endl;
    return 0;
}

int DRMInputPattern::openLayer(bool writable, const std::string& path)
{
    if (getDomain() == nullptr) {
        error("the pattern belongs to no model; the DRM file \"" + HDF5filename + "\" is not read");
        return -1;
    }
    clean_all_data();

    HDF5Handle access(writable ? guardedFileAccess() : H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    H5Pset_fclose_degree(access, H5F_CLOSE_STRONG);
    if (!writable)
        boundMetadataCache(access);
    // The library's own report of a failed call is not printed: each
    // failure below is told once, in words that name the dataset.
    QuietHDF5 quiet;
    id_file = openHdf5File((path.empty() ? HDF5filename : path).c_str(), writable ? H5F_ACC_RDWR : H5F_ACC_RDONLY, access);
    if (id_file < 0) {
        // A folder, or a file its user may not read, is named as such.
        error(hdf5FileRefusal(HDF5filename));
        return -1;
    }

    // The file's structure read whole first: no two datasets in the same bytes.
    std::string object;
    if (const std::string why = hdf5_storage::firstUnreadableOf(
            id_file, object,
            {"Elements", "DRM Nodes", "Is Boundary Node", "Time", "Accelerations", "Displacements", "DRM Forces"},
            otherFiles(id_file));
        !why.empty()) {
        error((object == "the root group" ? object : "\"" + object + "\"") + " of \"" + HDF5filename + "\" " + why);
        clean_all_data();
        return -1;
    }
    if (!readElements()) {
        clean_all_data();
        return -1;
    }
    if (Nelements == 0) {
        // A file without DRM elements would apply no seismic input at all.
        error("\"Elements\" of \"" + HDF5filename + "\" is empty: the file names no DRM element");
        clean_all_data();
        return -1;
    }
    if (!readNodes() || !checkElements()) {
        clean_all_data();
        return -1;
    }
    return 0;
}

bool DRMInputPattern::readElements()
{
    HDF5Handle dataset(openDataset(id_file, "Elements"), H5Dclose);
    if (!dataset.valid()) {
        error("Could not open \"Elements\" array in \"" + HDF5filename + "\"");
        return false;
    }
    std::vector<hsize_t> dims;
    const int rank = extents(dataset, dims);
    if (rank != 0 && rank != 1) {
        error(" \"Elements\" array should be scalar or at most 1-D");
        return false;
    }
    if (!holdsNumbers(dataset, "Elements") || !written(dataset, "Elements"))
        return false;
    std::vector<int> tags(rank == 0 ? 1 : dims[0]);
    hdf5_storage::Reading reading(dataset);
    if (!tags.empty() &&
        H5Dread(dataset, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, tags.data()) < 0) {
        const std::string reason = reading.reason();
        error("Could not read \"Elements\" of \"" + HDF5filename + "\"" + (reason.empty() ? std::string() : " (" + reason + ")"));
        return false;
    }
    Nelements = static_cast<int>(tags.size());
    if (const std::string repeated = drmRepeatedTag(tags, "element"); !repeated.empty()) {
        error("\"Elements\" of \"" + HDF5filename + "\" " + repeated +
              ": each DRM element is listed once (listed twice, its forces would be added twice)");
        return false;
    }

    Domain* domain = getDomain();
    std::vector<int> missing;
    NelementsFound = 0;
    for (int tag : tags) {
        if (domain->getElement(tag) != nullptr)
            ++NelementsFound;
        else
            missing.push_back(tag);
    }
    if (!missing.empty()) {
        error("\"Elements\" of \"" + HDF5filename + "\" names elements that the model does not have: " +
              tagList(missing));
        return false;
    }
    DRMElements = std::move(tags);
    return true;
}

bool DRMInputPattern::layerNodes(std::vector<int>& tags) const
{
    if (is_initialized) {
        tags = DRMNodes;
        return true;
    }
    tags.clear();
    QuietHDF5 quiet;
    HDF5Handle file(openHdf5File(HDF5filename.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    if (!file.valid())
        return false;
    HDF5Handle nodes(openDataset(file, "DRM Nodes"), H5Dclose);
    std::vector<hsize_t> dims;
    if (!nodes.valid() || extents(nodes, dims) != 1 || !hdf5_storage::fault(nodes).empty() || !datasetWritten(nodes))
        return false;
    tags.resize(static_cast<std::size_t>(dims[0]));
    hdf5_storage::Reading reading(nodes);
    if (!tags.empty() && H5Dread(nodes, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, tags.data()) < 0) {
        tags.clear();
        return false;
    }
    return true;
}

bool DRMInputPattern::readNodes()
{
    HDF5Handle nodes(openDataset(id_file, "DRM Nodes"), H5Dclose);
    HDF5Handle flags(openDataset(id_file, "Is Boundary Node"), H5Dclose);
    std::vector<hsize_t> dims, flagDims;
    if (!nodes.valid() || extents(nodes, dims) != 1) {
        error("\"DRM Nodes\" should be a 1-D array.");
        return false;
    }
    if (!flags.valid() || extents(flags, flagDims) != 1 || flagDims[0] != dims[0]) {
        error("\"Is Boundary Node\" should be a 1-D array as long as \"DRM Nodes\".");
        return false;
    }
    if (!holdsNumbers(nodes, "DRM Nodes") || !holdsNumbers(flags, "Is Boundary Node") || !written(nodes, "DRM Nodes") ||
        !written(flags, "Is Boundary Node"))
        return false;
    NDRM_points = static_cast<int>(dims[0]);
    std::vector<int> tags(NDRM_points), boundary(NDRM_points);
    for (auto [dataset, name, values] : {std::tuple{hid_t(nodes), "DRM Nodes", tags.data()},
                                         std::tuple{hid_t(flags), "Is Boundary Node", boundary.data()}}) {
        hdf5_storage::Reading reading(dataset);
        if (NDRM_points > 0 && H5Dread(dataset, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values) < 0) {
            const std::string reason = reading.reason();
            error("Could not read \"" + std::string(name) + "\" of \"" + HDF5filename + "\"" +
                  (reason.empty() ? std::string() : " (" + reason + ")"));
            return false;
        }
    }

    if (const std::string repeated = drmRepeatedTag(tags, "node"); !repeated.empty()) {
        error("\"DRM Nodes\" of \"" + HDF5filename + "\" " + repeated +
              ": each DRM node is listed once, with its own rows of the file's motions or forces");
        return false;
    }

    Domain* domain = getDomain();
    std::vector<int> missing;
    for (int i = 0; i < NDRM_points; ++i) {
        if (boundary[i] != 0 && boundary[i] != 1) {
            error("\"Is Boundary Node\" holds " + std::to_string(boundary[i]) + " for node " +
                  std::to_string(tags[i]) + ": a flag is 1 (boundary) or 0 (exterior)");
            return false;
        }
        const Node* node = domain->getNode(tags[i]);
        if (node == nullptr) {
            missing.push_back(tags[i]);
        } else if (node->getNumberDOF() < 3) {
            error("DRM node " + std::to_string(tags[i]) + " has " + std::to_string(node->getNumberDOF()) +
                  " DOFs; DRM loads act on three displacements");
            return false;
        }
    }
    if (!missing.empty()) {
        error("\"DRM Nodes\" of \"" + HDF5filename + "\" names nodes that the model does not have: " +
              tagList(missing));
        return false;
    }

    for (int i = 0; i < NDRM_points; ++i) {
        const int tag = tags[i];
        if (marksNodes)
            domain->getNode(tag)->setDRMNodeStatus(true);
        nodetag2row[tag] = i;
        nodetag2index[tag] = static_cast<int>(DRMNodes.size());
        DRMNodes.push_back(tag);
        IsBoundary.push_back(boundary[i]);
    }
    listedNodes = std::move(tags);
    DRMForces = Matrix(3 * static_cast<int>(DRMNodes.size()), windowLength);
    return true;
}

bool DRMInputPattern::digestHolds(const char* name, DigestCheck check, const std::string& reason) const
{
    if (check == DigestCheck::Differs) {
        error("\"" + HDF5filename + "\": " + digestRefusal(name));
        return false;
    }
    if (check == DigestCheck::Unreadable) {
        error("Could not read \"" + std::string(name) + "\" of \"" + HDF5filename + "\"" +
              (reason.empty() ? std::string() : " (" + reason + ")"));
        return false;
    }
    return true;
}

bool DRMInputPattern::readTimes()
{
    HDF5Handle dataset(openDataset(id_file, "Time"), H5Dclose);
    std::vector<hsize_t> dims;
    if (!dataset.valid()) {
        error("\"" + HDF5filename + "\" has no \"Time\" dataset: a DRM file holds the times of its motions or "
              "forces in a 1-D array \"Time\".");
        return false;
    }
    if (extents(dataset, dims) != 1) {
        error("\"Time\" array should be a 1-D array.");
        return false;
    }
    if (!holdsNumbers(dataset, "Time") || !written(dataset, "Time"))
        return false;
    if (dims[0] > static_cast<hsize_t>(std::numeric_limits<int>::max())) {
        error("\"Time\" holds " + std::to_string(dims[0]) + " entries, more than a run can step through");
        return false;
    }
    Times = Vector(static_cast<int>(dims[0]));
    hdf5_storage::Reading reading(dataset);
    if (Times.size() > 0 &&
        H5Dread(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, Times.getData()) < 0) {
        const std::string reason = reading.reason();
        error("Could not read \"Time\" of \"" + HDF5filename + "\"" + (reason.empty() ? std::string() : " (" + reason + ")"));
        return false;
    }
    if (!digestHolds("Time", checkDigest(dataset, Times.getData(), static_cast<std::size_t>(Times.size())), ""))
        return false;
    return acceptTimes("\"Time\"");
}

double DRMInputPattern::getRecordStep() const
{
    return path_lookup::shortestStep(Times);
}

double DRMInputPattern::getRecordEnd() const
{
    return NumSteps > 0 ? tend : std::numeric_limits<double>::infinity();
}

const std::vector<double>& DRMInputPattern::motionPeaks()
{
    if (!is_initialized) {
        static const std::vector<double> none;
        return none;
    }
    if (!peaksOfMotionMade) {
        peaksOfMotionMade = true;
        peaksOfMotion.assign(static_cast<std::size_t>(NumSteps), 0.0);
        // A file that cannot be read here is told of by the step that reads it.
        const bool keeping = keepingReasons;
        keepingReasons = true;
        if (!formMotionPeaks(peaksOfMotion))
            peaksOfMotion.clear();
        keepingReasons = keeping;
    }
    return peaksOfMotion;
}

bool DRMInputPattern::formMotionPeaks(std::vector<double>& peaks)
{
    if (peaksDataset < 0 || peaksDataset >= static_cast<int>(loadData.size()))
        return false;
    return scanLoads({peaksDataset}, [&](const LoadBlock& block) {
        const std::size_t columns = static_cast<std::size_t>(block.columns);
        for (int i = 0; i < block.rows; ++i) {
            const double* values = block.values[0] + static_cast<std::size_t>(i) * columns;
            for (std::size_t j = 0; j < columns; ++j)
                peaks[block.firstColumn + j] = std::max(peaks[block.firstColumn + j], std::fabs(values[j]));
        }
        return true;
    });
}

bool DRMInputPattern::acceptTimes(const std::string& source)
{
    NumSteps = Times.size();
    if (NumSteps < 2) {
        error(source + " holds " + std::to_string(NumSteps) + " times; at least two are needed.");
        return false;
    }
    for (int i = 0; i < NumSteps; ++i) {
        if (!std::isfinite(Times[i]) || (i > 0 && !(Times[i] > Times[i - 1]))) {
            error(source + " must hold increasing numbers; entry " + std::to_string(i) + " does not.");
            return false;
        }
    }
    tend = Times[NumSteps - 1];
    return true;
}

bool DRMInputPattern::openLoadDatasets()
{
    const hsize_t rows = 3 * static_cast<hsize_t>(NDRM_points);
    const hsize_t columns = static_cast<hsize_t>(NumSteps);
    for (auto& data : loadData) {
        data.dataset = openDataset(id_file, data.name.c_str());
        if (data.dataset < 0) {
            error("Could not open \"" + data.name + "\" array");
            return false;
        }
        std::vector<hsize_t> dims;
        // Rows are read by the position of their node in "DRM Nodes" and
        // columns by their time: the first three rows per DRM node and the
        // first column per entry of "Time". A dataset may hold more (made
        // larger to be extended by later steps); fewer, and nodes or times
        // would have no values.
        if (extents(data.dataset, dims) != 2 || dims[0] < rows || dims[1] < columns) {
            std::ostringstream s;
            s << "\"" << data.name << "\" should be a 2-D array of at least " << rows
              << " rows (3 per DRM node) and " << NumSteps << " columns (one per entry of \"Time\")";
            if (dims.size() == 2)
                s << "; it has " << dims[0] << " rows and " << dims[1] << " columns";
            error(s.str());
            return false;
        }
        // Only the part that is read must be written: the columns past the
        // last time of a dataset made to be extended may never be.
        const hsize_t read[2] = {rows, columns};
        if (!holdsNumbers(data.dataset, data.name.c_str()) || !written(data.dataset, data.name.c_str(), read))
            return false;
        // Read through once against its digest, where the file keeps one: the
        // run reads it piece by piece, and a piece that moved would be taken.
        std::string reason;
        // The pass takes the peaks of each time of the dataset they come
        // from (motionPeaks), where it is read whole.
        std::vector<double> peaks;
        SlabVisitor takePeaks;
        if (&data - loadData.data() == peaksDataset) {
            peaks.assign(static_cast<std::size_t>(NumSteps), 0.0);
            // Of the rows and columns read (a dataset may hold more).
            takePeaks = [&](const double* values, hsize_t firstRow, hsize_t count, hsize_t rowValues) {
                for (hsize_t r = 0; r < count && firstRow + r < rows; ++r)
                    for (hsize_t j = 0; j < rowValues && j < columns; ++j)
                        peaks[j] = std::max(peaks[j], std::fabs(values[r * rowValues + j]));
            };
        }
        const DigestCheck check = checkDigest(data.dataset, &reason, takePeaks);
        if (!digestHolds(data.name.c_str(), check, reason))
            return false;
        if (takePeaks && check == DigestCheck::Matches) {
            peaksOfMotion = std::move(peaks);
            peaksOfMotionMade = true;
        }
        data.dataspace = H5Dget_space(data.dataset);
        data.bound = hdf5_storage::chunkBound(data.dataset);
        if (!chunkExtents(data.dataset, data.chunk))
            data.chunk[0] = data.chunk[1] = 0;
    }
    return true;
}

bool DRMInputPattern::cacheWindows()
{
    if (windowedLoad < 0 || windowedLoad >= static_cast<int>(loadData.size()))
        return true;
    LoadDataset& data = loadData[windowedLoad];
    HDF5Handle access = windowAccess(data.dataset, 3 * static_cast<hsize_t>(NDRM_points),
                                     static_cast<hsize_t>(NumSteps), windowLength);
    if (!access.valid())
        return true;
    // The cache is the dataset's from its opening on. The check before
    // (scanLoads) reads whole chunks, which no cache needs to keep.
    H5Dclose(data.dataset);
    data.dataset = openDataset(id_file, data.name.c_str(), access);
    if (data.dataset >= 0)
        return true;
    error("Could not open \"" + data.name + "\" array");
    return false;
}

// ---- window --------------------------------------------------------------

bool DRMInputPattern::ComputeDRMLoads()
{
    if (NelementsFound < 1)
        return true;
    // The window starts at the last stored time before t (a time within the
    // rounding of a summed time of a stored one counts as that one), and
    // holds at least two stored times, the last also where t is on it.
    step1 = 0;
    for (int i = 0; i + 1 < NumSteps && round_off::beyond(t, Times[i]); ++i)
        step1 = i;
    t1 = Times[step1];
    step2 = std::min(step1 + windowLength, NumSteps);
    t2 = Times[step2 - 1];
    DRMForces.Zero();
    if (fillWindow())
        return true;
    // No half-filled window survives a failure: the next step reads it again.
    DRMForces.Zero();
    step1 = step2 = 0;
    t1 = t2 = 0.0;
    return false;
}

bool DRMInputPattern::readNodeBlock(int which, int nodeTag, int row)
{
    return readNodeBlock(which, nodeTag, row, step1, step2 - step1);
}

bool DRMInputPattern::readNodeBlock(int which, int nodeTag, int row, int first, int columns)
{
    return readNodeSlab(which, nodeTag, row, first, columns, id_one_node_memspace, id_xfer_plist, buffer,
                        windowLength);
}

void DRMInputPattern::warnOfNoLoad(const std::string& datasets) const
{
    std::cerr << messageHead() << " - WARNING: every value of " << datasets << " of \"" << HDF5filename
              << "\" is 0, at its " << DRMNodes.size() << " DRM nodes and " << NumSteps << " times (" << Times[0]
              << " to " << tend << " s): the load applies no force and the model does not move by it. If the file "
                 "should carry an earthquake, write its datasets again." << std::endl;
}

bool DRMInputPattern::scanLoads(const std::vector<int>& which, const std::function<bool(const LoadBlock&)>& take)
{
    const hsize_t rows = 3 * static_cast<hsize_t>(NDRM_points);
    const hsize_t columns = static_cast<hsize_t>(NumSteps);
    if (rows == 0 || columns == 0 || which.empty())
        return true;
    // Blocks of whole chunks of every dataset: bands of a common multiple of
    // their chunks' rows, spans of one of their columns (a band of all rows
    // or a span of all columns holds whole chunks too). A dataset stored
    // whole reads its bytes once in any blocks.
    hsize_t height = 1, width = 1, chunkValues = 0, fewestValues = 0;
    for (int w : which) {
        const LoadDataset& data = loadData[w];
        if (data.chunk[0] == 0)
            continue;
        height = commonMultiple(height, data.chunk[0], rows);
        width = commonMultiple(width, data.chunk[1], columns);
        const hsize_t values = std::min(data.chunk[0], rows) * std::min(data.chunk[1], columns);
        chunkValues = std::max(chunkValues, values);
        fewestValues = fewestValues == 0 ? values : std::min(fewestValues, values);
    }
    // As many whole chunks as three rows of the datasets hold (or one chunk,
    // where a chunk is larger): spans of whole rows where they fit, then as
    // many such bands as fit. Chunks of two shapes whose common multiple is
    // larger are read in blocks of that size across the band, each such
    // chunk then read more than once (a few times, not once per node).
    // The library keeps, for each read, a record of every chunk it touches
    // (some kilobytes each): a read takes at most a few thousand chunks.
    constexpr hsize_t chunksRead = 1024;
    hsize_t budget = std::max(3 * columns, chunkValues);
    if (fewestValues > 0)
        budget = std::max(chunkValues, std::min(budget, chunksRead * fewestValues));
    hsize_t bandRows = height, blockColumns;
    if (height <= budget / width) {
        blockColumns = std::min(columns, std::max(width, budget / height / width * width));
        if (blockColumns == columns)
            bandRows = std::min(rows, std::max(height, budget / columns / height * height));
    } else {
        blockColumns = std::min(columns, std::max<hsize_t>(2, budget / height));
    }

    std::vector<std::vector<double>> buffers(which.size());
    LoadBlock block;
    block.values.resize(which.size());
    for (hsize_t firstRow = 0; firstRow < rows; firstRow += bandRows) {
        const hsize_t bandHeight = std::min(bandRows, rows - firstRow);
        for (hsize_t first = 0; first < columns; first += blockColumns) {
            const hsize_t span = std::min(blockColumns, columns - first);
            const hsize_t extent[2] = {bandHeight, span};
            HDF5Handle memory(H5Screate_simple(2, extent, nullptr), H5Sclose);
            for (std::size_t k = 0; k < which.size(); ++k) {
                buffers[k].resize(static_cast<std::size_t>(bandHeight * span));
                if (!readRows(which[k], firstRow, bandHeight, first, span, memory, H5P_DEFAULT, buffers[k].data(),
                              span))
                    return false;
                block.values[k] = buffers[k].data();
            }
            block.firstRow = static_cast<int>(firstRow);
            block.rows = static_cast<int>(bandHeight);
            block.firstColumn = static_cast<int>(first);
            block.columns = static_cast<int>(span);
            if (!take(block))
                return true;
        }
    }
    return true;
}

std::string DRMInputPattern::nodesOfRows(hsize_t firstRow, hsize_t rows) const
{
    const auto tagAt = [this](hsize_t row) {
        const std::size_t position = static_cast<std::size_t>(row / 3);
        return position < listedNodes.size() ? std::to_string(listedNodes[position]) : std::string("?");
    };
    const hsize_t last = firstRow + std::max<hsize_t>(rows, 1) - 1;
    if (firstRow / 3 == last / 3)
        return "node " + tagAt(firstRow);
    return "nodes " + tagAt(firstRow) + " to " + tagAt(last);
}

bool DRMInputPattern::readNodeSlab(int which, int, int row, int first, int columns, hid_t memory,
                                   hid_t transfer, double* values, int rowLength)
{
    return readRows(which, 3 * static_cast<hsize_t>(row), 3, static_cast<hsize_t>(first),
                    static_cast<hsize_t>(columns), memory, transfer, values, static_cast<hsize_t>(rowLength));
}

bool DRMInputPattern::readRows(int which, hsize_t firstRow, hsize_t rows, hsize_t first, hsize_t columns,
                               hid_t memory, hid_t transfer, double* values, hsize_t rowLength)
{
    const LoadDataset& data = loadData[which];
    const hsize_t start[2] = {firstRow, first};
    const hsize_t stride[2] = {1, 1};
    const hsize_t count[2] = {1, 1};
    const hsize_t block[2] = {rows, columns};
    const hsize_t origin[2] = {0, 0};
    hdf5_storage::Reading reading(data.bound);
    if (memory < 0 || H5Sselect_hyperslab(data.dataspace, H5S_SELECT_SET, start, stride, count, block) < 0 ||
        H5Sselect_hyperslab(memory, H5S_SELECT_SET, origin, stride, count, block) < 0 ||
        H5Dread(data.dataset, H5T_NATIVE_DOUBLE, memory, data.dataspace, transfer, values) < 0) {
        // A chunk damaged on disk is refused by its checksum, or as it is
        // expanded: say so.
        const std::string reason = reading.reason();
        error("Could not read \"" + data.name + "\" of " + nodesOfRows(firstRow, rows) + " from \"" + HDF5filename +
              "\"" + (reason.empty() ? std::string() : " (" + reason + ")"));
        return false;
    }
    for (hsize_t r = 0; r < rows; ++r) {
        const double* row = values + r * rowLength;
        for (hsize_t s = 0; s < columns; ++s) {
            if (!std::isfinite(row[s])) {
                std::ostringstream m;
                m << "\"" << data.name << "\" of \"" << HDF5filename << "\" holds a value that is not a number"
                  << " for " << nodesOfRows(firstRow + r, 1) << " (row " << firstRow + r << ", time "
                  << Times[static_cast<int>(first + s)] << ", column " << first + s << ")";
                error(m.str());
                return false;
            }
        }
    }
    return true;
}

// ---- applying ------------------------------------------------------------

bool DRMInputPattern::moveWindowTo(double time)
{
    t = time;
    return !(round_off::beyond(t1, t) || round_off::beyond(t, t2)) || ComputeDRMLoads();
}

bool DRMInputPattern::intervalAt(int& k, double& alpha) const
{
    k = 0;
    if (step1 < step2) {
        int j = step1;
        while (j < step2 && round_off::beyond(t, Times[j]))
            ++j;
        if (j == step2)
            return false;  // t is the last time and the window ends before it: zero forces
        const int m = j - step1;
        k = m > 0 ? m - 1 : 0;
    }
    const double ta = Times[step1 + k];
    const double tb = Times[step1 + k + 1];
    if (round_off::same(tb, t))
        alpha = 1.0;
    else if (round_off::same(ta, t))
        alpha = 0.0;
    else
        alpha = (t - ta) / (tb - ta);
    return true;
}

bool DRMInputPattern::loadOf(int c, int k, double alpha, Vector& result) const
{
    const int row = 3 * c;
    bool finite = true;
    for (int d = 0; d < 3; ++d)
        result[d] = (1.0 - alpha) * DRMForces(row + d, k) + alpha * DRMForces(row + d, k + 1);
    addWithinInterval(c, k, alpha, result);
    for (int d = 0; d < 3; ++d)
        finite = finite && std::isfinite(result[d]);
    if (finite) {
        const Node* node = getDomain()->getNode(DRMNodes[c]);
        finishLoad(*node, c, result);
    }
    return finite;
}

void DRMInputPattern::reportNotANumber(int k, const Vector& value, const char* index) const
{
    for (int d = 0; d < 3; ++d)
        if (!std::isfinite(value[d]))
            std::cerr << "DRM HDF5:   NAN encountered!! \n"
                      << "    (t = " << t << ") Using offset # " << k << " step = " << step1 + k
                      << ", time = " << Times[step1 + k] << "\n  load(" << index << ") = " << value[d] << ", "
                      << index << " = " << d << std::endl;
}

void DRMInputPattern::applyLoad(double time)
{
    if (loadConstant == 1)
        return;
    Domain* domain = getDomain();
    if (domain == nullptr)
        return;
    if (!is_initialized && intitialize() != 0)
        fail("cannot use the DRM file");
    if (NelementsFound < 1 || DRMElements.empty())
        return;
    // Before the first stored time the ground is at rest, as the model
    // starts, and the load is 0 (a record of pairs reads 0 before its first
    // time): the first interval's line, run back, would take a record that
    // starts 5 s into the stage at steps of 0.005 s to 1000 times its first
    // change.
    if (round_off::beyond(Times[0], time))
        return;
    // The record's last time, reached by a sum of steps that passes it by
    // rounding, is still the record's.
    if (round_off::beyond(time, tend)) {
        if (!prepareAfterEnd())
            fail("cannot use the DRM file");
        t = time;
        for (std::size_t c = 0; c < DRMNodes.size(); ++c) {
            Node* node = domain->getNode(DRMNodes[c]);
            if (node == nullptr)
                continue;
            loadAfterEnd(static_cast<int>(c), time, load);
            finishLoad(*node, static_cast<int>(c), load);
            node->addUnbalancedLoad(load, 1.0);
        }
        return;
    }

    if (!moveWindowTo(time))
        fail("cannot use the DRM file");
    int k = 0;
    double alpha = 0.0;
    if (!intervalAt(k, alpha))
        return;
    if (!prepareInterval(alpha))
        fail("cannot use the DRM file");
    for (std::size_t c = 0; c < DRMNodes.size(); ++c) {
        Node* node = domain->getNode(DRMNodes[c]);
        if (node == nullptr)
            continue;
        if (!loadOf(static_cast<int>(c), k, alpha, load)) {
            reportNotANumber(k, load, "i");
            fail("a DRM force that is not a number, from");
        }
        node->addUnbalancedLoad(load, 1.0);
    }
}

// ---- clean-up ------------------------------------------------------------

void DRMInputPattern::closeHandle(hid_t& handle, herr_t (*close)(hid_t), const std::string& failure) const
{
    if (handle < 0)
        return;
    if (close(handle) < 0)
        error(failure);
    handle = H5I_INVALID_HID;
}

void DRMInputPattern::clean_all_data()
{
    DRMElements.clear();
    DRMNodes.clear();
    listedNodes.clear();
    IsBoundary.clear();
    nodetag2index.clear();
    nodetag2row.clear();
    Times = Vector();
    DRMForces = Matrix();
    Nelements = NelementsFound = NDRM_points = NumSteps = 0;
    t = t1 = t2 = tend = 0.0;
    step1 = step2 = 0;
    peaksOfMotion.clear();
    peaksOfMotionMade = false;
    forgetMotions();

    for (auto& data : loadData)
        closeHandle(data.dataset, H5Dclose, "Unable to close " + data.name + " dataset. ");
    for (auto& data : loadData)
        closeHandle(data.dataspace, H5Sclose, "Unable to close " + data.name + " dataspace. ");
    closeHandle(id_one_node_memspace, H5Sclose, "Unable to close one node memspace. ");
    closeHandle(id_xfer_plist, H5Pclose, "Unable to close the transfer property list. ");

    if (id_file >= 0) {
        // Objects still open in the file, closed in one pass of up to 100 per kind.
        struct Kind {
            unsigned types;
            herr_t (*close)(hid_t);
            const char* text;
        };
        const Kind kinds[] = {
            {H5F_OBJ_DATASET | H5F_OBJ_LOCAL, H5Dclose, " datasets.\n"},
            {H5F_OBJ_GROUP | H5F_OBJ_LOCAL, H5Gclose, " groups.\n"},
            {H5F_OBJ_ATTR | H5F_OBJ_LOCAL, H5Aclose, " attributes.\n"},
        };
        for (const Kind& kind : kinds) {
            hid_t ids[100];
            const ssize_t n = H5Fget_obj_ids(id_file, kind.types, 100, ids);
            if (n <= 0)
                continue;
            std::cout << "                                   - Closing " << n << kind.text;
            for (ssize_t i = 0; i < n; ++i)
                kind.close(ids[i]);
        }
        // (The library prints nothing by itself: a close that fails after
        // a write that failed is told by the writer.)
        QuietHDF5 quiet;
        if (H5Fclose(id_file) < 0)
            std::cerr << messageHead() << " - ERROR: " << "Unable to close HDF5 file \"" << HDF5filename
                      << "\"\n";
        id_file = H5I_INVALID_HID;
    }
    is_initialized = false;
}

// Record: the file name, then a Vector of the factor, the tag and the
// constant flag, and any numbers a subclass adds. Nothing of the file is
// kept: a restored pattern opens it again at its first application.
void DRMInputPattern::takeFile(const FileRead& read)
{
    clean_all_data();
    HDF5filename = read.file;
    cFactor = read.factor;
    setTag(read.tag);
    loadConstant = read.constant;
}

void DRMInputPattern::record(RecordIO& r)
{
    FileRead read;
    recordFile(r, read);
    if (r.receiving() && r.ok())
        takeFile(read);
}

// ---- forces from motions ---------------------------------------------------

bool DRMMotionPattern::checkElements()
{
    Domain* domain = getDomain();
    for (int tag : DRMElements) {
        Element* element = domain->getElement(tag);
        const ID& nodes = element->getExternalNodes();
        for (int n = 0; n < nodes.size(); ++n) {
            if (nodetag2index.count(nodes(n)) == 0) {
                error("node " + std::to_string(nodes(n)) + " of DRM element " + std::to_string(tag) +
                      " is not listed in \"DRM Nodes\"");
                return false;
            }
        }
        const int size = 3 * nodes.size();
        const Matrix& mass = element->getMass();
        if (mass.rowCount() != size || mass.columnCount() != size) {
            error("DRM element " + std::to_string(tag) + " does not have three DOFs per node; DRM loads need them");
            return false;
        }
        const Matrix& stiffness = element->getTangentStiff();
        if (stiffness.rowCount() != size || stiffness.columnCount() != size) {
            error("DRM element " + std::to_string(tag) + " does not have three DOFs per node; DRM loads need them");
            return false;
        }
    }
    // The forces act between the layer's boundary and exterior nodes: a
    // layer without one kind, or whose elements never join the two, carries
    // none, and the model would not move.
    const std::size_t boundaryNodes = static_cast<std::size_t>(std::count(IsBoundary.begin(), IsBoundary.end(), 1));
    const std::string flags = "\"Is Boundary Node\" of \"" + HDF5filename + "\"";
    const std::string noForce = ", so that its elements carry no force and the model would not move. Mark with 1 the "
                                "nodes of the layer's inner face, which it shares with the region it surrounds, and "
                                "with 0 the others";
    if (boundaryNodes == 0) {
        error(flags + " is 0 at every one of its " + std::to_string(DRMNodes.size()) +
              " nodes: the layer has no boundary node" + noForce);
        return false;
    }
    if (boundaryNodes == IsBoundary.size()) {
        error(flags + " is 1 at every one of its " + std::to_string(DRMNodes.size()) +
              " nodes: the layer has no exterior node" + noForce);
        return false;
    }
    if (coupledNodes().empty()) {
        error("no element of \"Elements\" of \"" + HDF5filename + "\" holds both a boundary node and an exterior "
              "node (" + flags + ")" + noForce);
        return false;
    }
    const std::string opening = drmLayerOpening(*domain, DRMElements, DRMNodes, IsBoundary);
    if (!opening.empty()) {
        error("\"" + HDF5filename + "\": " + opening);
        return false;
    }
    // Flags with the two faces swapped give forces of the wrong sign.
    const DRMLayerSides sides = drmLayerSides(*domain, HDF5filename, DRMElements, DRMNodes, IsBoundary);
    if (!sides.refusal.empty()) {
        error(sides.refusal);
        return false;
    }
    if (!sides.warning.empty() && sides.warning != sidesWarned)
        std::cerr << messageHead() << " - WARNING: " << sides.warning << std::endl;
    sidesWarned = sides.warning;
    return true;
}

DRMMotionPattern::Sides DRMMotionPattern::sidesNow()
{
    // A pattern that has not read its file reads it now, as its first step
    // would, and judges its faces as it does.
    if (!is_initialized)
        return intitialize() == 0 ? Sides{}
                                  : Sides{"the DRM file \"" + HDF5filename + "\" cannot be used (see the message above)", {}};
    const DRMLayerSides sides = drmLayerSides(*getDomain(), HDF5filename, DRMElements, DRMNodes, IsBoundary);
    if (!sides.refusal.empty())
        return {sides.refusal, {}};
    if (sides.warning.empty() || sides.warning == sidesWarned)
        return {};
    sidesWarned = sides.warning;
    return {{}, sides.warning};
}

void DRMMotionPattern::integrateFreeField(const double* times, const double* a, int count, double u0, double v0,
                                          double* u)
{
    double displacement = u0, velocity = v0;
    if (count > 0)
        u[0] = u0;
    for (int i = 1; i < count; ++i) {
        stepFreeField(times[i] - times[i - 1], a[i - 1], a[i], displacement, velocity);
        u[i] = displacement;
    }
}

bool DRMMotionPattern::couplingOf(int tag)
{
    Element* element = getDomain()->getElement(tag);
    const ID& nodes = element->getExternalNodes();
    boundary.clear();
    exterior.clear();
    for (int n = 0; n < nodes.size(); ++n)
        (IsBoundary[nodetag2index.at(nodes(n))] == 1 ? boundary : exterior).push_back(n);
    if (boundary.empty() || exterior.empty())
        return false;
    // Keep only the coupling blocks M_be, M_eb, K_be, K_eb.
    M = element->getMass();
    K = element->getTangentStiff();
    for (const auto* group : {&boundary, &exterior})
        for (int a : *group)
            for (int b : *group)
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        M(3 * a + i, 3 * b + j) = K(3 * a + i, 3 * b + j) = 0.0;
    return true;
}

bool DRMMotionPattern::advanceTo(int step)
{
    const std::size_t count = DRMNodes.size();
    if (stateStep < 0 || stateStep > step) {
        stateU.assign(3 * count, 0.0);
        stateV.assign(3 * count, 0.0);
        for (std::size_t c = 0; c < count; ++c)
            if (!initialMotion(DRMNodes[c], static_cast<int>(c), &stateU[3 * c], &stateV[3 * c]))
                return false;
        stateStep = 0;
    }
    while (stateStep < step) {
        const int columns = std::min(windowLength, step - stateStep + 1);
        for (std::size_t c = 0; c < count; ++c) {
            if (!nodeAccelerations(DRMNodes[c], static_cast<int>(c), stateStep, columns))
                return false;
            for (int d = 0; d < 3; ++d)
                for (int s = 1; s < columns; ++s)
                    stepFreeField(Times[stateStep + s] - Times[stateStep + s - 1], buffer[d * windowLength + s - 1],
                                  buffer[d * windowLength + s], stateU[3 * c + d], stateV[3 * c + d]);
        }
        stateStep += columns - 1;
    }
    return true;
}

const std::vector<int>& DRMMotionPattern::coupledNodes()
{
    if (!coupledNodesMade) {
        Domain* domain = getDomain();
        std::vector<char> taken(DRMNodes.size(), 0);
        coupled.clear();
        for (int tag : DRMElements) {
            const ID& nodes = domain->getElement(tag)->getExternalNodes();
            bool anyBoundary = false, anyExterior = false;
            for (int n = 0; n < nodes.size(); ++n)
                (IsBoundary[nodetag2index.at(nodes(n))] == 1 ? anyBoundary : anyExterior) = true;
            if (!anyBoundary || !anyExterior)
                continue;
            for (int n = 0; n < nodes.size(); ++n) {
                const int c = nodetag2index.at(nodes(n));
                if (taken[c] == 0)
                    coupled.push_back(c);
                taken[c] = 1;
            }
        }
        coupledNodesMade = true;
    }
    return coupled;
}

void DRMMotionPattern::addToNodeRows(const ID& nodes, const Matrix& element, int columns, Matrix& into) const
{
    for (int n = 0; n < nodes.size(); ++n) {
        const int c = nodetag2index.at(nodes(n));
        for (int d = 0; d < 3; ++d)
            for (int s = 0; s < columns; ++s)
                into(3 * c + d, s) += element(3 * n + d, s);
    }
}

bool DRMMotionPattern::fillWindow()
{
    Domain* domain = getDomain();
    const int length = step2 - step1;
    if (betweenStoredTimes) {
        if (windowStiffAcc.rowCount() != DRMForces.rowCount())
            windowStiffAcc = Matrix(DRMForces.rowCount(), windowLength);
        windowStiffAcc.Zero();
    }
    if (nodeU.rowCount() != DRMForces.rowCount()) {
        nodeU = Matrix(DRMForces.rowCount(), windowLength);
        nodeA = Matrix(DRMForces.rowCount(), windowLength);
    }
    if (!advanceTo(step1))
        return false;
    windowStartU = stateU;
    windowStartV = stateV;
    nextU = stateU;
    nextV = stateV;
    // Each node's free field over the window, from its state at step1, once
    // for all the elements that hold it: the nodes in the order of the
    // elements and of their nodes, each at its first element.
    for (int c : coupledNodes()) {
        if (!nodeAccelerations(DRMNodes[c], c, step1, length))
            return false;
        for (int d = 0; d < 3; ++d) {
            double u = stateU[3 * c + d], v = stateV[3 * c + d];
            const double* a = buffer + d * windowLength;
            for (int s = 0; s < length; ++s) {
                if (s > 0)
                    stepFreeField(Times[step1 + s] - Times[step1 + s - 1], a[s - 1], a[s], u, v);
                nodeU(3 * c + d, s) = u;
                nodeA(3 * c + d, s) = a[s];
            }
            nextU[3 * c + d] = u;
            nextV[3 * c + d] = v;
        }
    }

    for (int tag : DRMElements) {
        if (!couplingOf(tag))
            continue;
        const ID& nodes = domain->getElement(tag)->getExternalNodes();
        const int N = nodes.size();
        if (U.rowCount() != 3 * N) {
            U.resize(3 * N, windowLength);
            A.resize(3 * N, windowLength);
            forces.resize(3 * N, windowLength);
            stiffAcc.resize(3 * N, windowLength);
        }
        U.Zero();
        A.Zero();
        for (int n = 0; n < N; ++n) {
            const int c = nodetag2index.at(nodes(n));
            for (int d = 0; d < 3; ++d)
                for (int s = 0; s < length; ++s) {
                    U(3 * n + d, s) = nodeU(3 * c + d, s);
                    A(3 * n + d, s) = nodeA(3 * c + d, s);
                }
        }

        forces.addMatrixProduct(0.0, K, U, 1.0);
        forces.addMatrixProduct(1.0, M, A, 1.0);
        addToNodeRows(nodes, forces, length, DRMForces);
        if (!betweenStoredTimes)
            continue;
        stiffAcc.addMatrixProduct(0.0, K, A, 1.0);
        addToNodeRows(nodes, stiffAcc, length, windowStiffAcc);
    }
    windowHasStiffAcc = betweenStoredTimes;
    // The state moves to the window's last time, where the next window
    // begins. A DRM node of no DRM element keeps its state: no force needs it.
    stateU.swap(nextU);
    stateV.swap(nextV);
    stateStep = step2 - 1;
    return true;
}

bool DRMMotionPattern::prepareInterval(double alpha)
{
    if (alpha <= 0.0 || alpha >= 1.0 || windowHasStiffAcc)
        return true;
    // The window again, from its first time, with K_c a.
    betweenStoredTimes = true;
    stateU = windowStartU;
    stateV = windowStartV;
    stateStep = step1;
    DRMForces.Zero();
    return fillWindow();
}

void DRMMotionPattern::addWithinInterval(int c, int k, double alpha, Vector& load) const
{
    if (alpha <= 0.0 || alpha >= 1.0 || !windowHasStiffAcc)
        return;
    const double dt = Times[step1 + k + 1] - Times[step1 + k];
    const double p = alpha * (-1.0 / 3.0 + alpha * (0.5 - alpha / 6.0));
    const double q = alpha * (alpha * alpha - 1.0) / 6.0;
    for (int d = 0; d < 3; ++d)
        load[d] += dt * dt * (p * windowStiffAcc(3 * c + d, k) + q * windowStiffAcc(3 * c + d, k + 1));
}

bool DRMMotionPattern::prepareAfterEnd()
{
    if (restReady)
        return true;
    if (!advanceTo(NumSteps - 1))
        return false;
    Domain* domain = getDomain();
    restForces = Matrix(DRMForces.rowCount(), 2);
    // Column 0 the displacements of the element's nodes, column 1 their
    // velocities.
    Matrix state, rest;
    for (int tag : DRMElements) {
        if (!couplingOf(tag))
            continue;
        const ID& nodes = domain->getElement(tag)->getExternalNodes();
        const int N = nodes.size();
        state = Matrix(3 * N, 2);
        rest = Matrix(3 * N, 2);
        for (int n = 0; n < N; ++n) {
            const int c = nodetag2index.at(nodes(n));
            for (int d = 0; d < 3; ++d) {
                state(3 * n + d, 0) = stateU[3 * c + d];
                state(3 * n + d, 1) = stateV[3 * c + d];
            }
        }
        rest.addMatrixProduct(0.0, K, state, 1.0);
        addToNodeRows(nodes, rest, 2, restForces);
    }
    restReady = true;
    return true;
}

void DRMMotionPattern::forgetMotions()
{
    coupledNodesMade = false;
    coupled.clear();
    stateStep = -1;
    restReady = false;
    betweenStoredTimes = windowHasStiffAcc = false;
    stateU.clear();
    stateV.clear();
    windowStiffAcc = Matrix();
}

void DRMMotionPattern::loadAfterEnd(int c, double time, Vector& load) const
{
    for (int d = 0; d < 3; ++d)
        load[d] = restForces(3 * c + d, 0) + (time - tend) * restForces(3 * c + d, 1);
}

void DRMMotionPattern::finishLoad(const Node&, int c, Vector& load) const
{
    const double factor = IsBoundary[c] == 1 ? -cFactor : cFactor;
    load *= factor;
}
