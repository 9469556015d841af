#ifndef VESK_DOMAIN_HDF5DIGEST_H
#define VESK_DOMAIN_HDF5DIGEST_H

// The digest of a dataset's whole content, kept in an attribute of the
// dataset, for the files this program writes for itself to read back (DRM
// motions, inclined-wave layers, inverse motions, random fields, random
// variables, products of bases).
//
// The Fletcher-32 checksum of a chunk travels with the chunk: two chunks of
// the same size that trade places, or a chunk index that points at another
// chunk, still pass, and a chunk that damaged metadata no longer finds is
// read as the fill value. The digest ties every value to its place: it is
// the sum, modulo 2^64, of a 64-bit mix of each value's position (its index
// in the dataset, row after row) and its bits (a 64-bit double, or a 32-bit
// int). A sum can be made in any order, so that a writer that writes a
// dataset in bands of columns adds each band as it writes it, and a reader
// that reads it in slabs of rows adds each slab. A dataset without the
// attribute (another program's, or one written before the digest was kept)
// is read as it is.
#include <hdf5.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "domain/HDF5Handle.h"
#include "domain/HDF5Storage.h"

class ContentDigest {
public:
    static constexpr const char* attribute = "VESK digest";

    void add(std::uint64_t index, std::uint64_t bits) { sum += mix(bits ^ mix(index + 0x9e3779b97f4a7c15ULL)); }

    // `count` values that stand at positions first, first + 1, ...
    template <class T>
    void add(const T* values, std::uint64_t first, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) add(first + k, bitsOf(values[k]));
    }

    // A block of `rows` x `columns` values of a two-dimensional dataset of
    // `datasetColumns` columns, from (firstRow, firstColumn) on; the block's
    // rows lie `memoryColumns` apart in memory.
    template <class T>
    void addBlock(const T* values, std::uint64_t firstRow, std::uint64_t firstColumn, std::uint64_t rows,
                  std::uint64_t columns, std::uint64_t memoryColumns, std::uint64_t datasetColumns) {
        for (std::uint64_t r = 0; r < rows; ++r)
            add(values + r * memoryColumns, (firstRow + r) * datasetColumns + firstColumn,
                static_cast<std::size_t>(columns));
    }

    std::uint64_t value() const { return sum; }

    // Keeps the digest in the dataset's attribute; false when the library
    // refused.
    bool writeTo(hid_t dataset) const {
        QuietHDF5 quiet;
        if (H5Aexists(dataset, attribute) > 0 && H5Adelete(dataset, attribute) < 0) return false;
        HDF5Handle space(H5Screate(H5S_SCALAR), H5Sclose);
        if (!space.valid()) return false;
        HDF5Handle made(H5Acreate2(dataset, attribute, H5T_STD_U64LE, space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
        return made.valid() && H5Awrite(made, H5T_NATIVE_UINT64, &sum) >= 0;
    }

private:
    template <class T>
    static std::uint64_t bitsOf(T value) {
        if constexpr (std::is_same_v<T, double>) {
            std::uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            return bits;
        } else {
            static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, int>);
            return static_cast<std::uint32_t>(value);
        }
    }
    // The finaliser of SplitMix64: every bit of the input moves about half
    // of the output's.
    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    std::uint64_t sum = 0;
};

// What a dataset's attribute says of the values read from it.
enum class DigestCheck { Absent, Matches, Differs, Unreadable };

// The digest a dataset keeps, when it keeps one.
inline bool storedDigest(hid_t dataset, std::uint64_t& value) {
    QuietHDF5 quiet;
    if (H5Aexists(dataset, ContentDigest::attribute) <= 0) return false;
    HDF5Handle attribute(H5Aopen(dataset, ContentDigest::attribute, H5P_DEFAULT), H5Aclose);
    return attribute.valid() && H5Aread(attribute, H5T_NATIVE_UINT64, &value) >= 0;
}

// Values read whole (in the dataset's order) against the dataset's digest.
template <class T>
DigestCheck checkDigest(hid_t dataset, const T* values, std::size_t count) {
    std::uint64_t stored = 0;
    if (!hdf5_storage::headersFault(dataset).empty()) return DigestCheck::Unreadable;  // (its attributes unread)
    if (!storedDigest(dataset, stored)) return DigestCheck::Absent;
    ContentDigest digest;
    digest.add(values, 0, count);
    return digest.value() == stored ? DigestCheck::Matches : DigestCheck::Differs;
}

// The values of a slab of whole rows of a dataset, as checkDigest reads
// them: `rows` rows of `rowValues` values from row `firstRow` on.
using SlabVisitor = std::function<void(const double* values, hsize_t firstRow, hsize_t rows, hsize_t rowValues)>;

// A dataset of doubles or 32-bit ints read through, in slabs of whole rows
// of at most about a million values, against its digest: for datasets that
// their reader takes piece by piece while a run goes on. Where it is
// Unreadable, *reason (when given) holds why: a chunk refused as it was
// expanded (hdf5_storage::Reading), or the library's words. `visit`, where
// given, sees each slab of a rank-2 dataset of doubles that keeps a digest,
// so that what else its reader wants of the whole takes no pass of its own.
inline DigestCheck checkDigest(hid_t dataset, std::string* reason = nullptr, const SlabVisitor& visit = {}) {
    std::uint64_t stored = 0;
    if (!hdf5_storage::headersFault(dataset).empty()) {
        if (reason != nullptr) *reason = libraryReason();
        return DigestCheck::Unreadable;
    }
    if (!storedDigest(dataset, stored)) return DigestCheck::Absent;
    QuietHDF5 quiet;
    HDF5Handle space(H5Dget_space(dataset), H5Sclose);
    HDF5Handle type(H5Dget_type(dataset), H5Tclose);
    if (!space.valid() || !type.valid()) return DigestCheck::Unreadable;
    const bool integer = H5Tget_class(type) == H5T_INTEGER;
    const int rank = H5Sget_simple_extent_ndims(space);
    if (rank < 0 || rank > H5S_MAX_RANK) return DigestCheck::Unreadable;
    hsize_t dims[H5S_MAX_RANK] = {};
    if (rank > 0 && H5Sget_simple_extent_dims(space, dims, nullptr) < 0) return DigestCheck::Unreadable;
    ContentDigest digest;
    hdf5_storage::Reading reading(dataset);
    if (rank == 0) {
        double d = 0.0;
        std::int32_t i = 0;
        if (integer ? H5Dread(dataset, H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, &i) < 0
                    : H5Dread(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, &d) < 0)
            return DigestCheck::Unreadable;
        integer ? digest.add(&i, 0, 1) : digest.add(&d, 0, 1);
    } else {
        hsize_t rowValues = 1;
        for (int k = 1; k < rank; ++k) rowValues *= dims[k];
        const hsize_t slabRows = rowValues == 0 ? dims[0] : std::max<hsize_t>(1, (1u << 20) / rowValues);
        std::vector<double> d;
        std::vector<std::int32_t> i;
        for (hsize_t first = 0; first < dims[0] && rowValues > 0; first += slabRows) {
            hsize_t start[H5S_MAX_RANK] = {}, count[H5S_MAX_RANK];
            for (int k = 0; k < rank; ++k) count[k] = dims[k];
            start[0] = first;
            count[0] = std::min(slabRows, dims[0] - first);
            const hsize_t n = count[0] * rowValues;
            // Of the slab's own shape: the library copies whole rows.
            HDF5Handle memory(H5Screate_simple(rank, count, nullptr), H5Sclose);
            if (!memory.valid() || H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, count, nullptr) < 0)
                return DigestCheck::Unreadable;
            bool read;
            if (integer) {
                i.resize(static_cast<std::size_t>(n));
                read = H5Dread(dataset, H5T_NATIVE_INT32, memory, space, H5P_DEFAULT, i.data()) >= 0;
                if (read) digest.add(i.data(), first * rowValues, i.size());
            } else {
                d.resize(static_cast<std::size_t>(n));
                read = H5Dread(dataset, H5T_NATIVE_DOUBLE, memory, space, H5P_DEFAULT, d.data()) >= 0;
                if (read) digest.add(d.data(), first * rowValues, d.size());
                if (read && visit && rank == 2) visit(d.data(), first, count[0], rowValues);
            }
            if (!read) {
                if (reason != nullptr) *reason = reading.reason();
                return DigestCheck::Unreadable;
            }
        }
    }
    return digest.value() == stored ? DigestCheck::Matches : DigestCheck::Differs;
}

// Why a dataset whose values do not match its digest is refused.
inline std::string digestRefusal(const std::string& dataset) {
    return "its dataset \"" + dataset +
           "\" does not match its digest: its content was changed or moved after it was written (chunks that traded "
           "places, or a chunk lost and read as zeros); the file is damaged";
}

#endif
