#ifndef VESK_NUMERICS_THREADROOM_H
#define VESK_NUMERICS_THREADROOM_H

#include <cstdint>

// How many threads the address-space and data limits of the process
// (ulimit -v, ulimit -d, as batch systems set them) leave room for. The
// program's own thread, which runs from the start, takes the BLAS's work
// buffer at its first BLAS call (a BLAS that cannot map it then waits for
// ever), and nothing else beyond what the program takes as it starts. Each
// further thread of the program's loops comes with one of the BLAS (which
// runs on as many), and every thread the BLAS starts takes its work buffer at
// once: such a thread's room is that buffer, two stacks and, in the address
// space, the heap arena the C library reserves for a thread that allocates.
namespace parallel {

// The threads that fit a limit of `limit` bytes when `inUse` bytes are taken
// before any thread starts, the first thread takes `firstThread` and each
// further one `perThread`: the threads and what was in use take at most a
// third of the limit, which leaves two thirds to the model; one thread
// whenever one fits the limit at all; 0 when not even one does.
int threadsThatFit(std::uint64_t limit, std::uint64_t inUse, std::uint64_t firstThread, std::uint64_t perThread);

// The limit that leaves room for the fewest threads, as measured at start.
struct ThreadRoom {
    // "address-space" or "data"; null when neither limit is set.
    const char* limitName;
    // "ulimit -v" or "ulimit -d".
    const char* limitCommand;
    std::uint64_t limit;
    std::uint64_t inUse;
    std::uint64_t firstThread;
    std::uint64_t perThread;
    // threadsThatFit(limit, inUse, firstThread, perThread).
    int fit;
};

// Measures the limits and what the process takes now, once (later calls
// keep the first measure). Where fewer threads fit than the BLAS would start
// as it loads (OPENBLAS_NUM_THREADS, else OMP_NUM_THREADS, else every core
// the process may use), runs the program again (argv) with
// OPENBLAS_NUM_THREADS set to the count that fits in its environment (envp):
// the BLAS starts its threads as it loads, before main, and fails or spins
// where they do not fit. vesk calls it before any library starts, where the
// C library's environment is not set up yet; it needs none of the C++ run
// time.
void sizeBlasStartToLimits(char** argv, char** envp);

// The measure (taken now if sizeBlasStartToLimits() did not run).
ThreadRoom threadRoom();

}  // namespace parallel

#endif
