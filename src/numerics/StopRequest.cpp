#include "numerics/StopRequest.h"

#include "numerics/ProcFiles.h"

#include "numerics/Parallel.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <time.h>
#include <iostream>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace stop_request {

volatile std::sig_atomic_t pending = 0;

namespace {

using proc_files::append;
using proc_files::append_number;
using proc_files::task_path;

EndRun action = nullptr;
bool ending = false;
// Who ends the run for the request: the run's thread at a safe point, or the
// watchdog while the run's thread waits on a write it cannot let go. The
// one that comes second stays out of it.
std::atomic<int> end_owner{0};
constexpr int nobody_ends = 0, run_thread_ends = 1, watchdog_ends = 2;

// Whether the calling thread is the run's: the process's first, whose id is
// the process's. Asked of the system once for each thread (a console write
// asks it at every line printed); the only thread of a child made by fork is
// its run's thread.
enum class RunThread : unsigned char { unknown, yes, no };
thread_local RunThread this_thread_runs = RunThread::unknown;
bool on_run_thread() {
    if (this_thread_runs == RunThread::unknown)
        this_thread_runs = gettid() == getpid() ? RunThread::yes : RunThread::no;
    return this_thread_runs == RunThread::yes;
}
void child_runs_on_this_thread() { this_thread_runs = RunThread::yes; }
[[maybe_unused]] const bool child_thread_noted = pthread_atfork(nullptr, nullptr, child_runs_on_this_thread) == 0;

// What the watchdog shares with the run's thread. Made once and never
// destroyed: the watchdog outlives every object of static lifetime.
struct Watch {
    // Held by the run's thread as it enters or leaves a long call, and by the
    // watchdog from the moment it ends the run inside one.
    std::mutex lock;
    int depth = 0;  // long calls the run's thread is inside
    const char* what = nullptr;  // the outermost one
    EndInsideCall end = nullptr;
};
Watch* watch = nullptr;

// The signal handler's own view of the watch, read without the lock.
sem_t wake;
volatile std::sig_atomic_t watching = 0;  // the watchdog runs: `wake` may be posted
// What the watchdog waits on until the first request: `wake_fd` (an event
// counter, written with every post of `wake`), and `signals_fd`, which
// becomes readable as a stop signal is sent to the process. The system hands
// such a signal to one thread that does not block it, the run's thread
// first; a thread held inside the kernel (a write to a disk that stopped
// answering) does not take it until its call returns, and the other threads
// then never see it: the watchdog takes it from there and handles it as the
// handler does (the installed TakeSignal).
int wake_fd = -1;
int signals_fd = -1;

// Wakes the watchdog. Async-signal-safe.
void post_wake() {
    sem_post(&wake);
    if (wake_fd >= 0) {
        const std::uint64_t one = 1;
        const int error = errno;
        (void)!write(wake_fd, &one, sizeof one);
        errno = error;
    }
}
std::atomic<int> inside{0};                // the watch's depth
std::atomic<bool> urgent{false};           // a repeated request: end at once
std::atomic<bool> held_at_once{false};     // a repeated request found the run's thread held elsewhere
std::atomic<bool> gave_up{false};          // work inside a long call gave up
const char* given_up = nullptr;            // the long call whose work gave up, as the run ends there
std::atomic<bool> ending_inside{false};    // the watchdog ends the run inside a call
// When the request came (noted() sets it before it wakes the watchdog).
timespec request_time{};
// What the console does for a request (install_console_actions).
std::atomic<WriteNote> note_action{nullptr};
std::atomic<ReleaseHeldWrites> release_action{nullptr};
std::atomic<HoldRunThread> hold_action{nullptr};
std::atomic<ConsoleDescriptor> console_action{nullptr};
std::atomic<TakeSignal> take_action{nullptr};
// The run's thread's FileWork scopes.
std::atomic<int> file_work{0};
std::atomic<FileLibraryBusy> file_library_busy{nullptr};

// The run's thread and the console: 0 outside a write to it, 1 inside one,
// 2 once the watchdog took the run over inside one (the run's thread stops
// for good as the write returns).
std::atomic<int> console_write{0};
constexpr int outside_write = 0, inside_write = 1, write_taken = 2;

// Starts the keeper of the watchdog's end of the run (below).
void arm_end_keeper();

// Ends the run inside the long call the run's thread is in, or the write to
// the console, if it is in one.
void end_if_inside(bool repeated) {
    std::unique_lock<std::mutex> held(watch->lock);
    if (watch->end == nullptr || pending == 0) return;
    if (watch->depth > 0) {
        // The lock stays held: the run's thread does not leave the call.
        held.release();
        ending_inside.store(true);
        arm_end_keeper();
        watch->end(pending, watch->what, repeated, Held::call);
    }
    int inside_one = inside_write;
    if (console_write.compare_exchange_strong(inside_one, write_taken)) {
        // Nor does it enter a call.
        held.release();
        ending_inside.store(true);
        arm_end_keeper();
        watch->end(pending, "a write to the console", repeated, Held::console);
    }
}

// Why the files are not completed (files_left_why()).
const char* left_why = nullptr;

// The keeper of the watchdog's end of the run: a thread of its own, made as
// the watchdog wakes for a request, which from the moment the watchdog ends
// the run (it completes the result files, which may wait on a lock, a disk,
// a console) looks every half second at what the watchdog's thread wrote:
// where it wrote nothing for keeper_seconds, the end is overdue and the
// process ends with what is done (the installed EndOverdue). A completion
// that writes goes on as long as it writes. A thread of its own, not a
// signal: a thread held inside the kernel (a disk that stopped answering)
// takes no signal.
constexpr int keeper_seconds = end_keeper_seconds;
std::atomic<EndOverdue> overdue_action{nullptr};
sem_t keeper_go;
bool keeper_made = false;
std::atomic<long> watchdog_thread{0};

long long read_number(const char*& text);

// The bytes the thread `tid` of this process wrote so far (its io's wchar
// and write_bytes). Async-signal-safe.
unsigned long long thread_written(long tid) {
    char path[64];
    task_path(path, sizeof path, tid, "io");
    char io[512];
    if (proc_files::read(path, io, sizeof io) == 0) return 0;
    unsigned long long written = 0;
    for (const char* at = io; *at; ++at) {
        if (at != io && at[-1] != '\n') continue;
        static const char* const labels[] = {"wchar:", "write_bytes:"};
        for (const char* label : labels) {
            std::size_t k = 0;
            while (label[k] && at[k] == label[k]) ++k;
            if (label[k]) continue;
            const char* v = at + k;
            while (*v == ' ') ++v;
            written += static_cast<unsigned long long>(read_number(v));
        }
    }
    return written;
}

double monotonic_now() {
    timespec clock{};
    clock_gettime(CLOCK_MONOTONIC, &clock);
    return static_cast<double>(clock.tv_sec) + 1e-9 * static_cast<double>(clock.tv_nsec);
}

// Counted up by the watchdog at each of its looks: a watchdog held in a
// call of its own (the write of the request's note to a run log on a disk
// that stopped answering) counts no more.
std::atomic<unsigned long> watchdog_beat{0};
std::atomic<EndOverdue> stuck_action{nullptr};
double seconds_since_request_at(double now);

// Whether the thread `tid` waits in a system call on a file or a path (a
// read, a write, a look at a file's status, an opening, a removal).
bool in_file_call(long tid) {
    char path[64];
    task_path(path, sizeof path, tid, "syscall");
    char line[256];
    if (proc_files::read(path, line, sizeof line) == 0 || line[0] == 'r') return false;
    const char* at = line;
    const long c = static_cast<long>(read_number(at));
    switch (c) {
    case SYS_read: case SYS_write: case SYS_pread64: case SYS_pwrite64: case SYS_readv: case SYS_writev:
    case SYS_preadv: case SYS_pwritev: case SYS_preadv2: case SYS_pwritev2: case SYS_fsync: case SYS_fdatasync:
    case SYS_open: case SYS_openat: case SYS_close: case SYS_unlink: case SYS_unlinkat: case SYS_stat:
    case SYS_fstat: case SYS_lstat: case SYS_newfstatat: case SYS_statx: case SYS_rename: case SYS_renameat:
    case SYS_renameat2: case SYS_ftruncate: case SYS_fallocate: case SYS_getdents64: case SYS_readlink:
    case SYS_readlinkat: case SYS_lseek: case SYS_access: case SYS_faccessat: case SYS_faccessat2:
        return true;
    default: return false;
    }
}

void* keeper(void*) {
    // Until the watchdog begins to end the run: it looks every 10 ms; where
    // it has not looked for keeper_seconds once the bound and the while a
    // held call is waited for passed, and waits in a call on a file, it is
    // held itself, and the run ends here, leaving the files as they are.
    unsigned long beat = watchdog_beat.load();
    double beat_at = monotonic_now();
    for (;;) {
        timespec until{};
        clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_nsec += 100'000'000;
        if (until.tv_nsec >= 1'000'000'000) {
            until.tv_sec += 1;
            until.tv_nsec -= 1'000'000'000;
        }
        if (sem_clockwait(&keeper_go, CLOCK_MONOTONIC, &until) == 0) break;
        const double now = monotonic_now();
        if (const unsigned long b = watchdog_beat.load(); b != beat) {
            beat = b;
            beat_at = now;
            continue;
        }
        // (A watchdog that is late, not given the processor on a busy
        // machine or waiting, is let be: it acts as it runs again; one held
        // a while by a disk that answers slowly goes on as it answers.)
        if (seconds_since_request_at(now) >= call_bound_seconds + 0.25 && now - beat_at >= keeper_seconds &&
            in_file_call(watchdog_thread.load())) {
            if (const EndOverdue stuck = stuck_action.load()) stuck(pending, true);
            _exit(pending != 0 ? static_cast<int>(pending) : 1);
        }
    }
    const long watched = watchdog_thread.load();
    unsigned long long written = thread_written(watched);
    double progress = monotonic_now();
    for (;;) {
        const timespec half{0, 500'000'000};
        nanosleep(&half, nullptr);
        const unsigned long long now_written = thread_written(watched);
        const double now = monotonic_now();
        if (now_written != written) {
            written = now_written;
            progress = now;
        } else if (now - progress >= keeper_seconds) {
            break;
        }
    }
    // Held in a call on a file (a disk that stopped answering): the run log
    // and the files beside it may be on that disk, and a write to them would
    // hold this thread too.
    if (const EndOverdue overdue = overdue_action.load()) overdue(pending, in_file_call(watched));
    _exit(pending != 0 ? static_cast<int>(pending) : 1);
}

// Made by the watchdog as it wakes for a request (the process then has a
// thread more only once a request came).
void make_end_keeper() {
    if (keeper_made || sem_init(&keeper_go, 0, 0) != 0) return;
    pthread_attr_t attributes;
    pthread_t thread;
    if (pthread_attr_init(&attributes) != 0) return;
    pthread_attr_setstacksize(&attributes, std::size_t{1} << 18);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    keeper_made = pthread_create(&thread, &attributes, keeper, nullptr) == 0;
    pthread_attr_destroy(&attributes);
}

// Called by the watchdog as it begins to end the run.
void arm_end_keeper() {
    if (keeper_made) sem_post(&keeper_go);
}

// Ends the run while the run's thread waits on a write to the console that
// cannot be let go (a thread that blocks every signal held in it, which the
// run's thread joins): the run's thread is kept where it waits, and the
// run's files are completed.
void end_while_waiting(bool repeated) {
    std::unique_lock<std::mutex> held(watch->lock);
    if (watch->end == nullptr || pending == 0) return;
    int nobody = nobody_ends;
    if (!end_owner.compare_exchange_strong(nobody, watchdog_ends)) return;
    const HoldRunThread hold = hold_action.load();
    // A run's thread that did not stop where it waits may be anywhere by
    // now, the file library's calls among the places: its files are not
    // touched then.
    const bool kept = hold != nullptr && hold();
    left_why = !kept                ? "the run's thread did not stop where it waits"
               : file_work.load() > 0 ? "the run's thread is inside its own write to a result file"
                                      : nullptr;
    held.release();
    ending_inside.store(true);
    arm_end_keeper();
    watch->end(pending, "a wait for another thread", repeated, left_why == nullptr ? Held::console : Held::inside_files);
}

// ---- The run's thread held elsewhere: in a system call that waits, or
// inside the file library, outside the long calls the program marks.

// Reads a number in hex ("0x..." as the kernel shows the arguments) or
// decimal from `text`, moving it past it and the blanks after it.
long long read_number(const char*& text) {
    long long value = 0;
    const bool negative = *text == '-';
    if (negative) ++text;
    if (text[0] == '0' && text[1] == 'x') {
        for (text += 2;; ++text) {
            const int digit = *text >= '0' && *text <= '9' ? *text - '0'
                              : *text >= 'a' && *text <= 'f' ? *text - 'a' + 10
                                                              : -1;
            if (digit < 0) break;
            value = value * 16 + digit;
        }
    } else {
        for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
    }
    while (*text == ' ') ++text;
    return negative ? -value : value;
}

// The run's thread (the process's first) as the kernel shows it.
struct Look {
    bool valid = false;
    bool blocked = false;  // inside a system call that waits; else it runs
    long call = -1;        // that call's number
    long fd = -1;          // its first argument
    char line[256] = {};   // the kernel's line of it: the call, its arguments, stack and instruction
    // The bytes its calls read and wrote so far (those written counted as
    // they reach the system's cache, also inside one large write): a call
    // that moves them makes progress.
    unsigned long long read = 0, written = 0;
    // The times it went to sleep of its own: a loop of short calls that wait
    // (a sleep of a few milliseconds over and over) counts up, one call held
    // does not.
    unsigned long long switches = 0;
    int files = -1;        // the file library: 1 a thread is inside a call of it, 0 none, -1 not known
    bool console = false;  // a write to the console (the console's own watch looks after it)
};

Look look_at_run_thread() {
    Look look;
    const long run = getpid();
    char path[64];
    task_path(path, sizeof path, run, "syscall");
    if (proc_files::read(path, look.line, sizeof look.line) == 0) return look;
    look.valid = true;
    if (look.line[0] != 'r') {
        const char* at = look.line;
        look.call = static_cast<long>(read_number(at));
        look.fd = look.call >= 0 ? static_cast<long>(read_number(at)) : -1;
        look.blocked = look.call >= 0;
    }
    char io[512];
    task_path(path, sizeof path, run, "io");
    if (proc_files::read(path, io, sizeof io) > 0) {
        for (const char* at = io; *at; ++at) {
            if (at == io || at[-1] == '\n') {
                if (at[0] == 'r' && at[1] == 'c' && at[2] == 'h' && at[3] == 'a' && at[4] == 'r' && at[5] == ':') {
                    const char* v = at + 7;
                    look.read = static_cast<unsigned long long>(read_number(v));
                } else if (at[0] == 'w' && at[1] == 'c' && at[2] == 'h' && at[3] == 'a' && at[4] == 'r' &&
                           at[5] == ':') {
                    const char* v = at + 7;
                    look.written += static_cast<unsigned long long>(read_number(v));
                } else if (at[0] == 'w' && at[1] == 'r' && at[2] == 'i' && at[3] == 't' && at[4] == 'e' &&
                           at[5] == '_' && at[6] == 'b' && at[7] == 'y' && at[8] == 't' && at[9] == 'e' &&
                           at[10] == 's' && at[11] == ':') {
                    // Counted as a large write dirties the pages it writes,
                    // while the write is under way.
                    const char* v = at + 13;
                    look.written += static_cast<unsigned long long>(read_number(v));
                }
            }
        }
    }
    char status[2048];
    task_path(path, sizeof path, run, "status");
    if (proc_files::read(path, status, sizeof status) > 0) {
        static const char label[] = "\nvoluntary_ctxt_switches:";
        for (const char* at = status; *at; ++at) {
            std::size_t k = 0;
            while (label[k] && at[k] == label[k]) ++k;
            if (label[k]) continue;
            const char* v = at + k;
            while (*v == '\t' || *v == ' ') ++v;
            look.switches = static_cast<unsigned long long>(read_number(v));
            break;
        }
    }
    if (const FileLibraryBusy busy = file_library_busy.load()) look.files = busy();
    const bool writes = look.call == SYS_write || look.call == SYS_writev || look.call == SYS_pwrite64 ||
                        look.call == SYS_pwritev || look.call == SYS_pwritev2 || look.call == SYS_sendto ||
                        look.call == SYS_sendmsg;
    if (writes && look.blocked)
        if (const ConsoleDescriptor console = console_action.load()) look.console = console(run, look.fd);
    return look;
}

bool same_text(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// Whether the run's thread is where the program's own work holds it (a
// loop on the team of threads, whose waits are for its helpers), running
// the program's own code, or in a write to the console: none of these is
// held elsewhere.
bool held_place(const Look& look) {
    if (!look.valid || parallel::leadingLoop()) return false;
    if (look.blocked) return !look.console;
    return look.files == 1;
}

// Whether two looks see the run's thread in the same place, with no
// progress between them: the same system call with the same arguments
// (no byte read or written meanwhile, and not left and made again), or
// running inside the file
// library with no byte written meanwhile (a result file's write that goes
// on may finish).
bool same_place(const Look& a, const Look& b) {
    if (a.blocked != b.blocked || a.written != b.written) return false;
    if (a.blocked) return a.read == b.read && a.switches == b.switches && same_text(a.line, b.line);
    return a.files == 1 && b.files == 1;
}

const char* call_name(long call) {
    switch (call) {
    case SYS_read: return "read";
    case SYS_pread64: return "pread64";
    case SYS_readv: return "readv";
    case SYS_preadv: return "preadv";
    case SYS_preadv2: return "preadv2";
    case SYS_write: return "write";
    case SYS_pwrite64: return "pwrite64";
    case SYS_writev: return "writev";
    case SYS_pwritev: return "pwritev";
    case SYS_pwritev2: return "pwritev2";
    case SYS_fsync: return "fsync";
    case SYS_fdatasync: return "fdatasync";
    case SYS_fallocate: return "fallocate";
    case SYS_sync_file_range: return "sync_file_range";
    default: return nullptr;
    }
}

// The file the descriptor `fd` is open on, as a path from the run's folder
// where it is inside it.
void append_file_of(char* into, std::size_t size, long fd) {
    char path[64] = "/proc/self/fd/";
    append_number(path, sizeof path, static_cast<unsigned long long>(fd));
    char file[1024];
    const ssize_t n = readlink(path, file, sizeof file - 1);
    if (n <= 0) {
        append(into, size, "descriptor ");
        append_number(into, size, static_cast<unsigned long long>(fd));
        return;
    }
    file[n] = '\0';
    char folder[1024];
    const ssize_t m = readlink("/proc/self/cwd", folder, sizeof folder - 1);
    const char* shown = file;
    if (m > 0) {
        folder[m] = '\0';
        std::size_t k = 0;
        while (folder[k] && folder[k] == file[k]) ++k;
        if (folder[k] == '\0' && file[k] == '/') shown = file + k + 1;
    }
    append(into, size, shown);
}

// What held the run's thread, in words.
char held_what[1400];
const char* describe(const Look& look) {
    held_what[0] = '\0';
    const std::size_t size = sizeof held_what;
    if (!look.blocked) {
        append(held_what, size, "a call of the HDF5 library");
        return held_what;
    }
    const long c = look.call;
    const char* name = call_name(c);
    if (c == SYS_read || c == SYS_pread64 || c == SYS_readv || c == SYS_preadv || c == SYS_preadv2)
        append(held_what, size, "a read of ");
    else if (c == SYS_write || c == SYS_pwrite64 || c == SYS_writev || c == SYS_pwritev || c == SYS_pwritev2)
        append(held_what, size, "a write to ");
    else if (c == SYS_fsync || c == SYS_fdatasync || c == SYS_sync_file_range)
        append(held_what, size, "the wait for the disk to hold ");
    else if (c == SYS_fallocate)
        append(held_what, size, "the reservation of room for ");
    else
        name = nullptr;
    if (name) {
        append_file_of(held_what, size, look.fd);
        append(held_what, size, " (");
        append(held_what, size, name);
        append(held_what, size, ")");
    } else if (c == SYS_futex) {
        append(held_what, size, "a wait for another thread");
    } else if (c == SYS_wait4 || c == SYS_waitid) {
        append(held_what, size, "a wait for another process");
    } else if (c == SYS_nanosleep || c == SYS_clock_nanosleep) {
        append(held_what, size, "a sleep");
    } else if (c == SYS_poll || c == SYS_ppoll || c == SYS_select || c == SYS_pselect6 || c == SYS_epoll_wait ||
               c == SYS_epoll_pwait) {
        append(held_what, size, "a wait for a file or a connection to be ready");
    } else {
        append(held_what, size, "the system call ");
        append_number(held_what, size, static_cast<unsigned long long>(c));
    }
    return held_what;
}

// How long the run's thread stays held in one place before the watchdog
// takes it for a call that does not return: longer than a call of a busy
// machine's disk or a lock handed on takes, far less than the bound.
constexpr double held_seconds = 0.25;

// Ends the run while the run's thread is held elsewhere, seen so at looks
// `held_seconds` apart (at one look for a repeated request): the run's
// thread is kept where it is, and the result files are completed where no
// thread is inside the file library, else left as a run killed without
// warning leaves them.
void end_if_held_elsewhere(bool at_once, bool repeated) {
    static Look first;
    static double since = 0.0;
    static bool seen = false;
    const Look look = look_at_run_thread();
    // A repeated request that came inside the run's own write of a result
    // file ends the run at once wherever the write stands, running or not.
    const bool own_write_at_once = at_once && file_work.load() > 0;
    if (!held_place(look) && !own_write_at_once) {
        seen = false;
        // The repeated request found the run's thread held, and it has left
        // the call since: the request is no longer one to end it at once.
        held_at_once.store(false);
        return;
    }
    timespec clock{};
    clock_gettime(CLOCK_MONOTONIC, &clock);
    const double now = static_cast<double>(clock.tv_sec) + 1e-9 * static_cast<double>(clock.tv_nsec);
    if (!seen || !same_place(first, look)) {
        first = look;
        since = now;
        seen = true;
        if (!at_once) return;
    }
    // A read or write of a file the kernel is doing (a disk that answers
    // slowly: a write of a few tenths of a second is no held one) is given
    // twice the while.
    const bool file_io = look.blocked && (look.call == SYS_read || look.call == SYS_write ||
                                          look.call == SYS_pread64 || look.call == SYS_pwrite64 ||
                                          look.call == SYS_readv || look.call == SYS_writev ||
                                          look.call == SYS_preadv || look.call == SYS_pwritev ||
                                          look.call == SYS_fsync || look.call == SYS_fdatasync);
    if (!at_once && now - since < (file_io ? 2 * held_seconds : held_seconds)) return;
    std::unique_lock<std::mutex> held(watch->lock);
    if (watch->end == nullptr || pending == 0 || watch->depth > 0 || console_write.load() != outside_write) return;
    // The run's thread may have begun the end itself (at a safe point) and
    // be held on its way out, completing its files: the watchdog ends the
    // run then, leaving the files it had not completed as they are.
    int owner = nobody_ends;
    bool taken_over = false;
    if (!end_owner.compare_exchange_strong(owner, watchdog_ends)) {
        if (owner != run_thread_ends || !end_owner.compare_exchange_strong(owner, watchdog_ends)) return;
        taken_over = true;
    }
    const char* what = held_place(look) ? describe(look) : "the run's own write to a result file";
    const HoldRunThread hold = hold_action.load();
    const bool kept = hold != nullptr && hold();
    // Asked again once the run's thread stopped: a call it was about to
    // make, or to leave, is settled now.
    const FileLibraryBusy busy = file_library_busy.load();
    const int files = busy ? busy() : -1;
    left_why = taken_over       ? "the run's end, under way, was completing them"
               : !kept          ? "the run's thread did not stop where it was held"
               : file_work.load() > 0 ? "the run's thread is inside its own write to a result file"
               : files < 0      ? "the run's thread may be inside a call of the HDF5 library"
                                : nullptr;
    held.release();
    ending_inside.store(true);
    arm_end_keeper();
    watch->end(pending, what, repeated, left_why == nullptr && files == 0 ? Held::elsewhere : Held::inside_files);
}

// The seconds from the request to `now` (by the monotonic clock).
double seconds_since_request_at(double now) {
    return now - (static_cast<double>(request_time.tv_sec) + 1e-9 * static_cast<double>(request_time.tv_nsec));
}

double seconds_since(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec - start.tv_nsec);
}

// The watchdog: woken by a request, it waits call_bound_seconds for the run
// to reach a safe point, then ends it where the run's thread is inside a
// long call (at once for a repeated request), looking again every 10 ms.
// A stop signal sent to the process that no thread took: read from
// `signals_fd` (which takes it off the process's pending signals) and
// handled here as the handler does. `seen_before`: it was pending at the
// look before too (a thread that can take it takes it within moments).
void take_stranded_signal(bool& seen_before) {
    pollfd look{signals_fd, POLLIN, 0};
    // A run's thread that runs, or waits only for the processor (a busy
    // machine), takes it itself as it runs: the handler then sees where the
    // run was.
    char path[64];
    task_path(path, sizeof path, getpid(), "stat");
    char stat[512];
    bool runs = false;
    if (proc_files::read(path, stat, sizeof stat) > 0)
        for (const char* c = stat; *c; ++c)
            if (c[0] == ')' && c[1] == ' ') {
                runs = c[2] == 'R';
                break;
            }
    const bool stranded =
        !runs && signals_fd >= 0 && poll(&look, 1, 0) == 1 && (look.revents & POLLIN) != 0;
    if (!stranded || !seen_before) {
        seen_before = stranded;
        return;
    }
    seen_before = false;
    signalfd_siginfo taken{};
    if (read(signals_fd, &taken, sizeof taken) != static_cast<ssize_t>(sizeof taken)) return;
    siginfo_t info{};
    info.si_signo = static_cast<int>(taken.ssi_signo);
    info.si_code = taken.ssi_code;
    info.si_pid = static_cast<pid_t>(taken.ssi_pid);
    info.si_uid = taken.ssi_uid;
    if (const TakeSignal take = take_action.load()) take(static_cast<int>(taken.ssi_signo), &info);
}

void* watchdog(void*) {
    watchdog_thread.store(gettid());
    // What it runs (the completion of the result files) runs its loops on
    // this thread alone: the team of threads is the run's thread's, which
    // may be held inside one of its loops.
    parallel::keepLoopsOnThisThread();
    // Until the first request: woken by it, or by a stop signal sent that
    // no thread takes (looked at again 20 ms later, by then taken where a
    // thread can).
    // (The request is read only once a wake came: the wake is posted after
    // it is recorded.)
    bool stranded = false;
    for (;;) {
        if (wake_fd < 0) {
            while (sem_wait(&wake) != 0) {
            }
            if (pending != 0) break;
            continue;
        }
        // (While a signal is seen pending, the wait is for the wake alone:
        // the signal stays readable until a thread takes it.)
        pollfd waits[2] = {{wake_fd, POLLIN, 0}, {signals_fd, POLLIN, 0}};
        const int ready = poll(waits, signals_fd >= 0 && !stranded ? 2 : 1, stranded ? 20 : -1);
        if (ready < 0 && errno != EINTR) {
            wake_fd = -1;
            continue;
        }
        if (ready > 0 && (waits[0].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            (void)!read(wake_fd, &count, sizeof count);
            if (pending != 0) break;
        }
        if (signals_fd >= 0) take_stranded_signal(stranded);
    }
    // The keeper of its end, and no stop signal left stranded.
    make_end_keeper();
    stranded = false;
    // The note first, in its turn with the run's lines: it tells what comes.
    if (const WriteNote note = note_action.load()) note();
    // The bound runs from the request itself, however late this thread woke
    // (from now where the request was made without the signal handler).
    timespec start = request_time;
    if (start.tv_sec == 0 && start.tv_nsec == 0) clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        watchdog_beat.fetch_add(1);
        const bool bound_passed = seconds_since(start) >= call_bound_seconds;
        if (bound_passed || urgent.load()) {
            // At the bound, or at once for a repeated request.
            const bool repeated = !bound_passed;
            end_if_inside(repeated);
            // Held elsewhere in a write to the console: let go, the run
            // ends at its next safe point; where the run's thread waits on
            // a write that cannot be let go, it ends here.
            if (const ReleaseHeldWrites release = release_action.load(); release && release(repeated))
                end_while_waiting(repeated);
        }
        // Held in another call that does not return: at the bound, or at
        // once where a repeated request found it so.
        if (bound_passed || held_at_once.load()) end_if_held_elsewhere(held_at_once.load(), !bound_passed);
        // Another request that no thread takes (the one that would is held
        // inside the kernel), pending at two looks in a row.
        if (signals_fd >= 0) take_stranded_signal(stranded);
        // On the monotonic clock: a change of the system's time moves no wait.
        timespec until{};
        clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_nsec += 10'000'000;
        if (until.tv_nsec >= 1'000'000'000) {
            until.tv_sec += 1;
            until.tv_nsec -= 1'000'000'000;
        }
        sem_clockwait(&wake, CLOCK_MONOTONIC, &until);
    }
}

bool started = false;
constexpr std::size_t watchdog_stack_bytes = std::size_t{1} << 20;

// A child made by fork has no watchdog (nor the parent's other threads): its
// first long call starts its own.
void forget_watchdog() {
    started = false;
    // (The child's descriptors of the parent's are the parent's.)
    wake_fd = -1;
    signals_fd = -1;
    watch = nullptr;
    watching = 0;
    inside.store(0);
    urgent.store(false);
    held_at_once.store(false);
    gave_up.store(false);
    ending_inside.store(false);
    console_write.store(outside_write);
    end_owner.store(nobody_ends);
}

EndInsideCall installed_end = nullptr;
}  // namespace

// Started at the start of the run, or by the first long call (on the run's
// thread alone), with the requests held back on its thread (the run's
// threads take them). A system that gives no thread leaves the run without
// a watchdog: it then ends at its next safe point.
void start_watchdog() {
    if (started) return;
    started = true;
    static const bool forgotten_in_children = pthread_atfork(nullptr, nullptr, forget_watchdog) == 0;
    (void)forgotten_in_children;
    watch = new Watch;
    watch->end = installed_end;
    if (sem_init(&wake, 0, 0) != 0) return;
    wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd >= 0) {
        sigset_t stops;
        sigemptyset(&stops);
        for (int signum : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stops, signum);
        signals_fd = signalfd(-1, &stops, SFD_NONBLOCK | SFD_CLOEXEC);
    }
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    // A small stack (the completion of the files is all it runs), which the
    // start-up's room for the run under a memory limit holds.
    pthread_attr_t attributes;
    pthread_t thread;
    if (pthread_attr_init(&attributes) == 0) {
        pthread_attr_setstacksize(&attributes, watchdog_stack_bytes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        if (pthread_create(&thread, &attributes, watchdog, nullptr) == 0) {
            watching = 1;
            // A request that came before the watchdog looked. The handler,
            // on another thread, records the request and then reads
            // `watching`; this thread writes `watching` and then reads the
            // request: without a full fence on both sides each may read the
            // other's old value (stores wait in the processor's buffer past
            // later loads) and nobody wakes the watchdog.
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (pending != 0) post_wake();
        }
        pthread_attr_destroy(&attributes);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

namespace {
// A plain mutex of static storage, never destroyed: threads may write to the
// console as the process ends.
pthread_mutex_t console_turn = PTHREAD_MUTEX_INITIALIZER;
void free_console_turn_in_child() {
    const pthread_mutex_t free_turn = PTHREAD_MUTEX_INITIALIZER;
    console_turn = free_turn;
}
[[maybe_unused]] const bool console_turn_freed_in_children =
    pthread_atfork(nullptr, nullptr, free_console_turn_in_child) == 0;
}  // namespace

ConsoleTurn::ConsoleTurn() { pthread_mutex_lock(&console_turn); }

ConsoleTurn::~ConsoleTurn() { pthread_mutex_unlock(&console_turn); }

bool take_console_turn_within(long nanoseconds) {
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_nsec += nanoseconds;
    until.tv_sec += until.tv_nsec / 1'000'000'000;
    until.tv_nsec %= 1'000'000'000;
    return pthread_mutex_clocklock(&console_turn, CLOCK_MONOTONIC, &until) == 0;
}

void give_back_console_turn() { pthread_mutex_unlock(&console_turn); }

void install(EndRun end_run) { action = end_run; }

void install_console_actions(WriteNote note, ReleaseHeldWrites release, HoldRunThread hold,
                             ConsoleDescriptor console) {
    note_action.store(note);
    release_action.store(release);
    hold_action.store(hold);
    console_action.store(console);
}

void install_file_library_probe(FileLibraryBusy busy) { file_library_busy.store(busy); }

void install_signal_taker(TakeSignal take) { take_action.store(take); }

void install_end_overdue(EndOverdue overdue, EndOverdue stuck) {
    overdue_action.store(overdue);
    stuck_action.store(stuck);
}

void install_end_inside_call(EndInsideCall end) {
    installed_end = end;
    if (watch != nullptr) {
        const std::lock_guard<std::mutex> held(watch->lock);
        watch->end = end;
    }
}

void end_run_now()
{
    // The run is ending already (a safe point met again on the way out); a
    // loop's helper thread leaves the end to the run's thread.
    if (pending == 0 || action == nullptr || ending || !on_run_thread()) return;
    // The watchdog ends the run already, its files being completed: this
    // thread does nothing more.
    int nobody = nobody_ends;
    if (!end_owner.compare_exchange_strong(nobody, run_thread_ends))
        for (;;) pause();
    ending = true;
    action(pending);
}

LongCall::LongCall(const char* what) : marks_(on_run_thread()) {
    if (!marks_) return;
    // The lines begun before the call are in the run log before it: the
    // watchdog may end the run inside it.
    std::cout.flush();
    std::cerr.flush();
    start_watchdog();
    const std::lock_guard<std::mutex> held(watch->lock);
    if (watch->depth++ == 0) {
        watch->what = what;
        watch->end = installed_end;
    }
    inside.store(watch->depth);
    // What the run's thread writes to the console inside the call waits for
    // its end: the watchdog may write to the console meanwhile.
    parallel::holdConsole();
}

LongCall::~LongCall() {
    if (!marks_) return;
    int depth = 0;
    if (watch != nullptr) {
        const std::lock_guard<std::mutex> held(watch->lock);
        // (A child forked inside a call has a watch of its own, on no call.)
        depth = watch->depth > 0 ? --watch->depth : 0;
        inside.store(depth);
    }
    // The console as the call leaves it: what it held back is written.
    parallel::releaseConsole();
    // Work inside gave up: its results are of no use, and the run ends here.
    if (depth == 0 && gave_up.load()) {
        if (watch != nullptr) given_up = watch->what;
        end_run_now();
    }
}

FileWork::FileWork() : marks_(on_run_thread()) {
    if (marks_) file_work.fetch_add(1);
}

FileWork::~FileWork() {
    if (marks_) file_work.fetch_sub(1);
}

ConsoleWrite::ConsoleWrite() : marks_(on_run_thread() && !ending) {
    if (marks_) console_write.store(inside_write);
}

ConsoleWrite::~ConsoleWrite() {
    if (!marks_) return;
    int inside_one = inside_write;
    if (console_write.compare_exchange_strong(inside_one, outside_write)) return;
    // The watchdog ends the run meanwhile, its files being completed: this
    // thread does nothing more.
    for (;;) pause();
}

void noted() {
    clock_gettime(CLOCK_MONOTONIC, &request_time);
    // The request is recorded before `watching` is read (start_watchdog).
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (watching) post_wake();
}

bool end_inside_call_at_once() {
    if (!watching || (inside.load() == 0 && console_write.load() != inside_write) || urgent.exchange(true))
        return false;
    post_wake();
    return true;
}

bool act_at_once() {
    if (!watching) return false;
    urgent.store(true);
    post_wake();
    return true;
}

bool ending_inside_call() { return ending_inside.load() || urgent.load() || held_at_once.load(); }

const char* files_left_why() { return left_why; }

bool end_held_elsewhere_at_once(const void* context) {
    if (!watching || parallel::leadingLoop()) return false;
    bool held = false;
    if (on_run_thread()) {
#if defined(__x86_64__)
        // The handler's thread is the run's, interrupted inside a system
        // call that waits (the system takes it up again as the handler
        // returns: its context stands at the call's instruction).
        if (const auto* signal_context = static_cast<const ucontext_t*>(context)) {
            const greg_t* registers = signal_context->uc_mcontext.gregs;
            const auto* at = reinterpret_cast<const unsigned char*>(registers[REG_RIP]);
            // At the call's instruction (the system takes the call up again
            // as the handler returns), or just past it with the call
            // interrupted (a sleep, a wait that gives up at a signal).
            const bool again = at && at[0] == 0x0f && at[1] == 0x05;
            const bool interrupted = at && at[-2] == 0x0f && at[-1] == 0x05 && registers[REG_RAX] == -EINTR;
            held = again || interrupted;
            const long call = again ? registers[REG_RAX] : -1;
            const bool writes = call == SYS_write || call == SYS_writev || call == SYS_pwrite64 ||
                                call == SYS_pwritev || call == SYS_pwritev2 || call == SYS_sendto ||
                                call == SYS_sendmsg;
            if (held && writes)
                if (const ConsoleDescriptor console = console_action.load())
                    held = !console(getpid(), registers[REG_RDI]);
        }
#else
        (void)context;
#endif
        if (const FileLibraryBusy busy = file_library_busy.load(); !held && busy) held = busy() == 1;
        held = held || file_work.load() > 0;
    } else {
        held = held_place(look_at_run_thread()) || file_work.load() > 0;
    }
    if (!held) return false;
    held_at_once.store(true);
    post_wake();
    return true;
}

const char* given_up_call() { return given_up; }

bool giving_up() {
    if (pending == 0 || action == nullptr || inside.load() == 0) return false;
    gave_up.store(true);
    return true;
}

void wait_for_input(int fd)
{
    // What was printed before the wait (a prompt, the start of a line)
    // stands on the console while the run waits.
    std::cout.flush();
    std::cerr.flush();
    // The stop signals are held back between the look at the request and the
    // wait, and let through by the wait itself: a request that comes in
    // between interrupts the wait instead of waiting for the next input.
    sigset_t stop_signals, previous;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGHUP);
    sigaddset(&stop_signals, SIGQUIT);
    while (true) {
        sigprocmask(SIG_BLOCK, &stop_signals, &previous);
        if (pending != 0) {
            sigprocmask(SIG_SETMASK, &previous, nullptr);
            end_run_now();
            return;
        }
        pollfd input{fd, POLLIN, 0};
        const int ready = ppoll(&input, 1, nullptr, &previous);
        const int error = errno;
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (ready < 0 && error == EINTR) continue;
        return;
    }
}

void wait_for_input(std::FILE* stream)
{
    if (stream->_IO_read_ptr >= stream->_IO_read_end) wait_for_input(fileno(stream));
}

}  // namespace stop_request
