// A test whose parallel loop never ends (a helper it waits for that never
// comes, or one that never leaves) would otherwise wait for ctest's timeout,
// 15 minutes, and say nothing of where it stopped. Every test program has a
// watchdog that ends such a test within a minute, naming it: a test that has
// run for 50 s in a process with threads beside its own and the watchdog's
// (the loops' helpers, once made, are kept), no child process to wait for,
// which has used less than a tenth of a core over the last 20 s, and none of
// whose threads is running, waiting for the processor or in a wait the
// kernel cannot break (a slow disk), is taken for a loop that waits for ever
// (every thread of a loop that waits sleeps in the kernel: the process uses
// no time at all). A slow test on a loaded machine has threads that run or
// wait for the processor, and is left to run however long it takes; a
// process stopped for a while (a debugger, a job stopped from the shell)
// starts its window again when it goes on: the bound is on a process
// asleep, not on the time a test may take. A process of one thread has no helper to wait for, and one that
// waits for a program it started (a run of vesk, a death test's child) is
// left to that program. The watchdog reads all this from the kernel, not
// from the program's own variables, which the tests' threads change.
#include <gtest/gtest.h>

#include <sstream>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <array>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds runBeforeWatched{50};
constexpr std::chrono::seconds idleWindow{20};
// Below a tenth of a core over the window: the process is asleep.
constexpr double idleShare = 0.1;
// The watchdog samples once a second.
constexpr std::chrono::seconds gapThatStartsAgain{5};

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The threads of this process (the kernel's count).
int processThreads() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the program's name, which closes with the last ')'.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    // num_threads is the 20th field, the 18th after the name.
    for (int i = 0; i < 18 && fields >> field; ++i) {
    }
    return std::atoi(field.c_str());
}

// Whether a thread of this process other than the calling one is running or
// waiting for the processor (R), or in an uninterruptible wait (D, as on a
// slow disk): a test on a machine so loaded that it gets under a tenth of a
// core has such threads, a loop that waits for ever has none (its threads
// sleep, S).
bool anotherThreadAtWork() {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return true;
    const long self = static_cast<long>(gettid());
    bool found = false;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.' || std::atol(entry->d_name) == self) continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/stat", entry->d_name);
        const int fd = open(path, O_RDONLY);
        if (fd < 0) continue;
        char text[512];
        const ssize_t n = read(fd, text, sizeof text - 1);
        close(fd);
        if (n <= 0) continue;
        text[n] = '\0';
        // The state follows the thread's name, which closes with the last ')'.
        const char* close = std::strrchr(text, ')');
        if (close != nullptr && close[1] == ' ' && (close[2] == 'R' || close[2] == 'D')) {
            found = true;
            break;
        }
    }
    closedir(tasks);
    return found;
}

// Whether a thread of this process has a child process living.
bool hasChild() {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return false;
    bool found = false;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream children(std::string("/proc/self/task/") + entry->d_name + "/children");
        std::string pid;
        if (children >> pid) {
            found = true;
            break;
        }
    }
    closedir(tasks);
    return found;
}

// Kept for the whole life of the process and never destroyed: a test may end
// the process from within (an exit in a death test's child), while the
// watchdog thread still reads it.
struct Watch {
    std::mutex mutex;
    std::condition_variable changed;
    std::string test;  // the test running, empty between tests
    Clock::time_point started;
    long generation = 0;
    bool threadStarted = false;
};

Watch& watch() {
    static Watch* const w = new Watch;
    return *w;
}

[[noreturn]] void endHungTest(const std::string& test, long seconds, int threads, double share) {
    std::fprintf(stderr,
                 "\n[watchdog] %s has run for %ld s in a process of %d threads, and the process used "
                 "%.3f of a core over the last %lld s: a wait for another thread that never ends (a parallel loop "
                 "whose helper never comes or never leaves, a helper that never does its part). The test program "
                 "ends here.\n",
                 test.c_str(), seconds, threads, share, static_cast<long long>(idleWindow.count()));
    std::fflush(stderr);
    std::fflush(stdout);
    std::_Exit(3);
}

void keepWatch() {
    Watch& w = watch();
    struct Sample {
        Clock::time_point at;
        double cpu;
    };
    // The samples of the last window, in a ring of fixed size: the watchdog
    // allocates nothing as it watches, since tests count the allocations a
    // piece of work makes while the watchdog's thread runs beside it.
    std::array<Sample, 64> ring{};
    std::size_t first = 0, count = 0;
    const auto sample = [&](std::size_t i) -> const Sample& { return ring[(first + i) % ring.size()]; };
    long seen = -1;
    std::unique_lock<std::mutex> lock(w.mutex);
    for (;;) {
        w.changed.wait_for(lock, std::chrono::seconds(1));
        if (w.generation != seen) {
            seen = w.generation;
            count = 0;
        }
        if (w.test.empty()) continue;
        const Clock::time_point now = Clock::now();
        // A gap far longer than the sampling period: the process was stopped
        // (a debugger, a job stopped from the shell, a paused machine), and
        // the watchdog with it: the window starts again from here.
        if (count > 0 && now - sample(count - 1).at > gapThatStartsAgain) count = 0;
        if (count == ring.size()) {
            first = (first + 1) % ring.size();
            --count;
        }
        ring[(first + count) % ring.size()] = {now, processSeconds()};
        ++count;
        while (count > 1 && now - sample(1).at >= idleWindow) {
            first = (first + 1) % ring.size();
            --count;
        }
        if (now - w.started < runBeforeWatched || now - sample(0).at < idleWindow) continue;
        const double wall = std::chrono::duration<double>(now - sample(0).at).count();
        const double share = (sample(count - 1).cpu - sample(0).cpu) / wall;
        if (share >= idleShare) continue;
        // The watchdog's own thread and the test's: no helper beside them.
        const int threads = processThreads();
        if (threads <= 2 || hasChild() || anotherThreadAtWork()) continue;
        endHungTest(w.test, static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(now - w.started).count()),
                    threads, share);
    }
}

class Watchdog final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& info) override {
        Watch& w = watch();
        std::lock_guard<std::mutex> lock(w.mutex);
        w.test = std::string(info.test_suite_name()) + "." + info.name();
        w.started = Clock::now();
        ++w.generation;
        if (!w.threadStarted) {
            w.threadStarted = true;
            std::thread(keepWatch).detach();
        }
    }
    void OnTestEnd(const testing::TestInfo&) override {
        Watch& w = watch();
        std::lock_guard<std::mutex> lock(w.mutex);
        w.test.clear();
        ++w.generation;
    }
};

const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    return true;
}();

}  // namespace
