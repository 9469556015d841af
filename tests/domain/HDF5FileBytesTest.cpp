// The bytes the header and storage checks read of an HDF5 file (FileBytes)
// are the file's own, wherever its pages of small reads lie: reads that go
// up the file, down it (as a walk meets objects from the last one written),
// across a page's bound, between pages far apart, up to the file's last
// byte, and past it (refused), in a file with a user block (its addresses
// count past it).
#include <gtest/gtest.h>

#include <hdf5.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "domain/HDF5FileBytes.h"

namespace {

struct Read {
    hsize_t address;
    std::size_t bytes;
};

class HDF5FileBytesTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = (std::filesystem::temp_directory_path() /
                ("file_bytes_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".h5"))
                   .string();
        // 200,000 bytes of values that repeat only every 251 bytes, so that
        // bytes read from the wrong place differ.
        std::vector<unsigned char> values(200000);
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<unsigned char>((i * 131 + 7) % 251);
        HDF5Handle creation(H5Pcreate(H5P_FILE_CREATE), H5Pclose);
        ASSERT_GE(H5Pset_userblock(creation, base), 0);
        HDF5Handle file(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, creation, H5P_DEFAULT), H5Fclose);
        const hsize_t extent = values.size();
        HDF5Handle space(H5Screate_simple(1, &extent, nullptr), H5Sclose);
        HDF5Handle set(H5Dcreate2(file, "values", H5T_NATIVE_UCHAR, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
                       H5Dclose);
        ASSERT_TRUE(set.valid());
        ASSERT_GE(H5Dwrite(set, H5T_NATIVE_UCHAR, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
    }
    void TearDown() override { std::filesystem::remove(path); }

    // The file's bytes from its base on, as the disk holds them.
    std::vector<unsigned char> onDisk() const {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> all((std::istreambuf_iterator<char>(in)), {});
        return std::vector<unsigned char>(all.begin() + static_cast<std::ptrdiff_t>(base), all.end());
    }

    static constexpr hsize_t base = 512;
    std::string path;
};

TEST_F(HDF5FileBytesTest, EveryReadGivesTheFilesOwnBytes) {
    const std::vector<unsigned char> disk = onDisk();
    ASSERT_GT(disk.size(), 200000u);
    HDF5Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    ASSERT_TRUE(file.valid());
    const hdf5_storage::FileBytes bytes(file);
    ASSERT_TRUE(bytes.readable());

    const hsize_t size = disk.size();
    std::vector<Read> reads;
    for (hsize_t at = size - 16; at > 784; at -= 784) reads.push_back({at, 16});  // down the file
    for (hsize_t at = 0; at + 40 <= size; at += 1000) reads.push_back({at, 40});  // up it
    // Across each multiple of 4 KB (the bounds of pages of 4 KB and more),
    // of sizes a page serves and too large for one.
    for (hsize_t bound = 4096; bound + 8192 < size; bound += 4096) {
        reads.push_back({bound - 100, 16});  // inside the page below the bound,
        reads.push_back({bound - 8, 16});    // then from it across the bound
        for (const std::size_t bytes : {1024, 1025, 4096, 4097, 8192}) reads.push_back({bound - bytes / 2, bytes});
    }
    // Places far apart in turn, more than the pages kept.
    for (int round = 0; round < 3; ++round)
        for (hsize_t place = 0; place < 6; ++place) reads.push_back({place * 33000 + 7 * round, 100});
    reads.push_back({size - 10, 10});  // up to the last byte
    reads.push_back({size - 1024, 1024});
    reads.push_back({0, 8});

    for (const Read& read : reads) {
        std::vector<unsigned char> got(read.bytes, 0);
        ASSERT_TRUE(bytes.read(read.address, read.bytes, got.data())) << read.address << " + " << read.bytes;
        const std::vector<unsigned char> want(disk.begin() + static_cast<std::ptrdiff_t>(read.address),
                                              disk.begin() + static_cast<std::ptrdiff_t>(read.address + read.bytes));
        ASSERT_EQ(got, want) << read.address << " + " << read.bytes;
    }
    // The superblock's signature lies at the base.
    unsigned char signature[8] = {};
    ASSERT_TRUE(bytes.read(0, 8, signature));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(signature), 8), "\x89HDF\r\n\x1a\n");

    // Past the file's end: refused, small and large.
    unsigned char out[2048] = {};
    EXPECT_FALSE(bytes.read(size - 4, 8, out));
    EXPECT_FALSE(bytes.read(size, 1, out));
    EXPECT_FALSE(bytes.read(size - 1024, 2048, out));
}

}  // namespace
