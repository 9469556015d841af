// bench_domain_chunk_walk [chunks] [places] [folder]: the count of the
// chunks a dataset stores, taken by the walk of its chunk index from the
// file's bytes (hdf5_storage::storedChunks) and by the library
// (H5Dget_num_chunks), for `chunks` chunks of one value (1,000) spread over
// `places` places (10^8) of a dataset of one extent: an extensible array of
// chunks (the extent unlimited) and a fixed array (the extent fixed), each
// written in a file of its own in `folder` (TMPDIR, else /tmp) and removed
// after. Prints each count's time (best of 3 for the walk, one run of the
// library's, which goes through every place the index declares) and their
// ratio; both counts must agree.
#include <hdf5.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "domain/HDF5Handle.h"

namespace {

double seconds(const std::chrono::steady_clock::time_point& from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The file of one dataset "d" of `places` values in chunks of one, `chunks`
// of them written, evenly apart.
bool make(const std::string& path, hsize_t places, hsize_t chunks, bool unlimited) {
    HDF5Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    H5Pset_libver_bounds(access, H5F_LIBVER_LATEST, H5F_LIBVER_LATEST);
    HDF5Handle file(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access), H5Fclose);
    const hsize_t one = 1, largest = unlimited ? H5S_UNLIMITED : places;
    HDF5Handle space(H5Screate_simple(1, &places, &largest), H5Sclose);
    HDF5Handle creation(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    if (!file.valid() || !space.valid() || H5Pset_chunk(creation, 1, &one) < 0) return false;
    HDF5Handle dataset(H5Dcreate2(file, "d", H5T_NATIVE_INT, space, H5P_DEFAULT, creation, H5P_DEFAULT), H5Dclose);
    HDF5Handle memory(H5Screate_simple(1, &one, nullptr), H5Sclose);
    if (!dataset.valid()) return false;
    for (hsize_t k = 0; k < chunks; ++k) {
        const hsize_t at = k * (places / chunks);
        const int value = static_cast<int>(k) + 1;
        if (H5Sselect_hyperslab(space, H5S_SELECT_SET, &at, nullptr, &one, nullptr) < 0 ||
            H5Dwrite(dataset, H5T_NATIVE_INT, memory, space, H5P_DEFAULT, &value) < 0)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const hsize_t chunks = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000;
    const hsize_t places = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000000;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = argc > 3 ? argv[3] : (tmp != nullptr ? tmp : "/tmp");
    if (chunks == 0 || places < chunks) {
        std::fprintf(stderr, "usage: bench_domain_chunk_walk [chunks] [places] [folder]\n");
        return 2;
    }
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    for (const bool unlimited : {true, false}) {
        const std::string path = folder + "/bench_chunk_walk_" + std::to_string(::getpid()) + ".h5";
        if (!make(path, places, chunks, unlimited)) {
            std::fprintf(stderr, "cannot make %s\n", path.c_str());
            return 1;
        }
        HDF5Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        HDF5Handle dataset(file.valid() ? H5Dopen2(file, "d", H5P_DEFAULT) : H5I_INVALID_HID, H5Dclose);
        HDF5Handle space(dataset.valid() ? H5Dget_space(dataset) : H5I_INVALID_HID, H5Sclose);
        hsize_t walked = 0, counted = 0;
        double walk = 1e300;
        for (int round = 0; round < 3; ++round) {
            const auto start = std::chrono::steady_clock::now();
            if (!space.valid() || !hdf5_storage::storedChunks(dataset, space, walked)) {
                std::fprintf(stderr, "the walk does not take the index of %s\n", path.c_str());
                return 1;
            }
            walk = std::min(walk, seconds(start));
        }
        const auto start = std::chrono::steady_clock::now();
        if (H5Dget_num_chunks(dataset, space, &counted) < 0) {
            std::fprintf(stderr, "the library does not count the chunks of %s\n", path.c_str());
            return 1;
        }
        const double library = seconds(start);
        ::unlink(path.c_str());
        if (walked != counted || walked != chunks) {
            std::fprintf(stderr, "the walk counts %llu chunks, the library %llu, of %llu written\n",
                         static_cast<unsigned long long>(walked), static_cast<unsigned long long>(counted),
                         static_cast<unsigned long long>(chunks));
            return 1;
        }
        std::printf("%s array, %llu chunks over %llu places: walk %.6f s, library's count %.3f s, ratio %.2e\n",
                    unlimited ? "extensible" : "fixed", static_cast<unsigned long long>(chunks),
                    static_cast<unsigned long long>(places), walk, library, walk / library);
    }
    return 0;
}
