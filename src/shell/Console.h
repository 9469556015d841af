#pragma once
// The console as the end of a run writes it. An ordinary write to the
// console waits until the console takes it, for ever where it takes nothing
// (a pipe nobody reads, a pager not scrolled, a terminal paused by Ctrl-S);
// the run's ordinary output may wait so, but nothing on the way out of a
// run ended by a request waits on the console: its report reaches the run
// log whole, and the console as much of it as the console takes at once.
#include <cstddef>
#include <cstdio>
#include <streambuf>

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

// The note of a stop request: to the console `fd` as far as it takes it at
// once, and to the run log whole, on a line of its own, after a lead that
// says it is the note of the request and that it came at that point of the
// run's output. Async-signal-safe.
void note_request(int fd, const char* text, std::size_t size);

// From now on no write of the process to its standard output or error
// waits: the run ends, and its last lines, also those the libraries write
// themselves, reach the console only as far as it takes them at once.
// Async-signal-safe.
void stop_waiting();

// The C library's standard output and error (stdout, stderr), which the
// libraries the run calls and its C-style code print to, are made to write
// through the console streams std::cout and std::cerr, unbuffered: their
// text reaches the run log first and then the console, in order with the
// rest of the run's output, held back or kept where the run holds the
// console streams' text, and a write of them that the console holds is a
// marked write to the console (a request ends the run all the same). A
// thread other than the run's own, outside the loops' work calls, writes
// their text whole to the run log and to the console as far as it takes it
// at once: it shares no stream buffer with the run's thread. Done once the
// run log's tees are in place, on the run's thread. It also installs the
// streams of the few texts that reach the console alone (console_only, in
// numerics/ConsoleOnly.h): written through the streams the process was
// given, each write of them that the console holds a marked write to the
// console, and once the run ends for a request as far as the console takes
// them at once.
void route_c_streams();

// Drops what the C library's own streams of the console hold unwritten
// (the run log has it already): the process's end does not wait on the
// console to write it. On the run's thread, on the way out of a run ended
// by a request.
void drop_unwritten();

// The console streams (std::cout, std::cerr, std::clog) write from now on
// through report() alone (std::clog, which the run log does not copy, to
// the console alone), and so do the C library's stdout and stderr: for the
// end of a run for a request, at a safe point or by the thread that ends
// the run while the run's own thread is held inside a write to the console,
// or inside a call, and may hold the streams' own buffers. Nothing is held
// back; any thread may write.
void route_streams_to_report();
// Whether route_streams_to_report() ran.
bool streams_routed();

// freopen(path, mode, stream), where `reopen` is the C library's: on the C
// library's stdout or stderr while they write through the console streams
// (which the C library cannot reopen), the stream the process was given is
// reopened in their place, and the console looked at again; the caller's
// stream is returned, or null where the reopening failed. Any other stream
// is left to `reopen`.
using reopen_function = std::FILE*(const char*, const char*, std::FILE*);
std::FILE* reopen(const char* path, const char* mode, std::FILE* stream, reopen_function* reopen);

} // namespace console
