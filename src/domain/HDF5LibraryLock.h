#pragma once
// Whether a thread is inside a call of the HDF5 library now. The library
// serves one call at a time: each call takes its lock at entry and gives it
// back as it returns, so a thread that calls it while another is inside
// waits until that call returns, for ever where it never does. The thread
// that ends a run while the run's thread is held (the stop watchdog) asks
// this before it completes the result files through the library.
namespace hdf5_library {

enum class Lock { free, held, unknown };

// The library's lock as it stands (read without taking anything; a call
// that enters or leaves meanwhile may make it stale at once):
// free where no thread is inside a call, held where one is, unknown where
// this build of the library does not show it. Async-signal-safe.
Lock lock();

}  // namespace hdf5_library
