// chunk_listing FILE DATASET: the chunks the dataset stores as the reading
// of its chunk index from the file's bytes lists them, one a line ("OFFSET
// ADDRESS SIZE MASK", the offset's extents joined by commas), after a line
// naming the index; or "unread: WHY" where the index does not read.
#include <hdf5.h>

#include <cstdio>
#include <string>

#include "domain/HDF5ChunkIndex.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: chunk_listing FILE DATASET\n");
        return 2;
    }
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    HDF5Handle file(H5Fopen(argv[1], H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    HDF5Handle dataset(file.valid() ? H5Dopen2(file, argv[2], H5P_DEFAULT) : H5I_INVALID_HID, H5Dclose);
    HDF5Handle space(dataset.valid() ? H5Dget_space(dataset) : H5I_INVALID_HID, H5Sclose);
    H5O_info_t info{};
    if (!space.valid() || H5Oget_info2(dataset, &info, H5O_INFO_BASIC) < 0) {
        std::fprintf(stderr, "cannot open %s in %s\n", argv[2], argv[1]);
        return 2;
    }
    const int rank = H5Sget_simple_extent_ndims(space);
    hsize_t dims[H5S_MAX_RANK] = {}, maxdims[H5S_MAX_RANK] = {};
    H5Sget_simple_extent_dims(space, dims, maxdims);
    const hdf5_storage::FileBytes bytes(dataset);
    hdf5_storage::ChunkIndex index(bytes);
    if (!bytes.readable() || !index.locate(info.addr, rank, dims, maxdims)) {
        std::printf("unread: no chunked layout\n");
        return 0;
    }
    static const char* const kinds[] = {"none", "btree1", "single", "implicit", "fixed_array", "extensible_array",
                                        "btree2"};
    std::printf("index %s\n", kinds[static_cast<int>(index.kind)]);
    std::string lines;
    const bool read = index.walk([&](const hdf5_storage::StoredChunk& c) {
        std::string line;
        for (int d = 0; d < rank; ++d) line += (d > 0 ? "," : "") + std::to_string(c.offset[d]);
        lines += line + " " + std::to_string(c.address) + " " + std::to_string(c.size) + " " + std::to_string(c.mask) +
                 "\n";
        return true;
    });
    if (!read) {
        std::printf("unread: %s\n", index.problem.c_str());
        return 0;
    }
    std::fputs(lines.c_str(), stdout);
    return 0;
}
