// A reader that follows a link to another file's object (an external link)
// reads the object the HDF5 library itself reads through the link: the file
// is looked for where the library looks, in its order (a full path as it
// stands, else by the last part of its name; each folder of HDF5_EXT_PREFIX;
// the folder of the file that holds the link; the folder the program runs
// in), a file there that is not an HDF5 file passed over. Each case holds
// candidate files of distinct values: the value read through the checked
// open is the one the library's own traversal reads. Where the library finds
// no file, the checked open names the link's file as not found.
#include <gtest/gtest.h>
#include <hdf5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "domain/HDF5Handle.h"
#include "domain/HDF5Headers.h"

namespace {

namespace fs = std::filesystem;

// A file at `path` holding the one value `value` in "/x" (or, where `link`
// is given, an external link there to "/x" of the file `link` names).
void makeFile(const fs::path& path, double value, const std::string& link = {}) {
    fs::create_directories(path.parent_path());
    HDF5Handle file(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT), H5Fclose);
    ASSERT_TRUE(file.valid());
    if (!link.empty()) {
        ASSERT_GE(H5Lcreate_external(link.c_str(), "/x", file, "x", H5P_DEFAULT, H5P_DEFAULT), 0);
        return;
    }
    const hsize_t one = 1;
    HDF5Handle space(H5Screate_simple(1, &one, nullptr), H5Sclose);
    HDF5Handle set(H5Dcreate2(file, "x", H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Dclose);
    ASSERT_TRUE(set.valid());
    ASSERT_GE(H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, &value), 0);
}

std::optional<double> valueOf(hid_t set) {
    double value = 0.0;
    if (set < 0 || H5Dread(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, &value) < 0) return std::nullopt;
    return value;
}

struct Case {
    const char* name;
    // The name the link gives its file ("@" stands for the case's folder).
    const char* linked;
    // Files made, by place under the case's folder, with their values; a
    // negative value makes a file of text there.
    std::vector<std::pair<const char*, double>> files;
    const char* prefixes;               // HDF5_EXT_PREFIX ("@" for the case's folder), or none
    bool parentByRelativeName = false;  // the file of the link opened by a name
                                        // relative to the folder run in
};

class HDF5LinkedFilesTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("linked_files_" + std::to_string(::getpid()) + "_" + std::string(GetParam().name));
        fs::remove_all(root);
        fs::create_directories(root / "run");
        before = fs::current_path();
        if (const char* set = std::getenv("HDF5_EXT_PREFIX")) savedPrefix = set;
    }
    void TearDown() override {
        fs::current_path(before);
        if (savedPrefix)
            ::setenv("HDF5_EXT_PREFIX", savedPrefix->c_str(), 1);
        else
            ::unsetenv("HDF5_EXT_PREFIX");
        fs::remove_all(root);
    }
    std::string placed(const char* text) const {
        std::string s = text;
        for (std::size_t at = s.find('@'); at != std::string::npos; at = s.find('@')) s.replace(at, 1, root.string());
        return s;
    }

    fs::path root, before;
    std::optional<std::string> savedPrefix;
};

TEST_P(HDF5LinkedFilesTest, TheCheckedOpenReadsTheObjectTheLibraryReads) {
    const Case& c = GetParam();
    makeFile(root / "parent" / "parent.h5", 0.0, placed(c.linked));
    for (const auto& [where, value] : c.files) {
        const fs::path path = root / where;
        if (value < 0) {
            fs::create_directories(path.parent_path());
            std::ofstream(path) << "not an HDF5 file\n";
        } else if (std::string(where).find("hop") != std::string::npos) {
            makeFile(path, 0.0, "t.h5");  // a file that links on to t.h5
        } else {
            makeFile(path, value);
        }
    }
    if (c.prefixes != nullptr)
        ::setenv("HDF5_EXT_PREFIX", placed(c.prefixes).c_str(), 1);
    else
        ::unsetenv("HDF5_EXT_PREFIX");
    fs::current_path(root / "run");
    const std::string parent =
        c.parentByRelativeName ? "../parent/parent.h5" : (root / "parent" / "parent.h5").string();

    QuietHDF5 quiet;
    std::optional<double> library, checked;
    std::string why;
    {
        HDF5Handle file(H5Fopen(parent.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        ASSERT_TRUE(file.valid());
        HDF5Handle set(H5Dopen2(file, "x", H5P_DEFAULT), H5Dclose);
        library = valueOf(set);
    }
    {
        HDF5Handle file(H5Fopen(parent.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        ASSERT_TRUE(file.valid());
        HDF5Handle set(hdf5_storage::openDataset(file, "x", &why, H5P_DEFAULT, hdf5_storage::OtherFiles::followed),
                       H5Dclose);
        checked = valueOf(set);
    }
    EXPECT_EQ(checked, library) << why;
    if (!library) {
        EXPECT_NE(why.find("a file that is not found"), std::string::npos) << why;
    }
    // A statement that writes into the file refuses the link.
    HDF5Handle file(H5Fopen(parent.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    std::string refusal;
    HDF5Handle set(hdf5_storage::openDataset(file, "x", &refusal), H5Dclose);
    EXPECT_FALSE(set.valid());
    EXPECT_NE(refusal.find("which this program does not follow"), std::string::npos) << refusal;
}

// A soft link to the external link is the external link: followed to the
// object the library reads, refused where the statement writes.
TEST(HDF5LinkedFiles, ASoftLinkToALinkOfAnotherFileIsThatLink) {
    const fs::path root = fs::temp_directory_path() / ("linked_soft_" + std::to_string(::getpid()));
    fs::remove_all(root);
    makeFile(root / "t.h5", 9.0);
    makeFile(root / "parent.h5", 0.0, (root / "t.h5").string());
    {
        HDF5Handle file(H5Fopen((root / "parent.h5").c_str(), H5F_ACC_RDWR, H5P_DEFAULT), H5Fclose);
        ASSERT_GE(H5Lcreate_soft("/x", file, "near", H5P_DEFAULT, H5P_DEFAULT), 0);
        ASSERT_GE(H5Gclose(H5Gcreate2(file, "g", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT)), 0);
        ASSERT_GE(H5Lcreate_soft("../x", file, "g/up", H5P_DEFAULT, H5P_DEFAULT), 0);
        ASSERT_GE(H5Lcreate_soft("/near", file, "g/twice", H5P_DEFAULT, H5P_DEFAULT), 0);
    }
    QuietHDF5 quiet;
    {
        HDF5Handle file(H5Fopen((root / "parent.h5").c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        for (const char* path : {"near", "g/twice"}) {
            std::string why;
            HDF5Handle followed(
                hdf5_storage::openDataset(file, path, &why, H5P_DEFAULT, hdf5_storage::OtherFiles::followed), H5Dclose);
            EXPECT_EQ(valueOf(followed), std::optional<double>(9.0)) << path << ": " << why;
            HDF5Handle refused(hdf5_storage::openDataset(file, path, &why), H5Dclose);
            EXPECT_FALSE(refused.valid()) << path;
            EXPECT_NE(why.find("which this program does not follow"), std::string::npos) << path << ": " << why;
        }
    }
    fs::remove_all(root);
}

// The library looks for a linked file at each place in turn and opens
// what is there: a FIFO on its way (or a device) would hold the reader
// waiting for a writer, or be read as the file. The link is refused naming
// that place, at once, and the file further on is not taken in its stead.
TEST(HDF5LinkedFiles, AFifoOnTheLibrarysWayIsRefusedNamingIt) {
    const fs::path root = fs::temp_directory_path() / ("linked_fifo_" + std::to_string(::getpid()));
    fs::remove_all(root);
    makeFile(root / "run" / "t.h5", 2.0);
    makeFile(root / "parent" / "parent.h5", 0.0, "t.h5");
    ASSERT_EQ(::mkfifo((root / "parent" / "t.h5").c_str(), 0600), 0);
    const fs::path before = fs::current_path();
    fs::current_path(root / "run");
    {
        QuietHDF5 quiet;
        HDF5Handle file(H5Fopen((root / "parent" / "parent.h5").c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        ASSERT_TRUE(file.valid());
        std::string why;
        HDF5Handle set(hdf5_storage::openDataset(file, "x", &why, H5P_DEFAULT, hdf5_storage::OtherFiles::followed),
                       H5Dclose);
        EXPECT_FALSE(set.valid());
        EXPECT_NE(why.find((root / "parent" / "t.h5").string() + ", a FIFO"), std::string::npos) << why;
    }
    fs::current_path(before);
    fs::remove_all(root);
}

// A link to another object of its own file is followed in the file open,
// whatever the access properties it was opened with: a file opened to close
// strongly (as the DRM loads open theirs) is not opened again to close
// weakly, which the library refuses.
TEST(HDF5LinkedFiles, ALinkToItsOwnFileIsFollowedInTheFileOpen) {
    const fs::path root = fs::temp_directory_path() / ("linked_self_" + std::to_string(::getpid()));
    fs::remove_all(root);
    makeFile(root / "self.h5", 7.0);
    {
        HDF5Handle file(H5Fopen((root / "self.h5").c_str(), H5F_ACC_RDWR, H5P_DEFAULT), H5Fclose);
        ASSERT_GE(H5Lcreate_external("self.h5", "/x", file, "again", H5P_DEFAULT, H5P_DEFAULT), 0);
    }
    QuietHDF5 quiet;
    for (const H5F_close_degree_t degree : {H5F_CLOSE_STRONG, H5F_CLOSE_WEAK, H5F_CLOSE_DEFAULT}) {
        HDF5Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
        ASSERT_GE(H5Pset_fclose_degree(access, degree), 0);
        HDF5Handle file(H5Fopen((root / "self.h5").c_str(), H5F_ACC_RDONLY, access), H5Fclose);
        ASSERT_TRUE(file.valid());
        std::string why;
        HDF5Handle set(hdf5_storage::openDataset(file, "again", &why, H5P_DEFAULT, hdf5_storage::OtherFiles::followed),
                       H5Dclose);
        EXPECT_EQ(valueOf(set), std::optional<double>(7.0)) << degree << ": " << why;
    }
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPlaceTheLibraryLooks, HDF5LinkedFilesTest,
    ::testing::Values(Case{"beside_before_run_folder", "t.h5", {{"parent/t.h5", 1}, {"run/t.h5", 2}}, nullptr},
                      Case{"run_folder_alone", "t.h5", {{"run/t.h5", 2}}, nullptr},
                      Case{"beside_by_relative_parent", "t.h5", {{"parent/t.h5", 1}, {"run/t.h5", 2}}, nullptr, true},
                      Case{"full_path", "@/elsewhere/t.h5", {{"elsewhere/t.h5", 3}, {"parent/t.h5", 1}}, nullptr},
                      Case{
                          "full_path_missing_then_name", "@/gone/t.h5", {{"parent/t.h5", 1}, {"run/t.h5", 2}}, nullptr},
                      Case{"prefix_first", "t.h5", {{"env/t.h5", 4}, {"parent/t.h5", 1}}, "@/env"},
                      Case{"prefix_list", "t.h5", {{"env2/t.h5", 5}, {"parent/t.h5", 1}}, "@/nowhere:@/env2"},
                      Case{"text_file_passed_over", "t.h5", {{"parent/t.h5", -1}, {"run/t.h5", 2}}, nullptr},
                      Case{"folder_in_the_name", "sub/t.h5", {{"parent/sub/t.h5", 6}, {"run/sub/t.h5", 7}}, nullptr},
                      Case{"two_hops", "hop.h5", {{"parent/hop.h5", 0}, {"parent/t.h5", 8}}, nullptr},
                      Case{"nowhere", "t.h5", {{"elsewhere/t.h5", 3}}, nullptr}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
