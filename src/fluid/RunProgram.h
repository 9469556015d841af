#pragma once
// Runs an outside program without composing shell text: the argument vector
// goes to the program as it stands, in the given working directory.
#include <string>
#include <vector>

// Result of one run: started is false when no process could be started
// (message in why); status is the program's exit status (or 128 plus the
// signal that ended it).
struct ProgramRun {
    bool started = false;
    int status = -1;
    std::string why;
    bool succeeded() const { return started && status == 0; }
};

ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& workingDirectory);

// Sources the environment script in /bin/sh and then runs the program in its
// place; the script path and the program name reach the shell only as
// positional parameters, never as shell text.
ProgramRun runWithEnvironment(const std::string& environmentScript, const std::string& program,
                              const std::string& workingDirectory);
