#ifndef VESK_NUMERICS_FRESHARRAYS_H
#define VESK_NUMERICS_FRESHARRAYS_H

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

// Asks the kernel to back [data, data + bytes) with memory now, in one call,
// instead of one page fault at each page's first write (the cost of a large
// array's first fill). Only arrays of at least `worthIt` bytes are served (a
// smaller one may lie in pages the process holds already); a kernel without
// the request leaves the pages to their faults.
void populatePages(void* data, std::size_t bytes, std::size_t worthIt = std::size_t{4} << 20);
// The same on the program's threads, a slice of at least `worthIt` bytes
// each: the kernel clears the pages on every thread at once.
void populatePagesOnThreads(void* data, std::size_t bytes, std::size_t worthIt = std::size_t{4} << 20);

// v holds count zeros and no spare capacity. Its storage is kept where it
// already has that size; else the old storage is released first (so the two
// never live together) and the new one populated, on the program's threads,
// before it is zeroed.
template <class T, class Allocator>
void freshZeros(std::vector<T, Allocator>& v, std::size_t count) {
    if (v.capacity() == count) {
        v.assign(count, T{});
        return;
    }
    std::vector<T, Allocator>().swap(v);
    v.reserve(count);
    populatePagesOnThreads(v.data(), count * sizeof(T));
    v.resize(count);
}

// Large blocks taken straight from the system and given back to it when
// freed (a block the allocator of the heap kept for reuse would stay in the
// process's memory): for arrays that come and go, such as an output step's
// columns. Blocks below 64 KiB come from the heap.
void* mapBlock(std::size_t bytes);
void unmapBlock(void* block, std::size_t bytes);

template <class T>
struct MappedAllocator {
    using value_type = T;
    static constexpr std::size_t smallest = std::size_t{64} << 10;
    MappedAllocator() = default;
    template <class U>
    MappedAllocator(const MappedAllocator<U>&) {}
    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        void* p = bytes >= smallest ? mapBlock(bytes) : std::malloc(bytes == 0 ? 1 : bytes);
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t count) {
        if (count * sizeof(T) >= smallest)
            unmapBlock(p, count * sizeof(T));
        else
            std::free(p);
    }
    template <class U>
    bool operator==(const MappedAllocator<U>&) const { return true; }
};

// The heap's growth backed with memory ahead of its first use. While the
// program builds its model (statement after statement, each allocation small
// and on one thread), a third of that thread's time went to the page faults
// of the heap's fresh pages. With two threads or more, startHeapWarming()
// starts a helper thread which, once the heap grew by 8 MiB (a smaller
// model is built before the warming would pay), makes the heap grow in
// steps of 8 MiB and backs each new
// step with memory at once (a step takes it about a millisecond, while the
// model takes several to fill it; a step is backed whole, used or not, so
// that it bounds what the warming adds to the run's peak); stopHeapWarming() ends the helper and puts
// the heap's step back (see HeapWarmer::restoreSteps). On one thread neither
// does anything, so a run on one thread takes the memory it took before.
// The helper backs only pages the heap holds: the model's own memory, taken
// a little earlier.
void startHeapWarming();
void stopHeapWarming();
// Whether the warming's helper began backing the heap (tests).
bool heapWarmingEngaged();

#endif
