/*
 * Gives tests a read-only view of a finished HDF5 file and a private directory to produce it in.
 * H5FileReader keeps one file handle for its lifetime; each dataset query opens what it needs by
 * path, copies the answer out and closes those handles again. Check ok() first, and use exists()
 * where an object may be absent, because the dataset and attribute queries expect their target to
 * be there. ScratchDirectory changes the working directory of the whole process, so files named
 * relatively land inside it.
 */
#ifndef VESK_TESTS_OUTPUT_H5FILEREADER_H
#define VESK_TESTS_OUTPUT_H5FILEREADER_H

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <hdf5.h>

// Opens a result file read-only through the HDF5 library and answers what a
// user's tool would see: which objects exist, their element types, shapes,
// chunking and contents.
class H5FileReader {
public:
    // A failed open does not throw; it leaves a negative handle, which ok() reports.
    explicit H5FileReader(const std::string& path) {
        file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    }
    ~H5FileReader() {
        if (file >= 0) H5Fclose(file);
    }
    // A copy would close the same handle a second time.
    H5FileReader(const H5FileReader&) = delete;
    H5FileReader& operator=(const H5FileReader&) = delete;

    bool ok() const { return file >= 0; }

    // For "a/b/c" this asks for "a", then "a/b", then "a/b/c", and stops at the first one absent.
    // Paths carry no leading slash, which would make the first partial path empty.
    bool exists(const std::string& path) const {
        // Walk the path one link at a time, as H5Lexists needs.
        std::string partial;
        size_t pos = 0;
        while (pos != std::string::npos) {
            const size_t next = path.find('/', pos);
            partial = path.substr(0, next);
            // Zero means no such link and a negative value an error; both count as absent.
            if (H5Lexists(file, partial.c_str(), H5P_DEFAULT) <= 0) return false;
            pos = next == std::string::npos ? next : next + 1;
        }
        return true;
    }

    bool isGroup(const std::string& path) const {
        H5O_info_t info;
        // Checking existence first keeps the info call from being made on a missing path.
        if (!exists(path) || H5Oget_info_by_name(file, path.c_str(), &info, H5P_DEFAULT) < 0) return false;
        return info.type == H5O_TYPE_GROUP;
    }

    std::vector<hsize_t> shape(const std::string& path) const { return dims(path, false); }
    std::vector<hsize_t> maxShape(const std::string& path) const { return dims(path, true); }

    // Chunk shape, or empty when the dataset is not chunked.
    std::vector<hsize_t> chunk(const std::string& path) const {
        const hid_t d = H5Dopen2(file, path.c_str(), H5P_DEFAULT);
        const hid_t p = H5Dget_create_plist(d);
        std::vector<hsize_t> c;
        // The chunk query is valid only for a chunked layout, so the layout is asked first.
        if (H5Pget_layout(p) == H5D_CHUNKED) {
            // Room for eight dimensions; H5Pget_chunk returns the rank, and the list is cut to it,
            // so a {12, 10} chunk leaves two entries.
            c.resize(8);
            c.resize(static_cast<size_t>(H5Pget_chunk(p, 8, c.data())));
        }
        H5Pclose(p);
        H5Dclose(d);
        return c;
    }

    bool isDeflated(const std::string& path) const { return deflateLevel(path) >= 0; }

    // The level of the dataset's deflate filter; -1 without one.
    int deflateLevel(const std::string& path) const {
        const hid_t d = H5Dopen2(file, path.c_str(), H5P_DEFAULT);
        const hid_t p = H5Dget_create_plist(d);
        const int n = H5Pget_nfilters(p);
        // Stays -1 unless a deflate filter is found, which keeps "no filter" apart from a filter
        // at level 0.
        int level = -1;
        for (int i = 0; i < n; ++i) {
            unsigned flags = 0, values[4] = {0, 0, 0, 0};
            // Goes in as the capacity of values and comes back as the number of parameters, so it
            // is set anew for each filter. Deflate's first parameter is its level.
            size_t nelmts = 4;
            if (H5Pget_filter2(p, static_cast<unsigned>(i), &flags, &nelmts, values, 0, nullptr, nullptr) ==
                H5Z_FILTER_DEFLATE)
                level = nelmts >= 1 ? static_cast<int>(values[0]) : 0;
        }
        H5Pclose(p);
        H5Dclose(d);
        return level;
    }

    // "int32", "float32", "string" or "other".
    std::string typeName(const std::string& path) const {
        const hid_t d = H5Dopen2(file, path.c_str(), H5P_DEFAULT);
        const hid_t t = H5Dget_type(d);
        std::string name = "other";
        const H5T_class_t cls = H5Tget_class(t);
        // Unsigned integers and other widths stay "other". The sign is asked only once the class
        // is known to be integer.
        if (cls == H5T_INTEGER && H5Tget_size(t) == 4 && H5Tget_sign(t) == H5T_SGN_2) name = "int32";
        if (cls == H5T_FLOAT && H5Tget_size(t) == 4) name = "float32";
        if (cls == H5T_STRING) name = "string";
        H5Tclose(t);
        H5Dclose(d);
        return name;
    }

    // HDF5 converts stored numbers to the requested memory type, so a successful read says nothing
    // about the type on disk; typeName does.
    std::vector<int> ints(const std::string& path) const { return read<int>(path, H5T_NATIVE_INT); }
    std::vector<float> floats(const std::string& path) const { return read<float>(path, H5T_NATIVE_FLOAT); }

    // Entry (row, column) of a rank-2 float dataset read whole.
    float at(const std::string& path, hsize_t row, hsize_t column) const {
        // Rows are stored one after another: in a {12, 3} dataset, entry (9, 2) is at 9*3 + 2 =
        // 29. The column must be below the second dimension, or the index falls into another row.
        // Each call reads the whole dataset.
        const auto s = shape(path);
        return floats(path).at(row * s.at(1) + column);
    }

    std::string text(const std::string& path) const {
        const hid_t d = H5Dopen2(file, path.c_str(), H5P_DEFAULT);
        const hid_t t = H5Dget_type(d);
        // Expects a single fixed-length string, whose type size is its length in bytes. The text
        // is cut at the first null, or kept whole if there is none.
        std::string value(H5Tget_size(t), '\0');
        H5Dread(d, t, H5S_ALL, H5S_ALL, H5P_DEFAULT, value.data());
        H5Tclose(t);
        H5Dclose(d);
        return value.substr(0, value.find('\0'));
    }

    // Attributes of the root group: whether one exists, an integer one, a
    // text one.
    bool hasAttribute(const std::string& name) const { return H5Aexists(file, name.c_str()) > 0; }
    int intAttribute(const std::string& name) const {
        int value = 0;
        const hid_t a = H5Aopen(file, name.c_str(), H5P_DEFAULT);
        H5Aread(a, H5T_NATIVE_INT, &value);
        H5Aclose(a);
        return value;
    }
    std::string textAttribute(const std::string& name) const {
        const hid_t a = H5Aopen(file, name.c_str(), H5P_DEFAULT);
        const hid_t t = H5Aget_type(a);
        std::string value(H5Tget_size(t), '\0');
        H5Aread(a, t, value.data());
        H5Tclose(t);
        H5Aclose(a);
        return value.substr(0, value.find('\0'));
    }

private:
    // Both lists are sized by the rank before the call fills them; a scalar has rank 0 and gives
    // an empty list. An unlimited dimension shows as H5S_UNLIMITED in the maximum.
    std::vector<hsize_t> dims(const std::string& path, bool maximum) const {
        const hid_t d = H5Dopen2(file, path.c_str(), H5P_DEFAULT);
        const hid_t s = H5Dget_space(d);
        std::vector<hsize_t> cur(static_cast<size_t>(H5Sget_simple_extent_ndims(s)));
        std::vector<hsize_t> max(cur.size());
        H5Sget_simple_extent_dims(s, cur.data(), max.data());
        H5Sclose(s);
        H5Dclose(d);
        return maximum ? max : cur;
    }

    // T and type must describe the same memory layout, since HDF5 writes straight into the vector.
    template <typename T>
    std::vector<T> read(const std::string& path, hid_t type) const {
        const hid_t d = H5Dopen2(file, path.c_str(), H5P_DEFAULT);
        const hid_t s = H5Dget_space(d);
        std::vector<T> values(static_cast<size_t>(H5Sget_simple_extent_npoints(s)));
        // A shape such as {12, 0} holds no points, so there is nothing to read and no buffer to
        // pass.
        if (!values.empty()) H5Dread(d, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
        H5Sclose(s);
        H5Dclose(d);
        return values;
    }

    hid_t file = -1;
};

// A fresh, empty working directory for one test; the test runs inside it
// (the writer reads the version-information file from the working directory).
class ScratchDirectory {
public:
    explicit ScratchDirectory(const std::string& name) {
        // Saved before the switch below, so that the destructor can return to it.
        previous = std::filesystem::current_path();
        // The process id keeps test processes running side by side out of each other's
        // directories.
        path = std::filesystem::temp_directory_path() / ("vesk_output_" + name + "_" + std::to_string(::getpid()));
        // Clears whatever an earlier process with the same id left behind.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
    }
    ~ScratchDirectory() {
        // Leaves the directory before deleting it, so the process is not left in one that no
        // longer exists.
        std::filesystem::current_path(previous);
        // With an error code the removal reports failure without throwing, which in a destructor
        // would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path, previous;
};

#endif
