#include "domain/HDF5LibraryLock.h"

#include <gtest/gtest.h>
#include <hdf5.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// The lock as a call of the library sees it from inside: the walk of a
// group's links calls back into the program for each link while the
// library's own call is under way.
herr_t lookInside(hid_t, const char*, const H5L_info_t*, void* seen) {
    *static_cast<hdf5_library::Lock*>(seen) = hdf5_library::lock();
    return 0;
}

TEST(HDF5LibraryLock, HeldInsideACallAndFreeOutside) {
    if (hdf5_library::lock() == hdf5_library::Lock::unknown) GTEST_SKIP() << "this build of the library does not show its lock";
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vesk_library_lock_" + std::to_string(::getpid()) + ".h5")).string();
    const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    ASSERT_GE(file, 0);
    const hid_t group = H5Gcreate2(file, "a", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    ASSERT_GE(group, 0);
    EXPECT_EQ(hdf5_library::lock(), hdf5_library::Lock::free);
    hdf5_library::Lock seen = hdf5_library::Lock::unknown;
    ASSERT_GE(H5Literate(file, H5_INDEX_NAME, H5_ITER_NATIVE, nullptr, lookInside, &seen), 0);
    EXPECT_EQ(seen, hdf5_library::Lock::held);
    EXPECT_EQ(hdf5_library::lock(), hdf5_library::Lock::free);
    H5Gclose(group);
    H5Fclose(file);
    EXPECT_EQ(hdf5_library::lock(), hdf5_library::Lock::free);
    std::filesystem::remove(path);
}

}  // namespace
