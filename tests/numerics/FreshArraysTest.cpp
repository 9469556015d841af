#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "numerics/FreshArrays.h"
#include "numerics/Parallel.h"

// Whatever the array held and however large it is, it ends with the count of
// zeros asked and no spare capacity; storage of that exact size is kept.
TEST(FreshArrays, ZerosOfTheCountAskedWithoutSpareCapacity) {
    struct Case {
        const char* name;
        std::size_t before, count;
    };
    const Case cases[] = {
        {"the same size: the storage is kept", 1000, 1000},
        {"smaller", 1000, 10},
        {"larger, past the size worth populating", 10, std::size_t{3} << 20},
        {"empty", 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> v(c.before, 7.5);
        const double* storage = v.data();
        freshZeros(v, c.count);
        EXPECT_EQ(v.size(), c.count);
        EXPECT_EQ(v.capacity(), c.count);
        EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](double x) { return x == 0.0; }));
        if (c.before == c.count) {
            EXPECT_EQ(v.data(), storage);
        }
    }
}

namespace {

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

char* heapEnd() { return reinterpret_cast<char*>(syscall(SYS_brk, 0)); }

// Whether every page of [begin, begin + bytes) is backed by memory, asked
// for up to a few seconds (the helper backs them in its own time).
bool backedSoon(char* begin, std::size_t bytes) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin) / page * page;
    std::vector<unsigned char> resident(bytes / page + 1);
    for (int tries = 0; tries < 100; ++tries) {
        if (mincore(reinterpret_cast<void*>(start), bytes, resident.data()) == 0 &&
            std::all_of(resident.begin(), resident.end() - 1, [](unsigned char r) { return (r & 1) != 0; }))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

// A model's allocations are small and many. With two threads, once the heap
// has grown the helper backs the new memory before it is first touched, so
// that filling it with small blocks takes almost no page faults; on one
// thread nothing is backed ahead and each page faults at its first touch.
TEST(HeapWarming, BacksTheHeapsGrowthBeforeItsFirstTouch) {
    constexpr std::size_t block = 1000;
    constexpr std::size_t filled = std::size_t{24} << 20;
    const long pages = static_cast<long>(filled / static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    struct Case {
        int threads;
        bool backedAhead;
    };
    // One thread first: its blocks, freed, go back to the system at the top
    // of the heap, so the second case starts from fresh pages as well.
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.threads);
        parallel::setThreads(c.threads);
        startHeapWarming();
        std::vector<void*> blocks;
        blocks.reserve(filled / block + 1000);
        // Blocks until the heap grows; then, with the helper, until it has
        // backed what the blocks below will take.
        char* const end = heapEnd();
        while (heapEnd() == end) blocks.push_back(std::malloc(block));
        if (c.backedAhead) {
            ASSERT_TRUE(backedSoon(end, filled + (std::size_t{1} << 20)));
        }
        const long before = minorFaults();
        for (std::size_t taken = 0; taken < filled; taken += block) {
            void* b = std::malloc(block);
            std::memset(b, 1, block);
            blocks.push_back(b);
        }
        const long faults = minorFaults() - before;
        stopHeapWarming();
        for (void* b : blocks) std::free(b);
        if (c.backedAhead) {
            EXPECT_LT(faults, pages / 10);
        } else {
            EXPECT_GT(faults, pages / 2);
        }
    }
    parallel::setThreads(1);
}
