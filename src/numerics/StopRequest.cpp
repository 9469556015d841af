#include "numerics/StopRequest.h"

#include <cerrno>

#include <poll.h>
#include <signal.h>

namespace stop_request {

volatile std::sig_atomic_t pending = 0;

namespace {
EndRun action = nullptr;
bool ending = false;
}  // namespace

void install(EndRun end_run) { action = end_run; }

void end_run_now()
{
    // The run is ending already (a safe point met again on the way out).
    if (pending == 0 || action == nullptr || ending) return;
    ending = true;
    action(pending);
}

void wait_for_input(int fd)
{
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
