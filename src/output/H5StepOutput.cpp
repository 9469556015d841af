// Result writer: output steps, iterations, eigen results and named groups.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <hdf5.h>

#include "domain/HDF5Handle.h"
#include "domain/Physical_Group_Container.h"
#include "numerics/Answers.h"
#include "numerics/FreshArrays.h"
#include "numerics/StopRequest.h"
#include "numerics/Vector.h"
#include "output/FloatRange.h"
#include "output/H5OutputWriter.h"

#include "domain/GuardedFileDriver.h"

#include "numerics/Parallel.h"

namespace {

// Converts the first n entries (at most the vector's size) to floats into a
// scratch list that is kept between calls. beyond: the index of the first
// finite value beyond the range of a float, or -1.
const std::vector<float>& toFloats(const Vector& values, int n, int& beyond) {
    static thread_local std::vector<float> scratch;
    const int count = std::max(0, std::min(n, values.size()));
    scratch.resize(static_cast<size_t>(count));
    beyond = convertToFloats(values.getData(), scratch.data(), count);
    return scratch;
}

}  // namespace

// ---------------------------------------------------------------- steps

void H5OutputWriter::setExtent(hid_t dataset, hsize_t rows, hsize_t columns) {
    const hsize_t dims[2] = {rows, columns};
    last_status = H5Dset_extent(dataset, dims);
    hdf5_check_error(last_status);
}

int H5OutputWriter::setTime(float time) {
    if (call_hdf5_flush.load()) {
        if (file_open) {
            // The steps first, then their count, each flushed.
            flush();
            hdf5_check_error(H5Fflush(file_id, H5F_SCOPE_GLOBAL));
        }
        const std::string stars = " " + std::string(65, '*');
        std::cout << "H5OutputWriter: H5Flush has been called!" << std::endl
                  << stars << std::endl
                  << stars << std::endl
                  << " VESK has stopped simulating and is waiting for you to continue. " << std::endl
                  << " You can safely explore the current output file: " << std::endl
                  << "   " << file_name << std::endl
                  << stars << std::endl
                  << " Press any key to continue. " << std::endl;
        // A request to end the run ends the wait; where no key can be read
        // (the end of standard input) the run goes on at once, and says so.
        if (const AnswerRead read = read_key(); read != AnswerRead::line)
            std::cout << " The run goes on: " << unanswered_question_note(read) << "." << std::endl;
        call_hdf5_flush.store(false);
    }
    current_time = time;
    step_time = time;
    if (!file_open) {   // no file to write into (it could not be created, or was closed)
        current_step += 1;
        return 0;
    }
    // Bands that the new column leaves behind go to the file, and the file is
    // brought to a consistent state on disk with them; so is it after
    // flush_interval_seconds of run time.
    bool band_written = false;
    for (HistoryBand& band : bands)
        if (current_step >= band.first_column + band.width) {
            writeBand(band);
            band_written = true;
        }
    if (band_written) {
        releaseChunkWorks();
        reserveFlushRoom();
        // The steps' values reach the disk first: a write that fails there
        // (disk full) leaves the file as its previous flush described it.
        for (HistoryBand& band : bands) hdf5_check_error(H5Dflush(band.dataset));
        flushFile();
    }
    else if (std::chrono::steady_clock::now() - last_flush >= std::chrono::duration<double>(flush_interval_seconds))
        flush();
    // Asynchronous output is written synchronously: every step reaches the file.
    if (!dynamic_partition_enabled) extendSpaceForNewTimeStep();

    const hsize_t one[1] = {1};
    const hsize_t start[1] = {static_cast<hsize_t>(current_step)};
    writeConstantLengthFloatArray(id_time, 1, one, one, start, one, one, one, &current_time);
    current_step += 1;
    return 0;
}

void H5OutputWriter::extendSpaceForNewTimeStep() { setHistoryExtents(static_cast<hsize_t>(current_step) + 1); }

// Every growing time history and the times get s columns.
void H5OutputWriter::setHistoryExtents(hsize_t s) {
    const hsize_t D = static_cast<hsize_t>(number_of_dofs);
    if (displacement_output_enabled && id_generalized_displacements > 0) setExtent(id_generalized_displacements, D, s);
    if (acceleration_output_enabled && id_generalized_accelerations > 0) setExtent(id_generalized_accelerations, D, s);
    if (number_of_gauss_points > 0 && element_output_mode != 0 && id_gauss_outputs > 0)
        setExtent(id_gauss_outputs, 18 * static_cast<hsize_t>(number_of_gauss_points), s);
    if (number_of_element_outputs > 0 && element_output_mode != 0 && id_element_outputs > 0)
        setExtent(id_element_outputs, static_cast<hsize_t>(number_of_element_outputs), s);
    if (model_has_fiber && fiber_output_index > 0 && element_output_mode != 0 && id_fiber_outputs > 0)
        setExtent(id_fiber_outputs, static_cast<hsize_t>(fiber_output_index), s);
    if (energy_output_enabled && id_nodal_input_energy > 0) {
        const hsize_t element_rows = 12 * static_cast<hsize_t>(number_of_elements);
        setExtent(id_nodal_input_energy, static_cast<hsize_t>(number_of_nodes), s);
        setExtent(id_energy_density_gp,
                  number_of_gauss_points < 1 ? 12 : 12 * static_cast<hsize_t>(number_of_gauss_points), s);
        setExtent(id_energy_density_element, element_rows, s);
        setExtent(id_energy_element, element_rows, s);
    }
    if (reaction_output_enabled && number_of_support_reactions >= 1 && id_support_reactions > 0)
        setExtent(id_support_reactions, static_cast<hsize_t>(number_of_support_reactions), s);
    if (id_time != 0) {
        const hsize_t dims[1] = {s};
        last_status = H5Dset_extent(id_time, dims);
        hdf5_check_error(last_status);
    }
}

// n values into rows row .. row + n - 1 of one column of a rank-2 dataset.
int H5OutputWriter::columnWrite(hid_t dataset, const float* values, int row, int n, int column) {
    // No dataset in the current file (its switch came on after the mesh was written).
    if (n <= 0 || dataset <= 0) return 0;
    if (HistoryBand* band = bandOf(dataset)) {
        band->foreign_from = std::min(band->foreign_from, column / band->width * band->width);
        band->cached = true;
    }
    const hsize_t memdims[1] = {static_cast<hsize_t>(n)};
    const hsize_t start[2] = {static_cast<hsize_t>(row), static_cast<hsize_t>(column)};
    const hsize_t stride[2] = {1, 1}, block[2] = {1, 1};
    const hsize_t count[2] = {static_cast<hsize_t>(n), 1};
    writeConstantLengthFloatArray(dataset, 1, nullptr, memdims, start, stride, count, block, values);
    return 0;
}

namespace {
// Rows of a time history's step column held in memory at a time while the
// step's values come in row order (256 KB of floats).
constexpr hsize_t kColumnWindowRows = hsize_t{1} << 16;
}  // namespace

// Where a block of a time history goes in the band column of the open step,
// or null when the dataset is written straight into the file. The block is
// cut to the dataset's rows: values for rows that the file does not have (a
// model grown after its mesh was written) are left out. The column is held
// a window of rows at a time, moved along as the blocks come in row order
// (the elements' and nodes' order), so that a step's output holds about
// 256 KB of each history instead of its whole column; a block before the
// window brings the whole column into memory for the rest of the step.
float* H5OutputWriter::bandColumn(hid_t dataset, int& row, int& n, int& skipped) {
    skipped = 0;
    const int column = current_step - 1;
    HistoryBand* band = bandOf(dataset);
    if (band == nullptr || column < band->first_column || column >= band->first_column + band->width)
        return nullptr;
    if (row < 0) {
        skipped = -row;
        n += row;
        row = 0;
    }
    n = static_cast<int>(std::min<hsize_t>(static_cast<hsize_t>(std::max(n, 0)), band->rows - std::min<hsize_t>(band->rows, row)));
    const int offset = column - band->first_column;
    if (band->open != offset) {
        storeColumn(*band);
        // A column the store holds whole (a step that writes it again), or
        // one that starts from zeros.
        band->open = offset;
        band->stored_rows = band->stored[static_cast<size_t>(offset)] ? band->rows : 0;
        band->whole = false;
        band->window_start = 0;
    }
    band->columns = std::max(band->columns, offset + 1);
    const hsize_t first = static_cast<hsize_t>(row), count = static_cast<hsize_t>(n);
    if (count == 0) {
        // Nothing of the block is in the dataset: nowhere to write.
        static float nowhere = 0.0f;
        return &nowhere;
    }
    if (first < band->window_start || first + count > band->window_start + band->column.size())
        moveWindow(*band, first, count);
    return band->column.data() + (first - band->window_start);
}

namespace {

// Whether every value is +0.0 (a -0.0 is kept as it is).
bool allZeroBits(const float* values, std::size_t n) {
    std::uint32_t any = 0;
    for (std::size_t i = 0; i < n; ++i) any |= std::bit_cast<std::uint32_t>(values[i]);
    return any == 0;
}

}  // namespace

void H5OutputWriter::moveWindow(HistoryBand& band, hsize_t row, hsize_t n) {
    const bool backwards = !band.column.empty() && row < band.window_start;
    storeWindow(band);
    if (backwards) band.whole = true;
    hsize_t start = row, size = std::max(kColumnWindowRows, n);
    if (band.whole) {
        start = 0;
        size = band.rows;
    } else if (row > band.stored_rows) {
        // The rows skipped are zeros in the store, so that its rows before
        // the window are always the column's.
        storeZeros(band, row);
    }
    size = std::min(size, band.rows - start);
    // Filled whole: a large window is backed by memory in one request.
    band.column.reserve(static_cast<size_t>(size));
    populatePages(band.column.data(), static_cast<size_t>(size) * sizeof(float), std::size_t{1} << 20);
    band.column.assign(static_cast<size_t>(size), 0.0f);
    band.window_start = start;
    const hsize_t known = std::min(band.stored_rows, start + size);
    if (known > start)
        column_store.read(band.store_offset + static_cast<std::uint64_t>(band.open) * band.rows + start,
                          band.column.data(), static_cast<size_t>(known - start));
}

void H5OutputWriter::storeZeros(HistoryBand& band, hsize_t end) {
    if (end <= band.stored_rows) return;
    if (!band.room_written[static_cast<size_t>(band.open)]) {
        band.stored_rows = end;
        return;
    }
    const std::vector<float> zeros(static_cast<size_t>(std::min(kColumnWindowRows, end - band.stored_rows)), 0.0f);
    const std::uint64_t base = band.store_offset + static_cast<std::uint64_t>(band.open) * band.rows;
    for (hsize_t r = band.stored_rows; r < end; r += zeros.size())
        column_store.write(base + r, zeros.data(), static_cast<size_t>(std::min<hsize_t>(zeros.size(), end - r)));
    band.stored_rows = end;
}

void H5OutputWriter::storeWindow(HistoryBand& band) {
    if (band.column.empty()) return;
    char& written = band.room_written[static_cast<size_t>(band.open)];
    if (written || !allZeroBits(band.column.data(), band.column.size())) {
        column_store.write(band.store_offset + static_cast<std::uint64_t>(band.open) * band.rows + band.window_start,
                           band.column.data(), band.column.size());
        written = 1;
    }
    band.stored_rows = std::max<hsize_t>(band.stored_rows, band.window_start + band.column.size());
    band.column.clear();
}

void H5OutputWriter::storeColumn(HistoryBand& band) {
    if (band.open < 0) return;
    storeWindow(band);
    // The rows no block reached: zeros.
    storeZeros(band, band.rows);
    band.stored[static_cast<size_t>(band.open)] = 1;
    band.open = -1;
    decltype(band.column)().swap(band.column);
}

// The step whose values did not all come in (the memory ran out while they
// were formed or copied): it is not counted, and its time and its columns
// leave the histories, so that the file holds the steps before it alone and
// the next step, if any, takes its column.
void H5OutputWriter::dropUnfinishedStep() {
    if (current_step <= counted_steps) return;
    current_step -= 1;
    for (HistoryBand& band : bands) {
        const int keep = std::clamp(current_step - band.first_column, 0, band.columns);
        if (band.columns == keep) continue;
        if (band.open >= keep) {
            band.open = -1;
            decltype(band.column)().swap(band.column);
            band.stored_rows = 0;
            band.window_start = 0;
            band.whole = false;
        }
        for (int c = keep; c < band.columns; ++c) band.stored[static_cast<size_t>(c)] = 0;
        band.columns = keep;
        band.written = std::min(band.written, keep);
    }
    if (file_open && !dynamic_partition_enabled) setHistoryExtents(static_cast<hsize_t>(current_step));
}

int H5OutputWriter::flushDatasets() {
    beyond_owner_wanted = false;
    for (HistoryBand& band : bands) storeColumn(band);
    return 0;
}

const float* H5OutputWriter::bandRows(HistoryBand& band, int column, hsize_t r0, hsize_t n) {
    if (column == band.open) storeColumn(band);
    band_rows.resize(n);
    readBandRows(band, column, r0, n, band_rows.data());
    return band_rows.data();
}

void H5OutputWriter::readBandRows(const HistoryBand& band, int column, hsize_t r0, hsize_t n, float* out) {
    if (band.stored[static_cast<size_t>(column)] && band.room_written[static_cast<size_t>(column)])
        column_store.read(band.store_offset + static_cast<std::uint64_t>(column) * band.rows + r0, out, n);
    else
        std::fill(out, out + n, 0.0f);
}

template <class Fill>
void H5OutputWriter::writeWholeChunks(hid_t dataset, int level, int count, std::size_t values, Fill fill) {
    // A thread for every chunksPerThread chunks: each thread that takes
    // part keeps its own compressor (670 KB at level 5), the chunk and its
    // stream, 1.5 MB for chunks of 10,000 x 10 values, until the writes of
    // the step are done; the compression of a chunk takes about a
    // millisecond, so a thread that compressed fewer would hold more memory
    // than the time it saves is worth (on 16 threads, a quarter of the peak
    // of a 19,440-equation run went to them).
    const int threads = std::clamp(count / chunksPerThread, 1, parallel::threads());
    while (static_cast<int>(chunk_works.size()) < threads) chunk_works.push_back(std::make_unique<ChunkWork>());
    const std::size_t bytes = values * sizeof(float);
    // One chunk a call.
    parallel::inOrder(
        count,
        [&](int k, int thread) {
            ChunkWork& work = *chunk_works[static_cast<std::size_t>(thread)];
            work.chunk.resize(values);
            fill(k, work);
            work.stream = level < 0 ? nullptr : &work.compressor.compress(work.chunk.data(), bytes, static_cast<unsigned>(level));
        },
        [&](int, int thread) {
            ChunkWork& work = *chunk_works[static_cast<std::size_t>(thread)];
            if (work.stream == nullptr) {
                last_status = H5Dwrite_chunk(dataset, H5P_DEFAULT, 0, work.offset, bytes, work.chunk.data());
            } else if (work.stream->empty()) {
                // No compressor (out of memory): the chunk is stored as it
                // is, the deflate filter marked as skipped for it.
                last_status = H5Dwrite_chunk(dataset, H5P_DEFAULT, 1, work.offset, bytes, work.chunk.data());
            } else {
                last_status = H5Dwrite_chunk(dataset, H5P_DEFAULT, 0, work.offset, work.stream->size(),
                                             work.stream->data());
            }
            hdf5_check_error(last_status);
        },
        1, 2, threads);
}

int H5OutputWriter::StepOutput(hid_t dataset, const FloatList& values, int row, int n) {
    n = std::min(n, static_cast<int>(values.size()));
    if (n <= 0) return 0;
    int skipped = 0;
    if (float* column = bandColumn(dataset, row, n, skipped)) {
        const int infinite = firstInfinity(values.data() + skipped, n, column);
        if (infinite >= 0) noteBeyondFloatRange(dataset, static_cast<long long>(row) + infinite, false);
        return 0;
    }
    if (const int infinite = firstInfinity(values.data(), n); infinite >= 0)
        noteBeyondFloatRange(dataset, static_cast<long long>(row) + infinite, false);
    return columnWrite(dataset, values.data(), row, n, current_step - 1);
}

int H5OutputWriter::StepOutput(hid_t dataset, const Vector& values, int row, int n) {
    n = std::min(n, values.size());
    if (n <= 0) return 0;
    int skipped = 0;
    if (float* column = bandColumn(dataset, row, n, skipped)) {
        const int beyond = convertToFloats(values.getData() + skipped, column, n);
        if (beyond >= 0)
            noteBeyondFloatRange(dataset, static_cast<long long>(row) + beyond, false, values(skipped + beyond));
        return 0;
    }
    int beyond = -1;
    const FloatList& floats = toFloats(values, n, beyond);
    if (beyond >= 0) noteBeyondFloatRange(dataset, static_cast<long long>(row) + beyond, false, values(beyond));
    return columnWrite(dataset, floats.data(), row, n, current_step - 1);
}

void H5OutputWriter::noteBeyondFloatRange(hid_t dataset, long long row, bool iteration, double value) {
    if (beyond_range.noted || dataset <= 0) return;   // the first one is kept
    // The dataset's path: asked for once, only here.
    const ssize_t length = H5Iget_name(dataset, nullptr, 0);
    std::string name(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) H5Iget_name(dataset, name.data(), name.size() + 1);
    if (!name.empty() && name.front() == '/') name.erase(0, 1);
    noteBeyondFloatRange(name.empty() ? "a time history" : name, row,
                         iteration ? global_iteration_number - 1 : current_step - 1, iteration, value);
}

void H5OutputWriter::noteBeyondFloatRange(const std::string& dataset, long long row, int column, bool iteration,
                                          double value) {
    if (beyond_range.noted) return;   // the first one is kept
    beyond_range.noted = true;
    beyond_range.column = column;
    beyond_range.iteration = iteration;
    beyond_range.time = step_time;
    beyond_range.row = row;
    beyond_range.owner.clear();
    beyond_range.value = value;
    beyond_range.dataset = dataset;
    beyond_range_new = true;
    beyond_owner_wanted = true;
}

void H5OutputWriter::noteEigenBeyondFloatRange(const std::string& dataset, long long row, double value,
                                               std::string owner) {
    if (beyond_range.noted) return;   // the first one is kept
    noteBeyondFloatRange(dataset, row, -2, false, value);
    setBeyondFloatRangeOwner(std::move(owner));
}

int H5OutputWriter::setStepTime(double time) {
    const float stored = static_cast<float>(time);
    setTime(stored);
    step_time = time;
    if (std::isinf(stored) && !std::isinf(time)) noteBeyondFloatRange(id_time, current_step - 1, false, time);
    beyond_owner_wanted = false;
    return 0;
}

std::string H5OutputWriter::beyondFloatRangeText() const {
    if (!beyond_range.noted) return {};
    auto number = [](double x) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", x);
        return std::string(text);
    };
    std::string text = file_name + " holds values beyond single-precision range (the 32-bit floats of the file "
                                   "reach about 3.4e38) ";
    if (beyond_range.column == -1)
        text += "in its mesh";
    else if (beyond_range.column == -2)
        text += "in its eigen results";
    else
        text += std::string("from ") + (beyond_range.iteration ? "iteration " : "output step ") +
                std::to_string(beyond_range.column) + " (time " + number(beyond_range.time) + ") on";
    text += ": the first is in " + beyond_range.dataset + ", row " + std::to_string(beyond_range.row);
    if (!beyond_range.owner.empty()) text += " (" + beyond_range.owner + ")";
    text += std::isnan(beyond_range.value) ? ", stored as infinity; "
                                           : ", where " + number(beyond_range.value) + " is stored as infinity; ";
    if (beyond_range.column == -2) return text + "the eigen results are not usable";
    return text + (beyond_range.column == -1 ? "the file is not usable" : "those steps are not usable");
}

// The row of a tag read from its mesh index dataset.
int H5OutputWriter::readIndexEntry(hid_t dataset, int tag) {
    const hid_t filespace = H5Dget_space(dataset);
    const hsize_t start[1] = {static_cast<hsize_t>(tag)}, one[1] = {1};
    last_status = H5Sselect_hyperslab(filespace, H5S_SELECT_SET, start, nullptr, one, nullptr);
    if (last_status < 0) H5Sclose(filespace);
    hdf5_check_error(last_status);
    const hid_t memspace = H5Screate_simple(1, one, nullptr);
    int row = -1;
    H5Dread(dataset, H5T_NATIVE_INT, memspace, filespace, H5P_DEFAULT, &row);
    H5Sclose(memspace);
    H5Sclose(filespace);
    return row;
}

int H5OutputWriter::rowOfTag(hid_t index_dataset, int index_factor, int tag) {
    return index_factor * readIndexEntry(index_dataset, tag);
}

int H5OutputWriter::writeDisplacements(int node_tag, const Vector& values, int n) {
    if (n <= 0 || id_generalized_displacements <= 0) return 0;
    return StepOutput(id_generalized_displacements, values, rowOfTag(id_index_to_displacements, 1, node_tag), n);
}

int H5OutputWriter::writeAccelerations(int node_tag, const Vector& values, int n) {
    if (n <= 0 || id_generalized_accelerations <= 0) return 0;
    return StepOutput(id_generalized_accelerations, values, rowOfTag(id_index_to_displacements, 1, node_tag), n);
}

int H5OutputWriter::writeElementOutput(int element_tag, const FloatList& values, int n) {
    if (n <= 0 || id_element_outputs <= 0) return 0;
    return StepOutput(id_element_outputs, values, rowOfTag(id_index_to_element_outputs, 1, element_tag), n);
}

int H5OutputWriter::writeGaussOutput(int element_tag, const FloatList& values, int n) {
    if (n <= 0 || id_gauss_outputs <= 0) return 0;
    return StepOutput(id_gauss_outputs, values, rowOfTag(id_index_to_gauss_coordinates, 6, element_tag), n);
}

int H5OutputWriter::writeSupportReactions(int n, const FloatList& values) {
    if (n <= 0) return 0;
    return StepOutput(id_support_reactions, values, 0, n);
}

int H5OutputWriter::writeDummyDisplacements() {
    writeVariableLengthFloatArray(id_generalized_displacements, 1, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr);
    return 0;
}

int H5OutputWriter::writeDummyElementOutput() {
    writeVariableLengthFloatArray(id_element_outputs, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr);
    return 0;
}

// ---------------------------------------------------------------- iterations

int H5OutputWriter::writeIterationMesh() {
    if (file_id <= 0 || !file_open) return 0;
    if (iteration_columns > 0) return 0;   // already made in this file
    iteration_columns = 1000;
    const hsize_t columns = static_cast<hsize_t>(iteration_columns);
    // Unlimited along the iterations, so that a step of more than 1000
    // iterations extends the datasets.
    auto create = [&](const char* name, hsize_t rows) {
        const hsize_t dims[2] = {rows, columns};
        hsize_t maxdims[2] = {rows, columns};
        return createExtendibleFloatArray(file_id, 2, dims, maxdims, name, " ", 1);
    };
    id_iterative_displacements =
        create("Model/Nodes/Iterative_Generalized_Displacements", static_cast<hsize_t>(number_of_dofs));
    if (number_of_element_outputs > 0)
        id_iterative_element_outputs = create("Model/Elements/Iterative_Element_Outputs",
                                              static_cast<hsize_t>(number_of_element_outputs));
    if (number_of_gauss_points > 0)
        id_iterative_gauss_outputs = create("Model/Elements/Iterative_Gauss_Outputs",
                                            18 * static_cast<hsize_t>(number_of_gauss_points));
    return 0;
}

int H5OutputWriter::setGlobalIterationNo(int iteration) {
    std::cout << "Writing Iteration_No " << "[" << iteration << "]" << " ....................." << std::flush;
    global_iteration_number = iteration;
    if (iteration > iteration_columns && iteration_columns > 0) {
        iteration_columns = std::max(iteration, 2 * iteration_columns);
        const hsize_t columns = static_cast<hsize_t>(iteration_columns);
        setExtent(id_iterative_displacements, static_cast<hsize_t>(number_of_dofs), columns);
        if (id_iterative_element_outputs > 0)
            setExtent(id_iterative_element_outputs, static_cast<hsize_t>(number_of_element_outputs), columns);
        if (id_iterative_gauss_outputs > 0)
            setExtent(id_iterative_gauss_outputs, 18 * static_cast<hsize_t>(number_of_gauss_points), columns);
    }
    writeIntAt(id_number_of_iterations, global_iteration_number);
    return 0;
}

int H5OutputWriter::IterationOutput(hid_t dataset, const FloatList& values, int row, int n) {
    n = std::min(n, static_cast<int>(values.size()));
    if (n > 0 && dataset > 0)
        if (const int infinite = firstInfinity(values.data(), n); infinite >= 0)
            noteBeyondFloatRange(dataset, static_cast<long long>(row) + infinite, true);
    return columnWrite(dataset, values.data(), row, n, global_iteration_number - 1);
}

int H5OutputWriter::IterationOutput(hid_t dataset, const Vector& values, int row, int n) {
    int beyond = -1;
    const FloatList& floats = toFloats(values, std::min(n, values.size()), beyond);
    if (beyond >= 0 && dataset > 0)
        noteBeyondFloatRange(dataset, static_cast<long long>(row) + beyond, true, values(beyond));
    return columnWrite(dataset, floats.data(), row, static_cast<int>(floats.size()), global_iteration_number - 1);
}

int H5OutputWriter::writeTrialDisplacements(int node_tag, const Vector& values, int n) {
    if (n <= 0 || id_iterative_displacements <= 0) return 0;
    return IterationOutput(id_iterative_displacements, values, rowOfTag(id_index_to_displacements, 1, node_tag), n);
}

int H5OutputWriter::writeTrialElementOutput(int element_tag, const FloatList& values, int n) {
    if (n <= 0 || id_iterative_element_outputs <= 0) return 0;
    return IterationOutput(id_iterative_element_outputs, values,
                           rowOfTag(id_index_to_element_outputs, 1, element_tag), n);
}

int H5OutputWriter::writeTrialGaussOutput(int element_tag, const FloatList& values, int n) {
    if (n <= 0 || id_iterative_gauss_outputs <= 0) return 0;
    return IterationOutput(id_iterative_gauss_outputs, values,
                           rowOfTag(id_index_to_gauss_coordinates, 6, element_tag), n);
}

// ---------------------------------------------------------------- eigen results

int H5OutputWriter::writeEigenModes(const float* data, int row, int d) {
    prepareEigenDatasets();
    const int n = number_of_eigen_modes;
    if (d <= 0 || n <= 0 || id_eigen_modes <= 0) return 0;
    // Every mode of every DOF at once (as the model writes them): the
    // dataset's chunks are made here and written whole, column 0 left at its
    // fill value 0.
    const hsize_t rows = static_cast<hsize_t>(number_of_dofs);
    if (row == 0 && static_cast<hsize_t>(d) == rows &&
        writeAsWholeChunks(id_eigen_modes, data, rows, static_cast<hsize_t>(n) + 1, static_cast<hsize_t>(n), 1)) {
        releaseChunkWorks();
        return 0;
    }
    const hsize_t memdims[2] = {static_cast<hsize_t>(d), static_cast<hsize_t>(n)};
    const hsize_t start[2] = {static_cast<hsize_t>(row), 1};
    const hsize_t one[2] = {1, 1};
    writeConstantLengthFloatMatrix(id_eigen_modes, 2, nullptr, memdims, start, one, memdims, one, data);
    return 0;
}

bool H5OutputWriter::writeAsWholeChunks(hid_t dataset, const float* data, hsize_t rows, hsize_t columns,
                                        hsize_t data_columns, hsize_t first_column) {
    const hsize_t chunk_rows = std::min<hsize_t>(rows, 10000), chunk_columns = std::min<hsize_t>(columns, 10);
    if (rows == 0 || columns == 0) return false;
    const int level = wholeChunkLevel(dataset, chunk_rows, chunk_columns);
    if (level < -1) return false;
    const hsize_t last_column = first_column + data_columns;
    const hsize_t row_chunks = (rows + chunk_rows - 1) / chunk_rows;
    const hsize_t column_chunks = (columns + chunk_columns - 1) / chunk_columns;
    writeWholeChunks(dataset, level, static_cast<int>(row_chunks * column_chunks), chunk_rows * chunk_columns,
                     [&](int k, ChunkWork& work) {
                         const hsize_t r0 = static_cast<hsize_t>(k) / column_chunks * chunk_rows;
                         const hsize_t c0 = static_cast<hsize_t>(k) % column_chunks * chunk_columns;
                         FloatList& chunk = work.chunk;
                         std::fill(chunk.begin(), chunk.end(), 0.0f);
                         const hsize_t c_begin = std::max(c0, first_column);
                         const hsize_t c_end = std::min(c0 + chunk_columns, last_column);
                         for (hsize_t i = 0; i < std::min(chunk_rows, rows - r0); ++i)
                             for (hsize_t j = c_begin; j < c_end; ++j)
                                 chunk[i * chunk_columns + (j - c0)] = data[(r0 + i) * data_columns + (j - first_column)];
                         work.offset[0] = r0;
                         work.offset[1] = c0;
                     });
    return true;
}

int H5OutputWriter::writeEigen_Value_Frequency_Period(const FloatList& values, const FloatList& periods,
                                                      const FloatList& frequencies) {
    prepareEigenDatasets();
    const hsize_t start[1] = {1}, one[1] = {1};
    auto write = [&](hid_t dataset, const FloatList& list) {
        if (dataset <= 0) return;
        const hsize_t count[1] = {list.size()};
        writeConstantLengthFloatArray(dataset, 1, nullptr, count, start, one, count, one, list.data());
    };
    write(id_eigen_values, values);
    write(id_eigen_frequencies, frequencies);
    write(id_eigen_periods, periods);
    return 0;
}

// ---------------------------------------------------------------- named groups

int H5OutputWriter::writePhysicalGroupData(std::string kind, std::string name, const std::vector<int>& tags,
                                           int count) {
    if (file_id <= 0 || !file_open || count <= 0) return 0;
    std::string path;
    if (kind == "Node")
        path = "Model/Physical_Groups/Physical_Node_Groups/";
    else if (kind == "Element")
        path = "Model/Physical_Groups/Physical_Element_Groups/";
    else
        return 0;
    if (!Physical_Group_Container::isValidName(name)) {
        std::cerr << "H5OutputWriter::writePhysicalGroupData() - the group name \"" << name
                  << "\" cannot name a dataset; the group is not written.\n";
        return -1;
    }
    count = std::min(count, static_cast<int>(tags.size()));
    const hsize_t dims[1] = {static_cast<hsize_t>(count)};
    const hid_t dataset = createConstantLengthIntegerArray(file_id, 1, dims, dims, path + name, " ");
    const hsize_t start[1] = {0}, one[1] = {1};
    writeConstantLengthIntegerArray(dataset, 1, dims, dims, start, one, dims, one, tags.data());
    H5Dclose(dataset);
    return 0;
}

// ---------------------------------------------------------------- history bands

namespace {

// Writers whose files must be completed when the process exits (also through
// the HDF5 error check): their gathered columns written and the file closed
// while the library is still up, so that nothing later touches a file the
// library has already closed. The list is never destroyed: a writer owned by
// an object of static lifetime made before the list (the model container) is
// destroyed at exit after the list would be, and still takes itself off it.
std::vector<H5OutputWriter*>& liveWriters() {
    static auto* writers = new std::vector<H5OutputWriter*>;
    return *writers;
}

// A file that cannot be completed then is closed readable as its last flush
// left it (finalize says so), and the process ends with status 1 (or the
// number of the signal that ended the run) instead of aborting.
void finalizeLiveWriters() {
    H5OutputWriter::process_exiting = true;
    bool failed = false;
    for (H5OutputWriter* writer : liveWriters()) {
        try {
            writer->finalize();
        } catch (...) {
            failed = true;
        }
    }
    if (failed) {
        std::cout.flush();
        std::cerr.flush();
        std::quick_exit(stop_request::pending != 0 ? static_cast<int>(stop_request::pending) : 1);
    }
}

}  // namespace

double H5OutputWriter::flush_interval_seconds = 60.0;

// The library's checksum of its own metadata blocks (it is not in the public
// headers, but the library exports it).
extern "C" uint32_t H5_checksum_metadata(const void* data, size_t len, uint32_t initval);

namespace {

// Rewrites the superblock (versions 2 and 3) at the start of an open file
// descriptor: its end of file becomes `end` and, when asked, the mark of a
// file open for writing is taken off. The superblock: signature (8 bytes),
// version, size of offsets O, size of lengths, consistency flags, four
// addresses of O bytes (the end of file the third), then the checksum of
// all that. False when it is not such a file or cannot be changed.
bool rewriteSuperblock(int fd, std::uint64_t end, bool clear_mark) {
    const stop_request::FileWork work;
    static const unsigned char signature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
    unsigned char block[12 + 4 * 8 + 4];
    if (::pread(fd, block, 12, 0) != 12 || std::memcmp(block, signature, 8) != 0 || block[8] < 2 ||
        (block[9] != 4 && block[9] != 8))
        return false;
    const size_t O = block[9];
    const size_t covered = 12 + 4 * O;
    if (::pread(fd, block, covered + 4, 0) != static_cast<ssize_t>(covered + 4)) return false;
    if (clear_mark) block[11] = 0;
    for (size_t i = 0; i < O; ++i) block[12 + 2 * O + i] = static_cast<unsigned char>(end >> (8 * i));
    const uint32_t sum = H5_checksum_metadata(block, covered, 0);
    for (int i = 0; i < 4; ++i) block[covered + static_cast<size_t>(i)] = static_cast<unsigned char>(sum >> (8 * i));
    return ::pwrite(fd, block, covered + 4, 0) == static_cast<ssize_t>(covered + 4);
}

}  // namespace

int H5OutputWriter::markedOpenOnDisk(const char* path) {
    static const unsigned char signature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    unsigned char block[12];
    const bool read = ::pread(fd, block, sizeof block, 0) == static_cast<ssize_t>(sizeof block);
    ::close(fd);
    if (!read || std::memcmp(block, signature, 8) != 0 || block[8] < 2) return -1;
    return block[11] != 0 ? 1 : 0;
}

bool H5OutputWriter::clearOpenForWritingMark(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0) return false;
    // The end of file stored by the last flush may lie before data written
    // since (which the datasets may already point to), or, after a flush that
    // failed half way, past what reached the disk: the file ends where its
    // data ends.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const bool done = size > 0 && rewriteSuperblock(fd, static_cast<std::uint64_t>(size), true);
    return ::close(fd) == 0 && done;
}

// The library writes the superblock, which holds the file's end, after the
// metadata of a flush: until then the superblock on disk gives the end of the
// previous flush, and metadata already written may point past it, to chunks
// that a reader (h5clear -s cuts the file at that end) would not find, had
// the run been killed in between. Before the flush the superblock on disk
// is given the end of the room taken for it, which holds everything the
// flush may point to.
void H5OutputWriter::extendSuperblockOverFlushRoom() {
    void* handle = nullptr;
    hsize_t allocated = 0;
    if (H5Fget_vfd_handle(file_id, H5P_DEFAULT, &handle) < 0 || handle == nullptr ||
        H5Fget_filesize(file_id, &allocated) < 0)
        return;
    const int fd = *static_cast<int*>(handle);
    struct stat st{};
    if (::fstat(fd, &st) != 0) return;
    // Room allocated in the file but not written yet (where the disk could
    // not be asked for it) is made part of the file first.
    if (static_cast<hsize_t>(st.st_size) < allocated && ::ftruncate(fd, static_cast<off_t>(allocated)) != 0) return;
    rewriteSuperblock(fd, std::max<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), allocated), false);
}

// The room a flush may take in the file: the chunks of the bands whose
// values went through the library's chunk cache (whole: a chunk written
// again takes new room, deflate a few bytes over its values), and the
// metadata that grows with the bands (chunk indexes; extents, the times and
// the step count). The bands' chunks written whole went to the file already.
std::uint64_t H5OutputWriter::flushRoom() const {
    std::uint64_t bytes = 16 * 1024;
    for (const HistoryBand& band : bands) {
        const std::uint64_t rowChunks = band.chunk_rows > 0 ? (band.rows + band.chunk_rows - 1) / band.chunk_rows : 1;
        // A chunk index's new block may be as large as the index so far.
        const std::uint64_t chunksSoFar = rowChunks * (static_cast<std::uint64_t>(current_step) / band.width + 1);
        bytes += 2 * 1024 + 64 * (rowChunks + chunksSoFar);
        if (band.cached) {
            const std::uint64_t values = static_cast<std::uint64_t>(band.rows) * static_cast<std::uint64_t>(band.width);
            bytes += values * sizeof(float) + values * sizeof(float) / 64 + 64 * rowChunks;
        }
    }
    return bytes;
}

// A flush writes what the library holds: the chunks in its cache (the
// times', those of hyperslab writes) and then its metadata, in place (the
// datasets' extents) and in new room (chunk indexes). A write that fails in
// the middle on a full disk (or over a quota, or past a file size limit)
// would leave a file whose datasets tell different step counts, since the
// library writes the metadata after a raw write failed. The room the flush
// needs is therefore taken from the disk before it starts; a disk that
// cannot give it stops the run with the file as the last flush left it (the
// chunks written whole since then lie past its end, which the library
// truncates to what it uses at each flush).
void H5OutputWriter::reserveFlushRoom() {
    if (!file_open || file_id <= 0) return;
    const stop_request::FileWork work;
    if (reserveFileRoom(file_id, static_cast<double>(flushRoom()))) {
        for (HistoryBand& band : bands) band.cached = false;
        extendSuperblockOverFlushRoom();
        return;
    }
    const int why = errno;
    H5Eclear2(H5E_DEFAULT);
    errno = why;
    hdf5_check_error(-1);
}

void H5OutputWriter::flush() {
    if (!file_open) return;
    flushBands();
    reserveFlushRoom();
    for (HistoryBand& band : bands) hdf5_check_error(H5Dflush(band.dataset));
    flushFile();
}

// The step count counts the steps that a flush has put on disk: it is raised
// only after the flush, and flushed on its own, so that a file left by a run
// killed at any moment holds every step its count tells of, and one left
// after a failed write holds as many as it tells of.
void H5OutputWriter::flushFile() {
    if (!file_open) return;
    last_status = H5Fflush(file_id, H5F_SCOPE_LOCAL);
    hdf5_check_error(last_status);
    // A guard found ended at this flush is noted in the file at once.
    if (noteUnguardedFile()) {
        last_status = H5Fflush(file_id, H5F_SCOPE_LOCAL);
        hdf5_check_error(last_status);
    }
    if (counted_steps != current_step) {
        writeIntAt(id_number_of_time_steps, current_step);
        last_status = H5Fflush(file_id, H5F_SCOPE_LOCAL);
        hdf5_check_error(last_status);
        counted_steps = current_step;
    }
    last_flush = std::chrono::steady_clock::now();
}

std::vector<std::string> H5OutputWriter::openFileNames() {
    std::vector<std::string> names;
    for (H5OutputWriter* writer : liveWriters())
        if (writer->file_open) names.push_back(writer->file_name);
    return names;
}

void H5OutputWriter::eachOpenFile(void (*each)(const char* name, void* data), void* data) {
    for (H5OutputWriter* writer : liveWriters())
        if (writer->file_open || writer->file_closing)
            each(writer->writing_name.empty() ? writer->file_name.c_str() : writer->writing_name.c_str(), data);
}

void H5OutputWriter::closeFilesOnlyOnce() { H5dont_atexit(); }

void H5OutputWriter::completeOpenFiles() { finalizeLiveWriters(); }

void H5OutputWriter::closeFilesAfterFailure(std::vector<std::string>& kept, std::vector<std::string>& removed) {
    for (H5OutputWriter* writer : liveWriters()) {
        if (!writer->file_open) continue;
        (writer->closeAfterFailure() ? kept : removed).push_back(writer->file_name);
    }
}

void H5OutputWriter::closeFilesAfterFailure() {
    for (H5OutputWriter* writer : liveWriters())
        if (writer->file_open) writer->closeAfterFailure();
}

// Leaves the file as its last flush wrote it: nothing more is written into
// it (closing it would write the library's cached state, which the failure
// has left incomplete), and the mark of a file open for writing is taken
// off, so that it opens in any HDF5 reader.
bool H5OutputWriter::closeAfterFailure() {
    if (!file_open) return true;
    file_open = false;
    forgetDatasetHandles();
    if (!writing_name.empty()) {
        // The mesh is not on disk: what was written cannot be read. (Removed
        // without taking memory: the failure may be the memory's.)
        ::unlink(writing_name.c_str());
        writing_name.clear();
        return false;
    }
    if (!clearOpenForWritingMark(file_name))
        std::cerr << "The file may need \"h5clear -s " << file_name << "\" before it can be opened." << std::endl;
    return true;
}

void H5OutputWriter::completeFileAtExit() {
    if (liveWriters().empty()) std::atexit(finalizeLiveWriters);
    if (std::find(liveWriters().begin(), liveWriters().end(), this) == liveWriters().end())
        liveWriters().push_back(this);
}

H5OutputWriter::~H5OutputWriter() {
    auto& writers = liveWriters();
    writers.erase(std::remove(writers.begin(), writers.end(), this), writers.end());
}

void H5OutputWriter::registerBand(hid_t dataset, hsize_t rows, int width) {
    if (dataset <= 0) return;
    HistoryBand band;
    band.dataset = dataset;
    band.rows = rows;
    band.width = std::max(width, 1);
    band.first_column = current_step / band.width * band.width;
    band.stored.assign(static_cast<size_t>(band.width), 0);
    band.room_written.assign(static_cast<size_t>(band.width), 0);
    // The band's room in the column store, after the bands before it.
    if (column_store_size == 0) {
        const std::string::size_type slash = file_name.rfind('/');
        column_store.open(slash == std::string::npos ? "." : file_name.substr(0, slash + 1));
    }
    band.store_offset = column_store_size;
    column_store_size += rows * static_cast<hsize_t>(band.width);
    // Chunks of whole bands (rows x width) can be made here and written whole.
    band.chunk_rows = std::min<hsize_t>(rows, 10000);
    band.direct_level = wholeChunkLevel(dataset, band.chunk_rows, static_cast<hsize_t>(band.width));
    bands.push_back(std::move(band));
}

int H5OutputWriter::wholeChunkLevel(hid_t dataset, hsize_t chunk_rows, hsize_t chunk_columns) {
    const hid_t dcpl = H5Dget_create_plist(dataset);
    if (dcpl < 0) return -2;
    int level = -2;
    hsize_t chunk[2] = {0, 0};
    const int rank = H5Pget_layout(dcpl) == H5D_CHUNKED ? H5Pget_chunk(dcpl, 2, chunk) : -1;
    // A dataset of rank 1 is a single column.
    if (rank == 1) chunk[1] = 1;
    if ((rank == 1 || rank == 2) && chunk[0] == chunk_rows && chunk[1] == chunk_columns) {
        const int filters = H5Pget_nfilters(dcpl);
        unsigned flags = 0, values[4] = {0, 0, 0, 0};
        size_t count = 4;
        if (filters == 0)
            level = -1;
        else if (filters == 1 &&
                 H5Pget_filter2(dcpl, 0, &flags, &count, values, 0, nullptr, nullptr) == H5Z_FILTER_DEFLATE &&
                 count >= 1)
            level = static_cast<int>(std::min(values[0], 9u));
    }
    H5Pclose(dcpl);
    return level;
}

H5OutputWriter::HistoryBand* H5OutputWriter::bandOf(hid_t dataset) {
    for (HistoryBand& band : bands)
        if (band.dataset == dataset) return &band;
    return nullptr;
}

// Writes the band's columns not yet in the file, one block per chunk of
// rows: the band holds each column contiguously; the block is turned into
// the file's row order on the way. A band that the steps have left starts
// again at the chunk boundary of the current step; otherwise (a flush in the
// middle of a band) it keeps gathering in place.
void H5OutputWriter::writeBand(HistoryBand& band) {
    const int pending = band.columns - band.written;
    if (pending > 0 && band.rows > 0 && band.direct_level >= -1 && band.first_column < band.foreign_from) {
        // Whole chunks, every column of the band in them (those written at an
        // earlier flush again) and zeros, the fill value, past the last.
        const int width = band.width;
        // Every column stored first, so the chunks read the store alone.
        if (band.open >= 0 && band.open < band.columns) storeColumn(band);
        const hsize_t chunks = (band.rows + band.chunk_rows - 1) / band.chunk_rows;
        writeWholeChunks(band.dataset, band.direct_level, static_cast<int>(chunks),
                         band.chunk_rows * static_cast<size_t>(width), [&](int k, ChunkWork& work) {
                             const hsize_t r0 = static_cast<hsize_t>(k) * band.chunk_rows;
                             const hsize_t nr = std::min(band.chunk_rows, band.rows - r0);
                             FloatList& chunk = work.chunk;
                             std::fill(chunk.begin(), chunk.end(), 0.0f);
                             work.rows.resize(nr);
                             for (int c = 0; c < band.columns; ++c) {
                                 readBandRows(band, c, r0, nr, work.rows.data());
                                 for (hsize_t i = 0; i < nr; ++i) chunk[i * width + c] = work.rows[i];
                             }
                             work.offset[0] = r0;
                             work.offset[1] = static_cast<hsize_t>(band.first_column);
                         });
        band.written = band.columns;
    } else if (pending > 0 && band.rows > 0) {
        band.cached = true;
        const hsize_t block_rows = std::min<hsize_t>(band.rows, 10000);
        FloatList& block = band_scratch;
        block.resize(block_rows * static_cast<size_t>(pending));
        for (hsize_t r0 = 0; r0 < band.rows; r0 += block_rows) {
            const hsize_t nr = std::min(block_rows, band.rows - r0);
            for (int c = 0; c < pending; ++c) {
                const float* src = bandRows(band, band.written + c, r0, nr);
                for (hsize_t i = 0; i < nr; ++i) block[i * pending + c] = src[i];
            }
            const hsize_t memdims[2] = {nr, static_cast<hsize_t>(pending)};
            const hsize_t start[2] = {r0, static_cast<hsize_t>(band.first_column + band.written)};
            const hsize_t one[2] = {1, 1};
            writeConstantLengthFloatMatrix(band.dataset, 2, nullptr, memdims, start, one, memdims, one, block.data());
        }
        band.written = band.columns;
    }
    if (current_step >= band.first_column + band.width) {
        // The band's room in the store serves the next band.
        band.open = -1;
        decltype(band.column)().swap(band.column);
        std::fill(band.stored.begin(), band.stored.end(), 0);
        band.first_column = current_step / band.width * band.width;
        band.columns = band.written = 0;
    }
}

void H5OutputWriter::flushBands() {
    if (!file_open) return;
    for (HistoryBand& band : bands) writeBand(band);
    releaseChunkWorks();
}
