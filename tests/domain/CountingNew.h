#ifndef VESK_TESTS_DOMAIN_COUNTINGNEW_H
#define VESK_TESTS_DOMAIN_COUNTINGNEW_H

// Counts the heap allocations a piece of code makes, through a replacement of
// the global operator new. The replacement is defined here: include this
// header in exactly one source file of a test program; the other files of a
// program that count define VESK_COUNTING_NEW_COUNTERS_ONLY before they
// include it.

#include <cstdlib>
#include <new>

namespace counting_new {
inline bool counting = false;
inline long allocations = 0;

// The number of allocations made while work runs.
long allocationsOf(auto&& work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations;
}
}  // namespace counting_new

#ifndef VESK_COUNTING_NEW_COUNTERS_ONLY
// The replacement pairs malloc with free; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (counting_new::counting) ++counting_new::allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

#endif
