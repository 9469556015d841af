// Fatal signals end the process at once with the signal's number; requests
// to end the run wait for the next safe point; the stack report's frame lines.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <vector>
#include <csignal>
#include <ctime>
#include <functional>
#include <iostream>
#include <thread>
#include <optional>
#include <string>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "numerics/StopRequest.h"
#include "shell/SignalHandler.h"

namespace {

// Runs `body` in a child whose standard output is a pipe; returns what it
// printed and its exit status (-1 when it did not exit by itself, or ran past
// its end).
std::pair<std::string, int> run_in_child(const std::function<void()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {"", -1};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        body();
        _exit(100);
    }
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

} // namespace

TEST(SignalHandler, FatalSignalsEndAtOnceWithTheirNumberAndReport)
{
    for (int signum : {SIGILL, SIGABRT, SIGFPE, SIGSEGV}) {
        auto [out, status] = run_in_child([signum] {
            install_signal_handlers();
            raise(signum);
        });
        EXPECT_EQ(status, signum);
        EXPECT_NE(out.find("Program ending.\n"), std::string::npos) << signum;
        EXPECT_NE(out.find("![0]Vesk Stack Trace:\n"), std::string::npos) << signum;
        EXPECT_NE(out.find("![0]==================================================:\n "), std::string::npos) << signum;
    }
}

TEST(SignalHandler, RequestsToEndTheRunWaitForTheNextSafePoint)
{
    struct Case
    {
        int signum;
        const char* line;
    };
    for (const Case c : {Case{SIGINT, "Caught SIGINT! Program ending.\n"}, Case{SIGTERM, "Caught SIGTERM! Program ending.\n"},
                         Case{SIGHUP, "Caught SIGHUP! Program ending.\n"}, Case{SIGQUIT, "Caught SIGQUIT! Program ending.\n"}}) {
        auto [out, status] = run_in_child([c] {
            // As a run started from a terminal has it (a test run from a
            // script's background command has SIGQUIT ignored).
            std::signal(c.signum, SIG_DFL);
            install_signal_handlers();
            raise(c.signum);
            std::printf("work goes on\n");
            std::fflush(stdout);
            stop_request::honour();
            std::printf("past the safe point\n");
        });
        EXPECT_EQ(status, c.signum);
        const auto going_on = out.find("work goes on\n");
        const auto report = out.find(c.line);
        EXPECT_NE(going_on, std::string::npos);
        EXPECT_NE(report, std::string::npos);
        EXPECT_LT(going_on, report);
        // A stop made cleanly at a safe point shows no call stack.
        EXPECT_EQ(out.find("Stack Trace"), std::string::npos) << out;
        EXPECT_EQ(out.find("past the safe point"), std::string::npos);
    }
}

// An interrupt, a hang-up or a quit the process was started with ignored
// (nohup, a script's background command, trap '' INT) stays ignored:
// raised, it leaves the run going; the other requests are taken all the
// same.
TEST(SignalHandler, AnInterruptHangUpOrQuitIgnoredAtTheStartStaysIgnored)
{
    for (int signum : {SIGINT, SIGHUP, SIGQUIT}) {
        auto [out, status] = run_in_child([signum] {
            std::signal(signum, SIG_IGN);
            install_signal_handlers();
            install_signal_handlers();
            raise(signum);
            stop_request::honour();
            std::printf("went on past the ignored signal\n");
            std::fflush(stdout);
            raise(SIGTERM);
            stop_request::honour();
        });
        EXPECT_EQ(status, SIGTERM) << signum;
        EXPECT_NE(out.find("went on past the ignored signal\n"), std::string::npos) << signum << "\n" << out;
        EXPECT_NE(out.find("Caught SIGTERM! Program ending.\n"), std::string::npos) << signum << "\n" << out;
    }
}

namespace {

// Sends the process itself a signal as the given process would have sent it.
void signal_as_sent_by(pid_t sender, int signum)
{
    siginfo_t info{};
    info.si_signo = signum;
    info.si_code = SI_QUEUE;
    info.si_pid = sender;
    info.si_uid = getuid();
    syscall(SYS_rt_sigqueueinfo, getpid(), signum, &info);
}

} // namespace

TEST(SignalHandler, ASecondRequestIsTheSameUnlessAnotherSenderSendsItASecondLater)
{
    struct Case
    {
        const char* what;
        pid_t second_sender; // 0: the first one's
        useconds_t delay;
        bool at_once;
    };
    const pid_t first = 4242, other = 4343;
    for (const Case c : {Case{"same sender at once", 0, 0, false}, Case{"another sender at once", other, 0, false},
                         Case{"same sender later", 0, 1100000, false},
                         Case{"another sender later", other, 1100000, true}}) {
        auto [out, status] = run_in_child([&c, first] {
            install_signal_handlers();
            signal_as_sent_by(first, SIGTERM);
            usleep(c.delay);
            signal_as_sent_by(c.second_sender != 0 ? c.second_sender : first, SIGTERM);
            std::printf("went on after the second request\n");
            std::fflush(stdout);
            stop_request::honour();
        });
        EXPECT_EQ(status, SIGTERM) << c.what;
        EXPECT_NE(out.find("Caught SIGTERM! Program ending.\n"), std::string::npos) << c.what;
        // One that cannot wait for a safe point shows where the run was.
        EXPECT_EQ(out.find("![0]Vesk Stack Trace:\n") != std::string::npos, c.at_once) << c.what << "\n" << out;
        EXPECT_EQ(out.find("went on") == std::string::npos, c.at_once) << c.what;
    }
}

TEST(SignalHandler, ARequestAfterTheLastSafePointStillEndsWithTheSignalsStatus)
{
    auto [out, status] = run_in_child([] {
        install_signal_handlers();
        raise(SIGTERM);
        std::exit(0);
    });
    EXPECT_EQ(status, SIGTERM);
    EXPECT_NE(out.find("Caught SIGTERM! Program ending.\n"), std::string::npos);
}

namespace {

// Registered before the handlers, so that it runs after their own handler
// of the process's end: the second of two senders, delivered that late.
void second_sender_at_the_very_end()
{
    signal_as_sent_by(4343, SIGTERM);
    usleep(10000);
}

} // namespace

TEST(SignalHandler, ARepeatedRequestAtTheVeryEndKeepsTheSignalsStatus)
{
    auto [out, status] = run_in_child([] {
        std::atexit(second_sender_at_the_very_end);
        install_signal_handlers();
        signal_as_sent_by(4242, SIGTERM);
        stop_request::honour();
    });
    // Not killed by the signal's default action: the status is the first
    // request's, with its report and no call stack.
    EXPECT_EQ(status, SIGTERM);
    EXPECT_NE(out.find("Caught SIGTERM! Program ending.\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Stack Trace"), std::string::npos) << out;
}

TEST(SignalHandler, ARequestEndsAWaitForInput)
{
    int never_written[2];
    ASSERT_EQ(pipe(never_written), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        install_signal_handlers();
        close(ready[0]);
        // Up to here the signal would end the child unhandled.
        if (write(ready[1], "r", 1) != 1)
            _exit(101);
        stop_request::wait_for_input(never_written[0]);
        _exit(100);
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    usleep(100000);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), SIGTERM);
}

TEST(SignalHandler, FlushRequestReturns)
{
    signalHandler(SIGUSR1);
    signalHandler(SIGUSR2);
    SUCCEED();
}

TEST(SignalHandler, FrameLinesNameModuleFunctionAndOffset)
{
    struct Case
    {
        const char* frame;
        const char* line;
    };
    const Case cases[] = {
        {"./vesk(_Z12start_parseriPPc+0x1a) [0x55d0]", "![0]  ./vesk : start_parser(int, char**)+0x1a"},
        {"./vesk(main+0x2f) [0x55d0]", "![0]  ./vesk : main+0x2f"},
        {"./vesk(+0x1234) [0x55d0]", "![0]  ./vesk : +0x1234"},
        {"[0x55d0]", "![0]  [0x55d0]"},
        {"odd(text) +1", "![0]  odd(text) +1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stack_frame_line(c.frame), c.line) << c.frame;
}

// The frames the report names inside the handler, where it may not ask the
// loader (dladdr takes its lock), read the same as the C library names them
// outside one: module, symbol and offset, or the offset in the module, for
// frames in the test program, the C++ runtime, the C library and the
// process's other libraries, and for the entry of a shared library's
// exported function.
TEST(SignalHandler, FrameTextsMadeWithoutTheLoaderReadAsTheCLibrarysNames)
{
    void* addresses[64];
    const int count = backtrace(addresses, 64);
    ASSERT_GT(count, 3);
    std::vector<void*> frames(addresses, addresses + count);
    // Entries of exported functions in libraries of their own, and an
    // address inside one.
    for (const char* name : {"malloc", "dgemm_", "H5Fopen", "cholmod_l_start", "_ZNSo5flushEv"})
        if (void* entry = dlsym(RTLD_DEFAULT, name)) {
            frames.push_back(entry);
            frames.push_back(static_cast<char*>(entry) + 3);
        }
    char** names = backtrace_symbols(frames.data(), static_cast<int>(frames.size()));
    ASSERT_NE(names, nullptr);
    for (std::size_t k = 0; k < frames.size(); ++k)
        EXPECT_EQ(stack_frame_text(frames[k]), names[k]) << "frame " << k;
    std::free(names);
}

// A fatal signal on one thread while another loads a shared library whose
// initialiser takes long (the loader holds its lock all that while): the
// report walks and names the frames without the loader and the process
// ends with the signal's number, where asking the loader for the frames'
// names would wait for the load to end.
TEST(SignalHandler, FatalReportEndsWhileAnotherThreadHoldsTheLoader)
{
    auto [out, status] = run_in_child([] {
        // Ended by the alarm's signal, not by the handler, if it waits.
        alarm(20);
        install_signal_handlers();
        int inside[2];
        if (pipe(inside) != 0)
            _exit(101);
        setenv("SLOW_LOAD_FD", std::to_string(inside[1]).c_str(), 1);
        std::thread([] { dlopen(VESK_SLOW_LOAD, RTLD_NOW); }).detach();
        char byte = 0;
        if (read(inside[0], &byte, 1) != 1)
            _exit(102);
        raise(SIGSEGV);
    });
    EXPECT_EQ(status, SIGSEGV) << out;
    EXPECT_NE(out.find("Caught SIGSEGV! Program ending.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("libc.so.6 : "), std::string::npos) << out;
    EXPECT_NE(out.find("![0]==================================================:\n "), std::string::npos) << out;
}

namespace {

std::pair<std::string, int> fatal_report_with_flags(int flags)
{
    return run_in_child([flags] {
        std::feclearexcept(FE_ALL_EXCEPT);
        if (flags)
            std::feraiseexcept(flags);
        signalHandler(SIGFPE);
    });
}

} // namespace

TEST(SignalHandler, FloatingPointReportListsTheRaisedFlagsThenTheStack)
{
    auto [out, status] = fatal_report_with_flags(FE_DIVBYZERO | FE_UNDERFLOW);
    EXPECT_EQ(status, SIGFPE);
    const std::string head = "Caught SIGFPE! Program ending.\n"
                             "   Floating point error -- (FE_DIVBYZERO) - 0/0\n\n"
                             "   Floating point error -- (FE_UNDERFLOW) - Result too small (but not zero) to be "
                             "represented as a number at current accuracy. \n\n"
                             "![0]=================================================:\n"
                             "![0]Vesk Stack Trace:\n"
                             "![0]=================================================:\n"
                             "![0]ProcessID 0:\n";
    EXPECT_EQ(out.substr(0, head.size()), head);
    EXPECT_NE(out.find("![0]==================================================:\n "), std::string::npos);
}

TEST(SignalHandler, FloatingPointReportWithoutFlagsHasOnlyTheSignalLine)
{
    auto [out, status] = fatal_report_with_flags(0);
    EXPECT_EQ(status, SIGFPE);
    EXPECT_EQ(out.rfind("Caught SIGFPE! Program ending.\n![0]====", 0), 0u);
}

namespace {

double seconds_since(const timespec& start)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec - start.tv_nsec);
}

// A call that does not return for `seconds`, whatever signals come.
void held_for(double seconds)
{
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (seconds_since(start) < seconds)
        usleep(10000);
}

// The seconds a report line gives after `before` ("2 s after the request
// (2.01 s by the run's clock)"), or -1 where it gives none.
double seconds_told(const std::string& out, const std::string& before)
{
    const auto at = out.find(before);
    double seconds = -1;
    if (at == std::string::npos || std::sscanf(out.c_str() + at + before.size(), "%lf", &seconds) != 1)
        return -1;
    return seconds;
}

} // namespace

// A request that comes while the run is inside a call that cannot be
// interrupted ends the run 2 s after it, while the call goes on, or at once
// at a second request from another process a second later (where,
// outside such a call, it would end as a crash does); the run ends with the
// signal's number and says which call held it, without a call stack, after
// the lines the run's thread printed inside the call (held back there). A
// run that left the call before the bound is not ended while it does its own
// work: it ends at its next safe point. The note of the request names the
// bound, and the end tells when, by the run's own clock, it came: at the
// bound (a watchdog that waits 3 s fails), not before, and at a second
// request before the bound. (The run's clock leaves out the time the test's
// own processes take on a busy machine; a wake-up late by half a second is
// past what a loaded machine gives a sleeping thread.)
TEST(SignalHandler, ARequestInsideACallThatCannotBeInterruptedEndsTheRunWithinTheBound)
{
    struct Case
    {
        const char* what;
        double call_seconds;   // how long the call holds the run
        bool second_request;   // from another sender 1.1 s after the first
        const char* end;       // the end inside the call as told, before its seconds, or none
        double least, most;    // the seconds it tells
    };
    const double bound = stop_request::call_bound_seconds;
    for (const Case c :
         {Case{"held past the bound", 60.0, false, ", 2 s after the request (", bound, bound + 0.5},
          Case{"a second request", 60.0, true, ", at the second request (", 1.1, bound},
          Case{"left before the bound", 0.3, false, nullptr, 0, 0}}) {
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        auto [out, status] = run_in_child([&c, bound] {
            install_signal_handlers();
            signal_as_sent_by(4242, SIGTERM);
            {
                const stop_request::LongCall call("a test call");
                std::cout << "printed inside the call" << std::endl;
                if (c.second_request) {
                    held_for(1.1);
                    signal_as_sent_by(4343, SIGTERM);
                }
                held_for(c.call_seconds);
            }
            // The run's own work past the bound, then a safe point.
            held_for(bound + 0.5);
            std::printf("went on to the safe point\n");
            std::fflush(stdout);
            stop_request::honour();
        });
        const double took = seconds_since(start);
        EXPECT_EQ(status, SIGTERM) << c.what;
        EXPECT_NE(out.find("SIGTERM received: the run ends after the current command or analysis step; inside a "
                           "factorisation or another call that cannot be interrupted or does not return, 2 s after "
                           "this request"),
                  std::string::npos)
            << c.what << "\n" << out;
        const auto report = out.find("Caught SIGTERM! Program ending.\n");
        EXPECT_NE(report, std::string::npos) << c.what;
        EXPECT_LT(out.find("printed inside the call\n"), report) << c.what << "\n" << out;
        EXPECT_EQ(out.find("Stack Trace"), std::string::npos) << c.what << "\n" << out;
        if (c.end != nullptr) {
            const std::string end = std::string("The run ends inside a test call, which cannot be interrupted") + c.end;
            const double told = seconds_told(out, end);
            EXPECT_GE(told, c.least) << c.what << "\n" << out;
            EXPECT_LT(told, c.most) << c.what << "\n" << out;
            EXPECT_EQ(out.find("went on"), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(out.find("The run ends inside"), std::string::npos) << c.what << "\n" << out;
            EXPECT_NE(out.find("went on to the safe point"), std::string::npos) << c.what;
            EXPECT_GE(took, bound + 0.5) << c.what;
        }
    }
}

namespace {

// Sleeps `seconds` in one call of the system's, however many signals come:
// a call that does not return, outside the calls the program marks.
void sleep_in_one_call(double seconds)
{
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += static_cast<time_t>(seconds);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

} // namespace

// A request while the run's thread is held in a call outside those the
// program marks (here a sleep of one call) ends the run 2 s after it, a
// quarter second once the watchdog saw it held there, or at once at a second
// request from another process (not as a crash does); inside the run's own
// write of a result file the files are not completed, and a second request
// there ends the run at once wherever the write stands, held or computing.
// A request that no thread can take (the run's thread blocks it, as a thread
// held inside the kernel cannot take it) is taken by the watchdog all the
// same. (A fault leaves the child asleep, or computing, for 20 s: the test
// fails then.)
TEST(SignalHandler, ARequestWhileTheRunIsHeldElsewhereEndsItWithinTheBound)
{
    struct Case
    {
        const char* what;
        bool file_work;       // inside the run's own write of a result file
        bool second_request;  // from another sender 1.1 s after the first
        bool blocked;         // the run's thread blocks the request's signal
        bool computes;        // the run's thread computes instead of sleeping
        const char* end;      // the end as told, before its seconds
        double least, most;   // the seconds it tells
    };
    const double bound = stop_request::call_bound_seconds;
    const char* sleep = "The run ends inside a sleep, which has not returned";
    const char* own_write = "The run ends inside the run's own write to a result file, which has not returned";
    for (const Case c :
         {Case{"held past the bound", false, false, false, false, ", 2 s after the request (", bound, bound + 0.75},
          Case{"inside the run's own file work", true, false, false, false, ", 2 s after the request (", bound,
               bound + 0.75},
          Case{"a second request inside the run's file work", true, true, false, false, ", at the second request (",
               1.1, bound},
          Case{"a second request while the run's file work computes", true, true, false, true,
               ", at the second request (", 1.1, bound},
          Case{"the request's signal blocked on the run's thread", false, false, true, false,
               ", 2 s after the request (", bound, bound + 0.75}}) {
        auto [out, status] = run_in_child([&c] {
            install_signal_handlers();
            stop_request::start_watchdog();
            if (c.blocked) {
                sigset_t term;
                sigemptyset(&term);
                sigaddset(&term, SIGTERM);
                pthread_sigmask(SIG_BLOCK, &term, nullptr);
            }
            signal_as_sent_by(4242, SIGTERM);
            {
                std::optional<stop_request::FileWork> work;
                if (c.file_work)
                    work.emplace();
                // The second request comes from a thread of its own while the
                // run's thread is where the case holds it.
                std::optional<std::thread> second;
                if (c.second_request)
                    second.emplace([] {
                        timespec wait{1, 100'000'000};
                        while (nanosleep(&wait, &wait) == -1 && errno == EINTR) {
                        }
                        signal_as_sent_by(4343, SIGTERM);
                    });
                if (c.computes) {
                    timespec start{};
                    clock_gettime(CLOCK_MONOTONIC, &start);
                    volatile double sum = 0.0;
                    while (seconds_since(start) < 20.0)
                        for (int i = 0; i < 100000; ++i)
                            sum = sum + 1e-9 * i;
                } else {
                    sleep_in_one_call(20);
                }
                if (second)
                    second->join();
            }
            std::printf("went on after the sleep\n");
            std::fflush(stdout);
        });
        EXPECT_EQ(status, SIGTERM) << c.what << "\n" << out;
        EXPECT_NE(out.find("Caught SIGTERM! Program ending.\n"), std::string::npos) << c.what << "\n" << out;
        EXPECT_EQ(out.find("Stack Trace"), std::string::npos) << c.what << "\n" << out;
        EXPECT_EQ(out.find("went on"), std::string::npos) << c.what << "\n" << out;
        // (A sleep the handler interrupted on the run's thread may be seen
        // between its two calls: the run's own write is then what holds it.)
        double told = seconds_told(out, std::string(c.computes ? own_write : sleep) + c.end);
        if (told < 0 && c.file_work && c.second_request)
            told = seconds_told(out, std::string(own_write) + c.end);
        EXPECT_GE(told, c.least) << c.what << "\n" << out;
        EXPECT_LT(told, c.most) << c.what << "\n" << out;
        // (No result file is open in this run.)
        EXPECT_NE(out.find("): no result file is open.\n"), std::string::npos) << c.what << "\n" << out;
    }
}
