#ifndef VESK_NUMERICS_STOPREQUEST_H
#define VESK_NUMERICS_STOPREQUEST_H

#include <csignal>
#include <cstdio>

// A request to end the run, made by SIGINT, SIGTERM, SIGHUP or SIGQUIT. The signal handler
// only records it: the handler may have interrupted the memory allocator or
// a write to the console or the result file, so nothing more can be done
// there. The run ends at the next safe point, where no such work is half
// done: before each command, at each turn of a while loop, between the steps
// of an analysis, at each turn of an eigenvalue solve, as a factorisation
// returns, and while input is awaited; inside a call it cannot interrupt,
// within call_bound_seconds (LongCall below). The program shell installs what
// ending the run means (its report, the result files completed, the signal's
// number as exit status); until then a request is only recorded.
namespace stop_request {

// The signal that asked the run to end; 0 while none did.
extern volatile std::sig_atomic_t pending;

using EndRun = void (*)(int signum);
void install(EndRun end_run);

// Ends the run for the pending request (the installed action does not return).
void end_run_now();

// A safe point: ends the run when a request is pending.
inline void honour()
{
    if (pending != 0) end_run_now();
}

// A call the run cannot interrupt while it is under way: a library's
// factorisation, ordering or eigenvalue solve, a wait for a worker process.
// While the run's own thread (the process's first) is inside one, a request
// ends the run within call_bound_seconds even if the call never returns: a
// watchdog thread then completes the run's files and ends the process
// through the installed EndInsideCall. The work inside such a scope touches
// no result file, no console stream and no model object, so that the
// watchdog may complete the files meanwhile; the run's thread cannot leave
// the scope while the watchdog does. Scopes nest; on other threads (the
// loops' helpers) they mark nothing. Where the call gave up its work
// (giving_up() below), the run ends as the scope ends.
class LongCall {
public:
    // `what` names the call in the report ("the factorisation of the system
    // of equations"): a text of static storage.
    explicit LongCall(const char* what);
    ~LongCall();
    LongCall(const LongCall&) = delete;
    LongCall& operator=(const LongCall&) = delete;

private:
    bool marks_;
};

// A write of the run's thread to the console (the run log's copy made
// first): it waits until the console takes the text, for ever where the
// console takes nothing (a pipe nobody reads, a pager not scrolled, a
// terminal paused by Ctrl-S). While the run's thread is inside one, a
// request ends the run as inside a long call: the watchdog completes the
// run's files and ends the process, the run's thread stopping for good
// should the console take the text meanwhile. What it writes with is the
// console's alone (the stream buffer of the C library under the console
// stream), which the watchdog does not touch. Not marked on other threads,
// nor once the run ends for a request at a safe point (its end writes to
// the console without waiting).
class ConsoleWrite {
public:
    ConsoleWrite();
    ~ConsoleWrite();
    ConsoleWrite(const ConsoleWrite&) = delete;
    ConsoleWrite& operator=(const ConsoleWrite&) = delete;

private:
    bool marks_;
};

// The run's own work on a result file outside the file library: its own
// reads and writes of the file's bytes, the room taken on the disk for a
// flush. While the run's thread is inside one, the watchdog that ends the
// run (its thread held there) leaves the result files as a run killed
// without warning leaves them, as it does inside a call of the library:
// completing them would meet the file half changed. Nests; not marked on
// other threads.
class FileWork {
public:
    FileWork();
    ~FileWork();
    FileWork(const FileWork&) = delete;
    FileWork& operator=(const FileWork&) = delete;

private:
    bool marks_;
};

// The console's turn: what the run log's tees pass on to the log and the
// console, and the texts of the console alone, are written in it, one piece
// at a time, so that the note of a request, written in its own turn, stands
// at the same place of the run's output on the console as in the run log.
// Taking it waits for the piece being written (a console that takes nothing
// holds it). Any thread; free in a child made by fork.
class ConsoleTurn {
public:
    ConsoleTurn();
    ~ConsoleTurn();
    ConsoleTurn(const ConsoleTurn&) = delete;
    ConsoleTurn& operator=(const ConsoleTurn&) = delete;
};
// Takes the console's turn if it comes within `nanoseconds`; whether it
// came (then give it back with give_back_console_turn()).
bool take_console_turn_within(long nanoseconds);
void give_back_console_turn();

// How long after a request the watchdog acts while the run's thread is
// inside a long call or a write to the console (the process ends once the
// result files are completed, a moment later).
inline constexpr double call_bound_seconds = 2.0;

// Starts the watchdog, from the start of the run on (the first long call
// starts it otherwise): a write to the console may hold the run before any.
// On the run's thread.
void start_watchdog();

// What held the run's thread when the watchdog ended the run: a long call,
// a write to the console, or another call that did not return (a system
// call that waits, a library's call), outside the file library (the result
// files can be completed) or inside it (they cannot: the library serves one
// call at a time, and the call under way never gives it back).
enum class Held { call, console, elsewhere, inside_files };
// With Held::inside_files: why the files are not completed, in words that
// follow "the result files are not completed:" ("the run's thread is inside
// its own write to a result file"); null where the file library's lock
// tells it.
const char* files_left_why();

// Completes the run's files and ends the process for the request `signum`,
// the run's thread being inside the call named `what` (or a write to the
// console), at the end of the bound or, `repeated`, at a repeated request
// (does not return). Runs on the watchdog's thread.
using EndInsideCall = void (*)(int signum, const char* what, bool repeated, Held held);
void install_end_inside_call(EndInsideCall end);

// Ends the process for the request `signum` where the watchdog's own end
// of the run (the completion of the result files) made no progress for a
// while: nothing it waits on is waited for longer. Runs in a signal
// handler on the watchdog's thread: async-signal-safe, does not return.
// `stuck` ends it where the watchdog itself is held before it ends the
// run (its write of the request's note to a run log on a disk that stopped
// answering), once the bound passed: on the keeper's thread, without
// touching the run log or the result files.
inline constexpr int end_keeper_seconds = 5;  // the while
// `file_held`: the watchdog waits in a call on a file (the run log may not
// take a line either).
using EndOverdue = void (*)(int signum, bool file_held);
void install_end_overdue(EndOverdue overdue, EndOverdue stuck);

// What the console does for a request, installed by the program shell
// before the watchdog starts: `note` writes the request's note (by the
// watchdog as it wakes for the request, in its turn with the run's lines);
// `release` lets go of the threads held in a write to a console that takes
// nothing outside a long call or a marked write to the console, the
// libraries' own writes among them (every 10 ms once the bound passed, or
// at once, its argument true, after a repeated request): the run then ends
// at its next safe point. Where it says the run's thread waits on a write
// it cannot let go (a thread that blocks every signal, joined by the run's
// thread), the watchdog ends the run as inside a call, `hold` keeping the
// run's thread where it waits (whether it stopped there). `console` tells
// whether a write to the descriptor is one to the console (or a write let
// go there), which `release` looks after. Async-signal-safe but `note`.
using WriteNote = void (*)();
using ReleaseHeldWrites = bool (*)(bool at_once);
using HoldRunThread = bool (*)();
using ConsoleDescriptor = bool (*)(long tid, long fd);
void install_console_actions(WriteNote note, ReleaseHeldWrites release, HoldRunThread hold,
                             ConsoleDescriptor console);

// Handles a stop signal the watchdog took from the process's pending
// signals, sent while no thread could take it (the one the system handed
// it to held inside the kernel), as the signal handler does; installed by
// the program shell. On the watchdog's thread.
using TakeSignal = void (*)(int signum, const siginfo_t* info);
void install_signal_taker(TakeSignal take);

// Whether a thread is inside a call of the library the result files are
// written with: 0 no, 1 yes, -1 not known. Installed by the program shell;
// asked by the watchdog and the signal handler (async-signal-safe).
using FileLibraryBusy = int (*)();
void install_file_library_probe(FileLibraryBusy busy);

// A repeated request while the run's thread is held elsewhere than in a
// long call or a write to the console: in a system call that waits (a read
// or write of a file, a wait for another thread or process) or inside the
// file library. The watchdog then ends the run at once, as inside a call,
// and this answers true; false where the run's thread runs the program's
// own work (or there is no watchdog). `context` is the signal's (the
// handler's own thread may be the run's). Async-signal-safe.
bool end_held_elsewhere_at_once(const void* context);

// Called by the signal handler once it recorded a request (async-signal-safe).
void noted();
// A repeated request that is to end the run at once: true when the run's
// thread is inside a long call (or a write to the console), which the
// watchdog then ends at once, with
// the files completed; false where the caller must end the run itself.
// Async-signal-safe.
bool end_inside_call_at_once();
// A repeated request that let go of held writes (or found them): the
// watchdog looks at once whether the run's thread still waits on one, and
// ends the run then. False where there is no watchdog. Async-signal-safe.
bool act_at_once();
// Whether the run ends for a request inside a long call already: the
// watchdog completes the result files (its bound passed), or is to at once
// (a repeated request came). A further request is then let pass, so that the
// files are completed as promised. Async-signal-safe.
bool ending_inside_call();

// Whether work under way may give up: a request is pending, the run's
// thread is inside a long call and the run ends as that call returns. A
// library call that looks at it between its pieces of work (the dense
// factorisations of CHOLMOD's supernodes) ends early, its results of no use.
bool giving_up();
// The long call whose work gave up, as the run ends as it returns (the
// `what` it was made with); null where none did.
const char* given_up_call();

// Waits until the descriptor has input (or its end, or an error) to read,
// ending the run when a request comes meanwhile: a run waiting at the prompt
// or on a pipe stops at once.
void wait_for_input(int fd);
// The same for a stream, which waits only when it holds no input read ahead.
void wait_for_input(std::FILE* stream);

}  // namespace stop_request

#endif
