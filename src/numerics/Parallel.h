#ifndef VESK_NUMERICS_PARALLEL_H
#define VESK_NUMERICS_PARALLEL_H

#include <functional>
#include <streambuf>
#include <string>
#include <utility>

// The threads of the program: how many its own loops and the BLAS under the
// sparse Cholesky factorisation use, and the one loop over many independent
// items (elements) that the model and the analysis run on them. The loops
// run on a team of threads of the program's own, which sleep between loops.
namespace parallel {

// The thread count in force and where it came from.
struct ThreadSetting {
    int count = 1;
    // "OMP_NUM_THREADS", or "the cores this process may use"; with the
    // count asked for and the limit that allowed fewer where the memory
    // limits of the process leave room for fewer threads (ThreadRoom.h).
    std::string source;
    // Not empty when the limits leave no room for even one thread: the
    // message that says so (the run cannot go on).
    std::string tooLittleRoom{};
};

// The thread count of the process: from OMP_NUM_THREADS (its first entry)
// when that is a whole number from 1 to mostThreads (ThreadRoom.h), else the
// cores the process may run on; a value set that is not taken (empty or
// blank is as none) is named in the source, with why and what to set.
ThreadSetting threadsFromEnvironment();

// Sets the thread count (at least 1) of the loops below and of the BLAS;
// configure() sets it from the environment once at start-up, at most the
// count that fits the address-space and data limits, and answers what it
// set.
void setThreads(int count);
ThreadSetting configure();

// The thread count in force (1 until configure() or setThreads() ran), and
// where it came from ("set by the program" after setThreads()).
int threads();
ThreadSetting setting();

// Whether the code at `address` is CHOLMOD's (the shared library it is
// loaded from): the OpenMP parallel regions whose code is CHOLMOD's run on
// the calling thread alone, as a plain call (the program defines GNU
// OpenMP's entry GOMP_parallel, which every library compiled for GNU OpenMP
// calls, and passes every other region on to the runtime, the BLAS's on its
// OpenMP build among them). CHOLMOD's supernodal factorisation opens its
// regions in fixed teams of four whatever the thread count; the program's
// threads are its loops' and the BLAS's.
bool isCholmodCode(const void* address);

// Whether the OpenMP runtime (LLVM's where `llvm`, else GNU's) takes `value`
// of `name`, a variable of the wait of its threads between parallel regions
// that it reads (OMP_WAIT_POLICY; GOMP_SPINCOUNT on GNU's, KMP_BLOCKTIME on
// LLVM's), as each reads it: a value it refuses it warns of and leaves its
// own wait, its threads spinning. Needs none of the C++ run time (start-up
// reads the wait before the C library is set up).
bool openMPWaitTaken(const char* name, const char* value, bool llvm);

// The BLAS on one thread while it lives, for BLAS calls made on several of
// the loops' threads at once (each would otherwise ask for every thread);
// the count in force again after the outermost of nested ones. Made and
// ended on the thread that runs the loops.
class SerialBlas {
public:
    SerialBlas();
    ~SerialBlas();
    SerialBlas(const SerialBlas&) = delete;
    SerialBlas& operator=(const SerialBlas&) = delete;
};

// The BLAS's threads for one piece of work of about `work` floating-point
// operations (a factorisation, a substitution), made and ended on the thread
// that runs the loops, outside them. Below `limit` the BLAS runs on the
// calling thread alone while it lives: on smaller work its threads cost more
// in handing out and waiting than they give. From the limit on it runs on the
// thread count in force, and when the outermost such scope ends its threads
// are stopped (the BLAS starts them again at its next call that wants them):
// an idle thread of the BLAS would otherwise spin, yielding, for about a
// tenth of a second after each call, holding a core that the program's loops
// then want. With `perThread` positive it takes one thread for every
// perThread operations of the work (rounded up; on one thread alone where
// that is one), at most the thread count, the count in force again once it
// ends. Inside a SerialBlas scope or a loop it changes nothing.
class BlasForWork {
public:
    BlasForWork(double work, double limit, double perThread = 0.0);
    explicit BlasForWork(double work);  // with blasWorkLimit
    ~BlasForWork();
    BlasForWork(const BlasForWork&) = delete;
    BlasForWork& operator=(const BlasForWork&) = delete;

private:
    bool serial = false;
    bool counted = false;
    // The count in force before, where this scope set another (else -1).
    int before = -1;
};

// The least work (floating-point operations) of a supernodal Cholesky
// factorisation that the BLAS runs on its threads, as measured on a 16-core
// machine (bench/README.md, "The BLAS's threads"): whole factorisations of
// 2.2e10 operations took 1.6 times as long on 16 threads as on one, of 5e10
// 0.85 times. Tests and benchmarks may change it.
inline double blasWorkLimit = 3e10;

// The count the BLAS runs a call on now: one inside a serial scope, the
// count a scope sized by its work set, else the thread count.
int blasThreadsInForce();

// The operations of the top of a factorisation by subtrees (its own factor,
// a few thousand columns of large supernodes, factorised after the parts)
// for each thread of the BLAS it runs on, where the whole factor's work
// gives the BLAS its threads at all: measured on a 16-core machine
// (bench/README.md, "The BLAS's threads"), tops of 6.9e9 and 1.5e10
// operations took their least time on 4 to 8 and 4 to 16 threads, each
// further thread only time in the kernel.
inline double blasTopWorkPerThread = 2e9;

// How long an idle thread of the BLAS (OpenBLAS) waits for the next call,
// spinning, before it sleeps: 2^blasThreadWait processor cycles, the least
// the library takes (16 cycles: it sleeps once it has yielded the processor
// once). Set when the thread count is first set, unless the user set
// OPENBLAS_THREAD_TIMEOUT or GOTO_THREAD_TIMEOUT. With the library's own
// 2^28 (about a tenth of a second) the threads of a large factorisation
// never slept between its calls; with the least the factorisation of the
// 138,720-equation cantilever took no longer (bench/README.md, "Memory and
// system time at the default count").
inline constexpr int blasThreadWait = 4;

// The calls of one loop over [0, n), handed to the threads in chunks of
// consecutive indices (chunk k holds k * chunk to (k + 1) * chunk - 1):
// work(i, thread) for every index of a chunk, which may run at once with
// those of other chunks on other threads (thread is 0 .. threads() - 1, the
// thread that runs them), then then(i, thread) for every index of the chunk,
// with the same thread number, once the then() calls of every lower index
// ran: then() calls run one at a time, in the order of i, all on the thread
// that called the loop (what a library keeps per thread, such as the HDF5
// library's error handling, is the caller's), while the thread numbered
// `thread` waits. What work(i) writes to std::cout, std::cerr or std::clog
// reaches the console just before then(i) runs, so that the console shows
// what a loop on one thread would show, in the same order, whatever the
// thread count. A loop that keeps what work(i) made for then(i) keeps it per
// thread and slot i % chunk.
class Loop {
public:
    virtual ~Loop() = default;
    virtual void work(int index, int thread) = 0;
    virtual void then(int index, int thread) = 0;
};

// The chunk of a loop unless it asks for another.
constexpr int defaultChunk = 32;

// Runs loop on threads() threads, at most maximumThreads of them when that
// is positive (a loop whose threads each take scratch of their own, worth
// it only for so much work a thread); on the calling thread alone when there
// is one, when n is below minimumParallel, or when the calling thread runs a
// call of another loop, whose thread number it then keeps. An exception
// thrown by a call is thrown again, after the loop, for the lowest index that
// threw; the loop itself goes on.
void runInOrder(int n, Loop& loop, int chunk = defaultChunk, int minimumParallel = 64, int maximumThreads = 0);

// The same with lambdas: work(i, thread) and then(i, thread).
template <class Work, class Then>
void inOrder(int n, Work&& work, Then&& then, int chunk = defaultChunk, int minimumParallel = 64,
             int maximumThreads = 0) {
    struct Calls final : Loop {
        Calls(Work& w, Then& t) : w(w), t(t) {}
        void work(int index, int thread) override { w(index, thread); }
        void then(int index, int thread) override { t(index, thread); }
        Work& w;
        Then& t;
    } calls(work, then);
    runInOrder(n, calls, chunk, minimumParallel, maximumThreads);
}

// work(i, thread) for every index, independent of each other.
template <class Work>
void forEach(int n, Work&& work, int chunk = defaultChunk, int minimumParallel = 64) {
    inOrder(n, std::forward<Work>(work), [](int, int) {}, chunk, minimumParallel);
}

// mine() on the calling thread and, at once, other() on another thread of
// the loops when there are two or more (one after the other on the calling
// thread otherwise, or when it runs a call of another loop): for two
// independent pieces of work of which one must stay on the calling thread.
// An exception thrown by either is thrown again once both ended, mine()'s
// first.
void beside(const std::function<void()>& mine, const std::function<void()>& other);

// From now on every loop started on the calling thread (runInOrder,
// inOrder, forEach, beside) runs on it alone, sharing nothing with the team
// of threads nor with a loop another thread runs: for a thread that must do
// its work whatever the thread that runs the loops is doing (the stop
// watchdog, which completes the result files while that thread is held
// inside a call). A loop asked for while the team runs another runs alone
// on its calling thread as well.
void keepLoopsOnThisThread();

// Whether a thread leads a loop on the team of threads now: its waits are
// for its helpers, which run the loop's work (the program's own work, which
// a stop request ends at the loop's end). Async-signal-safe.
bool leadingLoop();

// What the calling thread writes to the console (std::cout, std::cerr,
// std::clog) from holdConsole() on is held back, and written, in the order
// written, as the outermost of nested holds ends with releaseConsole(): the
// run's thread holds it back inside a call that cannot be interrupted, so
// that the stop watchdog may write to the console and complete the files
// meanwhile without sharing the console's buffers with it. What a loop's
// work calls write is shown as their then() calls run, as ever, and held
// back with the rest where the calling thread holds its console.
void holdConsole();
void releaseConsole();
// Writes what the holding thread held back so far, from another thread (the
// stop watchdog ending the run inside the call, which would never end).
void writeHeldConsole();

// While it lives, nothing written to the console streams reaches them (nor
// the run's log): a trial the run makes of its own accord, that the user
// did not ask for, prints none of its iterations, warnings or failures. The
// streams get back the buffers they had; the one discarding buffer serves
// every such scope, so that the routing the loops put over a stream's
// buffer is made for it once. Made on the run's thread; scopes nest.
class QuietConsole {
public:
    QuietConsole();
    ~QuietConsole();
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

private:
    std::streambuf* kept_[3];
};
// Gives the console streams back the buffers the outermost QuietConsole
// found: the stop watchdog, ending the run inside a quiet scope, writes its
// own lines where the user reads them.
void endQuietConsole();

}  // namespace parallel

#endif
