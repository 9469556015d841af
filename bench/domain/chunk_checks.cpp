// bench_domain_chunk_checks FILE DATASET [rounds]: the time of the checks
// of a chunked dataset's storage alone (hdf5_storage::fault, and the read
// through of every value it stores, readThrough), best of `rounds` (5), in
// milliseconds, the file opened once. For the cost of the checks of a sparse
// dataset against the grid its extents declare (chunk_index_cost.sh makes
// the files).
#include <hdf5.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "domain/HDF5Handle.h"
#include "domain/HDF5Storage.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_domain_chunk_checks FILE DATASET [rounds]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    HDF5Handle file(H5Fopen(argv[1], H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    HDF5Handle dataset(file.valid() ? H5Dopen2(file, argv[2], H5P_DEFAULT) : H5I_INVALID_HID, H5Dclose);
    if (!dataset.valid()) {
        std::fprintf(stderr, "cannot open %s in %s\n", argv[2], argv[1]);
        return 2;
    }
    auto best = [&](auto&& check) {
        double least = 1e300;
        for (int r = 0; r < rounds; ++r) {
            const auto start = std::chrono::steady_clock::now();
            const std::string why = check();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (!why.empty()) {
                std::fprintf(stderr, "%s %s\n", argv[2], why.c_str());
                std::exit(1);
            }
            least = std::min(least, ms);
        }
        return least;
    };
    const double fault = best([&] { return hdf5_storage::fault(dataset); });
    const double through = best([&] { return hdf5_storage::readThrough(dataset); });
    std::printf("fault %.3f ms, readThrough %.3f ms\n", fault, through);
    return 0;
}
