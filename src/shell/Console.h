#pragma once
// The console as the end of a run writes it. An ordinary write to the
// console waits until the console takes it, for ever where it takes nothing
// (a pipe nobody reads, a pager not scrolled, a terminal paused by Ctrl-S);
// the run's ordinary output may wait so, but nothing on the way out of a
// run ended by a request waits on the console: its report reaches the run
// log whole, and the console as much of it as the console takes at once.
//
// The C library's stdout and stderr are the streams the process was given,
// on descriptors 1 and 2, as in any C program (a library may test them with
// isatty, duplicate, reopen and restore them): what is written through them
// (a library's printf, the HDF5 library's error stack) reaches the console
// alone, not the run log, as does what a library writes straight to the
// descriptors. A write of theirs that the console holds holds no request
// either (release_held_writes below).
#include <cstddef>
#include <cstdio>

namespace console {

// Made once at start-up, before any signal is taken: for the standard
// output and error where each is a pipe, a FIFO or a terminal, a way of
// their own to write to it that never waits (the description of the file
// the process was given stays as it is: the shell and the other programs
// that share it keep writing to it as they did).
void prepare();

// The run log the report is appended to (a descriptor open for appending),
// or -1 for none.
void set_run_log(int fd);

// Writes as much of `text` as the console `fd` (1 for the standard output,
// 2 for the standard error) takes now, never waiting: a piece of the end of
// the run. Once a piece does not reach a console whole, nothing more is
// written to that console by these functions (the standard output and
// error on one file are one console), nor, from stop_waiting() on, through
// its descriptors: its copy of the end of the run is the start of what it
// would have been, cut short, never with a piece left out inside.
// Async-signal-safe.
void write_at_once(int fd, const char* text, std::size_t size);

// As write_at_once, for a text that is no piece of the end of the run (a
// notice the run goes on after): a console that does not take it whole is
// not cut short. Async-signal-safe.
void write_aside(int fd, const char* text, std::size_t size);

// Writes `text` whole to the run log, then at once to the console `fd`.
// Async-signal-safe.
void report(int fd, const char* text, std::size_t size);

// Ends the line the run log ends with, if it ends inside one (the run's
// thread was held in the middle of a line), in the run log and on the
// console: a report begins on a line of its own. Async-signal-safe.
void begin_line();

// The note of a stop request, kept by the signal handler until it is
// written (once; a later one is dropped). Async-signal-safe.
void keep_note(const char* text, std::size_t size);

// Writes the kept note, once, in the console's turn
// (stop_request::ConsoleTurn): to the run log whole,
// on a line of its own, after a lead that says it is the note of the request
// and that it came at that point of the run's output, and to the standard
// output's console as far as it takes it at once, on a line of its own there
// too: the console's copy stays the start of the run log (without the lead).
// Where the turn does not come within a moment (the run's thread is held in
// a write to a console that takes nothing), the note reaches the run log
// alone and the console gets nothing more. Where another thread writes it
// meanwhile, waits until it is written. Not on the handler's thread.
void write_note();
// The same, for a fatal signal's report: without waiting for the turn.
// Async-signal-safe.
void write_note_at_once();

// From now on no write of the process to its standard output or error
// waits: the run ends, and its last lines, also those the libraries write
// themselves, reach the console only as far as it takes them at once.
// Async-signal-safe.
void stop_waiting();

// Installs the streams of the few texts that reach the console alone
// (console_only, in numerics/ConsoleOnly.h): written through the C
// library's stdout and stderr in the console's turn, each write of them
// that the console holds a marked write to the console (a request ends the
// run all the same), and once the run ends for a request as far as the
// console takes them at once. Once, on the run's thread, at start-up.
void install_console_alone();

// Writes what the C library's stdout and stderr hold unwritten to the
// console as far as it takes it at once, and drops the rest: the process's
// end does not wait on the console to write it. On the run's thread, on the
// way out of a run ended by a request.
void drop_unwritten();

// The console streams (std::cout, std::cerr, std::clog) write from now on
// through report() alone (std::clog, which the run log does not copy, to
// the console alone), and the C library's stdout and stderr (the variables)
// are streams that write at once to the console alone: for the end of a run
// for a request, at a safe point or by the thread that ends the run while
// the run's own thread is held inside a write to the console, or inside a
// call, and may hold the streams' own buffers and locks. Nothing is held
// back; any thread may write.
void route_streams_to_report();
// Whether route_streams_to_report() ran.
bool streams_routed();

// After a request's bound: a thread held in a write to descriptor 1 or 2
// (or to another descriptor of the file one of them is open on, a
// library's duplicate) whose console takes nothing, seen so at two looks in
// a row (the watchdog's, 10 ms apart), or at one look `at_once` (a repeated
// request), is let go: the console is cut short, its descriptors and the
// one written put on /dev/null (the write, taken up again, ends there), and
// the thread interrupted. The run, its request pending, ends at its next
// safe point. Whether the run's thread waits on a held write that cannot be
// let go so (a thread that blocks the interrupting signal, or one still
// held after it was let go), the run's thread that write's or waiting for
// another thread: the watchdog then ends the run itself. On the watchdog's
// thread.
bool release_held_writes(bool at_once);

// Whether a write of the thread `tid` to `fd` is one to the console (or
// one let go there), which release_held_writes looks after.
// Async-signal-safe.
bool console_descriptor(long tid, long fd);

// Keeps the run's thread, which waits (release_held_writes above), where it
// is for good: the watchdog ends the run meanwhile. Whether it stopped
// there. On the watchdog's thread.
bool hold_run_thread();
// The same at once, for a repeated request: `context` is the signal's
// (the handler's own thread may be the one held). Whether a thread was
// held. Async-signal-safe.
bool release_held_writes_now(const void* context);

// The signal a held thread is interrupted with (above) reaches every
// thread: a process started with it blocked (a mask its starter passed on)
// has it unblocked on the calling thread, whose mask the threads it starts
// later take. As the program loads, before the libraries start their own
// threads, and again by prepare().
void unblock_release_signal();

} // namespace console
