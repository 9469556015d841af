#include <cstdio>
#include <new>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "numerics/MemoryGuard.h"

namespace {

// The process's address-space limit lowered to `room` bytes above what it
// takes now, for the scope of a test, then put back.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(double room) {
        getrlimit(RLIMIT_AS, &before);
        rlimit lowered = before;
        lowered.rlim_cur = static_cast<rlim_t>(usedAddressSpace() + room);
        if (before.rlim_max != RLIM_INFINITY && lowered.rlim_cur > before.rlim_max) lowered.rlim_cur = before.rlim_max;
        ok = setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &before); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool ok = false;

private:
    static double usedAddressSpace() {
        FILE* statm = std::fopen("/proc/self/statm", "r");
        double pages = 0.0;
        if (statm != nullptr) {
            if (std::fscanf(statm, "%lf", &pages) != 1) pages = 0.0;
            std::fclose(statm);
        }
        return pages * static_cast<double>(sysconf(_SC_PAGE_SIZE));
    }
    rlimit before{};
};

}  // namespace

// Work sized before it is allocated: what the machine cannot give is refused
// as an allocation that fails, before anything is taken.
TEST(MemoryGuard, WorkBeyondWhatCanBeGivenIsRefusedAsAFailedAllocation) {
    // No machine gives 1e30 bytes, limit or none.
    EXPECT_THROW(memory_guard::require(1e30), std::bad_alloc);
    EXPECT_NO_THROW(memory_guard::require(1e6));
    // Under a limit of 512 MB above what the process takes now, a gigabyte
    // is refused whatever memory the machine has, and 16 MB is not.
    AddressSpaceLimit limit(512e6);
    ASSERT_TRUE(limit.ok);
    EXPECT_LE(memory_guard::available(), 512e6 + 16e6);
    EXPECT_THROW(memory_guard::require(1e9), std::bad_alloc);
    EXPECT_NO_THROW(memory_guard::require(16e6));
}
