#pragma once
// One handler for ten signals.
// - SIGUSR1 and SIGUSR2 ask the result writer to flush its file at its next
//   output step; the run goes on.
// - SIGINT, SIGTERM, SIGHUP and SIGQUIT ask the run to end: the handler only
//   records the request (see numerics/StopRequest.h), and the run ends at the
//   next safe point with the signal's report, its result files completed,
//   and the signal's number as status. Another one from the same process, or
//   within a second, is the same request; one from another process (or the
//   terminal) a second or more later ends the run at once, as a fatal
//   signal does. While the run is inside a call that cannot be interrupted
//   (a library's factorisation) or inside a write to a console that takes
//   nothing, it ends stop_request::call_bound_seconds after the request all
//   the same (once its files are completed), or at once for such a second
//   request, its result files completed with the steps done before the call.
//   A thread held elsewhere in a write to such a console (a library's own
//   write to descriptor 1 or 2) is let go at the bound (at once for such a
//   second request), its console cut short, and the run ends at its next
//   safe point. Nothing on the way waits on the console: the note of the
//   request (written by the watchdog in the console's turn, on a line of its
//   own) and the report reach the console as far as it takes them at once,
//   the run log whole. SIGINT, SIGHUP and SIGQUIT that the process was
//   started with ignored (nohup, a shell script's background command) stay
//   ignored.
// - SIGSEGV, SIGABRT, SIGILL and SIGFPE cannot wait: the handler writes the
//   report with async-signal-safe calls only (no allocation, no stream), to
//   the run log and the terminal, and ends the process with _exit and the
//   signal's number. A result file open then is left as a killed run leaves it.
// SIGPIPE is ignored: a console that went away fails its writes and the run
// goes on.
#include <string>

void signalHandler(int signum);

// Installs signalHandler for the ten signals (done once before main
// starts, again by main); with a run log named, the report of a fatal signal
// is also appended to it, and the stop watchdog starts.
void install_signal_handlers();
void install_signal_handlers(const std::string& run_log);

// One frame line of the stack report for a frame text of the form
// module(name+offset) [address], the name demangled; other texts are printed whole.
std::string stack_frame_line(const char* frame_text);

// The frame text of a return address as the fatal report makes it inside
// the signal handler (without a lock or an allocation): in the form the
// C library's backtrace_symbols gives.
std::string stack_frame_text(void* address);
