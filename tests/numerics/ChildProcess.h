#ifndef VESK_TESTS_NUMERICS_CHILDPROCESS_H
#define VESK_TESTS_NUMERICS_CHILDPROCESS_H

// Runs a piece of a test in a child process of its own, where what it may do
// is bounded: its address space (a reader that reads a device such as
// /dev/zero to its end fails there, not the machine), its time (it is ended
// after a while), and, where the tests run as root, its user: the superuser
// reads a file of mode 000, another user (nobody) may not, so a child that
// takes that user holds the row of a file its user may not read.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace child_process {

struct Bounds {
    bool asAnotherUser = false;           // nobody, where the tests run as root
    long long moreAddressSpace = 1LL << 30;  // bytes past what the test process has
    unsigned seconds = 60;                // then the child is ended (SIGALRM)
};

// What `body` returned in the child; "threw: ..." for an exception out of
// it, "ended by signal N" for a child that a signal ended (the alarm among
// them). Empty optional where the tests run as root and the child could not
// take another user: the caller skips that row, saying why.
inline std::optional<std::string> run(const std::function<std::string()>& body, const Bounds& bounds = {})
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::string("no pipe");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return std::string("no child process");
    }
    if (child == 0) {
        ::close(channel[0]);
        std::string answer;
        bool ran = true;
        if (bounds.asAnotherUser && ::geteuid() == 0)
            ran = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        if (!ran) {
            answer = "\x01no other user";
        } else {
            long pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                                 static_cast<rlim_t>(bounds.moreAddressSpace);
            const rlimit space{limit, limit};
            ::setrlimit(RLIMIT_AS, &space);
            ::alarm(bounds.seconds);
            try {
                answer = body();
            } catch (const std::exception& e) {
                answer = std::string("threw: ") + e.what();
            }
        }
        for (std::size_t at = 0; at < answer.size();) {
            const ssize_t n = ::write(channel[1], answer.data() + at, answer.size() - at);
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status));
    if (answer == "\x01no other user")
        return std::nullopt;
    return answer;
}

}  // namespace child_process

#endif
