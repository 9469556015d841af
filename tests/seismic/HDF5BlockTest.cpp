// Blocks of a two-dimensional dataset read back by position, and the
// reasons a block is refused.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "seismic/HDF5Block.h"

namespace {

// "values": 10 x 4 doubles 10 r + c; "counts": 10 x 4 ints 100 + 10 r + c;
// "cube": 2 x 2 x 2 doubles; "group" a group, "type" a named datatype.
class HDF5Block : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        file = path("results.h5");
        const hid_t id = H5Fcreate(file.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
        // Forty elements fill the 10 x 4 extent given to write(), which has no length to check the
        // buffers against.
        std::vector<double> values(40);
        std::vector<int> counts(40);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 4; ++c) {
                // Row-major order, as HDF5 stores a C array: row 2, column 3 sits at index 11 and
                // holds 23, so a value tells its own position and a swapped row and column shows.
                values[4 * r + c] = 10.0 * r + c;
                counts[4 * r + c] = 100 + 10 * r + c;
            }
        write(id, "values", H5T_NATIVE_DOUBLE, {10, 4}, values.data());
        write(id, "counts", H5T_NATIVE_INT, {10, 4}, counts.data());
        const double cube[8] = {};
        // The zeros are never compared; the dataset is there for its three dimensions.
        write(id, "cube", H5T_NATIVE_DOUBLE, {2, 2, 2}, cube);
        // A group and a named datatype where a dataset would be.
        H5Gclose(H5Gcreate2(id, "group", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
        // A predefined HDF5 type is immutable and cannot be committed, so a copy is.
        const hid_t type = H5Tcopy(H5T_NATIVE_DOUBLE);
        H5Tcommit2(id, "type", type, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        H5Tclose(type);
        // The group, type, dataset and dataspace ids are closed by now; one left open would keep
        // the file open past this call under the default access properties.
        H5Fclose(id);
    }

    // The one type describes both the stored elements and the memory behind data, so writing
    // converts nothing. The length of dims is the rank.
    static void write(hid_t id, const char* name, hid_t type, std::vector<hsize_t> dims, const void* data) {
        const hid_t space = H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
        const hid_t set = H5Dcreate2(id, name, type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        // H5S_ALL on both sides writes the whole extent, so data must hold the product of dims
        // elements.
        H5Dwrite(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, data);
        H5Dclose(set);
        H5Sclose(space);
    }

    std::string file;
};

}  // namespace

TEST_F(HDF5Block, BlocksComeRowAfterRow) {
    struct Case {
        int startRow, startColumn, rows, columns;
        int expectedRows, expectedColumns;
    };
    const Case cases[] = {
        {2, 0, 3, -1, 3, 4},   // rows 2 to 4, every column
        {0, 0, -1, -1, 10, 4}, // the whole dataset
        {7, 1, 2, 2, 2, 2},    // an inner block
        {9, 3, 1, 1, 1, 1},    // the last value
        {4, 0, 0, 4, 0, 4},    // no row: no value
    };
    for (const Case& k : cases) {
        const std::vector<double> block =
            read_partial_2Darraydouble_from_hdf5(file, "values", k.startRow, k.startColumn, k.rows, k.columns);
        // Fatal, because the loops below index block by the expected shape. For the case of no
        // rows this is the whole check.
        ASSERT_EQ(block.size(), static_cast<std::size_t>(k.expectedRows * k.expectedColumns));
        for (int r = 0; r < k.expectedRows; ++r)
            for (int c = 0; c < k.expectedColumns; ++c)
                EXPECT_EQ(block[r * k.expectedColumns + c], 10.0 * (k.startRow + r) + k.startColumn + c)
                    << "block at " << k.startRow << ", " << k.startColumn << ": row " << r << " column " << c;
    }
}

TEST_F(HDF5Block, IntegersComeAsDoubles) {
    const std::vector<double> block = read_partial_2Darraydouble_from_hdf5(file, "counts", 3, 2, 2, 2);
    // Row 3, column 2 holds 100 + 30 + 2 = 132.
    EXPECT_EQ(block, (std::vector<double>{132.0, 133.0, 142.0, 143.0}));
}

// Each refusal reaches the caller as an exception that says why; the process
// goes on.
TEST_F(HDF5Block, RefusalsReachTheCaller) {
    struct Case {
        std::string file, dataset;
        int startRow, startColumn, rows, columns;
        const char* reason;
    };
    // A count of -1 stands for the full extent, not for what remains: from row 2 it asks for 10
    // rows and is refused. Columns 2 to 4 likewise pass the last column, 3.
    const Case cases[] = {
        {file, "values", 2, 0, -1, 4, "does not lie inside the dataset's 10 x 4"},
        {file, "values", 0, 2, 3, 3, "does not lie inside"},
        {file, "values", 0, 0, -2, 3, "a count of -2"},
        {file, "values", -1, 0, 2, 2, "cannot start before"},
        {file, "Model/Nodes/Generalized_Displacements", 0, 0, 1, 1, "there is no such dataset"},
        {file, "cube", 0, 0, 1, 1, "rank 3"},
        {file, "group", 0, 0, 1, 1, "it is held as a group, not as a dataset: the file is damaged"},
        {file, "type", 0, 0, 1, 1, "it is held as a named datatype (a type kept under a name), not as a dataset"},
        {path("absent.h5"), "values", 0, 0, 1, 1, "cannot be opened"},
    };
    for (const Case& k : cases) {
        try {
            read_partial_2Darraydouble_from_hdf5(k.file, k.dataset, k.startRow, k.startColumn, k.rows, k.columns);
            // Reached when nothing was thrown; the failure is not fatal, so the remaining cases
            // still run. An exception of another type would leave the loop.
            ADD_FAILURE() << k.reason << ": no refusal";
        } catch (const HDF5BlockError& e) {
            EXPECT_NE(std::string(e.what()).find(k.reason), std::string::npos) << e.what();
        }
    }
}
