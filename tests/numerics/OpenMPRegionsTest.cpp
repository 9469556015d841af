#include "numerics/Parallel.h"

#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// A team of GNU OpenMP's joins through the runtime's own barrier, which the
// thread sanitizer does not follow: these tests stay out of its build.

extern "C" void GOMP_parallel(void (*fn)(void*), void* data, unsigned numThreads, unsigned flags);

namespace {

struct Calls {
    std::mutex mutex;
    std::vector<std::thread::id> threads;
};

void noteCall(void* data) {
    auto* calls = static_cast<Calls*>(data);
    std::lock_guard<std::mutex> lock(calls->mutex);
    calls->threads.push_back(std::this_thread::get_id());
}

}  // namespace

// A parallel region of GNU OpenMP's that runs on one thread runs once, on the
// calling thread; one that asks for a team where teams may run gets it from
// the runtime.
TEST(Parallel, AnOpenMPRegionOfOneThreadIsACallAndATeamIsTheRuntimes) {
    using Levels = int (*)();
    using SetLevels = void (*)(int);
    const auto get = reinterpret_cast<Levels>(dlsym(RTLD_DEFAULT, "omp_get_max_active_levels"));
    const auto set = reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (get == nullptr || set == nullptr) GTEST_SKIP() << "no OpenMP runtime in the process";
    const int before = get();
    struct Case {
        const char* name;
        unsigned threads;
        int maxActiveLevels;
        std::size_t calls;
    };
    const Case cases[] = {
        {"one thread asked for", 1, 1, 1},
        {"regions kept serial on this thread", 3, 0, 1},
        {"a team of three", 3, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(c.maxActiveLevels);
        Calls calls;
        GOMP_parallel(&noteCall, &calls, c.threads, 0);
        ASSERT_EQ(calls.threads.size(), c.calls);
        std::size_t here = 0;
        for (const auto& id : calls.threads) here += id == std::this_thread::get_id() ? 1 : 0;
        EXPECT_EQ(here, 1u) << "the calling thread takes part once";
    }
    set(before);
}

// CHOLMOD's code is told from the BLAS's and the program's: its regions run
// on the calling thread, every other team (a BLAS's built on OpenMP, whose
// jobs wait for each other) goes to the runtime.
TEST(Parallel, CholmodsCodeIsToldFromTheBlasAndTheProgram) {
    struct Case {
        const char* name;
        const void* address;
        bool cholmods;
    };
    const void* numeric = dlsym(RTLD_DEFAULT, "cholmod_l_super_numeric");
    const void* start = dlsym(RTLD_DEFAULT, "cholmod_l_start");
    const void* gemm = dlsym(RTLD_DEFAULT, "dgemm_");
    ASSERT_NE(numeric, nullptr);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(gemm, nullptr);
    const Case cases[] = {
        {"CHOLMOD's supernodal factorisation", numeric, true},
        {"CHOLMOD's start", start, true},
        {"the BLAS's product", gemm, false},
        {"the program's own code", reinterpret_cast<const void*>(&noteCall), false},
        {"no code", nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(parallel::isCholmodCode(c.address), c.cholmods) << c.name;
}
