#ifndef VESK_SEISMIC_HDF5BLOCK_H
#define VESK_SEISMIC_HDF5BLOCK_H

// Reading a rectangular block of a two-dimensional HDF5 dataset, as the
// sensitivity analysis reads the rows of one node from a result file.
#include <stdexcept>
#include <string>
#include <vector>

// Why a block could not be read; the caller prints it and fails.
class HDF5BlockError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Rows start_row .. start_row + row_count - 1 and columns start_column ..
// start_column + column_count - 1 of the dataset, converted to doubles, row
// after row. A count of -1 stands for the dataset's whole extent in that
// dimension (not reduced by the start); a count of 0 gives no values.
// Throws HDF5BlockError for a file or dataset that cannot be opened, a
// dataset whose rank is not 2, a count below -1, a negative start, a block
// that does not lie inside the dataset, more values than an int counts, or a
// failed read. The file is only read.
std::vector<double> read_partial_2Darraydouble_from_hdf5(std::string file_name, std::string dataset_name,
                                                         int start_row, int start_column, int row_count,
                                                         int column_count);

#endif
