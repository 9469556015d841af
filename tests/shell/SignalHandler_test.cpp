// Fatal signals end the process with the signal's number; the stack report's
// frame lines.
#include <gtest/gtest.h>

#include <cfenv>
#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "shell/SignalHandler.h"

TEST(SignalHandlerDeathTest, FatalSignalsExitWithTheirNumber)
{
    for (int signum : {SIGINT, SIGILL, SIGABRT, SIGFPE, SIGSEGV, SIGTERM})
        EXPECT_EXIT(signalHandler(signum), testing::ExitedWithCode(signum), "") << signum;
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

namespace {

// Runs signalHandler(SIGFPE) in a child whose standard output is a pipe;
// returns what it printed and its exit status.
std::pair<std::string, int> fatal_report_with_flags(int flags)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {"", -1};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        std::feclearexcept(FE_ALL_EXCEPT);
        if (flags)
            std::feraiseexcept(flags);
        signalHandler(SIGFPE);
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
