#ifndef VESK_OUTPUT_COLUMNSTORE_H
#define VESK_OUTPUT_COLUMNSTORE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the columns of the time histories wait between their output step and
// the write of their band of chunks (a chunk spans ten steps): an unnamed
// temporary file in the result file's folder, so that a run holds a part of
// one step of each history in memory rather than a band of ten, and none
// while it solves. The file has no name and goes away with the process. Where no such
// file can be made, or a write to it fails, the columns are kept in memory
// (what was stored is read back first).
class ColumnStore {
public:
    ColumnStore() = default;
    ~ColumnStore();
    ColumnStore(const ColumnStore&) = delete;
    ColumnStore& operator=(const ColumnStore&) = delete;

    // A fresh store for the files of a folder; anything stored before is gone.
    void open(const std::string& folder);
    void close();
    // count floats at offset (counted in floats).
    void write(std::uint64_t offset, const float* data, std::size_t count);
    // count floats from offset; what was never written reads 0.
    void read(std::uint64_t offset, float* data, std::size_t count);
    bool inMemory() const { return fd < 0; }

private:
    void keepInMemory();

    int fd = -1;
    std::uint64_t extent = 0;  // floats from the start up to the end of the last write
    std::vector<float> memory;
};

#endif
