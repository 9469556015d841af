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

// The work buffer OpenBLAS maps for each of its threads as the thread
// starts (and for the calling thread at its first call): 128 MiB, measured
// on 0.3.21 as the growth of the address space and of the data per thread.
// The BLAS stops its threads after a large piece of work and starts them
// again at the next (BlasForWork), so each such piece maps them anew.
constexpr std::uint64_t blasBufferBytes = std::uint64_t{128} << 20;

// The most threads a run takes.
constexpr int mostThreads = 4096;

// How a thread count given in the environment (OMP_NUM_THREADS,
// OPENBLAS_NUM_THREADS) reads: its first entry (OpenMP's form lists a count
// for each level of nested teams, "8,2"; the program opens no nested ones),
// blanks around it aside, as the OpenMP runtimes read it. A value that is
// not there (null, empty or blank) is none; one that reads is taken into
// `count`. Needs none of the C++ run time (start-up reads counts before the
// C library is set up).
enum class CountReading { none, taken, notPositiveWhole, aboveMost };
CountReading readThreadCount(const char* value, int& count);

// Whether every entry of a list of counts after its first reads as a count
// the run takes (true where there is none after the first). Needs none of
// the C++ run time.
bool laterCountsRead(const char* value);

// The user's OMP_NUM_THREADS entry ("OMP_NUM_THREADS=...") where start-up
// took it out of the environment (a value the run does not take) or cut it
// to its first entry (a list whose later entries are not counts), so that
// no library reads it; null where it was left as it is. The programs vesk
// starts, and a start made again, are given it back.
const char* threadCountEntryAsGiven();
// The same while the environment's OMP_NUM_THREADS is as start-up left it
// (null where it was set or unset since).
const char* threadCountEntryUnchanged();

// Whether one piece of work (a factorisation) has room on `threads`
// threads: on one thread it takes `one` bytes more than the process holds,
// on more `more` bytes beside (what it holds of its own to work on them at
// once), and each further thread the BLAS's work buffer; `room` bytes are
// left (memory_guard::available()). One thread always has room: where even
// that does not fit, the work fails by itself.
bool roomForThreads(double room, double one, double more, int threads);

// The threads that fit a limit of `limit` bytes when `inUse` bytes are taken
// before any thread starts, the first thread takes `firstThread`, each
// further one `perThread`, and a run on two or more `besideFromTwo` beside
// them: the threads, what they take beside and what was in use take at most
// a third of the limit, which leaves two thirds to the model; one thread
// whenever one fits the limit at all; 0 when not even one does.
int threadsThatFit(std::uint64_t limit, std::uint64_t inUse, std::uint64_t firstThread, std::uint64_t perThread,
                   std::uint64_t besideFromTwo = 0);

// What a run on two threads or more takes beside its threads under a limit
// of `limit` bytes: the factorisation by subtrees, on which a large system
// goes on more than one thread (SubtreeCholesky.h), holds its parts'
// boundary blocks once more and, while the parts factorise, their values
// and contributions to the top: about a fifth of the factor's memory again
// (165 MiB beside the 788 MiB of the factor of a brick block of 138,720
// equations, which runs on one thread under a limit of 1,300 MiB), taken
// here, with room to spare, as half of a factor of a third of the limit, a
// sixth of it. Where the
// memory left at a factorisation has no room for it, the subtrees go fewer
// at a time, else the factorisation runs on one thread
// (SparseFactorisation::partsFitOnThreads).
std::uint64_t besideThreads(std::uint64_t limit);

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
    std::uint64_t besideFromTwo;
    // threadsThatFit(limit, inUse, firstThread, perThread, besideFromTwo).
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
