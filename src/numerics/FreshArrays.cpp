#include "numerics/FreshArrays.h"

#include <sys/mman.h>
#include <unistd.h>

#include <malloc.h>
#include <sys/syscall.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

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

namespace {

// The heap's growth step while warming, and its default (the C library's).
constexpr std::size_t kWarmStep = std::size_t{8} << 20;
constexpr int kDefaultStep = 128 * 1024;
constexpr int kTrimAbove = 64 << 20;
// The helper backs a grown heap a slice at a time, so that a growth asked
// for meanwhile waits for one slice at most.
constexpr std::size_t kWarmSlice = std::size_t{2} << 20;
// The heap's growth from the warming's start at which the warming begins,
// one of its steps: a model that takes less is built in milliseconds, where
// the faults the warming saves are fewer than its own cost (the helper
// backing a whole step, the growth asked for meanwhile waiting for it): a
// shear column of ten bricks and 150 steps took 50.0 ms at 16 threads where
// it takes 42.6 on one, 44.7 with the warming from 8 MiB on. Beginning
// later costs the larger models the faults of what they take before: from
// 32 MiB on, the cantilever block of 19,440 equations took 303.5 ms against
// 293.5 from the start and 286.8 from 8 MiB.
constexpr std::size_t kWarmFrom = kWarmStep;

std::uintptr_t heapEnd() { return static_cast<std::uintptr_t>(syscall(SYS_brk, 0)); }

struct HeapWarmer {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread helper;

    // The heap's end when the warming started, read on the thread that
    // starts it: a step the heap takes before the helper first runs is
    // backed too.
    std::uintptr_t startEnd = 0;

    // Whether the heap grew by kWarmFrom since the start, and the helper
    // set the heap's step and began backing it.
    std::atomic<bool> engaged{false};

    void run() {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        std::uintptr_t backed = startEnd & ~(page - 1);
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            lock.unlock();
            const std::uintptr_t end = heapEnd();
            if (!engaged) {
                if (end < startEnd + kWarmFrom) {
                    lock.lock();
                    wake.wait_for(lock, std::chrono::milliseconds(1), [this] { return stopping; });
                    continue;
                }
                // What the heap holds already is the model's own, written.
                mallopt(M_TOP_PAD, static_cast<int>(kWarmStep));
                engaged.store(true, std::memory_order_release);
                backed = end & ~(page - 1);
            }
            // A heap given back to the system starts over from its end.
            if (end < backed) backed = end & ~(page - 1);
            while (backed < end) {
                const std::size_t bytes = std::min<std::size_t>(kWarmSlice, end - backed);
                (void)madvise(reinterpret_cast<void*>(backed), bytes, MADV_POPULATE_WRITE);
                backed += bytes;
            }
            lock.lock();
            wake.wait_for(lock, std::chrono::milliseconds(1), [this] { return stopping; });
        }
    }

    ~HeapWarmer() { stop(); }

    // Setting the heap's step ends the C library's own tuning of when it
    // gives the heap's free top back to the system (it follows the largest
    // blocks freed, up to twice 32 MiB) and leaves it at 128 KiB, which made
    // runs that take and free large blocks at every iteration give back and
    // fault in the same pages over and over (the plastic case 10% slower on
    // 8 threads). The top is given back from the tuning's largest setting
    // instead.
    static void restoreSteps() {
        mallopt(M_TOP_PAD, kDefaultStep);
        mallopt(M_TRIM_THRESHOLD, kTrimAbove);
    }

    void start() {
        if (helper.joinable()) return;
        stopping = false;
        engaged.store(false, std::memory_order_relaxed);
        startEnd = heapEnd();
        try {
            helper = std::thread([this] { run(); });
        } catch (const std::system_error&) {
        }
    }

    void stop() {
        if (!helper.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        helper.join();
        // A heap whose step was never set keeps the C library's own tuning.
        if (engaged) restoreSteps();
    }
};

HeapWarmer& warmer() {
    static HeapWarmer w;
    return w;
}

}  // namespace

void startHeapWarming() {
    if (parallel::threads() >= 2) warmer().start();
}

void stopHeapWarming() { warmer().stop(); }

bool heapWarmingEngaged() { return warmer().helper.joinable() && warmer().engaged.load(std::memory_order_acquire); }
