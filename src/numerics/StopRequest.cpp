#include "numerics/StopRequest.h"

#include "numerics/Parallel.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <ctime>
#include <iostream>
#include <mutex>

#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

namespace stop_request {

volatile std::sig_atomic_t pending = 0;

namespace {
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
std::atomic<int> inside{0};                // the watch's depth
std::atomic<bool> urgent{false};           // a repeated request: end at once
std::atomic<bool> gave_up{false};          // work inside a long call gave up
std::atomic<bool> ending_inside{false};    // the watchdog ends the run inside a call
// When the request came (noted() sets it before it wakes the watchdog).
timespec request_time{};
// What the console does for a request (install_console_actions).
std::atomic<WriteNote> note_action{nullptr};
std::atomic<ReleaseHeldWrites> release_action{nullptr};
std::atomic<HoldRunThread> hold_action{nullptr};

// The run's thread and the console: 0 outside a write to it, 1 inside one,
// 2 once the watchdog took the run over inside one (the run's thread stops
// for good as the write returns).
std::atomic<int> console_write{0};
constexpr int outside_write = 0, inside_write = 1, write_taken = 2;

// Ends the run inside the long call the run's thread is in, or the write to
// the console, if it is in one.
void end_if_inside(bool repeated) {
    std::unique_lock<std::mutex> held(watch->lock);
    if (watch->end == nullptr || pending == 0) return;
    if (watch->depth > 0) {
        // The lock stays held: the run's thread does not leave the call.
        held.release();
        ending_inside.store(true);
        watch->end(pending, watch->what, repeated, Held::call);
    }
    int inside_one = inside_write;
    if (console_write.compare_exchange_strong(inside_one, write_taken)) {
        // Nor does it enter a call.
        held.release();
        ending_inside.store(true);
        watch->end(pending, "a write to the console", repeated, Held::console);
    }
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
    if (const HoldRunThread hold = hold_action.load()) hold();
    held.release();
    ending_inside.store(true);
    watch->end(pending, "a wait for another thread", repeated, Held::console);
}

double seconds_since(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec - start.tv_nsec);
}

// The watchdog: woken by a request, it waits call_bound_seconds for the run
// to reach a safe point, then ends it where the run's thread is inside a
// long call (at once for a repeated request), looking again every 10 ms.
void* watchdog(void*) {
    // What it runs (the completion of the result files) runs its loops on
    // this thread alone: the team of threads is the run's thread's, which
    // may be held inside one of its loops.
    parallel::keepLoopsOnThisThread();
    while (sem_wait(&wake) != 0 || pending == 0) {
    }
    // The note first, in its turn with the run's lines: it tells what comes.
    if (const WriteNote note = note_action.load()) note();
    // The bound runs from the request itself, however late this thread woke
    // (from now where the request was made without the signal handler).
    timespec start = request_time;
    if (start.tv_sec == 0 && start.tv_nsec == 0) clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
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
    watch = nullptr;
    watching = 0;
    inside.store(0);
    urgent.store(false);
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
            if (pending != 0) sem_post(&wake);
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

void install_console_actions(WriteNote note, ReleaseHeldWrites release, HoldRunThread hold) {
    note_action.store(note);
    release_action.store(release);
    hold_action.store(hold);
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
    if (depth == 0 && gave_up.load()) end_run_now();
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
    if (watching) sem_post(&wake);
}

bool end_inside_call_at_once() {
    if (!watching || (inside.load() == 0 && console_write.load() != inside_write) || urgent.exchange(true))
        return false;
    sem_post(&wake);
    return true;
}

bool act_at_once() {
    if (!watching) return false;
    urgent.store(true);
    sem_post(&wake);
    return true;
}

bool ending_inside_call() { return ending_inside.load() || urgent.load(); }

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
