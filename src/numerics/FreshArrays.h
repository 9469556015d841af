#ifndef VESK_NUMERICS_FRESHARRAYS_H
#define VESK_NUMERICS_FRESHARRAYS_H

#include <cstddef>
#include <vector>

// Asks the kernel to back [data, data + bytes) with memory now, in one call,
// instead of one page fault at each page's first write (the cost of a large
// array's first fill). Only arrays of at least `worthIt` bytes are served (a
// smaller one may lie in pages the process holds already); a kernel without
// the request leaves the pages to their faults.
void populatePages(void* data, std::size_t bytes, std::size_t worthIt = std::size_t{4} << 20);

// v holds count zeros and no spare capacity. Its storage is kept where it
// already has that size; else the old storage is released first (so the two
// never live together) and the new one populated before it is zeroed.
template <class T, class Allocator>
void freshZeros(std::vector<T, Allocator>& v, std::size_t count) {
    if (v.capacity() == count) {
        v.assign(count, T{});
        return;
    }
    std::vector<T, Allocator>().swap(v);
    v.reserve(count);
    populatePages(v.data(), count * sizeof(T));
    v.resize(count);
}

#endif
