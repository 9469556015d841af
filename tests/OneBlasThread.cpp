// The test programs solve small dense systems in their own process, where
// OpenBLAS starts a thread for every core for each LAPACK call: beside other
// work (a parallel ctest, other builds) those threads spin against each
// other, and under some processors' kernels a solve of 120 equations then
// takes minutes where it takes a millisecond alone. A test program's own
// process uses one BLAS thread; the vesk runs it starts choose their own.
#include <dlfcn.h>

namespace {

const bool oneBlasThread = [] {
    using SetThreads = void (*)(int);
    if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"))) set(1);
    return true;
}();

}  // namespace
