// The columns a stage's result file holds, carried into the file written
// anew when its mesh is written again within the stage (a part added or
// removed between two runs, an output switch that asks for other datasets):
// each time history's rows are found by node or element tag in both files
// (their index datasets), so that every node and element that is in both
// keeps its history, one that is new has NaN in the columns before it was
// there, and the file's columns stay its output steps.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <hdf5.h>

#include "domain/HDF5Handle.h"
#include "domain/HDF5Storage.h"
#include "output/H5OutputWriter.h"

namespace {

// Whether a dataset of `file` can be read: in the earlier file, opened to be
// read, its storage must agree with its shape and type (else the library
// would read past its buffers); the file this writer writes is its own.
bool readable(hid_t file, hid_t dataset) {
    unsigned intent = 0;
    return dataset >= 0 && (H5Fget_intent(file, &intent) < 0 || (intent & H5F_ACC_RDWR) != 0 ||
                            hdf5_storage::fault(dataset).empty());
}

// A dataset's extents; empty where the file has no such dataset, or one that
// cannot be read.
std::vector<hsize_t> extentsOf(hid_t file, const std::string& path) {
    QuietHDF5 quiet;
    if (linkState(file, path.c_str()) != LinkState::present) return {};
    HDF5Handle dataset(hdf5_storage::openDataset(file, path.c_str(), nullptr, H5P_DEFAULT, hdf5_storage::OtherFiles::followed), H5Dclose);
    if (!readable(file, dataset)) return {};
    HDF5Handle space(H5Dget_space(dataset), H5Sclose);
    const int rank = H5Sget_simple_extent_ndims(space);
    if (rank < 1) return {};
    std::vector<hsize_t> dims(static_cast<std::size_t>(rank));
    H5Sget_simple_extent_dims(space, dims.data(), nullptr);
    return dims;
}

// A whole dataset of ints (an index or count per tag); empty where missing.
std::vector<int> intsOf(hid_t file, const std::string& path) {
    const std::vector<hsize_t> dims = extentsOf(file, path);
    if (dims.size() != 1 || dims[0] == 0) return {};
    std::vector<int> values(dims[0]);
    HDF5Handle dataset(hdf5_storage::openDataset(file, path.c_str(), nullptr, H5P_DEFAULT, hdf5_storage::OtherFiles::followed), H5Dclose);
    hdf5_storage::Reading reading(dataset);
    if (H5Dread(dataset, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0) return {};
    return values;
}

// A whole rank-1 dataset of floats; empty where missing.
std::vector<float> floatsOf(hid_t file, const std::string& path) {
    const std::vector<hsize_t> dims = extentsOf(file, path);
    if (dims.size() != 1 || dims[0] == 0) return {};
    std::vector<float> values(dims[0]);
    HDF5Handle dataset(hdf5_storage::openDataset(file, path.c_str(), nullptr, H5P_DEFAULT, hdf5_storage::OtherFiles::followed), H5Dclose);
    hdf5_storage::Reading reading(dataset);
    if (H5Dread(dataset, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0) return {};
    return values;
}

// Columns c0 .. c0 + n - 1 of a rows x columns dataset of floats, row by
// row (rows x n values).
bool readColumns(hid_t file, const std::string& path, hsize_t rows, hsize_t c0, hsize_t n, std::vector<float>& out) {
    out.assign(rows * n, 0.0f);
    if (rows == 0 || n == 0) return true;
    HDF5Handle dataset(hdf5_storage::openDataset(file, path.c_str(), nullptr, H5P_DEFAULT, hdf5_storage::OtherFiles::followed), H5Dclose);
    if (!readable(file, dataset)) return false;
    HDF5Handle filespace(H5Dget_space(dataset), H5Sclose);
    const hsize_t start[2] = {0, c0}, count[2] = {rows, n};
    if (H5Sselect_hyperslab(filespace, H5S_SELECT_SET, start, nullptr, count, nullptr) < 0) return false;
    HDF5Handle memspace(H5Screate_simple(2, count, nullptr), H5Sclose);
    hdf5_storage::Reading reading(dataset);
    return H5Dread(dataset, H5T_NATIVE_FLOAT, memspace, filespace, H5P_DEFAULT, out.data()) >= 0;
}

// Rows of one file's dataset that belong to each tag: the index of the
// tag's first row and how many rows it has.
struct TagRows {
    std::vector<int> first;
    std::vector<int> count;
};

// How a time history's rows follow the tags: an index dataset, and the rows
// of a tag as `factor` times a count dataset's entry (or `fixed` rows).
struct RowLayout {
    const char* index;
    const char* count;
    int factor;
    int fixed;
};

TagRows tagRows(hid_t file, const RowLayout& layout) {
    TagRows rows;
    rows.first = intsOf(file, layout.index);
    if (layout.count != nullptr) {
        rows.count = intsOf(file, layout.count);
        for (int& n : rows.count) n = n > 0 ? n * layout.factor : 0;
    } else {
        rows.count.assign(rows.first.size(), layout.fixed);
    }
    return rows;
}

// (row in the earlier file, row in the new file, rows) of each tag in both.
struct Block {
    hsize_t from, to, rows;
};

std::vector<Block> blocksOf(const TagRows& earlier, const TagRows& now, hsize_t earlierRows, hsize_t nowRows) {
    std::vector<Block> blocks;
    const std::size_t tags = std::min({earlier.first.size(), earlier.count.size(), now.first.size(), now.count.size()});
    for (std::size_t t = 0; t < tags; ++t) {
        const int a = earlier.first[t], b = now.first[t];
        const int n = std::min(earlier.count[t], now.count[t]);
        if (a < 0 || b < 0 || n <= 0) continue;
        const hsize_t rows = static_cast<hsize_t>(n);
        if (a + rows > earlierRows || b + rows > nowRows) continue;
        blocks.push_back({static_cast<hsize_t>(a), static_cast<hsize_t>(b), rows});
    }
    return blocks;
}

// The tags of one file that the other lacks (of an index dataset).
std::vector<int> tagsOnlyIn(const std::vector<int>& index, const std::vector<int>& other) {
    std::vector<int> tags;
    for (std::size_t t = 0; t < index.size(); ++t)
        if (index[t] >= 0 && (t >= other.size() || other[t] < 0)) tags.push_back(static_cast<int>(t));
    return tags;
}

std::string listOf(const std::vector<int>& tags) {
    std::string text;
    constexpr std::size_t shown = 8;
    for (std::size_t i = 0; i < tags.size() && i < shown; ++i) {
        if (i > 0) text += i + 1 == tags.size() ? " and " : ", ";
        text += std::to_string(tags[i]);
    }
    if (tags.size() > shown) text += ", ... (" + std::to_string(tags.size()) + " in all)";
    return text;
}

}  // namespace

int H5OutputWriter::columnsOfHistory(const std::string& path) const {
    if (!file_open) return 0;
    const std::vector<hsize_t> dims = extentsOf(file_id, path);
    return dims.size() == 2 ? static_cast<int>(dims[1]) : 0;
}

void H5OutputWriter::closeForRewrite() {
    flush();
    closeOpenObjects();
    file_open = false;
    file_closing = true;
    last_status = H5Fclose(file_id);
    file_closing = false;
    hdf5_check_error(last_status);
    takeStageFileName();
    forgetDatasetHandles();
}

void H5OutputWriter::carryColumnsFrom(const std::string& earlierFile) {
    HDF5Handle earlier(openHdf5File(earlierFile.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    if (!earlier.valid()) {
        std::cerr << "WARNING: the columns that " << earlierFile << " held before its mesh was written again could "
                  << "not be read back; the file holds the steps from here on only." << std::endl;
        return;
    }
    const RowLayout nodes{"Model/Nodes/Index_to_Generalized_Displacements", "Model/Nodes/Number_of_DOFs", 1, 0};
    struct History {
        const char* path;
        handle_t id;
        RowLayout layout;
        bool growing;  // its switch is on: it takes the columns of the steps from now on
    };
    const bool elements = element_output_mode != 0;
    const History histories[] = {
        {"Model/Nodes/Generalized_Displacements", id_generalized_displacements, nodes, displacement_output_enabled},
        {"Model/Nodes/Generalized_Accelerations", id_generalized_accelerations, nodes, acceleration_output_enabled},
        {"Model/Elements/Element_Outputs", id_element_outputs,
         {"Model/Elements/Index_to_Element_Outputs", "Model/Elements/Number_of_Element_Outputs", 1, 0}, elements},
        {"Model/Elements/Gauss_Outputs", id_gauss_outputs,
         {"Model/Elements/Index_to_Gauss_Outputs", "Model/Elements/Number_of_Gauss_Points", 18, 0}, elements},
        {"Model/Elements/Fibers/Fiber_Outputs", id_fiber_outputs,
         {"Model/Elements/Fibers/Index_to_Fiber_Outputs", "Model/Elements/Fibers/Number_Of_Fiber_Outputs", 1, 0},
         elements},
        {"Energy/Nodal_Input_Energy", id_nodal_input_energy, {"Energy/Index_to_Nodal_Input_Energy", nullptr, 0, 1},
         true},
        {"Energy/Energy_Density_GP", id_energy_density_gp,
         {"Energy/Index_to_Energy_Density_GP", "Model/Elements/Number_of_Gauss_Points", 12, 0}, true},
        {"Energy/Energy_Density_Element_Average", id_energy_density_element,
         {"Energy/Index_to_Energy_Element", nullptr, 0, 12}, true},
        {"Energy/Energy_Element", id_energy_element, {"Energy/Index_to_Energy_Element", nullptr, 0, 12}, true},
    };
    // Each history both files hold, with its rows by tag; a history only
    // the earlier file holds is left out, and said so.
    struct Carried {
        handle_t id;
        std::string path;
        hsize_t earlierRows, rows;
        std::vector<Block> blocks;
        std::vector<float> band;
        // What a row the earlier file lacks holds at its columns: NaN for
        // what was not there; 0 for the reaction at a DOF that nothing held.
        float absent = std::numeric_limits<float>::quiet_NaN();
        // The columns the earlier file holds of it: all of them, or those of
        // the steps before its switch went off (NaN in the columns after,
        // where it is on again; a history still off keeps only those).
        hsize_t earlierColumns = std::numeric_limits<hsize_t>::max();
        bool growing = true;
    };
    // A dataset read below that the earlier file holds as an object of
    // another kind (a group, a named datatype) is its damage, not a history
    // that was not there: nothing of it is carried.
    {
        std::vector<std::string> read = {"time",
                                         "Model/Nodes/Support_Reactions",
                                         "Model/Nodes/Constrained_Nodes",
                                         "Model/Nodes/Constrained_DOFs",
                                         "Model/Elements/Index_to_Connectivity",
                                         "Eigen_Mode_Analysis/Number_of_Eigen_Modes",
                                         "Eigen_Mode_Analysis/Eigen_Modes",
                                         "Eigen_Mode_Analysis/Eigen_Values",
                                         "Eigen_Mode_Analysis/Eigen_Periods",
                                         "Eigen_Mode_Analysis/Eigen_Frequencies"};
        for (const History& h : histories) {
            read.push_back(h.path);
            read.push_back(h.layout.index);
            if (h.layout.count != nullptr) read.push_back(h.layout.count);
        }
        for (const std::string& path : read)
            if (const std::string why = hdf5_storage::notADataset(earlier, path.c_str()); !why.empty()) {
                std::cerr << "WARNING: the columns that " << earlierFile << " held before its mesh was written again "
                          << "could not be read back (" << path << " " << why
                          << "); the file holds the steps from here on only." << std::endl;
                return;
            }
    }
    const std::vector<float> times = floatsOf(earlier, "time");
    std::vector<Carried> carried;
    std::vector<std::string> dropped;
    const std::size_t columns = times.size();
    for (const History& h : histories) {
        const std::vector<hsize_t> before = extentsOf(earlier, h.path);
        const std::vector<hsize_t> now = h.id > 0 ? extentsOf(file_id, h.path) : std::vector<hsize_t>{};
        // A history the earlier file lacks (its switch came on between two
        // runs) has NaN in the columns before: nothing was computed for them.
        if (before.empty() && now.size() == 2) {
            carried.push_back({h.id, h.path, 0, now[0], {}, {}});
            continue;
        }
        if (before.size() != 2) continue;
        if (now.size() != 2) {
            dropped.push_back(h.path);
            continue;
        }
        carried.push_back({h.id, h.path, before[0], now[0],
                           blocksOf(tagRows(earlier, h.layout), tagRows(file_id, h.layout), before[0], now[0]), {},
                           std::numeric_limits<float>::quiet_NaN(), before[1], h.growing});
    }
    // The support reactions, row by row for each (node, DOF) held in both.
    {
        const std::string path = "Model/Nodes/Support_Reactions";
        const std::vector<hsize_t> before = extentsOf(earlier, path);
        if (const std::vector<hsize_t> now = id_support_reactions > 0 ? extentsOf(file_id, path)
                                                                        : std::vector<hsize_t>{};
            before.empty() && now.size() == 2) {
            // Switched on between two runs: no reaction was formed before.
            carried.push_back({id_support_reactions, path, 0, now[0], {}, {}});
        } else if (before.size() == 2 && before[1] >= columns) {
            const std::vector<hsize_t> now = id_support_reactions > 0 ? extentsOf(file_id, path) : std::vector<hsize_t>{};
            if (now.size() != 2) {
                dropped.push_back(path);
            } else {
                const std::vector<int> oldNodes = intsOf(earlier, "Model/Nodes/Constrained_Nodes"),
                                       oldDofs = intsOf(earlier, "Model/Nodes/Constrained_DOFs"),
                                       newNodes = intsOf(file_id, "Model/Nodes/Constrained_Nodes"),
                                       newDofs = intsOf(file_id, "Model/Nodes/Constrained_DOFs");
                std::map<std::pair<int, int>, hsize_t> rowOf;
                for (std::size_t i = 0; i < oldNodes.size() && i < oldDofs.size() && i < before[0]; ++i)
                    rowOf.try_emplace({oldNodes[i], oldDofs[i]}, i);
                // A DOF held from a later run on (a support, single point
                // constraint or imposed motion added between two runs, also
                // at a node added with it) took no reaction before.
                Carried c{id_support_reactions, path, before[0], now[0], {}, {}, 0.0f};
                for (std::size_t i = 0; i < newNodes.size() && i < newDofs.size() && i < now[0]; ++i)
                    if (const auto found = rowOf.find({newNodes[i], newDofs[i]}); found != rowOf.end())
                        c.blocks.push_back({found->second, i, 1});
                carried.push_back(std::move(c));
            }
        }
    }

    // The columns, band by band of the chunks' width, through the step
    // output as the run wrote them.
    const float missing = std::numeric_limits<float>::quiet_NaN();
    constexpr hsize_t width = 10;
    FloatList column;
    bool readable = true;
    for (hsize_t c0 = 0; c0 < columns && readable; c0 += width) {
        const hsize_t n = std::min<hsize_t>(width, columns - c0);
        // The columns of this band each history holds.
        auto heldOf = [&](const Carried& c) { return c.earlierColumns > c0 ? std::min(n, c.earlierColumns - c0) : 0; };
        for (Carried& c : carried)
            readable = readable && readColumns(earlier, c.path, c.earlierRows, c0, heldOf(c), c.band);
        if (!readable) break;
        for (hsize_t j = 0; j < n; ++j) {
            setStepTime(times[c0 + j]);
            for (Carried& c : carried) {
                const hsize_t held = heldOf(c);
                if (!c.growing && j >= held) continue;
                column.assign(c.rows, j < held ? c.absent : std::numeric_limits<float>::quiet_NaN());
                if (j < held)
                    for (const Block& b : c.blocks)
                        for (hsize_t r = 0; r < b.rows; ++r) column[b.to + r] = c.band[(b.from + r) * held + j];
                StepOutput(c.id, column, 0, static_cast<int>(c.rows));
            }
            flushDatasets();
        }
    }
    if (!readable)
        std::cerr << "WARNING: the columns that " << earlierFile << " held before its mesh was written again could "
                  << "not all be read back; the file holds the first " << current_step << " of " << columns
                  << " of them, then the steps from here on." << std::endl;

    // The modes of an eigen analysis of the stage, by node.
    const std::vector<int> modes = intsOf(earlier, "Eigen_Mode_Analysis/Number_of_Eigen_Modes");
    const std::vector<hsize_t> shapes = extentsOf(earlier, "Eigen_Mode_Analysis/Eigen_Modes");
    if (!modes.empty() && modes[0] >= 1 && shapes.size() == 2 && shapes[1] == static_cast<hsize_t>(modes[0]) + 1) {
        const int m = modes[0];
        std::vector<float> before;
        const hsize_t rows = static_cast<hsize_t>(number_of_dofs);
        if (readColumns(earlier, "Eigen_Mode_Analysis/Eigen_Modes", shapes[0], 0, shapes[1], before)) {
            std::vector<float> block(rows * static_cast<hsize_t>(m), missing);
            for (const Block& b : blocksOf(tagRows(earlier, nodes), tagRows(file_id, nodes), shapes[0], rows))
                for (hsize_t r = 0; r < b.rows; ++r)
                    for (int j = 0; j < m; ++j)
                        block[(b.to + r) * m + j] = before[(b.from + r) * shapes[1] + 1 + j];
            auto entries = [&](const char* path) {
                const std::vector<float> all = floatsOf(earlier, path);
                return all.size() > 1 ? FloatList(all.begin() + 1, all.end()) : FloatList(static_cast<std::size_t>(m), 0.0f);
            };
            const int kept = number_of_eigen_modes;
            number_of_eigen_modes = m;
            writeEigenModes(block.data(), 0, static_cast<int>(rows));
            writeEigen_Value_Frequency_Period(entries("Eigen_Mode_Analysis/Eigen_Values"),
                                              entries("Eigen_Mode_Analysis/Eigen_Periods"),
                                              entries("Eigen_Mode_Analysis/Eigen_Frequencies"));
            number_of_eigen_modes = kept;
        }
    }
    flush();

    // What changed, in words.
    const std::vector<int> oldNodes = intsOf(earlier, nodes.index), newNodes = intsOf(file_id, nodes.index);
    const std::vector<int> oldElements = intsOf(earlier, "Model/Elements/Index_to_Connectivity"),
                           newElements = intsOf(file_id, "Model/Elements/Index_to_Connectivity");
    const std::vector<int> addedNodes = tagsOnlyIn(newNodes, oldNodes), removedNodes = tagsOnlyIn(oldNodes, newNodes),
                           addedElements = tagsOnlyIn(newElements, oldElements),
                           removedElements = tagsOnlyIn(oldElements, newElements);
    std::vector<std::string> changes;
    auto change = [&](const char* kind, const std::vector<int>& tags, const char* how) {
        if (!tags.empty())
            changes.push_back(std::string(kind) + (tags.size() == 1 ? " " : "s ") + listOf(tags) + " " + how);
    };
    change("node", addedNodes, "added");
    change("element", addedElements, "added");
    change("node", removedNodes, "removed");
    change("element", removedElements, "removed");
    std::string what;
    for (std::size_t i = 0; i < changes.size(); ++i) what += (i > 0 ? ", " : "") + changes[i];
    // NaN stands in the columns kept only in rows the earlier file lacked: of
    // a history it did not hold, or of nodes and elements added since (an
    // output switched off and on again between two runs misses none).
    bool rowsLacked = false;
    for (const Carried& c : carried) {
        hsize_t found = 0;
        for (const Block& b : c.blocks) found += b.rows;
        rowsLacked = rowsLacked || (std::isnan(c.absent) && found < c.rows);
    }
    std::cout << "The result file " << earlierFile << " takes the mesh of the model as it is now"
              << (what.empty() ? std::string() : " (" + what + " since its mesh was written)") << "; its "
              << columns << (columns == 1 ? " column" : " columns") << " so far are kept"
              << (rowsLacked && columns > 0 ? ", with NaN in the rows of what was not there yet." : ".") << std::endl;
    if (!removedNodes.empty() || !removedElements.empty() || !dropped.empty()) {
        std::string gone;
        if (!removedNodes.empty() || !removedElements.empty())
            gone = "the rows of the " + std::string(!removedNodes.empty() && !removedElements.empty()
                                                        ? "nodes and elements"
                                                        : !removedNodes.empty() ? "nodes" : "elements") +
                   " removed";
        std::string datasets;
        for (std::size_t i = 0; i < dropped.size(); ++i) datasets += (i > 0 ? ", " : "") + dropped[i];
        std::cerr << "WARNING: the result file " << earlierFile << " of this stage is written anew with the model's "
                  << "mesh, which leaves out " << gone << (gone.empty() || datasets.empty() ? "" : " and ")
                  << (datasets.empty() ? "" : "the datasets the model no longer has rows for (" + datasets + ")")
                  << ": their " << columns << (columns == 1 ? " column" : " columns")
                  << " so far are not kept. To keep them, remove parts at the start of a new loading stage, whose "
                     "file is one of its own."
                  << std::endl;
    }
}
