#ifndef VESK_TESTS_NUMERICS_NOMEMORYLEFT_H
#define VESK_TESTS_NUMERICS_NOMEMORYLEFT_H
// Runs of code with no memory left to give: the address-space limit lowered
// to what the process takes, and every block the allocator still holds taken.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

// The address sanitizer maps the shadow of the whole address space as the
// process starts, and its allocator maps its own regions as it goes: a limit
// of the address space at what the process takes leaves it no room to run
// (it ends the process on its first refused map, where the C library's
// malloc returns null). A test that lowers the limit to nothing is skipped in
// such a build, saying why.
#if defined(__SANITIZE_ADDRESS__)
#define VESK_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_UNDER_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef VESK_UNDER_ADDRESS_SANITIZER
inline constexpr bool underAddressSanitizer = true;
#else
inline constexpr bool underAddressSanitizer = false;
#endif
inline constexpr const char* noAddressLimitUnderSanitizer =
    "the address sanitizer's shadow memory and allocator cannot live under an address-space limit at what the "
    "process takes: this build does not run under such a limit";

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

// Every block the allocator can still give, taken for the scope of a test
// (under a limit that leaves no room for more), from large blocks down to
// the smallest (down to `least` bytes, which leaves the smaller ones that
// fit in what remains), each holding the address of the one taken before
// it; given back at the end.
class EveryBlockTaken {
public:
    explicit EveryBlockTaken(std::size_t least = sizeof(void*)) {
        for (std::size_t size = std::size_t{1} << 20; size >= std::max(least, sizeof(void*)); size /= 2)
            while (void* block = std::malloc(size)) {
                *static_cast<void**>(block) = last;
                last = block;
            }
    }
    ~EveryBlockTaken() {
        while (last != nullptr) {
            void* before = *static_cast<void**>(last);
            std::free(last);
            last = before;
        }
    }
    EveryBlockTaken(const EveryBlockTaken&) = delete;
    EveryBlockTaken& operator=(const EveryBlockTaken&) = delete;

private:
    void* last = nullptr;
};

#endif
