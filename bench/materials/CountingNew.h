#ifndef VESK_BENCH_MATERIALS_COUNTINGNEW_H
#define VESK_BENCH_MATERIALS_COUNTINGNEW_H

// Replaces the global operator new of the benchmark program that includes
// it (once) with one that counts every allocation in `allocations`.
#include <cstdlib>
#include <new>

namespace {
long allocations = 0;
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

#endif
