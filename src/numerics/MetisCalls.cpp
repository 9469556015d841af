#include "numerics/MetisCalls.h"

#include "numerics/MemoryGuard.h"
#include "numerics/UserEnvironment.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace metis_calls {

namespace {

// The worker finds its caller's process number here, and the shared memory
// at descriptor kWorkerDescriptor.
constexpr const char* kWorkerVariable = "VESK_METIS_WORKER";
constexpr int kWorkerDescriptor = 3;
constexpr std::uint64_t kMagic = 0x5645534b4d455449ull;  // "VESKMETI"

// The shared memory: this header, then the graph's arrays and the result,
// each at a multiple of 64 bytes.
struct Header {
    std::uint64_t magic;
    std::int64_t caller;
    std::int64_t vertices;
    std::int64_t edges;
    std::int32_t call;
    std::int32_t status;  // 0 once the worker's call succeeded
};

std::size_t roundUp(std::size_t bytes) { return (bytes + 63) / 64 * 64; }

struct Layout {
    std::size_t start, adjacent, weight, result, size;
    Layout(std::int64_t vertices, std::int64_t edges) {
        const std::size_t index = sizeof(idx_t);
        start = roundUp(sizeof(Header));
        adjacent = start + roundUp(index * static_cast<std::size_t>(vertices + 1));
        weight = adjacent + roundUp(index * static_cast<std::size_t>(edges));
        result = weight + roundUp(index * static_cast<std::size_t>(vertices));
        size = result + roundUp(index * static_cast<std::size_t>(vertices));
    }
};

std::atomic<long> started{0};

// The call itself, on arrays METIS may write to (it does not, but takes
// them without const).
bool callMetis(Call call, idx_t vertices, idx_t* start, idx_t* adjacent, idx_t* weight, idx_t* result) {
    idx_t options[METIS_NOPTIONS];
    METIS_SetDefaultOptions(options);
    idx_t n = vertices;
    if (call == Call::Separator) {
        idx_t separatorWeight = 0;
        return METIS_ComputeVertexSeparator(&n, start, adjacent, weight, options, &separatorWeight, result) ==
               METIS_OK;
    }
    // The graphs given are compressed already.
    options[METIS_OPTION_COMPRESS] = 0;
    std::vector<idx_t> inverse(static_cast<std::size_t>(vertices));
    return METIS_NodeND(&n, start, adjacent, weight, options, result, inverse.data()) == METIS_OK;
}

// A worker: started by run() from this program's executable with the
// variable set, it makes its one call here, before the program's own
// start-up (its registrations, its console and run log), and ends. A
// process that finds the variable but no caller's memory behind it (the
// variable left in an environment by hand) goes on as the program.
[[gnu::constructor(101)]] void serveOneCall() {
    const char* caller = std::getenv(kWorkerVariable);
    if (caller == nullptr) return;
    char* end = nullptr;
    const long callerId = std::strtol(caller, &end, 10);
    struct stat shared {};
    void* memory = MAP_FAILED;
    const bool mine = end != caller && *end == '\0' && callerId == static_cast<long>(getppid()) &&
                      fstat(kWorkerDescriptor, &shared) == 0 &&
                      static_cast<std::size_t>(shared.st_size) >= sizeof(Header) &&
                      (memory = mmap(nullptr, static_cast<std::size_t>(shared.st_size), PROT_READ | PROT_WRITE,
                                     MAP_SHARED, kWorkerDescriptor, 0)) != MAP_FAILED;
    auto* header = static_cast<Header*>(memory);
    if (!mine || header->magic != kMagic || header->caller != callerId ||
        Layout(header->vertices, header->edges).size != static_cast<std::size_t>(shared.st_size)) {
        if (memory != MAP_FAILED) munmap(memory, static_cast<std::size_t>(shared.st_size));
        unsetenv(kWorkerVariable);
        return;
    }
    // Ends with its caller.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != static_cast<pid_t>(callerId)) _exit(3);
    const Layout layout(header->vertices, header->edges);
    auto* bytes = static_cast<char*>(memory);
    const bool done = callMetis(static_cast<Call>(header->call), static_cast<idx_t>(header->vertices),
                                reinterpret_cast<idx_t*>(bytes + layout.start),
                                reinterpret_cast<idx_t*>(bytes + layout.adjacent),
                                reinterpret_cast<idx_t*>(bytes + layout.weight),
                                reinterpret_cast<idx_t*>(bytes + layout.result));
    header->status = done ? 0 : 1;
    _exit(done ? 0 : 1);
}

// One call in a worker: its shared memory and process.
struct Job {
    int descriptor = -1;
    void* memory = MAP_FAILED;
    std::size_t size = 0;
    pid_t worker = -1;

    ~Job() { release(); }
    void release() {
        if (memory != MAP_FAILED) munmap(memory, size);
        if (descriptor >= 0) close(descriptor);
        memory = MAP_FAILED;
        descriptor = -1;
    }
    Header& header() const { return *static_cast<Header*>(memory); }
    idx_t* array(std::size_t offset) const { return reinterpret_cast<idx_t*>(static_cast<char*>(memory) + offset); }

    // False when no worker could be started (the call is then made here).
    bool start(Call call, const Graph& graph, const std::vector<std::string>& environment) {
        const Layout layout(graph.vertices(), static_cast<std::int64_t>(graph.adjacent.size()));
        descriptor = memfd_create("vesk-metis-call", MFD_CLOEXEC);
        if (descriptor < 0 || ftruncate(descriptor, static_cast<off_t>(layout.size)) != 0) return false;
        size = layout.size;
        memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
        if (memory == MAP_FAILED) return false;
        header() = Header{kMagic, static_cast<std::int64_t>(getpid()), graph.vertices(),
                          static_cast<std::int64_t>(graph.adjacent.size()), static_cast<std::int32_t>(call), -1};
        std::memcpy(array(layout.start), graph.start.data(), sizeof(idx_t) * graph.start.size());
        if (!graph.adjacent.empty())
            std::memcpy(array(layout.adjacent), graph.adjacent.data(), sizeof(idx_t) * graph.adjacent.size());
        std::memcpy(array(layout.weight), graph.weight.data(), sizeof(idx_t) * graph.weight.size());

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        if (posix_spawn_file_actions_init(&actions) != 0) return false;
        if (posix_spawnattr_init(&attributes) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return false;
        }
        // The requests to stop are the caller's: the worker does not see them.
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2}) sigaddset(&blocked, s);
        std::vector<char*> variables;
        for (const std::string& v : environment) variables.push_back(const_cast<char*>(v.c_str()));
        variables.push_back(nullptr);
        char name[] = "vesk-metis-worker";
        char* arguments[] = {name, nullptr};
        // The worker keeps none of the caller's other descriptors: a result
        // file it held open would keep the file's lock after the caller
        // ended, until the worker did.
        const bool spawned = posix_spawn_file_actions_adddup2(&actions, descriptor, kWorkerDescriptor) == 0 &&
                             posix_spawn_file_actions_addclosefrom_np(&actions, kWorkerDescriptor + 1) == 0 &&
                             posix_spawnattr_setsigmask(&attributes, &blocked) == 0 &&
                             posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK) == 0 &&
                             posix_spawn(&worker, workerProgram.c_str(), &actions, &attributes, arguments,
                                         variables.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (!spawned) {
            worker = -1;
            return false;
        }
        started++;
        return true;
    }

    // The worker's result. Made: the worker's call succeeded (done) or
    // METIS refused it (not done); not made: the worker ended before its
    // call was made (it could not start as a worker, or was killed).
    enum class Outcome { Done, Refused, NotMade };
    Outcome finish(std::vector<idx_t>& result) {
        int status = 0;
        pid_t waited;
        do waited = waitpid(worker, &status, 0);
        while (waited < 0 && errno == EINTR);
        worker = -1;
        const bool exited = waited >= 0 && WIFEXITED(status);
        if (exited && WEXITSTATUS(status) == 0 && header().status == 0) {
            const Layout layout(header().vertices, header().edges);
            const idx_t* values = array(layout.result);
            result.assign(values, values + header().vertices);
            return Outcome::Done;
        }
        return exited && header().status == 1 ? Outcome::Refused : Outcome::NotMade;
    }
};

// Whether the thread `task` of this process holds SIGTERM back (a thread
// that ended meanwhile holds nothing that matters: true).
bool holdsBackTerm(const char* task) {
    const std::string path = std::string("/proc/self/task/") + task + "/status";
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return errno == ENOENT || errno == ESRCH;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(descriptor);
    const std::size_t at = text.find("\nSigBlk:");
    if (at == std::string::npos) return false;
    const char* mask = text.c_str() + at + std::strlen("\nSigBlk:");
    char* end = nullptr;
    const unsigned long long blocked = std::strtoull(mask, &end, 16);
    return end != mask && ((blocked >> (SIGTERM - 1)) & 1ull) != 0;
}

// Whether every thread of the process but the calling one holds SIGTERM
// back, as the program's loop threads do (true where the calling thread is
// the only one; false when the system does not say). A SIGTERM sent to the
// process while the calling thread holds it back too then stays pending for
// the process until a thread lets it through: the calling thread, after the
// call. A thread started meanwhile by one that holds it back holds it back
// too.
bool othersHoldBackTerm() {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return false;
    const std::string self = std::to_string(static_cast<long>(gettid()));
    bool held = true;
    while (held) {
        const dirent* entry = readdir(tasks);
        if (entry == nullptr) break;
        if (entry->d_name[0] == '.' || self == entry->d_name) continue;
        held = holdsBackTerm(entry->d_name);
    }
    closedir(tasks);
    return held;
}

// A SIGTERM held back from the program while METIS ran, handed back as it
// came: queued again with its sender, to reach the program's handler once
// the signal is let through. One that METIS raised itself (its report of an
// error of its own, the call then fails) is dropped: its sender is this
// process (the kernel names a signal a thread sends itself SI_TKILL, or, on
// some kernels, SI_USER as for any other sender).
void handBackHeldRequest(const sigset_t& terminate) {
    siginfo_t info{};
    const timespec now{0, 0};
    if (sigtimedwait(&terminate, &info, &now) != SIGTERM) return;
    if ((info.si_code == SI_TKILL || info.si_code == SI_USER) && info.si_pid == getpid()) return;
    if (syscall(SYS_rt_tgsigqueueinfo, getpid(), gettid(), SIGTERM, &info) != 0) raise(SIGTERM);
}

// While every thread of the process holds SIGTERM back for a call into
// METIS, a SIGTERM sent to the process waits at the process. This thread
// takes each one as it comes (through a descriptor the kernel hands them
// to) and passes it to the program's handler, found before the call, with
// its sender, as the kernel would have: the request is noted at once, the
// bound on a call that cannot be interrupted counts from it, and a second
// request from another process is told from the first. METIS's own SIGTERM
// (raised at its calling thread, to report an error) is not taken here.
class TermWatch {
public:
    TermWatch(const sigset_t& terminate, const struct sigaction& program) : program(program) {
        signals = signalfd(-1, &terminate, SFD_CLOEXEC);
        stop = eventfd(0, EFD_CLOEXEC);
        if (signals < 0 || stop < 0) return;
        // The thread holds every signal back from its start: it takes
        // SIGTERM only through the descriptor, and no other signal meant
        // for the program meets it.
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        try {
            thread = std::thread([this] { watch(); });
        } catch (const std::system_error&) {
            // No thread to be had: the request is handed over after the call.
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    ~TermWatch() {
        if (thread.joinable()) {
            const std::uint64_t one = 1;
            while (write(stop, &one, sizeof one) < 0 && errno == EINTR) {
            }
            thread.join();
        }
        if (signals >= 0) close(signals);
        if (stop >= 0) close(stop);
    }
    TermWatch(const TermWatch&) = delete;
    TermWatch& operator=(const TermWatch&) = delete;

    // Whether the program's handler is one this thread can call.
    static bool callable(const struct sigaction& handler) {
        return (handler.sa_flags & SA_SIGINFO) != 0
                   ? handler.sa_sigaction != nullptr
                   : handler.sa_handler != SIG_DFL && handler.sa_handler != SIG_IGN;
    }

private:
    void watch() {
        pollfd descriptors[2] = {{signals, POLLIN, 0}, {stop, POLLIN, 0}};
        for (;;) {
            if (poll(descriptors, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (descriptors[1].revents != 0) return;
            signalfd_siginfo taken{};
            if ((descriptors[0].revents & POLLIN) == 0 ||
                read(signals, &taken, sizeof taken) != static_cast<ssize_t>(sizeof taken))
                continue;
            siginfo_t info{};
            info.si_signo = static_cast<int>(taken.ssi_signo);
            info.si_code = taken.ssi_code;
            info.si_pid = static_cast<pid_t>(taken.ssi_pid);
            info.si_uid = static_cast<uid_t>(taken.ssi_uid);
            if ((program.sa_flags & SA_SIGINFO) != 0)
                program.sa_sigaction(SIGTERM, &info, nullptr);
            else
                program.sa_handler(SIGTERM);
        }
    }

    struct sigaction program;
    int signals = -1, stop = -1;
    std::thread thread;
};

}  // namespace

std::vector<std::string> workerEnvironment() {
    std::vector<std::string> variables;
    const std::string set[] = {std::string(kWorkerVariable) + "=" + std::to_string(static_cast<long>(getpid())),
                               "OMP_NUM_THREADS=1", "OPENBLAS_NUM_THREADS=1"};
    // The workers run no OpenMP: the OpenMP runtime's own settings stay with
    // the main process, whose runtime alone says what it makes of them.
    const auto openMP = [](const std::string& v) {
        return v.rfind("OMP_", 0) == 0 || v.rfind("KMP_", 0) == 0 || v.rfind("GOMP_", 0) == 0;
    };
    for (const std::string& variable : user_environment::forChildren()) {
        if (openMP(variable)) continue;
        bool replaced = false;
        for (const std::string& own : set)
            replaced = replaced || variable.compare(0, own.find('=') + 1, own, 0, own.find('=') + 1) == 0;
        if (!replaced) variables.push_back(variable);
    }
    variables.insert(variables.end(), std::begin(set), std::end(set));
    return variables;
}


bool runHere(Call call, Graph graph, std::vector<idx_t>& result) {
    // METIS ends the process (it raises SIGABRT) when an allocation of its
    // own fails in the middle of a separator: the room its graphs take
    // (the graph and its coarser copies, each with its weights, maps and
    // the work of their refinement) is asked for first, and a call without
    // it is refused as a failed allocation. Most of it goes with the
    // vertices: a separator of a piece of 26,455 vertices and 88,604 edges
    // took about 9.6 MiB, 22 words a vertex and an edge; 40 words a vertex
    // and 16 an edge hold it with a fifth to spare, and ask about as much as
    // 16 words a vertex and an edge (the bound before) for the graph of a
    // mesh's nodes, of 26 edges a vertex.
    memory_guard::require(static_cast<double>(sizeof(idx_t)) * (40.0 * static_cast<double>(graph.vertices()) +
                                                                 16.0 * static_cast<double>(graph.adjacent.size())) +
                          2.0 * 1024 * 1024);
    // One call at a time in the process (see MetisCalls.h).
    static std::mutex oneCall;
    const std::lock_guard<std::mutex> lock(oneCall);
    result.assign(static_cast<std::size_t>(graph.vertices()), 0);
    // An address for an empty list of edges.
    if (graph.adjacent.empty()) graph.adjacent.push_back(0);
    const HandlersKept kept;
    if (duringCallHere != nullptr) duringCallHere();
    return callMetis(call, graph.vertices(), graph.start.data(), graph.adjacent.data(), graph.weight.data(),
                     result.data());
}

struct HandlersKept::Saved {
    // One scope at a time in the process: two threads' calls would each
    // find (and put back) the handlers the other's METIS put in place.
    std::unique_lock<std::recursive_mutex> alone;
    // The standard signals, 1 to 31 (METIS touches no real-time one).
    static constexpr int count = 32;
    struct sigaction handlers[count];
    sigset_t terminate, before;
    bool hold = false;
    std::unique_ptr<TermWatch> watch;
};

HandlersKept::HandlersKept() : saved(std::make_unique<Saved>()) {
    static std::recursive_mutex oneScope;
    saved->alone = std::unique_lock<std::recursive_mutex>(oneScope);
    for (int s = 1; s < Saved::count; ++s) sigaction(s, nullptr, &saved->handlers[s]);
    sigemptyset(&saved->terminate);
    sigaddset(&saved->terminate, SIGTERM);
    // Where another thread lets SIGTERM through, that thread would take a
    // signal held back here, under METIS's handler, which works on its
    // calling thread only: the signal is then left as it is (runOne makes
    // such a call in a worker instead).
    saved->hold = othersHoldBackTerm() && pthread_sigmask(SIG_BLOCK, &saved->terminate, &saved->before) == 0 &&
                  !sigismember(&saved->before, SIGTERM);
    if (saved->hold && TermWatch::callable(saved->handlers[SIGTERM]))
        saved->watch = std::make_unique<TermWatch>(saved->terminate, saved->handlers[SIGTERM]);
}

HandlersKept::~HandlersKept() {
    saved->watch.reset();
    for (int s = 1; s < Saved::count; ++s)
        if (s != SIGKILL && s != SIGSTOP) sigaction(s, &saved->handlers[s], nullptr);
    if (saved->hold) {
        handBackHeldRequest(saved->terminate);
        pthread_sigmask(SIG_SETMASK, &saved->before, nullptr);
    }
}

bool runOne(Call call, Graph graph, std::vector<idx_t>& result) {
    if (!othersHoldBackTerm()) {
        Job job;
        if (job.start(call, graph, workerEnvironment())) {
            const Job::Outcome outcome = job.finish(result);
            if (outcome != Job::Outcome::NotMade) return outcome == Job::Outcome::Done;
        }
    }
    return runHere(call, std::move(graph), result);
}

struct Calls::Running {
    Job job;
    Queued request{};
    // Readable once the worker ended; -1 where the system has none (the
    // worker is then waited for in turn).
    int ended = -1;
    ~Running() {
        if (job.worker > 0) {
            kill(job.worker, SIGKILL);
            int status = 0;
            while (waitpid(job.worker, &status, 0) < 0 && errno == EINTR) {
            }
            job.worker = -1;
        }
        if (ended >= 0) close(ended);
    }
};

Calls::Calls(int atOnce) : atOnce(atOnce) {
    if (atOnce > 1) environment = workerEnvironment();
}

Calls::~Calls() = default;

int Calls::add(Call call, const Graph& graph) {
    queued.push_back({added, call, &graph});
    return added++;
}

bool Calls::next(int& id, std::vector<idx_t>& result, bool& made) {
    auto here = [&](const Queued& q) {
        id = q.id;
        made = runHere(q.call, *q.graph, result);
        return true;
    };
    if (atOnce <= 1) {
        if (firstQueued == queued.size()) return false;
        return here(queued[firstQueued++]);
    }
    while (static_cast<int>(running.size()) < atOnce && firstQueued < queued.size()) {
        const Queued q = queued[firstQueued++];
        auto r = std::make_unique<Running>();
        if (!r->job.start(q.call, *q.graph, environment)) {
            // Made here at once: its result is the next one handed over.
            r->job.release();
            return here(q);
        }
        r->request = q;
        r->ended = static_cast<int>(syscall(SYS_pidfd_open, r->job.worker, 0));
        running.push_back(std::move(r));
    }
    if (running.empty()) return false;
    // The first worker to end; with a worker the system gives no handle
    // for, the first started.
    std::size_t which = 0;
    const bool handles =
        std::all_of(running.begin(), running.end(), [](const std::unique_ptr<Running>& r) { return r->ended >= 0; });
    if (handles) {
        std::vector<pollfd> watched(running.size());
        for (std::size_t k = 0; k < running.size(); ++k) watched[k] = {running[k]->ended, POLLIN, 0};
        for (;;) {
            const int ready = poll(watched.data(), watched.size(), -1);
            if (ready > 0) break;
            if (ready < 0 && errno != EINTR) break;
        }
        for (std::size_t k = 0; k < watched.size(); ++k)
            if (watched[k].revents != 0) {
                which = k;
                break;
            }
    }
    std::unique_ptr<Running> r = std::move(running[which]);
    running.erase(running.begin() + static_cast<std::ptrdiff_t>(which));
    id = r->request.id;
    const Job::Outcome outcome = r->job.finish(result);
    r->job.release();
    // A call its worker did not make is made here.
    if (outcome == Job::Outcome::NotMade)
        made = runHere(r->request.call, *r->request.graph, result);
    else
        made = outcome == Job::Outcome::Done;
    return true;
}

bool run(Call call, const std::vector<const Graph*>& graphs, std::vector<std::vector<idx_t>>& results, int atOnce) {
    results.assign(graphs.size(), {});
    Calls calls(atOnce);
    for (const Graph* graph : graphs) calls.add(call, *graph);
    bool ok = true;
    int id = 0;
    bool made = false;
    std::vector<idx_t> result;
    while (calls.next(id, result, made)) {
        results[static_cast<std::size_t>(id)].swap(result);
        ok = made && ok;
    }
    return ok;
}

long workersStarted() { return started.load(); }

}  // namespace metis_calls
