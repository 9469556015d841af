// Result writer: stage lifecycle, mesh buffering and the layout of the file.

#include "output/H5OutputWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <hdf5.h>

#include "numerics/MemoryGuard.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"
#include "output/ElementClassTable.h"
#include "domain/FolderCheck.h"
#include "domain/GuardedFileDriver.h"
#include "domain/HDF5Handle.h"

namespace {

// The current local time in the form of ctime, without its line end.
std::string localTimeText() {
    const std::time_t now = std::time(nullptr);
    std::string text = std::ctime(&now);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Writes value at index, growing the array with `grow_fill` when needed.
void setAt(std::vector<int>& array, int index, int value, int grow_fill = -1) {
    if (index < 0) return;
    if (static_cast<size_t>(index) >= array.size()) array.resize(static_cast<size_t>(index) + 1, grow_fill);
    array[static_cast<size_t>(index)] = value;
}

void setAt(TagArray& array, int tag, int value) { array.set(tag, value); }

void setAt(std::vector<float>& array, size_t index, float value) {
    if (index >= array.size()) array.resize(index + 1, 0.0f);
    array[index] = value;
}

}  // namespace

H5OutputWriter::H5OutputWriter() = default;

H5OutputWriter::H5OutputWriter(std::string file, std::string model, std::string stage, int steps) {
    initialize(std::move(file), std::move(model), std::move(stage), steps);
    zlib_compression_level = 5;
    element_output_mode = 1;
}

void H5OutputWriter::resetMeshState() {
    number_of_nodes = number_of_elements = max_node_tag = max_element_tag = 0;
    number_of_element_outputs = number_of_gauss_points = connectivity_size = 0;
    current_step = global_iteration_number = iteration_columns = 0;
    dof_index = coordinate_index = element_output_index = gauss_coordinate_index = 0;
    connectivity_index = element_energy_index = node_energy_index = 0;
    fiber_output_index = fiber_location_index = fiber_area_index = 0;
    number_of_eigen_modes = -1;
    current_time = 0.0f;
}

void H5OutputWriter::initialize(std::string file, std::string model, std::string stage, int steps) {
    static bool initialize_is_initial_loading_stage = true;
    if (initialize_is_initial_loading_stage) {
        initialize_is_initial_loading_stage = false;
    } else {
        async_step = 0;
        async_writer_limit.store(0);
    }
    // The previous stage's file is complete: close it with its end date.
    finalize();

    file_name = std::move(file);
    model_name = std::move(model);
    stage_name = std::move(stage);
    previous_stage_name = stage_name;
    number_of_time_steps = steps;
    run_failed = false;
    failed_statements = 0;
    first_failed_statement.clear();
    nonlinear_response.clear();
    beyond_range = BeyondFloatRange{};
    beyond_range_new = beyond_owner_wanted = false;
    resetMeshState();
    for (auto& list : fiber_int_arrays) list.clear();
    fiber_local_locations.clear();
    fiber_cross_section_areas.clear();
}

void H5OutputWriter::finalize() {
    if (!file_open) return;
    try {
        completeAndClose();
    } catch (const std::bad_alloc&) {
        closeForFailedCompletion("that needs more memory than ", memory_guard::shortage());
        throw;
    } catch (const std::exception& e) {
        closeForFailedCompletion("", e.what());
        throw;
    }
}

// The file could not be completed (the memory ran out while its last steps
// were written, or its end date): it is left as its last flush wrote it,
// readable, every step its count tells of whole, and the library writes
// nothing into it after this (it would write the half-done state its cache
// holds: its descriptor is pointed at /dev/null). The messages take no
// memory of their own.
void H5OutputWriter::closeForFailedCompletion(const char* because, const char* reason) {
    memory_guard::release_reserve();
    int fd = -1;
    void* handle = nullptr;
    if (file_id > 0 && H5Fget_vfd_handle(file_id, H5P_DEFAULT, &handle) >= 0 && handle != nullptr)
        fd = *static_cast<int*>(handle);
    const bool kept = closeAfterFailure();
    if (fd >= 0) {
        const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (nothing >= 0) {
            ::dup2(nothing, fd);
            ::close(nothing);
        }
    }
    completion_failed = true;
    std::cerr << "Error: the result file " << file_name << " could not be completed: " << because << reason << ".";
    if (kept && counted_steps == 0)
        std::cerr << " It is closed as its last flush left it, readable, holding the mesh and no output step."
                  << std::endl;
    else if (kept)
        std::cerr << " It is closed as its last flush left it, readable, holding the mesh and the " << counted_steps
                  << (counted_steps == 1 ? " output step" : " output steps") << " written before." << std::endl;
    else
        std::cerr << " No readable result file is left: the failure came before its mesh was complete on disk, and "
                     "the partial file is removed."
                  << std::endl;
}

void H5OutputWriter::completeAndClose() {
    // The steps reach the disk before the count that tells of them.
    flush();
    reserveFlushRoom();
    for (auto& list : fiber_int_arrays) list.clear();
    fiber_local_locations.clear();
    fiber_cross_section_areas.clear();

    write_string(file_id, "Date_and_Time_End", localTimeText());
    // A later run of the stage may have started after more failures.
    writeFailedStatements();
    writeNonlinearResponse();

    closeOpenObjects();

    // The file as the run wrote it, asked before it is closed: whether it is
    // still under its name once closed (a folder removed or renamed while
    // the run wrote the file leaves it written to a file no name reaches).
    struct stat written {};
    bool known = false;
    {
        void* handle = nullptr;
        if (H5Fget_vfd_handle(file_id, H5P_DEFAULT, &handle) >= 0 && handle != nullptr)
            known = ::fstat(*static_cast<int*>(handle), &written) == 0;
    }
    file_open = false;
    file_closing = true;
    last_status = H5Fclose(file_id);
    file_closing = false;
    if (last_status != 0) std::printf("H5Fclose returns: %i\n", last_status);
    // Closed whole before its mesh was complete (the process ends): the file
    // is readable, and takes its name.
    if (last_status >= 0) takeStageFileName();
    if (last_status >= 0 && known && !stillUnderItsName(written)) {
        forgetDatasetHandles();
        run_failed = false;
        beyond_range = BeyondFloatRange{};
        return;
    }
    forgetDatasetHandles();
    // Said only of a file that is complete on disk.
    if (last_status >= 0 && beyond_range.noted) std::cout << beyondFloatRangeText() << std::endl;
    if (last_status >= 0 && run_failed)
        std::cout << "The run ended at a failed step: " << file_name << " holds the steps before it" << std::endl;
    else if (last_status >= 0 && !beyond_range.noted)
        std::cout << "Results written to " << file_name << std::endl;
    run_failed = false;
    beyond_range = BeyondFloatRange{};
}

// Whether the closed stage file is still the file the run wrote (`written`,
// its state while open) under its name; where it is not, the loss is said
// and noted (takeResultsLost).
bool H5OutputWriter::stillUnderItsName(const struct stat& written) {
    struct stat named {};
    const bool found = ::stat(file_name.c_str(), &named) == 0;
    if (found && named.st_dev == written.st_dev && named.st_ino == written.st_ino) return true;
    results_lost = true;
    std::cerr << "Error: the result file " << file_name << " is lost: ";
    if (written.st_nlink == 0)
        std::cerr << "it was removed while the run wrote it (or the folder that held it was), so the results of "
                     "its steps went to a file that no name reaches.";
    else if (!found)
        std::cerr << "it is no longer under that name (it, or a folder of its path, was moved away while the run "
                     "wrote it): its results are in the file where it was moved, not under this name.";
    else
        std::cerr << "another file took its name while the run wrote it: the file under that name does not hold "
                     "this run's results.";
    std::cerr << " Run the stage again where its folder stays." << std::endl;
    return false;
}

// Closes, in passes of at most 100 per kind, every object still open in the file.
void H5OutputWriter::closeOpenObjects() {
    const unsigned kinds = H5F_OBJ_DATASET | H5F_OBJ_GROUP | H5F_OBJ_DATATYPE | H5F_OBJ_ATTR | H5F_OBJ_LOCAL;
    std::vector<hid_t> open_ids(100);
    while (H5Fget_obj_count(file_id, kinds) > 0) {
        ssize_t closed = 0;
        const std::pair<unsigned, herr_t (*)(hid_t)> passes[] = {
            {H5F_OBJ_DATASET, H5Dclose}, {H5F_OBJ_GROUP, H5Gclose}, {H5F_OBJ_DATATYPE, H5Tclose},
            {H5F_OBJ_ATTR, H5Aclose}};
        for (const auto& [kind, close] : passes) {
            const ssize_t n = H5Fget_obj_ids(file_id, kind | H5F_OBJ_LOCAL, open_ids.size(), open_ids.data());
            for (ssize_t i = 0; i < n; ++i) close(open_ids[static_cast<size_t>(i)]);
            closed += std::max<ssize_t>(n, 0);
        }
        if (closed == 0) break;
    }
}

// The handles of a closed file are not valid any more: writes aimed at a
// dataset that the current file does not have are skipped, not sent to a
// closed handle.
void H5OutputWriter::forgetDatasetHandles() {
    for (handle_t* id :
         {&id_group_model, &id_group_elements, &id_group_fibers, &id_group_nodes, &id_group_energy, &id_group_physical,
          &id_group_physical_nodes, &id_group_physical_elements, &id_time, &id_number_of_time_steps,
          &id_number_of_iterations, &id_number_of_elements, &id_number_of_nodes, &id_number_of_gauss_points,
          &id_number_of_element_outputs, &id_process_number, &id_number_of_processes, &id_analysis_options,
          &id_element_class_desc, &id_number_of_dofs, &id_index_to_coordinates, &id_index_to_displacements,
          &id_coordinates, &id_generalized_displacements, &id_generalized_accelerations, &id_constrained_nodes,
          &id_constrained_dofs, &id_support_reactions, &id_index_to_connectivity, &id_index_to_element_outputs,
          &id_index_to_gauss_coordinates, &id_material_tags, &id_class_tags, &id_index_to_gauss_outputs,
          &id_element_number_of_nodes, &id_element_number_of_gauss_points, &id_gauss_coordinates, &id_connectivity,
          &id_element_outputs, &id_gauss_outputs, &id_fiber_outputs, &id_iterative_displacements,
          &id_iterative_element_outputs, &id_iterative_gauss_outputs, &id_group_eigen, &id_eigen_values,
          &id_eigen_frequencies, &id_eigen_periods, &id_eigen_modes, &id_number_of_eigen_modes,
          &id_index_to_nodal_input_energy, &id_index_to_energy_density_gp, &id_index_to_energy_element,
          &id_nodal_input_energy, &id_energy_density_gp, &id_energy_density_element, &id_energy_element})
        *id = 0;
    id_fiber_arrays.fill(0);
    bands.clear();
    column_store.close();
    column_store_size = 0;
    number_of_support_reactions = 0;
    iteration_columns = 0;
}

void H5OutputWriter::DeleteMeshArrays() {
    for (auto* list : {&connectivity, &constrained_nodes, &constrained_dofs})
        std::vector<int>().swap(*list);
    for (auto* list : {&number_of_dofs_per_node, &index_to_coordinates, &index_to_displacements,
                       &index_to_connectivity, &index_to_element_outputs, &element_number_of_outputs,
                       &index_to_gauss_outputs, &element_number_of_nodes, &element_number_of_gauss_points,
                       &index_to_gauss_coordinates, &material_tags, &class_tags, &index_to_nodal_input_energy,
                       &index_to_energy_density_gp, &index_to_energy_element})
        list->clear();
    FloatList().swap(coordinates);
    FloatList().swap(gauss_point_coordinates);
    material_descriptions.clear();
    if (model_has_fiber) {
        for (auto& list : fiber_int_arrays) list.clear();
        fiber_local_locations.clear();
        fiber_cross_section_areas.clear();
    }
}

// ---------------------------------------------------------------- mesh buffers

int H5OutputWriter::writeGlobalMeshData(unsigned int nodes, unsigned int elements, unsigned int max_node,
                                        unsigned int max_element, unsigned int dofs, unsigned int outputs,
                                        unsigned int gauss_points, unsigned int connectivity_length) {
    number_of_nodes = static_cast<int>(nodes);
    number_of_elements = static_cast<int>(elements);
    max_node_tag = static_cast<int>(max_node);
    max_element_tag = static_cast<int>(max_element);
    number_of_dofs = static_cast<int>(dofs);
    number_of_element_outputs = static_cast<int>(outputs);
    number_of_gauss_points = static_cast<int>(gauss_points);
    connectivity_size = static_cast<int>(connectivity_length);
    // Buffering starts afresh, also when the mesh of a stage is handed over again.
    dof_index = coordinate_index = element_output_index = gauss_coordinate_index = 0;
    connectivity_index = element_energy_index = node_energy_index = 0;
    fiber_output_index = fiber_location_index = fiber_area_index = 0;

    coordinates.assign(3 * static_cast<size_t>(nodes), 0.0f);
    const size_t T = static_cast<size_t>(max_node) + 1;
    const size_t E = static_cast<size_t>(max_element) + 1;
    for (auto* list : {&number_of_dofs_per_node, &index_to_coordinates, &index_to_displacements,
                       &index_to_nodal_input_energy})
        list->reset(T, nodes);
    for (auto* list : {&index_to_connectivity, &index_to_element_outputs, &element_number_of_outputs,
                       &index_to_gauss_coordinates, &material_tags, &class_tags, &index_to_gauss_outputs,
                       &element_number_of_nodes, &element_number_of_gauss_points, &index_to_energy_density_gp,
                       &index_to_energy_element})
        list->reset(E, elements);
    if (model_has_fiber) {
        fiber_local_locations.clear();
        fiber_cross_section_areas.clear();
        for (auto& list : fiber_int_arrays) list.reset(E, elements);
    }
    connectivity.assign(connectivity_length, 0);
    gauss_point_coordinates.assign(3 * static_cast<size_t>(gauss_points), 0.0f);
    constrained_nodes.clear();
    constrained_dofs.clear();
    return 0;
}

int H5OutputWriter::writeNodeMeshData(int tag, const Vector& crds, int ndofs) {
    setAt(number_of_dofs_per_node, tag, ndofs);
    for (int k = 0; k < 3; ++k) {
        const float coordinate = static_cast<float>(crds(k));
        setAt(coordinates, static_cast<size_t>(coordinate_index + k), coordinate);
        if (std::isinf(coordinate) && !std::isinf(crds(k))) {
            noteBeyondFloatRange("Model/Nodes/Coordinates", coordinate_index + k, -1, false, crds(k));
            if (beyondFloatRangeOwnerWanted()) setBeyondFloatRangeOwner("node " + std::to_string(tag));
        }
    }
    setAt(index_to_coordinates, tag, coordinate_index);
    coordinate_index += 3;
    setAt(index_to_displacements, tag, dof_index);
    dof_index += ndofs;
    setAt(index_to_nodal_input_energy, tag, node_energy_index);
    node_energy_index += 1;
    return 0;
}

int H5OutputWriter::writeSPConstraintsData(int node_tag, int dof) {
    constrained_nodes.push_back(node_tag);
    constrained_dofs.push_back(dof);
    return 0;
}

int H5OutputWriter::setFiberDataFormat(int tag, int sections, int fibers, int fiber_outputs,
                                       const FloatList& locations, const FloatList& areas) {
    if (!model_has_fiber) return 0;
    setAt(fiber_int_arrays[3], tag, fiber_outputs);
    setAt(fiber_int_arrays[4], tag, sections);
    setAt(fiber_int_arrays[5], tag, fibers);
    setAt(fiber_int_arrays[0], tag, static_cast<int>(fiber_output_index));
    fiber_output_index += fiber_outputs;
    setAt(fiber_int_arrays[1], tag, static_cast<int>(fiber_location_index));
    fiber_location_index += static_cast<long long>(locations.size());
    setAt(fiber_int_arrays[2], tag, static_cast<int>(fiber_area_index));
    fiber_area_index += static_cast<long long>(areas.size());
    fiber_local_locations.insert(fiber_local_locations.end(), locations.begin(), locations.end());
    fiber_cross_section_areas.insert(fiber_cross_section_areas.end(), areas.begin(), areas.end());
    return 0;
}

int H5OutputWriter::writeElementMeshData(int tag, const ID& nodes, int material_tag, const Matrix& gauss,
                                         int class_tag) {
    // A class without a code has its connectivity recorded from its nodes and
    // no Gauss-point or element output rows.
    ElementClassInfo info = element_class_table::infoOf(class_tag);
    if (!info.in_table) info.nodes = nodes.size();
    const int outputs = info.outputs;
    const int gauss_points = info.gauss_points;
    const int node_count = info.nodes;

    if (outputs > 0) setAt(element_number_of_outputs, tag, outputs);
    setAt(material_tags, tag, material_tag);
    setAt(index_to_connectivity, tag, connectivity_index);
    setAt(element_number_of_nodes, tag, node_count);

    if (class_tag != 1 && node_count < nodes.size()) {
        std::cerr << "ERROR!! The number of external nodes defined in DSL are greater than the number of nodes "
                     "defined in classtags. \n"
                  << "\t element tag         = " << tag << "\n"
                  << "\t class tag           = " << class_tag << "\n"
                  << "\t num_external_node   = " << nodes.size() << "\n"
                  << "\t nnodes              = " << node_count << "\n\n";
        return -1;
    }
    // Each element takes the node_count places its class gives it, those it
    // does not fill holding 0, so that the next element's nodes start where
    // Index_to_Connectivity and Number_of_Nodes say.
    const int copied = std::min(node_count, nodes.size());
    for (int i = 0; i < copied; ++i) setAt(connectivity, connectivity_index + i, nodes(i), 0);
    connectivity_index += node_count;

    if (gauss_points > 0) {
        setAt(index_to_gauss_coordinates, tag, gauss_coordinate_index);
        setAt(index_to_gauss_outputs, tag, 6 * gauss_coordinate_index);
        setAt(element_number_of_gauss_points, tag, gauss_points);
        setAt(index_to_energy_density_gp, tag, 4 * gauss_coordinate_index);
        const int rows = std::min(gauss_points, gauss.rowCount());
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < 3 && j < gauss.columnCount(); ++j) {
                const float coordinate = static_cast<float>(gauss(i, j));
                setAt(gauss_point_coordinates, static_cast<size_t>(gauss_coordinate_index + 3 * i + j), coordinate);
                if (std::isinf(coordinate) && !std::isinf(gauss(i, j))) {
                    noteBeyondFloatRange("Model/Elements/Gauss_Point_Coordinates", gauss_coordinate_index + 3 * i + j,
                                         -1, false, gauss(i, j));
                    if (beyondFloatRangeOwnerWanted()) setBeyondFloatRangeOwner("element " + std::to_string(tag));
                }
            }
        gauss_coordinate_index += 3 * gauss_points;
    }
    setAt(class_tags, tag, class_tag);
    if (outputs > 0) setAt(index_to_element_outputs, tag, element_output_index);
    element_output_index += outputs;
    setAt(index_to_energy_element, tag, element_energy_index);
    element_energy_index += 12;
    return 0;
}

int H5OutputWriter::reserveSpaceForDatasets(unsigned int n) {
    material_descriptions.assign(static_cast<size_t>(n) + 1, "0");
    return 0;
}

int H5OutputWriter::writeMaterialMeshData(int index, std::string description) {
    if (index < 0 || static_cast<size_t>(index) >= material_descriptions.size()) return -1;
    material_descriptions[static_cast<size_t>(index)] = std::move(description);
    return 0;
}

int H5OutputWriter::initializePartitionData(int max_node, int max_element) {
    node_partition.resize(max_node + 1);
    element_partition.resize(max_element + 1);
    return 0;
}

int H5OutputWriter::writeNodePartitionData(int tag, int partition) {
    if (tag < 0) return -1;
    node_partition[tag] = partition;
    return 0;
}

int H5OutputWriter::writeElementPartitionData(int tag, int partition) {
    if (tag < 0) return -1;
    element_partition[tag] = partition;
    return 0;
}

// ---------------------------------------------------------------- file layout

hid_t H5OutputWriter::writeIntBuffer(hid_t location, const std::string& name, const std::vector<int>& values) {
    const hsize_t dims[1] = {values.size()};
    const hid_t id = createConstantLengthIntegerArray(location, 1, dims, dims, name, " ");
    const hsize_t start[1] = {0}, one[1] = {1};
    writeConstantLengthIntegerArray(id, 1, dims, dims, start, one, dims, one, values.data());
    return id;
}

hid_t H5OutputWriter::writeIntBuffer(hid_t location, const std::string& name, const TagArray& values) {
    const hsize_t dims[1] = {values.size()};
    const hid_t id = createConstantLengthIntegerArray(location, 1, dims, dims, name, " ");
    const hsize_t one[1] = {1};
    // Blocks of 4 MiB: an array of sparse tags takes no more memory than that.
    values.forEachBlock(std::size_t{1} << 20, [&](std::size_t first, const int* data, std::size_t n) {
        const hsize_t start[1] = {first}, count[1] = {n};
        writeConstantLengthIntegerArray(id, 1, dims, count, start, one, count, one, data);
    });
    return id;
}

hid_t H5OutputWriter::writeFloatBuffer(hid_t location, const std::string& name, const FloatList& values,
                                       bool chunked) {
    const hsize_t dims[1] = {values.size()};
    const hid_t id = chunked ? createVariableLengthFloatArray(location, 1, dims, dims, name, " ", 1)
                             : createConstantLengthFloatArray(location, 1, dims, dims, name, " ");
    // A chunked list is compressed here chunk by chunk, past the library's filter.
    if (chunked && id > 0 && writeAsWholeChunks(id, values.data(), values.size(), 1, 1, 0)) return id;
    const hsize_t start[1] = {0}, one[1] = {1};
    writeConstantLengthFloatArray(id, 1, dims, dims, start, one, dims, one, values.data());
    return id;
}

hid_t H5OutputWriter::writeIntScalar(hid_t location, const std::string& name, int value) {
    return writeIntBuffer(location, name, std::vector<int>{value});
}

void H5OutputWriter::writeIntAt(hid_t dataset, int value) {
    if (dataset <= 0) return;   // no file open
    const hsize_t one[1] = {1}, start[1] = {0};
    writeConstantLengthIntegerArray(dataset, 1, one, one, start, one, one, one, &value);
}

// A time history: rows x (N + 1) floats, unlimited along time.
hid_t H5OutputWriter::createTimeHistory(hid_t location, const std::string& name, hsize_t rows,
                                        hsize_t time_chunk_source) {
    const hsize_t dims[2] = {rows, static_cast<hsize_t>(number_of_time_steps) + 1};
    hsize_t maxdims[2] = {rows, time_chunk_source};
    const hid_t id = createExtendibleFloatArray(location, 2, dims, maxdims, name, " ", 1);
    registerBand(id, rows, static_cast<int>(std::min<hsize_t>(time_chunk_source, 10)));
    return id;
}

namespace {

// The process that holds a lock on the file described by `file` (the first
// found in the kernel's list of locks), or -1 when the list does not tell.
long lockHolder(const struct stat& file) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 4242 fe:00:1234 0 EOF"; a waiter's line
        // has "->" after the number.
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        long pid = 0;
        if (!(fields >> number >> kind) || kind == "->" || !(fields >> mode >> access >> pid >> device)) continue;
        unsigned long major_number = 0, minor_number = 0, inode = 0;
        if (std::sscanf(device.c_str(), "%lx:%lx:%lu", &major_number, &minor_number, &inode) != 3) continue;
        if (major_number == major(file.st_dev) && minor_number == minor(file.st_dev) && inode == file.st_ino)
            return pid;
    }
    return -1;
}

// The process other than this one that writes the file at `path`: the HDF5
// library, and this writer, hold a lock on a file open for writing, which
// ends with the process that holds it. 0 when no other process does (or the
// file does not exist), -1 when one does that cannot be named.
long otherWriterOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return 0;
    long holder = 0;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
    } else if (errno == EWOULDBLOCK) {
        struct stat file{};
        holder = ::fstat(fd, &file) == 0 ? lockHolder(file) : -1;
        if (holder == static_cast<long>(::getpid())) holder = 0;
    }
    ::close(fd);
    return holder;
}

}  // namespace

// A stage file that another running process is writing (two runs in one
// folder with the same model and stage names) is not taken: the run that
// came second would remove it, and the first would go on writing into a file
// that no longer has a name. False, with the message, when it is taken.
bool H5OutputWriter::stageFileIsFree() const {
    for (const std::string& path : {file_name, file_name + ".part"}) {
        const long holder = otherWriterOf(path);
        if (holder == 0) continue;
        std::cerr << "Error: " << path << " is being written by another run ("
                  << (holder > 0 ? "process " + std::to_string(holder) : std::string("another process"))
                  << "): this run does not take it. Give this run another model name or stage name, run it in "
                     "another folder, or start it once that run has ended."
                  << std::endl;
        return false;
    }
    return true;
}

// A mesh whose writing stopped before it was on disk (the memory ran out,
// ours or the room asked for the library's) leaves no file: the partial file
// is removed, and the statement fails with the reason.
void H5OutputWriter::writeMesh() {
    try {
        writeMeshAndHistories();
    } catch (...) {
        if (file_open && !writing_name.empty()) {
            closeAfterFailure();
            std::cerr << "The result file " << file_name
                      << " is not made: its mesh could not be written whole, and the partial file is removed."
                      << std::endl;
        }
        throw;
    }
}

void H5OutputWriter::writeMeshAndHistories() {
    // The room the library takes to make the file (see HDF5Handle.h) is
    // asked for before anything of the stage's file is changed.
    memory_guard::require(hdf5FileRoom);
    // The mesh written again within the stage (a part added or removed
    // between two runs, an output switch that asks for other datasets): the
    // file is written anew with it, and the columns it holds are carried
    // into the new file, which takes the stage file's name once they are in.
    const bool rewrite = file_open;
    // The histories switched off between two runs keep the columns written
    // while they were on: the file written anew holds them as they were.
    struct Kept {
        handle_t H5OutputWriter::*id;
        const char* path;
        hsize_t columns;
    };
    std::vector<Kept> kept;
    if (rewrite) {
        const Kept histories[] = {
            {&H5OutputWriter::id_generalized_displacements, "Model/Nodes/Generalized_Displacements", 0},
            {&H5OutputWriter::id_generalized_accelerations, "Model/Nodes/Generalized_Accelerations", 0},
            {&H5OutputWriter::id_element_outputs, "Model/Elements/Element_Outputs", 0},
            {&H5OutputWriter::id_gauss_outputs, "Model/Elements/Gauss_Outputs", 0},
            {&H5OutputWriter::id_fiber_outputs, "Model/Elements/Fibers/Fiber_Outputs", 0}};
        const bool on[] = {displacement_output_enabled, acceleration_output_enabled, element_output_mode != 0,
                           element_output_mode != 0, element_output_mode != 0};
        for (std::size_t i = 0; i < std::size(histories); ++i)
            if (const int columns = columnsOfHistory(histories[i].path); !on[i] && columns > 0)
                kept.push_back({histories[i].id, histories[i].path, static_cast<hsize_t>(columns)});
    }
    auto keptColumns = [&](handle_t H5OutputWriter::*id) {
        for (const Kept& k : kept)
            if (k.id == id) return k.columns;
        return hsize_t{0};
    };
    if (rewrite) closeForRewrite();
    H5open();
    if (!stageFileIsFree()) return;

    const hid_t fapl = H5Pcreate(H5P_FILE_ACCESS);
    last_status = H5Pset_fclose_degree(fapl, H5F_CLOSE_STRONG);
    hdf5_check_error(last_status);
    H5Pset_libver_bounds(fapl, H5F_LIBVER_V110, H5F_LIBVER_V110);
    // A kill in the middle of a write leaves the write whole (see
    // domain/WriteGuard.h).
    setGuardedFileDriver(fapl);
    // The library's metadata (the datasets' extents, their chunk indexes)
    // stays in memory between the writer's flushes: its cache writes none of
    // it on its own, so that the file on disk is always the one a flush left,
    // whose columns, step count and times agree (see reserveFlushRoom).
    {
        H5AC_cache_config_t config;
        config.version = H5AC__CURR_CACHE_CONFIG_VERSION;
        if (H5Pget_mdc_config(fapl, &config) >= 0) {
            config.evictions_enabled = false;
            config.incr_mode = H5C_incr__off;
            config.flash_incr_mode = H5C_flash_incr__off;
            config.decr_mode = H5C_decr__off;
            hdf5_check_error(H5Pset_mdc_config(fapl, &config));
        }
    }
    // Until the mesh is on disk the file has a name of its own, and it takes
    // the stage file's name only then, in place of a file of an earlier run
    // under that name: a run that fails or is killed while the mesh is
    // written leaves no unreadable file under that name, and the earlier
    // file as it was.
    writing_name = file_name + kTemporarySuffix;
    errno = 0;
    H5E_BEGIN_TRY { file_id = createHdf5File(writing_name.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, fapl); }
    H5E_END_TRY;
    const int create_errno = errno;
    H5Pclose(fapl);
    if (file_id <= 0) {
        writing_name.clear();
        std::cerr << "Error: the result file " << file_name << " could not be made: "
                  << folderRefusal(file_name, create_errno, kTemporarySuffixLength) << "\n\n";
        return;
    }
    unguarded_noted = false;
    // The file is locked for as long as it is open (the library does so
    // too, unless told not to): no other run takes it meanwhile.
    {
        void* handle = nullptr;
        if (H5Fget_vfd_handle(file_id, H5P_DEFAULT, &handle) >= 0 && handle != nullptr)
            ::flock(*static_cast<int*>(handle), LOCK_EX | LOCK_NB);
    }
    // A failed call is reported once, in words, by hdf5_check_error; the
    // library's own error stack is not printed over it.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    file_open = true;
    completeFileAtExit();
    // A new file starts with no step and no iteration written.
    current_step = counted_steps = 0;
    iteration_columns = 0;
    if (group_create_plist <= 0) group_create_plist = H5Pcreate(H5P_GROUP_CREATE);
    if (model_name.empty()) model_name = "restart";

    write_string(file_id, "Model_Name", model_name);
    write_string(file_id, "Stage_Name", stage_name);
    write_string(file_id, "Previous_Stage", previous_stage_name);
    writeVersionInfo(file_id);
    writeFailedStatements();

    id_group_model = create_group(file_id, "Model");
    id_group_elements = create_group(file_id, "Model/Elements");
    id_group_nodes = create_group(file_id, "Model/Nodes");
    id_group_energy = create_group(file_id, "Energy");
    id_group_physical = create_group(file_id, "Model/Physical_Groups");
    id_group_physical_nodes = create_group(file_id, "Model/Physical_Groups/Physical_Node_Groups");
    id_group_physical_elements = create_group(file_id, "Model/Physical_Groups/Physical_Element_Groups");
    if (model_has_fiber) id_group_fibers = create_group(file_id, "Model/Elements/Fibers");

    // File-level datasets.
    {
        const hsize_t dims[1] = {static_cast<hsize_t>(number_of_time_steps) + 1};
        hsize_t maxdims[1] = {dims[0]};
        id_time = createExtendibleFloatArray(file_id, 1, dims, maxdims, "time", "s", -1);
    }
    id_number_of_elements = writeIntScalar(file_id, "Number_of_Elements", number_of_elements);
    id_number_of_nodes = writeIntScalar(file_id, "Number_of_Nodes", number_of_nodes);
    id_number_of_gauss_points = writeIntScalar(file_id, "Number_of_Gauss_Points", number_of_gauss_points);
    id_number_of_element_outputs =
        writeIntScalar(file_id, "Number_of_Element_Outputs", number_of_element_outputs);
    id_number_of_time_steps = writeIntScalar(file_id, "Number_of_Time_Steps", 0);
    id_number_of_iterations = writeIntScalar(file_id, "Number_of_Iterations", global_iteration_number);
    H5Dclose(writeIntScalar(file_id, "Process_Number", 0));
    H5Dclose(writeIntScalar(file_id, "Number_of_Processes_Used", 1));
    write_string(file_id, "Date_and_Time_Start", localTimeText());
    {
        const hsize_t one[1] = {1};
        id_analysis_options = createConstantLengthStringArray(file_id, 1, one, one, "Analysis_Options", " ");
    }
    const auto classCodes = element_class_table::fileTable();
    id_element_class_desc = writeIntBuffer(file_id, "Model/Elements/Element_Class_Desc",
                                           std::vector<int>(classCodes.begin(), classCodes.end()));

    // Nodes.
    id_number_of_dofs = writeIntBuffer(file_id, "Model/Nodes/Number_of_DOFs", number_of_dofs_per_node);
    id_index_to_coordinates = writeIntBuffer(file_id, "Model/Nodes/Index_to_Coordinates", index_to_coordinates);
    id_index_to_displacements =
        writeIntBuffer(file_id, "Model/Nodes/Index_to_Generalized_Displacements", index_to_displacements);
    id_coordinates = writeFloatBuffer(file_id, "Model/Nodes/Coordinates", coordinates, true);

    // Elements.
    id_index_to_connectivity =
        writeIntBuffer(file_id, "Model/Elements/Index_to_Connectivity", index_to_connectivity);
    id_index_to_element_outputs =
        writeIntBuffer(file_id, "Model/Elements/Index_to_Element_Outputs", index_to_element_outputs);
    if (model_has_fiber) {
        static const char* names[6] = {"Index_to_Fiber_Outputs", "Index_to_Fiber_Local_Locations",
                                       "Index_to_Fiber_Cross_Section_Area", "Number_Of_Fiber_Outputs",
                                       "Number_Of_Sections", "Number_Of_Fibers"};
        for (size_t i = 0; i < 6; ++i)
            id_fiber_arrays[i] =
                writeIntBuffer(file_id, std::string("Model/Elements/Fibers/") + names[i], fiber_int_arrays[i]);
    }
    id_number_of_element_outputs =
        writeIntBuffer(file_id, "Model/Elements/Number_of_Element_Outputs", element_number_of_outputs);
    id_index_to_gauss_coordinates =
        writeIntBuffer(file_id, "Model/Elements/Index_to_Gauss_Point_Coordinates", index_to_gauss_coordinates);
    id_material_tags = writeIntBuffer(file_id, "Model/Elements/Material_Tags", material_tags);
    id_class_tags = writeIntBuffer(file_id, "Model/Elements/Class_Tags", class_tags);
    id_index_to_gauss_outputs =
        writeIntBuffer(file_id, "Model/Elements/Index_to_Gauss_Outputs", index_to_gauss_outputs);
    id_element_number_of_nodes = writeIntBuffer(file_id, "Model/Elements/Number_of_Nodes", element_number_of_nodes);
    id_element_number_of_gauss_points =
        writeIntBuffer(file_id, "Model/Elements/Number_of_Gauss_Points", element_number_of_gauss_points);
    id_gauss_coordinates =
        writeFloatBuffer(file_id, "Model/Elements/Gauss_Point_Coordinates", gauss_point_coordinates, false);
    id_connectivity = writeIntBuffer(file_id, "Model/Elements/Connectivity", connectivity);
    if (model_has_fiber) {
        id_fiber_arrays[6] = writeFloatBuffer(file_id, "Model/Elements/Fibers/Fiber_Local_Locations",
                                              fiber_local_locations, false);
        id_fiber_arrays[7] = writeFloatBuffer(file_id, "Model/Elements/Fibers/Fiber_Cross_Section_Area",
                                              fiber_cross_section_areas, false);
    }

    // Time histories.
    const hsize_t D = static_cast<hsize_t>(number_of_dofs);
    const hsize_t steps = static_cast<hsize_t>(number_of_time_steps) + 1;
    if (displacement_output_enabled || keptColumns(&H5OutputWriter::id_generalized_displacements) > 0)
        id_generalized_displacements = createTimeHistory(file_id, "Model/Nodes/Generalized_Displacements", D, steps);
    if (acceleration_output_enabled || keptColumns(&H5OutputWriter::id_generalized_accelerations) > 0)
        id_generalized_accelerations = createTimeHistory(file_id, "Model/Nodes/Generalized_Accelerations", D, steps);
    if (number_of_element_outputs > 0 &&
        (element_output_mode == 1 || keptColumns(&H5OutputWriter::id_element_outputs) > 0))
        id_element_outputs = createTimeHistory(file_id, "Model/Elements/Element_Outputs",
                                               static_cast<hsize_t>(number_of_element_outputs), steps);
    if (model_has_fiber && fiber_output_index > 0 &&
        (element_output_mode != 0 || keptColumns(&H5OutputWriter::id_fiber_outputs) > 0))
        id_fiber_outputs = createTimeHistory(file_id, "Model/Elements/Fibers/Fiber_Outputs",
                                             static_cast<hsize_t>(fiber_output_index), steps);
    if (number_of_gauss_points > 0 && (element_output_mode != 0 || keptColumns(&H5OutputWriter::id_gauss_outputs) > 0))
        id_gauss_outputs = createTimeHistory(file_id, "Model/Elements/Gauss_Outputs",
                                             18 * static_cast<hsize_t>(number_of_gauss_points), steps);

    if (energy_output_enabled) {
        id_index_to_nodal_input_energy =
            writeIntBuffer(file_id, "Energy/Index_to_Nodal_Input_Energy", index_to_nodal_input_energy);
        id_index_to_energy_density_gp =
            writeIntBuffer(file_id, "Energy/Index_to_Energy_Density_GP", index_to_energy_density_gp);
        id_index_to_energy_element =
            writeIntBuffer(file_id, "Energy/Index_to_Energy_Element", index_to_energy_element);
        const hsize_t element_rows = 12 * static_cast<hsize_t>(number_of_elements);
        id_nodal_input_energy = createTimeHistory(file_id, "Energy/Nodal_Input_Energy",
                                                  static_cast<hsize_t>(number_of_nodes), steps);
        id_energy_density_gp = createTimeHistory(
            file_id, "Energy/Energy_Density_GP",
            number_of_gauss_points < 1 ? 12 : 12 * static_cast<hsize_t>(number_of_gauss_points), steps);
        id_energy_density_element =
            createTimeHistory(file_id, "Energy/Energy_Density_Element_Average", element_rows, steps);
        // Made from the previous dataset's extents, whose time maximum is
        // already unlimited: its time chunk is 10.
        id_energy_element = createTimeHistory(file_id, "Energy/Energy_Element", element_rows, H5S_UNLIMITED);
    }

    id_constrained_nodes = writeIntBuffer(file_id, "Model/Nodes/Constrained_Nodes", constrained_nodes);
    id_constrained_dofs = writeIntBuffer(file_id, "Model/Nodes/Constrained_DOFs", constrained_dofs);
    const int R = static_cast<int>(constrained_nodes.size());
    if (reaction_output_enabled && R != 0) {
        number_of_support_reactions = R;
        id_support_reactions =
            createTimeHistory(file_id, "Model/Nodes/Support_Reactions", static_cast<hsize_t>(R), steps);
    }

    if (number_of_eigen_modes >= 1) createEigenDatasets();
    // The histories are made for the steps planned, and hold the steps
    // written: none yet. A file left before its first step (a failure, the
    // end of the process) has no column that its step count does not count.
    setHistoryExtents(static_cast<hsize_t>(current_step));
    // A history kept while its switch is off holds the columns it had.
    for (const Kept& k : kept)
        if (const handle_t id = this->*k.id; id > 0) {
            HDF5Handle space(H5Dget_space(id), H5Sclose);
            hsize_t dims[2] = {0, 0};
            H5Sget_simple_extent_dims(space, dims, nullptr);
            setExtent(id, dims[0], k.columns);
        }
    // The mesh is on disk before the first step is computed; from then on
    // the file is the stage's file.
    flushFile();
    if (rewrite) carryColumnsFrom(file_name);
    takeStageFileName();
    releaseChunkWorks();
}

// The file written under its temporary name takes the stage file's name. A
// rename that fails is a failed write: no readable file is left.
void H5OutputWriter::takeStageFileName() {
    if (writing_name.empty()) return;
    if (std::rename(writing_name.c_str(), file_name.c_str()) != 0) hdf5_check_error(-1);
    writing_name.clear();
}

// The eigen group, sized for the modes asked for: values, frequencies and
// periods of M + 1 entries, the shapes {D, M + 1}, and M itself.
void H5OutputWriter::createEigenDatasets() {
    const hsize_t M1 = static_cast<hsize_t>(number_of_eigen_modes) + 1;
    const hsize_t D = static_cast<hsize_t>(number_of_dofs);
    id_group_eigen = create_group(file_id, "Eigen_Mode_Analysis");
    const hsize_t dims[1] = {M1};
    id_eigen_values = createConstantLengthFloatArray(file_id, 1, dims, dims, "Eigen_Mode_Analysis/Eigen_Values", " ");
    id_eigen_frequencies =
        createConstantLengthFloatArray(file_id, 1, dims, dims, "Eigen_Mode_Analysis/Eigen_Frequencies", " ");
    id_eigen_periods = createConstantLengthFloatArray(file_id, 1, dims, dims, "Eigen_Mode_Analysis/Eigen_Periods", " ");
    const hsize_t mode_dims[2] = {D, M1};
    id_eigen_modes = createVariableLengthFloatArray(file_id, 2, mode_dims, mode_dims,
                                                    "Eigen_Mode_Analysis/Eigen_Modes", " ", 1);
    id_number_of_eigen_modes =
        writeIntScalar(file_id, "Eigen_Mode_Analysis/Number_of_Eigen_Modes", number_of_eigen_modes);
    eigen_datasets_modes = number_of_eigen_modes;
}

// An eigen run whose stage file was written before (a static run first, or
// an earlier eigen run with another number of modes) finds no eigen group,
// or one of another size: its results would be lost. The group is made, or
// made again at the new size, before the results are written.
void H5OutputWriter::prepareEigenDatasets() {
    if (!file_open || file_id <= 0 || number_of_eigen_modes < 1) return;
    if (id_eigen_values > 0 && eigen_datasets_modes == number_of_eigen_modes) return;
    if (id_group_eigen > 0) {
        for (handle_t* id : {&id_eigen_values, &id_eigen_frequencies, &id_eigen_periods, &id_eigen_modes,
                             &id_number_of_eigen_modes}) {
            if (*id > 0) H5Dclose(*id);
            *id = 0;
        }
        H5Gclose(id_group_eigen);
        id_group_eigen = 0;
    }
    if (H5Lexists(file_id, "Eigen_Mode_Analysis", H5P_DEFAULT) > 0)
        H5Ldelete(file_id, "Eigen_Mode_Analysis", H5P_DEFAULT);
    createEigenDatasets();
}

namespace {
// The version-information text given by start-up; unset in a program that
// writes no version-information file of its own.
std::optional<std::string>& run_version_info()
{
    static std::optional<std::string> text;
    return text;
}
} // namespace

void H5OutputWriter::setVersionInfo(std::string text) { run_version_info() = std::move(text); }

void H5OutputWriter::writeVersionInfo(hid_t file) {
    std::istringstream given;
    std::ifstream read;
    std::istream* in = &given;
    if (run_version_info())
        given.str(*run_version_info());
    else {
        read.open("Vesk_VERSION_INFO.txt");
        if (!read) return;
        in = &read;
    }
    std::string text, line;
    while (std::getline(*in, line) && !line.empty()) text += line + "\n ";
    write_string(file, "Version Info", text);
}
