#ifndef VESK_NUMERICS_STOPREQUEST_H
#define VESK_NUMERICS_STOPREQUEST_H

#include <csignal>
#include <cstdio>

// A request to end the run, made by SIGINT, SIGTERM, SIGHUP or SIGQUIT. The signal handler
// only records it: the handler may have interrupted the memory allocator or
// a write to the console or the result file, so nothing more can be done
// there. The run ends at the next safe point, where no such work is half
// done: before each command, at each turn of a while loop, between the steps
// of an analysis, and while input is awaited. The program shell installs what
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

// Waits until the descriptor has input (or its end, or an error) to read,
// ending the run when a request comes meanwhile: a run waiting at the prompt
// or on a pipe stops at once.
void wait_for_input(int fd);
// The same for a stream, which waits only when it holds no input read ahead.
void wait_for_input(std::FILE* stream);

}  // namespace stop_request

#endif
