/*
 * Stores floats by offset in an unnamed file, or in memory while fd is below 0, which write and
 * read both test. A failed write moves the store into memory, where it stays until the next open.
 * extent limits what read fetches.
 */
#include "output/ColumnStore.h"

#include "numerics/StopRequest.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Whole transfers, resumed after interruptions and partial ones; false on an
// error, or (reading) at the end of the file, the rest left as it was.
bool transfer(int fd, char* data, std::size_t bytes, std::uint64_t at, bool writing) {
    const stop_request::FileWork work;
    while (bytes > 0) {
        const ssize_t done = writing ? ::pwrite(fd, data, bytes, static_cast<off_t>(at))
                                     : ::pread(fd, data, bytes, static_cast<off_t>(at));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        data += done;
        bytes -= static_cast<std::size_t>(done);
        at += static_cast<std::uint64_t>(done);
    }
    return true;
}

}  // namespace

ColumnStore::~ColumnStore() { close(); }

void ColumnStore::open(const std::string& folder) {
    close();
#ifdef O_TMPFILE
    // If this fails, or O_TMPFILE is not defined, fd stays negative and the store works in memory.
    fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
}

void ColumnStore::close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    extent = 0;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<float>().swap(memory);
}

void ColumnStore::keepInMemory() {
    memory.assign(static_cast<std::size_t>(extent), 0.0f);
    if (fd >= 0 && extent > 0) transfer(fd, reinterpret_cast<char*>(memory.data()), extent * sizeof(float), 0, false);
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void ColumnStore::write(std::uint64_t offset, const float* data, std::size_t count) {
    // keepInMemory() sets fd to -1, so the same call goes on to store its data in memory. extent
    // is raised only afterwards, so that just the earlier writes are read back.
    if (fd >= 0 &&
        !transfer(fd, reinterpret_cast<char*>(const_cast<float*>(data)), count * sizeof(float),
                  offset * sizeof(float), true))
        keepInMemory();
    extent = std::max(extent, offset + count);
    if (fd >= 0) return;
    if (memory.size() < extent) memory.resize(static_cast<std::size_t>(extent), 0.0f);
    std::copy(data, data + count, memory.begin() + static_cast<std::ptrdiff_t>(offset));
}

void ColumnStore::read(std::uint64_t offset, float* data, std::size_t count) {
    std::fill(data, data + count, 0.0f);
    if (offset >= extent) return;
    // With extent 100, asking for 20 floats from 90 fetches 10; the other 10 keep the 0 filled in
    // above.
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, extent - offset));
    if (fd >= 0) {
        transfer(fd, reinterpret_cast<char*>(data), count * sizeof(float), offset * sizeof(float), false);
        return;
    }
    std::copy_n(memory.begin() + static_cast<std::ptrdiff_t>(offset), count, data);
}
