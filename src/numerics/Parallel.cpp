#include "numerics/Parallel.h"

#include "numerics/ThreadRoom.h"
#include "numerics/UserEnvironment.h"

#include <dlfcn.h>
#include <link.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <streambuf>
#include <thread>
#include <vector>

namespace parallel {
namespace {

int threadCount = 1;
ThreadSetting currentSetting{1, "one thread until the count is set"};

// What the work calls of a thread's chunk wrote to the console, kept until
// their then(): each piece with the index of its call and the stream it was
// written to (0 std::cout, 1 std::cerr, 2 std::clog), in the order written.
struct Piece {
    int index;
    int stream;
    std::string text;
};
using Pieces = std::vector<Piece>;

// The pieces of the calling thread while it runs a work call, and the call's
// index; null outside them, where the console is written through.
thread_local Pieces* capturing = nullptr;
thread_local int capturingIndex = 0;
// Whether the calling thread runs a call of a loop, and its number in the
// loop: a loop started there runs on that thread alone, under its number.
thread_local bool inLoop = false;
thread_local int loopThread = 0;
// Whether the loops the calling thread starts run on it alone, leaving the
// team to the thread that runs the loops (keepLoopsOnThisThread).
thread_local bool loopsAlone = false;

// What the thread that holds its console back (holdConsole below: the run's
// thread inside a call that cannot be interrupted) wrote meanwhile, in the
// order written, under a lock of its own: the stop watchdog, which may end
// the run inside such a call, writes it before its report. How deep the
// calling thread's holds nest.
struct HeldText {
    std::mutex lock;
    Pieces pieces;
};
HeldText& heldText() {
    static auto* text = new HeldText;
    return *text;
}
thread_local int holdDepth = 0;

// Writes the pieces through the console streams' buffers as they stand.
void writePieces(const Pieces& pieces);

// Stands in for a console stream's buffer: a thread in a work call keeps
// what it writes, a thread that holds its console back keeps it too, and
// every other write goes on to the buffer the stream had. Put in place over
// a stream's buffer by the first loop (or long call) that finds the stream
// without one, and left there: a loop that took it away again at its end
// would change the stream under any other thread writing to the console at
// that moment (the stop watchdog completing the result files while the
// run's thread is inside a call that runs loops).
class RoutingBuffer final : public std::streambuf {
public:
    RoutingBuffer(std::streambuf* target, int index) : original(target), index(index) {}
    RoutingBuffer(const RoutingBuffer&) = delete;
    RoutingBuffer& operator=(const RoutingBuffer&) = delete;

    std::streambuf* target() const { return original; }
    int stream() const { return index; }

    // Text for the stream's own buffer, held back where the calling thread
    // holds its console.
    void deliver(const char* s, std::streamsize n, bool sync) {
        if (holdDepth > 0) {
            HeldText& text = heldText();
            const std::lock_guard<std::mutex> locked(text.lock);
            keep(text.pieces, 0, s, n);
            return;
        }
        if (original == nullptr) return;
        original->sputn(s, n);
        if (sync) original->pubsync();
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (Pieces* pieces = capturing) {
            keep(*pieces, capturingIndex, s, n);
            return n;
        }
        deliver(s, n, false);
        return n;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }
    int sync() override {
        if (capturing != nullptr || holdDepth > 0 || original == nullptr) return 0;
        return original->pubsync();
    }

private:
    void keep(Pieces& pieces, int at, const char* s, std::streamsize n) const {
        if (pieces.empty() || pieces.back().stream != index || pieces.back().index != at)
            pieces.push_back({at, index, std::string()});
        pieces.back().text.append(s, static_cast<std::size_t>(n));
    }

    std::streambuf* original;
    int index;
};

// The console streams, by the index their pieces carry.
std::ostream* const consoleStreams[3] = {&std::cout, &std::cerr, &std::clog};

// Every routing buffer made, never destroyed: a caller that gave a stream
// another buffer for a while (to keep what it prints) gives it back the
// routing buffer it found, which must still be there, and a thread may
// still write through one as the process ends. A stream given another
// buffer gets a routing buffer of its own over it at the next loop: one for
// each buffer a stream was found with. Made and put in place by the thread
// that runs the loops, one at a time (a loop on any other thread runs alone,
// see runInOrder).
std::vector<RoutingBuffer*>& routingBuffers() {
    static auto* made = new std::vector<RoutingBuffer*>;
    return *made;
}

// The routing buffer of each console stream now, put in place where the
// stream has none.
struct Routes {
    RoutingBuffer* of[3];
};
Routes routeConsole() {
    Routes routes{};
    std::vector<RoutingBuffer*>& made = routingBuffers();
    for (int k = 0; k < 3; ++k) {
        std::ostream& stream = *consoleStreams[k];
        std::streambuf* now = stream.rdbuf();
        RoutingBuffer* route = nullptr;
        for (RoutingBuffer* r : made)
            if (r == now) route = r;
        if (route == nullptr) {
            for (RoutingBuffer* r : made)
                if (r->target() == now && r->stream() == k) route = r;
            if (route == nullptr) {
                made.push_back(new RoutingBuffer(now, k));
                route = made.back();
            }
            stream.rdbuf(route);
        }
        routes.of[k] = route;
    }
    return routes;
}

// The exception of the lowest index a thread saw thrown.
struct Thrown {
    int index = -1;
    std::exception_ptr error;
    void note(int at) {
        if (index < 0 || at < index) {
            index = at;
            error = std::current_exception();
        }
    }
};

// The cores the process was started on, noted before any shared library's
// initialiser runs (the loader runs the program's preinit entries first).
// GNU OpenMP's runtime, as it loads, binds the thread that loads it to the
// first of its places when OMP_PROC_BIND (true, spread, close) or OMP_PLACES
// is set: the program's thread, from which every thread it starts takes its
// cores, and whose cores it counts, would run the whole run on one core. The
// program's own initialisers, which run after every shared library's, give
// that thread back the cores it started on: the binding is for OpenMP's own
// teams (the BLAS's on its OpenMP build), which the runtime binds itself. A
// narrower set of cores is for `taskset` or a batch system to give, as the
// start's. (Noted where this code is in the executable: a shared library's
// preinit entries are not run, and there the cores are counted as found.)
// Plain data, set before any C++ initialiser runs.
cpu_set_t coresAtStart;
bool coresAtStartNoted = false;

void noteCoresAtStart(int, char**, char**) {
    CPU_ZERO(&coresAtStart);
    coresAtStartNoted = sched_getaffinity(0, sizeof coresAtStart, &coresAtStart) == 0 && CPU_COUNT(&coresAtStart) > 0;
}
[[gnu::used, gnu::section(".preinit_array")]] void (*noteCoresAtLoad)(int, char**, char**) = &noteCoresAtStart;

// OMP_NUM_THREADS is settled before any library reads it, on the entries
// the C library takes as its environment (where noteCoresAtStart runs,
// before every shared library's initialiser; plain C). An empty or blank
// value is as none and is taken out. A value the run does not take (abc,
// -2, 100000) is taken out too, and a list whose entries after the first
// are not counts (4,abc; 4,) is cut to its first entry, which the run
// takes: GNU's OpenMP runtime warns of such a value in words of its own,
// before the run says what it takes, and LLVM's ends the process on it at
// its first parallel region, or takes memory without end. A sign before a
// count (+3), which the run takes as the count, is dropped: LLVM's runtime
// warns of it and at times ends the process on it. A list of counts (4,2)
// is left as it is. The user's entry is kept (the string stays where
// the loader put it), for the Threads line and for the programs vesk starts.
char* threadCountGiven = nullptr;
char threadCountCut[128];

void settleThreadCount(int, char**, char** envp) {
    if (envp == nullptr) return;
    char** to = envp;
    for (char** at = envp; *at != nullptr; ++at) {
        if (std::strncmp(*at, "OMP_NUM_THREADS=", 16) == 0) {
            int n = 0;
            const CountReading reading = readThreadCount(*at + 16, n);
            if (reading == CountReading::none) continue;
            if (reading != CountReading::taken) {
                threadCountGiven = *at;
                continue;
            }
            const char* value = *at + 16;
            const bool list = laterCountsRead(value);
            const bool sign = std::strchr(value, '+') != nullptr;
            if (!list || sign) {
                threadCountGiven = *at;
                std::memcpy(threadCountCut, "OMP_NUM_THREADS=", 16);
                std::size_t end = 16;
                if (list && std::strlen(value) < sizeof threadCountCut - end) {
                    // The list without its signs.
                    for (const char* c = value; *c != '\0'; ++c)
                        if (*c != '+') threadCountCut[end++] = *c;
                } else {
                    char digits[12];
                    int k = 0;
                    for (; n > 0; n /= 10) digits[k++] = static_cast<char>('0' + n % 10);
                    while (k > 0) threadCountCut[end++] = digits[--k];
                }
                threadCountCut[end] = '\0';
                *to++ = threadCountCut;
                continue;
            }
        }
        *to++ = *at;
    }
    *to = nullptr;
}
[[gnu::used, gnu::section(".preinit_array")]] void (*settleThreadCountAtLoad)(int, char**, char**) =
    &settleThreadCount;

// OpenBLAS's OpenMP build runs each call it splits on a team of the OpenMP
// runtime's threads, which, once the call ends, spin waiting for the next
// one (GNU's runtime some milliseconds, LLVM's 200 ms) before they sleep.
// Where the program calls the BLAS many times on little work between other
// work of its own (an eigen search: its solver's products of the basis with a
// vector, a few thousand of them, each between two substitutions) they never
// sleep: every core spins, against the program's own threads and any other
// work on the machine (an eigen run of 8,820 equations took 61 s on 16 cores
// beside other work, against 1.2 s with the threads asleep between calls).
// The runtime reads its wait from the environment as it loads, before the
// program's own initialisers run, and the C library takes the environment
// as the loader laid it out, whose list cannot be grown here: where
// the user set no wait the runtime takes (OMP_WAIT_POLICY, or GNU's
// GOMP_SPINCOUNT on GNU's, LLVM's KMP_BLOCKTIME on LLVM's: a variable of
// the other runtime's leaves the runtime's own wait, its threads spinning,
// and so does a value the runtime refuses, of which it warns)
// and the run may take more than one thread, the program
// starts itself again at once with OMP_WAIT_POLICY=passive, the user's
// value recorded (user_environment), so that the programs vesk starts
// get the environment as the user gave it. A refused value of the runtime's
// own variable is taken out too: LLVM's runtime, given KMP_BLOCKTIME=bogus,
// spins its 200 ms whatever OMP_WAIT_POLICY says. The BLAS's other builds
// keep no OpenMP team, and CHOLMOD's regions run as a plain call
// (GOMP_parallel below): nothing changes there.
char passiveWait[] = "OMP_WAIT_POLICY=passive";
int coresAvailable();

// Whether the OpenMP runtime loaded is LLVM's (which may stand in for GNU's
// under its name): each reads its own variable of the wait, GNU's
// GOMP_SPINCOUNT and LLVM's KMP_BLOCKTIME, and neither the other's.
bool llvmOpenMP() { return dlsym(RTLD_DEFAULT, "kmp_get_blocktime") != nullptr; }

// The runtime's own variable of the wait, and the other runtime's.
const char* ownWaitVariable(bool llvm) { return llvm ? "KMP_BLOCKTIME" : "GOMP_SPINCOUNT"; }
const char* otherWaitVariable(bool llvm) { return llvm ? "GOMP_SPINCOUNT" : "KMP_BLOCKTIME"; }

// The value of `entry` of the environment where it sets a variable of the
// wait that the loaded runtime reads (its name into `name`), else null.
const char* waitSetting(const char* entry, bool llvm, const char*& name) {
    const char* const variables[] = {"OMP_WAIT_POLICY", ownWaitVariable(llvm)};
    for (const char* variable : variables) {
        const std::size_t n = std::strlen(variable);
        if (std::strncmp(entry, variable, n) == 0 && entry[n] == '=') {
            name = variable;
            return entry + n + 1;
        }
    }
    return nullptr;
}

// The blanks the runtimes skip around a value: the C locale's (the
// environment is read before any locale is set).
bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
const char* pastBlanks(const char* at) {
    while (blank(*at)) ++at;
    return at;
}
char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` begins with `word` (in lower case), its letters in either
// case; `rest` past it.
bool beginsWith(const char* text, const char* word, const char*& rest) {
    for (; *word != '\0'; ++text, ++word)
        if (lowerCase(*text) != *word) return false;
    rest = text;
    return true;
}

// GNU's reading of OMP_WAIT_POLICY: passive or active in either case, blanks
// around it.
bool gnuPolicyTaken(const char* value) {
    const char* rest = nullptr;
    value = pastBlanks(value);
    return (beginsWith(value, "passive", rest) || beginsWith(value, "active", rest)) && *pastBlanks(rest) == '\0';
}

// LLVM's: a value that, as far as it and the word both go, is passive or
// active in either case ("p", "pass", "passives" and "PASSIVE now" are
// passive; " passive", "px" and "p a" are refused).
bool llvmPolicyTaken(const char* value) {
    const auto abbreviates = [](const char* v, const char* word) {
        if (*v == '\0') return false;
        for (; *v != '\0' && *word != '\0'; ++v, ++word)
            if (lowerCase(*v) != *word) return false;
        return true;
    };
    return abbreviates(value, "passive") || abbreviates(value, "active");
}

// GNU's GOMP_SPINCOUNT: infinite or infinity in either case, or a whole
// number of the C library's reading in base 10 (a sign before it, a minus
// wrapping round, past the largest refused) with one of k, M, G, T (in
// either case) after it or none, blanks around each.
bool gnuSpinCountTaken(const char* value) {
    const char* rest = nullptr;
    value = pastBlanks(value);
    if (beginsWith(value, "infinite", rest) || beginsWith(value, "infinity", rest)) return *pastBlanks(rest) == '\0';
    char* end = nullptr;
    errno = 0;
    (void)std::strtoull(value, &end, 10);
    if (end == value || errno == ERANGE) return false;
    rest = pastBlanks(end);
    if (*rest != '\0' && std::strchr("kKmMgGtT", *rest) != nullptr) ++rest;
    return *pastBlanks(rest) == '\0';
}

// LLVM's KMP_BLOCKTIME: a value that begins with infinit in either case, or
// a number of the C library's formatted reading ("%lf": blanks before it,
// 1.5, 1e3, 0x10, inf; "1e" is 1), not below 0 nor NaN, with one of s, m, h,
// d (in either case) straight after it or nothing ("50 ", "5 s", "50ms" and
// "50us" are refused: LLVM's later runtimes take the last two).
bool llvmBlockTimeTaken(const char* value) {
    const char* rest = nullptr;
    if (beginsWith(value, "infinit", rest)) return true;
    double time = 0;
    char unit = '\0', beyond = '\0';
    const int read = std::sscanf(value, "%lf%c%c", &time, &unit, &beyond);
    if (read < 1 || read == 3 || std::isnan(time) || time < 0) return false;
    return read == 1 || std::strchr("sSmMhHdD", unit) != nullptr;
}

}  // namespace

bool openMPWaitTaken(const char* name, const char* value, bool llvm) {
    if (std::strcmp(name, "OMP_WAIT_POLICY") == 0) return llvm ? llvmPolicyTaken(value) : gnuPolicyTaken(value);
    if (std::strcmp(name, ownWaitVariable(llvm)) == 0)
        return llvm ? llvmBlockTimeTaken(value) : gnuSpinCountTaken(value);
    return false;
}

namespace {

void chooseOpenMPWait(int, char** argv, char** envp) {
    if (argv == nullptr || envp == nullptr) return;
    std::size_t entries = 0;
    const char* count = nullptr;
    const bool llvm = llvmOpenMP();
    // The values the runtime refuses of OMP_WAIT_POLICY and of its own
    // variable: the first entry of each, which the runtime reads. A value
    // it takes is the user's wait, kept.
    const char* refused[2] = {nullptr, nullptr};
    for (; envp[entries] != nullptr; ++entries) {
        const char* entry = envp[entries];
        const char* name = nullptr;
        if (const char* value = waitSetting(entry, llvm, name)) {
            const int which = name[0] == 'O' ? 0 : 1;
            if (refused[which] == nullptr) {
                if (openMPWaitTaken(name, value, llvm)) return;
                refused[which] = value;
            }
        }
        if (std::strncmp(entry, "OMP_NUM_THREADS=", 16) == 0) count = entry + 16;
    }
    // The user's count where start-up took it out or cut it already: the
    // start made again is given it back, and settles it as this one did.
    if (threadCountGiven != nullptr) count = threadCountGiven + 16;
    using Build = int (*)();
    const auto build = reinterpret_cast<Build>(dlsym(RTLD_DEFAULT, "openblas_get_parallel"));
    if (build == nullptr || build() != 2) return;
    // On one thread the BLAS opens no team.
    int threads = 0;
    if (readThreadCount(count, threads) == CountReading::taken ? threads == 1 : coresAvailable() == 1) return;
    static char* environment[4096];
    static char policyRecord[4096], ownRecord[4096];
    const long pid = static_cast<long>(getpid());
    if (entries + 5 > sizeof environment / sizeof environment[0] ||
        !user_environment::recordEntry(policyRecord, sizeof policyRecord, "OMP_WAIT_POLICY", refused[0], pid) ||
        (refused[1] != nullptr &&
         !user_environment::recordEntry(ownRecord, sizeof ownRecord, ownWaitVariable(llvm), refused[1], pid)))
        return;
    // Every entry of the wait's variables is left out: the ones the runtime
    // reads are refused, and it reads none after them.
    std::size_t n = 0;
    for (std::size_t i = 0; i < entries; ++i) {
        const char* name = nullptr;
        if (waitSetting(envp[i], llvm, name) != nullptr) continue;
        if (threadCountGiven == nullptr || std::strncmp(envp[i], "OMP_NUM_THREADS=", 16) != 0)
            environment[n++] = envp[i];
    }
    if (threadCountGiven != nullptr) environment[n++] = threadCountGiven;
    environment[n++] = passiveWait;
    environment[n++] = policyRecord;
    if (refused[1] != nullptr) environment[n++] = ownRecord;
    environment[n] = nullptr;
    execve("/proc/self/exe", argv, environment);
}
[[gnu::used, gnu::section(".preinit_array")]] void (*chooseOpenMPWaitAtLoad)(int, char**, char**) =
    &chooseOpenMPWait;

// Where a library's initialiser narrowed the program's thread to some of the
// cores it started on, it runs on all of them again.
[[gnu::constructor]] void keepCoresOfStart() {
    if (!coresAtStartNoted) return;
    cpu_set_t now, both;
    CPU_ZERO(&now);
    if (sched_getaffinity(0, sizeof now, &now) != 0 || CPU_EQUAL(&now, &coresAtStart)) return;
    CPU_AND(&both, &now, &coresAtStart);
    if (CPU_EQUAL(&both, &now)) (void)sched_setaffinity(0, sizeof coresAtStart, &coresAtStart);
}

int coresAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

// OpenBLAS keeps a thread count of its own; a BLAS without one is left as it
// is (it runs on one thread). Debian ships three builds of it, which its
// openblas_get_parallel() tells apart (0 serial, 1 its own threads, 2
// OpenMP's). The build on threads of its own can stop them, and starts them
// again at its next call that wants more than one; openblas_set_num_threads
// starts them at once, where they spin idle for about a tenth of a second.
// So while they are stopped a count they have room for is written where the
// BLAS reads it (the variables it exports for the purpose), and they stay
// stopped until a call wants them. The OpenMP build runs its calls on teams
// of the OpenMP runtime's threads, whose wait and sleep are the runtime's:
// nothing of its own to stop, and a count it takes from the calling
// thread's OpenMP setting at each call (its openblas_set_num_threads sets
// both), so its count is always set through that function.
struct OpenBlasThreads {
    void (*set)(int) = nullptr;
    int (*shutdown)() = nullptr;
    int* count = nullptr;    // the threads its next call may run on
    int* started = nullptr;  // the threads it starts
    int* running = nullptr;  // whether they run
    int build = -1;          // openblas_get_parallel(), -1 where that is missing
    bool canStop() const {
        return build == 1 && shutdown != nullptr && count != nullptr && started != nullptr && running != nullptr;
    }
};

const OpenBlasThreads& openBlas() {
    static const OpenBlasThreads blas = [] {
        OpenBlasThreads b;
        b.set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"));
        b.shutdown = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "blas_thread_shutdown_"));
        b.count = static_cast<int*>(dlsym(RTLD_DEFAULT, "blas_cpu_number"));
        b.started = static_cast<int*>(dlsym(RTLD_DEFAULT, "blas_num_threads"));
        b.running = static_cast<int*>(dlsym(RTLD_DEFAULT, "blas_server_avail"));
        if (const auto parallel = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "openblas_get_parallel")))
            b.build = parallel();
        return b;
    }();
    return blas;
}

// OpenBLAS's OpenMP build splits a call into as many jobs as its count and
// has them wait for each other on the team the runtime gives it: on a team
// smaller than the count they wait for ever. The runtime gives fewer
// threads than asked where the user let it size teams itself
// (OMP_DYNAMIC=true; fewer on a busy machine), below a thread limit
// (OMP_THREAD_LIMIT) and, with no active level (OMP_MAX_ACTIVE_LEVELS=0),
// one. The calling thread's teams are kept whole (its own sizing off) and
// the count within the runtime's limits.
struct OpenMPTeams {
    void (*setDynamic)(int) = nullptr;
    int (*dynamic)() = nullptr;
    int (*threadLimit)() = nullptr;
    int (*maxActiveLevels)() = nullptr;
};
const OpenMPTeams& openMPTeams() {
    static const OpenMPTeams teams = [] {
        OpenMPTeams t;
        t.setDynamic = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_dynamic"));
        t.dynamic = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_dynamic"));
        t.threadLimit = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_thread_limit"));
        t.maxActiveLevels = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_max_active_levels"));
        return t;
    }();
    return teams;
}
// LLVM's OpenMP runtime (libomp, which may stand in for GNU's under the
// name the program links, libgomp.so.1) holds every thread of the process
// that calls it within one cap, KMP_DEVICE_THREAD_LIMIT (KMP_ALL_THREADS, its
// older name, where that is not set): each of the program's own threads
// that calls the BLAS or sets its count counts as one, and the workers of
// the BLAS's teams on its OpenMP build come out of what is left. A team it
// cannot fill it makes smaller, on which that build's calls wait for ever;
// and under a cap of one or two it ends the process (an assertion of its
// own) as a second thread of the program's calls it. The runtime reports
// the cap nowhere (omp_get_thread_limit() leaves it out), so it is read as
// the runtime reads it: blanks around a whole number, 0 read as 1; any
// other value the runtime itself warns of and leaves the threads uncapped.
// GNU's runtime knows neither variable. `count` is 0 where no cap holds.
struct RuntimeCap {
    int count = 0;
    std::string setting;  // "KMP_DEVICE_THREAD_LIMIT=2"
};
const RuntimeCap& llvmThreadCap() {
    static const RuntimeCap cap = [] {
        RuntimeCap c;
        if (dlsym(RTLD_DEFAULT, "kmp_get_blocktime") == nullptr) return c;
        const char* name = "KMP_DEVICE_THREAD_LIMIT";
        const char* value = std::getenv(name);
        if (value == nullptr) {
            name = "KMP_ALL_THREADS";
            value = std::getenv(name);
        }
        if (value == nullptr) return c;
        const std::string given = value;
        const std::size_t first = given.find_first_not_of(" \t"), last = given.find_last_not_of(" \t");
        const std::string word = first == std::string::npos ? std::string() : given.substr(first, last - first + 1);
        if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return c;
        int n = 0;
        const CountReading reading = readThreadCount(word.c_str(), n);
        if (reading == CountReading::aboveMost) return c;
        c.count = reading == CountReading::taken ? n : 1;
        c.setting = std::string(name) + "=" + value;
        return c;
    }();
    return cap;
}
// The most threads of the program's own within the cap: one under a cap of
// two or less; on the BLAS's OpenMP build as many as leave the BLAS, which
// runs on as many, its team's workers within the cap (2 n - 1 threads).
int threadsWithinCap(int cap, bool blasOnOpenMP) {
    if (cap <= 2) return 1;
    return blasOnOpenMP ? (cap + 1) / 2 : cap;
}

// The count the OpenMP build can be given on this thread, its teams whole.
int wholeTeams(int count) {
    const OpenMPTeams& omp = openMPTeams();
    if (omp.setDynamic != nullptr) omp.setDynamic(0);
    if (omp.maxActiveLevels != nullptr && omp.maxActiveLevels() == 0) return 1;
    if (omp.threadLimit != nullptr) count = std::min(count, std::max(1, omp.threadLimit()));
    // The team's workers beside the program's threads, within LLVM's cap.
    if (const int cap = llvmThreadCap().count; cap > 0) count = std::min(count, std::max(1, cap - threadCount + 1));
    return count;
}

void setBlasThreads(int count) {
    const OpenBlasThreads& blas = openBlas();
    if (blas.build == 2) count = wholeTeams(count);
    if (blas.canStop() && *blas.running == 0 && count >= 1 && count <= *blas.started) {
        *blas.count = count;
        return;
    }
    if (blas.set != nullptr) blas.set(count);
}

// OpenBLAS's threads of its own stopped (see above); another BLAS keeps its
// threads its own way.
void stopBlasThreads() {
    const OpenBlasThreads& blas = openBlas();
    if (blas.canStop() && *blas.running != 0) blas.shutdown();
}

// OpenBLAS's idle threads wait for the next call spinning on sched_yield
// for a number of processor cycles (2^28 unless set, about a tenth of a
// second) before they sleep. The calls of a factorisation on its threads come
// closer together than that, so through a large factorisation its threads
// never slept: every core busy in the kernel (on 138,720 equations 7 to 10 s
// of system time against 0.6 to 1.0 on one thread), taken from the program's
// own threads and from other work on the machine. The wait is set here to
// 2^blasThreadWait cycles, unless the user set one
// (OPENBLAS_THREAD_TIMEOUT or GOTO_THREAD_TIMEOUT): the library reads it from
// its environment as it loads, and takes the value read whenever it starts
// its threads, so the setting is read again (and the environment left as
// the user gave it, for the programs vesk starts). The threads the library
// started as it loaded keep the long wait until they are stopped: they are
// stopped here, and start again with the short one at the next call that
// wants them.
void setBlasThreadWait() {
    static const bool done = [] {
        if (std::getenv("OPENBLAS_THREAD_TIMEOUT") != nullptr || std::getenv("GOTO_THREAD_TIMEOUT") != nullptr)
            return true;
        // The wait of the build on threads of its own alone.
        if (!openBlas().canStop()) return true;
        const auto readEnvironment = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "openblas_read_env"));
        if (readEnvironment == nullptr) return true;
        const std::string wait = std::to_string(blasThreadWait);
        setenv("OPENBLAS_THREAD_TIMEOUT", wait.c_str(), 1);
        readEnvironment();
        unsetenv("OPENBLAS_THREAD_TIMEOUT");
        stopBlasThreads();
        return true;
    }();
    (void)done;
}

void applyThreads(int count) {
    setBlasThreadWait();
    threadCount = std::max(1, count);
    setBlasThreads(threadCount);
}

// On the OpenMP build of OpenBLAS a call runs on as many threads as the
// calling thread's OpenMP count, which every thread keeps for itself (the
// BLAS's count set on the thread that runs the loops reaches no other): a
// loop's helper takes the count in force as it starts its part of a loop, so
// that a BLAS call there runs on as many threads as one on the calling thread
// would (one inside a serial scope, rather than a team of every core from
// each helper at once).
thread_local int openMPCountHere = 0;
void followBlasCount() {
    using SetCount = void (*)(int);
    static const SetCount setCount =
        openBlas().build == 2 ? reinterpret_cast<SetCount>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")) : nullptr;
    if (setCount == nullptr) return;
    const int count = blasThreadsInForce();
    if (count != openMPCountHere) {
        setCount(wholeTeams(count));
        openMPCountHere = count;
    }
}

// Set once the team's helpers are stopped at exit. The functions the
// program leaves to run at exit (the result files' last writes among them)
// may come after the team's own end, as on a signal that ends a run during
// its analysis: their loops then run on the calling thread.
std::atomic<bool> teamEnded{false};

// Set while a thread leads a loop on the team (one at a time: the team is
// taken).
std::atomic<bool> leading{false};

// The kernel's wait on an int while it holds `now`, and its wake of one
// thread waiting on it.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "the kernel waits on the int an atomic holds");
void sleepWhile(std::atomic<int>& value, int now) {
    syscall(SYS_futex, reinterpret_cast<int*>(&value), FUTEX_WAIT_PRIVATE, now, nullptr, nullptr, 0);
}
void wakeOn(std::atomic<int>& value) {
    syscall(SYS_futex, reinterpret_cast<int*>(&value), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// Waits until done(), which value's changes decide: a short spin first (the
// awaited step usually comes within microseconds), then asleep in the
// kernel until value changes, with `asleep` set while it sleeps (or is
// about to). The library's own wait yields the processor to the kernel a
// few times before it sleeps, and its notify may enter the kernel where no
// one sleeps: with one wait per chunk of a loop's calls, most of the system
// time a run took on sixteen threads.
template <class Done>
void waitFor(Done done, std::atomic<int>& value, std::atomic<int>& asleep) {
    for (int spin = 0; spin < 4000; ++spin) {
        if (done()) return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    for (;;) {
        const int now = value.load(std::memory_order_acquire);
        if (done()) return;
        asleep.store(1, std::memory_order_seq_cst);
        if (value.load(std::memory_order_seq_cst) == now) sleepWhile(value, now);
        asleep.store(0, std::memory_order_relaxed);
    }
}
// value set to `to`, and its waiter woken where `asleep` says it sleeps.
void tell(std::atomic<int>& value, int to, std::atomic<int>& asleep) {
    value.store(to, std::memory_order_seq_cst);
    if (asleep.load(std::memory_order_seq_cst) != 0) wakeOn(value);
}

// The threads that run the loops beside the calling thread, made at the
// first loop that needs them and kept, asleep between loops. Each sleeps on
// a word of its own, so that a loop wakes only the helpers it takes: with a
// wake shared by all, every helper woke for every loop and went back to
// sleep where the loop wanted fewer.
class Team {
public:
    ~Team() {
        stopping.store(true, std::memory_order_seq_cst);
        teamEnded = true;
        // The process ends from within a loop's work (a fatal error's exit,
        // on the calling thread or on a helper): the helpers take no further
        // chunk and wait for a turn that never comes, so they are left to
        // the process's end rather than waited for. What this thread's work
        // call wrote (the error's message, and what the exit's handlers wrote
        // before this one ran) goes to the console now, and what it writes
        // from now on goes there at once.
        if (Job* job = current.load(std::memory_order_acquire)) {
            if (Pieces* kept = capturing) {
                for (const Piece& piece : *kept) job->show(piece);
                kept->clear();
            }
            capturing = nullptr;
            for (std::thread& t : helpers) t.detach();
            // A helper asleep on its word may read it while the process ends:
            // the words stay.
            for (auto& seat : seats) (void)seat.release();
            return;
        }
        for (auto& seat : seats) {
            seat->calls.fetch_add(1, std::memory_order_seq_cst);
            wakeOn(seat->calls);
        }
        for (std::thread& t : helpers) t.join();
    }

    // Runs one loop on the calling thread and `size - 1` helpers.
    void run(int n, int chunk, Loop& loop, int size) {
        grow(size - 1);
        std::vector<Pieces> pieces(static_cast<std::size_t>(size));
        std::vector<Thrown> thrown(static_cast<std::size_t>(size));
        const Routes routes = routeConsole();
        Job job{&loop, n, chunk, {routes.of[0], routes.of[1], routes.of[2]}, pieces.data(), thrown.data()};
        job.start(size);
        wanted = size - 1;
        left.store(0, std::memory_order_relaxed);
        current.store(&job, std::memory_order_relaxed);
        for (int t = 1; t < size; ++t) {
            Seat& seat = *seats[static_cast<std::size_t>(t - 1)];
            seat.calls.fetch_add(1, std::memory_order_seq_cst);
            wakeOn(seat.calls);
        }
        job.lead();
        // The loop ends when every helper that took part left it.
        waitFor([&] { return left.load(std::memory_order_acquire) == wanted; }, left, leadAsleep);
        current.store(nullptr, std::memory_order_relaxed);
        const Thrown* first = nullptr;
        for (const Thrown& t : thrown)
            if (t.error && (first == nullptr || t.index < first->index)) first = &t;
        if (first != nullptr) std::rethrow_exception(first->error);
    }

private:
    // A helper's word: the count of loops it was called to.
    struct alignas(64) Seat {
        std::atomic<int> calls{0};
    };

    struct Job {
        Loop* loop;
        int n;
        int chunk;
        RoutingBuffer* routes[3];
        Pieces* pieces;
        // What a work call wrote, to the stream it wrote to (held back where
        // the calling thread holds its console).
        void show(const Piece& piece) const {
            routes[piece.stream]->deliver(piece.text.data(), static_cast<std::streamsize>(piece.text.size()), true);
        }
        Thrown* thrown;
        int chunks = (n + chunk - 1) / chunk;
        // The next chunk to hand out; for each chunk the thread that ran its
        // work calls, -1 until they all ran; for each thread the chunks whose
        // then() calls ran, counted from the first (a helper waits on its own
        // count, so that each chunk's end wakes only the helper that waits
        // for it, not every helper waiting for a later chunk).
        std::atomic<int> next{0};
        std::unique_ptr<std::atomic<int>[]> owner = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(chunks));
        std::unique_ptr<std::atomic<int>[]> released = nullptr;
        // For each thread whether it sleeps (or is about to) on the value
        // it waits for: the calling thread on a chunk's owner, a helper on
        // its own count. A change is told to the kernel only then.
        std::unique_ptr<std::atomic<int>[]> asleep = nullptr;

        void start(int threads) {
            for (int k = 0; k < chunks; ++k) owner[k].store(-1, std::memory_order_relaxed);
            released = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(threads));
            asleep = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(threads));
            for (int t = 0; t < threads; ++t) {
                released[t].store(0, std::memory_order_relaxed);
                asleep[t].store(0, std::memory_order_relaxed);
            }
        }

        // The work calls of chunk k on this thread, what they write kept.
        void workChunk(int k, int thread) {
            const int first = k * chunk, last = std::min(n, first + chunk);
            capturing = &pieces[thread];
            for (int i = first; i < last; ++i) {
                capturingIndex = i;
                try {
                    loop->work(i, thread);
                } catch (...) {
                    thrown[thread].note(i);
                }
            }
            capturing = nullptr;
        }

        // The then() calls of chunk k, on the calling thread, each after what
        // its work call wrote; the thread that ran the work calls waits.
        void thenChunk(int k) {
            const int thread = owner[k].load(std::memory_order_acquire);
            Pieces& kept = pieces[thread];
            const int first = k * chunk, last = std::min(n, first + chunk);
            std::size_t piece = 0;
            for (int i = first; i < last; ++i) {
                for (; piece < kept.size() && kept[piece].index == i; ++piece) show(kept[piece]);
                try {
                    loop->then(i, thread);
                } catch (...) {
                    thrown[0].note(i);
                }
            }
            kept.clear();
        }

        // A helper: takes chunks until none is left, runs their work calls
        // and waits until the calling thread ran their then() calls.
        void help(int thread) {
            inLoop = true;
            loopThread = thread;
            followBlasCount();
            for (int k = next.fetch_add(1, std::memory_order_relaxed); k < chunks && !teamEnded;
                 k = next.fetch_add(1, std::memory_order_relaxed)) {
                workChunk(k, thread);
                publish(owner[k], thread, 0);
                waitUntil([&] { return released[thread].load(std::memory_order_acquire) > k; }, released[thread],
                          thread);
            }
            inLoop = false;
            loopThread = 0;
        }

        // The calling thread: the then() calls of every chunk in turn; while
        // a chunk's work calls are still running elsewhere, it takes a chunk
        // of its own (one at a time, its copies kept until its turn).
        void lead() {
            inLoop = true;
            loopThread = 0;
            bool holding = false;  // its own chunk not yet past its turn
            int mine = -1;
            for (int k = 0; k < chunks; ++k) {
                while (owner[k].load(std::memory_order_acquire) < 0) {
                    if (!holding) {
                        const int c = next.fetch_add(1, std::memory_order_relaxed);
                        if (c < chunks) {
                            workChunk(c, 0);
                            owner[c].store(0, std::memory_order_release);
                            holding = true;
                            mine = c;
                            continue;
                        }
                        holding = true;  // none left to take
                        mine = -1;
                    }
                    waitUntil([&] { return owner[k].load(std::memory_order_acquire) >= 0; }, owner[k], 0);
                }
                const int thread = owner[k].load(std::memory_order_acquire);
                thenChunk(k);
                if (k == mine) holding = false;
                if (thread != 0) {
                    publish(released[thread], k + 1, thread);
                }
            }
            inLoop = false;
        }

        template <class Done>
        void waitUntil(Done done, std::atomic<int>& value, int self) { waitFor(done, value, asleep[self]); }
        void publish(std::atomic<int>& value, int to, int waiter) { tell(value, to, asleep[waiter]); }
    };

    // Each helper is started with SIGTERM held back already (a thread takes
    // its creator's mask): no moment of its start lets the signal through,
    // so that a call that holds it back on the assurance that every other
    // thread does (MetisCalls.h) never meets a helper just being started.
    void grow(int count) {
        sigset_t terminate, before;
        sigemptyset(&terminate);
        sigaddset(&terminate, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &terminate, &before);
        while (static_cast<int>(helpers.size()) < count) {
            const int thread = static_cast<int>(helpers.size()) + 1;
            seats.push_back(std::make_unique<Seat>());
            Seat* seat = seats.back().get();
            helpers.emplace_back([this, thread, seat] { serve(thread, *seat); });
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

    // A helper: sleeps until a loop wants it, takes part, reports that it
    // left. It holds SIGTERM back: a request to stop sent to the process
    // reaches another thread (the program's handler only notes it), and a
    // library that puts a handler of its own in place on its calling thread
    // for a call (METIS) can be called in this process while the helpers
    // live, with the signal held back there for the call too (MetisCalls.h).
    void serve(int thread, Seat& seat) {
        sigset_t terminate;
        sigemptyset(&terminate);
        sigaddset(&terminate, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &terminate, nullptr);
        int seen = 0;
        for (;;) {
            int now = seat.calls.load(std::memory_order_acquire);
            for (; now == seen; now = seat.calls.load(std::memory_order_acquire)) sleepWhile(seat.calls, seen);
            seen = now;
            if (stopping.load(std::memory_order_acquire)) return;
            current.load(std::memory_order_relaxed)->help(thread);
            // The last touch of the loop: the calling thread may end it once
            // the count is whole.
            left.fetch_add(1, std::memory_order_seq_cst);
            if (leadAsleep.load(std::memory_order_seq_cst) != 0) wakeOn(left);
        }
    }

    std::vector<std::unique_ptr<Seat>> seats;
    std::vector<std::thread> helpers;
    // The loop running, the helpers it wanted, those that left it, and
    // whether the calling thread sleeps until they all did.
    std::atomic<Job*> current{nullptr};
    int wanted = 0;
    std::atomic<int> left{0};
    std::atomic<int> leadAsleep{0};
    std::atomic<bool> stopping{false};

public:
    // The team runs one loop at a time: a loop asked for while it runs
    // another (on another thread) runs on its calling thread alone.
    bool take() { return !busy.exchange(true, std::memory_order_acquire); }
    void release() { busy.store(false, std::memory_order_release); }

private:
    std::atomic<bool> busy{false};
};

Team& team() {
    static Team theTeam;
    return theTeam;
}

}  // namespace

const char* threadCountEntryAsGiven() { return threadCountGiven; }

const char* threadCountEntryUnchanged() {
    if (threadCountGiven == nullptr) return nullptr;
    const char* now = std::getenv("OMP_NUM_THREADS");
    return now == nullptr || now == threadCountCut + 16 ? threadCountGiven : nullptr;
}

ThreadSetting threadsFromEnvironment() {
    const char* value = std::getenv("OMP_NUM_THREADS");
    // The user's value where start-up took it out or cut it (a value set
    // since is read as it is).
    if (const char* given = threadCountEntryUnchanged()) value = given + 16;
    int n = 0;
    const CountReading reading = readThreadCount(value, n);
    std::string given = value != nullptr ? value : "";
    if (given.find_first_of(" \t\n\r") != std::string::npos) given = "\"" + given + "\"";
    if (reading == CountReading::taken) {
        if (laterCountsRead(value)) return {n, "OMP_NUM_THREADS"};
        return {n, "OMP_NUM_THREADS=" + given + " by its first entry; the entries after it not taken, as they are not "
                   "all positive whole numbers of at most " + std::to_string(mostThreads) + " (the run opens no "
                   "nested teams): set it to " + std::to_string(n)};
    }
    ThreadSetting cores{coresAvailable(), "the cores this process may use"};
    if (reading == CountReading::none) return cores;
    // A count set that the run cannot take: said, with what it takes instead.
    cores.source += "; OMP_NUM_THREADS=" + given + " not taken, as it is ";
    if (reading == CountReading::aboveMost)
        cores.source += "above " + std::to_string(mostThreads) + ", the most threads a run takes: set it to " +
                        std::to_string(mostThreads) + " or fewer";
    else
        cores.source += "not a positive whole number: set it to the count of threads to run on (such as 4), or "
                        "unset it to run on every core";
    return cores;
}

void setThreads(int count) {
    applyThreads(count);
    currentSetting = {threadCount, "set by the program"};
}

namespace {

// What became of a count of the BLAS's threads that the user set
// (OPENBLAS_NUM_THREADS): the program starts itself again with fewer where a
// memory limit leaves room for fewer, and sets the BLAS's count to its own
// once it runs. Empty where the user set none.
std::string userBlasThreads(int count, const std::string& limit) {
    const std::optional<std::string> asked = user_environment::userValue("OPENBLAS_NUM_THREADS");
    if (!asked) return {};
    const std::string given = "OPENBLAS_NUM_THREADS=" + *asked + " from the environment";
    const std::string runs = std::to_string(count);
    if (user_environment::changedByProgram("OPENBLAS_NUM_THREADS")) {
        const char* started = std::getenv("OPENBLAS_NUM_THREADS");
        const std::string n = started != nullptr ? started : "?";
        return given + ": the BLAS started on " + n + " in its place, as many as " +
               (limit.empty() ? std::string("the memory limit") : std::string("that limit")) +
               " leaves room for, and runs on " + runs;
    }
    if (*asked == runs) return given + ", kept";
    return given + ": the BLAS runs on " + runs + ", as the program's loops do (set OMP_NUM_THREADS for both)";
}

// Under a limit that leaves room for it, the program's own thread takes its
// BLAS work buffer now, while the room is there, rather than at its first
// BLAS call, when the model may have taken it: the BLAS then keeps it for
// every later call on this thread. Nothing happens without a limit, where
// one thread does not fit, or where the BLAS is not OpenBLAS.
void takeBlasBufferUnderLimit() {
    const ThreadRoom room = threadRoom();
    if (room.limitName == nullptr || room.fit < 1) return;
    // OpenBLAS alone: another BLAS keeps its memory its own way.
    if (dlsym(RTLD_DEFAULT, "openblas_get_corename") == nullptr) return;
    using Gemm = void (*)(const char*, const char*, const int*, const int*, const int*, const double*,
                          const double*, const int*, const double*, const int*, const double*, double*, const int*);
    const auto gemm = reinterpret_cast<Gemm>(dlsym(RTLD_DEFAULT, "dgemm_"));
    if (gemm == nullptr) return;
    // A product large enough to take the path through the buffer, on this
    // thread alone (the BLAS's own threads hold buffers of their own).
    constexpr int n = 64;
    static double a[n * n], c[n * n];
    const double one = 1.0, zero = 0.0;
    setBlasThreads(1);
    gemm("N", "N", &n, &n, &n, &one, a, &n, a, &n, &zero, c, &n);
}

}  // namespace

ThreadSetting configure() {
    currentSetting = threadsFromEnvironment();
    const ThreadRoom room = threadRoom();
    const auto mib = [](std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; };
    const std::string limit = room.limitName == nullptr ? std::string()
                                                        : std::string("the ") + room.limitName + " limit of " +
                                                              mib(room.limit) + " (" + room.limitCommand + ")";
    // Each setting that takes the count lower is said after the count it was
    // taken from: the first as "16 from <source>", each further one after it.
    bool lowered = false;
    const auto lower = [&](int to, const std::string& why) {
        if (!lowered) currentSetting.source = std::to_string(currentSetting.count) + " from " + currentSetting.source;
        lowered = true;
        currentSetting.source += "; " + why;
        currentSetting.count = to;
    };
    if (room.limitName != nullptr && room.fit < currentSetting.count) {
        if (room.fit == 0) {
            lower(1, "not one fits " + limit);
            currentSetting.tooLittleRoom = limit + " leaves no room for one thread: the program takes " +
                                           mib(room.inUse) + " as it starts and its own thread " +
                                           mib(room.firstThread) + " more (the BLAS's work buffer, the rest of its start). Raise the limit (" +
                                           room.limitCommand + ") to at least " +
                                           mib(room.inUse + room.firstThread + (std::uint64_t{1} << 20) - 1) +
                                           " and run again.";
        } else {
            lower(room.fit, std::to_string(room.fit) + (room.fit == 1 ? " fits " : " fit ") + limit + ", at " +
                                mib(room.firstThread) + " for the first thread and " + mib(room.perThread) +
                                " for each further one, and " + mib(room.besideFromTwo) +
                                " beside on two or more for the factorisation by subtrees");
        }
    }
    // OpenBLAS's single-threaded build keeps its work buffers without a
    // lock: two of the program's threads calling it at once (the subtrees of
    // a factorisation, each on a thread) take the same buffer, and the
    // factorisation is wrong (an error of half the solution, in one run of
    // three, on a cube of 3,000 equations). The run keeps to one thread.
    if (currentSetting.count > 1 && openBlas().build == 0) {
        lower(1, "one, as the BLAS (OpenBLAS's single-threaded build, libopenblas0-serial) cannot be called from "
                 "two threads at once: its builds on threads (libopenblas0-pthread, libopenblas0-openmp) can");
    }
    // LLVM's OpenMP runtime's cap on the threads of the process: the
    // program's threads and the BLAS's team within it (none where
    // OMP_MAX_ACTIVE_LEVELS=0 keeps the BLAS's calls on their own thread).
    if (const RuntimeCap& cap = llvmThreadCap(); cap.count > 0) {
        const bool teams = openBlas().build == 2 && wholeTeams(2) > 1;
        const int most = threadsWithinCap(cap.count, teams);
        const std::string named = cap.setting + ", LLVM's OpenMP runtime's cap on the threads of the process";
        if (currentSetting.count > most) {
            std::string why = ", which counts each of the program's threads";
            if (cap.count <= 2)
                why = ", which takes no thread of the program's beside its first under a cap of 2 or less";
            else if (teams)
                why += " and the workers of the BLAS's teams beside them (" + std::to_string(most) + " + " +
                       std::to_string(most - 1) + ")";
            lower(most, std::to_string(most) + " within " + named + why);
        } else {
            currentSetting.source += "; " + named + ", kept";
        }
    }
    // What of the user's OpenMP settings the BLAS's OpenMP build cannot take.
    if (openBlas().build == 2) {
        const OpenMPTeams& omp = openMPTeams();
        const std::string build = "the BLAS (OpenBLAS's OpenMP build, whose calls wait for every thread they ask for)";
        if (omp.maxActiveLevels != nullptr && omp.maxActiveLevels() == 0 && currentSetting.count > 1)
            currentSetting.source += "; " + build + " on one thread, as OMP_MAX_ACTIVE_LEVELS=0 gives its teams no more";
        else if (omp.threadLimit != nullptr && omp.threadLimit() < currentSetting.count)
            currentSetting.source += "; " + build + " on " + std::to_string(std::max(1, omp.threadLimit())) +
                                     ", the OMP_THREAD_LIMIT";
        if (omp.dynamic != nullptr && omp.dynamic() != 0)
            currentSetting.source += "; OMP_DYNAMIC=true not taken for the teams of " + build;
        // The wait of the runtime's threads between the BLAS's calls (see
        // chooseOpenMPWait): the program's choice, or the user's kept, each
        // value the runtime refuses said so.
        if (currentSetting.count > 1) {
            const bool llvm = llvmOpenMP();
            const std::string runtime = llvm ? "LLVM's OpenMP runtime" : "GNU's OpenMP runtime";
            // (A variable of the other runtime's is none: this one does not read it.)
            const char* unread = otherWaitVariable(llvm);
            const bool chosen = user_environment::changedByProgram("OMP_WAIT_POLICY");
            std::string refused;
            bool ownRefused = false;
            for (const char* name : {"OMP_WAIT_POLICY", ownWaitVariable(llvm)}) {
                const std::optional<std::string> value = user_environment::userValue(name);
                if (!value) continue;
                std::string entry = *value;
                if (entry.empty() || std::any_of(entry.begin(), entry.end(), blank)) entry = "\"" + entry + "\"";
                entry = name + ("=" + entry);
                if (!chosen && openMPWaitTaken(name, value->c_str(), llvm)) {
                    currentSetting.source += "; " + entry + " from the environment, kept";
                } else {
                    refused += (refused.empty() ? "" : " and ") + entry;
                    ownRefused = ownRefused || name != std::string("OMP_WAIT_POLICY");
                }
            }
            const std::string other = std::getenv(unread) != nullptr
                                          ? std::string(" (") + unread + " is " + (llvm ? "GNU's" : "LLVM's") + ")"
                                          : std::string();
            if (chosen)
                currentSetting.source +=
                    "; OMP_WAIT_POLICY=passive set by the program, as " +
                    (refused.empty() ? "none was set" + (other.empty() ? std::string() : " that " + runtime + " reads")
                                     : runtime + " refuses " + refused +
                                           (ownRefused ? ", left out of its environment" : "")) +
                    other + ": the OpenMP runtime's threads sleep between the BLAS's calls";
            else if (!refused.empty())
                currentSetting.source += "; " + refused + ", which " + runtime + " refuses";
        }
    }
    if (const std::string blas = userBlasThreads(currentSetting.count, limit); !blas.empty())
        currentSetting.source += "; " + blas;
    if (currentSetting.tooLittleRoom.empty()) takeBlasBufferUnderLimit();
    applyThreads(currentSetting.count);
    // The threads the BLAS started as it loaded spin, waiting for work, for
    // about a tenth of a second before they sleep, while the run starts:
    // stopped, they start again at the first call that wants them.
    stopBlasThreads();
    return currentSetting;
}

int threads() { return threadCount; }

}  // namespace parallel

namespace parallel {
namespace {

// The executable segment of the loaded object that holds the code at
// `address` (the program, or a shared library), empty where none does.
struct CodeRange {
    std::uintptr_t begin = 0, end = 0;
    bool holds(const void* address) const {
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        return at >= begin && at < end;
    }
};

CodeRange codeAround(const void* address) {
    struct Search {
        std::uintptr_t at;
        CodeRange range;
    } search{reinterpret_cast<std::uintptr_t>(address), {}};
    if (address == nullptr) return {};
    dl_iterate_phdr(
        [](dl_phdr_info* object, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            for (int k = 0; k < object->dlpi_phnum; ++k) {
                const ElfW(Phdr)& segment = object->dlpi_phdr[k];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
                const std::uintptr_t begin = object->dlpi_addr + segment.p_vaddr;
                if (s->at >= begin && s->at < begin + segment.p_memsz) {
                    s->range = {begin, begin + segment.p_memsz};
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.range;
}

const CodeRange& cholmodCode() {
    static const CodeRange range = codeAround(dlsym(RTLD_DEFAULT, "cholmod_l_start"));
    return range;
}

}  // namespace

bool isCholmodCode(const void* address) { return cholmodCode().holds(address); }

}  // namespace parallel

// The entry by which code compiled for GNU OpenMP starts a parallel region.
// CHOLMOD's own regions (several at each supernode of its supernodal
// factorisation, in fixed teams of four whatever the thread count) run as a
// plain call on the calling thread: the program's threads are its loops'
// and the BLAS's, and CHOLMOD's teams beside them slowed a factorisation
// tenfold on a busy machine and a subtree factorised on a loop's thread
// threefold. So does a region the runtime would run on the calling thread
// alone, outside every other region (one thread asked for, or regions kept
// serial by the user): the runtime would make a team of one for it and end
// the team through a barrier whose last thread wakes the others through the
// kernel, one system call for each region and worksharing loop even with no
// other thread (a million in the von Mises footing of refine 3). Every other
// region goes to the runtime, a BLAS's built on OpenMP among them, which
// splits a call into as many jobs as its thread count and has them wait for
// each other: run on fewer threads than that, they wait for ever. (The
// OpenMP setting that keeps regions serial, set where CHOLMOD is called, is
// thus no way to keep CHOLMOD's alone.)
extern "C" void GOMP_parallel(void (*fn)(void*), void* data, unsigned numThreads, unsigned flags) {
    using Start = void (*)(void (*)(void*), void*, unsigned, unsigned);
    using Ask = int (*)();
    struct Runtime {
        Start start = nullptr;
        Ask level = nullptr, maxActiveLevels = nullptr;
    };
    static const Runtime runtime = [] {
        Runtime r;
        r.start = reinterpret_cast<Start>(dlvsym(RTLD_NEXT, "GOMP_parallel", "GOMP_4.0"));
        if (r.start == nullptr) r.start = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "GOMP_parallel"));
        r.level = reinterpret_cast<Ask>(dlsym(RTLD_DEFAULT, "omp_get_level"));
        r.maxActiveLevels = reinterpret_cast<Ask>(dlsym(RTLD_DEFAULT, "omp_get_max_active_levels"));
        return r;
    }();
    const bool alone = runtime.start == nullptr || parallel::isCholmodCode(reinterpret_cast<const void*>(fn)) ||
                       (runtime.level != nullptr && runtime.maxActiveLevels != nullptr && runtime.level() == 0 &&
                        (numThreads == 1 || runtime.maxActiveLevels() == 0));
    if (alone) {
        fn(data);
        return;
    }
    runtime.start(fn, data, numThreads, flags);
}

namespace parallel {

// Scopes nest (a caller may keep the BLAS on one thread around a
// factorisation that does so for its parts): the outermost one restores.
int serialBlasDepth = 0;
// The BLAS's count that a BlasForWork scope set for its work, where it set
// one below the thread count (0 otherwise): what a serial scope inside it
// restores.
int scopedBlasCount = 0;
int blasCountInForce() { return scopedBlasCount > 0 ? scopedBlasCount : threadCount; }
SerialBlas::SerialBlas() {
    if (serialBlasDepth++ == 0) setBlasThreads(1);
}
SerialBlas::~SerialBlas() {
    if (--serialBlasDepth == 0) setBlasThreads(blasCountInForce());
}

namespace {
int sizedDepth = 0;
bool blasThreadsUsed = false;

}  // namespace

int blasThreadsInForce() { return serialBlasDepth > 0 ? 1 : blasCountInForce(); }

BlasForWork::BlasForWork(double work) : BlasForWork(work, blasWorkLimit) {}

BlasForWork::BlasForWork(double work, double limit, double perThread) {
    if (inLoop) return;
    counted = true;
    ++sizedDepth;
    if (serialBlasDepth > 0 || threadCount <= 1) return;
    const int wanted =
        perThread > 0.0 ? static_cast<int>(std::clamp(std::ceil(work / perThread), 1.0, static_cast<double>(threadCount)))
                        : threadCount;
    if (work < limit || wanted <= 1) {
        serial = true;
        ++serialBlasDepth;
        setBlasThreads(1);
    } else {
        blasThreadsUsed = true;
        if (wanted != blasCountInForce()) {
            before = scopedBlasCount;
            scopedBlasCount = wanted < threadCount ? wanted : 0;
            setBlasThreads(wanted);
        }
    }
}
BlasForWork::~BlasForWork() {
    if (!counted) return;
    if (serial && --serialBlasDepth == 0) setBlasThreads(blasCountInForce());
    if (before >= 0) {
        scopedBlasCount = before;
        setBlasThreads(blasCountInForce());
    }
    if (--sizedDepth == 0 && blasThreadsUsed) {
        blasThreadsUsed = false;
        stopBlasThreads();
    }
}

ThreadSetting setting() { return currentSetting; }

void runInOrder(int n, Loop& loop, int chunk, int minimumParallel, int maximumThreads) {
    if (n <= 0) return;
    chunk = std::max(1, chunk);
    const int allowed = maximumThreads > 0 ? std::min(threadCount, maximumThreads) : threadCount;
    const int size = std::min(allowed, (n + chunk - 1) / chunk);
    if (size <= 1 || n < minimumParallel || inLoop || teamEnded || loopsAlone || !team().take()) {
        const int thread = loopThread;
        Thrown thrown;
        for (int i = 0; i < n; ++i) {
            try {
                loop.work(i, thread);
            } catch (...) {
                thrown.note(i);
            }
            try {
                loop.then(i, thread);
            } catch (...) {
                thrown.note(i);
            }
        }
        if (thrown.error) std::rethrow_exception(thrown.error);
        return;
    }
    struct Taken {
        Taken() { leading.store(true, std::memory_order_relaxed); }
        ~Taken() {
            leading.store(false, std::memory_order_relaxed);
            team().release();
        }
    } taken;
    team().run(n, chunk, loop, size);
}

void keepLoopsOnThisThread() { loopsAlone = true; }

bool leadingLoop() { return leading.load(std::memory_order_relaxed); }

void holdConsole() {
    if (holdDepth++ == 0) (void)routeConsole();
}

void releaseConsole() {
    if (holdDepth <= 0 || --holdDepth > 0) return;
    Pieces kept;
    {
        HeldText& text = heldText();
        const std::lock_guard<std::mutex> locked(text.lock);
        kept.swap(text.pieces);
    }
    writePieces(kept);
}

namespace {

struct Discard : std::streambuf {
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};
Discard& discardBuffer() {
    static auto* discard = new Discard;
    return *discard;
}
// The buffers the outermost quiet scope found, while one lives.
std::streambuf* quietKept[3] = {nullptr, nullptr, nullptr};
int quietDepth = 0;
std::atomic<bool> quietNow{false};

}  // namespace

QuietConsole::QuietConsole() {
    for (int k = 0; k < 3; ++k) kept_[k] = consoleStreams[k]->rdbuf(&discardBuffer());
    if (quietDepth++ == 0) {
        for (int k = 0; k < 3; ++k) quietKept[k] = kept_[k];
        quietNow.store(true);
    }
}

QuietConsole::~QuietConsole() {
    if (--quietDepth == 0) quietNow.store(false);
    for (int k = 0; k < 3; ++k) consoleStreams[k]->rdbuf(kept_[k]);
}

void endQuietConsole() {
    if (!quietNow.exchange(false)) return;
    for (int k = 0; k < 3; ++k) consoleStreams[k]->rdbuf(quietKept[k]);
}

void writeHeldConsole() {
    HeldText& text = heldText();
    const std::lock_guard<std::mutex> locked(text.lock);
    writePieces(text.pieces);
    text.pieces.clear();
}

namespace {

void writePieces(const Pieces& pieces) {
    for (const Piece& piece : pieces) {
        std::streambuf* buffer = consoleStreams[piece.stream]->rdbuf();
        if (buffer == nullptr) continue;
        buffer->sputn(piece.text.data(), static_cast<std::streamsize>(piece.text.size()));
        buffer->pubsync();
    }
}

}  // namespace

void beside(const std::function<void()>& mine, const std::function<void()>& other) {
    // A loop of two calls, each of which runs whichever of the two pieces
    // is its thread's: the calling thread (thread 0) takes one of the two
    // chunks whatever the helper does (it takes one before it waits for the
    // first chunk's turn), and a helper runs only other(). Should the
    // calling thread find no chunk left, it runs mine() after the loop.
    std::exception_ptr mineError, otherError;
    bool mineRan = false;
    std::atomic<bool> otherTaken{false};
    auto runMine = [&] {
        mineRan = true;
        try {
            mine();
        } catch (...) {
            mineError = std::current_exception();
        }
    };
    auto runOther = [&] {
        try {
            other();
        } catch (...) {
            otherError = std::current_exception();
        }
    };
    forEach(
        2,
        [&](int, int thread) {
            if (thread == 0 && !mineRan)
                runMine();
            else if (!otherTaken.exchange(true))
                runOther();
        },
        1, 2);
    if (!mineRan) runMine();
    if (!otherTaken.exchange(true)) runOther();
    if (mineError) std::rethrow_exception(mineError);
    if (otherError) std::rethrow_exception(otherError);
}

}  // namespace parallel
