#ifndef VESK_TESTS_LANGUAGE_GRAMMAR_SCRIPTINPROCESS_H
#define VESK_TESTS_LANGUAGE_GRAMMAR_SCRIPTINPROCESS_H

// Scripts run by the parser inside the test process, the way the program
// runs a script file without the terminal, in a scratch folder of the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands/analysis.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "language/ZUVDSLCALLER.h"
#include "language/failures.h"
#include "language/grammar/InputStack.h"
#include "language/variables.h"
#include "materials/nd/IntegrationSettings.h"
#include "materials/sections/SectionForceDeformation.h"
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

// A test whose scripts run in a scratch folder of its own (named by the
// test), which leaves no model, no count of failed statements and no failed
// run behind it for the next test of the program.
class ScratchTest : public testing::Test {
protected:
    explicit ScratchTest(std::string name) : name(std::move(name)) {}
    void SetUp() override { previous = enterScratch(name); }
    void TearDown() override {
        wipe_model();
        reset_statement_failures();
        VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;
        leaveScratch(previous);
    }

private:
    std::string name;
    std::filesystem::path previous;
};

// Parses and runs the script file `path` (which ends with an exit word).
inline void parseFile(const std::string& path) {
    if (newfile(path.c_str()) == 1) {
        yy::zuvparser parser;
        parser.parse();
        popfile();
    }
}

// What one statement run alone did: whether it failed, the commands it
// called (from the transcript, with their arguments as the transcript writes
// them) and what it wrote.
struct StatementRun {
    int failed = 0;
    std::vector<std::string> commands;  // the transcript's call lines, "name(arguments)"
    std::string output;
};

// The names of the command functions of the transcript's call lines, and
// each line's text from the name on.
inline std::vector<std::string> calledLines(const std::string& transcript) {
    std::vector<std::string> lines;
    std::istringstream in(transcript);
    std::string line;
    while (std::getline(in, line)) {
        const auto begin = line.find_first_not_of(' ');
        const auto open = line.find('(');
        if (begin != std::string::npos && open != std::string::npos && open > begin &&
            line.find_first_of(" ", begin) > open)
            lines.push_back(line.substr(begin));
    }
    return lines;
}

inline std::string nameOfCall(const std::string& call) { return call.substr(0, call.find('(')); }

// Runs one statement in an empty model, the way a script without the
// terminal runs it (in a dry run: read and written to the transcript, not
// run), in the folder worked in.
inline StatementRun runAlone(const std::string& statement, bool dryRun = false) {
    {
        std::ofstream script("example.zuv");
        script << statement << "\n;\nbye;\n";
    }
    wipe_model();
    // The integration settings outlive a wiped model; a fresh program has
    // chosen none (a material statement is judged against those chosen
    // before it).
    IntegrationSettings::processDefault() = IntegrationSettings{};
    // Sections outlive a wiped model too (a model built again after a wipe
    // reuses them); this model has none, so that a section's example adds
    // its number again in a repeat.
    for (int tag = 0; tag <= theDomain.getMaxSectionsTag(); ++tag) delete theDomain.removeSection(tag);
    // Named groups outlive a wiped model; this model has none.
    for (Physical_Group_Container* groups : {&theDomain.getNodeGroups(), &theDomain.getElementGroups()})
        for (const auto& entry : groups->getPhysicalGroupMap()) groups->removePhysicalGroup(entry.first);
    VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;
    testing::internal::CaptureStdout();
    start_new_stage("walk");
    testing::internal::GetCapturedStdout();
    reset_statement_failures();
    std::ofstream transcript("calls.txt");
    ZuvDslCallerBase::cppfile = &transcript;
    const bool wasDry = ZuvDslCallerBase::dry_run;
    ZuvDslCallerBase::dry_run = dryRun;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    parseFile("example.zuv");
    StatementRun run;
    run.output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    ZuvDslCallerBase::dry_run = wasDry;
    ZuvDslCallerBase::cppfile = nullptr;
    transcript.close();
    run.failed = failed_statement_count();
    std::ifstream calls("calls.txt");
    std::stringstream text;
    text << calls.rdbuf();
    run.commands = calledLines(text.str());
    return run;
}

}  // namespace script_in_process

#endif
