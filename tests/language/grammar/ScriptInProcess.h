#ifndef VESK_TESTS_LANGUAGE_GRAMMAR_SCRIPTINPROCESS_H
#define VESK_TESTS_LANGUAGE_GRAMMAR_SCRIPTINPROCESS_H

// Scripts run by the parser inside the test process, the way the program
// runs a script file without the terminal, in a scratch folder of the test.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "language/grammar/InputStack.h"
#include "language/variables.h"
#include "zuvparser.hh"

namespace script_in_process {

// Makes build/.../scratch/NAME_PID anew and works there, reading scripts as a
// file without the terminal; the folder worked in before. The process's own
// folder: ctest runs each test of a suite in a process of its own, side by
// side, and each makes the suite's folder anew.
inline std::filesystem::path enterScratch(const std::string& name) {
    const std::filesystem::path scratch =
        std::filesystem::current_path() / "scratch" / (name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch);
    set_known_units();
    FLAG_interactive_mode = 0;
    return previous;
}

// Goes back to the folder worked in before enterScratch and removes the
// scratch folder.
inline void leaveScratch(const std::filesystem::path& previous) {
    const std::filesystem::path scratch = std::filesystem::current_path();
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

// Parses and runs the script file `path` (which ends with an exit word).
inline void parseFile(const std::string& path) {
    if (newfile(path.c_str()) == 1) {
        yy::zuvparser parser;
        parser.parse();
        popfile();
    }
}

}  // namespace script_in_process

#endif
