/*
 * Reads a rectangular block of a rank-2 HDF5 dataset into a vector of doubles, row after row, and
 * throws HDF5BlockError with a reason when it cannot. The arguments are checked first, then the
 * file, the dataset, its rank and the block's bounds, so the first obstacle met is the one
 * reported. Memory for the values is taken after those checks; the hyperslab selection and the
 * read come last.
 */
#include "seismic/HDF5Block.h"

#include <hdf5.h>

#include <limits>

#include "domain/HDF5Handle.h"
#include "domain/HDF5Storage.h"
#include "numerics/TextFile.h"

namespace {

// Does not return, so the code after a failed check may rely on what was checked.
[[noreturn]] void refuse(const std::string& file, const std::string& dataset, const std::string& why)
{
    throw HDF5BlockError("read_partial_2Darraydouble_from_hdf5: dataset \"" + dataset + "\" of \"" + file +
                         "\": " + why);
}

}  // namespace

std::vector<double> read_partial_2Darraydouble_from_hdf5(std::string file_name, std::string dataset_name,
                                                         int start_row, int start_column, int row_count,
                                                         int column_count)
{
    if (row_count < -1 || column_count < -1)
        refuse(file_name, dataset_name,
               "a count of " + std::to_string(row_count < -1 ? row_count : column_count) +
                   " rows or columns; a count is 0 or more, or -1 for the whole extent");
    if (start_row < 0 || start_column < 0)
        refuse(file_name, dataset_name, "a block cannot start before the first row or column");

    QuietHDF5 quiet;
    HDF5Handle file(openHdf5File(file_name.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    if (!file.valid()) {
        // A folder, a device, a FIFO or a file the user may not read is
        // named as such.
        const std::string why = text_file::whyUnreadable(file_name);
        refuse(file_name, dataset_name, why.empty() ? "the file cannot be opened as an HDF5 file" : why);
    }
    const LinkState there = linkState(file, dataset_name.c_str());
    if (there == LinkState::unreadable)
        refuse(file_name, dataset_name, "its list of datasets cannot be read where it would name it: the file is damaged");
    HDF5Handle dataset(there == LinkState::present ? hdf5_storage::openDataset(file, dataset_name.c_str(), nullptr, H5P_DEFAULT,
                                                                             hdf5_storage::OtherFiles::followed)
                                                   : H5I_INVALID_HID,
                       H5Dclose);
    if (!dataset.valid()) {
        if (there == LinkState::absent)
            refuse(file_name, dataset_name, "there is no such dataset");
        // (A group or a named datatype where the dataset stands is said so.)
        const std::string kind = hdf5_storage::notADataset(file, dataset_name.c_str());
        refuse(file_name, dataset_name, kind.empty() ? "the dataset cannot be opened: the file is damaged" : "it " + kind);
    }
    HDF5Handle space(H5Dget_space(dataset), H5Sclose);
    // A dataspace that cannot be had gives rank -1, which the rank test refuses too. The array
    // extent has room for two numbers, so it may be filled only after that test has passed.
    const int rank = space.valid() ? H5Sget_simple_extent_ndims(space) : -1;
    if (rank != 2)
        refuse(file_name, dataset_name, "the dataset has rank " + std::to_string(rank) + "; a block is read from rank 2");
    hsize_t extent[2] = {0, 0};
    H5Sget_simple_extent_dims(space, extent, nullptr);
    if (const std::string why = hdf5_storage::fault(dataset); !why.empty())
        refuse(file_name, dataset_name, "the dataset " + why);

    const hsize_t rows = row_count == -1 ? extent[0] : static_cast<hsize_t>(row_count);
    const hsize_t columns = column_count == -1 ? extent[1] : static_cast<hsize_t>(column_count);
    // A start equal to the extent passes with a count of 0, since 10 + 0 does not exceed 10 rows.
    // As -1 takes the full extent, it fits from start 0 alone: on 10 rows, start 2 with -1 asks
    // for 2 + 10 > 10 and is refused.
    if (static_cast<hsize_t>(start_row) + rows > extent[0] || static_cast<hsize_t>(start_column) + columns > extent[1])
        refuse(file_name, dataset_name,
               "the block of " + std::to_string(rows) + " x " + std::to_string(columns) + " values at row " +
                   std::to_string(start_row) + ", column " + std::to_string(start_column) +
                   " does not lie inside the dataset's " + std::to_string(extent[0]) + " x " +
                   std::to_string(extent[1]));
    // Dividing instead of multiplying keeps the test itself from overflowing, and rows != 0 guards
    // the division. For 50000 rows the limit is 2147483647 / 50000 = 42949 columns, so 50000 x
    // 50000 is refused before memory is asked for.
    if (rows != 0 && columns > static_cast<hsize_t>(std::numeric_limits<int>::max()) / rows)
        refuse(file_name, dataset_name, "the block holds more values than can be counted");

    const hsize_t n = rows * columns;
    std::vector<double> values(n, 0.0);
    // An empty block ends here as a success, without a selection or a read.
    if (n == 0)
        return values;
    const hsize_t start[2] = {static_cast<hsize_t>(start_row), static_cast<hsize_t>(start_column)};
    const hsize_t count[2] = {rows, columns};
    // The values land in one flat run of n. HDF5 fills it in the row-major order of the selection,
    // so value (r, c) of the block stands at r * columns + c.
    HDF5Handle memory(H5Screate_simple(1, &n, nullptr), H5Sclose);
    hdf5_storage::Reading reading(dataset);
    if (!memory.valid() || H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, count, nullptr) < 0 ||
        H5Dread(dataset, H5T_NATIVE_DOUBLE, memory, space, H5P_DEFAULT, values.data()) < 0) {
        // A chunk damaged on disk is refused by its checksum, or as it is
        // expanded: say so.
        const std::string reason = reading.reason();
        refuse(file_name, dataset_name,
               "the values cannot be read as numbers" + (reason.empty() ? std::string() : " (" + reason + ")"));
    }
    return values;
}
