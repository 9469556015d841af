#include "fluid/RunProgram.h"

#include "numerics/UserEnvironment.h"

#include <cerrno>
#include <iostream>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <linux/close_range.h>

ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& workingDirectory)
{
    ProgramRun run;
    if (argv.empty()) {
        run.why = "no program given";
        return run;
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The user's environment, not the settings vesk made for itself as it
    // started (the BLAS's threads and kernel); made before the fork.
    std::vector<std::string> variables = user_environment::forChildren();
    std::vector<char*> environment = user_environment::entries(variables);

    // A pipe closed on exec tells the parent whether the child got as far as
    // running the program: errno of a failed chdir or exec comes through it.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        run.why = std::strerror(errno);
        return run;
    }
    std::cout.flush();
    const pid_t pid = fork();
    if (pid < 0) {
        run.why = std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return run;
    }
    if (pid == 0) {
        close(fds[0]);
        // The program keeps none of vesk's descriptors beyond the standard
        // three (a result file it held open would keep the file's lock
        // after vesk ended); the pipe closes as the program starts.
        if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
            for (int fd = 3; fd < 65536; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
        int err = 0;
        if (chdir(workingDirectory.c_str()) != 0)
            err = errno;
        else
            execvpe(args[0], args.data(), environment.data());
        if (!err) err = errno;
        (void)!write(fds[1], &err, sizeof err);
        _exit(127);
    }
    close(fds[1]);
    int childErr = 0;
    const ssize_t got = read(fds[0], &childErr, sizeof childErr);
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof childErr)) {
        run.why = std::string(std::strerror(childErr)) + " (" + workingDirectory + ")";
        return run;
    }
    run.started = true;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

ProgramRun runWithEnvironment(const std::string& environmentScript, const std::string& program,
                              const std::string& workingDirectory)
{
    return runProgram({"/bin/sh", "-c", ". \"$1\" && exec \"$2\"", "sh", environmentScript, program},
                      workingDirectory);
}
