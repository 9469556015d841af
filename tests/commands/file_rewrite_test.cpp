// A file a statement writes, made beside it and put in its place once it
// reads whole (commands/file_rewrite.h).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <hdf5.h>

#include "CommandFixture.h"
#include "commands/file_rewrite.h"
#include "domain/HDF5Digest.h"
#include "domain/HDF5Handle.h"
#include "numerics/StopRequest.h"

namespace {

namespace fs = std::filesystem;

using Rewrite = CommandTest;

std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A dataset of doubles made in the open file, with the digest a writer of
// this program keeps.
void addDoubles(hid_t file, const char* name, const std::vector<double>& values, bool digest = true) {
    const hsize_t n = values.size();
    HDF5Handle space(H5Screate_simple(1, &n, nullptr), H5Sclose);
    HDF5Handle set(H5Dcreate2(file, name, H5T_IEEE_F64LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Dclose);
    ASSERT_TRUE(set.valid()) << name;
    ASSERT_GE(H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
    if (digest) {
        ContentDigest sum;
        sum.add(values.data(), 0, values.size());
        ASSERT_TRUE(sum.writeTo(set));
    }
}

// A layer file of a user: coordinates and node tags, in a group too.
void makeLayer(const std::string& path) {
    HDF5Handle file(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT), H5Fclose);
    ASSERT_TRUE(file.valid());
    addDoubles(file, "Coordinates", {0, 0, 0, 1, 0, 0}, false);
    const int tags[2] = {11, 12};
    const hsize_t two = 2;
    HDF5Handle space(H5Screate_simple(1, &two, nullptr), H5Sclose);
    HDF5Handle nodes(H5Dcreate2(file, "DRM Nodes", H5T_STD_I32LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
                     H5Dclose);
    ASSERT_GE(H5Dwrite(nodes, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, tags), 0);
    HDF5Handle group(H5Gcreate2(file, "Notes", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    addDoubles(group, "Depths", {0.5, 1.5}, false);
}

void withFile(const std::string& path, const std::function<void(hid_t)>& change) {
    QuietHDF5 quiet;
    HDF5Handle file(H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT), H5Fclose);
    ASSERT_TRUE(file.valid()) << path;
    change(file);
}

std::vector<double> doublesOf(const std::string& path, const char* name) {
    QuietHDF5 quiet;
    HDF5Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    HDF5Handle set(file.valid() ? H5Dopen2(file, name, H5P_DEFAULT) : H5I_INVALID_HID, H5Dclose);
    HDF5Handle space(set.valid() ? H5Dget_space(set) : H5I_INVALID_HID, H5Sclose);
    if (!space.valid()) return {};
    std::vector<double> values(static_cast<std::size_t>(H5Sget_simple_extent_npoints(space)));
    if (H5Dread(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0) return {};
    return values;
}

const std::vector<double> times = {0.0, 0.01, 0.02};

// A statement's write: "Time" added to the file it writes.
void writeTime(const std::string& path) {
    withFile(path, [](hid_t file) { addDoubles(file, "Time", times); });
}

bool beside(const std::string& name) {
    return fs::exists(name + ".partial") || fs::exists(name + ".backup");
}

// A user's texts of variable length, Notes/Texts, stored in chunks of two.
void addTexts(const std::string& path) {
    withFile(path, [](hid_t file) {
        const char* texts[6] = {"first", "second", "third", "fourth", "fifth", "sixth"};
        const hsize_t n = 6, chunk = 2;
        HDF5Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
        ASSERT_GE(H5Tset_size(type, H5T_VARIABLE), 0);
        HDF5Handle space(H5Screate_simple(1, &n, nullptr), H5Sclose);
        HDF5Handle creation(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
        ASSERT_GE(H5Pset_chunk(creation, 1, &chunk), 0);
        HDF5Handle set(H5Dcreate2(file, "Notes/Texts", type, space, H5P_DEFAULT, creation, H5P_DEFAULT), H5Dclose);
        ASSERT_TRUE(set.valid());
        ASSERT_GE(H5Dwrite(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, texts), 0);
    });
}

// Its third chunk (texts five and six) made one that does not read: the
// low 4 bytes of the heap collection's address of text five changed.
void spoilTexts(const std::string& path) {
    haddr_t at = HADDR_UNDEF;
    withFile(path, [&at](hid_t file) {
        HDF5Handle set(H5Dopen2(file, "Notes/Texts", H5P_DEFAULT), H5Dclose);
        const hsize_t third = 4;
        unsigned mask = 0;
        hsize_t size = 0;
        ASSERT_GE(H5Dget_chunk_info_by_coord(set, &third, &mask, &at, &size), 0);
        ASSERT_EQ(size, 32u);  // two places of texts, 16 bytes each
    });
    ASSERT_NE(at, HADDR_UNDEF);
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const unsigned char other[4] = {0xef, 0xbe, 0xad, 0xde};
    ASSERT_EQ(pwrite(fd, other, 4, static_cast<off_t>(at) + 4), 4);
    close(fd);
}

}  // namespace

// What the target is stays what it was: its mode, a symbolic link that
// names it (written through), its other hard links (one inode), its owner.
TEST_F(Rewrite, TheFileTakesTheWritesAndStaysWhatItWas) {
    struct Case {
        const char* name;
        std::function<std::string()> prepare;  // the name the statement is given
        std::function<void(const std::string&)> check;
    };
    const Case cases[] = {
        {"plain", [] { return std::string("layer.h5"); }, [](const std::string&) {}},
        {"mode",
         [] {
             fs::permissions("layer.h5", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
             return std::string("layer.h5");
         },
         [](const std::string&) {
             EXPECT_EQ(fs::status("layer.h5").permissions() & fs::perms::mask,
                       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
         }},
        {"symbolic link",
         [] {
             fs::create_directory("data");
             fs::rename("layer.h5", "data/layer.h5");
             fs::create_symlink("data/layer.h5", "link.h5");
             fs::create_symlink("link.h5", "layer.h5");  // a link to a link
             return std::string("layer.h5");
         },
         [](const std::string&) {
             EXPECT_TRUE(fs::is_symlink("layer.h5"));
             EXPECT_TRUE(fs::is_symlink("link.h5"));
             EXPECT_EQ(doublesOf("data/layer.h5", "Time"), times);
             EXPECT_FALSE(beside("data/layer.h5"));
         }},
        {"hard links",
         [] {
             fs::create_hard_link("layer.h5", "other_name.h5");
             return std::string("layer.h5");
         },
         [](const std::string&) {
             EXPECT_TRUE(fs::equivalent("layer.h5", "other_name.h5"));
             EXPECT_EQ(fs::hard_link_count("layer.h5"), 2u);
             EXPECT_EQ(doublesOf("other_name.h5", "Time"), times);
         }},
        {"extended attribute",  // (where the file system takes one)
         [] {
             ::setxattr("layer.h5", "user.note", "kept", 4, 0);
             return std::string("layer.h5");
         },
         [](const std::string&) {
             char value[8] = {};
             if (::getxattr("layer.h5", "user.note", value, sizeof value) < 0 && errno == ENOTSUP) return;
             EXPECT_EQ(std::string(value), "kept");
         }},
        {"owner",
         [] {
             if (::geteuid() == 0 && ::chown("layer.h5", 65534, 65534) != 0) ADD_FAILURE() << "chown";
             return std::string("layer.h5");
         },
         [](const std::string&) {
             struct stat status {};
             ASSERT_EQ(::stat("layer.h5", &status), 0);
             if (::geteuid() == 0) {
                 EXPECT_EQ(status.st_uid, 65534u);
                 EXPECT_EQ(status.st_gid, 65534u);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        makeLayer("layer.h5");
        const std::string name = c.prepare();
        FileRewrite rewrite(name);
        ASSERT_EQ(rewrite.begin(true), "");
        ASSERT_FALSE(rewrite.inPlace());
        writeTime(rewrite.path());
        ASSERT_EQ(rewrite.install({{"Time"}, {}, {}, {}}), "");
        EXPECT_EQ(doublesOf(name, "Time"), times);
        EXPECT_EQ(doublesOf(name, "Coordinates"), (std::vector<double>{0, 0, 0, 1, 0, 0}));
        EXPECT_EQ(doublesOf(name, "Notes/Depths"), (std::vector<double>{0.5, 1.5}));
        EXPECT_FALSE(beside("layer.h5"));
        c.check(name);
    }
}

// A new file that does not read whole, or is not what the statement wrote
// over what the file held, does not take the file's place: the file stays
// as it was, byte for byte, and nothing is left beside it. A dataset the
// statement removed may be absent.
TEST_F(Rewrite, ANewFileThatDoesNotReadWholeLeavesTheFileAsItWas) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;  // what the statement did to the new file
        FileRewrite::Changes changes;
        const char* said;  // "" where the new file takes the file's place
    };
    const Case cases[] = {
        {"as written", writeTime, {{"Time"}, {}, {}, {}}, ""},
        {"a user's values changed",
         [](const std::string& path) {
             writeTime(path);
             withFile(path, [](hid_t file) {
                 const double moved[6] = {0, 0, 0, 2, 0, 0};
                 HDF5Handle set(H5Dopen2(file, "Coordinates", H5P_DEFAULT), H5Dclose);
                 ASSERT_GE(H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, moved), 0);
             });
         },
         {{"Time"}, {}, {}, {}},
         "Coordinates does not hold the values it held before the write: the file is damaged"},
        {"a user's text changed",
         [](const std::string& path) {
             writeTime(path);
             withFile(path, [](hid_t file) {
                 const char* texts[6] = {"first", "second", "third", "fourth", "fifth", "sixty"};
                 HDF5Handle set(H5Dopen2(file, "Notes/Texts", H5P_DEFAULT), H5Dclose);
                 HDF5Handle type(H5Dget_type(set), H5Tclose);
                 ASSERT_GE(H5Dwrite(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, texts), 0);
             });
         },
         {{"Time"}, {}, {}, {}},
         "Notes/Texts does not hold the values it held before the write: the file is damaged"},
        {"a user's dataset gone",
         [](const std::string& path) {
             writeTime(path);
             withFile(path, [](hid_t file) { ASSERT_GE(H5Ldelete(file, "Notes/Depths", H5P_DEFAULT), 0); });
         },
         {{"Time"}, {}, {}, {}},
         "Notes/Depths, which the file held before, is not in it"},
        {"a removed dataset gone",
         [](const std::string& path) {
             writeTime(path);
             withFile(path, [](hid_t file) { ASSERT_GE(H5Ldelete(file, "Notes/Depths", H5P_DEFAULT), 0); });
         },
         {{"Time"}, {}, {"Notes/Depths"}, {}},
         ""},
        {"a written dataset missing", [](const std::string&) {}, {{"Time"}, {}, {}, {}},
         "Time, which the statement wrote, is not in it"},
        {"written values off their digest",
         [](const std::string& path) {
             writeTime(path);
             withFile(path, [](hid_t file) {
                 const double other[3] = {0.0, 0.01, 0.03};
                 HDF5Handle set(H5Dopen2(file, "Time", H5P_DEFAULT), H5Dclose);
                 ASSERT_GE(H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, other), 0);
             });
         },
         {{"Time"}, {}, {}, {}},
         "Time does not hold the values written into it: the file is damaged"},
        {"the caller's check of its writes",
         writeTime,
         {{"Time"}, [](const std::string&, hid_t) { return std::string("holds other sums"); }, {}, {}},
         "Time holds other sums"},
        {"cut short",
         [](const std::string& path) {
             writeTime(path);
             fs::resize_file(path, fs::file_size(path) / 2);
         },
         {{"Time"}, {}, {}, {}},
         "does not read whole: it does not open"},
    };
    // Each case with the statement's changes told to begin() too: the
    // file's other datasets are read then, and the new file's values are
    // held against what that read found.
    for (const bool planned : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (planned ? ", planned" : ""));
            fs::remove_all("layer.h5");
            makeLayer("layer.h5");
            addTexts("layer.h5");
            const std::string before = bytesOf("layer.h5");
            FileRewrite rewrite("layer.h5");
            ASSERT_EQ(rewrite.begin(true, planned ? &c.changes : nullptr), "");
            c.write(rewrite.path());
            const std::string why = rewrite.install(c.changes);
            EXPECT_FALSE(beside("layer.h5"));
            if (std::string(c.said).empty()) {
                EXPECT_EQ(why, "");
                EXPECT_EQ(doublesOf("layer.h5", "Time"), times);
                continue;
            }
            EXPECT_NE(why.find(c.said), std::string::npos) << why;
            EXPECT_NE(why.find("; layer.h5 is left as it was"), std::string::npos) << why;
            EXPECT_EQ(bytesOf("layer.h5"), before);
        }
    }
}

// A user's texts of variable length, stored in chunks of two: a new file in
// which one chunk past the first no longer reads (the place of one text
// changed by 4 bytes) is refused, and the texts read from the chunks before
// it are freed (the sanitizer build's leak check holds that).
TEST_F(Rewrite, ANewFileWhoseTextsReadOnlyInPartIsRefusedAndWhatWasReadFreed) {
    for (const bool planned : {false, true}) {
        SCOPED_TRACE(planned ? "planned" : "not planned");
        fs::remove_all("layer.h5");
        makeLayer("layer.h5");
        addTexts("layer.h5");
        const std::string before = bytesOf("layer.h5");
        FileRewrite rewrite("layer.h5");
        const FileRewrite::Changes changes{{"Time"}, {}, {}, {}};
        ASSERT_EQ(rewrite.begin(true, planned ? &changes : nullptr), "");
        writeTime(rewrite.path());
        spoilTexts(rewrite.path());
        const std::string why = rewrite.install(changes);
        EXPECT_NE(why.find("Notes/Texts"), std::string::npos) << why;
        EXPECT_NE(why.find("; layer.h5 is left as it was"), std::string::npos) << why;
        EXPECT_FALSE(beside("layer.h5"));
        EXPECT_EQ(bytesOf("layer.h5"), before);
    }
}

// A request to end the run: the new file does not take the file's place,
// and a run that ends while it exists (the end of a run for a request, or
// one ended inside a call it cannot leave) removes it.
TEST_F(Rewrite, AStopRequestLeavesTheFileAsItWas) {
    makeLayer("layer.h5");
    const std::string before = bytesOf("layer.h5");
    {
        FileRewrite rewrite("layer.h5");
        ASSERT_EQ(rewrite.begin(true), "");
        writeTime(rewrite.path());
        stop_request::pending = SIGTERM;
        const std::string why = rewrite.install({{"Time"}, {}, {}, {}});
        stop_request::pending = 0;
        EXPECT_NE(why.find("the run is asked to end"), std::string::npos) << why;
    }
    EXPECT_EQ(bytesOf("layer.h5"), before);
    EXPECT_FALSE(beside("layer.h5"));
    for (const bool quick : {false, true}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto* rewrite = new FileRewrite("layer.h5");  // never destroyed: the process ends under it
            if (!rewrite->begin(true).empty() || !fs::exists("layer.h5.partial")) ::_exit(2);
            if (quick) std::quick_exit(15);
            std::exit(15);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 15) << quick;
        EXPECT_FALSE(fs::exists("layer.h5.partial")) << quick;
        EXPECT_EQ(bytesOf("layer.h5"), before);
    }
}

// A file another open holds (as the library locks a file it has open) is
// refused before a copy is made, as a write into it would be.
TEST_F(Rewrite, AFileHeldOpenIsRefused) {
    makeLayer("layer.h5");
    const hid_t held = H5Fopen("layer.h5", H5F_ACC_RDONLY, H5P_DEFAULT);
    ASSERT_GE(held, 0);
    FileRewrite rewrite("layer.h5");
    EXPECT_EQ(rewrite.begin(true), "is open in another program or run, which holds it locked");
    H5Fclose(held);
    EXPECT_FALSE(beside("layer.h5"));
}

// The output of a combination: a new file from another file's bytes, where
// no file was.
TEST_F(Rewrite, ANewFileFromAnotherFilesBytes) {
    makeLayer("first.h5");
    FileRewrite rewrite("sum.h5", "first.h5");
    ASSERT_EQ(rewrite.begin(false), "");
    writeTime(rewrite.path());
    ASSERT_EQ(rewrite.install({{"Time"}, {}, {}, {}}), "");
    EXPECT_EQ(doublesOf("sum.h5", "Time"), times);
    EXPECT_EQ(doublesOf("first.h5", "Time"), std::vector<double>{});
    FileRewrite again("new.h5", "first.h5");
    ASSERT_EQ(again.begin(false), "");
    const std::string why = again.install({{"Time"}, {}, {}, {}});
    EXPECT_NE(why.find("; no file new.h5 is made"), std::string::npos) << why;
    EXPECT_FALSE(fs::exists("new.h5"));
    EXPECT_FALSE(beside("new.h5"));
}

// A file in a folder that takes no new file (its user may not add one) is
// written in place, as a statement wrote it before; a file its user may not
// write is refused. Run as another user where the tests run as root.
TEST_F(Rewrite, AFolderThatTakesNoNewFileIsWrittenInPlace) {
    fs::create_directory("closed");
    makeLayer("closed/layer.h5");
    makeLayer("closed/kept.h5");
    // A layer one of whose datasets does not read: refused before the work,
    // in place as where a copy is made.
    makeLayer("closed/damaged.h5");
    addTexts("closed/damaged.h5");
    spoilTexts("closed/damaged.h5");
    const std::string damaged = bytesOf("closed/damaged.h5");
    fs::permissions("closed/damaged.h5", fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                             ~fs::perms::others_exec);
    fs::permissions("closed/layer.h5", fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                           ~fs::perms::others_exec);
    fs::permissions("closed/kept.h5", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string kept = bytesOf("closed/kept.h5");
    const auto inode = [](const char* path) {
        struct stat status {};
        return ::stat(path, &status) == 0 ? status.st_ino : 0;
    };
    const ino_t before = inode("closed/layer.h5");
    fs::permissions("closed", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        FileRewrite rewrite("closed/layer.h5");
        if (!rewrite.begin(true).empty() || !rewrite.inPlace() || rewrite.path() != "closed/layer.h5") ::_exit(3);
        writeTime(rewrite.path());
        if (!rewrite.install({{"Time"}, {}, {}, {}}).empty()) ::_exit(4);
        FileRewrite refused("closed/kept.h5");
        if (refused.begin(true) != "cannot be written (Permission denied)") ::_exit(5);
        const FileRewrite::Changes planned{{"Time"}, {}, {}, {}};
        FileRewrite told("closed/damaged.h5");
        if (told.begin(true, &planned).find("holds a dataset that does not read: Notes/Texts ") != 0) ::_exit(7);
        FileRewrite combined("closed/sum.h5", "closed/layer.h5");
        if (combined.begin(false).find("cannot be written: no file can be made beside it") != 0) ::_exit(6);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    fs::permissions("closed", fs::perms::owner_all, fs::perm_options::add);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
    EXPECT_EQ(doublesOf("closed/layer.h5", "Time"), times);
    EXPECT_EQ(inode("closed/layer.h5"), before);
    EXPECT_EQ(bytesOf("closed/kept.h5"), kept);
    EXPECT_EQ(bytesOf("closed/damaged.h5"), damaged);
    EXPECT_FALSE(fs::exists("closed/sum.h5"));
}
