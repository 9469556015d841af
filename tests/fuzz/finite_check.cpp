// finite_check [--whole] FILE...: reads every floating-point dataset of each
// HDF5 file and names the first value that is not finite. Exit status 0 when
// every value of every file is finite, 1 when one is not, 2 when a file does
// not open or a dataset cannot be read. With --whole every dataset of any
// type is read whole, past a value that is not finite too, so that status 2
// tells of any dataset that does not read. The fuzz harness runs it on the
// result files of every run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <hdf5.h>

namespace {

struct Visit
{
    const char* file;
    bool whole = false;
    int status = 0;
};

// Reads a dataset that does not hold floats whole, in its own type.
void read_whole(hid_t dataset, hid_t type, const char* name, Visit& visit)
{
    const hid_t memory_type = H5Tget_native_type(type, H5T_DIR_DEFAULT);
    const hid_t space = H5Dget_space(dataset);
    const hssize_t points = H5Sget_simple_extent_npoints(space);
    const std::size_t size = memory_type < 0 ? 0 : H5Tget_size(memory_type);
    herr_t read = memory_type < 0 || points < 0 || size == 0 ? -1 : 0;
    if (read >= 0 && points > 0) {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(points) * size);
        read = H5Dread(dataset, memory_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, bytes.data());
        if (read >= 0 && (H5Tdetect_class(memory_type, H5T_VLEN) > 0 || H5Tis_variable_str(memory_type) > 0))
            H5Dvlen_reclaim(memory_type, space, H5P_DEFAULT, bytes.data());
    }
    if (read < 0) {
        std::printf("%s: dataset %s cannot be read\n", visit.file, name);
        visit.status = 2;
    }
    H5Sclose(space);
    if (memory_type >= 0)
        H5Tclose(memory_type);
}

// Reads the dataset in blocks of whole rows (of its first dimension).
herr_t check_dataset(hid_t dataset, const char* name, Visit& visit)
{
    const hid_t type = H5Dget_type(dataset);
    const bool is_float = H5Tget_class(type) == H5T_FLOAT;
    if (!is_float && visit.whole)
        read_whole(dataset, type, name, visit);
    H5Tclose(type);
    if (!is_float)
        return 0;
    const hid_t space = H5Dget_space(dataset);
    const int rank = H5Sget_simple_extent_ndims(space);
    if (rank < 0) {
        H5Sclose(space);
        visit.status = 2;
        return 0;
    }
    std::vector<hsize_t> dims(static_cast<std::size_t>(rank > 0 ? rank : 1), 1);
    if (rank > 0)
        H5Sget_simple_extent_dims(space, dims.data(), nullptr);
    hsize_t row_size = 1;
    for (int i = 1; i < rank; ++i)
        row_size *= dims[static_cast<std::size_t>(i)];
    const hsize_t rows = rank > 0 ? dims[0] : 1;
    const hsize_t block_rows = row_size == 0 ? rows : std::max<hsize_t>(1, (hsize_t{1} << 22) / row_size);
    std::vector<double> values;
    bool finite = true;
    for (hsize_t first = 0; first < rows && row_size > 0; first += block_rows) {
        const hsize_t count = std::min(block_rows, rows - first);
        std::vector<hsize_t> start(dims.size(), 0), extent = dims;
        start[0] = first;
        extent[0] = count;
        values.resize(static_cast<std::size_t>(count * row_size));
        const hid_t memory = H5Screate_simple(rank > 0 ? rank : 1, extent.data(), nullptr);
        herr_t read = 0;
        if (rank > 0)
            read = H5Sselect_hyperslab(space, H5S_SELECT_SET, start.data(), nullptr, extent.data(), nullptr);
        if (read >= 0)
            read = H5Dread(dataset, H5T_NATIVE_DOUBLE, memory, rank > 0 ? space : H5S_ALL, H5P_DEFAULT,
                           values.data());
        H5Sclose(memory);
        if (read < 0) {
            std::printf("%s: dataset %s cannot be read\n", visit.file, name);
            visit.status = 2;
            break;
        }
        for (std::size_t i = 0; finite && i < values.size(); ++i)
            if (!std::isfinite(values[i])) {
                std::printf("%s: dataset %s holds %g at entry %llu\n", visit.file, name, values[i],
                            static_cast<unsigned long long>(first * row_size + i));
                finite = false;
                if (visit.status == 0)
                    visit.status = 1;
                if (!visit.whole) {
                    H5Sclose(space);
                    return 1;
                }
            }
    }
    H5Sclose(space);
    return 0;
}

herr_t visit_object(hid_t location, const char* name, const H5O_info_t* info, void* data)
{
    auto& visit = *static_cast<Visit*>(data);
    if (info->type != H5O_TYPE_DATASET)
        return 0;
    const hid_t dataset = H5Dopen2(location, name, H5P_DEFAULT);
    if (dataset < 0) {
        std::printf("%s: dataset %s does not open\n", visit.file, name);
        visit.status = 2;
        return 0;
    }
    const herr_t stop = check_dataset(dataset, name, visit);
    H5Dclose(dataset);
    return stop;
}

} // namespace

int main(int argc, char** argv)
{
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    int status = 0;
    bool whole = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--whole") {
            whole = true;
            continue;
        }
        const hid_t file = H5Fopen(argv[i], H5F_ACC_RDONLY, H5P_DEFAULT);
        if (file < 0) {
            std::printf("%s: does not open\n", argv[i]);
            if (status == 0 || whole)
                status = 2;
            continue;
        }
        Visit visit{argv[i], whole};
        if (H5Ovisit2(file, H5_INDEX_NAME, H5_ITER_NATIVE, visit_object, &visit, H5O_INFO_BASIC) < 0 && visit.status == 0)
            visit.status = 2;
        H5Fclose(file);
        // A value that is not finite counts over a file that does not open;
        // with --whole, a dataset that does not read counts over both.
        if (whole ? visit.status > status : visit.status == 1 || status == 0)
            status = visit.status;
    }
    return status;
}
