#include "domain/HDF5LibraryLock.h"

#include <hdf5.h>

#include <atomic>
#include <cstddef>
#include <pthread.h>

namespace {

#if defined(H5_HAVE_THREADSAFE) && H5_VERS_MAJOR == 1 && H5_VERS_MINOR == 10 && defined(__x86_64__)
// The library's global state in its thread-safe builds of the 1.10 series:
// the lock every call takes at entry (a recursive lock of its own: the
// thread that holds it, a mutex and a condition that guard it, and how many
// calls of that thread deep it is held), then whether the library is
// initialised. The lock is free while the count is 0.
struct LibraryLock {
    pthread_t owner;
    pthread_mutex_t guard;
    pthread_cond_t turn;
    unsigned int depth;
};
struct LibraryState {
    LibraryLock lock;
    hbool_t initialised;
};
static_assert(offsetof(LibraryLock, depth) == 0x60, "the lock's count where the library keeps it");
static_assert(sizeof(LibraryState) == 0x70, "the library's state as large as the library's own");
#define VESK_HDF5_LOCK_SHOWN 1
#endif

}  // namespace

#ifdef VESK_HDF5_LOCK_SHOWN
extern "C" LibraryState H5_g;
#endif

namespace hdf5_library {

Lock lock() {
#ifdef VESK_HDF5_LOCK_SHOWN
    // Read as the library's own calls write it, a word at a time.
    const unsigned int depth = std::atomic_ref<unsigned int>(H5_g.lock.depth).load(std::memory_order_acquire);
    return depth == 0 ? Lock::free : Lock::held;
#else
    return Lock::unknown;
#endif
}

}  // namespace hdf5_library
