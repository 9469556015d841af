// A test whose parallel loop never ends (a helper it waits for that never
// comes, or one that never leaves), or that waits for a program it started
// which never ends, would otherwise wait for ctest's timeout, 15 minutes,
// and say nothing of where it stopped. Every test program has a watchdog
// that ends such a hang within a minute, naming where it stopped: a test, a
// suite's set-up or tear-down, the global environments' set-up or tear-down,
// or the program's end after its last test (a static object's destructor).
//
// The rule: a phase that has gone on for 50 s in which the test program and
// every process it started (its descendants, a death test's child, a run of
// vesk and the programs that one started) used less than a tenth of a core
// together over the last 20 s, and none of whose threads is running,
// waiting for the processor or in a wait the kernel cannot break (a slow
// disk), is taken for a wait that never ends: every thread of a loop that
// waits, and of a program that waits for another, sleeps in the kernel, and
// the processes together use no time at all. The watchdog then kills the
// descendants, says what it saw and ends the program with status 3.
//
// A wait that spins (a thread that gives up the processor in a loop,
// sched_yield, for a flag no one sets, as a BLAS's threads wait for each
// other) uses a core, and is left to ctest's timeout: it spends 83% to 89%
// of its time in the kernel, but over windows of a few seconds on a loaded
// machine work came near that (a run whose console chatters, 77%; a child's
// loop of arithmetic, 65%): no bound on the kernel's share tells the two
// apart with room to spare.
//
// What it leaves alone: a slow test on a loaded machine has threads that run
// or wait for the processor, and is left to run however long it takes; a
// process stopped for a while (a debugger, a job stopped from the shell)
// starts its window again when it goes on, and so does a tree of processes
// that gains or loses one (the time of a process that ends leaves the sum):
// the bound is on processes asleep, not on the time a test may take. A test
// program of one thread beside the watchdog's, with no descendant, has no
// helper to wait for; a descendant stopped (a debugger on it) is left to
// whoever stopped it.
//
// The watchdog reads all this from the kernel (/proc), not from the
// program's own variables, which the tests' threads change, and allocates
// nothing as it watches: tests count the allocations a piece of work makes
// while the watchdog's thread runs beside it. It reads nothing at all in the
// first 30 s of a phase, before its window can matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds runBeforeWatched{50};
constexpr std::chrono::seconds idleWindow{20};
// Below a tenth of a core over the window: the processes are asleep.
constexpr double idleShare = 0.1;
// The watchdog samples once a second.
constexpr std::chrono::seconds gapThatStartsAgain{5};

// Reads a small file of /proc into text, closed by a '\0'; its length, or
// -1. No allocation.
long readProc(const char* path, char* text, std::size_t size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::size_t n = 0;
    while (n + 1 < size) {
        const ssize_t got = read(fd, text + n, size - 1 - n);
        if (got <= 0) break;
        n += static_cast<std::size_t>(got);
    }
    close(fd);
    text[n] = '\0';
    return static_cast<long>(n);
}

// Calls each(number) for each entry of a /proc folder named by a number (a
// thread of a process). No allocation: getdents64 into a buffer of its own.
template <class Each>
void forEachTask(int pid, Each each) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task", pid);
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char buffer[4096];
    for (;;) {
        const ssize_t n = getdents64(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9') each(std::atoi(entry->d_name));
        }
    }
    close(fd);
}

// The fields of a stat line after the program's or thread's name, which
// closes with the last ')': field 3 (the state) is fields[0].
struct StatLine {
    char state = '?';
    long long userTicks = 0, systemTicks = 0, childrenTicks = 0;
    int threads = 0;
};

bool readStat(const char* path, StatLine& line) {
    char text[1024];
    if (readProc(path, text, sizeof text) <= 0) return false;
    const char* close = std::strrchr(text, ')');
    if (close == nullptr || close[1] != ' ') return false;
    line.state = close[2];
    // Fields 14 and 15 (utime, stime), 16 and 17 (cutime, cstime: the
    // children it waited for), 20 (num_threads).
    const char* at = close + 2;
    for (int field = 3; field <= 20 && *at != '\0'; ++field) {
        const long long value = std::atoll(at);
        if (field == 14) line.userTicks = value;
        if (field == 15) line.systemTicks = value;
        if (field == 16 || field == 17) line.childrenTicks += value;
        if (field == 20) line.threads = static_cast<int>(value);
        while (*at != '\0' && *at != ' ') ++at;
        while (*at == ' ') ++at;
    }
    return true;
}

// The test program and its descendants, read from /proc/PID/task/*/children.
struct Tree {
    static constexpr int capacity = 512;
    std::array<int, capacity> pids{};
    int count = 0;
    int threads = 0;  // of the test program itself
    long long ticks = 0;  // the processor time of every process, children waited for included
    unsigned long long signature = 0;  // which processes
};

void readTree(Tree& tree) {
    tree.count = 0;
    tree.ticks = 0;
    tree.pids[tree.count++] = static_cast<int>(getpid());
    for (int i = 0; i < tree.count; ++i) {
        const int pid = tree.pids[i];
        forEachTask(pid, [&](int tid) {
            char path[80];
            std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", pid, tid);
            char text[2048];
            if (readProc(path, text, sizeof text) <= 0) return;
            for (const char* at = text; *at != '\0';) {
                while (*at == ' ' || *at == '\n') ++at;
                if (*at == '\0') break;
                if (tree.count < Tree::capacity) tree.pids[tree.count++] = std::atoi(at);
                while (*at != '\0' && *at != ' ') ++at;
            }
        });
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
        StatLine line;
        if (!readStat(path, line)) continue;
        tree.ticks += line.userTicks + line.systemTicks + line.childrenTicks;
        if (i == 0) tree.threads = line.threads;
    }
    std::sort(tree.pids.begin() + 1, tree.pids.begin() + tree.count);
    tree.signature = static_cast<unsigned long long>(tree.count);
    for (int i = 0; i < tree.count; ++i)
        tree.signature = tree.signature * 1000003ULL + static_cast<unsigned long long>(tree.pids[i]);
}

// Whether a thread of the tree other than the watchdog's is in one of the
// states: running or waiting for the processor (R), in an uninterruptible
// wait (D, as on a slow disk), stopped (T, t: a debugger or a signal holds
// it). A test on a machine so loaded that it gets under a tenth of a core
// has threads in R, a wait that never ends has none (its threads sleep, S).
bool threadIn(const Tree& tree, int watchdogThread, const char* states) {
    bool found = false;
    for (int i = 0; i < tree.count && !found; ++i) {
        const int pid = tree.pids[i];
        forEachTask(pid, [&](int tid) {
            if (found || tid == watchdogThread) return;
            char path[80];
            std::snprintf(path, sizeof path, "/proc/%d/task/%d/stat", pid, tid);
            StatLine line;
            if (readStat(path, line) && std::strchr(states, line.state) != nullptr) found = true;
        });
    }
    return found;
}

// What the watchdog saw of each process, for its message: the program's
// name, and its threads by state and by the kernel function they wait in
// (futex_wait_queue: a lock or a condition; hrtimer_nanosleep: a timed
// sleep; do_wait: a child's end; pipe_read: a pipe).
std::string describeTree(const Tree& tree, int watchdogThread) {
    std::string text;
    for (int i = 0; i < tree.count; ++i) {
        const int pid = tree.pids[i];
        char path[80], name[64];
        std::snprintf(path, sizeof path, "/proc/%d/comm", pid);
        if (readProc(path, name, sizeof name) <= 0) std::strcpy(name, "?");
        name[std::strcspn(name, "\n")] = '\0';
        std::map<std::string, int> states;
        forEachTask(pid, [&](int tid) {
            if (tid == watchdogThread) return;
            char statPath[80], wchan[128];
            std::snprintf(statPath, sizeof statPath, "/proc/%d/task/%d/stat", pid, tid);
            StatLine line;
            if (!readStat(statPath, line)) return;
            std::snprintf(statPath, sizeof statPath, "/proc/%d/task/%d/wchan", pid, tid);
            const bool waits = readProc(statPath, wchan, sizeof wchan) > 0 && std::strcmp(wchan, "0") != 0;
            ++states[std::string(1, line.state) + (waits ? std::string(" in ") + wchan : "")];
        });
        text += "\n  pid " + std::to_string(pid) + " " + name + (i == 0 ? " (the test program)" : "") + ":";
        bool first = true;
        for (const auto& [state, count] : states) {
            text += (first ? " " : ", ") + std::to_string(count) + (count == 1 ? " thread " : " threads ") + state;
            first = false;
        }
        if (states.empty()) text += " no thread left";
    }
    return text;
}

// Kept for the whole life of the process and never destroyed: a test may end
// the process from within (an exit in a death test's child), and a static
// object's destructor may hang at the program's end, while the watchdog
// thread still reads it.
struct Watch {
    std::mutex mutex;
    std::condition_variable changed;
    std::string phase;  // what runs (a test, a set-up, ...), empty where nothing is watched
    Clock::time_point started;
    long generation = 0;
    bool threadStarted = false;
};

Watch& watch() {
    static Watch* const w = new Watch;
    return *w;
}

// The program's standard error as it started: a death test sends the
// process's own standard error to a file of its child's, which nobody reads
// once the watchdog ends the program.
int messageFd = 2;

// Ends the program on a hang: what it saw, the processes the test started
// killed.
[[noreturn]] void endHang(const std::string& phase, long seconds, const Tree& tree, double share, int watchdogThread) {
    const std::string seen = describeTree(tree, watchdogThread);
    for (int i = 1; i < tree.count; ++i) kill(tree.pids[i], SIGKILL);
    std::fflush(stdout);
    std::fflush(stderr);
    dprintf(messageFd,
            "\n[watchdog] %s has gone on for %ld s, and over the last %lld s the test program%s used %.3f of a "
            "core with every thread asleep (none running, waiting for the processor or for the disk):%s\n"
            "[watchdog] This is taken for a wait that never ends: a parallel loop whose helper never comes or "
            "never leaves, a lock never released, a program it started that never ends, or a wait that polls "
            "for something that never comes (threads asleep in hrtimer_nanosleep). No test is meant to wait "
            "this long using next to no processor: a test that must wait for something slow should bound its "
            "wait itself, well within %lld s, and fail saying what it waited for.%s The test program ends "
            "here.\n",
            phase.c_str(), seconds, static_cast<long long>(idleWindow.count()),
            tree.count > 1 ? " and the processes it started" : "", share, seen.c_str(),
            static_cast<long long>(runBeforeWatched.count()),
            tree.count > 1 ? " The processes it started were killed (SIGKILL)." : "");
    std::_Exit(3);
}

void keepWatch() {
    Watch& w = watch();
    const int self = static_cast<int>(gettid());
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    struct Sample {
        Clock::time_point at;
        long long ticks;
    };
    // The samples of the last window, in a ring of fixed size.
    std::array<Sample, 64> ring{};
    std::size_t first = 0, count = 0;
    const auto sample = [&](std::size_t i) -> const Sample& { return ring[(first + i) % ring.size()]; };
    static Tree tree;  // large: off the watchdog thread's stack
    unsigned long long signature = 0;
    long seen = -1;
    std::unique_lock<std::mutex> lock(w.mutex);
    for (;;) {
        w.changed.wait_for(lock, std::chrono::seconds(1));
        if (w.generation != seen) {
            seen = w.generation;
            count = 0;
        }
        const Clock::time_point started = w.started;
        if (w.phase.empty() || Clock::now() - started < runBeforeWatched - idleWindow) continue;
        // The kernel is read with the lock let go: the listener's calls do
        // not wait for it.
        lock.unlock();
        readTree(tree);
        const Clock::time_point now = Clock::now();
        lock.lock();
        if (w.generation != seen) continue;
        // A gap far longer than the sampling period: the process was stopped
        // (a debugger, a job stopped from the shell, a paused machine), and
        // the watchdog with it; or a process came or went. The window starts
        // again from here.
        if (count > 0 && (now - sample(count - 1).at > gapThatStartsAgain || tree.signature != signature)) count = 0;
        signature = tree.signature;
        if (count == ring.size()) {
            first = (first + 1) % ring.size();
            --count;
        }
        ring[(first + count) % ring.size()] = {now, tree.ticks};
        ++count;
        while (count > 1 && now - sample(1).at >= idleWindow) {
            first = (first + 1) % ring.size();
            --count;
        }
        if (now - started < runBeforeWatched || now - sample(0).at < idleWindow) continue;
        const double wall = std::chrono::duration<double>(now - sample(0).at).count();
        const long long ticks = sample(count - 1).ticks - sample(0).ticks;
        const double share = static_cast<double>(ticks) / static_cast<double>(ticksPerSecond) / wall;
        const long seconds = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(now - started).count());
        if (share >= idleShare) continue;
        // The watchdog's own thread and the test's, and no process started:
        // no helper beside them.
        if (tree.threads <= 2 && tree.count == 1) continue;
        if (threadIn(tree, self, "RDTt")) continue;
        endHang(w.phase, seconds, tree, share, self);
    }
}

class Watchdog final : public testing::EmptyTestEventListener {
    // What runs from now on (empty: nothing watched), and the watchdog's
    // thread started at the first call.
    static void enter(std::string phase) {
        Watch& w = watch();
        std::lock_guard<std::mutex> lock(w.mutex);
        w.phase = std::move(phase);
        w.started = Clock::now();
        ++w.generation;
        if (!w.threadStarted) {
            w.threadStarted = true;
            std::thread(keepWatch).detach();
        }
    }

    std::string suite_;
    int suiteTests_ = 0, suiteTestsEnded_ = 0;

    void OnEnvironmentsSetUpStart(const testing::UnitTest&) override { enter("the set-up of the global environments"); }
    void OnEnvironmentsSetUpEnd(const testing::UnitTest&) override { enter(""); }
    void OnTestSuiteStart(const testing::TestSuite& suite) override {
        suite_ = suite.name();
        suiteTests_ = suite.test_to_run_count();
        suiteTestsEnded_ = 0;
        enter("the set-up of suite " + suite_);
    }
    void OnTestStart(const testing::TestInfo& info) override {
        enter("the test " + std::string(info.test_suite_name()) + "." + info.name());
    }
    void OnTestEnd(const testing::TestInfo& info) override {
        ++suiteTestsEnded_;
        enter(suiteTestsEnded_ >= suiteTests_ ? "the tear-down of suite " + suite_
                                              : "suite " + suite_ + " after its test " + info.name());
    }
    void OnTestSuiteEnd(const testing::TestSuite&) override { enter(""); }
    void OnEnvironmentsTearDownStart(const testing::UnitTest&) override {
        enter("the tear-down of the global environments");
    }
    void OnEnvironmentsTearDownEnd(const testing::UnitTest&) override { enter(""); }
    void OnTestProgramEnd(const testing::UnitTest&) override {
        enter("the program's end after its last test (a static object's destructor, an exit handler)");
    }
};

const bool installed = [] {
    const int fd = fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (fd >= 0) messageFd = fd;
    testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    return true;
}();

}  // namespace
