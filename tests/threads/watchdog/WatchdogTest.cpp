// The test programs' watchdog, held from outside: each case of the program
// of hung cases runs in a process of its own (the watchdog ends the program
// at its first hang), all at once, so that the whole takes about the
// watchdog's minute. A hang ends the program with status 3 and a message
// naming where it stopped, and the processes it started are killed; a slow
// piece of work in a program it started is left to end. Each case is killed
// at 120 s, so that a watchdog that misses a hang fails this test rather
// than hanging it.
//
// This program has no watchdog of its own: it waits, asleep, for programs
// asleep, which is the hang the watchdog ends. Its bound is its own.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Case {
    const char* filter;
    bool hungEnvironment;  // the global environment's set-up never ends
    int status;            // 3: ended by the watchdog
    const char* names;     // what the message names
    const char* started;   // the program of a process the case started, which must be killed (empty: none;
                           // "cases": the program of cases itself, a death test's child)
};

const Case cases[] = {
    {"Hung.FastDeathTestChild", false, 3, "the test Hung.FastDeathTestChild has gone on for", "cases"},
    {"Hung.ThreadsafeDeathTestChild", false, 3, "the test Hung.ThreadsafeDeathTestChild has gone on for",
     "cases"},
    {"Hung.ProgramItStarted", false, 3, "the test Hung.ProgramItStarted has gone on for", "sleep"},
    {"Hung.Polls", false, 3, "the test Hung.Polls has gone on for", ""},
    {"HungSetUp.*", false, 3, "the set-up of suite HungSetUp has gone on for", ""},
    {"HungTearDown.*", false, 3, "the tear-down of suite HungTearDown has gone on for", ""},
    {"Hung.Polls", true, 3, "the set-up of the global environments has gone on for", ""},
    {"HungAtTheEnd.*", false, 3, "the program's end after its last test", ""},
    {"Working.*", false, 0, "[  PASSED  ] 1 test", ""},
};

struct CaseRun {
    pid_t pid = -1;
    std::string output;
    int status = -1;
    double seconds = 0;
    bool killed = false;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Watchdog, EndsEachHangNamingWhereItStoppedAndLeavesSlowWorkAlone) {
    char folder[] = "/tmp/watchdog_test_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const auto start = std::chrono::steady_clock::now();
    std::vector<CaseRun> runs(std::size(cases));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        runs[i].output = std::string(folder) + "/case" + std::to_string(i);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, runs[i].output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A group of its own, so that a case not ended is killed with every
        // process it started.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        std::string filter = std::string("--gtest_filter=") + cases[i].filter;
        char* argv[] = {const_cast<char*>(HUNG_CASES), filter.data(), nullptr};
        std::vector<char*> environment;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("HUNG_ENVIRONMENT=", 0) != 0) environment.push_back(*e);
        char hung[] = "HUNG_ENVIRONMENT=1";
        if (cases[i].hungEnvironment) environment.push_back(hung);
        environment.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&runs[i].pid, HUNG_CASES, &files, &attributes, argv, environment.data()), 0);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
    }
    for (std::size_t left = runs.size(); left > 0;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (CaseRun& run : runs) {
            if (run.status != -1) continue;
            if (seconds > 120 && !run.killed) {
                killpg(run.pid, SIGKILL);
                run.killed = true;
            }
            int status = 0;
            if (waitpid(run.pid, &status, WNOHANG) != run.pid) continue;
            run.status = status;
            run.seconds = seconds;
            --left;
        }
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        const CaseRun& run = runs[i];
        const std::string output = readAll(run.output);
        std::remove(run.output.c_str());
        SCOPED_TRACE(std::string(c.filter) + (c.hungEnvironment ? " with a hung environment" : "") + ":\n" + output);
        EXPECT_FALSE(run.killed) << "still running at 120 s";
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == c.status)
            << "status " << run.status << " after " << run.seconds << " s";
        EXPECT_NE(output.find(c.names), std::string::npos);
        if (c.status == 3) {
            // The watchdog's window: not before 50 s.
            EXPECT_GE(run.seconds, 50);
            EXPECT_NE(output.find("every thread asleep"), std::string::npos);
        }
        if (*c.started != '\0') {
            // The process it started is named, and gone (no longer running;
            // killed, its parent gone, it is reaped by whoever adopts it).
            // The kernel's name of a program: 15 characters of its file's.
            std::string program = c.started;
            if (program == "cases") program = std::string(HUNG_CASES).substr(std::string(HUNG_CASES).rfind('/') + 1, 15);
            std::smatch found;
            const std::regex named("pid ([0-9]+) " + program + ":");
            if (!std::regex_search(output, found, named)) {
                ADD_FAILURE() << "no process " << program << " named";
                continue;
            }
            EXPECT_NE(output.find("The processes it started were killed"), std::string::npos);
            const pid_t pid = std::stoi(found[1]);
            bool gone = false;
            for (int tries = 0; tries < 100 && !gone; ++tries) {
                std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
                std::string line;
                std::getline(stat, line);
                const std::size_t close = line.rfind(')');
                gone = !stat || close == std::string::npos || line.compare(close, 3, ") Z") == 0;
                if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            EXPECT_TRUE(gone) << "pid " << pid << " still there";
        }
    }
    // Whatever a case left behind (a watchdog that did not kill what the
    // test started) goes with its group.
    for (const CaseRun& run : runs) killpg(run.pid, SIGKILL);
    rmdir(folder);
}

}  // namespace
