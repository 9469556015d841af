/*
 * Replaces the global operator new so that allocations made through it raise an atomic count,
 * which allocations() reads.
 */
#include "test_support.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> count{0};
}

namespace tensors_test {
long allocations() { return count.load(); }
}  // namespace tensors_test

void* operator new(std::size_t n) {
  ++count;
  // malloc(0) may return null, which would look like failure, so one byte is requested.
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
