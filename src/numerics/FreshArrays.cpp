#include "numerics/FreshArrays.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

#include "numerics/Parallel.h"

void populatePages(void* data, std::size_t bytes, std::size_t worthIt) {
    if (data == nullptr || bytes < worthIt) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    // A refusal (an older kernel) only leaves the pages to their faults.
    if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

void populatePagesOnThreads(void* data, std::size_t bytes, std::size_t worthIt) {
    if (data == nullptr || bytes < worthIt) return;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t wanted = std::max<std::size_t>(1, std::min<std::size_t>(parallel::threads(), bytes / worthIt));
    const std::size_t slice = (bytes / wanted + page - 1) / page * page;
    const int slices = static_cast<int>((bytes + slice - 1) / slice);
    char* const begin = static_cast<char*>(data);
    parallel::forEach(
        slices,
        [&](int s, int) {
            const std::size_t from = static_cast<std::size_t>(s) * slice;
            populatePages(begin + from, std::min(slice, bytes - from), 0);
        },
        1, 2);
}

void* mapBlock(std::size_t bytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void unmapBlock(void* block, std::size_t bytes) {
    if (block != nullptr) munmap(block, bytes);
}
