#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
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

char* heapEnd() { return reinterpret_cast<char*>(syscall(SYS_brk, 0)); }

// Whether every page of [begin, begin + bytes) is backed by memory. The
// helper backs them in its own time: asked again until they are, for up to a
// minute (a bound for a machine busy with other work; backing them takes
// milliseconds).
bool backedSoon(char* begin, std::size_t bytes) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin) / page * page;
    std::vector<unsigned char> resident(bytes / page + 1);
    // Within the 50 s after which the test programs' watchdog takes a test
    // that waits and uses no processor for one that never ends.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        if (mincore(reinterpret_cast<void*>(start), bytes, resident.data()) == 0 &&
            std::all_of(resident.begin(), resident.end() - 1, [](unsigned char r) { return (r & 1) != 0; }))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < giveUp);
    return false;
}

// Whether small blocks land in the heap the break bounds, so that the break
// moves on as they fill it: with the C library's malloc in its usual setting
// they do; a sanitizer's allocator (or another malloc, or one set to map
// every block) places them in maps of its own, where the break stays. The
// break must move by 4 MiB within 64 MiB of blocks, which are given back.
bool breakMovesWithSmallBlocks(std::size_t block) {
    const std::size_t most = (std::size_t{64} << 20) / block;
    std::vector<void*> probe;
    probe.reserve(most);
    char* const before = heapEnd();
    const auto grown = [&] { return static_cast<std::size_t>(heapEnd() - before) >= (std::size_t{4} << 20); };
    while (probe.size() < most && !grown()) probe.push_back(std::malloc(block));
    const bool moved = grown();
    for (void* b : probe) std::free(b);
    malloc_trim(0);
    return moved;
}

}  // namespace

// A model's allocations are small and many. With two threads, once the heap
// grew by 8 MiB (before that, as on one thread, it grows in the C
// library's own steps: a small model pays nothing for the warming), the heap
// grows in steps of 8 MiB and the helper backs each new step with memory before
// the blocks placed there are first touched, so that filling it takes no
// page faults; on one thread the heap grows in the C library's own small
// steps and nothing is backed ahead. What is seen is where the blocks land
// and which pages are backed before they are touched (mincore), not a count
// of page faults, which the rest of the machine moves.
TEST(HeapWarming, BacksTheHeapsGrowthBeforeItsFirstTouch) {
    constexpr std::size_t block = 1000;
    // Within one step, with room for the first block's page and the C
    // library's own bookkeeping.
    constexpr std::size_t filled = std::size_t{6} << 20;
    constexpr std::size_t warmStep = std::size_t{8} << 20;
    constexpr std::size_t warmFrom = std::size_t{8} << 20;
    if (!breakMovesWithSmallBlocks(block))
        GTEST_SKIP() << "this malloc places small blocks outside the heap the break bounds (a sanitizer's "
                        "allocator does): there is no heap growth to back ahead";
    // One thread first: its blocks, freed, go back to the system at the top
    // of the heap, so the second case starts from fresh pages as well.
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        const bool backedAhead = threads >= 2;
        parallel::setThreads(threads);
        // Whatever the tests before left free in the heap (small blocks
        // not yet merged into its top) goes back to the system first: freed
        // while this case fills the heap, it would move the heap's end down.
        malloc_trim(0);
        // Every wait below for the break to move takes at most this many
        // blocks: 64 MiB more than the heap holds free (trimmed, the free
        // space stays in the heap and is taken first; tests before may have
        // left tens of MiB of it between blocks still held). A heap that
        // stopped growing at the break fails the test in place of taking
        // the machine's memory.
        const std::size_t mostBlocks = ((std::size_t{64} << 20) + mallinfo2().fordblks) / block;
        startHeapWarming();
        // A small model: the heap grows in the C library's own steps on any
        // thread count, until it grew by the size from which the warming
        // begins.
        std::vector<void*> model, early, blocks;
        // Reserved at once: a list grown as it goes would leave its old
        // storage free in the heap, where later blocks would land.
        model.reserve((warmFrom + (std::size_t{2} << 20)) / block);
        char* const start = heapEnd();
        {
            char* const before = heapEnd();
            while (heapEnd() == before && model.size() < mostBlocks) model.push_back(std::malloc(block));
            ASSERT_NE(heapEnd(), before) << "the heap did not grow at the break within 64 MiB of blocks more than it held free";
            EXPECT_LT(static_cast<std::size_t>(heapEnd() - before), warmStep / 8)
                << "the warming took its step for a heap that grew by less than it begins at";
        }
        EXPECT_FALSE(heapWarmingEngaged());
        while (static_cast<std::size_t>(heapEnd() - start) < warmFrom + (std::size_t{1} << 20)) {
            ASSERT_LT(model.size(), mostBlocks) << "the heap stopped growing at the break";
            char* b = static_cast<char*>(std::malloc(block));
            std::memset(b, 1, block);
            model.push_back(b);
        }
        if (backedAhead) {
            // The helper looks at the heap every millisecond; a loaded
            // machine may keep it from running for a while (30 s at most,
            // within the watchdog's 50 s).
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!heapWarmingEngaged() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(heapWarmingEngaged());
        } else {
            EXPECT_FALSE(heapWarmingEngaged());
        }
        // Blocks until the heap grows (what it held free is used first); the
        // blocks of the fill below are listed in storage taken before.
        // (The heap may hold up to a warming step free at its top.)
        early.reserve(warmStep / block + 4096);
        blocks.reserve(filled / block + 1);
        char* const end = heapEnd();
        while (heapEnd() == end && early.size() < mostBlocks) early.push_back(std::malloc(block));
        ASSERT_NE(heapEnd(), end) << "the heap did not grow at the break within 64 MiB of blocks more than it held free";
        const std::size_t growth = static_cast<std::size_t>(heapEnd() - end);
        if (backedAhead) {
            EXPECT_GE(growth, warmStep);
            // Before any block below touches them, the pages they will take
            // are backed.
            ASSERT_TRUE(backedSoon(end, filled + (std::size_t{1} << 20)));
        } else {
            EXPECT_LT(growth, warmStep / 8) << "one thread took the warming's step";
        }
        char* const grownEnd = heapEnd();
        std::size_t outside = 0;
        for (std::size_t taken = 0; taken < filled; taken += block) {
            char* b = static_cast<char*>(std::malloc(block));
            // The blocks follow one another from the heap's old end on (the
            // first may begin in the last block's page before it).
            if (backedAhead && (b + block <= end - block || b + block > end + filled + (std::size_t{1} << 20)))
                ++outside;
            std::memset(b, 1, block);
            blocks.push_back(b);
        }
        if (backedAhead) {
            EXPECT_EQ(outside, 0u) << "blocks outside the pages seen backed";
            EXPECT_EQ(heapEnd(), grownEnd) << "the heap grew again: its new pages were not seen backed";
        }
        stopHeapWarming();
        for (auto* list : {&model, &early, &blocks})
            for (void* b : *list) std::free(b);
    }
    parallel::setThreads(1);
}
